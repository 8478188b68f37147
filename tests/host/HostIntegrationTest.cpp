// Runs the kelvo-host program on the built KELVO BASS bundles and checks what a host sees: parameters,
// programs, latency, saved state, rendered audio and the handling of bad input.
#include "HostTestPaths.h"
#include "HostTestSupport.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
using namespace kelvotest::hosting;

const Format formats[] = { { "VST3", vst3BundleOf (KELVO_BASS_VST3_BINARY) }, { "LV2", lv2BundleOf (KELVO_BASS_LV2_BINARY) } };

class HostTest : public BundleTest
{
};

// The parameter set of KELVO BASS. VST3 carries the plug-in's own texts; LV2 carries the values in the
// parameter's units (its hosts have no text function of the plug-in) and the texts of choices and switches.
const ParamRow bassParams[] = {
    { "ampType", "Amp Type", "", "", "", "CLEAN", "", "", "CLEAN", "CLEAN|WARM|CRUNCH|DISTORTION|FUZZ" },
    { "input", "Amp Gain", "", "0%", "100%", "30%", "0", "1", "0.3", "" },
    { "ampMix", "Amp Mix", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "hiCut", "Hi Cut", "Hz", "1.00 kHz", "OFF", "OFF", "1000", "20000", "20000", "" },
    { "loCut", "Lo Cut", "Hz", "OFF", "300 Hz", "OFF", "20", "300", "20", "" },
    { "low", "Low", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "lowFreq", "Low Freq", "Hz", "40 Hz", "250 Hz", "100 Hz", "40", "250", "100", "" },
    { "lowComp", "Low Comp", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "lowMid", "Low Mid", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "lowMidFreq", "Low Mid Freq", "Hz", "150 Hz", "1.20 kHz", "400 Hz", "150", "1200", "400", "" },
    { "lowMidComp", "Low Mid Comp", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "mid", "Mid", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "midTone", "Mid Tone", "Hz", "400 Hz", "3.00 kHz", "1.00 kHz", "400", "3000", "1000", "" },
    { "bright", "Bright", "", "", "", "Off", "", "", "Off", "Off|On" },
    { "compress", "Compress", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "enhance", "Enhance", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "saturate", "Saturate", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "satMode", "Saturate Mode", "", "", "", "SMOOTH", "", "", "SMOOTH", "SMOOTH|WARM|HARD" },
    { "output", "Output", "dB", "-24.0 dB", "+12.0 dB", "0.0 dB", "-24", "12", "0", "" },
    { "limit", "Limit", "dB", "0.0 dB", "+12.0 dB", "0.0 dB", "0", "12", "0", "" },
    { "oversampling", "Oversampling", "", "", "", "4X", "", "", "4X", "1X|2X|4X|8X" },
};

const juce::StringArray bassPrograms { "Default", "Clean DI Polish", "Fingerstyle Warm", "Pick Rock",
                                       "Metal Grind", "Fuzz Wall", "Slap Bright", "Sub Synth" };

constexpr float limiterCeiling = 0.966f;

TEST_P (HostTest, InfoListsTheParametersWithTheirNamesRangesAndDefaultTexts)
{
    const auto info = hostJson ({ "info", bundle(), "--json" });
    ASSERT_TRUE (info.isObject());
    EXPECT_EQ (info["name"].toString(), "KELVO BASS");
    EXPECT_EQ (info["format"].toString(), GetParam().name);
    EXPECT_EQ ((double) info["tail"], 0.0);

    const auto* list = info["parameters"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->size(), 21);

    expectParameterRows (info, bassParams, isVst3());
}

TEST_P (HostTest, InfoListsTheEightProgramsInOrderAndTheLayouts)
{
    const auto info = hostJson ({ "info", bundle(), "--json" });
    EXPECT_EQ (strings (info["programs"]), bassPrograms);
    EXPECT_EQ (strings (info["declaredPrograms"]), bassPrograms) << "the bundle's own VST3 program list or LV2 presets";

    const auto layouts = strings (info["layouts"]);
    EXPECT_TRUE (layouts.contains ("stereo->stereo"));
    EXPECT_FALSE (layouts.contains ("mono->stereo"));
    EXPECT_FALSE (layouts.contains ("stereo->mono"));
    if (isVst3())  // the LV2 bundle declares its default stereo ports only
    {
        EXPECT_TRUE (layouts.contains ("mono->mono"));
    }
}

TEST_P (HostTest, ReportedLatencyMatchesTheImpulseForEveryOversamplingChoice)
{
    expectLatencyRows (bundle(), 2);
    EXPECT_EQ (expectedLatency (44100, 0, 2), 66);
    EXPECT_EQ (expectedLatency (48000, 0, 2), 72);
}

