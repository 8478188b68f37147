// Cost of KELVO BASS's processBlock at 48 kHz stereo in 512-sample blocks on a bass line, per factory preset and
// oversampling choice, as percent of one core (core_pct).
#include "BenchSupport.h"
#include "bass/PluginProcessor.h"
#include "tests/harness/TestSignals.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr int loopBlocks = 8 * (int) rate / blockSize;  // eight seconds of input, played in a loop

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
    kelvobench::measureProcessBlock (state, processor, input, rate, blockSize);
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
    return kelvobench::runBenchmarks (argc, argv);
}
