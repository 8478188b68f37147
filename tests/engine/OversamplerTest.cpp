// kbass::Oversampler against the framework's juce::dsp::Oversampling<float> it stands in for, for every stage
// count, filter type and channel count and any block size up to the prepared one: the FIR gives the same bits,
// the IIR the same within a small rounding difference.
#include "dsp/Oversampler.h"
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Juce = juce::dsp::Oversampling<float>;
constexpr int maxBlock = 512;
const int blockSizes[] = { 1, 7, 64, 511, maxBlock, 3, 64, 1, maxBlock, 7 };

struct Case
{
    Juce::FilterType type;
    int stages, channels;
    kbass::Oversampler::Vectors vectors = kbass::Oversampler::Vectors::widest;
};

std::string nameOf (const Case& c)
{
    return std::string (c.type == Juce::filterHalfBandPolyphaseIIR ? "IIR" : "FIR") + " x"
           + std::to_string (1 << c.stages) + " " + std::to_string (c.channels) + " ch"
           + (c.vectors == kbass::Oversampler::Vectors::fourLanes ? ", four lanes" : "");
}

// Noise, an impulse, a sine each channel at its own pitch, a stretch of noise just above the level where the
// IIR states snap to zero, then silence for them to decay into it.
std::vector<std::vector<float>> testInput (int channels, int length)
{
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::vector<float>> x ((size_t) channels, std::vector<float> ((size_t) length, 0.0f));
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const int part = 6 * i / length;
            float v = 0.0f;
            if (part == 0)
                v = 0.7f * noise (rng);
            else if (part == 1)
                v = i == length / 6 + 10 * ch ? 1.0f : 0.0f;
            else if (part == 2)
                v = 0.8f * std::sin (0.05f * (float) (ch + 1) * (float) i);
            else if (part == 3)
                v = 3.0e-8f * noise (rng);
            x[(size_t) ch][(size_t) i] = v;
        }
    return x;
}

// The same memoryless curve on both oversampled blocks, so the way down sees something the way up did not make.
void shape (juce::dsp::AudioBlock<float>& block)
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float v = block.getSample ((int) ch, (int) i);
            block.setSample ((int) ch, (int) i, v - 0.1f * v * v * v);
        }
}

// Index of the first sample whose bits differ, or -1.
long firstDifference (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b, size_t ch)
{
    for (size_t i = 0; i < a.getNumSamples(); ++i)
    {
        const float x = a.getSample ((int) ch, (int) i), y = b.getSample ((int) ch, (int) i);
        if (std::memcmp (&x, &y, sizeof x) != 0)
            return (long) i;
    }
    return -1;
}

float largestDifference (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b, size_t ch)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.getNumSamples(); ++i)
    {
        const float d = std::abs (a.getSample ((int) ch, (int) i) - b.getSample ((int) ch, (int) i));
        largest = d > largest || std::isnan (d) ? d : largest;
    }
    return largest;
}

// The IIR's two-sample steps round differently from the framework's one-sample steps: a few units in the last
// place of the signal (at most 6e-7 here, at 16X), which never grow.
constexpr float iirTolerance = 2.0e-6f;

// Holds each pair of blocks to the same bits, or (tolerance > 0) within tolerance of each other.
void expectClose (const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b, size_t numChannels,
                  float tolerance, const char* what)
{
    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        if (tolerance > 0.0f)
            EXPECT_LE (largestDifference (a, b, ch), tolerance) << what << " channel " << ch;
        else
            EXPECT_EQ (firstDifference (a, b, ch), -1) << what << " channel " << ch;
    }
}

