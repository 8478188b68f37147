#include "Parameters.h"
#include "dsp/ParameterKinds.h"
#include "dsp/ValueText.h"

namespace kelvo
{
const juce::StringArray& drumNames()
{
    static const juce::StringArray names { "KICK", "SNARE", "SN BTM", "TOM", "HAT", "OH", "ROOM", "BUS" };
    return names;
}

juce::String hiCutToText (float value, int)
{
    return kbass::hiCutText (value, hiCutOffHz);
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace kbass::params;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (choiceParam ("drum", "Drum", drumNames(), 0),
                floatParam ("lowCut", "Low Cut", centredRange (20.0f, 1000.0f, 1.0f, 120.0f), 20.0f, loCut()),
                floatParam ("highCut", "High Cut", centredRange (1000.0f, 22000.0f, 1.0f, 8000.0f), 22000.0f, attributes ("Hz", hiCutToText)),
                floatParam ("mid", "Mid", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("midFreq", "Mid Freq", centredRange (150.0f, 8000.0f, 1.0f, 1000.0f), 800.0f, frequency()),
                floatParam ("tight", "Tail", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("tightFreq", "Tail Freq", centredRange (30.0f, 400.0f, 1.0f, 110.0f), 100.0f, frequency()),
                floatParam ("smooth", "Tame", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("smoothFreq", "Tame Freq", centredRange (2000.0f, 14000.0f, 1.0f, 6000.0f), 6000.0f, frequency()),
                floatParam ("comp", "Comp", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                boolParam ("slam", "Slam", false),
                floatParam ("drive", "Drive", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("clip", "Clip", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("output", "Output", range (-24.0f, 12.0f, 0.1f), 0.0f, gain()),
                choiceParam ("oversampling", "Oversampling", kbass::oversamplingNames(), 2),
                boolParam ("phase", "Phase Invert", false));
    return layout;
}
}
