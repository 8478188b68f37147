#include "Dynamics.h"
#include "Lanes.h"
#include "SvfQuad.h"
#include "VectorMath.h"

namespace kbass
{
void BandCompressor::reset() noexcept
{
    envelope[0] = envelope[1] = 0.0f;
    reductionDb = 0.0f;
    gainBefore = 1.0f;
}

void BandCompressor::beginBlock (double rate, float amount) noexcept
{
    envAttack = onePoleCoef (rate, values.envelopeAttack);
    envRelease = onePoleCoef (rate, values.envelopeRelease);
    redAttack = onePoleCoef (rate, values.reductionAttack);
    redRelease = onePoleCoef (rate, values.reductionRelease);
    threshold = values.thresholdAtZero + values.thresholdPerAmount * amount;
    slope = values.slope + values.slopePerAmount * amount;
    on = isOn (amount);
    meterDb = 0.0f;
}

void BandCompressor::targets (int n) noexcept
{
    // The reduction's target of each frame from its linked level's log10, four frames at a time.
    const auto twenty = lanes::splat (20.0f), t = lanes::splat (threshold), s = lanes::splat (slope);
    const auto zero = lanes::splat (0.0f), top = lanes::splat (values.maxTargetDb);
    for (int i = 0; i < n; i += 4)
        lanes::store4 (gains + i, lanes::limit (zero, top, s * (twenty * lanes::load4 (gains + i) - t)));
}

void BandCompressor::followTargets (float& reduction, float& meter, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        follow (reduction, gains[i], redAttack, redRelease);
        meter = reduction > meter ? reduction : meter; // never NaN: std::fmax without the library call
        gains[i] = reduction;
    }
}

void BandCompressor::exponents (int n) noexcept
{
    for (int i = 0; i < n; ++i)
        gains[i] = -gains[i] / 20.0f;
}

void BandCompressor::applyGains (float* const* channel, int numChannels, int first, int n) noexcept
{
    // By default the last channel of a frame uses the reduction that frame moved to, the others the one before.
    const int firstOnNew = values.afterFrame ? numChannels : numChannels - 1;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = channel[ch] + first;
        const float* band = bands[ch];
        if (ch >= firstOnNew)
        {
            for (int i = 0; i < n; ++i)
                x[i] = x[i] + band[i] * (gains[i] - 1.0f);
        }
        else
        {
            x[0] = x[0] + band[0] * (gainBefore - 1.0f);
            for (int i = 1; i < n; ++i)
                x[i] = x[i] + band[i] * (gains[i - 1] - 1.0f);
        }
    }
    gainBefore = gains[n - 1];
}

void BandCompressor::processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept
{
    if (numChannels <= 0)
        return;

    numChannels = juce::jmin (numChannels, 2);
    // The band filter and the envelopes with both channels in the lanes of one vector (a mono block runs
    // channel 0 in both lanes).
    const float* x0 = channel[0];
    const float* x1 = numChannels > 1 ? channel[1] : channel[0];
    lanes::SvfPair split (filter);
    if (! on)
    {
        for (int i = start; i < start + numFrames; ++i)
            split.process (lanes::pair (x0[i], x1[i]));
        split.store (filter, numChannels);
        return;
    }

    const int last = numChannels - 1;
    auto env = lanes::pair (envelope[0], envelope[1]);
    const auto attack = lanes::splat (envAttack), release = lanes::splat (envRelease);
    // The followers in locals: stores into the arrays could otherwise alias them.
    float reduction = reductionDb, meter = meterDb;

    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        for (int i = 0; i < n; ++i)
        {
            const auto band = split.process (lanes::pair (x0[first + i], x1[first + i]));
            lanes::follow (env, lanes::abs (band), attack, release);
            bands[0][i] = band[0];
            bands[1][i] = band[1];
            // Envelopes are never NaN, so comparisons give what std::fmax would; 1e-9 is gainToDb's floor.
            const float linked = env[last] > env[0] ? env[last] : env[0];
            gains[i] = linked > 1.0e-9f ? linked : 1.0e-9f;
        }

        vmath::log10 (gains, gains, n);
        targets (n);
        followTargets (reduction, meter, n);
        exponents (n);
        vmath::exp10 (gains, gains, n);
        applyGains (channel, numChannels, first, n);
    }

    split.store (filter, numChannels);
    envelope[0] = env[0];
    if (numChannels > 1)
        envelope[1] = env[1];
    reductionDb = reduction;
    meterDb = meter;
}

