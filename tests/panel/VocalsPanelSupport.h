#pragma once
#include "PanelHelpers.h"
#include "vocals/PluginEditor.h"
#include "vocals/PluginProcessor.h"
#include <vector>

namespace panel_test
{
using VocalsPanelTest = EditorTest<KelvoVocalsProcessor, KelvoVocalsEditor>;

// Every widget of the vocals panel in declaration order, named as in the panel.
std::vector<std::pair<juce::String, juce::Component*>> widgetsInOrder (kvox::MainPanel& panel);

// Runs the real processor on the vocal demo phrase (stereo, 48 kHz) in 512-sample blocks, up to seconds.
void playVocalPhrase (KelvoVocalsProcessor& processor, double seconds);
} // namespace panel_test
