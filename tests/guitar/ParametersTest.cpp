#include "GuitarSupport.h"

namespace
{
struct FloatCase
{
    const char* id;
    const char* name;
    float start, end, interval, skew, centre, def;
    const char* label;
    const char* defaultText;
};

// Layout order; the skews are the framework's centre rule in single precision (centre 0 where there is none).
const FloatCase floatCases[] = {
    { "input", "Input", -12, 12, 0.1f, 1, 0, 0, "dB", "0.0 dB" },
    { "hiCut", "Hi Cut", 2000, 20000, 1, 0.73390722f, 9000, 20000, "Hz", "OFF" },
    { "loCut", "Lo Cut", 20, 400, 1, 0.40973991f, 90, 20, "Hz", "OFF" },
    { "low", "Low", -12, 12, 0.1f, 1, 0, 0, "dB", "0.0 dB" },
    { "lowFreq", "Low Freq", 60, 500, 1, 0.43677533f, 150, 120, "Hz", "120 Hz" },
    { "mid", "Mid", -12, 12, 0.1f, 1, 0, 0, "dB", "0.0 dB" },
    { "midTone", "Mid Tone", 250, 4000, 1, 0.43067655f, 1000, 1000, "Hz", "1.00 kHz" },
    { "high", "High", -12, 12, 0.1f, 1, 0, 0, "dB", "0.0 dB" },
    { "deHarsh", "De-Harsh", 0, 1, 0.001f, 1, 0, 0, "", "0%" },
    { "chug", "Chug Control", 0, 1, 0.001f, 1, 0, 0, "", "0%" },
    { "compress", "Compress", 0, 1, 0.001f, 1, 0, 0, "", "0%" },
    { "saturate", "Saturate", 0, 1, 0.001f, 1, 0, 0, "", "0%" },
    { "output", "Output", -24, 12, 0.1f, 1, 0, 0, "dB", "0.0 dB" },
    { "limit", "Limit", 0, 12, 0.1f, 1, 0, 0, "dB", "0.0 dB" },
};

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
    const auto& list = p.getParameters();
    ASSERT_EQ (list.size(), (int) std::size (layoutOrder));
    for (int i = 0; i < list.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), layoutOrder[i]);
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }
}

TEST (GuitarParameters, FloatRangesSkewsDefaultsLabelsAndTexts)
{
    KelvoGuitarsProcessor p;
    for (const auto& c : floatCases)
    {
        SCOPED_TRACE (c.id);
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p.apvts.getParameter (c.id));
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->getName (100), c.name);
        EXPECT_FLOAT_EQ (f->range.start, c.start);
        EXPECT_FLOAT_EQ (f->range.end, c.end);
        EXPECT_FLOAT_EQ (f->range.interval, c.interval);
        EXPECT_NEAR (f->range.skew, c.skew, 1e-6);
        if (c.centre != 0)
            EXPECT_NEAR (f->range.convertTo0to1 (c.centre), 0.5f, 1e-5f);
        EXPECT_FLOAT_EQ (f->get(), c.def);
        EXPECT_EQ (f->getLabel(), c.label);
        EXPECT_EQ (f->getCurrentValueAsText(), c.defaultText);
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
