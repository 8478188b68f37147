// The shared output stage computes its look-ahead a pass at a time; the model runs the limiter sample by sample
// over its whole ring. They must agree to the bit, whatever the rate (look-aheads shorter and longer than a
// pass), the channel count and the block sizes, with the gains ramping and the limiter at work.
#include "StripStages.h"
#include "dsp/Limiter.h"
#include <gtest/gtest.h>
#include <random>

namespace
{
struct Case
{
    double rate;
    int channels;
};

TEST (OutputStageReference, MatchesTheSampleBySampleLimiterToTheBit)
{
    const int blockSizes[] = { 1, 7, 64, 127, 128, 129, 300, 1024, 2, 513 };
    for (const auto c : { Case { 44100.0, 2 }, Case { 48000.0, 1 }, Case { 192000.0, 2 }, Case { 8000.0, 2 }, Case { 96000.0, 1 } })
    {
        kbass::OutputStage stage;
        kelvoref::OutputStage model;
        stage.prepare (c.rate, c.channels);
        model.prepare (c.rate, c.channels);

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        int mismatches = 0;
        for (int b = 0; b < 60; ++b)
        {
            const int n = blockSizes[b % 10];
            // Quiet, loud and bursting passages, with the output and limit gains moving between blocks.
            const float level = (b / 6) % 3 == 0 ? 0.3f : (b / 6) % 3 == 1 ? 1.5f : 4.0f;
            const float outputDb = (float) ((b * 5) % 13) - 6.0f;
            const float limitDb = (float) ((b * 3) % 10);
            juce::AudioBuffer<float> ours (c.channels, n), theirs (c.channels, n);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ours.setSample (ch, i, level * unit (rng) * (i % 97 == 3 ? 2.5f : 1.0f));
            theirs.makeCopyOf (ours);

            juce::dsp::AudioBlock<float> block (ours);
            const auto r = stage.process (block, outputDb, limitDb);
            model.process (theirs, outputDb, limitDb);

            float peaks[2] = { 0.0f, 0.0f };
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    mismatches += ours.getSample (ch, i) != theirs.getSample (ch, i);
                    peaks[ch] = std::max (peaks[ch], std::abs (ours.getSample (ch, i)));
                }
            EXPECT_EQ (r.peakLeft, peaks[0]) << c.rate << " block " << b;
            EXPECT_EQ (r.peakRight, c.channels > 1 ? peaks[1] : peaks[0]) << c.rate << " block " << b;
            EXPECT_EQ (stage.limiter.writePos, model.writePos) << c.rate << " block " << b;
            EXPECT_EQ (stage.limiter.gain, model.gain) << c.rate << " block " << b;
        }
        EXPECT_EQ (mismatches, 0) << c.rate << " Hz, " << c.channels << " channels";
    }
}

TEST (OutputStageReference, ReductionIsTheLargestOfTheBlock)
{
    // A burst early in a long block, then quiet: the reduction reported is the burst's, not the block end's.
    kbass::OutputStage stage;
    stage.prepare (48000.0, 2);
    juce::AudioBuffer<float> b (2, 4000);
    b.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 100; i < 400; ++i)
            b.setSample (ch, i, 2.0f);
    juce::dsp::AudioBlock<float> block (b);
    const auto r = stage.process (block, 0.0f, 0.0f);
    EXPECT_NEAR (r.reductionDb, 20.0f * std::log10 (2.0f / 0.966f), 0.05f);
    EXPECT_GT (stage.limiter.gain, 0.966f / 2.0f * 1.05f);
}
}
