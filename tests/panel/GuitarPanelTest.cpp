// The KELVO GUITAR panel on the real processor, headless: structure, bindings at their layout places, the
// refresh from the guitar's own meters, preset actions, timing and what the panel paints.
#include "GuitarPanelSupport.h"
#include "dsp/State.h"
#include "guitar/Presets.h"
#include <set>

namespace panel_test
{
namespace
{
using Guitar = GuitarPanelTest;
using RF = juce::Rectangle<float>;
using RI = juce::Rectangle<int>;
using PF = juce::Point<float>;

// Where each knob of the guitar artwork sits and what it drives.
struct KnobPlace
{
    const char* parameter;
    PF centre;
    bool bipolar;
};
const KnobPlace knobPlaces[] = {
    { "input", { 70, 171 }, true },      { "hiCut", { 70, 331 }, false },     { "loCut", { 70, 491 }, false },
    { "low", { 178, 177 }, true },       { "mid", { 265, 177 }, true },       { "high", { 352, 177 }, true },
    { "lowFreq", { 178, 337 }, false },  { "midTone", { 265, 337 }, false },  { "deHarsh", { 462, 171 }, false },
    { "chug", { 462, 431 }, false },     { "saturate", { 806, 290 }, false }, { "output", { 905, 450 }, true },
    { "limit", { 985, 450 }, false },    { "compress", { 650, 290 }, false },
};

struct SelectorPlace
{
    const char* parameter;
    PF centre;
    juce::StringArray cells;
};
const SelectorPlace selectorPlaces[] = {
    { "highPres", { 330, 497 }, { "TOP", "PRES" } },
    { "lowShelf", { 200, 497 }, { "PEAK", "SHELF" } },
    { "satMode", { 650, 572 }, { "TAPE", "TUBE", "INFLATE" } },
    { "oversampling", { 945, 578 }, { "1X", "2X", "4X", "8X" } },
};

const juce::StringArray presetNames { "DEFAULT",     "RHYTHM METAL TIGHT", "DJENT CHUG",      "CRUNCH ROCK",
                                      "LEAD SMOOTH", "CLEAN SPARKLE",      "ACOUSTIC POLISH", "WALL OF FUZZ" };

std::vector<dv3d::Knob3D*> allKnobs (kgtr::MainPanel& p)
{
    return { &p.inputKnob,   &p.hiCutKnob,   &p.loCutKnob,    &p.lowKnob,    &p.lowFreqKnob,
             &p.midKnob,     &p.midToneKnob, &p.highKnob,     &p.deHarshKnob, &p.chugKnob,
             &p.saturateKnob, &p.outputKnob, &p.limitKnob,    &p.heroKnob };
}

// The knob the panel shows at a place of the artwork; null when none is there.
dv3d::Knob3D* knobAt (kgtr::MainPanel& p, PF centre)
{
    for (auto* k : allKnobs (p))
        if (k->centre == centre)
            return k;
    return nullptr;
}

dv3d::Segment3D* selectorAt (kgtr::MainPanel& p, PF centre)
{
    for (auto* s : { &p.lowShelfSelector, &p.highPresSelector, &p.satModeSelector, &p.oversamplingSelector })
    {
        RF row;
        for (auto& c : s->cells)
            row = row.isEmpty() ? c.hitRect : row.getUnion (c.hitRect);
        if (row.getCentre().getDistanceFrom (centre) < 0.01f)
            return s;
    }
    return nullptr;
}

// Normalised values of every parameter, in the processor's order.
std::vector<float> allValues (juce::AudioProcessor& processor)
{
    std::vector<float> v;
    for (auto* p : processor.getParameters())
        v.push_back (p->getValue());
    return v;
}

juce::StringArray movedParameters (juce::AudioProcessor& processor, const std::vector<float>& before)
{
    juce::StringArray moved;
    const auto& params = processor.getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (std::abs (params[i]->getValue() - before[(size_t) i]) > 1e-6f)
            moved.add (dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID());
    return moved;
}

TEST_F (Guitar, EditorOpensAtPanelSizeAndRefreshesEvery33Milliseconds)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_EQ (panel().getBounds(), RI (0, 0, 1100, 640));
    EXPECT_EQ (panel().faceplate.getBounds(), RI (0, 0, 1100, 640));
    EXPECT_EQ (editor->refreshPeriodMs(), 33);

