#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace kelvotest
{

// What the processor property suite needs to know about one KELVO plug-in. Each plug-in's test program fills one
// of these and instantiates the suite with it (see BassVariant.cpp).
struct ProcessorVariant
{
    // Suffix of the test names: letters, digits and underscores.
    std::string name;

    std::function<std::unique_ptr<juce::AudioProcessor>()> create;

    // Largest |sample| (linear) the output may reach on every channel once prepared; nullopt without a limiter.
    std::optional<float> limiterCeiling;

    // The choice parameter that selects the oversampling factor; empty when the plug-in has none.
    juce::String oversamplingParameterId;
    int oversamplingChoices = 1;

    // Brings a fresh processor to settings where it is close to a pure delay, for the latency and silence checks.
    // Empty when the defaults already are.
    std::function<void (juce::AudioProcessor&)> makeNearlyLinear;

    // Every factory starting point (programs; drums: drum presets), for checks that must hold on each.
    int numPresets = 0;
    std::function<void (juce::AudioProcessor&, int)> loadPreset;
};

inline void PrintTo (const ProcessorVariant& variant, std::ostream* os) { *os << variant.name; }

inline std::string variantName (const ::testing::TestParamInfo<ProcessorVariant>& info) { return info.param.name; }

class ProcessorHarness : public ::testing::TestWithParam<ProcessorVariant>
{
};

}  // namespace kelvotest
