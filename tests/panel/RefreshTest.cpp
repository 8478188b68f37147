#include "PanelSupport.h"
#include <cfloat>
#include <cmath>

namespace panel_test
{
namespace
{
using dvskin::ballistics::levelDb;
using dvskin::ballistics::litLeds;
using dvskin::ballistics::litSegments;

TEST (Ballistics, LevelConversion)
{
    const struct { float linear, db; } cases[] = {
        { 1.0f, 0.0f }, { 0.5f, -6.0206f }, { 2.0f, 6.0206f }, { 1.0e-5f, -100.0f }, { 1.0e-6f, -100.0f },
        { 0.0f, -100.0f }, { -0.5f, -100.0f }, { std::nanf (""), -100.0f },
    };
    for (auto c : cases)
        EXPECT_NEAR (levelDb (c.linear), c.db, 1e-3f) << c.linear;
}

// Level columns span -48..0 dB; a fraction is (held + 48) / 48.
TEST (Ballistics, LevelColumnSegments)
{
    const struct { float heldDb; int lit; } cases[] = {
        { 0.0f, 30 }, { 3.0f, 30 }, { -24.0f, 15 }, { -46.8f, 1 }, { -47.95f, 1 }, { -47.96f, 0 }, { -48.0f, 0 },
        { -100.0f, 0 },
    };
    for (auto c : cases)
        EXPECT_EQ (litSegments (30, juce::jlimit (0.0f, 1.0f, (c.heldDb + 48.0f) / 48.0f)), c.lit) << c.heldDb;
}

// The GR column spans 0..20 dB.
TEST (Ballistics, ReductionColumnSegments)
{
    const struct { float db; int lit; } cases[] = {
        { 10.0f, 15 }, { 1.0f, 2 }, { 0.01f, 0 }, { 20.0f, 30 }, { 35.0f, 30 }, { 0.0f, 0 },
    };
    for (auto c : cases)
        EXPECT_EQ (litSegments (30, juce::jlimit (0.0f, 1.0f, c.db / 20.0f)), c.lit) << c.db;
}

TEST (Ballistics, ColumnsOfFewSegments)
{
    EXPECT_EQ (litSegments (0, 1.0f), 0);
    EXPECT_EQ (litSegments (-3, 1.0f), 0);
    EXPECT_EQ (litSegments (1, 0.5f), 1);
    EXPECT_EQ (litSegments (1, 0.001f), 0);
    EXPECT_EQ (litSegments (2, 0.99f), 1);
    EXPECT_EQ (litSegments (2, 1.0f), 2);
}

TEST (Ballistics, StripCounts)
{
    const struct { float db; int leds, lit; } cases[] = {
        { 3.0f, 6, 2 },  { 5.0f, 6, 2 },  { 1.0f, 6, 0 }, { 12.0f, 6, 6 }, { 20.0f, 6, 6 },
        { 0.0f, 6, 0 },  { 7.0f, 6, 4 },  { 6.0f, 12, 6 }, { 0.5f, 12, 0 }, { 1.5f, 12, 2 }, { 12.0f, 12, 12 },
    };
    for (auto c : cases)
        EXPECT_EQ (litLeds (c.db, 12.0f, c.leds), c.lit) << c.db << " dB on " << c.leds;
}

using Refresh = PanelTest;

TEST_F (Refresh, FullScaleInputLightsTheColumnAndFallsDarkAtTheFortiethTick)
{
    auto& p = panel();
    processor.inputPeak = 1.0f;
    p.refresh();
    EXPECT_EQ (p.meters.litIn, 30);
    EXPECT_FLOAT_EQ (processor.inputPeak.load(), 0.0f);

    for (int tick = 1; tick <= 39; ++tick)
        p.refresh();
    EXPECT_NEAR (p.heldMeters.heldInputDb, -46.8f, 1e-3f);
    EXPECT_EQ (p.meters.litIn, 1);

    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldInputDb, -48.0f, 1e-3f);
    EXPECT_EQ (p.meters.litIn, 0);
}

TEST_F (Refresh, OutputShowsTheLouderChannelAndEveryTickTakesTheMeters)
{
    auto& p = panel();
    processor.outputPeakLeft = 0.25f;
    processor.outputPeakRight = 0.5f;
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldOutputDb, -6.0206f, 1e-3f);
    EXPECT_EQ (p.meters.litOut, litSegments (30, (-6.0206f + 48.0f) / 48.0f));
    EXPECT_FLOAT_EQ (processor.outputPeakLeft.load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.outputPeakRight.load(), 0.0f);

    // A rise shows at once; a fall is limited to 1.2 dB per tick.
    processor.outputPeakLeft = 1.0f;
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldOutputDb, 0.0f, 1e-4f);
    processor.outputPeakRight = 0.1f;
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldOutputDb, -1.2f, 1e-4f);
}

