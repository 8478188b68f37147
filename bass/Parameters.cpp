#include "Parameters.h"
#include "dsp/ParameterKinds.h"

namespace kbass
{
const juce::StringArray& ampNames()
{
    static const juce::StringArray names { "CLEAN", "WARM", "CRUNCH", "DISTORTION", "FUZZ" };
    return names;
}

const juce::StringArray& satModeNames()
{
    static const juce::StringArray names { "SMOOTH", "WARM", "HARD" };
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace params;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (choiceParam ("ampType", "Amp Type", ampNames(), 0),
                floatParam ("input", "Amp Gain", range (0.0f, 1.0f, 0.001f), 0.3f, amount()),
                floatParam ("ampMix", "Amp Mix", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("hiCut", "Hi Cut", centredRange (1000.0f, 20000.0f, 1.0f, 6000.0f), 20000.0f, hiCut()),
                floatParam ("loCut", "Lo Cut", centredRange (20.0f, 300.0f, 1.0f, 60.0f), 20.0f, loCut()),
                floatParam ("low", "Low", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("lowFreq", "Low Freq", centredRange (40.0f, 250.0f, 1.0f, 100.0f), 100.0f, frequency()),
                floatParam ("lowComp", "Low Comp", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("lowMid", "Low Mid", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("lowMidFreq", "Low Mid Freq", centredRange (150.0f, 1200.0f, 1.0f, 400.0f), 400.0f, frequency()),
                floatParam ("lowMidComp", "Low Mid Comp", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("mid", "Mid", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("midTone", "Mid Tone", centredRange (400.0f, 3000.0f, 1.0f, 1100.0f), 1000.0f, frequency()),
                boolParam ("bright", "Bright", false),
                floatParam ("compress", "Compress", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("enhance", "Enhance", range (0.0f, 1.0f, 0.001f), 0.0f, amount()));
    addSaturationAndOutput (layout, satModeNames());
    return layout;
}
}
