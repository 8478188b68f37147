#include "Oversampler.h"

#include <cstring>
#include <type_traits>

// x86-64 builds carry an eight-lane FIR beside the baseline's four lanes, and the IIR loops in AVX's encoding,
// for hosts with AVX2.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define KBASS_X86_AVX2 1
#include <immintrin.h>
#else
#define KBASS_X86_AVX2 0
#endif

// The FIR's every output is the framework's sum in the framework's order, only computed for several outputs at
// once: plain IEEE adds and multiplies give the same bits in a vector lane as in a scalar register. Each
// expression is written term for term as the framework writes it, so that where a compiler may fuse a multiply
// and an add (not on the x86-64 baseline, which has no FMA) it fuses the same pairs in both. The IIR takes its
// samples two at a time with a shorter recursion, which rounds differently from the framework's one sample at a
// time but gives the same bits on every path of its own.

// The IIR loops' helpers are inlined wherever they are called, so that a loop compiled for AVX2 holds no call
// into code compiled for the baseline.
#if defined(__GNUC__) || defined(__clang__)
#define KBASS_INLINE inline __attribute__ ((always_inline))
#define KBASS_ALWAYS __attribute__ ((always_inline))
#else
#define KBASS_INLINE inline
#define KBASS_ALWAYS
#endif

namespace kbass
{
// The framework's first-order Thiran delay of the latency's fraction, y = x1 + alpha (x - y1) in the delay line's
// order, run inside the last allpass loop on the way down: channels ch and hi of a pair in lanes 0 and 2.
struct Oversampler::Fraction
{
    float alpha = 0.0f;
    float* lastIn = nullptr; // per channel, or nullptr for no delay
    float* lastOut = nullptr;

    bool on() const noexcept { return lastIn != nullptr; }
};

namespace
{
#if defined(__GNUC__) || defined(__clang__)
typedef float Float4 __attribute__ ((vector_size (16)));

#if defined(__clang__)
#define KBASS_SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shufflevector (a, b, i0, i1, i2, i3)
#else
typedef int Int4 __attribute__ ((vector_size (16)));
#define KBASS_SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shuffle (a, b, Int4 { i0, i1, i2, i3 })
#endif
typedef double Double2 __attribute__ ((vector_size (16)));

KBASS_INLINE Float4 splat (float x) noexcept { return Float4 { x, x, x, x }; }
KBASS_INLINE Float4 interleaveLow (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 0, 4, 1, 5); }
KBASS_INLINE Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 2, 6, 3, 7); }
KBASS_INLINE Float4 swapPairs (Float4 a) noexcept { return KBASS_SHUFFLE4 (a, a, 1, 0, 3, 2); }
typedef int Lanes4 __attribute__ ((vector_size (16)));
// Lanes 0 and 2 of a, 1 and 3 of b: bit masks, which the baseline runs on any vector pipe (SSE2 has no blend).
KBASS_INLINE Float4 evenLanesOf (Float4 a, Float4 b) noexcept
{
    const Lanes4 even { -1, 0, -1, 0 };
    return (Float4) (((Lanes4) a & even) | ((Lanes4) b & ~even));
}
KBASS_INLINE Float4 evenCopies (Float4 a) noexcept { return KBASS_SHUFFLE4 (a, a, 0, 0, 2, 2); }
KBASS_INLINE Float4 oddCopies (Float4 a) noexcept { return KBASS_SHUFFLE4 (a, a, 1, 1, 3, 3); }
KBASS_INLINE Float4 lowHalves (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 0, 1, 4, 5); }
KBASS_INLINE Float4 highHalves (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 2, 3, 6, 7); }
#undef KBASS_SHUFFLE4
#else
// The same lanes, one at a time, for compilers without vector extensions.
struct Float4
{
    float v[4] {};
    float operator[] (int i) const noexcept { return v[i]; }
};

KBASS_INLINE Float4 operator+ (Float4 a, Float4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
KBASS_INLINE Float4 operator- (Float4 a, Float4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
KBASS_INLINE Float4 operator* (Float4 a, Float4 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
KBASS_INLINE Float4& operator+= (Float4& a, Float4 b) noexcept { return a = a + b; }
KBASS_INLINE Float4 splat (float x) noexcept { return { { x, x, x, x } }; }
KBASS_INLINE Float4 interleaveLow (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[0], a.v[1], b.v[1] } }; }
KBASS_INLINE Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return { { a.v[2], b.v[2], a.v[3], b.v[3] } }; }
KBASS_INLINE Float4 swapPairs (Float4 a) noexcept { return { { a.v[1], a.v[0], a.v[3], a.v[2] } }; }
KBASS_INLINE Float4 evenLanesOf (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[1], a.v[2], b.v[3] } }; }
KBASS_INLINE Float4 evenCopies (Float4 a) noexcept { return { { a.v[0], a.v[0], a.v[2], a.v[2] } }; }
KBASS_INLINE Float4 oddCopies (Float4 a) noexcept { return { { a.v[1], a.v[1], a.v[3], a.v[3] } }; }
KBASS_INLINE Float4 lowHalves (Float4 a, Float4 b) noexcept { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
KBASS_INLINE Float4 highHalves (Float4 a, Float4 b) noexcept { return { { a.v[2], a.v[3], b.v[2], b.v[3] } }; }
#endif

KBASS_INLINE Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

KBASS_INLINE void store4 (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof v); }

// Lanes 0-1 from lo[0..1] and 2-3 from hi[0..1], and back.
KBASS_INLINE Float4 loadPairs (const float* lo, const float* hi) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    double a, b; // two loads of two floats each
    std::memcpy (&a, lo, sizeof a);
    std::memcpy (&b, hi, sizeof b);
    return (Float4) Double2 { a, b };
#else
    const float t[4] = { lo[0], lo[1], hi[0], hi[1] };
    return load4 (t);
#endif
}

KBASS_INLINE void storePairs (Float4 v, float* lo, float* hi) noexcept
{
    float t[4];
    store4 (t, v);
    lo[0] = t[0];
    lo[1] = t[1];
    hi[0] = t[2];
    hi[1] = t[3];
}

//==============================================================================
// A half-band FIR of 4n + 3 taps: every odd tap but the centre one is zero. Both directions filter one sample
// stream x with the even taps; `x` points at a linear history where x[i + 2n + 1] is the newest sample of
// output i, so output i is sum over m = 0..n of (x[i + m] + x[i + 2n + 1 - m]) * tap 2m, in ascending m from 0
// exactly as the framework accumulates it.
struct HalfBandFir
{
    std::vector<float> evenTaps; // taps 0, 2, .., 2n
    float centre = 0.0f;
    int n = 0;
    size_t order = 0;

    explicit HalfBandFir (const juce::dsp::FIR::Coefficients<float>& c)
        : order (c.getFilterOrder())
    {
        const auto size = (int) c.getFilterOrder() + 1;
        jassert (size % 4 == 3);
        n = (size - 3) / 4;
        const float* taps = c.getRawCoefficients();
        for (int m = 0; m <= n; ++m)
            evenTaps.push_back (taps[2 * m]);
        centre = taps[2 * n + 1];
    }

