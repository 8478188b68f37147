#pragma once

#include <juce_core/juce_core.h>

namespace artgen
{

// Writes a var as indented JSON with a stable form: keys in insertion order, whole numbers without a
// decimal point, other numbers with at most six decimals, short lists of scalars on one line.
juce::String writeJson (const juce::var& value);

// A number as the layout spells it (same rule as above).
juce::String numberText (double v);

} // namespace artgen
