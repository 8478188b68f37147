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

namespace
{
// The private data's size as stated, when the state ends with the marker and has room for the size before it.
std::optional<juce::uint64> vst3StatedSize (const juce::MemoryBlock& state)
{
    const auto marker = std::strlen (vst3TrailerMarker);
    const auto* bytes = static_cast<const char*> (state.getData());
    if (state.getSize() < marker + 8 || std::memcmp (bytes + state.getSize() - marker, vst3TrailerMarker, marker) != 0)
        return std::nullopt;
    return (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + state.getSize() - marker - 8);
}
}

size_t vst3PluginBlobSize (const juce::MemoryBlock& componentState)
{
    const auto size = componentState.getSize();
    if (const auto stated = vst3StatedSize (componentState); stated && size >= vst3TrailerOverhead && *stated <= size - vst3TrailerOverhead)
        return size - vst3TrailerOverhead - (size_t) *stated;
    return size;
}

std::optional<juce::MemoryBlock> vst3PrivateData (const juce::MemoryBlock& componentState)
{
    const auto pluginBlob = vst3PluginBlobSize (componentState);
    if (pluginBlob == componentState.getSize())
        return std::nullopt;
    return juce::MemoryBlock (static_cast<const char*> (componentState.getData()) + pluginBlob + 8,
                              componentState.getSize() - pluginBlob - vst3TrailerOverhead);
}

juce::MemoryBlock withVst3Trailer (const juce::MemoryBlock& pluginBlob, const juce::MemoryBlock& privateData, juce::uint64 statedSize)
{
    juce::MemoryOutputStream out;
    out.write (pluginBlob.getData(), pluginBlob.getSize());
    out.writeInt64 (0);
    out.write (privateData.getData(), privateData.getSize());
    out.writeInt64 ((juce::int64) statedSize);
    out.write (vst3TrailerMarker, std::strlen (vst3TrailerMarker));
    return out.getMemoryBlock();
}
}
