#pragma once

#include <juce_core/juce_core.h>

namespace artgen
{

// Turns a panel design into the layout the toolkit reads: every LED, cell, segment and sprite rectangle is
// derived here from the design's centres, radii and counts. Sprite corners are whole 2x pixels so that the
// art lands on the pixel grid at full size.
juce::var buildLayout (const juce::var& design);

// Helpers for building JSON-shaped vars in a fixed key order.
juce::var makeObject();
void put (juce::var& object, const juce::String& key, const juce::var& value);
juce::var pair (double a, double b);

} // namespace artgen