    for (const int w : { 733, 2200, 1100 })
    {
        editor->setSize (w, w * 640 / 1100);
        EXPECT_NEAR (panel().getTransform().mat00, (float) w / 1100.0f, 1e-6f) << w;
        EXPECT_EQ (panel().getBounds(), RI (0, 0, 1100, 640)) << w;
    }
}

TEST_F (Guitar, MembersAreDeclaredInConstructionOrder)
{
    auto& p = panel();
    const void* order[] = { &p.skin,        &p.faceplate,    &p.display,          &p.resetButton,
                            &p.inputKnob,   &p.hiCutKnob,    &p.loCutKnob,        &p.lowKnob,
                            &p.lowFreqKnob, &p.midKnob,      &p.midToneKnob,      &p.highKnob,
                            &p.deHarshKnob, &p.chugKnob,     &p.saturateKnob,     &p.outputKnob,
                            &p.limitKnob,   &p.heroKnob,     &p.lowShelfSelector, &p.highPresSelector,
                            &p.satModeSelector, &p.oversamplingSelector, &p.ledStrips[0], &p.ledStrips[1],
                            &p.ledStrips[2], &p.meters,      &p.heldMeters,       &p.presetActions,
                            &p.tooltipWindow };
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (order[i - 1], order[i]) << "member " << i;
}

TEST_F (Guitar, ChildrenStackInDeclarationOrderUnderTheHiddenTooltipWindow)
{
    auto& p = panel();
    const auto widgets = guitarWidgetsInOrder (p);
    ASSERT_EQ (p.getNumChildComponents(), (int) widgets.size() + 1);
    for (size_t i = 0; i < widgets.size(); ++i)
    {
        EXPECT_EQ (p.getChildComponent ((int) i), widgets[i].second) << widgets[i].first;
        EXPECT_TRUE (widgets[i].second->isVisible()) << widgets[i].first;
        EXPECT_EQ (&widgets[i].second->getLookAndFeel(), &p.skin) << widgets[i].first;
        if (widgets[i].second != &p.faceplate)
            EXPECT_GT (widgets[i].second->getX(), 0) << widgets[i].first << " found no art";
    }
    EXPECT_EQ (p.getChildComponent ((int) widgets.size()), &p.tooltipWindow);
    EXPECT_FALSE (p.tooltipWindow.isVisible());
}

TEST_F (Guitar, SharedGeometryOfTheFamily)
{
    auto& p = panel();
    EXPECT_EQ (p.display.glass, RF (300, 19, 330, 40));
    EXPECT_EQ (p.display.getBounds(), RI (299, 18, 332, 42));
    EXPECT_EQ (p.resetButton.spriteRect, RF (633, 14, 90, 50));
    EXPECT_EQ (p.resetButton.hitRect, RF (643, 24, 70, 30));
    EXPECT_EQ (p.resetButton.label, "RESET");
    EXPECT_EQ (p.meters.getBounds(), RI (897, 120, 95, 257));
    RF segments;
    for (const auto* column : { &p.meters.inColumn, &p.meters.grColumn, &p.meters.outColumn })
    {
        EXPECT_EQ (column->size(), 30u);
        for (const auto& s : *column)
            segments = segments.isEmpty() ? s.rect : segments.getUnion (s.rect);
    }
    EXPECT_EQ (segments, RF (898, 121.5f, 93, 240.5f));

    EXPECT_EQ (p.heroKnob.centre, PF (650, 290));
    EXPECT_EQ (p.heroKnob.grGlass, RF (586, 411, 128, 40));
    EXPECT_FLOAT_EQ (p.heroKnob.ringRadius, 100.0f);
    EXPECT_EQ (p.heroKnob.tickCentre, PF (650, 290));
    EXPECT_FLOAT_EQ (p.heroKnob.tickRadius, 84.0f);
    ASSERT_EQ (p.heroKnob.tickAngles.size(), 30u);
    EXPECT_FLOAT_EQ (p.heroKnob.tickAngles.front(), -135.0f);
    EXPECT_FLOAT_EQ (p.heroKnob.tickAngles.back(), 135.0f);

    EXPECT_EQ (p.oversamplingSelector.getBounds(), RI (860, 559, 170, 38));
    EXPECT_EQ (p.ledStrips[2].leds.front(), RF (948, 514, 16, 16));
    EXPECT_EQ (p.ledStrips[2].getBounds(), RI (947, 513, 75, 18));
}

// The embedded layout as the toolkit reads it: every text style, the live areas, and the background's texts.
TEST_F (Guitar, EmbeddedLayoutAsTheToolkitReadsIt)
{
    const auto& layout = dv3d::Layout::get();
    EXPECT_EQ (layout.texts.size(), 58u);
    EXPECT_EQ (layout.liveAreas.size(), 16u + 1u + 4u);
    juce::StringArray printed;
    for (const auto& t : layout.texts)
        if (dv3d::Faceplate::printedByBackground (t, layout))
            printed.add (t.text);
    const juce::StringArray expected { ">>", "Dravik", "GUITAR", "KELVO", "INPUT", "EQ", "CONTROL", "DYNAMICS  /  COLOR", "OUTPUT",
                                       "INPUT", "HI CUT", "LO CUT", "LOW", "MID", "HIGH", "FREQ", "TONE", "DE-HARSH",
                                       "CHUG CONTROL", "COMPRESS", "SATURATE", "SATURATE MODE", "OUTPUT", "LIMIT", "OVERSAMPLING" };
    EXPECT_EQ (printed, expected) << printed.joinIntoString (" | ");
    EXPECT_EQ (dv3d::colourOf (layout.root["colors_text"]["e_sel"], {}).getARGB(), 0xFFFF8CC0u);
}

TEST_F (Guitar, KnobsAreBipolarWhereTheirTravelHasAMiddleAndDragAsFar)
{
    for (auto& place : knobPlaces)
    {
        auto* knob = knobAt (panel(), place.centre);
        ASSERT_NE (knob, nullptr) << place.parameter;
        EXPECT_EQ (knob->bipolar, place.bipolar) << place.parameter;
        const bool hero = knob == &panel().heroKnob;
        EXPECT_EQ (knob->slider.getMouseDragSensitivity(), hero ? 320 : 240) << place.parameter;
    }
}

// Each knob at its place on the art moves its own parameter and no other, and follows the host.
// Every control by its layout id, both ways, and no control without a row.
TEST_F (Guitar, EveryControlDrivesItsParameterFromItsLayoutPlace)
{
    const std::vector<Binding> guitar {
        { "K01", "input" },    { "K02", "hiCut" },   { "K03", "loCut" },   { "K04", "low" },      { "K05", "mid" },
        { "K06", "high" },     { "K07", "lowFreq" }, { "K08", "midTone" }, { "K09", "deHarsh" },  { "K10", "chug" },
        { "K11", "compress" }, { "K12", "saturate" }, { "K13", "output" }, { "K14", "limit" },    { "S01", "highPres" },
        { "S02", "lowShelf" }, { "S03", "satMode" }, { "S04", "oversampling" },
    };
    expectControlsAtTheirPlaces (panel(), processor.apvts, dv3d::Layout::get(), guitar);
}

TEST_F (Guitar, EveryKnobDrivesExactlyItsParameterAndFollowsTheHost)
{
    for (auto& place : knobPlaces)
    {
        auto* knob = knobAt (panel(), place.centre);
        ASSERT_NE (knob, nullptr) << place.parameter;
        auto& p = param (place.parameter);

        p.setValueNotifyingHost (0.25f);
        const auto before = allValues (processor);
        dragKnob (*knob, -60.0f);
        EXPECT_EQ (movedParameters (processor, before), juce::StringArray (place.parameter)) << place.parameter;
        const float travel = knob == &panel().heroKnob ? 320.0f : 240.0f;
        EXPECT_NEAR (p.getValue() - 0.25f, 60.0f / travel, 0.006f) << place.parameter;

        for (const float norm : { 0.0f, 0.7f, 1.0f })
        {
            p.setValueNotifyingHost (norm);
            EXPECT_NEAR (knob->slider.valueToProportionOfLength (knob->slider.getValue()), p.getValue(), 1e-3)
                << place.parameter << " at " << norm;
        }
    }
}

TEST_F (Guitar, EverySelectorCellSetsExactlyItsChoiceAndFollowsTheHost)
{
    EXPECT_EQ (panel().oversamplingSelector.selected, 2) << "oversampling starts at 4X";
    for (auto& place : selectorPlaces)
    {
        auto* s = selectorAt (panel(), place.centre);
        ASSERT_NE (s, nullptr) << place.parameter;
        ASSERT_EQ ((int) s->cells.size(), place.cells.size()) << place.parameter;
        for (int i = 0; i < place.cells.size(); ++i)
            EXPECT_EQ (s->cells[(size_t) i].label, place.cells[i]) << place.parameter;

        for (int cell = place.cells.size() - 1; cell >= 0; --cell)
        {
            setReal (place.parameter, (float) ((cell + 1) % place.cells.size()));
            const auto before = allValues (processor);
            s->mouseDown (mouseAt (*s, cellCentre (*s, cell), juce::ModifierKeys::leftButtonModifier));
            EXPECT_EQ (movedParameters (processor, before), juce::StringArray (place.parameter)) << place.parameter;
            EXPECT_EQ ((int) real (place.parameter), cell) << place.parameter;
            EXPECT_EQ (s->selected, cell) << place.parameter;
        }
        for (int value = 0; value < place.cells.size(); ++value)
        {
            setReal (place.parameter, (float) value);
            EXPECT_EQ (s->selected, value) << place.parameter;
        }
    }
    // highPres on lights PRES.
    setReal ("highPres", 1.0f);
    EXPECT_EQ (panel().highPresSelector.cells[(size_t) panel().highPresSelector.selected].label, "PRES");
}

// Exactly these components answer the tooltip window; all others have no tip.
TEST_F (Guitar, SevenTooltipsOnTheComponentsThatTakeTheMouse)
{
    auto& p = panel();
    const std::pair<juce::Component*, const char*> expected[] = {
        { &p.resetButton, "Reload the current preset" },
        { &p.deHarshKnob.slider, "Tames harsh upper mids only when they spike" },
        { &p.chugKnob.slider, "Controls palm-mute low-end boom" },
        { &p.lowShelfSelector, "LOW band shape: peak or shelf" },
        { &p.highPresSelector, "HIGH band character" },
        { &p.limitKnob.slider, "Output limiter amount" },
        { &p.oversamplingSelector, "Oversampling for saturation and limiter" },
    };
    int withTip = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (&c == &p.tooltipWindow)
            return;
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        const auto tip = client != nullptr ? client->getTooltip() : juce::String();
        const auto* match = std::find_if (std::begin (expected), std::end (expected), [&c] (auto& e) { return e.first == &c; });
        if (match != std::end (expected))
        {
            EXPECT_EQ (tip, juce::String (match->second));
            ++withTip;
        }
        else
            EXPECT_TRUE (tip.isEmpty()) << c.getName() << ": " << tip;
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (p);
    EXPECT_EQ (withTip, 7);
}
} // namespace

