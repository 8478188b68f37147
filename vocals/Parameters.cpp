#include "Parameters.h"

namespace kvox
{
const juce::StringArray& highModeNames()
{
    static const juce::StringArray names { "AIR", "PRESENCE", "BRIGHT" };
    return names;
}

const juce::StringArray& pushModeNames()
{
    static const juce::StringArray names { "SMOOTH", "PUNCH", "AGGRO" };
    return names;
}

const juce::StringArray& satModeNames()
{
    static const juce::StringArray names { "TAPE", "TUBE", "EDGE" };
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace kbass::params;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParam ("input", "Input", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("loCut", "Low Cut", centredRange (20.0f, 500.0f, 1.0f, 100.0f), 20.0f, loCut()),
                floatParam ("hiCut", "High Cut", centredRange (2000.0f, 20000.0f, 1.0f, 9000.0f), 20000.0f, hiCut()),
                floatParam ("low", "Low", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("lowFreq", "Low Freq", centredRange (60.0f, 600.0f, 1.0f, 200.0f), 200.0f, frequency()),
                boolParam ("lowShelf", "Low Shelf", false),
                floatParam ("mid", "Mid", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("midTone", "Mid Tone", centredRange (200.0f, 5000.0f, 1.0f, 1000.0f), 1000.0f, frequency()),
                floatParam ("high", "High", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                choiceParam ("highMode", "High Mode", highModeNames(), 0),
                floatParam ("deEss", "De-Ess", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("control", "Control", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                floatParam ("push", "Push", range (0.0f, 1.0f, 0.001f), 0.0f, amount()),
                choiceParam ("pushMode", "Push Mode", pushModeNames(), 0));
    addSaturationAndOutput (layout, satModeNames());
    return layout;
}
}
