// Cost of KELVO VOCALS's processBlock at 48 kHz stereo in 512-sample blocks on the vocal demo phrase, for
// "Default" and the busy "Rock Scream", at every oversampling choice.
#include "BenchSupport.h"
#include "tools/host/Signals.h"
#include "vocals/PluginProcessor.h"

namespace
{
// The phrase cut to whole blocks, played in a loop.
juce::AudioBuffer<float> phraseInput()
{
    auto phrase = khost::signals::vocalPhrase (kelvobench::rate);
    const int length = phrase.getNumSamples() / kelvobench::blockSize * kelvobench::blockSize;
    juce::AudioBuffer<float> input (phrase.getNumChannels(), length);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        input.copyFrom (ch, 0, phrase, ch, 0, length);
    return input;
}

void processBlock (benchmark::State& state)
{
    static const auto input = phraseInput();
    KelvoVocalsProcessor processor;
    kelvobench::renderLoop (state, processor, *processor.apvts.getParameter ("oversampling"), input);
}

BENCHMARK (processBlock)
    ->ArgNames ({ "program", "oversampling" })
    ->ArgsProduct ({ { 0, 2 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runMain (argc, argv);
}