// The tooltip window keeps its delay private and has no getter; an explicit instantiation may name a private
// member, which gives the test a pointer to it.
template <typename Tag, typename Tag::type Member>
struct Expose
{
    friend typename Tag::type memberOf (Tag) { return Member; }
};
struct TipDelay
{
    using type = int juce::TooltipWindow::*;
    friend type memberOf (TipDelay);
};
template struct Expose<TipDelay, &juce::TooltipWindow::millisecondsBeforeTipAppears>;

namespace
{
TEST_F (Guitar, TooltipsWaitSixHundredMilliseconds)
{
    EXPECT_EQ (panel().tooltipWindow.*memberOf (TipDelay {}), 600);
    EXPECT_EQ (panel().tooltipWindow.getParentComponent(), &panel());
}

// The strips each show the stage of the knob above them: L01 de-harsh, L02 chug, L03 the limiter.
TEST_F (Guitar, EachStripShowsItsOwnMeter)
{
    struct StripPlace { const char* name; RF firstLed; std::atomic<float> KelvoGuitarsProcessor::*meter; float db; int lit; };
    const StripPlace strips[] = {
        { "L01", { 425.5f, 254, 16, 16 }, &KelvoGuitarsProcessor::deHarshReduction, 3.0f, 3 },
        { "L02", { 425.5f, 514, 16, 16 }, &KelvoGuitarsProcessor::chugReduction, 7.4f, 7 },
        { "L03", { 948, 514, 16, 16 }, &KelvoGuitarsProcessor::limiterReduction, 10.6f, 11 },
    };
    auto stripAt = [this] (RF firstLed) -> dv3d::LedStrip3D*
    {
        for (auto& s : panel().ledStrips)
            if (! s.leds.empty() && s.leds.front() == firstLed)
                return &s;
        return nullptr;
    };
    for (auto& s : strips)
    {
        auto* strip = stripAt (s.firstLed);
        ASSERT_NE (strip, nullptr) << s.name;
        EXPECT_EQ (strip->leds.size(), 12u) << s.name;
        EXPECT_FLOAT_EQ (strip->fullScaleDb, 12.0f) << s.name;
    }

    // One stage at a time: only its strip lights.
    for (auto& s : strips)
    {
        for (int tick = 0; tick < 80; ++tick)
            panel().refresh();
        processor.*(s.meter) = s.db;
        panel().refresh();
        for (auto& other : strips)
            EXPECT_EQ (stripAt (other.firstLed)->lit, &other == &s ? s.lit : 0) << s.name << " fed, " << other.name << " shown";
        EXPECT_EQ (panel().meters.litGr, 0) << s.name;
        EXPECT_FLOAT_EQ ((processor.*(s.meter)).load(), 0.0f) << s.name << " is taken";
    }

    // All at once, with values that light different counts.
    for (auto& s : strips)
        processor.*(s.meter) = s.db;
    processor.compReduction = 10.0f;
    panel().refresh();
    for (auto& s : strips)
        EXPECT_EQ (stripAt (s.firstLed)->lit, s.lit) << s.name;
    EXPECT_EQ (panel().meters.litGr, 15);
    EXPECT_FLOAT_EQ (panel().heroKnob.grDb, 10.0f);
}

TEST_F (Guitar, BallisticsOfLevelsAndReductions)
{
    auto& p = panel();
    processor.inputPeak = 1.0f;
    processor.outputPeakLeft = 0.25f;
    processor.outputPeakRight = 0.5f;
    processor.compReduction = 10.0f;
    processor.deHarshReduction = 6.0f;
    p.refresh();
    EXPECT_EQ (p.meters.litIn, 30);
    EXPECT_NEAR (p.heldMeters.heldOutputDb, -6.0206f, 1e-3f);
    for (auto* m : { &processor.inputPeak, &processor.outputPeakLeft, &processor.outputPeakRight, &processor.compReduction,
                     &processor.deHarshReduction })
        EXPECT_FLOAT_EQ (m->load(), 0.0f);

    p.refresh();
    EXPECT_NEAR (p.heldMeters.heldInputDb, -1.2f, 1e-4f);
    EXPECT_NEAR (p.heldMeters.heldReductionDb, 8.2f, 1e-4f);
    EXPECT_NEAR (p.heldMeters.heldStripDb[0], 6.0f * 0.82f, 1e-4f);
    EXPECT_EQ (p.ledStrips[0].lit, 5);

    for (int tick = 3; tick <= 40; ++tick)
        p.refresh();
    EXPECT_NEAR (p.heldMeters.heldInputDb, -46.8f, 1e-3f);
    EXPECT_EQ (p.meters.litIn, 1);
    p.refresh();
    EXPECT_EQ (p.meters.litIn, 0);
}

TEST_F (Guitar, RepaintsOnlyWidgetsWhoseStateChanged)
{
    auto& p = panel();
    auto& display = RepaintCounter::attach (p.display);
    auto& meters = RepaintCounter::attach (p.meters);
    auto& hero = RepaintCounter::attach (p.heroKnob);
    RepaintCounter* strips[] = { &RepaintCounter::attach (p.ledStrips[0]), &RepaintCounter::attach (p.ledStrips[1]),
                                 &RepaintCounter::attach (p.ledStrips[2]) };
    for (auto* c : { &display, &meters, &hero, strips[0], strips[1], strips[2] })
        c->count = 0;
    const auto counts = [&]
    { return std::vector<int> { display.count, meters.count, hero.count, strips[0]->count, strips[1]->count, strips[2]->count }; };

    for (int i = 0; i < 5; ++i)
        p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 0, 0 }));

    processor.chugReduction = 12.0f;
    p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 1, 0 }));

    processor.chugReduction = 12.0f;
    processor.compReduction = 0.01f;
    p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 0, 0, 0, 1, 0 }));

    processor.chugReduction = 12.0f;
    processor.compReduction = 3.0f;
    p.refresh();
    EXPECT_EQ (counts(), (std::vector<int> { 0, 1, 1, 0, 1, 0 }));

    processor.loadPreset (2);
    p.refresh();
    EXPECT_EQ (display.count, 1);
    EXPECT_EQ (p.display.text, "DJENT CHUG");
}

