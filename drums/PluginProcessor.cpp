#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "Parameters.h"
#include "Presets.h"
#include "dsp/Meters.h"
#include "dsp/State.h"

namespace
{
enum ParamIndex
{
    drumParam, lowCutParam, highCutParam, midParam, midFreqParam, tightParam, tightFreqParam, smoothParam,
    smoothFreqParam, compParam, slamParam, driveParam, clipParam, outputParam, oversamplingParam, phaseParam
};
}

KelvoDrumsProcessor::KelvoDrumsProcessor()
    : TreeStripProcessor ("KelvoDrums", kelvo::createLayout())
{
    for (int i = 0; i < kelvo::numParameters; ++i)
        params[i] = apvts.getRawParameterValue (kelvo::parameterIds[i]);

    loadDrumPreset (0);
}

KelvoDrumsProcessor::~KelvoDrumsProcessor() = default;

void KelvoDrumsProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    sampleRate = rate;
    const int n = juce::jmax (1, getTotalNumOutputChannels());
    maxChunk = juce::jmax (1, samplesPerBlock);

    toneStage.prepare (rate, n);
    satOversamplers.createAll (n, maxChunk);
    outputStage.prepare (rate, params[outputParam]->load());

    oversamplingIndex = -1;
    updateOversampling ((int) params[oversamplingParam]->load());
}

void KelvoDrumsProcessor::updateOversampling (int index)
{
    const int i = kbass::OversamplerBank::clampIndex (index);
    if (i == oversamplingIndex)
        return;

    oversamplingIndex = i;
    // Before the first preparation the slots are empty and the stage runs at the host rate.
    saturationStage.rerate (sampleRate * (satOversamplers.at (i) != nullptr ? (double) (1 << i) : 1.0));
    setLatencySamples (satOversamplers.resetAndGetLatency (i));
}

kelvo::Settings KelvoDrumsProcessor::readSettings() const noexcept
{
    kelvo::Settings s;
    s.drum = params[drumParam]->load();
    s.lowCut = params[lowCutParam]->load();
    s.highCut = params[highCutParam]->load();
    s.mid = params[midParam]->load();
    s.midFreq = params[midFreqParam]->load();
    s.tight = params[tightParam]->load();
    s.tightFreq = params[tightFreqParam]->load();
    s.smooth = params[smoothParam]->load();
    s.smoothFreq = params[smoothFreqParam]->load();
    s.comp = params[compParam]->load();
    s.slam = params[slamParam]->load();
    s.drive = params[driveParam]->load();
    s.clip = params[clipParam]->load();
    s.output = params[outputParam]->load();
    s.oversampling = params[oversamplingParam]->load();
    s.phase = params[phaseParam]->load();
    return s;
}

void KelvoDrumsProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    kbass::beginStripBlock (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), inputPeak);

    const auto settings = readSettings();
    updateOversampling ((int) settings.oversampling);

    kbass::forEachChunk (buffer, maxChunk, [&] (juce::dsp::AudioBlock<float> block) { processChunk (block, settings); });
}

void KelvoDrumsProcessor::processChunk (juce::dsp::AudioBlock<float> block, const kelvo::Settings& s) noexcept
{
    auto shaped = kbass::oversampledChannels (block, getTotalNumOutputChannels());

    const float compDb = toneStage.process (block, s);
    float clipDb = 0.0f;
    satOversamplers.process (shaped, oversamplingIndex,
                             [&] (juce::dsp::AudioBlock<float>& b) { clipDb = saturationStage.process (b, s.drive, s.clip); });
    kelvo::OutputStage::hardClip (block, s.clip);
    const auto peaks = outputStage.applyGain (block, s.output);

    kbass::raiseMeter (compReduction, compDb);
    kbass::raiseMeter (clipReduction, clipDb);
    kbass::raiseMeter (outputPeakLeft, peaks.left);
    kbass::raiseMeter (outputPeakRight, peaks.right);
}

void KelvoDrumsProcessor::loadDrumPreset (int index)
{
    float values[kelvo::numPresetParameters];
    kelvo::presetValues (index, values);
    kbass::setParameterValues (apvts, kelvo::presetParameterIds, values, kelvo::numPresetParameters);
}

void KelvoDrumsProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    kbass::writeState (apvts, std::nullopt, destination);
}

void KelvoDrumsProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    kbass::readState (apvts, data, sizeInBytes, nullptr);
}

juce::AudioProcessorEditor* KelvoDrumsProcessor::createEditor()
{
    return new KelvoDrumsEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelvoDrumsProcessor();
}
