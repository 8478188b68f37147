#include "bass/PluginProcessor.h"
#include "dsp/OversamplerBank.h"
#include "tests/common/EngineTestSupport.h"
#include <cstring>

namespace
{
using kelvotest::LatencyCounter;
using kelvotest::oversamplerLatency;
using kelvotest::run;

void setChoice (KelvoBassProcessor& p, const char* id, int index)
{
    kelvotest::setParameter (p, id, (float) index);
}

juce::AudioBuffer<float> signal (int channels, int samples, float level)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * std::sin (0.05f * (float) (i + 13 * ch)));
    return b;
}
}

// Look-ahead plus both oversamplers' whole-sample latencies, as hosts see them, for 1X to 8X.
TEST (Processor, LatencyRule)
{
    struct Case { double rate; int latency[4]; };
    for (auto c : { Case { 44100.0, { 66, 74, 78, 78 } }, Case { 48000.0, { 72, 80, 84, 84 } } })
        for (int i = 0; i < 4; ++i)
        {
            KelvoBassProcessor p;
            setChoice (p, "oversampling", i);
            p.prepareToPlay (c.rate, 512);
            EXPECT_EQ (p.getLatencySamples(), c.latency[i]) << c.rate << " Hz, choice " << i;
        }
}

TEST (Processor, OversamplingSwitchAtNextBlockRestartsOnlyAmpAndSaturation)
{
    KelvoBassProcessor p;
    LatencyCounter counter;
    p.addListener (&counter);
    p.prepareToPlay (44100.0, 256);
    setChoice (p, "compress", 1);
    setChoice (p, "ampMix", 1);
    auto b = signal (2, 256, 0.8f);
    run (p, b);
    const int before = p.getLatencySamples();
    const auto detector = p.toneStage.bus.detectorDb;
    const auto writePos = p.outputStage.limiter.writePos;
    const auto cutState = p.cutStage.hp1.ic1eq[0];
    counter.latencyChanges = 0;

    // 4X and 8X have the same whole-sample latency, so switch to 1X to see a change reported.
    setChoice (p, "oversampling", 0);
    EXPECT_EQ (p.getLatencySamples(), before);
    p.updateOversampling (0);
    EXPECT_EQ (p.oversamplingIndex, 0);
    EXPECT_EQ (p.getLatencySamples(), 66);
    EXPECT_EQ (counter.latencyChanges, 1);
    EXPECT_TRUE (p.ampStage.firstBlock);
    EXPECT_EQ (p.ampStage.makeup, 1.0f);
    EXPECT_EQ (p.ampStage.sampleRate, 44100.0);
    EXPECT_TRUE (p.saturateStage.firstBlock);
    EXPECT_EQ (p.toneStage.bus.detectorDb, detector);
    EXPECT_EQ (p.outputStage.limiter.writePos, writePos);
    EXPECT_EQ (p.cutStage.hp1.ic1eq[0], cutState);

    run (p, b);
    EXPECT_EQ (counter.latencyChanges, 1); // the same choice again reports nothing
    p.removeListener (&counter);
}

TEST (Processor, OutOfRangeOversamplingIsClamped)
{
    KelvoBassProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.updateOversampling (9);
    EXPECT_EQ (p.oversamplingIndex, 3);
    p.updateOversampling (-4);
    EXPECT_EQ (p.oversamplingIndex, 0);
    EXPECT_EQ (p.getLatencySamples(), 72);
}

TEST (Processor, MonoMetersMirrorLeftPeak)
{
    KelvoBassProcessor p;
    p.setPlayConfigDetails (1, 1, 44100.0, 128);
    ASSERT_EQ (p.getTotalNumOutputChannels(), 1);
    p.prepareToPlay (44100.0, 128);
    auto b = signal (1, 128, 0.5f);
    for (int i = 0; i < 4; ++i)
        run (p, b);
    const float left = p.outputPeakLeft.load();
    EXPECT_GT (left, 0.0f);
    EXPECT_EQ (p.outputPeakRight.load(), left);
}

