#include "bass/PluginProcessor.h"
#include "bass/Presets.h"
#include "tests/common/EngineTestSupport.h"
#include <algorithm>
#include <iterator>

namespace
{
float valueOf (KelvoBassProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

using kelvotest::blobOf;
using kelvotest::GestureCounter;
using kelvotest::save;
using kelvotest::xmlText;
}

TEST (Programs, NamesAndClampedIndexes)
{
    KelvoBassProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 8);
    const char* names[] = { "Default", "Clean DI Polish", "Fingerstyle Warm", "Pick Rock",
                            "Metal Grind", "Fuzz Wall", "Slap Bright", "Sub Synth" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.getProgramName (i), names[i]);
    EXPECT_EQ (p.getProgramName (8), "");
    EXPECT_EQ (p.getProgramName (-1), "");

    p.setCurrentProgram (-3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (99);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ (valueOf (p, "lowFreq"), 60.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "enhance"), 0.5f);
    p.changeProgramName (7, "Mine");
    EXPECT_EQ (p.getProgramName (7), "Sub Synth");
}

// The factory presets as published, one row per preset, in the order of `presetIds`.
constexpr const char* presetIds[] = { "ampType", "input", "ampMix", "hiCut", "loCut", "low", "lowFreq", "lowComp",
                                      "lowMid", "lowMidFreq", "lowMidComp", "mid", "midTone", "bright", "compress",
                                      "enhance", "saturate", "satMode", "output", "limit" };

struct PublishedPreset
{
    const char* name;
    float values[std::size (presetIds)];
};

// ampType input ampMix hiCut loCut low lowFreq lowComp lowMid lowMidFreq lowMidComp mid midTone bright compress
// enhance saturate satMode output limit
constexpr PublishedPreset publishedPresets[] = {
    { "Default",          { 0, 0.3f,  0,     20000, 20, 0, 100, 0,    0,  400, 0,    0,  1000, 0, 0,     0,     0,     0, 0, 0 } },
    { "Clean DI Polish",  { 0, 0.3f,  0,     14000, 30, 2, 90,  0.3f, -2, 300, 0.2f, 0,  1000, 0, 0.35f, 0.2f,  0.15f, 0, 0, 2 } },
    { "Fingerstyle Warm", { 1, 0.3f,  0.4f,  8000,  30, 3, 90,  0.3f, -3, 250, 0.2f, -1, 800,  0, 0.4f,  0.25f, 0.25f, 1, 0, 2 } },
    { "Pick Rock",        { 2, 0.45f, 0.5f,  12000, 35, 2, 100, 0.4f, -3, 400, 0.2f, 3,  1200, 1, 0.45f, 0.15f, 0.2f,  0, 0, 3 } },
    { "Metal Grind",      { 3, 0.6f,  0.55f, 9000,  35, 3, 80,  0.5f, -4, 500, 0.3f, 4,  1500, 1, 0.5f,  0.2f,  0.2f,  0, 0, 4 } },
    { "Fuzz Wall",        { 4, 0.5f,  0.4f,  6000,  30, 2, 100, 0.4f, -2, 350, 0.2f, 2,  900,  0, 0.4f,  0.1f,  0.3f,  2, 0, 3 } },
    { "Slap Bright",      { 0, 0.3f,  0,     16000, 30, 2, 80,  0.3f, -4, 350, 0.3f, 2,  2500, 1, 0.55f, 0.1f,  0.1f,  0, 0, 3 } },
    { "Sub Synth",        { 0, 0.3f,  0,     6000,  20, 3, 60,  0.5f, -2, 200, 0.2f, 0,  1000, 0, 0.4f,  0.5f,  0.25f, 1, 0, 3 } },
};

TEST (Programs, EveryPresetSetsItsPublishedValuesAndLeavesOversampling)
{
    KelvoBassProcessor p;
    auto* os = p.apvts.getParameter ("oversampling");
    os->setValueNotifyingHost (os->convertTo0to1 (3.0f));
    ASSERT_EQ (p.getNumPrograms(), (int) std::size (publishedPresets));
    for (int i = 0; i < (int) std::size (publishedPresets); ++i)
    {
        const auto& preset = publishedPresets[i];
        p.loadPreset (i);
        EXPECT_EQ (p.getProgramName (i), preset.name);
        for (size_t k = 0; k < std::size (presetIds); ++k)
            EXPECT_NEAR (valueOf (p, presetIds[k]), preset.values[k], 1.0e-5f * std::max (1.0f, preset.values[k]))
                << preset.name << " " << presetIds[k];
        EXPECT_EQ (valueOf (p, "oversampling"), 3.0f);
    }
}

