#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

// Small pieces every stage uses: 30 ms parameter smoothers, one-pole followers and the activity test.
namespace kbass
{
using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

constexpr double smoothingSeconds = 0.03;

// Rests the smoother on its present target with ramps of floor(0.03 x rate) steps.
template <typename Smoother>
void resetSmoother (Smoother& s, double rate) noexcept
{
    s.reset (rate, smoothingSeconds);
}

// Gives the smoother its new target; on a stage's first block after (re)preparation it jumps there instead.
template <typename Smoother>
void retarget (Smoother& s, float target, bool jump) noexcept
{
    if (jump)
        s.setCurrentAndTargetValue (target);
    else
        s.setTargetValue (target);
}

// Advances each smoother by len samples (one chunk); true when any of them was ramping at its start.
template <typename... Smoothers>
bool skipAll (int len, Smoothers&... smoothers) noexcept
{
    bool ramping = false;
    ((ramping = smoothers.isSmoothing() || ramping, smoothers.skip (len)), ...);
    return ramping;
}

// An amount of 0..1 counts as on above this.
constexpr float activityThreshold = 0.0005f;
inline bool isOn (float amount) noexcept { return amount > activityThreshold; }

// One-pole coefficient of a time constant in seconds: computed in double, used in float.
inline float onePoleCoef (double rate, double seconds) noexcept
{
    return (float) std::exp (-1.0 / (rate * seconds));
}

// The attack coefficient applies while the input is above the state, the release one otherwise.
inline void follow (float& y, float v, float attack, float release) noexcept
{
    const float coef = v > y ? attack : release;
    y = v + coef * (y - v);
}

inline float gainToDb (float g) noexcept { return 20.0f * std::log10 (std::fmax (g, 1.0e-9f)); }

// Gain reduction in dB of a compressor with a soft knee of kneeDb (half below, half above the threshold):
// none below the knee, slope x over above it, and the quadratic that joins the two inside it.
inline float softKneeReductionDb (float overDb, float slope, float kneeDb) noexcept
{
    const float halfKnee = kneeDb * 0.5f;
    if (overDb > halfKnee)
        return slope * overDb;
    if (overDb > -halfKnee)
        return slope * (overDb + halfKnee) * (overDb + halfKnee) / (2.0f * kneeDb);
    return 0.0f;
}
}
