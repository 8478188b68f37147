#include "PluginEditor.h"
#include "PluginProcessor.h"

KelvoBassEditor::KelvoBassEditor (KelvoBassProcessor& p) : juce::GenericAudioProcessorEditor (p) {}
