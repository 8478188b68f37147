#pragma once
#include "DcBlocker.h"
#include "Svf.h"
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Two channels of one recursive filter side by side in the lanes of one vector. A filter's recursion is serial
// in time and costs its latency, not its arithmetic, so computing a channel pair together halves that cost.
// Each lane does the scalar code's arithmetic in the scalar code's order, and the baseline targets of the
// plug-ins have no fused multiply-add that could change a rounding: the output is bit-identical with the
// filters' processSample run channel by channel. Lane 0 is channel 0, lane 1 channel 1; a mono caller feeds
// lane 1 anything and writes back one channel.
namespace kbass::lanes
{
#if defined(__GNUC__) || defined(__clang__)
typedef float Pair __attribute__ ((vector_size (16)));
#else
struct Pair
{
    float v[4];
    float operator[] (int i) const noexcept { return v[i]; }
    friend Pair operator+ (Pair a, Pair b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
    friend Pair operator- (Pair a, Pair b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
    friend Pair operator* (Pair a, Pair b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
    friend Pair operator/ (Pair a, Pair b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3] } }; }
};
#endif

inline Pair splat (float v) noexcept { return Pair { v, v, v, v }; }
inline Pair pair (float left, float right) noexcept { return Pair { left, right, 0.0f, 0.0f }; }

// Four consecutive samples of one array in the four lanes, and back.
inline Pair load4 (const float* p) noexcept
{
    Pair v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store4 (float* p, Pair v) noexcept { std::memcpy (p, &v, sizeof v); }

// Two consecutive samples in lanes 0 and 1 (2 and 3 zero), and lanes 0 and 1 back: a frame's channels in an
// interleaved array.
inline Pair load2 (const float* p) noexcept
{
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    const __m128i v = _mm_loadl_epi64 (reinterpret_cast<const __m128i_u*> (p));
    Pair x;
    std::memcpy (&x, &v, sizeof x);
    return x;
#else
    return pair (p[0], p[1]);
#endif
}

inline void store2 (float* p, Pair v) noexcept
{
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    __m128i x;
    std::memcpy (&x, &v, sizeof x);
    _mm_storel_epi64 (reinterpret_cast<__m128i_u*> (p), x);
#else
    p[0] = v[0];
    p[1] = v[1];
#endif
}

// The correctly rounded square root of each lane, as std::sqrt gives it.
inline Pair sqrt (Pair x) noexcept
{
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    __m128 v;
    std::memcpy (&v, &x, sizeof v);
    v = _mm_sqrt_ps (v);
    std::memcpy (&x, &v, sizeof v);
    return x;
#else
    float v[4];
    std::memcpy (v, &x, sizeof v);
    for (auto& f : v)
        f = std::sqrt (f);
    std::memcpy (&x, v, sizeof v);
    return x;
#endif
}

#if defined(__GNUC__) || defined(__clang__)
typedef int Mask __attribute__ ((vector_size (16)));

#if defined(__SSE2__)
// The bit operations in the floating-point domain: on a follower's recursion an integer-domain and/or would add
// a bypass delay to each step.
// |x|: the sign bit cleared, as std::abs does.
inline Pair abs (Pair x) noexcept { return (Pair) _mm_andnot_ps ((__m128) splat (-0.0f), (__m128) x); }

// a where a lane's condition holds, b elsewhere.
inline Pair select (Mask condition, Pair a, Pair b) noexcept
{
    const auto c = (__m128) condition;
    return (Pair) _mm_or_ps (_mm_and_ps (c, (__m128) a), _mm_andnot_ps (c, (__m128) b));
}
#else
// |x|: the sign bit cleared, as std::abs does.
inline Pair abs (Pair x) noexcept { return (Pair) ((Mask) x & ~(Mask) splat (-0.0f)); }

// a where a lane's condition holds, b elsewhere.
inline Pair select (Mask condition, Pair a, Pair b) noexcept { return (Pair) ((condition & (Mask) a) | (~condition & (Mask) b)); }
#endif

// juce::jlimit in each lane: low below low, high above high, anything else (NaN too) as it is.
inline Pair limit (Pair low, Pair high, Pair x) noexcept { return select (x < low, low, select (high < x, high, x)); }

// The one-pole follower of Dsp.h in each lane: the attack coefficient where v is above y.
inline void follow (Pair& y, Pair v, Pair attack, Pair release) noexcept
{
    const Pair coef = select (v > y, attack, release);
    y = v + coef * (y - v);
}
#else
inline Pair abs (Pair x) noexcept { return { { std::abs (x.v[0]), std::abs (x.v[1]), std::abs (x.v[2]), std::abs (x.v[3]) } }; }

inline Pair limit (Pair low, Pair high, Pair x) noexcept
{
    for (int i = 0; i < 4; ++i)
        x.v[i] = x.v[i] < low.v[i] ? low.v[i] : (high.v[i] < x.v[i] ? high.v[i] : x.v[i]);
    return x;
}

inline void follow (Pair& y, Pair v, Pair attack, Pair release) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        const float coef = v.v[i] > y.v[i] ? attack.v[i] : release.v[i];
        y.v[i] = v.v[i] + coef * (y.v[i] - v.v[i]);
    }
}
#endif