    int historySize() const noexcept { return 2 * n + 1; }

    float sumAt (const float* x) const noexcept
    {
        const int far = 2 * n + 1;
        float out = 0.0f;
        for (int m = 0; m <= n; ++m)
            out += (x[m] + x[far - m]) * evenTaps[(size_t) m];
        return out;
    }

    // Outputs 0 .. 4V - 1 into acc; V independent sums keep the adder busy.
    template <int V>
    void sumsAt (const float* x, Float4 (&acc)[V]) const noexcept
    {
        const int far = 2 * n + 1;
        for (auto& a : acc)
            a = Float4 {};
        for (int m = 0; m <= n; ++m)
        {
            const Float4 tap = splat (evenTaps[(size_t) m]);
            for (int v = 0; v < V; ++v)
                acc[v] += (load4 (x + m + 4 * v) + load4 (x + far - m + 4 * v)) * tap;
        }
    }
};

// Up: the input is scaled by 2 into the history; even outputs are the even-tap sum, odd outputs the input
// n samples back times the centre tap. Down: the even inputs go through the even-tap sum and the odd inputs,
// n + 1 samples back, times the centre tap are added last.
template <int V>
inline void firUpOutputs (const HalfBandFir& f, const float* x, float* y) noexcept
{
    Float4 even[V];
    f.sumsAt<V> (x, even);
    const Float4 centre = splat (f.centre);
    for (int v = 0; v < V; ++v)
    {
        const Float4 odd = load4 (x + f.n + 1 + 4 * v) * centre;
        store4 (y + 8 * v, interleaveLow (even[v], odd));
        store4 (y + 8 * v + 4, interleaveHigh (even[v], odd));
    }
}

template <int V>
inline void firDownOutputs (const HalfBandFir& f, const float* even, const float* odd, float* y) noexcept
{
    Float4 sums[V];
    f.sumsAt<V> (even, sums);
    const Float4 centre = splat (f.centre);
    for (int v = 0; v < V; ++v)
        store4 (y + 4 * v, sums[v] + load4 (odd + 4 * v) * centre);
}

#if KBASS_X86_AVX2
// The same sums eight outputs to a vector, for hosts with AVX2 (checked at run time; the rest of the build
// keeps the SSE2 baseline). Only AVX's plain adds and multiplies are used, never a fused multiply-add, so
// every lane rounds as the four-lane and scalar code do.
#define KBASS_AVX2 __attribute__ ((target ("avx2")))

bool hostHasAvx2() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init(); // in case this runs before the compiler's own start-up detection
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return has;
}

template <int V>
KBASS_AVX2 inline void firSums8 (const HalfBandFir& f, const float* x, __m256 (&acc)[V]) noexcept
{
    const int far = 2 * f.n + 1;
    for (auto& a : acc)
        a = _mm256_setzero_ps();
    for (int m = 0; m <= f.n; ++m)
    {
        const __m256 tap = _mm256_set1_ps (f.evenTaps[(size_t) m]);
        for (int v = 0; v < V; ++v)
            acc[v] = _mm256_add_ps (acc[v], _mm256_mul_ps (_mm256_add_ps (_mm256_loadu_ps (x + m + 8 * v),
                                                                          _mm256_loadu_ps (x + far - m + 8 * v)),
                                                           tap));
    }
}

