// The drums panel in a real window: mouse clicks on the tabs and the LED buttons, and the tooltips' delay.
// Runs on an X display (a private Xvfb server under CTest).
#include "DrumsPanelSupport.h"
#include "WindowDriving.h"

namespace panel_test
{
namespace
{
using DrumsWindow = WindowFixture<KelvoDrumsProcessor, KelvoDrumsEditor>;

TEST_F (DrumsWindow, TabsAnswerClicksInTheirHitAreaAndStayLit)
{
    auto& p = panel();
    for (int i : { 5, 1, 1, 7 })
    {
        setReal ("lowCut", 999.0f);
        window.click (p.drumTabs[i]->hitRect.getCentre());
        EXPECT_EQ ((int) real ("drum"), i);
        EXPECT_LT (real ("lowCut"), 999.0f) << "the click loads the starting point";
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ (p.drumTabs[t]->getToggleState(), t == i) << "after a click on " << i;
    }

    // On a tab's art but outside its hit rectangle: nothing.
    setReal ("lowCut", 999.0f);
    window.click ({ p.drumTabs[2]->hitRect.getX() - 2.0f, p.drumTabs[2]->hitRect.getCentreY() });
    EXPECT_EQ ((int) real ("drum"), 7);
    EXPECT_FLOAT_EQ (real ("lowCut"), 999.0f);
}

TEST_F (DrumsWindow, SlamPhaseAndResetAnswerClicks)
{
    auto& p = panel();
    for (auto [button, id] : { std::pair { &p.slamButton, "slam" }, std::pair { &p.phaseButton, "phase" } })
    {
        const float before = real (id);
        window.click (button->hitRect.getCentre());
        EXPECT_FLOAT_EQ (real (id), 1.0f - before) << id;
        EXPECT_EQ (button->getToggleState(), real (id) > 0.5f) << id;
        window.click (button->hitRect.getCentre());
        EXPECT_FLOAT_EQ (real (id), before) << id;
    }

    processor.loadDrumPreset (4);
    setReal ("comp", 0.9f);
    window.click (p.resetButton.hitRect.getCentre());
    EXPECT_EQ ((int) real ("drum"), 4);
    EXPECT_NEAR (real ("comp"), 0.2f, 1e-4f);
}

// The tip appears 600 ms after the pointer settles (the tooltip window looks every ~120 ms), and not before:
// a delay of 500 or 1000 ms fails here.
TEST_F (DrumsWindow, TooltipsAppearAfterTheirDelay)
{
    auto& tip = panel().tooltipWindow;
    const struct { juce::Point<float> where; const char* text; const char* picture; } cases[] = {
        { panel().drumTabs[3]->hitRect.getCentre(), "Load the starting point for TOM", "drums_tooltip_tab.png" },
        { panel().tightKnob.centre, "Shortens the low-end tail below FREQ without touching the hit", nullptr },
        { panel().slamButton.hitRect.getCentre(), "Fast, heavy compression", nullptr },
    };
    for (auto& c : cases)
    {
        window.moveTo ({ 1090.0f, 630.0f });
        ASSERT_TRUE (pumpUntil ([&tip] { return ! tip.isVisible(); }, 3000));
        pump (700); // a tip right after another one shows at once

        const auto started = juce::Time::getMillisecondCounter();
        window.moveTo (c.where);
        juce::uint32 shownAt = 0;
        while (juce::Time::getMillisecondCounter() - started < 3000)
        {
            pump (5);
            if (tip.isVisible())
            {
                shownAt = juce::Time::getMillisecondCounter() - started;
                break;
            }
        }
        ASSERT_GT (shownAt, 0u) << c.text;
        EXPECT_GE (shownAt, 600u) << c.text;
        EXPECT_LT (shownAt, 1000u) << c.text;
        EXPECT_EQ (tip.getParentComponent(), &panel());

        // The box is measured from the text it shows.
        const auto layout = panel().skin.tooltipLayout (c.text);
        EXPECT_EQ (tip.getWidth(), (int) std::ceil (layout.getWidth()) + 28) << c.text;
        EXPECT_EQ (tip.getHeight(), (int) std::ceil (layout.getHeight()) + 14) << c.text;
        if (c.picture != nullptr)
        {
            EXPECT_TRUE (writePng (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), c.picture));
        }
    }
}
} // namespace
} // namespace panel_test
