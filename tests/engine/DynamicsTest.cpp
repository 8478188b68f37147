#include "dsp/Dynamics.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The vocals de-esser and the guitar de-harsh, typed in from their tables.
const kbass::DeEsser::Values vocalDeEss { kbass::DeEsser::Split::highPass, 5500.0f, 1.4142271f, 0.0005, 0.050,
                                          10.0f, 0.6f, 0.8f, 12.0f };
const kbass::DeEsser::Values guitarDeHarsh { kbass::DeEsser::Split::bandPass, 3400.0f, 1.1111112f, 0.002, 0.060,
                                             13.0f, 0.6f, 0.6f, 10.0f };

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

// Runs the de-esser over n frames of a signal given per sample index, both channels alike.
// Returns the largest reduction seen and the output of channel 0.
struct Run
{
    float maxReductionDb = 0.0f;
    std::vector<float> out;
};

Run run (kbass::DeEsser& d, double rate, float amount, int n, const std::function<float (int)>& signal, int channels = 2)
{
    Run r;
    d.beginBlock (rate, amount);
    for (int i = 0; i < n; ++i)
    {
        const float x = signal (i);
        float y0 = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float y = d.processSample (x, ch);
            if (ch == 0)
                y0 = y;
        }
        d.updateReduction (channels);
        r.maxReductionDb = std::fmax (r.maxReductionDb, d.reductionDb);
        r.out.push_back (y0);
    }
    return r;
}

std::function<float (int)> sine (float hz, double rate, float level = 0.5f)
{
    return [=] (int i) { return level * std::sin (2.0f * pi * hz * (float) i / (float) rate); };
}
}

TEST (DeEsser, SplitFilterDesignAndRateLimit)
{
    struct Case { const kbass::DeEsser::Values* values; double rate; double hz; float k; bool bandPass; };
    for (auto c : { Case { &vocalDeEss, 44100.0, 5500.0, 1.4142271f, false },
                    Case { &vocalDeEss, 8000.0, 3600.0, 1.4142271f, false },
                    Case { &guitarDeHarsh, 48000.0, 3400.0, 1.1111112f, true },
                    Case { &guitarDeHarsh, 6000.0, 2700.0, 1.1111112f, true } })
    {
        kbass::DeEsser d { *c.values };
        d.prepare (c.rate);
        const float g = (float) std::tan (juce::MathConstants<double>::pi * c.hz / c.rate);
        EXPECT_FLOAT_EQ (d.splitFilter.a1, 1.0f / (1.0f + g * (g + c.k))) << c.rate;
        EXPECT_EQ (d.splitFilter.m0, c.bandPass ? 0.0f : 1.0f);
        EXPECT_EQ (d.splitFilter.m1, c.bandPass ? c.k : -c.k);
        EXPECT_EQ (d.splitFilter.m2, c.bandPass ? 0.0f : -1.0f);
    }
}

TEST (DeEsser, TargetFromLevelDifference)
{
    // Envelopes held at fixed levels: the reduction settles on the rule's target.
    struct Case { const kbass::DeEsser::Values* values; float amount, fullDb, bandBelowFullDb, targetDb; };
    for (auto c : { Case { &guitarDeHarsh, 1.0f, -20.0f, 0.0f, 10.0f },          // asks 15.6, ceiling 10
                    Case { &guitarDeHarsh, 1.0f, -20.0f, 20.0f, 0.0f },
                    Case { &guitarDeHarsh, 0.5f, -20.0f, 8.0f, 4.5f },
                    Case { &guitarDeHarsh, 0.5f, -20.0f, 13.0f, 0.0f },
                    Case { &vocalDeEss, 1.0f, -6.0f, 0.9f, 12.0f },              // asks about 12.7, ceiling 12
                    Case { &vocalDeEss, 0.5f, -30.0f, 8.0f, 2.0f },              // (10 - 8) x 1.0
                    Case { &vocalDeEss, 0.25f, -30.0f, 9.0f, 0.8f },             // (10 - 9) x 0.8
                    Case { &vocalDeEss, 1.0f, -89.0f, 9.0f, 1.4f },              // just above the silence floor
                    Case { &vocalDeEss, 1.0f, -91.0f, 0.0f, 0.0f },              // just below it
                    Case { &vocalDeEss, 1.0f, -200.0f, 0.0f, 0.0f } })           // both envelopes on the 1e-9 floor
    {
        kbass::DeEsser d { *c.values };
        d.prepare (44100.0);
        d.beginBlock (44100.0, c.amount);
        d.fullEnvelope[0] = d.fullEnvelope[1] = dbToGain (c.fullDb);
        d.bandEnvelope[0] = d.bandEnvelope[1] = dbToGain (c.fullDb - c.bandBelowFullDb);
        for (int i = 0; i < 44100; ++i)
            d.updateReduction (2);
        EXPECT_NEAR (d.reductionDb, c.targetDb, 0.01f) << c.amount << " " << c.fullDb << " " << c.bandBelowFullDb;
        EXPECT_NEAR (d.meterDb, c.targetDb, 0.01f);
    }
}

