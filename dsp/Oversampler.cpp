#include "Oversampler.h"

#include <cstring>

// x86-64 builds carry an eight-lane FIR beside the baseline's four lanes, for hosts with AVX2.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define KBASS_FIR_AVX2 1
#include <immintrin.h>
#else
#define KBASS_FIR_AVX2 0
#endif

// Every output is the framework's sum in the framework's order, only computed for several outputs (or lanes) at
// once: plain IEEE adds and multiplies give the same bits in a vector lane as in a scalar register. Each
// expression is written term for term as the framework writes it, so that where a compiler may fuse a multiply
// and an add (not on the x86-64 baseline, which has no FMA) it fuses the same pairs in both.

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

inline Float4 splat (float x) noexcept { return Float4 { x, x, x, x }; }
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 0, 4, 1, 5); }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 2, 6, 3, 7); }
inline Float4 swapPairs (Float4 a) noexcept { return KBASS_SHUFFLE4 (a, a, 1, 0, 3, 2); }
inline Float4 evenLanesOf (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 0, 5, 2, 7); }
inline Float4 evenCopies (Float4 a) noexcept { return KBASS_SHUFFLE4 (a, a, 0, 0, 2, 2); }
inline Float4 oddCopies (Float4 a) noexcept { return KBASS_SHUFFLE4 (a, a, 1, 1, 3, 3); }
inline Float4 firstLanesOf (Float4 a, Float4 b) noexcept { return KBASS_SHUFFLE4 (a, b, 0, 4, 2, 6); }
#undef KBASS_SHUFFLE4
#else
// The same lanes, one at a time, for compilers without vector extensions.
struct Float4
{
    float v[4] {};
    float operator[] (int i) const noexcept { return v[i]; }
};

inline Float4 operator+ (Float4 a, Float4 b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }
inline Float4& operator+= (Float4& a, Float4 b) noexcept { return a = a + b; }
inline Float4 splat (float x) noexcept { return { { x, x, x, x } }; }
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[0], a.v[1], b.v[1] } }; }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return { { a.v[2], b.v[2], a.v[3], b.v[3] } }; }
inline Float4 swapPairs (Float4 a) noexcept { return { { a.v[1], a.v[0], a.v[3], a.v[2] } }; }
inline Float4 evenLanesOf (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[1], a.v[2], b.v[3] } }; }
inline Float4 evenCopies (Float4 a) noexcept { return { { a.v[0], a.v[0], a.v[2], a.v[2] } }; }
inline Float4 oddCopies (Float4 a) noexcept { return { { a.v[1], a.v[1], a.v[3], a.v[3] } }; }
inline Float4 firstLanesOf (Float4 a, Float4 b) noexcept { return { { a.v[0], b.v[0], a.v[2], b.v[2] } }; }
#endif

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store4 (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof v); }

// Lanes 0-1 from lo[0..1] and 2-3 from hi[0..1], and back.
inline Float4 loadPairs (const float* lo, const float* hi) noexcept
{
    const float t[4] = { lo[0], lo[1], hi[0], hi[1] };
    return load4 (t);
}

inline void storePairs (Float4 v, float* lo, float* hi) noexcept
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

#if KBASS_FIR_AVX2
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
#undef KBASS_AVX2
#endif

//==============================================================================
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

// The fractional delay of lanes 0 and 2 (channels ch and ch + 1, or ch alone); f may be nullptr or off.
template <bool pair>
struct FractionLanes
{
    const bool on;
    float* lastIn;
    float* lastOut;
    Float4 in {}, out {}, alpha {};

    FractionLanes (const Oversampler::Fraction* f, size_t ch) noexcept
        : on (f != nullptr && f->on()), lastIn (on ? f->lastIn + ch : nullptr), lastOut (on ? f->lastOut + ch : nullptr)
    {
        if (on)
        {
            in = Float4 { lastIn[0], 0.0f, pair ? lastIn[1] : 0.0f, 0.0f };
            out = Float4 { lastOut[0], 0.0f, pair ? lastOut[1] : 0.0f, 0.0f };
            alpha = splat (f->alpha);
        }
    }

    Float4 process (Float4 x) noexcept
    {
        out = in + alpha * (x - out);
        in = x;
        return out;
    }

    void store() noexcept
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
template <int D, bool lastDirectOnly, bool pair>
struct AllpassRegisters
{
    Float4 alpha[D], state[D];
    float spare[2 * D] = {};
    float* lo;
    float* hi;