void BandCompressor::processSeries (BandCompressor& a, BandCompressor& b, float* const* channel, int numChannels,
                                    int start, int numFrames) noexcept
{
    if (numChannels <= 0)
        return;
    if (! a.on || ! b.on)
    {
        a.processBlock (channel, numChannels, start, numFrames);
        b.processBlock (channel, numChannels, start, numFrames);
        return;
    }

    // a's channels in lanes 0-1, b's in lanes 2-3, b one sub-block behind a: the band filters, the envelopes and
    // the reductions' followers of both run side by side, each in its own order.
    numChannels = juce::jmin (numChannels, 2);
    const float* x0 = channel[0];
    const float* x1 = numChannels > 1 ? channel[1] : channel[0];
    const int last = numChannels - 1;
    lanes::SvfQuad quad (a.filter, b.filter, a.filter, b.filter);
    auto env = lanes::Pair { a.envelope[0], a.envelope[1], b.envelope[0], b.envelope[1] };
    const lanes::Pair attack { a.envAttack, a.envAttack, b.envAttack, b.envAttack };
    const lanes::Pair release { a.envRelease, a.envRelease, b.envRelease, b.envRelease };
    float reductionA = a.reductionDb, meterA = a.meterDb, reductionB = b.reductionDb, meterB = b.meterDb;

    const int end = start + numFrames;
    for (int aFirst = start, bFirst = start - subBlock; bFirst < end; aFirst += subBlock, bFirst += subBlock)
    {
        const int aN = aFirst < end ? juce::jmin (subBlock, end - aFirst) : 0;
        const int bN = bFirst >= start ? juce::jmin (subBlock, end - bFirst) : 0;

        // Step t takes frame t of a's sub-block and of b's into the filters and frame t - lag into the envelopes,
        // from what the filters gave lag steps earlier, so that the envelopes' recursion need not wait for the
        // filters' of the same step. Checked steps hold the states of a side that has no frame there.
        constexpr int lag = 3;
        lanes::Pair given[lag] {}; // the filters' last lag outputs, the oldest first
        auto step = [&] (int t, auto edge) __attribute__ ((always_inline)) {
            constexpr bool checked = decltype (edge)::value;
            const int i = t - lag;
            const bool aIn = ! checked || t < aN, bIn = ! checked || t < bN;
            const bool aOn = ! checked || (i >= 0 && i < aN), bOn = ! checked || (i >= 0 && i < bN);
            const lanes::Pair in { aIn ? x0[aFirst + t] : 0.0f, aIn ? x1[aFirst + t] : 0.0f,
                                   bIn ? x0[bFirst + t] : 0.0f, bIn ? x1[bFirst + t] : 0.0f };
            const auto states = quad.states();
            const auto band = given[0];
            given[0] = given[1];
            given[1] = given[2];
            given[2] = quad.process (0, in);
            const auto envBefore = env;
            lanes::follow (env, lanes::abs (band), attack, release);
            if (checked)
            {
                quad.keep (states, { lanes::filterMask (aIn, bIn), lanes::filterMask (true, true) });
                env = lanes::select (lanes::filterMask (aOn, bOn), env, envBefore);
            }
            if (aOn)
            {
                a.bands[0][i] = band[0];
                a.bands[1][i] = band[1];
                const float linked = env[last] > env[0] ? env[last] : env[0];
                a.gains[i] = linked > 1.0e-9f ? linked : 1.0e-9f;
            }
            if (bOn)
            {
                b.bands[0][i] = band[2];
                b.bands[1][i] = band[3];
                const float linked = env[2 + last] > env[2] ? env[2 + last] : env[2];
                b.gains[i] = linked > 1.0e-9f ? linked : 1.0e-9f;
            }
        };

        const bool full = aN == subBlock && bN == subBlock;
        const int fullFrom = juce::jmin (lag, juce::jmin (aN, bN)), fullTo = juce::jmax (fullFrom, juce::jmin (aN, bN));
        for (int t = 0; t < fullFrom; ++t)
            step (t, std::true_type {});
        for (int t = fullFrom; t < fullTo; ++t)
            step (t, std::false_type {});
        for (int t = fullTo, steps = juce::jmax (aN, bN) + lag; t < steps; ++t)
            step (t, std::true_type {});

        vmath::log10 (a.gains, a.gains, aN);
        vmath::log10 (b.gains, b.gains, bN);
        a.targets (aN);
        b.targets (bN);
        if (full)
        {
            for (int i = 0; i < subBlock; ++i)
            {
                follow (reductionA, a.gains[i], a.redAttack, a.redRelease);
                meterA = reductionA > meterA ? reductionA : meterA;
                a.gains[i] = reductionA;
                follow (reductionB, b.gains[i], b.redAttack, b.redRelease);
                meterB = reductionB > meterB ? reductionB : meterB;
                b.gains[i] = reductionB;
            }
        }
        else
        {
            a.followTargets (reductionA, meterA, aN);
            b.followTargets (reductionB, meterB, bN);
        }
        a.exponents (aN);
        b.exponents (bN);
        vmath::exp10 (a.gains, a.gains, aN);
        vmath::exp10 (b.gains, b.gains, bN);
        if (aN > 0)
            a.applyGains (channel, numChannels, aFirst, aN);
        if (bN > 0)
            b.applyGains (channel, numChannels, bFirst, bN);
    }

    Svf* filters[2] = { &a.filter, &b.filter };
    quad.store (filters, 2, numChannels);
    a.envelope[0] = env[0];
    b.envelope[0] = env[2];
    if (numChannels > 1)
    {
        a.envelope[1] = env[1];
        b.envelope[1] = env[3];
    }
    a.reductionDb = reductionA;
    a.meterDb = meterA;
    b.reductionDb = reductionB;
    b.meterDb = meterB;
}

