#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

// The saved-state blob (the framework's XML-in-binary wrapper: magic, length, single-line XML, NUL)
// around a parameter state, and the preset plumbing the processors share.
namespace kbass
{
// Writes the parameter state, with the attribute "preset" when a preset index is given.
void writeState (juce::AudioProcessorValueTreeState& apvts, std::optional<int> preset, juce::MemoryBlock& destination);

// Restores a blob written by writeState. Anything it cannot use (too short, another magic, a bad length,
// broken XML, another root tag) leaves the parameters and *preset unchanged and returns false. Values
// that are not finite numbers are dropped, so those parameters fall back to their defaults.
bool readState (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes, int* preset);

// Sets each parameter (by ID, value in its own units) inside a change gesture of its own.
void setParameterValues (juce::AudioProcessorValueTreeState& apvts, const char* const* ids, const float* values, int count);

// The name of program `index` of a preset table; empty outside the table.
template <typename Table>
juce::String programName (const Table& table, int index)
{
    if (index < 0 || index >= (int) table.size() || table[(size_t) index].name == nullptr)
        return {};
    return juce::String::fromUTF8 (table[(size_t) index].name);
}

// Program index clamped to a table of n entries.
inline int clampPresetIndex (int index, int n) noexcept { return index < 0 ? 0 : juce::jmin (index, n - 1); }
}
