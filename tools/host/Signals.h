#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

namespace khost
{
// Built-in test signals, deterministic to the bit for a given rate.
namespace signals
{
// Four bars of a plucked saw bass line with a sine sub at 120 bpm in E minor (8 s), stereo, peaking
// near -3 dBFS.
juce::AudioBuffer<float> bassLine (double rate);

// Four bars of synthesised kick, snare, hats and a tom fill at 120 bpm (8 s), stereo, peaking near -3 dBFS.
juce::AudioBuffer<float> drumGroove (double rate);

// The demo suited to a plug-in, chosen by its name.
juce::AudioBuffer<float> demoFor (const juce::String& pluginName, double rate);
juce::String demoNameFor (const juce::String& pluginName);
}
}