// A release on the display at a canvas x (the glass spans 300..630; the arrows are its outer 40 units).
void releaseOnDisplay (dv3d::Lcd3D& display, float canvasX)
{
    const PF at { canvasX - (float) display.getX(), display.glass.getCentreY() - (float) display.getY() };
    display.mouseDown (mouseAt (display, at, juce::ModifierKeys::leftButtonModifier));
    display.mouseUp (mouseAt (display, at, {}, at));
}

TEST_F (Guitar, ArrowsStepAndWrapAroundTheEightPresets)
{
    EXPECT_EQ (panel().display.text, "DEFAULT");
    const struct { int from; float canvasX; int to; } cases[] = {
        { 0, 310.0f, 7 }, { 7, 620.0f, 0 }, { 3, 310.0f, 2 }, { 3, 620.0f, 4 }, { 6, 620.0f, 7 }, { 1, 339.0f, 0 },
    };
    for (auto c : cases)
    {
        processor.loadPreset (c.from);
        releaseOnDisplay (panel().display, c.canvasX);
        EXPECT_EQ (processor.currentPreset, c.to) << c.from << " at " << c.canvasX;
        EXPECT_EQ (panel().display.text, presetNames[c.to]) << "shown before the next tick";
    }
}

TEST_F (Guitar, ResetReloadsTheCurrentPresetButKeepsInputAndOversampling)
{
    processor.loadPreset (2);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (0.9f);
    setReal ("input", 4.5f);
    setReal ("oversampling", 3.0f);

    panel().resetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Djent Chug, typed from the preset table.
    const std::pair<const char*, float> expected[] = {
        { "hiCut", 10000.0f }, { "loCut", 100.0f }, { "low", 2.0f }, { "lowFreq", 100.0f }, { "lowShelf", 0.0f },
        { "mid", -4.0f }, { "midTone", 450.0f }, { "high", 2.0f }, { "highPres", 1.0f }, { "deHarsh", 0.5f },
        { "chug", 0.65f }, { "compress", 0.4f }, { "saturate", 0.2f }, { "satMode", 2.0f }, { "output", 0.0f },
        { "limit", 1.5f },
    };
    EXPECT_EQ (processor.currentPreset, 2);
    for (auto& [id, value] : expected)
        EXPECT_NEAR (real (id), value, 1e-3f * std::max (1.0f, std::abs (value))) << id;
    EXPECT_NEAR (real ("input"), 4.5f, 1e-3f);
    EXPECT_FLOAT_EQ (real ("oversampling"), 3.0f);
    EXPECT_EQ (panel().display.text, "DJENT CHUG");
    EXPECT_EQ (panel().highPresSelector.selected, 1);
    EXPECT_EQ (panel().satModeSelector.selected, 2);
}

