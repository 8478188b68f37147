#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// Builders for the parameter layouts: every parameter carries version hint 1, float ranges take the framework's
// skew for a centre value, and value texts come from the functions of ValueText.h.
namespace kbass::params
{
using Attributes = juce::AudioParameterFloatAttributes;
using TextFn = juce::String (*) (float, int);

inline Attributes attributes (const char* label, TextFn toText)
{
    return Attributes().withLabel (label).withStringFromValueFunction (toText);
}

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

inline std::unique_ptr<juce::RangedAudioParameter> choiceParam (const char* id, const char* name,
                                                                 const juce::StringArray& items, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, def);
}

inline std::unique_ptr<juce::RangedAudioParameter> boolParam (const char* id, const char* name, bool def)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, def);
}
}