void BandCompressor::endBlock() noexcept
{
    if (! on)
    {
        reductionDb = 0.0f;
        gainBefore = 1.0f;
    }
}

void Enhancer::reset() noexcept
{
    envelope[0] = envelope[1] = 0.0f;
}

void Enhancer::beginBlock (double rate) noexcept
{
    envAttack = onePoleCoef (rate, values.envelopeAttack);
    envRelease = onePoleCoef (rate, values.envelopeRelease);
}

void Enhancer::processBlock (float* const* channel, int numChannels, int start, int numFrames, float amount) noexcept
{
    numChannels = juce::jmin (numChannels, 2);
    if (numChannels <= 0 || numFrames <= 0)
        return;

    // Both channels in the lanes of one vector (a mono block runs channel 0 in both). Every state is per channel.
    float* x0 = channel[0] + start;
    float* x1 = (numChannels > 1 ? channel[1] : channel[0]) + start;
    if (! isOn (amount))
    {
        lanes::SvfPair src (source);
        for (int i = 0; i < numFrames; ++i)
            src.process (lanes::pair (x0[i], x1[i]));
        src.store (source, numChannels);
        return;
    }

    if (numFrames <= shortCall)
    {
        processShort (x0, x1, numChannels, numFrames, amount);
        return;
    }

    // Frame by frame: the source filter, the envelope, the high-pass and the low-pass; between the envelope and
    // the high-pass the ratio, its tanh and the overtones a sub-block at a time. Step t takes frame t into the
    // source filter, frame t - lag into the envelope, frame t - delay into the high-pass and t - delay - lag
    // into the low-pass: the source and the high-pass in the two halves of one vector, the low-pass in a second,
    // each taking what the one before it gave lag steps earlier, so the four recursions advance side by side.

    constexpr int lag = 3, delay = span + lag;
    lanes::SvfQuad quad (source, highPass, lowPass, lowPass);
    auto env = lanes::pair (envelope[0], envelope[1]);
    const auto attack = lanes::splat (envAttack), release = lanes::splat (envRelease);
    const auto gain = lanes::splat (values.outputGain * amount);
    lanes::Pair given[lag] {}; // what the source and the high-pass gave in the last lag steps, the oldest first

    // Frame u's two channels in the arrays (a ring of ringFrames; u may be negative).
    auto at = [] (int u) { return 2 * (u & (ringFrames - 1)); };

    auto step = [&] (int t, auto edge) __attribute__ ((always_inline)) {
        constexpr bool checked = decltype (edge)::value;
        const int u = t - lag, v = t - delay, w = v - lag;
        const bool sourceOn = ! checked || t < numFrames;
        const bool envelopeOn = ! checked || (u >= 0 && u < numFrames);
        const bool highOn = ! checked || (v >= 0 && v < numFrames);
        const bool lowOn = ! checked || (w >= 0 && w < numFrames);
        const auto in = lanes::pair (sourceOn ? x0[t] : 0.0f, sourceOn ? x1[t] : 0.0f);
        const auto states = quad.states();
        const auto envBefore = env;
        const auto old = given[0];
        given[0] = given[1];
        given[1] = given[2];
        given[2] = quad.process (0, lanes::join (in, lanes::load2 (overtones + at (v))));
        const auto y = gain * quad.process (1, lanes::straddle (old, old));
        lanes::follow (env, lanes::abs (old), attack, release);
        if (checked)
        {
            quad.keep (states, { lanes::filterMask (sourceOn, highOn), lanes::filterMask (lowOn, lowOn) });
            env = lanes::select (lanes::filterMask (envelopeOn, envelopeOn), env, envBefore);
        }
        if (envelopeOn)
        {
            lanes::store2 (ratios + at (u), old);
            lanes::store2 (envelopes + at (u), env);
        }
        if (lowOn)
        {
            const float left = x0[w], right = x1[w];
            x1[w] = right + y[1];
            x0[w] = left + y[0];
        }
    };
    auto run = [&] (int from, int to) {
        // Steps where every stage has a frame need no checks.
        const int fullFrom = juce::jlimit (from, to, delay + lag), fullTo = juce::jlimit (fullFrom, to, numFrames);
        for (int t = from; t < fullFrom; ++t)
            step (t, std::true_type {});
        for (int t = fullFrom; t < fullTo; ++t)
            step (t, std::false_type {});
        for (int t = fullTo; t < to; ++t)
            step (t, std::true_type {});
    };

    const int steps = numFrames + delay + lag;
    for (int t = 0; t < steps;)
    {
        // Up to the step where the envelope finishes a sub-block, which then goes through the array steps.
        const int first = juce::jmax (0, t - lag) / span * span;
        const int last = juce::jmin (first + span, numFrames);
        const int end = t - lag < numFrames ? last + lag : steps;
        run (t, end);
        t = end;
        if (end - lag == last)
            shape (first, last - first);
    }

    Svf* filters[3] = { &source, &highPass, &lowPass };
    quad.store (filters, 3, numChannels);
    envelope[0] = env[0];
    if (numChannels > 1)
        envelope[1] = env[1];
}