TEST_F (Guitar, MenuListsTheStoredNamesAndItsResultLoadsAtOnce)
{
    processor.loadPreset (4);
    const auto menu = panel().presetActions.menu();
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, i + 1);
        EXPECT_EQ (item.text.toUpperCase(), presetNames[i]);
        EXPECT_NE (item.text, presetNames[i]) << "the stored name, not the display's upper case";
        EXPECT_EQ (item.isTicked, i == 4) << item.text;
    }
    EXPECT_EQ (i, 8);

    auto handler = panel().presetActions.menuHandler();
    handler (8);
    EXPECT_EQ (processor.currentPreset, 7);
    EXPECT_EQ (panel().display.text, "WALL OF FUZZ");
    for (const int dismissed : { 0, -1 })
    {
        handler (dismissed);
        EXPECT_EQ (processor.currentPreset, 7) << dismissed;
    }
    closeEditor();
    handler (2);
    EXPECT_EQ (processor.currentPreset, 7) << "a result after the editor closed is ignored";
}

TEST_F (Guitar, RestoredPresetIndexBeyondTheListShowsTheLastAndStepsFromTheRawIndex)
{
    juce::MemoryBlock blob;
    kbass::writeState (processor.apvts, 12, blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_EQ (processor.currentPreset, 12);
    panel().refresh();
    EXPECT_EQ (panel().display.text, "WALL OF FUZZ");
    panel().display.onNext();
    EXPECT_EQ (processor.currentPreset, 5); // (12 + 1) mod 8
    EXPECT_EQ (panel().display.text, "CLEAN SPARKLE");
}

TEST_F (Guitar, StripsFollowTheirOwnReductions)
{
    auto& p = panel();
    expectStripsFollowTheirSources ([&p] { p.refresh(); },
                                    { &processor.deHarshReduction, &processor.chugReduction, &processor.limiterReduction },
                                    { &p.ledStrips[0], &p.ledStrips[1], &p.ledStrips[2] });
}

TEST_F (Guitar, WidgetsPrintOverTheirArt)
{
    auto& p = panel();
    expectValueTextsDrawn ({ &p.inputKnob, &p.hiCutKnob, &p.loCutKnob, &p.lowKnob, &p.lowFreqKnob, &p.midKnob, &p.midToneKnob,
                             &p.highKnob, &p.deHarshKnob, &p.chugKnob, &p.saturateKnob, &p.outputKnob, &p.limitKnob });
    expectHeroReadoutDrawn (p.heroKnob);
    expectTicksAlongTheirRadius (p.heroKnob);
    expectMeterLabelsDrawn (p.meters);
    for (auto* selector : { &p.lowShelfSelector, &p.highPresSelector, &p.satModeSelector, &p.oversamplingSelector })
        expectCellLabelColours (*selector, dv3d::Layout::get());
}

// How many pixels the widgets visibly change in the faceplate's picture inside an area (canvas units, panel
// drawn at 1100 x 640).
int pixelsAddedOverFaceplate (kgtr::MainPanel& p, RF area)
{
    const auto all = p.createComponentSnapshot (area.getSmallestIntegerContainer(), true, 1.0f);
    const auto plate = p.faceplate.createComponentSnapshot (area.getSmallestIntegerContainer(), true, 1.0f);
    int changed = 0;
    for (int y = 0; y < all.getHeight(); ++y)
        for (int x = 0; x < all.getWidth(); ++x)
        {
            const auto a = all.getPixelAt (x, y), b = plate.getPixelAt (x, y);
            const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()) });
            changed += d > 24 ? 1 : 0;
        }
    return changed;
}

