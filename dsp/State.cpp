#include "State.h"

namespace kbass
{
void writeState (juce::AudioProcessorValueTreeState& apvts, std::optional<int> preset, juce::MemoryBlock& destination)
{
    auto state = apvts.copyState();
    if (preset)
        state.setProperty ("preset", *preset, nullptr);
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool readState (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes, int* preset)
{
    if (data == nullptr)
        return false;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (child.hasProperty ("value") && ! std::isfinite ((double) child.getProperty ("value")))
            child.removeProperty ("value", nullptr);
    }

    if (preset != nullptr)
        *preset = tree.getProperty ("preset", 0);

    apvts.replaceState (tree);
    return true;
}

void setParameterValues (juce::AudioProcessorValueTreeState& apvts, const char* const* ids, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (auto* p = apvts.getParameter (ids[i]))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->convertTo0to1 (values[i]));
            p->endChangeGesture();
        }
    }
}
}
