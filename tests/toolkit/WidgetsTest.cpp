#include "TestSupport.h"
#include <toolkit/Button3D.h>
#include <toolkit/Faceplate.h>
#include <toolkit/Meters3D.h>
#include <toolkit/Segment3D.h>

using namespace toolkit_test;

namespace
{
bool interceptsAny (const juce::Component& c)
{
    bool self = true, children = true;
    c.getInterceptsMouseClicks (self, children);
    return self || children;
}
} // namespace

using ButtonTest = GuiTest;

TEST_F (ButtonTest, ResetGeometryAndLabelStyle)
{
    dv3d::Button3D reset ("B01", {}, fixture());
    EXPECT_EQ (reset.getName(), "B01");
    EXPECT_EQ (reset.kind, "reset");
    EXPECT_EQ (reset.label, "RESET");
    EXPECT_EQ (reset.spriteRect, juce::Rectangle<float> (633.0f, 14.0f, 90.0f, 50.0f));
    EXPECT_EQ (reset.getBounds(), juce::Rectangle<int> (633, 14, 90, 50));
    EXPECT_EQ (reset.hitRect, juce::Rectangle<float> (643.0f, 24.0f, 70.0f, 30.0f));
    EXPECT_EQ (reset.labelStyle.text, "RESET");
    EXPECT_FLOAT_EQ (reset.labelStyle.x, 678.0f);
    EXPECT_FLOAT_EQ (reset.labelStyle.y, 39.0f);
    EXPECT_NEAR (reset.labelStyle.size, 16.2f, 1e-5f);
    EXPECT_EQ (reset.inkColour.getARGB(), 0xFFF5EFE4u);
    EXPECT_EQ (reset.tabInkColour.getARGB(), 0xFF050505u);
    ASSERT_EQ (reset.sprites.size(), 1);
}

