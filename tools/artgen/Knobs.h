#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

// Renders a knob style of the design as a 128-frame filmstrip in a 16 x 8 grid (frame 0 top-left, row after
// row). Frame i points at -135 + 270 i / 127 degrees (0 = up, clockwise). The light stays fixed top-left
// while the pointer and the knurled grip turn, so the shading reads as a real knob under a lamp.
juce::Image renderFilmstrip (const juce::var& design, const juce::var& knobStyle);

} // namespace artgen
