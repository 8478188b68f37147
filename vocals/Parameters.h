#pragma once
#include "dsp/ParameterKinds.h"

// The fixed parameter set of KELVO VOCALS. The IDs are stored in every saved project: never change them.
namespace kvox
{
const juce::StringArray& highModeNames();
const juce::StringArray& pushModeNames();
const juce::StringArray& satModeNames();
using kbass::oversamplingNames;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Parameter IDs in layout order (the host's parameter list).
inline constexpr const char* parameterIds[] = {
    "input", "loCut", "hiCut", "low", "lowFreq", "lowShelf", "mid", "midTone", "high", "highMode",
    "deEss", "control", "push", "pushMode", "saturate", "satMode", "output", "limit", "oversampling"
};
constexpr int numParameters = (int) std::size (parameterIds);
}
