#include "AmpStage.h"
#include "AmpColour.h"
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
            vmath::tanhTwoTanh (w, w, n);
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
    wideLanes = amp::hostHasAvx2;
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

    // The smoothed mix and drive of n samples into one of the two sub-block buffers. Once both smoothers rest they
    // stay put, so a buffer filled with their resting values keeps them for the rest of the block.
    bool resting[2] = { false, false };
    auto smooth = [this, &resting] (float* m, float* dr, int n, int buffer) {
        if (mix.isSmoothing() || driveFactor.isSmoothing())
        {
            resting[buffer] = false;
            for (int i = 0; i < n; ++i)
            {
                m[i] = mix.getNextValue();
                dr[i] = driveFactor.getNextValue();
            }
        }
        else if (! resting[buffer])
        {
            resting[buffer] = true;
            std::fill (m, m + subBlock, mix.getNextValue());
            std::fill (dr, dr + subBlock, driveFactor.getNextValue());
        }
    };

    // The make-up's targets from the level followers: four at a time, the lanes dividing and taking square roots
    // exactly as the scalar code does.
    auto targets = [] (const float* inPs, const float* outPs, float* target, int n) {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto eps = lanes::splat (1.0e-9f);
            const auto ratio = (lanes::load4 (inPs + i) + eps) / (lanes::load4 (outPs + i) + eps);
            lanes::store4 (target + i, lanes::limit (lanes::splat (0.02f), lanes::splat (8.0f), lanes::sqrt (ratio)));
        }
        for (; i < n; ++i)
            target[i] = juce::jlimit (0.02f, 8.0f, std::sqrt ((inPs[i] + 1.0e-9f) / (outPs[i] + 1.0e-9f)));
    };

    // In sub-blocks: the smoothed mix and drive; the high-pass; the curve over the whole sub-block (the tanh
    // curves through the array math); DC blocker and colouring filters; the make-up's targets; the make-up four
    // samples at a time; then the blend. Filter and blocker states are per channel, so running the filters a
    // pass at a time, or a sub-block apart, changes no sample. The level followers ride in the filter passes,
    // whose own recursions they wait beside.
    float m[2][subBlock], dr[2][subBlock], wet[2][2][subBlock], inPs[2][subBlock], outPs[subBlock], target[subBlock];
    float gain[subBlock];
    float inP = inPower, outP = outPower, mk = makeup;

    // The make-up's recursion mk = target + 0.999 (mk - target), gain[i] its value at sample i. Sample by sample its
    // chain of a subtraction, a multiply and an add is the longest wait in the stage; four samples at a time it
    // is mk[i + k] = f[k] + 0.999^(k + 1) mk[i - 1], with f the four targets' shares, computed beside the chain:
    // one multiply and one add per four samples. It rounds differently, a few units in the last place.
    auto makeups = [&mk] (const float* t, float* g, int n) {
        constexpr float c = 0.999f;
        constexpr float share = 1.0f - c; // exact
        const auto powers = lanes::Pair { c, c * c, c * c * c, c * c * c * c };
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const float f0 = share * t[i];
            const float f1 = c * f0 + share * t[i + 1];
            const float f2 = c * f1 + share * t[i + 2];
            const float f3 = c * f2 + share * t[i + 3];
            const auto v = lanes::Pair { f0, f1, f2, f3 } + powers * lanes::splat (mk);
            lanes::store4 (g + i, v);
            mk = v[3];
        }
        for (; i < n; ++i)
            g[i] = mk = t[i] + c * (mk - t[i]);
    };
    if (numChannels == 0)
    {
        for (int start = 0; start < numSamples; start += subBlock)
        {
            const int n = juce::jmin (subBlock, numSamples - start);
            smooth (m[0], dr[0], n, 0);
            for (int i = 0; i < n; ++i)
            {
                inPs[0][i] = inP = coef * inP;
                outPs[i] = outP = coef * outP;
            }
            targets (inPs[0], outPs, target, n);
            makeups (target, gain, n);
        }
        inPower = inP;
        outPower = outP;
        makeup = mk;
        return;
    }

    // Both channels in the lanes of one vector; a mono block runs channel 0 in both lanes and leaves the second
    // lane out of the levels.
    const bool stereo = numChannels > 1;
    const float* in[2] = { block.getChannelPointer (0), block.getChannelPointer (stereo ? 1 : 0) };
    float* out[2] = { block.getChannelPointer (0), stereo ? block.getChannelPointer (1) : nullptr };

    // The first sub-block's high-pass on its own; every later sub-block's rides in the colouring pass of the one
    // before it, which needs the high-passed signal of its own sub-block only, through the curve.
    {
        const int n = juce::jmin (subBlock, numSamples);
        smooth (m[0], dr[0], n, 0);
        lanes::SvfPair hp (highPass);
        for (int i = 0; i < n; ++i)
        {
            const float a = in[0][i], b = in[1][i];
            const auto v = lanes::splat (dr[0][i]) * hp.process (lanes::pair (a, b));
            wet[0][0][i] = v[0];
            wet[0][1][i] = v[1];
            const float level = stereo ? a * a + b * b : a * a;
            inP = level + coef * (inP - level);
            inPs[0][i] = inP;
        }
        hp.store (highPass, numChannels);
    }

    // The colouring pass (AmpColour.h): the four filters in the lanes of the vector unit, the high-pass of the next
    // sub-block beside the bell and the low-passes.
    static const float silence[subBlock] {};
    const auto colour = wideLanes ? amp::colourWide : amp::colourBaseline;
    amp::ColourState state { &highPass, &bell, &lowPass1, &lowPass2, &dcBlocker, numChannels, inP, outP };
    for (int start = 0, cur = 0; start < numSamples; start += subBlock, cur ^= 1)
    {
        const int n = juce::jmin (subBlock, numSamples - start);
        const int nNext = juce::jmin (subBlock, numSamples - start - n);
        const int nxt = cur ^ 1;
        if (nNext > 0)
            smooth (m[nxt], dr[nxt], nNext, nxt);
        for (int ch = 0; ch < numChannels; ++ch)
            ampCurve (row.curve, wet[cur][ch], n);

        const amp::ColourPass pass { nNext > 0 ? in[0] + start + n : silence, nNext > 0 ? in[1] + start + n : silence,
                                     wet[cur][0], wet[cur][1], wet[nxt][0], wet[nxt][1], nNext > 0 ? dr[nxt] : silence,
                                     inPs[nxt], outPs, n, nNext, stereo, coef };
        colour (pass, state);

        targets (inPs[cur], outPs, target, n);
        makeups (target, gain, n);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                float& x = out[ch][start + i];
                x = x + m[cur][i] * (wet[cur][ch][i] * gain[i] - x);
            }
    }

    inPower = state.inP;
    outPower = state.outP;
    makeup = mk;
}
}
