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

// Runs `f` over whole vectors. An array of at least one vector ends with a whole vector that overlaps the one
// before it; that last one is loaded first, so that working in place it still sees its inputs. A shorter array
// goes through a masked load and store where the instruction set has them (they touch no memory past the end),
// elsewhere through a zero-padded copy.
template <typename F>
HWY_INLINE void forEachVector (const float* in, float* out, int n, F f)
{
    const Tag d;
    const int lanes = (int) hn::Lanes (d);
    if (n >= lanes)
    {
        const V last = hn::LoadU (d, in + n - lanes);
        for (int i = 0; i + lanes < n; i += lanes)
            hn::StoreU (f (d, hn::LoadU (d, in + i)), d, out + i);
        hn::StoreU (f (d, last), d, out + n - lanes);
        return;
    }
    if (n <= 0)
        return;
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    const auto valid = hn::FirstN (d, (size_t) n);
    hn::BlendedStore (f (d, hn::MaskedLoad (valid, d, in)), valid, d, out);
#else
    HWY_ALIGN float tail[HWY_MAX_BYTES / sizeof (float)] = {};
    for (int j = 0; j < n; ++j)
        tail[j] = in[j];
    hn::Store (f (d, hn::Load (d, tail)), d, tail);
    for (int j = 0; j < n; ++j)
        out[j] = tail[j];
#endif
}

// tanh (x) = x P (x^2) / Q (x^2), the minimax rational for relative error over |x| <= 9.02 (tools/fit-tanh.py).
// The fraction is worked out in double precision: in float the rounding of P, Q and the division alone comes to 5
// or 6 units in the last place near tanh = 1; in double only the final rounding to float is left, so the error
// stays within the fit's 0.37 unit plus that 0.5. Past 9.02 the fraction rises through 1 (tanh rounds to 1 in float
// from 9.011 on) and at the clamp of 9.1 it rounds to 1, so every larger |x| gives exactly +-1.
template <class DD>
HWY_INLINE hn::Vec<DD> TanhFraction (DD d, hn::Vec<DD> x)
{
    const auto t = hn::Mul (x, x);
    auto p = hn::Set (d, 0.01718082644500612525);
    p = hn::MulAdd (p, t, hn::Set (d, 26.489295413775572178));
    p = hn::MulAdd (p, t, hn::Set (d, 4489.5318502333867391));
    p = hn::MulAdd (p, t, hn::Set (d, 171787.63535279933698));
    p = hn::MulAdd (p, t, hn::Set (d, 1283655.7411775313158));
    auto q = hn::Add (t, hn::Set (d, 422.13245317036399097));
    q = hn::MulAdd (q, t, hn::Set (d, 33226.609385696244956));
    q = hn::MulAdd (q, t, hn::Set (d, 599672.72726978053116));
    q = hn::MulAdd (q, t, hn::Set (d, 1283655.7411775313158));
    return hn::Div (hn::Mul (x, p), q);
}

// tanh of x within the clamp; a NaN gives a NaN, though not on every target the same one.
HWY_INLINE V TanhClamped (Tag d, V xc)
{
#if HWY_TARGET == HWY_SCALAR
    const hn::Rebind<double, Tag> dd;
    return hn::DemoteTo (d, TanhFraction (dd, hn::PromoteTo (dd, xc)));
#else  // a vector of doubles holds half as many: one half of x at a time
    const hn::Half<Tag> dh;
    const hn::Repartition<double, Tag> dd;
    const auto lo = TanhFraction (dd, hn::PromoteTo (dd, hn::LowerHalf (dh, xc)));
    const auto hi = TanhFraction (dd, hn::PromoteTo (dd, hn::UpperHalf (dh, xc)));
    return hn::Combine (d, hn::DemoteTo (dh, hi), hn::DemoteTo (dh, lo));
#endif
}

HWY_INLINE V TanhOf (Tag d, V x)
{
    const V limit = hn::Set (d, 9.1f);
    const V r = TanhClamped (d, hn::Min (hn::Max (x, hn::Neg (limit)), limit));
    return hn::IfThenElse (hn::IsNaN (x), x, r);  // Min and Max drop a NaN on some targets
}

HWY_NOINLINE void Tanh (const float* in, float* out, int n)
{
    forEachVector (in, out, n, [] (Tag d, V x) { return TanhOf (d, x); });
}

