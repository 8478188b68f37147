#include "BassModel.h"
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvoref
{
namespace
{
// Butterworth dampings as the bass chain has them (deliberately not the exact square root and cosines).
constexpr float butterworth2 = 1.4142271f;
constexpr float butterworth4First = 1.8477458f;
constexpr float butterworth4Second = 0.76534516f;

constexpr double rampSeconds = 0.03;
constexpr int coefficientChunk = 16;
constexpr float activity = 0.0005f;

using Linear = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
using Multiplicative = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

// One-pole coefficient of a time constant in seconds, computed in double and used as float.
float onePole (double rate, double seconds)
{
    return (float) std::exp (-1.0 / (rate * seconds));
}

// y follows v with the attack coefficient while v is above y, the release one otherwise.
void follow (float& y, float v, float attack, float release)
{
    const float coef = v > y ? attack : release;
    y = v + coef * (y - v);
}

// Gives a smoother its block target; on a stage's first block it jumps there instead of ramping.
template <typename Smoother>
void aim (Smoother& smoother, float target, bool jump)
{
    if (jump)
        smoother.setCurrentAndTargetValue (target);
    smoother.setTargetValue (target);
}

float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// Two-channel topology-preserving state-variable filter; out = m0 x + m1 band + m2 low.
struct Svf
{
    double sampleRate = 44100.0;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float ic1eq[2] {}, ic2eq[2] {};

    void prepare (double rate)
    {
        sampleRate = rate;
        ic1eq[0] = ic1eq[1] = ic2eq[0] = ic2eq[1] = 0.0f;
    }

    float process (float x, int ch)
    {
        const float d = x - ic2eq[ch];
        const float band = a1 * ic1eq[ch] + a2 * d;
        const float low = ic2eq[ch] + a2 * ic1eq[ch] + a3 * d;
        ic1eq[ch] = 2.0f * band - ic1eq[ch];
        ic2eq[ch] = 2.0f * low - ic2eq[ch];
        return m0 * x + m1 * band + m2 * low;
    }

    float clamped (float f) const { return std::clamp (f, 10.0f, (float) (0.45 * sampleRate)); }
    float limited (float f) const { return std::min (f, (float) (0.45 * sampleRate)); }

    float tanRule (float f) const
    {
        return (float) std::tan (juce::MathConstants<double>::pi * (double) f / sampleRate);
    }

    void setDamping (float g, float k)
    {
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void setMix (float w0, float w1, float w2)
    {
        m0 = w0;
        m1 = w1;
        m2 = w2;
    }

    void lowPass (float f, float k)
    {
        setDamping (tanRule (f), k);
        setMix (0.0f, 0.0f, 1.0f);
    }

    void highPass (float f, float k)
    {
        setDamping (tanRule (f), k);
        setMix (1.0f, -k, -1.0f);
    }

    void bandPass (float f, float k)
    {
        setDamping (tanRule (f), k);
        setMix (0.0f, k, 0.0f);
    }

    void bell (float f, float q, float db)
    {
        const float a = std::pow (10.0f, db / 40.0f);
        const float k = 1.0f / (q * a);
        setDamping (tanRule (f), k);
        setMix (1.0f, k * (a * a - 1.0f), 0.0f);
    }

    void lowShelf (float f, float db)
    {
        const float a = std::pow (10.0f, db / 40.0f);
        setDamping (tanRule (f) / std::sqrt (a), butterworth2);
        setMix (1.0f, butterworth2 * (a - 1.0f), a * a - 1.0f);
    }

    void highShelf (float f, float db)
    {
        const float a = std::pow (10.0f, db / 40.0f);
        setDamping (tanRule (f) * std::sqrt (a), butterworth2);
        setMix (a * a, butterworth2 * (1.0f - a) * a, 1.0f - a * a);
    }
};

// First-order 5 Hz high-pass on a shaper's wet value, one state pair per channel, at the rate the shaper runs at.
struct DcBlocker
{
    float r = 0.0f;
    std::vector<float> x1, y1;

    void prepare (double rate, int channels)
    {
        r = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / rate);
        x1.assign ((size_t) channels, 0.0f);
        y1.assign ((size_t) channels, 0.0f);
    }

    float process (float x, int ch)
    {
        const float y = x - x1[(size_t) ch] + r * y1[(size_t) ch];
        x1[(size_t) ch] = x;
        y1[(size_t) ch] = y;
        return y;
    }
};

// One block's parameter snapshot; choices as indexes.
struct Settings
{
    int ampType = 0;
    float input = 0, ampMix = 0, hiCut = 0, loCut = 0, low = 0, lowFreq = 0, lowComp = 0;
    float lowMid = 0, lowMidFreq = 0, lowMidComp = 0, mid = 0, midTone = 0;
    bool bright = false;
    float compress = 0, enhance = 0, saturate = 0;
    int satMode = 0;
    float output = 0, limit = 0;
    int oversampling = 0;
};

// Every parameter's default, as a fresh instance holds it.
Params layoutDefaults()
{
    return { { "ampType", 0.0f },     { "input", 0.3f },      { "ampMix", 0.0f },       { "hiCut", 20000.0f },
             { "loCut", 20.0f },      { "low", 0.0f },        { "lowFreq", 100.0f },    { "lowComp", 0.0f },
             { "lowMid", 0.0f },      { "lowMidFreq", 400.0f }, { "lowMidComp", 0.0f }, { "mid", 0.0f },
             { "midTone", 1000.0f },  { "bright", 0.0f },     { "compress", 0.0f },     { "enhance", 0.0f },
             { "saturate", 0.0f },    { "satMode", 0.0f },    { "output", 0.0f },       { "limit", 0.0f },
             { "oversampling", 2.0f } };
}

struct CutStage
{
    Svf hp1, hp2, lp1, lp2;
    Multiplicative loCutHz { 20.0f }, hiCutHz { 20000.0f };
    bool firstBlock = true;

    void prepare (double rate)
    {
        for (auto* f : { &hp1, &hp2, &lp1, &lp2 })
            f->prepare (rate);
        loCutHz.reset (rate, rampSeconds);
        hiCutHz.reset (rate, rampSeconds);
        firstBlock = true;
    }

    void update()
    {
        const float lo = loCutHz.getCurrentValue(), hi = hiCutHz.getCurrentValue();
        hp1.highPass (hp1.clamped (lo), butterworth4First);
        hp2.highPass (hp2.clamped (lo), butterworth4Second);
        lp1.lowPass (lp1.clamped (hi), butterworth4First);
        lp2.lowPass (lp2.clamped (hi), butterworth4Second);
    }

    void process (juce::AudioBuffer<float>& buffer, float loCut, float hiCut)
    {
        aim (loCutHz, loCut, firstBlock);
        aim (hiCutHz, hiCut, firstBlock);
        if (firstBlock)
        {
            firstBlock = false;
            update();
        }

        const int channels = std::min (buffer.getNumChannels(), 2);
        const int n = buffer.getNumSamples();
        for (int start = 0; start < n; start += coefficientChunk)
        {
            const int len = std::min (coefficientChunk, n - start);
            if (loCutHz.isSmoothing() || hiCutHz.isSmoothing())
            {
                loCutHz.skip (len);
                hiCutHz.skip (len);
                update();
            }
            const float lo = loCutHz.getCurrentValue(), hi = hiCutHz.getCurrentValue();
            if (lo <= 20.5f && hi >= 19999.0f)
                continue;
            for (int ch = 0; ch < channels; ++ch)
            {
                auto* x = buffer.getWritePointer (ch, start);
                for (int i = 0; i < len; ++i)
                {
                    float v = x[i];
                    if (lo > 20.5f)
                        v = hp2.process (hp1.process (v, ch), ch);
                    if (hi < 19999.0f)
                        v = lp2.process (lp1.process (v, ch), ch);
                    x[i] = v;
                }
            }
        }
    }
};

struct AmpRow
{
    float highPassHz, minDrive, maxDrive;
    int curve;
    float bellHz, bellDb, lowPassHz;
};

// CLEAN, WARM, CRUNCH, DISTORTION, then FUZZ for every other type.
constexpr AmpRow ampRows[5] = {
    { 25.0f, 1.0f, 4.0f, 0, 250.0f, 0.0f, 9000.0f },
    { 30.0f, 1.0f, 8.0f, 1, 250.0f, 2.0f, 5000.0f },
    { 80.0f, 2.0f, 25.0f, 2, 700.0f, 3.0f, 4500.0f },
    { 180.0f, 5.0f, 80.0f, 2, 900.0f, 4.0f, 4000.0f },
    { 60.0f, 10.0f, 150.0f, 3, 600.0f, 2.0f, 3000.0f },
};

float ampCurve (int curve, float w)
{
    switch (curve)
    {
        case 0: return std::tanh (w);
        case 1: return std::tanh (w + 0.3f) - 0.2913f;
        case 2: return std::tanh (2.0f * std::tanh (w));
        default:
        {
            const float q = std::clamp (w, -1.0f, 1.0f);
            return 0.8f * q + 0.25f * (std::abs (q) - 0.5f);
        }
    }
}

struct AmpStage
{
    double sampleRate = 44100.0;
    Svf highPass, bell, lowPass1, lowPass2;
    Linear mix { 0.0f }, driveFactor { 0.0f };
    float inPower = 1e-6f, outPower = 1e-6f, makeup = 1.0f;
    int lastType = -1;
    bool firstBlock = true;
    DcBlocker dc;

    void rerate (double rate, int channels)
    {
        sampleRate = rate;
        for (auto* f : { &highPass, &bell, &lowPass1, &lowPass2 })
            f->prepare (rate);
        mix.reset (rate, rampSeconds);
        driveFactor.reset (rate, rampSeconds);
        inPower = outPower = 1e-6f;
        makeup = 1.0f;
        lastType = -1;
        firstBlock = true;
        dc.prepare (rate, channels);
    }

    void process (juce::dsp::AudioBlock<float>& block, const Settings& s)
    {
        const int type = s.ampType;
        const auto& row = ampRows[(unsigned) type < 4u ? type : 4];
        if (type != lastType)
        {
            lastType = type;
            highPass.highPass (highPass.limited (row.highPassHz), butterworth2);
            bell.bell (bell.limited (row.bellHz), 0.8f, row.bellDb);
            lowPass1.lowPass (lowPass1.limited (row.lowPassHz), butterworth4First);
            lowPass2.lowPass (lowPass2.limited (row.lowPassHz), butterworth4Second);
        }

        const float drive = row.minDrive * std::pow (row.maxDrive / row.minDrive, s.input);
        aim (mix, s.ampMix, firstBlock);
        aim (driveFactor, drive, firstBlock);
        firstBlock = false;

        if (s.ampMix < activity && ! mix.isSmoothing() && mix.getCurrentValue() < activity)
            return;

        const float coef = onePole (sampleRate, 0.3);
        const int channels = std::min ((int) block.getNumChannels(), 2);
        const int n = (int) block.getNumSamples();
        for (int i = 0; i < n; ++i)
        {
            const float m = mix.getNextValue();
            const float dr = driveFactor.getNextValue();
            float x[2] {}, z[2] {};
            float in = 0.0f, out = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
            {
                x[ch] = block.getSample (ch, i);
                const float w = dr * highPass.process (x[ch], ch);
                const float shaped = dc.process (ampCurve (row.curve, w), ch);
                z[ch] = lowPass2.process (lowPass1.process (bell.process (shaped, ch), ch), ch);
                in += x[ch] * x[ch];
                out += z[ch] * z[ch];
            }
            inPower = in + coef * (inPower - in);
            outPower = out + coef * (outPower - out);
            const float target = std::clamp (std::sqrt ((inPower + 1e-9f) / (outPower + 1e-9f)), 0.02f, 8.0f);
            makeup = target + 0.999f * (makeup - target);
            for (int ch = 0; ch < channels; ++ch)
                block.setSample (ch, i, x[ch] + m * (z[ch] * makeup - x[ch]));
        }
    }
};

// Downward compression of one filtered band, added back into the signal; level linked over the frame's channels.
struct BandCompressor
{
    Svf filter;
    float envelope[2] {};
    float reductionDb = 0.0f;

    bool on = false;
    float envAttack = 0, envRelease = 0, redAttack = 0, redRelease = 0, threshold = 0, slope = 0.75f;

    void reset()
    {
        envelope[0] = envelope[1] = 0.0f;
        reductionDb = 0.0f;
    }

    float process (float x, int ch, int channels)
    {
        const float band = filter.process (x, ch);
        if (! on)
            return x;
        follow (envelope[ch], std::abs (band), envAttack, envRelease);
        if (ch == channels - 1)
        {
            const float level = std::max (envelope[0], envelope[channels - 1]);
            const float l = 20.0f * std::log10 (std::max (level, 1e-9f));
            follow (reductionDb, std::max (0.0f, slope * (l - threshold)), redAttack, redRelease);
        }
        return x + band * (dbToGain (-reductionDb) - 1.0f);
    }
};

// Overtones of the low band, made by a rectifying curve on the normalised band and added back, band-limited.
struct Enhancer
{
    Svf source, highPass, lowPass;
    float envelope[2] {};
    float attack = 0, release = 0;

    float process (float x, int ch, float amount)
    {
        const float r = source.process (x, ch);
        if (! (amount > activity))
            return x;
        follow (envelope[ch], std::abs (r), attack, release);
        const float u = r / (1.5f * envelope[ch] + 1e-4f);
        const float h = envelope[ch] * (std::tanh (3.0f * u) + 0.6f * std::abs (u));
        const float y = lowPass.process (highPass.process (h, ch), ch);
        return x + 1.6f * amount * y;
    }
};

// Linked peak compressor with a 6 dB soft knee and a make-up gain that restores the average power it removed.
struct BusCompressor
{
    float detectorDb = -120.0f, reductionDb = 0.0f;
    float inPower = 0.0f, outPower = 0.0f, makeup = 1.0f;

    bool on = false;
    float threshold = 0, slope = 0;
    float detAttack = 0, detRelease = 0, redAttack = 0, redRelease = 0, powerCoef = 0, makeupCoef = 0;
    static constexpr float cap = 40.0f;

    void reset()
    {
        detectorDb = -120.0f;
        reductionDb = 0.0f;
        inPower = outPower = 0.0f;
        makeup = 1.0f;
    }

    void process (float* frame, int channels)
    {
        if (! on)
        {
            reset();
            return;
        }
        float peak = 0.0f, in = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            peak = std::max (peak, std::abs (frame[ch]));
            in += frame[ch] * frame[ch];
        }
        follow (detectorDb, 20.0f * std::log10 (std::max (peak, 1e-9f)), detAttack, detRelease);
        const float o = detectorDb - threshold;
        float target = 0.0f;
        if (o > 3.0f)
            target = slope * o;
        else if (o > -3.0f)
            target = slope * ((o + 3.0f) * (o + 3.0f)) / 12.0f;
        follow (reductionDb, target, redAttack, redRelease);
        const float g = dbToGain (-reductionDb);

        const float out = g * g * in;
        inPower = in + powerCoef * (inPower - in);
        outPower = out + powerCoef * (outPower - out);
        if (inPower > 1e-7f)
        {
            const float t = std::clamp (std::sqrt (inPower / (outPower + 1e-12f)), 1.0f, cap);
            makeup = t + makeupCoef * (makeup - t);
        }
        const float gain = g * makeup;
        for (int ch = 0; ch < channels; ++ch)
            frame[ch] *= gain;
    }
};

struct ToneStage
{
    double sampleRate = 44100.0;
    bool firstBlock = true, coeffsDirty = true;
    Svf lowEq, lowMidEq, midEq, brightEq;
    BandCompressor lowComp, lowMidComp;
    Enhancer enhancer;
    BusCompressor bus;
    Linear lowGainDb { 0.0f }, lowMidGainDb { 0.0f }, midGainDb { 0.0f }, brightGainDb { 0.0f }, enhanceAmount { 0.0f };
    Multiplicative lowMidFreqHz { 400.0f }, midToneHz { 1000.0f }, lowFreqHz { 100.0f };

    void prepare (double rate)
    {
        sampleRate = rate;
        for (auto* f : { &lowEq, &lowMidEq, &midEq, &brightEq, &lowComp.filter, &lowMidComp.filter, &enhancer.source,
                         &enhancer.highPass, &enhancer.lowPass })
            f->prepare (rate);
        for (auto* s : { &lowGainDb, &lowMidGainDb, &midGainDb, &brightGainDb, &enhanceAmount })
            s->reset (rate, rampSeconds);
        for (auto* s : { &lowMidFreqHz, &midToneHz, &lowFreqHz })
            s->reset (rate, rampSeconds);

        enhancer.source.lowPass (enhancer.source.limited (110.0f), butterworth2);
        enhancer.highPass.highPass (enhancer.highPass.limited (140.0f), butterworth2);
        enhancer.lowPass.lowPass (enhancer.lowPass.limited (1200.0f), butterworth2);
        lowComp.filter.lowPass (lowComp.filter.limited (150.0f), butterworth2);

        lowComp.reset();
        lowMidComp.reset();
        enhancer.envelope[0] = enhancer.envelope[1] = 0.0f;
        bus.reset();
        firstBlock = true;
    }

    void updateEq()
    {
        lowEq.lowShelf (lowEq.clamped (lowFreqHz.getCurrentValue()), lowGainDb.getCurrentValue());
        lowMidEq.bell (lowMidEq.clamped (lowMidFreqHz.getCurrentValue()), 1.0f, lowMidGainDb.getCurrentValue());
        midEq.bell (midEq.clamped (midToneHz.getCurrentValue()), 0.9f, midGainDb.getCurrentValue());
        brightEq.highShelf (brightEq.limited (2500.0f), brightGainDb.getCurrentValue());
        lowMidComp.filter.bandPass (lowMidComp.filter.clamped (lowMidFreqHz.getCurrentValue()), 0.8333333f);
    }

    void process (juce::AudioBuffer<float>& buffer, const Settings& s)
    {
        const float brightDb = s.bright ? 4.0f : 0.0f;
        aim (lowGainDb, s.low, firstBlock);
        aim (lowMidGainDb, s.lowMid, firstBlock);
        aim (midGainDb, s.mid, firstBlock);
        aim (brightGainDb, brightDb, firstBlock);
        aim (enhanceAmount, s.enhance, firstBlock);
        aim (lowMidFreqHz, s.lowMidFreq, firstBlock);
        aim (lowFreqHz, s.lowFreq, firstBlock);
        aim (midToneHz, s.midTone, firstBlock);
        if (firstBlock)
        {
            firstBlock = false;
            coeffsDirty = true;
        }

        const double r = sampleRate;
        for (auto* band : { &lowComp, &lowMidComp })
        {
            band->envAttack = onePole (r, 0.002);
            band->envRelease = onePole (r, 0.060);
            band->redAttack = onePole (r, 0.012);
            band->redRelease = onePole (r, 0.160);
            band->slope = 0.75f;
        }
        bus.detAttack = onePole (r, 0.0005);
        bus.detRelease = onePole (r, 0.040);
        bus.redAttack = onePole (r, 0.010);
        bus.redRelease = onePole (r, 0.130);
        bus.powerCoef = onePole (r, 0.400);
        bus.makeupCoef = onePole (r, 0.300);
        enhancer.attack = onePole (r, 0.005);
        enhancer.release = onePole (r, 0.080);

        lowComp.on = s.lowComp > activity;
        lowComp.threshold = -6.0f - 24.0f * s.lowComp;
        lowMidComp.on = s.lowMidComp > activity;
        lowMidComp.threshold = -14.0f - 26.0f * s.lowMidComp;
        bus.on = s.compress > activity;
        bus.threshold = -30.0f * s.compress;
        bus.slope = 1.0f - 1.0f / (2.0f + 4.0f * s.compress);

        const int channels = std::min (buffer.getNumChannels(), 2);
        const int n = buffer.getNumSamples();
        for (int start = 0; start < n; start += coefficientChunk)
        {
            const int len = std::min (coefficientChunk, n - start);
            bool ramping = false;
            for (auto* sm : { &lowGainDb, &lowMidGainDb, &midGainDb, &brightGainDb })
            {
                ramping = ramping || sm->isSmoothing();
                sm->skip (len);
            }
            for (auto* sm : { &lowMidFreqHz, &midToneHz, &lowFreqHz })
            {
                ramping = ramping || sm->isSmoothing();
                sm->skip (len);
            }
            if (coeffsDirty || ramping)
            {
                updateEq();
                coeffsDirty = false;
            }
            enhanceAmount.skip (len);
            const float e = enhanceAmount.getCurrentValue();

            const bool lowOn = std::abs (lowGainDb.getCurrentValue()) > 0.01f;
            const bool lowMidOn = std::abs (lowMidGainDb.getCurrentValue()) > 0.01f;
            const bool midOn = std::abs (midGainDb.getCurrentValue()) > 0.01f;
            const bool brightOn = brightGainDb.getCurrentValue() > 0.001f;

            for (int i = start; i < start + len; ++i)
            {
                float frame[2] {};
                for (int ch = 0; ch < channels; ++ch)
                {
                    float x = buffer.getSample (ch, i);
                    if (lowOn)
                        x = lowEq.process (x, ch);
                    if (lowMidOn)
                        x = lowMidEq.process (x, ch);
                    if (midOn)
                        x = midEq.process (x, ch);
                    if (brightOn)
                        x = brightEq.process (x, ch);
                    x = lowComp.process (x, ch, channels);
                    x = lowMidComp.process (x, ch, channels);
                    x = enhancer.process (x, ch, e);
                    frame[ch] = x;
                }
                bus.process (frame, channels);
                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, frame[ch]);
            }
        }

        if (! lowComp.on)
            lowComp.reductionDb = 0.0f;
        if (! lowMidComp.on)
            lowMidComp.reductionDb = 0.0f;
    }
};

