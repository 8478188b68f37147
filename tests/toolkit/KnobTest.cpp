#include "TestSupport.h"
#include <toolkit/Knob3D.h>
#include <toolkit/Skin.h>

using namespace toolkit_test;

TEST (KnobFrames, ProportionRoundsToTheNearestFrameHalvesToEven)
{
    const struct { float p; int frame; } cases[] = {
        { 0.0f, 0 }, { 1.0f, 127 }, { 0.5f, 64 }, { -0.2f, 0 }, { 1.5f, 127 },
        { 0.5f / 127.0f, 0 }, { 1.5f / 127.0f, 2 }, { 0.0040f, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dv3d::Knob3D::frameIndex (c.p), c.frame) << c.p;
}

namespace
{
std::vector<int> litLeds (int n, float p, bool bipolar)
{
    std::vector<int> lit;
    for (int i = 0; i < n; ++i)
        if (dv3d::Knob3D::ledLit (i, n, p, bipolar))
            lit.push_back (i);
    return lit;
}

std::vector<int> range (int from, int to)
{
    std::vector<int> r;
    for (int i = from; i <= to; ++i)
        r.push_back (i);
    return r;
}
} // namespace

TEST (KnobRing, LightsFromTheStartOrFromTheMiddle)
{
    EXPECT_EQ (litLeds (24, 0.0f, false), std::vector<int> { 0 });
    EXPECT_EQ (litLeds (24, 1.0f, false), range (0, 23));
    EXPECT_EQ (litLeds (24, 0.5f, true), std::vector<int> {});
    EXPECT_EQ (litLeds (24, 1.0f, true), range (12, 23));
    EXPECT_EQ (litLeds (24, 0.0f, true), range (0, 11));
    EXPECT_EQ (litLeds (5, 0.5f, true), std::vector<int> { 2 });
    EXPECT_EQ (litLeds (5, 0.8f, true), range (2, 3));
    EXPECT_EQ (litLeds (5, 0.2f, true), range (1, 2));

    // Within 0.0001 beyond an LED's position it still lights; clearly short of it, it does not.
    const float t = 5.0f / 23.0f;
    EXPECT_TRUE (dv3d::Knob3D::ledLit (5, 24, t - 0.0001f, false));
    EXPECT_FALSE (dv3d::Knob3D::ledLit (5, 24, t - 0.0002f, false));
    EXPECT_TRUE (dv3d::Knob3D::ledLit (5, 24, t + 0.0001f, true));
    EXPECT_FALSE (dv3d::Knob3D::ledLit (5, 24, t + 0.0002f, true));
}

TEST (HeroTicks, ArcGrowsAnticlockwiseToMinus135At20dB)
{
    const struct { float angle, grDb; bool lit; } cases[] = {
        { -4.655f, 0.06f, false }, { -0.4f, 0.06f, true }, { -0.42f, 0.06f, false },
        { -4.655f, 0.68f, false }, { -4.655f, 0.69f, true }, { 4.655f, 20.0f, false },
        { -135.0f, 20.0f, true }, { -135.0f, 30.0f, true }, { -135.0f, 19.9f, false }, { 0.0f, 0.0f, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dv3d::HeroKnob3D::tickLit (c.angle, c.grDb), c.lit) << c.angle << " at " << c.grDb;
}

TEST (HeroTicks, ReadoutLine)
{
    EXPECT_EQ (dv3d::HeroKnob3D::grText (6.0f), "GR  -6.0 dB");
    EXPECT_EQ (dv3d::HeroKnob3D::grText (0.05f), "GR  0.0 dB");
    EXPECT_EQ (dv3d::HeroKnob3D::grText (0.0f), "GR  0.0 dB");
    EXPECT_EQ (dv3d::HeroKnob3D::grText (0.06f), "GR  -0.1 dB");
    EXPECT_EQ (dv3d::HeroKnob3D::grText (12.345f), "GR  -12.3 dB");
}

class KnobTest : public GuiTest
{
protected:
    TestProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;
};

TEST_F (KnobTest, GeometryFromTheLayout)
{
    dv3d::Knob3D knob (state, "gain", "K01", false, 240, fixture());
    EXPECT_EQ (knob.knobRect, juce::Rectangle<float> (75.0f, 75.0f, 50.0f, 50.0f));
    ASSERT_EQ (knob.ledRects.size(), 5u);
    EXPECT_EQ (knob.ledRects[2], juce::Rectangle<float> (94.0f, 50.0f, 12.0f, 12.0f));
    EXPECT_EQ (knob.valueBox, juce::Rectangle<float> (77.0f, 141.0f, 46.0f, 18.0f));
    EXPECT_EQ (knob.valueStyle.text, "0.0 dB");
    EXPECT_EQ (knob.valueColour.getARGB(), 0xFFF4F1EAu);
    EXPECT_EQ (knob.canvasBounds, juce::Rectangle<float> (60.0f, 50.0f, 80.0f, 111.0f));
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (59, 49, 82, 113));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (-1, 9, 84, 84));
    EXPECT_FALSE (knob.slider.getBounds().contains ((knob.valueBox.getCentre() - knob.getPosition().toFloat()).toInt()));
    EXPECT_FLOAT_EQ (knob.ringRadius, 38.0f);
    EXPECT_EQ (knob.frames.size(), 128u);
}

