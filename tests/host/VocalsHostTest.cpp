// Runs the kelvo-host program on the built KELVO VOCALS bundles and checks what a host sees: parameters and
// their texts, programs, latency, saved state and the rendered vocal demo.
#include "HostTestSupport.h"

namespace
{
using namespace kelvotest::hosting;

const Format vocalsFormats[] = { { "VST3", vst3BundleOf (KELVO_VOCALS_VST3_BINARY) }, { "LV2", lv2BundleOf (KELVO_VOCALS_LV2_BINARY) } };

class VocalsHostTest : public BundleTest
{
};

const ParamRow vocalsParams[] = {
    { "input", "Input", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "loCut", "Low Cut", "Hz", "OFF", "500 Hz", "OFF", "20", "500", "20", "" },
    { "hiCut", "High Cut", "Hz", "2.00 kHz", "OFF", "OFF", "2000", "20000", "20000", "" },
    { "low", "Low", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "lowFreq", "Low Freq", "Hz", "60 Hz", "600 Hz", "200 Hz", "60", "600", "200", "" },
    { "lowShelf", "Low Shelf", "", "", "", "Off", "", "", "Off", "Off|On" },
    { "mid", "Mid", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "midTone", "Mid Tone", "Hz", "200 Hz", "5.00 kHz", "1.00 kHz", "200", "5000", "1000", "" },
    { "high", "High", "dB", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "highMode", "High Mode", "", "", "", "AIR", "", "", "AIR", "AIR|PRESENCE|BRIGHT" },
    { "deEss", "De-Ess", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "control", "Control", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "push", "Push", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "pushMode", "Push Mode", "", "", "", "SMOOTH", "", "", "SMOOTH", "SMOOTH|PUNCH|AGGRO" },
    { "saturate", "Saturate", "", "0%", "100%", "0%", "0", "1", "0", "" },
    { "satMode", "Saturate Mode", "", "", "", "TAPE", "", "", "TAPE", "TAPE|TUBE|EDGE" },
    { "output", "Output", "dB", "-24.0 dB", "+12.0 dB", "0.0 dB", "-24", "12", "0", "" },
    { "limit", "Limit", "dB", "0.0 dB", "+12.0 dB", "0.0 dB", "0", "12", "0", "" },
    { "oversampling", "Oversampling", "", "", "", "4X", "", "", "4X", "1X|2X|4X|8X" },
};

const juce::StringArray vocalsPrograms { "Default", "Pop Lead", "Rock Scream", "Rap Upfront",
                                         "Soft Ballad", "Backing Vocals", "Podcast Voice", "Radio Lo-Fi" };

constexpr float limiterCeiling = 0.966f;
constexpr int phraseSamples = 318720;  // the vocal phrase lasts 6.64 s, here at 48 kHz
}

TEST_P (VocalsHostTest, InfoListsTheParametersProgramsAndLayouts)
{
    const auto info = hostJson ({ "info", bundle(), "--json" });
    ASSERT_TRUE (info.isObject());
    EXPECT_EQ (info["name"].toString(), "KELVO VOCALS");
    EXPECT_EQ (info["format"].toString(), GetParam().name);
    EXPECT_EQ ((double) info["tail"], 0.0);
    expectParameterRows (info, vocalsParams, isVst3());
    EXPECT_EQ (strings (info["programs"]), vocalsPrograms);
    EXPECT_EQ (strings (info["declaredPrograms"]), vocalsPrograms) << "the bundle's own VST3 program list or LV2 presets";

    const auto layouts = strings (info["layouts"]);
    EXPECT_TRUE (layouts.contains ("stereo->stereo"));
    EXPECT_FALSE (layouts.contains ("mono->stereo"));
    if (isVst3())  // the LV2 bundle declares its default stereo ports only
    {
        EXPECT_TRUE (layouts.contains ("mono->mono"));
    }
}

TEST_P (VocalsHostTest, LatencyIsTheLookAheadPlusOneSaturationOversampler)
{
    expectLatencyRows (bundle(), 1);
    EXPECT_EQ (expectedLatency (44100, 0, 1), 66);
    EXPECT_EQ (expectedLatency (48000, 0, 1), 72);
}

TEST_P (VocalsHostTest, StateRoundTripsByteForByteAndBadBlobsChangeNothing)
{
    expectStateRoundTrip (bundle(), isVst3(), 19, 15);
}

TEST_P (VocalsHostTest, VocalDemoRendersFiniteWithinTheCeilingForEveryProgram)
{
    struct Case { juce::String name; juce::StringArray options; };
    std::vector<Case> cases { { "defaults", {} },
                              { "hot 8X block 37", { "--param", "output=12", "--param", "limit=12", "--param", "oversampling=8X", "--block", "37" } },
                              { "everything on 1X", { "--param", "deEss=1", "--param", "control=1", "--param", "push=1", "--param", "pushMode=AGGRO",
                                                      "--param", "saturate=1", "--param", "satMode=TUBE", "--param", "oversampling=1X" } } };
    for (int p = 0; p < vocalsPrograms.size(); ++p)
        cases.push_back ({ vocalsPrograms[p], { "--program", juce::String (p) } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        const auto summary = renderDemo (bundle(), scratch ("vocal-demo.wav"), c.options, limiterCeiling + 1.0e-6, 0.02);
        EXPECT_TRUE (summary["input"].toString().startsWith ("demo vocal phrase")) << summary["input"].toString();  // then the settings
        EXPECT_NEAR ((double) summary["inPeak"], 0.708, 1e-4);
        EXPECT_EQ ((int) summary["samples"], phraseSamples);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, VocalsHostTest, ::testing::ValuesIn (vocalsFormats),
                          [] (const auto& test) { return std::string (test.param.name); });
