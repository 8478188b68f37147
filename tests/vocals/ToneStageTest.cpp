#include "vocals/ToneStage.h"
#include "tests/common/EngineTestSupport.h"
#include <cmath>
#include <functional>

namespace
{
using Controls = kvox::ToneStage::Controls;
constexpr float pi = juce::MathConstants<float>::pi;

using kelvotest::noise;

// Two channels in quadrature: the mean of the channels' squares is amplitude^2 / 2 at every frame.
juce::AudioBuffer<float> quadrature (int samples, float meanSquareDb, float hz = 500.0f, double rate = 44100.0)
{
    const float a = std::sqrt (2.0f * std::pow (10.0f, meanSquareDb / 10.0f));
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float w = 2.0f * pi * hz * (float) i / (float) rate;
        b.setSample (0, i, a * std::sin (w));
        b.setSample (1, i, a * std::cos (w));
    }
    return b;
}

juce::AudioBuffer<float> sine (int channels, int samples, float hz, double rate, float level = 0.5f)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * std::sin (2.0f * pi * hz * (float) i / (float) rate));
    return b;
}

kvox::ToneStage::Reductions run (kvox::ToneStage& tone, juce::AudioBuffer<float>& b, const Controls& c)
{
    juce::dsp::AudioBlock<float> block (b);
    return tone.process (block, c);
}

// Runs `blocks` blocks, each a fresh copy of the signal; returns the last block's reductions.
kvox::ToneStage::Reductions settle (kvox::ToneStage& tone, const Controls& c, const std::function<juce::AudioBuffer<float>()>& make, int blocks)
{
    kvox::ToneStage::Reductions last;
    for (int k = 0; k < blocks; ++k)
    {
        auto b = make();
        last = run (tone, b, c);
    }
    return last;
}

float rmsDb (const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return (float) (10.0 * std::log10 (sum / (b.getNumChannels() * b.getNumSamples()) + 1e-30));
}

bool sameCoefficients (const kbass::Svf& a, const kbass::Svf& b)
{
    return a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3 && a.m0 == b.m0 && a.m1 == b.m1 && a.m2 == b.m2;
}
}

TEST (VocalsTone, DefaultsLeaveEverySampleBitForBit)
{
    kvox::ToneStage tone;
    tone.prepare (44100.0);
    auto in = noise (2, 2000);
    auto out = in;
    const auto r = run (tone, out, {});
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (in.getReadPointer (ch), out.getReadPointer (ch), sizeof (float) * 2000), 0);
    EXPECT_EQ (r.deEssDb, 0.0f);
    EXPECT_EQ (r.controlDb, 0.0f);
    EXPECT_EQ (r.pushDb, 0.0f);
}

TEST (VocalsTone, InputGainJumpsOnTheFirstBlockThenStepsPerChunk)
{
    const float target = std::pow (10.0f, 6.0f / 20.0f);
    {
        kvox::ToneStage tone;
        tone.prepare (44100.0);
        Controls c;
        c.input = 6.0f;
        auto in = noise (2, 64);
        auto out = in;
        run (tone, out, c);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (out.getSample (1, i), in.getSample (1, i) * target);
    }

    kvox::ToneStage tone;
    tone.prepare (44100.0);
    auto first = noise (2, 32);
    run (tone, first, {});
    Controls c;
    c.input = 6.0f;
    const int n = 1600; // 30 ms at 44100 Hz is 1323 steps
    auto in = noise (2, n, 0.5f, 3);
    auto out = in;
    run (tone, out, c);
    float previous = 1.0f;
    for (int chunk = 0; chunk * 16 < n; ++chunk)
    {
        const int start = chunk * 16;
        const float steps = (float) juce::jmin (start + 16, 1323);
        const float expected = std::pow (10.0f, 6.0f * steps / 1323.0f / 20.0f);
        const float gain = out.getSample (0, start) / in.getSample (0, start);
        EXPECT_NEAR (gain, expected, 2e-4f) << chunk;
        EXPECT_GE (gain, previous - 1e-6f);
        for (int i = start; i < juce::jmin (start + 16, n); ++i)
            ASSERT_FLOAT_EQ (out.getSample (0, i) / in.getSample (0, i), gain) << i;
        previous = gain;
    }
    EXPECT_FLOAT_EQ (out.getSample (0, n - 1) / in.getSample (0, n - 1), target);
}

