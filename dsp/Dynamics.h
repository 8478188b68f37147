#pragma once
#include "Dsp.h"
#include "Svf.h"
#include <limits>

// Dynamics sub-blocks of the tone sections. Each is one algorithm with a small table of values that
// every plug-in fills in with its own numbers; times are in seconds, levels in dB, amounts 0..1.
// The owner calls beginBlock once per block (coefficients at the block's rate), then works frame by frame.
namespace kbass
{
// Downward compression of one filtered band, added back into the signal. The level is linked across
// channels and the reduction moves once per frame: by default when the frame's last channel is processed
// (so channel 0 uses the previous frame's reduction and channel 1 the new one); with `afterFrame`, once
// every channel is through, so all channels of a frame use the previous frame's reduction.
struct BandCompressor
{
    struct Values
    {
        double envelopeAttack, envelopeRelease;
        float thresholdAtZero, thresholdPerAmount; // threshold = thresholdAtZero + thresholdPerAmount x amount
        float slope;                               // share of the overshoot removed: ratio 1 / (1 - slope)
        double reductionAttack, reductionRelease;
        float slopePerAmount = 0.0f;               // slope = slope + slopePerAmount x amount
        float maxTargetDb = std::numeric_limits<float>::infinity();
        bool afterFrame = false;
    };

    explicit BandCompressor (const Values& v) : values (v) {}

    Values values;
    Svf filter;
    float envelope[2] = { 0.0f, 0.0f };
    float reductionDb = 0.0f;
    // The gain the reduction last moved to, 10^(-reductionDb / 20) as the array math gave it: the gain of the
    // first frame's earlier channels in the next call, so that how a block is split into calls changes nothing.
    float gainBefore = 1.0f;

    void reset() noexcept;
    void beginBlock (double rate, float amount) noexcept;
    // Frames start .. start + numFrames of one or two channels in place. The envelopes and the reduction
    // follow frame by frame; the levels and the gains go through the array math a sub-block at a time.
    void processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept;
    // a.processBlock, then b.processBlock on what a gave, with the same samples: both at once, b a sub-block
    // behind a, their recursions side by side.
    static void processSeries (BandCompressor& a, BandCompressor& b, float* const* channel, int numChannels, int start,
                               int numFrames) noexcept;
    void endBlock() noexcept;

    bool on = false;
    float meterDb = 0.0f; // the block's largest reduction; 0 while off

private:
    static constexpr int subBlock = 64;

    // The reduction's steps over gains[0 .. n): the targets from the linked levels' log10 (n rounded up to 4
    // must fit), the follower toward them, and the gains' exponents of ten.
    void targets (int n) noexcept;
    void followTargets (float& reduction, float& meter, int n) noexcept;
    void exponents (int n) noexcept;
    // The gains of frames first .. first + n, in gains, applied to the bands of the channels.
    void applyGains (float* const* channel, int numChannels, int first, int n) noexcept;

    float threshold = 0.0f, slope = 0.0f, envAttack = 0.0f, envRelease = 0.0f, redAttack = 0.0f, redRelease = 0.0f;
    float bands[2][subBlock] {}; // each channel's filtered band
    float gains[subBlock] {};    // per frame: the linked level, its log10, the gain's exponent of ten, the gain
};

// Adds overtones of a low band: the band is normalised by its envelope, bent by a tanh and a
// rectifier, filtered and mixed back. The source filter runs on every sample, the rest only while on.
struct Enhancer
{
    struct Values
    {
        double envelopeAttack, envelopeRelease;
        float normaliser = 1.5f, offset = 1.0e-4f, drive = 3.0f, rectified = 0.6f, outputGain = 1.6f;
    };

    explicit Enhancer (const Values& v) : values (v) {}

    Values values;
    Svf source, highPass, lowPass;
    float envelope[2] = { 0.0f, 0.0f };

