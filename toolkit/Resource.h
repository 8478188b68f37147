#pragma once
#include <juce_graphics/juce_graphics.h>

namespace dv3d
{
// Finds an embedded file of this plug-in's resource table by the name after the last "/" of path.
// Returns the read-only bytes (alive while the plug-in is loaded) and writes their size; null and 0 when absent.
const char* resource (const juce::String& path, int& size);

// The embedded image named by path, decoded once through the image cache; an invalid image when absent.
juce::Image imageResource (const juce::String& path);

// A typeface made from the embedded font file of that name; null when the file is not embedded.
juce::Typeface::Ptr typefaceResource (const juce::String& fileName);
} // namespace dv3d