TEST_F (KnobTest, NoValueBoxMeansSpriteAndLedBoundsOnly)
{
    dvskin::SkinLookAndFeel skin;
    dv3d::Knob3D knob (state, "gain", "K02", false, 240, fixture());
    knob.setLookAndFeel (&skin);
    EXPECT_TRUE (knob.valueBox.isEmpty());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (274, 74, 53, 53));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (-8, -8, 68, 68));

    for (auto& frame : knob.frames)
        frame = solidImage (4, 4, juce::Colours::red);
    const auto img = snapshot (knob);
    // Only the frame is drawn: nothing where a value text would go.
    EXPECT_FALSE (allPixelsClear (img, { 2, 2, 49, 49 }));
    EXPECT_TRUE (allPixelsClear (img, { 0, 0, 1, 53 }));
    knob.setLookAndFeel (nullptr);
}

TEST_F (KnobTest, SliderIsSetUpForTheParameter)
{
    dv3d::Knob3D knob (state, "freq", "K01", false, 240, fixture());
    auto& s = knob.slider;
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = s.getRotaryParameters();
    EXPECT_NEAR (rotary.startAngleRadians, 3.9269910f, 1e-6f);
    EXPECT_NEAR (rotary.endAngleRadians, 8.6393805f, 1e-6f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (s.getMouseDragSensitivity(), 240);
    EXPECT_DOUBLE_EQ (s.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 20000.0);
    EXPECT_NEAR (s.getValue(), 1000.0, 1e-3);
    EXPECT_EQ (s.getTextFromValue (s.getValue()), "1000 Hz");
    EXPECT_TRUE (s.isDoubleClickReturnEnabled());
    EXPECT_NEAR (s.getDoubleClickReturnValue(), 1000.0, 1e-3);
}

TEST_F (KnobTest, DragMovesTheParameterAsOneGesture)
{
    auto& gain = *state.getParameter ("gain");
    dv3d::Knob3D knob (state, "gain", "K01", false, 240, fixture());
    GestureCounter counter (gain);

    const juce::Point<float> start { 40.0f, 40.0f };
    knob.slider.mouseDown (mouseAt (knob.slider, start, juce::ModifierKeys::leftButtonModifier));
    knob.slider.mouseDrag (mouseAt (knob.slider, start.translated (0.0f, -60.0f), juce::ModifierKeys::leftButtonModifier,
                                    start, true));
    knob.slider.mouseUp (mouseAt (knob.slider, start.translated (0.0f, -60.0f), {}, start, true));

    EXPECT_NEAR (gain.getValue(), 0.25f + 60.0f / 240.0f, 1e-4f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
}

TEST_F (KnobTest, HeroDragsSlowerAndDoubleClickResets)
{
    auto& gain = *state.getParameter ("gain");
    dv3d::HeroKnob3D hero (state, "gain", "K15", fixture());
    EXPECT_EQ (hero.slider.getMouseDragSensitivity(), 320);

    const juce::Point<float> start { 100.0f, 100.0f };
    hero.slider.mouseDown (mouseAt (hero.slider, start, juce::ModifierKeys::leftButtonModifier));
    hero.slider.mouseDrag (mouseAt (hero.slider, start.translated (80.0f, 0.0f), juce::ModifierKeys::leftButtonModifier,
                                    start, true));
    hero.slider.mouseUp (mouseAt (hero.slider, start.translated (80.0f, 0.0f), {}, start, true));
    EXPECT_NEAR (gain.getValue(), 0.25f + 80.0f / 320.0f, 1e-4f);

    hero.slider.mouseDoubleClick (mouseAt (hero.slider, start, juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR (gain.getValue(), 0.25f, 1e-6f);

    gain.setValueNotifyingHost (0.9f);
    hero.slider.mouseDown (mouseAt (hero.slider, start, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                                            | juce::ModifierKeys::altModifier)));
    hero.slider.mouseUp (mouseAt (hero.slider, start, juce::ModifierKeys::altModifier));
    EXPECT_NEAR (gain.getValue(), 0.25f, 1e-6f);
}

TEST_F (KnobTest, HostChangesMoveTheSlider)
{
    auto& gain = *state.getParameter ("gain");
    dv3d::Knob3D knob (state, "gain", "K01", false, 240, fixture());
    gain.setValueNotifyingHost (0.75f);
    EXPECT_NEAR (knob.slider.getValue(), 0.75, 1e-6);
}

TEST_F (KnobTest, UnknownParameterLeavesTheSliderUnbound)
{
    dv3d::Knob3D knob (state, "nope", "K01", false, 240, fixture());
    EXPECT_EQ (knob.attachment, nullptr);
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    knob.slider.setValue (0.7);
    EXPECT_NEAR (state.getParameter ("gain")->getValue(), 0.25f, 1e-6f);
}

TEST_F (KnobTest, MissingEntryBuildsAnEmptyKnob)
{
    dv3d::Knob3D knob (state, "gain", "K77", false, 240, fixture());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (-1, -1, 2, 2));
    EXPECT_TRUE (knob.ledRects.empty());
    EXPECT_FALSE (knob.frames[0].isValid());
    snapshot (knob);
}

TEST_F (KnobTest, PaintShowsTheFrameAndLitLedsOfTheValue)
{
    auto& gain = *state.getParameter ("gain");
    dvskin::SkinLookAndFeel skin;
    dv3d::Knob3D knob (state, "gain", "K01", false, 240, fixture());
    knob.setLookAndFeel (&skin);
    knob.frames[0] = solidImage (2, 2, juce::Colours::red);
    knob.frames[127] = solidImage (2, 2, juce::Colours::blue);
    knob.ledSprite = solidImage (2, 2, juce::Colours::green);

    // LED rectangles in component coordinates: canvas minus the knob's position (59, 49).
    const auto ledPixel = [] (int i)
    {
        const int xs[] = { 60, 70, 94, 118, 128 }, ys[] = { 90, 60, 50, 60, 90 };
        return juce::Point<int> (xs[i] - 59 + 6, ys[i] - 49 + 6);
    };

    gain.setValueNotifyingHost (0.0f);
    auto img = snapshot (knob);
    EXPECT_EQ (img.getPixelAt (41, 51), juce::Colours::red);
    EXPECT_EQ (img.getPixelAt (ledPixel (0).x, ledPixel (0).y), juce::Colours::green);
    EXPECT_EQ (img.getPixelAt (ledPixel (1).x, ledPixel (1).y).getAlpha(), 0);

    gain.setValueNotifyingHost (1.0f);
    img = snapshot (knob);
    EXPECT_EQ (img.getPixelAt (41, 51), juce::Colours::blue);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (img.getPixelAt (ledPixel (i).x, ledPixel (i).y), juce::Colours::green) << i;

    knob.setLookAndFeel (nullptr);
}

TEST_F (KnobTest, HeroFindsTheGlassBelowAndItsTwoReadoutStyles)
{
    dv3d::HeroKnob3D hero (state, "gain", "K15", fixture());
    // The last qualifying "display" below the knob centre wins; the one 3 units off in x does not qualify.
    EXPECT_EQ (hero.grGlass, juce::Rectangle<float> (587.0f, 500.0f, 128.0f, 40.0f));
    EXPECT_EQ (hero.heroValueStyle.text, "50%");
    EXPECT_EQ (hero.grStyle.text, "GR  -6.0 dB");
    EXPECT_EQ (hero.tickAngles, (std::vector<float> { -135.0f, -4.655f, 4.655f, 135.0f }));
    EXPECT_FLOAT_EQ (hero.tickRadius, 84.0f);
    EXPECT_EQ (hero.tickCentre, juce::Point<float> (650.0f, 318.0f));
    EXPECT_EQ (hero.tickSpriteSize, juce::Point<float> (8.0f, 20.0f));
    EXPECT_TRUE (hero.valueBox.isEmpty());

    // Knob (560, 228, 180, 180) and LEDs give x 550..750, y 210..412; the glass grown by 4 reaches y 544.
    EXPECT_EQ (hero.getBounds(), juce::Rectangle<int> (549, 209, 202, 336));
    EXPECT_EQ (hero.slider.getBounds(), juce::Rectangle<int> (-3, 5, 208, 208));
}

TEST_F (KnobTest, HeroLightsTicksForTheReduction)
{
    dv3d::HeroKnob3D hero (state, "gain", "K15", fixture());
    hero.tickSprite = solidImage (8, 20, juce::Colours::yellow);

    // The tick at -4.655 degrees sits at (650 - 84 sin 4.655, 318 - 84 cos 4.655) on the canvas.
    const auto tickPixel = juce::Point<int> (juce::roundToInt (650.0f - 84.0f * std::sin (4.655f * 0.017453292f)) - 549,
                                             juce::roundToInt (318.0f - 84.0f * std::cos (4.655f * 0.017453292f)) - 209);
    const auto mirrored = juce::Point<int> (2 * (650 - 549) - tickPixel.x, tickPixel.y);

    hero.grDb = 0.5f;
    auto img = snapshot (hero);
    EXPECT_EQ (img.getPixelAt (tickPixel.x, tickPixel.y).getAlpha(), 0);

    hero.grDb = 6.0f;
    img = snapshot (hero);
    EXPECT_EQ (img.getPixelAt (tickPixel.x, tickPixel.y), juce::Colours::yellow);
    EXPECT_EQ (img.getPixelAt (mirrored.x, mirrored.y).getAlpha(), 0);
}
