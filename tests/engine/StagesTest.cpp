#include "bass/AmpStage.h"
#include "bass/ToneStage.h"
#include "dsp/CutStage.h"
#include "dsp/Limiter.h"
#include "dsp/Meters.h"
#include "dsp/SaturateStage.h"
#include "tests/common/EngineTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace kelvotest;

TEST (CutStage, DefaultsPassAudioBitForBit)
{
    kbass::CutStage cut;
    cut.prepare (44100.0);
    auto in = noise (2, 1000);
    auto out = in;
    juce::dsp::AudioBlock<float> block (out);
    cut.process (block, 20.0f, 20000.0f);
    EXPECT_TRUE (identical (in, out, 0));
    EXPECT_TRUE (identical (in, out, 1));
}

TEST (CutStage, HighCutJustBelowOffIsLimitedToNyquistMargin)
{
    kbass::CutStage cut;
    cut.prepare (44100.0);
    juce::AudioBuffer<float> b (2, 16);
    b.clear();
    juce::dsp::AudioBlock<float> block (b);
    cut.process (block, 20.0f, 19998.0f);
    const float g = (float) std::tan (juce::MathConstants<double>::pi * 19845.0 / 44100.0);
    EXPECT_FLOAT_EQ (cut.lp1.a1, 1.0f / (1.0f + g * (g + kbass::Svf::butterworth4a)));
    EXPECT_FLOAT_EQ (cut.lp2.a1, 1.0f / (1.0f + g * (g + kbass::Svf::butterworth4b)));
}

TEST (CutStage, ServesOnlyChannelsZeroAndOne)
{
    for (int channels : { 1, 3 })
    {
        kbass::CutStage cut;
        cut.prepare (48000.0);
        auto in = noise (channels, 512);
        auto out = in;
        juce::dsp::AudioBlock<float> block (out);
        cut.process (block, 200.0f, 2000.0f);
        EXPECT_FALSE (identical (in, out, 0));
        if (channels == 3)
        {
            EXPECT_FALSE (identical (in, out, 1));
            EXPECT_TRUE (identical (in, out, 2));
        }
    }
}

TEST (CutStage, LowCutFallingToOffStopsAndFreezesThenResumes)
{
    kbass::CutStage cut;
    cut.prepare (44100.0);
    auto b = noise (2, 4410);
    juce::dsp::AudioBlock<float> block (b);
    cut.process (block, 100.0f, 20000.0f);

    auto ramp = noise (2, 1323 + 16, 0.5f, 3); // 30 ms ramp and one chunk more
    juce::dsp::AudioBlock<float> rampBlock (ramp);
    cut.process (rampBlock, 20.0f, 20000.0f);
    EXPECT_FALSE (cut.loCutHz.isSmoothing());
    const float frozen = cut.hp1.ic1eq[0];

    auto in = noise (2, 256, 0.5f, 4);
    auto out = in;
    juce::dsp::AudioBlock<float> restBlock (out);
    cut.process (restBlock, 20.0f, 20000.0f);
    EXPECT_TRUE (identical (in, out, 0));
    EXPECT_EQ (cut.hp1.ic1eq[0], frozen);

    cut.process (restBlock, 100.0f, 20000.0f);
    EXPECT_NE (cut.hp1.ic1eq[0], frozen);
}

TEST (CutStage, RampEndingInsideAChunkLandsOnTarget)
{
    kbass::CutStage cut;
    cut.prepare (44100.0); // 1323 steps: the ramp ends inside the 83rd chunk
    juce::AudioBuffer<float> b (1, 2000);
    b.clear();
    juce::dsp::AudioBlock<float> block (b);
    cut.process (block, 100.0f, 20000.0f);
    cut.process (block, 200.0f, 20000.0f);
    EXPECT_FLOAT_EQ (cut.loCutHz.getCurrentValue(), 200.0f);
    EXPECT_FALSE (cut.loCutHz.isSmoothing());
}