    AllpassRegisters (const float* alphas, const AllpassLanes& l) noexcept
        : lo (l.state[0]), hi (pair ? l.state[1] : spare)
    {
        for (int j = 0; j < D; ++j)
        {
            alpha[j] = load4 (alphas + 4 * j);
            state[j] = loadPairs (lo + 2 * j, hi + 2 * j);
        }
    }

    Float4 step (Float4 v) noexcept
    {
        for (int j = 0; j < D; ++j)
        {
            const Float4 out = alpha[j] * v + state[j];
            state[j] = v - alpha[j] * out;
            v = lastDirectOnly && j == D - 1 ? evenLanesOf (out, v) : out;
        }
        return v;
    }

    void storeState() noexcept
    {
        if (lastDirectOnly)
            state[D - 1] = evenLanesOf (state[D - 1], Float4 {});
        for (int j = 0; j < D; ++j)
            storePairs (state[j], lo + 2 * j, hi + 2 * j);
    }
};

const float zeroPair[2] = { 0.0f, 0.0f };

// Up: both paths take each input sample; the direct path gives the even output, the delayed path the odd one.
template <int D, bool lastDirectOnly, bool pair>
void allpassUp (const float* alphas, AllpassLanes& l) noexcept
{
    AllpassRegisters<D, lastDirectOnly, pair> r (alphas, l);
    float spareOut[2];
    const float* x0 = l.in[0];
    const float* x1 = pair ? l.in[1] : x0;
    for (size_t i = 0; i < l.numSamples; ++i)
    {
        const float a = x0[i], b = pair ? x1[i] : 0.0f;
        const Float4 y = r.step (Float4 { a, a, b, b });
        storePairs (y, l.out[0] + 2 * i, pair ? l.out[1] + 2 * i : spareOut);
    }
    r.storeState();
}

// Down: the even input through the direct path, the odd one through the delayed path, whose output is added
// one sample later.
template <int D, bool lastDirectOnly, bool pair>
void allpassDown (const float* alphas, AllpassLanes& l) noexcept
{
    AllpassRegisters<D, lastDirectOnly, pair> r (alphas, l);
    float spareDelayed = 0.0f;
    float& delayed1 = pair ? *l.delayed[1] : spareDelayed;
    Float4 previous { *l.delayed[0], 0.0f, delayed1, 0.0f }; // the delayed outputs sit in lanes 0 and 2
    const Float4 half = splat (0.5f);
    const float* u0 = l.in[0];
    const float* u1 = pair ? l.in[1] : zeroPair;
    // The fractional delay rides in the same loop, its recursion beside the allpasses' own.
    FractionLanes<pair> fraction (l.fraction, l.channel);
    const bool delaying = fraction.on;
    for (size_t i = 0; i < l.numSamples; ++i)
    {
        const Float4 y = r.step (loadPairs (u0 + 2 * i, pair ? u1 + 2 * i : zeroPair));
        const Float4 sum = (previous + y) * half;
        const Float4 out = delaying ? fraction.process (sum) : sum;
        l.out[0][i] = out[0];
        if (pair)
            l.out[1][i] = out[2];
        previous = swapPairs (y);
    }
    *l.delayed[0] = previous[0];
    delayed1 = previous[2];
    r.storeState();
    fraction.store();
}

using AllpassKernel = void (*) (const float*, AllpassLanes&) noexcept;

template <bool up, bool pair, int D>
AllpassKernel allpassKernelFor (bool lastDirectOnly) noexcept
{
    if constexpr (up)
        return lastDirectOnly ? &allpassUp<D, true, pair> : &allpassUp<D, false, pair>;
    else
        return lastDirectOnly ? &allpassDown<D, true, pair> : &allpassDown<D, false, pair>;
}

constexpr int maxDirectStages = 6;

template <bool up, bool pair>
AllpassKernel allpassKernelFor (int directStages, bool lastDirectOnly) noexcept
{
    switch (directStages)
    {
        case 1: return allpassKernelFor<up, pair, 1> (lastDirectOnly);
        case 2: return allpassKernelFor<up, pair, 2> (lastDirectOnly);
        case 3: return allpassKernelFor<up, pair, 3> (lastDirectOnly);
        case 4: return allpassKernelFor<up, pair, 4> (lastDirectOnly);
        case 5: return allpassKernelFor<up, pair, 5> (lastDirectOnly);
        case 6: return allpassKernelFor<up, pair, 6> (lastDirectOnly);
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
#if KBASS_FIR_AVX2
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
#if KBASS_FIR_AVX2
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
#if KBASS_FIR_AVX2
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
#if KBASS_FIR_AVX2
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
        void design (juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& structure, size_t numChannels)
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
            pairKernel = allpassKernelFor<up, true> (directStages, lastDirectOnly);
            singleKernel = allpassKernelFor<up, false> (directStages, lastDirectOnly);
        }

        float* stateOf (size_t channel) noexcept { return state.data() + channel * (size_t) (2 * directStages); }
    };

