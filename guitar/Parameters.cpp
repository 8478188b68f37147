#include "Parameters.h"
#include "dsp/ParameterKit.h"

namespace kgtr
{
const juce::StringArray& satModeNames()
{
    static const juce::StringArray names { "TAPE", "TUBE", "INFLATE" };
    return names;
}

const juce::StringArray& oversamplingNames()
{
    static const juce::StringArray names { "1X", "2X", "4X", "8X" };
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace kbass::layout;
    const auto gainDb = gain();
    const auto hertz = frequency();

    juce::AudioProcessorValueTreeState::ParameterLayout result;
    result.add (floatParam ("input", "Input", range (-12.0f, 12.0f, 0.1f), 0.0f, gainDb),
                floatParam ("hiCut", "Hi Cut", centredRange (2000.0f, 20000.0f, 1.0f, 9000.0f), 20000.0f, attributes ("Hz", kbass::hiCutToText)),
                floatParam ("loCut", "Lo Cut", centredRange (20.0f, 400.0f, 1.0f, 90.0f), 20.0f, attributes ("Hz", kbass::loCutToText)),
                floatParam ("low", "Low", range (-12.0f, 12.0f, 0.1f), 0.0f, gainDb),
                floatParam ("lowFreq", "Low Freq", centredRange (60.0f, 500.0f, 1.0f, 150.0f), 120.0f, hertz),
                boolParam ("lowShelf", "Low Shelf"),
                floatParam ("mid", "Mid", range (-12.0f, 12.0f, 0.1f), 0.0f, gainDb),
                floatParam ("midTone", "Mid Tone", centredRange (250.0f, 4000.0f, 1.0f, 1000.0f), 1000.0f, hertz),
                floatParam ("high", "High", range (-12.0f, 12.0f, 0.1f), 0.0f, gainDb),
                boolParam ("highPres", "High Presence"),
                amountParam ("deHarsh", "De-Harsh"),
                amountParam ("chug", "Chug Control"),
                amountParam ("compress", "Compress"),
                amountParam ("saturate", "Saturate"),
                choiceParam ("satMode", "Saturate Mode", satModeNames(), 0),
                floatParam ("output", "Output", range (-24.0f, 12.0f, 0.1f), 0.0f, gainDb),
                floatParam ("limit", "Limit", range (0.0f, 12.0f, 0.1f), 0.0f, attributes ("dB", kbass::limitToText)),
                choiceParam ("oversampling", "Oversampling", oversamplingNames(), 2));
    return result;
}
}
