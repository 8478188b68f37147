#pragma once
#include "Strip.h"
#include <juce_audio_processors/juce_audio_processors.h>

// The base of the KELVO processors: one stereo input bus "Input" and one stereo output bus "Output" (mono
// to mono and stereo to stereo accepted), and the answers every one of them gives alike: no tail, no
// MIDI, an editor, nothing to release.
namespace kbass
{
class StripProcessor : public juce::AudioProcessor
{
public:
    StripProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override { return isMonoOrStereoInOut (layouts); }
};
}