    IirStage (size_t numChans, float widthUp, float dBUp, float widthDown, float dBDown)
        : Stage (numChans)
    {
        auto structureUp = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthUp, dBUp);
        latency = phaseDelayAtDc (structureUp);
        auto structureDown = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthDown, dBDown);
        latency += phaseDelayAtDc (structureDown);

        upCascade.design<true> (structureUp, numChannels);
        downCascade.design<false> (structureDown, numChannels);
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

//==============================================================================
// Every IIR stage of one direction in one loop, for a pair of channels. Each stage alone waits out its allpass
// recursion sample by sample; run together, a stage's recursion overlaps the others'. Every stage still takes
// its samples in order with its own registers, so the outputs are those of the stages run one after another.
template <int D, bool lastDirectOnly>
struct StageShape
{
    using Registers = AllpassRegisters<D, lastDirectOnly, true>;
};

// The stages of one way skewed by an iteration each: at iteration i, stage k works on what comes from host sample
// i - k (way up) or i - (count - 1 - k) (way down), from what its neighbour made in iteration i - 1. No stage waits
// on another within an iteration, so their recursions overlap. Stage k takes 2^k steps an iteration; checked
// iterations (the pipeline filling and draining) leave out stages that have no sample.
template <size_t Level, typename... Shapes>
struct UpPipe;

template <size_t Level, typename S>
struct UpPipe<Level, S>
{
    static constexpr size_t steps = (size_t) 1 << Level;
    typename S::Registers registers;
    float* out[2];

    UpPipe (const float* const* alphas, const AllpassLanes* lanes, float* const (*buffers)[2]) noexcept
        : registers (alphas[0], lanes[0]), out { buffers[0][0], buffers[0][1] }
    {
    }

    template <bool checked>
    void run (const Float4 (&in)[steps], long host, long numSamples) noexcept
    {
        if (checked && (host < 0 || host >= numSamples))
            return;
        for (size_t s = 0; s < steps; ++s)
        {
            const size_t i = (size_t) host * steps + s;
            storePairs (registers.step (in[s]), out[0] + 2 * i, out[1] + 2 * i);
        }
    }

    void storeState() noexcept { registers.storeState(); }
};

template <size_t Level, typename S, typename Next, typename... Rest>
struct UpPipe<Level, S, Next, Rest...>
{
    static constexpr size_t steps = (size_t) 1 << Level;
    typename S::Registers registers;
    Float4 made[steps] {}; // this stage's outputs in the last iteration: the next stage's inputs, two to each
    UpPipe<Level + 1, Next, Rest...> next;

    UpPipe (const float* const* alphas, const AllpassLanes* lanes, float* const (*buffers)[2]) noexcept
        : registers (alphas[0], lanes[0]), next (alphas + 1, lanes + 1, buffers + 1)
    {
    }

    // The later stages first, on what this one made last time; then this one on in. Only the last stage writes
    // its buffer: the way down writes the earlier stages' buffers over, and what it leaves there is what a later
    // block with fewer channels finds.
    template <bool checked>
    void run (const Float4 (&in)[steps], long host, long numSamples) noexcept
    {
        Float4 forNext[2 * steps];
        for (size_t s = 0; s < steps; ++s)
        {
            forNext[2 * s] = evenCopies (made[s]);
            forNext[2 * s + 1] = oddCopies (made[s]);
        }
        next.template run<checked> (forNext, host - 1, numSamples);
        if (checked && (host < 0 || host >= numSamples))
            return;
        for (size_t s = 0; s < steps; ++s)
            made[s] = registers.step (in[s]);
    }

    void storeState() noexcept
    {
        registers.storeState();
        next.storeState();
    }
};

template <typename S>
struct DownStep
{
    typename S::Registers registers;
    Float4 previous;
    float* delayed[2];

    DownStep (const float* alphas, const AllpassLanes& lanes) noexcept
        : registers (alphas, lanes), previous { *lanes.delayed[0], 0.0f, *lanes.delayed[1], 0.0f },
          delayed { lanes.delayed[0], lanes.delayed[1] }
    {
    }

    // The output of both channels in lanes 0 and 2.
    Float4 step (Float4 v) noexcept
    {
        const Float4 y = registers.step (v);
        const Float4 out = (previous + y) * splat (0.5f);
        previous = swapPairs (y);
        return out;
    }

