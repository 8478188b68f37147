#include "AmpStage.h"
#include "dsp/VectorMath.h"

namespace kbass
{
AmpRow ampRow (int type) noexcept
{
    const auto& t = ampTypeTable;
    if ((unsigned) type < 4u)
        return { t.highPassHz[type], t.minDrive[type], t.maxDrive[type], t.curve[type], t.bellHz[type], t.bellDb[type], t.lowPassHz[type] };
    return { 60.0f, 10.0f, 150.0f, 3, 600.0f, 2.0f, 3000.0f };
}

float ampCurve (int curve, float w) noexcept
{
    switch (curve)
    {
        case 0: return std::tanh (w);
        case 1: return std::tanh (w + 0.3f) - 0.2913f;
        case 2: return std::tanh (2.0f * std::tanh (w));
        default:
        {
            const float q = juce::jlimit (-1.0f, 1.0f, w);
            return 0.8f * q + 0.25f * (std::abs (q) - 0.5f);
        }
    }
}

void ampCurve (int curve, float* w, int n) noexcept
{
    switch (curve)
    {
        case 0:
            vmath::tanh (w, w, n);
            break;
        case 1:
            for (int i = 0; i < n; ++i)
                w[i] = w[i] + 0.3f;
            vmath::tanh (w, w, n);
            for (int i = 0; i < n; ++i)
                w[i] = w[i] - 0.2913f;
            break;
        case 2:
            vmath::tanh (w, w, n);
            for (int i = 0; i < n; ++i)
                w[i] = 2.0f * w[i];
            vmath::tanh (w, w, n);
            break;
        default:
            for (int i = 0; i < n; ++i)
                w[i] = ampCurve (curve, w[i]);
    }
}

float ampDrive (int type, float input) noexcept
{
    const auto row = ampRow (type);
    return row.minDrive * std::pow (row.maxDrive / row.minDrive, input);
}

void AmpStage::prepare (double oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    for (auto* f : { &highPass, &bell, &lowPass1, &lowPass2 })
        f->prepare (oversampledRate);
    resetSmoother (mix, oversampledRate);
    resetSmoother (driveFactor, oversampledRate);
    inPower = outPower = 1.0e-6f;
    makeup = 1.0f;
    lastType = -1;
    firstBlock = true;
    dcBlocker.prepare (oversampledRate);
}

void AmpStage::process (juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept
{
    // Every type outside the table is FUZZ, so compare rows, not raw values: a raw -1 would look unchanged.
    const int type = (unsigned) settings.ampType < 4u ? settings.ampType : 4;
    const auto row = ampRow (type);

    if (type != lastType)
    {
        lastType = type;
        highPass.setHighPass (highPass.limitHz (row.highPassHz), Svf::butterworth2);
        bell.setBell (bell.limitHz (row.bellHz), 0.8f, row.bellDb);
        lowPass1.setLowPass (lowPass1.limitHz (row.lowPassHz), Svf::butterworth4a);
        lowPass2.setLowPass (lowPass2.limitHz (row.lowPassHz), Svf::butterworth4b);
    }

    const float driveTarget = ampDrive (type, settings.input);

    retarget (mix, settings.ampMix, firstBlock);
    retarget (driveFactor, driveTarget, firstBlock);
    firstBlock = false;

    if (settings.ampMix < activityThreshold && ! mix.isSmoothing() && mix.getCurrentValue() < activityThreshold)
        return;

    const float coef = onePoleCoef (sampleRate, 0.3);
    const int numChannels = juce::jmin ((int) block.getNumChannels(), 2);
    const int numSamples = (int) block.getNumSamples();
    float* channel[2] = { numChannels > 0 ? block.getChannelPointer (0) : nullptr,
                          numChannels > 1 ? block.getChannelPointer (1) : nullptr };

    // In sub-blocks: the smoothed mix and drive; each channel's high-pass, its curve over the whole sub-block
    // (the tanh curves through the array math), DC blocker and colouring filters; then, sample by sample, the
    // level matching that follows both channels and the blend. Filter and blocker states are per channel, so
    // running one channel after the other changes no sample.
    float m[subBlock], dr[subBlock], wet[2][subBlock];
    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            m[i] = mix.getNextValue();
            dr[i] = driveFactor.getNextValue();
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* x = channel[ch] + start;
            float* w = wet[ch];
            for (int i = 0; i < n; ++i)
                w[i] = dr[i] * highPass.processSample (x[i], ch);
            ampCurve (row.curve, w, n);
            for (int i = 0; i < n; ++i)
            {
                const float s = dcBlocker.process (w[i], ch);
                w[i] = lowPass2.processSample (lowPass1.processSample (bell.processSample (s, ch), ch), ch);
            }
        }

        for (int i = 0; i < n; ++i)
        {
            float in = 0.0f, out = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float x = channel[ch][start + i];
                in += x * x;
                out += wet[ch][i] * wet[ch][i];
            }

            inPower = in + coef * (inPower - in);
            outPower = out + coef * (outPower - out);
            const float target = juce::jlimit (0.02f, 8.0f, std::sqrt ((inPower + 1.0e-9f) / (outPower + 1.0e-9f)));
            makeup = target + 0.999f * (makeup - target);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                float& x = channel[ch][start + i];
                x = x + m[i] * (wet[ch][i] * makeup - x);
            }
        }
    }
}
}
