#include "State.h"
#include <utility>
#include <vector>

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

    // Read while the tree is still this function's own: once the state holds it, the message thread's write-back
    // may change it at any moment.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> targets;
    for (auto* p : apvts.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto child = tree.getChildWithProperty ("id", ranged->getParameterID());
        targets.emplace_back (ranged, child.hasProperty ("value") ? ranged->convertTo0to1 ((float) (double) child.getProperty ("value"))
                                                                  : ranged->getDefaultValue());
    }

    apvts.replaceState (tree);

    // The framework skips a parameter whose value in its own units is unchanged, which leaves an
    // in-between normalised value a host set (0.5 on a switch) in place.
    for (auto& [ranged, target] : targets)
        if (ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    return true;
}

ProgramRestoreGuard::ProgramRestoreGuard (juce::AudioProcessor& processor)
    : params (processor.getParameters()),
      sent (new std::atomic<float>[(size_t) params.size()]),
      restored (new std::atomic<float>[(size_t) params.size()])
{
}

void ProgramRestoreGuard::programLoaded()
{
    armed.store (false);
    for (int i = 0; i < params.size(); ++i)
        sent[(size_t) i].store (params[i]->getValue());
    loadedSinceRestore = true;
}

void ProgramRestoreGuard::stateRestored()
{
    if (! loadedSinceRestore)
        return;
    loadedSinceRestore = false;
    for (int i = 0; i < params.size(); ++i)
        restored[(size_t) i].store (params[i]->getValue());
    armed.store (true, std::memory_order_release);
}

void ProgramRestoreGuard::beforeBlock() noexcept
{
    if (! armed.exchange (false, std::memory_order_acquire))
        return;
    for (int i = 0; i < params.size(); ++i)
    {
        const float was = sent[(size_t) i].load(), now = restored[(size_t) i].load(), value = params[i]->getValue();
        if (was != now && (value == now || value == was))
            params[i]->setValueNotifyingHost (now);
    }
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
