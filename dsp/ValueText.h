#pragma once
#include <juce_core/juce_core.h>

// Texts that hosts and value boxes show for parameter values, in each parameter's own units.
// The maximum length is ignored: the framework shortens texts where a host asks for a limit.
namespace kbass
{
juce::String hzToText (float value, int maximumLength = 0);
juce::String dbToText (float value, int maximumLength = 0);
juce::String percentToText (float value, int maximumLength = 0);
juce::String hiCutToText (float value, int maximumLength = 0);
juce::String loCutToText (float value, int maximumLength = 0);
juce::String limitToText (float value, int maximumLength = 0);

// The high-cut text for a range whose top stop is at another frequency: "OFF" from offHz up.
juce::String hiCutText (float value, float offHz);

// The frequencies at which the cut filters leave the signal path, and their texts read "OFF".
constexpr float hiCutOffHz = 19999.0f;
constexpr float loCutOffHz = 20.5f;
}
