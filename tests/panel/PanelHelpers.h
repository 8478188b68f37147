#pragma once
#include "PanelChecks.h"
#include "toolkit/Toolkit.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// Helpers every plug-in's panel tests share; they know no plug-in.
namespace panel_test
{
// A plug-in's real processor with its editor open, on a message thread that is the test thread.
template <typename Processor, typename Editor>
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() { openEditor(); }
    ~EditorFixture() override { editor.reset(); }

    auto& panel() { return editor->panel; }
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.apvts.getParameter (id); }
    void setReal (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    float real (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void openEditor() { editor.reset (dynamic_cast<Editor*> (processor.createEditor())); }
    void closeEditor() { editor.reset(); }

    juce::ScopedJuceInitialiser_GUI gui;
    Processor processor;
    std::unique_ptr<Editor> editor;
};

// Counts the repaints of one component (every repaint passes its cached image). It draws nothing, so it is
// only for tests that never render the component.
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& attach (juce::Component& c);
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int count = 0;
};

// Folder for pictures written by the tests (created on first use).
juce::File snapshotDir();
// Writes image as a PNG of that name into snapshotDir(), replacing an older one.
bool writePng (const juce::Image& image, const juce::String& name);
} // namespace panel_test
