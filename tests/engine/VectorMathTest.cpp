// The array math against the standard library in double precision, over ranges and special values, on every
// instruction set this host can run (an SSE2-only host gets the scalar one, also tested here).
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#if KELVO_HAVE_HWY
#include <hwy/highway.h>
#include <hwy/targets.h>
#endif

namespace
{
using ArrayFn = void (*) (const float*, float*, int) noexcept;
using Reference = double (*) (double);

double tanhRef (double x) { return std::tanh (x); }
double exp10Ref (double x) { return std::pow (10.0, x); }
double log10Ref (double x) { return std::log10 (x); }

// Distance from the correctly rounded float, in units of its last place.
double ulpsFrom (float got, double want)
{
    const float rounded = (float) want;
    const float next = std::nextafter (std::fabs (rounded), std::numeric_limits<float>::infinity());
    return std::fabs ((double) got - want) / ((double) next - std::fabs ((double) rounded));
}

struct Range
{
    const char* name;
    ArrayFn fn;
    Reference ref;
    double from, to;
    bool logSpaced;   // from/to are magnitudes; both signs are taken
    double maxUlps;   // 0: judge by maxRelative instead
    double maxRelative;
};

const Range ranges[] = {
    { "tanh near 0", kbass::vmath::tanh, tanhRef, -1.0e-3, 1.0e-3, false, 3.0, 0.0 },
    { "tanh tiny magnitudes", kbass::vmath::tanh, tanhRef, 1.0e-37, 1.0e-3, true, 3.0, 0.0 },
    { "tanh waveshaper range", kbass::vmath::tanh, tanhRef, -6.0, 6.0, false, 3.0, 0.0 },
    { "tanh into saturation", kbass::vmath::tanh, tanhRef, -40.0, 40.0, false, 3.0, 0.0 },
    { "exp10 gains of -200..+40 dB", kbass::vmath::exp10, exp10Ref, -10.0, 2.0, false, 0.0, 1.5e-6 },
    { "exp10 near 0 dB", kbass::vmath::exp10, exp10Ref, -0.01, 0.01, false, 0.0, 2.0e-7 },
    { "exp10 to the float limits", kbass::vmath::exp10, exp10Ref, -37.0, 38.5, false, 0.0, 6.0e-6 },
    { "log10 levels 1e-9..4", kbass::vmath::log10, log10Ref, 1.0e-9, 4.0, true, 3.0, 0.0 },
    { "log10 around 1", kbass::vmath::log10, log10Ref, 0.5, 2.0, false, 3.0, 0.0 },
    { "log10 subnormals", kbass::vmath::log10, log10Ref, 1.0e-44, 1.0e-38, true, 3.0, 0.0 },
    { "log10 up to FLT_MAX", kbass::vmath::log10, log10Ref, 1.0, 3.0e38, true, 3.0, 0.0 },
};

// An odd length, so that the last partial vector is computed too.
constexpr int points = 20011;

std::vector<float> inputsOf (const Range& r)
{
    std::vector<float> x (points);
    for (int i = 0; i < points; ++i)
    {
        const double t = (double) i / (points - 1);
        if (r.logSpaced)
            x[(size_t) i] = (float) ((i % 2 == 0 ? 1.0 : -1.0) * std::exp (std::log (r.from) + t * (std::log (r.to) - std::log (r.from))));
        else
            x[(size_t) i] = (float) (r.from + t * (r.to - r.from));
    }
    if (r.ref == log10Ref)
        for (auto& v : x)
            v = std::fabs (v);
    return x;
}

struct Special
{
    ArrayFn fn;
    const char* name;
    float in;
    float out;  // NaN: a NaN is expected
    double maxUlps;
};

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float subnormal = 1.0e-40f;

const Special specials[] = {
    { kbass::vmath::tanh, "tanh", 0.0f, 0.0f, 0.0 },
    { kbass::vmath::tanh, "tanh", -0.0f, -0.0f, 0.0 },
    { kbass::vmath::tanh, "tanh", subnormal, subnormal, 1.0 },
    { kbass::vmath::tanh, "tanh", -subnormal, -subnormal, 1.0 },
    { kbass::vmath::tanh, "tanh", inf, 1.0f, 0.0 },
    { kbass::vmath::tanh, "tanh", -inf, -1.0f, 0.0 },
    { kbass::vmath::tanh, "tanh", nan, nan, 0.0 },
    { kbass::vmath::tanh, "tanh", 1.0e30f, 1.0f, 0.0 },
    { kbass::vmath::tanh, "tanh", -FLT_MAX, -1.0f, 0.0 },
    { kbass::vmath::exp10, "exp10", 0.0f, 1.0f, 0.0 },
    { kbass::vmath::exp10, "exp10", subnormal, 1.0f, 0.0 },
    { kbass::vmath::exp10, "exp10", 1.0f, 10.0f, 1.0 },
    { kbass::vmath::exp10, "exp10", -inf, 0.0f, 0.0 },
    { kbass::vmath::exp10, "exp10", inf, inf, 0.0 },
    { kbass::vmath::exp10, "exp10", nan, nan, 0.0 },
    { kbass::vmath::exp10, "exp10", 39.0f, inf, 0.0 },
    { kbass::vmath::exp10, "exp10", 1.0e30f, inf, 0.0 },
    { kbass::vmath::exp10, "exp10", -50.0f, 0.0f, 0.0 },
    { kbass::vmath::exp10, "exp10", -1.0e30f, 0.0f, 0.0 },
    { kbass::vmath::log10, "log10", 1.0f, 0.0f, 0.0 },
    { kbass::vmath::log10, "log10", 100.0f, 2.0f, 1.0 },
    { kbass::vmath::log10, "log10", 0.0f, -inf, 0.0 },
    { kbass::vmath::log10, "log10", -0.0f, -inf, 0.0 },
    { kbass::vmath::log10, "log10", subnormal, -40.0f, 3.0 },
    { kbass::vmath::log10, "log10", -1.0f, nan, 0.0 },
    { kbass::vmath::log10, "log10", -inf, nan, 0.0 },
    { kbass::vmath::log10, "log10", inf, inf, 0.0 },
    { kbass::vmath::log10, "log10", nan, nan, 0.0 },
    { kbass::vmath::log10, "log10", FLT_MAX, 38.5318394f, 1.0 },
};

void checkRanges()
{
    for (const auto& r : ranges)
    {
        SCOPED_TRACE (r.name);
        const auto x = inputsOf (r);
        std::vector<float> y (x.size());
        r.fn (x.data(), y.data(), (int) x.size());

        double worst = 0.0;
        float worstAt = 0.0f;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double want = r.ref ((double) x[i]);
            const double err = r.maxUlps > 0.0 ? ulpsFrom (y[i], want) : std::fabs (y[i] - want) / std::fabs (want);
            if (! (err <= worst))  // also catches a NaN
            {
                worst = err;
                worstAt = x[i];
            }
        }
        EXPECT_LE (worst, r.maxUlps > 0.0 ? r.maxUlps : r.maxRelative) << "worst " << worst << " at " << worstAt;
    }
}

