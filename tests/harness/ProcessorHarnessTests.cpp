// Properties every KELVO processor must have whatever its controls do: it survives any host behaviour a plug-in
// meets (layouts, rates, block sizes, re-preparation, automation, extreme inputs), keeps its limiter's promise,
// reports its true latency, restores its state exactly and never touches the heap on the render thread.
#include "AllocationCounter.h"
#include "ProcessorHarness.h"
#include "TestSignals.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <sstream>
#include <vector>

namespace kelvotest
{
namespace
{

// Timers (the parameter state starts one) need a message manager; this thread becomes the message thread.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

constexpr double hostRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int channelCounts[] = { 1, 2 };
constexpr int maxBlock = 8192;
constexpr float ceilingSlack = 1.0e-6f;

constexpr Stimulus allStimuli[] = { Stimulus::silence, Stimulus::impulse,  Stimulus::dc,       Stimulus::fullScale,
                                    Stimulus::nyquist, Stimulus::hot,      Stimulus::denormal, Stimulus::bassLine };

std::unique_ptr<juce::AudioProcessor> makeProcessor (const ProcessorVariant& variant, int channels)
{
    auto processor = variant.create();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (processor->setBusesLayout (layout)) << channels << "-channel layout refused";
    return processor;
}

void prepare (juce::AudioProcessor& processor, double rate, int samplesPerBlock)
{
    processor.setRateAndBufferSizeDetails (rate, samplesPerBlock);
    processor.prepareToPlay (rate, samplesPerBlock);
}

juce::RangedAudioParameter* parameterWithId (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID == id)
                return ranged;
    return nullptr;
}

void chooseOversampling (juce::AudioProcessor& processor, const ProcessorVariant& variant, int choice)
{
    if (variant.oversamplingParameterId.isEmpty())
        return;
    auto* parameter = parameterWithId (processor, variant.oversamplingParameterId);
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) choice));
}

// A factory starting point of the variant: its own loader, or the host's program call when it gives none.
void loadPreset (juce::AudioProcessor& processor, const ProcessorVariant& variant, int index)
{
    if (variant.loadPreset)
        variant.loadPreset (processor, index);
    else
        processor.setCurrentProgram (index);
}

// One period of the bass line (its eight notes), taken once the line has played a period, with its mean
// removed: looped, any whole number of periods holds no DC at all.
std::vector<float> dcFreeBassPeriod (double rate)
{
    BassLine line (rate);
    const auto period = (size_t) (8 * (int64_t) (0.25 * rate));
    for (size_t i = 0; i < period; ++i)
        line.next();
    std::vector<float> samples (period);
    double sum = 0.0;
    for (auto& x : samples)
    {
        x = line.next();
        sum += x;
    }
    const auto mean = (float) (sum / (double) period);
    for (auto& x : samples)
        x -= mean;
    return samples;
}

double meanOf (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float x : samples)
        sum += x;
    return sum / (double) samples.size();
}

// Runs fn on a fresh stereo processor for each factory preset at each oversampling choice, prepared at `rate`.
template <typename Fn>
void forEveryPresetAndChoice (const ProcessorVariant& variant, double rate, Fn&& fn)
{
    ASSERT_GT (variant.numPresets, 0);
    for (int preset = 0; preset < variant.numPresets; ++preset)
        for (int choice = 0; choice < variant.oversamplingChoices; ++choice)
        {
            SCOPED_TRACE ("preset " + std::to_string (preset) + ", oversampling choice " + std::to_string (choice));
            auto processor = makeProcessor (variant, 2);
            loadPreset (*processor, variant, preset);
            chooseOversampling (*processor, variant, choice);
            prepare (*processor, rate, 512);
            fn (*processor);
        }
}

// Every parameter to a random normalised value, the ends of the range included now and then.
void randomiseEveryParameter (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto pick = random.nextInt (10);
        parameter->setValueNotifyingHost (pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
    }
}

// Each parameter's value in its own units, as the processor reads it. A host may leave a bool or choice at any
// normalised value; only the value it stands for is saved, so that is what a round trip must keep.
std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        values.push_back (ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised);
    }
    return values;
}

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Drives one processor block by block as a host does: the input is a stimulus on channel 0 and its inverse on
// channel 1. Every block that comes back is checked (finite, under the ceiling when one is given); the output can
// be kept. Heap calls are counted inside processBlock from the `warmUpBlocks`-th block on.
class Runner
{
public:
    static constexpr int warmUpBlocks = 3;

