#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

// Renders one sprite of the design's "sprites" table at the size (2x pixels) the layout gives it.
// Kinds: led_dot, meter_segment, strip_led, tick, push_button, led_button, cell, tab_key.
juce::Image renderSprite (const juce::var& design, const juce::var& spec, int w, int h);

// The lit core's radius (canvas units) of an LED-dot sprite; the faceplate prints the unlit dot at that size.
float ledCoreRadius (const juce::var& design, const juce::String& spritePath);

} // namespace artgen
