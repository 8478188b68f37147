#pragma once
#include "dsp/Dynamics.h"
#include <juce_dsp/juce_dsp.h>

// The guitar tone and dynamics section, at the host rate on channels 0 and 1: input gain (dB), a three-band
// EQ (low bell or low shelf, mid bell, high shelf at 8 kHz or presence bell at 3.5 kHz), the chug control
// (a band compressor on the low end under 220 Hz), the de-harsh (a de-esser on a band around 3.4 kHz), then
// a bus compressor with automatic make-up across the channels.
namespace kgtr
{
using Svf = kbass::Svf;

struct ToneStage
{
    // The block's parameter values, in their own units.
    struct Settings
    {
        float input = 0.0f, low = 0.0f, lowFreq = 120.0f;
        bool lowShelf = false;
        float mid = 0.0f, midTone = 1000.0f, high = 0.0f;
        bool highPres = false;
        float deHarsh = 0.0f, chug = 0.0f, compress = 0.0f;
    };

    // The block's largest gain reductions, dB.
    struct Reductions
    {
        float chugDb = 0.0f, deHarshDb = 0.0f, busDb = 0.0f;
    };

    static const kbass::BandCompressor::Values chugValues;
    static const kbass::DeEsser::Values deHarshValues;
    static const kbass::BusCompressor::Values busValues;
    static constexpr float chugHz = 220.0f;
    static constexpr float highShelfHz = 8000.0f, presenceHz = 3500.0f;

    double sampleRate = 44100.0;
    bool firstBlock = true;
    bool coeffsDirty = true;
    bool lastLowShelf = false;
    bool lastHighPres = false;
    Svf lowEq, midEq, highEq;
    kbass::BandCompressor chug { chugValues }; // its filter is the fixed 220 Hz low-pass
    kbass::DeEsser deHarsh { deHarshValues };  // split by a fixed band-pass around 3400 Hz
    kbass::LinearSmoother lowGainDb { 0.0f }, midGainDb { 0.0f }, highGainDb { 0.0f }, inputGainDb { 0.0f };
    kbass::MultiplicativeSmoother lowFreqHz { 120.0f }, midToneHz { 1000.0f };
    kbass::BusCompressor bus { busValues };

    void prepare (double rate) noexcept;
    Reductions process (const juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept;

private:
    void updateEq() noexcept;
};
}
