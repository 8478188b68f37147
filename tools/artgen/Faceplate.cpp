#include "Faceplate.h"
#include "Design.h"
#include "Painting.h"
#include "Sprites.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Rectangle<float> rectOf (const juce::var& v)
{
    return { (float) v[0], (float) v[1], (float) v[2], (float) v[3] };
}

juce::Rectangle<float> centred (juce::Point<double> c, juce::Point<double> size)
{
    return { (float) (c.x - size.x * 0.5), (float) (c.y - size.y * 0.5), (float) size.x, (float) size.y };
}

// A recess cut into the plate: dark floor, shadow under the top edge, light catching the lower lip.
void recess (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour floor)
{
    const auto p = roundedRect (r, corner);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (roundedRect (r.translated (0.0f, 1.5f), corner), juce::PathStrokeType (1.2f));
    g.setColour (floor);
    g.fillPath (p);
    innerShadow (g, p, juce::Colours::black.withAlpha (0.9f), 5, { 0, 3 });
}

// Glass over a dark display: bezel, tinted floor, shadowed top, faint reflection.
void glass (juce::Graphics& g, juce::Rectangle<float> canvasRect, float corner, const juce::var& design, bool bezel)
{
    const auto r = px (canvasRect);
    if (bezel)
    {
        const auto outer = r.expanded (5.0f);
        juce::ColourGradient rim (juce::Colour (0xff3c3e44), 0.0f, outer.getY(), juce::Colour (0xff0d0e10), 0.0f, outer.getBottom(), false);
        dropShadow (g, roundedRect (outer, corner + 4.0f), juce::Colours::black.withAlpha (0.7f), 6, { 0, 3 });
        g.setGradientFill (rim);
        g.fillRoundedRectangle (outer, corner + 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.9f));
        g.drawRoundedRectangle (outer, corner + 4.0f, 1.0f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (r.expanded (1.0f).translated (0.0f, 1.5f), corner + 1.0f, 1.4f);
    }
    const auto p = roundedRect (r, corner);
    juce::ColourGradient floor (paletteColour (design, "glass_tint"), 0.0f, r.getY(), paletteColour (design, "glass"), 0.0f, r.getBottom(), false);
    g.setGradientFill (floor);
    g.fillPath (p);
    innerShadow (g, p, juce::Colours::black, juce::jmax (4, (int) (r.getHeight() * 0.18f)), { 0, 3 });
    {
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (p);
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.07f), 0.0f, r.getY(), juce::Colours::white.withAlpha (0.0f), 0.0f,
                                    r.getY() + r.getHeight() * 0.48f, false);
        g.setGradientFill (sheen);
        g.fillRect (r.withHeight (r.getHeight() * 0.48f));
    }
    g.setColour (juce::Colours::black);
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void screw (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour metal, float slotDegrees)
{
    dropShadow (g, circle (c, r), juce::Colours::black.withAlpha (0.8f), 3, { 0, 2 });
    juce::ColourGradient head (metal.brighter (0.5f), c.x - r, c.y - r, metal.darker (0.8f), c.x + r, c.y + r, false);
    g.setGradientFill (head);
    g.fillPath (circle (c, r));
    juce::Path slot;
    slot.addRectangle (-r * 0.8f, -r * 0.14f, r * 1.6f, r * 0.28f);
    slot.applyTransform (juce::AffineTransform::rotation (slotDegrees * pi / 180.0f).translated (c));
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillPath (slot);
    g.setColour (juce::Colours::black);
    g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 1.0f);
}

void unlitDot (juce::Graphics& g, juce::Point<float> canvasCentre, float canvasRadius, juce::Colour off)
{
    const auto c = canvasCentre * 2.0f;
    const float r = canvasRadius * 2.0f;
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillPath (circle (c.translated (0.0f, 0.8f), r + 0.8f));
    g.setColour (juce::Colours::black);
    g.fillPath (circle (c, r + 0.6f));
    juce::ColourGradient lens (off.darker (0.5f), c.x, c.y - r, off.brighter (0.3f), c.x, c.y + r, false);
    g.setGradientFill (lens);
    g.fillPath (circle (c, r));
}

void unlitBar (juce::Graphics& g, juce::Point<float> canvasCentre, juce::Point<float> canvasSize, juce::Colour tint, float corner)
{
    const auto r = juce::Rectangle<float> (canvasSize.x * 2.0f, canvasSize.y * 2.0f).withCentre (canvasCentre * 2.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (r.expanded (0.8f), corner + 0.8f);
    juce::ColourGradient lens (tint.darker (0.4f), 0.0f, r.getY(), tint, 0.0f, r.getBottom(), false);
    g.setGradientFill (lens);
    g.fillRoundedRectangle (r, corner);
}

juce::Colour unlitTint (juce::Colour lit)
{
    return lit.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.16f);
}

