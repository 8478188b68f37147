// The KELVO DRUMS panel on its real processor: structure, bindings, the drum tabs and the display.
#include "DrumsPanelSupport.h"

namespace panel_test
{
namespace
{
using DrumsPanel = DrumsPanelTest;

// "  ·  FACTORY" as UTF-8 bytes: two spaces, U+00B7, two spaces.
juce::String factory (const char* name) { return juce::String (name) + juce::String (juce::CharPointer_UTF8 ("\x20\x20\xc2\xb7\x20\x20" "FACTORY")); }

const char* const drumNames[] = { "KICK", "SNARE", "SN BTM", "TOM", "HAT", "OH", "ROOM", "BUS" };

// Every parameter of the plug-in, for checks that exactly one of them moved.
const char* const allParameters[] = { "drum", "lowCut", "highCut", "mid", "midFreq", "tight", "tightFreq", "smooth",
                                      "smoothFreq", "comp", "slam", "drive", "clip", "output", "oversampling", "phase" };

// The widget of a given type whose layout entry carries that id, found by its place on the canvas.
dv3d::Knob3D* knobAt (kelvo::MainPanel& p, const juce::String& layoutID)
{
    const auto entry = dv3d::Layout::get().item ("knobs", layoutID);
    const juce::Point<float> centre ((float) entry["center_1x"][0], (float) entry["center_1x"][1]);
    for (auto* c : p.getChildren())
        if (auto* k = dynamic_cast<dv3d::Knob3D*> (c); k != nullptr && k->centre == centre)
            return k;
    return nullptr;
}

template <typename Fn>
std::vector<juce::String> parametersMovedBy (juce::AudioProcessorValueTreeState& apvts, Fn action)
{
    std::vector<float> before;
    for (auto* id : allParameters)
        before.push_back (apvts.getParameter (id)->getValue());
    action();
    std::vector<juce::String> moved;
    for (size_t i = 0; i < std::size (allParameters); ++i)
        if (apvts.getParameter (allParameters[i])->getValue() != before[i])
            moved.emplace_back (allParameters[i]);
    return moved;
}

TEST_F (DrumsPanel, CreateEditorOpensThePanelAt1100By640)
{
    ASSERT_NE (editor, nullptr) << "createEditor must return the drums panel's editor";
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_TRUE (panel().getTransform().isIdentity());
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    EXPECT_EQ (panel().faceplate.getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    EXPECT_EQ (editor->refreshPeriodMs(), 33);
    editor->setSize (733, 426);
    EXPECT_NEAR (panel().getTransform().mat00, 733.0f / 1100.0f, 1e-6f);
}

TEST_F (DrumsPanel, MembersAreDeclaredInConstructionOrder)
{
    auto& p = panel();
    const void* order[] = { &p.skin,          &p.faceplate,    &p.display,      &p.resetButton,    &p.drumTabs,
                            &p.lowCutKnob,    &p.highCutKnob,  &p.midKnob,      &p.midFreqKnob,    &p.tightKnob,
                            &p.tightFreqKnob, &p.smoothKnob,   &p.smoothFreqKnob, &p.driveKnob,    &p.clipKnob,
                            &p.outputKnob,    &p.heroKnob,     &p.slamButton,   &p.phaseButton,    &p.ledStrips[0],
                            &p.meters,        &p.oversamplingSelector, &p.slamAttachment, &p.phaseAttachment,
                            &p.heldMeters,    &p.tooltipWindow };
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (order[i - 1], order[i]) << "member " << i;
}

// Faceplate at the bottom, the tabs on top (B09 above B02), the hidden tooltip window above them all.
TEST_F (DrumsPanel, ChildrenStackInAddOrderWithTheTabsOnTop)
{
    auto& p = panel();
    const juce::StringArray expected { "faceplate", "display", "resetButton", "lowCutKnob", "highCutKnob", "midKnob",
                                       "midFreqKnob", "tightKnob", "tightFreqKnob", "smoothKnob", "smoothFreqKnob",
                                       "driveKnob", "clipKnob", "outputKnob", "heroKnob", "slamButton", "phaseButton",
                                       "L01", "meters", "oversamplingSelector", "B02", "B03", "B04", "B05", "B06",
                                       "B07", "B08", "B09" };
    const auto widgets = drumsWidgetsInOrder (p);
    ASSERT_EQ ((int) widgets.size(), expected.size());
    ASSERT_EQ (p.getNumChildComponents(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (widgets[(size_t) i].first, expected[i]);
        EXPECT_EQ (p.getChildComponent (i), widgets[(size_t) i].second) << expected[i];
        EXPECT_TRUE (widgets[(size_t) i].second->isVisible()) << expected[i];
        EXPECT_EQ (&widgets[(size_t) i].second->getLookAndFeel(), &p.skin) << expected[i];
    }
    EXPECT_EQ (p.getChildComponent (expected.size()), &p.tooltipWindow);
    EXPECT_FALSE (p.tooltipWindow.isVisible());
}

TEST_F (DrumsPanel, TabsCarryTheDrumNamesInRadioGroup1001)
{
    auto& p = panel();
    ASSERT_EQ (p.drumTabs.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* tab = p.drumTabs[i];
        EXPECT_EQ (tab->getName(), "B0" + juce::String (i + 2));
        EXPECT_EQ (tab->label, drumNames[i]);
        EXPECT_EQ (tab->kind, "tab");
        EXPECT_EQ (tab->getRadioGroupId(), 1001);
        EXPECT_TRUE (tab->isToggleable());
        EXPECT_FALSE (tab->getClickingTogglesState()) << "a click must not toggle a tab by itself";
        EXPECT_EQ (tab->getTooltip(), "Load the starting point for " + juce::String (drumNames[i]));
    }
    // The other buttons keep their layout labels.
    EXPECT_EQ (p.resetButton.label, "RESET");
    EXPECT_EQ (p.slamButton.label, "SLAM");
    EXPECT_EQ (p.phaseButton.label, juce::String (juce::CharPointer_UTF8 ("\xc3\x98 PHASE")));
    EXPECT_TRUE (p.slamButton.getClickingTogglesState());
    EXPECT_TRUE (p.phaseButton.getClickingTogglesState());
}

TEST_F (DrumsPanel, OnlyMidIsBipolarAndDragDistancesMatch)
{
    auto& p = panel();
    for (auto& k : drumsPlainKnobs (p))
    {
        EXPECT_EQ (k.knob->bipolar, k.parameterID == "mid") << k.parameterID;
        EXPECT_EQ (k.knob->slider.getMouseDragSensitivity(), 240) << k.parameterID;
    }
    EXPECT_FALSE (p.heroKnob.bipolar);
    EXPECT_EQ (p.heroKnob.slider.getMouseDragSensitivity(), 320);
    EXPECT_FLOAT_EQ (p.ledStrips[0].fullScaleDb, 12.0f);
    EXPECT_EQ (p.ledStrips[0].leds.size(), 12u);
}

// The tooltip window asks each component under the mouse for its tooltip; only these fourteen have one.
TEST_F (DrumsPanel, TooltipsOnExactlyTheWidgetsThatHaveOne)
{
    auto& p = panel();
    std::vector<std::pair<juce::Component*, juce::String>> expected {
        { &p.slamButton, "Fast, heavy compression" },
        { &p.phaseButton, "Invert polarity" },
        { &p.resetButton, "Reload factory settings" },
        { &p.tightKnob.slider, "Shortens the low-end tail below FREQ without touching the hit" },
        { &p.smoothKnob.slider, "Smooths harsh highs above FREQ" },
        { &p.oversamplingSelector, "Oversampling for Drive and Clip" },
    };
    for (int i = 0; i < 8; ++i)
        expected.emplace_back (p.drumTabs[i], "Load the starting point for " + juce::String (drumNames[i]));

    int withTip = 0;
    for (auto& [c, tip] : tooltipsUnder (p, &p.tooltipWindow))
    {
        const auto match = std::find_if (expected.begin(), expected.end(), [c = c] (auto& e) { return e.first == c; });
        if (match != expected.end())
        {
            EXPECT_EQ (tip, match->second) << c->getName();
            ++withTip;
        }
        else
        {
            EXPECT_TRUE (tip.isEmpty()) << c->getName() << ": " << tip;
        }
    }
    EXPECT_EQ (withTip, 14);
}

TEST_F (DrumsPanel, FreshPanelShowsKickWithOneLitTabAndDarkMeters)
{
    auto& p = panel();
    EXPECT_EQ (p.display.text, factory ("KICK"));
    EXPECT_EQ (p.display.text.toStdString(), "KICK  \xc2\xb7  FACTORY");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.drumTabs[i]->getToggleState(), i == 0) << i;
    EXPECT_EQ (p.meters.litIn, 0);
    EXPECT_EQ (p.meters.litGr, 0);
    EXPECT_EQ (p.meters.litOut, 0);
    EXPECT_EQ (p.ledStrips[0].lit, 0);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 0.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldInputDb, -100.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldOutputDb, -100.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldReductionDb, 0.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldStripDb[0], 0.0f);
}

// The knob at each layout place drives exactly its own parameter, and follows it.
TEST_F (DrumsPanel, EveryKnobAtItsLayoutPlaceDrivesAndFollowsItsParameter)
{
    const struct { const char* layoutID; const char* parameterID; float travel; } knobs[] = {
        { "K01", "lowCut", 240 },  { "K02", "highCut", 240 },   { "K03", "mid", 240 },    { "K04", "midFreq", 240 },
        { "K05", "tight", 240 },   { "K06", "tightFreq", 240 }, { "K07", "smooth", 240 }, { "K08", "smoothFreq", 240 },
        { "K09", "comp", 320 },    { "K10", "drive", 240 },     { "K11", "clip", 240 },   { "K12", "output", 240 },
    };
    for (auto& k : knobs)
    {
        auto* knob = knobAt (panel(), k.layoutID);
        ASSERT_NE (knob, nullptr) << k.layoutID;
        auto& p = param (k.parameterID);
        p.setValueNotifyingHost (0.25f);
        const float before = p.getValue();
        const auto moved = parametersMovedBy (processor.apvts, [knob] { dragKnob (*knob, -60.0f); });
        EXPECT_EQ (moved, std::vector<juce::String> { k.parameterID }) << k.layoutID;
        EXPECT_NEAR (p.getValue() - before, 60.0f / k.travel, 0.006f) << k.layoutID;

        for (float norm : { 0.0f, 0.7f, 1.0f })
        {
            p.setValueNotifyingHost (norm);
            EXPECT_NEAR (knob->slider.valueToProportionOfLength (knob->slider.getValue()), p.getValue(), 1e-3)
                << k.layoutID << " at " << norm;
        }
    }
}

// The shared check over every bound control: knobs, the selector and the two LED buttons.
TEST_F (DrumsPanel, EveryBoundControlAtItsLayoutPlaceMovesOnlyItsParameter)
{
    expectControlsAtTheirPlaces (panel(), processor.apvts, dv3d::Layout::get(),
                                 { { "K01", "lowCut" }, { "K02", "highCut" }, { "K03", "mid" }, { "K04", "midFreq" },
                                   { "K05", "tight" }, { "K06", "tightFreq" }, { "K07", "smooth" },
                                   { "K08", "smoothFreq" }, { "K09", "comp" }, { "K10", "drive" }, { "K11", "clip" },
                                   { "K12", "output" }, { "S01", "oversampling" }, { "B10", "slam" },
                                   { "B11", "phase" } });
}

TEST_F (DrumsPanel, OversamplingCellsSetTheChoiceAndFollowTheHost)
{
    auto& s = panel().oversamplingSelector;
    const char* labels[] = { "1X", "2X", "4X", "8X" };
    ASSERT_EQ (s.cells.size(), 4u);
    EXPECT_EQ (s.selected, 2) << "4X at start";
    for (int cell = 3; cell >= 0; --cell)
    {
        EXPECT_EQ (s.cells[(size_t) cell].label, labels[cell]);
        const auto moved = parametersMovedBy (processor.apvts, [&] {
            s.mouseDown (mouseAt (s, cellCentre (s, cell), juce::ModifierKeys::leftButtonModifier));
        });
        if (cell != 2)
        {
            EXPECT_EQ (moved, std::vector<juce::String> { "oversampling" }) << cell;
        }
        EXPECT_EQ ((int) real ("oversampling"), cell);
        EXPECT_EQ (s.selected, cell);
    }
    setReal ("oversampling", 3.0f);
    EXPECT_EQ (s.selected, 3);
}

// Button clicks need a window for the mouse (see the window tests); here the click is the button's own trigger.
TEST_F (DrumsPanel, SlamAndPhaseToggleTheirOwnParameterAndFollowTheHost)
{
    const struct { const char* layoutID; const char* parameterID; } buttons[] = { { "B10", "slam" }, { "B11", "phase" } };
    for (auto& b : buttons)
    {
        dv3d::Button3D* button = nullptr;
        for (auto* c : panel().getChildren())
            if (c->getName() == b.layoutID)
                button = dynamic_cast<dv3d::Button3D*> (c);
        ASSERT_NE (button, nullptr) << b.layoutID;
        EXPECT_EQ (button->kind, "led");

        setReal (b.parameterID, 0.0f);
        EXPECT_FALSE (button->getToggleState());
        const auto moved = parametersMovedBy (processor.apvts, [button] {
            button->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        });
        EXPECT_EQ (moved, std::vector<juce::String> { b.parameterID }) << b.layoutID;
        EXPECT_TRUE (button->getToggleState());
        EXPECT_FLOAT_EQ (real (b.parameterID), 1.0f);

        setReal (b.parameterID, 0.0f);
        EXPECT_FALSE (button->getToggleState()) << b.layoutID;
        setReal (b.parameterID, 1.0f);
        EXPECT_TRUE (button->getToggleState()) << b.layoutID;
    }
}

void clickTab (kelvo::MainPanel& p, int i)
{
    p.drumTabs[i]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

int litTabs (kelvo::MainPanel& p)
{
    int lit = 0;
    for (auto* tab : p.drumTabs)
        lit += tab->getToggleState() ? 1 : 0;
    return lit;
}

// Each drum's low cut and SLAM in its starting point tell which drum was loaded.
const struct { float lowCut; float slam; } startingPoints[] = {
    { 30, 0 }, { 80, 0 }, { 180, 0 }, { 50, 0 }, { 300, 0 }, { 150, 0 }, { 80, 1 }, { 20, 0 },
};

TEST_F (DrumsPanel, ClickingATabLoadsItsDrumAndLightsOnlyThatTab)
{
    auto& p = panel();
    for (int i : { 3, 6, 0, 7, 2, 2, 5, 1, 4 })
    {
        setReal ("lowCut", 999.0f);
        clickTab (p, i);
        EXPECT_EQ ((int) real ("drum"), i);
        EXPECT_NEAR (real ("lowCut"), startingPoints[i].lowCut, 1e-3f) << i;
        EXPECT_FLOAT_EQ (real ("slam"), startingPoints[i].slam) << i;
        EXPECT_EQ (litTabs (p), 1) << i;
        EXPECT_TRUE (p.drumTabs[i]->getToggleState()) << i;
        EXPECT_EQ (p.display.text, factory (drumNames[i]));
    }
}

// The click on the lit tab reloads its starting point (as RESET does) and the tab stays lit.
TEST_F (DrumsPanel, ClickingTheLitTabReloadsAndItStaysLit)
{
    auto& p = panel();
    clickTab (p, 4);
    setReal ("comp", 0.9f);
    setReal ("lowCut", 600.0f);
    clickTab (p, 4);
    EXPECT_TRUE (p.drumTabs[4]->getToggleState());
    EXPECT_EQ (litTabs (p), 1);
    EXPECT_NEAR (real ("comp"), 0.2f, 1e-4f);
    EXPECT_NEAR (real ("lowCut"), 300.0f, 1e-3f);
}

// A host (automation, a restored state) moves `drum`: the tabs and display follow at the next tick, silently,
// and no starting point is loaded for it.
TEST_F (DrumsPanel, HostDrumChangesShowAtTheNextTickWithoutLoading)
{
    auto& p = panel();
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        void buttonStateChanged (juce::Button*) override { ++states; }
        int clicks = 0, states = 0;
    } listener;
    for (auto* tab : p.drumTabs)
        tab->addListener (&listener);

    setReal ("lowCut", 444.0f);
    for (int d : { 5, 2, 7, 0 })
    {
        setReal ("drum", (float) d);
        p.refresh();
        EXPECT_EQ (litTabs (p), 1) << d;
        EXPECT_TRUE (p.drumTabs[d]->getToggleState()) << d;
        EXPECT_EQ (p.display.text, factory (drumNames[d]));
    }
    EXPECT_NEAR (real ("lowCut"), 444.0f, 1e-3f) << "a host change loads no starting point";
    EXPECT_EQ (listener.clicks, 0);
    for (auto* tab : p.drumTabs)
        tab->removeListener (&listener);
}

// The display's glass spans 300..630; its outer 40 units step.
TEST_F (DrumsPanel, DisplayZonesStepAndWrapAndItsMiddleReloads)
{
    const struct { int from; float canvasX; int to; } cases[] = {
        { 0, 310.0f, 7 }, { 7, 620.0f, 0 }, { 3, 310.0f, 2 }, { 3, 620.0f, 4 }, { 5, 465.0f, 5 },
        { 1, 339.9f, 0 }, { 1, 340.0f, 1 }, { 6, 590.0f, 6 }, { 6, 590.1f, 7 },
    };
    for (auto c : cases)
    {
        processor.loadDrumPreset (c.from);
        panel().refresh();
        setReal ("lowCut", 999.0f);
        releaseOnDisplay (panel().display, c.canvasX);
        EXPECT_EQ ((int) real ("drum"), c.to) << c.from << " at " << c.canvasX;
        EXPECT_NEAR (real ("lowCut"), startingPoints[c.to].lowCut, 1e-3f) << c.from << " at " << c.canvasX;
        EXPECT_EQ (panel().display.text, factory (drumNames[c.to]));
        EXPECT_TRUE (panel().drumTabs[c.to]->getToggleState());
        EXPECT_EQ (litTabs (panel()), 1);
    }
    processor.loadDrumPreset (2);
    panel().refresh();
    EXPECT_EQ (panel().display.text.toStdString(), "SN BTM  \xc2\xb7  FACTORY");
}

// RESET and the display's middle put back the whole starting point, SLAM included, and keep oversampling
// and phase. ROOM's starting point, typed here.
TEST_F (DrumsPanel, ResetAndTheDisplayMiddleReloadTheCurrentDrum)
{
    const struct { const char* id; float value; } room[] = {
        { "lowCut", 80 },      { "highCut", 14000 }, { "mid", -3 },   { "midFreq", 500 }, { "tight", 0.2f },
        { "tightFreq", 150 },  { "smooth", 0.3f },   { "smoothFreq", 5000 }, { "comp", 0.45f }, { "slam", 1 },
        { "drive", 0.3f },     { "clip", 0.2f },     { "output", 0 },
    };
    const std::function<void()> actions[] = { [this] { panel().resetButton.triggerClick(); },
                                              [this] { releaseOnDisplay (panel().display, 465.0f); } };
    for (auto& action : actions)
    {
        processor.loadDrumPreset (6);
        for (auto& r : room)
            param (r.id).setValueNotifyingHost (r.value == 0 ? 0.9f : 0.01f);
        setReal ("oversampling", 3.0f);
        setReal ("phase", 1.0f);

        action();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ ((int) real ("drum"), 6);
        for (auto& r : room)
            EXPECT_NEAR (real (r.id), r.value, 1e-3f * std::max (1.0f, std::abs (r.value))) << r.id;
        EXPECT_FLOAT_EQ (real ("oversampling"), 3.0f);
        EXPECT_FLOAT_EQ (real ("phase"), 1.0f);
        EXPECT_EQ (panel().display.text, factory ("ROOM"));
    }
}

TEST (DrumsDisplayText, NameThenFactoryAndNoNameOutsideTheList)
{
    const struct { int drum; const char* text; } cases[] = {
        { 0, "KICK  \xc2\xb7  FACTORY" }, { 2, "SN BTM  \xc2\xb7  FACTORY" }, { 7, "BUS  \xc2\xb7  FACTORY" },
        { -1, "  \xc2\xb7  FACTORY" },    { 8, "  \xc2\xb7  FACTORY" },
    };
    for (auto c : cases)
        EXPECT_EQ (kelvo::MainPanel::displayText (c.drum).toStdString(), std::string (c.text)) << c.drum;
}

TEST_F (DrumsPanel, ClosingTheEditorLeavesTheProcessorUsable)
{
    closeEditor();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    processor.loadDrumPreset (3);
    editor.reset (dynamic_cast<KelvoDrumsEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (panel().drumTabs[3]->getToggleState());
    EXPECT_EQ (panel().display.text, factory ("TOM"));
}
} // namespace
} // namespace panel_test
