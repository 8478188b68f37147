#pragma once
#include "AmpStage.h"
#include "Settings.h"
#include "ToneStage.h"
#include "dsp/CutStage.h"
#include "dsp/Limiter.h"
#include "dsp/OversamplerBank.h"
#include "dsp/SaturateStage.h"
#include "dsp/StripProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

// The KELVO BASS processor: cut filters, oversampled amp model, tone and dynamics, oversampled
// saturation, output gain and look-ahead limiter. Meters are published as atomics for the panel.
class KelvoBassProcessor : public kbass::PresetStripProcessor
{
public:
    KelvoBassProcessor();
    ~KelvoBassProcessor() override;

    const juce::String getName() const override { return "Dravik KELVO BASS"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    juce::AudioProcessorEditor* createEditor() override;

    void updateOversampling (int index);

    // Gain reductions in dB (never negative), then linear peaks. Raised by the render thread, taken by the panel.
    std::atomic<float> lowCompReduction { 0.0f }, lowMidCompReduction { 0.0f }, compReduction { 0.0f },
        limiterReduction { 0.0f }, outputPeakLeft { 0.0f }, outputPeakRight { 0.0f }, inputPeak { 0.0f };

    kbass::CutStage cutStage;
    kbass::AmpStage ampStage;
    kbass::ToneStage toneStage;
    kbass::SaturateStage saturateStage;
    kbass::OutputStage outputStage;
    kbass::OversamplerBank ampOversamplers, satOversamplers;
    int oversamplingIndex = -1;
    double sampleRate = 44100.0;

protected:
    juce::String presetName (int index) const override;
    void applyPreset (int index) override;

private:
    kbass::Settings readSettings() const noexcept;
    void processChunk (juce::dsp::AudioBlock<float> block, const kbass::Settings& s) noexcept;

    // Oversamplers are sized for this many samples; longer host blocks are processed in pieces.
    int maxChunk = 512;
    std::atomic<float>* params[21] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoBassProcessor)
};