template <int V>
KBASS_AVX2 inline void firUpOutputs8 (const HalfBandFir& f, const float* x, float* y) noexcept
{
    __m256 even[V];
    firSums8<V> (f, x, even);
    const __m256 centre = _mm256_set1_ps (f.centre);
    for (int v = 0; v < V; ++v)
    {
        const __m256 odd = _mm256_mul_ps (_mm256_loadu_ps (x + f.n + 1 + 8 * v), centre);
        const __m256 low = _mm256_unpacklo_ps (even[v], odd);  // outputs 0-3 and 8-11 of these 16
        const __m256 high = _mm256_unpackhi_ps (even[v], odd); // outputs 4-7 and 12-15
        _mm256_storeu_ps (y + 16 * v, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (y + 16 * v + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }
}

template <int V>
KBASS_AVX2 inline void firDownOutputs8 (const HalfBandFir& f, const float* even, const float* odd, float* y) noexcept
{
    __m256 sums[V];
    firSums8<V> (f, even, sums);
    const __m256 centre = _mm256_set1_ps (f.centre);
    for (int v = 0; v < V; ++v)
        _mm256_storeu_ps (y + 8 * v, _mm256_add_ps (sums[v], _mm256_mul_ps (_mm256_loadu_ps (odd + 8 * v), centre)));
}

// The outputs of the first whole multiple of eight input samples; each gives how many inputs it took.
KBASS_AVX2 size_t firUpRun8 (const HalfBandFir& f, const float* x, float* y, size_t numSamples) noexcept
{
    size_t i = 0;
    for (; i + 32 <= numSamples; i += 32)
        firUpOutputs8<4> (f, x + i, y + 2 * i);
    for (; i + 8 <= numSamples; i += 8)
        firUpOutputs8<1> (f, x + i, y + 2 * i);
    return i;
}

KBASS_AVX2 size_t firDownRun8 (const HalfBandFir& f, const float* even, const float* odd, float* y,
                               size_t numSamples) noexcept
{
    size_t i = 0;
    for (; i + 32 <= numSamples; i += 32)
        firDownOutputs8<4> (f, even + i, odd + i, y + i);
    for (; i + 8 <= numSamples; i += 8)
        firDownOutputs8<1> (f, even + i, odd + i, y + i);
    return i;
}
#endif

//==============================================================================
// One first-order allpass section in the framework's form, out = a v + s, s = v - a out, whose recursion through
// s is a multiply and two adds a sample. Two samples at a time it looks one step ahead,
//   out[n+1] = a v[n+1] + ((1 - a^2) v[n] - a s[n-1]),   s[n+1] = (1 - a^2) (v[n+1] - a v[n]) + a^2 s[n-1],
// so the recursion takes one multiply and one add per two samples, and each output stays at most three
// operations from the section's inputs (which keeps the cascade's feed-forward chain short for the processor's
// window). The state is still the framework's.
struct Section
{
    Float4 alpha, alphaSquared, rest; // rest = 1 - a^2

    Section() = default;
    KBASS_INLINE explicit Section (Float4 a) noexcept : alpha (a), alphaSquared (a * a), rest (splat (1.0f) - a * a) {}

    KBASS_INLINE Float4 step (Float4 v, Float4& s) const noexcept
    {
        const Float4 out = alpha * v + s;
        s = v - alpha * out;
        return out;
    }

    KBASS_INLINE void pair (Float4& v0, Float4& v1, Float4& s) const noexcept
    {
        const Float4 av0 = alpha * v0;
        const Float4 out0 = av0 + s;
        const Float4 out1 = alpha * v1 + (rest * v0 - alpha * s);
        s = rest * (v1 - av0) + alphaSquared * s;
        v0 = out0;
        v1 = out1;
    }
};

struct AllpassLanes
{
    const float* in[2];
    float* out[2];
    float* state[2];   // per channel: direct stage count x { direct, delayed }
    float* delayed[2]; // down only: the delayed path's previous output per channel
    size_t numSamples;
    const Oversampler::Fraction* fraction = nullptr; // down only, the first stage: the delay after it
    size_t channel = 0;                              // of lanes 0-1 (the delay's states are per channel)
};

// The framework's first-order Thiran delay of the latency's fraction, y = x1 + alpha (x - y1), for lanes 0 and 2
// (channels ch and ch + 1, or ch alone); f may be nullptr or off. Two samples at a time it looks one step
// ahead like the allpass sections: y[n+1] = ((alpha x[n+1] + x[n]) - alpha t[n]) + alpha^2 y[n-1] with
// t[n] = alpha x[n] + x[n-1].
template <bool pair>
struct FractionLanes
{
    const bool on;
    float* lastIn;
    float* lastOut;
    Float4 in {}, out {}, alpha {}, alphaSquared {};

    KBASS_INLINE FractionLanes (const Oversampler::Fraction* f, size_t ch) noexcept
        : on (f != nullptr && f->on()), lastIn (on ? f->lastIn + ch : nullptr), lastOut (on ? f->lastOut + ch : nullptr)
    {
        if (on)
        {
            in = Float4 { lastIn[0], 0.0f, pair ? lastIn[1] : 0.0f, 0.0f };
            out = Float4 { lastOut[0], 0.0f, pair ? lastOut[1] : 0.0f, 0.0f };
            alpha = splat (f->alpha);
            alphaSquared = alpha * alpha;
        }
    }

    KBASS_INLINE Float4 process (Float4 x) noexcept
    {
        out = in + alpha * (x - out);
        in = x;
        return out;
    }

    KBASS_INLINE void process (Float4& x0, Float4& x1) noexcept
    {
        const Float4 t0 = alpha * x0 + in;
        const Float4 t1 = alpha * x1 + x0;
        const Float4 y0 = t0 - alpha * out;
        out = (t1 - alpha * t0) + alphaSquared * out;
        in = x1;
        x0 = y0;
        x1 = out;
    }

    KBASS_INLINE void store() noexcept
    {
        if (! on)
            return;
        lastIn[0] = in[0];
        lastOut[0] = out[0];
        if (pair)
        {
            lastIn[1] = in[2];
            lastOut[1] = out[2];
        }
    }
};

// Both allpass cascades of one or two channels on four lanes: lanes 0 and 2 run the direct path of the two
// channels, lanes 1 and 3 their delayed path (lanes 2 and 3 idle for a single channel). The direct path may
// have one stage more than the delayed one; that last stage then passes the delayed lanes' input on. Its state
// in those lanes is never read by a real lane, so it runs free inside a block (keeping the blend out of the
// recursion) and is cleared when the state is stored back.
// The rounds of a run over numPairs pairs in chunks skewed by a round a section: round (c, checked) for c from 0 to
// chunks + D - 2, checked (a std::true_type) where the skew fills or drains or the last chunk is short. False when
// there is nothing to run.
template <long chunk, int D, typename Round>
KBASS_INLINE bool skewedRounds (long numPairs, Round&& round) noexcept
{
    if (numPairs <= 0)
        return false;
    const long chunks = (numPairs + chunk - 1) / chunk;
    for (long c = 0; c < chunks + D - 1; ++c)
    {
        if (c >= D - 1 && (c + 1) * chunk <= numPairs)
            round (c, std::false_type {});
        else
            round (c, std::true_type {});
    }
    return true;
}

template <int D, bool lastDirectOnly, bool pair>
struct AllpassRegisters
{
    static constexpr long chunk = 16; // pairs
    Section sections[D];
    Float4 state[D];
    // What section j made of a chunk, for section j + 1 in the next round, by the chunk's parity.
    Float4 made[D > 1 ? D - 1 : 1][2][chunk][2];
    float spare[2 * D] = {};
    float* lo;
    float* hi;

    KBASS_INLINE AllpassRegisters (const float* alphas, const AllpassLanes& l) noexcept
        : lo (l.state[0]), hi (pair ? l.state[1] : spare)
    {
        for (int j = 0; j < D; ++j)
        {
            sections[j] = Section (load4 (alphas + 4 * j));
            state[j] = loadPairs (lo + 2 * j, hi + 2 * j);
        }
    }

    KBASS_INLINE Float4 step (Float4 v) noexcept
    {
        for (int j = 0; j < D; ++j)
        {
            const Float4 out = sections[j].step (v, state[j]);
            v = lastDirectOnly && j == D - 1 ? evenLanesOf (out, v) : out;
        }
        return v;
    }

    // Two consecutive samples, replaced by their outputs.
    KBASS_INLINE void step (Float4& v0, Float4& v1) noexcept
    {
        for (int j = 0; j < D; ++j)
        {
            const Float4 in0 = v0, in1 = v1;
            sections[j].pair (v0, v1, state[j]);
            if (lastDirectOnly && j == D - 1)
            {
                v0 = evenLanesOf (v0, in0);
                v1 = evenLanesOf (v1, in1);
            }
        }
    }

    // Round c: section 0 takes chunk c through load (pair, first, second), section D - 1 gives chunk c - (D - 1)
    // through store (pair, first, second). Checked rounds (the skew filling and draining, a short last chunk)
    // leave out the pairs that are not there.
    template <bool checked, typename Load, typename Store>
    KBASS_INLINE void round (long c, long numPairs, Load& load, Store& store) noexcept
    {
        for (long k = 0; k < chunk; ++k)
            for (int j = 0; j < D; ++j)
            {
                const long p = (c - j) * chunk + k;
                if (checked && (c < j || p >= numPairs))
                    continue;
                Float4 v0, v1;
                if (j == 0)
                    load (p, v0, v1);
                else
                {
                    v0 = made[j - 1][(c - j) & 1][k][0];
                    v1 = made[j - 1][(c - j) & 1][k][1];
                }
                const Float4 in0 = v0, in1 = v1;
                sections[j].pair (v0, v1, state[j]);
                if (j < D - 1)
                {
                    made[j][(c - j) & 1][k][0] = v0;
                    made[j][(c - j) & 1][k][1] = v1;
                }
                else if (lastDirectOnly)
                    store (p, evenLanesOf (v0, in0), evenLanesOf (v1, in1));
                else
                    store (p, v0, v1);
            }
    }

    // Pairs 0 .. numPairs - 1 through every section, in chunks skewed by a round a section.
    template <typename Load, typename Store>
    KBASS_INLINE void run (long numPairs, Load&& load, Store&& store) noexcept
    {
        if (! skewedRounds<chunk, D> (numPairs, [&] (long c, auto checked) KBASS_ALWAYS {
                round<decltype (checked)::value> (c, numPairs, load, store);
            }))
            return;
    }

    KBASS_INLINE void storeState() noexcept
    {
        if (lastDirectOnly)
            state[D - 1] = evenLanesOf (state[D - 1], Float4 {});
        for (int j = 0; j < D; ++j)
            storePairs (state[j], lo + 2 * j, hi + 2 * j);
    }
};

#if KBASS_X86_AVX2
// The same cascade with two sections to an eight-lane vector (group g holds sections 2g and 2g + 1; an odd
// count leaves the last one on four lanes). In a round of the skew the two take different chunks, so each half
// does exactly what the four-lane section does, and a group costs the operations of one section. Each group
// puts its output in the round's buffer; the next round's group g takes the outputs of sections 2g - 1 and 2g
// from there with one lane permute. With an even count the halves hold 2g + 1 and 2g, so that the last section
// lies in a low half and reaches the store without a lane crossing. The four-lane registers keep the sections
// and, once the pairs are done, the states, for the odd last sample and the store. Written in the compiler's
// vector types rather than AVX intrinsics so that the baseline's loops may hold it; only the AVX2 builds
// instantiate it (the ABI note on eight-lane values concerns calls, and every helper here is inlined).
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi" // through the end of the file, where GCC reports its instantiations
#endif
typedef float Float8 __attribute__ ((vector_size (32)));
typedef int Int8 __attribute__ ((vector_size (32)));

KBASS_INLINE Float8 halves (Float4 lo, Float4 hi) noexcept { return __builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7); }
KBASS_INLINE Float4 lowHalf (Float8 v) noexcept { return __builtin_shufflevector (v, v, 0, 1, 2, 3); }
KBASS_INLINE Float4 highHalf (Float8 v) noexcept { return __builtin_shufflevector (v, v, 4, 5, 6, 7); }
// evenLanesOf on the low halves, as one blend.
KBASS_INLINE Float4 evenLanesFrom (Float8 a, Float8 b) noexcept { return __builtin_shufflevector (a, b, 0, 9, 2, 11); }
// Lanes of a where mask is clear, of b where it is set.
KBASS_INLINE Float8 select (Int8 mask, Float8 a, Float8 b) noexcept
{
    return (Float8) (((Int8) a & ~mask) | ((Int8) b & mask));
}

template <int D, bool lastDirectOnly, bool pair>
struct WideAllpassRegisters
{
    static constexpr long chunk = AllpassRegisters<D, lastDirectOnly, pair>::chunk;
    static constexpr int groups = D / 2;
    static constexpr bool tail = D % 2 != 0; // the last section of an odd count on four lanes
    static constexpr bool swapped = ! tail;  // so that the last section lies in a low half
    AllpassRegisters<D, lastDirectOnly, pair> four;
    Float8 alpha[groups], alphaSquared[groups], rest[groups], state[groups];
    Float8 made[2][chunk][2][groups];

    KBASS_INLINE WideAllpassRegisters (const float* alphas, const AllpassLanes& l) noexcept : four (alphas, l)
    {
        for (int g = 0; g < groups; ++g)
        {
            const int jLow = 2 * g + (swapped ? 1 : 0), jHigh = 2 * g + (swapped ? 0 : 1);
            const Section& a = four.sections[jLow];
            const Section& b = four.sections[jHigh];
            alpha[g] = halves (a.alpha, b.alpha);
            alphaSquared[g] = halves (a.alphaSquared, b.alphaSquared);
            rest[g] = halves (a.rest, b.rest);
            state[g] = halves (four.state[jLow], four.state[jHigh]);
        }
    }

    template <bool checked, typename Load, typename Store>
    KBASS_INLINE void round (long c, long numPairs, Load& load, Store& store) noexcept
    {
        const auto& from = made[(c + 1) & 1];
        auto& to = made[c & 1];
        // The states in locals for the round: the stores through the output pointers could otherwise reach them.
        Float8 st[groups], al[groups], al2[groups], re[groups];
        Float4 last = four.state[D - 1];
        for (int g = 0; g < groups; ++g)
        {
            st[g] = state[g];
            al[g] = alpha[g];
            al2[g] = alphaSquared[g];
            re[g] = rest[g];
        }
        for (long k = 0; k < chunk; ++k)
            for (int g = 0; g < groups; ++g)
            {
                const int jLow = 2 * g + (swapped ? 1 : 0), jHigh = 2 * g + (swapped ? 0 : 1);
                const long pLow = (c - jLow) * chunk + k, pHigh = (c - jHigh) * chunk + k;
                const bool lowOn = ! checked || (c >= jLow && pLow < numPairs);
                const bool highOn = ! checked || (c >= jHigh && pHigh < numPairs);
                if (checked && ! lowOn && ! highOn && ! (tail && g == groups - 1))
                    continue;
                Float8 v0, v1;
                if (g == 0)
                {
                    Float4 a0 {}, a1 {};
                    if (swapped ? highOn : lowOn)
                        load (swapped ? pHigh : pLow, a0, a1);
                    v0 = swapped ? halves (highHalf (from[k][0][0]), a0) : halves (a0, lowHalf (from[k][0][0]));
                    v1 = swapped ? halves (highHalf (from[k][1][0]), a1) : halves (a1, lowHalf (from[k][1][0]));
                }
                else if (swapped)
                {
                    v0 = __builtin_shufflevector (from[k][0][g], from[k][0][g - 1], 4, 5, 6, 7, 8, 9, 10, 11);
                    v1 = __builtin_shufflevector (from[k][1][g], from[k][1][g - 1], 4, 5, 6, 7, 8, 9, 10, 11);
                }
                else
                {
                    v0 = __builtin_shufflevector (from[k][0][g - 1], from[k][0][g], 4, 5, 6, 7, 8, 9, 10, 11);
                    v1 = __builtin_shufflevector (from[k][1][g - 1], from[k][1][g], 4, 5, 6, 7, 8, 9, 10, 11);
                }
                // In checked rounds, halves whose pair is not there take zeros and keep their state.
                const int lowOff = lowOn ? 0 : -1, highOff = highOn ? 0 : -1;
                const Int8 off { lowOff, lowOff, lowOff, lowOff, highOff, highOff, highOff, highOff };
                if (checked)
                {
                    v0 = select (off, v0, Float8 {});
                    v1 = select (off, v1, Float8 {});
                }
                const Float8 in0 = v0, in1 = v1, s = st[g];
                const Float8 av0 = al[g] * v0;
                const Float8 out0 = av0 + s;
                const Float8 out1 = al[g] * v1 + (re[g] * v0 - al[g] * s);
                const Float8 next = re[g] * (v1 - av0) + al2[g] * s;
                st[g] = checked ? select (off, next, s) : next;
                to[k][0][g] = out0;
                to[k][1][g] = out1;
                if (tail && g == groups - 1)
                {
                    const long pTail = (c - (D - 1)) * chunk + k;
                    if (! checked || (c >= D - 1 && pTail < numPairs))
                    {
                        Float4 t0 = highHalf (from[k][0][g]), t1 = highHalf (from[k][1][g]);
                        const Float4 tin0 = t0, tin1 = t1;
                        four.sections[D - 1].pair (t0, t1, last);
                        if (lastDirectOnly)
                            store (pTail, __builtin_shufflevector (t0, tin0, 0, 5, 2, 7), __builtin_shufflevector (t1, tin1, 0, 5, 2, 7));
                        else
                            store (pTail, t0, t1);
                    }
                }
                else if (! tail && g == groups - 1 && lowOn)
                {
                    if (lastDirectOnly)
                        store (pLow, evenLanesFrom (out0, in0), evenLanesFrom (out1, in1));
                    else
                        store (pLow, lowHalf (out0), lowHalf (out1));
                }
            }
        for (int g = 0; g < groups; ++g)
            state[g] = st[g];
        if (tail)
            four.state[D - 1] = last;
    }

    template <typename Load, typename Store>
    KBASS_INLINE void run (long numPairs, Load&& load, Store&& store) noexcept
    {
        if (! skewedRounds<chunk, D> (numPairs, [&] (long c, auto checked) KBASS_ALWAYS {
                round<decltype (checked)::value> (c, numPairs, load, store);
            }))
            return;
        for (int g = 0; g < groups; ++g)
        {
            four.state[2 * g + (swapped ? 1 : 0)] = lowHalf (state[g]);
            four.state[2 * g + (swapped ? 0 : 1)] = highHalf (state[g]);
        }
    }

    KBASS_INLINE Float4 step (Float4 v) noexcept { return four.step (v); }
    KBASS_INLINE void storeState() noexcept { four.storeState(); }
};

// A single section has nothing to pair with.
template <int D, bool lastDirectOnly, bool pair>
using WideRegisters = std::conditional_t<(D > 1), WideAllpassRegisters<D, lastDirectOnly, pair>, AllpassRegisters<D, lastDirectOnly, pair>>;
#endif

const float zeroQuad[4] = { 0.0f, 0.0f, 0.0f, 0.0f };

// Up: both paths take each input sample; the direct path gives the even output, the delayed path the odd one.
// Two input samples at a time, the last one of an odd count alone.
template <int D, bool lastDirectOnly, bool pair, typename Registers = AllpassRegisters<D, lastDirectOnly, pair>>
KBASS_INLINE void allpassUp (const float* alphas, AllpassLanes& l) noexcept
{
    Registers r (alphas, l);
    float spareOut[4];
    const float* x0 = l.in[0];
    const float* x1 = pair ? l.in[1] : zeroQuad;
    float* y0 = l.out[0];
    float* y1 = pair ? l.out[1] : spareOut;
    const size_t n = l.numSamples;
    r.run (
        (long) (n / 2),
        [&] (long p, Float4& v0, Float4& v1) KBASS_ALWAYS {
            const size_t i = 2 * (size_t) p;
            const Float4 in = loadPairs (x0 + i, pair ? x1 + i : zeroQuad);
            v0 = evenCopies (in);
            v1 = oddCopies (in);
        },
        [&] (long p, Float4 v0, Float4 v1) KBASS_ALWAYS {
            const size_t i = 2 * (size_t) p;
            store4 (y0 + 2 * i, lowHalves (v0, v1));
            store4 (pair ? y1 + 2 * i : spareOut, highHalves (v0, v1));
        });
    if (n % 2 != 0)
    {
        const size_t i = n - 1;
        const float a = x0[i], b = pair ? x1[i] : 0.0f;
        storePairs (r.step (Float4 { a, a, b, b }), y0 + 2 * i, pair ? y1 + 2 * i : spareOut);
    }
    r.storeState();
}

// Down: the even input through the direct path, the odd one through the delayed path, whose output is added
// one sample later.
template <bool pair>
struct DownSum
{
    Float4 previous; // the delayed outputs sit in lanes 0 and 2
    float spareDelayed = 0.0f;
    float* delayed[2];

    KBASS_INLINE explicit DownSum (const AllpassLanes& l) noexcept
        : delayed { l.delayed[0], pair ? l.delayed[1] : &spareDelayed }
    {
        previous = Float4 { *delayed[0], 0.0f, *delayed[1], 0.0f };
    }

    // The output of both channels in lanes 0 and 2.
    KBASS_INLINE Float4 operator() (Float4 y) noexcept
    {
        const Float4 out = (previous + y) * splat (0.5f);
        previous = swapPairs (y);
        return out;
    }

    KBASS_INLINE void store() noexcept
    {
        *delayed[0] = previous[0];
        *delayed[1] = previous[2];
    }
};

template <int D, bool lastDirectOnly, bool pair, typename Registers = AllpassRegisters<D, lastDirectOnly, pair>>
KBASS_INLINE void allpassDown (const float* alphas, AllpassLanes& l) noexcept
{
    Registers r (alphas, l);
    DownSum<pair> sum (l);
    const float* u0 = l.in[0];
    const float* u1 = pair ? l.in[1] : zeroQuad;
    float* y0 = l.out[0];
    float* y1 = l.out[pair ? 1 : 0];
    // The fractional delay rides in the same loop, its recursion beside the allpasses' own.
    FractionLanes<pair> fraction (l.fraction, l.channel);
    const bool delaying = fraction.on;
    const size_t n = l.numSamples;
    r.run (
        (long) (n / 2),
        [&] (long p, Float4& v0, Float4& v1) KBASS_ALWAYS {
            const size_t i = 2 * (size_t) p;
            const Float4 a = load4 (u0 + 2 * i), b = load4 (pair ? u1 + 2 * i : zeroQuad);
            v0 = lowHalves (a, b);
            v1 = highHalves (a, b);
        },
        [&] (long p, Float4 v0, Float4 v1) KBASS_ALWAYS {
            const size_t i = 2 * (size_t) p;
            v0 = sum (v0);
            v1 = sum (v1);
            if (delaying)
                fraction.process (v0, v1);
            y0[i] = v0[0];
            y0[i + 1] = v1[0];
            if (pair)
            {
                y1[i] = v0[2];
                y1[i + 1] = v1[2];
            }
        });
    if (n % 2 != 0)
    {
        const size_t i = n - 1;
        const Float4 s = sum (r.step (loadPairs (u0 + 2 * i, pair ? u1 + 2 * i : zeroQuad)));
        const Float4 out = delaying ? fraction.process (s) : s;
        y0[i] = out[0];
        if (pair)
            y1[i] = out[2];
    }
    sum.store();
    r.storeState();
    fraction.store();
}

using AllpassKernel = void (*) (const float*, AllpassLanes&) noexcept;

#if KBASS_X86_AVX2
// The same loops compiled for AVX2 hosts: the same plain multiplies and adds (no fused multiply-add), so the
// same bits, in three-operand instructions that spare the baseline's register copies.
template <int D, bool lastDirectOnly, bool pair>
KBASS_AVX2 void allpassUpAvx2 (const float* alphas, AllpassLanes& l) noexcept
{
    allpassUp<D, lastDirectOnly, pair, WideRegisters<D, lastDirectOnly, pair>> (alphas, l);
}

template <int D, bool lastDirectOnly, bool pair>
KBASS_AVX2 void allpassDownAvx2 (const float* alphas, AllpassLanes& l) noexcept
{
    allpassDown<D, lastDirectOnly, pair, WideRegisters<D, lastDirectOnly, pair>> (alphas, l);
}
#endif

template <bool up, bool pair, int D, bool lastDirectOnly>
AllpassKernel allpassKernelFor (bool avx2) noexcept
{
#if KBASS_X86_AVX2
    if (avx2)
        return up ? &allpassUpAvx2<D, lastDirectOnly, pair> : &allpassDownAvx2<D, lastDirectOnly, pair>;
#else
    juce::ignoreUnused (avx2);
#endif
    return up ? &allpassUp<D, lastDirectOnly, pair> : &allpassDown<D, lastDirectOnly, pair>;
}

constexpr int maxDirectStages = 6;

template <bool up, bool pair>
AllpassKernel allpassKernelFor (int directStages, bool lastDirectOnly, bool avx2) noexcept
{
    switch (directStages * 2 + (lastDirectOnly ? 1 : 0))
    {
        case 2: return allpassKernelFor<up, pair, 1, false> (avx2);
        case 3: return allpassKernelFor<up, pair, 1, true> (avx2);
        case 4: return allpassKernelFor<up, pair, 2, false> (avx2);
        case 5: return allpassKernelFor<up, pair, 2, true> (avx2);
        case 6: return allpassKernelFor<up, pair, 3, false> (avx2);
        case 7: return allpassKernelFor<up, pair, 3, true> (avx2);
        case 8: return allpassKernelFor<up, pair, 4, false> (avx2);
        case 9: return allpassKernelFor<up, pair, 4, true> (avx2);
        case 10: return allpassKernelFor<up, pair, 5, false> (avx2);
        case 11: return allpassKernelFor<up, pair, 5, true> (avx2);
        case 12: return allpassKernelFor<up, pair, 6, false> (avx2);
        case 13: return allpassKernelFor<up, pair, 6, true> (avx2);
        default: jassertfalse; return nullptr;
    }
}

// The framework's state snapping after every block: anything within 1e-8 of zero (or NaN) becomes zero.
inline void snapToZero (std::vector<float>& values) noexcept
{
    for (auto& x : values)
        if (! (x < -1.0e-8f || x > 1.0e-8f))
            x = 0.0f;
}

// The high-order IIR filter equivalent to a polyphase allpass structure, for its phase delay: the framework's
// construction step by step, so that the latency it reports comes out the same.
juce::dsp::IIR::Coefficients<float> equivalentFilter (juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure)
{
    using Poly = juce::dsp::Polynomial<float>;
    constexpr auto one = 1.0f;

    auto productOf = [] (auto& path, Poly& numerator, Poly& denominator) {
        for (auto* i : path)
        {
            auto coeffs = i->getRawCoefficients();
            if (i->getFilterOrder() == 1)
            {
                numerator = numerator.getProductWith (Poly ({ coeffs[0], coeffs[1] }));
                denominator = denominator.getProductWith (Poly ({ one, coeffs[2] }));
            }
            else
            {
                numerator = numerator.getProductWith (Poly ({ coeffs[0], coeffs[1], coeffs[2] }));
                denominator = denominator.getProductWith (Poly ({ one, coeffs[3], coeffs[4] }));
            }
        }
    };

    Poly numerator1 ({ one }), denominator1 ({ one }), numerator2 ({ one }), denominator2 ({ one });
    productOf (structure.directPath, numerator1, denominator1);
    productOf (structure.delayedPath, numerator2, denominator2);

    auto numeratorf1 = numerator1.getProductWith (denominator2);
    auto numeratorf2 = numerator2.getProductWith (denominator1);
    auto numerator = numeratorf1.getSumWith (numeratorf2);
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> coeffs;
    coeffs.coefficients.clear();
    auto inversion = one / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        coeffs.coefficients.add (numerator[i] * inversion);

    for (int i = 1; i <= denominator.getOrder(); ++i)
        coeffs.coefficients.add (denominator[i] * inversion);

    return coeffs;
}

float phaseDelayAtDc (juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure)
{
    return static_cast<float> (-(equivalentFilter (structure).getPhaseForFrequency (0.0001, 1.0))
                               / (0.0001 * juce::MathConstants<double>::twoPi));
}
} // namespace

