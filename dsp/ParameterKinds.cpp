#include "ParameterKinds.h"
#include "ValueText.h"

namespace kbass
{
const juce::StringArray& oversamplingNames()
{
    static const juce::StringArray names { "1X", "2X", "4X", "8X" };
    return names;
}
}

namespace kbass::params
{
Attributes attributes (const char* label, TextFn toText)
{
    return Attributes().withLabel (label).withStringFromValueFunction (toText);
}

Attributes frequency() { return attributes ("Hz", hzToText); }
Attributes gain()      { return attributes ("dB", dbToText); }
Attributes amount()    { return Attributes().withStringFromValueFunction (percentToText); }
Attributes hiCut()     { return attributes ("Hz", hiCutToText); }
Attributes loCut()     { return attributes ("Hz", loCutToText); }
Attributes limit()     { return attributes ("dB", limitToText); }

juce::NormalisableRange<float> range (float start, float end, float interval)
{
    return { start, end, interval };
}

juce::NormalisableRange<float> centredRange (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> r { start, end, interval };
    r.setSkewForCentre (centre);
    return r;
}

std::unique_ptr<juce::RangedAudioParameter> floatParam (const char* id, const char* name,
                                                        juce::NormalisableRange<float> r, float def, Attributes a)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, r, def, a);
}

std::unique_ptr<juce::RangedAudioParameter> choiceParam (const char* id, const char* name,
                                                         const juce::StringArray& items, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, def);
}

std::unique_ptr<juce::RangedAudioParameter> boolParam (const char* id, const char* name, bool def)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, def);
}

void addSaturationAndOutput (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const juce::StringArray& satModes)
{
    layout.add (floatParam ("saturate", "Saturate", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                choiceParam ("satMode", "Saturate Mode", satModes, 0),
                floatParam ("output", "Output", range (-24.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("limit", "Limit", range (0.0f, 12.0f, 0.1f), 0.0f, limit()),
                choiceParam ("oversampling", "Oversampling", oversamplingNames(), 2));
}
}
