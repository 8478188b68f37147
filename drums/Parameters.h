#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The fixed parameter set of KELVO DRUMS. The IDs are stored in every saved project: never change them.
namespace kelvo
{
// The drum types, in the order of the `drum` choice: KICK, SNARE, SN BTM, TOM, HAT, OH, ROOM, BUS.
const juce::StringArray& drumNames();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The high cut's top stop: from here up it reads "OFF" and is left out of the chain.
constexpr float hiCutOffHz = 21999.0f;
juce::String hiCutToText (float value, int maximumLength = 0);

// Parameter IDs in layout order (the order of the processor's cached value pointers).
inline constexpr const char* parameterIds[] = {
    "drum", "lowCut", "highCut", "mid", "midFreq", "tight", "tightFreq", "smooth", "smoothFreq", "comp", "slam",
    "drive", "clip", "output", "oversampling", "phase"
};
constexpr int numParameters = (int) std::size (parameterIds);
}