TEST (VocalsTone, BandNearZeroGainIsSkippedWithFrozenStates)
{
    kvox::ToneStage tone;
    tone.prepare (44100.0);
    auto first = noise (2, 16);
    run (tone, first, {});
    Controls c;
    c.low = 0.1f; // each 16-sample chunk moves the gain by 16 x 0.1 / 1323 dB: past 0.01 dB in the ninth
    auto b = noise (2, 128);
    run (tone, b, c);
    EXPECT_EQ (tone.lowEq.ic1eq[0], 0.0f);
    EXPECT_EQ (tone.lowEq.ic2eq[1], 0.0f);
    auto more = noise (2, 16);
    run (tone, more, c);
    EXPECT_NE (tone.lowEq.ic1eq[0], 0.0f);
}

TEST (VocalsTone, EqShapesFollowLowShelfAndHighMode)
{
    struct Case { bool lowShelf; int highMode; double rate; };
    for (auto c : { Case { false, 0, 44100.0 }, Case { true, 1, 44100.0 }, Case { false, 2, 48000.0 },
                    Case { true, 7, 44100.0 }, Case { false, 0, 8000.0 }, Case { true, 1, 8000.0 } })
    {
        kvox::ToneStage tone;
        tone.prepare (c.rate);
        Controls controls;
        controls.low = 4.0f;
        controls.lowFreq = 150.0f;
        controls.lowShelf = c.lowShelf;
        controls.mid = -3.0f;
        controls.midTone = 5000.0f;
        controls.high = 6.0f;
        controls.highMode = c.highMode;
        auto b = noise (2, 32);
        run (tone, b, controls);

        const float limit = (float) (0.45 * c.rate);
        kbass::Svf low, mid, high;
        for (auto* f : { &low, &mid, &high })
            f->prepare (c.rate);
        if (c.lowShelf)
            low.setLowShelf (150.0f, 4.0f);
        else
            low.setBell (150.0f, 1.0f, 4.0f);
        mid.setBell (std::fmin (5000.0f, limit), 0.9f, -3.0f);
        if (c.highMode == 1)
            high.setBell (std::fmin (4500.0f, limit), 0.9f, 6.0f);
        else
            high.setHighShelf (std::fmin (c.highMode == 2 ? 4000.0f : 10000.0f, limit), 6.0f);

        SCOPED_TRACE (testing::Message() << c.lowShelf << " " << c.highMode << " " << c.rate);
        EXPECT_TRUE (sameCoefficients (tone.lowEq, low));
        EXPECT_TRUE (sameCoefficients (tone.midEq, mid));
        EXPECT_TRUE (sameCoefficients (tone.highEq, high));
    }
}

TEST (VocalsTone, HighModeSwitchRecomputesWithoutClearingStates)
{
    kvox::ToneStage tone;
    tone.prepare (44100.0);
    Controls c;
    c.high = 6.0f;
    auto b = noise (2, 256);
    run (tone, b, c);
    c.highMode = 1;
    juce::AudioBuffer<float> zero (2, 1);
    zero.clear();
    run (tone, zero, c);
    kbass::Svf bell;
    bell.prepare (44100.0);
    bell.setBell (4500.0f, 0.9f, 6.0f);
    EXPECT_TRUE (sameCoefficients (tone.highEq, bell));
    EXPECT_NE (tone.highEq.ic1eq[0], 0.0f); // a cleared filter fed a zero would still hold zeros
    EXPECT_NE (zero.getSample (0, 0), 0.0f);
}

TEST (VocalsTone, DeEssSplitIsAFixedHighPassAtFiftyFiveHundredOrTheRateLimit)
{
    struct Case { double rate, hz; };
    for (auto c : { Case { 44100.0, 5500.0 }, Case { 8000.0, 3600.0 } })
    {
        kvox::ToneStage tone;
        tone.prepare (c.rate);
        kbass::Svf hp;
        hp.prepare (c.rate);
        hp.setHighPass ((float) c.hz, 1.4142271f);
        EXPECT_TRUE (sameCoefficients (tone.deEsser.splitFilter, hp)) << c.rate;
    }
}