    void reset() noexcept;
    void beginBlock (double rate) noexcept;
    // Frames start .. start + numFrames of each channel in place, at one amount. The filters and the envelope
    // run sample by sample; the tanh over a sub-block of its normalised band at a time.
    void processBlock (float* const* channel, int numChannels, int start, int numFrames, float amount) noexcept;

private:
    // Frames in flight between the envelope and the high-pass: sub-blocks of span frames in a ring of ringFrames
    // (a power of two); a call of up to shortCall frames, too short to fill the ring, takes the steps in turn.
    static constexpr int span = 16, ringFrames = 2 * span, shortCall = 16;

    void processShort (float* x0, float* x1, int numChannels, int numFrames, float amount) noexcept;
    // The ratio, its tanh and the overtones of frames first .. first + n (n <= span) of the ring.
    void shape (int first, int n) noexcept;

    float envAttack = 0.0f, envRelease = 0.0f;
    // Each frame's two channels side by side.
    float ratios[2 * ringFrames] {};    // the source's band, then the band over its envelope
    float envelopes[2 * ringFrames] {}; // the envelope at each sample
    float overtones[2 * ringFrames] {}; // drive x ratio, its tanh, then the overtones
};

// Lowers one filtered band (sibilance, harshness) by as many dB as its level comes near or above the
// level of the whole signal, and adds the change back, so the rest of the spectrum passes untouched. The
// split filter always runs, so its states stay current while the block is off; the envelopes freeze
// then and the reduction drops to 0. Levels are linked across channels; the reduction moves once per
// frame, after every channel has used the previous frame's value.
struct DeEsser
{
    enum class Split
    {
        highPass,
        bandPass // unity peak
    };

    struct Values
    {
        Split split;
        float splitHz, splitK;         // limited to 0.45 x the rate at preparation
        double attackTime, releaseTime; // both envelopes and the reduction
        float offsetDb;                 // added to the band-to-full level difference
        float baseSensitivity, sensitivityPerAmount; // dB of reduction per dB of excess
        float maxReductionPerAmount;    // dB
        float silenceFloorDb = -90.0f;  // a full-band level below this asks for no reduction
    };

    explicit DeEsser (const Values& v) : values (v) {}

    float bandEnvelope[2] = { 0.0f, 0.0f };
    float fullEnvelope[2] = { 0.0f, 0.0f };
    float reductionDb = 0.0f;
    Values values;
    Svf splitFilter;

    // Rates and designs the split filter, clears its states and the dynamics state.
    void prepare (double rate) noexcept;
    void reset() noexcept;
    void beginBlock (double rate, float amount) noexcept;
    // The channel step: the band of x, reduced by the previous frame's reduction.
    float processSample (float x, int ch) noexcept;
    // The reduction step, once per frame after the channel steps.
    void updateReduction (int numChannels) noexcept;
    // Both steps for frames start .. start + numFrames of up to two channels in place: the filter and the
    // envelopes in the lanes of one vector, the levels' logarithms and the gains through the array math,
    // only the reduction's follower frame by frame.
    void processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept;

    bool on = false;
    float meterDb = 0.0f; // the block's largest reduction; 0 while off

private:
    static constexpr int subBlock = 64;

    float attack = 0.0f, release = 0.0f, sensitivity = 0.0f, ceilingDb = 0.0f;
    float bandGain = 0.0f; // 10^(-reductionDb / 20) - 1, the share of the band taken away
    float bands[2][subBlock] {}; // each channel's band
    float fullLevels[subBlock] {}; // per frame: the linked full-band envelope, then its log10
    float bandLevels[subBlock] {}; // the same for the band, then the reduction's exponent of ten, then the gain
};

// Restores the level a compressor took away, from slow power averages before and after its gain.
struct AutoMakeup
{
    struct Values
    {
        double powerTime = 0.4, makeupTime = 0.3;
        float cap = 40.0f, powerFloor = 1.0e-7f;
    };

    explicit AutoMakeup (const Values& v) : values (v) {}

