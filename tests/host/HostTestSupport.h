#pragma once
// What the integration tests share: running kelvo-host on a built bundle, reading its JSON, and a test fixture
// parametrised by the bundle's format.
#include "HostTestPaths.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <cmath>

namespace khosttest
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

struct Format
{
    const char* name;
    const char* bundle;
};

inline void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

class HostTest : public ::testing::TestWithParam<Format>
{
protected:
    juce::String bundle() const { return GetParam().bundle; }
    bool isVst3() const { return juce::String (GetParam().name) == "VST3"; }

    // A file in a folder of this test program's own, removed when it ends: test programs running at once (several
    // tests, several checkouts) must not write each other's files.
    juce::File scratch (const juce::String& name) const
    {
        static const ScratchFolder folder;
        return folder.dir.getChildFile (juce::String (GetParam().name) + "-" + name);
    }

private:
    struct ScratchFolder
    {
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("kelvo-host-tests-" + juce::Uuid().toString());
        ScratchFolder() { dir.createDirectory(); }
        ~ScratchFolder() { dir.deleteRecursively(); }
    };
};

// A parameter as a host sees it. VST3 carries the plug-in's own texts; LV2 carries the values in the
// parameter's units (its hosts have no text function of the plug-in) and the texts of choices and switches.
struct ParamRow
{
    const char* id;
    const char* name;
    const char* label;
    const char* minText;
    const char* maxText;
    const char* defaultText;
    const char* lv2Min;
    const char* lv2Max;
    const char* lv2Default;
    const char* items;  // choices joined by "|", empty for numbers
};

inline const juce::var* findParam (const juce::var& info, const juce::String& id)
{
    if (auto* list = info["parameters"].getArray())
        for (auto& p : *list)
            if (p["id"].toString() == id)
                return &p;
    return nullptr;
}

// Checks every row against the parameter of that ID in `info` (and, for VST3, its place in the list).
inline void expectParameterRows (const juce::var& info, const ParamRow* rows, int count, bool isVst3)
{
    const auto* list = info["parameters"].getArray();
    ASSERT_NE (list, nullptr);
    for (int i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.id);
        const auto* p = findParam (info, row.id);
        ASSERT_NE (p, nullptr);
        if (isVst3)  // LV2 declares no order of its parameters
        {
            EXPECT_EQ (list->getReference (i)["id"].toString(), row.id);
        }
        EXPECT_EQ ((*p)["name"].toString(), row.name);
        EXPECT_EQ (strings ((*p)["items"]).joinIntoString ("|"), row.items);
        if (isVst3)
        {
            EXPECT_EQ ((*p)["defaultText"].toString(), row.defaultText);
            EXPECT_EQ ((*p)["label"].toString(), row.label);
            if (*row.minText != 0)
            {
                EXPECT_EQ ((*p)["min"].toString(), row.minText);
                EXPECT_EQ ((*p)["max"].toString(), row.maxText);
            }
        }
        else
        {
            EXPECT_EQ ((*p)["defaultText"].toString(), row.lv2Default);
            if (*row.lv2Min != 0)
            {
                EXPECT_EQ ((*p)["min"].toString(), row.lv2Min);
                EXPECT_EQ ((*p)["max"].toString(), row.lv2Max);
            }
        }
    }
}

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

// The bundles around the plug-in binaries: NAME.vst3/Contents/<arch>/NAME.so and NAME.lv2/libNAME.so.
inline juce::String vst3BundleOf (const char* binary)
{
    return juce::File (binary).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

inline juce::String lv2BundleOf (const char* binary)
{
    return juce::File (binary).getParentDirectory().getFullPathName();
}
}
