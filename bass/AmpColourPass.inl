// The colouring pass, compiled once for each lane layout by AmpColour.cpp inside a namespace whose Lanes names the
// layout: Lanes::Vec holds the four filters' two channels (high-pass, bell, first and second low-pass), Lanes::Filters
// their coefficients and states.

// The blocker takes sample t of the sub-block at step t, the bell sample t - 3, the low-passes t - 6 and t - 9:
// each takes what the filter before it gave three steps earlier, long enough for the output to have gone round
// into the next input without a step waiting on it.
constexpr int lag = 3;

inline __attribute__ ((always_inline)) void colour (const ColourPass& p, ColourState& state) noexcept
{
    const float* const x0 = p.x0;
    const float* const x1 = p.x1;
    float* const w0 = p.w0;
    float* const w1 = p.w1;
    const int n = p.n, nNext = p.nNext;
    const bool stereo = p.stereo;
    const float coef = p.coef;
    typename Lanes::Filters filters (*state.highPass, *state.bell, *state.lowPass1, *state.lowPass2);
    lanes::DcPair dc (*state.dcBlocker);
    float inP = state.inP, outP = state.outP;
    typename Lanes::Vec y[lag] {};
    lanes::Pair fromDc[lag] {};

    // Step t with history slot j = t % lag. Checked steps hold the states of filters that have no sample.
    auto step = [&] (int t, int j, auto edge) __attribute__ ((always_inline)) {
        constexpr bool checked = decltype (edge)::value;
        const bool hpOn = ! checked || t < nNext;
        const bool bellOn = ! checked || (t >= lag && t < n + lag);
        const bool lp1On = ! checked || (t >= 2 * lag && t < n + 2 * lag);
        const bool lp2On = ! checked || (t >= 3 * lag && t < n + 3 * lag);
        const float a = hpOn ? x0[t] : 0.0f, b = hpOn ? x1[t] : 0.0f;
        const auto x = Lanes::input (a, b, fromDc[j], y[j]);
        const auto before = filters.states();
        y[j] = filters.process (x);
        if (checked)
            filters.keep (before, hpOn, bellOn, lp1On, lp2On);
        if (hpOn)
        {
            const auto v = lanes::splat (p.drive[t]) * Lanes::highPassOut (y[j]);
            p.h0[t] = v[0];
            p.h1[t] = v[1];
            const float level = stereo ? a * a + b * b : a * a;
            inP = level + coef * (inP - level);
            p.inLevels[t] = inP;
        }
        if (lp2On)
        {
            const float v0 = Lanes::lowPassOut (y[j], 0), v1 = Lanes::lowPassOut (y[j], 1);
            w0[t - 3 * lag] = v0;
            w1[t - 3 * lag] = v1;
            const float level = stereo ? v0 * v0 + v1 * v1 : v0 * v0;
            outP = level + coef * (outP - level);
            p.outLevels[t - 3 * lag] = outP;
        }
        if (! checked || t < n)
            fromDc[j] = dc.process (lanes::pair (w0[t], w1[t]));
    };
    auto steps3 = [&] (int t, auto edge) __attribute__ ((always_inline)) {
        step (t, 0, edge);
        step (t + 1, 1, edge);
        step (t + 2, 2, edge);
    };

    // After the last sub-block the high-pass has no input: its lanes run on silence through the steady steps and
    // get their states back afterwards, and the level they would move is kept.
    const auto beforeAll = filters.states();
    const float inPBefore = inP;
    const int steadyEnd = nNext > 0 ? (n < nNext ? n : nNext) : n;
    const int steps = n + 3 * lag;
    int t = 0;
    for (; t < 3 * lag; t += lag)
        steps3 (t, std::true_type {});
    for (; t + lag <= steadyEnd; t += lag)
        steps3 (t, std::false_type {});
    for (; t < steps; t += lag)
        steps3 (t, std::true_type {});
    if (nNext == 0)
    {
        filters.keep (beforeAll, false, true, true, true);
        inP = inPBefore;
    }

    filters.store (*state.highPass, *state.bell, *state.lowPass1, *state.lowPass2, state.numChannels);
    dc.store (*state.dcBlocker, state.numChannels);
    state.inP = inP;
    state.outP = outP;
}
