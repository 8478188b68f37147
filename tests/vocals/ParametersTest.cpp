#include "vocals/Parameters.h"
#include "vocals/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"

namespace
{
using ParamCase = kelvotest::FloatParamCase;

// Float ranges in layout order; the skews are the framework's centre rule in single precision.
const ParamCase floatCases[] = {
    { "input", "Input", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "loCut", "Low Cut", 20, 500, 1, 0.3868528f, 20, "Hz", "OFF" },
    { "hiCut", "High Cut", 2000, 20000, 1, 0.73390722f, 20000, "Hz", "OFF" },
    { "low", "Low", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "lowFreq", "Low Freq", 60, 600, 1, 0.51347023f, 200, "Hz", "200 Hz" },
    { "mid", "Mid", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "midTone", "Mid Tone", 200, 5000, 1, 0.3868528f, 1000, "Hz", "1.00 kHz" },
    { "high", "High", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "deEss", "De-Ess", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "control", "Control", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "push", "Push", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "saturate", "Saturate", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "output", "Output", -24, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "limit", "Limit", 0, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
};

juce::String textAt (KelvoVocalsProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    return param->getText (param->convertTo0to1 (value), 100);
}
}

TEST (VocalsParameters, HostSeesNineteenInLayoutOrderWithVersionHintOne)
{
    const char* ids[] = { "input", "loCut", "hiCut", "low", "lowFreq", "lowShelf", "mid", "midTone", "high", "highMode",
                          "deEss", "control", "push", "pushMode", "saturate", "satMode", "output", "limit", "oversampling" };
    KelvoVocalsProcessor p;
    kelvotest::expectParameterOrder (p, ids);
}

TEST (VocalsParameters, FloatRangesSkewsDefaultsLabelsAndTexts)
{
    KelvoVocalsProcessor p;
    kelvotest::expectFloatParameters (p, floatCases);
}

TEST (VocalsParameters, ValueTextsAndTravelCentres)
{
    struct Case { const char* id; float value; const char* text; };
    KelvoVocalsProcessor p;
    for (auto c : { Case { "loCut", 20, "OFF" }, Case { "loCut", 100, "100 Hz" }, Case { "loCut", 500, "500 Hz" },
                    Case { "hiCut", 20000, "OFF" }, Case { "hiCut", 19998, "20.0 kHz" }, Case { "hiCut", 2000, "2.00 kHz" },
                    Case { "midTone", 1500, "1.50 kHz" }, Case { "lowFreq", 600, "600 Hz" },
                    Case { "limit", 0, "0.0 dB" }, Case { "limit", 2.5f, "+2.5 dB" },
                    Case { "input", -12, "-12.0 dB" }, Case { "output", 12, "+12.0 dB" },
                    Case { "deEss", 0.45f, "45%" }, Case { "push", 1, "100%" },
                    Case { "highMode", 1, "PRESENCE" }, Case { "pushMode", 2, "AGGRO" }, Case { "satMode", 0, "TAPE" },
                    Case { "satMode", 1, "TUBE" }, Case { "satMode", 2, "EDGE" }, Case { "oversampling", 3, "8X" } })
        EXPECT_EQ (textAt (p, c.id, c.value), c.text) << c.id << " " << c.value;

    struct Centre { const char* id; float centre; };
    for (auto c : { Centre { "lowFreq", 200 }, Centre { "hiCut", 9000 }, Centre { "loCut", 100 }, Centre { "midTone", 1000 } })
        EXPECT_NEAR (p.apvts.getParameter (c.id)->convertFrom0to1 (0.5f), c.centre, 0.5f) << c.id;
}

TEST (VocalsParameters, ChoicesAndSwitch)
{
    struct Case { const char* id; const char* name; juce::StringArray items; int def; };
    KelvoVocalsProcessor p;
    for (const auto& c : { Case { "highMode", "High Mode", { "AIR", "PRESENCE", "BRIGHT" }, 0 },
                           Case { "pushMode", "Push Mode", { "SMOOTH", "PUNCH", "AGGRO" }, 0 },
                           Case { "satMode", "Saturate Mode", { "TAPE", "TUBE", "EDGE" }, 0 },
                           Case { "oversampling", "Oversampling", { "1X", "2X", "4X", "8X" }, 2 } })
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter (c.id));
        ASSERT_NE (choice, nullptr) << c.id;
        EXPECT_EQ (choice->choices, c.items);
        EXPECT_EQ (choice->getName (100), c.name);
        EXPECT_EQ (choice->getIndex(), c.def);
        EXPECT_EQ (choice->getLabel(), "");
    }
    auto* shelf = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("lowShelf"));
    ASSERT_NE (shelf, nullptr);
    EXPECT_EQ (shelf->getName (100), "Low Shelf");
    EXPECT_FALSE (shelf->get());
}