// Runs `input` through both in the block sizes above (twice over, with a reset in between) and compares every
// oversampled block and every output block; upChannels[k] is the channel count of the k-th call's input block.
template <typename A, typename B>
void runSideBySide (A& first, B& second, int channels, int stages, float tolerance, const std::vector<int>& upChannels = {})
{
    first.initProcessing (maxBlock);
    second.initProcessing (maxBlock);
    ASSERT_EQ (second.getOversamplingFactor(), first.getOversamplingFactor());
    ASSERT_EQ (second.getLatencyInSamples(), first.getLatencyInSamples());
    ASSERT_EQ (second.getOversamplingFactor(), (size_t) 1 << stages);

    int length = 0;
    for (int n : blockSizes)
        length += n;
    const auto input = testInput (channels, length);

    juce::AudioBuffer<float> a (channels, maxBlock), b (channels, maxBlock);
    int call = 0;
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
        {
            first.reset();
            second.reset();
        }
        int start = 0;
        for (int n : blockSizes)
        {
            SCOPED_TRACE ("round " + std::to_string (round) + ", block of " + std::to_string (n) + " at " + std::to_string (start));
            for (int ch = 0; ch < channels; ++ch)
            {
                a.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
                b.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
            }
            const size_t inChannels = upChannels.empty() ? (size_t) channels
                                                         : (size_t) upChannels[(size_t) call % upChannels.size()];
            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            blockA = blockA.getSubBlock (0, (size_t) n);
            blockB = blockB.getSubBlock (0, (size_t) n);

            auto upA = first.processSamplesUp (blockA.getSubsetChannelBlock (0, inChannels));
            auto upB = second.processSamplesUp (blockB.getSubsetChannelBlock (0, inChannels));
            ASSERT_EQ (upB.getNumChannels(), upA.getNumChannels());
            ASSERT_EQ (upB.getNumSamples(), upA.getNumSamples());
            expectClose (upA, upB, upA.getNumChannels(), tolerance, "oversampled");

            shape (upA);
            shape (upB);
            first.processSamplesDown (blockA);
            second.processSamplesDown (blockB);
            expectClose (blockA, blockB, (size_t) channels, tolerance, "output");
            if (::testing::Test::HasFailure())
                return;

            start += n;
            ++call;
        }
    }
}

// Ours against the framework: the FIR to the same bits, the IIR within iirTolerance.
void expectAsTheFramework (const Case& c, const std::vector<int>& upChannels = {})
{
    SCOPED_TRACE (nameOf (c));
    Juce reference ((size_t) c.channels, (size_t) c.stages, c.type, true, true);
    kbass::Oversampler ours ((size_t) c.channels, (size_t) c.stages, c.type, c.vectors);
    runSideBySide (reference, ours, c.channels, c.stages, c.type == Juce::filterHalfBandPolyphaseIIR ? iirTolerance : 0.0f,
                   upChannels);
}

std::vector<Case> everyCase()
{
    std::vector<Case> cases;
    for (auto type : { Juce::filterHalfBandPolyphaseIIR, Juce::filterHalfBandFIREquiripple })
        for (int stages = 1; stages <= 4; ++stages)
            for (int channels = 1; channels <= 3; ++channels)
            {
                cases.push_back ({ type, stages, channels });
                cases.push_back ({ type, stages, channels, kbass::Oversampler::Vectors::fourLanes });
            }
    return cases;
}
} // namespace

// Both filter types at 2X to 16X, mono, stereo and three channels (one pair of lanes and a single channel),
// on the widest vectors the host has and on the baseline's four lanes.
TEST (Oversampler, AsTheFrameworkForEveryBlockSize)
{
    for (const auto& c : everyCase())
        expectAsTheFramework (c);
}

// Input blocks with fewer channels than prepared: the first stage runs only those, the later stages every
// channel of their buffers (stale ones included), as in the framework. The way down takes every channel, since
// the framework's fractional delay line asserts on any other count.
TEST (Oversampler, FewerInputChannelsThanPreparedAsInTheFramework)
{
    for (auto type : { Juce::filterHalfBandPolyphaseIIR, Juce::filterHalfBandFIREquiripple })
        for (int stages = 1; stages <= 3; ++stages)
        {
            expectAsTheFramework ({ type, stages, 3 }, { 3, 1, 2, 3, 2 });
            expectAsTheFramework ({ type, stages, 2 }, { 2, 2, 1, 2, 1 });
        }
}

