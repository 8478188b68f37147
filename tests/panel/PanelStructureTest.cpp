#include "PanelSupport.h"

namespace panel_test
{
namespace
{
using Structure = PanelTest;

TEST_F (Structure, EditorOpensAtPanelSizeAndScalesByWidth)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_TRUE (panel().getTransform().isIdentity());
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 640.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 733);
    EXPECT_EQ (constrainer->getMinimumHeight(), 426);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2200);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1280);

    // A user's drag of the corner keeps the proportions and the limits.
    const struct { juce::Rectangle<int> asked; int w, h; } drags[] = {
        { { 0, 0, 1500, 600 }, 1500, 873 }, { { 0, 0, 4000, 4000 }, 2200, 1280 }, { { 0, 0, 200, 100 }, 733, 426 },
    };
    for (auto d : drags)
    {
        auto bounds = d.asked;
        constrainer->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_NEAR (bounds.getWidth(), d.w, 1) << d.asked.toString();
        EXPECT_NEAR (bounds.getHeight(), d.h, 1) << d.asked.toString();
    }

    const struct { int w, h; } sizes[] = { { 733, 426 }, { 2200, 1280 }, { 1100, 640 } };
    for (auto s : sizes)
    {
        editor->setSize (s.w, s.h);
        const auto t = panel().getTransform();
        EXPECT_NEAR (t.mat00, (float) s.w / 1100.0f, 1e-6f) << s.w;
        EXPECT_NEAR (t.mat11, (float) s.w / 1100.0f, 1e-6f) << s.w;
        EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
        EXPECT_EQ (panel().faceplate.getBounds(), juce::Rectangle<int> (0, 0, 1100, 640));
    }
}

// The panel's meters and readouts move on the editor's refresh, about thirty times a second.
TEST_F (Structure, EditorRefreshesEveryThirtyThreeMilliseconds)
{
    EXPECT_EQ (editor->refreshPeriodMs(), 33);
}

TEST_F (Structure, MembersAreDeclaredInConstructionOrder)
{
    auto& p = panel();
    const void* order[] = { &p.skin,       &p.faceplate,       &p.display,    &p.resetButton, &p.inputKnob,
                            &p.ampMixKnob, &p.hiCutKnob,       &p.loCutKnob,  &p.lowKnob,     &p.lowFreqKnob,
                            &p.lowCompKnob, &p.lowMidKnob,     &p.lowMidFreqKnob, &p.lowMidCompKnob, &p.midKnob,
                            &p.midToneKnob, &p.enhanceKnob,    &p.saturateKnob, &p.outputKnob, &p.limitKnob,
                            &p.heroKnob,   &p.ampTypeSelector, &p.satModeSelector, &p.oversamplingSelector,
                            &p.brightButton, &p.ledStrips[0],  &p.ledStrips[1], &p.ledStrips[2], &p.meters,
                            &p.brightAttachment, &p.heldMeters, &p.presetActions, &p.tooltipWindow };
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (order[i - 1], order[i]) << "member " << i;
}

TEST_F (Structure, ChildrenStackInAddOrderUnderTheHiddenTooltipWindow)
{
    auto& p = panel();
    const auto widgets = widgetsInOrder (p);
    ASSERT_EQ (p.getNumChildComponents(), (int) widgets.size() + 1);

    for (size_t i = 0; i < widgets.size(); ++i)
    {
        EXPECT_EQ (p.getChildComponent ((int) i), widgets[i].second) << widgets[i].first;
        EXPECT_TRUE (widgets[i].second->isVisible()) << widgets[i].first;
        EXPECT_EQ (&widgets[i].second->getLookAndFeel(), &p.skin) << widgets[i].first;
    }

    EXPECT_EQ (p.getChildComponent ((int) widgets.size()), &p.tooltipWindow);
    EXPECT_FALSE (p.tooltipWindow.isVisible());
    EXPECT_EQ (&p.tooltipWindow.getLookAndFeel(), &p.skin);
}

