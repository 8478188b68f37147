#include "Sprites.h"
#include "Design.h"
#include "Painting.h"

namespace artgen
{
namespace
{
// Light a shape in colour c with a halo that fits the sprite's margin.
void litShape (juce::Graphics& g, const juce::Path& shape, juce::Colour c, int halo, juce::Colour hot)
{
    dropShadow (g, shape, c.withAlpha (0.85f), halo);
    dropShadow (g, shape, c.withAlpha (0.9f), juce::jmax (1, halo / 3));
    const auto b = shape.getBounds();
    juce::ColourGradient grad (hot, b.getCentreX(), b.getY(), c, b.getCentreX(), b.getBottom(), false);
    grad.addColour (0.45, c.brighter (0.25f));
    g.setGradientFill (grad);
    g.fillPath (shape);
}

juce::Image ledDot (const juce::var& design, const juce::var& spec, int w, int h)
{
    auto img = newImage (w, h);
    juce::Graphics g (img);
    const auto c = colour (req (design, "palette"), str (spec, "color"));
    const auto hot = paletteColour (design, "accent_hot");
    const juce::Point<float> centre (w * 0.5f, h * 0.5f);
    const float core = (float) num (spec, "core_1x") * 2.0f;

    juce::ColourGradient halo (c.withAlpha (0.55f), centre.x, centre.y, c.withAlpha (0.0f), centre.x + w * 0.5f, centre.y, true);
    halo.addColour ((double) (core / (w * 0.5f)), c.withAlpha (0.5f));
    halo.addColour (0.55, c.withAlpha (0.12f));
    g.setGradientFill (halo);
    g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);

    juce::ColourGradient body (hot, centre.x - core * 0.25f, centre.y - core * 0.35f, c.darker (0.15f), centre.x + core, centre.y + core, true);
    body.addColour (0.45, c.brighter (0.3f));
    g.setGradientFill (body);
    g.fillPath (circle (centre, core));
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.fillPath (circle (centre.translated (-core * 0.3f, -core * 0.35f), core * 0.28f));
    return img;
}

juce::Image bar (const juce::var& design, const juce::var& spec, int w, int h, juce::Point<float> barSize, float corner)
{
    auto img = newImage (w, h);
    juce::Graphics g (img);
    const auto c = colour (req (design, "palette"), str (spec, "color"));
    const juce::Rectangle<float> r (w * 0.5f - barSize.x * 0.5f, h * 0.5f - barSize.y * 0.5f, barSize.x, barSize.y);
    const int halo = (int) juce::jmin ((w - barSize.x) * 0.5f, (h - barSize.y) * 0.5f);
    litShape (g, roundedRect (r, corner), c, juce::jmax (1, halo), c.brighter (0.9f));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRect (r.reduced (corner, 0.0f).withHeight (juce::jmax (1.0f, barSize.y * 0.16f)).translated (0.0f, barSize.y * 0.08f));
    return img;
}

juce::Path keyBody (int w, int h, float inset, float corner, juce::Point<float> body)
{
    return roundedRect ({ (w - body.x) * 0.5f + inset, (h - body.y) * 0.5f, body.x - inset * 2.0f, body.y }, corner);
}

// A raised rectangular key: soft drop shadow, bevelled edge lit from above, a face shading from top to bottom.
void drawKey (juce::Graphics& g, const juce::Path& body, juce::Colour faceTop, juce::Colour faceBottom, bool pressed, int shadow)
{
    const auto r = body.getBounds();
    dropShadow (g, body, juce::Colours::black.withAlpha (pressed ? 0.6f : 0.85f), shadow, { 0, pressed ? 1 : shadow / 3 + 1 });
    juce::ColourGradient edge (faceTop.interpolatedWith (juce::Colours::white, pressed ? 0.12f : 0.28f), r.getX(), r.getY(),
                               faceBottom.interpolatedWith (juce::Colours::black, 0.6f), r.getX(), r.getBottom(), false);
    g.setGradientFill (edge);
    g.fillPath (body);
    const float bevel = juce::jmax (2.0f, r.getHeight() * 0.07f);
    const auto face = r.reduced (bevel);
    const float corner = juce::jmax (2.0f, r.getHeight() * 0.09f);
    juce::ColourGradient faceGrad (faceTop, face.getX(), face.getY(), faceBottom, face.getX(), face.getBottom(), false);
    g.setGradientFill (faceGrad);
    g.fillRoundedRectangle (face, corner);
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.05f : 0.12f));
    g.drawLine (face.getX() + corner, face.getY() + 0.5f, face.getRight() - corner, face.getY() + 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (body, juce::PathStrokeType (1.0f));
}

juce::Image cell (const juce::var& design, const juce::var& spec, int w, int h)
{
    auto img = newImage (w, h);
    juce::Graphics g (img);
    const bool lit = (bool) req (spec, "lit");
    const auto accent = colour (req (design, "palette"), str (spec, "color"));
    const juce::Point<float> body ((float) w - 22.0f, (float) h - 22.0f);
    const auto key = keyBody (w, h, 1.0f, 5.0f, body);
    if (lit)
        drawKey (g, key, paletteColour (design, "key_on_top"), paletteColour (design, "key_on_bottom"), true, 4);
    else
        drawKey (g, key, paletteColour (design, "key_top"), paletteColour (design, "key_bottom"), false, 4);
    if (lit)
    {
        innerShadow (g, key, accent.withAlpha (0.55f), 7, {});
        const auto r = key.getBounds();
        const juce::Rectangle<float> led (r.getX() + 8.0f, r.getBottom() - 6.0f, r.getWidth() - 16.0f, 2.5f);
        litShape (g, roundedRect (led, 1.2f), accent, 4, accent.brighter (0.8f));
    }
    return img;
}

