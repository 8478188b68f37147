#pragma once
#include "PanelHelpers.h"
#include "guitar/PluginEditor.h"
#include "guitar/PluginProcessor.h"
#include <functional>
#include <vector>

namespace panel_test
{
// The guitar processor with its editor open.
using GuitarPanelTest = EditorTest<KelvoGuitarsProcessor, KelvoGuitarsEditor>;

// Runs the real processor on kelvo-host's guitar demo riff (stereo, 48 kHz, 512-sample blocks) for a number
// of blocks from its start, calling tick after every third block (32 ms, about the panel's refresh period).
void playGuitarDemo (KelvoGuitarsProcessor& processor, int blocks, const std::function<void()>& tick = {});

// Every widget of the panel in declaration order, named as in the panel.
std::vector<std::pair<juce::String, juce::Component*>> guitarWidgetsInOrder (kgtr::MainPanel& panel);
} // namespace panel_test
