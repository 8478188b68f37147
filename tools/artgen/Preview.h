#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace artgen
{

// The generated files by layout path (e.g. "sprites/reset.png").
using Sprites = std::map<juce::String, juce::Image>;

// Composes the panel as the plug-in would show it, at 2x: the background, every sprite at its layout place
// in the design's preview state, and every layout text drawn with the embedded fonts' calibration. Reads the
// generated layout, not the design, so it also checks that the layout places the art where it belongs.
juce::Image renderPreview (const juce::var& design, const juce::var& layout, const juce::Image& background,
                           const Sprites& sprites, const juce::File& fontDir);

} // namespace artgen
