#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

// Whole-buffer helpers the processors share, on the framework's vector operations.
namespace kbass
{
// Largest magnitude over the first numInputs channels; 0 for a buffer marked clear.
inline float inputPeakOf (const juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    float peak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int ch = 0; ch < juce::jmin (numInputs, buffer.getNumChannels()); ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

// One NaN or infinity from upstream would poison every filter state for good; such samples become silence.
inline void clearNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    const int n = buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* in = buffer.getReadPointer (ch);
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += in[i] * 0.0f; // stays 0 unless a sample is NaN or infinite
        if (sum == 0.0f)
            continue;

        float* x = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
    }
}

// Limits n samples in place to -bound .. bound.
inline void clipInPlace (float* x, int n, float bound) noexcept
{
    juce::FloatVectorOperations::clip (x, x, -bound, bound, n);
}
}
