#include "StripProcessor.h"

namespace kbass
{
TreeStripProcessor::TreeStripProcessor (const juce::Identifier& rootTag, juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : treeHold (MessageThreadHold::HoldingNow {}), apvts (*this, nullptr, rootTag, std::move (layout))
{
    treeHold.release();
}

// The tree is deleted after this body and the hold after the tree: the message thread waits from here until the
// tree is gone.
TreeStripProcessor::~TreeStripProcessor()
{
    treeHold.hold();
}

PresetStripProcessor::PresetStripProcessor (const juce::Identifier& rootTag,
                                            juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                            int numberOfPresets)
    : TreeStripProcessor (rootTag, std::move (layout)), numPresets (numberOfPresets)
{
}

const juce::String PresetStripProcessor::getProgramName (int index)
{
    return index >= 0 && index < numPresets ? presetName (index) : juce::String();
}

void PresetStripProcessor::loadPreset (int index)
{
    currentPreset = clampPresetIndex (index, numPresets);
    applyPreset (currentPreset);
    restoreGuard.programLoaded();
}

void PresetStripProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    writeState (apvts, currentPreset, destination);
}

void PresetStripProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (readState (apvts, data, sizeInBytes, &currentPreset))
        restoreGuard.stateRestored();
}
}