TEST (AmpStage, DriveTargetsOfTheDefaultGain)
{
    const float expected[] = { 1.5157f, 1.8661f, 4.2668f, 11.4870f, 22.5334f };
    for (int type = 0; type < 5; ++type)
        EXPECT_NEAR (kbass::ampDrive (type, 0.3f), expected[type], 1e-3f) << type;
    EXPECT_NEAR (kbass::ampDrive (7, 0.3f), expected[4], 1e-3f);
    EXPECT_NEAR (kbass::ampDrive (-1, 0.3f), expected[4], 1e-3f);
}

TEST (AmpStage, CurveValues)
{
    EXPECT_FLOAT_EQ (kbass::ampCurve (3, 0.0f), -0.125f);
    EXPECT_FLOAT_EQ (kbass::ampCurve (3, 1.0f), 0.925f);
    EXPECT_FLOAT_EQ (kbass::ampCurve (3, -1.0f), -0.675f);
    EXPECT_FLOAT_EQ (kbass::ampCurve (3, 5.0f), 0.925f);
    EXPECT_NEAR (kbass::ampCurve (1, 0.0f), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ (kbass::ampCurve (2, 0.5f), std::tanh (2.0f * std::tanh (0.5f)));
}

TEST (AmpStage, ZeroMixLeavesSignalUntouchedAndCleanBellIsFlat)
{
    kbass::AmpStage amp;
    amp.prepare (88200.0);
    kbass::Settings s;
    auto in = noise (2, 600);
    auto out = in;
    juce::dsp::AudioBlock<float> block (out);
    amp.process (block, s);
    EXPECT_TRUE (identical (in, out, 0));
    EXPECT_TRUE (identical (in, out, 1));
    EXPECT_EQ (amp.makeup, 1.0f);

    EXPECT_FLOAT_EQ (amp.bell.m0, 1.0f); // CLEAN's 0 dB bell passes its input
    EXPECT_FLOAT_EQ (amp.bell.m1, 0.0f);
    EXPECT_FLOAT_EQ (amp.bell.m2, 0.0f);
}

TEST (AmpStage, TypeChangeKeepsStatesAndRampsDrive)
{
    kbass::AmpStage amp;
    amp.prepare (44100.0);
    kbass::Settings s;
    s.ampMix = 1.0f;
    auto b = noise (2, 512);
    juce::dsp::AudioBlock<float> block (b);
    amp.process (block, s);
    const float state = amp.highPass.ic1eq[0];
    s.ampType = 3;
    auto b2 = noise (2, 1, 0.0f);
    juce::dsp::AudioBlock<float> one (b2);
    amp.process (one, s);
    EXPECT_EQ (amp.lastType, 3);
    EXPECT_NE (amp.highPass.ic1eq[0], 0.0f);
    EXPECT_NE (state, 0.0f);
    EXPECT_TRUE (amp.driveFactor.isSmoothing());
    EXPECT_FLOAT_EQ (amp.driveFactor.getTargetValue(), kbass::ampDrive (3, 0.3f));
}

TEST (AmpStage, SilenceGivesFiniteMakeup)
{
    kbass::AmpStage amp;
    amp.prepare (44100.0);
    kbass::Settings s;
    s.ampMix = 1.0f;
    s.ampType = 4;
    juce::AudioBuffer<float> b (2, 4096);
    b.clear();
    juce::dsp::AudioBlock<float> block (b);
    amp.process (block, s);
    EXPECT_TRUE (std::isfinite (amp.makeup));
    EXPECT_GE (amp.makeup, 0.02f);
    EXPECT_LE (amp.makeup, 8.0f);
}

TEST (SaturateStage, RestingBelowThresholdPassesAndAtThresholdProcesses)
{
    struct Case { float amount; bool changes; };
    for (auto c : { Case { 0.0f, false }, Case { 0.0004f, false }, Case { 0.0005f, true } })
    {
        kbass::SaturateStage sat;
        sat.prepare (44100.0);
        auto in = noise (2, 64, 0.9f);
        auto out = in;
        juce::dsp::AudioBlock<float> block (out);
        sat.process (block, c.amount, 0);
        EXPECT_EQ (! identical (in, out, 0), c.changes) << c.amount;
    }
}

TEST (SaturateStage, RampDownKeepsProcessingUntilItEnds)
{
    kbass::SaturateStage sat;
    sat.prepare (44100.0);
    auto b = noise (1, 64, 0.9f);
    juce::dsp::AudioBlock<float> block (b);
    sat.process (block, 1.0f, 0);
    auto in = noise (1, 64, 0.9f, 11);
    auto out = in;
    juce::dsp::AudioBlock<float> block2 (out);
    sat.process (block2, 0.0f, 0);
    EXPECT_FALSE (identical (in, out, 0));
    EXPECT_TRUE (sat.amount.isSmoothing());
}

TEST (SaturateStage, CurveEndPoints)
{
    const float t = 12.0f, v = 1.0f / std::sqrt (12.0f);
    EXPECT_NEAR (kbass::SaturateStage::curve (1.0f, t, v, 0), 0.2887f, 1e-4f);
    EXPECT_NEAR (kbass::SaturateStage::curve (1.0f, t, v, 2), v, 1e-6f);
    EXPECT_NEAR (kbass::SaturateStage::curve (-1.0f, t, v, 2), -v, 1e-6f);
    EXPECT_FLOAT_EQ (kbass::SaturateStage::curve (0.3f, t, v, 9), kbass::SaturateStage::curve (0.3f, t, v, 0));

    kbass::SaturateStage sat;
    sat.prepare (44100.0);
    juce::AudioBuffer<float> b (1, 1);
    b.setSample (0, 0, 1.0f);
    juce::dsp::AudioBlock<float> block (b);
    sat.process (block, 1.0f, 0);
    EXPECT_NEAR (b.getSample (0, 0), 0.2887f, 1e-4f);
}

TEST (Limiter, LookaheadAndCoefficients)
{
    struct Case { double rate; int k; };
    for (auto c : { Case { 44100.0, 66 }, Case { 48000.0, 72 }, Case { 96000.0, 144 }, Case { 22050.0, 33 }, Case { 1.0, 1 } })
        EXPECT_EQ (kbass::Limiter::lookaheadFor (c.rate), c.k) << c.rate;

    kbass::Limiter l;
    l.prepare (44100.0, 2);
    EXPECT_EQ (l.lookahead, 66);
    EXPECT_FLOAT_EQ (l.attackCoef, (float) std::exp (-3.0 / 66.0));
    EXPECT_FLOAT_EQ (l.releaseCoef, (float) std::exp (-1.0 / 3528.0));
    EXPECT_EQ (l.gainNeed.size(), 67u);
}

TEST (OutputStage, FullScaleSettlesAtCeilingAfterLookahead)
{
    kbass::OutputStage out;
    out.prepare (44100.0, 2);
    juce::AudioBuffer<float> b (2, 8000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, 8000);
    juce::dsp::AudioBlock<float> block (b);
    const auto r = out.process (block, 0.0f, 0.0f);
    for (int i = 0; i < 66; ++i)
        EXPECT_EQ (b.getSample (0, i), 0.0f);
    EXPECT_NEAR (b.getSample (0, 7999), 0.966f, 1e-4f);
    EXPECT_NEAR (r.reductionDb, 20.0f * std::log10 (1.0f / 0.966f), 0.01f);
    EXPECT_LE (r.peakLeft, 0.966f);
}

TEST (OutputStage, DriveOfTwelveDbIsLimitedToTheCeiling)
{
    kbass::OutputStage out;
    out.prepare (48000.0, 2);
    juce::AudioBuffer<float> b (2, 48000);
    for (int i = 0; i < 48000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / 48000.0f));
    juce::dsp::AudioBlock<float> block (b);
    const auto r = out.process (block, 0.0f, 12.0f);
    EXPECT_NEAR (r.reductionDb, 6.3f, 0.2f);
    EXPECT_LE (r.peakLeft, 0.966f);
    EXPECT_GT (r.peakLeft, 0.9f);
}