    Runner (juce::AudioProcessor& p, double rate, std::optional<float> ceiling)
        : processor (p),
          sampleRate (rate),
          limit (ceiling),
          channels (juce::jmax (1, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels())),
          storage (channels, maxBlock),
          outputs ((size_t) channels)
    {
    }

    void feed (Stimulus stimulus, float gain = 1.0f)
    {
        source = StimulusSource (stimulus, sampleRate);
        inputGain = gain;
        recording = nullptr;
    }

    // Plays `samples` over and over (the caller keeps them alive) in place of a stimulus.
    void feedLooped (const std::vector<float>& samples)
    {
        recording = samples.empty() ? nullptr : &samples;
        recordingPos = 0;
        inputGain = 1.0f;
    }

    void keepOutput (bool shouldKeep, size_t expectedSamples = 0)
    {
        keeping = shouldKeep;
        for (auto& channel : outputs)
        {
            channel.clear();
            channel.reserve (expectedSamples);
        }
    }

    void run (int numSamples)
    {
        jassert (numSamples >= 0 && numSamples <= maxBlock);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = inputGain * (recording != nullptr ? nextRecorded() : source.next());
            for (int ch = 0; ch < channels; ++ch)
                storage.setSample (ch, i, ch == 1 ? -x : x);
        }

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, numSamples);

        if (blocksRun >= warmUpBlocks)
        {
            long calls = 0;
            std::string stack;
            {
                AllocationCounter counter;
                processor.processBlock (block, midi);
                calls = counter.count();
                if (calls > 0 && heapCalls == 0)
                    stack = counter.firstStack();
            }
            if (heapCalls == 0 && calls > 0)
                firstHeapStack = "block " + std::to_string (blocksRun) + " of " + std::to_string (numSamples)
                                 + " samples; first call from:\n" + stack;
            heapCalls += calls;
        }
        else
        {
            processor.processBlock (block, midi);
        }

        check (block);
        ++blocksRun;
    }

    // Runs `total` samples in blocks whose sizes cycle through `sizes`.
    void runFor (int total, std::initializer_list<int> sizes)
    {
        for (auto it = sizes.begin(); total > 0; ++it)
        {
            if (it == sizes.end())
                it = sizes.begin();
            const int n = std::min (*it, total);
            run (n);
            total -= n;
        }
    }

    const std::string& failure() const { return firstFailure; }
    long heapCallCount() const { return heapCalls; }
    const std::string& heapStack() const { return firstHeapStack; }
    float peak() const { return outputPeak; }
    void resetPeak() { outputPeak = 0.0f; }
    const std::vector<float>& output (int channel) const { return outputs[(size_t) channel]; }
    int numChannels() const { return channels; }

private:
    float nextRecorded() noexcept
    {
        const float x = (*recording)[recordingPos];
        recordingPos = (recordingPos + 1) % recording->size();
        return x;
    }

    void check (const juce::AudioBuffer<float>& block)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* data = block.getReadPointer (ch);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const float y = data[i];
                if (! std::isfinite (y))
                    fail ("non-finite output", ch, i, y);
                else if (limit && std::abs (y) > *limit + ceilingSlack)
                    fail ("output above the ceiling", ch, i, y);
                else
                    outputPeak = std::max (outputPeak, std::abs (y));

                if (keeping)
                    outputs[(size_t) ch].push_back (y);
            }
        }
    }

    void fail (const char* what, int channel, int sample, float value)
    {
        if (! firstFailure.empty())
            return;
        std::ostringstream text;
        text.precision (9);
        text << what << ": " << value << " at block " << blocksRun << ", channel " << channel << ", sample "
             << sample;
        firstFailure = text.str();
    }

    juce::AudioProcessor& processor;
    double sampleRate;
    std::optional<float> limit;
    int channels;
    juce::AudioBuffer<float> storage;
    juce::MidiBuffer midi;
    StimulusSource source { Stimulus::silence, 44100.0 };
    const std::vector<float>* recording = nullptr;
    size_t recordingPos = 0;
    float inputGain = 1.0f;
    bool keeping = false;
    std::vector<std::vector<float>> outputs;
    int blocksRun = 0;
    long heapCalls = 0;
    std::string firstHeapStack;
    std::string firstFailure;
    float outputPeak = 0.0f;
};

