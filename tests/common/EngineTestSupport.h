#pragma once
// Small fixtures the engine test programs share: deterministic test signals, buffer comparison, the saved-state
// blob taken apart and put together, and a listener that counts latency changes.
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>
#include <cstring>

namespace kelvotest
{
// A buffer of a few channels with a deterministic, non-trivial signal.
inline juce::AudioBuffer<float> noise (int channels, int samples, float level = 0.5f, int seed = 7)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random r (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * (2.0f * r.nextFloat() - 1.0f));
    return b;
}

// A slow sine, its phase moved a little on each channel.
inline juce::AudioBuffer<float> signal (int channels, int samples, float level)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, level * std::sin (0.05f * (float) (i + 13 * ch)));
    return b;
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) == 0;
}

inline juce::MemoryBlock save (juce::AudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// The XML text inside a saved-state blob (after the magic and the length, before the closing NUL).
inline juce::String xmlText (const juce::MemoryBlock& m)
{
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9);
}

// A saved-state blob around any XML text.
inline juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryBlock m;
    juce::MemoryOutputStream out (m, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return m;
}

struct LatencyCounter : juce::AudioProcessorListener
{
    int latencyChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        if (d.latencyChanged)
            ++latencyChanges;
    }
};
}
