#include "tools/host/Signals.h"
#include "vocals/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"

namespace
{
using kelvotest::LatencyCounter;
using kelvotest::oversamplerLatency;
using kelvotest::run;

void set (KelvoVocalsProcessor& p, const char* id, float value)
{
    kelvotest::setParameter (p, id, value);
}

juce::AudioBuffer<float> signal (int channels, int samples, float level, int offset = 0)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * std::sin (0.05f * (float) (offset + i + 13 * ch)));
    return b;
}

// A steady tone with sibilant bursts: every meter of the tone step has work.
juce::AudioBuffer<float> busy (int samples, int offset)
{
    juce::AudioBuffer<float> b (2, samples);
    juce::Random r (offset + 1);
    for (int i = 0; i < samples; ++i)
    {
        const int t = offset + i;
        const float hiss = (t / 2205) % 2 == 0 ? 0.3f * (2.0f * r.nextFloat() - 1.0f) : 0.0f;
        const float voice = 0.4f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) t / 44100.0f);
        b.setSample (0, i, voice + hiss);
        b.setSample (1, i, voice - hiss);
    }
    return b;
}
}

TEST (VocalsProcessor, LatencyAtEveryFactorAndRate)
{
    struct Case { double rate; int lookahead; };
    for (auto c : { Case { 44100.0, 66 }, Case { 48000.0, 72 }, Case { 96000.0, 144 } })
    {
        for (int i = 0; i < 4; ++i)
        {
            KelvoVocalsProcessor p;
            set (p, "oversampling", (float) i);
            p.prepareToPlay (c.rate, 512);
            const int expected = c.lookahead + (i == 0 ? 0 : oversamplerLatency (i));
            EXPECT_EQ (p.getLatencySamples(), expected) << c.rate << " " << i;
        }
    }
}

TEST (VocalsProcessor, OversamplingSwitchAtNextBlockRestartsOnlySaturation)
{
    KelvoVocalsProcessor p;
    LatencyCounter counter;
    p.addListener (&counter);
    p.prepareToPlay (44100.0, 256);
    for (auto [id, v] : { std::pair { "deEss", 1.0f }, { "control", 1.0f }, { "push", 1.0f }, { "saturate", 0.5f }, { "loCut", 100.0f } })
        set (p, id, v);
    for (int k = 0; k < 8; ++k)
    {
        auto b = busy (256, 256 * k);
        run (p, b);
    }
    const auto deEss = p.toneStage.deEsser.fullEnvelope[0];
    const auto level = p.toneStage.leveller.meanSquare;
    const auto detector = p.toneStage.parallelComp.detectorDb;
    const auto writePos = p.outputStage.limiter.writePos;
    const auto cutState = p.cutStage.hp1.ic1eq[0];
    counter.latencyChanges = 0;

    set (p, "oversampling", 0.0f);
    EXPECT_EQ (p.getLatencySamples(), 66 + oversamplerLatency (2)); // not before the next block
    juce::AudioBuffer<float> empty (2, 0);
    run (p, empty);
    EXPECT_EQ (p.oversamplingIndex, 0);
    EXPECT_EQ (p.getLatencySamples(), 66);
    EXPECT_EQ (counter.latencyChanges, 1);
    EXPECT_FALSE (p.saturateStage.amount.isSmoothing());
    EXPECT_EQ (p.toneStage.deEsser.fullEnvelope[0], deEss);
    EXPECT_EQ (p.toneStage.leveller.meanSquare, level);
    EXPECT_EQ (p.toneStage.parallelComp.detectorDb, detector);
    EXPECT_EQ (p.outputStage.limiter.writePos, writePos);
    EXPECT_EQ (p.cutStage.hp1.ic1eq[0], cutState);

    // Presets never set the oversampling choice: loading one changes no latency and keeps the oversamplers.
    auto* slot = p.satOversamplers.at (2);
    p.loadPreset (2);
    auto b = busy (256, 0);
    run (p, b);
    EXPECT_EQ (counter.latencyChanges, 1);
    EXPECT_EQ (p.satOversamplers.at (2), slot);
    p.removeListener (&counter);
}

TEST (VocalsProcessor, FullSaturateDrivesTheCurveWithTen)
{
    // At 1X with only saturate at 1 (TAPE): y = tanh(10 x) / sqrt(10) through the wet path's 5 Hz DC blocker,
    // delayed by the look-ahead; the limiter stays idle because |y| < 0.32.
    KelvoVocalsProcessor p;
    set (p, "oversampling", 0.0f);
    set (p, "saturate", 1.0f);
    p.prepareToPlay (44100.0, 1024);
    auto in = signal (2, 1024, 0.3f);
    auto out = in;
    run (p, out);
    const auto r = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 5.0 / 44100.0);
    float worst = 0.0f, x1 = 0.0f, y1 = 0.0f;
    for (int i = 0; i + 66 < 1024; ++i)
    {
        const float curve = std::tanh (10.0f * in.getSample (0, i)) / std::sqrt (10.0f);
        const float y = curve - x1 + r * y1;
        x1 = curve;
        y1 = y;
        worst = std::fmax (worst, std::abs (out.getSample (0, i + 66) - y));
    }
    EXPECT_LT (worst, 2e-3f);
}

