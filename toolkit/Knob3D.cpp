/*
 * Draws parameter knobs from a grid of pre-rendered frames and a ring of LED sprites. The
 * constructor reads the geometry, sizes the widget to hold what it draws, then sets up an inner
 * slider and attaches it to the parameter. Mouse and host changes both arrive as slider values,
 * each triggering a repaint that turns the value into a proportion, then into a frame and lit
 * LEDs. Painting ends in paintExtras, which the hero knob replaces to draw reduction ticks and two
 * text lines. Writing grDb does not repaint by itself.
 */
#include "Knob3D.h"
#include "Resource.h"
#include <cmath>

namespace dv3d
{
namespace
{
constexpr int frameCount = 128;
constexpr int gridColumns = 16;
} // namespace

Knob3D::Knob3D (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                const juce::String& layoutID, bool isBipolar, int dragPixels, const Layout& layout)
    : bipolar (isBipolar)
{
    const auto entry = layout.item ("knobs", layoutID);
    centre = pointOf (entry["center_1x"]);

    // The layout names a plain strip, but the grid version of it is loaded: "a.png" becomes
    // "a_grid16x8.png".
    filmstrip = imageResource (entry["filmstrip"].toString().replace (".png", "_grid16x8.png"));

    const auto& frameSize = entry["frame_size_2x"];
    const int fw = (int) element (frameSize, 0);
    const int fh = (int) element (frameSize, 1);

    // Sub-images share the grid's pixels; a cell outside the grid gives an invalid image.
    frames.reserve (frameCount);
    // Frames run along the rows: frame 37 is column 5 (37 % 16) of row 2 (37 / 16).
    for (int i = 0; i < frameCount; ++i)
        frames.push_back (filmstrip.getClippedImage ({ fw * (i % gridColumns), fh * (i / gridColumns), fw, fh }));

    const auto topLeft = pointOf (entry["draw_tl_2x"]);
    knobRect = { topLeft.x * 0.5f, topLeft.y * 0.5f, (float) fw * 0.5f, (float) fh * 0.5f };

    const auto& ring = entry["led_ring"];
    ledSprite = imageResource (ring["on_sprite"].toString());
    ringRadius = number (ring["radius_1x"]);
    if (auto* leds = ring["leds"].getArray())
        for (const auto& led : *leds)
            ledRects.push_back (dv3d::spriteRect (led["draw_tl_2x"], ring["sprite_size_2x"]));

    // The bounds must hold everything painted, since JUCE clips a component to them; LEDs can lie
    // outside the knob picture.
    auto r = knobRect;
    for (const auto& led : ledRects)
        r = r.getUnion (led);

    const auto& box = entry["value_box"];
    if (box.isObject())
    {
        const auto boxCentre = pointOf (box["center_1x"]);
        const float w = number (box["w_1x"]), h = number (box["h_1x"]);
        valueBox = { boxCentre.x - w * 0.5f, boxCentre.y - h * 0.5f, w, h };
        valueStyle = layout.styleAt (valueBox.getCentre(), {});
        valueColour = colourOf (layout.root["colors_text"]["e_white"], juce::Colour (0xFFF4F1EA));
        // Text up to 14 units wider than its box on either side still falls inside the bounds.
        r = r.getUnion (valueBox.expanded (14.0f, 2.0f));
    }

    canvasBounds = r;
    setCanvasBounds (canvasBounds);

    const float pi = juce::MathConstants<float>::pi;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The angles are 225 and 495 degrees clockwise from the top, a sweep of 270 degrees, and true
    // stops the drag at the ends.
    slider.setRotaryParameters (pi * 1.25f, pi * 2.75f, true);
    slider.setMouseDragSensitivity (dragPixels);
    slider.setPopupDisplayEnabled (false, false, nullptr);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);

    // The attachment asserts on an unknown ID; such a knob keeps an unbound slider instead.
    if (auto* parameter = state.getParameter (parameterID))
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
        // The parameter holds its default as 0..1, while the slider works in real units, so the
        // value is converted first.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    // This has to follow setCanvasBounds, because the slider's place is worked out from the
    // widget's position.
    placeSlider();
}

// The attachment is declared after the slider, so it is destroyed first and can detach from a
// slider that still exists.
Knob3D::~Knob3D() = default;

void Knob3D::placeSlider()
{
    // A ring radius of 40 gives a square of 88. With the centre at 200 and the widget at 150, the
    // slider starts at 200 - 150 - 44 = 6.
    const float s = (ringRadius + 4.0f) * 2.0f;
    const auto nearest = [] (float v) { return (int) std::nearbyint (v); };
    slider.setBounds (nearest (centre.x - (float) getX() - s / 2.0f), nearest (centre.y - (float) getY() - s / 2.0f),
                      nearest (s), nearest (s));
}

int Knob3D::frameIndex (float p)
{
    // At p = 0.5 the product is 63.5, which rounds to the even 64. The limit keeps proportions
    // outside 0..1 on the end frames.
    return juce::jlimit (0, frameCount - 1, (int) std::nearbyint (p * (float) (frameCount - 1)));
}

bool Knob3D::ledLit (int i, int n, float p, bool isBipolar)
{
    // LEDs are spread evenly over 0..1, and eps absorbs rounding when p falls on an LED. For a
    // bipolar ring of 11 at p = 0.3, LEDs 3, 4 and 5 light; at 0.5 just the middle one does. An
    // even count has no LED at the middle, so 10 LEDs are all dark at 0.5.
    const float t = (float) i / (float) (n - 1);
    const float eps = 0.0001f;
    if (! isBipolar)
        return t <= p + eps;
    return (t >= 0.5f && t <= p + eps) || (t <= 0.5f && t >= p - eps);
}

