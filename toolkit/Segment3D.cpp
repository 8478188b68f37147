#include "Segment3D.h"
#include "Resource.h"
#include <cmath>

namespace dv3d
{
Segment3D::Segment3D (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                      const juce::String& layoutID, const Layout& layout)
{
    const auto entry = layout.item ("segments", layoutID);

    if (auto* paths = entry["cell_sprites"].getArray())
    {
        if (paths->size() > 0)
            offSprite = imageResource (paths->getReference (0).toString());
        if (paths->size() > 1)
            onSprite = imageResource (paths->getReference (1).toString());
    }

    const auto row = centredRect (entry["center_1x"], entry["size_1x"]);
    auto drawn = row;

    if (auto* entries = entry["cells"].getArray())
    {
        const float cellWidth = row.getWidth() / (float) entries->size();

        for (const auto& c : *entries)
        {
            Cell cell;
            cell.label = c["label"].toString();
            cell.spriteRect = spriteRect (c["draw_tl_2x"], entry["sprite_size_2x"]);

            const auto cellCentre = pointOf (c["center_1x"]);
            cell.hitRect = { cellCentre.x - cellWidth / 2.0f, cellCentre.y - row.getHeight() / 2.0f,
                             cellWidth, row.getHeight() };

            cell.style = layout.styleAt (cellCentre, cell.label);
            cell.style.x = cellCentre.x;
            cell.style.y = cellCentre.y;

            drawn = drawn.getUnion (cell.spriteRect);
            cells.push_back (cell);
        }
    }

    const auto& colours = layout.root["colors_text"];
    selColour = colourOf (colours["e_sel"], juce::Colour (0xFFFFA21E));
    dimColour = colourOf (colours["dimtxt"], juce::Colour (0xFF8C8A86));

    setCanvasBounds (drawn);

    if (auto* parameter = state.getParameter (parameterID))
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float value)
            {
                selected = (int) std::nearbyint (value);
                repaint();
            },
            nullptr);
        attachment->sendInitialUpdate();
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Segment3D::~Segment3D()
{
    attachment.reset();
}

void Segment3D::mouseDown (const juce::MouseEvent& e)
{
    if (attachment == nullptr)
        return;

    const auto p = canvasPoint (e.position);

    // Every cell that holds the point sends its index, so where rectangles overlap the later cell wins.
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].hitRect.contains (p))
            attachment->setValueAsCompleteGesture ((float) i);
}

void Segment3D::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    toCanvas (g);

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const bool isSelected = selected == (int) i;
        const auto& sprite = isSelected ? onSprite : offSprite;
        if (sprite.isValid())
            g.drawImage (sprite, cells[i].spriteRect, juce::RectanglePlacement::stretchToFit);
        cells[i].style.draw (g, cells[i].label, isSelected ? selColour : dimColour, {});
    }
}
} // namespace dv3d