TEST (DeEsser, LinkedLevelsTakeTheLouderChannelAndMonoUsesChannelZero)
{
    kbass::DeEsser d { vocalDeEss };
    d.prepare (44100.0);
    d.beginBlock (44100.0, 1.0f);
    d.fullEnvelope[0] = dbToGain (-20.0f);
    d.fullEnvelope[1] = dbToGain (-10.0f);
    d.bandEnvelope[0] = dbToGain (-12.0f);
    d.bandEnvelope[1] = dbToGain (-25.0f);
    for (int i = 0; i < 44100; ++i)
        d.updateReduction (2);
    EXPECT_NEAR (d.reductionDb, (-12.0f + 10.0f + 10.0f) * 1.4f, 0.01f);

    d.reset();
    d.fullEnvelope[0] = dbToGain (-20.0f);
    d.bandEnvelope[0] = dbToGain (-27.0f);
    for (int i = 0; i < 44100; ++i)
        d.updateReduction (1);
    EXPECT_NEAR (d.reductionDb, 3.0f * 1.4f, 0.01f);
}

TEST (DeEsser, SteadySinesHighIsReducedToTheCeilingLowIsNot)
{
    struct Case { float hz; float expectedDb; };
    for (auto c : { Case { 8000.0f, 12.0f }, Case { 300.0f, 0.0f } })
    {
        kbass::DeEsser d { vocalDeEss };
        d.prepare (44100.0);
        const auto r = run (d, 44100.0, 1.0f, 44100, sine (c.hz, 44100.0));
        EXPECT_NEAR (d.reductionDb, c.expectedDb, 0.01f) << c.hz;
        if (c.hz > 1000.0f)
            EXPECT_NEAR (kbass::gainToDb (d.fullEnvelope[0]) - kbass::gainToDb (d.bandEnvelope[0]), 0.9f, 0.5f);
        else
            EXPECT_GT (kbass::gainToDb (d.fullEnvelope[0]) - kbass::gainToDb (d.bandEnvelope[0]), 40.0f);
    }
}

TEST (DeEsser, ReductionIsAddedBackAsBandGain)
{
    // With a settled reduction the output is x + band x (10^(-r/20) - 1), computed with the previous frame's r.
    kbass::DeEsser d { vocalDeEss }, split { vocalDeEss };
    d.prepare (44100.0);
    split.prepare (44100.0);
    const auto signal = sine (9000.0f, 44100.0);
    d.beginBlock (44100.0, 1.0f);
    split.beginBlock (44100.0, 0.0f);
    for (int i = 0; i < 4410; ++i)
    {
        const float x = signal (i);
        const float before = d.reductionDb;
        const float band = split.splitFilter.processSample (x, 0);
        const float y = d.processSample (x, 0);
        d.updateReduction (1);
        ASSERT_FLOAT_EQ (y, x + band * (std::pow (10.0f, -before / 20.0f) - 1.0f)) << i;
    }
    EXPECT_GT (d.reductionDb, 11.0f);
}

TEST (DeEsser, SilenceReducesNothingAndBurstAfterSilenceMatchesOneMidPhrase)
{
    const double rate = 44100.0;
    kbass::DeEsser quiet { vocalDeEss };
    quiet.prepare (rate);
    const auto silent = run (quiet, rate, 1.0f, 22050, [] (int) { return 0.0f; });
    EXPECT_EQ (silent.maxReductionDb, 0.0f);
    EXPECT_EQ (quiet.meterDb, 0.0f);

    // A 30 ms sibilant burst, once after silence and once after 0.5 s of a voiced tone.
    const int burst = 1323;
    const auto hiss = sine (7000.0f, rate, 0.3f);
    const auto afterSilence = run (quiet, rate, 1.0f, burst, hiss);

    kbass::DeEsser phrase { vocalDeEss };
    phrase.prepare (rate);
    run (phrase, rate, 1.0f, 22050, sine (220.0f, rate, 0.3f));
    EXPECT_LT (phrase.reductionDb, 0.01f);
    const auto midPhrase = run (phrase, rate, 1.0f, burst, hiss);

    EXPECT_GT (afterSilence.maxReductionDb, 8.0f);
    EXPECT_NEAR (afterSilence.maxReductionDb, midPhrase.maxReductionDb, 0.5f);
    // The onset of the burst is not dulled in advance: its first millisecond is at least as loud.
    float onsetQuiet = 0.0f, onsetPhrase = 0.0f;
    for (int i = 0; i < 44; ++i)
    {
        onsetQuiet = std::fmax (onsetQuiet, std::abs (afterSilence.out[(size_t) i]));
        onsetPhrase = std::fmax (onsetPhrase, std::abs (midPhrase.out[(size_t) i]));
    }
    EXPECT_GT (onsetQuiet, 0.9f * onsetPhrase);
}