juce::Image pushButton (const juce::var& design, int w, int h, float bodyW, float bodyH)
{
    auto img = newImage (w, h);
    juce::Graphics g (img);
    const auto key = roundedRect ({ (w - bodyW) * 0.5f, (h - bodyH) * 0.5f, bodyW, bodyH }, 8.0f);
    const auto base = paletteColour (design, "button");
    drawKey (g, key, base.interpolatedWith (juce::Colours::white, 0.13f), base.interpolatedWith (juce::Colours::black, 0.2f), false, 9);
    return img;
}

juce::Image ledButton (const juce::var& design, const juce::var& spec, int w, int h)
{
    const float bodyW = (float) w - 40.0f, bodyH = (float) h - 40.0f;
    auto img = pushButton (design, w, h, bodyW, bodyH);
    juce::Graphics g (img);
    const auto accent = colour (req (design, "palette"), str (spec, "color"));
    const juce::Point<float> led ((w - bodyW) * 0.5f + 18.0f, h * 0.5f);
    const auto lens = circle (led, 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillPath (circle (led, 6.5f));
    if ((bool) req (spec, "lit"))
    {
        litShape (g, lens, accent, 9, paletteColour (design, "accent_hot"));
    }
    else
    {
        g.setColour (accent.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f));
        g.fillPath (lens);
        innerShadow (g, lens, juce::Colours::black, 2, { 0, 1 });
    }
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillPath (circle (led.translated (-1.6f, -1.8f), 1.4f));
    return img;
}

// A drum key of a row of radio tabs. Off: a raised dark key with an unlit lamp line along its top edge.
// On: the key pressed in, its face glowing in the accent colour, so that a dark label reads on it.
juce::Image tabKey (const juce::var& design, const juce::var& spec, int w, int h)
{
    auto img = newImage (w, h);
    juce::Graphics g (img);
    const bool lit = (bool) req (spec, "lit");
    const auto accent = colour (req (design, "palette"), str (spec, "color"));
    const juce::Point<float> body ((float) w - 40.0f, (float) h - 40.0f);
    const auto key = keyBody (w, h, 0.0f, 7.0f, body);
    const auto r = key.getBounds();
    if (! lit)
    {
        drawKey (g, key, paletteColour (design, "key_top"), paletteColour (design, "key_bottom"), false, 6);
        const juce::Rectangle<float> lamp (r.getX() + 14.0f, r.getY() + 7.0f, r.getWidth() - 28.0f, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRoundedRectangle (lamp.expanded (1.0f), 2.0f);
        g.setColour (accent.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.2f));
        g.fillRoundedRectangle (lamp, 1.5f);
        return img;
    }

    // The glow spills onto the plate around the key, then the face lights from within.
    dropShadow (g, key, accent.withAlpha (0.55f), 16);
    drawKey (g, key, accent.brighter (0.35f), accent.darker (0.35f), true, 3);
    const float bevel = juce::jmax (2.0f, r.getHeight() * 0.07f);
    const auto face = r.reduced (bevel);
    juce::ColourGradient glow (paletteColour (design, "accent_hot"), face.getCentreX(), face.getY(), accent.darker (0.15f),
                               face.getCentreX(), face.getBottom(), false);
    glow.addColour (0.35, accent.brighter (0.45f));
    g.setGradientFill (glow);
    g.fillRoundedRectangle (face, juce::jmax (2.0f, r.getHeight() * 0.09f));
    innerShadow (g, roundedRect (face, 5.0f), accent.darker (0.8f).withAlpha (0.7f), 5, { 0, 2 });
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillRoundedRectangle (face.getX() + 10.0f, face.getY() + 3.0f, face.getWidth() - 20.0f, 2.0f, 1.0f);
    return img;
}
} // namespace

float ledCoreRadius (const juce::var& design, const juce::String& spritePath)
{
    return (float) num (req (req (design, "sprites"), spritePath), "core_1x");
}

juce::Image renderSprite (const juce::var& design, const juce::var& spec, int w, int h)
{
    const auto kind = str (spec, "kind");
    if (kind == "led_dot")
        return ledDot (design, spec, w, h);
    if (kind == "meter_segment")
    {
        const auto seg = point (req (design, "meter"), "segment_size_1x") * 2.0;
        return bar (design, spec, w, h, { (float) seg.x, (float) seg.y }, 2.0f);
    }
    if (kind == "strip_led")
    {
        const auto led = point (design, "strip_led_1x") * 2.0;
        return bar (design, spec, w, h, { (float) led.x, (float) led.y }, 1.5f);
    }
    if (kind == "tick")
        return bar (design, spec, w, h, { (float) w * 0.5f, (float) h - 8.0f }, 2.0f);
    if (kind == "push_button")
        return pushButton (design, w, h, (float) w - 40.0f, (float) h - 40.0f);
    if (kind == "led_button")
        return ledButton (design, spec, w, h);
    if (kind == "cell")
        return cell (design, spec, w, h);
    if (kind == "tab_key")
        return tabKey (design, spec, w, h);
    throw DesignError ("unknown sprite kind " + kind.toStdString());
}

} // namespace artgen
