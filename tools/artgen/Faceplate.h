#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

// The 2x background: brushed faceplate, top bar, section frames with title bands, and everything that is
// printed unlit under the widgets (LED rings, meter and strip segments, gain-reduction ticks, glass panels,
// selector and button wells). It carries no words: the panel prints its texts at run time.
juce::Image renderFaceplate (const juce::var& design, const juce::var& layout);

} // namespace artgen
