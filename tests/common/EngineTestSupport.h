#pragma once
// Helpers the engine tests of every plug-in share: parameter access by ID, state blobs, listeners that count
// gestures and latency reports, the shared parameter-table check and small deterministic signals.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace kelvotest
{
inline juce::AudioProcessorParameter* parameterOf (juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    ADD_FAILURE() << "no parameter " << id;
    return nullptr;
}

// Sets a parameter in its own units, as a host would.
inline void setParameter (juce::AudioProcessor& p, const juce::String& id, float value)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (parameterOf (p, id));
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline void run (juce::AudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

inline juce::MemoryBlock save (juce::AudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// The XML text inside a state blob (magic, length, text, NUL).
inline juce::String xmlText (const juce::MemoryBlock& m)
{
    return juce::String::fromUTF8 (static_cast<const char*> (m.getData()) + 8, (int) m.getSize() - 9);
}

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

// Checks a saved-state blob's framing (the magic, the text's length, the closing NUL) and that its text is one
// line opening with `start`; returns the text.
inline juce::String expectFramedState (const juce::MemoryBlock& m, const juce::String& start)
{
    const auto* bytes = static_cast<const uint8_t*> (m.getData());
    if (m.getSize() <= 9u)
    {
        ADD_FAILURE() << "a blob of " << m.getSize() << " bytes";
        return {};
    }
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) m.getSize() - 9);
    EXPECT_EQ (bytes[m.getSize() - 1], 0);
    const auto text = xmlText (m);
    EXPECT_TRUE (text.startsWith (start)) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    return text;
}

// Mono to mono and stereo to stereo are accepted; mixed counts and surround are not.
inline void expectMonoOrStereoInOutOnly (juce::AudioProcessor& p)
{
    using CS = juce::AudioChannelSet;
    auto layout = [] (CS in, CS out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::create5point1(), CS::create5point1())));
}

// Blobs a processor must ignore, made from one of its own: cut short, another magic, a zero and a negative
// length, broken XML, and the same XML under each of the other root tags given.
inline std::vector<juce::MemoryBlock> damagedBlobs (const juce::MemoryBlock& good, const juce::String& rootTag,
                                                    std::initializer_list<const char*> otherRoots)
{
    std::vector<juce::MemoryBlock> blobs;
    blobs.emplace_back (good.getData(), 8);
    blobs.push_back (good);
    static_cast<uint8_t*> (blobs.back().getData())[0] = 0x57;
    blobs.push_back (good);
    std::memset (static_cast<uint8_t*> (blobs.back().getData()) + 4, 0, 4);
    blobs.push_back (good);
    std::memset (static_cast<uint8_t*> (blobs.back().getData()) + 4, 0xff, 4);
    const auto text = xmlText (good);
    blobs.push_back (blobOf (text.substring (0, text.length() / 2)));
    for (auto* root : otherRoots)
        blobs.push_back (blobOf (text.replace (rootTag, root)));
    return blobs;
}

struct GestureCounter : juce::AudioProcessorListener
{
    int begins = 0, ends = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};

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

// Whole-sample latency of one oversampler of the bank's kind at 2^factor.
inline int oversamplerLatency (int factor)
{
    juce::dsp::Oversampling<float> os (2, (size_t) factor, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    os.initProcessing (512);
    return juce::roundToInt (os.getLatencyInSamples());
}

// One float parameter as published: range, skew (single precision), the layout's default, label, and the text a
// new instance shows (nullptr for a plug-in whose new instance loads a starting point of its own).
struct FloatParamCase
{
    const char* id;
    const char* name;
    float start, end, interval, skew, def;
    const char* label;
    const char* defaultText;
};

template <typename Cases>
void expectFloatParameters (juce::AudioProcessor& p, const Cases& cases)
{
    for (const FloatParamCase& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameterOf (p, c.id));
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (f->getName (100), c.name);
        EXPECT_FLOAT_EQ (f->range.start, c.start);
        EXPECT_FLOAT_EQ (f->range.end, c.end);
        EXPECT_FLOAT_EQ (f->range.interval, c.interval);
        EXPECT_NEAR (f->range.skew, c.skew, 1e-6);
        EXPECT_FLOAT_EQ (f->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (f)->getDefaultValue()), c.def);
        EXPECT_EQ (f->getLabel(), c.label);
        if (c.defaultText != nullptr)
        {
            EXPECT_FLOAT_EQ (f->get(), c.def);
            EXPECT_EQ (f->getCurrentValueAsText(), c.defaultText);
        }
    }
}

// The host's list: these IDs in this order, each with version hint 1.
template <typename Ids>
void expectParameterOrder (juce::AudioProcessor& p, const Ids& ids)
{
    const auto& list = p.getParameters();
    ASSERT_EQ ((size_t) list.size(), std::size (ids));
    for (int i = 0; i < list.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), ids[(size_t) i]);
        EXPECT_EQ (ranged->getVersionHint(), 1);
    }
}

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
}