void checkSpecials()
{
    // All in one array per function as well as one by one, so that each sits in some lane of a full vector.
    for (const auto& s : specials)
    {
        SCOPED_TRACE (std::string (s.name) + " of " + std::to_string (s.in));
        float y = 123.0f;
        s.fn (&s.in, &y, 1);
        if (std::isnan (s.out))
        {
            EXPECT_TRUE (std::isnan (y)) << y;
            continue;
        }
        if (s.maxUlps == 0.0)
        {
            EXPECT_EQ (y, s.out);
            EXPECT_EQ (std::signbit (y), std::signbit (s.out));
        }
        else
        {
            EXPECT_LE (ulpsFrom (y, (double) s.out), s.maxUlps) << y;
        }
    }
    for (ArrayFn fn : { kbass::vmath::tanh, kbass::vmath::exp10, kbass::vmath::log10 })
    {
        std::vector<float> in, alone;
        for (const auto& s : specials)
            if (s.fn == fn)
                for (int copy = 0; copy < 5; ++copy)  // shifts each value through the lane positions
                    in.push_back (copy == 0 ? s.in : 0.5f);
        std::vector<float> together (in.size());
        fn (in.data(), together.data(), (int) in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            float one = 0.0f;
            fn (&in[i], &one, 1);
            EXPECT_TRUE (one == together[i] || (std::isnan (one) && std::isnan (together[i]))) << "at " << i;
        }
    }
}

