#pragma once
#include "Lanes.h"

// Four filters of one series for both channels, two filters to a vector: half 0 holds filters 0 and 1, half 1
// filters 2 and 3, each filter in two lanes (channel 0, then channel 1). A series whose filters wait on each
// other sample by sample spends a chain of four filters' latencies on every sample; staggered, filter k runs
// k samples (or k times a stagger) behind filter 0, every filter of a step takes what its predecessor gave
// steps earlier, and one step computes all four with the arithmetic of two. Each lane does SvfPair's arithmetic
// in SvfPair's order, so the outputs are bit-identical with the filters run one after another.
namespace kbass::lanes
{
#if defined(__GNUC__) || defined(__clang__)
#if defined(__clang__)
// Lanes 0-1 of a, then lanes 0-1 of b.
inline Pair join (Pair a, Pair b) noexcept { return __builtin_shufflevector (a, b, 0, 1, 4, 5); }
// Lanes 2-3 of a, then lanes 0-1 of b.
inline Pair straddle (Pair a, Pair b) noexcept { return __builtin_shufflevector (a, b, 2, 3, 4, 5); }
#else
inline Pair join (Pair a, Pair b) noexcept { return __builtin_shuffle (a, b, Mask { 0, 1, 4, 5 }); }
inline Pair straddle (Pair a, Pair b) noexcept { return __builtin_shuffle (a, b, Mask { 2, 3, 4, 5 }); }
#endif

// All lanes set where on[lane / 2] holds: the lanes of two filters.
inline Mask filterMask (bool first, bool second) noexcept
{
    return Mask { -(int) first, -(int) first, -(int) second, -(int) second };
}
#else
inline Pair join (Pair a, Pair b) noexcept { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
inline Pair straddle (Pair a, Pair b) noexcept { return { { a.v[2], a.v[3], b.v[0], b.v[1] } }; }

struct Mask
{
    bool on[4];
};

inline Mask filterMask (bool first, bool second) noexcept { return { { first, first, second, second } }; }

inline Pair select (Mask condition, Pair a, Pair b) noexcept
{
    for (int i = 0; i < 4; ++i)
        a.v[i] = condition.on[i] ? a.v[i] : b.v[i];
    return a;
}
#endif

struct SvfQuad
{
    Pair a1[2], a2[2], a3[2], m0[2], m1[2], m2[2], s1[2], s2[2];

    SvfQuad (const Svf& f0, const Svf& f1, const Svf& f2, const Svf& f3) noexcept
    {
        const Svf* f[4] = { &f0, &f1, &f2, &f3 };
        for (int h = 0; h < 2; ++h)
        {
            const Svf& p = *f[2 * h];
            const Svf& q = *f[2 * h + 1];
            a1[h] = Pair { p.a1, p.a1, q.a1, q.a1 };
            a2[h] = Pair { p.a2, p.a2, q.a2, q.a2 };
            a3[h] = Pair { p.a3, p.a3, q.a3, q.a3 };
            m0[h] = Pair { p.m0, p.m0, q.m0, q.m0 };
            m1[h] = Pair { p.m1, p.m1, q.m1, q.m1 };
            m2[h] = Pair { p.m2, p.m2, q.m2, q.m2 };
            s1[h] = Pair { p.ic1eq[0], p.ic1eq[1], q.ic1eq[0], q.ic1eq[1] };
            s2[h] = Pair { p.ic2eq[0], p.ic2eq[1], q.ic2eq[0], q.ic2eq[1] };
        }
    }

    // One sample of the two filters of half h; x holds their inputs.
    Pair process (int h, Pair x) noexcept
    {
        const Pair d = x - s2[h];
        const Pair band = a1[h] * s1[h] + a2[h] * d;
        const Pair low = s2[h] + a2[h] * s1[h] + a3[h] * d;
        s1[h] = splat (2.0f) * band - s1[h];
        s2[h] = splat (2.0f) * low - s2[h];
        return m0[h] * x + m1[h] * band + m2[h] * low;
    }

    struct States
    {
        Pair s1[2], s2[2];
    };

    States states() const noexcept { return { { s1[0], s1[1] }, { s2[0], s2[1] } }; }

    // The states of the lanes outside `on` put back to `before`: for steps where some filters have no sample.
    void keep (const States& before, const Mask (&on)[2]) noexcept
    {
        for (int h = 0; h < 2; ++h)
        {
            s1[h] = select (on[h], s1[h], before.s1[h]);
            s2[h] = select (on[h], s2[h], before.s2[h]);
        }
    }

    // Gives the first numChannels (1 or 2) channels' states back to the filters.
    void store (Svf& f0, Svf& f1, Svf& f2, Svf& f3, int numChannels) const noexcept
    {
        Svf* f[4] = { &f0, &f1, &f2, &f3 };
        store (f, 4, numChannels);
    }

    // The same for the first count filters of the quad.
    void store (Svf* const* f, int count, int numChannels) const noexcept
    {
        for (int k = 0; k < count && k < 4; ++k)
            for (int ch = 0; ch < numChannels && ch < 2; ++ch)
            {
                f[k]->ic1eq[ch] = s1[k / 2][2 * (k % 2) + ch];
                f[k]->ic2eq[ch] = s2[k / 2][2 * (k % 2) + ch];
            }
    }
};

// Frames 0 .. len of up to two channels in place through `count` (0 to 4) filters in series, filter k three
// samples behind filter k - 1 in the lanes of an SvfQuad: the same samples as running the filters one after
// another. A mono block passes the same pointer twice and numChannels 1.
void staggeredSeries (float* x0, float* x1, int len, Svf* const* filters, int count, int numChannels) noexcept;
}
