#pragma once
#include "Dsp.h"
#include <juce_dsp/juce_dsp.h>
#include <vector>

// Look-ahead peak limiter with a fixed ceiling of 0.966 (about -0.3 dBFS). It delays the signal by
// `lookahead` samples (1.5 ms) so that the gain applied to a sample already knows the peaks that follow.
namespace kbass
{
struct Limiter
{
    static constexpr float ceiling = 0.966f;
    static constexpr double lookaheadSeconds = 0.0015;
    static constexpr double releaseSeconds = 0.08;

    double sampleRate = 44100.0;
    int lookahead = 64;
    int numChannels = 2;
    int writePos = 0;
    std::vector<float> delay[2];
    std::vector<float> gainNeed;
    float gain = 1.0f;
    float attackCoef = 0.9f;
    float releaseCoef = 0.999f;

    static int lookaheadFor (double rate) noexcept;
    // Allocates the rings: call from preparation only.
    void prepare (double rate, int channels);
};

// The last step of a chain: smoothed output gain and limiter drive, then the limiter. Output levels are
// in dB; the step yields the output peaks of channels 0 and 1 and the largest gain reduction in dB.
struct OutputStage
{
    struct Result
    {
        float peakLeft = 0.0f, peakRight = 0.0f, reductionDb = 0.0f;
    };

    // Samples computed a pass at a time: the stack arrays of one pass.
    static constexpr int subBlock = 512;

    Limiter limiter;
    LinearSmoother outputGain { 0.0f };
    LinearSmoother limitDrive { 0.0f };
    bool outputFirstBlock = true;

    // Work space of a pass, sized in preparation: the look-ahead's gain needs and delayed samples in time
    // order followed by the pass's own, and the running minima of the needs.
    std::vector<float> needs, delayed[2], prefixMin, suffixMin;

    void prepare (double rate, int outputChannels);
    Result process (const juce::dsp::AudioBlock<float>& block, float outputDb, float limitDb) noexcept;
};
}
