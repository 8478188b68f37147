#include "ToneStage.h"
#include "dsp/VectorMath.h"

namespace kelvo
{
namespace
{
// Envelope times of the Tail, the Tame and the make-up.
constexpr double tailAttackTime = 0.0005, tailFastRelease = 0.025;
constexpr double tameAttack = 0.0003, tameRelease = 0.06;
const kbass::AutoMakeup::Values makeupValues { 0.4, 0.3, 40.0f, 1.0e-7f };

// Below this the slow envelope counts as silent and the Tail leaves the band alone.
constexpr float tailSilence = 1.0e-6f;
}

kbass::BusCompressor::Values ToneStage::compressorValues (bool slam, const DrumTiming& timing) noexcept
{
    // threshold = at zero + per amount x comp; ratio likewise; slope = 1 - 1 / ratio.
    if (slam)
        return { 0.0001, 0.03, -6.0f, -34.0f, 20.0f, 0.0f, 3.0f, 0.0003, 0.045, makeupValues };
    return { 0.0001, 0.06, 0.0f, -30.0f, 2.0f, 4.0f, 6.0f, timing.compAttack, timing.compRelease, makeupValues };
}

void ToneStage::prepare (double rate, int outputChannels) noexcept
{
    sampleRate = rate;
    numChannels = juce::jlimit (1, 2, outputChannels);
    for (auto* f : { &hp1, &hp2, &lp1, &lp2, &midEq, &tailSplit, &tameSplit })
        f->prepare (rate);
    for (auto* s : { &lowCutHz, &highCutHz, &midFreqHz, &tightFreqHz, &smoothFreqHz })
        kbass::resetSmoother (*s, rate);
    for (auto* s : { &midGainDb, &tightAmount, &smoothAmount })
        kbass::resetSmoother (*s, rate);
    firstBlock = true;

    for (auto* e : { fastEnvelope, slowEnvelope, tameEnvelope })
        e[0] = e[1] = 0.0f;
    bus.reset();
}

template <bool lowCut, bool highCut, bool bell>
void ToneStage::filterSeries (const Series& r) noexcept
{
    // Both channels in the lanes of each vector (a mono block runs channel 0 in both), each pair of the
    // series' filters in one vector a sample apart (low cut, high cut, bell with the tail split); every state
    // is per channel and every filter sees its samples in order, so no sample changes. Step t feeds sample t
    // in; the pairs before the output hold it back by mainLag samples, the band by bandLag. The Tail's
    // followers run beside the filters.
    using kbass::lanes::Pair;
    constexpr int mainLag = (lowCut ? 1 : 0) + (highCut ? 1 : 0);
    constexpr int bandLag = mainLag + (bell ? 1 : 0);
    const int len = r.len;
    float* const x0 = r.x[0];
    float* const x1 = r.x[1];
    // Every state of the run.
    struct Pipe
    {
        SkewedPair lowCuts, highCuts, bellAndSplit;
        SvfPair split;
        Pair fast, slow;
    };
    Pipe pipe { { hp1, hp2 },
                { lp1, lp2 },
                { midEq, tailSplit },
                SvfPair (tailSplit),
                kbass::lanes::pair (fastEnvelope[0], fastEnvelope[1]),
                kbass::lanes::pair (slowEnvelope[0], slowEnvelope[1]) };
    const auto has = [len] (int sample) { return sample >= 0 && sample < len; };

    // At the ends of the run some filters have no sample: those steps are masked.
    const auto advance = [&] (Pipe& p, int t, auto maskedStep) {
        constexpr bool masked = decltype (maskedStep)::value;
        Pair v = masked && t >= len ? Pair {} : kbass::lanes::pair (x0[t], x1[t]);
        if (r.invert)
            v = -v;
        int sample = t; // the sample v holds
        if constexpr (lowCut)
        {
            const Pair out = p.lowCuts.template step<masked> (v, &SkewedPair::highPasses, has (sample),
                                                              has (sample - 1));
            v = Pair { out[2], out[3], 0.0f, 0.0f };
            --sample;
        }
        if constexpr (highCut)
        {
            const Pair out = p.highCuts.template step<masked> (v, &SkewedPair::lowPasses, has (sample),
                                                               has (sample - 1));
            v = Pair { out[2], out[3], 0.0f, 0.0f };
            --sample;
        }
        Pair band {};
        if constexpr (bell)
        {
            const Pair out = p.bellAndSplit.template step<masked> (v, &SkewedPair::bellThenLowPass,
                                                                   has (sample), has (sample - 1));
            v = out;
            band = Pair { out[2], out[3], 0.0f, 0.0f };
        }
        else if (! masked || has (sample))
        {
            band = p.split.lowPass (v);
        }
        if (! masked || has (sample))
        {
            x1[sample] = v[1];
            x0[sample] = v[0];
        }
        const int bandSample = t - bandLag;
        if (! masked || has (bandSample))
        {
            bands[0][r.offset + bandSample] = band[0];
            bands[1][r.offset + bandSample] = band[1];
            if (r.follow)
            {
                const auto e = kbass::lanes::abs (band);
                kbass::lanes::follow (p.fast, e, r.tailAttack, r.tailFast);
                kbass::lanes::follow (p.slow, e, r.tailAttack, r.tailSlow);
                gains[0][r.offset + bandSample] = p.fast[0];
                gains[1][r.offset + bandSample] = p.fast[1];
                envelopes[0][r.offset + bandSample] = p.slow[0];
                envelopes[1][r.offset + bandSample] = p.slow[1];
            }
        }
    };

    int t = 0;
    for (; t < std::min (bandLag, len); ++t)
        advance (pipe, t, std::true_type {});
    {
        // A copy whose address the masked steps never see, so that its states can stay in registers while
        // the stores to the sample arrays run.
        Pipe steady = pipe;
        for (; t < len; ++t)
            advance (steady, t, std::false_type {});
        pipe = steady;
    }
    for (; t < len + bandLag; ++t)
        advance (pipe, t, std::true_type {});

    if (r.follow)
        for (int ch = 0; ch < r.nc; ++ch)
        {
            fastEnvelope[ch] = pipe.fast[ch];
            slowEnvelope[ch] = pipe.slow[ch];
        }
    if (lowCut)
        pipe.lowCuts.store (hp1, hp2, r.nc);
    if (highCut)
        pipe.highCuts.store (lp1, lp2, r.nc);
    if (bell)
        pipe.bellAndSplit.store (midEq, tailSplit, r.nc);
    else
        pipe.split.store (tailSplit, r.nc);
}

void ToneStage::raiseSpan (int nc, int numSteps, bool Step::*on, float Step::*exponent) noexcept
{
    // Both channels' rows in one pass of the array math: every sub-block of the first row and the span's
    // length of the second.
    const int spanLen = steps[numSteps - 1].offset + steps[numSteps - 1].len;
    const int n = nc > 1 ? span + spanLen : spanLen;
    kbass::vmath::log10 (gains[0], gains[0], n);
    for (int j = 0; j < numSteps; ++j)
        if (steps[j].*on)
        {
            const float e = steps[j].*exponent;
            const int from = steps[j].offset, to = from + steps[j].len;
            for (int ch = 0; ch < nc; ++ch)
                for (int i = from; i < to; ++i)
                    gains[ch][i] *= e;
        }
    kbass::vmath::exp10 (gains[0], gains[0], n);
}

void ToneStage::tailSpan (float* const (&x)[2], int nc, int numSteps) noexcept
{
    // The followers ran with the filters (fast in gains, slow in envelopes); their ratio becomes the base.
    // Every quotient is formed, needed or not, so that the choices are selects the compiler may vectorize.
    const int spanLen = steps[numSteps - 1].offset + steps[numSteps - 1].len;
    for (int ch = 0; ch < nc; ++ch)
        for (int i = 0; i < spanLen; ++i)
        {
            const float ratio = juce::jlimit (0.0f, 1.0f, gains[ch][i] / envelopes[ch][i]);
            gains[ch][i] = envelopes[ch][i] <= tailSilence ? 1.0f : ratio;
        }

    raiseSpan (nc, numSteps, &Step::tailOn, &Step::tailExponent);

    for (int j = 0; j < numSteps; ++j)
    {
        if (! steps[j].tailOn)
            continue;
        const float floor = steps[j].tailFloor;
        const int from = steps[j].offset, to = from + steps[j].len;
        for (int ch = 0; ch < nc; ++ch)
        {
            float* y = x[ch];
            const float* band = bands[ch];
            const float* g = gains[ch];
            for (int i = from; i < to; ++i)
            {
                // std::fmax (gain, floor) without the library call; a NaN gain gives the floor as it does.
                const float gain = g[i] > floor ? g[i] : floor;
                y[i] = (y[i] - band[i]) + gain * band[i];
            }
        }
    }
}

void ToneStage::tameSplitSpan (float* const (&x)[2], int nc, int numSteps, float attack, float release) noexcept
{
    // Each sub-block with the split's coefficients of its own step, the states running on; where the Tame is
    // on, its followers run beside the filter.
    using kbass::lanes::Pair;
    SvfPair split (tameSplit);
    Pair env = kbass::lanes::pair (tameEnvelope[0], tameEnvelope[1]);
    const Pair attackCoef = kbass::lanes::splat (attack), releaseCoef = kbass::lanes::splat (release);
    for (int j = 0; j < numSteps; ++j)
    {
        const SvfPair coefficients (steps[j].tameSplit);
        split.a1 = coefficients.a1;
        split.a2 = coefficients.a2;
        split.a3 = coefficients.a3;
        split.k = coefficients.k;
        const bool follow = steps[j].tameOn;
        const int from = steps[j].offset, to = from + steps[j].len;
        for (int i = from; i < to; ++i)
        {
            const auto band = split.highPass (kbass::lanes::pair (x[0][i], x[1][i]));
            bands[0][i] = band[0];
            bands[1][i] = band[1];
            if (follow)
            {
                kbass::lanes::follow (env, kbass::lanes::abs (band), attackCoef, releaseCoef);
                envelopes[0][i] = env[0];
                envelopes[1][i] = env[1];
            }
        }
    }
    split.store (tameSplit, nc);
    for (int ch = 0; ch < nc; ++ch)
        tameEnvelope[ch] = env[ch];
}

void ToneStage::tameSpan (float* const (&x)[2], int nc, int numSteps) noexcept
{
    for (int j = 0; j < numSteps; ++j)
        if (steps[j].tameOn)
        {
            const float threshold = steps[j].tameThreshold;
            const int from = steps[j].offset, to = from + steps[j].len;
            for (int ch = 0; ch < nc; ++ch)
                for (int i = from; i < to; ++i)
                    gains[ch][i] = threshold / envelopes[ch][i];
        }

    raiseSpan (nc, numSteps, &Step::tameOn, &Step::tameExponent);

    for (int j = 0; j < numSteps; ++j)
    {
        if (! steps[j].tameOn)
            continue;
        const float threshold = steps[j].tameThreshold, gain = steps[j].tameGain;
        const int from = steps[j].offset, to = from + steps[j].len;
        for (int ch = 0; ch < nc; ++ch)
        {
            float* y = x[ch];
            const float* band = bands[ch];
            const float* g = gains[ch];
            const float* env = envelopes[ch];
            for (int i = from; i < to; ++i)
            {
                const float scaled = gain * g[i];
                const float total = env[i] <= threshold ? gain : scaled;
                y[i] = (y[i] - band[i]) + total * band[i];
            }
        }
    }
}

void ToneStage::updateFilters() noexcept
{
    const float lowCut = lowCutHz.getCurrentValue();
    const float highCut = highCutHz.getCurrentValue();
    const float A = std::pow (10.0f, midGainDb.getCurrentValue() / 40.0f);
    hp1.update (Svf::highPass, butterworth4a, lowCut);
    hp2.update (Svf::highPass, butterworth4b, lowCut);
    lp1.update (Svf::lowPass, butterworth4a, highCut);
    lp2.update (Svf::lowPass, butterworth4b, highCut);
    midEq.update (Svf::bell, 1.0f / (bellQ * A), midFreqHz.getCurrentValue(), A);
    tailSplit.update (Svf::lowPass, butterworth2, tightFreqHz.getCurrentValue());
    tameSplit.update (Svf::highPass, butterworth2, smoothFreqHz.getCurrentValue());
}

float ToneStage::process (const juce::dsp::AudioBlock<float>& block, const Settings& s) noexcept
{
    const bool jump = firstBlock;
    kbass::retarget (lowCutHz, s.lowCut, jump);
    kbass::retarget (highCutHz, s.highCut, jump);
    kbass::retarget (midGainDb, s.mid, jump);
    kbass::retarget (midFreqHz, s.midFreq, jump);
    kbass::retarget (tightFreqHz, s.tightFreq, jump);
    kbass::retarget (smoothFreqHz, s.smoothFreq, jump);
    kbass::retarget (tightAmount, s.tight, jump);
    kbass::retarget (smoothAmount, s.smooth, jump);
    if (jump)
    {
        firstBlock = false;
        refreshCoefficients = true;
    }

    const auto timing = timingsFor (s.drum);
    bus.values = compressorValues (s.slam > 0.5f, timing);
    bus.beginBlock (sampleRate, s.comp);

    const auto tailAttack = kbass::lanes::splat (kbass::onePoleCoef (sampleRate, tailAttackTime));
    const auto tailFast = kbass::lanes::splat (kbass::onePoleCoef (sampleRate, tailFastRelease));
    const auto tailSlow = kbass::lanes::splat (kbass::onePoleCoef (sampleRate, timing.tailRelease));
    const float tameAttackCoef = kbass::onePoleCoef (sampleRate, tameAttack);
    const float tameReleaseCoef = kbass::onePoleCoef (sampleRate, tameRelease);

    const bool invert = s.phase > 0.5f;
    const int nc = juce::jmin ((int) block.getNumChannels(), numChannels);
    const int numSamples = (int) block.getNumSamples();
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };

    // The filters' series as one run over offset .. offset + len of the span.
    const auto runSeries = [&] (int spanStart, int offset, int len, bool follow) {
        if (nc == 0)
            return;
        const bool lowCutOn = lowCutHz.getCurrentValue() > lowCutOffHz;
        const bool highCutOn = highCutHz.getCurrentValue() < hiCutOffHz;
        const bool bellOn = std::abs (midGainDb.getCurrentValue()) > bellOffDb;
        float* x[2] = { channel[0] + spanStart + offset, (nc > 1 ? channel[1] : channel[0]) + spanStart + offset };
        const Series series { x, offset, len, nc, invert, follow, tailAttack, tailFast, tailSlow };
        using Run = void (ToneStage::*) (const Series&) noexcept;
        static constexpr Run runs[8] = {
            &ToneStage::filterSeries<false, false, false>, &ToneStage::filterSeries<false, false, true>,
            &ToneStage::filterSeries<false, true, false>,  &ToneStage::filterSeries<false, true, true>,
            &ToneStage::filterSeries<true, false, false>,  &ToneStage::filterSeries<true, false, true>,
            &ToneStage::filterSeries<true, true, false>,   &ToneStage::filterSeries<true, true, true>
        };
        (this->*runs[(lowCutOn ? 4 : 0) + (highCutOn ? 2 : 0) + (bellOn ? 1 : 0)]) (series);
    };