void Enhancer::processShort (float* x0, float* x1, int numChannels, int numFrames, float amount) noexcept
{
    // The steps one after another, a frame at a time in each: the source filter and the envelope, then the ratio,
    // its tanh and the overtones, then the high-pass and the low-pass.
    lanes::SvfPair src (source), hp (highPass), lp (lowPass);
    auto env = lanes::pair (envelope[0], envelope[1]);
    const auto attack = lanes::splat (envAttack), release = lanes::splat (envRelease);
    const auto gain = lanes::splat (values.outputGain * amount);
    for (int i = 0; i < numFrames; ++i)
    {
        const auto r = src.process (lanes::pair (x0[i], x1[i]));
        lanes::follow (env, lanes::abs (r), attack, release);
        lanes::store2 (ratios + 2 * i, r);
        lanes::store2 (envelopes + 2 * i, env);
    }
    shape (0, numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        const auto y = gain * lp.process (hp.process (lanes::load2 (overtones + 2 * i)));
        const float left = x0[i], right = x1[i];
        x1[i] = right + y[1];
        x0[i] = left + y[0];
    }

    src.store (source, numChannels);
    hp.store (highPass, numChannels);
    lp.store (lowPass, numChannels);
    envelope[0] = env[0];
    if (numChannels > 1)
        envelope[1] = env[1];
}

void Enhancer::shape (int first, int n) noexcept
{
    // Frames first .. first + n of the ring: the band over its envelope, its tanh, the overtones. A frame is two
    // lanes, so four lanes take two frames.
    const auto normaliser = lanes::splat (values.normaliser), offset = lanes::splat (values.offset);
    const auto drive = lanes::splat (values.drive), rectified = lanes::splat (values.rectified);
    const int from = 2 * (first & (ringFrames - 1)), to = from + 2 * n;
    int k = from;
    for (; k + 4 <= to; k += 4)
    {
        const auto ratio = lanes::load4 (ratios + k) / (normaliser * lanes::load4 (envelopes + k) + offset);
        lanes::store4 (ratios + k, ratio);
        lanes::store4 (overtones + k, drive * ratio);
    }
    if (k < to)
    {
        const auto ratio = lanes::load2 (ratios + k) / (normaliser * lanes::load2 (envelopes + k) + offset);
        lanes::store2 (ratios + k, ratio);
        lanes::store2 (overtones + k, drive * ratio);
    }

    vmath::tanh (overtones + from, overtones + from, to - from);

    for (k = from; k + 4 <= to; k += 4)
        lanes::store4 (overtones + k, lanes::load4 (envelopes + k)
                                          * (lanes::load4 (overtones + k) + rectified * lanes::abs (lanes::load4 (ratios + k))));
    if (k < to)
        lanes::store2 (overtones + k, lanes::load2 (envelopes + k)
                                          * (lanes::load2 (overtones + k) + rectified * lanes::abs (lanes::load2 (ratios + k))));
}

void DeEsser::prepare (double rate) noexcept
{
    splitFilter.prepare (rate);
    const float f = splitFilter.limitHz (values.splitHz);
    if (values.split == Split::bandPass)
        splitFilter.setBandPass (f, values.splitK);
    else
        splitFilter.setHighPass (f, values.splitK);
    reset();
}

void DeEsser::reset() noexcept
{
    bandEnvelope[0] = bandEnvelope[1] = 0.0f;
    fullEnvelope[0] = fullEnvelope[1] = 0.0f;
    reductionDb = 0.0f;
    bandGain = 0.0f;
}

void DeEsser::beginBlock (double rate, float amount) noexcept
{
    attack = onePoleCoef (rate, values.attackTime);
    release = onePoleCoef (rate, values.releaseTime);
    sensitivity = values.baseSensitivity + values.sensitivityPerAmount * amount;
    ceilingDb = values.maxReductionPerAmount * amount;
    on = isOn (amount);
    meterDb = 0.0f;
}

