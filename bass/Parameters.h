#pragma once
#include "dsp/ParameterKinds.h"

// The fixed parameter set of KELVO BASS. The IDs are stored in every saved project: never change them.
namespace kbass
{
const juce::StringArray& ampNames();
const juce::StringArray& satModeNames();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Parameter IDs in layout order (the order of the processor's cached value pointers).
inline constexpr const char* parameterIds[] = {
    "ampType", "input", "ampMix", "hiCut", "loCut", "low", "lowFreq", "lowComp", "lowMid", "lowMidFreq",
    "lowMidComp", "mid", "midTone", "bright", "compress", "enhance", "saturate", "satMode", "output",
    "limit", "oversampling"
};
constexpr int numParameters = (int) std::size (parameterIds);
}