//==============================================================================
struct Oversampler::Stage
{
    explicit Stage (size_t numChans) : numChannels (numChans) {}
    virtual ~Stage() = default;

    virtual float getLatencyInSamples() const noexcept = 0;

    virtual void initProcessing (size_t maxSamplesIn)
    {
        buffer.setSize ((int) numChannels, (int) (maxSamplesIn * 2), false, false, true);
    }

    virtual void reset() noexcept { buffer.clear(); }

    juce::dsp::AudioBlock<float> getProcessedSamples (size_t numSamples)
    {
        return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, numSamples);
    }

    virtual void processSamplesUp (const juce::dsp::AudioBlock<const float>&) noexcept = 0;
    virtual void processSamplesDown (juce::dsp::AudioBlock<float>&) noexcept = 0;

    juce::AudioBuffer<float> buffer; // this stage's oversampled signal, every channel
    size_t numChannels;
};

namespace
{
struct FirStage final : Oversampler::Stage
{
    FirStage (size_t numChans, float widthUp, float dBUp, float widthDown, float dBDown, bool eightLanes)
        : Stage (numChans),
          up (*juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (widthUp, dBUp)),
          down (*juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (widthDown, dBDown))
    {
#if KBASS_X86_AVX2
        wide = eightLanes && hostHasAvx2();
#else
        juce::ignoreUnused (eightLanes);
#endif
    }

