// Cost of KELVO GUITAR's processBlock at 48 kHz stereo in 512-sample blocks on the guitar demo riff, for "Default"
// and the busy "Djent Chug", at every oversampling choice.
#include "BenchSupport.h"
#include "guitar/PluginProcessor.h"
#include "tools/host/Signals.h"

namespace
{
using namespace kelvobench;

void processBlock (benchmark::State& state)
{
    static const auto input = khost::signals::guitarRiff (rate); // 6 s: whole blocks, played in a loop
    KelvoGuitarsProcessor processor;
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
