#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The kinds of host parameter the layouts are built from, with the shared attribute sets (label and
// value text) of the frequency, gain and amount parameters and of the cuts and the limit.
namespace kbass
{
// The oversampling choices every plug-in offers: "1X", "2X", "4X", "8X".
const juce::StringArray& oversamplingNames();
}

namespace kbass::params
{
using Attributes = juce::AudioParameterFloatAttributes;
using TextFn = juce::String (*) (float, int);

// A label with a value text function (one of ValueText.h's), for a parameter of a kind of its own.
Attributes attributes (const char* label, TextFn toText);

Attributes frequency();
Attributes gain();
Attributes amount();
Attributes hiCut();
Attributes loCut();
Attributes limit();

juce::NormalisableRange<float> range (float start, float end, float interval);
// The skew that puts `centre` at the middle of the travel, computed as the framework does.
juce::NormalisableRange<float> centredRange (float start, float end, float interval, float centre);

// Each created with version hint 1.
std::unique_ptr<juce::RangedAudioParameter> floatParam (const char* id, const char* name,
                                                        juce::NormalisableRange<float> r, float def, Attributes a);
std::unique_ptr<juce::RangedAudioParameter> choiceParam (const char* id, const char* name,
                                                         const juce::StringArray& items, int def);
std::unique_ptr<juce::RangedAudioParameter> boolParam (const char* id, const char* name, bool def);

// The parameters a strip with saturation and a limiter ends its layout with, in this order: "saturate",
// "satMode" (over the plug-in's curve names), "output", "limit", "oversampling".
void addSaturationAndOutput (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::StringArray& satModes);
}
