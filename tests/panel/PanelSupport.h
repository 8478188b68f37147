#pragma once
#include "PanelHelpers.h"
#include "bass/PluginEditor.h"
#include "bass/PluginProcessor.h"
#include <vector>

namespace panel_test
{
// The bass processor with its editor open.
using PanelTest = EditorFixture<KelvoBassProcessor, KelvoBassEditor>;

// Runs the real processor on a loud low sine (stereo, 48 kHz) for a number of 512-sample blocks.
void playLoudBass (KelvoBassProcessor& processor, int blocks);

// Every widget of the panel in declaration order, named as in the panel.
std::vector<std::pair<juce::String, juce::Component*>> widgetsInOrder (kbass::MainPanel& panel);

// The 16 plain knobs with their parameter IDs, in declaration order.
std::vector<std::pair<dv3d::Knob3D*, juce::String>> plainKnobs (kbass::MainPanel& panel);
} // namespace panel_test
