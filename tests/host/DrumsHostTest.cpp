// Runs the kelvo-host program on the built KELVO DRUMS bundles: what a host sees of its parameters and program, its
// latency against an impulse, its saved state, and the demo groove rendered through it.
#include "HostTestSupport.h"
#include <juce_dsp/juce_dsp.h>

namespace
{
using namespace kelvotest::hosting;

const Format formats[] = { { "VST3", vst3BundleOf (KELVO_DRUMS_VST3_BINARY) }, { "LV2", lv2BundleOf (KELVO_DRUMS_LV2_BINARY) } };

// The layout's own defaults (an instance then loads the KICK starting point).
const ParamRow drumsParams[] = {
    { "drum", "Drum", "", "", "", "KICK", "", "", "KICK", "KICK|SNARE|SN BTM|TOM|HAT|OH|ROOM|BUS" },
    { "lowCut", "Low Cut", "Hz", "OFF", "1.00 kHz", "OFF", "20", "1000", "20", "" },
    { "highCut", "High Cut", "Hz", "1.00 kHz", "OFF", "OFF", "1000", "22000", "22000", "" },
    { "mid", "Mid", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "midFreq", "Mid Freq", "Hz", "150 Hz", "8.00 kHz", "800 Hz", "150", "8000", "800", "" },
    { "tight", "Tail", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "tightFreq", "Tail Freq", "Hz", "30 Hz", "400 Hz", "100 Hz", "30", "400", "100", "" },
    { "smooth", "Tame", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "smoothFreq", "Tame Freq", "Hz", "2.00 kHz", "14.0 kHz", "6.00 kHz", "2000", "14000", "6000", "" },
    { "comp", "Comp", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "slam", "Slam", "", "", "", "Off", "", "", "Off", "Off|On" },
    { "drive", "Drive", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "clip", "Clip", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "output", "Output", "dB", "-24.0 dB", "+12.0 dB", "0.0 dB", "-24", "12", "0", "" },
    { "oversampling", "Oversampling", "", "", "", "4X", "", "", "4X", "1X|2X|4X|8X" },
    { "phase", "Phase Invert", "", "", "", "Off", "", "", "Off", "Off|On" },
};

// Every stage at rest, so that only the oversampler stands between the impulse and the output.
const juce::StringArray atRest { "--param", "lowCut=20", "--param", "highCut=22000", "--param", "mid=0",
                                 "--param", "tight=0", "--param", "smooth=0", "--param", "comp=0",
                                 "--param", "drive=0", "--param", "clip=0" };

class DrumsHostTest : public BundleTest
{
};

TEST_P (DrumsHostTest, InfoListsTheSixteenParametersWithTheirTextsAndOneProgramNamedDefault)
{
    const auto info = hostJson ({ "info", bundle(), "--json" });
    ASSERT_TRUE (info.isObject());
    EXPECT_EQ (info["name"].toString(), "KELVO DRUMS");
    EXPECT_EQ (info["format"].toString(), GetParam().name);
    EXPECT_EQ ((double) info["tail"], 0.0);
    const auto* list = info["parameters"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->size(), 16);
    expectParameterRows (info, drumsParams, isVst3());

    // The framework's VST3 hosting lists no program when a plug-in has only one; the bundle still offers that one
    // to every host (in a VST3 program list, as an LV2 preset), and validators and menus need its name.
    const juce::StringArray defaultOnly { "Default" };
    EXPECT_EQ (strings (info["programs"]), isVst3() ? juce::StringArray() : defaultOnly);
    EXPECT_EQ (strings (info["declaredPrograms"]), defaultOnly);

    EXPECT_TRUE (strings (info["layouts"]).contains ("stereo->stereo"));
}

// The FIR oversampler's whole-sample latency and nothing else.
int expectedLatency (int choice)
{
    if (choice == 0)
        return 0;
    juce::dsp::Oversampling<float> os (2, (size_t) choice, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    os.initProcessing (512);
    return juce::roundToInt (os.getLatencyInSamples());
}

TEST_P (DrumsHostTest, ReportedLatencyMatchesTheImpulseForEveryOversamplingChoice)
{
    juce::StringArray args { "latency", bundle(), "--rate", "44100", "--rate", "48000", "--json" };
    args.addArray (atRest);
    const auto result = hostJson (args);
    const auto* rows = result["rows"].getArray();
    ASSERT_NE (rows, nullptr);
    ASSERT_EQ (rows->size(), 8);

    const juce::StringArray choices { "1X", "2X", "4X", "8X" };
    for (auto& row : *rows)
    {
        const int choice = choices.indexOf (row["choice"].toString());
        SCOPED_TRACE (row["rate"].toString() + " Hz " + row["choice"].toString());
        ASSERT_GE (choice, 0);
        EXPECT_EQ ((int) row["reported"], expectedLatency (choice));
        EXPECT_NEAR ((double) row["delay"], (double) (int) row["reported"], 0.05);
    }
    EXPECT_TRUE ((bool) result["match"]);
}

TEST_P (DrumsHostTest, StateRoundTripsByteForByteAndBadBlobsChangeNothing)
{
    expectStateRoundTrip (bundle(), isVst3(), 16, 12);
}

TEST_P (DrumsHostTest, DemoGrooveRendersFiniteThroughEveryDrumAndFactor)
{
    struct Case
    {
        juce::String name;
        juce::StringArray options;
        float ceiling;  // the hard clip times the output gain, where the clip is on
    };
    std::vector<Case> cases { { "KICK", {}, 0.966f },
                              { "ROOM timings, 8X", { "--param", "drum=ROOM", "--param", "oversampling=8X" }, 0.966f },
                              { "clip on, output +12 dB, 1X, block 37",
                                { "--param", "clip=0.5", "--param", "output=12", "--param", "oversampling=1X", "--block", "37" },
                                0.966f * 3.9810717f } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto summary = renderDemo (bundle(), scratch ("drums-demo.wav"), c.options, c.ceiling * (1.0 + 1.0e-6), 0.01);
        EXPECT_GE ((int) summary["samples"], 4 * 48000);
        EXPECT_LE ((int) summary["samples"], 8 * 48000);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, DrumsHostTest, ::testing::ValuesIn (formats),
                          [] (const auto& test) { return std::string (test.param.name); });
}
