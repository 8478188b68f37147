#pragma once
#include "State.h"
#include "Strip.h"
#include <juce_audio_processors/juce_audio_processors.h>

// The bases of the KELVO processors. StripProcessor: one stereo input bus "Input" and one stereo output bus
// "Output" (mono to mono and stereo to stereo accepted), and the answers every one of them gives alike: no tail,
// no MIDI, an editor, nothing to release. PresetStripProcessor adds the parameter tree and a table of factory
// programs offered to the host, with the saved state that carries the program index.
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

// A strip whose factory programs are the host's programs. A program load sets the program's values as edits
// and remembers its index, which the saved state carries; a restore brings both back. The owner's processBlock
// calls restoreGuard.beforeBlock() first, so a host's program change just before a restore cannot undo it.
class PresetStripProcessor : public StripProcessor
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

    juce::AudioProcessorValueTreeState apvts;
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
