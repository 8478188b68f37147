#include "Dynamics.h"
#include "VectorMath.h"

namespace kbass
{
void BandCompressor::reset() noexcept
{
    envelope[0] = envelope[1] = 0.0f;
    reductionDb = 0.0f;
}

void BandCompressor::beginBlock (double rate, float amount) noexcept
{
    envAttack = onePoleCoef (rate, values.envelopeAttack);
    envRelease = onePoleCoef (rate, values.envelopeRelease);
    redAttack = onePoleCoef (rate, values.reductionAttack);
    redRelease = onePoleCoef (rate, values.reductionRelease);
    threshold = values.thresholdAtZero + values.thresholdPerAmount * amount;
    slope = values.slope + values.slopePerAmount * amount;
    on = isOn (amount);
    meterDb = 0.0f;
}

void BandCompressor::processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept
{
    if (numChannels <= 0)
        return;

    if (! on)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = start; i < start + numFrames; ++i)
                filter.processSample (channel[ch][i], ch);
        return;
    }

    // By default the last channel of a frame uses the reduction that frame moved to, the others the one before.
    const int last = numChannels - 1;
    const int firstOnNew = values.afterFrame ? numChannels : last;
    float gainBefore = std::pow (10.0f, -reductionDb / 20.0f);

    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        for (int i = 0; i < n; ++i)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float band = filter.processSample (channel[ch][first + i], ch);
                bands[ch][i] = band;
                follow (envelope[ch], std::abs (band), envAttack, envRelease);
            }
            gains[i] = std::fmax (std::fmax (envelope[0], envelope[last]), 1.0e-9f); // gainToDb's floor
        }

        vmath::log10 (gains, gains, n);
        for (int i = 0; i < n; ++i)
        {
            const float target = juce::jlimit (0.0f, values.maxTargetDb, slope * (20.0f * gains[i] - threshold));
            follow (reductionDb, target, redAttack, redRelease);
            meterDb = std::fmax (meterDb, reductionDb);
            gains[i] = -reductionDb / 20.0f;
        }

        vmath::exp10 (gains, gains, n);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = channel[ch] + first;
            for (int i = 0; i < n; ++i)
            {
                const float g = ch >= firstOnNew ? gains[i] : (i > 0 ? gains[i - 1] : gainBefore);
                x[i] = x[i] + bands[ch][i] * (g - 1.0f);
            }
        }
        gainBefore = gains[n - 1];
    }
}

void BandCompressor::endBlock() noexcept
{
    if (! on)
        reductionDb = 0.0f;
}

void Enhancer::reset() noexcept
{
    envelope[0] = envelope[1] = 0.0f;
}

void Enhancer::beginBlock (double rate) noexcept
{
    envAttack = onePoleCoef (rate, values.envelopeAttack);
    envRelease = onePoleCoef (rate, values.envelopeRelease);
}

void Enhancer::processBlock (float* const* channel, int numChannels, int start, int numFrames, float amount) noexcept
{
    const bool enhancing = isOn (amount);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* x = channel[ch];
        if (! enhancing)
        {
            for (int i = start; i < start + numFrames; ++i)
                source.processSample (x[i], ch);
            continue;
        }

        for (int first = start; first < start + numFrames; first += subBlock)
        {
            const int n = juce::jmin (subBlock, start + numFrames - first);
            for (int i = 0; i < n; ++i)
            {
                const float r = source.processSample (x[first + i], ch);
                follow (envelope[ch], std::abs (r), envAttack, envRelease);
                ratios[i] = r / (values.normaliser * envelope[ch] + values.offset);
                envelopes[i] = envelope[ch];
                shaped[i] = values.drive * ratios[i];
            }

            vmath::tanh (shaped, shaped, n);
            for (int i = 0; i < n; ++i)
            {
                const float h = envelopes[i] * (shaped[i] + values.rectified * std::abs (ratios[i]));
                const float y = lowPass.processSample (highPass.processSample (h, ch), ch);
                x[first + i] = x[first + i] + values.outputGain * amount * y;
            }
        }
    }
}

void DeEsser::prepare (double rate) noexcept
{
    splitFilter.prepare (rate);
    const float f = splitFilter.limitHz (values.splitHz);
    if (values.split == Split::bandPass)
        splitFilter.setBandPass (f, values.splitK);
    else
        splitFilter.setHighPass (f, values.splitK);
    reset();
}

