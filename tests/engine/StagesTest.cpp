#include "bass/AmpColour.h"
#include "bass/AmpStage.h"
#include "bass/ToneStage.h"
#include "dsp/CutStage.h"
#include "dsp/DcBlocker.h"
#include "dsp/Limiter.h"
#include "dsp/Meters.h"
#include "dsp/SaturateStage.h"
#include "dsp/VectorMath.h"
#include "tests/common/EngineTestSupport.h"
#include <cmath>
#include <complex>
#include <cstring>
#include <string>

namespace
{
using kelvotest::identical;
using kelvotest::noise;

// A 100 Hz pulse without DC whose peaks differ (+0.8 for an eighth of the period, a small negative value for the
// rest): any curve squeezes the tall peak more than the flat part and so makes DC from it. `scale` is applied to
// channel 1, so the channels differ.
juce::AudioBuffer<float> unequalPeaks (double rate, int samples, float scale = -0.5f)
{
    const int period = juce::roundToInt (rate / 100.0);
    const int high = period / 8;
    const float low = -0.8f * (float) high / (float) (period - high);
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float x = i % period < high ? 0.8f : low;
        b.setSample (0, i, x);
        b.setSample (1, i, scale * x);
    }
    return b;
}

// Mean of a channel over its last `samples` samples.
double tailMean (const juce::AudioBuffer<float>& b, int channel, int samples)
{
    double sum = 0.0;
    for (int i = b.getNumSamples() - samples; i < b.getNumSamples(); ++i)
        sum += b.getSample (channel, i);
    return sum / samples;
}

// A shaper's DC blocker at work: a pulse with unequal peaks comes out without DC (tail mean within `tolerance`);
// turned off, the stage leaves the blocker's state as it was; re-rated, the blocker starts afresh at the new rate.
// `process (block, on)` runs the stage on a block with its amount at 1 or 0.
template <typename Stage, typename Process>
void expectDcBlockedHeldAndCleared (Stage& stage, double rate, double tolerance, Process&& process)
{
    stage.prepare (rate);
    auto b = unequalPeaks (rate, (int) rate);
    juce::dsp::AudioBlock<float> block (b);
    process (block, true);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (std::abs (tailMean (b, ch, (int) rate / 2)), tolerance) << "channel " << ch;

    // Down to 0: the ramp runs out in the first block, the next one is skipped.
    auto ramp = unequalPeaks (rate, 4000);
    juce::dsp::AudioBlock<float> rampBlock (ramp);
    process (rampBlock, false);
    const auto held = stage.dcBlocker;
    auto off = unequalPeaks (rate, 64);
    juce::dsp::AudioBlock<float> offBlock (off);
    process (offBlock, false);
    EXPECT_EQ (held.x1, stage.dcBlocker.x1);
    EXPECT_EQ (held.y1, stage.dcBlocker.y1);

    stage.prepare (2.0 * rate);
    EXPECT_FLOAT_EQ (stage.dcBlocker.r, (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / (2.0 * rate)));
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (stage.dcBlocker.x1[(size_t) ch] + stage.dcBlocker.y1[(size_t) ch], 0.0f);
}
}

TEST (DcBlocker, FiveHertzAtTheShapersRate)
{
    for (double rate : { 44100.0, 48000.0, 352800.0 })
    {
        kbass::DcBlocker dc;
        dc.prepare (rate);
        EXPECT_FLOAT_EQ (dc.r, (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / rate)) << rate;

        // The lowest bass notes keep their level: E1 (41.2 Hz) loses 0.064 dB, the fifth string's B0 (30.9 Hz) 0.11.
        struct Note { double hz, lossDb; };
        for (auto note : { Note { 41.2, 0.064 }, Note { 30.9, 0.112 } })
        {
            kbass::DcBlocker fresh;
            fresh.prepare (rate);
            const int n = (int) rate * 2;
            double in = 0.0, out = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const float x = std::sin (2.0f * juce::MathConstants<float>::pi * (float) (note.hz * i / rate));
                const float y = fresh.process (x, 0);
                if (i >= n / 2)
                {
                    in += (double) x * x;
                    out += (double) y * y;
                }
            }
            EXPECT_NEAR (10.0 * std::log10 (out / in), -note.lossDb, 0.01) << rate << " Hz, note " << note.hz;
        }
    }

    kbass::DcBlocker dc;
    dc.prepare (48000.0);
    EXPECT_EQ (dc.process (0.5f, 0), 0.5f);  // a step comes through at once, then decays
    float y = 0.0f;
    for (int i = 0; i < 48000; ++i)
        y = dc.process (0.5f, 0);
    EXPECT_LT (std::abs (y), 1.0e-6f);
    EXPECT_EQ (dc.process (0.25f, 1), 0.25f) << "each channel has its own state";
    EXPECT_EQ (dc.process (0.25f, kbass::DcBlocker::maxChannels), 0.25f);
}