TEST_F (ButtonTest, OnlyTheHitRectangleTakesClicks)
{
    dv3d::Button3D reset ("B01", {}, fixture());
    // Canvas hit rectangle (643, 24, 70, 30) is (10, 10, 70, 30) in the button's own coordinates.
    const struct { int x, y; bool hit; } cases[] = {
        { 10, 10, true }, { 9, 10, false }, { 10, 9, false }, { 79, 39, true }, { 80, 20, false }, { 20, 40, false },
        { 0, 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (reset.hitTest (c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F (ButtonTest, LabelOverrideAndFractionalArt)
{
    dv3d::Button3D tab ("B02", "SNARE", fixture());
    EXPECT_EQ (tab.label, "SNARE");
    EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (700, 14, 81, 51));
    EXPECT_EQ (dv3d::Button3D ("B02", {}, fixture()).label, "KICK");

    dv3d::Button3D missing ("B99", {}, fixture());
    EXPECT_EQ (missing.getBounds(), juce::Rectangle<int>());
    EXPECT_FALSE (missing.hitTest (0, 0));
    snapshot (missing);
}

TEST_F (ButtonTest, PressedResetSinksAndDarkens)
{
    dv3d::Button3D reset ("B01", {}, fixture());
    reset.sprites.set (0, solidImage (4, 4, juce::Colours::red));

    auto up = snapshot (reset);
    EXPECT_EQ (up.getPixelAt (45, 0), juce::Colours::red);
    EXPECT_EQ (up.getPixelAt (15, 14), juce::Colours::red);

    reset.setState (juce::Button::buttonDown);
    auto down = snapshot (reset);
    EXPECT_EQ (down.getPixelAt (45, 0).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (45, 49), juce::Colours::red);
    const auto face = down.getPixelAt (15, 14);
    EXPECT_NEAR (face.getRed(), 255 - 0x2E, 2);
    EXPECT_EQ (face.getGreen(), 0);

    reset.setState (juce::Button::buttonNormal);
    EXPECT_EQ (snapshot (reset).getPixelAt (45, 0), juce::Colours::red);
}

TEST_F (ButtonTest, PressedLabelMovesDownOnePixel)
{
    dv3d::Button3D led ("B03", {}, fixture());
    led.sprites.clear();
    const auto up = snapshot (led);
    led.setState (juce::Button::buttonDown);
    const auto down = snapshot (led);

    ASSERT_GT (countPixelsNot (up, juce::Colours::transparentBlack), 0);
    for (int y = 0; y + 1 < up.getHeight(); ++y)
        for (int x = 0; x < up.getWidth(); ++x)
            ASSERT_EQ (down.getPixelAt (x, y + 1), up.getPixelAt (x, y)) << x << "," << y;
}

TEST_F (ButtonTest, ToggleChoosesTheArtAndTheTabInk)
{
    dv3d::Button3D tab ("B02", {}, fixture());
    tab.sprites.set (0, solidImage (4, 4, juce::Colours::blue));
    tab.sprites.set (1, solidImage (4, 4, juce::Colours::green));
    tab.labelStyle.size = 40.0f; // big enough to sample the ink inside a glyph stroke

    const auto contains = [] (const juce::Image& img, juce::Colour c)
    {
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y) == c)
                    return true;
        return false;
    };
    const juce::Colour ink (0xFFF5EFE4), tabInk (0xFF050505);

    auto off = snapshot (tab);
    EXPECT_EQ (off.getPixelAt (2, 2), juce::Colours::blue);
    EXPECT_TRUE (contains (off, ink));
    EXPECT_FALSE (contains (off, tabInk));

    tab.setToggleState (true, juce::dontSendNotification);
    auto on = snapshot (tab);
    EXPECT_EQ (on.getPixelAt (2, 2), juce::Colours::green);
    EXPECT_TRUE (contains (on, tabInk));
    EXPECT_FALSE (contains (on, ink));

    dv3d::Button3D led ("B03", {}, fixture());
    led.sprites.set (0, solidImage (4, 4, juce::Colours::blue));
    led.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (snapshot (led).getPixelAt (2, 2), juce::Colours::blue);
}

class SegmentTest : public GuiTest
{
protected:
    TestProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    static void pressAt (dv3d::Segment3D& s, float canvasX, float canvasY)
    {
        s.mouseDown (mouseAt (s, { canvasX - (float) s.getX(), canvasY - (float) s.getY() },
                              juce::ModifierKeys::leftButtonModifier));
    }
};

TEST_F (SegmentTest, OversamplingGeometry)
{
    dv3d::Segment3D s (state, "mode", "S03", fixture());
    ASSERT_EQ (s.cells.size(), 4u);
    const juce::Rectangle<float> hits[] = { { 867, 566, 39, 24 }, { 906, 566, 39, 24 }, { 945, 566, 39, 24 }, { 984, 566, 39, 24 } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.cells[i].hitRect, hits[i]) << i;
        EXPECT_EQ (s.cells[i].spriteRect, juce::Rectangle<float> (861.5f + 39.0f * (float) i, 560.5f, 50.0f, 35.0f)) << i;
    }
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (860, 559, 170, 38));

    // "2X" also appears far away in another style; each cell takes the copy nearest to it, moved onto the cell.
    EXPECT_EQ (s.cells[1].style.font, "ChakraPetch-SemiBold.ttf");
    EXPECT_FLOAT_EQ (s.cells[1].style.x, 925.5f);
    EXPECT_EQ (s.selColour.getARGB(), 0xFFC4A6FFu);
    EXPECT_EQ (s.dimColour.getARGB(), 0xFF8C8A86u);
}

TEST_F (SegmentTest, ShowsTheParameterAndFollowsIt)
{
    dv3d::Segment3D s (state, "mode", "S03", fixture());
    EXPECT_EQ (s.selected, 2); // the 4X default
    state.getParameter ("mode")->setValueNotifyingHost (state.getParameter ("mode")->convertTo0to1 (3.0f));
    EXPECT_EQ (s.selected, 3);

    dv3d::Segment3D b (state, "flag", "S02", fixture());
    EXPECT_EQ (b.selected, 0);
    state.getParameter ("flag")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (b.selected, 1);
}

