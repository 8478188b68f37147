#include "DrumsModel.h"

#include <algorithm>
#include <cmath>

namespace kelvoref
{
namespace
{
constexpr float activity = 0.0005f;
constexpr float knee = 0.966f - 0.2898f;
constexpr float kneeWidth = 0.2898f;
constexpr float ceiling = 0.966f;

constexpr float butter4First = 1.8477458f;
constexpr float butter4Second = 0.76534516f;
constexpr float butter2 = 1.4142271f;

enum SvfType { lowPass = 0, highPass = 1, bell = 2 };

// One-pole coefficient for a time constant in seconds: computed in double, used in float.
float coef (double seconds, double fs)
{
    return (float) std::exp (-1.0 / (seconds * fs));
}

// A state following v: the attack coefficient while v is above it, the release one otherwise.
void follow (float& y, float v, float attack, float release)
{
    y = v + (y - v) * (v > y ? attack : release);
}

float valueOr (const Params& p, const char* id, float fallback)
{
    auto it = p.find (id);
    return it != p.end() ? it->second : fallback;
}
}

const std::vector<Program>& drumPrograms()
{
    static const std::vector<Program> programs = []
    {
        const char* names[] = { "KICK", "SNARE", "SN BTM", "TOM", "HAT", "OH", "ROOM", "BUS" };
        // One row per parameter, one column per drum.
        const std::vector<std::pair<const char*, std::array<float, 8>>> rows {
            { "lowCut", { 30, 80, 180, 50, 300, 150, 80, 20 } },
            { "highCut", { 22000, 18000, 18000, 16000, 22000, 22000, 14000, 22000 } },
            { "mid", { -3, -2, -3, -3, -2, -2, -3, 0 } },
            { "midFreq", { 400, 550, 450, 500, 900, 600, 500, 1000 } },
            { "tight", { 0.4f, 0.3f, 0, 0.3f, 0, 0, 0.2f, 0.2f } },
            { "tightFreq", { 80, 200, 200, 120, 120, 120, 150, 80 } },
            { "smooth", { 0.2f, 0.3f, 0.3f, 0.2f, 0.4f, 0.35f, 0.3f, 0.2f } },
            { "smoothFreq", { 6000, 6000, 7000, 5000, 8000, 7000, 5000, 7000 } },
            { "comp", { 0.35f, 0.4f, 0.35f, 0.3f, 0.2f, 0.25f, 0.45f, 0.3f } },
            { "slam", { 0, 0, 0, 0, 0, 0, 1, 0 } },
            { "drive", { 0.2f, 0.25f, 0.15f, 0.2f, 0.1f, 0.1f, 0.3f, 0.15f } },
            { "clip", { 0.2f, 0.25f, 0.1f, 0.15f, 0, 0.1f, 0.2f, 0.3f } },
            { "output", { 0, 0, -3, 0, 0, 0, 0, 0 } },
        };
        std::vector<Program> out;
        for (int drum = 0; drum < 8; ++drum)
        {
            Program program { names[drum], { { "drum", (float) drum } } };
            for (const auto& [id, column] : rows)
                program.values[id] = column[(size_t) drum];
            out.push_back (program);
        }
        return out;
    }();
    return programs;
}

DrumTiming drumTiming (float drumRaw)
{
    static const DrumTiming table[] = {
        { 0.015, 0.26, 0.12 }, { 0.008, 0.14, 0.10 }, { 0.005, 0.10, 0.08 }, { 0.012, 0.32, 0.15 },
        { 0.003, 0.07, 0.06 }, { 0.010, 0.18, 0.14 }, { 0.005, 0.22, 0.09 },
    };
    const int index = (int) drumRaw;
    if (index >= 0 && index <= 6)
        return table[index];
    return { 0.02, 0.18, 0.15 };
}

Params drumsLayoutDefaults()
{
    return { { "drum", 0.0f },     { "lowCut", 20.0f },    { "highCut", 22000.0f },   { "mid", 0.0f },
             { "midFreq", 800.0f }, { "tight", 0.0f },     { "tightFreq", 100.0f },   { "smooth", 0.0f },
             { "smoothFreq", 6000.0f }, { "comp", 0.0f },  { "slam", 0.0f },          { "drive", 0.0f },
             { "clip", 0.0f },      { "output", 0.0f },    { "oversampling", 2.0f },  { "phase", 0.0f } };
}

void DrumsModel::Svf::update (int newType, float damping, float cutoffHz, float bellA)
{
    type = newType;
    k = damping;
    const float cutoff = cutoffHz < 10.0f ? 10.0f : std::min (cutoffHz, (float) (0.49 * sampleRate));
    const auto g = (float) std::tan (juce::MathConstants<double>::pi * (double) cutoff / sampleRate);
    a1 = 1.0f / (g * (g + k) + 1.0f);
    a2 = g * a1;
    a3 = g * a2;
    bellGain = type == bell ? (bellA * bellA - 1.0f) * k : 0.0f;
}

float DrumsModel::Svf::processSample (float x, int ch)
{
    float& s1 = ic1eq[ch];
    float& s2 = ic2eq[ch];
    const float d = x - s2;
    const float band = a1 * s1 + a2 * d;
    const float low = s2 + a2 * s1 + a3 * d;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    if (type == lowPass)
        return low;
    if (type == highPass)
        return x - k * band - low;
    return x + bellGain * band;
}

void DrumsModel::Svf::clear()
{
    ic1eq[0] = ic1eq[1] = ic2eq[0] = ic2eq[1] = 0.0f;
}

DrumsModel::DrumsModel()
{
    values = drumsLayoutDefaults();
    for (const auto& [id, v] : drumPrograms().front().values)
        values[id] = v;
}

DrumsModel::~DrumsModel() = default;

void DrumsModel::setParameters (const Params& newValues)
{
    for (const auto& [id, v] : newValues)
        values[id] = v;
}

void DrumsModel::prepare (double rate, int maxBlockSize, int numChannels)
{
    sampleRate = rate;
    maxBlock = maxBlockSize;
    outChannels = std::max (numChannels, 1);
    prepareTone();

    for (int n = 1; n <= 3; ++n)
    {
        oversamplers[(size_t) n] = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) outChannels, (size_t) n, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversamplers[(size_t) n]->initProcessing ((size_t) maxBlockSize);
    }