// The curves' DC is taken out before anything mixes the shaped signal: FUZZ's offset of -0.125 on silence, and
// the DC every curve makes from a waveform with unequal peaks.
TEST (AmpStage, CurveDcIsBlockedClearedOnReRatingAndHeldWhileOff)
{
    constexpr double rate = 88200.0;
    for (int type = 0; type < 5; ++type)
    {
        SCOPED_TRACE ("amp type " + std::to_string (type));
        kbass::AmpStage amp;
        kbass::Settings s;
        s.ampType = type;
        s.input = 0.5f;
        expectDcBlockedHeldAndCleared (amp, rate, 2.0e-4, [&] (juce::dsp::AudioBlock<float>& block, bool on) {
            s.ampMix = on ? 1.0f : 0.0f;
            amp.process (block, s);
        });

        amp.prepare (rate);
        s.ampMix = 1.0f;
        juce::AudioBuffer<float> silence (2, (int) rate);
        silence.clear();
        juce::dsp::AudioBlock<float> quiet (silence);
        amp.process (quiet, s);
        EXPECT_LT (std::abs (silence.getSample (0, (int) rate - 1)), 1.0e-6f) << "silence";
    }
}

TEST (SaturateStage, CurveDcIsBlockedClearedOnReRatingAndHeldWhileOff)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        kbass::SaturateStage sat;
        expectDcBlockedHeldAndCleared (sat, 96000.0, 1.0e-4, [&] (juce::dsp::AudioBlock<float>& block, bool on) {
            sat.process (block, on ? 1.0f : 0.0f, mode);
        });
    }
}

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

// The array form shapes whole sub-blocks; each curve must give what the one-sample form gives (to the
// accuracy of the array tanh), with an odd count so that a partial vector is shaped too.
TEST (AmpStage, ArrayCurveMatchesTheOneSampleCurve)
{
    constexpr int n = 203;
    for (int curve = 0; curve < 4; ++curve)
    {
        float w[n], expected[n];
        for (int i = 0; i < n; ++i)
        {
            w[i] = -4.0f + 8.0f * (float) i / (n - 1);
            expected[i] = kbass::ampCurve (curve, w[i]);
        }
        kbass::ampCurve (curve, w, n);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (w[i], expected[i], 5.0e-7f) << "curve " << curve << " at " << i;
    }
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

// Where the host has AVX2 the amp stage's filters run in one eight-lane vector instead of two four-lane ones: the
// same samples, through every amp type, ramps of drive and mix, uneven block lengths, on one channel or two.
TEST (AmpStage, WideLanesGiveTheBaselineSamples)
{
    if (! kbass::amp::hostHasAvx2)
        GTEST_SKIP() << "this host has no AVX2: the baseline is the only path";

    constexpr double rate = 192000.0;
    const int sizes[] = { 2048, 1, 127, 128, 129, 300, 4, 1000 };
    for (int channels = 1; channels <= 2; ++channels)
    {
        kbass::AmpStage wide, baseline;
        wide.prepare (rate);
        baseline.prepare (rate);
        baseline.wideLanes = false;
        ASSERT_TRUE (wide.wideLanes);

        kbass::Settings s;
        int t = 0;
        for (int k = 0; k < 40; ++k)
        {
            s.ampType = (k / 8) % 5;
            s.input = k % 3 == 0 ? 0.9f : 0.4f;
            s.ampMix = k % 4 == 1 ? 0.3f : 1.0f;
            const int n = sizes[k % 8];
            juce::AudioBuffer<float> a (channels, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    a.setSample (ch, i, (0.5f + 0.2f * (float) ch)
                                            * std::sin (2.0f * juce::MathConstants<float>::pi * (55.0f + 30.0f * (float) ch)
                                                        * (float) (t + i) / (float) rate));
            juce::AudioBuffer<float> b (a);
            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            wide.process (blockA, s);
            baseline.process (blockB, s);
            for (int ch = 0; ch < channels; ++ch)
            {
                ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), (size_t) n * sizeof (float)), 0)
                    << "block " << k << " of " << n << ", channel " << ch << " of " << channels;
            }
            EXPECT_EQ (wide.makeup, baseline.makeup);
            t += n;
        }
    }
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

