#pragma once
#include "Presets.h"
#include "Settings.h"
#include "Svf.h"
#include "dsp/Dynamics.h"
#include <juce_dsp/juce_dsp.h>

// The drums' host-rate section on at most two channels: polarity, 24 dB/octave low and high cut, a mid bell, the
// Tail (turns down the low band's ring once a hit decays, leaving its attack), the Tame (lowers and compresses the
// band above its frequency) and a linked bus compressor with a fast, heavy SLAM mode and automatic make-up.
// Frequencies in Hz, gains in dB, amounts 0..1, times in seconds.
namespace kelvo
{
struct ToneStage
{
    // Damping of the sections: the two halves of a 4th-order Butterworth and a 2nd-order one.
    static constexpr float butterworth4a = 1.8477458f, butterworth4b = 0.76534516f, butterworth2 = 1.4142271f;
    static constexpr float bellQ = 0.9f;
    static constexpr float lowCutOffHz = 20.5f;  // at or below this the low cut is left out
    static constexpr float bellOffDb = 0.01f;    // a bell of this size or less is left out

    // Compressor values of a block (SLAM off: the drum's timings; SLAM on: fixed fast ones).
    static kbass::BusCompressor::Values compressorValues (bool slam, const DrumTiming& timing) noexcept;

    double sampleRate = 44100.0;
    int numChannels = 2;
    bool firstBlock = true;
    bool refreshCoefficients = true;

    Svf hp1, hp2, lp1, lp2, midEq, tailSplit, tameSplit;

    kbass::MultiplicativeSmoother lowCutHz { 20.0f }, highCutHz { 22000.0f }, midFreqHz { 800.0f },
        tightFreqHz { 100.0f }, smoothFreqHz { 6000.0f };
    kbass::LinearSmoother midGainDb { 0.0f }, tightAmount { 0.0f }, smoothAmount { 0.0f };

    float fastEnvelope[2] = { 0.0f, 0.0f };
    float slowEnvelope[2] = { 0.0f, 0.0f };
    float tameEnvelope[2] = { 0.0f, 0.0f };
    kbass::BusCompressor bus { compressorValues (false, busTimings) };

    void prepare (double rate, int outputChannels) noexcept;

    // In place on the first min(block channels, numChannels) channels; returns the block's largest compressor
    // reduction in dB (0 when the compressor was off throughout).
    float process (const juce::dsp::AudioBlock<float>& block, const Settings& s) noexcept;

private:
    static constexpr int subBlock = 16; // samples between updates of the smoothed settings
    static constexpr int span = 64;     // samples the Tail, the Tame and the compressor take at once

    // One sub-block's settings of the Tail and the Tame, and the tame split as it stood for it.
    struct Step
    {
        int offset = 0, len = 0; // within the span
        bool tailOn = false, tameOn = false;
        float tailFloor = 0.0f, tailExponent = 0.0f;
        float tameGain = 0.0f, tameThreshold = 0.0f, tameExponent = 0.0f;
        Svf tameSplit;
    };

    // One sub-block's run through the series of filters.
    struct Series
    {
        float* const (&x)[2];
        int offset, len, nc;
        bool invert, follow;
        kbass::lanes::Pair tailAttack, tailFast, tailSlow;
    };

    void updateFilters() noexcept;
    template <bool lowCut, bool highCut, bool bell>
    void filterSeries (const Series& run) noexcept;
    void tailSpan (float* const (&x)[2], int nc, int numSteps) noexcept;
    void tameSplitSpan (float* const (&x)[2], int nc, int numSteps, float attack, float release) noexcept;
    void tameSpan (float* const (&x)[2], int nc, int numSteps) noexcept;
    // The gains of the steps whose flag is set to the power of their step's exponent, through the array math:
    // 10^(exponent x log10 v). The bases lie in [0, 1] or above 0, where this is pow's within a few ppm.
    void raiseSpan (int nc, int numSteps, bool Step::*on, float Step::*exponent) noexcept;

    Step steps[span / subBlock];
    float bands[2][span] {};     // each channel's tail or tame band over the span
    float envelopes[2][span] {}; // the Tail's slow or the Tame's envelope at each sample
    float gains[2][span] {};     // the Tail's fast envelope, then the base of each sample's power, then the power
};
}