TEST (Programs, DefaultHoldsTheLayoutDefaults)
{
    KelvoBassProcessor fresh;
    KelvoBassProcessor loaded;
    loaded.loadPreset (4);
    loaded.loadPreset (0);
    for (auto* param : fresh.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        EXPECT_NEAR (loaded.apvts.getParameter (ranged->getParameterID())->getValue(), ranged->getValue(), 1e-6f) << ranged->getParameterID();
    }
}

TEST (Programs, BrightFollowsPresetsAndEachParameterIsItsOwnGesture)
{
    KelvoBassProcessor p;
    GestureCounter g;
    p.addListener (&g);
    p.loadPreset (3);
    EXPECT_EQ (valueOf (p, "bright"), 1.0f);
    EXPECT_EQ (g.begins, 20);
    EXPECT_EQ (g.ends, 20);
    p.loadPreset (0);
    EXPECT_EQ (valueOf (p, "bright"), 0.0f);
    p.removeListener (&g);
}

TEST (State, BlobLayoutByteForByte)
{
    KelvoBassProcessor p;
    p.loadPreset (5);
    const auto m = save (p);
    const auto* bytes = static_cast<const uint8_t*> (m.getData());
    ASSERT_GT (m.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) m.getSize() - 9);
    EXPECT_EQ (bytes[m.getSize() - 1], 0);

    const auto text = xmlText (m);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KelvoBass "));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_EQ ((int) text.getNumBytesAsUTF8(), (int) m.getSize() - 9);

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 5);
    EXPECT_EQ (xml->getNumChildElements(), 21);
    auto* hiCut = xml->getChildByAttribute ("id", "hiCut");
    ASSERT_NE (hiCut, nullptr);
    EXPECT_EQ (hiCut->getTagName(), "PARAM");
    EXPECT_FLOAT_EQ ((float) hiCut->getDoubleAttribute ("value"), 6000.0f);
}

TEST (State, RoundTripIntoFreshInstanceIsIdentical)
{
    KelvoBassProcessor a;
    a.loadPreset (4);
    a.apvts.getParameter ("output")->setValueNotifyingHost (0.25f);
    const auto first = save (a);
    KelvoBassProcessor b;
    b.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (b.getCurrentProgram(), 4);
    EXPECT_EQ (save (b), first);
}

TEST (State, AcceptedVariants)
{
    KelvoBassProcessor source;
    source.loadPreset (6);
    const auto text = xmlText (save (source));

    {
        KelvoBassProcessor p;
        const auto lower = blobOf (text.replace ("<KelvoBass ", "<kelvobass ").replace ("</KelvoBass>", "</kelvobass>"));
        p.setStateInformation (lower.getData(), (int) lower.getSize());
        EXPECT_EQ (p.getCurrentProgram(), 6);
        EXPECT_FLOAT_EQ (valueOf (p, "midTone"), 2500.0f);
    }
    {
        KelvoBassProcessor p;
        p.loadPreset (2);
        const auto noPreset = blobOf (text.replace ("preset=\"6\"", ""));
        p.setStateInformation (noPreset.getData(), (int) noPreset.getSize());
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (valueOf (p, "midTone"), 2500.0f);
    }
    {
        KelvoBassProcessor p;
        const auto twelve = blobOf (text.replace ("preset=\"6\"", "preset=\"12\""));
        p.setStateInformation (twelve.getData(), (int) twelve.getSize());
        EXPECT_EQ (p.getCurrentProgram(), 12);
    }
}

TEST (State, RejectedBlobsChangeNothing)
{
    KelvoBassProcessor source;
    source.loadPreset (5);
    for (const auto& blob : kelvotest::damagedBlobs (save (source), "KelvoBass", { "KelvoDrums" }))
    {
        KelvoBassProcessor p;
        p.loadPreset (3);
        const auto before = save (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_EQ (save (p), before);
    }

    KelvoBassProcessor p;
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (State, NonFiniteValuesFallBackToDefaults)
{
    KelvoBassProcessor source;
    source.loadPreset (4);
    auto text = xmlText (save (source));
    auto xml = juce::parseXML (text);
    xml->getChildByAttribute ("id", "output")->setAttribute ("value", "nan");
    xml->getChildByAttribute ("id", "limit")->setAttribute ("value", "inf");
    juce::MemoryBlock m;
    juce::AudioProcessor::copyXmlToBinary (*xml, m);

    KelvoBassProcessor p;
    p.setStateInformation (m.getData(), (int) m.getSize());
    EXPECT_EQ (valueOf (p, "output"), 0.0f);
    EXPECT_EQ (valueOf (p, "limit"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "midTone"), 1500.0f);
}