TEST (VocalsTone, DeEsserReducesHighSinesToItsCeilingAndStopsAtOnceWhenOff)
{
    // Below the ceiling: a 4 kHz sine's band sits |H| below the full signal, where H is the 5500 Hz
    // Butterworth high-pass (prewarped), so the target is (20 log10 |H| + 10) x (0.6 + 0.8 deEss).
    const double w = std::tan (juce::MathConstants<double>::pi * 4000.0 / 44100.0) / std::tan (juce::MathConstants<double>::pi * 5500.0 / 44100.0);
    const float bandDb = (float) (10.0 * std::log10 (w * w * w * w / ((1.0 - w * w) * (1.0 - w * w) + 2.0 * w * w)));
    struct Case { float hz, deEss, expectedDb, tolerance; };
    for (auto c : { Case { 8000.0f, 1.0f, 12.0f, 0.05f }, Case { 8000.0f, 0.5f, 6.0f, 0.05f }, Case { 300.0f, 1.0f, 0.0f, 0.05f },
                    Case { 4000.0f, 1.0f, (bandDb + 10.0f) * 1.4f, 0.3f }, Case { 4000.0f, 0.25f, (bandDb + 10.0f) * 0.8f, 0.2f } })
    {
        kvox::ToneStage tone;
        tone.prepare (44100.0);
        Controls controls;
        controls.deEss = c.deEss;
        const auto r = settle (tone, controls, [&] { return sine (2, 4410, c.hz, 44100.0); }, 10);
        EXPECT_NEAR (tone.deEsser.reductionDb, c.expectedDb, c.tolerance) << c.hz << " " << c.deEss;
        EXPECT_NEAR (r.deEssDb, c.expectedDb, c.tolerance);
    }

    kvox::ToneStage tone;
    tone.prepare (44100.0);
    Controls controls;
    controls.deEss = 0.5f;
    settle (tone, controls, [&] { return sine (2, 4410, 8000.0f, 44100.0); }, 4);
    const float band = tone.deEsser.bandEnvelope[0], full = tone.deEsser.fullEnvelope[1];
    controls.deEss = 0.0f;
    auto in = sine (2, 512, 8000.0f, 44100.0);
    auto out = in;
    const auto r = run (tone, out, controls);
    EXPECT_EQ (r.deEssDb, 0.0f);
    EXPECT_EQ (tone.deEsser.reductionDb, 0.0f);
    EXPECT_EQ (std::memcmp (in.getReadPointer (0), out.getReadPointer (0), sizeof (float) * 512), 0);
    EXPECT_EQ (tone.deEsser.bandEnvelope[0], band);
    EXPECT_EQ (tone.deEsser.fullEnvelope[1], full);
}

TEST (VocalsTone, DeEsserInSilenceLightsAndReducesNothing)
{
    kvox::ToneStage tone;
    tone.prepare (48000.0);
    Controls controls;
    controls.deEss = 1.0f;
    const auto r = settle (tone, controls, [] { juce::AudioBuffer<float> b (2, 4800); b.clear(); return b; }, 10);
    EXPECT_EQ (r.deEssDb, 0.0f);
    EXPECT_EQ (tone.deEsser.reductionDb, 0.0f);
}

TEST (VocalsTone, LevellerSoftKneeTargets)
{
    // control 1: threshold -28 dB, ratio 3.5; control 0.5: threshold -19 dB, ratio 2.75. Knee 10 dB.
    struct Case { float control, levelDb, targetDb; };
    const float s1 = 1.0f - 1.0f / 3.5f, s05 = 1.0f - 1.0f / 2.75f;
    for (auto c : { Case { 1.0f, -34.0f, 0.0f }, Case { 1.0f, -33.0f, 0.0f }, Case { 1.0f, -30.0f, s1 * 9.0f / 20.0f },
                    Case { 1.0f, -28.0f, s1 * 25.0f / 20.0f }, Case { 1.0f, -23.0f, s1 * 5.0f },
                    Case { 1.0f, -8.0f, s1 * 20.0f }, Case { 0.5f, -19.0f, s05 * 25.0f / 20.0f },
                    Case { 0.5f, -9.0f, s05 * 10.0f } })
    {
        kvox::ToneStage tone;
        tone.prepare (44100.0);
        Controls controls;
        controls.control = c.control;
        const auto r = settle (tone, controls, [&] { return quadrature (4410, c.levelDb); }, 30);
        EXPECT_NEAR (tone.leveller.reductionDb, c.targetDb, 0.02f) << c.control << " " << c.levelDb;
        EXPECT_NEAR (r.controlDb, c.targetDb, 0.05f);
    }
}

