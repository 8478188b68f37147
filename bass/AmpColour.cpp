#include "AmpColour.h"
#include "dsp/SvfQuad.h"

#include <type_traits>

// The eight-lane pass is GCC's on x86-64, with Highway asked which instruction sets the host has.
#if KELVO_HAVE_HWY && defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
#define KELVO_AMP_WIDE_LANES 1
#include <hwy/targets.h>
#endif

namespace kbass::amp
{
namespace
{
// The filters in two four-lane vectors: high-pass and bell, then the two low-passes.
struct HalvesLanes
{
    struct Vec
    {
        lanes::Pair lo, hi;
    };

    struct Filters
    {
        lanes::SvfQuad quad;

        Filters (const Svf& hp, const Svf& bell, const Svf& lp1, const Svf& lp2) noexcept : quad (hp, bell, lp1, lp2) {}

        Vec process (const Vec& x) noexcept { return { quad.process (0, x.lo), quad.process (1, x.hi) }; }
        lanes::SvfQuad::States states() const noexcept { return quad.states(); }

        void keep (const lanes::SvfQuad::States& before, bool hp, bool bell, bool lp1, bool lp2) noexcept
        {
            quad.keep (before, { lanes::filterMask (hp, bell), lanes::filterMask (lp1, lp2) });
        }

        void store (Svf& hp, Svf& bell, Svf& lp1, Svf& lp2, int numChannels) const noexcept
        {
            quad.store (hp, bell, lp1, lp2, numChannels);
        }
    };

    // The high-pass's input (a, b), the bell's (the blocker's output) and the low-passes' (what the bell and the
    // first low-pass gave in y).
    static Vec input (float a, float b, lanes::Pair fromDc, const Vec& y) noexcept
    {
        return { lanes::join (lanes::pair (a, b), fromDc), lanes::straddle (y.lo, y.hi) };
    }

    static lanes::Pair highPassOut (const Vec& y) noexcept { return y.lo; }
    static float lowPassOut (const Vec& y, int ch) noexcept { return y.hi[2 + ch]; }
};

namespace baseline
{
using Lanes = HalvesLanes;
#include "AmpColourPass.inl"
} // namespace baseline
} // namespace

void colourBaseline (const ColourPass& pass, ColourState& state) noexcept
{
    baseline::colour (pass, state);
}

#if KELVO_AMP_WIDE_LANES
// Everything from here to the pop is compiled for AVX2, which has no fused multiply-add: each product is rounded
// before its sum, as on the baseline.
#pragma GCC push_options
#pragma GCC target ("avx2")
namespace
{
// The filters in one eight-lane vector: high-pass, bell, first and second low-pass, two lanes each.
struct OctLanes
{
    typedef float Vec __attribute__ ((vector_size (32)));
    typedef int Mask __attribute__ ((vector_size (32)));

    static Vec spread (const Svf& f0, const Svf& f1, const Svf& f2, const Svf& f3, float Svf::* v) noexcept
    {
        return Vec { f0.*v, f0.*v, f1.*v, f1.*v, f2.*v, f2.*v, f3.*v, f3.*v };
    }

    struct States
    {
        Vec s1, s2;
    };

    struct Filters
    {
        Vec a1, a2, a3, m0, m1, m2, s1, s2;

        Filters (const Svf& hp, const Svf& bell, const Svf& lp1, const Svf& lp2) noexcept
            : a1 (spread (hp, bell, lp1, lp2, &Svf::a1)), a2 (spread (hp, bell, lp1, lp2, &Svf::a2)),
              a3 (spread (hp, bell, lp1, lp2, &Svf::a3)), m0 (spread (hp, bell, lp1, lp2, &Svf::m0)),
              m1 (spread (hp, bell, lp1, lp2, &Svf::m1)), m2 (spread (hp, bell, lp1, lp2, &Svf::m2)),
              s1 (Vec { hp.ic1eq[0], hp.ic1eq[1], bell.ic1eq[0], bell.ic1eq[1], lp1.ic1eq[0], lp1.ic1eq[1], lp2.ic1eq[0], lp2.ic1eq[1] }),
              s2 (Vec { hp.ic2eq[0], hp.ic2eq[1], bell.ic2eq[0], bell.ic2eq[1], lp1.ic2eq[0], lp1.ic2eq[1], lp2.ic2eq[0], lp2.ic2eq[1] })
        {
        }

        // SvfQuad::process on all eight lanes at once.
        Vec process (const Vec& x) noexcept
        {
            const Vec d = x - s2;
            const Vec band = a1 * s1 + a2 * d;
            const Vec low = s2 + a2 * s1 + a3 * d;
            s1 = 2.0f * band - s1;
            s2 = 2.0f * low - s2;
            return m0 * x + m1 * band + m2 * low;
        }

        States states() const noexcept { return { s1, s2 }; }

        void keep (const States& before, bool hp, bool bell, bool lp1, bool lp2) noexcept
        {
            const Mask on { -(int) hp, -(int) hp, -(int) bell, -(int) bell, -(int) lp1, -(int) lp1, -(int) lp2, -(int) lp2 };
            s1 = (Vec) ((on & (Mask) s1) | (~on & (Mask) before.s1));
            s2 = (Vec) ((on & (Mask) s2) | (~on & (Mask) before.s2));
        }

        void store (Svf& hp, Svf& bell, Svf& lp1, Svf& lp2, int numChannels) const noexcept
        {
            Svf* f[4] = { &hp, &bell, &lp1, &lp2 };
            for (int k = 0; k < 4; ++k)
                for (int ch = 0; ch < numChannels && ch < 2; ++ch)
                {
                    f[k]->ic1eq[ch] = s1[2 * k + ch];
                    f[k]->ic2eq[ch] = s2[2 * k + ch];
                }
        }
    };

    static Vec input (float a, float b, lanes::Pair fromDc, const Vec& y) noexcept
    {
        const Vec first { a, b, fromDc[0], fromDc[1], 0.0f, 0.0f, 0.0f, 0.0f };
        return __builtin_shuffle (first, y, Mask { 0, 1, 2, 3, 10, 11, 12, 13 });
    }

    static lanes::Pair highPassOut (const Vec& y) noexcept { return lanes::Pair { y[0], y[1], y[2], y[3] }; }
    static float lowPassOut (const Vec& y, int ch) noexcept { return y[6 + ch]; }
};

namespace wide
{
using Lanes = OctLanes;
#include "AmpColourPass.inl"
} // namespace wide
} // namespace

void colourWide (const ColourPass& pass, ColourState& state) noexcept
{
    wide::colour (pass, state);
}
#pragma GCC pop_options

// The question costs a trip to the hypervisor on a virtual machine: never on the audio thread.
const bool hostHasAvx2 = (hwy::SupportedTargets() & HWY_AVX2) != 0;
#else
void colourWide (const ColourPass& pass, ColourState& state) noexcept
{
    colourBaseline (pass, state);
}

const bool hostHasAvx2 = false;
#endif
} // namespace kbass::amp
