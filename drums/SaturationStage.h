#pragma once
#include "dsp/DcBlocker.h"
#include "dsp/Dsp.h"
#include <juce_dsp/juce_dsp.h>

// The drums' drive and clip, run inside the oversampler bank. DRIVE (0..1) is an asymmetric tanh with its own wet
// share; CLIP (0..1) raises the signal by up to 18 dB into a soft clipper that bends from the knee K towards the
// ceiling 0.966. The drive's wet path is DC-blocked (its biased curve makes DC); the soft clip is left alone: it is
// the identity up to the knee and holds a full-scale input at the ceiling, which a high-pass after it would break.
namespace kelvo
{
struct SaturationStage
{
    static constexpr float ceiling = 0.966f;
    static constexpr float kneeWidth = 0.2898f;
    static constexpr float knee = ceiling - kneeWidth;  // 0.67620003, one step above the float nearest 0.6762
    static constexpr float maxClipGainDb = 18.0f;

    kbass::LinearSmoother driveAmount { 0.0f };
    kbass::LinearSmoother clipAmount { 0.0f };
    bool firstBlock = true;
    kbass::DcBlocker dcBlocker; // on the drive's wet value, on samples where the drive runs

    // At the rate the stage runs at (the oversampled rate): 30 ms ramps, the smoothers at rest on their targets,
    // the DC blocker cleared.
    void rerate (double rate) noexcept;

    // In place on every channel of the block; returns the largest soft-clip reduction in dB (0 if none).
    float process (juce::dsp::AudioBlock<float>& block, float drive, float clip) noexcept;

    // The soft clip of one sample after the clip gain; raises maxReductionDb where it bends the sample.
    static float softClip (float y, float& maxReductionDb) noexcept;

private:
    static constexpr size_t subBlock = 64;

    // Over n samples at the clip gain, in place, each then through the soft clip.
    static void softClipRun (float* x, size_t n, float gain, float& maxReductionDb) noexcept;

    float shaped[2][subBlock] {}; // a channel pair's drive input k x + b over a sub-block at rest, then its wet value
};

// After the oversampled stages, at the host rate: the hard clip at the soft clipper's ceiling (while CLIP is on),
// then the smoothed output gain (dB in, linear factor applied), with the output peaks taken after it.
struct OutputStage
{
    struct Peaks
    {
        float left = 0.0f, right = 0.0f;
    };

    kbass::LinearSmoother outputGain { 0.0f };

    // Rests the gain on outputDb with 30 ms ramps at the host rate.
    void prepare (double rate, float outputDb) noexcept;
    static void hardClip (const juce::dsp::AudioBlock<float>& block, float clip) noexcept;
    Peaks applyGain (const juce::dsp::AudioBlock<float>& block, float outputDb) noexcept;
};
}