TEST (DeEsser, OffPassesBitForBitFreezesEnvelopesAndKeepsTheSplitRunning)
{
    kbass::DeEsser d { vocalDeEss };
    d.prepare (44100.0);
    run (d, 44100.0, 0.5f, 4410, sine (8000.0f, 44100.0));
    ASSERT_GT (d.reductionDb, 1.0f);
    const float band = d.bandEnvelope[0], full = d.fullEnvelope[1];
    const float state = d.splitFilter.ic1eq[0];

    const auto signal = sine (8000.0f, 44100.0, 0.7f);
    const auto r = run (d, 44100.0, 0.0005f, 100, signal);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (r.out[(size_t) i], signal (i));
    EXPECT_EQ (r.maxReductionDb, 0.0f);
    EXPECT_EQ (d.meterDb, 0.0f);
    EXPECT_EQ (d.bandEnvelope[0], band);
    EXPECT_EQ (d.fullEnvelope[1], full);
    EXPECT_NE (d.splitFilter.ic1eq[0], state);

    // Switched on again: the envelopes continue from where they froze, the reduction from 0.
    d.beginBlock (44100.0, 0.5f);
    EXPECT_EQ (d.reductionDb, 0.0f);
    EXPECT_EQ (d.processSample (0.0f, 0), 0.0f);
    EXPECT_NEAR (d.bandEnvelope[0], band, 0.05f * band);
}

// The tone stages run the de-esser a block at a time; it must do what the frame-by-frame steps do, with the
// levels' logarithms and the gains from the array math instead of the library's (a rounding apart).
TEST (DeEsser, BlockPathFollowsTheFrameSteps)
{
    struct Case { const kbass::DeEsser::Values* values; int channels; float amount; };
    for (auto c : { Case { &vocalDeEss, 2, 1.0f }, Case { &vocalDeEss, 1, 0.6f }, Case { &guitarDeHarsh, 2, 0.8f },
                    Case { &guitarDeHarsh, 2, 0.0f } })
    {
        kbass::DeEsser frames (*c.values), block (*c.values);
        frames.prepare (48000.0);
        block.prepare (48000.0);
        // Sibilant bursts over a low tone, the two channels different, in blocks of uneven sizes.
        const int sizes[] = { 1, 63, 64, 65, 200, 17 };
        std::vector<float> a[2], b[2];
        int t = 0;
        float worst = 0.0f, largest = 0.0f, meterFrames = 0.0f, meterBlock = 0.0f;
        for (int k = 0; k < 24; ++k)
        {
            const int n = sizes[k % 6];
            for (int ch = 0; ch < 2; ++ch)
            {
                a[ch].resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    const int s = t + i;
                    const float burst = (s / 700) % 2 == 1 ? 0.4f * std::sin (2.0f * pi * 7000.0f * (float) s / 48000.0f) : 0.0f;
                    a[ch][(size_t) i] = 0.3f * std::sin (2.0f * pi * (200.0f + 50.0f * (float) ch) * (float) s / 48000.0f) + burst;
                }
                b[ch] = a[ch];
            }
            frames.beginBlock (48000.0, c.amount);
            block.beginBlock (48000.0, c.amount);
            for (int i = 0; i < n; ++i)
            {
                for (int ch = 0; ch < c.channels; ++ch)
                    a[ch][(size_t) i] = frames.processSample (a[ch][(size_t) i], ch);
                frames.updateReduction (c.channels);
            }
            float* ptrs[2] = { b[0].data(), b[1].data() };
            block.processBlock (ptrs, c.channels, 0, n);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    worst = std::fmax (worst, std::abs (a[ch][(size_t) i] - b[ch][(size_t) i]));
            largest = std::fmax (largest, frames.reductionDb);
            meterFrames = std::fmax (meterFrames, frames.meterDb);
            meterBlock = std::fmax (meterBlock, block.meterDb);
            EXPECT_NEAR (block.reductionDb, frames.reductionDb, 1.0e-4f) << k;
            t += n;
        }
        EXPECT_LT (worst, 1.0e-6f) << c.channels << " channels, amount " << c.amount;
        EXPECT_NEAR (meterBlock, meterFrames, 1.0e-4f);
        if (c.amount > 0.0f)
            EXPECT_GT (largest, 1.0f) << "the bursts must be reduced for the comparison to mean anything";
    }
}