    void storeState() noexcept
    {
        *delayed[0] = previous[0];
        *delayed[1] = previous[2];
        registers.storeState();
    }
};

template <size_t Level, size_t Count, typename... Shapes>
struct DownPipe;

// The last stage, on the oversampled block.
template <size_t Level, size_t Count, typename S>
struct DownPipe<Level, Count, S>
{
    static constexpr size_t steps = (size_t) 1 << Level;
    DownStep<S> stage;
    Float4 made[steps] {};
    float* out[2];

    DownPipe (const float* const* alphas, const AllpassLanes* lanes, float* const (*buffers)[2]) noexcept
        : stage (alphas[0], lanes[0]), out { buffers[0][0], buffers[0][1] }
    {
    }

    template <bool checked>
    void run (long iteration, long numSamples, const float* const* in, FractionLanes<true>&) noexcept
    {
        const long host = iteration;
        if (checked && (host < 0 || host >= numSamples))
            return;
        for (size_t s = 0; s < steps; ++s)
        {
            const size_t i = (size_t) host * steps + s;
            made[s] = stage.step (loadPairs (in[0] + 2 * i, in[1] + 2 * i));
            if (Level == 1)
                out[1][i] = made[s][2];
        }
    }

    void storeState() noexcept { stage.storeState(); }
};

template <size_t Level, size_t Count, typename S, typename Next, typename... Rest>
struct DownPipe<Level, Count, S, Next, Rest...>
{
    static constexpr size_t steps = (size_t) 1 << Level;
    DownStep<S> stage;
    Float4 made[steps] {}; // this stage's outputs in the last iteration, for the stage before it
    float* out[2];
    DownPipe<Level + 1, Count, Next, Rest...> next;

    DownPipe (const float* const* alphas, const AllpassLanes* lanes, float* const (*buffers)[2]) noexcept
        : stage (alphas[0], lanes[0]), out { buffers[0][0], buffers[0][1] }, next (alphas + 1, lanes + 1, buffers + 1)
    {
    }

    // This stage first, on what the next one made last time; then the later stages. Stage 0 writes the output
    // block through the fractional delay; stage 1 writes channel 1 of stage 0's buffer, where a later mono block's
    // way up finds it as the stages run one after another leave it. What the later stages would leave in theirs,
    // the way up writes over before reading.
    template <bool checked>
    void run (long iteration, long numSamples, const float* const* in, FractionLanes<true>& fraction) noexcept
    {
        const long host = iteration - (long) (Count - 1 - Level);
        if (! checked || (host >= 0 && host < numSamples))
        {
            for (size_t s = 0; s < steps; ++s)
            {
                const size_t i = (size_t) host * steps + s;
                made[s] = stage.step (firstLanesOf (next.made[2 * s], next.made[2 * s + 1]));
                if (Level == 0)
                {
                    const Float4 y = fraction.on ? fraction.process (made[s]) : made[s];
                    out[0][i] = y[0];
                    out[1][i] = y[2];
                }
                else if (Level == 1)
                {
                    out[1][i] = made[s][2];
                }
            }
        }
        next.template run<checked> (iteration, numSamples, in, fraction);
    }

    void storeState() noexcept
    {
        stage.storeState();
        next.storeState();
    }
};

using Stages = std::vector<std::unique_ptr<Oversampler::Stage>>;

