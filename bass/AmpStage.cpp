#include "AmpStage.h"
#include "dsp/SvfQuad.h"
#include "dsp/VectorMath.h"

namespace kbass
{
AmpRow ampRow (int type) noexcept
{
    const auto& t = ampTypeTable;
    if ((unsigned) type < 4u)
        return { t.highPassHz[type], t.minDrive[type], t.maxDrive[type], t.curve[type], t.bellHz[type], t.bellDb[type], t.lowPassHz[type] };
    return { 60.0f, 10.0f, 150.0f, 3, 600.0f, 2.0f, 3000.0f };
}

float ampCurve (int curve, float w) noexcept
{
    switch (curve)
    {
        case 0: return std::tanh (w);
        case 1: return std::tanh (w + 0.3f) - 0.2913f;
        case 2: return std::tanh (2.0f * std::tanh (w));
        default:
        {
            const float q = juce::jlimit (-1.0f, 1.0f, w);
            return 0.8f * q + 0.25f * (std::abs (q) - 0.5f);
        }
    }
}

void ampCurve (int curve, float* w, int n) noexcept
{
    switch (curve)
    {
        case 0:
            vmath::tanh (w, w, n);
            break;
        case 1:
            for (int i = 0; i < n; ++i)
                w[i] = w[i] + 0.3f;
            vmath::tanh (w, w, n);
            for (int i = 0; i < n; ++i)
                w[i] = w[i] - 0.2913f;
            break;
        case 2:
            vmath::tanh (w, w, n);
            for (int i = 0; i < n; ++i)
                w[i] = 2.0f * w[i];
            vmath::tanh (w, w, n);
            break;
        default:
            for (int i = 0; i < n; ++i)
                w[i] = ampCurve (curve, w[i]);
    }
}

float ampDrive (int type, float input) noexcept
{
    const auto row = ampRow (type);
    return row.minDrive * std::pow (row.maxDrive / row.minDrive, input);
}

void AmpStage::prepare (double oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    for (auto* f : { &highPass, &bell, &lowPass1, &lowPass2 })
        f->prepare (oversampledRate);
    resetSmoother (mix, oversampledRate);
    resetSmoother (driveFactor, oversampledRate);
    inPower = outPower = 1.0e-6f;
    makeup = 1.0f;
    lastType = -1;
    firstBlock = true;
    dcBlocker.prepare (oversampledRate);
}

void AmpStage::process (juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept
{
    // Every type outside the table is FUZZ, so compare rows, not raw values: a raw -1 would look unchanged.
    const int type = (unsigned) settings.ampType < 4u ? settings.ampType : 4;
    const auto row = ampRow (type);

    if (type != lastType)
    {
        lastType = type;
        highPass.setHighPass (highPass.limitHz (row.highPassHz), Svf::butterworth2);
        bell.setBell (bell.limitHz (row.bellHz), 0.8f, row.bellDb);
        lowPass1.setLowPass (lowPass1.limitHz (row.lowPassHz), Svf::butterworth4a);
        lowPass2.setLowPass (lowPass2.limitHz (row.lowPassHz), Svf::butterworth4b);
    }

    const float driveTarget = ampDrive (type, settings.input);

    retarget (mix, settings.ampMix, firstBlock);
    retarget (driveFactor, driveTarget, firstBlock);
    firstBlock = false;

    if (settings.ampMix < activityThreshold && ! mix.isSmoothing() && mix.getCurrentValue() < activityThreshold)
        return;

    const float coef = onePoleCoef (sampleRate, 0.3);
    const int numChannels = juce::jmin ((int) block.getNumChannels(), 2);
    const int numSamples = (int) block.getNumSamples();

    // The smoothed mix and drive of n samples.
    auto smooth = [this] (float* m, float* dr, int n) {
        if (mix.isSmoothing() || driveFactor.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                m[i] = mix.getNextValue();
                dr[i] = driveFactor.getNextValue();
            }
        }
        else
        {
            std::fill (m, m + n, mix.getNextValue());
            std::fill (dr, dr + n, driveFactor.getNextValue());
        }
    };

    // The make-up's targets from the level followers: four at a time, the lanes dividing and taking square roots
    // exactly as the scalar code does.
    auto targets = [] (const float* inPs, const float* outPs, float* target, int n) {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto eps = lanes::splat (1.0e-9f);
            const auto ratio = (lanes::load4 (inPs + i) + eps) / (lanes::load4 (outPs + i) + eps);
            lanes::store4 (target + i, lanes::limit (lanes::splat (0.02f), lanes::splat (8.0f), lanes::sqrt (ratio)));
        }
        for (; i < n; ++i)
            target[i] = juce::jlimit (0.02f, 8.0f, std::sqrt ((inPs[i] + 1.0e-9f) / (outPs[i] + 1.0e-9f)));
    };