#define EXPECT_CLEAN(runner) EXPECT_EQ ((runner).failure(), "")
#define EXPECT_NO_HEAP(runner) EXPECT_EQ ((runner).heapCallCount(), 0) << (runner).heapStack()

// A quarter of a second of bass line, a second of silence to settle, then a quarter of a second of silence
// that must come out (nearly) silent.
void expectSilenceAfterBassLine (Runner& runner, double rate)
{
    runner.feed (Stimulus::bassLine);
    runner.runFor ((int) (0.25 * rate), { 512 });
    runner.feed (Stimulus::silence);
    runner.runFor ((int) rate, { 512 });
    runner.resetPeak();
    runner.runFor ((int) (0.25 * rate), { 512 });
    EXPECT_LE (runner.peak(), 1.0e-5f) << "after a bass line";
    EXPECT_CLEAN (runner);
}

// Delay of an impulse response in samples, taken as its phase delay at a low frequency (0.002 of the rate),
// which is what an oversampler reports as its latency. The largest sample alone is not enough: a half-band IIR
// spreads the impulse and its largest sample comes a sample after its latency. The coarse peak position only
// keeps the phase from wrapping.
struct Delay
{
    double samples;
    double gain;  // magnitude of the response at that frequency
};

Delay impulseDelay (const std::vector<float>& response, float impulseHeight)
{
    // impulseHeight is signed: channel 1 is fed the inverted impulse, and a sign flip would read as half a turn.
    const auto peakAt = (size_t) std::distance (
        response.begin(),
        std::max_element (response.begin(), response.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));

    const double w = 2.0 * juce::MathConstants<double>::pi * 0.002;
    std::complex<double> sum;
    for (size_t n = 0; n < response.size(); ++n)
        sum += (double) (response[n] / impulseHeight) * std::polar (1.0, -w * ((double) n - (double) peakAt));

    return { (double) peakAt - std::arg (sum) / w, std::abs (sum) };
}

// Runs an impulse through a prepared processor and measures the delay on every channel. Two silent blocks go
// first, so a changed oversampling choice has taken effect and the reported latency is current.
std::vector<Delay> measureDelays (juce::AudioProcessor& processor, double rate, std::optional<float> ceiling,
                                  std::string& failure)
{
    constexpr float height = 0.25f;
    Runner runner (processor, rate, ceiling);
    runner.runFor (1024, { 512 });

    const int length = processor.getLatencySamples() + 8192;
    runner.feed (Stimulus::impulse, height);
    runner.keepOutput (true, (size_t) length);
    runner.runFor (length, { 512 });
    failure = runner.failure();

    std::vector<Delay> delays;
    for (int ch = 0; ch < runner.numChannels(); ++ch)
        delays.push_back (impulseDelay (runner.output (ch), ch == 1 ? -height : height));
    return delays;
}

void expectDelayMatchesLatency (juce::AudioProcessor& processor, double rate, const ProcessorVariant& variant)
{
    std::string failure;
    const auto delays = measureDelays (processor, rate, variant.limiterCeiling, failure);
    EXPECT_EQ (failure, "");

    const int latency = processor.getLatencySamples();
    for (size_t ch = 0; ch < delays.size(); ++ch)
    {
        EXPECT_NEAR (delays[ch].samples, latency, 0.05) << "channel " << ch;
        EXPECT_GT (delays[ch].gain, 0.1) << "channel " << ch << " barely passes low frequencies";
    }
}

// Largest sample difference between two recordings of the same length.
::testing::AssertionResult sameOutput (const std::vector<float>& expected, const std::vector<float>& actual,
                                       float tolerance)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "lengths " << expected.size() << " and " << actual.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (! (std::abs (expected[i] - actual[i]) <= tolerance))
            return ::testing::AssertionFailure() << "first difference at sample " << i << ": " << expected[i]
                                                 << " vs " << actual[i];
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_P (ProcessorHarness, DescriptionMatchesTheProcessor)
{
    const auto& variant = GetParam();
    auto processor = variant.create();
    ASSERT_NE (processor, nullptr);
    EXPECT_GE (processor->getNumPrograms(), 1);

    if (variant.oversamplingParameterId.isNotEmpty())
    {
        auto* parameter = parameterWithId (*processor, variant.oversamplingParameterId);
        ASSERT_NE (parameter, nullptr) << "no parameter " << variant.oversamplingParameterId;
        EXPECT_EQ (parameter->getNumSteps(), variant.oversamplingChoices);
    }
}