float DeEsser::processSample (float x, int ch) noexcept
{
    const float band = splitFilter.processSample (x, ch);
    if (! on)
        return x;

    follow (bandEnvelope[ch], std::abs (band), attack, release);
    follow (fullEnvelope[ch], std::abs (x), attack, release);
    return x + band * bandGain;
}

void DeEsser::updateReduction (int numChannels) noexcept
{
    if (! on)
    {
        reductionDb = 0.0f;
        bandGain = 0.0f;
        return;
    }

    const int last = numChannels - 1;
    const float fullDb = gainToDb (std::fmax (fullEnvelope[0], fullEnvelope[last]));
    const float bandDb = gainToDb (std::fmax (bandEnvelope[0], bandEnvelope[last]));

    // In silence both envelopes sit on the floor and their difference alone would ask for the full ceiling.
    float target = 0.0f;
    if (fullDb >= values.silenceFloorDb)
        target = juce::jlimit (0.0f, ceilingDb, (bandDb - fullDb + values.offsetDb) * sensitivity);

    follow (reductionDb, target, attack, release);
    meterDb = std::fmax (meterDb, reductionDb);
    bandGain = std::pow (10.0f, -reductionDb / 20.0f) - 1.0f;
}

void DeEsser::processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept
{
    numChannels = juce::jmin (numChannels, 2);
    if (numChannels <= 0)
        return;

    float* x0 = channel[0] + start;
    float* x1 = (numChannels > 1 ? channel[1] : channel[0]) + start;
    lanes::SvfPair split (splitFilter);
    if (! on)
    {
        for (int i = 0; i < numFrames; ++i)
            split.process (lanes::pair (x0[i], x1[i]));
        split.store (splitFilter, numChannels);
        reductionDb = 0.0f;
        bandGain = 0.0f;
        return;
    }

    const int last = numChannels - 1;
    auto bandEnv = lanes::pair (bandEnvelope[0], bandEnvelope[1]);
    auto fullEnv = lanes::pair (fullEnvelope[0], fullEnvelope[1]);
    const auto a = lanes::splat (attack), r = lanes::splat (release);
    // Envelopes are never NaN, so plain comparisons give what std::fmax would.
    auto larger = [] (float p, float q) { return q > p ? q : p; };

    for (int first = 0; first < numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, numFrames - first);
        for (int i = 0; i < n; ++i)
        {
            const auto x = lanes::pair (x0[first + i], x1[first + i]);
            const auto band = split.process (x);
            lanes::follow (bandEnv, lanes::abs (band), a, r);
            lanes::follow (fullEnv, lanes::abs (x), a, r);
            bands[0][i] = band[0];
            bands[1][i] = band[1];
            fullLevels[i] = larger (larger (fullEnv[0], fullEnv[last]), 1.0e-9f); // gainToDb's floor
            bandLevels[i] = larger (larger (bandEnv[0], bandEnv[last]), 1.0e-9f);
        }

        vmath::log10 (fullLevels, fullLevels, n);
        vmath::log10 (bandLevels, bandLevels, n);
        for (int i = 0; i < n; ++i)
        {
            const float fullDb = 20.0f * fullLevels[i];
            const float bandDb = 20.0f * bandLevels[i];
            float target = 0.0f;
            if (fullDb >= values.silenceFloorDb)
                target = juce::jlimit (0.0f, ceilingDb, (bandDb - fullDb + values.offsetDb) * sensitivity);
            follow (reductionDb, target, attack, release);
            meterDb = larger (meterDb, reductionDb);
            bandLevels[i] = -reductionDb / 20.0f;
        }

        vmath::exp10 (bandLevels, bandLevels, n);
        // Each frame is reduced by the reduction the frame before it moved to.
        for (int i = 0; i < n; ++i)
        {
            const float g = i > 0 ? bandLevels[i - 1] - 1.0f : bandGain;
            const float left = x0[first + i], right = x1[first + i];
            x1[first + i] = right + bands[1][i] * g;
            x0[first + i] = left + bands[0][i] * g;
        }
        bandGain = bandLevels[n - 1] - 1.0f;
    }

    split.store (splitFilter, numChannels);
    bandEnvelope[0] = bandEnv[0];
    fullEnvelope[0] = fullEnv[0];
    if (numChannels > 1)
    {
        bandEnvelope[1] = bandEnv[1];
        fullEnvelope[1] = fullEnv[1];
    }
}

void AutoMakeup::reset() noexcept
{
    inPower = outPower = 0.0f;
    makeup = 1.0f;
}

void AutoMakeup::beginBlock (double rate) noexcept
{
    powerCoef = onePoleCoef (rate, values.powerTime);
    makeupCoef = onePoleCoef (rate, values.makeupTime);
}