    Values values;
    float inPower = 0.0f, outPower = 0.0f, makeup = 1.0f;

    void reset() noexcept;
    void beginBlock (double rate) noexcept;
    // power: the owner's measure of the frame (the bus compressor feeds the sum of the channels' squares,
    // the leveller and the parallel compressor their mean); gain: the compressor's linear gain.
    float process (float power, float gain) noexcept;

    // process in its three steps, for an owner that takes them over arrays of frames: the power averages of a
    // frame; the targets of n frames from their averages (out[i] becomes the target; n rounded up to a multiple
    // of 4 must fit the arrays); the make-up's follower toward a frame's target.
    void followPowers (float power, float gain, float& in, float& out) const noexcept
    {
        const float o = gain * gain * power;
        in = power + powerCoef * (in - power);
        out = o + powerCoef * (out - o);
    }
    void targets (const float* in, float* out, int n) const noexcept;
    void followTarget (float& m, float in, float target) const noexcept
    {
        if (in > values.powerFloor)
            m = target + makeupCoef * (m - target);
    }

private:
    float powerCoef = 0.0f, makeupCoef = 0.0f;
};

// What the soft-knee compressors share: threshold and ratio that move with the amount, the knee's target
// reduction, its follower and the block's meter. Values types name the fields thresholdAtZero,
// thresholdPerAmount, ratioAtZero, ratioPerAmount, kneeDb, reductionAttack and reductionRelease.
struct SoftKneeCore
{
    bool on = false;
    float meterDb = 0.0f; // the block's largest reduction; 0 while off

    template <typename Values>
    void beginKnee (const Values& v, double rate, float amount) noexcept
    {
        redAttack = onePoleCoef (rate, v.reductionAttack);
        redRelease = onePoleCoef (rate, v.reductionRelease);
        threshold = v.thresholdAtZero + v.thresholdPerAmount * amount;
        slope = 1.0f - 1.0f / (v.ratioAtZero + v.ratioPerAmount * amount);
        kneeDb = v.kneeDb;
        on = isOn (amount);
        meterDb = 0.0f;
    }

    // Moves reductionDb toward the knee's target for a level in dB; returns the linear gain it asks for.
    float reduce (float& reductionDb, float levelDb) noexcept;
    // The same step; returns that gain's exponent of ten (-reductionDb / 20), for gains taken over arrays.
    float reduceExponent (float& reductionDb, float levelDb) noexcept;

protected:
    // softKneeReductionDb of each over[i] - threshold in place, for i < n rounded up to a multiple of 4.
    void kneeTargets (float* over, int n) const noexcept;

    float threshold = 0.0f, slope = 0.0f, kneeDb = 0.0f, redAttack = 0.0f, redRelease = 0.0f;
};

// Linked feed-forward peak compressor with a soft knee, applied to whole frames, followed by make-up.
struct BusCompressor : SoftKneeCore
{
    struct Values
    {
        double detectorAttack, detectorRelease;
        float thresholdAtZero, thresholdPerAmount; // dB
        float ratioAtZero, ratioPerAmount;
        float kneeDb = 6.0f;
        double reductionAttack, reductionRelease;
        AutoMakeup::Values makeup;
    };

    explicit BusCompressor (const Values& v) : values (v), autoMakeup (v.makeup) {}

    Values values;
    float detectorDb = -120.0f;
    float reductionDb = 0.0f;
    AutoMakeup autoMakeup;

    void reset() noexcept;
    void beginBlock (double rate, float amount) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    // Frames start .. start + numFrames of the channels in place: the detector's levels and the gains go
    // through the array math a sub-block at a time; only the followers run frame by frame.
    void processBlock (float* const* channel, int numChannels, int start, int numFrames) noexcept;

private:
    static constexpr int subBlock = 64;
    // The followers in series (detector, reduction, power averages, make-up): the sub-blocks in flight.
    static constexpr int depth = 4;
    // A call of up to this many frames is too short to fill the pipeline and takes the steps in turn.
    static constexpr int shortCall = subBlock;