struct SaturateStage
{
    Linear amount { 0.0f };
    bool firstBlock = true;
    DcBlocker dc;

    void rerate (double rate, int channels)
    {
        amount.reset (rate, rampSeconds);
        firstBlock = true;
        dc.prepare (rate, channels);
    }

    static float curve (int mode, float t, float v, float x)
    {
        if (mode == 1)
            return 1.1f * v * (std::tanh (t * x + 0.35f) - 0.3364f);
        if (mode == 2)
        {
            const float q = std::clamp (t * x, -1.5f, 1.5f);
            return v * (q - 0.14814815f * q * q * q);
        }
        return v * std::tanh (t * x);
    }

    void process (juce::dsp::AudioBlock<float>& block, float a, int mode)
    {
        aim (amount, a, firstBlock);
        firstBlock = false;
        if (a < activity && ! amount.isSmoothing())
            return;

        const int channels = (int) block.getNumChannels();
        const int n = (int) block.getNumSamples();
        for (int i = 0; i < n; ++i)
        {
            const float s = amount.getNextValue();
            const float t = 1.0f + 11.0f * s;
            const float v = 1.0f / std::sqrt (t);
            const float u = std::min (8.0f * s, 1.0f);
            for (int ch = 0; ch < channels; ++ch)
            {
                const float x = block.getSample (ch, i);
                const float y = dc.process (curve (mode, t, v, x), ch);
                block.setSample (ch, i, x + u * (y - x));
            }
        }
    }
};

