#include "SaturationStage.h"
#include "dsp/VectorOps.h"

namespace kelvo
{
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

float SaturationStage::process (juce::dsp::AudioBlock<float>& block, float drive, float clip) noexcept
{
    kbass::retarget (driveAmount, drive, firstBlock);
    kbass::retarget (clipAmount, clip, firstBlock);
    firstBlock = false;

    const size_t numChannels = block.getNumChannels();
    const size_t numSamples = block.getNumSamples();
    float reductionDb = 0.0f;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float d = driveAmount.getNextValue();
        const float q = clipAmount.getNextValue();
        const float k = 1.0f + 15.0f * d;
        const float normaliser = std::pow (k, 0.45f);
        const float bias = 0.12f * d;
        const float tanhBias = std::tanh (bias);
        const float clipGain = std::pow (10.0f, maxClipGainDb * q * 0.05f);
        const float mix = std::fmin (8.0f * d, 1.0f);
        const bool driveOn = kbass::isOn (d);
        const bool clipOn = kbass::isOn (q);
        if (! driveOn && ! clipOn)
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
            sample = clipOn ? softClip (clipGain * x, reductionDb) : x;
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
    for (size_t i = 0; i < numSamples; ++i)
    {
        const float g = outputGain.getNextValue();
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float& x = block.getChannelPointer (ch)[i];
            x *= g;
            float& peak = peaks[ch == 0 ? 0 : 1];
            peak = std::fmax (peak, std::abs (x));
        }
    }
    return { peaks[0], numChannels > 1 ? peaks[1] : peaks[0] };
}
}