// A signal far louder than any curve's output pins the level-matching target at its upper limit of 8 from the
// first sample on; the make-up then moves towards it by the fixed per-sample factor 0.999, whatever the rate:
// makeup = 8 - 7 x 0.999^n after n samples, in one block or in blocks of 7 and of 2 (so that the samples left
// over from four-sample steps count too).
TEST (AmpStage, MakeupApproachesItsLimitByAFixedFactorPerSample)
{
    struct Case { int samples; float makeup; };
    for (double rate : { 44100.0, 352800.0 })
        for (auto c : { Case { 1000, 5.426132f }, Case { 3000, 7.652013f } })
            for (int blockSize : { c.samples, 7, 2 })
            {
                kbass::AmpStage amp;
                amp.prepare (rate);
                kbass::Settings s;
                s.ampMix = 1.0f;
                juce::AudioBuffer<float> b (2, c.samples);
                for (int i = 0; i < c.samples; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        b.setSample (ch, i, 50.0f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) (100.0 * i / rate)));
                for (int start = 0; start < c.samples; start += blockSize)
                {
                    juce::dsp::AudioBlock<float> block (b);
                    auto part = block.getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, c.samples - start));
                    amp.process (part, s);
                }
                EXPECT_NEAR (amp.makeup, c.makeup, 2.0e-3f)
                    << rate << " Hz after " << c.samples << " samples in blocks of " << blockSize;
            }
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

    // WARM: 1.1 v (tanh (t x + 0.35) - 0.3364), nearly 0 at rest.
    struct Warm { float x, t, v, y; };
    for (auto c : { Warm { 0.0f, 1.0f, 1.0f, -2.6901e-5f }, Warm { -0.1f, 1.0f, 1.0f, -0.1006295f },
                    Warm { 1.0f, 12.0f, v, 0.2107213f }, Warm { -0.5f, 2.0f, 1.0f / std::sqrt (2.0f), -0.7063127f } })
        EXPECT_NEAR (kbass::SaturateStage::curve (c.x, c.t, c.v, 1), c.y, 2.0e-6f) << c.x << " " << c.t;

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
    float left[441], right[441];
    float* channel[2] = { left, right };
    for (int b = 0; b < 100 * 3; ++b)
    {
        std::fill (left, left + 441, level);
        std::fill (right, right + 441, level);
        c.processBlock (channel, 2, 0, 441);
    }
    EXPECT_NEAR (c.reductionDb, 15.0f, 0.05f);
    EXPECT_NEAR (c.meterDb, 15.0f, 0.05f);

    c.beginBlock (44100.0, 0.0f);
    left[0] = right[0] = 0.3f;
    c.processBlock (channel, 2, 0, 1);
    EXPECT_EQ (left[0], 0.3f);
    c.endBlock();
    EXPECT_EQ (c.reductionDb, 0.0f);
    EXPECT_EQ (c.meterDb, 0.0f);

    // On again: the first frame's first channel takes the gain before it, unity after a block off.
    c.beginBlock (44100.0, 1.0f);
    left[0] = right[0] = 0.3f;
    c.processBlock (channel, 2, 0, 1);
    EXPECT_EQ (left[0], 0.3f);
}

