#include "bass/Parameters.h"
#include "bass/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"

namespace
{
using ParamCase = kelvotest::FloatParamCase;

// Floats ranges in layout order; the skews are the framework's centre rule in single precision.
const ParamCase floatCases[] = {
    { "input", "Amp Gain", 0, 1, 0.001f, 1, 0.3f, "", "30%" },
    { "ampMix", "Amp Mix", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "hiCut", "Hi Cut", 1000, 20000, 1, 0.519211f, 20000, "Hz", "OFF" },
    { "loCut", "Lo Cut", 20, 300, 1, 0.3562072f, 20, "Hz", "OFF" },
    { "low", "Low", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "lowFreq", "Low Freq", 40, 250, 1, 0.5532948f, 100, "Hz", "100 Hz" },
    { "lowComp", "Low Comp", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "lowMid", "Low Mid", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "lowMidFreq", "Low Mid Freq", 150, 1200, 1, 0.48300093f, 400, "Hz", "400 Hz" },
    { "lowMidComp", "Low Mid Comp", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "mid", "Mid", -12, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "midTone", "Mid Tone", 400, 3000, 1, 0.52823836f, 1000, "Hz", "1.00 kHz" },
    { "compress", "Compress", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "enhance", "Enhance", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "saturate", "Saturate", 0, 1, 0.001f, 1, 0, "", "0%" },
    { "output", "Output", -24, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
    { "limit", "Limit", 0, 12, 0.1f, 1, 0, "dB", "0.0 dB" },
};
}

TEST (Parameters, HostSeesTwentyOneInLayoutOrderWithVersionHintOne)
{
    KelvoBassProcessor p;
    kelvotest::expectParameterOrder (p, kbass::parameterIds);
}

TEST (Parameters, FloatRangesSkewsDefaultsLabelsAndTexts)
{
    KelvoBassProcessor p;
    kelvotest::expectFloatParameters (p, floatCases);
}

TEST (Parameters, ChoicesAndSwitch)
{
    KelvoBassProcessor p;
    auto* amp = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("ampType"));
    auto* sat = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("satMode"));
    auto* os = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("oversampling"));
    auto* bright = dynamic_cast<juce::AudioParameterBool*> (p.apvts.getParameter ("bright"));
    ASSERT_TRUE (amp && sat && os && bright);

    EXPECT_EQ (amp->choices, juce::StringArray ({ "CLEAN", "WARM", "CRUNCH", "DISTORTION", "FUZZ" }));
    EXPECT_EQ (sat->choices, juce::StringArray ({ "SMOOTH", "WARM", "HARD" }));
    EXPECT_EQ (os->choices, juce::StringArray ({ "1X", "2X", "4X", "8X" }));
    EXPECT_EQ (amp->getName (100), "Amp Type");
    EXPECT_EQ (sat->getName (100), "Saturate Mode");
    EXPECT_EQ (os->getName (100), "Oversampling");
    EXPECT_EQ (bright->getName (100), "Bright");
    EXPECT_EQ (amp->getIndex(), 0);
    EXPECT_EQ (sat->getIndex(), 0);
    EXPECT_EQ (os->getIndex(), 2);
    EXPECT_FALSE (bright->get());
    EXPECT_EQ (amp->getCurrentValueAsText(), "CLEAN");
    EXPECT_EQ (os->getCurrentValueAsText(), "4X");
}
