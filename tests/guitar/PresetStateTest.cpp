#include "GuitarSupport.h"

using guitartest::set;
using guitartest::valueOf;
using kelvotest::blobOf;
using kelvotest::expectFramedState;
using kelvotest::save;
using kelvotest::xmlText;

namespace
{
// The factory table, typed from the preset list: hiCut, loCut, low, lowFreq, lowShelf, mid, midTone, high, highPres,
// deHarsh, chug, compress, saturate, satMode, output, limit.
const char* const presetIds[] = { "hiCut", "loCut", "low", "lowFreq", "lowShelf", "mid", "midTone", "high", "highPres",
                                  "deHarsh", "chug", "compress", "saturate", "satMode", "output", "limit" };

struct PresetRow
{
    const char* name;
    float values[16];
};

const PresetRow presetRows[] = {
    { "Default",            { 20000, 20, 0, 120, 0, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "Rhythm Metal Tight", { 11000, 90, 1.5f, 110, 0, -3, 500, 1.5f, 1, 0.4f, 0.45f, 0.3f, 0.15f, 0, 0, 2 } },
    { "Djent Chug",         { 10000, 100, 2, 100, 0, -4, 450, 2, 1, 0.5f, 0.65f, 0.4f, 0.2f, 2, 0, 1.5f } },
    { "Crunch Rock",        { 12000, 80, 1, 140, 1, -1.5f, 700, 1, 1, 0.25f, 0.2f, 0.3f, 0.2f, 1, 0, 1.5f } },
    { "Lead Smooth",        { 9000, 120, 0, 150, 0, 2.5f, 1100, 1, 0, 0.5f, 0, 0.35f, 0.25f, 1, 0, 1.5f } },
    { "Clean Sparkle",      { 18000, 70, -1, 200, 1, -1.5f, 450, 3, 0, 0.15f, 0, 0.3f, 0.1f, 0, 0, 1 } },
    { "Acoustic Polish",    { 18000, 80, -2, 200, 1, -2, 350, 2, 0, 0.2f, 0, 0.25f, 0.1f, 0, 0, 1 } },
    { "Wall of Fuzz",       { 8000, 90, 2, 120, 1, 1.5f, 900, 0, 0, 0.6f, 0.3f, 0.45f, 0.3f, 2, 0, 1.5f } },
};

// Records the parameter index of every change gesture, in order.
struct GestureLog : juce::AudioProcessorListener
{
    std::vector<int> begins;
    int ends = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};
}

TEST (GuitarPresets, EveryValueOfEveryPresetAndInputAndOversamplingKept)
{
    KelvoGuitarsProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 8);
    set (p, "input", 6.0f);
    set (p, "oversampling", 3.0f);
    for (int i = 0; i < 8; ++i)
    {
        const auto& row = presetRows[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p.getProgramName (i), row.name);
        p.setCurrentProgram (i);
        EXPECT_EQ (p.getCurrentProgram(), i);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (valueOf (p, presetIds[k]), row.values[k], 1e-4f) << presetIds[k];
        EXPECT_FLOAT_EQ (valueOf (p, "input"), 6.0f);
        EXPECT_EQ (valueOf (p, "oversampling"), 3.0f);
    }
}

TEST (GuitarPresets, DefaultEqualsTheLayoutDefaults)
{
    KelvoGuitarsProcessor fresh, loaded;
    loaded.loadPreset (7);
    loaded.loadPreset (0);
    for (auto* param : fresh.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        EXPECT_NEAR (loaded.apvts.getParameter (ranged->getParameterID())->getValue(), ranged->getValue(), 1e-6f) << ranged->getParameterID();
    }
}

