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

// A sung phrase of 6.64 s: formant-filtered vowels with vibrato, sibilant and plosive noise bursts,
// rests, and a loud, a soft (about 18 dB down) and a loud passage; stereo, peaking near -3 dBFS.
juce::AudioBuffer<float> vocalPhrase (double rate);

// The correction that band-limits a saw's jump at phase t (0..1) for a phase step dt (polyBLEP), so that
// the demos have no aliasing of their own.
double polyBlep (double t, double dt);

// Three bars of plucked-string power chords (E5, G5, A5, C5, B5) with palm-muted low E chugs between them,
// then two sustained notes (6 s at 120 bpm), stereo as two takes, peaking near -3 dBFS.
juce::AudioBuffer<float> guitarRiff (double rate);

// Four bars of synthesised kick, snare, hats and a tom fill at 120 bpm (8 s), stereo, peaking near -3 dBFS.
juce::AudioBuffer<float> drumGroove (double rate);

// The demo suited to a plug-in, chosen by its name.
juce::AudioBuffer<float> demoFor (const juce::String& pluginName, double rate);
juce::String demoNameFor (const juce::String& pluginName);
}
}
