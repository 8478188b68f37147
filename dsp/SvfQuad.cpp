#include "SvfQuad.h"

#include <type_traits>

namespace kbass::lanes
{
namespace
{
// Filter k takes sample t - k lag at step t, from what filter k - 1 gave lag steps earlier: far enough back for
// that output to have gone through the lane shuffle before the step that needs it.
constexpr int lag = 3;

template <int Count>
void runStaggered (float* x0, float* x1, int len, SvfQuad& quad) noexcept
{
    constexpr int last = Count - 1;
    constexpr bool upperHalf = Count > 2;
    Pair lower[lag] {}, upper[lag] {};

    // Step t with history slot j = t % lag. Checked steps hold the states of filters that have no sample.
    auto step = [&] (int t, int j, auto edge) __attribute__ ((always_inline)) {
        constexpr bool checked = decltype (edge)::value;
        bool on[4];
        for (int k = 0; k < 4; ++k)
            on[k] = ! checked || (k < Count && t >= k * lag && t < len + k * lag);
        const float a = on[0] ? x0[t] : 0.0f, b = on[0] ? x1[t] : 0.0f;
        const Pair in[2] = { join (pair (a, b), lower[j]), straddle (lower[j], upper[j]) };
        const auto before = quad.states();
        lower[j] = quad.process (0, in[0]);
        if (upperHalf)
            upper[j] = quad.process (1, in[1]);
        if (checked)
            quad.keep (before, { filterMask (on[0], on[1]), filterMask (on[2], on[3]) });
        if (on[last])
        {
            const Pair& y = last < 2 ? lower[j] : upper[j];
            const int lane = 2 * (last % 2);
            const int i = t - last * lag;
            x1[i] = y[lane + 1];
            x0[i] = y[lane];
        }
    };
    auto steps3 = [&] (int t, auto edge) __attribute__ ((always_inline)) {
        step (t, 0, edge);
        step (t + 1, 1, edge);
        step (t + 2, 2, edge);
    };

    const int steps = len + last * lag;
    int t = 0;
    for (; t < last * lag; t += lag)
        steps3 (t, std::true_type {});
    for (; t + lag <= len; t += lag)
        steps3 (t, std::false_type {});
    for (; t < steps; t += lag)
        steps3 (t, std::true_type {});
}
} // namespace

void staggeredSeries (float* x0, float* x1, int len, Svf* const* filters, int count, int numChannels) noexcept
{
    if (count <= 0 || len <= 0 || numChannels <= 0)
        return;

    // Slots past the last filter repeat it; their lanes are never read or stored.
    const Svf& f0 = *filters[0];
    const Svf& f1 = *filters[count > 1 ? 1 : 0];
    const Svf& f2 = *filters[count > 2 ? 2 : 0];
    const Svf& f3 = *filters[count > 3 ? 3 : 0];
    SvfQuad quad (f0, f1, f2, f3);
    switch (count)
    {
        case 1: runStaggered<1> (x0, x1, len, quad); break;
        case 2: runStaggered<2> (x0, x1, len, quad); break;
        case 3: runStaggered<3> (x0, x1, len, quad); break;
        default: runStaggered<4> (x0, x1, len, quad); break;
    }
    quad.store (filters, count, numChannels);
}
}
