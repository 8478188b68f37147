#include "PluginProcessor.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "dsp/State.h"

namespace
{
enum ParamIndex
{
    ampTypeParam, inputParam, ampMixParam, hiCutParam, loCutParam, lowParam, lowFreqParam, lowCompParam,
    lowMidParam, lowMidFreqParam, lowMidCompParam, midParam, midToneParam, brightParam, compressParam,
    enhanceParam, saturateParam, satModeParam, outputParam, limitParam, oversamplingParam
};
}

KelvoBassProcessor::KelvoBassProcessor()
    : PresetStripProcessor ("KelvoBass", kbass::createLayout(), (int) kbass::presets().size())
{
    // Usable rings from the start, so a host that renders before preparing gets audio, not a crash.
    outputStage.prepare (sampleRate, 2);

    for (int i = 0; i < kbass::numParameters; ++i)
        params[i] = apvts.getRawParameterValue (kbass::parameterIds[i]);
}

KelvoBassProcessor::~KelvoBassProcessor() = default;

void KelvoBassProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    sampleRate = rate;
    const int n = juce::jmax (1, getTotalNumOutputChannels());
    maxChunk = juce::jmax (1, samplesPerBlock);

    kbass::createOversamplers (ampOversamplers, satOversamplers, n, maxChunk);
    cutStage.prepare (rate);
    toneStage.prepare (rate);
    outputStage.prepare (rate, n);

    oversamplingIndex = -1;
    updateOversampling ((int) params[oversamplingParam]->load());
}

void KelvoBassProcessor::updateOversampling (int index)
{
    const int i = kbass::OversamplerBank::clampIndex (index);
    if (i == oversamplingIndex)
        return;

    oversamplingIndex = i;
    // Before the first preparation the slots are empty and the stages run at the host rate.
    const double oversampledRate = sampleRate * (ampOversamplers.at (i) != nullptr ? (double) (1 << i) : 1.0);
    ampStage.prepare (oversampledRate);
    saturateStage.prepare (oversampledRate);

    const int latency = outputStage.limiter.lookahead
                        + ampOversamplers.resetAndGetLatency (i)
                        + satOversamplers.resetAndGetLatency (i);
    setLatencySamples (latency);
}

kbass::Settings KelvoBassProcessor::readSettings() const noexcept
{
    kbass::Settings s;
    s.ampType = (int) params[ampTypeParam]->load();
    s.input = params[inputParam]->load();
    s.ampMix = params[ampMixParam]->load();
    s.hiCut = params[hiCutParam]->load();
    s.loCut = params[loCutParam]->load();
    s.low = params[lowParam]->load();
    s.lowFreq = params[lowFreqParam]->load();
    s.lowComp = params[lowCompParam]->load();
    s.lowMid = params[lowMidParam]->load();
    s.lowMidFreq = params[lowMidFreqParam]->load();
    s.lowMidComp = params[lowMidCompParam]->load();
    s.mid = params[midParam]->load();
    s.midTone = params[midToneParam]->load();
    s.bright = params[brightParam]->load() > 0.5f;
    s.compress = params[compressParam]->load();
    s.enhance = params[enhanceParam]->load();
    s.saturate = params[saturateParam]->load();
    s.satMode = (int) params[satModeParam]->load();
    s.output = params[outputParam]->load();
    s.limit = params[limitParam]->load();
    return s;
}

void KelvoBassProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    restoreGuard.beforeBlock();

    kbass::beginStripBlock (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), inputPeak);
    const auto settings = readSettings();
    updateOversampling ((int) params[oversamplingParam]->load());
    kbass::forEachChunk (buffer, maxChunk, [&] (juce::dsp::AudioBlock<float> chunk) { processChunk (chunk, settings); });
}

void KelvoBassProcessor::processChunk (juce::dsp::AudioBlock<float> block, const kbass::Settings& s) noexcept
{
    auto shaped = kbass::oversampledChannels (block, getTotalNumOutputChannels());

    cutStage.process (block, s.loCut, s.hiCut);
    ampOversamplers.process (shaped, oversamplingIndex, [&] (juce::dsp::AudioBlock<float>& b) { ampStage.process (b, s); });
    const auto reductions = toneStage.process (block, s);
    satOversamplers.process (shaped, oversamplingIndex,
                             [&] (juce::dsp::AudioBlock<float>& b) { saturateStage.process (b, s.saturate, s.satMode); });
    const auto out = outputStage.process (block, s.output, s.limit);

    kbass::raiseMeter (lowCompReduction, reductions.lowDb);
    kbass::raiseMeter (lowMidCompReduction, reductions.lowMidDb);
    kbass::raiseMeter (compReduction, reductions.busDb);
    kbass::raiseMeter (limiterReduction, out.reductionDb);
    kbass::raiseMeter (outputPeakLeft, out.peakLeft);
    kbass::raiseMeter (outputPeakRight, out.peakRight);
}

juce::String KelvoBassProcessor::presetName (int index) const
{
    return kbass::programName (kbass::presets(), index);
}

void KelvoBassProcessor::applyPreset (int index)
{
    float values[kbass::numPresetParameters];
    kbass::presetValues (kbass::presets()[(size_t) index], values);
    kbass::setParameterValues (apvts, kbass::presetParameterIds, values, kbass::numPresetParameters);
}

juce::AudioProcessorEditor* KelvoBassProcessor::createEditor()
{
    return new KelvoBassEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvoBassProcessor();
}