    float getLatencyInSamples() const noexcept override { return static_cast<float> (up.order + down.order) * 0.5f; }

    void initProcessing (size_t maxSamplesIn) override
    {
        Stage::initProcessing (maxSamplesIn);
        upStride = (size_t) up.historySize() + maxSamplesIn;
        evenStride = (size_t) down.historySize() + maxSamplesIn;
        oddStride = (size_t) down.n + 1 + maxSamplesIn;
        upHistory.assign (numChannels * upStride, 0.0f);
        evenHistory.assign (numChannels * evenStride, 0.0f);
        oddHistory.assign (numChannels * oddStride, 0.0f);
    }

    void reset() noexcept override
    {
        Stage::reset();
        std::fill (upHistory.begin(), upHistory.end(), 0.0f);
        std::fill (evenHistory.begin(), evenHistory.end(), 0.0f);
        std::fill (oddHistory.begin(), oddHistory.end(), 0.0f);
    }

    void processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept override
    {
        const size_t numSamples = inputBlock.getNumSamples();
        const auto past = (size_t) up.historySize();

        for (size_t ch = 0; ch < inputBlock.getNumChannels(); ++ch)
        {
            const float* in = inputBlock.getChannelPointer (ch);
            float* x = upHistory.data() + ch * upStride;
            float* y = buffer.getWritePointer ((int) ch);

            for (size_t i = 0; i < numSamples; ++i)
                x[past + i] = 2 * in[i];

            size_t i = 0;
#if KBASS_X86_AVX2
            if (wide)
                i = firUpRun8 (up, x, y, numSamples);
#endif
            for (; i + 16 <= numSamples; i += 16)
                firUpOutputs<4> (up, x + i, y + 2 * i);
            for (; i + 4 <= numSamples; i += 4)
                firUpOutputs<1> (up, x + i, y + 2 * i);
            for (; i < numSamples; ++i)
            {
                y[2 * i] = up.sumAt (x + i);
                y[2 * i + 1] = x[i + (size_t) up.n + 1] * up.centre;
            }

            std::memmove (x, x + numSamples, past * sizeof (float));
        }
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept override
    {
        const size_t numSamples = outputBlock.getNumSamples();
        const auto past = (size_t) down.historySize(), oddPast = (size_t) down.n + 1;

        for (size_t ch = 0; ch < outputBlock.getNumChannels(); ++ch)
        {
            const float* in = buffer.getReadPointer ((int) ch);
            float* even = evenHistory.data() + ch * evenStride;
            float* odd = oddHistory.data() + ch * oddStride;
            float* y = outputBlock.getChannelPointer (ch);

            for (size_t i = 0; i < numSamples; ++i)
            {
                even[past + i] = in[2 * i];
                odd[oddPast + i] = in[2 * i + 1];
            }

            size_t i = 0;
#if KBASS_X86_AVX2
            if (wide)
                i = firDownRun8 (down, even, odd, y, numSamples);
#endif
            for (; i + 16 <= numSamples; i += 16)
                firDownOutputs<4> (down, even + i, odd + i, y + i);
            for (; i + 4 <= numSamples; i += 4)
                firDownOutputs<1> (down, even + i, odd + i, y + i);
            for (; i < numSamples; ++i)
                y[i] = down.sumAt (even + i) + odd[i] * down.centre;

            std::memmove (even, even + numSamples, past * sizeof (float));
            std::memmove (odd, odd + numSamples, oddPast * sizeof (float));
        }
    }

    HalfBandFir up, down;
#if KBASS_X86_AVX2
    bool wide = false; // eight outputs at once
#endif
    size_t upStride = 0, evenStride = 0, oddStride = 0;
    std::vector<float> upHistory, evenHistory, oddHistory; // per channel: the past, then the current block
};

//==============================================================================
struct IirStage final : Oversampler::Stage
{
    // One direction's two allpass cascades, four lanes per direct stage: { direct, delayed, direct, delayed }.
    struct Cascade
    {
        int directStages = 0;
        bool lastDirectOnly = false;
        std::vector<float> alphas;
        std::vector<float> state; // per channel: directStages x { direct, delayed }
        AllpassKernel pairKernel = nullptr, singleKernel = nullptr;

