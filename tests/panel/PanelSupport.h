#pragma once
#include "PanelChecks.h"
#include "bass/PluginEditor.h"
#include "bass/PluginProcessor.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>
#include <vector>

namespace panel_test
{
// The real processor with its editor open, on a message thread that is the test thread.
class PanelTest : public ::testing::Test
{
protected:
    PanelTest();
    ~PanelTest() override;

    kbass::MainPanel& panel() { return editor->panel; }
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.apvts.getParameter (id); }
    void setReal (const juce::String& id, float value) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (value)); }
    float real (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void closeEditor() { editor.reset(); }

    juce::ScopedJuceInitialiser_GUI gui;
    KelvoBassProcessor processor;
    std::unique_ptr<KelvoBassEditor> editor;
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

// Runs the real processor on a loud low sine (stereo, 48 kHz) for a number of 512-sample blocks.
void playLoudBass (KelvoBassProcessor& processor, int blocks);

// Every widget of the panel in declaration order, named as in the panel.
std::vector<std::pair<juce::String, juce::Component*>> widgetsInOrder (kbass::MainPanel& panel);

// The 16 plain knobs with their parameter IDs, in declaration order.
std::vector<std::pair<dv3d::Knob3D*, juce::String>> plainKnobs (kbass::MainPanel& panel);

// Folder for pictures written by the tests (created on first use).
juce::File snapshotDir();
// Writes image as a PNG of that name into snapshotDir(), replacing an older one.
bool writePng (const juce::Image& image, const juce::String& name);
} // namespace panel_test
