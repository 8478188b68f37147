#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class KelvoBassProcessor;

// Stands in for the bass panel until it lands: the framework's generic editor.
class KelvoBassEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit KelvoBassEditor (KelvoBassProcessor& p);
};
