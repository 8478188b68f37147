// kbass::Oversampler against the framework's juce::dsp::Oversampling<float> it stands in for: the same bits out
// of every stage count, filter type and channel count, for any block size up to the prepared one.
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

// Runs `input` through both in the block sizes above (twice over, with a reset in between) and compares every
// oversampled block and every output block; upChannels[k] is the channel count of the k-th call's input block.
void expectSameBits (const Case& c, const std::vector<int>& upChannels = {})
{
    SCOPED_TRACE (nameOf (c));
    Juce reference ((size_t) c.channels, (size_t) c.stages, c.type, true, true);
    kbass::Oversampler ours ((size_t) c.channels, (size_t) c.stages, c.type, c.vectors);
    reference.initProcessing (maxBlock);
    ours.initProcessing (maxBlock);
    ASSERT_EQ (ours.getOversamplingFactor(), reference.getOversamplingFactor());
    ASSERT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());

    int length = 0;
    for (int n : blockSizes)
        length += n;
    const auto input = testInput (c.channels, length);

    juce::AudioBuffer<float> a (c.channels, maxBlock), b (c.channels, maxBlock);
    int call = 0;
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
        {
            reference.reset();
            ours.reset();
        }
        int start = 0;
        for (int n : blockSizes)
        {
            SCOPED_TRACE ("round " + std::to_string (round) + ", block of " + std::to_string (n) + " at " + std::to_string (start));
            for (int ch = 0; ch < c.channels; ++ch)
            {
                a.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
                b.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
            }
            const size_t inChannels = upChannels.empty() ? (size_t) c.channels
                                                         : (size_t) upChannels[(size_t) call % upChannels.size()];
            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            blockA = blockA.getSubBlock (0, (size_t) n);
            blockB = blockB.getSubBlock (0, (size_t) n);

            auto upA = reference.processSamplesUp (blockA.getSubsetChannelBlock (0, inChannels));
            auto upB = ours.processSamplesUp (blockB.getSubsetChannelBlock (0, inChannels));
            ASSERT_EQ (upB.getNumChannels(), upA.getNumChannels());
            ASSERT_EQ (upB.getNumSamples(), upA.getNumSamples());
            for (size_t ch = 0; ch < upA.getNumChannels(); ++ch)
                ASSERT_EQ (firstDifference (upA, upB, ch), -1) << "oversampled channel " << ch;

            shape (upA);
            shape (upB);
            reference.processSamplesDown (blockA);
            ours.processSamplesDown (blockB);
            for (size_t ch = 0; ch < (size_t) c.channels; ++ch)
                ASSERT_EQ (firstDifference (blockA, blockB, ch), -1) << "output channel " << ch;

            start += n;
            ++call;
        }
    }
}

std::vector<Case> everyCase()
{
    std::vector<Case> cases;
    for (auto type : { Juce::filterHalfBandPolyphaseIIR, Juce::filterHalfBandFIREquiripple })
        for (int stages = 1; stages <= 4; ++stages)
            for (int channels = 1; channels <= 3; ++channels)
            {
                cases.push_back ({ type, stages, channels });
                if (type == Juce::filterHalfBandFIREquiripple)
                    cases.push_back ({ type, stages, channels, kbass::Oversampler::Vectors::fourLanes });
            }
    return cases;
}
} // namespace

// Both filter types at 2X to 16X, mono, stereo and three channels (one pair of lanes and a single channel);
// the FIR also on the baseline's four lanes where the host would take eight.
TEST (Oversampler, SameBitsAsTheFrameworkForEveryBlockSize)
{
    for (const auto& c : everyCase())
        expectSameBits (c);
}

// Input blocks with fewer channels than prepared: the first stage runs only those, the later stages every
// channel of their buffers (stale ones included), as in the framework. The way down takes every channel, since
// the framework's fractional delay line asserts on any other count. A stereo object's stereo blocks run all their
// stages in one loop; what that loop leaves in the stages' buffers is what a mono block after them finds.
TEST (Oversampler, FewerInputChannelsThanPreparedAsInTheFramework)
{
    for (auto type : { Juce::filterHalfBandPolyphaseIIR, Juce::filterHalfBandFIREquiripple })
        for (int stages = 1; stages <= 3; ++stages)
        {
            expectSameBits ({ type, stages, 3 }, { 3, 1, 2, 3, 2 });
            expectSameBits ({ type, stages, 2 }, { 2, 2, 1, 2, 1 });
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
