// Cost of KELVO DRUMS's processBlock at 48 kHz stereo in 512-sample blocks on the drum demo, for the KICK and ROOM
// starting points and each oversampling choice, as percent of one core (core_pct).
#include "BenchSupport.h"
#include "Signals.h"
#include "drums/PluginProcessor.h"

namespace
{
void processBlock (benchmark::State& state)
{
    const auto drum = (int) state.range (0);
    static const auto input = khost::signals::drumGroove (kelvobench::rate);
    KelvoDrumsProcessor processor;
    processor.loadDrumPreset (drum);
    kelvobench::measure (state, processor, *processor.apvts.getParameter ("oversampling"), input, kelvo::drumNames()[drum]);
}

BENCHMARK (processBlock)
    ->ArgNames ({ "drum", "oversampling" })
    ->ArgsProduct ({ { 0, 6 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runMain (argc, argv);
}
