// Cost of KELVO DRUMS's processBlock at 48 kHz stereo in 512-sample blocks on the drum demo, for the KICK and ROOM
// starting points and each oversampling choice, as percent of one core (core_pct).
#include "BenchSupport.h"
#include "Signals.h"
#include "drums/PluginProcessor.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

void processBlock (benchmark::State& state)
{
    const auto drum = (int) state.range (0);
    const auto oversampling = (int) state.range (1);

    KelvoDrumsProcessor processor;
    processor.loadDrumPreset (drum);
    auto* choice = processor.apvts.getParameter ("oversampling");
    choice->setValueNotifyingHost (choice->convertTo0to1 ((float) oversampling));
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    static const auto input = khost::signals::drumGroove (rate);
    kelvobench::measureProcessBlock (state, processor, input, rate, blockSize);
    state.SetLabel ((kelvo::drumNames()[drum] + " " + choice->getCurrentValueAsText()).toStdString());
}

BENCHMARK (processBlock)
    ->ArgNames ({ "drum", "oversampling" })
    ->ArgsProduct ({ { 0, 6 }, { 0, 1, 2, 3 } })
    ->MinTime (1.0)
    ->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runBenchmarks (argc, argv);
}
