#pragma once
#include "ToneStage.h"
#include "dsp/CutStage.h"
#include "dsp/Limiter.h"
#include "dsp/OversamplerBank.h"
#include "dsp/SaturateStage.h"
#include "dsp/StripProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace kvox
{
using CutStage = kbass::CutStage;
using Limiter = kbass::Limiter;
using SaturateStage = kbass::SaturateStage;

// The vocals drive: t = 1 + 9 x amount. The curves are the shared three under the names TAPE, TUBE, EDGE.
inline constexpr SaturateStage::Values saturateValues { 9.0f };
}

// The KELVO VOCALS processor: cut filters, input gain and EQ, de-esser, leveller and parallel compressor,
// oversampled saturation, output gain and look-ahead limiter. Meters are published as atomics for the panel.
class KelvoVocalsProcessor : public kbass::PresetStripProcessor
{
public:
    KelvoVocalsProcessor();
    ~KelvoVocalsProcessor() override;

    const juce::String getName() const override { return "Dravik KELVO VOCALS"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    juce::AudioProcessorEditor* createEditor() override;

    void updateOversampling (int index);

    // Gain reductions in dB (never negative), then linear peaks. Raised by the render thread, taken by the panel.
    std::atomic<float> deEssReduction { 0.0f }, controlReduction { 0.0f }, compReduction { 0.0f },
        limiterReduction { 0.0f }, outputPeakLeft { 0.0f }, outputPeakRight { 0.0f }, inputPeak { 0.0f };

    kvox::CutStage cutStage;
    kvox::ToneStage toneStage;
    kvox::SaturateStage saturateStage { kvox::saturateValues };
    kbass::OutputStage outputStage;
    kbass::OversamplerBank satOversamplers;
    int oversamplingIndex = -1;
    double sampleRate = 44100.0;

protected:
    juce::String presetName (int index) const override;
    void applyPreset (int index) override;

private:
    // One block's parameter values.
    struct Controls
    {
        float loCut = 20.0f, hiCut = 20000.0f;
        kvox::ToneStage::Controls tone;
        float saturate = 0.0f;
        int satMode = 0;
        float output = 0.0f, limit = 0.0f;
        int oversampling = 2;
    };

    Controls readControls() const noexcept;
    void processChunk (juce::dsp::AudioBlock<float> block, const Controls& c) noexcept;

    // Oversamplers are sized for this many samples; longer host blocks are processed in pieces.
    int maxChunk = 512;

    std::atomic<float>* inputParam = nullptr;
    std::atomic<float>* hiCutParam = nullptr;
    std::atomic<float>* loCutParam = nullptr;
    std::atomic<float>* lowParam = nullptr;
    std::atomic<float>* lowFreqParam = nullptr;
    std::atomic<float>* lowShelfParam = nullptr;
    std::atomic<float>* midParam = nullptr;
    std::atomic<float>* midToneParam = nullptr;
    std::atomic<float>* highParam = nullptr;
    std::atomic<float>* highModeParam = nullptr;
    std::atomic<float>* deEssParam = nullptr;
    std::atomic<float>* controlParam = nullptr;
    std::atomic<float>* pushParam = nullptr;
    std::atomic<float>* pushModeParam = nullptr;
    std::atomic<float>* saturateParam = nullptr;
    std::atomic<float>* satModeParam = nullptr;
    std::atomic<float>* outputParam = nullptr;
    std::atomic<float>* limitParam = nullptr;
    std::atomic<float>* oversamplingParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoVocalsProcessor)
};
