#include "SaturateStage.h"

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
    const size_t numSamples = block.getNumSamples();
    const bool inflating = mode == 2 && values.thirdCurve == ThirdCurve::inflate;
    for (size_t i = 0; i < numSamples; ++i)
    {
        const float s = amount.getNextValue();
        const float t = 1.0f + values.drive * s;
        const float v = 1.0f / std::sqrt (t);
        const float u = std::fmin (8.0f * s, 1.0f);
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& x = block.getChannelPointer (ch)[i];
            const float y = dcBlocker.process (inflating ? inflate (x, s) : curve (x, t, v, mode), (int) ch);
            x = inflating ? y : x + u * (y - x);
        }
    }
}
}