// The tone stages run a band compressor over a whole block, or 16 frames at a time while some parameter moves: the
// same signal must give the same bits however a block is split into calls, with the reduction moving up and down,
// on one channel or two, and with the new reduction taken by the frame's last channel or after the frame.
TEST (Dynamics, BandCompressorGivesTheSameBitsHoweverABlockIsSplit)
{
    const kbass::BandCompressor::Values lowBand { 0.002, 0.060, -6.0f, -24.0f, 0.75f, 0.012, 0.160 };
    const kbass::BandCompressor::Values afterFrame { 0.0005, 0.040, -8.0f, -16.0f, 0.5f, 0.003, 0.090, 0.25f, 12.0f, true };
    struct Case { const kbass::BandCompressor::Values* values; int channels; };
    for (auto c : { Case { &lowBand, 2 }, Case { &lowBand, 1 }, Case { &afterFrame, 2 } })
    {
        kbass::BandCompressor whole (*c.values), split (*c.values);
        for (auto* comp : { &whole, &split })
        {
            comp->filter.prepare (48000.0);
            comp->filter.setLowPass (150.0f, kbass::Svf::butterworth2);
        }
        constexpr int blockSize = 512;
        const int calls[] = { 16, 1, 7, 64, 100, 16, 300, 8 };
        std::vector<float> a[2], b[2];
        float largest = 0.0f;
        for (int k = 0; k < 40; ++k)
        {
            // A low tone, loud for a few blocks and then quiet, the channels at different levels.
            const float level = (k / 5) % 2 == 0 ? 0.8f : 0.02f;
            for (int ch = 0; ch < 2; ++ch)
            {
                a[ch].resize (blockSize);
                for (int i = 0; i < blockSize; ++i)
                    a[ch][(size_t) i] = level * (1.0f - 0.4f * (float) ch)
                                        * std::sin (2.0f * juce::MathConstants<float>::pi * 70.0f * (float) (k * blockSize + i) / 48000.0f);
                b[ch] = a[ch];
            }
            float* pa[2] = { a[0].data(), a[1].data() };
            float* pb[2] = { b[0].data(), b[1].data() };
            whole.beginBlock (48000.0, 1.0f);
            split.beginBlock (48000.0, 1.0f);
            whole.processBlock (pa, c.channels, 0, blockSize);
            int start = 0;
            for (int n : calls)
            {
                split.processBlock (pb, c.channels, start, n);
                start += n;
            }
            ASSERT_EQ (start, blockSize);
            whole.endBlock();
            split.endBlock();
            for (int ch = 0; ch < c.channels; ++ch)
            {
                ASSERT_EQ (std::memcmp (a[ch].data(), b[ch].data(), blockSize * sizeof (float)), 0)
                    << "block " << k << ", channel " << ch << " of " << c.channels;
            }
            EXPECT_EQ (whole.reductionDb, split.reductionDb);
            EXPECT_EQ (whole.meterDb, split.meterDb);
            largest = std::fmax (largest, whole.meterDb);
        }
        EXPECT_GT (largest, 6.0f) << "the tone must be compressed for the comparison to mean anything";
    }
}

// The bass tone stage runs its two band compressors as one series, the second a sub-block behind the first: the
// bits of running them one after the other, for blocks of any size, on one channel or two, with either one off.
TEST (Dynamics, BandCompressorSeriesGivesTheBitsOfOneAfterTheOther)
{
    const kbass::BandCompressor::Values low { 0.002, 0.060, -6.0f, -24.0f, 0.75f, 0.012, 0.160 };
    const kbass::BandCompressor::Values lowMid { 0.002, 0.060, -14.0f, -26.0f, 0.75f, 0.012, 0.160 };
    struct Case { int channels; float amountA, amountB; };
    for (auto c : { Case { 2, 1.0f, 1.0f }, Case { 1, 0.7f, 1.0f }, Case { 2, 0.0f, 1.0f }, Case { 2, 1.0f, 0.0f } })
    {
        kbass::BandCompressor a1 (low), b1 (lowMid), a2 (low), b2 (lowMid);
        for (auto* comp : { &a1, &b1, &a2, &b2 })
            comp->filter.prepare (48000.0);
        for (auto* comp : { &a1, &a2 })
            comp->filter.setLowPass (150.0f, kbass::Svf::butterworth2);
        for (auto* comp : { &b1, &b2 })
            comp->filter.setBandPass (500.0f, 0.8333333f);

        const int sizes[] = { 512, 100, 1, 64, 65, 7, 300 };
        std::vector<float> one[2], both[2];
        float largestA = 0.0f, largestB = 0.0f;
        int t = 0;
        for (int k = 0; k < 28; ++k)
        {
            const int n = sizes[k % 7];
            // A low tone under bursts around 500 Hz, the channels at different levels.
            for (int ch = 0; ch < 2; ++ch)
            {
                one[ch].resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    const float s = (float) (t + i) / 48000.0f, twoPi = 2.0f * juce::MathConstants<float>::pi;
                    const float burst = ((t + i) / 3000) % 2 == 1 ? 0.5f * std::sin (twoPi * 500.0f * s) : 0.0f;
                    one[ch][(size_t) i] = (1.0f - 0.3f * (float) ch) * (0.6f * std::sin (twoPi * 70.0f * s) + burst);
                }
                both[ch] = one[ch];
            }
            float* p1[2] = { one[0].data(), one[1].data() };
            float* p2[2] = { both[0].data(), both[1].data() };
            for (auto* comp : { &a1, &a2 })
                comp->beginBlock (48000.0, c.amountA);
            for (auto* comp : { &b1, &b2 })
                comp->beginBlock (48000.0, c.amountB);
            a1.processBlock (p1, c.channels, 0, n);
            b1.processBlock (p1, c.channels, 0, n);
            kbass::BandCompressor::processSeries (a2, b2, p2, c.channels, 0, n);
            for (auto* comp : { &a1, &b1, &a2, &b2 })
                comp->endBlock();
            for (int ch = 0; ch < c.channels; ++ch)
            {
                ASSERT_EQ (std::memcmp (one[ch].data(), both[ch].data(), (size_t) n * sizeof (float)), 0)
                    << "block " << k << " of " << n << ", channel " << ch << " of " << c.channels;
            }
            EXPECT_EQ (a1.reductionDb, a2.reductionDb);
            EXPECT_EQ (b1.reductionDb, b2.reductionDb);
            EXPECT_EQ (a1.meterDb, a2.meterDb);
            EXPECT_EQ (b1.meterDb, b2.meterDb);
            largestA = std::fmax (largestA, a1.meterDb);
            largestB = std::fmax (largestB, b1.meterDb);
            t += n;
        }
        if (c.amountA > 0.0f)
        {
            EXPECT_GT (largestA, 3.0f) << "the first must compress for the comparison to mean anything";
        }
        if (c.amountB > 0.0f)
        {
            EXPECT_GT (largestB, 3.0f) << "the second must compress for the comparison to mean anything";
        }
    }
}

