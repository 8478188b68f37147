#pragma once
#include "ReferenceModel.h"
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// The pieces that the vocals and guitar reference chains have in common: the state-variable filter and its
// coefficient rules, the cut filters, the shaper with its wet-path DC blocker, the output gain and look-ahead
// limiter, the one-pole followers and make-up tracker, the band-level reducer (de-esser / de-harsh), the bus
// compressor, and the strip skeleton that runs them around the saturation oversampler. Gains in dB, frequencies
// in Hz, times in seconds.
namespace kelvoref
{
using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

// Plain value of a parameter, or its layout default when the caller did not give it.
float valueOf (const Params& values, const char* id, float fallback);

// A dynamics amount counts as on above this.
constexpr float activeAbove = 0.0005f;

// exp(-1 / (fs T)) in double, used in float.
float onePole (double sampleRate, double seconds);

// y <- v + c (y - v), with the attack coefficient while v is above y.
inline void follow (float& y, float v, float attack, float release)
{
    const float c = v > y ? attack : release;
    y = v + c * (y - v);
}

inline void follow (float& y, float v, float c) { y = v + c * (y - v); }

// Two-channel topology-preserving state-variable filter: out = m0 x + m1 band + m2 low.
struct Svf
{
    double sampleRate = 44100.0;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 1.0f, m1 = 0.0f, m2 = 0.0f;
    float ic1eq[2] {}, ic2eq[2] {};

    float process (float x, int ch)
    {
        const float d = x - ic2eq[ch];
        const float band = a1 * ic1eq[ch] + a2 * d;
        const float low = ic2eq[ch] + a2 * ic1eq[ch] + a3 * d;
        ic1eq[ch] = 2.0f * band - ic1eq[ch];
        ic2eq[ch] = 2.0f * low - ic2eq[ch];
        return m0 * x + m1 * band + m2 * low;
    }

    void prepare (double rate);
    void lowPass (float hz, float k);
    void highPass (float hz, float k);
    void bandPass (float hz, float k);
    void bell (float hz, float gainDb, float q);
    void lowShelf (float hz, float gainDb);
    void highShelf (float hz, float gainDb);

    // [10, 0.45 fs] and [.., 0.45 fs] of this filter's own rate.
    float clampHz (float hz) const;
    float limitHz (float hz) const;

private:
    float tanRule (float hz) const;
    void setDamping (float g, float k);
};

constexpr float butterworth2 = 1.4142271f;
constexpr float butterworth4a = 1.8477458f;
constexpr float butterworth4b = 0.76534516f;

// Fourth-order Butterworth low cut and high cut, each left out of the path while at its end of travel.
struct CutStage
{
    Svf hp1, hp2, lp1, lp2;
    MultiplicativeSmoother loCutHz { 20.0f }, hiCutHz { 20000.0f };
    bool firstBlock = true;

    void prepare (double rate);
    void process (juce::AudioBuffer<float>& buffer, float loCut, float hiCut);

private:
    void update();
};

// First-order 5 Hz high-pass on a shaper's curve output, per channel.
struct DcBlocker
{
    float r = 0.0f;
    std::vector<float> x1, y1;

    void prepare (double rate, int channels);
    float process (float x, int ch)
    {
        const float y = x - x1[(size_t) ch] + r * y1[(size_t) ch];
        x1[(size_t) ch] = x;
        y1[(size_t) ch] = y;
        return y;
    }
};

// Oversampled waveshaper with three curves chosen by the mode index.
struct SaturateStage
{
    enum class ThirdCurve
    {
        clippedCubic,  // vocals EDGE (the bass HARD curve)
        inflate        // guitar INFLATE
    };

    struct Values
    {
        float drivePerAmount;  // t = 1 + drivePerAmount * s
        ThirdCurve third;
    };

    explicit SaturateStage (Values v) : values (v) {}

    void rerate (double oversampledRate, int channels);
    void process (juce::dsp::AudioBlock<float>& block, float amountTarget, int mode);

    Values values;
    LinearSmoother amount;
    bool firstBlock = true;
    DcBlocker blocker;
};

// Output gain and limit drive feeding a look-ahead peak limiter with a fixed ceiling.
struct OutputStage
{
    int lookahead = 64;
    int numChannels = 2;
    int writePos = 0;
    std::vector<float> delay[2];
    std::vector<float> gainNeed;
    float gain = 1.0f, attackCoef = 0.9f, releaseCoef = 0.999f;
    LinearSmoother outputGain, limitDrive;
    bool firstBlock = true;