TEST (OutputStage, MonoReportsLeftPeakAsRightAndThirdChannelIsUntouched)
{
    kbass::OutputStage mono;
    mono.prepare (44100.0, 1);
    auto m = noise (1, 500, 2.0f);
    juce::dsp::AudioBlock<float> mb (m);
    const auto r = mono.process (mb, 0.0f, 0.0f);
    EXPECT_EQ (r.peakLeft, r.peakRight);
    EXPECT_GT (r.peakLeft, 0.0f);

    kbass::OutputStage stereo;
    stereo.prepare (44100.0, 2);
    auto in = noise (3, 500, 2.0f);
    auto out = in;
    juce::dsp::AudioBlock<float> sb (out);
    stereo.process (sb, 6.0f, 0.0f);
    EXPECT_TRUE (identical (in, out, 2));
    EXPECT_FALSE (identical (in, out, 1));
}

TEST (OutputStage, EmptyBlockGivesZeroes)
{
    kbass::OutputStage out;
    out.prepare (44100.0, 2);
    juce::AudioBuffer<float> b (2, 0);
    juce::dsp::AudioBlock<float> block (b);
    const auto r = out.process (block, 0.0f, 0.0f);
    EXPECT_EQ (r.peakLeft, 0.0f);
    EXPECT_EQ (r.peakRight, 0.0f);
    EXPECT_EQ (r.reductionDb, 0.0f);
}