TEST (Dynamics, BusCompressorKneeAndSlope)
{
    struct Case { float levelDb, targetDb; };
    for (auto c : { Case { -27.0f, 2.5f }, Case { -20.0f, 10.0f * 5.0f / 6.0f }, Case { -33.0f, 0.0f }, Case { -30.0f, 0.625f },
                    Case { 12.0f, 35.0f } })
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
        // The make-up gives back what the compressor took, up to its cap of 40 (32 dB).
        const float makeup = std::fmin (std::pow (10.0f, c.targetDb / 20.0f), 40.0f);
        EXPECT_NEAR (bus.autoMakeup.makeup, makeup, 1.0e-3f * makeup) << c.levelDb;
    }
}

// The bus compressor runs its followers a sub-block apart over a whole call: the bits of the frame-by-frame form
// (peak and power, log10, detector, knee, reduction, exp10, make-up, gain), for calls of any size, on one channel
// or two, with the amount moving between calls, a level about the knee, loud peaks and silence.
TEST (Dynamics, BusCompressorGivesTheBitsOfTheFrameByFrameForm)
{
    const kbass::AutoMakeup::Values makeup { 0.4, 0.3, 40.0f, 1.0e-7f };
    const kbass::BusCompressor::Values bass { 0.0005, 0.040, 0.0f, -30.0f, 2.0f, 4.0f, 6.0f, 0.010, 0.130, makeup };
    // Quick power averages and a floor that the quiet passages cross, so that the make-up holds now and then.
    const kbass::AutoMakeup::Values quickMakeup { 0.02, 0.01, 40.0f, 2.0e-4f };
    const kbass::BusCompressor::Values slam { 0.0001, 0.03, -6.0f, -34.0f, 20.0f, 0.0f, 3.0f, 0.0003, 0.045, quickMakeup };
    struct Case { const kbass::BusCompressor::Values* values; int channels; };
    for (auto c : { Case { &bass, 2 }, Case { &bass, 1 }, Case { &slam, 2 } })
    {
        const double rate = 48000.0;
        const auto& v = *c.values;
        kbass::BusCompressor bus (v);
        kbass::AutoMakeup frameMakeup (v.makeup);
        float det = -120.0f, red = 0.0f;
        const int sizes[] = { 512, 1, 7, 64, 65, 511, 300, 128, 3 };
        std::vector<float> block[2], frames[2];
        float largest = 0.0f;
        int t = 0;
        for (int k = 0; k < 36; ++k)
        {
            const int n = sizes[k % 9];
            const float amount = k % 4 == 3 ? 0.3f : 0.9f;
            for (int ch = 0; ch < 2; ++ch)
            {
                block[ch].resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    // A tone whose level swings through the knee, a burst of loud peaks, then silence.
                    const int s = t + i;
                    const float twoPi = 2.0f * juce::MathConstants<float>::pi;
                    const float swing = 0.05f + 0.04f * std::sin (twoPi * 3.0f * (float) s / (float) rate);
                    const float level = s % 9000 < 6000 ? swing : (s % 9000 < 7000 ? 0.9f : 0.0f);
                    block[ch][(size_t) i] = level * (1.0f - 0.3f * (float) ch) * std::sin (twoPi * 110.0f * (float) s / (float) rate);
                }
                frames[ch] = block[ch];
            }

            bus.beginBlock (rate, amount);
            float* p[2] = { block[0].data(), block[1].data() };
            bus.processBlock (p, c.channels, 0, n);

            const float da = kbass::onePoleCoef (rate, v.detectorAttack), dr = kbass::onePoleCoef (rate, v.detectorRelease);
            const float ra = kbass::onePoleCoef (rate, v.reductionAttack), rr = kbass::onePoleCoef (rate, v.reductionRelease);
            const float threshold = v.thresholdAtZero + v.thresholdPerAmount * amount;
            const float slope = 1.0f - 1.0f / (v.ratioAtZero + v.ratioPerAmount * amount);
            frameMakeup.beginBlock (rate);
            float meter = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                float peak = 0.0f, power = 0.0f;
                for (int ch = 0; ch < c.channels; ++ch)
                {
                    const float x = frames[ch][(size_t) i];
                    peak = std::fmax (peak, std::abs (x));
                    power += x * x;
                }
                float level = std::fmax (peak, 1.0e-9f);
                kbass::vmath::log10 (&level, &level, 1);
                kbass::follow (det, 20.0f * level, da, dr);
                kbass::follow (red, kbass::softKneeReductionDb (det - threshold, slope, v.kneeDb), ra, rr);
                meter = std::fmax (meter, red);
                float gain = -red / 20.0f;
                kbass::vmath::exp10 (&gain, &gain, 1);
                const float total = gain * frameMakeup.process (power, gain);
                for (int ch = 0; ch < c.channels; ++ch)
                    frames[ch][(size_t) i] *= total;
            }

            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ (std::memcmp (block[ch].data(), frames[ch].data(), (size_t) n * sizeof (float)), 0)
                    << "block " << k << " of " << n << ", channel " << ch << " of " << c.channels;
            ASSERT_EQ (bus.detectorDb, det);
            ASSERT_EQ (bus.reductionDb, red);
            ASSERT_EQ (bus.meterDb, meter);
            ASSERT_EQ (bus.autoMakeup.makeup, frameMakeup.makeup);
            largest = std::fmax (largest, meter);
            t += n;
        }
        EXPECT_GT (largest, 10.0f) << "the peaks must be compressed for the comparison to mean anything";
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

    // Each compressor alone on a tone in its band, at amount 1: its own meter shows its reduction, the other two
    // show 0. Steady levels give the targets: low band 0.75 (-2 + 30), low-mid band 0.75 (-20 + 40), bus
    // (5/6) (-6 + 30) dB, a little lower where the envelope ripples.
    struct Case { float lowComp, lowMidComp, compress, hz, level, lowDb, lowMidDb, busDb; };
    for (auto c : { Case { 1, 0, 0, 60, 0.8f, 21.0f, 0, 0 }, Case { 0, 1, 0, 400, 0.1f, 0, 15.0f, 0 },
                    Case { 0, 0, 1, 1000, 0.5f, 0, 0, 20.0f } })
    {
        kbass::ToneStage alone;
        alone.prepare (44100.0);
        kbass::Settings one;
        one.lowComp = c.lowComp;
        one.lowMidComp = c.lowMidComp;
        one.compress = c.compress;
        juce::AudioBuffer<float> sine (2, 8192);
        for (int i = 0; i < 8192; ++i)
            for (int ch = 0; ch < 2; ++ch)
                sine.setSample (ch, i, c.level * std::sin (2.0f * juce::MathConstants<float>::pi * c.hz * (float) i / 44100.0f));
        juce::dsp::AudioBlock<float> toneBlock (sine);
        const auto m = alone.process (toneBlock, one);
        EXPECT_NEAR (m.lowDb, c.lowDb, 1.0f) << c.hz;
        EXPECT_NEAR (m.lowMidDb, c.lowMidDb, 1.0f) << c.hz;
        EXPECT_NEAR (m.busDb, c.busDb, 1.0f) << c.hz;
    }

    juce::AudioBuffer<float> empty (2, 0);
    juce::dsp::AudioBlock<float> eb (empty);
    const auto z = tone.process (eb, s);
    EXPECT_EQ (z.lowDb, 0.0f);
    EXPECT_EQ (z.busDb, 0.0f);
}