juce::Colour spriteColour (const juce::var& design, const juce::String& path)
{
    return colour (req (design, "palette"), str (req (req (design, "sprites"), path), "color"));
}

void plate (juce::Graphics& g, juce::Image& img, const juce::var& design)
{
    const auto base = paletteColour (design, "plate");
    g.fillAll (base);
    juce::Random rng ((juce::int64) num (design, "seed"));
    brush (img, img.getBounds(), rng, 0.3f, 90);

    const float w = (float) img.getWidth(), h = (float) img.getHeight();
    juce::ColourGradient light (juce::Colours::white.withAlpha (0.05f), w * 0.35f, 0.0f, juce::Colours::black.withAlpha (0.16f), w * 0.6f, h, false);
    g.setGradientFill (light);
    g.fillAll();
    juce::ColourGradient vignette (juce::Colours::transparentBlack, w * 0.5f, h * 0.45f, juce::Colours::black.withAlpha (0.28f), 0.0f, 0.0f, true);
    vignette.addColour (0.7, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();
}

void topBar (juce::Graphics& g, juce::Image& img, const juce::var& design)
{
    const auto r = px (rectOf (req (req (design, "top_bar"), "rect")));
    dropShadow (g, roundedRect (r, 0.0f), juce::Colours::black.withAlpha (0.8f), 10, { 0, 4 });
    g.setColour (paletteColour (design, "bar"));
    g.fillRect (r);
    juce::Random rng ((juce::int64) num (design, "seed") + 7);
    brush (img, r.toNearestInt(), rng, 0.22f, 140);
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.06f), 0.0f, r.getY(), juce::Colours::black.withAlpha (0.25f), 0.0f, r.getBottom(), false);
    g.setGradientFill (sheen);
    g.fillRect (r);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (r.getX(), r.getBottom() - 2.0f, r.getWidth(), 1.0f);
    g.setColour (juce::Colours::black);
    g.fillRect (r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f);
    // An accent line under the maker's side of the bar.
    const auto accent = paletteColour (design, "accent");
    juce::ColourGradient line (accent.withAlpha (0.0f), r.getX(), 0.0f, accent.withAlpha (0.0f), r.getRight(), 0.0f, false);
    line.addColour (0.08, accent.withAlpha (0.55f));
    line.addColour (0.22, accent.withAlpha (0.0f));
    line.addColour (0.8, accent.withAlpha (0.0f));
    line.addColour (0.94, accent.withAlpha (0.55f));
    g.setGradientFill (line);
    g.fillRect (r.getX(), r.getBottom() - 4.0f, r.getWidth(), 2.0f);
}

void section (juce::Graphics& g, const juce::var& design, juce::Rectangle<float> canvasRect)
{
    const auto r = px (canvasRect);
    const float corner = 12.0f;
    const auto p = roundedRect (r, corner);
    // Slightly sunken sub-panel with an engraved outline.
    g.setColour (paletteColour (design, "frame").withAlpha (0.55f));
    g.fillPath (p);
    innerShadow (g, p, juce::Colours::black.withAlpha (0.55f), 8, { 0, 2 });
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (roundedRect (r.translated (0.0f, 1.5f), corner), juce::PathStrokeType (1.5f));
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (p, juce::PathStrokeType (1.5f));

    // Title band.
    const float band = (float) num (design, "section_header_h") * 2.0f;
    juce::Path header;
    header.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), band, corner, corner, true, true, false, false);
    juce::ColourGradient hg (paletteColour (design, "header").brighter (0.12f), 0.0f, r.getY(), paletteColour (design, "header"), 0.0f, r.getY() + band, false);
    g.setGradientFill (hg);
    g.fillPath (header);
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.fillRect (r.getX() + 1.0f, r.getY() + band, r.getWidth() - 2.0f, 1.5f);
    g.setColour (paletteColour (design, "frame_line"));
    g.fillRect (r.getX() + 1.0f, r.getY() + band + 1.5f, r.getWidth() - 2.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (p, juce::PathStrokeType (1.5f));
}