    void processShort (float* const* channel, int numChannels, int start, int numFrames) noexcept;

    struct Frames
    {
        float levels[subBlock]; // the peak, its dB, the detector, the knee's target, the reduction, the gain
        float powers[subBlock]; // the sum of squares
        float in[subBlock], out[subBlock]; // the make-up's power averages, then (out) its target
    };

    float detAttack = 0.0f, detRelease = 0.0f;
    Frames frames[depth] {};
};

// Mean-square levelling with a soft knee whose threshold and ratio move with the amount, followed by
// make-up. Applied to whole frames; the level is the mean of the channels' squares.
struct Leveller : SoftKneeCore
{
    struct Values
    {
        double averagingTime;                      // the mean square follows both ways with this time
        float thresholdAtZero, thresholdPerAmount; // dB
        float ratioAtZero, ratioPerAmount;
        float kneeDb;
        double reductionAttack, reductionRelease;
        AutoMakeup::Values makeup;
    };

    explicit Leveller (const Values& v) : values (v), autoMakeup (v.makeup) {}

    Values values;
    float reductionDb = 0.0f;
    float meanSquare = 0.0f;
    AutoMakeup autoMakeup;

    void reset() noexcept;
    void beginBlock (double rate, float amount) noexcept;
    // Levels frames start .. start + numFrames of the channels in place and writes the mean of each frame's
    // squares after the gain to powers[0 .. numFrames). While off the state rests and the frames pass
    // unchanged. The mean squares and the reduction follow frame by frame; levels and gains go through the
    // array math a sub-block at a time.
    void processBlock (float* const* channel, int numChannels, int start, int numFrames, float* powers) noexcept;

private:
    static constexpr int subBlock = 64;

    float averagingCoef = 0.0f;
    float levels[subBlock] {}; // per frame: the mean square, its log10, the gain's exponent of ten, the gain
};

// A hard-knee compressor mixed in parallel with the dry signal (gain 1 + amount x compressed gain x make-up),
// then a trim that brings the blend back toward the input power and never raises it. The mode picks the
// threshold, ratio and timing.
struct ParallelCompressor
{
    struct Mode
    {
        float thresholdDb, ratio;
        double attack, release;
    };

    struct Values
    {
        Mode modes[3];                            // any index other than 1 or 2 takes modes[0]
        double detectorAttack, detectorRelease;
        AutoMakeup::Values makeup;
        float trimMin, trimMax;                   // linear bounds of the trim
        double blendTime, trimTime;               // blend power averaging, trim smoothing

        const Mode& mode (int index) const noexcept;
    };

    explicit ParallelCompressor (const Values& v) : values (v), autoMakeup (v.makeup) {}

    Values values;
    float detectorDb = -120.0f;
    float reductionDb = 0.0f;
    AutoMakeup autoMakeup;
    float blendPower = 0.0f;
    float trim = 1.0f;

    void reset() noexcept;
    void beginBlock (double rate, int mode, bool active) noexcept;
    // Frames start .. start + numFrames in place, with powers[0 .. numFrames) the mean of each frame's squares
    // and the amount of the parallel path. Levels and gains go through the array math a sub-block at a time.
    void processBlock (float* const* channel, int numChannels, int start, int numFrames, const float* powers,
                       float amount) noexcept;

    bool on = false;
    float meterDb = 0.0f; // the block's largest reduction in frames whose amount is on

private:
    static constexpr int subBlock = 64;

    float levels[subBlock] {}; // per frame: the level, its log10, the gain's exponent of ten, the gain
    float threshold = 0.0f, slope = 0.0f;
    float detAttack = 0.0f, detRelease = 0.0f, redAttack = 0.0f, redRelease = 0.0f, blendCoef = 0.0f, trimCoef = 0.0f;
};
}
