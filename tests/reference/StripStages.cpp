#include "StripStages.h"
#include <cmath>

namespace kelvoref
{
float valueOf (const Params& values, const char* id, float fallback)
{
    const auto it = values.find (id);
    return it != values.end() ? it->second : fallback;
}

float onePole (double sampleRate, double seconds)
{
    return (float) std::exp (-1.0 / (sampleRate * seconds));
}

//==============================================================================
void Svf::prepare (double rate)
{
    sampleRate = rate;
    ic1eq[0] = ic1eq[1] = ic2eq[0] = ic2eq[1] = 0.0f;
}

float Svf::tanRule (float hz) const
{
    return (float) std::tan (juce::MathConstants<double>::pi * (double) hz / sampleRate);
}

void Svf::setDamping (float g, float k)
{
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

float Svf::clampHz (float hz) const
{
    return juce::jlimit (10.0f, (float) (0.45 * sampleRate), hz);
}

float Svf::limitHz (float hz) const
{
    return std::min (hz, (float) (0.45 * sampleRate));
}

void Svf::lowPass (float hz, float k)
{
    setDamping (tanRule (hz), k);
    m0 = 0.0f;
    m1 = 0.0f;
    m2 = 1.0f;
}

void Svf::highPass (float hz, float k)
{
    setDamping (tanRule (hz), k);
    m0 = 1.0f;
    m1 = -k;
    m2 = -1.0f;
}

void Svf::bandPass (float hz, float k)
{
    setDamping (tanRule (hz), k);
    m0 = 0.0f;
    m1 = k;
    m2 = 0.0f;
}

void Svf::bell (float hz, float gainDb, float q)
{
    const float a = std::pow (10.0f, gainDb / 40.0f);
    const float k = 1.0f / (q * a);
    setDamping (tanRule (hz), k);
    m0 = 1.0f;
    m1 = k * (a * a - 1.0f);
    m2 = 0.0f;
}

void Svf::lowShelf (float hz, float gainDb)
{
    const float a = std::pow (10.0f, gainDb / 40.0f);
    const float k = butterworth2;
    setDamping (tanRule (hz) / std::sqrt (a), k);
    m0 = 1.0f;
    m1 = k * (a - 1.0f);
    m2 = a * a - 1.0f;
}

void Svf::highShelf (float hz, float gainDb)
{
    const float a = std::pow (10.0f, gainDb / 40.0f);
    const float k = butterworth2;
    setDamping (tanRule (hz) * std::sqrt (a), k);
    m0 = a * a;
    m1 = k * (1.0f - a) * a;
    m2 = 1.0f - a * a;
}

//==============================================================================
void CutStage::prepare (double rate)
{
    for (auto* f : { &hp1, &hp2, &lp1, &lp2 })
        f->prepare (rate);
    loCutHz.reset (rate, 0.03);
    hiCutHz.reset (rate, 0.03);
    firstBlock = true;
}

void CutStage::update()
{
    const float lo = loCutHz.getCurrentValue(), hi = hiCutHz.getCurrentValue();
    hp1.highPass (hp1.clampHz (lo), butterworth4a);
    hp2.highPass (hp2.clampHz (lo), butterworth4b);
    lp1.lowPass (lp1.clampHz (hi), butterworth4a);
    lp2.lowPass (lp2.clampHz (hi), butterworth4b);
}

void CutStage::process (juce::AudioBuffer<float>& buffer, float loCut, float hiCut)
{
    if (firstBlock)
    {
        loCutHz.setCurrentAndTargetValue (loCut);
        hiCutHz.setCurrentAndTargetValue (hiCut);
        firstBlock = false;
        update();
    }
    loCutHz.setTargetValue (loCut);
    hiCutHz.setTargetValue (hiCut);

    const int total = buffer.getNumSamples();
    const int nc = std::min (2, buffer.getNumChannels());
    for (int start = 0; start < total; start += 16)
    {
        const int len = std::min (16, total - start);
        if (loCutHz.isSmoothing() || hiCutHz.isSmoothing())
        {
            loCutHz.skip (len);
            hiCutHz.skip (len);
            update();
        }
        const float lo = loCutHz.getCurrentValue(), hi = hiCutHz.getCurrentValue();
        const bool low = lo > 20.5f, high = hi < 19999.0f;
        if (! low && ! high)
            continue;
        for (int ch = 0; ch < nc; ++ch)
        {
            auto* x = buffer.getWritePointer (ch, start);
            for (int i = 0; i < len; ++i)
            {
                float v = x[i];
                if (low)
                    v = hp2.process (hp1.process (v, ch), ch);
                if (high)
                    v = lp2.process (lp1.process (v, ch), ch);
                x[i] = v;
            }
        }
    }
}

//==============================================================================
void DcBlocker::prepare (double rate, int channels)
{
    r = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / rate);
    x1.assign ((size_t) std::max (1, channels), 0.0f);
    y1.assign ((size_t) std::max (1, channels), 0.0f);
}

void SaturateStage::rerate (double oversampledRate, int channels)
{
    amount.reset (oversampledRate, 0.03);
    firstBlock = true;
    blocker.prepare (oversampledRate, channels);
}

void SaturateStage::process (juce::dsp::AudioBlock<float>& block, float a, int mode)
{
    if (firstBlock)
    {
        amount.setCurrentAndTargetValue (a);
        firstBlock = false;
    }
    amount.setTargetValue (a);
    if (a < activeAbove && ! amount.isSmoothing())
        return;

    const int n = (int) block.getNumSamples();
    const int nc = (int) block.getNumChannels();
    for (int i = 0; i < n; ++i)
    {
        const float s = amount.getNextValue();
        const float t = 1.0f + values.drivePerAmount * s;
        const float v = 1.0f / std::sqrt (t);
        const float u = std::min (8.0f * s, 1.0f);
        for (int ch = 0; ch < nc; ++ch)
        {
            float* p = block.getChannelPointer ((size_t) ch) + i;
            const float x = *p;
            if (mode == 2 && values.third == ThirdCurve::inflate)
            {
                // Not a mix: the curve's value is the sample (its wet share is always whole).
                const float q = std::min (std::abs (x), 1.0f);
                const float r = std::min (q * (1.0f + 1.5f * (1.2f * s) * ((1.0f - q) * (1.0f - q))), 1.0f);
                const float sign = x < 0.0f ? -1.0f : (x > 0.0f ? 1.0f : 0.0f);
                float y = sign * r;
                if (std::abs (x) > 1.0f)
                    y += x - sign;
                *p = blocker.process (y, ch);
                continue;
            }
            float y;
            if (mode == 1)
                y = 1.1f * v * (std::tanh (t * x + 0.35f) - 0.3364f);
            else if (mode == 2)
            {
                const float q = juce::jlimit (-1.5f, 1.5f, t * x);
                y = v * (q - 0.14814815f * q * q * q);
            }
            else
                y = v * std::tanh (t * x);
            *p = x + u * (blocker.process (y, ch) - x);
        }
    }
}

//==============================================================================
void OutputStage::prepare (double rate, int channels)
{
    lookahead = std::max (1, (int) std::lround (0.0015 * rate));
    numChannels = std::min (std::max (1, channels), 2);
    delay[0].assign ((size_t) lookahead + 1, 0.0f);
    delay[1].assign ((size_t) lookahead + 1, 0.0f);
    gainNeed.assign ((size_t) lookahead + 1, 1.0f);
    writePos = 0;
    gain = 1.0f;
    attackCoef = (float) std::exp (-1.0 / (lookahead / 3.0));
    releaseCoef = (float) std::exp (-1.0 / (0.08 * rate));
    outputGain.reset (rate, 0.03);
    limitDrive.reset (rate, 0.03);
    firstBlock = true;
}

void OutputStage::process (juce::AudioBuffer<float>& buffer, float outputDb, float limitDb)
{
    const float og = std::pow (10.0f, 0.05f * outputDb), ld = std::pow (10.0f, 0.05f * limitDb);
    if (firstBlock)
    {
        outputGain.setCurrentAndTargetValue (og);
        limitDrive.setCurrentAndTargetValue (ld);
        firstBlock = false;
    }
    outputGain.setTargetValue (og);
    limitDrive.setTargetValue (ld);

    const int nc = std::min (buffer.getNumChannels(), numChannels);
    const int size = lookahead + 1;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float d = outputGain.getNextValue() * limitDrive.getNextValue();
        float peak = 0.0f;
        for (int ch = 0; ch < nc; ++ch)
        {
            const float w = d * buffer.getSample (ch, i);
            delay[ch][(size_t) writePos] = w;
            peak = std::max (peak, std::abs (w));
        }
        gainNeed[(size_t) writePos] = peak > 0.966f ? 0.966f / peak : 1.0f;
        float lowest = 1.0f;
        for (float g : gainNeed)
            lowest = std::min (lowest, g);
        gain = lowest + (lowest < gain ? attackCoef : releaseCoef) * (gain - lowest);
        writePos = (writePos + 1) % size;
        for (int ch = 0; ch < nc; ++ch)
            buffer.setSample (ch, i, juce::jlimit (-0.966f, 0.966f, delay[ch][(size_t) writePos] * gain));
    }
}

