// Cost of KELVO GUITAR's processBlock at 48 kHz stereo in 512-sample blocks on the guitar demo, for "Default" and
// "Djent Chug" at every oversampling choice.
#include "BenchSupport.h"
#include "Signals.h"
#include "guitar/PluginProcessor.h"

namespace
{
void processBlock (benchmark::State& state)
{
    static const auto input = khost::signals::guitarRiff (kelvobench::rate);
    KelvoGuitarsProcessor processor;
    kelvobench::renderLoop (state, processor, *processor.apvts.getParameter ("oversampling"), input);
}

BENCHMARK (processBlock)
    ->ArgNames ({ "program", "oversampling" })
    ->ArgsProduct ({ { 0, 2 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}

int main (int argc, char** argv)
{
    return kelvobench::runMain (argc, argv);
}
