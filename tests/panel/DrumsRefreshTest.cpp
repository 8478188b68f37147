// The drums panel's refresh: its ballistics on the real processor's meters, and repaints only on change.
#include "DrumsPanelSupport.h"

namespace panel_test
{
namespace
{
using DrumsRefresh = DrumsPanelTest;

// The clip strip: one LED per dB of held clip reduction, halves to the even count.
TEST_F (DrumsRefresh, ClipStripLightsOneLedPerDecibel)
{
    auto& p = panel();
    const struct { float db; int lit; } cases[] = {
        { 1.5f, 2 }, { 4.5f, 4 }, { 12.0f, 12 }, { 30.0f, 12 }, { 0.0f, 0 }, { 0.5f, 0 }, { 2.5f, 2 }, { 6.0f, 6 },
        { 11.4f, 11 },
    };
    for (auto c : cases)
    {
        p.heldMeters.heldStripDb[0] = 0.0f;
        processor.clipReduction = c.db;
        p.refresh();
        EXPECT_EQ (p.ledStrips[0].lit, c.lit) << c.db << " dB";
        EXPECT_FLOAT_EQ (processor.clipReduction.load(), 0.0f) << "each tick takes the meter";
    }
}

TEST_F (DrumsRefresh, TheStripFollowsTheClipStage)
{
    auto& p = panel();
    expectStripsFollowTheirSources ([&p] { p.refresh(); }, { &processor.clipReduction }, { &p.ledStrips[0] });
}

// Each display element is fed from its own meter: the strip from the clip stage, GR and the hero from the
// compressor, IN from the input, OUT from the louder output channel.
TEST_F (DrumsRefresh, EachElementShowsItsOwnMeter)
{
    auto& p = panel();
    processor.compReduction = 10.0f;
    p.refresh();
    EXPECT_EQ (p.meters.litGr, 15);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 10.0f);
    EXPECT_EQ (p.ledStrips[0].lit, 0);
    EXPECT_EQ (p.meters.litIn, 0);
    EXPECT_EQ (p.meters.litOut, 0);

    processor.clipReduction = 3.0f;
    p.refresh();
    EXPECT_EQ (p.ledStrips[0].lit, 3);
    EXPECT_NEAR (p.heldMeters.heldReductionDb, 8.2f, 1e-4f);

    processor.outputPeakLeft = 0.25f;
    processor.outputPeakRight = 0.5f;
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldOutputDb, -6.0206f, 1e-3f);
    EXPECT_EQ (p.meters.litIn, 0);
    EXPECT_EQ (p.meters.litOut, 26);

    processor.inputPeak = 1.0f;
    p.refresh();
    EXPECT_EQ (p.meters.litIn, 30);
    EXPECT_NEAR (p.heldMeters.heldOutputDb, -7.2206f, 1e-3f);
    for (auto* m : { &processor.inputPeak, &processor.outputPeakLeft, &processor.outputPeakRight,
                     &processor.compReduction, &processor.clipReduction })
        EXPECT_FLOAT_EQ (m->load(), 0.0f);
}

// Held levels fall 1.2 dB per tick; the 0.001 fraction floor darkens a column between -47.95 and -47.96 dB.
TEST_F (DrumsRefresh, LevelsFallByTheTickDownToTheFloor)
{
    auto& p = panel();
    const struct { float shownDb; int lit; } cases[] = {
        { 0.0f, 30 }, { -24.0f, 15 }, { -47.95f, 1 }, { -47.96f, 0 }, { -48.0f, 0 },
    };
    for (auto c : cases)
    {
        p.heldMeters.heldInputDb = c.shownDb + 1.2f;
        p.heldMeters.heldOutputDb = c.shownDb + 1.2f;
        p.refresh();
        EXPECT_NEAR (p.heldMeters.heldInputDb, c.shownDb, 1e-4f);
        EXPECT_EQ (p.meters.litIn, c.lit) << c.shownDb;
        EXPECT_EQ (p.meters.litOut, c.lit) << c.shownDb;
    }

    processor.inputPeak = 1.0f;
    p.refresh();
    for (int tick = 1; tick <= 39; ++tick)
        p.refresh();
    EXPECT_EQ (p.meters.litIn, 1);
    p.refresh();
    EXPECT_EQ (p.meters.litIn, 0);
    for (int tick = 0; tick < 100; ++tick)
        p.refresh();
    EXPECT_FLOAT_EQ (p.heldMeters.heldInputDb, -100.0f);
}

