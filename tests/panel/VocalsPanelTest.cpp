// The KELVO VOCALS panel on the real processor: structure, bindings at their layout places, tooltips,
// refresh of the meters and the de-ess, control and limiter strips, preset actions, and what it paints.
#include "VocalsPanelSupport.h"
#include "dsp/State.h"
#include "vocals/Presets.h"
#include <cmath>
#include <map>

namespace panel_test
{
namespace
{
const juce::StringArray allParameters { "input", "loCut", "hiCut", "low", "lowFreq", "lowShelf", "mid",
                                        "midTone", "high", "highMode", "deEss", "control", "push", "pushMode",
                                        "saturate", "satMode", "output", "limit", "oversampling" };

// Every parameter's normalised value, to see which ones a gesture moved.
std::map<juce::String, float> snapshotOf (juce::AudioProcessorValueTreeState& state)
{
    std::map<juce::String, float> values;
    for (auto& id : allParameters)
        values[id] = state.getParameter (id)->getValue();
    return values;
}

juce::StringArray movedBetween (const std::map<juce::String, float>& before, const std::map<juce::String, float>& after)
{
    juce::StringArray moved;
    for (auto& [id, v] : before)
        if (std::abs (after.at (id) - v) > 1e-6f)
            moved.add (id);
    return moved;
}

juce::String upperName (int index) { return juce::String (kvox::presets()[(size_t) index].name).toUpperCase(); }

using Structure = VocalsPanelTest;

TEST_F (Structure, EditorOpensAtPanelSizeAndRefreshesEvery33Ms)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    EXPECT_EQ (panel().faceplate.getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    EXPECT_EQ (editor->refreshPeriodMs(), 33);
    editor->setSize (733, 426);
    EXPECT_NEAR (panel().getTransform().mat00, 733.0f / 1100.0f, 1e-6f);
}

TEST_F (Structure, MembersAreDeclaredInConstructionOrder)
{
    auto& p = panel();
    const void* order[] = { &p.skin,           &p.faceplate,        &p.display,         &p.resetButton,
                            &p.inputKnob,      &p.loCutKnob,        &p.hiCutKnob,       &p.lowKnob,
                            &p.lowFreqKnob,    &p.midKnob,          &p.midToneKnob,     &p.highKnob,
                            &p.deEssKnob,      &p.controlKnob,      &p.saturateKnob,    &p.outputKnob,
                            &p.limitKnob,      &p.heroKnob,         &p.lowShelfSelector, &p.highModeSelector,
                            &p.satModeSelector, &p.pushModeSelector, &p.oversamplingSelector, &p.ledStrips[0],
                            &p.ledStrips[1],   &p.ledStrips[2],     &p.meters,          &p.heldMeters,
                            &p.presetActions,  &p.tooltipWindow };
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (order[i - 1], order[i]) << "member " << i;
}

TEST_F (Structure, ChildrenStackInAddOrderUnderTheHiddenTooltipWindow)
{
    auto& p = panel();
    ASSERT_EQ (widgetsInOrder (p).size(), 26u);
    expectChildrenInOrder (p, widgetsInOrder (p), p.tooltipWindow, p.skin);
}

// The geometry every KELVO panel shares, and the vocals hero and strips.
TEST_F (Structure, SharedGeometryAndTheVocalsPlaces)
{
    auto& p = panel();
    EXPECT_EQ (p.display.glass, juce::Rectangle<float> (300, 19, 330, 40));
    EXPECT_EQ (p.display.getBounds(), juce::Rectangle<int> (299, 18, 332, 42));
    EXPECT_EQ (p.resetButton.spriteRect, juce::Rectangle<float> (633, 14, 90, 50));
    EXPECT_EQ (p.resetButton.hitRect, juce::Rectangle<float> (643, 24, 70, 30));
    EXPECT_EQ (p.resetButton.label, "RESET");

    juce::Rectangle<float> segments;
    for (const auto* column : { &p.meters.inColumn, &p.meters.grColumn, &p.meters.outColumn })
    {
        EXPECT_EQ (column->size(), 30u);
        for (const auto& s : *column)
            segments = segments.getUnion (s.rect);
    }
    EXPECT_EQ (segments, juce::Rectangle<float> (898, 121.5f, 93, 240.5f));
    EXPECT_EQ (p.meters.getBounds(), juce::Rectangle<int> (897, 120, 95, 257));

    EXPECT_EQ (p.heroKnob.centre, juce::Point<float> (650, 273));
    EXPECT_FLOAT_EQ (p.heroKnob.ringRadius, 100.0f);
    EXPECT_EQ (p.heroKnob.grGlass, juce::Rectangle<float> (586, 391, 128, 40));
    EXPECT_EQ (p.heroKnob.tickCentre, juce::Point<float> (650, 273));
    EXPECT_FLOAT_EQ (p.heroKnob.tickRadius, 84.0f);
    ASSERT_EQ (p.heroKnob.tickAngles.size(), 30u);
    EXPECT_FLOAT_EQ (p.heroKnob.tickAngles.front(), -135.0f);
    EXPECT_FLOAT_EQ (p.heroKnob.tickAngles.back(), 135.0f);

    const juce::Point<float> stripCentres[] = { { 92, 590 }, { 198, 590 }, { 984.5f, 522 } };
    for (size_t k = 0; k < 3; ++k)
    {
        auto& strip = p.ledStrips[k];
        ASSERT_EQ (strip.leds.size(), 12u) << k;
        EXPECT_FLOAT_EQ (strip.fullScaleDb, 12.0f);
        const auto span = strip.leds.front().getUnion (strip.leds.back());
        EXPECT_NEAR (span.getCentreX(), stripCentres[k].x, 0.5f) << k;
        EXPECT_NEAR (span.getCentreY(), stripCentres[k].y, 0.5f) << k;
    }
    EXPECT_EQ (p.ledStrips[2].leds.front(), juce::Rectangle<float> (948, 514, 16, 16));
}

TEST_F (Structure, FreshPanelShowsDefaultWithDarkMeters)
{
    auto& p = panel();
    EXPECT_EQ (p.display.text, "DEFAULT");
    EXPECT_EQ (p.meters.litIn + p.meters.litGr + p.meters.litOut, 0);
    for (auto& strip : p.ledStrips)
        EXPECT_EQ (strip.lit, 0);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 0.0f);
}

// The tooltip window asks each component under the mouse for its tooltip; only these eight have one.
TEST_F (Structure, EightTooltipsOnTheComponentsThatTakeTheMouseAfter600Ms)
{
    auto& p = panel();
    const std::pair<juce::Component*, const char*> expected[] = {
        { &p.resetButton, "Reload the current preset" },
        { &p.deEssKnob.slider, "Reduces harsh S sounds" },
        { &p.controlKnob.slider, "Levels out loud and quiet phrases" },
        { &p.lowShelfSelector, "LOW band shape: peak or shelf" },
        { &p.highModeSelector, "HIGH band character" },
        { &p.pushModeSelector, "Character of the PUSH compressor" },
        { &p.limitKnob.slider, "Output limiter amount" },
        { &p.oversamplingSelector, "Oversampling for saturation and limiter" },
    };

    int withTip = 0;
    for (auto& [c, tip] : tooltipsUnder (p, &p.tooltipWindow))
    {
        const auto* match = std::find_if (std::begin (expected), std::end (expected), [c = c] (auto& e) { return e.first == c; });
        EXPECT_EQ (tip, match != std::end (expected) ? juce::String (match->second) : juce::String()) << c->getName();
        withTip += match != std::end (expected) ? 1 : 0;
    }
    EXPECT_EQ (withTip, 8);

    // The DE-ESS value box lies outside the knob's slider, so it shows nothing.
    const auto box = p.deEssKnob.valueBox.getCentre().roundToInt();
    EXPECT_FALSE (p.deEssKnob.slider.getBoundsInParent().contains (box - p.deEssKnob.getPosition()));
    EXPECT_EQ (tooltipDelayOf (p.tooltipWindow), 600);
}

using Bindings = VocalsPanelTest;

struct KnobRow
{
    dv3d::Knob3D* knob;
    const char* id;
    juce::Point<float> centre; // the knob's place in the vocals layout
    bool bipolar;
};

std::vector<KnobRow> knobRows (kvox::MainPanel& p)
{
    return { { &p.inputKnob, "input", { 145, 171 }, true },     { &p.loCutKnob, "loCut", { 92, 318 }, false },
             { &p.hiCutKnob, "hiCut", { 198, 318 }, false },    { &p.lowKnob, "low", { 324, 177 }, true },
             { &p.lowFreqKnob, "lowFreq", { 324, 337 }, false }, { &p.midKnob, "mid", { 402, 177 }, true },
             { &p.midToneKnob, "midTone", { 402, 337 }, false }, { &p.highKnob, "high", { 480, 177 }, true },
             { &p.deEssKnob, "deEss", { 92, 500 }, false },     { &p.controlKnob, "control", { 198, 500 }, false },
             { &p.saturateKnob, "saturate", { 806, 273 }, false }, { &p.outputKnob, "output", { 905, 450 }, true },
             { &p.limitKnob, "limit", { 985, 450 }, false },    { &p.heroKnob, "push", { 650, 273 }, false } };
}

// A 60 pixel upward drag moves a plain knob by 60 / 240 of its travel, the hero by 60 / 320, and moves no
// other parameter; a host change moves the knob at that place.
TEST_F (Bindings, EveryKnobAtItsPlaceDrivesOnlyItsParameterAndFollowsTheHost)
{
    for (auto& row : knobRows (panel()))
    {
        const bool hero = row.knob == &panel().heroKnob;
        EXPECT_EQ (row.knob->centre, row.centre) << row.id;
        EXPECT_EQ (row.knob->bipolar, row.bipolar) << row.id;
        EXPECT_EQ (row.knob->slider.getMouseDragSensitivity(), hero ? 320 : 240) << row.id;

        auto& p = param (row.id);
        p.setValueNotifyingHost (0.25f);
        const auto before = snapshotOf (processor.apvts);
        dragKnob (*row.knob, -60.0f);
        EXPECT_EQ (movedBetween (before, snapshotOf (processor.apvts)), juce::StringArray (row.id)) << row.id;
        EXPECT_NEAR (p.getValue() - 0.25f, 60.0f / (hero ? 320.0f : 240.0f), 0.006f) << row.id;

        for (float norm : { 0.0f, 0.7f, 1.0f })
        {
            p.setValueNotifyingHost (norm);
            EXPECT_NEAR (row.knob->slider.valueToProportionOfLength (row.knob->slider.getValue()), p.getValue(), 1e-3)
                << row.id << " at " << norm;
        }
    }
}

TEST_F (Bindings, EverySelectorAtItsPlaceSetsOnlyItsChoiceAndFollowsTheHost)
{
    auto& p = panel();
    const struct
    {
        dv3d::Segment3D* selector;
        const char* id;
        juce::Point<float> centre;
        juce::StringArray labels;
    } rows[] = {
        { &p.lowShelfSelector, "lowShelf", { 402, 492 }, { "PEAK", "SHELF" } },
        { &p.highModeSelector, "highMode", { 402, 574 }, { "AIR", "PRES", "BRT" } },
        { &p.satModeSelector, "satMode", { 650, 574 }, { "TAPE", "TUBE", "EDGE" } },
        { &p.pushModeSelector, "pushMode", { 650, 492 }, { "SMOOTH", "PUNCH", "AGGRO" } },
        { &p.oversamplingSelector, "oversampling", { 945, 578 }, { "1X", "2X", "4X", "8X" } },
    };

    for (auto& row : rows)
    {
        const int n = row.labels.size();
        ASSERT_EQ ((int) row.selector->cells.size(), n) << row.id;
        auto across = row.selector->cells.front().hitRect.getUnion (row.selector->cells.back().hitRect);
        EXPECT_NEAR (across.getCentreX(), row.centre.x, 0.01f) << row.id;
        EXPECT_NEAR (across.getCentreY(), row.centre.y, 0.01f) << row.id;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (row.selector->cells[(size_t) i].label, row.labels[i]) << row.id;

        for (int cell = n - 1; cell >= 0; --cell)
        {
            setReal (row.id, (float) ((cell + 1) % n));
            const auto before = snapshotOf (processor.apvts);
            row.selector->mouseDown (mouseAt (*row.selector, cellCentre (*row.selector, cell), juce::ModifierKeys::leftButtonModifier));
            EXPECT_EQ (movedBetween (before, snapshotOf (processor.apvts)), juce::StringArray (row.id)) << row.id << " cell " << cell;
            EXPECT_EQ ((int) real (row.id), cell) << row.id;
            EXPECT_EQ (row.selector->selected, cell) << row.id;
        }
        for (int value = 0; value < n; ++value)
        {
            setReal (row.id, (float) value);
            EXPECT_EQ (row.selector->selected, value) << row.id;
        }
    }

    setReal ("lowShelf", 1.0f);
    EXPECT_EQ (p.lowShelfSelector.cells[(size_t) p.lowShelfSelector.selected].label, "SHELF");
    setReal ("highMode", 1.0f);
    EXPECT_EQ (p.highModeSelector.cells[(size_t) p.highModeSelector.selected].label, "PRES");
}

// The shared check: every control at its layout place, both ways, and no control left without a row.
TEST_F (Bindings, EveryControlDrivesItsParameterFromItsLayoutPlace)
{
    const std::vector<Binding> vocals {
        { "K01", "input" },   { "K02", "loCut" },    { "K03", "hiCut" },    { "K04", "low" },
        { "K05", "mid" },     { "K06", "high" },     { "K07", "lowFreq" },  { "K08", "midTone" },
        { "K09", "deEss" },   { "K10", "control" },  { "K11", "push" },     { "K12", "saturate" },
        { "K13", "output" },  { "K14", "limit" },    { "S01", "highMode" }, { "S02", "lowShelf" },
        { "S03", "pushMode" }, { "S04", "satMode" }, { "S05", "oversampling" },
    };
    expectControlsAtTheirPlaces (panel(), processor.apvts, dv3d::Layout::get(), vocals);
}

using Refresh = VocalsPanelTest;

TEST_F (Refresh, EachStripShowsItsOwnReduction)
{
    auto& p = panel();
    expectStripsFollowTheirSources ([&p] { p.refresh(); },
                                    { &processor.deEssReduction, &processor.controlReduction, &processor.limiterReduction },
                                    { &p.ledStrips[0], &p.ledStrips[1], &p.ledStrips[2] });
}

// Each strip shows its own meter: values that light different counts on the three strips.
TEST_F (Refresh, StripsGrColumnAndHeroFollowTheirOwnMeters)
{
    auto& p = panel();
    processor.deEssReduction = 3.5f;   // 3.5 LEDs round half to even: 4
    processor.controlReduction = 2.5f; // 2
    processor.limiterReduction = 7.0f; // 7
    processor.compReduction = 10.0f;   // 15 of 30 GR segments
    processor.inputPeak = 1.0f;
    processor.outputPeakLeft = 0.1f;
    processor.outputPeakRight = 0.5f;
    p.refresh();
    EXPECT_EQ (p.ledStrips[0].lit, 4);
    EXPECT_EQ (p.ledStrips[1].lit, 2);
    EXPECT_EQ (p.ledStrips[2].lit, 7);
    EXPECT_EQ (p.meters.litGr, 15);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 10.0f);
    EXPECT_EQ (p.meters.litIn, 30);
    EXPECT_NEAR (p.heldMeters.heldOutputDb, -6.0206f, 1e-3f);
    EXPECT_EQ (p.meters.litOut, dvskin::ballistics::litSegments (30, (48.0f - 6.0206f) / 48.0f));
    for (auto* m : { &processor.deEssReduction, &processor.controlReduction, &processor.limiterReduction,
                     &processor.compReduction, &processor.inputPeak, &processor.outputPeakLeft, &processor.outputPeakRight })
        EXPECT_FLOAT_EQ (m->load(), 0.0f);