TEST_P (ProcessorHarness, ProcessBlockBeforePrepareToPlayIsHarmless)
{
    for (int channels : channelCounts)
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        auto processor = makeProcessor (GetParam(), channels);
        Runner runner (*processor, 44100.0, std::nullopt);
        runner.feed (Stimulus::bassLine);
        runner.runFor (20000, { 512, 1, 4096, 0, 8192 });
        runner.feed (Stimulus::hot);
        runner.runFor (8192, { 1000 });
        EXPECT_CLEAN (runner);
    }
}

// Every rate with both layouts, blocks of several sizes, some longer than prepared; the signal must get through.
TEST_P (ProcessorHarness, EveryRateAndLayout)
{
    const auto& variant = GetParam();
    for (int channels : channelCounts)
        for (double rate : hostRates)
        {
            SCOPED_TRACE (std::to_string (channels) + " channels at " + std::to_string ((int) rate) + " Hz");
            auto processor = makeProcessor (variant, channels);
            prepare (*processor, rate, 512);

            Runner runner (*processor, rate, variant.limiterCeiling);
            runner.feed (Stimulus::bassLine);
            runner.runFor ((int) (0.5 * rate), { 512, 1, 37, 4096, 0, 200 });
            EXPECT_GT (runner.peak(), 0.05f) << "the bass line does not come through";

            runner.feed (Stimulus::hot);
            runner.runFor ((int) (0.05 * rate), { 512, 8192 });
            EXPECT_CLEAN (runner);
        }
}

// With fixed parameters, how the host cuts the stream into blocks must not change a single sample beyond rounding:
// fixed sizes from 1 to 8192 (all prepared for 512) and sizes that change on every call, zero included.
TEST_P (ProcessorHarness, BlockSizesDoNotChangeTheOutput)
{
    const auto& variant = GetParam();
    constexpr double rate = 48000.0;
    constexpr int total = 3 * maxBlock + 1000;

    auto render = [&] (int channels, int program, const std::function<int()>& nextSize) {
        auto processor = makeProcessor (variant, channels);
        processor->setCurrentProgram (program);
        prepare (*processor, rate, 512);
        Runner runner (*processor, rate, variant.limiterCeiling);
        runner.feed (Stimulus::bassLine, 1.5f);
        runner.keepOutput (true, total);
        for (int done = 0; done < total;)
        {
            const int n = std::min (nextSize(), total - done);
            runner.run (n);
            done += n;
        }
        EXPECT_CLEAN (runner);
        std::vector<std::vector<float>> output;
        for (int ch = 0; ch < channels; ++ch)
            output.push_back (runner.output (ch));
        return output;
    };

    auto same = [] (const std::vector<std::vector<float>>& expected, const std::vector<std::vector<float>>& actual) {
        for (size_t ch = 0; ch < expected.size(); ++ch)
            if (auto result = sameOutput (expected[ch], actual[ch], 1.0e-5f); ! result)
                return result << " on channel " << ch;
        return ::testing::AssertionSuccess();
    };

    const int lastProgram = variant.create()->getNumPrograms() - 1;
    for (int channels : channelCounts)
        for (int program : { 0, lastProgram })
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, program " + std::to_string (program));
            const auto reference = render (channels, program, [] { return 512; });

            for (int size : { 1, 2, 3, 16, 17, 64, 511, 513, 1024, 2048, 4096, 8192 })
            {
                SCOPED_TRACE ("blocks of " + std::to_string (size));
                EXPECT_TRUE (same (reference, render (channels, program, [size] { return size; })));
            }

            juce::Random random (1234);
            const auto varying = render (channels, program, [&random] {
                const auto pick = random.nextInt (4);
                return pick == 0 ? random.nextInt (maxBlock + 1) : pick == 1 ? random.nextInt (4) : random.nextInt (700);
            });
            EXPECT_TRUE (same (reference, varying)) << "blocks of changing size";
        }
}

