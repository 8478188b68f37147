#pragma once
#include "Meters.h"
#include "VectorOps.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// What every channel-strip processor does around its chain: the layouts it accepts, the work on entry to a
// block, and the pieces a long host block is cut into.
namespace kbass
{
// Mono in with mono out, or stereo in with stereo out.
inline bool isMonoOrStereoInOut (const juce::AudioProcessor::BusesLayout& layouts) noexcept
{
    const auto out = layouts.getMainOutputChannelSet();
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == out;
}

// Clears the outputs that have no input, silences non-finite samples and raises the input peak meter.
inline void beginStripBlock (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs, std::atomic<float>& inputPeak) noexcept
{
    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
    clearNonFinite (buffer);
    raiseMeter (inputPeak, inputPeakOf (buffer, numInputs));
}

// Runs fn on consecutive pieces of at most maxChunk samples (the size the oversamplers were prepared for);
// an empty block is passed on once, so the stages still see it.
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

// The channels an oversampler bank was built for (the output channel count); any others pass by it.
inline juce::dsp::AudioBlock<float> oversampledChannels (const juce::dsp::AudioBlock<float>& block, int numOutputs) noexcept
{
    return block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), (size_t) juce::jmax (1, numOutputs)));
}
}