// The enhancer runs its filters and its envelope several frames apart over a whole call: the bits of the
// sample-by-sample form, for calls of any size, on one channel or two, with the amount moving between calls and
// turned off and on again.
TEST (Dynamics, EnhancerGivesTheBitsOfTheSampleBySampleForm)
{
    const double rate = 48000.0;
    const kbass::Enhancer::Values values { 0.005, 0.080 };
    for (int channels : { 2, 1 })
    {
        kbass::Enhancer block (values);
        kbass::Svf source, highPass, lowPass;
        for (auto* f : { &block.source, &block.highPass, &block.lowPass, &source, &highPass, &lowPass })
            f->prepare (rate);
        for (auto* f : { &block.source, &source })
            f->setLowPass (110.0f, kbass::Svf::butterworth2);
        for (auto* f : { &block.highPass, &highPass })
            f->setHighPass (140.0f, kbass::Svf::butterworth2);
        for (auto* f : { &block.lowPass, &lowPass })
            f->setLowPass (1200.0f, kbass::Svf::butterworth2);
        const float attack = kbass::onePoleCoef (rate, values.envelopeAttack);
        const float release = kbass::onePoleCoef (rate, values.envelopeRelease);
        float envelope[2] = { 0.0f, 0.0f };

        const int sizes[] = { 512, 1, 7, 64, 65, 511, 300, 128, 3, 16, 200 };
        std::vector<float> blocks[2], samples[2];
        float largestAdded = 0.0f;
        int t = 0;
        for (int k = 0; k < 33; ++k)
        {
            const int n = sizes[k % 11];
            const float amount = k % 5 == 4 ? 0.0f : 0.2f + 0.1f * (float) (k % 3);
            for (int ch = 0; ch < 2; ++ch)
            {
                blocks[ch].resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    const float s = (float) (t + i) / (float) rate, twoPi = 2.0f * juce::MathConstants<float>::pi;
                    const float level = (t + i) % 6000 < 4000 ? 0.6f : 0.05f;
                    blocks[ch][(size_t) i] = level * (1.0f - 0.3f * (float) ch) * (std::sin (twoPi * 55.0f * s)
                                                                                  + 0.5f * std::sin (twoPi * (82.0f + 5.0f * (float) ch) * s));
                }
                samples[ch] = blocks[ch];
            }

            block.beginBlock (rate);
            float* p[2] = { blocks[0].data(), blocks[1].data() };
            block.processBlock (p, channels, 0, n, amount);

            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < channels; ++ch)
                {
                    const float x = samples[ch][(size_t) i];
                    const float r = source.processSample (x, ch);
                    if (! kbass::isOn (amount))
                        continue;
                    kbass::follow (envelope[ch], std::abs (r), attack, release);
                    const float ratio = r / (values.normaliser * envelope[ch] + values.offset);
                    float shaped = values.drive * ratio;
                    kbass::vmath::tanh (&shaped, &shaped, 1);
                    const float h = envelope[ch] * (shaped + values.rectified * std::abs (ratio));
                    const float y = values.outputGain * amount * lowPass.processSample (highPass.processSample (h, ch), ch);
                    samples[ch][(size_t) i] = x + y;
                    largestAdded = std::fmax (largestAdded, std::abs (y));
                }

            for (int ch = 0; ch < channels; ++ch)
            {
                ASSERT_EQ (std::memcmp (blocks[ch].data(), samples[ch].data(), (size_t) n * sizeof (float)), 0)
                    << "block " << k << " of " << n << ", channel " << ch << " of " << channels;
                ASSERT_EQ (block.envelope[ch], envelope[ch]) << "block " << k;
                ASSERT_EQ (block.lowPass.ic2eq[ch], lowPass.ic2eq[ch]) << "block " << k;
                ASSERT_EQ (block.source.ic1eq[ch], source.ic1eq[ch]) << "block " << k;
            }
            t += n;
        }
        EXPECT_GT (largestAdded, 0.01f) << "the fixture must make overtones";
    }
}

