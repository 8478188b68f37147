/*
 * Parses the panel description into a JSON tree plus two ready lists, texts and live areas, and
 * answers lookups on them. The shared instance is built on first use and handed out as const. The
 * small readers turn missing or malformed values into zeros or a fallback colour, so callers can
 * chain lookups without checking each step.
 */
#include "Layout.h"
#include "Resource.h"
#include <cmath>

namespace dv3d
{
juce::Colour colourOf (const juce::var& value, juce::Colour fallback)
{
    auto s = value.toString();
    while (s.startsWithChar ('#'))
        s = s.substring (1);

    if (s.length() != 6)
        return fallback;

    // The "ff" in front makes the colour opaque: "#F5EFE4" becomes 0xFFF5EFE4.
    return juce::Colour ((juce::uint32) ("ff" + s).getHexValue32());
}

float number (const juce::var& v)
{
    return (float) (double) v;
}

float element (const juce::var& array, int index)
{
    if (auto* a = array.getArray())
        if (juce::isPositiveAndBelow (index, a->size()))
            return number (a->getReference (index));
    return 0.0f;
}

juce::Point<float> pointOf (const juce::var& array)
{
    return { element (array, 0), element (array, 1) };
}

juce::Rectangle<float> centredRect (const juce::var& centre, const juce::var& size)
{
    const float cx = element (centre, 0), cy = element (centre, 1);
    const float w = element (size, 0), h = element (size, 1);
    return { cx - w * 0.5f, cy - h * 0.5f, w, h };
}

juce::Rectangle<float> spriteRect (const juce::var& topLeft2x, const juce::var& size2x)
{
    // Artwork pixels are halved to canvas units, so a sprite 90 pixels wide is 45 units wide.
    return { element (topLeft2x, 0) * 0.5f, element (topLeft2x, 1) * 0.5f,
             element (size2x, 0) * 0.5f, element (size2x, 1) * 0.5f };
}

Layout Layout::fromText (const juce::String& json)
{
    Layout layout;
    // Text that does not parse leaves root void; indexing it gives void again, so both lists stay
    // empty.
    layout.root = juce::JSON::parse (json);
    const auto& root = layout.root;

    if (auto* texts = root["texts"].getArray())
    {
        for (const auto& t : *texts)
        {
            TextSpec spec;
            spec.text = t["text"].toString();
            spec.font = t["font"].toString();
            spec.x = number (t["x"]);
            spec.y = number (t["y"]);
            spec.size = number (t["size_px_1x"]);
            spec.tracking = number (t["tracking"]);
            spec.colour = colourOf (t["color"], juce::Colours::white);
            spec.align = t["align"].toString();
            layout.texts.push_back (spec);
        }
    }

    const std::pair<const char*, const char*> areas[] = {
        { "displays", "glass_size_1x" }, { "buttons", "size_1x" }, { "segments", "size_1x" }
    };

    // An entry without a size becomes a zero-size area, which holds no anchor under the
    // faceplate's edge test.
    for (const auto& [section, sizeKey] : areas)
        if (auto* entries = root[section].getArray())
            for (const auto& e : *entries)
                layout.liveAreas.push_back (centredRect (e["center_1x"], e[sizeKey]));

    return layout;
}

const Layout& Layout::get()
{
    // A local static is initialised once, even with several threads calling, and lives until the
    // program ends, so widgets may keep references to it.
    static const Layout shared = []
    {
        int size = 0;
        auto* data = resource ("layout.json", size);
        if (data == nullptr)
            return Layout();
        return fromText (juce::String::fromUTF8 (data, size));
    }();
    return shared;
}

juce::var Layout::item (const char* section, const juce::String& id) const
{
    if (auto* entries = root[section].getArray())
        for (const auto& e : *entries)
            if (e["id"].toString() == id)
                return e;
    return {};
}

TextSpec Layout::styleAt (juce::Point<float> p, const juce::String& text) const
{
    const TextSpec* chosen = nullptr;
    float best = 1e9f;

    for (const auto& spec : texts)
    {
        if (text.isNotEmpty() && spec.text != text)
            continue;

        const float d = std::hypot (spec.x - p.x, spec.y - p.y);
        // The strict comparison keeps the earlier text in file order when two are equally near.
        if (d < best)
        {
            best = d;
            chosen = &spec;
        }
    }

    // A named text qualifies at any distance, while an unnamed search accepts 11.9 units and
    // rejects 12. The copy carries the found text's own words and anchor, not p.
    if (chosen != nullptr && (text.isNotEmpty() || best < 12.0f))
        return *chosen;

    TextSpec fallback;
    fallback.font = "ChakraPetch-SemiBold.ttf";
    fallback.x = p.x;
    fallback.y = p.y;
    fallback.size = 16.5f;
    fallback.tracking = 1.05f;
    fallback.colour = juce::Colour (0xFFF5EFE4);
    fallback.align = "CENTER";
    return fallback;
}
} // namespace dv3d
