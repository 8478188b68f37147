#include "vocals/PluginProcessor.h"
#include "tests/common/EngineTestSupport.h"

namespace
{
float valueOf (KelvoVocalsProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

void set (KelvoVocalsProcessor& p, const char* id, float value)
{
    kelvotest::setParameter (p, id, value);
}

using kelvotest::blobOf;
using kelvotest::expectFramedState;
using kelvotest::GestureCounter;
using kelvotest::save;
using kelvotest::xmlText;

const char* const presetNames[] = { "Default", "Pop Lead", "Rock Scream", "Rap Upfront",
                                    "Soft Ballad", "Backing Vocals", "Podcast Voice", "Radio Lo-Fi" };

// The factory table as published: one row per parameter, one column per preset (choices as indexes, switches 0/1).
struct Row
{
    const char* id;
    float values[8];
};

const Row presetRows[] = {
    { "loCut",    { 20, 90, 110, 80, 80, 150, 80, 400 } },
    { "hiCut",    { 20000, 20000, 16000, 18000, 20000, 14000, 16000, 5000 } },
    { "low",      { 0, -1.5f, -2, 1.5f, 1, -3, 1, 0 } },
    { "lowFreq",  { 200, 250, 300, 150, 180, 250, 150, 200 } },
    { "lowShelf", { 0, 0, 0, 1, 1, 1, 1, 0 } },
    { "mid",      { 0, -1, 2, -2, -1.5f, -2, -2, 5 } },
    { "midTone",  { 1000, 450, 1500, 400, 350, 500, 350, 1200 } },
    { "high",     { 0, 3, 2, 2.5f, 2, 1.5f, 1.5f, 0 } },
    { "highMode", { 0, 0, 1, 2, 0, 0, 1, 1 } },
    { "deEss",    { 0, 0.45f, 0.5f, 0.4f, 0.35f, 0.55f, 0.4f, 0.2f } },
    { "control",  { 0, 0.45f, 0.55f, 0.55f, 0.4f, 0.55f, 0.6f, 0.5f } },
    { "push",     { 0, 0.3f, 0.45f, 0.4f, 0.15f, 0.2f, 0.25f, 0.5f } },
    { "pushMode", { 0, 0, 2, 1, 0, 0, 0, 2 } },
    { "saturate", { 0, 0.15f, 0.3f, 0.2f, 0.1f, 0.1f, 0.05f, 0.45f } },
    { "satMode",  { 0, 1, 2, 0, 1, 0, 0, 2 } },
    { "output",   { 0, 0, 0, 0, 0, -3, 0, 0 } },
    { "limit",    { 0, 2, 2.5f, 3, 1, 1, 3, 2 } },
};
}

TEST (VocalsPrograms, NamesAndClampedIndexes)
{
    KelvoVocalsProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.getProgramName (i), presetNames[i]);
    for (int outside : { 8, -1, 1000 })
        EXPECT_EQ (p.getProgramName (outside), "");

    struct Case { int requested, loaded; };
    for (auto c : { Case { -3, 0 }, Case { 99, 7 }, Case { 8, 7 }, Case { 3, 3 } })
    {
        p.setCurrentProgram (c.requested);
        EXPECT_EQ (p.getCurrentProgram(), c.loaded) << c.requested;
        EXPECT_EQ (p.currentPreset, c.loaded);
        EXPECT_FLOAT_EQ (valueOf (p, "loCut"), presetRows[0].values[c.loaded]);
    }
    p.changeProgramName (7, "Mine");
    EXPECT_EQ (p.getProgramName (7), "Radio Lo-Fi");
}

TEST (VocalsPrograms, EveryValueOfEveryPresetAndInputAndOversamplingKept)
{
    KelvoVocalsProcessor p;
    set (p, "input", 4.5f);
    set (p, "oversampling", 1);
    for (int i = 0; i < 8; ++i)
    {
        p.loadPreset (i);
        for (const auto& row : presetRows)
            EXPECT_NEAR (valueOf (p, row.id), row.values[i], 1e-4f) << presetNames[i] << " " << row.id;
        EXPECT_FLOAT_EQ (valueOf (p, "input"), 4.5f);
        EXPECT_EQ (valueOf (p, "oversampling"), 1.0f);
    }
}

TEST (VocalsPrograms, DefaultHoldsTheLayoutDefaults)
{
    KelvoVocalsProcessor fresh;
    KelvoVocalsProcessor loaded;
    loaded.loadPreset (7);
    loaded.loadPreset (0);
    for (auto* param : fresh.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        EXPECT_NEAR (loaded.apvts.getParameter (ranged->getParameterID())->getValue(), ranged->getValue(), 1e-6f)
            << ranged->getParameterID();
    }
}

TEST (VocalsPrograms, RapUpfrontRawValuesAndSeventeenGestures)
{
    KelvoVocalsProcessor p;
    GestureCounter g;
    p.addListener (&g);
    p.loadPreset (3);
    EXPECT_EQ (valueOf (p, "lowShelf"), 1.0f);
    EXPECT_EQ (valueOf (p, "highMode"), 2.0f);
    EXPECT_EQ (valueOf (p, "pushMode"), 1.0f);
    EXPECT_EQ (g.begins, 17);
    EXPECT_EQ (g.ends, 17);
    p.removeListener (&g);
}

TEST (VocalsState, BlobLayoutAndRoundTrip)
{
    KelvoVocalsProcessor a;
    a.loadPreset (5);
    set (a, "input", -6.0f);
    set (a, "oversampling", 3);
    const auto first = save (a);

    const auto text = expectFramedState (first, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KelvoVocals ");
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 5);
    EXPECT_EQ (xml->getNumChildElements(), 19);

    KelvoVocalsProcessor b;
    b.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (b.getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ (valueOf (b, "input"), -6.0f);
    EXPECT_EQ (valueOf (b, "oversampling"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (b, "output"), -3.0f);
    EXPECT_EQ (save (b), first);
}

TEST (VocalsState, AcceptedVariants)
{
    KelvoVocalsProcessor source;
    source.loadPreset (6);
    const auto text = xmlText (save (source));

    struct Case { juce::String xml; int preset; };
    for (const auto& c : { Case { text.replace ("KelvoVocals", "kelvovocals"), 6 },
                           Case { text.replace ("preset=\"6\"", ""), 0 },
                           Case { text.replace ("preset=\"6\"", "preset=\"12\""), 12 } })
    {
        KelvoVocalsProcessor p;
        p.loadPreset (2);
        const auto blob = blobOf (c.xml);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getCurrentProgram(), c.preset);
        EXPECT_FLOAT_EQ (valueOf (p, "control"), 0.6f);
    }
}

TEST (VocalsState, RejectedBlobsChangeNothing)
{
    KelvoVocalsProcessor source;
    source.loadPreset (5);
    for (const auto& blob : kelvotest::damagedBlobs (save (source), "KelvoVocals", { "KelvoBass", "KelvoGuitars" }))
    {
        KelvoVocalsProcessor p;
        p.loadPreset (3);
        const auto before = save (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getCurrentProgram(), 3);
        EXPECT_EQ (save (p), before);
    }
}
