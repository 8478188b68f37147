// KELVO GUITAR in the processor property suite.
#include "ProcessorHarness.h"
#include "guitar/PluginProcessor.h"

namespace
{
kelvotest::ProcessorVariant guitarVariant()
{
    kelvotest::ProcessorVariant variant;
    variant.name = "KelvoGuitar";
    variant.create = [] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<KelvoGuitarsProcessor>()); };
    variant.limiterCeiling = 0.966f;
    variant.oversamplingParameterId = "oversampling";
    variant.oversamplingChoices = 4;
    variant.numPresets = 8;
    variant.loadPreset = [] (juce::AudioProcessor& p, int index) { p.setCurrentProgram (index); };
    return variant;  // the defaults bypass the EQ, the dynamics and the saturation: already nearly linear
}
}  // namespace

namespace kelvotest
{
INSTANTIATE_TEST_SUITE_P (Guitar, ProcessorHarness, ::testing::Values (guitarVariant()), variantName);
}
