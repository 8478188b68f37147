// Runs the kelvo-host program on the built KELVO GUITAR bundles and checks what a host sees: parameters,
// programs, latency, saved state and the rendered demo.
#include "HostTestSupport.h"

using namespace hosttest;

namespace
{
const juce::String vst3Bundle = vst3BundleOf (KELVO_GUITAR_VST3_BINARY);
const juce::String lv2Bundle = lv2BundleOf (KELVO_GUITAR_LV2_BINARY);
const Format formats[] = { { "VST3", vst3Bundle.toRawUTF8() }, { "LV2", lv2Bundle.toRawUTF8() } };

class GuitarHostTest : public BundleTest
{
protected:
    GuitarHostTest() : BundleTest ("kelvo-guitar-host-tests") {}
};

// VST3 carries the plug-in's own texts; LV2 the values in the parameter's units and the texts of choices.
struct ParamRow
{
    const char* id;
    const char* name;
    const char* minText;
    const char* maxText;
    const char* defaultText;
    const char* lv2Min;
    const char* lv2Max;
    const char* lv2Default;
    const char* items; // choices joined by "|", empty for numbers
};

const ParamRow guitarParams[] = {
    { "input", "Input", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "hiCut", "Hi Cut", "2.00 kHz", "OFF", "OFF", "2000", "20000", "20000", "" },
    { "loCut", "Lo Cut", "OFF", "400 Hz", "OFF", "20", "400", "20", "" },
    { "low", "Low", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "lowFreq", "Low Freq", "60 Hz", "500 Hz", "120 Hz", "60", "500", "120", "" },
    { "lowShelf", "Low Shelf", "", "", "Off", "", "", "Off", "Off|On" },
    { "mid", "Mid", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "midTone", "Mid Tone", "250 Hz", "4.00 kHz", "1.00 kHz", "250", "4000", "1000", "" },
    { "high", "High", "-12.0 dB", "+12.0 dB", "0.0 dB", "-12", "12", "0", "" },
    { "highPres", "High Presence", "", "", "Off", "", "", "Off", "Off|On" },
    { "deHarsh", "De-Harsh", "0%", "100%", "0%", "0", "1", "0", "" },
    { "chug", "Chug Control", "0%", "100%", "0%", "0", "1", "0", "" },
    { "compress", "Compress", "0%", "100%", "0%", "0", "1", "0", "" },
    { "saturate", "Saturate", "0%", "100%", "0%", "0", "1", "0", "" },
    { "satMode", "Saturate Mode", "", "", "TAPE", "", "", "TAPE", "TAPE|TUBE|INFLATE" },
    { "output", "Output", "-24.0 dB", "+12.0 dB", "0.0 dB", "-24", "12", "0", "" },
    { "limit", "Limit", "0.0 dB", "+12.0 dB", "0.0 dB", "0", "12", "0", "" },
    { "oversampling", "Oversampling", "", "", "4X", "", "", "4X", "1X|2X|4X|8X" },
};

const juce::StringArray guitarPrograms { "Default", "Rhythm Metal Tight", "Djent Chug", "Crunch Rock",
                                         "Lead Smooth", "Clean Sparkle", "Acoustic Polish", "Wall of Fuzz" };

constexpr float limiterCeiling = 0.966f;
}

