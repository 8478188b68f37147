/*
 * Builds a button from one layout entry and paints it in canvas units. The constructor turns the
 * entry into pictures, a drawn rectangle, a clickable rectangle and a label style. Hit testing
 * then adds the component's position to reach canvas coordinates, and painting subtracts it. The
 * toggle state selects the picture and the ink, while the pressed state shifts what is drawn.
 */
#include "Button3D.h"
#include "Resource.h"

namespace dv3d
{
Button3D::Button3D (const juce::String& layoutID, const juce::String& labelOverride, const Layout& layout)
    : juce::Button (layoutID)
{
    const auto entry = layout.item ("buttons", layoutID);

    kind = entry["kind"].toString();
    label = labelOverride.isNotEmpty() ? labelOverride : entry["label"].toString();

    if (auto* paths = entry["sprites"].getArray())
        for (const auto& path : *paths)
            sprites.add (imageResource (path.toString()));

    spriteRect = dv3d::spriteRect (entry["draw_tl_2x"], entry["sprite_size_2x"]);
    hitRect = centredRect (entry["center_1x"], entry["size_1x"]);

    const auto labelCentre = pointOf (entry["label_center_1x"]);
    // An empty search text makes styleAt go by distance, so the label borrows the look of a layout
    // text near its centre. The anchor is overwritten afterwards because the borrowed text may sit
    // a few units away.
    labelStyle = layout.styleAt (labelCentre, {});
    labelStyle.x = labelCentre.x;
    labelStyle.y = labelCentre.y;
    labelStyle.size *= 1.2f;

    const auto& colours = layout.root["colors_text"];
    inkColour = colourOf (colours["ink"], juce::Colour (0xFFF5EFE4));
    tabInkColour = colourOf (colours["tab"], juce::Colour (0xFF050505));

    setBounds (hullOf (spriteRect));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

bool Button3D::hitTest (int x, int y)
{
    return hitRect.contains ((float) (x + getX()), (float) (y + getY()));
}

void Button3D::paintButton (juce::Graphics& g, bool, bool down)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));

    const bool on = getToggleState();
    // With fewer than two pictures the index stays 0 whatever the toggle state. An empty list also
    // gives 0, which the range check below rejects.
    const int index = sprites.size() < 2 ? 0 : (on ? 1 : 0);
    const float d = down ? 1.0f : 0.0f;

    if (juce::isPositiveAndBelow (index, sprites.size()) && sprites.getReference (index).isValid())
        g.drawImage (sprites.getReference (index), spriteRect.translated (0.0f, d),
                     juce::RectanglePlacement::stretchToFit);

    if (down && kind == "reset")
    {
        // Alpha 0x2E is 46 of 255, about 18% black, moved down by the same unit as the pressed
        // sprite.
        g.setColour (juce::Colour (0x2E000000));
        g.fillRoundedRectangle (hitRect.reduced (1.0f).translated (0.0f, 1.0f), 4.0f);
    }

    labelStyle.draw (g, label, (on && kind == "tab") ? tabInkColour : inkColour, { 0.0f, d });
}
} // namespace dv3d