TEST_P (HostTest, StateRoundTripsByteForByteAndBadBlobsChangeNothing)
{
    expectStateRoundTrip (bundle(), isVst3(), 21, 15);
}

struct RenderCase
{
    const char* name;
    juce::StringArray options;
};

TEST_P (HostTest, DemoRendersFiniteAndWithinTheLimiterCeiling)
{
    std::vector<RenderCase> cases { { "defaults", {} }, { "hot", { "--param", "output=12", "--param", "limit=12" } },
                                    { "hot-1X", { "--param", "output=12", "--param", "limit=12", "--param", "oversampling=1X" } },
                                    { "hot-8X-block-37", { "--param", "output=12", "--param", "limit=12", "--param", "oversampling=8X", "--block", "37" } } };
    for (int p = 0; p < bassPrograms.size(); ++p)
        cases.push_back ({ "program", { "--program", juce::String (p) } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name + c.options.joinIntoString (" ").toStdString());
        const auto summary = renderDemo (bundle(), scratch ("demo.wav"), c.options, limiterCeiling + 1.0e-6, 0.01);
        EXPECT_EQ ((int) summary["samples"], 8 * 48000);
    }
}

// A program named as the plug-in names it, and a choice given by its text, give the same audio as their
// numbers; the summary reports the output's DC.
TEST_P (HostTest, ProgramsByNameAndChoicesByTextMatchTheirNumbers)
{
    const struct
    {
        juce::StringArray byName, byNumber;
    } cases[] = {
        { { "--program", "Metal Grind" }, { "--program", "4" } },
        { { "--program", "fuzz wall" }, { "--program", "5" } },
        { { "--param", "satMode=HARD", "--param", "saturate=0.8" }, { "--param", "satMode=2", "--param", "saturate=0.8" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.byName.joinIntoString (" "));
        const auto out = scratch ("by-name.wav");
        juce::StringArray a { "render", bundle(), out.getFullPathName(), "--json" }, b = a;
        a.addArray (c.byName);
        b.addArray (c.byNumber);
        const auto named = hostJson (a), numbered = hostJson (b);
        EXPECT_EQ ((double) named["outRms"], (double) numbered["outRms"]);
        EXPECT_EQ ((double) named["outPeak"], (double) numbered["outPeak"]);
        EXPECT_EQ ((double) named["outDc"], (double) numbered["outDc"]);
        EXPECT_GT (std::abs ((double) named["outRms"] - (double) named["inRms"]), 0.01) << "the setting should colour the sound";
        EXPECT_LT (std::abs ((double) named["outDc"]), 0.05);
    }
    const auto run = host ({ "render", bundle(), scratch ("never.wav").getFullPathName(), "--program", "Metal Grnd" }, true);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("no program named \"Metal Grnd\" (programs: Default, Clean DI Polish")) << run.output;
}

TEST_P (HostTest, CompensatedRenderOfAWavFileLinesUpWithItsInput)
{
    // A 0.5 full-scale click every 0.1 s in a mono (where the format offers it) or stereo file: at the
    // default settings the plug-in passes it almost untouched, so each click comes out where it went in.
    const int channels = isVst3() ? 1 : 2;
    const double rate = 44100.0;
    juce::AudioBuffer<float> clicks (channels, 44100);
    clicks.clear();
    for (int i = 2000; i < clicks.getNumSamples(); i += 4410)
        for (int ch = 0; ch < channels; ++ch)
            clicks.setSample (ch, i, 0.5f);

    const auto in = scratch ("clicks.wav");
    const auto out = scratch ("clicks-out.wav");
    in.deleteFile();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (in.createOutputStream().release(), rate, (unsigned) channels, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (clicks, 0, clicks.getNumSamples());
    }
    const auto summary = hostJson ({ "render", bundle(), in.getFullPathName(), out.getFullPathName(), "--param", "oversampling=1X", "--json" });
    int clickCount = 0;
    for (int i = 2000; i < clicks.getNumSamples(); i += 4410)
        ++clickCount;
    EXPECT_NEAR ((double) summary["outDc"], 0.5 * clickCount / clicks.getNumSamples(), 1.0e-7);

    juce::AudioFormatManager formatsManager;
    formatsManager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formatsManager.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((int) reader->numChannels, channels);
    ASSERT_EQ ((int) reader->lengthInSamples, clicks.getNumSamples());
    juce::AudioBuffer<float> result (channels, clicks.getNumSamples());
    reader->read (&result, 0, clicks.getNumSamples(), 0, true, true);
    for (int i = 0; i < clicks.getNumSamples(); ++i)
        ASSERT_NEAR (result.getSample (0, i), clicks.getSample (0, i), 1.0e-6) << "sample " << i;
}

