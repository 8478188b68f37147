#pragma once
#include "DcBlocker.h"
#include "Dsp.h"
#include <juce_dsp/juce_dsp.h>

// Waveshaping saturation, run inside its oversampler. The amount (0..1) sets the drive
// t = 1 + drive x amount and the wet share; 1 / sqrt(t) keeps the level in check as the drive rises.
// Modes: 0 SMOOTH (tanh), 1 WARM (biased tanh), 2 HARD (cubic with flat ends) or, where a plug-in
// chooses it, INFLATE: a curve shaped by the amount alone, which lifts quiet and medium samples towards
// full scale and leaves samples of magnitude 1 or more as they are. The shaped signal passes a 5 Hz DC
// blocker before it is mixed with the dry one.
namespace kbass
{
struct SaturateStage
{
    enum class ThirdCurve { hard, inflate };

    struct Values
    {
        float drive = 11.0f;
        ThirdCurve thirdCurve = ThirdCurve::hard;
    };

    SaturateStage() = default;
    explicit SaturateStage (const Values& v) : values (v) {}

    // Samples shaped at a time: the stack arrays of one pass.
    static constexpr int subBlock = 64;

    Values values;
    LinearSmoother amount { 0.0f };
    bool firstBlock = true;
    // On the shaped signal before the mix: biased and asymmetric curves would put DC into the output.
    DcBlocker dcBlocker;

    // Re-rating to the oversampled rate, on every oversampling switch.
    void prepare (double oversampledRate) noexcept;
    void process (juce::dsp::AudioBlock<float>& block, float amountTarget, int mode) noexcept;

    static float curve (float x, float t, float v, int mode) noexcept;
    // The INFLATE curve at the smoothed amount s; used with a wet share of 1.
    static float inflate (float x, float s) noexcept;
};
}
