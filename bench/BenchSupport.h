#pragma once
// The measurement every processBlock benchmark shares. The counter core_pct is the share of one core the plug-in
// needs in real time: CPU seconds of this thread per second of audio x 100.
#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace kelvobench
{
inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// Plays `input` through the prepared processor in blocks of blockSize, in a loop: one second to settle smoothers
// and envelopes, then the timed iterations.
inline void measureProcessBlock (benchmark::State& state, juce::AudioProcessor& processor,
                                 const juce::AudioBuffer<float>& input, double rate, int blockSize)
{
    const int channels = input.getNumChannels();
    const int loopBlocks = input.getNumSamples() / blockSize;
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

    for (int i = 0; i < (int) rate / blockSize; ++i)
        renderNext();

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
        renderNext();
    const double cpu = threadCpuSeconds() - cpuStart;

    const double audioSeconds = (double) state.iterations() * blockSize / rate;
    state.counters["core_pct"] = 100.0 * cpu / audioSeconds;
}

// For the benchmark programs' main: the parameter state's timer needs a message manager.
inline int runBenchmarks (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
}