//==============================================================================
float AutoMakeup::step (float inPow, float g, float cap, float powerCoef, float makeupCoef)
{
    follow (inPower, inPow, powerCoef);
    follow (outPower, g * g * inPow, powerCoef);
    if (inPower > 1e-7f)
        follow (makeup, juce::jlimit (1.0f, cap, std::sqrt (inPower / (outPower + 1e-12f))), makeupCoef);
    return makeup;
}

//==============================================================================
void DeEsser::begin (const Values& v, double sampleRate, float amount)
{
    attack = onePole (sampleRate, v.attackTime);
    release = onePole (sampleRate, v.releaseTime);
    active = amount > activeAbove;
    sensitivity = v.baseSensitivity + v.sensitivityPerAmount * amount;
    ceiling = v.maxReductionPerAmount * amount;
    offset = v.offsetDb;
}

float DeEsser::channelStep (Svf& split, float x, int ch)
{
    const float band = split.process (x, ch);
    if (! active)
        return x;
    follow (bandEnvelope[ch], std::abs (band), attack, release);
    follow (fullEnvelope[ch], std::abs (x), attack, release);
    return x + band * (std::pow (10.0f, -reductionDb / 20.0f) - 1.0f);
}

void DeEsser::reductionStep (int n, float& blockMax)
{
    if (! active)
    {
        reductionDb = 0.0f;
        return;
    }
    const float b = std::max (std::max (bandEnvelope[0], bandEnvelope[n - 1]), 1e-9f);
    const float f = std::max (std::max (fullEnvelope[0], fullEnvelope[n - 1]), 1e-9f);
    const float fullDb = 20.0f * std::log10 (f);
    float t = (20.0f * std::log10 (b) - fullDb + offset) * sensitivity;
    t = t < 0.0f ? 0.0f : std::min (t, ceiling);
    // Silence (and the floor of the level) must not ask for a reduction.
    if (fullDb < -90.0f)
        t = 0.0f;
    follow (reductionDb, t, attack, release);
    blockMax = std::max (blockMax, reductionDb);
}

