// Cost of KELVO VOCALS's processBlock at 48 kHz stereo in 512-sample blocks on the vocal demo phrase, for
// "Default" and the busy "Rock Scream", at every oversampling choice.
#include "BenchSupport.h"
#include "tools/host/Signals.h"
#include "vocals/PluginProcessor.h"

namespace
{
using namespace kelvobench;

// The phrase cut to whole blocks, played in a loop.
juce::AudioBuffer<float> phraseInput()
{
    auto phrase = khost::signals::vocalPhrase (rate);
    const int length = phrase.getNumSamples() / blockSize * blockSize;
    juce::AudioBuffer<float> input (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        input.copyFrom (ch, 0, phrase, ch, 0, length);
    return input;
}

void processBlock (benchmark::State& state)
{
    static const auto input = phraseInput();
    KelvoVocalsProcessor processor;
    measure (state, processor, input, (int) state.range (0), (int) state.range (1));
}

BENCHMARK (processBlock)
    ->ArgNames ({ "program", "oversampling" })
    ->ArgsProduct ({ { 0, 2 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runBenchmarks (argc, argv);
}