float AutoMakeup::process (float power, float gain) noexcept
{
    followPowers (power, gain, inPower, outPower);
    if (inPower > values.powerFloor)
        followTarget (makeup, inPower, juce::jlimit (1.0f, values.cap, std::sqrt (inPower / (outPower + 1.0e-12f))));
    return makeup;
}

void AutoMakeup::targets (const float* in, float* out, int n) const noexcept
{
    // process's target, four frames at a time: jlimit's comparisons, the correctly rounded square root.
    const auto one = lanes::splat (1.0f), cap = lanes::splat (values.cap), tiny = lanes::splat (1.0e-12f);
    for (int i = 0; i < n; i += 4)
        lanes::store4 (out + i, lanes::limit (one, cap, lanes::sqrt (lanes::load4 (in + i) / (lanes::load4 (out + i) + tiny))));
}

void BusCompressor::reset() noexcept
{
    detectorDb = -120.0f;
    reductionDb = 0.0f;
    autoMakeup.reset();
}

float SoftKneeCore::reduceExponent (float& reductionDb, float levelDb) noexcept
{
    follow (reductionDb, softKneeReductionDb (levelDb - threshold, slope, kneeDb), redAttack, redRelease);
    meterDb = reductionDb > meterDb ? reductionDb : meterDb; // never NaN: std::fmax without the library call
    return -reductionDb / 20.0f;
}

void SoftKneeCore::kneeTargets (float* over, int n) const noexcept
{
    // softKneeReductionDb's arithmetic, four frames at a time, with all three outcomes formed and one chosen.
    const auto t = lanes::splat (threshold), s = lanes::splat (slope), zero = lanes::splat (0.0f);
    const auto halfKnee = lanes::splat (kneeDb * 0.5f), twoKnees = lanes::splat (2.0f * kneeDb);
    const auto lowerEdge = zero - halfKnee;
    for (int i = 0; i < n; i += 4)
    {
        const auto o = lanes::load4 (over + i) - t;
        const auto inside = s * (o + halfKnee) * (o + halfKnee) / twoKnees;
        lanes::store4 (over + i, lanes::select (o > halfKnee, s * o, lanes::select (o > lowerEdge, inside, zero)));
    }
}

float SoftKneeCore::reduce (float& reductionDb, float levelDb) noexcept
{
    return std::pow (10.0f, reduceExponent (reductionDb, levelDb));
}

void BusCompressor::beginBlock (double rate, float amount) noexcept
{
    detAttack = onePoleCoef (rate, values.detectorAttack);
    detRelease = onePoleCoef (rate, values.detectorRelease);
    autoMakeup.beginBlock (rate);
    beginKnee (values, rate, amount);
}

void BusCompressor::processFrame (float* frame, int numChannels) noexcept
{
    float* channel[2] = { frame, frame + 1 };
    processBlock (channel, numChannels, 0, 1);
}