// Output gain and limiter drive, then a look-ahead peak limiter with a fixed ceiling.
struct OutputStage
{
    static constexpr float ceiling = 0.966f;

    Linear outputGain { 0.0f }, limitDrive { 0.0f };
    bool firstBlock = true;
    int lookahead = 64, numChannels = 2, writePos = 0;
    std::array<std::vector<float>, 2> delay;
    std::vector<float> gainNeed;
    float gain = 1.0f, attackCoef = 0.9f, releaseCoef = 0.999f;

    void prepare (double rate, int channels)
    {
        lookahead = std::max (1, (int) std::lround (0.0015 * rate));
        numChannels = std::min (channels, 2);
        for (auto& ring : delay)
            ring.assign ((size_t) lookahead + 1, 0.0f);
        gainNeed.assign ((size_t) lookahead + 1, 1.0f);
        writePos = 0;
        gain = 1.0f;
        attackCoef = (float) std::exp (-1.0 / ((double) lookahead / 3.0));
        releaseCoef = (float) std::exp (-1.0 / (0.08 * rate));
        outputGain.reset (rate, rampSeconds);
        limitDrive.reset (rate, rampSeconds);
        firstBlock = true;
    }

    void process (juce::AudioBuffer<float>& buffer, float outputDb, float limitDb)
    {
        const float outTarget = std::pow (10.0f, 0.05f * outputDb);
        const float driveTarget = std::pow (10.0f, 0.05f * limitDb);
        aim (outputGain, outTarget, firstBlock);
        aim (limitDrive, driveTarget, firstBlock);
        firstBlock = false;

        const int channels = std::min (buffer.getNumChannels(), numChannels);
        const int ring = lookahead + 1;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float d = outputGain.getNextValue() * limitDrive.getNextValue();
            float peak = 0.0f;
            for (int ch = 0; ch < channels; ++ch)
            {
                const float w = d * buffer.getSample (ch, i);
                delay[(size_t) ch][(size_t) writePos] = w;
                peak = std::max (peak, std::abs (w));
            }
            gainNeed[(size_t) writePos] = peak > ceiling ? ceiling / peak : 1.0f;
            float lowest = 1.0f;
            for (float need : gainNeed)
                lowest = std::min (lowest, need);
            gain = lowest + (lowest < gain ? attackCoef : releaseCoef) * (gain - lowest);
            writePos = (writePos + 1) % ring;
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample (ch, i, std::clamp (delay[(size_t) ch][(size_t) writePos] * gain, -ceiling, ceiling));
        }
    }
};

}

