#pragma once
#include "Settings.h"
#include "dsp/DcBlocker.h"
#include "dsp/Dsp.h"
#include "dsp/Svf.h"
#include <juce_dsp/juce_dsp.h>

// The bass amp model, run inside its oversampler: high-pass, drive into the type's curve, a 5 Hz DC blocker,
// bell and fourth-order low-pass colouring, level matching of the shaped signal to the input, then a dry/wet
// blend by ampMix. The amp type picks filters, curve and drive range; `input` sets the drive in that range.
namespace kbass
{
struct AmpTypeTable
{
    float highPassHz[4], minDrive[4], maxDrive[4];
    int curve[4];
    float bellHz[4], bellDb[4], lowPassHz[4];
};

// Rows CLEAN, WARM, CRUNCH, DISTORTION; every other type is FUZZ.
constexpr AmpTypeTable ampTypeTable {
    { 25.0f, 30.0f, 80.0f, 180.0f },
    { 1.0f, 1.0f, 2.0f, 5.0f },
    { 4.0f, 8.0f, 25.0f, 80.0f },
    { 0, 1, 2, 2 },
    { 250.0f, 250.0f, 700.0f, 900.0f },
    { 0.0f, 2.0f, 3.0f, 4.0f },
    { 9000.0f, 5000.0f, 4500.0f, 4000.0f },
};

struct AmpRow
{
    float highPassHz, minDrive, maxDrive;
    int curve;
    float bellHz, bellDb, lowPassHz;
};

AmpRow ampRow (int type) noexcept;
float ampCurve (int curve, float w) noexcept;
// The same curve over n samples in place, the tanh curves through the array math.
void ampCurve (int curve, float* w, int n) noexcept;
// The drive factor that `input` (0..1) selects within the type's range.
float ampDrive (int type, float input) noexcept;

struct AmpStage
{
    // Samples shaped at a time: the stack arrays of one pass.
    static constexpr int subBlock = 128;

    double sampleRate = 44100.0;
    Svf highPass, bell, lowPass1, lowPass2;
    LinearSmoother mix { 0.0f };
    LinearSmoother driveFactor { 0.0f };
    float inPower = 1.0e-6f;
    float outPower = 1.0e-6f;
    float makeup = 1.0f;
    int lastType = -1;
    bool firstBlock = true;
    // The colouring pass in one eight-lane AVX2 vector, which gives the same samples as the baseline's two
    // four-lane ones: set by prepare where the host has AVX2.
    bool wideLanes = false;
    // Takes out the DC the curves make (FUZZ's is -0.125 at rest) before it reaches the bell.
    DcBlocker dcBlocker;

    // Re-rating to the oversampled rate, on every oversampling switch.
    void prepare (double oversampledRate) noexcept;
    void process (juce::dsp::AudioBlock<float>& block, const Settings& settings) noexcept;
};
}
