// Runs the kelvo-host program on the built KELVO GUITAR bundles and checks what a host sees: parameters and their
// texts, programs, latency, saved state and the rendered guitar demo.
#include "HostTestSupport.h"

namespace
{
using namespace kelvotest::hosting;

const Format guitarFormats[] = { { "VST3", vst3BundleOf (KELVO_GUITAR_VST3_BINARY) }, { "LV2", lv2BundleOf (KELVO_GUITAR_LV2_BINARY) } };

class GuitarHostTest : public BundleTest
{
};

const ParamRow guitarParams[] = {
    { "input", "Input", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "hiCut", "Hi Cut", "Hz", "2.00 kHz", "OFF", "OFF", "2000", "20000", "20000", "" },
    { "loCut", "Lo Cut", "Hz", "OFF", "400 Hz", "OFF", "20", "400", "20", "" },
    { "low", "Low", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "lowFreq", "Low Freq", "Hz", "60 Hz", "500 Hz", "120 Hz", "60", "500", "120", "" },
    { "lowShelf", "Low Shelf", "", "", "", "Off", "", "", "Off", "Off|On" },
    { "mid", "Mid", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "midTone", "Mid Tone", "Hz", "250 Hz", "4.00 kHz", "1.00 kHz", "250", "4000", "1000", "" },
    { "high", "High", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "highPres", "High Presence", "", "", "", "Off", "", "", "Off", "Off|On" },
    { "deHarsh", "De-Harsh", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "chug", "Chug Control", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "compress", "Compress", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "saturate", "Saturate", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "satMode", "Saturate Mode", "", "", "", "TAPE", "", "", "TAPE", "TAPE|TUBE|INFLATE" },
    { "output", "Output", "dB", "-24.0 dB", "+12.0 dB", "0.0 dB", "-24", "12", "0", "" },
    { "limit", "Limit", "dB", "0.0 dB", "+12.0 dB", "0.0 dB", "0", "12", "0", "" },
    { "oversampling", "Oversampling", "", "", "", "4X", "", "", "4X", "1X|2X|4X|8X" },
};

const juce::StringArray guitarPrograms { "Default", "Rhythm Metal Tight", "Djent Chug", "Crunch Rock",
                                         "Lead Smooth", "Clean Sparkle", "Acoustic Polish", "Wall of Fuzz" };

constexpr float limiterCeiling = 0.966f;
constexpr int riffSamples = 6 * 48000; // the guitar riff lasts 6 s, here at 48 kHz
}

TEST_P (GuitarHostTest, InfoListsTheParametersProgramsAndLayouts)
{
    const auto info = hostJson ({ "info", bundle(), "--json" });
    ASSERT_TRUE (info.isObject());
    EXPECT_EQ (info["name"].toString(), "KELVO GUITAR");
    EXPECT_EQ (info["format"].toString(), GetParam().name);
    EXPECT_EQ ((double) info["tail"], 0.0);
    expectParameterRows (info, guitarParams, isVst3());
    EXPECT_EQ (strings (info["programs"]), guitarPrograms);
    EXPECT_EQ (strings (info["declaredPrograms"]), guitarPrograms) << "the bundle's own VST3 program list or LV2 presets";
    EXPECT_TRUE (strings (info["layouts"]).contains ("stereo->stereo"));
}

TEST_P (GuitarHostTest, LatencyIsTheLookAheadPlusOneSaturationOversampler)
{
    expectLatencyRows (bundle(), 1);
}

TEST_P (GuitarHostTest, StateRoundTripsByteForByteAndBadBlobsChangeNothing)
{
    expectStateRoundTrip (bundle(), isVst3(), 18, 15);
}

TEST_P (GuitarHostTest, GuitarDemoRendersFiniteWithinTheCeilingForEveryProgram)
{
    struct Case { juce::String name; juce::StringArray options; };
    std::vector<Case> cases { { "defaults", {} },
                              { "hot 8X block 37", { "--param", "input=12", "--param", "limit=12", "--param", "oversampling=8X", "--block", "37" } },
                              { "everything on 1X", { "--param", "deHarsh=1", "--param", "chug=1", "--param", "compress=1",
                                                      "--param", "saturate=1", "--param", "satMode=INFLATE", "--param", "oversampling=1X" } } };
    for (int p = 0; p < guitarPrograms.size(); ++p)
        cases.push_back ({ guitarPrograms[p], { "--program", juce::String (p) } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        const auto summary = renderDemo (bundle(), scratch ("guitar-demo.wav"), c.options, limiterCeiling + 1.0e-6, 0.01);
        EXPECT_TRUE (summary["input"].toString().startsWith ("demo guitar riff")) << summary["input"].toString();  // then the settings
        EXPECT_NEAR ((double) summary["inPeak"], 0.708, 1e-4);
        EXPECT_EQ ((int) summary["samples"], riffSamples);
    }
}

TEST_P (GuitarHostTest, OutOfRangeGuitarValuesAreRefused)
{
    const auto out = scratch ("never.wav");
    for (const char* value : { "hiCut=1999", "loCut=401", "lowFreq=59", "satMode=HARD", "ampType=0" })
    {
        out.deleteFile();
        const auto run = host ({ "render", bundle(), out.getFullPathName(), "--param", value }, true);
        EXPECT_EQ (run.exitCode, 1) << value;
        EXPECT_TRUE (run.output.startsWith ("kelvo-host: ")) << run.output;
        EXPECT_FALSE (out.exists()) << value;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, GuitarHostTest, ::testing::ValuesIn (guitarFormats),
                          [] (const auto& test) { return std::string (test.param.name); });