// The enhancer, the only thing on: each output sample is x + 1.6 e y, with y the overtones of the band under
// 110 Hz, worked out here step by step on filters of the shared primitive.
TEST (ToneStage, EnhancerAddsItsOvertonesAtOnePointSixTimesTheAmount)
{
    constexpr double rate = 44100.0;
    constexpr float amount = 0.5f;
    constexpr int n = 8192;
    kbass::ToneStage tone;
    tone.prepare (rate);
    kbass::Settings s;
    s.enhance = amount;
    juce::AudioBuffer<float> b (1, n);
    for (int i = 0; i < n; ++i)
    {
        const float t = (float) i / (float) rate;
        b.setSample (0, i, 0.4f * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * t)
                               + 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 82.4f * t));
    }
    const auto in = b;
    juce::dsp::AudioBlock<float> block (b);
    tone.process (block, s);

    kbass::Svf source, highPass, lowPass;
    for (auto* f : { &source, &highPass, &lowPass })
        f->prepare (rate);
    source.setLowPass (110.0f, 1.4142271f);
    highPass.setHighPass (140.0f, 1.4142271f);
    lowPass.setLowPass (1200.0f, 1.4142271f);
    const auto attack = (float) std::exp (-1.0 / (rate * 0.005));
    const auto release = (float) std::exp (-1.0 / (rate * 0.080));
    float envelope = 0.0f;
    float largestDifference = 0.0f, largestAdded = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float x = in.getSample (0, i);
        const float r = source.processSample (x, 0);
        const float coef = std::abs (r) > envelope ? attack : release;
        envelope = std::abs (r) + coef * (envelope - std::abs (r));
        const float u = r / (1.5f * envelope + 1.0e-4f);
        const float h = envelope * (std::tanh (3.0f * u) + 0.6f * std::abs (u));
        const float y = lowPass.processSample (highPass.processSample (h, 0), 0);
        largestDifference = std::fmax (largestDifference, std::abs (b.getSample (0, i) - (x + 1.6f * amount * y)));
        largestAdded = std::fmax (largestAdded, std::abs (1.6f * amount * y));
    }
    EXPECT_LT (largestDifference, 1.0e-5f);
    EXPECT_GT (largestAdded, 0.01f) << "the fixture must make overtones";
}