//==============================================================================
void ThreeBandEq::prepare (double rate)
{
    for (auto* f : { &lowEq, &midEq, &highEq })
        f->prepare (rate);
    for (auto* sm : { &lowGainDb, &midGainDb, &highGainDb, &inputGainDb })
        sm->reset (rate, 0.03);
    lowFreqHz.reset (rate, 0.03);
    midToneHz.reset (rate, 0.03);
    firstBlock = true;
}

void ThreeBandEq::begin (float inputDb, float lowDb, float lowHz, bool lowShelf, float midDb, float midHz,
                         float highDb, int highShape)
{
    if (firstBlock)
    {
        lowGainDb.setCurrentAndTargetValue (lowDb);
        midGainDb.setCurrentAndTargetValue (midDb);
        highGainDb.setCurrentAndTargetValue (highDb);
        inputGainDb.setCurrentAndTargetValue (inputDb);
        lowFreqHz.setCurrentAndTargetValue (lowHz);
        midToneHz.setCurrentAndTargetValue (midHz);
        firstBlock = false;
        coeffsDirty = true;
    }
    if (lowShelf != lastLowShelf || highShape != lastHighShape)
    {
        lastLowShelf = lowShelf;
        lastHighShape = highShape;
        coeffsDirty = true;
    }
    lowGainDb.setTargetValue (lowDb);
    midGainDb.setTargetValue (midDb);
    highGainDb.setTargetValue (highDb);
    inputGainDb.setTargetValue (inputDb);
    lowFreqHz.setTargetValue (lowHz);
    midToneHz.setTargetValue (midHz);
}

float ThreeBandEq::chunk (int len)
{
    bool ramping = false;
    for (auto* sm : { &lowGainDb, &midGainDb, &highGainDb, &inputGainDb })
    {
        ramping = ramping || sm->isSmoothing();
        if (sm->isSmoothing())
            sm->skip (len);
    }
    for (auto* sm : { &lowFreqHz, &midToneHz })
    {
        ramping = ramping || sm->isSmoothing();
        if (sm->isSmoothing())
            sm->skip (len);
    }
    if (coeffsDirty || ramping)
    {
        coeffsDirty = false;
        update();
    }
    lowOn = std::abs (lowGainDb.getCurrentValue()) > 0.01f;
    midOn = std::abs (midGainDb.getCurrentValue()) > 0.01f;
    highOn = std::abs (highGainDb.getCurrentValue()) > 0.01f;
    return std::pow (10.0f, inputGainDb.getCurrentValue() / 20.0f);
}