// The IIR's own ways to the same sums give the same bits: AVX2 against the baseline's encoding, and each
// channel the same whether it runs in a pair of lanes or alone.
TEST (Oversampler, IirSameBitsOnEveryPath)
{
    const auto iir = Juce::filterHalfBandPolyphaseIIR;
    for (int stages = 1; stages <= 4; ++stages)
        for (int channels = 1; channels <= 3; ++channels)
        {
            SCOPED_TRACE (std::to_string (stages) + " stages, " + std::to_string (channels) + " ch");
            kbass::Oversampler widest ((size_t) channels, (size_t) stages, iir, kbass::Oversampler::Vectors::widest);
            kbass::Oversampler fourLanes ((size_t) channels, (size_t) stages, iir, kbass::Oversampler::Vectors::fourLanes);
            runSideBySide (widest, fourLanes, channels, stages, 0.0f);
        }

    // Channel 1 of a stereo object runs in lanes 2-3, channel 2 of a three-channel object in a single-channel
    // loop: each against a mono object given only that channel's signal.
    for (int stages = 1; stages <= 4; ++stages)
        for (int channels : { 2, 3 })
        {
            SCOPED_TRACE (std::to_string (stages) + " stages, channel " + std::to_string (channels - 1) + " of "
                          + std::to_string (channels));
            const int n = 1500, block = 300;
            const auto input = testInput (channels, n);
            kbass::Oversampler many ((size_t) channels, (size_t) stages, iir), one (1, (size_t) stages, iir);
            many.initProcessing (block);
            one.initProcessing (block);
            juce::AudioBuffer<float> a (channels, block), b (1, block);
            for (int start = 0; start < n; start += block)
            {
                for (int ch = 0; ch < channels; ++ch)
                    a.copyFrom (ch, 0, input[(size_t) ch].data() + start, block);
                b.copyFrom (0, 0, input[(size_t) channels - 1].data() + start, block);
                juce::dsp::AudioBlock<float> blockA (a), blockB (b);
                auto upA = many.processSamplesUp (blockA);
                auto upB = one.processSamplesUp (blockB);
                auto lastA = upA.getSingleChannelBlock ((size_t) channels - 1);
                ASSERT_EQ (firstDifference (lastA, upB, 0), -1) << "oversampled, block at " << start;
                shape (upA);
                shape (upB);
                many.processSamplesDown (blockA);
                one.processSamplesDown (blockB);
                auto outA = blockA.getSingleChannelBlock ((size_t) channels - 1);
                ASSERT_EQ (firstDifference (outA, blockB, 0), -1) << "output, block at " << start;
            }
        }
}

// Quiet noise, then silence: the states snap to zero after each block as the framework's do, so the output
// reaches exact zeros, within a block of when the framework's does.
TEST (Oversampler, IirSilenceReachesExactZeroAsInTheFramework)
{
    const auto iir = Juce::filterHalfBandPolyphaseIIR;
    const int block = 64, noiseBlocks = 8, blocks = 400;
    for (int stages = 1; stages <= 4; ++stages)
        for (int channels = 1; channels <= 2; ++channels)
        {
            SCOPED_TRACE (std::to_string (stages) + " stages, " + std::to_string (channels) + " ch");
            Juce reference ((size_t) channels, (size_t) stages, iir, true, true);
            kbass::Oversampler ours ((size_t) channels, (size_t) stages, iir);
            reference.initProcessing (block);
            ours.initProcessing (block);
            std::mt19937 rng (99);
            std::uniform_real_distribution<float> noise (-3.0e-8f, 3.0e-8f);
            juce::AudioBuffer<float> a (channels, block), b (channels, block);
            int silentFrom[2] = { -1, -1 }; // the first block of the silence from which each stays at exact zero
            for (int k = 0; k < blocks; ++k)
            {
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < block; ++i)
                    {
                        const float v = k < noiseBlocks ? noise (rng) : 0.0f;
                        a.setSample (ch, i, v);
                        b.setSample (ch, i, v);
                    }
                juce::dsp::AudioBlock<float> blockA (a), blockB (b);
                reference.processSamplesUp (blockA);
                ours.processSamplesUp (blockB);
                reference.processSamplesDown (blockA);
                ours.processSamplesDown (blockB);
                const juce::AudioBuffer<float>* outs[2] = { &a, &b };
                for (int w = 0; w < 2; ++w)
                {
                    bool zero = true;
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < block; ++i)
                            zero = zero && outs[w]->getSample (ch, i) == 0.0f;
                    if (! zero || k < noiseBlocks)
                        silentFrom[w] = -1;
                    else if (silentFrom[w] < 0)
                        silentFrom[w] = k;
                }
            }
            ASSERT_GE (silentFrom[0], noiseBlocks) << "the framework's output never reaches exact zero";
            EXPECT_GE (silentFrom[1], noiseBlocks);
            EXPECT_LE (std::abs (silentFrom[1] - silentFrom[0]), 1) << "framework from block " << silentFrom[0]
                                                                     << ", ours from block " << silentFrom[1];
        }
}

TEST (Oversampler, NoHeapTrafficAfterInitProcessing)
{
    for (const auto& c : everyCase())
    {
        SCOPED_TRACE (nameOf (c));
        kbass::Oversampler os ((size_t) c.channels, (size_t) c.stages, c.type, c.vectors);
        os.initProcessing (maxBlock);
        juce::AudioBuffer<float> buffer (c.channels, maxBlock);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < maxBlock; ++i)
                buffer.setSample (ch, i, std::sin (0.01f * (float) (i + ch)));

        kelvotest::AllocationCounter counter;
        for (int n : blockSizes)
        {
            juce::dsp::AudioBlock<float> block = juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) n);
            auto up = os.processSamplesUp (block);
            shape (up);
            os.processSamplesDown (block);
            os.reset();
        }
        EXPECT_EQ (counter.count(), 0) << counter.firstStack();
    }
}