        template <bool up>
        void design (juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure, size_t numChannels,
                     bool avx2)
        {
            // The framework's split of its coefficient list: the direct path first, then the delayed path
            // after its pure one-sample delay.
            juce::Array<float> coefficients;
            for (int i = 0; i < structure.directPath.size(); ++i)
                coefficients.add (structure.directPath.getObjectPointer (i)->coefficients[0]);
            for (int i = 1; i < structure.delayedPath.size(); ++i)
                coefficients.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

            const int numStages = coefficients.size();
            const int delayedStages = numStages / 2;
            directStages = numStages - delayedStages;
            jassert (directStages <= maxDirectStages);

            alphas.assign ((size_t) (4 * directStages), 0.0f);
            for (int j = 0; j < directStages; ++j)
            {
                const float direct = coefficients[j];
                const float delayed = j < delayedStages ? coefficients[directStages + j] : 0.0f;
                const float lanes[4] = { direct, delayed, direct, delayed };
                std::copy (lanes, lanes + 4, alphas.begin() + 4 * j);
            }

            state.assign (numChannels * (size_t) (2 * directStages), 0.0f);
            lastDirectOnly = delayedStages < directStages;
            pairKernel = allpassKernelFor<up, true> (directStages, lastDirectOnly, avx2);
            singleKernel = allpassKernelFor<up, false> (directStages, lastDirectOnly, avx2);
        }

