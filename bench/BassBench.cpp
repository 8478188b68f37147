// Cost of KELVO BASS's processBlock at 48 kHz stereo in 512-sample blocks on a bass line, per factory preset and
// oversampling choice; of its amp stage alone on the oversampled blocks of "Metal Grind"; and of each stage that runs
// at the host rate, alone, on the blocks "Metal Grind"'s amp gives at 1X.
#include "BenchSupport.h"
#include "bass/AmpStage.h"
#include "bass/PluginProcessor.h"
#include "bass/Presets.h"
#include "bass/ToneStage.h"
#include "dsp/CutStage.h"
#include "dsp/Limiter.h"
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

kbass::Settings metalGrind()
{
    const auto& p = kbass::presets()[4];
    kbass::Settings s;
    s.ampType = p.ampType;
    s.input = p.input;
    s.ampMix = p.ampMix;
    s.hiCut = p.hiCut;
    s.loCut = p.loCut;
    s.low = p.low;
    s.lowFreq = p.lowFreq;
    s.lowComp = p.lowComp;
    s.lowMid = p.lowMid;
    s.lowMidFreq = p.lowMidFreq;
    s.lowMidComp = p.lowMidComp;
    s.mid = p.mid;
    s.midTone = p.midTone;
    s.bright = p.bright;
    s.compress = p.compress;
    s.enhance = p.enhance;
    s.saturate = p.saturate;
    s.satMode = p.satMode;
    s.output = p.output;
    s.limit = p.limit;
    return s;
}

// The bass line through "Metal Grind"'s amp at 1X: what the host-rate stages after it see.
juce::AudioBuffer<float> grindInput()
{
    auto input = bassLineInput();
    const auto settings = metalGrind();
    kbass::AmpStage amp;
    amp.prepare (kelvobench::rate);
    for (int b = 0; b < loopBlocks; ++b)
    {
        juce::dsp::AudioBlock<float> block (input);
        auto sub = block.getSubBlock ((size_t) (b * kelvobench::blockSize), (size_t) kelvobench::blockSize);
        amp.process (sub, settings);
    }
    return input;
}

enum HostStage
{
    cutStage, toneStage, bandSeries, enhancer, busCompressor, outputStage
};

// Host-rate stage state.range (0) alone on 512-frame stereo blocks with "Metal Grind"'s settings; per_frame is
// the time of one stereo frame.
void hostStage (benchmark::State& state)
{
    static const auto input = grindInput();
    const auto stage = (HostStage) state.range (0);
    const auto settings = metalGrind();
    kbass::CutStage cut;
    kbass::ToneStage tone;
    kbass::OutputStage output;
    cut.prepare (kelvobench::rate);
    tone.prepare (kelvobench::rate);
    output.prepare (kelvobench::rate, channels);
    // The tone stage's coefficients and smoothers as the whole stage sets them.
    juce::AudioBuffer<float> buffer (channels, kelvobench::blockSize);
    tone.process (juce::dsp::AudioBlock<float> (buffer), settings);

    juce::ScopedNoDenormals noDenormals; // as the processor runs its stages
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, position * kelvobench::blockSize, kelvobench::blockSize);
        juce::dsp::AudioBlock<float> block (buffer);
        float* channel[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        switch (stage)
        {
            case cutStage: cut.process (block, settings.loCut, settings.hiCut); break;
            case toneStage: tone.process (block, settings); break;
            case bandSeries:
                tone.lowComp.beginBlock (kelvobench::rate, settings.lowComp);
                tone.lowMidComp.beginBlock (kelvobench::rate, settings.lowMidComp);
                kbass::BandCompressor::processSeries (tone.lowComp, tone.lowMidComp, channel, channels, 0,
                                                      kelvobench::blockSize);
                tone.lowComp.endBlock();
                tone.lowMidComp.endBlock();
                break;
            case enhancer:
                tone.enhancer.beginBlock (kelvobench::rate);
                tone.enhancer.processBlock (channel, channels, 0, kelvobench::blockSize, settings.enhance);
                break;
            case busCompressor:
                tone.bus.beginBlock (kelvobench::rate, settings.compress);
                tone.bus.processBlock (channel, channels, 0, kelvobench::blockSize);
                break;
            case outputStage: output.process (block, settings.output, settings.limit); break;
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + 1) % loopBlocks;
    }
    static const char* const names[] = { "cut", "tone (EQ and dynamics)", "band compressors", "enhancer",
                                         "bus compressor", "output" };
    state.counters["per_frame"] = benchmark::Counter ((double) kelvobench::blockSize,
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
    state.SetLabel (names[stage]);
}

BENCHMARK (hostStage)->ArgName ("stage")->DenseRange (cutStage, outputStage)->MinTime (1.0)->Unit (benchmark::kMicrosecond);
}  // namespace

int main (int argc, char** argv)
{
    return kelvobench::runMain (argc, argv);
}
