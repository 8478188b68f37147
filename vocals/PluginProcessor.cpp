#include "PluginProcessor.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "dsp/State.h"

KelvoVocalsProcessor::KelvoVocalsProcessor()
    : PresetStripProcessor ("KelvoVocals", kvox::createLayout(), (int) kvox::presets().size())
{
    // Usable rings from the start, so a host that renders before preparing gets audio, not a crash; and the
    // de-esser's split designed, since a pass-through split would duck the whole signal instead of its highs.
    outputStage.prepare (sampleRate, 2);
    toneStage.prepare (sampleRate);

    for (auto [pointer, id] : { std::pair { &inputParam, "input" }, { &hiCutParam, "hiCut" }, { &loCutParam, "loCut" },
                                { &lowParam, "low" }, { &lowFreqParam, "lowFreq" }, { &lowShelfParam, "lowShelf" },
                                { &midParam, "mid" }, { &midToneParam, "midTone" }, { &highParam, "high" },
                                { &highModeParam, "highMode" }, { &deEssParam, "deEss" }, { &controlParam, "control" },
                                { &pushParam, "push" }, { &pushModeParam, "pushMode" }, { &saturateParam, "saturate" },
                                { &satModeParam, "satMode" }, { &outputParam, "output" }, { &limitParam, "limit" },
                                { &oversamplingParam, "oversampling" } })
        *pointer = apvts.getRawParameterValue (id);
}

KelvoVocalsProcessor::~KelvoVocalsProcessor() = default;

void KelvoVocalsProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    sampleRate = rate;
    const int n = juce::jmax (1, getTotalNumOutputChannels());
    maxChunk = juce::jmax (1, samplesPerBlock);

    for (int i = 1; i <= 3; ++i)
        satOversamplers.create (i, n, maxChunk);
    cutStage.prepare (rate);
    toneStage.prepare (rate);
    outputStage.prepare (rate, n);

    oversamplingIndex = -1;
    updateOversampling ((int) oversamplingParam->load());
}

void KelvoVocalsProcessor::updateOversampling (int index)
{
    const int i = kbass::OversamplerBank::clampIndex (index);
    if (i == oversamplingIndex)
        return;

    oversamplingIndex = i;
    // Before the first preparation the slots are empty and the stage runs at the host rate.
    saturateStage.prepare (sampleRate * (satOversamplers.at (i) != nullptr ? (double) (1 << i) : 1.0));
    setLatencySamples (outputStage.limiter.lookahead + satOversamplers.resetAndGetLatency (i));
}

KelvoVocalsProcessor::Controls KelvoVocalsProcessor::readControls() const noexcept
{
    Controls c;
    c.tone.input = inputParam->load();
    c.hiCut = hiCutParam->load();
    c.loCut = loCutParam->load();
    c.tone.low = lowParam->load();
    c.tone.lowFreq = lowFreqParam->load();
    c.tone.lowShelf = lowShelfParam->load() > 0.5f;
    c.tone.mid = midParam->load();
    c.tone.midTone = midToneParam->load();
    c.tone.high = highParam->load();
    c.tone.highMode = (int) highModeParam->load();
    c.tone.deEss = deEssParam->load();
    c.tone.control = controlParam->load();
    c.tone.push = pushParam->load();
    c.tone.pushMode = (int) pushModeParam->load();
    c.saturate = saturateParam->load();
    c.satMode = (int) satModeParam->load();
    c.output = outputParam->load();
    c.limit = limitParam->load();
    c.oversampling = (int) oversamplingParam->load();
    return c;
}

void KelvoVocalsProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    restoreGuard.beforeBlock();

    kbass::beginStripBlock (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), inputPeak);
    const auto controls = readControls();
    updateOversampling (controls.oversampling);
    kbass::forEachChunk (buffer, maxChunk, [&] (juce::dsp::AudioBlock<float> chunk) { processChunk (chunk, controls); });
}

void KelvoVocalsProcessor::processChunk (juce::dsp::AudioBlock<float> block, const Controls& c) noexcept
{
    auto shaped = kbass::oversampledChannels (block, getTotalNumOutputChannels());

    cutStage.process (block, c.loCut, c.hiCut);
    const auto reductions = toneStage.process (block, c.tone);
    satOversamplers.process (shaped, oversamplingIndex,
                             [&] (juce::dsp::AudioBlock<float>& b) { saturateStage.process (b, c.saturate, c.satMode); });
    const auto out = outputStage.process (block, c.output, c.limit);

    kbass::raiseMeter (deEssReduction, reductions.deEssDb);
    kbass::raiseMeter (controlReduction, reductions.controlDb);
    kbass::raiseMeter (compReduction, reductions.pushDb);
    kbass::raiseMeter (limiterReduction, out.reductionDb);
    kbass::raiseMeter (outputPeakLeft, out.peakLeft);
    kbass::raiseMeter (outputPeakRight, out.peakRight);
}

juce::String KelvoVocalsProcessor::presetName (int index) const
{
    return kbass::programName (kvox::presets(), index);
}

void KelvoVocalsProcessor::applyPreset (int index)
{
    float values[kvox::numPresetParameters];
    kvox::presetValues (kvox::presets()[(size_t) index], values);
    kbass::setParameterValues (apvts, kvox::presetParameterIds, values, kvox::numPresetParameters);
}

juce::AudioProcessorEditor* KelvoVocalsProcessor::createEditor()
{
    return new KelvoVocalsEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvoVocalsProcessor();
}
