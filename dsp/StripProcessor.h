#pragma once
#include "MessageThreadHold.h"
#include "State.h"
#include "Strip.h"
#include <juce_audio_processors/juce_audio_processors.h>

// The bases of the KELVO processors. StripProcessor: one stereo input bus "Input" and one stereo output bus
// "Output" (mono to mono and stereo to stereo accepted), and the answers every one of them gives alike: no tail,
// no MIDI, an editor, nothing to release. TreeStripProcessor adds the parameter tree, made and deleted safely on
// any thread. PresetStripProcessor adds a table of factory programs offered to the host, with the saved state
// that carries the program index.
namespace kbass
{
class StripProcessor : public juce::AudioProcessor
{
public:
    StripProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override { return isMonoOrStereoInOut (layouts); }
};

// A strip with its parameter tree. The tree's write-back timer and its value tree's listeners run on the message
// thread, which a host may let run while it makes or deletes the processor on a thread of its own (LV2 hosts
// always do): the message thread is kept waiting while the tree is built and while it is torn down.
class TreeStripProcessor : public StripProcessor
{
public:
    ~TreeStripProcessor() override;

private:
    // Before apvts: it is made first and deleted last, around the tree.
    MessageThreadHold treeHold;

public:
    juce::AudioProcessorValueTreeState apvts;

protected:
    TreeStripProcessor (const juce::Identifier& rootTag, juce::AudioProcessorValueTreeState::ParameterLayout layout);
};

// A strip whose factory programs are the host's programs. A program load sets the program's values as edits
// and remembers its index, which the saved state carries; a restore brings both back. The owner's processBlock
// calls restoreGuard.beforeBlock() first, so a host's program change just before a restore cannot undo it.
class PresetStripProcessor : public TreeStripProcessor
{
public:
    int getNumPrograms() override { return numPresets; }
    int getCurrentProgram() override { return currentPreset; }
    void setCurrentProgram (int index) override { loadPreset (index); }
    const juce::String getProgramName (int index) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Loads factory program `index`, clamped to the table.
    void loadPreset (int index);

    int currentPreset = 0;

protected:
    PresetStripProcessor (const juce::Identifier& rootTag, juce::AudioProcessorValueTreeState::ParameterLayout layout,
                          int numberOfPresets);

    // Program `index` (within the table): its name, and setting its values (kbass::setParameterValues).
    virtual juce::String presetName (int index) const = 0;
    virtual void applyPreset (int index) = 0;

    // After apvts: it needs the parameters.
    ProgramRestoreGuard restoreGuard { *this };

private:
    const int numPresets;
};
}