void DeEsser::reset() noexcept
{
    bandEnvelope[0] = bandEnvelope[1] = 0.0f;
    fullEnvelope[0] = fullEnvelope[1] = 0.0f;
    reductionDb = 0.0f;
    bandGain = 0.0f;
}

void DeEsser::beginBlock (double rate, float amount) noexcept
{
    attack = onePoleCoef (rate, values.attackTime);
    release = onePoleCoef (rate, values.releaseTime);
    sensitivity = values.baseSensitivity + values.sensitivityPerAmount * amount;
    ceilingDb = values.maxReductionPerAmount * amount;
    on = isOn (amount);
    meterDb = 0.0f;
}

float DeEsser::processSample (float x, int ch) noexcept
{
    const float band = splitFilter.processSample (x, ch);
    if (! on)
        return x;

    follow (bandEnvelope[ch], std::abs (band), attack, release);
    follow (fullEnvelope[ch], std::abs (x), attack, release);
    return x + band * bandGain;
}

void DeEsser::updateReduction (int numChannels) noexcept
{
    if (! on)
    {
        reductionDb = 0.0f;
        bandGain = 0.0f;
        return;
    }

    const int last = numChannels - 1;
    const float fullDb = gainToDb (std::fmax (fullEnvelope[0], fullEnvelope[last]));
    const float bandDb = gainToDb (std::fmax (bandEnvelope[0], bandEnvelope[last]));

    // In silence both envelopes sit on the floor and their difference alone would ask for the full ceiling.
    float target = 0.0f;
    if (fullDb >= values.silenceFloorDb)
        target = juce::jlimit (0.0f, ceilingDb, (bandDb - fullDb + values.offsetDb) * sensitivity);

    follow (reductionDb, target, attack, release);
    meterDb = std::fmax (meterDb, reductionDb);
    bandGain = std::pow (10.0f, -reductionDb / 20.0f) - 1.0f;
}

void AutoMakeup::reset() noexcept
{
    inPower = outPower = 0.0f;
    makeup = 1.0f;
}

void AutoMakeup::beginBlock (double rate) noexcept
{
    powerCoef = onePoleCoef (rate, values.powerTime);
    makeupCoef = onePoleCoef (rate, values.makeupTime);
}

float AutoMakeup::process (float power, float gain) noexcept
{
    const float out = gain * gain * power;
    inPower = power + powerCoef * (inPower - power);
    outPower = out + powerCoef * (outPower - out);

    if (inPower > values.powerFloor)
    {
        const float target = juce::jlimit (1.0f, values.cap, std::sqrt (inPower / (outPower + 1.0e-12f)));
        makeup = target + makeupCoef * (makeup - target);
    }
    return makeup;
}

void BusCompressor::reset() noexcept
{
    detectorDb = -120.0f;
    reductionDb = 0.0f;
    autoMakeup.reset();
}

float SoftKneeCore::reduceExponent (float& reductionDb, float levelDb) noexcept
{
    follow (reductionDb, softKneeReductionDb (levelDb - threshold, slope, kneeDb), redAttack, redRelease);
    meterDb = std::fmax (meterDb, reductionDb);
    return -reductionDb / 20.0f;
}

float SoftKneeCore::reduce (float& reductionDb, float levelDb) noexcept
{
    return std::pow (10.0f, reduceExponent (reductionDb, levelDb));
}

void BusCompressor::beginBlock (double rate, float amount) noexcept
{
    detAttack = onePoleCoef (rate, values.detectorAttack);
    detRelease = onePoleCoef (rate, values.detectorRelease);
    autoMakeup.beginBlock (rate);
    beginKnee (values, rate, amount);
}

void BusCompressor::processFrame (float* frame, int numChannels) noexcept
{
    float* channel[2] = { frame, frame + 1 };
    processBlock (channel, numChannels, 0, 1);
}

void BusCompressor::processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept
{
    if (! on)
    {
        reset();
        return;
    }

    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        for (int i = 0; i < n; ++i)
        {
            float peak = 0.0f, sumOfSquares = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const float x = channel[ch][first + i];
                peak = std::fmax (peak, std::abs (x));
                sumOfSquares += x * x;
            }
            levels[i] = std::fmax (peak, 1.0e-9f); // gainToDb's floor
            powers[i] = sumOfSquares;
        }

        vmath::log10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
        {
            follow (detectorDb, 20.0f * levels[i], detAttack, detRelease);
            levels[i] = reduceExponent (reductionDb, detectorDb);
        }

        vmath::exp10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
        {
            const float g = levels[i];
            const float gm = g * autoMakeup.process (powers[i], g);
            for (int ch = 0; ch < numChannels; ++ch)
                channel[ch][first + i] *= gm;
        }
    }
}

