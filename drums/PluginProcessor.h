#pragma once
#include "SaturationStage.h"
#include "Settings.h"
#include "ToneStage.h"
#include "dsp/OversamplerBank.h"
#include "dsp/StripProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The KELVO DRUMS processor: phase, cuts, mid bell, Tail, Tame and compressor at the host rate, then drive and
// soft clip oversampled, a hard clip and the output gain. Choosing a drum type loads its starting point into the
// parameters; the host sees the one program the framework needs, named "Default" (a nameless program fails hosts'
// validators and shows as a blank menu entry), and loading it changes nothing. Meters are published as atomics for
// the panel.
class KelvoDrumsProcessor : public kbass::TreeStripProcessor
{
public:
    KelvoDrumsProcessor();
    ~KelvoDrumsProcessor() override;

    const juce::String getName() const override { return "Dravik KELVO DRUMS"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override { return index == 0 ? "Default" : juce::String(); }
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Sets `drum` and its starting point (index clamped to 0..7), each parameter as a host gesture of its own.
    void loadDrumPreset (int index);
    void updateOversampling (int index);

    // Linear peaks, then gain reductions in dB (never negative). Raised by the render thread, taken by the panel.
    std::atomic<float> inputPeak { 0.0f }, outputPeakLeft { 0.0f }, outputPeakRight { 0.0f }, compReduction { 0.0f },
        clipReduction { 0.0f };

    kelvo::ToneStage toneStage;
    kelvo::SaturationStage saturationStage;
    kelvo::OutputStage outputStage;
    kbass::OversamplerBank satOversamplers { juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple };
    int oversamplingIndex = -1;
    double sampleRate = 44100.0;

private:
    kelvo::Settings readSettings() const noexcept;
    void processChunk (juce::dsp::AudioBlock<float> block, const kelvo::Settings& s) noexcept;

    // Oversamplers are sized for this many samples; longer host blocks are processed in pieces.
    int maxChunk = 512;
    std::atomic<float>* params[kelvo::numParameters] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoDrumsProcessor)
};
