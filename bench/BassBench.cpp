// Cost of KELVO BASS's processBlock at 48 kHz stereo in 512-sample blocks on a bass line, per factory preset and
// oversampling choice; and of its amp stage alone on the oversampled blocks of "Metal Grind".
#include "BenchSupport.h"
#include "bass/AmpStage.h"
#include "bass/PluginProcessor.h"
#include "bass/Presets.h"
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
// The amp stage at the rate of oversampling choice state.range (0) on stereo blocks of 512 host samples of the
// bass line, with "Metal Grind"'s amp settings; per_frame is the time of one oversampled stereo frame.
void ampStage (benchmark::State& state)
{
    const int factor = 1 << state.range (0);
    const int frames = kelvobench::blockSize * factor;
    const double rate = kelvobench::rate * factor;
    juce::AudioBuffer<float> input (channels, 16 * frames);
    kelvotest::BassLine line (rate);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const float x = line.next();
        input.setSample (0, i, x);
        input.setSample (1, i, x);
    }

    const auto& preset = kbass::presets()[4];
    kbass::Settings settings;
    settings.ampType = preset.ampType;
    settings.input = preset.input;
    settings.ampMix = preset.ampMix;
    kbass::AmpStage amp;
    amp.prepare (rate);

    juce::AudioBuffer<float> buffer (channels, frames);
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, position * frames, frames);
        juce::dsp::AudioBlock<float> block (buffer);
        amp.process (block, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + 1) % 16;
    }
    state.counters["per_frame"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
    state.SetLabel (std::string (preset.name) + " " + std::to_string (factor) + "X");
}

BENCHMARK (ampStage)->ArgName ("oversampling")->DenseRange (0, 3)->MinTime (1.0)->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runMain (argc, argv);
}
