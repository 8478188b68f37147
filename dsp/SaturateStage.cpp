#include "SaturateStage.h"
#include "Lanes.h"
#include "VectorMath.h"

namespace kbass
{
void SaturateStage::prepare (double oversampledRate) noexcept
{
    resetSmoother (amount, oversampledRate);
    dcBlocker.prepare (oversampledRate);
    firstBlock = true;
}

float SaturateStage::curve (float x, float t, float v, int mode) noexcept
{
    switch (mode)
    {
        case 1:
            return 1.1f * v * (std::tanh (t * x + 0.35f) - 0.3364f);
        case 2:
        {
            const float q = juce::jlimit (-1.5f, 1.5f, t * x);
            return v * (q - (4.0f / 27.0f) * q * q * q);
        }
        default:
            return v * std::tanh (t * x);
    }
}

namespace
{
// std::fmin (x, 1.0f) for any x, NaN (which gives 1) included, without the library call.
inline float atMostOne (float x) noexcept { return x < 1.0f ? x : 1.0f; }
}

float SaturateStage::inflate (float x, float s) noexcept
{
    const float q = atMostOne (std::abs (x));
    const float r = atMostOne (q * (1.0f + 1.5f * (1.2f * s) * ((1.0f - q) * (1.0f - q))));
    const float y = std::copysign (r, x);
    return std::abs (x) > 1.0f ? y + (x - std::copysign (1.0f, x)) : y;
}

void SaturateStage::process (juce::dsp::AudioBlock<float>& block, float a, int mode) noexcept
{
    retarget (amount, a, firstBlock);
    firstBlock = false;

    if (a < activityThreshold && ! amount.isSmoothing())
        return;

    const size_t numChannels = block.getNumChannels();
    const int numSamples = (int) block.getNumSamples();
    const bool inflating = mode == 2 && values.thirdCurve == ThirdCurve::inflate;

    // In sub-blocks: the smoothed amount first, then each channel's shaped signal (the tanh curves through the
    // array math over the whole sub-block), then the DC blocker and the mix with both channels in the lanes of
    // one vector. Every state is per channel, so neither order changes a sample.
    float s[subBlock], t[subBlock], v[subBlock], u[subBlock], y[2][subBlock];
    const int pairs = (int) juce::jmin (numChannels, (size_t) 2);
    bool resting = false; // the arrays hold the resting amount's values throughout (a resting smoother stays put)
    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        if (amount.isSmoothing())
        {
            resting = false;
            for (int i = 0; i < n; ++i)
            {
                s[i] = amount.getNextValue();
                t[i] = 1.0f + values.drive * s[i];
                v[i] = 1.0f / std::sqrt (t[i]);
                u[i] = atMostOne (8.0f * s[i]);
            }
        }
        else if (! resting)
        {
            resting = true;
            const float s0 = amount.getNextValue();
            const float t0 = 1.0f + values.drive * s0;
            const float v0 = 1.0f / std::sqrt (t0);
            const float u0 = atMostOne (8.0f * s0);
            std::fill (s, s + subBlock, s0);
            std::fill (t, t + subBlock, t0);
            std::fill (v, v + subBlock, v0);
            std::fill (u, u + subBlock, u0);
        }

        // The shaped signal of channel ch, before the DC blocker.
        auto shape = [&] (int ch, float* w)
        {
            const float* x = block.getChannelPointer ((size_t) ch) + start;
            if (mode == 2)
            {
                if (inflating)
                    for (int i = 0; i < n; ++i)
                        w[i] = inflate (x[i], s[i]);
                else
                    for (int i = 0; i < n; ++i)
                        w[i] = curve (x[i], t[i], v[i], mode);
            }
            else if (mode == 1)
            {
                for (int i = 0; i < n; ++i)
                    w[i] = t[i] * x[i] + 0.35f;
                vmath::tanh (w, w, n);
                for (int i = 0; i < n; ++i)
                    w[i] = 1.1f * v[i] * (w[i] - 0.3364f);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    w[i] = t[i] * x[i];
                vmath::tanh (w, w, n);
                for (int i = 0; i < n; ++i)
                    w[i] = v[i] * w[i];
            }
        };

        for (int ch = 0; ch < pairs; ++ch)
            shape (ch, y[ch]);

        if (pairs > 0)
        {
            float* x0 = block.getChannelPointer (0) + start;
            float* x1 = pairs > 1 ? block.getChannelPointer (1) + start : y[1];
            const float* w1 = pairs > 1 ? y[1] : y[0];
            lanes::DcPair dc (dcBlocker);
            for (int i = 0; i < n; ++i)
            {
                const auto shaped = dc.process (lanes::pair (y[0][i], w1[i]));
                if (inflating)
                {
                    x0[i] = shaped[0];
                    x1[i] = shaped[1];
                }
                else
                {
                    const auto dry = lanes::pair (x0[i], x1[i]);
                    const auto mixed = dry + lanes::splat (u[i]) * (shaped - dry);
                    x0[i] = mixed[0];
                    x1[i] = mixed[1];
                }
            }
            dc.store (dcBlocker, pairs);
        }

        // No bus of ours has more channels; any further ones run one at a time.
        for (int ch = 2; ch < (int) numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch) + start;
            shape (ch, y[0]);
            for (int i = 0; i < n; ++i)
            {
                const float shaped = dcBlocker.process (y[0][i], ch);
                x[i] = inflating ? shaped : x[i] + u[i] * (shaped - x[i]);
            }
        }
    }
}
}
