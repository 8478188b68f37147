#include "SaturateStage.h"

namespace kbass
{
void SaturateStage::prepare (double oversampledRate) noexcept
{
    resetSmoother (amount, oversampledRate);
    firstBlock = true;
    dcBlocker.prepare (oversampledRate);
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

void SaturateStage::process (juce::dsp::AudioBlock<float>& block, float a, int mode) noexcept
{
    retarget (amount, a, firstBlock);
    firstBlock = false;

    if (a < activityThreshold && ! amount.isSmoothing())
        return;

    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();
    for (size_t i = 0; i < numSamples; ++i)
    {
        const float s = amount.getNextValue();
        const float t = 1.0f + values.drive * s;
        const float v = 1.0f / std::sqrt (t);
        const float u = std::fmin (8.0f * s, 1.0f);
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& x = block.getChannelPointer (ch)[i];
            const float y = dcBlocker.process (curve (x, t, v, mode), (int) ch);
            x = x + u * (y - x);
        }
    }
}
}