    outputGain.reset (rate, 0.03);
    outputGain.setCurrentAndTargetValue (std::pow (10.0f, 0.05f * valueOr (values, "output", 0.0f)));

    oversamplingIndex = -1;
    applyOversampling (valueOr (values, "oversampling", 2.0f));
}

void DrumsModel::applyOversampling (float raw)
{
    const int idx = juce::jlimit (0, 3, (int) raw);
    if (idx == oversamplingIndex)
        return;
    oversamplingIndex = idx;
    latency = 0;
    if (auto& os = oversamplers[(size_t) idx])
    {
        os->reset();
        latency = juce::roundToInt (os->getLatencyInSamples());
    }
    rerateSaturation (sampleRate * std::pow (2.0, idx));
}

void DrumsModel::process (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    const int total = buffer.getNumSamples();
    const int step = maxBlock > 0 ? maxBlock : std::max (total, 1);
    for (int start = 0; start < total; start += step)
        processChunk (buffer, start, std::min (step, total - start));
}

void DrumsModel::processChunk (juce::AudioBuffer<float>& whole, int start, int n)
{
    juce::AudioBuffer<float> buffer (whole.getArrayOfWritePointers(), whole.getNumChannels(), start, n);
    const int channels = buffer.getNumChannels();
    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }

    const Block p { valueOr (values, "drum", 0),        valueOr (values, "lowCut", 20),
                    valueOr (values, "highCut", 22000), valueOr (values, "mid", 0),
                    valueOr (values, "midFreq", 800),   valueOr (values, "tight", 0),
                    valueOr (values, "tightFreq", 100), valueOr (values, "smooth", 0),
                    valueOr (values, "smoothFreq", 6000), valueOr (values, "comp", 0),
                    valueOr (values, "slam", 0),        valueOr (values, "drive", 0),
                    valueOr (values, "clip", 0),        valueOr (values, "output", 0),
                    valueOr (values, "oversampling", 2), valueOr (values, "phase", 0) };

    applyOversampling (p.oversampling);

    juce::dsp::AudioBlock<float> block (buffer);
    processTone (block, std::min (channels, toneChannels), p);

    if (auto& os = oversamplers[(size_t) oversamplingIndex])
    {
        auto up = os->processSamplesUp (block);
        processSaturation (up, p.drive, p.clip);
        os->processSamplesDown (block);
    }
    else
    {
        processSaturation (block, p.drive, p.clip);
    }

    if (p.clip > activity)
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::clip (buffer.getWritePointer (ch), buffer.getReadPointer (ch), -ceiling,
                                               ceiling, n);

    outputGain.setTargetValue (std::pow (10.0f, 0.05f * p.output));
    for (int i = 0; i < n; ++i)
    {
        const float gain = outputGain.getNextValue();
        for (int ch = 0; ch < channels; ++ch)
            buffer.getWritePointer (ch)[i] *= gain;
    }
}

