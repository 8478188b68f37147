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

// Both channels of one filter in the lanes of one vector, with the scalar code's arithmetic (see dsp/Lanes.h),
// as a low- or high-pass: the caller knows which.
struct SvfPair : kbass::lanes::CorePair
{
    using Pair = kbass::lanes::Pair;
    Pair k;

    explicit SvfPair (const Svf& f) noexcept : CorePair (f), k (kbass::lanes::splat (f.k)) {}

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
};

// Two filters in series in the lanes of one vector, the second a sample behind the first, so that both
// recursions advance in one step: lanes 0-1 are the first filter on the two channels, lanes 2-3 the second.
// Each step takes the series' next input in lanes 0-1 and gives the first filter's output of that sample
// in lanes 0-1 and the second filter's output of the sample before in lanes 2-3. Each lane does its filter's
// own arithmetic, so the outputs are those of the two filters run one after the other.
struct SkewedPair : kbass::lanes::CorePair
{
    using Pair = kbass::lanes::Pair;
    Pair k, bellGain;
    Pair last {}; // the last step's outputs

    SkewedPair (const Svf& first, const Svf& second) noexcept
    {
        const auto lanes = [] (float a, float b) { return Pair { a, a, b, b }; };
        a1 = lanes (first.a1, second.a1);
        a2 = lanes (first.a2, second.a2);
        a3 = lanes (first.a3, second.a3);
        k = lanes (first.k, second.k);
        bellGain = lanes (first.bellGain, second.bellGain);
        s1 = Pair { first.ic1eq[0], first.ic1eq[1], second.ic1eq[0], second.ic1eq[1] };
        s2 = Pair { first.ic2eq[0], first.ic2eq[1], second.ic2eq[0], second.ic2eq[1] };
    }

    // response (input, band, low) gives each lane's output. At the ends of a run one filter has no sample:
    // a masked step keeps that filter's states (firstHas, secondHas say which filters have one).
    template <bool masked, typename Response>
    Pair step (Pair input, Response response, bool firstHas = true, bool secondHas = true) noexcept
    {
        const Pair in { input[0], input[1], last[0], last[1] };
        const Pair old1 = s1, old2 = s2;
        Pair band, low;
        integrate (in, band, low);
        if (masked)
        {
            s1 = choose (firstHas, secondHas, s1, old1);
            s2 = choose (firstHas, secondHas, s2, old2);
        }
        last = response (*this, in, band, low);
        return last;
    }

    // Lanes 0-1 of a where first, else of b; lanes 2-3 of a where second, else of b.
    static Pair choose (bool first, bool second, Pair a, Pair b) noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        const int f = first ? -1 : 0, s = second ? -1 : 0;
        return kbass::lanes::select (kbass::lanes::Mask { f, f, s, s }, a, b);
#else
        return Pair { first ? a[0] : b[0], first ? a[1] : b[1], second ? a[2] : b[2], second ? a[3] : b[3] };
#endif
    }

    static Pair highPasses (const SkewedPair& f, Pair x, Pair band, Pair low) noexcept { return x - f.k * band - low; }
    static Pair lowPasses (const SkewedPair&, Pair, Pair, Pair low) noexcept { return low; }
    // A bell, then a low-pass.
    static Pair bellThenLowPass (const SkewedPair& f, Pair x, Pair band, Pair low) noexcept
    {
        const Pair bell = x + f.bellGain * band;
        return Pair { bell[0], bell[1], low[2], low[3] };
    }

    void store (Svf& first, Svf& second, int numChannels) const noexcept
    {
        for (int ch = 0; ch < numChannels && ch < 2; ++ch)
        {
            first.ic1eq[ch] = s1[ch];
            first.ic2eq[ch] = s2[ch];
            second.ic1eq[ch] = s1[2 + ch];
            second.ic2eq[ch] = s2[2 + ch];
        }
    }
};
}
