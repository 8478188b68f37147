#include "drums/Parameters.h"
#include "drums/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"
#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    const char* id;
    float value;
    const char* expected;
};

// The texts hosts show, through each parameter's own text function.
const TextCase textCases[] = {
    { "highCut", 21998.0f, "22.0 kHz" },
    { "highCut", 21999.0f, "OFF" },
    { "highCut", 22000.0f, "OFF" },
    { "highCut", 19999.0f, "20.0 kHz" },
    { "highCut", 9999.0f, "10.00 kHz" },
    { "highCut", 1000.0f, "1.00 kHz" },
    { "lowCut", 20.0f, "OFF" },
    { "lowCut", 21.0f, "21 Hz" },
    { "lowCut", 1000.0f, "1.00 kHz" },
    { "midFreq", 999.0f, "999 Hz" },
    { "tightFreq", 110.0f, "110 Hz" },
    { "smoothFreq", 14000.0f, "14.0 kHz" },
    { "mid", 0.0f, "0.0 dB" },
    { "mid", -3.0f, "-3.0 dB" },
    { "mid", 12.0f, "+12.0 dB" },
    { "output", -24.0f, "-24.0 dB" },
    { "tight", 0.125f, "12%" },
    { "smooth", 0.35f, "35%" },
    { "comp", 1.0f, "100%" },
    { "drive", 0.0f, "0%" },
    { "clip", 0.555f, "56%" },
};

// Float ranges in layout order with the layout's defaults; skews from the framework's centre rule in single precision.
const kelvotest::FloatParamCase floatCases[] = {
    { "lowCut", "Low Cut", 20, 1000, 1, 0.3036946f, 20, "Hz", nullptr },
    { "highCut", "High Cut", 1000, 22000, 1, 0.6309298f, 22000, "Hz", nullptr },
    { "mid", "Mid", -12, 12, 0.1f, 1, 0, "dB", nullptr },
    { "midFreq", "Mid Freq", 150, 8000, 1, 0.3118025f, 800, "Hz", nullptr },
    { "tight", "Tail", 0, 1, 0.001f, 1, 0, "", nullptr },
    { "tightFreq", "Tail Freq", 30, 400, 1, 0.4526006f, 100, "Hz", nullptr },
    { "smooth", "Tame", 0, 1, 0.001f, 1, 0, "", nullptr },
    { "smoothFreq", "Tame Freq", 2000, 14000, 1, 0.6309298f, 6000, "Hz", nullptr },
    { "comp", "Comp", 0, 1, 0.001f, 1, 0, "", nullptr },
    { "drive", "Drive", 0, 1, 0.001f, 1, 0, "", nullptr },
    { "clip", "Clip", 0, 1, 0.001f, 1, 0, "", nullptr },
    { "output", "Output", -24, 12, 0.1f, 1, 0, "dB", nullptr },
};
}

TEST (DrumsParameters, SixteenInLayoutOrderWithVersionHintOne)
{
    const char* ids[] = { "drum", "lowCut", "highCut", "mid", "midFreq", "tight", "tightFreq", "smooth",
                          "smoothFreq", "comp", "slam", "drive", "clip", "output", "oversampling", "phase" };
    KelvoDrumsProcessor p;
    kelvotest::expectParameterOrder (p, ids);
}

TEST (DrumsParameters, ValueTexts)
{
    KelvoDrumsProcessor p;
    for (const auto& c : textCases)
    {
        auto* param = p.apvts.getParameter (c.id);
        ASSERT_NE (param, nullptr) << c.id;
        EXPECT_EQ (param->getText (param->convertTo0to1 (c.value), 0), juce::String (c.expected)) << c.id << " " << c.value;
    }
}

TEST (DrumsParameters, FloatRangesSkewsDefaultsAndLabels)
{
    KelvoDrumsProcessor p;
    kelvotest::expectFloatParameters (p, floatCases);
}

TEST (DrumsParameters, ChoicesAndSwitches)
{
    KelvoDrumsProcessor p;
    auto* drum = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("drum"));
    auto* os = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("oversampling"));
    auto* slam = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("slam"));
    auto* phase = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("phase"));
    ASSERT_TRUE (drum && os && slam && phase);

    EXPECT_EQ (drum->choices, juce::StringArray ({ "KICK", "SNARE", "SN BTM", "TOM", "HAT", "OH", "ROOM", "BUS" }));
    EXPECT_EQ (kelvo::drumNames(), drum->choices);
    EXPECT_EQ (os->choices, juce::StringArray ({ "1X", "2X", "4X", "8X" }));
    EXPECT_EQ (drum->getName (100), "Drum");
    EXPECT_EQ (os->getName (100), "Oversampling");
    EXPECT_EQ (slam->getName (100), "Slam");
    EXPECT_EQ (phase->getName (100), "Phase Invert");
    EXPECT_EQ (os->getIndex(), 2);
    EXPECT_EQ (os->getCurrentValueAsText(), "4X");
    EXPECT_FALSE (slam->get());
    EXPECT_FALSE (phase->get());
    EXPECT_EQ (drum->getCurrentValueAsText(), "KICK");
}
