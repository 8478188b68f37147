#include "Knobs.h"
#include "Design.h"
#include "Painting.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Point<float> polar (juce::Point<float> c, float r, float degrees)
{
    const float a = degrees * pi / 180.0f;
    return { c.x + r * std::sin (a), c.y - r * std::cos (a) };
}

struct KnobLook
{
    float size;        // frame side, px
    float skirt;       // grip radius, px
    float cap;         // top radius, px
    int knurls;
    bool hero;
    juce::Colour light, dark, capColour, pointer, accent;
};

// The parts that do not turn: shadow, skirt body, cap with its spun finish and highlights.
juce::Image staticUnder (const KnobLook& k, juce::Random& rng)
{
    auto img = newImage ((int) k.size, (int) k.size);
    juce::Graphics g (img);
    const juce::Point<float> c (k.size * 0.5f, k.size * 0.5f);

    // Cast shadow, then a tight contact shadow.
    const int margin = (int) (k.size * 0.5f - k.skirt);
    dropShadow (g, circle (c, k.skirt), juce::Colours::black.withAlpha (0.75f), juce::jmax (3, margin * 3 / 4),
                { 0, juce::jmax (1, margin / 3) });
    dropShadow (g, circle (c, k.skirt), juce::Colours::black.withAlpha (0.8f), 2, { 0, 1 });

    // Skirt: a shallow cone lit from the top left.
    {
        juce::ColourGradient grad (k.light, c.x - k.skirt * 0.6f, c.y - k.skirt, k.dark, c.x + k.skirt * 0.5f,
                                   c.y + k.skirt, false);
        grad.addColour (0.55, k.light.interpolatedWith (k.dark, 0.7f));
        g.setGradientFill (grad);
        g.fillPath (circle (c, k.skirt));
    }

    // Cap: dark anodised top with a spun (concentric) finish.
    const auto capPath = circle (c, k.cap);
    dropShadow (g, capPath, juce::Colours::black.withAlpha (0.6f), juce::jmax (2, (int) (k.skirt * 0.06f)),
                { 0, juce::jmax (1, (int) (k.skirt * 0.03f)) });
    {
        juce::ColourGradient grad (k.capColour.brighter (0.35f), c.x - k.cap * 0.5f, c.y - k.cap * 0.7f,
                                   k.capColour.darker (0.6f), c.x + k.cap * 0.4f, c.y + k.cap, false);
        g.setGradientFill (grad);
        g.fillPath (capPath);
    }
    {
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (capPath);
        for (float r = 1.0f; r < k.cap; r += 0.75f)
        {
            const float v = rng.nextFloat();
            g.setColour ((v > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.035f * std::abs (v - 0.5f) * 2.0f + 0.006f));
            g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 0.75f);
        }
        // Anisotropic sheen of spun metal: bright lobes towards the lamp and opposite it.
        const int wedges = 180;
        for (int i = 0; i < wedges; ++i)
        {
            const float a0 = 360.0f * (float) i / wedges, a1 = 360.0f * (float) (i + 1) / wedges;
            const float mid = (a0 + a1) * 0.5f;
            const float d1 = std::cos ((mid - 315.0f) * pi / 180.0f);
            const float d2 = std::cos ((mid - 135.0f) * pi / 180.0f);
            const float alpha = 0.16f * std::pow (juce::jmax (0.0f, d1), 10.0f) + 0.07f * std::pow (juce::jmax (0.0f, d2), 10.0f);
            if (alpha < 0.002f)
                continue;
            juce::Path w;
            w.addPieSegment (c.x - k.cap, c.y - k.cap, k.cap * 2.0f, k.cap * 2.0f, a0 * pi / 180.0f, a1 * pi / 180.0f + 0.002f, 0.0f);
            juce::ColourGradient grad (juce::Colours::white.withAlpha (alpha * 0.3f), c.x, c.y,
                                       juce::Colours::white.withAlpha (alpha), c.x + k.cap, c.y, true);
            g.setGradientFill (grad);
            g.fillPath (w);
        }
    }
    // Chamfer round the cap: lit edge above, dark edge below.
    {
        juce::ColourGradient grad (juce::Colours::white.withAlpha (0.45f), c.x, c.y - k.cap,
                                   juce::Colours::black.withAlpha (0.7f), c.x, c.y + k.cap, false);
        g.setGradientFill (grad);
        g.strokePath (circle (c, k.cap - 0.75f), juce::PathStrokeType (juce::jmax (1.2f, k.skirt * 0.035f)));
    }
    if (k.hero)
    {
        g.setColour (k.accent.withAlpha (0.55f));
        g.strokePath (circle (c, k.cap + k.skirt * 0.035f), juce::PathStrokeType (k.skirt * 0.018f));
    }
    return img;
}