    // In sub-blocks: the smoothed mix and drive; the high-pass; the curve over the whole sub-block (the tanh
    // curves through the array math); DC blocker and colouring filters; the make-up's targets; then, sample by
    // sample, the make-up and the blend. Filter and blocker states are per channel, so running the filters a
    // pass at a time, or a sub-block apart, changes no sample. The level followers ride in the filter passes,
    // whose own recursions they wait beside; what is left for the last pass is the make-up's recursion alone.
    float m[2][subBlock], dr[2][subBlock], wet[2][2][subBlock], inPs[2][subBlock], outPs[subBlock], target[subBlock];
    float inP = inPower, outP = outPower, mk = makeup;
    if (numChannels == 0)
    {
        for (int start = 0; start < numSamples; start += subBlock)
        {
            const int n = juce::jmin (subBlock, numSamples - start);
            smooth (m[0], dr[0], n);
            for (int i = 0; i < n; ++i)
            {
                inPs[0][i] = inP = coef * inP;
                outPs[i] = outP = coef * outP;
            }
            targets (inPs[0], outPs, target, n);
            for (int i = 0; i < n; ++i)
                mk = target[i] + 0.999f * (mk - target[i]);
        }
        inPower = inP;
        outPower = outP;
        makeup = mk;
        return;
    }

    // Both channels in the lanes of one vector; a mono block runs channel 0 in both lanes and leaves the second
    // lane out of the levels.
    const bool stereo = numChannels > 1;
    const float* in[2] = { block.getChannelPointer (0), block.getChannelPointer (stereo ? 1 : 0) };
    float* out[2] = { block.getChannelPointer (0), stereo ? block.getChannelPointer (1) : nullptr };

    // The first sub-block's high-pass on its own; every later sub-block's rides in the colouring pass of the one
    // before it, which needs the high-passed signal of its own sub-block only, through the curve.
    {
        const int n = juce::jmin (subBlock, numSamples);
        smooth (m[0], dr[0], n);
        lanes::SvfPair hp (highPass);
        for (int i = 0; i < n; ++i)
        {
            const float a = in[0][i], b = in[1][i];
            const auto v = lanes::splat (dr[0][i]) * hp.process (lanes::pair (a, b));
            wet[0][0][i] = v[0];
            wet[0][1][i] = v[1];
            const float level = stereo ? a * a + b * b : a * a;
            inP = level + coef * (inP - level);
            inPs[0][i] = inP;
        }
        hp.store (highPass, numChannels);
    }

    // The colouring pass: the four filters in the lanes of one SvfQuad, the high-pass of the next sub-block in
    // half 0 beside the bell, the low-passes in half 1. The blocker takes sample t of the sub-block at step t, the
    // bell sample t - 3, the low-passes t - 6 and t - 9: each takes what the filter before it gave three steps
    // earlier, long enough for the output to have gone round into the next input without a step waiting on it.
    constexpr int lag = 3;
    static const float silence[subBlock] {};
    lanes::SvfQuad quad (highPass, bell, lowPass1, lowPass2);
    lanes::DcPair dc (dcBlocker);
    for (int start = 0, cur = 0; start < numSamples; start += subBlock, cur ^= 1)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        const int nNext = juce::jmin (subBlock, numSamples - start - n);
        const int nxt = cur ^ 1;
        if (nNext > 0)
            smooth (m[nxt], dr[nxt], nNext);
        for (int ch = 0; ch < numChannels; ++ch)
            ampCurve (row.curve, wet[cur][ch], n);

