// Cost of KELVO BASS's processBlock at 48 kHz stereo in 512-sample blocks on a bass line, per factory preset and
// oversampling choice.
#include "BenchSupport.h"
#include "bass/PluginProcessor.h"
#include "tests/harness/TestSignals.h"

namespace
{
constexpr int channels = 2;
constexpr int loopBlocks = 8 * (int) kelvobench::rate / kelvobench::blockSize; // eight seconds of input, played in a loop

juce::AudioBuffer<float> bassLineInput()
{
    juce::AudioBuffer<float> input (channels, loopBlocks * kelvobench::blockSize);
    kelvotest::BassLine line (kelvobench::rate);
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
    static const auto input = bassLineInput();
    KelvoBassProcessor processor;
    kelvobench::renderLoop (state, processor, *processor.apvts.getParameter ("oversampling"), input);
}

BENCHMARK (processBlock)
    ->ArgNames ({ "program", "oversampling" })
    ->ArgsProduct ({ { 0, 4 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runMain (argc, argv);
}