TEST_F (SegmentTest, APressSetsTheCellAsOneGesture)
{
    auto& mode = *state.getParameter ("mode");
    dv3d::Segment3D s (state, "mode", "S03", fixture());
    GestureCounter counter (mode);

    pressAt (s, 906.0f, 570.0f); // the shared edge of 1X and 2X belongs to 2X
    EXPECT_FLOAT_EQ (mode.convertFrom0to1 (mode.getValue()), 1.0f);
    EXPECT_EQ (s.selected, 1);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);

    pressAt (s, 920.0f, 570.0f); // already selected: no gesture
    EXPECT_EQ (counter.begins, 1);

    pressAt (s, 1022.9f, 589.9f);
    EXPECT_EQ (s.selected, 3);

    pressAt (s, 861.0f, 560.0f); // inside the component's margin, outside every cell
    pressAt (s, 1023.0f, 578.0f);
    EXPECT_EQ (s.selected, 3);
    EXPECT_EQ (counter.begins, 2);
}

TEST_F (SegmentTest, OverlappingCellsEndWithTheLaterIndex)
{
    auto& flag = *state.getParameter ("flag");
    dv3d::Segment3D s (state, "flag", "S02", fixture());
    pressAt (s, 405.0f, 300.0f);
    EXPECT_EQ (flag.getValue(), 1.0f);
    pressAt (s, 395.0f, 300.0f);
    EXPECT_EQ (flag.getValue(), 0.0f);
    EXPECT_FALSE (s.onSprite.isValid());
}

TEST_F (SegmentTest, UnknownParameterShowsCellZeroAndIgnoresPresses)
{
    dv3d::Segment3D s (state, "nope", "S03", fixture());
    EXPECT_EQ (s.attachment, nullptr);
    EXPECT_EQ (s.selected, 0);
    pressAt (s, 990.0f, 570.0f);
    EXPECT_EQ (s.selected, 0);
}

TEST_F (SegmentTest, PaintsTheSelectedCellOn)
{
    dv3d::Segment3D s (state, "mode", "S03", fixture());
    s.offSprite = solidImage (4, 4, juce::Colours::blue);
    s.onSprite = solidImage (4, 4, juce::Colours::red);

    // Sample each cell's art near its top-left corner, clear of the label.
    const auto artPixel = [&s] (int i) { return juce::Point<int> (864 + 39 * i - s.getX(), 563 - s.getY()); };
    auto img = snapshot (s);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (img.getPixelAt (artPixel (i).x, artPixel (i).y), i == 2 ? juce::Colours::red : juce::Colours::blue) << i;

    s.selected = -1;
    img = snapshot (s);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (img.getPixelAt (artPixel (i).x, artPixel (i).y), juce::Colours::blue) << i;
}

using StripTest = GuiTest;

TEST_F (StripTest, GeometryAndLitCount)
{
    dv3d::LedStrip3D strip ("L01", 12.0f, fixture());
    EXPECT_FLOAT_EQ (strip.fullScaleDb, 12.0f);
    ASSERT_EQ (strip.leds.size(), 3u);
    EXPECT_EQ (strip.leds[1], juce::Rectangle<float> (967.0f, 514.0f, 16.0f, 16.0f));
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (947, 513, 56, 18));
    EXPECT_FALSE (interceptsAny (strip));
    EXPECT_EQ (dv3d::LedStrip3D ("L02", 12.0f, fixture()).getBounds(), juce::Rectangle<int> (-1, -1, 2, 2));

    strip.ledSprite = solidImage (2, 2, juce::Colours::yellow);
    const auto litPixels = [&strip]
    {
        const auto img = snapshot (strip);
        std::vector<bool> lit;
        for (const auto& r : strip.leds)
            lit.push_back (img.getPixelAt ((int) r.getCentreX() - 947, (int) r.getCentreY() - 513) == juce::Colours::yellow);
        return lit;
    };
    EXPECT_EQ (litPixels(), (std::vector<bool> { false, false, false }));
    strip.lit = 2;
    EXPECT_EQ (litPixels(), (std::vector<bool> { true, true, false }));
    strip.lit = 3;
    EXPECT_EQ (litPixels(), (std::vector<bool> { true, true, true }));
    strip.lit = 7;
    EXPECT_EQ (litPixels(), (std::vector<bool> { true, true, true }));
}

using MetersTest = GuiTest;