TEST (Processor, MetersHoldTheMaximumUntilTaken)
{
    KelvoBassProcessor p;
    p.prepareToPlay (44100.0, 128);
    auto loud = signal (2, 128, 0.7f);
    auto quiet = signal (2, 128, 0.1f);
    run (p, loud);
    run (p, quiet);
    EXPECT_NEAR (p.inputPeak.load(), 0.7f, 1e-3f);
    EXPECT_NEAR (p.inputPeak.exchange (0.0f), 0.7f, 1e-3f);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    auto quietAgain = signal (2, 128, 0.1f); // the first one now holds output
    run (p, quietAgain);
    EXPECT_NEAR (p.inputPeak.load(), 0.1f, 1e-3f);
}

TEST (Processor, BusLayouts)
{
    KelvoBassProcessor p;
    using CS = juce::AudioChannelSet;
    auto layout = [] (CS in, CS out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::create5point1(), CS::create5point1())));
}

TEST (Processor, IdentityAndTrivialOverrides)
{
    KelvoBassProcessor p;
    EXPECT_EQ (p.getName(), "Dravik KELVO BASS");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, BlockBeforePrepareAndLongerThanPreparedAreSafe)
{
    KelvoBassProcessor p;
    auto b = signal (2, 300, 1.5f);
    run (p, b);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (b.getMagnitude (ch, 0, 300), 0.966f);

    p.prepareToPlay (44100.0, 64);
    auto big = signal (2, 1000, 1.5f);
    run (p, big);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE (std::isfinite (big.getSample (ch, i)));
    EXPECT_LE (big.getMagnitude (0, 0, 1000), 0.966f);
}

TEST (Processor, NonFiniteInputSamplesDoNotPoisonTheChannel)
{
    KelvoBassProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto b = signal (2, 256, 0.5f);
    b.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    b.setSample (1, 20, std::numeric_limits<float>::infinity());
    run (p, b);
    for (int block = 0; block < 4; ++block)
    {
        auto next = signal (2, 256, 0.5f);
        run (p, next);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (ch, i))) << ch << " " << i;
        EXPECT_GT (next.getMagnitude (0, 0, 256), 0.1f);
    }
    EXPECT_TRUE (std::isfinite (p.inputPeak.load()));
}

// "Default" leaves the amp and the saturation off, so nothing in the chain may act on the signal: the output is
// the input passed through the two oversampler round trips and the limiter's delay, bit for bit, at every
// oversampling choice. A shaper stage that runs (or filters) while off breaks this.
TEST (Processor, DefaultIsOnlyTheOversamplersAndTheLimiterDelay)
{
    constexpr int block = 256, blocks = 80;
    for (double rate : { 44100.0, 48000.0 })
        for (int choice = 0; choice < 4; ++choice)
        {
            KelvoBassProcessor p;
            setChoice (p, "oversampling", choice);
            p.prepareToPlay (rate, block);
            const int lookahead = p.outputStage.limiter.lookahead;

            kbass::OversamplerBank amp, sat;
            kbass::createOversamplers (amp, sat, 2, block);
            amp.resetAndGetLatency (choice);
            sat.resetAndGetLatency (choice);

            std::vector<float> expected[2], actual[2];
            for (auto& e : expected)
                e.assign ((size_t) lookahead, 0.0f);
            for (int b = 0; b < blocks; ++b)
            {
                juce::AudioBuffer<float> in (2, block);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                    {
                        const float t = (float) (b * block + i) / (float) rate;
                        const float x = 0.45f * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * t)
                                        + 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 555.0f * t + (float) ch);
                        in.setSample (ch, i, x * (ch == 0 ? 1.0f : -0.8f));
                    }
                auto out = in;
                run (p, out);
                juce::dsp::AudioBlock<float> reference (in);
                amp.process (reference, choice, [] (juce::dsp::AudioBlock<float>&) {});
                sat.process (reference, choice, [] (juce::dsp::AudioBlock<float>&) {});
                for (int ch = 0; ch < 2; ++ch)
                {
                    expected[ch].insert (expected[ch].end(), in.getReadPointer (ch), in.getReadPointer (ch) + block);
                    actual[ch].insert (actual[ch].end(), out.getReadPointer (ch), out.getReadPointer (ch) + block);
                }
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                expected[ch].resize (actual[ch].size());
                EXPECT_EQ (std::memcmp (expected[ch].data(), actual[ch].data(), sizeof (float) * actual[ch].size()), 0)
                    << rate << " Hz, choice " << choice << ", channel " << ch;
            }
        }
}
