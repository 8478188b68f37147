// Behaviour that needs the editor in a real window: mouse clicks on buttons, the preset menu and tooltips.
// Runs on an X display (a private Xvfb server under CTest).
#include "PanelSupport.h"
#include "WindowSupport.h"
#include "bass/Presets.h"

namespace panel_test
{
namespace
{
using WindowTest = WindowFixture<PanelTest>;

TEST_F (WindowTest, ButtonsAnswerMouseClicksInTheirHitArea)
{
    auto& bright = panel().brightButton;
    click (bright.hitRect.getCentre());
    EXPECT_FLOAT_EQ (real ("bright"), 1.0f);
    EXPECT_TRUE (bright.getToggleState());
    click (bright.hitRect.getCentre());
    EXPECT_FLOAT_EQ (real ("bright"), 0.0f);

    // On the art but outside the hit rectangle: nothing.
    click ({ bright.hitRect.getX() - 1.0f, bright.hitRect.getCentreY() });
    EXPECT_FLOAT_EQ (real ("bright"), 0.0f);

    processor.loadPreset (6);
    setReal ("input", 0.95f);
    click (panel().resetButton.hitRect.getCentre());
    EXPECT_EQ (processor.currentPreset, 6);
    EXPECT_NEAR (real ("input"), kbass::presets()[6].input, 1e-3f);
}

TEST_F (WindowTest, ArrowsOfTheDisplayStepThePresets)
{
    const auto glass = panel().display.glass;
    click ({ glass.getX() + 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 7);
    EXPECT_EQ (panel().display.text, "SUB SYNTH");
    click ({ glass.getRight() - 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 0);
    EXPECT_EQ (panel().display.text, "DEFAULT");
}

TEST_F (WindowTest, PresetMenuOpensAtTheDisplayInTheSkinAndLoadsTheChoice)
{
    auto* menu = openPresetMenu();
    ASSERT_NE (menu, nullptr);

    const auto displayOnScreen = panel().display.getScreenBounds();
    const auto menuOnScreen = menu->getScreenBounds();
    EXPECT_GE (menuOnScreen.getWidth(), panel().display.getWidth());
    EXPECT_NEAR (menuOnScreen.getX(), displayOnScreen.getX(), 8);
    EXPECT_NEAR (menuOnScreen.getY(), displayOnScreen.getBottom(), 8);
    EXPECT_NE (dynamic_cast<dvskin::SkinLookAndFeel*> (&menu->getLookAndFeel()), nullptr);

    const auto picture = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (writePng (picture, "bass_preset_menu.png"));

    choose (*menu, 5);
    ASSERT_TRUE (pumpUntil ([this] { return processor.currentPreset == 4; }, 2000));
    EXPECT_EQ (panel().display.text, "METAL GRIND");
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindow() == nullptr; }, 2000));
}

TEST_F (WindowTest, DismissedMenuChangesNothing)
{
    processor.loadPreset (2);
    setReal ("input", 0.9f);
    auto* menu = openPresetMenu();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindow() == nullptr; }, 2000));
    pump (100);
    EXPECT_EQ (processor.currentPreset, 2);
    EXPECT_NEAR (real ("input"), 0.9f, 1e-6f);
}

TEST_F (WindowTest, ClosingTheEditorWhileTheMenuIsOpenIgnoresItsResult)
{
    processor.loadPreset (1);
    setReal ("input", 0.9f);
    auto* menu = openPresetMenu();
    ASSERT_NE (menu, nullptr);

    closeEditor();
    ASSERT_EQ (openMenuWindow(), menu) << "the menu stays open without its panel";
    choose (*menu, 5);
    pump (300);

    EXPECT_EQ (processor.currentPreset, 1);
    EXPECT_NEAR (real ("input"), 0.9f, 1e-6f);
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindow() == nullptr; }, 2000));
}

TEST_F (WindowTest, TooltipAppearsAfterItsDelayOnlyOverTheNineWidgets)
{
    auto& tip = panel().tooltipWindow;
    const auto started = juce::Time::getMillisecondCounter();
    moveTo (panel().limitKnob.centre);
    pump (300);
    if (juce::Time::getMillisecondCounter() - started < 550)
    {
        EXPECT_FALSE (tip.isVisible()) << "a tooltip before its 600 ms";
    }

    ASSERT_TRUE (pumpUntil ([&tip] { return tip.isVisible(); }, 3000));
    // The tooltip window checks the mouse every 123 ms, so the tip shows within two checks after its delay.
    const auto shownAfter = juce::Time::getMillisecondCounter() - started;
    EXPECT_GE (shownAfter, 600u);
    EXPECT_LE (shownAfter, 1200u) << "the tooltip comes later than its 600 ms";
    EXPECT_EQ (tip.getParentComponent(), &panel());

    // The box is measured from the text it shows.
    const auto layout = panel().skin.tooltipLayout ("Output limiter amount");
    EXPECT_EQ (tip.getWidth(), (int) std::ceil (layout.getWidth()) + 28);
    EXPECT_EQ (tip.getHeight(), (int) std::ceil (layout.getHeight()) + 14);

    auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (writePng (picture, "bass_tooltip_1100x640.png"));

    // The faceplate and the hero knob have none.
    for (auto where : { juce::Point<float> { 90.0f, 50.0f }, panel().heroKnob.centre })
    {
        moveTo (where);
        pump (1500);
        EXPECT_FALSE (tip.isVisible()) << where.toString();
    }
}
} // namespace
} // namespace panel_test
