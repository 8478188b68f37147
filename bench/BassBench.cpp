// Cost of KELVO BASS's processBlock at 48 kHz stereo in 512-sample blocks on a bass line, per factory preset and
// oversampling choice. The counter core_pct is the share of one core the plug-in needs in real time:
// CPU seconds per second of audio x 100.
#include "bass/PluginProcessor.h"
#include "tests/harness/TestSignals.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr int loopBlocks = 8 * (int) rate / blockSize;  // eight seconds of input, played in a loop

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

juce::AudioBuffer<float> bassLineInput()
{
    juce::AudioBuffer<float> input (channels, loopBlocks * blockSize);
    kelvotest::BassLine line (rate);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const float x = line.next();
        input.setSample (0, i, x);
        input.setSample (1, i, x);
    }
    return input;
}

void processBlock (benchmark::State& state)
{
    const auto program = (int) state.range (0);
    const auto oversampling = (int) state.range (1);

    KelvoBassProcessor processor;
    processor.setCurrentProgram (program);
    auto* choice = processor.apvts.getParameter ("oversampling");
    choice->setValueNotifyingHost (choice->convertTo0to1 ((float) oversampling));
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    static const auto input = bassLineInput();
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    auto renderNext = [&] {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, position * blockSize, blockSize);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + 1) % loopBlocks;
    };

    for (int i = 0; i < (int) rate / blockSize; ++i)  // one second to settle smoothers and envelopes
        renderNext();

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
        renderNext();
    const double cpu = threadCpuSeconds() - cpuStart;

    const double audioSeconds = (double) state.iterations() * blockSize / rate;
    state.counters["core_pct"] = 100.0 * cpu / audioSeconds;
    state.SetLabel ((processor.getProgramName (program) + " "
                     + choice->getCurrentValueAsText()).toStdString());
}

BENCHMARK (processBlock)
    ->ArgNames ({ "program", "oversampling" })
    ->ArgsProduct ({ { 0, 4 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;  // the parameter state's timer needs a message manager
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