TEST (Dynamics, LowBandTargetAtMinusTenDb)
{
    kbass::BandCompressor c { kbass::ToneStage::lowBandValues };
    c.filter.prepare (44100.0);
    c.filter.setLowPass (150.0f, kbass::Svf::butterworth2);
    c.beginBlock (44100.0, 1.0f);
    const float level = std::pow (10.0f, -10.0f / 20.0f); // DC passes the band filter unchanged
    for (int i = 0; i < 44100 * 3; ++i)
        for (int ch = 0; ch < 2; ++ch)
            c.processSample (level, ch, 2);
    EXPECT_NEAR (c.reductionDb, 15.0f, 0.05f);
    EXPECT_NEAR (c.meterDb, 15.0f, 0.05f);

    c.beginBlock (44100.0, 0.0f);
    EXPECT_EQ (c.processSample (0.3f, 0, 2), 0.3f);
    c.endBlock();
    EXPECT_EQ (c.reductionDb, 0.0f);
    EXPECT_EQ (c.meterDb, 0.0f);
}

TEST (Dynamics, BusCompressorKneeAndSlope)
{
    struct Case { float levelDb, targetDb; };
    for (auto c : { Case { -27.0f, 2.5f }, Case { -20.0f, 10.0f * 5.0f / 6.0f }, Case { -33.0f, 0.0f }, Case { -30.0f, 0.625f } })
    {
        kbass::BusCompressor bus { kbass::ToneStage::busValues };
        bus.beginBlock (44100.0, 1.0f);
        const float x = std::pow (10.0f, c.levelDb / 20.0f);
        for (int i = 0; i < 44100 * 3; ++i)
        {
            float frame[2] = { x, -x };
            bus.processFrame (frame, 2);
        }
        EXPECT_NEAR (bus.detectorDb, c.levelDb, 0.01f);
        EXPECT_NEAR (bus.reductionDb, c.targetDb, 0.02f) << c.levelDb;
        EXPECT_GE (bus.autoMakeup.makeup, 1.0f);
    }
}