void DrumsModel::prepareTone()
{
    toneChannels = std::min (outChannels, 2);
    for (auto* s : { &hp1, &hp2, &lp1, &lp2, &midEq, &tailSplit, &tameSplit })
    {
        s->sampleRate = sampleRate;
        s->clear();
    }
    for (auto* s : { &lowCutHz, &highCutHz, &midFreqHz, &tightFreqHz, &smoothFreqHz })
        s->reset (sampleRate, 0.03);
    for (auto* s : { &midGainDb, &tightAmount, &smoothAmount })
        s->reset (sampleRate, 0.03);
    toneFirstBlock = true;
    for (int ch = 0; ch < 2; ++ch)
        fastEnvelope[ch] = slowEnvelope[ch] = tameEnvelope[ch] = 0.0f;
    detectorDb = -120.0f;
    reductionDb = inPower = outPower = 0.0f;
    makeup = 1.0f;
}

void DrumsModel::processTone (juce::dsp::AudioBlock<float> block, int channels, const Block& p)
{
    lowCutHz.setTargetValue (p.lowCut);
    highCutHz.setTargetValue (p.highCut);
    midGainDb.setTargetValue (p.mid);
    midFreqHz.setTargetValue (p.midFreq);
    tightFreqHz.setTargetValue (p.tightFreq);
    smoothFreqHz.setTargetValue (p.smoothFreq);
    tightAmount.setTargetValue (p.tight);
    smoothAmount.setTargetValue (p.smooth);

    if (toneFirstBlock)
    {
        lowCutHz.setCurrentAndTargetValue (p.lowCut);
        highCutHz.setCurrentAndTargetValue (p.highCut);
        midGainDb.setCurrentAndTargetValue (p.mid);
        midFreqHz.setCurrentAndTargetValue (p.midFreq);
        tightFreqHz.setCurrentAndTargetValue (p.tightFreq);
        smoothFreqHz.setCurrentAndTargetValue (p.smoothFreq);
        tightAmount.setCurrentAndTargetValue (p.tight);
        smoothAmount.setCurrentAndTargetValue (p.smooth);
        toneFirstBlock = false;
        refreshCoefficients = true;
    }

    const bool slam = p.slam > 0.5f;
    const bool compOn = p.comp > activity;
    const DrumTiming timing = drumTiming (p.drum);
    const float threshold = slam ? -6.0f - 34.0f * p.comp : -30.0f * p.comp;
    const float width = slam ? 3.0f : 6.0f;
    const float slope = slam ? 0.95f : 1.0f - 1.0f / (4.0f * p.comp + 2.0f);
    const double fs = sampleRate;
    const float redAttack = coef (slam ? 0.0003 : timing.compAttack, fs);
    const float redRelease = coef (slam ? 0.045 : timing.compRelease, fs);
    const float detAttack = coef (0.0001, fs);
    const float detRelease = coef (slam ? 0.03 : 0.06, fs);
    const float envFast = coef (0.0005, fs), fastRelease = coef (0.025, fs);
    const float slowRelease = coef (timing.tailRelease, fs);
    const float tameAttack = coef (0.0003, fs), tameRelease = coef (0.06, fs);
    const float powerCoef = coef (0.4, fs), makeupCoef = coef (0.3, fs);

    const int n = (int) block.getNumSamples();
    for (int start = 0; start < n; start += 16)
    {
        const int len = std::min (16, n - start);
        const bool ramping = lowCutHz.isSmoothing() || highCutHz.isSmoothing() || midFreqHz.isSmoothing()
                          || tightFreqHz.isSmoothing() || smoothFreqHz.isSmoothing() || midGainDb.isSmoothing();
        lowCutHz.skip (len);
        highCutHz.skip (len);
        midFreqHz.skip (len);
        tightFreqHz.skip (len);
        smoothFreqHz.skip (len);
        midGainDb.skip (len);
        if (ramping || refreshCoefficients)
        {
            refreshCoefficients = false;
            const float lo = lowCutHz.getCurrentValue(), hi = highCutHz.getCurrentValue();
            hp1.update (highPass, butter4First, lo);
            hp2.update (highPass, butter4Second, lo);
            lp1.update (lowPass, butter4First, hi);
            lp2.update (lowPass, butter4Second, hi);
            const float a = std::pow (10.0f, midGainDb.getCurrentValue() / 40.0f);
            midEq.update (bell, 1.0f / (0.9f * a), midFreqHz.getCurrentValue(), a);
            tailSplit.update (lowPass, butter2, tightFreqHz.getCurrentValue());
            tameSplit.update (highPass, butter2, smoothFreqHz.getCurrentValue());
        }
        tightAmount.skip (len);
        smoothAmount.skip (len);
        const float t = tightAmount.getCurrentValue(), s = smoothAmount.getCurrentValue();

        const float floorGain = std::pow (10.0f, -24.0f * t / 20.0f);
        const float tailExponent = 2.5f * t;
        const float tameGain = std::pow (10.0f, -6.0f * s / 20.0f);
        const float tameThreshold = std::pow (10.0f, (12.0f * (1.0f - s) - 30.0f) / 20.0f);
        const float tameExponent = 1.0f - 1.0f / (5.0f * s + 1.0f);

        const bool lowCutOn = lowCutHz.getCurrentValue() > 20.5f;
        const bool highCutOn = highCutHz.getCurrentValue() < 21999.0f;
        const bool bellOn = std::abs (midGainDb.getCurrentValue()) > 0.01f;
        const bool phase = p.phase > 0.5f;

        for (int i = start; i < start + len; ++i)
        {
            float peak = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
            {
                float x = block.getSample (ch, i);
                if (phase)
                    x = -x;
                if (lowCutOn)
                    x = hp2.processSample (hp1.processSample (x, ch), ch);
                if (highCutOn)
                    x = lp2.processSample (lp1.processSample (x, ch), ch);
                if (bellOn)
                    x = midEq.processSample (x, ch);

                const float lowBand = tailSplit.processSample (x, ch);
                if (t > activity)
                {
                    const float e = std::abs (lowBand);
                    follow (fastEnvelope[ch], e, envFast, fastRelease);
                    follow (slowEnvelope[ch], e, envFast, slowRelease);
                    const float r = slowEnvelope[ch] <= 1e-6f
                                        ? 1.0f
                                        : juce::jlimit (0.0f, 1.0f, fastEnvelope[ch] / slowEnvelope[ch]);
                    const float g = std::max (std::pow (r, tailExponent), floorGain);
                    x = (x - lowBand) + g * lowBand;
                }

                const float highBand = tameSplit.processSample (x, ch);
                if (s > activity)
                {
                    follow (tameEnvelope[ch], std::abs (highBand), tameAttack, tameRelease);
                    const float env = tameEnvelope[ch];
                    const float gain = env <= tameThreshold ? tameGain
                                                            : tameGain * std::pow (tameThreshold / env, tameExponent);
                    x = (x - highBand) + gain * highBand;
                }

                block.setSample (ch, i, x);
                peak = std::max (peak, std::abs (x));
            }

            if (! compOn)
            {
                detectorDb = -120.0f;
                reductionDb = inPower = outPower = 0.0f;
                makeup = 1.0f;
                continue;
            }
            const float level = 20.0f * std::log10 (std::max (peak, 1e-9f));
            follow (detectorDb, level, detAttack, detRelease);
            const float over = detectorDb - threshold;
            float wanted = 0.0f;
            if (over > width / 2.0f)
                wanted = slope * over;
            else if (over > -width / 2.0f)
                wanted = slope * (over + width / 2.0f) * (over + width / 2.0f) / (2.0f * width);
            follow (reductionDb, wanted, redAttack, redRelease);
            const float gain = std::pow (10.0f, -0.05f * reductionDb);

            float power = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
                power += block.getSample (ch, i) * block.getSample (ch, i);
            inPower = power + (inPower - power) * powerCoef;
            const float outP = gain * gain * power;
            outPower = outP + (outPower - outP) * powerCoef;
            if (inPower > 1e-7f)
            {
                const float target = juce::jlimit (1.0f, 40.0f, std::sqrt (inPower / (outPower + 1e-12f)));
                makeup = target + (makeup - target) * makeupCoef;
            }
            const float total = gain * makeup;
            for (int ch = 0; ch < channels; ++ch)
                block.setSample (ch, i, block.getSample (ch, i) * total);
        }
    }
}

