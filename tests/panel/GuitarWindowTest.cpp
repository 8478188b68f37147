// The KELVO GUITAR editor in a real window: RESET and the display answer the mouse, the preset menu loads,
// tooltips appear after their delay over the widgets that have one.
#include "GuitarPanelSupport.h"
#include "WindowDriving.h"

namespace panel_test
{
namespace
{
using GuitarWindow = WindowFixture<KelvoGuitarsProcessor, KelvoGuitarsEditor>;

TEST_F (GuitarWindow, ResetReloadsTheCurrentPresetAndKeepsTheInput)
{
    processor.loadPreset (6);
    setReal ("input", 5.0f);
    setReal ("hiCut", 3000.0f);
    click (panel().resetButton.hitRect.getCentre());
    EXPECT_EQ (processor.currentPreset, 6);
    EXPECT_NEAR (real ("hiCut"), 18000.0f, 1.0f); // Acoustic Polish
    EXPECT_NEAR (real ("input"), 5.0f, 1e-3f);

    // On the art but outside the hit rectangle: nothing.
    setReal ("hiCut", 3000.0f);
    click ({ panel().resetButton.hitRect.getX() - 2.0f, panel().resetButton.hitRect.getCentreY() });
    EXPECT_NEAR (real ("hiCut"), 3000.0f, 1.0f);
}

TEST_F (GuitarWindow, DisplayArrowsAndMenu)
{
    const auto glass = panel().display.glass;
    click ({ glass.getX() + 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 7);
    EXPECT_EQ (panel().display.text, "WALL OF FUZZ");
    click ({ glass.getRight() - 10.0f, glass.getCentreY() });
    EXPECT_EQ (processor.currentPreset, 0);

    auto* menu = openPresetMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_NE (dynamic_cast<dvskin::SkinLookAndFeel*> (&menu->getLookAndFeel()), nullptr);
    EXPECT_TRUE (writePng (menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f), "guitar_preset_menu.png"));
    choose (*menu, 3); // the third item: Djent Chug
    ASSERT_TRUE (pumpUntil ([this] { return processor.currentPreset == 2; }, 2000));
    EXPECT_EQ (panel().display.text, "DJENT CHUG");
}

// Hovering the CHUG CONTROL knob's ring shows its tip after 600 ms; the value box below it and the hero
// knob show none.
TEST_F (GuitarWindow, TooltipOverTheChugRingAfterItsDelay)
{
    auto& tip = panel().tooltipWindow;
    const auto ring = panel().chugKnob.centre.translated (panel().chugKnob.ringRadius * 0.7f, -panel().chugKnob.ringRadius * 0.7f);
    const auto started = juce::Time::getMillisecondCounter();
    moveTo (ring);
    ASSERT_TRUE (pumpUntil ([&tip] { return tip.isVisible(); }, 3000));
    const auto waited = juce::Time::getMillisecondCounter() - started;
    EXPECT_GE (waited, 600u);
    EXPECT_LT (waited, 600u + 2u * 123u + 150u) << "the window checks every 123 ms";
    EXPECT_EQ (tip.getParentComponent(), &panel());
    const auto layout = panel().skin.tooltipLayout ("Controls palm-mute low-end boom");
    EXPECT_EQ (tip.getWidth(), (int) std::ceil (layout.getWidth()) + 28);
    EXPECT_TRUE (writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "guitar_tooltip_1100x640.png"));

    for (auto where : { panel().chugKnob.valueBox.getCentre(), panel().heroKnob.centre, juce::Point<float> (90.0f, 50.0f) })
    {
        moveTo (where);
        pump (1200);
        EXPECT_FALSE (tip.isVisible()) << where.toString();
    }
}
} // namespace
} // namespace panel_test