// A sunken bed that a row of keys stands in (the drum tabs): a frame without a title band, its floor darker
// than a section's, with a screw at each end.
void keyBed (juce::Graphics& g, const juce::var& design, juce::Rectangle<float> canvasRect)
{
    const auto r = px (canvasRect);
    const float corner = 12.0f;
    const auto p = roundedRect (r, corner);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (roundedRect (r.translated (0.0f, 1.5f), corner), juce::PathStrokeType (1.5f));
    juce::ColourGradient floor (paletteColour (design, "well").interpolatedWith (paletteColour (design, "frame"), 0.5f), 0.0f, r.getY(),
                                paletteColour (design, "well"), 0.0f, r.getBottom(), false);
    g.setGradientFill (floor);
    g.fillPath (p);
    innerShadow (g, p, juce::Colours::black.withAlpha (0.85f), 10, { 0, 4 });
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.strokePath (p, juce::PathStrokeType (1.5f));
    const auto metal = paletteColour (design, "screw");
    screw (g, { r.getX() + 22.0f, r.getCentreY() }, 8.0f, metal, 40.0f);
    screw (g, { r.getRight() - 22.0f, r.getCentreY() }, 8.0f, metal, -15.0f);
}

void vent (juce::Graphics& g, const juce::var& design)
{
    const auto& v = req (design, "vent");
    const auto r = rectOf (req (v, "rect"));
    const float slotH = (float) num (v, "slot_h"), pitch = (float) num (v, "slot_pitch");
    const auto metal = paletteColour (design, "screw");
    screw (g, px ({ r.getCentreX(), r.getY() + 12.0f, 0, 0 }).getPosition(), 9.0f, metal, 30.0f);
    screw (g, px ({ r.getCentreX(), r.getBottom() - 12.0f, 0, 0 }).getPosition(), 9.0f, metal, -20.0f);
    for (float y = r.getY() + 34.0f; y + slotH <= r.getBottom() - 30.0f; y += pitch)
        recess (g, px ({ r.getX() + 8.0f, y, r.getWidth() - 16.0f, slotH }), 5.0f, juce::Colour (0xff050506));
}

