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

    // The settings move once per sub-block; the filters run sub-block by sub-block as they move, and the
    // Tail, the Tame and the compressor then take the whole span with each sub-block's values, so that their
    // array math runs over long arrays. Every step sees the samples and states it saw sub-block by sub-block.
    for (int spanStart = 0; spanStart < numSamples; spanStart += span)
    {
        const int spanLen = juce::jmin (span, numSamples - spanStart);
        int numSteps = 0;
        bool anyTail = false, anyTame = false;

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

            const bool lowCutOn = lowCutHz.getCurrentValue() > lowCutOffHz;
            const bool highCutOn = highCutHz.getCurrentValue() < hiCutOffHz;
            const bool bellOn = std::abs (midGainDb.getCurrentValue()) > bellOffDb;

            if (nc == 0)
                continue;

            // The filters with both channels in the lanes of one vector (a mono block runs channel 0 in both
            // lanes); every state is per channel, so no sample changes. The Tail's followers run beside them.
            float* x0 = channel[0] + spanStart + offset;
            float* x1 = (nc > 1 ? channel[1] : channel[0]) + spanStart + offset;
            float* band0 = bands[0] + offset;
            float* band1 = bands[1] + offset;
            float* fast0 = gains[0] + offset;
            float* fast1 = gains[1] + offset;
            float* slow0 = envelopes[0] + offset;
            float* slow1 = envelopes[1] + offset;
            SvfPair h1 (hp1), h2 (hp2), l1 (lp1), l2 (lp2), mid (midEq), split (tailSplit);
            const bool follow = step.tailOn;
            auto fast = kbass::lanes::pair (fastEnvelope[0], fastEnvelope[1]);
            auto slow = kbass::lanes::pair (slowEnvelope[0], slowEnvelope[1]);
            for (int i = 0; i < len; ++i)
            {
                auto v = kbass::lanes::pair (x0[i], x1[i]);
                if (invert)    v = -v;
                if (lowCutOn)  v = h2.highPass (h1.highPass (v));
                if (highCutOn) v = l2.lowPass (l1.lowPass (v));
                if (bellOn)    v = mid.bell (v);
                x1[i] = v[1];
                x0[i] = v[0];
                const auto band = split.lowPass (v);
                band0[i] = band[0];
                band1[i] = band[1];
                if (follow)
                {
                    const auto e = kbass::lanes::abs (band);
                    kbass::lanes::follow (fast, e, tailAttack, tailFast);
                    kbass::lanes::follow (slow, e, tailAttack, tailSlow);
                    fast0[i] = fast[0];
                    fast1[i] = fast[1];
                    slow0[i] = slow[0];
                    slow1[i] = slow[1];
                }
            }
            if (follow)
                for (int ch = 0; ch < nc; ++ch)
                {
                    fastEnvelope[ch] = fast[ch];
                    slowEnvelope[ch] = slow[ch];
                }
            if (lowCutOn)
            {
                h1.store (hp1, nc);
                h2.store (hp2, nc);
            }
            if (highCutOn)
            {
                l1.store (lp1, nc);
                l2.store (lp2, nc);
            }
            if (bellOn)
                mid.store (midEq, nc);
            split.store (tailSplit, nc);
        }

        if (nc > 0)
        {
            float* x[2] = { channel[0] + spanStart, (nc > 1 ? channel[1] : channel[0]) + spanStart };
            if (anyTail)
                tailSpan (x, nc, numSteps);
            tameSplitSpan (x, nc, numSteps, tameAttackCoef, tameReleaseCoef);
            if (anyTame)
                tameSpan (x, nc, numSteps);
        }
        bus.processBlock (channel, nc, spanStart, spanLen);
    }
    return bus.meterDb;
}
}