    // Reductions decay by 0.82 per tick, levels fall by 1.2 dB.
    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldStripDb[0], 3.5f * 0.82f, 1e-5f);
    EXPECT_NEAR (p.heldMeters.heldStripDb[1], 2.5f * 0.82f, 1e-5f);
    EXPECT_NEAR (p.heldMeters.heldStripDb[2], 7.0f * 0.82f, 1e-5f);
    EXPECT_NEAR (p.heldMeters.heldReductionDb, 8.2f, 1e-4f);
    EXPECT_NEAR (p.heldMeters.heldInputDb, -1.2f, 1e-4f);
    EXPECT_EQ (p.ledStrips[0].lit, 3);
    EXPECT_EQ (p.ledStrips[2].lit, 6);

    // A held de-esser value of 2.5 dB lights 2.
    p.heldMeters.heldStripDb[0] = 2.5f / 0.82f;
    p.refresh();
    EXPECT_EQ (p.ledStrips[0].lit, 2);
}

TEST_F (Refresh, RepaintsOnlyTheStripWhoseMeterMoved)
{
    auto& p = panel();
    RepaintCounter* counters[] = { &RepaintCounter::attach (p.display), &RepaintCounter::attach (p.meters),
                                   &RepaintCounter::attach (p.heroKnob), &RepaintCounter::attach (p.ledStrips[0]),
                                   &RepaintCounter::attach (p.ledStrips[1]), &RepaintCounter::attach (p.ledStrips[2]) };
    for (auto* c : counters)
        c->count = 0;
    const auto counts = [&]
    {
        std::vector<int> v;
        for (auto* c : counters)
            v.push_back (c->count);
        return v;
    };

    for (int i = 0; i < 3; ++i)
        p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 0, 0 }));

    const struct { std::atomic<float>* meter; std::vector<int> after; } steps[] = {
        { &processor.deEssReduction, { 0, 0, 0, 1, 0, 0 } },
        { &processor.controlReduction, { 0, 0, 0, 1, 1, 0 } },
        { &processor.limiterReduction, { 0, 0, 0, 1, 1, 1 } },
        { &processor.compReduction, { 0, 1, 1, 1, 1, 1 } },
    };
    for (auto& s : steps)
    {
        // Held at full scale, so the strips already lit do not change again.
        processor.deEssReduction = p.heldMeters.heldStripDb[0] > 0.0f ? 12.0f : 0.0f;
        processor.controlReduction = p.heldMeters.heldStripDb[1] > 0.0f ? 12.0f : 0.0f;
        processor.limiterReduction = p.heldMeters.heldStripDb[2] > 0.0f ? 12.0f : 0.0f;
        processor.compReduction = p.heldMeters.heldReductionDb > 0.0f ? 20.0f : 0.0f;
        s.meter->store (s.meter == &processor.compReduction ? 20.0f : 12.0f);
        p.refresh();
        EXPECT_EQ (counts(), s.after);
    }

    processor.loadPreset (2);
    p.refresh();
    EXPECT_EQ (counters[0]->count, 1);
    EXPECT_EQ (p.display.text, "ROCK SCREAM");
}

