#pragma once
#include "dsp/Dynamics.h"
#include <juce_dsp/juce_dsp.h>

// The vocals tone and dynamics section, at the host rate on channels 0 and 1: input gain, a three-band EQ
// (low bell or shelf, mid bell, high band AIR / PRESENCE / BRIGHT), the de-esser, then across the channels
// the leveller (CONTROL) and the parallel compressor (PUSH). Gains in dB, frequencies in Hz, amounts 0..1.
namespace kvox
{
using Svf = kbass::Svf;

struct ToneStage
{
    // The block's parameter values the section reads.
    struct Controls
    {
        float input = 0.0f, low = 0.0f, lowFreq = 200.0f;
        bool lowShelf = false;
        float mid = 0.0f, midTone = 1000.0f, high = 0.0f;
        int highMode = 0;
        float deEss = 0.0f, control = 0.0f, push = 0.0f;
        int pushMode = 0;
    };

    // The block's largest reduction of each dynamics block, dB; 0 where the block did nothing.
    struct Reductions
    {
        float deEssDb = 0.0f, controlDb = 0.0f, pushDb = 0.0f;
    };

    static const kbass::DeEsser::Values deEssValues;
    static const kbass::Leveller::Values levellerValues;
    static const kbass::ParallelCompressor::Values pushValues;

    double sampleRate = 44100.0;
    bool firstBlock = true;
    bool coeffsDirty = true;
    bool lastLowShelf = false;
    int lastHighMode = 0;
    Svf lowEq, midEq, highEq;
    kbass::LinearSmoother lowGainDb { 0.0f }, midGainDb { 0.0f }, highGainDb { 0.0f }, inputGainDb { 0.0f }, pushAmount { 0.0f };
    kbass::MultiplicativeSmoother lowFreqHz { 200.0f }, midToneHz { 1000.0f };
    kbass::DeEsser deEsser { deEssValues }; // its split filter is the fixed de-ess high-pass
    kbass::Leveller leveller { levellerValues };
    kbass::ParallelCompressor parallelComp { pushValues };

    void prepare (double rate) noexcept;
    Reductions process (const juce::dsp::AudioBlock<float>& block, const Controls& c) noexcept;

private:
    void updateEq() noexcept;
};
}
