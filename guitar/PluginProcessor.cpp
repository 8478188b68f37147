#include "PluginProcessor.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "dsp/Meters.h"
#include "dsp/State.h"

namespace
{
enum ParamIndex
{
    inputParam, hiCutParam, loCutParam, lowParam, lowFreqParam, lowShelfParam, midParam, midToneParam, highParam,
    highPresParam, deHarshParam, chugParam, compressParam, saturateParam, satModeParam, outputParam, limitParam,
    oversamplingParam
};
}

KelvoGuitarsProcessor::KelvoGuitarsProcessor()
    : PresetStripProcessor ("KelvoGuitars", kgtr::createLayout(), (int) kgtr::presets().size())
{
    // Usable rings from the start, so a host that renders before preparing gets audio, not a crash.
    outputStage.prepare (sampleRate, 2);

    static_assert (kgtr::numParameters == (int) std::size (decltype (params) {}));
    for (int i = 0; i < kgtr::numParameters; ++i)
        params[i] = apvts.getRawParameterValue (kgtr::parameterIds[i]);
}

KelvoGuitarsProcessor::~KelvoGuitarsProcessor() = default;

void KelvoGuitarsProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    sampleRate = rate;
    const int n = juce::jmax (1, getTotalNumOutputChannels());
    maxChunk = juce::jmax (1, samplesPerBlock);

    kbass::createOversamplers (satOversamplers, n, maxChunk);
    cutStage.prepare (rate);
    toneStage.prepare (rate);
    outputStage.prepare (rate, n);

    oversamplingIndex = -1;
    updateOversampling ((int) params[oversamplingParam]->load());
}

void KelvoGuitarsProcessor::updateOversampling (int index)
{
    const int i = kbass::OversamplerBank::clampIndex (index);
    if (i == oversamplingIndex)
        return;

    oversamplingIndex = i;
    // Before the first preparation the slots are empty and the stage runs at the host rate.
    saturateStage.prepare (sampleRate * (satOversamplers.at (i) != nullptr ? (double) (1 << i) : 1.0));
    setLatencySamples (outputStage.limiter.lookahead + satOversamplers.resetAndGetLatency (i));
}

void KelvoGuitarsProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    restoreGuard.beforeBlock();

    kbass::beginStripBlock (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), inputPeak);

    kgtr::ToneStage::Settings tone;
    tone.input = params[inputParam]->load();
    hiCut = params[hiCutParam]->load();
    loCut = params[loCutParam]->load();
    tone.low = params[lowParam]->load();
    tone.lowFreq = params[lowFreqParam]->load();
    tone.lowShelf = params[lowShelfParam]->load() > 0.5f;
    tone.mid = params[midParam]->load();
    tone.midTone = params[midToneParam]->load();
    tone.high = params[highParam]->load();
    tone.highPres = params[highPresParam]->load() > 0.5f;
    tone.deHarsh = params[deHarshParam]->load();
    tone.chug = params[chugParam]->load();
    tone.compress = params[compressParam]->load();
    saturate = params[saturateParam]->load();
    satMode = (int) params[satModeParam]->load();
    output = params[outputParam]->load();
    limit = params[limitParam]->load();

    updateOversampling ((int) params[oversamplingParam]->load());

    kbass::forEachChunk (buffer, maxChunk, [&] (juce::dsp::AudioBlock<float> chunk) { processChunk (chunk, tone); });
}

void KelvoGuitarsProcessor::processChunk (juce::dsp::AudioBlock<float> block, const kgtr::ToneStage::Settings& tone) noexcept
{
    auto shaped = kbass::oversampledChannels (block, getTotalNumOutputChannels());

    cutStage.process (block, loCut, hiCut);
    const auto reductions = toneStage.process (block, tone);
    satOversamplers.process (shaped, oversamplingIndex,
                             [&] (juce::dsp::AudioBlock<float>& b) { saturateStage.process (b, saturate, satMode); });
    const auto out = outputStage.process (block, output, limit);

    kbass::raiseMeter (chugReduction, reductions.chugDb);
    kbass::raiseMeter (deHarshReduction, reductions.deHarshDb);
    kbass::raiseMeter (compReduction, reductions.busDb);
    kbass::raiseMeter (limiterReduction, out.reductionDb);
    kbass::raiseMeter (outputPeakLeft, out.peakLeft);
    kbass::raiseMeter (outputPeakRight, out.peakRight);
}

juce::String KelvoGuitarsProcessor::presetName (int index) const
{
    return kbass::programName (kgtr::presets(), index);
}

void KelvoGuitarsProcessor::applyPreset (int index)
{
    float values[kgtr::numPresetParameters];
    kgtr::presetValues (kgtr::presets()[(size_t) index], values);
    kbass::setParameterValues (apvts, kgtr::presetParameterIds, values, kgtr::numPresetParameters);
}

juce::AudioProcessorEditor* KelvoGuitarsProcessor::createEditor()
{
    return new KelvoGuitarsEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvoGuitarsProcessor();
}
