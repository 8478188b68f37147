#include "GuitarSupport.h"
#include "Signals.h"
#include "dsp/Meters.h"

using guitartest::run;
using guitartest::set;

namespace
{
using kelvotest::LatencyCounter;

// The framework's oversampler as the bank builds it; none at 1X.
int oversamplerLatency (int factor)
{
    return factor == 0 ? 0 : kelvotest::oversamplerLatency (factor);
}

void prepare (KelvoGuitarsProcessor& p, double rate, int block, int channels = 2)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

struct Meters
{
    float chug, deHarsh, comp, limiter, left, right, input;
};

Meters take (KelvoGuitarsProcessor& p)
{
    return { kbass::takeMeter (p.chugReduction), kbass::takeMeter (p.deHarshReduction), kbass::takeMeter (p.compReduction),
             kbass::takeMeter (p.limiterReduction), kbass::takeMeter (p.outputPeakLeft), kbass::takeMeter (p.outputPeakRight),
             kbass::takeMeter (p.inputPeak) };
}

// Runs the whole of `input` through the processor in blocks and returns the output.
juce::AudioBuffer<float> render (KelvoGuitarsProcessor& p, const juce::AudioBuffer<float>& input, int block = 512)
{
    juce::AudioBuffer<float> out (input);
    juce::AudioBuffer<float> b (input.getNumChannels(), block);
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, input.getNumSamples() - start);
        b.setSize (input.getNumChannels(), n, false, false, true);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            b.copyFrom (ch, 0, input, ch, start, n);
        run (p, b);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            out.copyFrom (ch, start, b, ch, 0, n);
    }
    return out;
}
}

TEST (GuitarProcessor, LatencyIsTheLookAheadPlusTheOneSaturationOversampler)
{
    struct Case { double rate; int lookahead; };
    const Case cases[] = { { 22050, 33 }, { 44100, 66 }, { 48000, 72 }, { 88200, 132 },
                           { 96000, 144 }, { 176400, 265 }, { 192000, 288 } };
    for (const auto& c : cases)
        for (int factor = 0; factor < 4; ++factor)
        {
            KelvoGuitarsProcessor p;
            set (p, "oversampling", (float) factor);
            prepare (p, c.rate, 512);
            EXPECT_EQ (p.getLatencySamples(), c.lookahead + oversamplerLatency (factor)) << c.rate << " Hz, choice " << factor;
        }
}

TEST (GuitarProcessor, SwitchingOversamplingReReportsLatencyAndKeepsTheToneState)
{
    auto make = [] (KelvoGuitarsProcessor& p) {
        set (p, "chug", 0.6f);
        set (p, "compress", 0.5f);
        set (p, "deHarsh", 0.5f);
        prepare (p, 48000.0, 512);
    };
    KelvoGuitarsProcessor switched, steady;
    make (switched);
    make (steady);
    LatencyCounter counter;
    switched.addListener (&counter);

    const auto riff = khost::signals::guitarRiff (48000.0);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    float chugAtSwitch = 0.0f, steadyChug = 0.0f, makeupAtSwitch = 0.0f, steadyMakeup = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        if (block == 20)
            set (switched, "oversampling", 1.0f);
        if (block == 30)
            set (switched, "oversampling", 1.0f); // the same choice again
        for (int ch = 0; ch < 2; ++ch)
        {
            a.copyFrom (ch, 0, riff, ch, block * 512, 512);
            b.copyFrom (ch, 0, riff, ch, block * 512, 512);
        }
        run (switched, a);
        run (steady, b);
        if (block == 19)
            EXPECT_EQ (switched.getLatencySamples(), 72 + oversamplerLatency (2));
        if (block == 39)
        {
            chugAtSwitch = switched.toneStage.chug.reductionDb;
            steadyChug = steady.toneStage.chug.reductionDb;
            makeupAtSwitch = switched.toneStage.bus.autoMakeup.makeup;
            steadyMakeup = steady.toneStage.bus.autoMakeup.makeup;
            EXPECT_EQ (switched.toneStage.deHarsh.reductionDb, steady.toneStage.deHarsh.reductionDb);
        }
    }
    switched.loadPreset (7); // presets never set the oversampling choice
    run (switched, a);
    switched.removeListener (&counter);

    EXPECT_EQ (counter.latencyChanges, 1);
    EXPECT_EQ (switched.getLatencySamples(), 72 + oversamplerLatency (1));
    EXPECT_EQ (chugAtSwitch, steadyChug);
    EXPECT_EQ (makeupAtSwitch, steadyMakeup);
    EXPECT_GT (steadyChug + steady.toneStage.bus.reductionDb, 0.0f);
}

TEST (GuitarProcessor, DefaultsAtOneXAreAPureDelayOfTheLookAhead)
{
    KelvoGuitarsProcessor p;
    set (p, "oversampling", 0.0f);
    prepare (p, 44100.0, 256);
    auto input = khost::signals::guitarRiff (44100.0);
    input.applyGain (0.966f / input.getMagnitude (0, input.getNumSamples()));
    const auto out = render (p, input, 256);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 66; ++i)
            ASSERT_EQ (out.getSample (ch, i), 0.0f);
        for (int i = 66; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i - 66)) << ch << " " << i;
    }
}

