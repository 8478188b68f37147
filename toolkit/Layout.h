#pragma once
#include "TextSpec.h"
#include <vector>

namespace dv3d
{
// The colour a layout value names ("#RRGGBB", any number of leading "#"), or fallback when it is not
// six characters after them. Characters that are not hexadecimal digits are skipped.
juce::Colour colourOf (const juce::var& value, juce::Colour fallback);

// The parsed panel layout (layout.json embedded with the artwork): positions in canvas units of the
// 1100 x 640 panel ("_1x" keys) or in pixels of the 2x artwork ("_2x" keys, halved when drawn).
// One shared, read-only instance per plug-in; widgets copy what they need when they are built.
struct Layout
{
    juce::var root;                                 // void when layout.json is missing or does not parse
    std::vector<TextSpec> texts;                    // one per "texts" element, in file order
    std::vector<juce::Rectangle<float>> liveAreas;  // displays, then buttons, then segments

    static const Layout& get();

    // A layout built from JSON text; get() builds the shared one from the embedded file this way.
    static Layout fromText (const juce::String& json);

    // The first element of root[section] whose "id" equals id; void when there is none.
    juce::var item (const char* section, const juce::String& id) const;

    // The style of the text nearest to p: among all texts within 12 units when text is empty, among the
    // texts equal to text at any distance otherwise; the fallback style at p when none qualifies.
    TextSpec styleAt (juce::Point<float> p, const juce::String& text) const;
};

// Safe readers of layout values: a missing key, a non-array or a short array reads as 0.
float number (const juce::var& v);
float element (const juce::var& array, int index);
juce::Point<float> pointOf (const juce::var& array);
juce::Rectangle<float> centredRect (const juce::var& centre, const juce::var& size);
juce::Rectangle<float> spriteRect (const juce::var& topLeft2x, const juce::var& size2x);
} // namespace dv3d