        float* stateOf (size_t channel) noexcept { return state.data() + channel * (size_t) (2 * directStages); }
    };

    IirStage (size_t numChans, float widthUp, float dBUp, float widthDown, float dBDown, bool widest)
        : Stage (numChans)
    {
#if KBASS_X86_AVX2
        const bool avx2 = widest && hostHasAvx2();
#else
        const bool avx2 = false;
        juce::ignoreUnused (widest);
#endif
        auto structureUp = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthUp, dBUp);
        latency = phaseDelayAtDc (structureUp);
        auto structureDown = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthDown, dBDown);
        latency += phaseDelayAtDc (structureDown);

        upCascade.design<true> (structureUp, numChannels, avx2);
        downCascade.design<false> (structureDown, numChannels, avx2);
        delayedOut.assign (numChannels, 0.0f);
    }

    float getLatencyInSamples() const noexcept override { return latency; }

    void reset() noexcept override
    {
        Stage::reset();
        std::fill (upCascade.state.begin(), upCascade.state.end(), 0.0f);
        std::fill (downCascade.state.begin(), downCascade.state.end(), 0.0f);
        std::fill (delayedOut.begin(), delayedOut.end(), 0.0f);
    }

    void processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept override
    {
        const size_t numChans = inputBlock.getNumChannels();
        for (size_t ch = 0; ch < numChans; ch += 2)
        {
            const bool pair = ch + 1 < numChans;
            const size_t hi = pair ? ch + 1 : ch;
            AllpassLanes lanes { { inputBlock.getChannelPointer (ch), inputBlock.getChannelPointer (hi) },
                                 { buffer.getWritePointer ((int) ch), buffer.getWritePointer ((int) hi) },
                                 { upCascade.stateOf (ch), upCascade.stateOf (hi) },
                                 { nullptr, nullptr },
                                 inputBlock.getNumSamples() };
            (pair ? upCascade.pairKernel : upCascade.singleKernel) (upCascade.alphas.data(), lanes);
        }

        snapToZero (upCascade.state);
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept override
    {
        processSamplesDown (outputBlock, nullptr);
    }

    // With the fractional delay in the same loops, where the stage is the first one.
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock, const Oversampler::Fraction* fraction) noexcept
    {
        const size_t numChans = outputBlock.getNumChannels();
        for (size_t ch = 0; ch < numChans; ch += 2)
        {
            const bool pair = ch + 1 < numChans;
            const size_t hi = pair ? ch + 1 : ch;
            AllpassLanes lanes { { buffer.getReadPointer ((int) ch), buffer.getReadPointer ((int) hi) },
                                 { outputBlock.getChannelPointer (ch), outputBlock.getChannelPointer (hi) },
                                 { downCascade.stateOf (ch), downCascade.stateOf (hi) },
                                 { &delayedOut[ch], &delayedOut[hi] },
                                 outputBlock.getNumSamples(),
                                 fraction,
                                 ch };
            (pair ? downCascade.pairKernel : downCascade.singleKernel) (downCascade.alphas.data(), lanes);
        }

        snapToZero (downCascade.state);
    }