void knobs (juce::Graphics& g, const juce::var& design, const juce::var& layout)
{
    const auto off = paletteColour (design, "led_off");
    for (auto& k : *layout["knobs"].getArray())
    {
        const juce::Point<float> c ((float) k["center_1x"][0], (float) k["center_1x"][1]);
        const float body = (float) k["knob_r_1x"];
        // A shallow seat under the knob.
        const auto seat = circle (c * 2.0f, (body + 3.5f) * 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.strokePath (circle ((c * 2.0f).translated (0.0f, 1.5f), (body + 3.5f) * 2.0f), juce::PathStrokeType (1.5f));
        g.setColour (paletteColour (design, "well").withAlpha (0.75f));
        g.fillPath (seat);
        innerShadow (g, seat, juce::Colours::black, 6, { 0, 3 });

        const auto& ring = k["led_ring"];
        const float core = ledCoreRadius (design, ring["on_sprite"].toString());
        for (auto& led : *ring["leds"].getArray())
            unlitDot (g, { (float) led["center_1x"][0], (float) led["center_1x"][1] }, core, off);
    }
}

void heroSeat (juce::Graphics& g, const juce::var& design, const juce::var& layout)
{
    const auto& t = layout["gr_ticks"];
    const juce::Point<float> c ((float) t["center_1x"][0], (float) t["center_1x"][1]);
    const float r = (float) t["radius_1x"];
    const float tickW = (float) t["sprite_size_2x"][0] * 0.5f, tickH = (float) t["sprite_size_2x"][1] - 8.0f;
    // A dark ring that carries the tick arc, just outside the knob.
    juce::Path band;
    band.addEllipse (juce::Rectangle<float> ((r + 10.0f) * 4.0f, (r + 10.0f) * 4.0f).withCentre (c * 2.0f));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.strokePath (circle ((c * 2.0f).translated (0.0f, 1.5f), (r + 10.0f) * 2.0f), juce::PathStrokeType (1.5f));
    g.setColour (juce::Colour (0xff0c0d0f));
    g.fillPath (band);
    innerShadow (g, band, juce::Colours::black, 10, { 0, 4 });
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.strokePath (band, juce::PathStrokeType (1.2f));

    const auto tint = unlitTint (spriteColour (design, t["on_sprite"].toString()));
    for (auto& a : *t["angles"].getArray())
    {
        const float deg = (float) (double) a;
        juce::Path tick;
        tick.addRoundedRectangle (-tickW * 0.5f, -tickH * 0.5f, tickW, tickH, 2.0f);
        const auto at = juce::AffineTransform::rotation (deg * pi / 180.0f)
                            .translated (c.x * 2.0f + r * 2.0f * std::sin (deg * pi / 180.0f), c.y * 2.0f - r * 2.0f * std::cos (deg * pi / 180.0f));
        juce::Path shadowed (tick);
        shadowed.applyTransform (at);
        g.setColour (juce::Colours::black);
        g.strokePath (shadowed, juce::PathStrokeType (1.4f));
        g.setColour (tint);
        g.fillPath (shadowed);
    }
}

void displays (juce::Graphics& g, const juce::var& design, const juce::var& layout)
{
    for (auto& d : *layout["displays"].getArray())
    {
        const auto r = centred ({ (double) d["center_1x"][0], (double) d["center_1x"][1] },
                                { (double) d["glass_size_1x"][0], (double) d["glass_size_1x"][1] });
        const bool big = d["kind"].toString() == "display";
        glass (g, r, big ? 7.0f : 4.0f, design, big);
    }
}

void meterSegments (juce::Graphics& g, const juce::var& design, const juce::var& layout)
{
    const auto& m = layout["meter"];
    const juce::Point<float> seg ((float) m["segment_size_1x"][0], (float) m["segment_size_1x"][1]);
    auto* cols = m["columns"].getDynamicObject();
    for (auto& col : cols->getProperties())
        for (auto& s : *col.value["segments"].getArray())
            unlitBar (g, { (float) s["center_1x"][0], (float) s["center_1x"][1] }, seg,
                      unlitTint (spriteColour (design, s["on_sprite"].toString())), 2.0f);
}

void strips (juce::Graphics& g, const juce::var& design, const juce::var& layout)
{
    const auto led = point (design, "strip_led_1x");
    const auto tint = unlitTint (spriteColour (design, str (design, "strip_sprite")));
    for (auto& s : *layout["led_strips"].getArray())
    {
        auto* leds = s["leds"].getArray();
        const juce::Point<float> first ((float) (*leds)[0]["center_1x"][0], (float) (*leds)[0]["center_1x"][1]);
        const juce::Point<float> last ((float) leds->getLast()["center_1x"][0], (float) leds->getLast()["center_1x"][1]);
        const juce::Rectangle<float> slot (first.x - (float) led.x * 0.5f - 3.0f, first.y - (float) led.y * 0.5f - 3.0f,
                                           last.x - first.x + (float) led.x + 6.0f, (float) led.y + 6.0f);
        recess (g, px (slot), 4.0f, paletteColour (design, "well"));
        for (auto& l : *leds)
            unlitBar (g, { (float) l["center_1x"][0], (float) l["center_1x"][1] }, { (float) led.x, (float) led.y }, tint, 1.5f);
    }
}

void wells (juce::Graphics& g, const juce::var& design, const juce::var& layout)
{
    for (auto& s : *layout["segments"].getArray())
    {
        const auto r = centred ({ (double) s["center_1x"][0], (double) s["center_1x"][1] }, { (double) s["size_1x"][0], (double) s["size_1x"][1] });
        recess (g, px (r.expanded (3.0f)), 9.0f, paletteColour (design, "well"));
    }
    for (auto& b : *layout["buttons"].getArray())
    {
        const auto r = centred ({ (double) b["center_1x"][0], (double) b["center_1x"][1] }, { (double) b["size_1x"][0], (double) b["size_1x"][1] });
        recess (g, px (r.expanded (2.5f)), 10.0f, paletteColour (design, "well"));
    }
}
} // namespace

juce::Image renderFaceplate (const juce::var& design, const juce::var& layout)
{
    const auto canvas = point (design, "canvas");
    const int scale = integer (design, "scale");
    auto img = juce::Image (juce::Image::ARGB, (int) canvas.x * scale, (int) canvas.y * scale, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    plate (g, img, design);
    topBar (g, img, design);
    for (auto& s : list (design, "sections"))
        section (g, design, rectOf (req (s, "rect")));
    if (auto* beds = design.getProperty ("key_beds", {}).getArray())
        for (auto& b : *beds)
            keyBed (g, design, rectOf (req (b, "rect")));
    vent (g, design);
    wells (g, design, layout);
    heroSeat (g, design, layout);
    knobs (g, design, layout);
    strips (g, design, layout);
    displays (g, design, layout);
    meterSegments (g, design, layout);
    return img;
}

} // namespace artgen
