#include "StateBlob.h"

namespace khost
{
std::unique_ptr<juce::XmlElement> xmlInBlob (const juce::MemoryBlock& blob)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        return xml;
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto size = blob.getSize();
    for (size_t i = 0; i + 5 <= size; ++i)
        if (std::memcmp (bytes + i, "<?xml", 5) == 0)
        {
            size_t end = i;
            while (end < size && bytes[end] != 0)
                ++end;
            return juce::parseXML (juce::String::fromUTF8 (bytes + i, (int) (end - i)));
        }
    return nullptr;
}

namespace
{
// The quoted base64 literal of the LV2 container: its start and end offsets in the text.
std::optional<std::pair<int, int>> lv2Literal (const juce::String& text)
{
    const int key = text.indexOf (":StateString>");
    if (key < 0)
        return std::nullopt;
    const int open = text.indexOfChar (key, '"');
    const int close = open >= 0 ? text.indexOfChar (open + 1, '"') : -1;
    if (open < 0 || close < 0)
        return std::nullopt;
    return std::make_pair (open + 1, close);
}
}

std::optional<juce::MemoryBlock> innerBlob (const juce::String& format, const juce::MemoryBlock& container)
{
    juce::MemoryBlock inner;
    if (format == "VST3")
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (container.getData(), (int) container.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component != nullptr && inner.fromBase64Encoding (component->getAllSubText().trim()))
            return inner;
    }
    else if (format == "LV2")
    {
        const auto text = container.toString();
        if (auto range = lv2Literal (text))
            if (inner.fromBase64Encoding (text.substring (range->first, range->second)))
                return inner;
    }
    return std::nullopt;
}

juce::MemoryBlock withInnerBlob (const juce::String& format, const juce::MemoryBlock& container, const juce::MemoryBlock& inner)
{
    if (format == "VST3")
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (container.getData(), (int) container.getSize());
        if (auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
        {
            component->deleteAllTextElements();
            component->addTextElement (inner.toBase64Encoding());
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }
    }
    else if (format == "LV2")
    {
        const auto text = container.toString();
        if (auto range = lv2Literal (text))
        {
            const auto replaced = text.substring (0, range->first) + inner.toBase64Encoding() + text.substring (range->second);
            return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
        }
    }
    return container;
}
}
