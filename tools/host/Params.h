#pragma once
#include "Bundle.h"
#include <vector>

namespace khost
{
// One hosted parameter as the user addresses it. `id` is the plug-in's own string ID where the format lets
// a host recover it (LV2: the parameter URI after the plug-in URI; VST3: the string whose hash is the VST3
// parameter number, found among the IDs in the plug-in's saved state), else the format's own ID.
// Values cross the format normalised to 0..1; `items` holds the texts of a choice or switch in index order.
struct ParamView
{
    juce::AudioProcessorParameter* param = nullptr;
    juce::String id;
    juce::String hostedId;
    juce::StringArray items;
    bool addedByFormat = false;  // bypass or program-change parameters that a VST3 wrapper adds

    bool isChoice() const noexcept { return ! items.isEmpty(); }
    int indexOf (float normalised) const noexcept;
    juce::String text (float normalised) const;
    juce::String label() const { return param->getLabel(); }

    // VALUE in the parameter's own units: a choice's item text (any case) or its index, a switch's
    // on/off/true/false/1/0, or a number that the plug-in converts itself. Throws HostError.
    float normalisedFor (const juce::String& value) const;
};

class ParamSet
{
public:
    ParamSet (const Bundle& bundle, juce::AudioPluginInstance& instance);

    // The plug-in's own parameters in host order (format-added ones left out).
    std::vector<const ParamView*> own() const;
    const std::vector<ParamView>& all() const noexcept { return views; }
    // Throws HostError naming the unknown ID.
    const ParamView& find (const juce::String& id) const;
    const ParamView* tryFind (const juce::String& id) const;

    // Applies "ID=VALUE" assignments, each inside its own change gesture. Throws HostError before changing
    // anything when one of them is bad.
    void apply (const juce::StringArray& assignments) const;
    // Normalised values of the plug-in's own parameters, in `own()` order.
    std::vector<float> values() const;
    const Bundle& bundle() const noexcept { return owner; }

private:
    const Bundle& owner;
    std::vector<ParamView> views;
};

void setParameter (const ParamView& view, float normalised);
}

namespace khost
{
class Args;

// Host programs in the plug-in's own order. VST3 keeps that order; an LV2 host lists presets in no fixed
// order, so they are put back in the natural order of their URIs and matched to the format's list by name.
class Programs
{
public:
    Programs (const Bundle& bundle, juce::AudioPluginInstance& instance);
    int size() const noexcept { return (int) formatIndex.size(); }
    juce::String name (int index) const { return names[index]; }
    // Selects program `index` (0 first); throws HostError when out of range.
    void select (int index) const;
    // The index of a program given by its number (0 first) or its name (any case); throws HostError.
    int find (const juce::String& nameOrIndex) const;

private:
    juce::AudioPluginInstance& instance;
    std::vector<int> formatIndex;
    juce::StringArray names;
};

// Whether two lists of parameter values (as ParamSet::values gives them) hold the same values, to within the
// rounding of a host's normalised float.
bool sameValues (const std::vector<float>& a, const std::vector<float>& b);

// Selects host program --program N or NAME (checked against the plug-in's program count) and lets it reach the
// plug-in, then applies every --param ID=VALUE. The instance must be prepared. Throws HostError.
void applySettings (juce::AudioPluginInstance& instance, const ParamSet& params, const Args& args, int channels, int block);
}