void Leveller::reset() noexcept
{
    reductionDb = meanSquare = 0.0f;
    autoMakeup.reset();
}

void Leveller::beginBlock (double rate, float amount) noexcept
{
    averagingCoef = onePoleCoef (rate, values.averagingTime);
    autoMakeup.beginBlock (rate);
    beginKnee (values, rate, amount);
}

void Leveller::processBlock (float* const* channel, int numChannels, int start, int numFrames, float* powers) noexcept
{
    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        float* power = powers + (first - start);
        for (int i = 0; i < n; ++i)
        {
            float p = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
                p += channel[ch][first + i] * channel[ch][first + i];
            power[i] = p / (float) numChannels;
        }

        if (! on)
        {
            reset();
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            meanSquare = power[i] + averagingCoef * (meanSquare - power[i]);
            levels[i] = meanSquare + 1.0e-12f;
        }

        vmath::log10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
            levels[i] = reduceExponent (reductionDb, 10.0f * levels[i]);

        vmath::exp10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
        {
            const float g = levels[i];
            const float total = g * autoMakeup.process (power[i], g);
            for (int ch = 0; ch < numChannels; ++ch)
                channel[ch][first + i] *= total;
            power[i] = power[i] * total * total;
        }
    }
}

const ParallelCompressor::Mode& ParallelCompressor::Values::mode (int index) const noexcept
{
    return modes[index == 1 || index == 2 ? index : 0];
}

void ParallelCompressor::reset() noexcept
{
    detectorDb = -120.0f;
    reductionDb = 0.0f;
    autoMakeup.reset();
    blendPower = 0.0f;
    trim = 1.0f;
}

void ParallelCompressor::beginBlock (double rate, int modeIndex, bool active) noexcept
{
    const auto& m = values.mode (modeIndex);
    detAttack = onePoleCoef (rate, values.detectorAttack);
    detRelease = onePoleCoef (rate, values.detectorRelease);
    redAttack = onePoleCoef (rate, m.attack);
    redRelease = onePoleCoef (rate, m.release);
    autoMakeup.beginBlock (rate);
    blendCoef = onePoleCoef (rate, values.blendTime);
    trimCoef = onePoleCoef (rate, values.trimTime);
    threshold = m.thresholdDb;
    slope = 1.0f - 1.0f / m.ratio;
    on = active;
    meterDb = 0.0f;
}

void ParallelCompressor::processBlock (float* const* channel, int numChannels, int start, int numFrames,
                                       const float* powers, float amount) noexcept
{
    if (! on)
    {
        reset();
        return;
    }

    const bool metering = isOn (amount);
    for (int first = start; first < start + numFrames; first += subBlock)
    {
        const int n = juce::jmin (subBlock, start + numFrames - first);
        const float* power = powers + (first - start);
        for (int i = 0; i < n; ++i)
            levels[i] = std::fmax (std::sqrt (power[i]), 1.0e-9f); // gainToDb's floor

        vmath::log10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
        {
            follow (detectorDb, 20.0f * levels[i], detAttack, detRelease);
            const float over = detectorDb - threshold;
            const float target = over > 0.0f ? slope * over : 0.0f;
            follow (reductionDb, target, redAttack, redRelease);
            if (metering)
                meterDb = std::fmax (meterDb, reductionDb);
            levels[i] = -reductionDb / 20.0f;
        }

        vmath::exp10 (levels, levels, n);
        for (int i = 0; i < n; ++i)
        {
            const float g = levels[i];
            const float blend = 1.0f + amount * g * autoMakeup.process (power[i], g);

            const float blended = power[i] * blend * blend;
            blendPower = blended + blendCoef * (blendPower - blended);
            if (autoMakeup.inPower > autoMakeup.values.powerFloor)
            {
                const float trimTarget = juce::jlimit (values.trimMin, values.trimMax,
                                                       std::sqrt (autoMakeup.inPower / (blendPower + 1.0e-12f)));
                trim = trimTarget + trimCoef * (trim - trimTarget);
            }

            for (int ch = 0; ch < numChannels; ++ch)
                channel[ch][first + i] *= blend * trim;
        }
    }
}
}
