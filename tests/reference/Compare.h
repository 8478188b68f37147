#pragma once
#include "ReferenceModel.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Runs a built processor, through the host-facing interface only, beside its reference model.
namespace kelvoref
{
// Sets each listed parameter of the processor to its plain value through the host interface.
void setPlainValues (juce::AudioProcessor& processor, const Params& values);

// Reads every parameter of the processor back as plain values, keyed by ID.
Params plainValues (juce::AudioProcessor& processor);

// A run of a processor beside its model: the RMS of their difference and the RMS of the model's own output, over
// every channel and sample, in dBFS (-400 for an exact zero).
struct Difference
{
    double differenceDb, modelLevelDb;

    // The difference relative to the signal it was measured on.
    double relativeDb() const { return differenceDb - modelLevelDb; }
};

// Renders input through both in blocks of blockSize (both prepared here at rate; the processor keeps the values
// it was given, the model gets modelValues, typed from the description) and returns the RMS of their difference
// over every channel and sample in dBFS (-400 when they agree to the bit).
double differenceRmsDb (juce::AudioProcessor& processor, Model& model, const Params& modelValues,
                        const juce::AudioBuffer<float>& input, double rate, int blockSize);

// The same, calling beforeBlock with each block's first sample index before either side renders that block, so a
// test can change both sides in mid-stream (automation, program changes, an oversampling switch).
double differenceRmsDb (juce::AudioProcessor& processor, Model& model, const Params& modelValues,
                        const juce::AudioBuffer<float>& input, double rate, int blockSize,
                        const std::function<void (int)>& beforeBlock);

// Both measures of the run that differenceRmsDb makes.
Difference compare (juce::AudioProcessor& processor, Model& model, const Params& modelValues,
                    const juce::AudioBuffer<float>& input, double rate, int blockSize,
                    const std::function<void (int)>& beforeBlock = {});
}
