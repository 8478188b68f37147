#pragma once
// Shared body of the render-cost benchmarks: one processor at 48 kHz stereo in 512-sample blocks, fed a looped
// input, after one second of settling. The counter core_pct is the share of one core the plug-in needs in real
// time: CPU seconds of this thread per second of audio x 100.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>
#include <ctime>

namespace kelvobench
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// With its starting point already loaded (named `startingPoint` in the label): oversampling choice
// state.range (1) of `oversampling`, prepared, then `input` played in a loop.
inline void measure (benchmark::State& state, juce::AudioProcessor& processor, juce::RangedAudioParameter& oversampling,
                     const juce::AudioBuffer<float>& input, const juce::String& startingPoint)
{
    oversampling.setValueNotifyingHost (oversampling.convertTo0to1 ((float) state.range (1)));
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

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
    state.SetLabel ((startingPoint + " " + oversampling.getCurrentValueAsText()).toStdString());
}

// Program state.range (0), oversampling choice state.range (1) of the parameter "oversampling".
inline void renderLoop (benchmark::State& state, juce::AudioProcessor& processor, juce::RangedAudioParameter& oversampling,
                        const juce::AudioBuffer<float>& input)
{
    const auto program = (int) state.range (0);
    processor.setCurrentProgram (program);
    measure (state, processor, oversampling, input, processor.getProgramName (program));
}

inline int runMain (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the parameter state's timer needs a message manager
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
}