template <bool up, typename... Shapes>
void runFused (Stages& stages, const float* const* in, float* const* out, size_t numSamples,
               const Oversampler::Fraction& fractionState) noexcept
{
    constexpr size_t count = sizeof... (Shapes);
    const float* alphas[count];
    AllpassLanes lanes[count];
    float* buffers[count][2]; // where each stage's outputs go
    for (size_t k = 0; k < count; ++k)
    {
        auto& stage = static_cast<IirStage&> (*stages[k]);
        auto& cascade = up ? stage.upCascade : stage.downCascade;
        alphas[k] = cascade.alphas.data();
        lanes[k] = { { nullptr, nullptr }, { nullptr, nullptr }, { cascade.stateOf (0), cascade.stateOf (1) },
                     { stage.delayedOut.data(), stage.delayedOut.data() + 1 }, numSamples };
        auto& into = up ? *stages[k] : *stages[k > 0 ? k - 1 : 0];
        buffers[k][0] = up || k > 0 ? into.buffer.getWritePointer (0) : out[0];
        buffers[k][1] = up || k > 0 ? into.buffer.getWritePointer (1) : out[1];
    }

    // Iterations 0 .. n + count - 2; the first and last count - 1 of them checked.
    const long n = (long) numSamples, fill = (long) count - 1, end = n + fill;
    const long steadyEnd = n > fill ? n : fill;
    if constexpr (up)
    {
        UpPipe<0, Shapes...> pipe (alphas, lanes, buffers);
        auto iterate = [&] (long i, auto checked) __attribute__ ((always_inline)) {
            const float a = i < n ? in[0][i] : 0.0f, b = i < n ? in[1][i] : 0.0f;
            const Float4 first[1] = { Float4 { a, a, b, b } };
            pipe.template run<decltype (checked)::value> (first, i, n);
        };
        long i = 0;
        for (; i < fill && i < end; ++i)
            iterate (i, std::true_type {});
        for (; i < steadyEnd; ++i)
            iterate (i, std::false_type {});
        for (; i < end; ++i)
            iterate (i, std::true_type {});
        pipe.storeState();
    }
    else
    {
        DownPipe<0, count, Shapes...> pipe (alphas, lanes, buffers);
        FractionLanes<true> fraction (&fractionState, 0);
        long i = 0;
        for (; i < fill && i < end; ++i)
            pipe.template run<true> (i, n, in, fraction);
        for (; i < steadyEnd; ++i)
            pipe.template run<false> (i, n, in, fraction);
        for (; i < end; ++i)
            pipe.template run<true> (i, n, in, fraction);
        pipe.storeState();
        fraction.store();
    }

    for (size_t k = 0; k < count; ++k)
    {
        auto& stage = static_cast<IirStage&> (*stages[k]);
        snapToZero (up ? stage.upCascade.state : stage.downCascade.state);
    }
}

// The stage shapes the framework's maximum-quality designs give at 8X, each way. Two stages (4X) gain nothing
// run together: their two recursions are short enough for the processor to overlap stage by stage, and the
// fused loop's longer iterations fill its scheduler.
struct FusedPlan
{
    bool up;
    size_t count;
    int directStages[3];
    bool lastDirectOnly[3];
    Oversampler::FusedRun run;
};

const FusedPlan fusedPlans[] = {
    { true, 3, { 4, 3, 2 }, { true, true, false },
      &runFused<true, StageShape<4, true>, StageShape<3, true>, StageShape<2, false>> },
    { false, 3, { 3, 2, 2 }, { false, false, true },
      &runFused<false, StageShape<3, false>, StageShape<2, false>, StageShape<2, true>> },
};

// The fused run for these stages' shapes one way, or nullptr.
Oversampler::FusedRun fusedRunFor (const Stages& stages, bool up) noexcept
{
    for (const auto& plan : fusedPlans)
    {
        if (plan.up != up || plan.count != stages.size())
            continue;
        bool fits = true;
        for (size_t k = 0; k < plan.count && fits; ++k)
        {
            auto* stage = dynamic_cast<const IirStage*> (stages[k].get());
            const auto* cascade = stage == nullptr ? nullptr : (up ? &stage->upCascade : &stage->downCascade);
            fits = cascade != nullptr && cascade->directStages == plan.directStages[k]
                   && cascade->lastDirectOnly == plan.lastDirectOnly[k];
        }
        if (fits)
            return plan.run;
    }
    return nullptr;
}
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
            stages.push_back (std::make_unique<IirStage> (numChannels, widthUp, dBUp, widthDown, dBDown));
        else
            stages.push_back (std::make_unique<FirStage> (numChannels, widthUp, dBUp, widthDown, dBDown,
                                                          vectors == Vectors::widest));
    }

    iir = type == juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR;
    if (numChannels == 2)
    {
        fusedUp = fusedRunFor (stages, true);
        fusedDown = fusedRunFor (stages, false);
    }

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

    if (fusedUp != nullptr && inputBlock.getNumChannels() == 2)
    {
        auto& last = *stages.back();
        const float* in[2] = { inputBlock.getChannelPointer (0), inputBlock.getChannelPointer (1) };
        float* out[2] = { last.buffer.getWritePointer (0), last.buffer.getWritePointer (1) };
        fusedUp (stages, in, out, inputBlock.getNumSamples(), Fraction {});
        return last.getProcessedSamples (inputBlock.getNumSamples() << stages.size());
    }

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

    if (fusedDown != nullptr && outputBlock.getNumChannels() == 2)
    {
        auto& last = *stages.back();
        const float* in[2] = { last.buffer.getReadPointer (0), last.buffer.getReadPointer (1) };
        float* out[2] = { outputBlock.getChannelPointer (0), outputBlock.getChannelPointer (1) };
        fusedDown (stages, in, out, outputBlock.getNumSamples(), fraction);
        return;
    }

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