void Knob3D::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    toCanvas (g);

    // The proportion includes the slider's skew, so picture and LEDs follow knob travel rather
    // than the raw value.
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue());

    const auto index = (size_t) frameIndex (p);
    if (index < frames.size() && frames[index].isValid())
        g.drawImage (frames[index], knobRect, juce::RectanglePlacement::stretchToFit);

    if (ledSprite.isValid())
    {
        const int n = (int) ledRects.size();
        for (int i = 0; i < n; ++i)
            if (ledLit (i, n, p, bipolar))
                g.drawImage (ledSprite, ledRects[(size_t) i], juce::RectanglePlacement::stretchToFit);
    }

    paintExtras (g, p);
}

void Knob3D::paintExtras (juce::Graphics& g, float)
{
    // The box stays empty when the layout entry has no "value_box", and the knob then shows no
    // readout.
    if (valueBox.getWidth() <= 0.0f || valueBox.getHeight() <= 0.0f)
        return;
    valueStyle.draw (g, slider.getTextFromValue (slider.getValue()), valueColour, {});
}

// The layout is kept by reference because paintExtras reads its colours on every paint, so it must
// outlive the knob.
HeroKnob3D::HeroKnob3D (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                        const juce::String& layoutID, const Layout& l)
    : Knob3D (state, parameterID, layoutID, false, 320, l), layout (l)
{
    const auto& ticks = layout.root["gr_ticks"];
    tickCentre = pointOf (ticks["center_1x"]);
    tickRadius = number (ticks["radius_1x"]);
    tickSprite = imageResource (ticks["on_sprite"].toString());
    tickSpriteSize = pointOf (ticks["sprite_size_2x"]);
    if (auto* angles = ticks["angles"].getArray())
        for (const auto& a : *angles)
            tickAngles.push_back (number (a));

    if (auto* displays = layout.root["displays"].getArray())
    {
        for (const auto& d : *displays)
        {
            const auto c = pointOf (d["center_1x"]);
            // The glass is recognised by position: centred within 2 units of the knob horizontally
            // and lower down, as y grows downwards. If several displays match, the last one wins.
            if (d["kind"].toString() == "display" && std::abs (c.x - centre.x) < 2.0f && c.y > centre.y)
                grGlass = centredRect (d["center_1x"], d["glass_size_1x"]);
        }
    }

    for (const auto& t : layout.texts)
    {
        const bool inside = grGlass.getX() <= t.x && t.x < grGlass.getRight()
                            && grGlass.getY() <= t.y && t.y < grGlass.getBottom();
        if (! inside)
            continue;
        // The upper half of the glass supplies the value's style and the lower half the
        // reduction's. A later text in the same half replaces an earlier one.
        if (t.y < grGlass.getY() + grGlass.getHeight() / 2.0f)
            heroValueStyle = t;
        else
            grStyle = t;
    }

    const auto glassArea = grGlass.expanded (4.0f);
    const auto all = glassArea.isEmpty() ? canvasBounds : canvasBounds.getUnion (glassArea);
    setCanvasBounds (all);
    // The base constructor placed the slider for the smaller bounds. If the widget's origin has
    // moved, the slider would sit off the ring without this second call.
    placeSlider();
}

bool HeroKnob3D::tickLit (float angle, float reduction)
{
    // The arc grows anticlockwise from the top, in step with the reduction: 6 dB gives 6 / 20 x
    // -135 = -40.5 degrees, and 20 dB or more the full -135. The extra 0.01 keeps a tick exactly
    // on the limit lit. At zero reduction a tick at 0 would still pass, so paintExtras checks grDb
    // first.
    const float limit = juce::jlimit (0.0f, 1.0f, reduction / 20.0f) * -135.0f - 0.01f;
    return limit <= angle && angle <= 0.0f;
}

juce::String HeroKnob3D::grText (float reduction)
{
    // The threshold keeps tiny reductions from reading "-0.0": 0.04 shows "0.0" and 0.06 shows
    // "-0.1".
    return "GR  " + (reduction > 0.05f ? "-" + juce::String (reduction, 1) : juce::String ("0.0")) + " dB";
}

void HeroKnob3D::paintExtras (juce::Graphics& g, float)
{
    if (grDb > 0.05f && ! tickAngles.empty() && tickSprite.isValid())
    {
        const float toRadians = 0.017453292f;
        for (const float a : tickAngles)
        {
            if (! tickLit (a, grDb))
                continue;
            const float rad = a * toRadians;
            // The order matters: the sprite is centred on the origin, halved from 2x pixels and
            // turned about its own middle before it moves out to the arc. At -90 degrees the sine
            // is -1 and the cosine 0, which puts it tickRadius to the left of the centre.
            const auto where = juce::AffineTransform::translation (-tickSpriteSize.x / 2.0f, -tickSpriteSize.y / 2.0f)
                                   .scaled (0.5f)
                                   .rotated (rad)
                                   .translated (tickCentre.x + tickRadius * std::sin (rad),
                                                tickCentre.y - tickRadius * std::cos (rad));
            g.drawImageTransformed (tickSprite, where);
        }
    }

    const auto& colours = layout.root["colors_text"];
    heroValueStyle.draw (g, slider.getTextFromValue (slider.getValue()),
                         colourOf (colours["e_white"], juce::Colour (0xFFF4F1EA)), {});
    grStyle.draw (g, grText (grDb), colourOf (colours["e_amber"], juce::Colour (0xFFFFA21E)), {});
}
} // namespace dv3d
