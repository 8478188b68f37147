#pragma once
// Running kelvo-host from a test and reading what it prints: its exit code, its JSON, the WAV files it writes.
#include "HostTestPaths.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <cmath>

namespace hosttest
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

// Runs kelvo-host with the arguments and returns its exit code and standard output (or standard error).
inline Run host (juce::StringArray args, bool wantErrors = false)
{
    args.insert (0, KELVO_HOST_EXE);
    juce::ChildProcess process;
    Run run;
    if (! process.start (args, wantErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (240000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

inline juce::var hostJson (const juce::StringArray& args)
{
    auto run = host (args);
    EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.output;
    auto parsed = juce::JSON::parse (run.output);
    EXPECT_TRUE (parsed.isObject() || parsed.isArray()) << run.output;
    return parsed;
}

inline juce::StringArray strings (const juce::var& array)
{
    juce::StringArray result;
    if (auto* a = array.getArray())
        for (auto& v : *a)
            result.add (v.toString());
    return result;
}

inline const juce::var* findParam (const juce::var& info, const juce::String& id)
{
    if (auto* list = info["parameters"].getArray())
        for (auto& p : *list)
            if (p["id"].toString() == id)
                return &p;
    return nullptr;
}

// The bundle folders around the plug-in binaries: NAME.vst3/Contents/<arch>/NAME.so and NAME.lv2/libNAME.so.
inline juce::String vst3BundleOf (const char* binary)
{
    return juce::File (binary).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

inline juce::String lv2BundleOf (const char* binary) { return juce::File (binary).getParentDirectory().getFullPathName(); }

struct Format
{
    const char* name;
    const char* bundle;
};

inline void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

// A test run once on each built bundle of a plug-in, with a scratch folder of its own.
class BundleTest : public ::testing::TestWithParam<Format>
{
protected:
    explicit BundleTest (const char* scratchFolder) : folder (scratchFolder) {}

    juce::String bundle() const { return GetParam().bundle; }
    bool isVst3() const { return juce::String (GetParam().name) == "VST3"; }

    juce::File scratch (const juce::String& name) const
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folder);
        dir.createDirectory();
        return dir.getChildFile (juce::String (GetParam().name) + "-" + name);
    }

private:
    const char* folder;
};

// Whole-sample latency of one of the framework's oversamplers as the plug-ins build them.
inline int oversamplerLatency (int choice)
{
    if (choice == 0)
        return 0;
    juce::dsp::Oversampling<float> os (2, (size_t) choice, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    os.initProcessing (512);
    return juce::roundToInt (os.getLatencyInSamples());
}

// Largest |sample| of a WAV file (infinity when one is not finite, -1 when it cannot be read).
inline float filePeak (const juce::File& file, int& channels, int& samples)
{
    juce::AudioFormatManager formatsManager;
    formatsManager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formatsManager.createReaderFor (file));
    if (reader == nullptr)
        return -1.0f;
    channels = (int) reader->numChannels;
    samples = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> audio (channels, samples);
    reader->read (&audio, 0, samples, 0, true, true);
    float peak = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
        {
            const float x = audio.getSample (ch, i);
            if (! std::isfinite (x))
                return std::numeric_limits<float>::infinity();
            peak = std::max (peak, std::abs (x));
        }
    return peak;
}
}
