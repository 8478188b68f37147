#pragma once
#include "dsp/Lanes.h"
#include "dsp/Svf.h"

// The drums' filter section: the same two-channel state-variable integrators as the other plug-ins' filters,
// with its response kept as a type code and cutoffs allowed up to 0.49 of the rate (the others stop at 0.45).
// Frequencies in Hz.
namespace kelvo
{
struct Svf : kbass::SvfCore
{
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bell = 2
    };

    static constexpr double maxCutoffRatio = 0.49;
    static constexpr float minCutoffHz = 10.0f;

    double sampleRate = 44100.0;
    int type = lowPass;
    float k = 1.4142f;      // damping: 1/Q for the low- and high-pass, 1 / (Q A) for the bell
    float bellGain = 0.0f;  // weight of the band-pass signal in the bell, (A^2 - 1) k; 0 for the others

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        resetState();
    }

    float clampHz (float hz) const noexcept
    {
        return hz < minCutoffHz ? minCutoffHz : std::fmin (hz, (float) (maxCutoffRatio * sampleRate));
    }

    // A is the bell's amplitude 10^(dB / 40); the other types ignore it.
    void update (int responseType, float damping, float cutoffHz, float A = 1.0f) noexcept
    {
        type = responseType;
        k = damping;
        setCore (tanG ((double) clampHz (cutoffHz), sampleRate), k);
        bellGain = type == bell ? (A * A - 1.0f) * k : 0.0f;
    }

    float processSample (float x, int ch) noexcept
    {
        float band, low;
        integrate (x, ch, band, low);
        switch (type)
        {
            case lowPass:  return low;
            case highPass: return x - k * band - low;
            default:       return x + bellGain * band;
        }
    }
};

// Both channels of one filter in the lanes of one vector, with the scalar code's arithmetic (see dsp/Lanes.h).
struct SvfPair : kbass::lanes::CorePair
{
    using Pair = kbass::lanes::Pair;
    int type = Svf::lowPass;
    Pair k, bellGain;

    explicit SvfPair (const Svf& f) noexcept
        : CorePair (f), type (f.type), k (kbass::lanes::splat (f.k)), bellGain (kbass::lanes::splat (f.bellGain))
    {
    }

    Pair process (Pair x) noexcept
    {
        switch (type)
        {
            case Svf::lowPass:  return lowPass (x);
            case Svf::highPass: return highPass (x);
            default:            return bell (x);
        }
    }

    // process for a filter of a type the caller knows, without the choice in its loop.
    Pair lowPass (Pair x) noexcept
    {
        Pair band, low;
        integrate (x, band, low);
        return low;
    }

    Pair highPass (Pair x) noexcept
    {
        Pair band, low;
        integrate (x, band, low);
        return x - k * band - low;
    }

    Pair bell (Pair x) noexcept
    {
        Pair band, low;
        integrate (x, band, low);
        return x + bellGain * band;
    }
};
}