// The one-pass tanh (2 tanh (x)) against tanh, doubling and tanh again: the same bits over every tanh range and
// special value, worked in place as the amp stage works it.
void checkTanhTwoTanh()
{
    std::vector<float> x;
    for (const auto& r : ranges)
        if (r.fn == kbass::vmath::tanh)
            for (float v : inputsOf (r))
                x.push_back (v);
    for (const auto& s : specials)
        if (s.fn == kbass::vmath::tanh)
            x.push_back (s.in);
    std::vector<float> want (x.size());
    kbass::vmath::tanh (x.data(), want.data(), (int) x.size());
    for (auto& v : want)
        v *= 2.0f;
    kbass::vmath::tanh (want.data(), want.data(), (int) want.size());

    auto got = x;
    kbass::vmath::tanhTwoTanh (got.data(), got.data(), (int) got.size());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE (got[i] == want[i] || (std::isnan (got[i]) && std::isnan (want[i])))
            << "at " << x[i] << ": " << got[i] << " against " << want[i];

    float one = 0.0f;
    kbass::vmath::tanhTwoTanh (&x[0], &one, 1);
    EXPECT_EQ (one, want[0]);
}

void checkInPlaceAndEmpty()
{
    std::vector<float> x { -3.0f, -0.25f, 0.0f, 0.7f, 2.0f, 9.0f, 0.125f };
    std::vector<float> separate (x.size());
    kbass::vmath::tanh (x.data(), separate.data(), (int) x.size());
    kbass::vmath::tanh (x.data(), x.data(), (int) x.size());
    EXPECT_EQ (x, separate);

    float untouched = 5.0f;
    kbass::vmath::log10 (&untouched, &untouched, 0);
    EXPECT_EQ (untouched, 5.0f);
}

#if KELVO_HAVE_HWY
// Every instruction set compiled in and supported by this CPU, the scalar fallback included.
class VectorMathTarget : public ::testing::TestWithParam<int64_t>
{
protected:
    void SetUp() override { hwy::SetSupportedTargetsForTest (GetParam()); }
    void TearDown() override { hwy::SetSupportedTargetsForTest (0); }
};

TEST_P (VectorMathTarget, RunsOnTheTargetItIsGiven)
{
    EXPECT_STREQ (kbass::vmath::targetName(), hwy::TargetName (GetParam()));
}

TEST_P (VectorMathTarget, MatchesTheStandardLibraryOverEachRange) { checkRanges(); }
TEST_P (VectorMathTarget, GivesTheStandardSpecialValuesInEveryLane) { checkSpecials(); }
TEST_P (VectorMathTarget, WorksInPlaceAndOnNothing) { checkInPlaceAndEmpty(); }
TEST_P (VectorMathTarget, TanhTwoTanhIsTanhDoubledAndTanhAgain) { checkTanhTwoTanh(); }

INSTANTIATE_TEST_SUITE_P (Targets, VectorMathTarget, ::testing::ValuesIn (hwy::SupportedAndGeneratedTargets()),
                          [] (const auto& target) { return std::string (hwy::TargetName (target.param)); });
#else
TEST (VectorMath, MatchesTheStandardLibraryOverEachRange) { checkRanges(); }
TEST (VectorMath, GivesTheStandardSpecialValuesInEveryLane) { checkSpecials(); }
TEST (VectorMath, WorksInPlaceAndOnNothing) { checkInPlaceAndEmpty(); }
TEST (VectorMath, TanhTwoTanhIsTanhDoubledAndTanhAgain) { checkTanhTwoTanh(); }
#endif
}