struct BassModel::Chain
{
    Params values = layoutDefaults();
    double sampleRate = 44100.0;
    int maxBlock = 0, numChannels = 2;
    int oversamplingIndex = -1, latency = 0;

    CutStage cut;
    AmpStage amp;
    ToneStage tone;
    SaturateStage saturate;
    OutputStage output;
    using Bank = std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4>;
    Bank ampOversamplers, satOversamplers;

    Settings snapshot() const
    {
        static const std::pair<const char*, float Settings::*> floats[] = {
            { "input", &Settings::input },       { "ampMix", &Settings::ampMix },
            { "hiCut", &Settings::hiCut },       { "loCut", &Settings::loCut },
            { "low", &Settings::low },           { "lowFreq", &Settings::lowFreq },
            { "lowComp", &Settings::lowComp },   { "lowMid", &Settings::lowMid },
            { "lowMidFreq", &Settings::lowMidFreq }, { "lowMidComp", &Settings::lowMidComp },
            { "mid", &Settings::mid },           { "midTone", &Settings::midTone },
            { "compress", &Settings::compress }, { "enhance", &Settings::enhance },
            { "saturate", &Settings::saturate }, { "output", &Settings::output },
            { "limit", &Settings::limit },
        };
        Settings s;
        for (const auto& [id, field] : floats)
            s.*field = values.at (id);
        s.ampType = (int) values.at ("ampType");
        s.bright = values.at ("bright") > 0.5f;
        s.satMode = (int) values.at ("satMode");
        s.oversampling = (int) values.at ("oversampling");
        return s;
    }