TEST_F (Refresh, ReductionsDecayByTheFactorPerTick)
{
    auto& p = panel();
    processor.compReduction = 10.0f;
    processor.lowCompReduction = 3.0f;
    processor.lowMidCompReduction = 5.0f;
    processor.limiterReduction = 6.0f;
    p.refresh();
    EXPECT_EQ (p.meters.litGr, 15);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 10.0f);
    EXPECT_EQ (p.ledStrips[0].lit, 2);
    EXPECT_EQ (p.ledStrips[1].lit, 2);
    EXPECT_EQ (p.ledStrips[2].lit, 6);
    for (auto* m : { &processor.compReduction, &processor.lowCompReduction, &processor.lowMidCompReduction,
                     &processor.limiterReduction })
        EXPECT_FLOAT_EQ (m->load(), 0.0f);

    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldReductionDb, 8.2f, 1e-4f);
    EXPECT_NEAR (p.heldMeters.heldStripDb[2], 6.0f * 0.82f, 1e-4f);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, p.heldMeters.heldReductionDb);

    // A new value below the decayed one does not pull the held value down.
    processor.compReduction = 1.0f;
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldReductionDb, 8.2f * 0.82f, 1e-4f);
}

TEST_F (Refresh, EachStripShowsItsOwnReduction)
{
    auto& p = panel();
    expectStripsFollowTheirSources ([&p] { p.refresh(); },
                                    { &processor.lowCompReduction, &processor.lowMidCompReduction, &processor.limiterReduction },
                                    { &p.ledStrips[0], &p.ledStrips[1], &p.ledStrips[2] });
}

TEST_F (Refresh, HeroReadoutMovesOnlyBeyondATwentiethOfADecibel)
{
    auto& p = panel();
    p.heroKnob.grDb = 5.0f;
    p.heldMeters.heldReductionDb = 5.04f / 0.82f;
    p.refresh();
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 5.0f);

    p.heldMeters.heldReductionDb = 5.06f / 0.82f;
    p.refresh();
    EXPECT_NEAR (p.heroKnob.grDb, 5.06f, 1e-4f);
}

TEST_F (Refresh, RepaintsOnlyWidgetsWhoseStateChanged)
{
    auto& p = panel();
    auto& display = RepaintCounter::attach (p.display);
    auto& meters = RepaintCounter::attach (p.meters);
    auto& hero = RepaintCounter::attach (p.heroKnob);
    RepaintCounter* strips[] = { &RepaintCounter::attach (p.ledStrips[0]), &RepaintCounter::attach (p.ledStrips[1]),
                                 &RepaintCounter::attach (p.ledStrips[2]) };
    for (auto* c : { &display, &meters, &hero, strips[0], strips[1], strips[2] })
        c->count = 0; // attaching repaints once
    const auto counts = [&]
    { return std::vector<int> { display.count, meters.count, hero.count, strips[0]->count, strips[1]->count, strips[2]->count }; };

    // Silence: nothing changes, nothing repaints.
    for (int i = 0; i < 5; ++i)
        p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 0, 0 }));

    // Only the limiter strip's source moves: only that strip repaints.
    processor.limiterReduction = 12.0f;
    p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 0, 1 }));

    // A tiny gain reduction lights nothing and moves the readout by under 0.05 dB.
    processor.limiterReduction = 12.0f;
    processor.compReduction = 0.01f;
    p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 0, 1 }));

    // An input level repaints the meters only.
    processor.limiterReduction = 12.0f;
    processor.inputPeak = 0.5f;
    p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 1, 0, 0, 0, 1 }));

    // A preset load changes the display text once.
    processor.loadPreset (3);
    processor.limiterReduction = 12.0f;
    processor.inputPeak = 0.5f;
    p.refresh();
    p.refresh();
    EXPECT_EQ (display.count, 1);
    EXPECT_EQ (p.display.text, "PICK ROCK");
}

// The render thread never stores NaN; an infinite peak must not hold the meter lit for ever.
TEST_F (Refresh, AnInfinitePeakStillFallsBack)
{
    auto& p = panel();
    processor.inputPeak = std::numeric_limits<float>::infinity();
    processor.compReduction = std::numeric_limits<float>::infinity();
    p.refresh();
    EXPECT_EQ (p.meters.litIn, 30);
    EXPECT_EQ (p.meters.litGr, 30);
    EXPECT_TRUE (std::isfinite (p.heldMeters.heldInputDb));
    EXPECT_TRUE (std::isfinite (p.heldMeters.heldReductionDb));

    for (int tick = 0; tick < 2000; ++tick)
        p.refresh();
    EXPECT_EQ (p.meters.litIn, 0);
    EXPECT_EQ (p.meters.litGr, 0);
}

TEST_F (Refresh, AudioThroughTheProcessorLightsTheMeters)
{
    processor.loadPreset (4); // Metal Grind: every compressor at work
    setReal ("limit", 12.0f);
    playLoudBass (processor, 40);
    auto& p = panel();
    p.refresh();
    EXPECT_GT (p.meters.litIn, 25);
    EXPECT_GT (p.meters.litOut, 20);
    EXPECT_GT (p.meters.litGr, 0);
    EXPECT_GT (p.heroKnob.grDb, 0.05f);
    EXPECT_GT (p.ledStrips[2].lit, 0);
}
} // namespace
} // namespace panel_test