TEST_P (GuitarHostTest, InfoListsTheParametersProgramsAndLayouts)
{
    const auto info = hostJson ({ "info", bundle(), "--json" });
    ASSERT_TRUE (info.isObject());
    EXPECT_EQ (info["name"].toString(), "KELVO GUITAR");
    EXPECT_EQ ((double) info["tail"], 0.0);
    EXPECT_EQ (strings (info["programs"]), guitarPrograms);
    EXPECT_TRUE (strings (info["layouts"]).contains ("stereo->stereo"));

    const auto* list = info["parameters"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->size(), 18);
    for (int i = 0; i < (int) std::size (guitarParams); ++i)
    {
        const auto& row = guitarParams[i];
        SCOPED_TRACE (row.id);
        const auto* p = findParam (info, row.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ ((*p)["name"].toString(), row.name);
        EXPECT_EQ (strings ((*p)["items"]).joinIntoString ("|"), row.items);
        if (isVst3())
        {
            EXPECT_EQ (list->getReference (i)["id"].toString(), row.id); // LV2 declares no order
            EXPECT_EQ ((*p)["defaultText"].toString(), row.defaultText);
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

// The look-ahead (66 samples at 44.1 kHz, 72 at 48 kHz) plus the one saturation oversampler in use.
TEST_P (GuitarHostTest, ReportedLatencyMatchesTheImpulseForEveryOversamplingChoice)
{
    const auto result = hostJson ({ "latency", bundle(), "--rate", "44100", "--rate", "48000", "--json" });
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
        EXPECT_EQ ((int) row["reported"], (rate == 44100 ? 66 : 72) + oversamplerLatency (choice));
        EXPECT_EQ ((int) row["measured"], (int) row["reported"]);
    }
}

TEST_P (GuitarHostTest, StateRoundTripsAndBadBlobsChangeNothing)
{
    const auto result = hostJson ({ "state", bundle(), "--json" });
    EXPECT_TRUE ((bool) result["identical"]);
    EXPECT_GE ((int) result["restoredAwayFromDefault"], 15);
    const auto* bad = result["bad"].getArray();
    ASSERT_NE (bad, nullptr);
    EXPECT_GE (bad->size(), 9);
    for (auto& b : *bad)
        EXPECT_TRUE ((bool) b["passed"]) << b["blob"].toString().toStdString();
    EXPECT_TRUE ((bool) result["passed"]);
}

TEST_P (GuitarHostTest, DemoRendersFiniteAndWithinTheCeilingOnEveryProgram)
{
    struct RenderCase
    {
        juce::String name;
        juce::StringArray options;
    };
    std::vector<RenderCase> cases { { "defaults", {} },
                                    { "hot 8X block 37", { "--param", "input=12", "--param", "limit=12", "--param", "oversampling=8X", "--block", "37" } } };
    for (int p = 0; p < guitarPrograms.size(); ++p)
        cases.push_back ({ guitarPrograms[p], { "--program", juce::String (p) } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = scratch ("demo.wav");
        out.deleteFile();
        juce::StringArray args { "render", bundle(), out.getFullPathName(), "--json" };
        args.addArray (c.options);
        const auto summary = hostJson (args);
        EXPECT_TRUE ((bool) summary["finite"]);
        EXPECT_LE ((double) summary["outPeak"], limiterCeiling + 1.0e-6);
        EXPECT_GT ((double) summary["outRms"], 0.01);
        EXPECT_EQ ((int) summary["samples"], 6 * 48000);

        int channels = 0, samples = 0;
        const float peak = filePeak (out, channels, samples);
        EXPECT_EQ (channels, 2);
        EXPECT_EQ (samples, 6 * 48000);
        EXPECT_NEAR (peak, (double) summary["outPeak"], 1.0e-6);
    }
}

TEST_P (GuitarHostTest, OutOfRangeGuitarValuesAreRefused)
{
    const auto out = scratch ("never.wav");
    const juce::StringArray bad[] = { { "hiCut=1999" }, { "loCut=401" }, { "lowFreq=59" }, { "satMode=HARD" }, { "ampType=0" } };
    for (const auto& value : bad)
    {
        out.deleteFile();
        const auto run = host ({ "render", bundle(), out.getFullPathName(), "--param", value[0] }, true);
        EXPECT_EQ (run.exitCode, 1) << value[0];
        EXPECT_TRUE (run.output.startsWith ("kelvo-host: ")) << run.output;
        EXPECT_FALSE (out.exists());
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, GuitarHostTest, ::testing::ValuesIn (formats),
                          [] (const auto& test) { return std::string (test.param.name); });
