#pragma once
#include "State.h"
#include "VectorOps.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

// What the channel-strip processors share around their chains: one stereo input and one stereo output bus
// (mono to mono or stereo to stereo), no MIDI and no tail, the parameter state whose type is also the root
// tag of the saved state, and the factory presets as host programs with the index of the last one loaded.
namespace kbass
{
class StripProcessor : public juce::AudioProcessor
{
public:
    StripProcessor (const juce::Identifier& stateType, juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, stateType, std::move (layout))
    {
    }

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }

    int getCurrentProgram() override { return currentPreset; }
    void setCurrentProgram (int index) override { loadPreset (index); }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destination) override { writeState (apvts, currentPreset, destination); }
    void setStateInformation (const void* data, int sizeInBytes) override { readState (apvts, data, sizeInBytes, &currentPreset); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
               && layouts.getMainInputChannelSet() == out;
    }

    // Applies a factory preset (index clamped to the table) and records it as the current one.
    virtual void loadPreset (int index) = 0;

    juce::AudioProcessorValueTreeState apvts;

    // Index of the last loaded factory preset; restored from a saved state unchecked, so readers clamp it.
    int currentPreset = 0;

protected:
    // The start of every block: outputs without an input cleared, non-finite samples silenced (one would
    // poison every filter state for good). Returns the largest input magnitude.
    float beginBlock (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int numIn = getTotalNumInputChannels();
        for (int ch = numIn; ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
        clearNonFinite (buffer);
        return inputPeakOf (buffer, numIn);
    }

    // Runs fn on consecutive pieces of the block no longer than maxChunk (the size the oversamplers are
    // built for), and once on a block of no samples.
    template <typename Fn>
    void forEachChunk (juce::AudioBuffer<float>& buffer, Fn&& fn)
    {
        juce::dsp::AudioBlock<float> whole (buffer);
        const int numSamples = buffer.getNumSamples();
        for (int start = 0; start < numSamples; start += maxChunk)
            fn (whole.getSubBlock ((size_t) start, (size_t) juce::jmin (maxChunk, numSamples - start)));
        if (numSamples == 0)
            fn (whole);
    }

    // The prepared block size; longer host blocks are processed in pieces.
    int maxChunk = 512;

    // A preset table's program name: empty outside the table.
    template <typename Preset>
    static juce::String programName (const std::vector<Preset>& table, int index)
    {
        if (index < 0 || index >= (int) table.size() || table[(size_t) index].name == nullptr)
            return {};
        return table[(size_t) index].name;
    }

    // Sets the preset's values (in their own units, in the order of ids), each in a gesture of its own.
    template <typename Preset, int N>
    void applyPreset (const std::vector<Preset>& table, int index, const char* const* ids,
                      void (*valuesOf) (const Preset&, float (&)[N]))
    {
        currentPreset = clampPresetIndex (index, (int) table.size());
        float values[N];
        valuesOf (table[(size_t) currentPreset], values);
        setParameterValues (apvts, ids, values, N);
    }
};
}
