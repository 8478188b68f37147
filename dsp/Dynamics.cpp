#include "Dynamics.h"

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

void BandCompressor::updateReduction (int numChannels) noexcept
{
    const float level = std::fmax (envelope[0], envelope[numChannels - 1]);
    const float target = juce::jlimit (0.0f, values.maxTargetDb, slope * (gainToDb (level) - threshold));
    follow (reductionDb, target, redAttack, redRelease);
    meterDb = std::fmax (meterDb, reductionDb);
}

float BandCompressor::processSample (float x, int ch, int numChannels) noexcept
{
    const float band = filter.processSample (x, ch);
    if (! on)
        return x;

    follow (envelope[ch], std::abs (band), envAttack, envRelease);

    if (! values.afterFrame && ch == numChannels - 1)
        updateReduction (numChannels);

    return x + band * (std::pow (10.0f, -reductionDb / 20.0f) - 1.0f);
}

void BandCompressor::endFrame (int numChannels) noexcept
{
    if (on && values.afterFrame)
        updateReduction (numChannels);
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

float Enhancer::processSample (float x, int ch, float amount) noexcept
{
    const float r = source.processSample (x, ch);
    if (! isOn (amount))
        return x;

    follow (envelope[ch], std::abs (r), envAttack, envRelease);
    const float u = r / (values.normaliser * envelope[ch] + values.offset);
    const float h = envelope[ch] * (std::tanh (values.drive * u) + values.rectified * std::abs (u));
    const float y = lowPass.processSample (highPass.processSample (h, ch), ch);
    return x + values.outputGain * amount * y;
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

float AutoMakeup::process (float sumOfSquares, float gain) noexcept
{
    const float out = gain * gain * sumOfSquares;
    inPower = sumOfSquares + powerCoef * (inPower - sumOfSquares);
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

void BusCompressor::beginBlock (double rate, float amount) noexcept
{
    detAttack = onePoleCoef (rate, values.detectorAttack);
    detRelease = onePoleCoef (rate, values.detectorRelease);
    redAttack = onePoleCoef (rate, values.reductionAttack);
    redRelease = onePoleCoef (rate, values.reductionRelease);
    autoMakeup.beginBlock (rate);
    threshold = values.thresholdAtZero + values.thresholdPerAmount * amount;
    slope = 1.0f - 1.0f / (values.ratioAtZero + values.ratioPerAmount * amount);
    on = isOn (amount);
    meterDb = 0.0f;
}

void BusCompressor::processFrame (float* frame, int numChannels) noexcept
{
    if (! on)
    {
        reset();
        return;
    }

    float peak = 0.0f, sumOfSquares = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        peak = std::fmax (peak, std::abs (frame[ch]));
        sumOfSquares += frame[ch] * frame[ch];
    }

    follow (detectorDb, gainToDb (peak), detAttack, detRelease);

    const float halfKnee = values.kneeDb * 0.5f;
    const float over = detectorDb - threshold;
    float target = 0.0f;
    if (over > halfKnee)
        target = slope * over;
    else if (over > -halfKnee)
        target = slope * (over + halfKnee) * (over + halfKnee) / (2.0f * values.kneeDb);

    follow (reductionDb, target, redAttack, redRelease);
    meterDb = std::fmax (meterDb, reductionDb);

    const float g = std::pow (10.0f, -reductionDb / 20.0f);
    const float m = autoMakeup.process (sumOfSquares, g);
    for (int ch = 0; ch < numChannels; ++ch)
        frame[ch] *= g * m;
}
}
