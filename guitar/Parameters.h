#pragma once
#include "dsp/ParameterKinds.h"
#include <juce_audio_processors/juce_audio_processors.h>

// The fixed parameter set of KELVO GUITAR. The IDs are stored in every saved project: never change them.
namespace kgtr
{
const juce::StringArray& satModeNames();
using kbass::oversamplingNames;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Parameter IDs in layout order (the order of the processor's cached value pointers).
inline constexpr const char* parameterIds[] = {
    "input", "hiCut", "loCut", "low", "lowFreq", "lowShelf", "mid", "midTone", "high", "highPres",
    "deHarsh", "chug", "compress", "saturate", "satMode", "output", "limit", "oversampling"
};
constexpr int numParameters = (int) std::size (parameterIds);
}
