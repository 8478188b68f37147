#include "Parameters.h"
#include "dsp/ParameterKinds.h"

namespace kgtr
{
const juce::StringArray& satModeNames()
{
    static const juce::StringArray names { "TAPE", "TUBE", "INFLATE" };
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace kbass::params;
    const auto amountRange = range (0.0f, 1.0f, 0.001f);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParam ("input", "Input", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("hiCut", "Hi Cut", centredRange (2000.0f, 20000.0f, 1.0f, 9000.0f), 20000.0f, hiCut()),
                floatParam ("loCut", "Lo Cut", centredRange (20.0f, 400.0f, 1.0f, 90.0f), 20.0f, loCut()),
                floatParam ("low", "Low", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("lowFreq", "Low Freq", centredRange (60.0f, 500.0f, 1.0f, 150.0f), 120.0f, frequency()),
                boolParam ("lowShelf", "Low Shelf", false),
                floatParam ("mid", "Mid", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                floatParam ("midTone", "Mid Tone", centredRange (250.0f, 4000.0f, 1.0f, 1000.0f), 1000.0f, frequency()),
                floatParam ("high", "High", range (-12.0f, 12.0f, 0.1f), 0.0f, gain()),
                boolParam ("highPres", "High Presence", false),
                floatParam ("deHarsh", "De-Harsh", amountRange, 0.0f, amount()),
                floatParam ("chug", "Chug Control", amountRange, 0.0f, amount()),
                floatParam ("compress", "Compress", amountRange, 0.0f, amount()));
    addSaturationAndOutput (layout, satModeNames());
    return layout;
}
}