TEST_F (Structure, WidgetsTakeTheirLayoutPlaces)
{
    auto& p = panel();
    // Worked numbers of the bass artwork.
    EXPECT_EQ (p.resetButton.getBounds(), juce::Rectangle<int> (633, 14, 90, 50));
    EXPECT_EQ (p.resetButton.hitRect, juce::Rectangle<float> (643, 24, 70, 30));
    EXPECT_EQ (p.display.glass, juce::Rectangle<float> (300, 19, 330, 40));
    EXPECT_EQ (p.oversamplingSelector.getBounds(), juce::Rectangle<int> (860, 559, 170, 38));
    EXPECT_EQ (p.ledStrips[2].getBounds(), juce::Rectangle<int> (947, 513, 75, 18));
    EXPECT_EQ (p.meters.getBounds(), juce::Rectangle<int> (897, 120, 95, 257));
    EXPECT_EQ (p.heroKnob.centre, juce::Point<float> (650, 318));
    EXPECT_EQ (p.inputKnob.centre, juce::Point<float> (100, 171));

    EXPECT_EQ (p.ledStrips[0].leds.size(), 6u);
    EXPECT_EQ (p.ledStrips[1].leds.size(), 6u);
    EXPECT_EQ (p.ledStrips[2].leds.size(), 12u);
    for (auto& strip : p.ledStrips)
        EXPECT_FLOAT_EQ (strip.fullScaleDb, 12.0f);
    EXPECT_EQ (p.meters.inColumn.size(), 30u);
    EXPECT_EQ (p.meters.grColumn.size(), 30u);
    EXPECT_EQ (p.meters.outColumn.size(), 30u);

    // Every widget found its art: nothing sits at the origin.
    for (auto& [name, c] : widgetsInOrder (p))
    {
        if (c == &p.faceplate)
            continue;
        EXPECT_GT (c->getX(), 0) << name;
    }
}

TEST_F (Structure, FreshPanelShowsDefaultWithDarkMeters)
{
    auto& p = panel();
    EXPECT_EQ (p.display.text, "DEFAULT");
    EXPECT_EQ (p.meters.litIn, 0);
    EXPECT_EQ (p.meters.litGr, 0);
    EXPECT_EQ (p.meters.litOut, 0);
    for (auto& strip : p.ledStrips)
        EXPECT_EQ (strip.lit, 0);
    EXPECT_FLOAT_EQ (p.heroKnob.grDb, 0.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldInputDb, -100.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldOutputDb, -100.0f);
    EXPECT_FLOAT_EQ (p.heldMeters.heldReductionDb, 0.0f);
}

TEST_F (Structure, KnobsOfTheFourGainsAreBipolarAndDragDistancesMatch)
{
    auto& p = panel();
    for (auto& [knob, id] : plainKnobs (p))
    {
        const bool bipolar = id == "low" || id == "lowMid" || id == "mid" || id == "output";
        EXPECT_EQ (knob->bipolar, bipolar) << id;
        EXPECT_EQ (knob->slider.getMouseDragSensitivity(), 240) << id;
    }
    EXPECT_FALSE (p.heroKnob.bipolar);
    EXPECT_EQ (p.heroKnob.slider.getMouseDragSensitivity(), 320);
}

// The tooltip window asks each component under the mouse for its tooltip; only these nine have one.
TEST_F (Structure, NineTooltipsOnTheComponentsThatTakeTheMouse)
{
    auto& p = panel();
    const std::pair<juce::Component*, const char*> expected[] = {
        { &p.resetButton, "Reload the current preset" },
        { &p.inputKnob.slider, "Drive into the amp" },
        { &p.ampMixKnob.slider, "Blend between the clean signal and the amp" },
        { &p.lowCompKnob.slider, "Compresses only the low band" },
        { &p.lowMidCompKnob.slider, "Compresses only the low-mid band" },
        { &p.brightButton, "Adds top-end sparkle" },
        { &p.enhanceKnob.slider, "Harmonic enhancer" },
        { &p.limitKnob.slider, "Output limiter amount" },
        { &p.oversamplingSelector, "Oversampling for the amp and saturation" },
    };

    const auto tipOf = [] (juce::Component& c)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        return client != nullptr ? client->getTooltip() : juce::String();
    };

    int withTip = 0;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (&c == &p.tooltipWindow)
            return;
        const auto tip = tipOf (c);
        const auto* match = std::find_if (std::begin (expected), std::end (expected),
                                          [&c] (auto& e) { return e.first == &c; });
        if (match != std::end (expected))
        {
            EXPECT_EQ (tip, juce::String (match->second));
            ++withTip;
        }
        else
        {
            EXPECT_TRUE (tip.isEmpty()) << c.getName() << ": " << tip;
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (p);
    EXPECT_EQ (withTip, 9);
}

TEST_F (Structure, ClosingTheEditorLeavesTheProcessorUsable)
{
    setReal ("compress", 0.6f);
    closeEditor();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    setReal ("compress", 0.2f);
    EXPECT_NEAR (real ("compress"), 0.2f, 1e-6f);

    editor.reset (dynamic_cast<KelvoBassEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_NEAR (panel().heroKnob.slider.getValue(), 0.2, 1e-6);
}
} // namespace
} // namespace panel_test
