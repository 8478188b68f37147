#include "dsp/VectorMath.h"

#include <cmath>

#if KELVO_HAVE_HWY

// Highway compiles the code between the HWY_*_NAMESPACE marks once per instruction set and includes this file
// again for each of them.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/VectorMath.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();
namespace kbass::vmath::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Tag = hn::ScalableTag<float>;
using V = hn::Vec<Tag>;

// Runs `f` over whole vectors, and over the last partial one through a zero-padded copy.
template <typename F>
HWY_INLINE void forEachVector (const float* in, float* out, int n, F f)
{
    const Tag d;
    const int lanes = (int) hn::Lanes (d);
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        hn::StoreU (f (d, hn::LoadU (d, in + i)), d, out + i);
    if (i < n)
    {
        HWY_ALIGN float tail[HWY_MAX_BYTES / sizeof (float)] = {};
        for (int j = i; j < n; ++j)
            tail[j - i] = in[j];
        hn::Store (f (d, hn::Load (d, tail)), d, tail);
        for (int j = i; j < n; ++j)
            out[j] = tail[j - i];
    }
}

HWY_NOINLINE void Tanh (const float* in, float* out, int n)
{
    // The library's tanh is +-1 beyond |x| = 18.7 and gives what the standard one does for +-0, +-inf and NaN.
    forEachVector (in, out, n, [] (Tag d, V x) { return hn::Tanh (d, x); });
}

HWY_NOINLINE void Exp10 (const float* in, float* out, int n)
{
    forEachVector (in, out, n, [] (Tag d, V x) {
        // 10^x = e^(x ln 10). The rounding of x * ln 10 is put back as a first-order correction (exact where
        // the target fuses multiply-add), as is the part of ln 10 below float precision.
        const V ln10 = hn::Set (d, 2.30258512f);
        const V ln10Low = hn::Set (d, -3.19754365e-8f);
        const V y = hn::Mul (x, ln10);
        const V rest = hn::MulAdd (x, ln10Low, hn::MulSub (x, ln10, y));
        const V e = hn::Exp (d, y);
        V r = hn::MulAdd (e, rest, e);
        r = hn::IfThenElse (hn::Gt (x, hn::Set (d, 38.5318394f)), hn::Set (d, HUGE_VALF), r);
        r = hn::IfThenElseZero (hn::Ge (x, hn::Set (d, -46.0f)), r);  // below the smallest subnormal, and -inf
        return hn::IfThenElse (hn::IsNaN (x), x, r);
    });
}

HWY_NOINLINE void Log10 (const float* in, float* out, int n)
{
    forEachVector (in, out, n, [] (Tag d, V x) {
        // The library's log covers positive normal numbers; subnormals are scaled by 2^24 into its range.
        const V smallest = hn::Set (d, 1.17549435e-38f);
        const auto subnormal = hn::Lt (x, smallest);
        const V scaled = hn::IfThenElse (subnormal, hn::Mul (x, hn::Set (d, 16777216.0f)), x);
        V r = hn::Log10 (d, hn::Max (scaled, smallest));
        r = hn::IfThenElse (subnormal, hn::Sub (r, hn::Set (d, 7.22471989f)), r);  // 24 log10 (2)
        const V inf = hn::Set (d, HUGE_VALF);
        r = hn::IfThenElse (hn::Eq (x, inf), inf, r);
        r = hn::IfThenElse (hn::Eq (x, hn::Zero (d)), hn::Neg (inf), r);
        return hn::IfThenElse (hn::Ge (x, hn::Zero (d)), r, hn::Set (d, std::nanf ("")));
    });
}

HWY_NOINLINE const char* TargetName()
{
    return hwy::TargetName (HWY_TARGET);
}
}  // namespace kbass::vmath::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kbass::vmath
{
HWY_EXPORT (Tanh);
HWY_EXPORT (Exp10);
HWY_EXPORT (Log10);
HWY_EXPORT (TargetName);

void tanh (const float* in, float* out, int n) noexcept { HWY_DYNAMIC_DISPATCH (Tanh) (in, out, n); }
void exp10 (const float* in, float* out, int n) noexcept { HWY_DYNAMIC_DISPATCH (Exp10) (in, out, n); }
void log10 (const float* in, float* out, int n) noexcept { HWY_DYNAMIC_DISPATCH (Log10) (in, out, n); }
const char* targetName() noexcept { return HWY_DYNAMIC_DISPATCH (TargetName)(); }
}
#endif

#else  // the standard library, for platforms without Highway

namespace kbass::vmath
{
void tanh (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::tanh (in[i]);
}

void exp10 (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::pow (10.0f, in[i]);
}

void log10 (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::log10 (in[i]);
}

const char* targetName() noexcept { return "scalar"; }
}

#endif