TEST (GuitarProcessor, EachStageRaisesItsOwnMeter)
{
    struct Case
    {
        const char* what;
        const char* id;
        float value;
        double hz;
        float level;
        int expected; // 0 chug, 1 de-harsh, 2 bus, 3 limiter, -1 none
    };
    const Case cases[] = {
        { "chug", "chug", 1.0f, 80.0, 0.5f, 0 },
        { "de-harsh", "deHarsh", 1.0f, 3400.0, 0.3f, 1 },
        { "bus", "compress", 1.0f, 1000.0, 0.3f, 2 },
        { "limiter", "limit", 12.0f, 1000.0, 0.5f, 3 },
        { "silence with every amount up", "", 0.0f, 1000.0, 0.0f, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KelvoGuitarsProcessor p;
        if (*c.id != 0)
            set (p, c.id, c.value);
        else
            for (auto* id : { "chug", "deHarsh", "compress" })
                set (p, id, 1.0f);
        prepare (p, 48000.0, 512);
        auto b = guitartest::sine (2, 9600, 48000.0, c.hz, c.level);
        run (p, b);
        const auto m = take (p);
        const float reductions[] = { m.chug, m.deHarsh, m.comp, m.limiter };
        for (int k = 0; k < 4; ++k)
            if (k == c.expected)
                EXPECT_GT (reductions[k], 1.0f) << k;
            else
                EXPECT_EQ (reductions[k], 0.0f) << k;
        EXPECT_NEAR (m.input, c.level, 1e-3f);
        EXPECT_LE (m.left, 0.966f);
        EXPECT_EQ (take (p).chug, 0.0f);
    }
}

TEST (GuitarProcessor, MonoReportsTheLeftPeakOnTheRight)
{
    KelvoGuitarsProcessor p;
    prepare (p, 44100.0, 512, 1);
    auto b = guitartest::sine (1, 4096, 44100.0, 220.0, 0.5f);
    run (p, b);
    const auto m = take (p);
    EXPECT_NEAR (m.input, 0.5f, 1e-3f);
    EXPECT_GT (m.left, 0.4f);
    EXPECT_EQ (m.right, m.left);
}

TEST (GuitarProcessor, NonFiniteInputIsSilencedBeforeAnyState)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (float value : bad)
    {
        KelvoGuitarsProcessor poisoned, clean;
        for (auto* p : { &poisoned, &clean })
        {
            p->loadPreset (2);
            prepare (*p, 48000.0, 512);
        }
        auto riff = khost::signals::guitarRiff (48000.0);
        juce::AudioBuffer<float> input (2, 48000);
        for (int ch = 0; ch < 2; ++ch)
            input.copyFrom (ch, 0, riff, ch, 0, 48000);
        auto dirty = input;
        dirty.setSample (0, 1000, value);
        dirty.setSample (1, 7000, value);
        input.setSample (0, 1000, 0.0f);
        input.setSample (1, 7000, 0.0f);

        const auto a = render (poisoned, dirty);
        const auto b = render (clean, input);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 48000; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << value << " " << ch << " " << i;
    }
}

// Every factory preset, on the guitar demo made free of DC: the output carries no DC of its own, and once the
// input stops the output falls silent.
TEST (GuitarProcessor, EveryPresetIsDcFreeAndSilentAfterSettling)
{
    constexpr double rate = 48000.0;
    auto riff = khost::signals::guitarRiff (rate);
    const int n = riff.getNumSamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        double mean = 0.0;
        for (int i = 0; i < n; ++i)
            mean += riff.getSample (ch, i);
        const float offset = (float) (mean / n);
        for (int i = 0; i < n; ++i)
            riff.setSample (ch, i, riff.getSample (ch, i) - offset);
    }
    juce::AudioBuffer<float> input (2, n + 2 * (int) rate);
    input.clear();
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, 0, riff, ch, 0, n);

    for (int preset = 0; preset < 8; ++preset)
        for (int factor : { 0, 2 })
        {
            KelvoGuitarsProcessor p;
            p.loadPreset (preset);
            set (p, "oversampling", (float) factor);
            prepare (p, rate, 512);
            const auto out = render (p, input);
            SCOPED_TRACE (p.getProgramName (preset) + " " + juce::String (factor));
            for (int ch = 0; ch < 2; ++ch)
            {
                double mean = 0.0;
                for (int i = 0; i < n; ++i)
                    mean += out.getSample (ch, i);
                EXPECT_LT (guitartest::dbOf (std::abs (mean / n)), -60.0) << ch;
                EXPECT_LT (out.getMagnitude (ch, n + (int) (1.5 * rate), (int) (0.5 * rate)), 1.0e-4f) << ch;
            }
        }
}

// The demo is there to exercise the guitar's own stages: on "Djent Chug" its chugs and chords give both the chug
// control and the de-harsh something to reduce.
TEST (GuitarProcessor, TheDemoGivesChugAndDeHarshWork)
{
    KelvoGuitarsProcessor p;
    p.loadPreset (2);
    prepare (p, 48000.0, 512);
    const auto riff = khost::signals::guitarRiff (48000.0);
    EXPECT_EQ (riff.getNumChannels(), 2);
    EXPECT_NEAR (guitartest::dbOf (juce::jmax (riff.getMagnitude (0, 0, riff.getNumSamples()), riff.getMagnitude (1, 0, riff.getNumSamples()))), -3.0, 0.01);
    render (p, riff);
    const auto m = take (p);
    EXPECT_GT (m.chug, 1.0f);
    EXPECT_GT (m.deHarsh, 1.0f);
    EXPECT_GT (m.comp, 1.0f);
}
