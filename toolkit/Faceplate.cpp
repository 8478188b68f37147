/*
 * Paints the static panel and runs the preset display that lies on its glass. Both read the same
 * layout: the faceplate leaves out texts anchored in a live area, and the display borrows its
 * styles from the texts nearest its glass. The display reports clicks through callbacks and
 * changes no text itself.
 */
#include "Faceplate.h"
#include "Resource.h"

namespace dv3d
{
Faceplate::Faceplate (const Layout& l) : layout (l)
{
    background = imageResource ("panel_bg.png");
    setOpaque (true);
    // Painting goes into a cached image, so a later change to the background shows after a
    // repaint() call.
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

bool Faceplate::printedByBackground (const TextSpec& t, const Layout& l)
{
    for (const auto& area : l.liveAreas)
        if (t.x >= area.getX() && t.y >= area.getY() && t.x < area.getRight() && t.y < area.getBottom())
            return false;
    return true;
}

void Faceplate::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (background.isValid())
        g.drawImage (background, { 0.0f, 0.0f, 1100.0f, 640.0f }, juce::RectanglePlacement::stretchToFit);

    for (const auto& t : layout.texts)
        if (printedByBackground (t, layout))
            t.draw (g, t.text, t.colour, {});
}

Lcd3D::Lcd3D (const Layout& layout)
{
    if (auto* displays = layout.root["displays"].getArray())
    {
        for (const auto& d : *displays)
        {
            if (d["kind"].toString() == "display")
            {
                glass = centredRect (d["center_1x"], d["glass_size_1x"]);
                break;
            }
        }
    }

    const auto mid = glass.getCentre();
    // The line of text takes a style within 12 units of the middle, while each arrow is matched by
    // its character at any distance. An arrow absent from the layout gets the fallback style,
    // whose text is empty.
    textStyle = layout.styleAt (mid, {});
    prevStyle = layout.styleAt (mid, "<");
    nextStyle = layout.styleAt (mid, ">");

    setCanvasBounds (glass);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Lcd3D::paint (juce::Graphics& g)
{
    toCanvas (g);
    textStyle.draw (g, text, textStyle.colour, {});
    prevStyle.draw (g, prevStyle.text, prevStyle.colour, {});
    nextStyle.draw (g, nextStyle.text, nextStyle.colour, {});
}

void Lcd3D::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    // JUCE sends the release to the component that was pressed, even when the mouse has left it,
    // so dragging off cancels the click.
    if (pos.x < 0 || pos.y < 0 || pos.x >= getWidth() || pos.y >= getHeight())
        return;

    const float px = e.position.x + (float) getX();

    // On a glass from 400 to 700, 439 is previous, 440 to 660 is middle and 661 is next.
    if (px < glass.getX() + 40.0f)
    {
        if (onPrev) onPrev();
    }
    else if (px > glass.getX() + glass.getWidth() - 40.0f)
    {
        if (onNext) onNext();
    }
    else if (onMiddle)
    {
        onMiddle();
    }
}
} // namespace dv3d
