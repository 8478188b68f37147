#include "SaturationStage.h"
#include "dsp/VectorMath.h"
#include "dsp/VectorOps.h"
#include <limits>

namespace kelvo
{
namespace
{
// The DC blocker over n samples of one or two channels (from firstChannel) in w[0] and w[1], in place, with
// its states in registers: the two recursions side by side, each with the blocker's own arithmetic.
void blockDc (kbass::DcBlocker& b, float* const (&w)[2], size_t count, int firstChannel, size_t n) noexcept
{
    if (count == 2 && firstChannel + 1 < kbass::DcBlocker::maxChannels)
    {
        const auto c0 = (size_t) firstChannel, c1 = c0 + 1;
        const float r = b.r;
        float x0 = b.x1[c0], y0 = b.y1[c0], x1 = b.x1[c1], y1 = b.y1[c1];
        for (size_t i = 0; i < n; ++i)
        {
            const float u0 = w[0][i], u1 = w[1][i];
            y0 = u0 - x0 + r * y0;
            y1 = u1 - x1 + r * y1;
            x0 = u0;
            x1 = u1;
            w[0][i] = y0;
            w[1][i] = y1;
        }
        b.x1[c0] = x0;
        b.y1[c0] = y0;
        b.x1[c1] = x1;
        b.y1[c1] = y1;
        return;
    }
    for (size_t c = 0; c < count; ++c)
        for (size_t i = 0; i < n; ++i)
            w[c][i] = b.process (w[c][i], firstChannel + (int) c);
}
}

void SaturationStage::rerate (double rate) noexcept
{
    kbass::resetSmoother (driveAmount, rate);
    kbass::resetSmoother (clipAmount, rate);
    dcBlocker.prepare (rate);
    firstBlock = true;
}

float SaturationStage::softClip (float y, float& maxReductionDb) noexcept
{
    const float a = std::abs (y);
    if (! (a > knee))
        return y;
    const float limited = knee + kneeWidth * std::tanh ((a - knee) / kneeWidth);
    maxReductionDb = std::fmax (maxReductionDb, kbass::gainToDb (a / limited));
    return std::copysign (limited, y);
}

void SaturationStage::softClipRun (float* x, size_t n, float gain, float& maxReductionDb) noexcept
{
    // The gain over the whole run first; only a run that reaches the knee is clipped sample by sample.
    int bends = 0;
    for (size_t i = 0; i < n; ++i)
    {
        x[i] = gain * x[i];
        bends |= std::abs (x[i]) > knee ? 1 : 0;
    }
    if (bends)
        for (size_t i = 0; i < n; ++i)
            x[i] = softClip (x[i], maxReductionDb);
}

float SaturationStage::process (juce::dsp::AudioBlock<float>& block, float drive, float clip) noexcept
{
    kbass::retarget (driveAmount, drive, firstBlock);
    kbass::retarget (clipAmount, clip, firstBlock);
    firstBlock = false;

    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();
    float reductionDb = 0.0f;

    // The shared values of a sample index depend only on d and q: while the smoothers rest they are kept.
    float d = std::numeric_limits<float>::quiet_NaN(), q = d;
    float k = 0.0f, normaliser = 1.0f, bias = 0.0f, tanhBias = 0.0f, mix = 0.0f, clipGain = 1.0f;

    const auto refresh = [&] (float nextD, float nextQ)
    {
        if (! (nextD == d))
        {
            d = nextD;
            k = 1.0f + 15.0f * d;
            normaliser = std::pow (k, 0.45f);
            bias = 0.12f * d;
            tanhBias = std::tanh (bias);
            mix = std::fmin (8.0f * d, 1.0f);
        }
        if (! (nextQ == q))
        {
            q = nextQ;
            clipGain = std::pow (10.0f, maxClipGainDb * q * 0.05f);
        }
    };
    const auto finish = [&] (float x, size_t ch)
    {
        return kbass::isOn (q) ? softClip (clipGain * x, reductionDb) : x;
    };

    for (size_t start = 0; start < numSamples; start += subBlock)
    {
        const size_t n = std::min (subBlock, numSamples - start);

        // At rest every sample index shares its values, so each step runs over the sub-block's arrays, a channel
        // pair at a time: the drive's tanh through the array tanh, the DC blocker's two recursions side by side.
        if (! driveAmount.isSmoothing() && ! clipAmount.isSmoothing())
        {
            refresh (driveAmount.getNextValue(), clipAmount.getNextValue());
            const bool driveOn = kbass::isOn (d);
            const bool clipOn = kbass::isOn (q);
            if (! driveOn && ! clipOn)
                continue;

            // The offset from the array tanh too, which may differ from std::tanh in the last place: a silent
            // channel stays exactly silent.
            float arrayTanhBias = 0.0f;
            if (driveOn)
                kbass::vmath::tanh (&bias, &arrayTanhBias, 1);
            for (size_t ch = 0; ch < numChannels; ch += 2)
            {
                const size_t count = std::min<size_t> (2, numChannels - ch);
                float* x[2] = { block.getChannelPointer (ch) + start, block.getChannelPointer (ch + count - 1) + start };
                if (driveOn)
                {
                    for (size_t c = 0; c < count; ++c)
                    {
                        float* w = shaped[c];
                        for (size_t i = 0; i < n; ++i)
                            w[i] = k * x[c][i] + bias;
                        kbass::vmath::tanh (w, w, (int) n);
                        for (size_t i = 0; i < n; ++i)
                            w[i] = (w[i] - arrayTanhBias) / normaliser;
                    }
                    blockDc (dcBlocker, { shaped[0], shaped[1] }, count, (int) ch, n);
                    for (size_t c = 0; c < count; ++c)
                        for (size_t i = 0; i < n; ++i)
                            x[c][i] = x[c][i] + mix * (shaped[c][i] - x[c][i]);
                }
                if (clipOn)
                    for (size_t c = 0; c < count; ++c)
                        softClipRun (x[c], n, clipGain, reductionDb);
            }
            continue;
        }

        for (size_t i = start; i < start + n; ++i)
        {
            refresh (driveAmount.getNextValue(), clipAmount.getNextValue());
            const bool driveOn = kbass::isOn (d);
            if (! driveOn && ! kbass::isOn (q))
                continue;

            for (size_t ch = 0; ch < numChannels; ++ch)
            {
                float& sample = block.getChannelPointer (ch)[i];
                float x = sample;
                if (driveOn)
                {
                    const float wet = dcBlocker.process ((std::tanh (k * x + bias) - tanhBias) / normaliser, (int) ch);
                    x = x + mix * (wet - x);
                }
                sample = finish (x, ch);
            }
        }
    }
    return reductionDb;
}

void OutputStage::prepare (double rate, float outputDb) noexcept
{
    kbass::resetSmoother (outputGain, rate);
    outputGain.setCurrentAndTargetValue (std::pow (10.0f, 0.05f * outputDb));
}

void OutputStage::hardClip (const juce::dsp::AudioBlock<float>& block, float clip) noexcept
{
    if (! kbass::isOn (clip))
        return;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        kbass::clipInPlace (block.getChannelPointer (ch), (int) block.getNumSamples(), SaturationStage::ceiling);
}

OutputStage::Peaks OutputStage::applyGain (const juce::dsp::AudioBlock<float>& block, float outputDb) noexcept
{
    outputGain.setTargetValue (std::pow (10.0f, 0.05f * outputDb));

    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();
    float peaks[2] = { 0.0f, 0.0f };
    // std::fmax (peak, |x|) without the library call: the peak is never NaN, and a NaN |x| keeps it.
    const auto raise = [] (float& peak, float x) {
        const float a = std::abs (x);
        peak = a > peak ? a : peak;
    };

    if (! outputGain.isSmoothing())
    {
        // At rest every sample takes the same gain: a channel at a time, its peak over four lanes (the largest
        // magnitude is the same in whatever order the samples are compared).
        const float g = outputGain.getTargetValue();
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer (ch);
            float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
            size_t i = 0;
            for (; i + 4 <= numSamples; i += 4)
                for (size_t l = 0; l < 4; ++l)
                {
                    x[i + l] *= g;
                    raise (lanes[l], x[i + l]);
                }
            for (; i < numSamples; ++i)
            {
                x[i] *= g;
                raise (lanes[0], x[i]);
            }
            for (float m : lanes)
                raise (peaks[ch == 0 ? 0 : 1], m);
        }
        return { peaks[0], numChannels > 1 ? peaks[1] : peaks[0] };
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float g = outputGain.getNextValue();
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& x = block.getChannelPointer (ch)[i];
            x *= g;
            raise (peaks[ch == 0 ? 0 : 1], x);
        }
    }
    return { peaks[0], numChannels > 1 ? peaks[1] : peaks[0] };
}
}