void BusCompressor::processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept
{
    if (! on)
    {
        reset();
        return;
    }

    if (numFrames <= shortCall)
    {
        processShort (channel, numChannels, start, numFrames);
        return;
    }

    // The detector, the reduction, the make-up's power averages and the make-up are followers in series, with
    // array steps between them (the level's log10, the knee, the gain's exp10, the make-up's target). Pass p takes
    // sub-block p into the detector while sub-blocks p - 1, p - 2 and p - 3 each move on to the next follower,
    // so the four recursions run side by side in one loop; every frame goes through the steps in their order.
    // A call too short for four sub-blocks of the longest length takes shorter ones (a multiple of 4 frames, for
    // the steps four frames at a time), so that its followers still overlap.
    const int sub = numFrames >= depth * subBlock ? subBlock
                                                  : juce::jlimit (16, subBlock, (numFrames + 4 * depth - 1) / (4 * depth) * 4);
    const int numBlocks = (numFrames + sub - 1) / sub;
    float det = detectorDb, red = reductionDb, meter = meterDb;
    float inP = autoMakeup.inPower, outP = autoMakeup.outPower, m = autoMakeup.makeup;
    const float da = detAttack, dr = detRelease, ra = redAttack, rr = redRelease;

    for (int pass = 0; pass < numBlocks + depth - 1; ++pass)
    {
        // Follower s takes sub-block pass - s: len[s] frames from first[s] of the call (none at the ends).
        int len[depth], first[depth];
        Frames* f[depth];
        for (int s = 0; s < depth; ++s)
        {
            const int b = pass - s;
            const bool has = b >= 0 && b < numBlocks;
            first[s] = start + (has ? b : 0) * sub;
            len[s] = has ? juce::jmin (sub, start + numFrames - first[s]) : 0;
            f[s] = &frames[(has ? b : 0) % depth];
        }

        if (len[0] > 0)
        {
            // Channel by channel so that the frames vectorise; each frame takes its channels in order. The peak
            // starts at 0 and is never NaN, so comparisons give what std::fmax would.
            float* level = f[0]->levels;
            float* power = f[0]->powers;
            const int n = len[0];
            for (int i = 0; i < n; ++i)
                level[i] = power[i] = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float* x = channel[ch] + first[0];
                for (int i = 0; i < n; ++i)
                {
                    const float a = std::abs (x[i]);
                    level[i] = a > level[i] ? a : level[i];
                    power[i] += x[i] * x[i];
                }
            }
            for (int i = 0; i < n; ++i)
                level[i] = level[i] > 1.0e-9f ? level[i] : 1.0e-9f; // gainToDb's floor
            vmath::log10 (level, level, n);
            for (int i = 0; i < n; ++i)
                level[i] = 20.0f * level[i];
        }

        float* const detected = f[0]->levels;
        float* const reduced = f[1]->levels;
        const float* const gain = f[2]->levels;
        const float* const power = f[2]->powers;
        float* const averageIn = f[2]->in;
        float* const averageOut = f[2]->out;
        float* const madeUp = f[3]->levels;
        const float* const targetIn = f[3]->in;
        const float* const target = f[3]->out;
        auto frame = [&] (int i, auto edge) __attribute__ ((always_inline)) {
            constexpr bool checked = decltype (edge)::value;
            if (! checked || i < len[0])
            {
                follow (det, detected[i], da, dr);
                detected[i] = det;
            }
            if (! checked || i < len[1])
            {
                follow (red, reduced[i], ra, rr);
                meter = red > meter ? red : meter; // never NaN: std::fmax without the library call
                reduced[i] = red;
            }
            if (! checked || i < len[2])
            {
                autoMakeup.followPowers (power[i], gain[i], inP, outP);
                averageIn[i] = inP;
                averageOut[i] = outP;
            }
            if (! checked || i < len[3])
            {
                autoMakeup.followTarget (m, targetIn[i], target[i]);
                madeUp[i] = madeUp[i] * m;
            }
        };

        if (len[0] == sub && len[1] == sub && len[2] == sub && len[3] == sub)
            for (int i = 0; i < sub; ++i)
                frame (i, std::false_type {});
        else
            for (int i = 0, n = juce::jmax (juce::jmax (len[0], len[1]), juce::jmax (len[2], len[3])); i < n; ++i)
                frame (i, std::true_type {});

        if (len[0] > 0)
            kneeTargets (detected, len[0]);
        if (len[1] > 0)
        {
            for (int i = 0; i < len[1]; ++i)
                reduced[i] = -reduced[i] / 20.0f;
            vmath::exp10 (reduced, reduced, len[1]);
        }
        if (len[2] > 0)
            autoMakeup.targets (averageIn, averageOut, len[2]);
        for (int ch = 0; ch < numChannels && len[3] > 0; ++ch)
        {
            float* x = channel[ch] + first[3];
            for (int i = 0; i < len[3]; ++i)
                x[i] *= madeUp[i];
        }
    }

    detectorDb = det;
    reductionDb = red;
    meterDb = meter;
    autoMakeup.inPower = inP;
    autoMakeup.outPower = outP;
    autoMakeup.makeup = m;
}

void BusCompressor::processShort (float* const* channel, int numChannels, int start, int numFrames) noexcept
{
    // The detector's levels, their log10, the detector and the reduction frame by frame, the gains' exp10, the
    // make-up frame by frame.
    float* level = frames[0].levels;
    float* power = frames[0].powers;
    for (int i = 0; i < numFrames; ++i)
    {
        // The peak starts at 0 and is never NaN, so comparisons give what std::fmax would.
        float peak = 0.0f, sumOfSquares = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = channel[ch][start + i];
            const float m = std::abs (x);
            peak = m > peak ? m : peak;
            sumOfSquares += x * x;
        }
        level[i] = peak > 1.0e-9f ? peak : 1.0e-9f; // gainToDb's floor
        power[i] = sumOfSquares;
    }

    vmath::log10 (level, level, numFrames);
    // The followers in locals: stores into the arrays could otherwise alias them.
    float det = detectorDb, red = reductionDb, meter = meterDb;
    for (int i = 0; i < numFrames; ++i)
    {
        follow (det, 20.0f * level[i], detAttack, detRelease);
        follow (red, softKneeReductionDb (det - threshold, slope, kneeDb), redAttack, redRelease);
        meter = red > meter ? red : meter; // never NaN: std::fmax without the library call
        level[i] = -red / 20.0f;
    }
    detectorDb = det;
    reductionDb = red;
    meterDb = meter;

    vmath::exp10 (level, level, numFrames);
    // The make-up's followers in a local copy: stores through the channel pointers could alias them.
    auto makeup = autoMakeup;
    for (int i = 0; i < numFrames; ++i)
    {
        const float g = level[i];
        const float gm = g * makeup.process (power[i], g);
        for (int ch = 0; ch < numChannels; ++ch)
            channel[ch][start + i] *= gm;
    }
    autoMakeup = makeup;
}