void ThreeBandEq::update()
{
    const float lowHz = lowEq.clampHz (lowFreqHz.getCurrentValue());
    if (lastLowShelf)
        lowEq.lowShelf (lowHz, lowGainDb.getCurrentValue());
    else
        lowEq.bell (lowHz, lowGainDb.getCurrentValue(), 1.0f);
    midEq.bell (midEq.clampHz (midToneHz.getCurrentValue()), midGainDb.getCurrentValue(), 0.9f);
    designHigh (highEq, lastHighShape, highGainDb.getCurrentValue());
}

//==============================================================================
void BusCompressor::begin (const Values& v, double sampleRate, float amount)
{
    active = amount > activeAbove;
    thr = -30.0f * amount;
    slope = 1.0f - 1.0f / (2.0f + 4.0f * amount);
    cap = v.makeupCap;
    detA = onePole (sampleRate, v.detectorAttack);
    detR = onePole (sampleRate, v.detectorRelease);
    redA = onePole (sampleRate, v.reductionAttack);
    redR = onePole (sampleRate, v.reductionRelease);
    powerCoef = onePole (sampleRate, 0.4);
    makeupCoef = onePole (sampleRate, 0.3);
}

void BusCompressor::frame (float* x, int n, float& blockMax)
{
    if (! active)
    {
        detectorDb = -120.0f;
        reductionDb = 0.0f;
        makeup.clear();
        return;
    }
    float p = 0.0f, in = 0.0f;
    for (int ch = 0; ch < n; ++ch)
    {
        p = std::max (p, std::abs (x[ch]));
        in += x[ch] * x[ch];
    }
    follow (detectorDb, 20.0f * std::log10 (std::max (p, 1e-9f)), detA, detR);
    const float o = detectorDb - thr;
    float target = 0.0f;
    if (o > 3.0f)
        target = slope * o;
    else if (o > -3.0f)
        target = slope * (o + 3.0f) * (o + 3.0f) / 12.0f;
    follow (reductionDb, target, redA, redR);
    const float g = std::pow (10.0f, -reductionDb / 20.0f);
    const float m = makeup.step (in, g, cap, powerCoef, makeupCoef);
    for (int ch = 0; ch < n; ++ch)
        x[ch] *= g * m;
    blockMax = std::max (blockMax, reductionDb);
}

//==============================================================================
void StripModel::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    hostRate = sampleRate;
    maxBlock = std::max (1, maxBlockSize);
    channels = std::max (1, numChannels);
    for (size_t i = 1; i < oversamplers.size(); ++i)
    {
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) channels, i, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        oversamplers[i]->initProcessing ((size_t) maxBlockSize);
    }
    cut.prepare (hostRate);
    prepareTone (hostRate);
    output.prepare (hostRate, channels);
    oversamplingIndex = -1;
    updateOversampling ((int) valueOf (params, "oversampling", 2.0f));
}

void StripModel::updateOversampling (int index)
{
    const int i = juce::jlimit (0, 3, index);
    if (i == oversamplingIndex)
        return;
    oversamplingIndex = i;
    saturate.rerate (hostRate * (double) (1 << i), channels);
    latency = output.lookahead;
    if (auto& os = oversamplers[(size_t) i])
    {
        os->reset();
        latency += juce::roundToInt (os->getLatencyInSamples());
    }
}

void StripModel::process (juce::AudioBuffer<float>& buffer)
{
    // Longer blocks than prepared go through in prepared-size pieces, as the plug-ins take them.
    if (buffer.getNumSamples() > maxBlock)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += maxBlock)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (maxBlock, buffer.getNumSamples() - start));
            process (piece);
        }
        return;
    }

    juce::ScopedNoDenormals noDenormals;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* x = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
    }

    updateOversampling ((int) valueOf (params, "oversampling", 2.0f));
    cut.process (buffer, valueOf (params, "loCut", 20.0f), valueOf (params, "hiCut", 20000.0f));
    processTone (buffer, params);

    const float amount = valueOf (params, "saturate", 0.0f);
    const int mode = (int) valueOf (params, "satMode", 0.0f);
    juce::dsp::AudioBlock<float> block (buffer);
    if (auto& os = oversamplers[(size_t) oversamplingIndex])
    {
        auto up = os->processSamplesUp (block);
        saturate.process (up, amount, mode);
        os->processSamplesDown (block);
    }
    else
        saturate.process (block, amount, mode);

    output.process (buffer, valueOf (params, "output", 0.0f), valueOf (params, "limit", 0.0f));
}
}