// The live texts: value texts in their boxes, the hero's two readout lines, the preset name, the meter labels.
TEST_F (Guitar, PaintsEveryLiveText)
{
    auto& p = panel();
    const struct { const char* what; RF area; } texts[] = {
        { "K01 value", { 44, 218, 52, 18 } },        { "K10 value", { 439, 478, 46, 18 } },
        { "K14 value", { 960, 491, 50, 18 } },       { "hero value", { 590, 412, 120, 18 } },
        { "hero GR line", { 590, 433, 120, 16 } },   { "preset name", { 345, 24, 240, 30 } },
        { "IN label", { 905, 364, 18, 10 } },        { "GR label", { 936, 364, 18, 10 } },
        { "OUT label", { 964, 364, 22, 10 } },
    };
    for (auto& t : texts)
        EXPECT_GT (pixelsAddedOverFaceplate (p, t.area), 12) << t.what;

    // The GR line is amber, the value white.
    const auto glass = p.createComponentSnapshot (RI (586, 411, 128, 40), true, 1.0f);
    int amber = 0, white = 0;
    for (int y = 0; y < glass.getHeight(); ++y)
        for (int x = 0; x < glass.getWidth(); ++x)
        {
            const auto c = glass.getPixelAt (x, y);
            amber += c.getRed() > 200 && c.getGreen() > 110 && c.getGreen() < 190 && c.getBlue() < 90 ? 1 : 0;
            white += c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200 ? 1 : 0;
        }
    EXPECT_GT (amber, 10);
    EXPECT_GT (white, 10);

    // An empty display text leaves the glass as the faceplate draws it, between the arrows.
    p.display.text = {};
    EXPECT_EQ (pixelsAddedOverFaceplate (p, { 345, 24, 240, 30 }), 0);
}
} // namespace
} // namespace panel_test