TEST (VocalsProcessor, MetersFollowTheirBlocksAndMonoRightIsLeft)
{
    KelvoVocalsProcessor p;
    p.prepareToPlay (44100.0, 512);
    for (auto [id, v] : { std::pair { "deEss", 1.0f }, { "control", 1.0f }, { "push", 1.0f }, { "pushMode", 2.0f }, { "limit", 12.0f } })
        set (p, id, v);
    for (int k = 0; k < 20; ++k)
    {
        auto b = busy (512, 512 * k);
        run (p, b);
    }
    for (auto* meter : { &p.deEssReduction, &p.controlReduction, &p.compReduction, &p.limiterReduction })
        EXPECT_GT (meter->load(), 0.5f);
    EXPECT_GT (p.inputPeak.load(), 0.4f);
    EXPECT_LE (p.outputPeakLeft.load(), 0.966f);
    EXPECT_GT (p.outputPeakRight.load(), 0.5f);

    KelvoVocalsProcessor mono;
    mono.setPlayConfigDetails (1, 1, 44100.0, 128);
    ASSERT_EQ (mono.getTotalNumOutputChannels(), 1);
    mono.prepareToPlay (44100.0, 128);
    for (int k = 0; k < 4; ++k)
    {
        auto b = signal (1, 128, 0.5f, 128 * k);
        run (mono, b);
    }
    const float left = mono.outputPeakLeft.load();
    EXPECT_GT (left, 0.0f);
    EXPECT_EQ (mono.outputPeakRight.load(), left);
}

TEST (VocalsProcessor, BlockBeforePrepareDeEssesOnlyTheHighs)
{
    // A 300 Hz tone lies far below the de-esser's band: before and after preparation alike it is not reduced.
    for (bool prepared : { false, true })
    {
        KelvoVocalsProcessor p;
        if (prepared)
            p.prepareToPlay (44100.0, 512);
        set (p, "deEss", 1.0f);
        set (p, "oversampling", 0.0f);
        for (int k = 0; k < 20; ++k)
        {
            juce::AudioBuffer<float> b (2, 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    b.setSample (ch, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 300.0f * (float) (512 * k + i) / 44100.0f));
            run (p, b);
            if (k == 9)
                p.deEssReduction.exchange (0.0f); // past the onset of the tone
        }
        EXPECT_LT (p.deEssReduction.load(), 0.1f) << prepared;
    }
}

TEST (VocalsProcessor, BlockBeforePrepareLongBlocksAndNonFiniteInputAreSafe)
{
    KelvoVocalsProcessor p;
    EXPECT_EQ (p.getName(), "Dravik KELVO VOCALS");
    set (p, "push", 1.0f);
    auto b = signal (2, 300, 1.5f);
    run (p, b);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (b.getMagnitude (ch, 0, 300), 0.966f);

    p.prepareToPlay (44100.0, 64);
    set (p, "saturate", 1.0f);
    auto big = signal (2, 5000, 1.5f);
    run (p, big);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (std::isfinite (big.getSample (ch, i)));
    EXPECT_LE (big.getMagnitude (0, 0, 5000), 0.966f);
    EXPECT_GT (big.getMagnitude (0, 4000, 1000), 0.1f);

    set (p, "deEss", 1.0f);
    set (p, "control", 1.0f);
    auto poisoned = signal (2, 64, 0.5f);
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
    run (p, poisoned);
    for (int k = 0; k < 8; ++k)
    {
        auto next = signal (2, 64, 0.5f, 64 * k);
        run (p, next);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (ch, i))) << ch << " " << i;
    }
    EXPECT_TRUE (std::isfinite (p.toneStage.deEsser.fullEnvelope[0]));
    EXPECT_TRUE (std::isfinite (p.toneStage.leveller.meanSquare));
}

TEST (VocalsProcessor, VocalDemoGivesTheDeEsserLevellerAndPushWork)
{
    // kelvo-host's demo must exercise the dynamics: with the presets that use them, each meter moves; at Default none.
    const auto demo = khost::signals::vocalPhrase (48000.0);
    EXPECT_NEAR (juce::jmax (demo.getMagnitude (0, 0, demo.getNumSamples()), demo.getMagnitude (1, 0, demo.getNumSamples())), 0.708f, 1e-4f);
    const auto again = khost::signals::vocalPhrase (48000.0);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (demo.getReadPointer (ch), again.getReadPointer (ch), sizeof (float) * (size_t) demo.getNumSamples()), 0);
    // A loud opening (to 2.9 s), a soft middle (3.0 to 4.7 s, about 18 dB down) and a loud close (from 4.8 s).
    auto rmsDb = [&] (double from, double to) {
        const int a = (int) (from * 48000.0), n = (int) ((to - from) * 48000.0);
        return juce::Decibels::gainToDecibels (demo.getRMSLevel (0, a, n));
    };
    const float middle = rmsDb (3.0, 4.7);
    EXPECT_GT (rmsDb (0.0, 2.9) - middle, 12.0f);
    EXPECT_GT (rmsDb (4.8, 6.6) - middle, 12.0f);

    struct Case { int preset; bool busy; };
    for (auto c : { Case { 0, false }, Case { 1, true }, Case { 2, true }, Case { 7, true } })
    {
        SCOPED_TRACE (c.preset);
        KelvoVocalsProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.loadPreset (c.preset);
        float deEss = 0.0f, control = 0.0f, push = 0.0f;
        for (int start = 0; start + 512 <= demo.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> b (2, 512);
            for (int ch = 0; ch < 2; ++ch)
                b.copyFrom (ch, 0, demo, ch, start, 512);
            run (p, b);
            deEss = std::fmax (deEss, p.deEssReduction.exchange (0.0f));
            control = std::fmax (control, p.controlReduction.exchange (0.0f));
            push = std::fmax (push, p.compReduction.exchange (0.0f));
        }
        for (float reduction : { deEss, control, push })
        {
            if (c.busy)
            {
                EXPECT_GT (reduction, 2.0f);
            }
            else
            {
                EXPECT_EQ (reduction, 0.0f);
            }
        }
    }
}
