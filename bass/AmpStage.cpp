#include "AmpStage.h"
#include "dsp/Lanes.h"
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

    // In sub-blocks: the smoothed mix and drive; the high-pass, the curve over the whole sub-block (the tanh
    // curves through the array math), DC blocker and colouring filters; then, sample by sample, the level
    // matching and the blend. Filter and blocker states are per channel, so running the filters a pass at a
    // time changes no sample. The level followers ride in the filter passes, whose own recursions they wait
    // beside; what is left for the last pass is the make-up's recursion alone.
    float m[subBlock], dr[subBlock], wet[2][subBlock], inPs[subBlock], outPs[subBlock], target[subBlock];
    for (int start = 0; start < numSamples; start += subBlock)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        if (mix.isSmoothing() || driveFactor.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                m[i] = mix.getNextValue();
                dr[i] = driveFactor.getNextValue();
            }
        }
        else
        {
            std::fill (m, m + n, mix.getNextValue());
            std::fill (dr, dr + n, driveFactor.getNextValue());
        }

        // The followers in locals: stores through the channel pointers could otherwise alias them.
        float inP = inPower, outP = outPower, mk = makeup;
        if (numChannels > 0)
        {
            // Both channels in the lanes of one vector; a mono block runs channel 0 in both lanes and leaves
            // the second lane out of the levels.
            const bool stereo = numChannels > 1;
            const float* x0 = channel[0] + start;
            const float* x1 = (stereo ? channel[1] : channel[0]) + start;
            lanes::SvfPair hp (highPass), bl (bell), lp1 (lowPass1), lp2 (lowPass2);
            lanes::DcPair dc (dcBlocker);

            for (int i = 0; i < n; ++i)
            {
                const float a = x0[i], b = x1[i];
                const auto v = lanes::splat (dr[i]) * hp.process (lanes::pair (a, b));
                wet[0][i] = v[0];
                wet[1][i] = v[1];
                const float in = stereo ? a * a + b * b : a * a;
                inP = in + coef * (inP - in);
                inPs[i] = inP;
            }
            for (int ch = 0; ch < numChannels; ++ch)
                ampCurve (row.curve, wet[ch], n);
            for (int i = 0; i < n; ++i)
            {
                const auto v = lp2.process (lp1.process (bl.process (dc.process (lanes::pair (wet[0][i], wet[1][i])))));
                wet[0][i] = v[0];
                wet[1][i] = v[1];
                const float out = stereo ? v[0] * v[0] + v[1] * v[1] : v[0] * v[0];
                outP = out + coef * (outP - out);
                outPs[i] = outP;
            }

            hp.store (highPass, numChannels);
            bl.store (bell, numChannels);
            lp1.store (lowPass1, numChannels);
            lp2.store (lowPass2, numChannels);
            dc.store (dcBlocker, numChannels);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                inPs[i] = inP = coef * inP;
                outPs[i] = outP = coef * outP;
            }
        }

        // Four at a time: the lanes divide and take square roots exactly as the scalar code does.
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto eps = lanes::splat (1.0e-9f);
            const auto ratio = (lanes::load4 (inPs + i) + eps) / (lanes::load4 (outPs + i) + eps);
            lanes::store4 (target + i, lanes::limit (lanes::splat (0.02f), lanes::splat (8.0f), lanes::sqrt (ratio)));
        }
        for (; i < n; ++i)
            target[i] = juce::jlimit (0.02f, 8.0f, std::sqrt ((inPs[i] + 1.0e-9f) / (outPs[i] + 1.0e-9f)));

        for (i = 0; i < n; ++i)
        {
            mk = target[i] + 0.999f * (mk - target[i]);
            for (int ch = 0; ch < numChannels; ++ch)
            {
                float& x = channel[ch][start + i];
                x = x + m[i] * (wet[ch][i] * mk - x);
            }
        }
        inPower = inP;
        outPower = outP;
        makeup = mk;
    }
}
}