TEST_F (DrumsRefresh, ReductionsDecayByTheFactorAndTheHeroMovesBeyondATwentieth)
{
    auto& p = panel();
    processor.compReduction = 20.0f;
    processor.clipReduction = 12.0f;
    p.refresh();
    EXPECT_EQ (p.meters.litGr, 30);
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldReductionDb, 16.4f, 1e-4f);
    EXPECT_NEAR (p.heldMeters.heldStripDb[0], 9.84f, 1e-4f);
    EXPECT_EQ (p.ledStrips[0].lit, 10);

    p.heroKnob.grDb = 5.0f;
    p.heldMeters.heldReductionDb = 5.04f / 0.82f;
    p.refresh();
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 5.0f) << "0.05 dB or less does not move the readout";
    p.heldMeters.heldReductionDb = 5.06f / 0.82f;
    p.refresh();
    EXPECT_NEAR (p.heroKnob.grDb, 5.06f, 1e-4f);
}

TEST_F (DrumsRefresh, RepaintsOnlyWhatChanged)
{
    auto& p = panel();
    auto& display = RepaintCounter::attach (p.display);
    auto& meters = RepaintCounter::attach (p.meters);
    auto& hero = RepaintCounter::attach (p.heroKnob);
    auto& strip = RepaintCounter::attach (p.ledStrips[0]);
    std::vector<RepaintCounter*> tabs;
    for (auto* tab : p.drumTabs)
        tabs.push_back (&RepaintCounter::attach (*tab));
    const auto all = [&] {
        std::vector<RepaintCounter*> v { &display, &meters, &hero, &strip };
        v.insert (v.end(), tabs.begin(), tabs.end());
        return v;
    }();
    for (auto* c : all)
        c->count = 0; // attaching repaints once
    const auto counts = [&] { std::vector<int> v; for (auto* c : all) v.push_back (c->count); return v; };
    const auto only = [&] (std::initializer_list<std::pair<RepaintCounter*, int>> changed) {
        std::vector<int> v (all.size(), 0);
        for (auto& [c, n] : changed)
            v[(size_t) (std::find (all.begin(), all.end(), c) - all.begin())] = n;
        return v;
    };

    for (int i = 0; i < 5; ++i)
        p.refresh();
    EXPECT_EQ (counts(), only ({})) << "silence repaints nothing";

    processor.clipReduction = 6.0f;
    p.refresh();
    EXPECT_EQ (counts(), only ({ { &strip, 1 } }));

    processor.clipReduction = 6.0f; // held: the strip stays at 6
    processor.compReduction = 0.01f;
    p.refresh();
    EXPECT_EQ (counts(), only ({ { &strip, 1 } })) << "a reduction under 0.05 dB lights nothing";

    processor.clipReduction = 6.0f;
    processor.inputPeak = 0.5f;
    p.refresh();
    EXPECT_EQ (counts(), only ({ { &strip, 1 }, { &meters, 1 } }));

    // A new drum: the display once, the old and the new tab once each.
    setReal ("drum", 3.0f);
    for (int tick = 0; tick < 2; ++tick)
    {
        processor.clipReduction = 6.0f;
        processor.inputPeak = 0.5f;
        p.refresh();
        EXPECT_EQ (counts(), only ({ { &strip, 1 }, { &meters, 1 }, { &display, 1 }, { tabs[0], 1 }, { tabs[3], 1 } }))
            << "tick " << tick;
    }
}

// The drum demo through the real processor at its busiest starting point lights every element.
TEST_F (DrumsRefresh, TheDrumGrooveLightsTheMetersTheHeroAndTheStrip)
{
    processor.loadDrumPreset (6); // ROOM: SLAM on, compressor, drive and clip at work
    setReal ("clip", 1.0f);
    setReal ("drive", 1.0f);
    playDrumGroove (processor, 60);
    auto& p = panel();
    p.refresh();
    EXPECT_GT (p.meters.litIn, 20);
    EXPECT_GT (p.meters.litOut, 20);
    EXPECT_GT (p.meters.litGr, 0);
    EXPECT_GT (p.heroKnob.grDb, 0.05f);
    EXPECT_GT (p.ledStrips[0].lit, 0);
}
} // namespace
} // namespace panel_test