TEST (Dynamics, BusCompressorTurnedOffHoldsResetState)
{
    kbass::BusCompressor bus { kbass::ToneStage::busValues };
    bus.beginBlock (44100.0, 1.0f);
    for (int i = 0; i < 4410; ++i)
    {
        float frame[1] = { 0.9f };
        bus.processFrame (frame, 1);
    }
    EXPECT_GT (bus.reductionDb, 0.0f);
    bus.beginBlock (44100.0, 0.0005f);
    float frame[1] = { 0.9f };
    bus.processFrame (frame, 1);
    EXPECT_EQ (frame[0], 0.9f);
    EXPECT_EQ (bus.detectorDb, -120.0f);
    EXPECT_EQ (bus.reductionDb, 0.0f);
    EXPECT_EQ (bus.autoMakeup.makeup, 1.0f);
    EXPECT_EQ (bus.meterDb, 0.0f);
}

TEST (ToneStage, EverythingOffReturnsInputAndZeroMeters)
{
    kbass::ToneStage tone;
    tone.prepare (44100.0);
    kbass::Settings s;
    auto in = noise (2, 1000);
    auto out = in;
    juce::dsp::AudioBlock<float> block (out);
    const auto r = tone.process (block, s);
    EXPECT_TRUE (identical (in, out, 0));
    EXPECT_TRUE (identical (in, out, 1));
    EXPECT_EQ (r.lowDb, 0.0f);
    EXPECT_EQ (r.lowMidDb, 0.0f);
    EXPECT_EQ (r.busDb, 0.0f);
}

TEST (ToneStage, BrightShelfRampsAndStopsWhenOff)
{
    kbass::ToneStage tone;
    tone.prepare (44100.0);
    kbass::Settings s;
    auto b = noise (2, 64);
    juce::dsp::AudioBlock<float> block (b);
    tone.process (block, s);
    s.bright = true;
    tone.process (block, s);
    EXPECT_TRUE (tone.brightGainDb.isSmoothing());
    auto longer = noise (2, 2000);
    juce::dsp::AudioBlock<float> lb (longer);
    tone.process (lb, s);
    EXPECT_FLOAT_EQ (tone.brightGainDb.getCurrentValue(), 4.0f);

    s.bright = false;
    tone.process (lb, s);
    auto in = noise (2, 64, 0.5f, 5);
    auto out = in;
    juce::dsp::AudioBlock<float> ob (out);
    tone.process (ob, s);
    EXPECT_TRUE (identical (in, out, 0));
}

TEST (ToneStage, CompressionReportsReductionsAndEmptyBlockReportsZero)
{
    kbass::ToneStage tone;
    tone.prepare (44100.0);
    kbass::Settings s;
    s.lowComp = 1.0f;
    s.lowMidComp = 1.0f;
    s.compress = 1.0f;
    juce::AudioBuffer<float> b (2, 8192);
    for (int i = 0; i < 8192; ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, 0.8f * std::sin (2.0f * juce::MathConstants<float>::pi * 60.0f * (float) i / 44100.0f));
    juce::dsp::AudioBlock<float> block (b);
    const auto r = tone.process (block, s);
    EXPECT_GT (r.lowDb, 3.0f);
    EXPECT_GT (r.busDb, 3.0f);
    EXPECT_GE (r.lowMidDb, 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::dsp::AudioBlock<float> eb (empty);
    const auto z = tone.process (eb, s);
    EXPECT_EQ (z.lowDb, 0.0f);
    EXPECT_EQ (z.busDb, 0.0f);
}

TEST (Meters, RaiseKeepsMaximumAndTakeClears)
{
    std::atomic<float> m { 0.0f };
    kbass::raiseMeter (m, 0.5f);
    kbass::raiseMeter (m, 0.2f);
    kbass::raiseMeter (m, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (m.load(), 0.5f);
    EXPECT_EQ (kbass::takeMeter (m), 0.5f);
    EXPECT_EQ (m.load(), 0.0f);
    kbass::raiseMeter (m, -1.0f);
    EXPECT_EQ (m.load(), 0.0f);
}
