#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

namespace khost
{
// The XML of a saved-state blob in the framework's form ("VC2!", length, XML text, zero byte), or XML
// text found anywhere in the blob; null when there is none.
std::unique_ptr<juce::XmlElement> xmlInBlob (const juce::MemoryBlock& blob);

// A host's state container and the plug-in's own blob inside it, for the containers the framework's
// hosts write: VST3 (XML with the component state base64-encoded in <IComponent>) and LV2 (a Turtle
// preset whose state property holds the blob base64-encoded).
std::optional<juce::MemoryBlock> innerBlob (const juce::String& format, const juce::MemoryBlock& container);
// The container with its inner blob replaced; unchanged when the container has no known inner blob.
juce::MemoryBlock withInnerBlob (const juce::String& format, const juce::MemoryBlock& container, const juce::MemoryBlock& inner);

// The framework's VST3 wrapper stores the plug-in's blob followed by a trailer of its own: a zero word, its
// private data, the private data's size (64-bit little-endian) and the marker "JUCEPrivateData".
constexpr const char* vst3TrailerMarker = "JUCEPrivateData";
constexpr size_t vst3TrailerOverhead = 8 + 8 + 15;  // the zero word, the size and the marker

// How many leading bytes of a VST3 component state are the plug-in's own: all but a trailer that lies wholly
// inside the state. A state without the marker, or whose stated size does not fit, is the plug-in's throughout.
size_t vst3PluginBlobSize (const juce::MemoryBlock& componentState);
// The private data of the trailer that fits, or nothing.
std::optional<juce::MemoryBlock> vst3PrivateData (const juce::MemoryBlock& componentState);
// `pluginBlob` followed by a trailer holding `privateData` whose size field says `statedSize`.
juce::MemoryBlock withVst3Trailer (const juce::MemoryBlock& pluginBlob, const juce::MemoryBlock& privateData, juce::uint64 statedSize);
}
