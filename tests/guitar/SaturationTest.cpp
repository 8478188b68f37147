#include "GuitarSupport.h"

namespace
{
// One sample through a fresh guitar saturation stage, the amount already resting at `amount`.
float shape (float x, float amount, int mode)
{
    kgtr::SaturateStage stage;
    stage.prepare (48000.0);
    float sample = x;
    float* channels[] = { &sample };
    juce::dsp::AudioBlock<float> block (channels, 1, 1);
    stage.process (block, amount, mode);
    return sample;
}

constexpr int tape = 0, tube = 1, inflate = 2;
}

TEST (GuitarSaturation, CurveValues)
{
    struct Case { const char* what; int mode; float amount, in, out, tolerance; };
    const Case cases[] = {
        { "INFLATE lifts 0.5", inflate, 1.0f, 0.5f, 0.725f, 1e-6f },
        { "INFLATE is odd", inflate, 1.0f, -0.5f, -0.725f, 1e-6f },
        { "INFLATE lifts 0.1", inflate, 1.0f, 0.1f, 0.2458f, 1e-6f },
        { "INFLATE keeps full scale", inflate, 1.0f, 1.0f, 1.0f, 0.0f },
        { "INFLATE passes beyond full scale", inflate, 1.0f, 1.3f, 1.3f, 0.0f },
        { "INFLATE passes below minus full scale", inflate, 1.0f, -2.5f, -2.5f, 0.0f },
        { "INFLATE at half amount", inflate, 0.5f, 0.5f, 0.6125f, 1e-6f },
        { "TAPE drive 10 at full amount", tape, 1.0f, 1.0f, 0.31622776f, 1e-6f },
        { "TAPE gains about 10 dB on small samples", tape, 1.0f, 0.001f, 0.0031622f, 1e-6f },
        { "TUBE offset of silence", tube, 0.5f, 0.0f, -1.147e-5f, 5e-8f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (shape (c.in, c.amount, c.mode), c.out, c.tolerance) << c.what;
}

TEST (GuitarSaturation, AmountBelowTheThresholdLeavesTheBlockAlone)
{
    for (int mode : { tape, tube, inflate })
        for (float amount : { 0.0f, 0.0004f })
            EXPECT_EQ (shape (0.37f, amount, mode), 0.37f) << mode << " " << amount;
    EXPECT_NE (shape (0.37f, 0.0005f, inflate), 0.37f);
}

// INFLATE rises monotonically from 0 to exactly 1 with the slope 1 + 1.8 x amount at silence.
TEST (GuitarSaturation, InflateIsMonotonicWithItsSlopeAtSilence)
{
    float previous = 0.0f;
    for (int i = 1; i <= 1000; ++i)
    {
        const float y = shape ((float) i / 1000.0f, 1.0f, inflate);
        ASSERT_GE (y, previous) << i;
        ASSERT_LE (y, 1.0f) << i;
        previous = y;
    }
    EXPECT_NEAR (shape (1.0e-4f, 1.0f, inflate) / 1.0e-4f, 2.8f, 1e-3f);
    EXPECT_NEAR (shape (1.0e-4f, 0.5f, inflate) / 1.0e-4f, 1.9f, 1e-3f);
}