TEST_F (MetersTest, ColumnsAndLabelsUnderThem)
{
    dv3d::Meters3D meters (fixture());
    ASSERT_EQ (meters.inColumn.size(), 3u);
    ASSERT_EQ (meters.grColumn.size(), 3u);
    ASSERT_EQ (meters.outColumn.size(), 3u);
    EXPECT_EQ (meters.inColumn[0].rect, juce::Rectangle<float> (898.0f, 342.0f, 32.0f, 20.0f));
    EXPECT_EQ (meters.outColumn[2].rect, juce::Rectangle<float> (959.0f, 302.0f, 32.0f, 20.0f));

    // Far below the columns, only starting with the letters, or not below bottom - 2: not labels.
    ASSERT_EQ (meters.labels.size(), 3u);
    EXPECT_EQ (meters.labels[0].text, "IN");
    EXPECT_EQ (meters.labels[1].text, "GR");
    EXPECT_EQ (meters.labels[2].text, "OUT");
    EXPECT_FLOAT_EQ (meters.labels[1].y, 369.0f);
    EXPECT_EQ (meters.getBounds(), juce::Rectangle<int> (897, 301, 95, 76));
    EXPECT_FALSE (interceptsAny (meters));
}

TEST_F (MetersTest, LevelsRiseFromTheBottomReductionHangsFromTheTop)
{
    dv3d::Meters3D meters (fixture());
    for (auto* column : { &meters.inColumn, &meters.grColumn, &meters.outColumn })
        for (auto& s : *column)
            s.sprite = solidImage (2, 2, juce::Colours::green);
    meters.labels.clear();

    const auto lit = [&meters] (const std::vector<dv3d::Meters3D::MeterSegment>& column)
    {
        const auto img = snapshot (meters);
        std::vector<bool> on;
        for (const auto& s : column)
            on.push_back (img.getPixelAt ((int) s.rect.getCentreX() - meters.getX(),
                                          (int) s.rect.getCentreY() - meters.getY()) == juce::Colours::green);
        return on;
    };

    EXPECT_EQ (lit (meters.grColumn), (std::vector<bool> { false, false, false }));
    meters.litGr = 1;
    EXPECT_EQ (lit (meters.grColumn), (std::vector<bool> { false, false, true }));
    meters.litGr = 3;
    EXPECT_EQ (lit (meters.grColumn), (std::vector<bool> { true, true, true }));
    meters.litIn = 2;
    EXPECT_EQ (lit (meters.inColumn), (std::vector<bool> { true, true, false }));
    EXPECT_EQ (lit (meters.outColumn), (std::vector<bool> { false, false, false }));
    meters.litOut = 3;
    EXPECT_EQ (lit (meters.outColumn), (std::vector<bool> { true, true, true }));
}

class DisplayTest : public GuiTest
{
protected:
    struct Calls
    {
        int prev = 0, next = 0, middle = 0;
    } calls;

    void wire (dv3d::Lcd3D& lcd)
    {
        lcd.onPrev = [this] { ++calls.prev; };
        lcd.onNext = [this] { ++calls.next; };
        lcd.onMiddle = [this] { ++calls.middle; };
    }

    static void releaseAt (dv3d::Lcd3D& lcd, float canvasX, float canvasY)
    {
        lcd.mouseUp (mouseAt (lcd, { canvasX - (float) lcd.getX(), canvasY - (float) lcd.getY() }));
    }
};

TEST_F (DisplayTest, GlassAndStylesFromTheFirstDisplay)
{
    dv3d::Lcd3D lcd (fixture());
    EXPECT_EQ (lcd.glass, juce::Rectangle<float> (300.0f, 19.0f, 330.0f, 40.0f));
    EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (299, 18, 332, 42));
    EXPECT_EQ (lcd.textStyle.text, "DEFAULT");
    EXPECT_EQ (lcd.prevStyle.text, "<");
    EXPECT_EQ (lcd.nextStyle.text, ">");
    EXPECT_TRUE (lcd.text.isEmpty());
}