void Leveller::reset() noexcept
{
    reductionDb = meanSquare = 0.0f;
    autoMakeup.reset();
}

void Leveller::beginBlock (double rate, float amount) noexcept
{
    averagingCoef = onePoleCoef (rate, values.averagingTime);
    autoMakeup.beginBlock (rate);
    beginKnee (values, rate, amount);
}

void Leveller::processBlock (float* const* channel, int numChannels, int start, int numFrames, float* powers) noexcept
{
    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        float* power = powers + (first - start);
        for (int i = 0; i < n; ++i)
        {
            float p = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
                p += channel[ch][first + i] * channel[ch][first + i];
            power[i] = p / (float) numChannels;
        }

        if (! on)
        {
            reset();
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            meanSquare = power[i] + averagingCoef * (meanSquare - power[i]);
            levels[i] = meanSquare + 1.0e-12f;
        }

        vmath::log10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
            levels[i] = reduceExponent (reductionDb, 10.0f * levels[i]);

        vmath::exp10 (levels, levels, n);
        // The make-up's followers in a local copy: stores through the channel pointers could alias them.
        auto makeup = autoMakeup;
        for (int i = 0; i < n; ++i)
        {
            const float g = levels[i];
            const float total = g * makeup.process (power[i], g);
            for (int ch = 0; ch < numChannels; ++ch)
                channel[ch][first + i] *= total;
            power[i] = power[i] * total * total;
        }
        autoMakeup = makeup;
    }
}

const ParallelCompressor::Mode& ParallelCompressor::Values::mode (int index) const noexcept
{
    return modes[index == 1 || index == 2 ? index : 0];
}

void ParallelCompressor::reset() noexcept
{
    detectorDb = -120.0f;
    reductionDb = 0.0f;
    autoMakeup.reset();
    blendPower = 0.0f;
    trim = 1.0f;
}

void ParallelCompressor::beginBlock (double rate, int modeIndex, bool active) noexcept
{
    const auto& m = values.mode (modeIndex);
    detAttack = onePoleCoef (rate, values.detectorAttack);
    detRelease = onePoleCoef (rate, values.detectorRelease);
    redAttack = onePoleCoef (rate, m.attack);
    redRelease = onePoleCoef (rate, m.release);
    autoMakeup.beginBlock (rate);
    blendCoef = onePoleCoef (rate, values.blendTime);
    trimCoef = onePoleCoef (rate, values.trimTime);
    threshold = m.thresholdDb;
    slope = 1.0f - 1.0f / m.ratio;
    on = active;
    meterDb = 0.0f;
}

void ParallelCompressor::processBlock (float* const* channel, int numChannels, int start, int numFrames,
                                       const float* powers, float amount) noexcept
{
    if (! on)
    {
        reset();
        return;
    }

    const bool metering = isOn (amount);
    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        const float* power = powers + (first - start);
        for (int i = 0; i < n; ++i)
        {
            const float level = std::sqrt (power[i]); // a power is never NaN, so this is std::fmax's result
            levels[i] = level > 1.0e-9f ? level : 1.0e-9f; // gainToDb's floor
        }

        vmath::log10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
        {
            follow (detectorDb, 20.0f * levels[i], detAttack, detRelease);
            const float over = detectorDb - threshold;
            const float target = over > 0.0f ? slope * over : 0.0f;
            follow (reductionDb, target, redAttack, redRelease);
            if (metering)
                meterDb = reductionDb > meterDb ? reductionDb : meterDb; // never NaN: std::fmax without the call
            levels[i] = -reductionDb / 20.0f;
        }

        vmath::exp10 (levels, levels, n);
        // The followers in locals: stores through the channel pointers could alias them.
        auto makeup = autoMakeup;
        float bp = blendPower, tr = trim;
        for (int i = 0; i < n; ++i)
        {
            const float g = levels[i];
            const float blend = 1.0f + amount * g * makeup.process (power[i], g);

            const float blended = power[i] * blend * blend;
            bp = blended + blendCoef * (bp - blended);
            if (makeup.inPower > makeup.values.powerFloor)
            {
                const float trimTarget = juce::jlimit (values.trimMin, values.trimMax,
                                                       std::sqrt (makeup.inPower / (bp + 1.0e-12f)));
                tr = trimTarget + trimCoef * (tr - trimTarget);
            }

            for (int ch = 0; ch < numChannels; ++ch)
                channel[ch][first + i] *= blend * tr;
        }
        autoMakeup = makeup;
        blendPower = bp;
        trim = tr;
    }
}
}