    // The settings move once per sub-block; the filters run sub-block by sub-block as they move (over the whole
    // span while nothing of theirs or the Tail's moves), and the Tail, the Tame and the compressor then take
    // the whole span with each sub-block's values, so that their array math runs over long arrays. Every step
    // sees the samples and states it saw sub-block by sub-block.
    for (int spanStart = 0; spanStart < numSamples; spanStart += span)
    {
        const int spanLen = juce::jmin (span, numSamples - spanStart);
        int numSteps = 0;
        bool anyTail = false, anyTame = false;
        const bool steady = ! (lowCutHz.isSmoothing() || highCutHz.isSmoothing() || midFreqHz.isSmoothing()
                               || tightFreqHz.isSmoothing() || smoothFreqHz.isSmoothing() || midGainDb.isSmoothing()
                               || tightAmount.isSmoothing());

        for (int offset = 0; offset < spanLen; offset += subBlock)
        {
            const int len = juce::jmin (subBlock, spanLen - offset);

            bool ramping = false;
            for (auto* sm : { &lowCutHz, &highCutHz, &midFreqHz, &tightFreqHz, &smoothFreqHz })
            {
                ramping = ramping || sm->isSmoothing();
                sm->skip (len);
            }
            ramping = ramping || midGainDb.isSmoothing();
            midGainDb.skip (len);
            if (ramping || refreshCoefficients)
            {
                refreshCoefficients = false;
                updateFilters();
            }

            tightAmount.skip (len);
            smoothAmount.skip (len);
            const float t = tightAmount.getCurrentValue();
            const float a = smoothAmount.getCurrentValue();
            Step& step = steps[numSteps++];
            step.offset = offset;
            step.len = len;
            step.tailOn = kbass::isOn (t);
            step.tameOn = kbass::isOn (a);
            step.tailFloor = std::pow (10.0f, -24.0f * t / 20.0f);
            step.tailExponent = 2.5f * t;
            step.tameGain = std::pow (10.0f, -6.0f * a / 20.0f);
            step.tameThreshold = std::pow (10.0f, (12.0f * (1.0f - a) - 30.0f) / 20.0f);
            step.tameExponent = 1.0f - 1.0f / (5.0f * a + 1.0f);
            step.tameSplit = tameSplit;
            anyTail = anyTail || step.tailOn;
            anyTame = anyTame || step.tameOn;

            if (! steady)
                runSeries (spanStart, offset, len, step.tailOn);
        }
        if (steady)
            runSeries (spanStart, 0, spanLen, steps[0].tailOn);

        if (nc > 0)
        {
            float* x[2] = { channel[0] + spanStart, (nc > 1 ? channel[1] : channel[0]) + spanStart };
            if (anyTail)
                tailSpan (x, nc, numSteps);
            tameSplitSpan (x, nc, numSteps, tameAttackCoef, tameReleaseCoef);
            if (anyTame)
                tameSpan (x, nc, numSteps);
        }
    }
    // Last in the chain, so the whole block at once: its followers run side by side over long runs.
    bus.processBlock (channel, nc, 0, numSamples);
    return bus.meterDb;
}
}