TEST_F (Refresh, TheVocalDemoMovesMetersHeroAndEveryStrip)
{
    processor.loadPreset (2); // Rock Scream: de-esser, leveller and PUSH at work
    setReal ("limit", 12.0f);
    playVocalPhrase (processor, 2.0);
    auto& p = panel();
    p.refresh();
    EXPECT_GT (p.meters.litIn, 20);
    EXPECT_GT (p.meters.litOut, 20);
    EXPECT_GT (p.meters.litGr, 0);
    EXPECT_GT (p.heroKnob.grDb, 0.05f);
    for (auto& strip : p.ledStrips)
        EXPECT_GT (strip.lit, 0) << strip.getName();
}

using Presets = VocalsPanelTest;

TEST_F (Presets, ArrowsStepAndWrapOverTheEightVocalsPresets)
{
    const struct { int from; float canvasX; int to; } cases[] = {
        { 0, 310.0f, 7 }, { 7, 620.0f, 0 }, { 3, 310.0f, 2 }, { 3, 620.0f, 4 }, { 6, 620.0f, 7 },
    };
    for (auto c : cases)
    {
        processor.loadPreset (c.from);
        releaseOnDisplay (panel().display, c.canvasX);
        EXPECT_EQ (processor.currentPreset, c.to) << c.from << " at " << c.canvasX;
        EXPECT_EQ (panel().display.text, upperName (c.to));
    }
    EXPECT_EQ (upperName (7), "RADIO LO-FI");
    EXPECT_EQ (panel().presetActions.count(), 8);
}