// The reduction follows its target with 15 ms attack and 250 ms release: one time constant gets it 1 - 1/e of
// the way. At 48 kHz those are 720 and 12000 frames. The mean square is set on each new level, so the target
// steps at once instead of following the 10 ms average.
TEST (VocalsTone, LevellerReductionAttackAndReleaseTimes)
{
    constexpr double rate = 48000.0;
    kvox::ToneStage tone;
    tone.prepare (rate);
    Controls controls;
    controls.control = 1.0f; // threshold -28 dB, ratio 3.5

    // -8 dB, 20 dB over the threshold: the target is (1 - 1/3.5) x 20 dB.
    tone.leveller.meanSquare = std::pow (10.0f, -0.8f);
    auto up = quadrature (720, -8.0f, 500.0f, rate);
    run (tone, up, controls);
    EXPECT_NEAR (tone.leveller.reductionDb, (20.0 * 2.5 / 3.5) * (1.0 - std::exp (-1.0)), 0.02);

    // -48 dB, far under the knee: the target is 0, and 10 dB of reduction falls to 10 / e.
    tone.leveller.meanSquare = std::pow (10.0f, -4.8f);
    tone.leveller.reductionDb = 10.0f;
    auto down = quadrature (12000, -48.0f, 500.0f, rate);
    run (tone, down, controls);
    EXPECT_NEAR (tone.leveller.reductionDb, 10.0 * std::exp (-1.0), 0.01);
}

TEST (VocalsTone, LevellerMakeUpBringsTheLevelBackAndRestsWhenOff)
{
    kvox::ToneStage tone;
    tone.prepare (44100.0);
    Controls controls;
    controls.control = 1.0f;
    settle (tone, controls, [] { return quadrature (4410, -8.0f); }, 40);
    EXPECT_NEAR (tone.leveller.reductionDb, 14.29f, 0.02f);
    EXPECT_NEAR (tone.leveller.autoMakeup.makeup, std::pow (10.0f, 14.29f / 20.0f), 0.05f); // about 5.2
    auto out = quadrature (4410, -8.0f);
    run (tone, out, controls);
    EXPECT_NEAR (rmsDb (out), -8.0f, 0.2f);

    // A level 40 dB over the threshold asks for more make-up than the cap of 16 allows.
    settle (tone, controls, [] { return quadrature (4410, 12.0f); }, 60);
    EXPECT_NEAR (tone.leveller.autoMakeup.makeup, 16.0f, 0.01f);
    EXPECT_LE (tone.leveller.autoMakeup.makeup, 16.0f);

    controls.control = 0.0005f;
    auto in = quadrature (256, -8.0f);
    auto passed = in;
    const auto r = run (tone, passed, controls);
    EXPECT_EQ (std::memcmp (in.getReadPointer (1), passed.getReadPointer (1), sizeof (float) * 256), 0);
    EXPECT_EQ (r.controlDb, 0.0f);
    EXPECT_EQ (tone.leveller.reductionDb, 0.0f);
    EXPECT_EQ (tone.leveller.meanSquare, 0.0f);
    EXPECT_EQ (tone.leveller.autoMakeup.inPower, 0.0f);
    EXPECT_EQ (tone.leveller.autoMakeup.outPower, 0.0f);
    EXPECT_EQ (tone.leveller.autoMakeup.makeup, 1.0f);
}

TEST (VocalsTone, PushModesThresholdsRatiosAndSpeed)
{
    struct Case { int mode; float thresholdDb, ratio; bool fast; };
    for (auto c : { Case { 0, -24.0f, 4.0f, false }, Case { 1, -26.0f, 6.0f, false }, Case { 2, -30.0f, 20.0f, true },
                    Case { 3, -24.0f, 4.0f, false }, Case { -1, -24.0f, 4.0f, false } })
    {
        SCOPED_TRACE (c.mode);
        const float levelDb = -10.0f;
        const float target = (1.0f - 1.0f / c.ratio) * (levelDb - c.thresholdDb);
        kvox::ToneStage tone;
        tone.prepare (44100.0);
        Controls controls;
        controls.push = 1.0f;
        controls.pushMode = c.mode;

        // 5 ms after the onset: the 0.5 ms AGGRO attack is there, the 10 and 20 ms ones are not.
        auto onset = quadrature (221, levelDb);
        run (tone, onset, controls);
        if (c.fast)
        {
            EXPECT_GT (tone.parallelComp.reductionDb, 0.9f * target);
        }
        else
        {
            EXPECT_LT (tone.parallelComp.reductionDb, 0.5f * target);
        }

        const auto r = settle (tone, controls, [&] { return quadrature (4410, levelDb); }, 20);
        EXPECT_NEAR (tone.parallelComp.detectorDb, levelDb, 0.01f);
        EXPECT_NEAR (tone.parallelComp.reductionDb, target, 0.02f);
        EXPECT_NEAR (r.pushDb, target, 0.05f);
    }
}