TEST_F (DisplayTest, ReleaseZones)
{
    dv3d::Lcd3D lcd (fixture());
    wire (lcd);
    const struct { float x; int prev, next, middle; } cases[] = {
        { 300.0f, 1, 0, 0 }, { 339.9f, 1, 0, 0 }, { 340.0f, 0, 0, 1 }, { 465.0f, 0, 0, 1 },
        { 590.0f, 0, 0, 1 }, { 590.1f, 0, 1, 0 }, { 629.9f, 0, 1, 0 },
    };
    for (const auto& c : cases)
    {
        calls = {};
        releaseAt (lcd, c.x, 39.0f);
        EXPECT_EQ (calls.prev, c.prev) << c.x;
        EXPECT_EQ (calls.next, c.next) << c.x;
        EXPECT_EQ (calls.middle, c.middle) << c.x;
    }

    // Pressed inside, released outside the display: nothing.
    calls = {};
    releaseAt (lcd, 631.0f, 39.0f);
    releaseAt (lcd, 465.0f, 17.0f);
    releaseAt (lcd, 465.0f, 60.0f);
    EXPECT_EQ (calls.prev + calls.next + calls.middle, 0);

    dv3d::Lcd3D unwired (fixture());
    releaseAt (unwired, 465.0f, 39.0f);
}

TEST_F (DisplayTest, WithoutADisplayEveryReleaseStepsBack)
{
    const auto empty = dv3d::Layout::fromText (R"({ "displays": [ { "kind": "value_box", "center_1x": [50, 50], "glass_size_1x": [10, 10] } ] })");
    dv3d::Lcd3D lcd (empty);
    EXPECT_EQ (lcd.glass, juce::Rectangle<float>());
    EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (-1, -1, 2, 2));
    EXPECT_TRUE (lcd.prevStyle.text.isEmpty());
    wire (lcd);
    lcd.mouseUp (mouseAt (lcd, { 0.4f, 0.4f }));
    EXPECT_EQ (calls.prev, 1);
}

TEST_F (DisplayTest, PaintsTextBetweenTheArrows)
{
    dv3d::Lcd3D lcd (fixture());
    const auto blank = snapshot (lcd);
    lcd.text = "METAL GRIND";
    const auto shown = snapshot (lcd);
    // The arrows are drawn either way, the name only once set; the glass itself is background art.
    EXPECT_FALSE (allPixelsClear (blank, { 8, 0, 20, 42 }));
    EXPECT_TRUE (allPixelsClear (blank, { 120, 0, 90, 42 }));
    EXPECT_FALSE (allPixelsClear (shown, { 120, 0, 90, 42 }));
}

using FaceplateTest = GuiTest;

TEST_F (FaceplateTest, StretchesAnyBackgroundOverThePanel)
{
    const auto noTexts = dv3d::Layout::fromText ("{}");
    dv3d::Faceplate face (noTexts);
    EXPECT_TRUE (face.isOpaque());
    EXPECT_FALSE (interceptsAny (face));
    EXPECT_NE (face.getCachedComponentImage(), nullptr);

    face.background = solidImage (100, 50, juce::Colours::darkgreen);
    face.setBounds (0, 0, 1100, 640);
    const auto img = snapshot (face);
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (1099, 0), juce::Point<int> (0, 639),
                           juce::Point<int> (1099, 639), juce::Point<int> (550, 320) })
    {
        // Edge pixels may blend by a level in the resampling filter; unstretched art would leave them black.
        const auto c = img.getPixelAt (p.x, p.y);
        EXPECT_EQ (c.getAlpha(), 255) << p.toString();
        EXPECT_NEAR (c.getGreen(), juce::Colours::darkgreen.getGreen(), 2) << p.toString();
        EXPECT_EQ (c.getRed(), 0) << p.toString();
    }
}

TEST_F (FaceplateTest, PrintsTheTextsOutsideLiveAreas)
{
    const auto layout = dv3d::Layout::fromText (R"({
      "displays": [ { "kind": "display", "center_1x": [100, 100], "glass_size_1x": [100, 40] } ],
      "texts": [ { "text": "OUTSIDE", "x": 300, "y": 100, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 20, "tracking": 1.0, "color": "#FF0000" },
                 { "text": "INSIDE", "x": 100, "y": 100, "font": "RobotoCondensed-Bold.ttf", "size_px_1x": 20, "tracking": 1.0, "color": "#FF0000" } ] })");
    dv3d::Faceplate face (layout);
    face.background = solidImage (4, 4, juce::Colours::black);
    face.setBounds (0, 0, 1100, 640);
    const auto img = snapshot (face);
    EXPECT_GT (countPixelsNot (img.getClippedImage ({ 250, 85, 100, 30 }), juce::Colours::black), 0);
    EXPECT_EQ (countPixelsNot (img.getClippedImage ({ 50, 80, 100, 40 }), juce::Colours::black), 0);
}
