#pragma once
// What the host integration tests of every plug-in share: running kelvo-host and reading what it reports.
#include "HostTestPaths.h"
#include "tests/common/ChildRun.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <cmath>

namespace juce
{
// Lists of names in failure messages as the names, quoted.
inline void PrintTo (const StringArray& names, std::ostream* os)
{
    *os << "{ " << (names.isEmpty() ? String() : "\"" + names.joinIntoString ("\", \"") + "\"") << " }";
}
}

namespace kelvotest::hosting
{
using Run = kelvotest::ChildRun;

// Runs kelvo-host with the arguments and returns its exit code and standard output (or standard error).
inline Run host (juce::StringArray args, bool wantErrors = false)
{
    args.insert (0, KELVO_HOST_EXE);
    return kelvotest::runChild (args, wantErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut);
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

// The largest magnitude of a WAV file (infinity when a sample is not finite, -1 when it cannot be read).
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

struct Format
{
    const char* name;
    juce::String bundle;
};

inline void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

// The bundles around the plug-in binaries: NAME.vst3/Contents/<arch>/NAME.so and NAME.lv2/libNAME.so.
inline juce::String vst3BundleOf (const char* binary)
{
    return juce::File (binary).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

inline juce::String lv2BundleOf (const char* binary)
{
    return juce::File (binary).getParentDirectory().getFullPathName();
}

// A test run once on each format's bundle of one plug-in.
class BundleTest : public ::testing::TestWithParam<Format>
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

// One parameter as a host sees it. VST3 carries the plug-in's own texts; LV2 carries the values in the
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

// The parameters of `info` are the rows, in their order where the format keeps one.
template <typename Rows>
void expectParameterRows (const juce::var& info, const Rows& rows, bool vst3)
{
    const auto* list = info["parameters"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ ((size_t) list->size(), std::size (rows));

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        const ParamRow& row = rows[i];
        SCOPED_TRACE (row.id);
        const auto* p = findParam (info, row.id);
        ASSERT_NE (p, nullptr);
        if (vst3)  // LV2 declares no order of its parameters
        {
            EXPECT_EQ (list->getReference (i)["id"].toString(), row.id);
        }
        EXPECT_EQ ((*p)["name"].toString(), row.name);
        EXPECT_EQ (strings ((*p)["items"]).joinIntoString ("|"), row.items);
        if (vst3)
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

// Look-ahead (0.0015 s of the rate, rounded) plus the whole-sample latency of each of `banks` oversamplers in
// use: half-band polyphase IIR, maximum quality, integer latency, 2^choice times.
inline int expectedLatency (double rate, int choice, int banks)
{
    int latency = (int) std::lround (0.0015 * rate);
    if (choice > 0)
    {
        juce::dsp::Oversampling<float> os (2, (size_t) choice, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        os.initProcessing (512);
        latency += banks * juce::roundToInt (os.getLatencyInSamples());
    }
    return latency;
}

// kelvo-host's latency table at 44.1 and 48 kHz: every choice reports the rule's latency and the impulse
// comes out exactly that late.
inline void expectLatencyRows (const juce::String& bundle, int banks)
{
    const auto result = hostJson ({ "latency", bundle, "--rate", "44100", "--rate", "48000", "--json" });
    const auto* rows = result["rows"].getArray();
    ASSERT_NE (rows, nullptr);
    ASSERT_EQ (rows->size(), 8);

    const juce::StringArray choices { "1X", "2X", "4X", "8X" };
    for (auto& row : *rows)
    {
        const double rate = row["rate"];
        const int choice = choices.indexOf (row["choice"].toString());
        SCOPED_TRACE (juce::String (rate) + " Hz " + row["choice"].toString());
        ASSERT_GE (choice, 0);
        EXPECT_EQ ((int) row["reported"], expectedLatency (rate, choice, banks));
        EXPECT_EQ ((int) row["measured"], (int) row["reported"]);
        EXPECT_NEAR ((double) row["delay"], (double) (int) row["reported"], 0.25);
    }
}
// kelvo-host's state check: the blob comes back byte for byte, its `parameters` parameters counted, at least
// `awayFromDefault` of them restored to values other than their defaults. A reopened VST3 session (program
// parameter set, then the state, then blocks) and a state restored over switches and choices left between items
// (VST3 only: an LV2 host sees only what it set itself) each give back exactly the saved values, and every bad
// blob changes nothing.
inline void expectStateRoundTrip (const juce::String& bundle, bool vst3, int parameters, int awayFromDefault)
{
    const auto result = hostJson ({ "state", bundle, "--json" });
    EXPECT_TRUE ((bool) result["identical"]);
    EXPECT_EQ ((int) result["parameters"], parameters);
    EXPECT_GE ((int) result["restoredAwayFromDefault"], awayFromDefault);

    const auto* restores = result["restores"].getArray();
    ASSERT_NE (restores, nullptr);
    juce::StringArray restoreChecks;
    for (auto& r : *restores)
    {
        restoreChecks.add (r["check"].toString());
        EXPECT_TRUE ((bool) r["passed"]) << r["check"].toString();
    }
    EXPECT_TRUE (restoreChecks.contains ("program, then state, then blocks"));
    EXPECT_EQ (restoreChecks.contains ("switches and choices left between items, then state"), vst3);

    const auto* bad = result["bad"].getArray();
    ASSERT_NE (bad, nullptr);
    juce::StringArray names;
    for (auto& b : *bad)
    {
        names.add (b["blob"].toString());
        EXPECT_TRUE ((bool) b["passed"]) << b["blob"].toString();
    }
    for (auto* expected : { "truncated", "corrupted", "foreign (noise)", "intact plug-in blob of defaults",
                            "plug-in blob of 8 bytes", "plug-in blob with another magic", "plug-in blob with length 0",
                            "plug-in blob with broken XML", "plug-in blob of another plug-in" })
        EXPECT_TRUE (names.contains (expected)) << expected;
    EXPECT_TRUE ((bool) result["passed"]);
}

// Renders the plug-in's demo into `out` with the options and returns kelvo-host's summary, having checked that the
// render is finite, not silent (RMS above minRms) and within `ceiling`, and that the file holds what the summary
// says: two channels, its sample count and its peak.
inline juce::var renderDemo (const juce::String& bundle, const juce::File& out, const juce::StringArray& options,
                             double ceiling, double minRms)
{
    out.deleteFile();
    juce::StringArray args { "render", bundle, out.getFullPathName(), "--json" };
    args.addArray (options);
    const auto summary = hostJson (args);
    EXPECT_TRUE ((bool) summary["finite"]);
    EXPECT_GT ((double) summary["outRms"], minRms);
    EXPECT_LE ((double) summary["outPeak"], ceiling);

    int channels = 0, samples = 0;
    const float peak = filePeak (out, channels, samples);
    EXPECT_EQ (channels, 2);
    EXPECT_EQ (samples, (int) summary["samples"]);
    EXPECT_NEAR (peak, (double) summary["outPeak"], 1.0e-6);
    return summary;
}
}