    Cascade upCascade, downCascade;
    std::vector<float> delayedOut;
    float latency = 0.0f;
};

} // namespace

//==============================================================================
Oversampler::Oversampler (size_t numChans, size_t numStages, FilterType type, Vectors vectors)
    : numChannels (numChans)
{
    jassert (numChannels > 0 && numStages >= 1 && numStages <= 4);

    // The framework's maximum-quality plan: the first stage's transitions half as wide, every later stage
    // 10 dB less stop-band attenuation than the one before.
    for (size_t n = 0; n < numStages; ++n)
    {
        const auto widthUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto widthDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto dBUp = -90.0f + 10.0f * (float) n;
        const auto dBDown = -75.0f + 10.0f * (float) n;

        if (type == juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR)
            stages.push_back (std::make_unique<IirStage> (numChannels, widthUp, dBUp, widthDown, dBDown,
                                                          vectors == Vectors::widest));
        else
            stages.push_back (std::make_unique<FirStage> (numChannels, widthUp, dBUp, widthDown, dBDown,
                                                          vectors == Vectors::widest));
    }

    iir = type == juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR;

    size_t order = 1;
    for (auto& stage : stages)
    {
        order *= 2;
        uncompensatedLatency += stage->getLatencyInSamples() / static_cast<float> (order);
    }
}

Oversampler::~Oversampler() = default;

void Oversampler::initProcessing (size_t maxSamplesBeforeOversampling)
{
    maxSamples = maxSamplesBeforeOversampling;
    auto numSamples = maxSamplesBeforeOversampling;
    for (auto& stage : stages)
    {
        stage->initProcessing (numSamples);
        numSamples *= 2;
    }

    delay.lastIn.assign (numChannels, 0.0f);
    delay.lastOut.assign (numChannels, 0.0f);

    // The delay that brings the latency up to a whole sample, at least 0.618 samples so the Thiran allpass
    // stays well behaved (the framework's rule).
    const float latency = uncompensatedLatency;
    fractionalDelay = 1.0f - (latency - std::floor (latency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    delay.setDelay (fractionalDelay);

    isReady = true;
    reset();
}

void Oversampler::reset() noexcept
{
    if (isReady)
        for (auto& stage : stages)
            stage->reset();

    std::fill (delay.lastIn.begin(), delay.lastIn.end(), 0.0f);
    std::fill (delay.lastOut.begin(), delay.lastOut.end(), 0.0f);
}

juce::dsp::AudioBlock<float> Oversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};
    jassert (inputBlock.getNumChannels() <= numChannels && inputBlock.getNumSamples() <= maxSamples);

    auto& first = *stages.front();
    first.processSamplesUp (inputBlock);
    auto block = first.getProcessedSamples (inputBlock.getNumSamples() * 2);

    for (size_t i = 1; i < stages.size(); ++i)
    {
        stages[i]->processSamplesUp (block);
        block = stages[i]->getProcessedSamples (block.getNumSamples() * 2);
    }

    return block;
}

void Oversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    if (! isReady)
        return;
    jassert (outputBlock.getNumChannels() <= numChannels && outputBlock.getNumSamples() <= maxSamples);

    // The IIR stages take the fractional delay into their last loop.
    Fraction fraction;
    if (fractionalDelay > 0.0f && iir)
        fraction = { delay.alpha, delay.lastIn.data(), delay.lastOut.data() };

    auto numSamples = outputBlock.getNumSamples() << (stages.size() - 1);

    for (size_t n = stages.size() - 1; n > 0; --n)
    {
        auto block = stages[n - 1]->getProcessedSamples (numSamples);
        stages[n]->processSamplesDown (block);
        numSamples /= 2;
    }

    if (iir)
    {
        static_cast<IirStage&> (*stages.front()).processSamplesDown (outputBlock, &fraction);
        return;
    }

    stages.front()->processSamplesDown (outputBlock);
    if (fractionalDelay > 0.0f)
        delay.process (outputBlock);
}

void Oversampler::FractionalDelay::setDelay (float delayInSamples) noexcept
{
    // The delay line's own steps: whole and fractional part, then at least 0.618 samples of fraction.
    const float delayTime = juce::jlimit (0.0f, 8.0f, delayInSamples);
    auto whole = static_cast<int> (std::floor (delayTime));
    auto fraction = delayTime - (float) whole;
    if (fraction < 0.618f && whole >= 1)
    {
        fraction++;
        whole--;
    }
    jassert (whole == 0);
    alpha = (1 - fraction) / (1 + fraction);
}

// y[t] = x[t - 1] + alpha * (x[t] - y[t - 1]), in the delay line's order of operations.
void Oversampler::FractionalDelay::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numChans = block.getNumChannels(), numSamples = block.getNumSamples();
    jassert (numChans <= lastIn.size());
    size_t ch = 0;
    for (; ch + 1 < numChans; ch += 2)
    {
        float* a = block.getChannelPointer (ch);
        float* b = block.getChannelPointer (ch + 1);
        float inA = lastIn[ch], outA = lastOut[ch], inB = lastIn[ch + 1], outB = lastOut[ch + 1];
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float xA = a[i], xB = b[i];
            outA = inA + alpha * (xA - outA);
            outB = inB + alpha * (xB - outB);
            inA = xA;
            inB = xB;
            a[i] = outA;
            b[i] = outB;
        }
        lastIn[ch] = inA;
        lastOut[ch] = outA;
        lastIn[ch + 1] = inB;
        lastOut[ch + 1] = outB;
    }
    for (; ch < numChans; ++ch)
    {
        float* a = block.getChannelPointer (ch);
        float in = lastIn[ch], out = lastOut[ch];
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float x = a[i];
            out = in + alpha * (x - out);
            in = x;
            a[i] = out;
        }
        lastIn[ch] = in;
        lastOut[ch] = out;
    }
}
}