// A second prepareToPlay (other rate, other block size, running in between) leaves no trace: the output then
// equals that of a fresh instance prepared once.
TEST_P (ProcessorHarness, PreparingAgainStartsAfresh)
{
    const auto& variant = GetParam();
    const int lastProgram = variant.create()->getNumPrograms() - 1;

    for (int program : { 0, lastProgram })
    {
        SCOPED_TRACE ("program " + std::to_string (program));
        auto render = [&] (juce::AudioProcessor& processor) {
            Runner runner (processor, 48000.0, variant.limiterCeiling);
            runner.feed (Stimulus::bassLine, 1.5f);
            runner.keepOutput (true, 24000);
            runner.runFor (24000, { 512 });
            EXPECT_CLEAN (runner);
            return runner.output (1);
        };

        auto fresh = makeProcessor (variant, 2);
        fresh->setCurrentProgram (program);
        prepare (*fresh, 48000.0, 512);

        auto reused = makeProcessor (variant, 2);
        reused->setCurrentProgram (program);
        prepare (*reused, 96000.0, 64);
        {
            Runner runner (*reused, 96000.0, variant.limiterCeiling);
            runner.feed (Stimulus::hot);
            runner.runFor (20000, { 64 });
        }
        prepare (*reused, 48000.0, 512);

        EXPECT_EQ (reused->getLatencySamples(), fresh->getLatencySamples());
        EXPECT_TRUE (sameOutput (render (*fresh), render (*reused), 1.0e-6f));
    }
}

// Each factory program, and the oversampling choices in turn, against inputs that break careless DSP.
TEST_P (ProcessorHarness, ExtremeInputsStayFiniteAndUnderTheCeiling)
{
    const auto& variant = GetParam();
    const int programs = variant.create()->getNumPrograms();

    for (int channels : channelCounts)
        for (int program = 0; program < programs; ++program)
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, program " + std::to_string (program));
            auto processor = makeProcessor (variant, channels);
            processor->setCurrentProgram (program);
            chooseOversampling (*processor, variant, program % variant.oversamplingChoices);
            prepare (*processor, 48000.0, 512);

            Runner runner (*processor, 48000.0, variant.limiterCeiling);
            for (auto stimulus : allStimuli)
            {
                SCOPED_TRACE (stimulusName (stimulus));
                runner.feed (stimulus);
                runner.runFor (6000, { 512, 1, 333 });
                EXPECT_CLEAN (runner);
            }
        }
}

// Random values for every parameter on every block, at every rate and layout, with block sizes changing from call
// to call (often longer than prepared) and the input moving through the stress stimuli.
TEST_P (ProcessorHarness, RandomAutomationOfEveryParameter)
{
    const auto& variant = GetParam();
    juce::Random random (20260101);

    for (int channels : channelCounts)
        for (double rate : hostRates)
        {
            SCOPED_TRACE (std::to_string (channels) + " channels at " + std::to_string ((int) rate) + " Hz");
            auto processor = makeProcessor (variant, channels);
            prepare (*processor, rate, 1024);

            Runner runner (*processor, rate, variant.limiterCeiling);
            for (int block = 0; block < 96; ++block)
            {
                if (block % 12 == 0)
                    runner.feed (allStimuli[(size_t) (block / 12) % std::size (allStimuli)]);
                randomiseEveryParameter (*processor, random);
                runner.run (random.nextInt (8) == 0 ? random.nextInt ({ 1025, maxBlock + 1 }) : random.nextInt (1025));
            }
            EXPECT_CLEAN (runner);
            EXPECT_NO_HEAP (runner);
        }
}

