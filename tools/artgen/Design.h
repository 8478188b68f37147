#pragma once

#include <juce_graphics/juce_graphics.h>

#include <stdexcept>

namespace artgen
{

// A fault in a panel design (missing key, wrong type). The generator stops with its message.
struct DesignError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Readers over a parsed design or layout object; a missing key throws DesignError naming it.
const juce::var& req (const juce::var& obj, const juce::String& key);
double num (const juce::var& obj, const juce::String& key);
double numOr (const juce::var& obj, const juce::String& key, double fallback);
int integer (const juce::var& obj, const juce::String& key);
juce::String str (const juce::var& obj, const juce::String& key);
juce::Point<double> point (const juce::var& obj, const juce::String& key);
juce::Array<juce::var>& list (const juce::var& obj, const juce::String& key);

// "#RRGGBB" (opaque) or "#AARRGGBB".
juce::Colour colourFrom (const juce::String& text);
juce::Colour colour (const juce::var& obj, const juce::String& key);

// The design's palette entry of that name.
juce::Colour paletteColour (const juce::var& design, const juce::String& name);

} // namespace artgen
