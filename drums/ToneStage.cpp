#include "ToneStage.h"
#include "dsp/VectorMath.h"

namespace kelvo
{
namespace
{
// Each value to the power of exponent, in place, through the array math: 10^(exponent x log10 v). The bases
// here lie in [0, 1] or above 0, where this is pow's result within a few parts in a million.
void raise (float* values, float exponent, int n) noexcept
{
    kbass::vmath::log10 (values, values, n);
    for (int i = 0; i < n; ++i)
        values[i] *= exponent;
    kbass::vmath::exp10 (values, values, n);
}

// Envelope times of the Tail, the Tame and the make-up.
constexpr double tailAttack = 0.0005, tailFastRelease = 0.025;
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

    const float tailAttackCoef = kbass::onePoleCoef (sampleRate, tailAttack);
    const float tailFastCoef = kbass::onePoleCoef (sampleRate, tailFastRelease);
    const float tailSlowCoef = kbass::onePoleCoef (sampleRate, timing.tailRelease);
    const float tameAttackCoef = kbass::onePoleCoef (sampleRate, tameAttack);
    const float tameReleaseCoef = kbass::onePoleCoef (sampleRate, tameRelease);

    const bool invert = s.phase > 0.5f;
    const int nc = juce::jmin ((int) block.getNumChannels(), numChannels);
    const int numSamples = (int) block.getNumSamples();
    float* channel[2] = { nc > 0 ? block.getChannelPointer (0) : nullptr, nc > 1 ? block.getChannelPointer (1) : nullptr };

    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int len = juce::jmin (subBlock, numSamples - start);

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
        const bool tailOn = kbass::isOn (t);
        const bool tameOn = kbass::isOn (a);
        const float tailFloor = std::pow (10.0f, -24.0f * t / 20.0f);
        const float tailExponent = 2.5f * t;
        const float tameGain = std::pow (10.0f, -6.0f * a / 20.0f);
        const float tameThreshold = std::pow (10.0f, (12.0f * (1.0f - a) - 30.0f) / 20.0f);
        const float tameExponent = 1.0f - 1.0f / (5.0f * a + 1.0f);

        const bool lowCutOn = lowCutHz.getCurrentValue() > lowCutOffHz;
        const bool highCutOn = highCutHz.getCurrentValue() < hiCutOffHz;
        const bool bellOn = std::abs (midGainDb.getCurrentValue()) > bellOffDb;

        if (nc == 0)
        {
            bus.processBlock (channel, nc, start, len);
            continue;
        }

        // The filters with both channels in the lanes of one vector (a mono block runs channel 0 in both
        // lanes), the envelopes one channel at a time; every state is per channel, so no sample changes.
        float* x0 = channel[0] + start;
        float* x1 = (nc > 1 ? channel[1] : channel[0]) + start;
        {
            SvfPair h1 (hp1), h2 (hp2), l1 (lp1), l2 (lp2), bell (midEq), split (tailSplit);
            for (int i = 0; i < len; ++i)
            {
                auto v = kbass::lanes::pair (x0[i], x1[i]);
                if (invert)    v = -v;
                if (lowCutOn)  v = h2.process (h1.process (v));
                if (highCutOn) v = l2.process (l1.process (v));
                if (bellOn)    v = bell.process (v);
                x1[i] = v[1];
                x0[i] = v[0];
                const auto band = split.process (v);
                bands[0][i] = band[0];
                bands[1][i] = band[1];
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
                bell.store (midEq, nc);
            split.store (tailSplit, nc);
        }

        if (tailOn)
        {
            for (int ch = 0; ch < nc; ++ch)
            {
                float* x = channel[ch] + start;
                const float* band = bands[ch];
                float fast = fastEnvelope[ch], slow = slowEnvelope[ch];
                for (int i = 0; i < len; ++i)
                {
                    const float e = std::abs (band[i]);
                    kbass::follow (fast, e, tailAttackCoef, tailFastCoef);
                    kbass::follow (slow, e, tailAttackCoef, tailSlowCoef);
                    gains[i] = slow <= tailSilence ? 1.0f : juce::jlimit (0.0f, 1.0f, fast / slow);
                }
                fastEnvelope[ch] = fast;
                slowEnvelope[ch] = slow;
                raise (gains, tailExponent, len);
                for (int i = 0; i < len; ++i)
                {
                    // std::fmax (gain, floor) without the library call; a NaN gain gives the floor as it does.
                    const float g = gains[i] > tailFloor ? gains[i] : tailFloor;
                    x[i] = (x[i] - band[i]) + g * band[i];
                }
            }
        }

        {
            SvfPair split (tameSplit);
            for (int i = 0; i < len; ++i)
            {
                const auto band = split.process (kbass::lanes::pair (x0[i], x1[i]));
                bands[0][i] = band[0];
                bands[1][i] = band[1];
            }
            split.store (tameSplit, nc);
        }

        if (tameOn)
        {
            for (int ch = 0; ch < nc; ++ch)
            {
                float* x = channel[ch] + start;
                const float* band = bands[ch];
                float env = tameEnvelope[ch];
                for (int i = 0; i < len; ++i)
                {
                    kbass::follow (env, std::abs (band[i]), tameAttackCoef, tameReleaseCoef);
                    envelopes[i] = env;
                    gains[i] = tameThreshold / env;
                }
                tameEnvelope[ch] = env;
                raise (gains, tameExponent, len);
                for (int i = 0; i < len; ++i)
                {
                    const float gain = envelopes[i] <= tameThreshold ? tameGain : tameGain * gains[i];
                    x[i] = (x[i] - band[i]) + gain * band[i];
                }
            }
        }
        bus.processBlock (channel, nc, start, len);
    }
    return bus.meterDb;
}
}
