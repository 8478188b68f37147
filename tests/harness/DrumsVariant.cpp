// KELVO DRUMS in the processor property suite.
#include "ProcessorHarness.h"
#include "drums/PluginProcessor.h"

namespace
{
void set (juce::AudioProcessor& processor, const char* id, float value)
{
    auto* p = static_cast<KelvoDrumsProcessor&> (processor).apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

float valueOf (juce::AudioProcessor& processor, const char* id)
{
    return static_cast<KelvoDrumsProcessor&> (processor).apvts.getRawParameterValue (id)->load();
}

kelvotest::ProcessorVariant drumsVariant()
{
    kelvotest::ProcessorVariant variant;
    variant.name = "KelvoDrums";
    variant.create = [] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<KelvoDrumsProcessor>()); };
    variant.oversamplingParameterId = "oversampling";
    variant.oversamplingChoices = 4;

    // A new instance holds the KICK starting point; everything at rest leaves the oversamplers alone in the path.
    variant.makeNearlyLinear = [] (juce::AudioProcessor& p) {
        set (p, "lowCut", 20.0f);
        set (p, "highCut", 22000.0f);
        for (auto* id : { "mid", "tight", "smooth", "comp", "drive", "clip", "output" })
            set (p, id, 0.0f);
    };

    variant.numPresets = 8;
    variant.loadPreset = [] (juce::AudioProcessor& p, int index) { static_cast<KelvoDrumsProcessor&> (p).loadDrumPreset (index); };

    // The hard clip at 0.966 comes before the output gain.
    variant.outputCeiling = [] (juce::AudioProcessor& p) -> std::optional<float> {
        if (! (valueOf (p, "clip") > 0.0005f))
            return std::nullopt;
        return 0.966f * std::pow (10.0f, 0.05f * valueOf (p, "output"));
    };
    return variant;
}
}  // namespace

namespace kelvotest
{
INSTANTIATE_TEST_SUITE_P (Drums, ProcessorHarness, ::testing::Values (drumsVariant()), variantName);
}
