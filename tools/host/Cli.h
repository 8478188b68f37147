#pragma once
#include <juce_core/juce_core.h>
#include <map>
#include <stdexcept>

namespace khost
{
// A failure the user can act on: printed as one line "kelvo-host: <message>" and the program exits 1.
struct HostError : std::runtime_error
{
    explicit HostError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

// The command line after the command name: positional words and --options. An option either takes a
// value ("--rate 48000" or "--rate=48000") or is a switch; which is which is declared by the command.
class Args
{
public:
    Args (const juce::StringArray& words, const juce::StringArray& valueOptions, const juce::StringArray& switches);

    const juce::StringArray& positional() const noexcept { return words; }
    bool has (const juce::String& option) const;
    juce::String value (const juce::String& option, const juce::String& fallback = {}) const;
    juce::StringArray values (const juce::String& option) const;

    int intValue (const juce::String& option, int fallback, int minimum, int maximum) const;
    double doubleValue (const juce::String& option, double fallback, double minimum, double maximum) const;

private:
    juce::StringArray words;
    std::multimap<juce::String, juce::String> options;
};

// Strict number parsing: the whole text must be a number, unlike juce::String::getDoubleValue.
bool parseNumber (const juce::String& text, double& result);
}