TEST_F (Presets, ResetPutsBackThePresetAndKeepsInputAndOversampling)
{
    processor.loadPreset (3);
    float expected[kvox::numPresetParameters];
    kvox::presetValues (kvox::presets()[3], expected);
    for (auto* id : kvox::presetParameterIds)
        param (id).setValueNotifyingHost (0.9f);
    setReal ("input", 5.0f);
    setReal ("oversampling", 3.0f);

    panel().resetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (processor.currentPreset, 3);
    for (int i = 0; i < kvox::numPresetParameters; ++i)
        EXPECT_NEAR (real (kvox::presetParameterIds[i]), expected[i], 1e-3f * std::max (1.0f, std::abs (expected[i])))
            << kvox::presetParameterIds[i];
    EXPECT_NEAR (real ("input"), 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ (real ("oversampling"), 3.0f);
    EXPECT_EQ (panel().display.text, "RAP UPFRONT");
    EXPECT_EQ (panel().lowShelfSelector.selected, 1);
    EXPECT_EQ (panel().highModeSelector.selected, 2);
    EXPECT_EQ (panel().pushModeSelector.selected, 1);
}

TEST_F (Presets, MenuListsStoredNamesAndItsResultLoadsAtOnce)
{
    processor.loadPreset (4);
    const auto menu = panel().presetActions.menu();
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
    {
        EXPECT_EQ (it.getItem().itemID, i + 1);
        EXPECT_EQ (it.getItem().text, juce::String (kvox::presets()[(size_t) i].name));
        EXPECT_EQ (it.getItem().isTicked, i == 4) << it.getItem().text;
    }
    EXPECT_EQ (i, 8);

    auto handler = panel().presetActions.menuHandler();
    handler (7);
    EXPECT_EQ (processor.currentPreset, 6);
    EXPECT_EQ (panel().display.text, "PODCAST VOICE");
    handler (0);
    EXPECT_EQ (processor.currentPreset, 6);

    closeEditor();
    handler (2);
    EXPECT_EQ (processor.currentPreset, 6);
}

TEST_F (Presets, RestoredPresetIndexBeyondTheList)
{
    const auto restore12 = [this]
    {
        juce::MemoryBlock blob;
        kbass::writeState (processor.apvts, 12, blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        ASSERT_EQ (processor.currentPreset, 12);
    };
    restore12();
    panel().refresh();
    EXPECT_EQ (panel().display.text, "RADIO LO-FI");

    const struct { std::function<void()> action; int loads; } cases[] = {
        { [this] { panel().display.onNext(); }, 5 },
        { [this] { panel().display.onPrev(); }, 3 },
        { [this] { panel().resetButton.onClick(); }, 7 },
    };
    for (auto& c : cases)
    {
        restore12();
        c.action();
        EXPECT_EQ (processor.currentPreset, c.loads);
        EXPECT_EQ (panel().display.text, upperName (c.loads));
    }
}

using Painting = VocalsPanelTest;

// Pixels in area (canvas units, drawn at 2x) whose brightness differs by more than a tenth between two pictures.
int inkedPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> area)
{
    const auto r = (area * 2.0f).getSmallestIntegerContainer().getIntersection (a.getBounds());
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.1f ? 1 : 0;
    return n;
}

// Every live text is printed by its widget, not by the background: with the widgets hidden, the value
// boxes, the display, the hero readout and the meter labels are bare glass.
TEST_F (Painting, ValueTextsDisplayHeroReadoutAndMeterLabelsArePainted)
{
    auto& p = panel();
    p.heroKnob.grDb = 6.0f;
    const auto full = p.createComponentSnapshot (p.getLocalBounds(), true, 2.0f);
    for (auto& [name, widget] : widgetsInOrder (p))
        if (widget != &p.faceplate)
            widget->setVisible (false);
    const auto bare = p.createComponentSnapshot (p.getLocalBounds(), true, 2.0f);

    for (auto& row : knobRows (p))
    {
        if (row.knob == &p.heroKnob)
            continue;
        EXPECT_GT (inkedPixels (full, bare, row.knob->valueBox), 40) << row.id << " value text";
    }

    EXPECT_GT (inkedPixels (full, bare, p.display.glass.reduced (45, 6)), 150) << "display text";
    const auto glass = p.heroKnob.grGlass;
    EXPECT_GT (inkedPixels (full, bare, glass.withHeight (glass.getHeight() / 2)), 60) << "hero value";
    EXPECT_GT (inkedPixels (full, bare, glass.withTrimmedTop (glass.getHeight() / 2)), 60) << "GR readout";
    for (const float x : { 914.0f, 945.0f, 975.0f })
        EXPECT_GT (inkedPixels (full, bare, { x - 10.0f, 364.0f, 20.0f, 10.0f }), 8) << "meter label at " << x;
}

TEST_F (Painting, WidgetsPrintTheirTextsOverTheirArt)
{
    auto& p = panel();
    std::vector<dv3d::Knob3D*> knobs;
    for (auto& row : knobRows (p))
        if (row.knob != &p.heroKnob)
            knobs.push_back (row.knob);
    expectValueTextsDrawn (knobs);
    expectHeroReadoutDrawn (p.heroKnob);
    expectTicksAlongTheirRadius (p.heroKnob);
    expectMeterLabelsDrawn (p.meters);
    for (auto* selector : { &p.lowShelfSelector, &p.highModeSelector, &p.satModeSelector, &p.pushModeSelector,
                            &p.oversamplingSelector })
        expectCellLabelColours (*selector, dv3d::Layout::get());
}

const struct { int w, h; } sizes[] = { { 733, 426 }, { 1100, 640 }, { 2200, 1280 } };

TEST_F (Painting, SnapshotsAtRestAndWithTheVocalDemoAtEverySize)
{
    std::vector<juce::Image> rest;
    for (auto s : sizes)
    {
        editor->setSize (s.w, s.h);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), s.w);
        EXPECT_TRUE (writePng (image, "vocals_rest_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));
        rest.push_back (image);
    }

    processor.loadPreset (2);
    setReal ("limit", 12.0f);
    playVocalPhrase (processor, 2.0);
    panel().refresh();
    ASSERT_GT (panel().meters.litIn, 0);

    for (size_t i = 0; i < std::size (sizes); ++i)
    {
        const auto s = sizes[i];
        editor->setSize (s.w, s.h);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (writePng (image, "vocals_demo_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));
        const float k = (float) s.w / 1100.0f;
        const auto scaled = [k] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * k, y * k, w * k, h * k).toNearestInt(); };
        EXPECT_GT (changedShare (rest[i], image, scaled (898, 122, 93, 240)), 0.1f) << s.w;
        EXPECT_EQ (changedShare (rest[i], image, scaled (10, 10, 150, 60)), 0.0f) << s.w;
    }
}
} // namespace
} // namespace panel_test