    void updateOversampling (int index)
    {
        const int i = std::clamp (index, 0, 3);
        if (i == oversamplingIndex)
            return;
        oversamplingIndex = i;
        const double rate = sampleRate * (double) (1 << i);
        amp.rerate (rate, numChannels);
        saturate.rerate (rate, numChannels);
        latency = output.lookahead;
        for (auto* bank : { &ampOversamplers, &satOversamplers })
            if (auto* os = (*bank)[(size_t) i].get())
            {
                os->reset();
                latency += juce::roundToInt (os->getLatencyInSamples());
            }
    }

    void prepare (double rate, int blockSize, int channels)
    {
        sampleRate = rate;
        maxBlock = std::max (1, blockSize);
        numChannels = std::max (1, channels);
        for (size_t i = 1; i < 4; ++i)
            for (auto* bank : { &ampOversamplers, &satOversamplers })
            {
                (*bank)[i] = std::make_unique<juce::dsp::Oversampling<float>> (
                    (size_t) numChannels, i, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
                (*bank)[i]->initProcessing ((size_t) maxBlock);
            }
        cut.prepare (rate);
        tone.prepare (rate);
        output.prepare (rate, numChannels);
        oversamplingIndex = -1;
        updateOversampling (snapshot().oversampling);
    }

    // Runs a shaper on the block, inside the applied slot's oversampler when there is one (2X to 8X).
    template <typename Shaper>
    void shapeAtOversampledRate (Bank& bank, juce::dsp::AudioBlock<float>& block, Shaper&& shaper)
    {
        if (auto* os = bank[(size_t) oversamplingIndex].get())
        {
            auto up = os->processSamplesUp (block);
            shaper (up);
            os->processSamplesDown (block);
        }
        else
        {
            shaper (block);
        }
    }

    void processChunk (juce::AudioBuffer<float>& buffer)
    {
        const Settings s = snapshot();
        updateOversampling (s.oversampling);
        cut.process (buffer, s.loCut, s.hiCut);

        juce::dsp::AudioBlock<float> block (buffer);
        shapeAtOversampledRate (ampOversamplers, block, [&] (auto& b) { amp.process (b, s); });
        tone.process (buffer, s);
        shapeAtOversampledRate (satOversamplers, block, [&] (auto& b) { saturate.process (b, s.saturate, s.satMode); });
        output.process (buffer, s.output, s.limit);
    }
};

BassModel::BassModel() : chain (std::make_unique<Chain>()) {}

BassModel::~BassModel() = default;

void BassModel::prepare (double sampleRate, int maxBlockSize, int numChannels)
{
    chain->prepare (sampleRate, maxBlockSize, numChannels);
}

void BassModel::setParameters (const Params& values)
{
    for (const auto& [id, value] : values)
        chain->values[id] = value;
}

void BassModel::process (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += chain->maxBlock)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (chain->maxBlock, total - start));
        chain->processChunk (part);
    }
}

