#include "PanelSupport.h"
#include "bass/Presets.h"
#include "dsp/State.h"

namespace panel_test
{
namespace
{
using Presets = PanelTest;

juce::String upperName (int index) { return juce::String (kbass::presets()[(size_t) index].name).toUpperCase(); }

TEST_F (Presets, ArrowsStepAndWrapAndTheDisplayFollowsAtOnce)
{
    const struct { int from; float canvasX; int to; } cases[] = {
        { 0, 310.0f, 7 }, { 7, 620.0f, 0 }, { 3, 310.0f, 2 }, { 3, 620.0f, 4 }, { 6, 620.0f, 7 }, { 1, 310.0f, 0 },
    };
    for (auto c : cases)
    {
        processor.loadPreset (c.from);
        releaseOnDisplay (panel().display, c.canvasX);
        EXPECT_EQ (processor.currentPreset, c.to) << c.from << " at " << c.canvasX;
        EXPECT_EQ (panel().display.text, upperName (c.to));
    }
    EXPECT_EQ (upperName (7), "SUB SYNTH");
}

TEST_F (Presets, ResetPutsBackEveryParameterButOversampling)
{
    processor.loadPreset (2);
    float expected[kbass::numPresetParameters];
    kbass::presetValues (kbass::presets()[2], expected);

    for (int i = 0; i < kbass::numPresetParameters; ++i)
        param (kbass::presetParameterIds[i]).setValueNotifyingHost (0.9f);
    setReal ("oversampling", 3.0f);

    panel().resetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (processor.currentPreset, 2);
    for (int i = 0; i < kbass::numPresetParameters; ++i)
    {
        const auto* id = kbass::presetParameterIds[i];
        const float tolerance = 1e-3f * std::max (1.0f, std::abs (expected[i]));
        EXPECT_NEAR (real (id), expected[i], tolerance) << id;
    }
    EXPECT_FLOAT_EQ (real ("oversampling"), 3.0f);
    EXPECT_EQ (panel().display.text, "FINGERSTYLE WARM");
}

TEST_F (Presets, MenuListsStoredNamesWithTheCurrentOneTicked)
{
    processor.loadPreset (4);
    const auto menu = panel().presetActions.menu();

    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, i + 1);
        EXPECT_EQ (item.text, juce::String (kbass::presets()[(size_t) i].name));
        EXPECT_TRUE (item.isEnabled);
        EXPECT_EQ (item.isTicked, i == 4) << item.text;
    }
    EXPECT_EQ (i, 8);
}

TEST_F (Presets, MenuResultLoadsAndRefreshesAtOnce)
{
    auto handler = panel().presetActions.menuHandler();
    handler (5);
    EXPECT_EQ (processor.currentPreset, 4);
    EXPECT_EQ (panel().display.text, "METAL GRIND");

    // Dismissed (0) and nonsense results change nothing.
    for (int result : { 0, -1, -100 })
    {
        handler (result);
        EXPECT_EQ (processor.currentPreset, 4) << result;
    }
    setReal ("input", 0.9f);
    handler (0);
    EXPECT_NEAR (real ("input"), 0.9f, 1e-6f);
}

TEST_F (Presets, MenuResultAfterTheEditorClosedIsIgnored)
{
    processor.loadPreset (1);
    auto handler = panel().presetActions.menuHandler();
    closeEditor();
    setReal ("input", 0.77f);

    for (int result : { 1, 5, 8, 0 })
        handler (result);
    EXPECT_EQ (processor.currentPreset, 1);
    EXPECT_NEAR (real ("input"), 0.77f, 1e-6f);
}

// A saved state may carry an index beyond the list; the panel shows the last preset and steps from the raw index.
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
    EXPECT_EQ (panel().display.text, "SUB SYNTH");

    int ticked = 0;
    for (juce::PopupMenu::MenuItemIterator it (panel().presetActions.menu()); it.next();)
        ticked += it.getItem().isTicked ? 1 : 0;
    EXPECT_EQ (ticked, 0);

    const struct { const char* action; int loads; } cases[] = { { "next", 5 }, { "previous", 3 }, { "reset", 7 } };
    for (auto c : cases)
    {
        restore12();
        const juce::String action (c.action);
        if (action == "next")
            panel().display.onNext();
        else if (action == "previous")
            panel().display.onPrev();
        else
            panel().resetButton.onClick();
        EXPECT_EQ (processor.currentPreset, c.loads) << c.action;
        EXPECT_EQ (panel().display.text, upperName (c.loads)) << c.action;
    }
}

TEST (PresetActionsAlone, EmptyListDoesNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component owner;
    int loads = 0, refreshes = 0;
    dvskin::PresetActions actions (owner, { {}, [] { return 3; }, [&] (int) { ++loads; } }, [&] { ++refreshes; });
    actions.previous();
    actions.next();
    EXPECT_EQ (loads, 0);
    EXPECT_TRUE (actions.displayText().isEmpty());
    EXPECT_EQ (actions.menu().getNumItems(), 0);
}

TEST (PresetActionsAlone, NegativeCurrentClampsOnTheDisplay)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component owner;
    int current = -4;
    std::vector<int> loaded;
    dvskin::PresetActions actions (owner, { { "One", "Two", "Three" }, [&] { return current; },
                                            [&] (int i) { loaded.push_back (i); } },
                                   [] {});
    EXPECT_EQ (actions.displayText(), "ONE");
    current = 99;
    EXPECT_EQ (actions.displayText(), "THREE");

    // Remainders keep the dividend's sign; the processor clamps what it is given.
    current = -4;
    actions.next();     // (-4 + 1) rem 3
    actions.previous(); // (-4 + 2) rem 3
    actions.reload();
    EXPECT_EQ (loaded, (std::vector<int> { 0, -2, -4 }));
}
} // namespace
} // namespace panel_test