TEST (GuitarPresets, ProgramCallsClampOrAnswerEmpty)
{
    struct Case { int index; int applied; float hiCut; };
    const Case cases[] = { { -1, 0, 20000 }, { -100, 0, 20000 }, { 3, 3, 12000 }, { 8, 7, 8000 }, { 99, 7, 8000 } };
    for (const auto& c : cases)
    {
        KelvoGuitarsProcessor p;
        p.loadPreset (4);
        p.setCurrentProgram (c.index);
        EXPECT_EQ (p.getCurrentProgram(), c.applied) << c.index;
        EXPECT_FLOAT_EQ (valueOf (p, "hiCut"), c.hiCut) << c.index;
    }

    KelvoGuitarsProcessor p;
    EXPECT_EQ (p.getProgramName (3), "Crunch Rock");
    EXPECT_EQ (p.getProgramName (8), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    p.changeProgramName (3, "Mine");
    EXPECT_EQ (p.getProgramName (3), "Crunch Rock");
}

TEST (GuitarPresets, DjentChugIsSixteenGesturesInRecordOrder)
{
    KelvoGuitarsProcessor p;
    set (p, "input", 6.0f);
    set (p, "oversampling", 3.0f);
    GestureLog log;
    p.addListener (&log);
    p.loadPreset (2);
    p.removeListener (&log);

    const std::vector<int> recordOrder { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }; // host indexes
    EXPECT_EQ (log.begins, recordOrder);
    EXPECT_EQ (log.ends, 16);
    EXPECT_FLOAT_EQ (valueOf (p, "input"), 6.0f);
    EXPECT_EQ (valueOf (p, "oversampling"), 3.0f);
    EXPECT_EQ (valueOf (p, "satMode"), 2.0f);
    EXPECT_EQ (valueOf (p, "lowShelf"), 0.0f);
    EXPECT_EQ (valueOf (p, "highPres"), 1.0f);

    KelvoGuitarsProcessor fresh;
    GestureLog again;
    fresh.addListener (&again);
    fresh.loadPreset (0);
    fresh.removeListener (&again);
    EXPECT_EQ (again.begins.size(), 16u);
}

TEST (GuitarState, BlobCarriesRootPresetAndEighteenParameters)
{
    KelvoGuitarsProcessor p;
    p.loadPreset (5);
    const auto text = expectFramedState (save (p), "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KelvoGuitars ");
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 5);
    EXPECT_EQ (xml->getNumChildElements(), 18);
    auto* high = xml->getChildByAttribute ("id", "high");
    ASSERT_NE (high, nullptr);
    EXPECT_EQ (high->getTagName(), "PARAM");
    EXPECT_FLOAT_EQ ((float) high->getDoubleAttribute ("value"), 3.0f);
}

TEST (GuitarState, RoundTripAndAcceptedVariants)
{
    KelvoGuitarsProcessor a;
    a.loadPreset (6);
    set (a, "input", -3.5f);
    set (a, "oversampling", 0.0f);
    const auto first = save (a);
    const auto text = xmlText (first);

    {
        KelvoGuitarsProcessor b;
        b.setStateInformation (first.getData(), (int) first.getSize());
        EXPECT_EQ (b.getCurrentProgram(), 6);
        EXPECT_EQ (save (b), first);
    }
    {
        KelvoGuitarsProcessor b;
        const auto lower = blobOf (text.replace ("KelvoGuitars", "kelvoguitars"));
        b.setStateInformation (lower.getData(), (int) lower.getSize());
        EXPECT_EQ (b.getCurrentProgram(), 6);
        EXPECT_FLOAT_EQ (valueOf (b, "input"), -3.5f);
    }
    {
        KelvoGuitarsProcessor b;
        b.loadPreset (2);
        const auto noPreset = blobOf (text.replace ("preset=\"6\"", ""));
        b.setStateInformation (noPreset.getData(), (int) noPreset.getSize());
        EXPECT_EQ (b.getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (valueOf (b, "midTone"), 350.0f);
    }
    {
        KelvoGuitarsProcessor b;
        const auto twelve = blobOf (text.replace ("preset=\"6\"", "preset=\"12\""));
        b.setStateInformation (twelve.getData(), (int) twelve.getSize());
        EXPECT_EQ (b.getCurrentProgram(), 12);
    }
}

TEST (GuitarState, RejectedBlobsChangeNothing)
{
    KelvoGuitarsProcessor source;
    source.loadPreset (7);
    const auto good = save (source);
    // Cut short, another magic, length 0, a negative length, broken XML, then the vocals' and the bass's roots.
    const auto blobs = kelvotest::damagedBlobs (good, "KelvoGuitars", { "KelvoVocals", "KelvoBass" });
    ASSERT_EQ (blobs.size(), 7u);
    for (size_t i = 0; i < blobs.size(); ++i)
    {
        KelvoGuitarsProcessor p;
        p.loadPreset (3);
        const auto before = save (p);
        p.setStateInformation (blobs[i].getData(), (int) blobs[i].getSize());
        EXPECT_EQ (p.getCurrentProgram(), 3) << "blob " << i;
        EXPECT_EQ (save (p), before) << "blob " << i;
    }
}
