#pragma once
#include "ValueText.h"
#include <juce_audio_processors/juce_audio_processors.h>

// Building blocks of the plug-ins' parameter layouts: every parameter has version hint 1, and the
// frequency, gain and amount attribute sets are the same in every plug-in.
namespace kbass::layout
{
using Attributes = juce::AudioParameterFloatAttributes;
using TextFn = juce::String (*) (float, int);

inline Attributes attributes (const char* label, TextFn toText)
{
    return Attributes().withLabel (label).withStringFromValueFunction (toText);
}

inline Attributes frequency() { return attributes ("Hz", hzToText); }
inline Attributes gain() { return attributes ("dB", dbToText); }
inline Attributes amount() { return Attributes().withStringFromValueFunction (percentToText); }

inline juce::NormalisableRange<float> range (float start, float end, float interval)
{
    return { start, end, interval };
}

// The skew that puts `centre` at the middle of the travel, computed as the framework does.
inline juce::NormalisableRange<float> centredRange (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> r { start, end, interval };
    r.setSkewForCentre (centre);
    return r;
}

inline std::unique_ptr<juce::RangedAudioParameter> floatParam (const char* id, const char* name,
                                                               juce::NormalisableRange<float> r, float def, Attributes a)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, r, def, a);
}

// A 0..1 amount in steps of 0.001, shown as a percentage.
inline std::unique_ptr<juce::RangedAudioParameter> amountParam (const char* id, const char* name, float def = 0.0f)
{
    return floatParam (id, name, range (0.0f, 1.0f, 0.001f), def, amount());
}

inline std::unique_ptr<juce::RangedAudioParameter> choiceParam (const char* id, const char* name,
                                                                const juce::StringArray& items, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, def);
}

inline std::unique_ptr<juce::RangedAudioParameter> boolParam (const char* id, const char* name, bool def = false)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, def);
}
}