// With the default settings, nothing in gives (nearly) nothing out, also after loud signal has passed.
TEST_P (ProcessorHarness, SilenceInGivesSilenceOut)
{
    const auto& variant = GetParam();

    auto check = [&] (int channels, double rate, std::optional<int> choice) {
        auto processor = makeProcessor (variant, channels);
        if (variant.makeNearlyLinear)
            variant.makeNearlyLinear (*processor);
        if (choice)
            chooseOversampling (*processor, variant, *choice);
        prepare (*processor, rate, 512);

        Runner runner (*processor, rate, variant.limiterCeiling);
        runner.runFor ((int) rate, { 512 });
        EXPECT_LE (runner.peak(), 1.0e-6f) << "from the start";

        expectSilenceAfterBassLine (runner, rate);
    };

    for (int channels : channelCounts)
        for (double rate : hostRates)
        {
            SCOPED_TRACE (std::to_string (channels) + " channels at " + std::to_string ((int) rate) + " Hz");
            check (channels, rate, std::nullopt);
        }

    for (int choice = 0; choice < variant.oversamplingChoices; ++choice)
    {
        SCOPED_TRACE ("oversampling choice " + std::to_string (choice));
        check (2, 48000.0, choice);
    }
}

// Every factory preset at every oversampling choice: once the processor has settled, nothing in gives nothing
// out, from the start and after loud signal has passed. A shaper whose curve is off centre at rest would put a
// steady offset out here.
TEST_P (ProcessorHarness, EveryPresetGivesSilenceForSilenceOnceSettled)
{
    const auto& variant = GetParam();
    constexpr double rate = 48000.0;

    forEveryPresetAndChoice (variant, rate, [&] (juce::AudioProcessor& processor) {
        Runner runner (processor, rate, variant.limiterCeiling);
        runner.runFor ((int) rate, { 512 });
        runner.resetPeak();
        runner.runFor ((int) (0.25 * rate), { 512 });
        EXPECT_LE (runner.peak(), 1.0e-6f) << "from the start";

        expectSilenceAfterBassLine (runner, rate);
    });
}

// Every factory preset at every oversampling choice, fed a bass line without DC: the output, once settled, holds
// no DC either (mean below -60 dBFS on each channel). Shapers make DC from asymmetric curves and from waveforms
// with unequal peaks; nothing after them may let it through.
TEST_P (ProcessorHarness, EveryPresetKeepsDcOutOfTheOutput)
{
    const auto& variant = GetParam();
    constexpr double rate = 48000.0;
    constexpr double limit = 1.0e-3;
    const auto period = dcFreeBassPeriod (rate);

    forEveryPresetAndChoice (variant, rate, [&] (juce::AudioProcessor& processor) {
        Runner runner (processor, rate, variant.limiterCeiling);
        runner.feedLooped (period);
        runner.runFor ((int) period.size(), { 512 });  // settling
        runner.keepOutput (true, period.size());
        runner.runFor ((int) period.size(), { 512 });
        EXPECT_CLEAN (runner);
        for (int ch = 0; ch < runner.numChannels(); ++ch)
            EXPECT_LT (std::abs (meanOf (runner.output (ch))), limit) << "channel " << ch;
    });
}

// The measured delay of an impulse equals the reported latency for every oversampling choice, both when the
// choice is set before preparation and when it is switched during playback.
TEST_P (ProcessorHarness, ImpulseDelayEqualsReportedLatency)
{
    const auto& variant = GetParam();

    for (int channels : channelCounts)
        for (double rate : hostRates)
            for (int choice = 0; choice < variant.oversamplingChoices; ++choice)
            {
                SCOPED_TRACE (std::to_string (channels) + " channels at " + std::to_string ((int) rate)
                              + " Hz, oversampling choice " + std::to_string (choice));
                auto processor = makeProcessor (variant, channels);
                if (variant.makeNearlyLinear)
                    variant.makeNearlyLinear (*processor);
                chooseOversampling (*processor, variant, choice);
                prepare (*processor, rate, 512);
                expectDelayMatchesLatency (*processor, rate, variant);
            }

    for (double rate : { 44100.0, 96000.0 })
    {
        auto processor = makeProcessor (variant, 2);
        if (variant.makeNearlyLinear)
            variant.makeNearlyLinear (*processor);
        prepare (*processor, rate, 512);

        for (int choice : { 0, 3, 1, 2, 0, 2, 3, 1 })
        {
            if (choice >= variant.oversamplingChoices)
                continue;
            SCOPED_TRACE ("switched to oversampling choice " + std::to_string (choice) + " at "
                          + std::to_string ((int) rate) + " Hz");
            chooseOversampling (*processor, variant, choice);
            expectDelayMatchesLatency (*processor, rate, variant);
        }
    }
}

