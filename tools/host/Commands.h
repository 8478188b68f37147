#pragma once
#include "Cli.h"

namespace khost
{
// A command of kelvo-host: its name, a one-line synopsis, the help text of its options, and the function
// that runs it on the words after its name, returning the exit code. A new command is one more entry in
// the table of Main.cpp and one more file.
struct Command
{
    const char* name;
    const char* synopsis;
    const char* help;
    int (*run) (const juce::StringArray& words);
};

int runInfo (const juce::StringArray& words);
int runRender (const juce::StringArray& words);
int runLatency (const juce::StringArray& words);
int runBench (const juce::StringArray& words);
int runCompare (const juce::StringArray& words);
int runState (const juce::StringArray& words);
int runFuzz (const juce::StringArray& words);
int runSnapshot (const juce::StringArray& words);
int runCycle (const juce::StringArray& words);

// Prints a JSON value on standard output (the --json form every command offers).
void printJson (const juce::var& value);
void print (const juce::String& line);
}
