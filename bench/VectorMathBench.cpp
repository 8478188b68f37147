// Cost of the array math (dsp/VectorMath) beside the standard library's per-value calls, over 512 values:
// ns per value, on each instruction set this host can run; and the dispatched one over the short arrays the
// processors hand it, where the cost of a call and of its last partial vector shows.
#include "dsp/VectorMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#if KELVO_HAVE_HWY
#include <hwy/targets.h>
#endif

namespace
{
constexpr int longest = 512;

using ArrayFn = void (*) (const float*, float*, int) noexcept;

void stdTanh (const float* in, float* out, int n) noexcept { for (int i = 0; i < n; ++i) out[i] = std::tanh (in[i]); }
void stdTanhTwoTanh (const float* in, float* out, int n) noexcept { for (int i = 0; i < n; ++i) out[i] = std::tanh (2.0f * std::tanh (in[i])); }
void stdExp10 (const float* in, float* out, int n) noexcept { for (int i = 0; i < n; ++i) out[i] = std::pow (10.0f, in[i]); }
void stdLog10 (const float* in, float* out, int n) noexcept { for (int i = 0; i < n; ++i) out[i] = std::log10 (in[i]); }

// Inputs where the processors use each function: drives of the waveshapers, gains in dB / 20, levels.
std::vector<float> inputs (float from, float to, int count)
{
    std::vector<float> x ((size_t) count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = from + (to - from) * (float) ((i * 37) % count) / count;
    return x;
}

void run (benchmark::State& state, ArrayFn fn, float from, float to, long long target, int count)
{
#if KELVO_HAVE_HWY
    hwy::SetSupportedTargetsForTest (target);
#endif
    const auto x = inputs (from, to, count);
    std::vector<float> y ((size_t) count);
    for (auto _ : state)
    {
        fn (x.data(), y.data(), count);
        benchmark::DoNotOptimize (y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed ((long long) state.iterations() * count);
    state.counters["ns_per_value"] = benchmark::Counter ((double) state.iterations() * count,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (fn == stdTanh || fn == stdTanhTwoTanh || fn == stdExp10 || fn == stdLog10 ? "libm" : kbass::vmath::targetName());
#if KELVO_HAVE_HWY
    hwy::SetSupportedTargetsForTest (0);
#endif
}

void registerAll()
{
    struct Fn { const char* name; ArrayFn std, vec; float from, to; };
    const Fn fns[] = { { "tanh", stdTanh, kbass::vmath::tanh, -6.0f, 6.0f },
                       { "tanhTwoTanh", stdTanhTwoTanh, kbass::vmath::tanhTwoTanh, -6.0f, 6.0f },
                       { "exp10", stdExp10, kbass::vmath::exp10, -3.0f, 1.0f },
                       { "log10", stdLog10, kbass::vmath::log10, 1.0e-9f, 4.0f } };
    std::vector<long long> targets { 0 };  // 0: the one chosen at run time
#if KELVO_HAVE_HWY
    for (auto t : hwy::SupportedAndGeneratedTargets())
        targets.push_back (t);
#endif
    for (const auto& f : fns)
    {
        benchmark::RegisterBenchmark ((std::string (f.name) + "/libm").c_str(), run, f.std, f.from, f.to, 0LL, longest);
        for (auto t : targets)
        {
#if KELVO_HAVE_HWY
            const std::string which = t == 0 ? "dispatched" : hwy::TargetName (t);
#else
            const std::string which = "dispatched";
#endif
            benchmark::RegisterBenchmark ((std::string (f.name) + "/" + which).c_str(), run, f.vec, f.from, f.to, t, longest);
        }
        for (int n : { 4, 13, 16, 64 })
            benchmark::RegisterBenchmark ((std::string (f.name) + "/dispatched/" + std::to_string (n)).c_str(), run,
                                          f.vec, f.from, f.to, 0LL, n);
    }
}
}  // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
