#include "Commands.h"
#include <juce_events/juce_events.h>
#include <cstdio>

namespace khost
{
namespace
{
const Command commands[] = {
    { "info", "info BUNDLE [--rate HZ] [--block N] [--json]",
      "Name, format, buses and accepted layouts, latency, tail, every parameter (ID, name, range, default,\n"
      "label, text of the default), every program, and the programs the bundle itself offers every host\n"
      "(LV2 presets, the VST3 program lists).",
      runInfo },
    { "render", "render BUNDLE [IN.wav] OUT.wav [--program N|NAME] [--param ID=VALUE]... [--rate HZ] [--block N]\n"
                "       [--no-compensation] [--json]",
      "Processes IN.wav (WAV or AIFF, 1 or 2 channels, at its own rate) or, without IN.wav, the built-in demo\n"
      "for the plug-in (a bass line for KELVO BASS, a vocal phrase for KELVO VOCALS, a guitar riff for KELVO GUITAR,\n"
      "a drum groove for KELVO DRUMS) at --rate (default 48000). Writes 32-bit float WAV.\n"
      "The output is shifted by the reported latency so it lines up with the input, unless\n"
      "--no-compensation. Prints one summary line: input and output peak and RMS, the output's DC (the largest\n"
      "channel mean), latency, real-time factor;\n"
      "on a terminal, a progress bar on standard error for inputs longer than 5 s. The WAV is written to a\n"
      "temporary file beside OUT.wav and renamed, so a failed render leaves no partial file.",
      runRender },
    { "latency", "latency BUNDLE [--rate HZ]... [--block N] [--param-id ID] [--frequency HZ] [--param ID=VALUE]...\n"
                 "       [--json]",
      "For each choice of the oversampling parameter (--param-id, default \"oversampling\") and each rate\n"
      "(default 44100 and 48000): the latency the plug-in reports beside the delay of an impulse through it,\n"
      "each in a fresh instance given the --param values first (to take filters out of the path). The delay is\n"
      "the phase delay of the impulse response at --frequency (default 100 Hz), rounded: exact for pure delays and\n"
      "where IIR oversamplers define their latency.\n"
      "Exits 2 when any pair differs.",
      runLatency },
    { "bench", "bench BUNDLE|URI... [--seconds S] [--block N] [--demo NAME] [--program N|NAME] [--param ID=VALUE]...\n"
               "       [--json]",
      "Percent of one core (CPU time of the rendering thread) at 48000 Hz stereo for block sizes 64 and 512\n"
      "(or --block N) on the plug-in's demo signal (or the demo of plug-in NAME), one line per bundle (any LV2\n"
      "or VST3 bundle, not only ours).\n"
      "A URI names an LV2 plug-in installed in the system's LV2 folders (lv2ls lists them); a bundle folder is\n"
      "always loaded as exactly that bundle. --seconds of audio per size, default 20.",
      runBench },
    { "compare", "compare A.wav B.wav [--json]",
      "The RMS of the difference of two audio files of equal rate, channels and length, over every channel and\n"
      "sample, in dBFS (-400 when they agree to the bit): for comparing renders of two builds.",
      runCompare },
    { "state", "state BUNDLE [--program N|NAME] [--param ID=VALUE]... [--json]",
      "Saves the state (after the given program and parameters; by default the last program and every\n"
      "continuous parameter moved), restores it into a fresh instance and saves again: the blobs must be\n"
      "identical. Then restores it as hosts do: into a fresh instance whose program parameter was set first\n"
      "(a VST3 session being reopened), and over switches and choices left between their items; each must\n"
      "give back exactly the saved values. Then feeds truncated, corrupted and foreign blobs, each of which\n"
      "must leave every parameter and the saved state unchanged. Exits 2 when a check fails.",
      runState },
    { "fuzz", "fuzz BUNDLE [--mutations N] [--seed N] [--only TEXT]",
      "Restores damaged copies of a saved state, each into a fresh instance whose parameters were moved first,\n"
      "then plays a few blocks of the demo: states made by hand (VST3 trailers whose size does or does not fit,\n"
      "markers with no room for a size, private data that asks for far more than it holds) and --mutations\n"
      "(default 300) truncations, byte changes and insertions of the plug-in's own blob (for VST3 the component\n"
      "state, trailer included), drawn from --seed (default 1); --only runs the states whose name holds TEXT.\n"
      "Each prints one line as it runs: a state whose bytes reaching the plug-in hold no XML of its root tag must\n"
      "leave every parameter as it was, one that holds the saved XML must give back the saved values, the VST3\n"
      "wrapper's private data must set the bypass only when it is whole, and the output must stay finite. The\n"
      "program keeps to 2 GB of address space, so a state that makes the plug-in reserve gigabytes fails; a crash\n"
      "ends it on the line of the state that caused it. Exits 2 when a check fails.",
      runFuzz },
    { "snapshot", "snapshot BUNDLE OUT.png [--width W]",
      "Opens the plug-in's editor in a window (W pixels wide, height at the editor's own proportions) and\n"
      "writes what it shows as a PNG, once the plug-in has drawn all of its window at that size (it fails\n"
      "when that takes over 20 s). Without an X display it runs itself on a private Xvfb server.",
      runSnapshot },
    { "cycle", "cycle BUNDLE [--count N | --seconds S] [--seed N] [--json]",
      "Opens, prepares, plays and closes instances one after another, as a host opening and closing sessions\n"
      "does, for --count instances or --seconds (default 5), while one more instance stays open. Each lives\n"
      "99.5 to 103.5 ms (around when a JUCE plug-in's parameter tree first writes back on its own message\n"
      "thread) with every parameter moving on every 64-sample block. Prints how many instances ran; a\n"
      "plug-in that cannot be closed safely while its own threads work crashes the program.",
      runCycle },
};

void printHelp()
{
    std::printf ("kelvo-host: loads built VST3 and LV2 plug-in bundles and renders, measures and checks them.\n\n"
                 "usage: kelvo-host COMMAND ARGS...   (kelvo-host COMMAND --help for one command)\n\n");
    for (auto& c : commands)
        std::printf ("  %s\n", c.synopsis);
    std::printf ("\nBUNDLE is a .vst3 or .lv2 bundle folder. Parameters are named by ID: the plug-in's own string ID\n"
                 "where the format lets a host find it (always for LV2; for VST3 from the IDs in the plug-in's saved\n"
                 "state), else the format's number; `info` lists them. VALUE is in the parameter's own units: a\n"
                 "number the plug-in itself converts (Hz, dB, 0..1 for amounts), a choice's item text in any case or\n"
                 "its index (0 first), or on/off for a switch. Values outside the range by more than one step of the\n"
                 "parameter are refused, not clamped. LV2 hosts see numbers, not the plug-in's value texts.\n"
                 "--program N selects program N (0 first, in the plug-in's own order; an LV2 bundle's presets are put\n"
                 "back in the order of their URIs), --program NAME the program of that name (any case), before any\n"
                 "--param is applied.\n"
                 "Errors print one line and exit 1; failed checks exit 2; nothing is half-written.\n");
}

void printCommandHelp (const Command& c)
{
    std::printf ("usage: kelvo-host %s\n\n%s\n", c.synopsis, c.help);
}
}

void print (const juce::String& line)
{
    std::printf ("%s\n", line.toRawUTF8());
    std::fflush (stdout);
}

void printJson (const juce::var& value)
{
    print (juce::JSON::toString (value, false, 6));
}
}

int main (int argc, char* argv[])
{
    juce::StringArray words;
    for (int i = 1; i < argc; ++i)
        words.add (juce::String::fromUTF8 (argv[i]));

    if (words.isEmpty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help")
    {
        khost::printHelp();
        return words.isEmpty() ? 1 : 0;
    }

    const auto name = words[0];
    words.remove (0);

    for (auto& c : khost::commands)
    {
        if (name != c.name)
            continue;
        if (words.contains ("--help") || words.contains ("-h"))
        {
            khost::printCommandHelp (c);
            return 0;
        }
        try
        {
            juce::ScopedJuceInitialiser_GUI gui;
            return c.run (words);
        }
        catch (const khost::HostError& e)
        {
            std::fprintf (stderr, "kelvo-host: %s\n", e.what());
            return 1;
        }
    }
    std::fprintf (stderr, "kelvo-host: unknown command \"%s\" (try --help)\n", name.toRawUTF8());
    return 1;
}