// Sets an environment variable for as long as it lives (kelvo-host inherits it).
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value) : variable (name)
    {
        if (const char* old = std::getenv (name))
            saved = old;
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (saved)
            setenv (variable, saved->c_str(), 1);
        else
            unsetenv (variable);
    }

private:
    const char* variable;
    std::optional<std::string> saved;
};

// A copy of the bundle under the same name, URI and class ID whose plug-in binary is not a plug-in:
// a host that loads it instead of the given bundle fails.
void makeDecoy (const juce::File& bundleDir, const juce::File& where)
{
    where.deleteRecursively();
    ASSERT_TRUE (where.getParentDirectory().createDirectory());
    ASSERT_TRUE (bundleDir.copyDirectoryTo (where));
    const auto binaries = where.findChildFiles (juce::File::findFiles, true, "*.so");
    ASSERT_FALSE (binaries.isEmpty());
    for (auto& so : binaries)
        ASSERT_TRUE (so.replaceWithText ("a decoy, not a plug-in"));
}

TEST_P (HostTest, LoadsTheGivenBundleWhateverIsInstalledUnderItsName)
{
    // Decoys where a user or a packager installs: the home folder's ~/.lv2 and ~/.vst3, and LV2_PATH.
    const auto home = scratch ("decoy-home");
    const auto lv2Path = scratch ("decoy-lv2-path");
    const auto given = juce::File (bundle());
    makeDecoy (given, home.getChildFile (isVst3() ? ".vst3" : ".lv2").getChildFile (given.getFileName()));
    makeDecoy (given, lv2Path.getChildFile (given.getFileName()));
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName());
    const ScopedEnvironment pathVariable ("LV2_PATH", lv2Path.getFullPathName());

    const auto info = hostJson ({ "info", bundle(), "--json" });
    EXPECT_EQ (info["name"].toString(), "KELVO BASS");
    const auto out = scratch ("decoy.wav");
    const auto summary = hostJson ({ "render", bundle(), out.getFullPathName(), "--program", "4", "--json" });
    EXPECT_TRUE ((bool) summary["finite"]);
    EXPECT_GT ((double) summary["outRms"], 0.01);
    home.deleteRecursively();
    lv2Path.deleteRecursively();
}

// Two renders of one build agree to the bit, which is what lets compare tell a changed sound; another program
// is far off; files that cannot be compared are refused.
TEST_P (HostTest, CompareMeasuresTheDifferenceOfTwoRenders)
{
    const auto first = scratch ("compare-a.wav"), again = scratch ("compare-b.wav"), other = scratch ("compare-c.wav");
    for (auto [file, program] : { std::pair { first, "4" }, std::pair { again, "4" }, std::pair { other, "0" } })
        ASSERT_EQ (host ({ "render", bundle(), file.getFullPathName(), "--program", program, "--param", "oversampling=1X" }).exitCode, 0);

    const auto same = hostJson ({ "compare", first.getFullPathName(), again.getFullPathName(), "--json" });
    EXPECT_TRUE ((bool) same["identical"]);
    EXPECT_EQ ((double) same["differenceRmsDb"], -400.0);
    const auto apart = hostJson ({ "compare", first.getFullPathName(), other.getFullPathName(), "--json" });
    EXPECT_FALSE ((bool) apart["identical"]);
    EXPECT_GT ((double) apart["differenceRmsDb"], -60.0);

    const auto shorter = scratch ("compare-short.wav");
    ASSERT_EQ (host ({ "render", bundle(), shorter.getFullPathName(), "--rate", "44100" }).exitCode, 0);
    const auto refused = host ({ "compare", first.getFullPathName(), shorter.getFullPathName() }, true);
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("differ in rate, channels or length")) << refused.output;
}

