#pragma once
#include "PanelHelpers.h"
#include "drums/PluginEditor.h"
#include "drums/PluginProcessor.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace panel_test
{
// The drums processor with its editor open.
using DrumsPanelTest = EditorTest<KelvoDrumsProcessor, KelvoDrumsEditor>;

// Runs the processor on the drum demo groove (stereo, 48 kHz) for a number of 512-sample blocks.
void playDrumGroove (KelvoDrumsProcessor& processor, int blocks);

// Every widget of the panel in the order it is added as a child, named as in the panel (tabs by layout id).
std::vector<std::pair<juce::String, juce::Component*>> drumsWidgetsInOrder (kelvo::MainPanel& panel);

// The eleven plain knobs with their parameter IDs and layout ids, in declaration order.
struct PlainKnob
{
    dv3d::Knob3D* knob;
    juce::String parameterID, layoutID;
};
std::vector<PlainKnob> drumsPlainKnobs (kelvo::MainPanel& panel);
} // namespace panel_test
