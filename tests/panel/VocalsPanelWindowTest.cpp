// The KELVO VOCALS panel in a real window: RESET and the display under real clicks, the preset menu and
// the tooltips. Runs on an X display (a private Xvfb server under CTest).
#include "VocalsPanelSupport.h"
#include "WindowDriving.h"
#include "vocals/Presets.h"

namespace panel_test
{
namespace
{
using VocalsWindow = WindowFixture<KelvoVocalsProcessor, KelvoVocalsEditor>;

TEST_F (VocalsWindow, ResetAndTheDisplayArrowsAnswerClicks)
{
    processor.loadPreset (1);
    setReal ("deEss", 0.95f);
    setReal ("input", 4.0f);
    click (panel().resetButton.hitRect.getCentre());
    EXPECT_EQ (processor.currentPreset, 1);
    EXPECT_NEAR (real ("deEss"), kvox::presets()[1].deEss, 1e-3f);
    EXPECT_NEAR (real ("input"), 4.0f, 1e-4f);

    const auto glass = panel().display.glass;
    click ({ glass.getX() + 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 0);
    click ({ glass.getX() + 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 7);
    EXPECT_EQ (panel().display.text, "RADIO LO-FI");
    click ({ glass.getRight() - 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 0);
    EXPECT_EQ (panel().display.text, "DEFAULT");
}

TEST_F (VocalsWindow, PresetMenuOpensAtTheDisplayAndLoadsTheChoice)
{
    auto* menu = openPresetMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_GE (menu->getScreenBounds().getWidth(), panel().display.getWidth());
    EXPECT_NE (dynamic_cast<dvskin::SkinLookAndFeel*> (&menu->getLookAndFeel()), nullptr);
    EXPECT_TRUE (writePng (menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f), "vocals_preset_menu.png"));

    choose (*menu, 3); // the first key press highlights the first item
    ASSERT_TRUE (pumpUntil ([this] { return processor.currentPreset == 2; }, 2000));
    EXPECT_EQ (panel().display.text, "ROCK SCREAM");
    EXPECT_TRUE (pumpUntil ([] { return openMenuWindow() == nullptr; }, 2000));
}

// The DE-ESS ring shows its tooltip after the delay; its value box, outside the knob's slider, shows none.
TEST_F (VocalsWindow, TooltipOverTheDeEssRingOnly)
{
    auto& tip = panel().tooltipWindow;
    expectTooltipAfterItsDelay (panel().deEssKnob.centre, "Reduces harsh S sounds");
    EXPECT_TRUE (writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "vocals_tooltip_1100x640.png"));

    for (auto where : { panel().deEssKnob.valueBox.getCentre(), panel().heroKnob.centre })
    {
        moveTo (where);
        pump (1500);
        EXPECT_FALSE (tip.isVisible()) << where.toString();
    }
}
} // namespace
} // namespace panel_test
