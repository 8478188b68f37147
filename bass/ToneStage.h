#pragma once
#include "Settings.h"
#include "dsp/Dynamics.h"
#include <juce_dsp/juce_dsp.h>

// The bass tone and dynamics section, at the host rate on channels 0 and 1: a four-band EQ (low shelf,
// low-mid bell, mid bell, bright shelf), band compressors under 150 Hz and around the low-mid frequency,
// an enhancer adding overtones of the band under 110 Hz, then a bus compressor with automatic make-up.
namespace kbass
{
struct ToneStage
{
    struct Reductions
    {
        float lowDb = 0.0f, lowMidDb = 0.0f, busDb = 0.0f;
    };

    static const BandCompressor::Values lowBandValues, lowMidBandValues;
    static const Enhancer::Values enhancerValues;
    static const BusCompressor::Values busValues;
    static constexpr float brightDb = 4.0f, brightHz = 2500.0f;

    double sampleRate = 44100.0;
    bool firstBlock = true;
    bool coeffsDirty = true;
    Svf lowEq, lowMidEq, midEq, brightEq;
    BandCompressor lowComp { lowBandValues };
    BandCompressor lowMidComp { lowMidBandValues };
    Enhancer enhancer { enhancerValues };
    LinearSmoother lowGainDb { 0.0f }, lowMidGainDb { 0.0f }, midGainDb { 0.0f }, brightGainDb { 0.0f }, enhanceAmount { 0.0f };
    MultiplicativeSmoother lowMidFreqHz { 400.0f }, midToneHz { 1000.0f }, lowFreqHz { 100.0f };
    BusCompressor bus { busValues };

    void prepare (double rate) noexcept;
    Reductions process (const juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept;

private:
    void updateEq() noexcept;
};
}