    void prepare (double rate, int channels);
    void process (juce::AudioBuffer<float>& buffer, float outputDb, float limitDb);
};

// Make-up gain that gives back what a compressor gain took from the power average.
struct AutoMakeup
{
    float inPower = 0.0f, outPower = 0.0f, makeup = 1.0f;

    void clear() { *this = {}; }
    // inPow is the frame's power before the gain g; powerCoef the 400 ms, makeupCoef the 300 ms coefficient.
    float step (float inPow, float g, float cap, float powerCoef, float makeupCoef);
};

// Lowers one split band by the dB its level stands above the full signal's (plus an offset, times a
// sensitivity), adding the change back as band (gain - 1). The vocals de-esser and the guitar de-harsh.
struct DeEsser
{
    struct Values
    {
        float offsetDb, baseSensitivity, sensitivityPerAmount, maxReductionPerAmount;
        double attackTime, releaseTime;
    };

    float bandEnvelope[2] {}, fullEnvelope[2] {}, reductionDb = 0.0f;

    // Once per block.
    void begin (const Values& v, double sampleRate, float amount);
    float channelStep (Svf& split, float x, int ch);
    void reductionStep (int n, float& blockMax);

private:
    bool active = false;
    float attack = 0.0f, release = 0.0f, sensitivity = 0.0f, ceiling = 0.0f, offset = 0.0f;
};

// Input gain and the three EQ bands both tone sections open with: a low bell (Q 1) or low shelf, a mid bell
// (Q 0.9) and a high band whose shapes the variant designs. Smoothed chunk by chunk; a band within 0.01 dB of
// flat is left out and keeps its states.
struct ThreeBandEq
{
    // Designs the high band for a shape index at the given gain.
    using HighBand = void (*) (Svf& filter, int shape, float gainDb);

    ThreeBandEq (float lowHz, HighBand high) : lowFreqHz (lowHz), designHigh (high) {}

    void prepare (double rate);
    // Once per block, the block's values; the first block after preparation snaps every smoother.
    void begin (float inputDb, float lowDb, float lowHz, bool lowShelf, float midDb, float midHz, float highDb,
                int highShape);
    // Advances the smoothers over a chunk of len samples; returns the chunk's input gain.
    float chunk (int len);
    float process (float x, int ch)
    {
        if (lowOn)
            x = lowEq.process (x, ch);
        if (midOn)
            x = midEq.process (x, ch);
        if (highOn)
            x = highEq.process (x, ch);
        return x;
    }

    bool firstBlock = true;

private:
    void update();

    Svf lowEq, midEq, highEq;
    LinearSmoother lowGainDb, midGainDb, highGainDb, inputGainDb;
    MultiplicativeSmoother lowFreqHz, midToneHz { 1000.0f };
    HighBand designHigh;
    bool coeffsDirty = true, lastLowShelf = false;
    int lastHighShape = 0;
    bool lowOn = false, midOn = false, highOn = false;
};

// Linked peak compressor over the frame with a 6 dB knee and make-up.
struct BusCompressor
{
    struct Values
    {
        double detectorAttack, detectorRelease, reductionAttack, reductionRelease;
        float makeupCap;
    };

    float detectorDb = -120.0f, reductionDb = 0.0f;
    AutoMakeup makeup;

    void begin (const Values& v, double sampleRate, float amount);
    // x holds the frame's n samples (channels 0..n-1), changed in place.
    void frame (float* x, int n, float& blockMax);

private:
    bool active = false;
    float thr = 0.0f, slope = 0.0f, cap = 40.0f;
    float detA = 0.0f, detR = 0.0f, redA = 0.0f, redR = 0.0f, powerCoef = 0.0f, makeupCoef = 0.0f;
};

// The vocals and guitar chain around a variant's tone section: cut filters, tone, saturation inside the
// chosen oversampler, output gain and limiter. Latency = look-ahead + the whole-sample latency of the
// oversampler in use.
class StripModel : public Model
{
public:
    explicit StripModel (SaturateStage::Values saturation) : saturate (saturation) {}

    void prepare (double sampleRate, int maxBlockSize, int numChannels) override;
    void setParameters (const Params& values) override { params = values; }
    void process (juce::AudioBuffer<float>& buffer) override;
    int latencySamples() const override { return latency; }

protected:
    virtual void prepareTone (double sampleRate) = 0;
    virtual void processTone (juce::AudioBuffer<float>& buffer, const Params& values) = 0;

private:
    void updateOversampling (int index);

    CutStage cut;
    SaturateStage saturate;
    OutputStage output;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 4> oversamplers;
    int oversamplingIndex = -1;
    double hostRate = 44100.0;
    int channels = 2;
    int maxBlock = 512;
    int latency = 0;
    Params params;
};
}
