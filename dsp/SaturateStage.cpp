#include "SaturateStage.h"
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

float SaturateStage::inflate (float x, float s) noexcept
{
    const float q = std::fmin (std::abs (x), 1.0f);
    const float r = std::fmin (q * (1.0f + 1.5f * (1.2f * s) * ((1.0f - q) * (1.0f - q))), 1.0f);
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

    // In sub-blocks: the smoothed amount first, then each channel on its own (every state is per channel, so
    // the order of channels changes no sample). The tanh curves shape the whole sub-block through the array
    // math before the DC blocker and the mix; HARD and INFLATE stay one pass per sample.
    float s[subBlock], t[subBlock], v[subBlock], u[subBlock], y[subBlock];
    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            s[i] = amount.getNextValue();
            t[i] = 1.0f + values.drive * s[i];
            v[i] = 1.0f / std::sqrt (t[i]);
            u[i] = std::fmin (8.0f * s[i], 1.0f);
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer (ch) + start;
            if (mode == 2)
            {
                for (int i = 0; i < n; ++i)
                {
                    const float shaped = dcBlocker.process (inflating ? inflate (x[i], s[i]) : curve (x[i], t[i], v[i], mode), (int) ch);
                    x[i] = inflating ? shaped : x[i] + u[i] * (shaped - x[i]);
                }
                continue;
            }

            if (mode == 1)
            {
                for (int i = 0; i < n; ++i)
                    y[i] = t[i] * x[i] + 0.35f;
                vmath::tanh (y, y, n);
                for (int i = 0; i < n; ++i)
                    y[i] = 1.1f * v[i] * (y[i] - 0.3364f);
            }
            else
            {
                for (int i = 0; i < n; ++i)
                    y[i] = t[i] * x[i];
                vmath::tanh (y, y, n);
                for (int i = 0; i < n; ++i)
                    y[i] = v[i] * y[i];
            }
            for (int i = 0; i < n; ++i)
                x[i] = x[i] + u[i] * (dcBlocker.process (y[i], (int) ch) - x[i]);
        }
    }
}
}