        const float* x0 = nNext > 0 ? in[0] + start + n : silence;
        const float* x1 = nNext > 0 ? in[1] + start + n : silence;
        float* w0 = wet[cur][0];
        float* w1 = wet[cur][1];
        float* h0 = wet[nxt][0];
        float* h1 = wet[nxt][1];
        const float* drive = nNext > 0 ? dr[nxt] : silence;
        float* levels = inPs[nxt];
        lanes::Pair fromDc[lag] {}, lower[lag] {}, upper[lag] {};

        // Step t with history slot j = t % lag. Checked steps hold the states of filters that have no sample.
        auto step = [&] (int t, int j, auto edge) __attribute__ ((always_inline)) {
            constexpr bool checked = decltype (edge)::value;
            const bool hpOn = ! checked || t < nNext;
            const bool bellOn = ! checked || (t >= lag && t < n + lag);
            const bool lp1On = ! checked || (t >= 2 * lag && t < n + 2 * lag);
            const bool lp2On = ! checked || (t >= 3 * lag && t < n + 3 * lag);
            const float a = hpOn ? x0[t] : 0.0f, b = hpOn ? x1[t] : 0.0f;
            const lanes::Pair x[2] = { lanes::join (lanes::pair (a, b), fromDc[j]), lanes::straddle (lower[j], upper[j]) };
            if (checked)
            {
                const auto before = quad.states();
                lower[j] = quad.process (0, x[0]);
                upper[j] = quad.process (1, x[1]);
                quad.keep (before, { lanes::filterMask (hpOn, bellOn), lanes::filterMask (lp1On, lp2On) });
            }
            else
            {
                lower[j] = quad.process (0, x[0]);
                upper[j] = quad.process (1, x[1]);
            }
            if (hpOn)
            {
                const auto v = lanes::splat (drive[t]) * lower[j];
                h0[t] = v[0];
                h1[t] = v[1];
                const float level = stereo ? a * a + b * b : a * a;
                inP = level + coef * (inP - level);
                levels[t] = inP;
            }
            if (lp2On)
            {
                const float v0 = upper[j][2], v1 = upper[j][3];
                w0[t - 3 * lag] = v0;
                w1[t - 3 * lag] = v1;
                const float level = stereo ? v0 * v0 + v1 * v1 : v0 * v0;
                outP = level + coef * (outP - level);
                outPs[t - 3 * lag] = outP;
            }
            if (! checked || t < n)
                fromDc[j] = dc.process (lanes::pair (w0[t], w1[t]));
        };

        // After the last sub-block the high-pass has no input: its lanes run on silence through the steady steps
        // and get their states back afterwards, and the level they would move is kept.
        const auto beforeAll = quad.states();
        const float inPBefore = inP;
        const int steadyEnd = nNext > 0 ? juce::jmin (n, nNext) : n;
        const int steps = n + 3 * lag;
        int t = 0;
        for (; t < 3 * lag; t += lag)
            for (int j = 0; j < lag; ++j)
                step (t + j, j, std::true_type {});
        for (; t + lag <= steadyEnd; t += lag)
            for (int j = 0; j < lag; ++j)
                step (t + j, j, std::false_type {});
        for (; t < steps; t += lag)
            for (int j = 0; j < lag; ++j)
                step (t + j, j, std::true_type {});
        if (nNext == 0)
        {
            quad.keep (beforeAll, { lanes::filterMask (false, true), lanes::filterMask (true, true) });
            inP = inPBefore;
        }

        targets (inPs[cur], outPs, target, n);
        for (int i = 0; i < n; ++i)
        {
            mk = target[i] + 0.999f * (mk - target[i]);
            for (int ch = 0; ch < numChannels; ++ch)
            {
                float& x = out[ch][start + i];
                x = x + m[cur][i] * (wet[cur][ch][i] * mk - x);
            }
        }
    }

    quad.store (highPass, bell, lowPass1, lowPass2, numChannels);
    dc.store (dcBlocker, numChannels);
    inPower = inP;
    outPower = outP;
    makeup = mk;
}
}
