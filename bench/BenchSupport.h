#pragma once
// The measurement every plug-in benchmark shares: a prepared processor renders a looped input at 48 kHz stereo
// in 512-sample blocks. The counter core_pct is the share of one core the plug-in needs in real time:
// CPU seconds per second of audio x 100.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <ctime>

namespace kelvobench
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;

inline double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// Loads the program and the oversampling choice, prepares, settles for one second, then times blocks of the
// input (whole blocks of it, looped).
inline void measure (benchmark::State& state, juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                     int program, int oversampling)
{
    processor.setCurrentProgram (program);
    juce::RangedAudioParameter* choice = nullptr;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == "oversampling")
            choice = ranged;
    choice->setValueNotifyingHost (choice->convertTo0to1 ((float) oversampling));
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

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

    for (int i = 0; i < (int) rate / blockSize; ++i)  // one second to settle smoothers and envelopes
        renderNext();

    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
        renderNext();
    const double cpu = threadCpuSeconds() - cpuStart;

    const double audioSeconds = (double) state.iterations() * blockSize / rate;
    state.counters["core_pct"] = 100.0 * cpu / audioSeconds;
    state.SetLabel ((processor.getName() + " " + processor.getProgramName (program) + " " + choice->getCurrentValueAsText()).toStdString());
}

inline int runBenchmarks (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;  // the parameter state's timer needs a message manager
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
}
