// The framework's oversampler beside kbass::Oversampler: stereo 512-sample blocks, up and down, each filter type
// at 2X, 4X and 8X (the FIR also held to the baseline's four lanes). One iteration is one block's round trip.
#include "dsp/Oversampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace
{
constexpr int channels = 2, blockSize = 512;
using Juce = juce::dsp::Oversampling<float>;

template <typename Os>
void run (benchmark::State& state, Os& os)
{
    juce::ScopedNoDenormals noDenormals;
    os.initProcessing (blockSize);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.031f * (float) (i + 7 * ch)));

    juce::dsp::AudioBlock<float> block (buffer);
    for (auto _ : state)
    {
        auto up = os.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        os.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void framework (benchmark::State& state, Juce::FilterType type, int stages)
{
    Juce os (channels, (size_t) stages, type, true, true);
    run (state, os);
}

void ours (benchmark::State& state, Juce::FilterType type, int stages, kbass::Oversampler::Vectors vectors)
{
    kbass::Oversampler os (channels, (size_t) stages, type, vectors);
    run (state, os);
}

// Registered before benchmark_main runs them.
[[maybe_unused]] const bool registered = [] {
    for (auto type : { Juce::filterHalfBandPolyphaseIIR, Juce::filterHalfBandFIREquiripple })
        for (int stages = 1; stages <= 3; ++stages)
        {
            const auto name = std::string (type == Juce::filterHalfBandPolyphaseIIR ? "IIR" : "FIR") + "/"
                              + std::to_string (1 << stages) + "X/";
            benchmark::RegisterBenchmark ((name + "juce").c_str(), framework, type, stages);
            benchmark::RegisterBenchmark ((name + "kbass").c_str(), ours, type, stages, kbass::Oversampler::Vectors::widest);
            if (type == Juce::filterHalfBandFIREquiripple)
                benchmark::RegisterBenchmark ((name + "kbass four lanes").c_str(), ours, type, stages,
                                              kbass::Oversampler::Vectors::fourLanes);
        }
    return true;
}();
}  // namespace
