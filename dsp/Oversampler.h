#pragma once
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

// Half-band oversampling at maximum quality with whole-sample latency, standing in for the framework's
// juce::dsp::Oversampling<float>: the same filter designs, latencies, state snapping and fractional delay. The
// equiripple FIR gives the framework's output bit for bit, keeping a linear history and computing four (eight
// with AVX2) consecutive outputs at once instead of shifting its state every sample. The polyphase IIR runs two
// channels and both allpass paths together in four lanes and takes two samples a step with a recursion half as
// long as the framework's, the fractional delay inside its last loop on the way down; that rounds differently,
// a few units in the last place of the signal from the framework's output.
//
// Blocks may hold fewer channels than the object was made for: as in the framework, only the first stage
// then sees fewer channels, the later stages always run every channel of their buffers, with what the round
// trips before (up, then down) left in them.
namespace kbass
{
class Oversampler
{
public:
    using FilterType = juce::dsp::Oversampling<float>::FilterType;

    // The widest vectors the host runs (eight lanes where x86-64 has AVX2), or the four lanes of the baseline.
    enum class Vectors
    {
        widest,
        fourLanes
    };

    // numStages 1..4 gives 2X..16X. Either choice of vectors gives the same bits.
    Oversampler (size_t numChannels, size_t numStages, FilterType type, Vectors vectors = Vectors::widest);
    ~Oversampler();

    // Sizes every buffer for blocks of up to maxSamplesBeforeOversampling samples and resets (allocates).
    void initProcessing (size_t maxSamplesBeforeOversampling);
    void reset() noexcept;

    float getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }
    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }

    // The oversampled block lives in this object's last stage; process it in place, then call processSamplesDown.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    struct Stage;
    // The fractional delay's state for the last allpass loop on the way down (no state: no delay).
    struct Fraction;

private:
    // The framework's first-order Thiran delay line (juce::dsp::DelayLine<float, Thiran> of 8 samples) for the
    // delays the latency rule gives, all under two samples, where it is one allpass per channel; two
    // channels run side by side.
    struct FractionalDelay
    {
        float alpha = 0.0f;
        std::vector<float> lastIn, lastOut;

        void setDelay (float delayInSamples) noexcept;
        void process (juce::dsp::AudioBlock<float>& block) noexcept;
    };

    size_t numChannels, maxSamples = 0;
    std::vector<std::unique_ptr<Stage>> stages;
    float uncompensatedLatency = 0.0f, fractionalDelay = 0.0f;
    FractionalDelay delay;
    bool iir = false;
    bool isReady = false;

    JUCE_DECLARE_NON_COPYABLE (Oversampler)
};
}