// An SvfCore's integrators for both channels; construct before a run, store after it.
struct CorePair
{
    Pair a1, a2, a3, s1, s2;

    CorePair() noexcept = default;
    explicit CorePair (const SvfCore& f) noexcept
        : a1 (splat (f.a1)), a2 (splat (f.a2)), a3 (splat (f.a3)),
          s1 (pair (f.ic1eq[0], f.ic1eq[1])), s2 (pair (f.ic2eq[0], f.ic2eq[1]))
    {
    }

    void integrate (Pair x, Pair& band, Pair& low) noexcept
    {
        const Pair d = x - s2;
        band = a1 * s1 + a2 * d;
        low = s2 + a2 * s1 + a3 * d;
        s1 = splat (2.0f) * band - s1;
        s2 = splat (2.0f) * low - s2;
    }

    // Gives the first numChannels (1 or 2) channels' states back to the filter.
    void store (SvfCore& f, int numChannels) const noexcept
    {
        for (int ch = 0; ch < numChannels && ch < 2; ++ch)
        {
            f.ic1eq[ch] = s1[ch];
            f.ic2eq[ch] = s2[ch];
        }
    }
};

// An Svf with its output weights.
struct SvfPair : CorePair
{
    Pair m0, m1, m2;

    SvfPair() noexcept = default;
    explicit SvfPair (const Svf& f) noexcept
        : CorePair (f), m0 (splat (f.m0)), m1 (splat (f.m1)), m2 (splat (f.m2))
    {
    }

    Pair process (Pair x) noexcept
    {
        Pair band, low;
        integrate (x, band, low);
        return m0 * x + m1 * band + m2 * low;
    }
};

struct DcPair
{
    Pair r, x1, y1;

    explicit DcPair (const DcBlocker& b) noexcept
        : r (splat (b.r)), x1 (pair (b.x1[0], b.x1[1])), y1 (pair (b.y1[0], b.y1[1]))
    {
    }

    Pair process (Pair x) noexcept
    {
        const Pair y = x - x1 + r * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void store (DcBlocker& b, int numChannels) const noexcept
    {
        for (int ch = 0; ch < numChannels && ch < 2; ++ch)
        {
            b.x1[(size_t) ch] = x1[ch];
            b.y1[(size_t) ch] = y1[ch];
        }
    }
};
}

namespace kbass::lanes
{
// Frames start .. start + len of up to two channels, times gain, through those of the filters whose flag is
// set, in their order, in place: the EQ sections of the tone stages.
template <size_t N>
void filterSeries (float* const* channel, int numChannels, int start, int len, float gain, Svf* const (&filters)[N],
                   const bool (&on)[N]) noexcept
{
    numChannels = numChannels < 2 ? numChannels : 2;
    if (numChannels <= 0)
        return;

    float* x0 = channel[0] + start;
    float* x1 = (numChannels > 1 ? channel[1] : channel[0]) + start;
    SvfPair pairs[N];
    for (size_t k = 0; k < N; ++k)
        pairs[k] = SvfPair (*filters[k]);

    const Pair g = splat (gain);
    for (int i = 0; i < len; ++i)
    {
        Pair v = pair (x0[i], x1[i]) * g;
        for (size_t k = 0; k < N; ++k)
            if (on[k])
                v = pairs[k].process (v);
        x1[i] = v[1];
        x0[i] = v[0];
    }

    for (size_t k = 0; k < N; ++k)
        if (on[k])
            pairs[k].store (*filters[k], numChannels);
}
}
