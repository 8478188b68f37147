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
}
