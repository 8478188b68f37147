#pragma once
#include "guitar/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

// Small helpers of the KELVO GUITAR tests: parameters set in their own units, blocks run as a host does.
namespace guitartest
{
using kelvotest::run;

inline void set (KelvoGuitarsProcessor& p, const char* id, float value) { kelvotest::setParameter (p, id, value); }

inline float valueOf (KelvoGuitarsProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline double dbOf (double gain) { return 20.0 * std::log10 (gain); }

// A sine of `hz` at `level` on every channel, starting at sample `offset` of the sine.
inline juce::AudioBuffer<float> sine (int channels, int samples, double rate, double hz, float level, int offset = 0)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float x = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (i + offset) / rate);
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, x);
    }
    return b;
}
}
