#include "Meters3D.h"
#include "Resource.h"

namespace dv3d
{
LedStrip3D::LedStrip3D (const juce::String& layoutID, float fullScale, const Layout& layout)
    : fullScaleDb (fullScale)
{
    setInterceptsMouseClicks (false, false);

    const auto entry = layout.item ("led_strips", layoutID);
    ledSprite = imageResource (entry["on_sprite"].toString());

    juce::Rectangle<float> drawn;
    if (auto* entries = entry["leds"].getArray())
    {
        for (const auto& led : *entries)
        {
            leds.push_back (spriteRect (led["draw_tl_2x"], entry["sprite_size_2x"]));
            drawn = drawn.getUnion (leds.back());
        }
    }

    setCanvasBounds (drawn);
}

void LedStrip3D::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    toCanvas (g);

    if (! ledSprite.isValid())
        return;

    const int count = juce::jmin (lit, (int) leds.size());
    for (int i = 0; i < count; ++i)
        g.drawImage (ledSprite, leds[(size_t) i], juce::RectanglePlacement::stretchToFit);
}

Meters3D::Meters3D (const Layout& layout)
{
    setInterceptsMouseClicks (false, false);

    const auto& meter = layout.root["meter"];
    const auto& size = meter["sprite_size_2x"];
    juce::Rectangle<float> drawn;

    const std::pair<const char*, std::vector<MeterSegment>*> columns[] = {
        { "in", &inColumn }, { "gr", &grColumn }, { "out", &outColumn }
    };

    for (const auto& [key, column] : columns)
    {
        if (auto* segments = meter["columns"][key]["segments"].getArray())
        {
            for (const auto& s : *segments)
            {
                column->push_back ({ spriteRect (s["draw_tl_2x"], size), imageResource (s["on_sprite"].toString()) });
                drawn = drawn.getUnion (column->back().rect);
            }
        }
    }

    // Only the labels just under the columns belong to the meters; the window is fixed before any is added.
    const float bottom = drawn.getBottom();
    for (const auto& t : layout.texts)
    {
        if ((t.text == "IN" || t.text == "GR" || t.text == "OUT") && bottom - 2.0f < t.y && t.y < bottom + 30.0f)
        {
            labels.push_back (t);
            drawn = drawn.getUnion ({ t.x - 15.0f, t.y - 7.0f, 30.0f, 14.0f });
        }
    }

    setCanvasBounds (drawn);
}

void Meters3D::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    toCanvas (g);

    const auto draw = [&g] (const MeterSegment& s)
    {
        if (s.sprite.isValid())
            g.drawImage (s.sprite, s.rect, juce::RectanglePlacement::stretchToFit);
    };

    for (int i = 0; i < (int) inColumn.size(); ++i)
        if (i < litIn)
            draw (inColumn[(size_t) i]);

    const int n = (int) grColumn.size();
    for (int i = 0; i < n; ++i)
        if (i >= n - litGr)
            draw (grColumn[(size_t) i]);

    for (int i = 0; i < (int) outColumn.size(); ++i)
        if (i < litOut)
            draw (outColumn[(size_t) i]);

    for (const auto& label : labels)
        label.draw (g, label.text, label.colour, {});
}
} // namespace dv3d