int BassModel::latencySamples() const
{
    return chain->latency;
}

const std::vector<Program>& bassPrograms()
{
    // One column per program, in the order of the factory list; `bright` as 0/1, choices as indexes.
    static const std::vector<Program> programs = [] {
        const char* names[8] = { "Default",     "Clean DI Polish", "Fingerstyle Warm", "Pick Rock",
                                 "Metal Grind", "Fuzz Wall",       "Slap Bright",      "Sub Synth" };
        struct Row
        {
            const char* id;
            float values[8];
        };
        const Row rows[] = {
            { "ampType", { 0, 0, 1, 2, 3, 4, 0, 0 } },
            { "input", { 0.3f, 0.3f, 0.3f, 0.45f, 0.6f, 0.5f, 0.3f, 0.3f } },
            { "ampMix", { 0, 0, 0.4f, 0.5f, 0.55f, 0.4f, 0, 0 } },
            { "hiCut", { 20000, 14000, 8000, 12000, 9000, 6000, 16000, 6000 } },
            { "loCut", { 20, 30, 30, 35, 35, 30, 30, 20 } },
            { "low", { 0, 2, 3, 2, 3, 2, 2, 3 } },
            { "lowComp", { 0, 0.3f, 0.3f, 0.4f, 0.5f, 0.4f, 0.3f, 0.5f } },
            { "lowMid", { 0, -2, -3, -3, -4, -2, -4, -2 } },
            { "lowMidFreq", { 400, 300, 250, 400, 500, 350, 350, 200 } },
            { "lowMidComp", { 0, 0.2f, 0.2f, 0.2f, 0.3f, 0.2f, 0.3f, 0.2f } },
            { "mid", { 0, 0, -1, 3, 4, 2, 2, 0 } },
            { "midTone", { 1000, 1000, 800, 1200, 1500, 900, 2500, 1000 } },
            { "bright", { 0, 0, 0, 1, 1, 0, 1, 0 } },
            { "compress", { 0, 0.35f, 0.4f, 0.45f, 0.5f, 0.4f, 0.55f, 0.4f } },
            { "enhance", { 0, 0.2f, 0.25f, 0.15f, 0.2f, 0.1f, 0.1f, 0.5f } },
            { "saturate", { 0, 0.15f, 0.25f, 0.2f, 0.2f, 0.3f, 0.1f, 0.25f } },
            { "satMode", { 0, 0, 1, 0, 0, 2, 0, 1 } },
            { "output", { 0, 0, 0, 0, 0, 0, 0, 0 } },
            { "limit", { 0, 2, 2, 3, 4, 3, 3, 3 } },
            { "lowFreq", { 100, 90, 90, 100, 80, 100, 80, 60 } },
        };
        std::vector<Program> out;
        for (int p = 0; p < 8; ++p)
        {
            Program program { names[p], {} };
            for (const auto& row : rows)
                program.values[row.id] = row.values[p];
            out.push_back (std::move (program));
        }
        return out;
    }();
    return programs;
}
}
