#pragma once
#include "ToneStage.h"
#include "dsp/CutStage.h"
#include "dsp/Limiter.h"
#include "dsp/OversamplerBank.h"
#include "dsp/SaturateStage.h"
#include "dsp/StripProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

namespace kgtr
{
using CutStage = kbass::CutStage;
using Limiter = kbass::Limiter;

// The saturation of KELVO GUITAR: drive 1 + 9 x amount, curves TAPE (tanh), TUBE (biased tanh), INFLATE.
struct SaturateStage : kbass::SaturateStage
{
    static constexpr Values guitarValues { 9.0f, ThirdCurve::inflate };
    SaturateStage() : kbass::SaturateStage (guitarValues) {}
};
}

// The KELVO GUITAR processor: cut filters, tone and dynamics (input gain, EQ, chug control, de-harsh, bus
// compressor), oversampled saturation, output gain and look-ahead limiter. Meters are published as atomics.
class KelvoGuitarsProcessor : public kbass::PresetStripProcessor
{
public:
    KelvoGuitarsProcessor();
    ~KelvoGuitarsProcessor() override;

    const juce::String getName() const override { return "Dravik KELVO GUITAR"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    juce::AudioProcessorEditor* createEditor() override;

    void updateOversampling (int index);

    // Gain reductions in dB (never negative), then linear peaks. Raised by the render thread, taken by the panel.
    std::atomic<float> chugReduction { 0.0f }, deHarshReduction { 0.0f }, compReduction { 0.0f },
        limiterReduction { 0.0f }, outputPeakLeft { 0.0f }, outputPeakRight { 0.0f }, inputPeak { 0.0f };

    kgtr::CutStage cutStage;
    kgtr::ToneStage toneStage;
    kgtr::SaturateStage saturateStage;
    kbass::OutputStage outputStage; // the limiter with the output gain and limit drive smoothers
    kbass::OversamplerBank satOversamplers;
    int oversamplingIndex = -1;
    double sampleRate = 44100.0;

protected:
    juce::String presetName (int index) const override;
    void applyPreset (int index) override;

private:
    void processChunk (juce::dsp::AudioBlock<float> block, const kgtr::ToneStage::Settings& tone) noexcept;

    // The block's values of the parameters the tone section does not read.
    float loCut = 20.0f, hiCut = 20000.0f, saturate = 0.0f, output = 0.0f, limit = 0.0f;
    int satMode = 0;

    // Oversamplers are sized for this many samples; longer host blocks are processed in pieces.
    int maxChunk = 512;

    std::atomic<float>* params[18] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoGuitarsProcessor)
};
