// Pictures of the drums panel (written into the build tree for anyone to look at) and paint tests that fail
// when a live text is not drawn.
#include "DrumsPanelSupport.h"

namespace panel_test
{
namespace
{
using DrumsSnapshots = DrumsPanelTest;

const struct { int w, h; } sizes[] = { { 733, 426 }, { 1100, 640 }, { 2200, 1280 } };

juce::Image drawWhole (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

// Pixels a widget painted (on its own, over nothing) inside a canvas rectangle.
int paintedPixels (juce::Component& widget, juce::Rectangle<float> canvas)
{
    const auto image = drawWhole (widget);
    const auto area = (canvas - widget.getPosition().toFloat()).getSmallestIntegerContainer().getIntersection (image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 96 ? 1 : 0;
    return n;
}

TEST_F (DrumsSnapshots, FullEditorAtRestAndWithTheDrumDemoAtEverySize)
{
    std::vector<juce::Image> rest;
    for (auto s : sizes)
    {
        editor->setSize (s.w, s.h);
        auto image = drawWhole (*editor);
        ASSERT_EQ (image.getWidth(), s.w);
        ASSERT_EQ (image.getHeight(), s.h);
        EXPECT_TRUE (writePng (image, "drums_rest_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));
        rest.push_back (image);
    }

    processor.loadDrumPreset (6);
    setReal ("clip", 0.8f);
    setReal ("drive", 0.6f);
    playDrumGroove (panel().processor, 60);
    panel().refresh();
    ASSERT_GT (panel().meters.litIn, 0);
    ASSERT_GT (panel().ledStrips[0].lit, 0);

    for (size_t i = 0; i < std::size (sizes); ++i)
    {
        const auto s = sizes[i];
        editor->setSize (s.w, s.h);
        auto image = drawWhole (*editor);
        EXPECT_TRUE (writePng (image, "drums_demo_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));

        const float k = (float) s.w / 1100.0f;
        const auto scaled = [k] (juce::Rectangle<float> r) { return (r * k).toNearestInt(); };
        EXPECT_GT (changedShare (rest[i], image, scaled ({ 898, 122, 93, 240 })), 0.1f) << "meters, " << s.w;
        EXPECT_GT (changedShare (rest[i], image, scaled (panel().ledStrips[0].getBounds().toFloat())), 0.05f) << "strip, " << s.w;
        EXPECT_GT (changedShare (rest[i], image, scaled (panel().drumTabs[6]->hitRect)), 0.2f) << "ROOM tab, " << s.w;
        EXPECT_EQ (changedShare (rest[i], image, scaled ({ 10, 10, 150, 60 })), 0.0f) << "logo, " << s.w;
    }
}

TEST_F (DrumsSnapshots, KnobValueTextsAreDrawnInTheirBoxes)
{
    for (auto& k : drumsPlainKnobs (panel()))
        EXPECT_GT (paintedPixels (*k.knob, k.knob->valueBox), 20) << k.parameterID;
}

TEST_F (DrumsSnapshots, HeroReadoutDrawsTheValueAndTheReductionLines)
{
    auto& hero = panel().heroKnob;
    hero.grDb = 6.0f;
    const auto glass = hero.grGlass;
    ASSERT_FALSE (glass.isEmpty());
    EXPECT_GT (paintedPixels (hero, glass.withHeight (glass.getHeight() * 0.5f)), 20) << "value line";
    EXPECT_GT (paintedPixels (hero, glass.withTrimmedTop (glass.getHeight() * 0.5f)), 20) << "GR line";
}

TEST_F (DrumsSnapshots, DisplayDrawsTheDrumNameAndTheArrows)
{
    auto& d = panel().display;
    const auto middle = d.glass.reduced (60.0f, 4.0f);
    const int kick = paintedPixels (d, middle);
    EXPECT_GT (kick, 40);
    EXPECT_GT (paintedPixels (d, d.glass.withWidth (40.0f)), 5) << "<";
    EXPECT_GT (paintedPixels (d, d.glass.withTrimmedLeft (d.glass.getWidth() - 40.0f)), 5) << ">";

    processor.loadDrumPreset (2);
    panel().refresh();
    EXPECT_NE (paintedPixels (d, middle), kick) << "the text follows the drum";
}

TEST_F (DrumsSnapshots, MeterLabelsAreDrawnUnderTheDarkColumns)
{
    auto& m = panel().meters;
    ASSERT_EQ (m.litIn + m.litGr + m.litOut, 0);
    EXPECT_EQ (m.labels.size(), 3u);
    for (float x : { 914.0f, 945.0f, 975.0f })
        EXPECT_GT (paintedPixels (m, { x - 10.0f, 363.0f, 20.0f, 12.0f }), 4) << x;
}

// The shared paint checks, which take the widgets' art away first.
TEST_F (DrumsSnapshots, SharedPaintChecks)
{
    std::vector<dv3d::Knob3D*> knobs;
    for (auto& k : drumsPlainKnobs (panel()))
        knobs.push_back (k.knob);
    expectValueTextsDrawn (knobs);
    expectHeroReadoutDrawn (panel().heroKnob);
    expectTicksAlongTheirRadius (panel().heroKnob);
    expectMeterLabelsDrawn (panel().meters);
    expectCellLabelColours (panel().oversamplingSelector, dv3d::Layout::get());
}

// The lit tab reads as lit: its art and its dark label differ from an unlit tab's.
TEST_F (DrumsSnapshots, LitTabLooksLit)
{
    auto& tab = *panel().drumTabs[0];
    ASSERT_TRUE (tab.getToggleState());
    const auto lit = drawWhole (tab);
    setReal ("drum", 1.0f);
    panel().refresh();
    ASSERT_FALSE (tab.getToggleState());
    const auto unlit = drawWhole (tab);
    const auto hit = (tab.hitRect - tab.getPosition().toFloat()).toNearestInt();
    EXPECT_GT (changedShare (lit, unlit, hit), 0.5f);

    // A lit face is bright under its label; an unlit one dark.
    const auto c = hit.getCentre().translated (0, hit.getHeight() / 3);
    EXPECT_GT (lit.getPixelAt (c.x, c.y).getPerceivedBrightness(), 0.5f);
    EXPECT_LT (unlit.getPixelAt (c.x, c.y).getPerceivedBrightness(), 0.3f);
}
} // namespace
} // namespace panel_test