HWY_NOINLINE void TanhTwoTanh (const float* in, float* out, int n)
{
    // The inner tanh is rounded to float, as two calls round it; 2 tanh lies within the clamp and keeps its NaN.
    // Eight vectors go through the inner tanh before any goes through the outer one: one vector's two in a row make
    // too long a chain for the processor to overlap with the next vector's.
    const Tag d;
    const int lanes = (int) hn::Lanes (d);
    constexpr int group = 8;
    HWY_ALIGN float inner[group * HWY_MAX_BYTES / sizeof (float)];
    const auto outer = [] (Tag dt, V y) { return TanhClamped (dt, hn::Add (y, y)); };
    int i = 0;
    for (; i + group * lanes <= n; i += group * lanes)
    {
        for (int k = 0; k < group * lanes; k += lanes)
            hn::Store (TanhOf (d, hn::LoadU (d, in + i + k)), d, inner + k);
        for (int k = 0; k < group * lanes; k += lanes)
            hn::StoreU (outer (d, hn::Load (d, inner + k)), d, out + i + k);
    }
    forEachVector (in + i, out + i, n - i, [&] (Tag dt, V x) { return outer (dt, TanhOf (dt, x)); });
}

HWY_NOINLINE void Exp10 (const float* in, float* out, int n)
{
    forEachVector (in, out, n, [] (Tag d, V x) {
        // 10^x = 2^k 10^r, k the nearest integer to x log2 (10). r = x - k log10 (2) with log10 (2) in two parts,
        // the first of 16 bits so that k times it is exact on every target, fused or not; |r| <= 0.1506. 10^r is
        // 1 + r P (r), the minimax fit of tools/fit-exp10.py (relative error 1.9e-8 with these float coefficients).
        const hn::RebindToSigned<Tag> di;
        const V xc = hn::Min (hn::Max (x, hn::Set (d, -46.0f)), hn::Set (d, 39.0f));
        const V k = hn::Round (hn::Mul (xc, hn::Set (d, 3.32192802f)));
        V r = hn::NegMulAdd (k, hn::Set (d, 0.30103302f), xc);
        r = hn::NegMulAdd (k, hn::Set (d, -3.02435546e-6f), r);
        V p = hn::Set (d, 0.209564537f);
        p = hn::MulAdd (p, r, hn::Set (d, 0.542339444f));
        p = hn::MulAdd (p, r, hn::Set (d, 1.17120206f));
        p = hn::MulAdd (p, r, hn::Set (d, 2.03464174f));
        p = hn::MulAdd (p, r, hn::Set (d, 2.65094924f));
        p = hn::MulAdd (p, r, hn::Set (d, 2.30258512f));
        V e = hn::MulAdd (p, r, hn::Set (d, 1.0f));
        // 2^k in two factors, each a normal number for k in -153..130; only the last product may round to a
        // subnormal or overflow.
        const auto ki = hn::ConvertTo (di, k);
        const auto k1 = hn::ShiftRight<1> (ki);
        const auto bias = hn::Set (di, 127);
        e = hn::Mul (e, hn::BitCast (d, hn::ShiftLeft<23> (hn::Add (k1, bias))));
        e = hn::Mul (e, hn::BitCast (d, hn::ShiftLeft<23> (hn::Add (hn::Sub (ki, k1), bias))));
        e = hn::IfThenElse (hn::Gt (x, hn::Set (d, 38.5318394f)), hn::Set (d, HUGE_VALF), e);
        e = hn::IfThenElseZero (hn::Ge (x, hn::Set (d, -46.0f)), e);  // below the smallest subnormal, and -inf
        return hn::IfThenElse (hn::IsNaN (x), x, e);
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
HWY_EXPORT (TanhTwoTanh);
HWY_EXPORT (Exp10);
HWY_EXPORT (Log10);
HWY_EXPORT (TargetName);

void tanh (const float* in, float* out, int n) noexcept { HWY_DYNAMIC_DISPATCH (Tanh) (in, out, n); }
void tanhTwoTanh (const float* in, float* out, int n) noexcept { HWY_DYNAMIC_DISPATCH (TanhTwoTanh) (in, out, n); }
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

void tanhTwoTanh (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::tanh (2.0f * std::tanh (in[i]));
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
