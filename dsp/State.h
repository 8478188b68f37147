#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <optional>

// The saved-state blob (the framework's XML-in-binary wrapper: magic, length, single-line XML, NUL)
// around a parameter state, and the preset plumbing the processors share.
namespace kbass
{
// Writes the parameter state, with the attribute "preset" when a preset index is given.
void writeState (juce::AudioProcessorValueTreeState& apvts, std::optional<int> preset, juce::MemoryBlock& destination);

// Restores a blob written by writeState. Anything it cannot use (too short, another magic, a bad length,
// broken XML, another root tag) leaves the parameters and *preset unchanged and returns false. Values
// that are not finite numbers are dropped, so those parameters fall back to their defaults. Afterwards
// every parameter holds exactly the blob's value (or its default), also where the host had left a switch
// or choice at an in-between normalised value that reads the same.
bool readState (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes, int* preset);

// Sets each parameter (by ID, value in its own units) inside a change gesture of its own.
void setParameterValues (juce::AudioProcessorValueTreeState& apvts, const char* const* ids, const float* values, int count);

// Keeps a restored state from being undone by a host program change that came just before it.
// A VST3 host reopening a session sets the program parameter first (the program loads and its values are
// sent to the host as edits) and restores the saved state after; when the wrapper is called off its
// message thread it keeps those edits and reports them at the end of the next block, and the host then
// sends the program's values back. So on the first block after such a restore, each parameter the program
// load moved is reported again with its restored value, and set back to it where the program's value came
// back. Anything else the host set meanwhile is left alone. Message thread: programLoaded, stateRestored;
// audio thread: beforeBlock (no allocation; it only runs after a program load followed by a restore).
class ProgramRestoreGuard
{
public:
    // After the processor's parameters exist.
    explicit ProgramRestoreGuard (juce::AudioProcessor& processor);

    void programLoaded();
    void stateRestored();
    void beforeBlock() noexcept;

private:
    juce::Array<juce::AudioProcessorParameter*> params;
    std::unique_ptr<std::atomic<float>[]> sent, restored;  // normalised, per parameter
    bool loadedSinceRestore = false;
    std::atomic<bool> armed { false };
};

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