TEST (VocalsTone, PushTrimBringsTheBlendBackAndNeverRaisesIt)
{
    struct Case { int mode; float levelDb, push; };
    for (auto c : { Case { 2, -6.0f, 1.0f }, Case { 0, -40.0f, 1.0f }, Case { 1, -20.0f, 0.3f } })
    {
        SCOPED_TRACE (testing::Message() << c.mode << " " << c.levelDb);
        kvox::ToneStage tone;
        tone.prepare (44100.0);
        Controls controls;
        controls.push = c.push;
        controls.pushMode = c.mode;
        settle (tone, controls, [&] { return quadrature (4410, c.levelDb); }, 40);
        EXPECT_LT (tone.parallelComp.trim, 1.0f);
        EXPECT_GE (tone.parallelComp.trim, 0.1f);
        EXPECT_LE (tone.parallelComp.autoMakeup.makeup, 40.0f);
        auto out = quadrature (4410, c.levelDb);
        run (tone, out, controls);
        EXPECT_NEAR (rmsDb (out), c.levelDb, 0.3f);
    }
}

TEST (VocalsTone, PushOffPassesAndRestsAndFadesOutOverItsRamp)
{
    kvox::ToneStage tone;
    tone.prepare (44100.0);
    Controls controls;
    auto in = quadrature (512, -10.0f);
    auto out = in;
    const auto off = run (tone, out, controls);
    EXPECT_EQ (std::memcmp (in.getReadPointer (0), out.getReadPointer (0), sizeof (float) * 512), 0);
    EXPECT_EQ (off.pushDb, 0.0f);
    EXPECT_EQ (tone.parallelComp.detectorDb, -120.0f);

    controls.push = 0.001f; // one step of the parameter is on
    settle (tone, controls, [] { return quadrature (4410, -10.0f); }, 2);
    EXPECT_GT (tone.parallelComp.reductionDb, 5.0f);

    controls.push = 1.0f;
    settle (tone, controls, [] { return quadrature (4410, -10.0f); }, 4);
    controls.push = 0.0f;
    auto fading = quadrature (512, -10.0f);
    const auto during = run (tone, fading, controls);
    EXPECT_TRUE (tone.pushAmount.isSmoothing());
    EXPECT_GT (during.pushDb, 5.0f);
    EXPECT_GT (tone.parallelComp.detectorDb, -20.0f);
    auto rest = quadrature (1024, -10.0f);
    run (tone, rest, controls); // the ramp of 1323 steps ends inside this block: still active
    auto after = quadrature (256, -10.0f);
    auto afterOut = after;
    const auto cleared = run (tone, afterOut, controls);
    EXPECT_EQ (cleared.pushDb, 0.0f);
    EXPECT_EQ (tone.parallelComp.detectorDb, -120.0f);
    EXPECT_EQ (tone.parallelComp.trim, 1.0f);
    EXPECT_EQ (tone.parallelComp.autoMakeup.makeup, 1.0f);
    EXPECT_EQ (std::memcmp (after.getReadPointer (1), afterOut.getReadPointer (1), sizeof (float) * 256), 0);
}

TEST (VocalsTone, MonoAndWideBuffers)
{
    // The levels are the mean of the squares over the channels served: a mono DC of 0.5 gives 0.25, the same
    // DC on channel 0 of a stereo buffer with a silent channel 1 gives 0.125.
    struct Case { int channels; float meanSquare; };
    for (auto c : { Case { 1, 0.25f }, Case { 2, 0.125f }, Case { 3, 0.125f } })
    {
        kvox::ToneStage tone;
        tone.prepare (44100.0);
        Controls controls;
        controls.control = 0.5f;
        controls.push = 0.5f;
        juce::AudioBuffer<float> b (c.channels, 4410);
        for (int k = 0; k < 5; ++k)
        {
            b.clear();
            for (int ch = 0; ch < c.channels; ++ch)
                if (ch != 1)
                    juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.5f, 4410);
            run (tone, b, controls);
        }
        EXPECT_NEAR (tone.leveller.meanSquare, c.meanSquare, 1e-4f) << c.channels;
        EXPECT_NEAR (tone.parallelComp.detectorDb, 10.0f * std::log10 (c.meanSquare) - tone.leveller.reductionDb
                                                       + 20.0f * std::log10 (tone.leveller.autoMakeup.makeup), 0.05f);
        if (c.channels == 3)
        {
            EXPECT_EQ (b.getSample (2, 100), 0.5f);
        }
    }
}