void DrumsModel::rerateSaturation (double rate)
{
    driveAmount.reset (rate, 0.03);
    clipAmount.reset (rate, 0.03);
    satFirstBlock = true;
    dcR = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / rate);
    dcX1.assign ((size_t) outChannels, 0.0f);
    dcY1.assign ((size_t) outChannels, 0.0f);
}

void DrumsModel::processSaturation (juce::dsp::AudioBlock<float> block, float drive, float clip)
{
    if (satFirstBlock)
    {
        driveAmount.setCurrentAndTargetValue (drive);
        clipAmount.setCurrentAndTargetValue (clip);
        satFirstBlock = false;
    }
    driveAmount.setTargetValue (drive);
    clipAmount.setTargetValue (clip);

    const int channels = std::min ((int) block.getNumChannels(), (int) dcX1.size());
    const int n = (int) block.getNumSamples();
    for (int i = 0; i < n; ++i)
    {
        const float d = driveAmount.getNextValue();
        const float q = clipAmount.getNextValue();
        const float k = 1.0f + 15.0f * d;
        const float norm = std::pow (k, 0.45f);
        const float b = 0.12f * d;
        const float tb = std::tanh (b);
        const float g = std::pow (10.0f, 18.0f * q * 0.05f);
        const float m = std::min (8.0f * d, 1.0f);
        const bool driveOn = d > activity;
        const bool clipOn = q > activity;
        if (! driveOn && ! clipOn)
            continue;

        for (int ch = 0; ch < channels; ++ch)
        {
            float x = block.getSample (ch, i);
            if (driveOn)
            {
                // The bias makes the curve's output carry DC: a 5 Hz blocker on the wet value, before the mix.
                const float curve = (std::tanh (k * x + b) - tb) / norm;
                const float wet = curve - dcX1[(size_t) ch] + dcR * dcY1[(size_t) ch];
                dcX1[(size_t) ch] = curve;
                dcY1[(size_t) ch] = wet;
                x = x + m * (wet - x);
            }
            if (clipOn)
            {
                // Up to the knee the clip gain alone; above it a tanh bend of slope 1 toward the ceiling.
                const float y = g * x;
                const float a = std::abs (y);
                x = a > knee ? std::copysign (knee + kneeWidth * std::tanh ((a - knee) / kneeWidth), y) : y;
            }
            block.setSample (ch, i, x);
        }
    }
}
}
