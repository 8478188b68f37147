#include "PluginProcessor.h"

KelvoBassProcessor::KelvoBassProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioProcessorEditor* KelvoBassProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KelvoBassProcessor(); }