// Other plug-ins are measured beside ours by URI, found where LV2 hosts look; a URI nothing declares is a
// one-line error.
TEST_P (HostTest, BenchMeasuresAnInstalledLv2PluginFoundByItsUri)
{
    if (isVst3())
        GTEST_SKIP() << "plug-ins are found by URI in LV2 only";
    const auto home = scratch ("bench-home");
    const auto installed = home.getChildFile (".lv2").getChildFile (juce::File (bundle()).getFileName());
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (bundle()).createSymbolicLink (installed, true));
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName());

    const auto rows = hostJson ({ "bench", "urn:dravik:kelvo:bass", "--seconds", "0.5", "--block", "512", "--json" });
    ASSERT_TRUE (rows.isArray());
    ASSERT_EQ (rows.size(), 1);
    EXPECT_EQ (rows[0]["bundle"].toString(), "KELVO BASS (LV2)");
    EXPECT_GT ((double) rows[0]["block512"], 0.0);
    EXPECT_FALSE (rows[0].hasProperty ("block64"));

    const auto unknown = host ({ "bench", "urn:dravik:kelvo:no-such-strip", "--seconds", "0.5" }, true);
    EXPECT_EQ (unknown.exitCode, 1);
    EXPECT_TRUE (unknown.output.trim().startsWith ("kelvo-host: ")) << unknown.output;
    EXPECT_TRUE (unknown.output.contains ("has the URI urn:dravik:kelvo:no-such-strip")) << unknown.output;
    home.deleteRecursively();
}

struct BadInput
{
    const char* what;
    juce::StringArray args;  // "@B" is the bundle, "@OUT" the output file, "@JUNK" a file that is no WAV
    const char* message;     // a part of the one-line error
};

TEST_P (HostTest, BadInputGivesOneLineErrorAndWritesNothing)
{
    const auto out = scratch ("never.wav");
    const auto junk = scratch ("junk.wav");
    junk.replaceWithText ("this is not audio");
    const auto notBundle = junk.getParentDirectory().getChildFile ("empty.vst3");
    notBundle.createDirectory();

    const BadInput cases[] = {
        { "missing bundle", { "render", "/no/such/thing.vst3", "@OUT" }, "no such bundle" },
        { "not a bundle", { "info", junk.getFullPathName() }, "not a plug-in bundle" },
        { "empty vst3 folder", { "render", notBundle.getFullPathName(), "@OUT" }, "cannot load" },
        { "unknown parameter", { "render", "@B", "@OUT", "--param", "volume=3" }, "unknown parameter ID \"volume\"" },
        { "value above range", { "render", "@B", "@OUT", "--param", "hiCut=25000" }, "out of range" },
        { "value below range", { "render", "@B", "@OUT", "--param", "low=-13" }, "out of range" },
        { "choice out of range", { "render", "@B", "@OUT", "--param", "oversampling=16X" }, "none of" },
        { "not a number", { "render", "@B", "@OUT", "--param", "mid=loud" }, "not a number" },
        { "program out of range", { "render", "@B", "@OUT", "--program", "8" }, "out of range" },
        { "unreadable wav", { "render", "@B", "@JUNK", "@OUT" }, "not a WAV" },
        { "missing wav", { "render", "@B", "/no/such.wav", "@OUT" }, "no such file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        out.deleteFile();
        juce::StringArray args;
        for (auto& a : c.args)
            args.add (a == "@B" ? bundle() : a == "@OUT" ? out.getFullPathName() : a == "@JUNK" ? junk.getFullPathName() : a);
        const auto run = host (args, true);
        EXPECT_EQ (run.exitCode, 1);
        const auto lines = juce::StringArray::fromLines (run.output.trim());
        ASSERT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (lines[0].startsWith ("kelvo-host: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];
        EXPECT_FALSE (out.exists());
    }
    EXPECT_TRUE (out.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*never*").isEmpty());
}

// A host that opens and closes sessions makes and deletes instances on its own thread while the plug-in's
// message thread runs the parameter trees' write-back; an instance deleted in the middle of it crashed the host
// now and then (about one in three hundred in LV2). Every plug-in in both formats, each instance closed around
// its tree's first write-back.
TEST (HostCycle, InstancesOpenedAndClosedOneAfterAnotherNeverCrashTheHost)
{
    const char* const binaries[] = { KELVO_BASS_LV2_BINARY, KELVO_VOCALS_LV2_BINARY, KELVO_GUITAR_LV2_BINARY,
                                     KELVO_DRUMS_LV2_BINARY, KELVO_BASS_VST3_BINARY, KELVO_VOCALS_VST3_BINARY,
                                     KELVO_GUITAR_VST3_BINARY, KELVO_DRUMS_VST3_BINARY };
    for (const char* binary : binaries)
    {
        const juce::String path (binary);
        const auto bundle = path.contains (".vst3/") ? vst3BundleOf (binary) : lv2BundleOf (binary);
        SCOPED_TRACE (bundle.toStdString());
        const auto run = host ({ "cycle", bundle, "--seconds", path.contains (".vst3/") ? "1" : "5" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("instances created, played and closed")) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::ValuesIn (formats),
                          [] (const auto& test) { return std::string (test.param.name); });
}
