#pragma once
#include "VectorOps.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// Host-facing plumbing the processors share: their buses and the framework calls they all answer alike, the entry
// of every block and the cutting of a host block into pieces the prepared buffers can hold.
namespace kbass
{
// One stereo bus "Input" and one "Output"; mono in with mono out or stereo in with stereo out; an effect with no
// MIDI, no tail and an editor.
class ProcessorBase : public juce::AudioProcessor
{
public:
    ProcessorBase()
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

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
               && layouts.getMainInputChannelSet() == out;
    }
};

// Clears the outputs that have no input and silences non-finite input samples; returns the input peak (linear).
inline float beginBlock (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs) noexcept
{
    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
    clearNonFinite (buffer);
    return inputPeakOf (buffer, numInputs);
}

// Runs fn on consecutive pieces of the buffer no longer than maxChunk samples (once, on the empty block, when the
// buffer has no samples), so oversamplers sized for the prepared block never see a longer one.
template <typename Fn>
void forEachChunk (juce::AudioBuffer<float>& buffer, int maxChunk, Fn&& fn)
{
    juce::dsp::AudioBlock<float> whole (buffer);
    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples; start += maxChunk)
        fn (whole.getSubBlock ((size_t) start, (size_t) juce::jmin (maxChunk, numSamples - start)));
    if (numSamples == 0)
        fn (whole);
}
}