// The low-mid and mid bells have their own widths (Q 1 and 0.9): boosted by 12 dB, the gain an octave below the
// centre is the bell's, the bilinear image of (s^2 + s A / Q + 1) / (s^2 + s / (A Q) + 1) with A = 10^(12 / 40).
TEST (ToneStage, BellsHaveTheirWidths)
{
    constexpr double rate = 48000.0;
    struct Case { const char* band; float q, centreHz, probeHz; };
    for (auto c : { Case { "lowMid", 1.0f, 400.0f, 200.0f }, Case { "lowMid", 1.0f, 400.0f, 400.0f },
                    Case { "lowMid", 1.0f, 400.0f, 1000.0f }, Case { "mid", 0.9f, 1000.0f, 500.0f },
                    Case { "mid", 0.9f, 1000.0f, 2000.0f } })
    {
        kbass::ToneStage tone;
        tone.prepare (rate);
        kbass::Settings s;
        const bool lowMid = std::string (c.band) == "lowMid";
        (lowMid ? s.lowMid : s.mid) = 12.0f;
        (lowMid ? s.lowMidFreq : s.midTone) = c.centreHz;

        const int n = (int) rate;
        juce::AudioBuffer<float> b (1, n);
        for (int i = 0; i < n; ++i)
            b.setSample (0, i, 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * (float) (c.probeHz * i / rate)));
        juce::dsp::AudioBlock<float> block (b);
        tone.process (block, s);

        double power = 0.0;
        for (int i = n / 2; i < n; ++i)  // whole periods of every probe
            power += (double) b.getSample (0, i) * b.getSample (0, i);
        const double measuredDb = 10.0 * std::log10 (power / (n / 2) / 0.005);

        const double w = std::tan (juce::MathConstants<double>::pi * c.probeHz / rate)
                         / std::tan (juce::MathConstants<double>::pi * c.centreHz / rate);
        const double a = std::pow (10.0, 12.0 / 40.0);
        const std::complex<double> num (1.0 - w * w, w * a / c.q), den (1.0 - w * w, w / (a * c.q));
        EXPECT_NEAR (measuredDb, 20.0 * std::log10 (std::abs (num / den)), 0.02) << c.band << " at " << c.probeHz << " Hz";
    }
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