// Saving, restoring into a fresh instance and saving again gives the same bytes and the same parameter values.
TEST_P (ProcessorHarness, StateRoundTripIsExact)
{
    const auto& variant = GetParam();
    auto probe = variant.create();
    const int programs = probe->getNumPrograms();

    auto roundTrip = [&] (juce::AudioProcessor& original) {
        const auto saved = stateOf (original);
        EXPECT_EQ (stateOf (original), saved) << "saving twice differs";

        auto restored = variant.create();
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (stateOf (*restored), saved);
        EXPECT_EQ (restored->getCurrentProgram(), original.getCurrentProgram());

        const auto expected = parameterValues (original);
        const auto actual = parameterValues (*restored);
        ASSERT_EQ (expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-5f * std::max (1.0f, std::abs (expected[i])))
                << original.getParameters()[(int) i]->getName (64);
    };

    {
        SCOPED_TRACE ("fresh instance");
        roundTrip (*probe);
    }

    for (int program = 0; program < programs; ++program)
    {
        SCOPED_TRACE ("program " + std::to_string (program));
        auto processor = variant.create();
        processor->setCurrentProgram (program);
        roundTrip (*processor);
    }

    juce::Random random (77);
    for (int trial = 0; trial < 3; ++trial)
    {
        SCOPED_TRACE ("random values " + std::to_string (trial));
        auto processor = variant.create();
        processor->setCurrentProgram (trial % programs);
        randomiseEveryParameter (*processor, random);
        roundTrip (*processor);
    }
}

// Blobs that are not a saved state leave the processor exactly as it was.
TEST_P (ProcessorHarness, UnusableStateIsIgnored)
{
    const auto& variant = GetParam();
    auto processor = variant.create();
    juce::Random random (5);
    processor->setCurrentProgram (processor->getNumPrograms() - 1);
    randomiseEveryParameter (*processor, random);
    const auto before = stateOf (*processor);

    auto randomBytes = [&random] (size_t n) {
        juce::MemoryBlock block (n);
        for (size_t i = 0; i < n; ++i)
            block[i] = (char) random.nextInt (256);
        return block;
    };
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    juce::MemoryBlock badMagic (before);
    badMagic[0] = (char) (badMagic[0] ^ 0x5a);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> blobs = {
        { "one byte", randomBytes (1) },
        { "eight bytes", randomBytes (8) },
        { "random bytes", randomBytes (600) },
        { "first half of a saved state", truncated },
        { "saved state with another magic", badMagic },
    };

    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (*processor), before) << "empty blob";
    for (const auto& [what, blob] : blobs)
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (stateOf (*processor), before) << what;
    }
}

// processBlock never touches the heap once running: steady playback of every program at block sizes up to 8192
// (longer than prepared), and the oversampling choice switched on every block.
TEST_P (ProcessorHarness, NoHeapAllocationInProcessBlock)
{
    const auto& variant = GetParam();
    const int programs = variant.create()->getNumPrograms();

    for (int channels : channelCounts)
        for (int program = 0; program < programs; ++program)
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, program " + std::to_string (program));
            auto processor = makeProcessor (variant, channels);
            processor->setCurrentProgram (program);
            prepare (*processor, 44100.0, 512);
            Runner runner (*processor, 44100.0, variant.limiterCeiling);
            runner.feed (Stimulus::bassLine);
            runner.runFor (40000, { 512, 1, 8192, 100, 2048 });
            EXPECT_NO_HEAP (runner);
        }

    for (int channels : channelCounts)
    {
        SCOPED_TRACE (std::to_string (channels) + " channels, switching oversampling");
        auto processor = makeProcessor (variant, channels);
        prepare (*processor, 48000.0, 512);
        Runner runner (*processor, 48000.0, variant.limiterCeiling);
        runner.feed (Stimulus::bassLine);
        for (int block = 0; block < 40; ++block)
        {
            chooseOversampling (*processor, variant, (block * 3) % variant.oversamplingChoices);
            runner.run (block % 5 == 0 ? 3000 : 512);
        }
        EXPECT_NO_HEAP (runner);
        EXPECT_CLEAN (runner);
    }
}

}  // namespace kelvotest