// Highlights that sit on top of everything (rim light of the skirt), fixed to the lamp.
juce::Image staticOver (const KnobLook& k)
{
    auto img = newImage ((int) k.size, (int) k.size);
    juce::Graphics g (img);
    const juce::Point<float> c (k.size * 0.5f, k.size * 0.5f);
    juce::ColourGradient rim (juce::Colours::white.withAlpha (0.38f), c.x - k.skirt * 0.7f, c.y - k.skirt * 0.7f,
                              juce::Colours::white.withAlpha (0.0f), c.x + k.skirt * 0.2f, c.y + k.skirt * 0.3f, false);
    g.setGradientFill (rim);
    g.strokePath (circle (c, k.skirt - 0.6f), juce::PathStrokeType (juce::jmax (1.0f, k.skirt * 0.03f)));
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (c.x - k.skirt, c.y - k.skirt, k.skirt * 2.0f, k.skirt * 2.0f, 1.0f);
    return img;
}

void drawTurning (juce::Graphics& g, const KnobLook& k, float degrees)
{
    const juce::Point<float> c (k.size * 0.5f, k.size * 0.5f);

    // Knurled grip: grooves turn with the knob; how bright each ridge is depends on where it faces.
    {
        juce::Path ring;
        ring.addEllipse (c.x - k.skirt, c.y - k.skirt, k.skirt * 2.0f, k.skirt * 2.0f);
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (ring);
        const float inner = k.cap + k.skirt * 0.06f, outer = k.skirt - 0.5f;
        const float width = juce::jmax (1.0f, 2.0f * pi * k.skirt / (float) k.knurls * 0.32f);
        for (int i = 0; i < k.knurls; ++i)
        {
            const float a = degrees + 360.0f * (float) i / (float) k.knurls;
            const float facing = std::cos ((a - 315.0f) * pi / 180.0f);
            const float da = 360.0f / (float) k.knurls * 0.3f;
            g.setColour (juce::Colours::black.withAlpha (0.42f));
            g.drawLine (juce::Line<float> (polar (c, inner, a), polar (c, outer, a)), width);
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.14f * juce::jmax (0.0f, facing)));
            g.drawLine (juce::Line<float> (polar (c, inner, a + da), polar (c, outer, a + da)), width * 0.6f);
        }
    }

    // Index mark on the grip and pointer line on the cap.
    const float w = juce::jmax (1.6f, k.skirt * (k.hero ? 0.05f : 0.09f));
    juce::Path pointer;
    pointer.startNewSubPath (polar (c, k.cap * (k.hero ? 0.42f : 0.22f), degrees));
    pointer.lineTo (polar (c, k.cap * 0.9f, degrees));
    juce::Path mark;
    mark.startNewSubPath (polar (c, k.cap + k.skirt * 0.08f, degrees));
    mark.lineTo (polar (c, k.skirt * 0.95f, degrees));
    juce::PathStrokeType stroke (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path strokes;
    stroke.createStrokedPath (strokes, pointer);
    juce::Path markStroke;
    juce::PathStrokeType (w * 0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (markStroke, mark);
    strokes.addPath (markStroke);

    dropShadow (g, strokes, juce::Colours::black.withAlpha (0.7f), juce::jmax (1, (int) (w * 0.6f)), { 0, 1 });
    if (k.hero)
        dropShadow (g, strokes, k.accent.withAlpha (0.5f), juce::jmax (2, (int) (w * 1.6f)));
    g.setColour (k.pointer);
    g.fillPath (strokes);
}
} // namespace

juce::Image renderFilmstrip (const juce::var& design, const juce::var& knobStyle)
{
    KnobLook k;
    k.size = (float) num (knobStyle, "frame_2x");
    k.skirt = (float) num (knobStyle, "body_r") * 2.0f;
    k.hero = (bool) req (knobStyle, "hero");
    k.cap = k.skirt * (k.hero ? 0.8f : 0.74f);
    k.knurls = integer (knobStyle, "knurls");
    k.light = paletteColour (design, "knob_light");
    k.dark = paletteColour (design, "knob_dark");
    k.capColour = paletteColour (design, "cap");
    k.pointer = paletteColour (design, "pointer");
    k.accent = paletteColour (design, "accent");

    juce::Random rng ((juce::int64) num (design, "seed") + (juce::int64) k.size);
    const auto under = staticUnder (k, rng);
    const auto over = staticOver (k);

    const int fs = (int) k.size;
    auto grid = newImage (fs * 16, fs * 8);
    juce::Graphics g (grid);
    for (int i = 0; i < 128; ++i)
    {
        juce::Graphics::ScopedSaveState s (g);
        const int x0 = fs * (i % 16), y0 = fs * (i / 16);
        g.reduceClipRegion (x0, y0, fs, fs);
        g.setOrigin ({ x0, y0 });
        g.drawImageAt (under, 0, 0);
        drawTurning (g, k, -135.0f + 270.0f * (float) i / 127.0f);
        g.drawImageAt (over, 0, 0);
    }
    return grid;
}

} // namespace artgen
