// KELVO VOCALS in the processor property suite.
#include "ProcessorHarness.h"
#include "vocals/PluginProcessor.h"

namespace
{
kelvotest::ProcessorVariant vocalsVariant()
{
    kelvotest::ProcessorVariant variant;
    variant.name = "KelvoVocals";
    variant.create = [] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<KelvoVocalsProcessor>()); };
    variant.limiterCeiling = 0.966f;
    variant.oversamplingParameterId = "oversampling";
    variant.oversamplingChoices = 4;
    variant.numPresets = 8;
    variant.loadPreset = [] (juce::AudioProcessor& p, int index) { p.setCurrentProgram (index); };
    return variant;  // the defaults leave the tone step and the saturation out: already nearly linear
}
}  // namespace

namespace kelvotest
{
INSTANTIATE_TEST_SUITE_P (Vocals, ProcessorHarness, ::testing::Values (vocalsVariant()), variantName);
}
