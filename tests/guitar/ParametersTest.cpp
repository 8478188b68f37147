#include "GuitarSupport.h"

namespace
{
// Layout order; the skews are the framework's centre rule in single precision.
const kelvotest::FloatParamCase floatCases[] = {
    { "input", "Input", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "hiCut", "Hi Cut", 2000, 20000, 1, 0.73390722f, 20000, "Hz", "OFF" },
    { "loCut", "Lo Cut", 20, 400, 1, 0.40973991f, 20, "Hz", "OFF" },
    { "low", "Low", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "lowFreq", "Low Freq", 60, 500, 1, 0.43677533f, 120, "Hz", "120 Hz" },
    { "mid", "Mid", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "midTone", "Mid Tone", 250, 4000, 1, 0.43067655f, 1000, "Hz", "1.00 kHz" },
    { "high", "High", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "deHarsh", "De-Harsh", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "chug", "Chug Control", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "compress", "Compress", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "saturate", "Saturate", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "output", "Output", -24, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "limit", "Limit", 0, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
};

// The values the skews put at the middle of the travel.
const std::pair<const char*, float> centres[] = { { "hiCut", 9000 }, { "loCut", 90 }, { "lowFreq", 150 }, { "midTone", 1000 } };

const char* const layoutOrder[] = { "input", "hiCut", "loCut", "low", "lowFreq", "lowShelf", "mid", "midTone", "high",
                                    "highPres", "deHarsh", "chug", "compress", "saturate", "satMode", "output",
                                    "limit", "oversampling" };

// Texts a host shows, through each parameter's own value-to-text function.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

const TextCase textCases[] = {
    { "hiCut", 19998, "20.0 kHz" }, { "hiCut", 19999, "OFF" },    { "hiCut", 9999, "10.00 kHz" },
    { "hiCut", 2000, "2.00 kHz" },  { "loCut", 20, "OFF" },        { "loCut", 21, "21 Hz" },
    { "loCut", 400, "400 Hz" },     { "lowFreq", 60, "60 Hz" },    { "lowFreq", 500, "500 Hz" },
    { "midTone", 4000, "4.00 kHz" }, { "midTone", 250, "250 Hz" }, { "input", 0.1f, "+0.1 dB" },
    { "input", -12, "-12.0 dB" },   { "high", 12, "+12.0 dB" },    { "output", -24, "-24.0 dB" },
    { "limit", 0, "0.0 dB" },       { "limit", 12, "+12.0 dB" },   { "limit", 0.1f, "+0.1 dB" },
    { "deHarsh", 0.375f, "38%" },   { "chug", 0.125f, "12%" },     { "compress", 1, "100%" },
    { "saturate", 0.555f, "56%" },
};
}

TEST (GuitarParameters, EighteenInLayoutOrderWithVersionHintOne)
{
    KelvoGuitarsProcessor p;
    kelvotest::expectParameterOrder (p, layoutOrder);
}

TEST (GuitarParameters, FloatRangesSkewsDefaultsLabelsAndTexts)
{
    KelvoGuitarsProcessor p;
    kelvotest::expectFloatParameters (p, floatCases);
    for (const auto& [id, centre] : centres)
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter (id));
        ASSERT_NE (f, nullptr);
        EXPECT_NEAR (f->range.convertTo0to1 (centre), 0.5f, 1e-5f) << id;
    }
}

TEST (GuitarParameters, ValueTextsOfEachKind)
{
    KelvoGuitarsProcessor p;
    for (const auto& c : textCases)
    {
        auto* param = p.apvts.getParameter (c.id);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getText (param->convertTo0to1 (c.value), 100), c.text) << c.id << " " << c.value;
    }
}

TEST (GuitarParameters, SwitchesAndChoices)
{
    KelvoGuitarsProcessor p;
    auto* lowShelf = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("lowShelf"));
    auto* highPres = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("highPres"));
    auto* sat = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("satMode"));
    auto* os = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("oversampling"));
    ASSERT_TRUE (lowShelf && highPres && sat && os);

    EXPECT_EQ (lowShelf->getName (100), "Low Shelf");
    EXPECT_EQ (highPres->getName (100), "High Presence");
    EXPECT_FALSE (lowShelf->get());
    EXPECT_FALSE (highPres->get());
    EXPECT_EQ (sat->getName (100), "Saturate Mode");
    EXPECT_EQ (sat->choices, juce::StringArray ({ "TAPE", "TUBE", "INFLATE" }));
    EXPECT_EQ (sat->getIndex(), 0);
    EXPECT_EQ (os->getName (100), "Oversampling");
    EXPECT_EQ (os->choices, juce::StringArray ({ "1X", "2X", "4X", "8X" }));
    EXPECT_EQ (os->getIndex(), 2);
    EXPECT_EQ (os->getCurrentValueAsText(), "4X");
}
