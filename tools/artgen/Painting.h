#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

// Drawing helpers shared by the knob, sprite and faceplate painters. Everything works in image pixels;
// radii of blurs are whole pixels, as the framework's shadow blur takes them.

juce::Image newImage (int w, int h);

// A soft shadow of the path's shape (drawn under whatever is painted next).
void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour c, int radius, juce::Point<int> offset = {});

// Shadow cast inside the shape by its own rim, as on a recess lit from above.
void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour c, int radius, juce::Point<int> offset);

// Horizontal brushing over an area of an ARGB image: long streaks plus fine grain, +-strength in brightness.
void brush (juce::Image& img, juce::Rectangle<int> area, juce::Random& rng, float strength, int streak);

juce::Path roundedRect (juce::Rectangle<float> r, float corner);
juce::Path circle (juce::Point<float> c, float r);

// A canvas-unit rectangle in 2x pixels.
inline juce::Rectangle<float> px (juce::Rectangle<float> canvas) { return canvas * 2.0f; }

} // namespace artgen
