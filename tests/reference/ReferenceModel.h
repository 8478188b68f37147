#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <string>
#include <vector>

// Reference models: each KELVO chain written a second time, straight from its description, by someone who had not
// read the plug-in's code. A model uses only the framework (oversamplers, smoothers) and the standard library,
// never a header of the plug-ins, so a wrong constant in either shows as a difference between the two.
namespace kelvoref
{
// Parameter ID -> plain value as a host shows it (dB, Hz, 0..1 amounts); choices as their index, switches 0 or 1.
using Params = std::map<std::string, float>;

struct Program
{
    std::string name;
    Params values;
};

class Model
{
public:
    virtual ~Model() = default;

    // Like prepareToPlay: everything rate-dependent is (re)built here.
    virtual void prepare (double sampleRate, int maxBlockSize, int numChannels) = 0;

    // Takes effect from the next process call, as parameter values read at the start of a block.
    virtual void setParameters (const Params& values) = 0;

    // One host block, in place.
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;

    virtual int latencySamples() const = 0;
};
}
