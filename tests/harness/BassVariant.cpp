// KELVO BASS in the processor property suite.
#include "ProcessorHarness.h"
#include "bass/PluginProcessor.h"

namespace
{
kelvotest::ProcessorVariant bassVariant()
{
    kelvotest::ProcessorVariant variant;
    variant.name = "KelvoBass";
    variant.create = [] { return std::unique_ptr<juce::AudioProcessor> (std::make_unique<KelvoBassProcessor>()); };
    variant.limiterCeiling = 0.966f;
    variant.oversamplingParameterId = "oversampling";
    variant.oversamplingChoices = 4;
    variant.numPresets = 8;  // the programs, loaded through setCurrentProgram
    return variant;  // the defaults bypass the amp and saturation stages: already nearly linear
}
}  // namespace

namespace kelvotest
{
INSTANTIATE_TEST_SUITE_P (Bass, ProcessorHarness, ::testing::Values (bassVariant()), variantName);
}
