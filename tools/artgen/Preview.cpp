#include "Preview.h"
#include "Design.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

struct Face
{
    juce::Typeface::Ptr typeface;
    float heightScale, trackingRef, kerningGain, kerningDivisor;
};

juce::Typeface::Ptr loadFace (const juce::File& dir, const char* name)
{
    juce::MemoryBlock data;
    if (! dir.getChildFile (name).loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Prints a layout text the way the panel's text style does (face choice by prefix, calibrated height and
// letter spacing, a 600-unit box centred on the anchor's line).
void drawText (juce::Graphics& g, const juce::var& t, const std::vector<Face>& faces, juce::Colour ink, const juce::String& s)
{
    const auto font = t["font"].toString();
    const Face* face = &faces[0];
    if (font.substring (0, 6).equalsIgnoreCase ("Chakra"))
        face = &faces[1];
    else if (font.substring (0, 6).equalsIgnoreCase ("Barlow"))
        face = &faces[2];
    if (face->typeface == nullptr)
        return;
    const float height = (float) t["size_px_1x"] * face->heightScale;
    juce::Font f (face->typeface);
    f = f.withHeight (height).withExtraKerningFactor (((float) t["tracking"] - face->trackingRef) * face->kerningGain / face->kerningDivisor);
    const float box = f.getHeight() + 4.0f;
    const float x = (float) t["x"], y = (float) t["y"];
    const auto align = t["align"].toString();
    g.setFont (f);
    g.setColour (ink);
    if (align == "LEFT")
        g.drawText (s, juce::Rectangle<float> (x, y - box * 0.5f, 600.0f, box), juce::Justification::centredLeft, false);
    else if (align == "RIGHT")
        g.drawText (s, juce::Rectangle<float> (x - 600.0f, y - box * 0.5f, 600.0f, box), juce::Justification::centredRight, false);
    else
        g.drawText (s, juce::Rectangle<float> (x - 300.0f, y - box * 0.5f, 600.0f, box), juce::Justification::centred, false);
}

void sprite (juce::Graphics& g, const Sprites& sprites, const juce::String& path, const juce::var& tl, const juce::var& size)
{
    auto it = sprites.find (path);
    if (it == sprites.end())
        return;
    g.drawImage (it->second, juce::Rectangle<float> ((float) tl[0] * 0.5f, (float) tl[1] * 0.5f, (float) size[0] * 0.5f, (float) size[1] * 0.5f));
}

const juce::var* designOf (const juce::var& design, const char* section, const juce::String& id)
{
    for (auto& e : list (design, section))
        if (e["id"].toString() == id)
            return &e;
    return nullptr;
}

bool inAny (const juce::Array<juce::Rectangle<float>>& areas, float x, float y)
{
    for (auto& r : areas)
        if (x >= r.getX() && y >= r.getY() && x < r.getRight() && y < r.getBottom())
            return true;
    return false;
}
} // namespace

juce::Image renderPreview (const juce::var& design, const juce::var& layout, const juce::Image& background,
                           const Sprites& sprites, const juce::File& fontDir)
{
    auto img = juce::Image (juce::Image::ARGB, background.getWidth(), background.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageAt (background, 0, 0);
    g.addTransform (juce::AffineTransform::scale ((float) background.getWidth() / 1100.0f));

    for (auto& k : *layout["knobs"].getArray())
    {
        const auto* d = designOf (design, "knobs", k["id"].toString());
        const float p = d != nullptr ? (float) numOr (*d, "preview", 0.0) : 0.0f;
        const bool bipolar = d != nullptr && d->getProperty ("bipolar", false);
        const int frame = juce::jlimit (0, 127, juce::roundToInt (p * 127.0f));
        auto strip = k["filmstrip"].toString().replace (".png", "_grid16x8.png");
        if (auto it = sprites.find (strip); it != sprites.end())
        {
            const int fw = (int) k["frame_size_2x"][0], fh = (int) k["frame_size_2x"][1];
            auto sub = it->second.getClippedImage ({ fw * (frame % 16), fh * (frame / 16), fw, fh });
            g.drawImage (sub, juce::Rectangle<float> ((float) k["draw_tl_2x"][0] * 0.5f, (float) k["draw_tl_2x"][1] * 0.5f, fw * 0.5f, fh * 0.5f));
        }
        const auto& ring = k["led_ring"];
        auto* leds = ring["leds"].getArray();
        for (int i = 0; i < leds->size(); ++i)
        {
            const float t = (float) i / (float) (leds->size() - 1);
            const bool lit = bipolar ? ((t >= 0.5f && t <= p + 0.0001f) || (t <= 0.5f && t >= p - 0.0001f)) : t <= p + 0.0001f;
            if (lit)
                sprite (g, sprites, ring["on_sprite"].toString(), (*leds)[i]["draw_tl_2x"], ring["sprite_size_2x"]);
        }
    }

    const auto& ticks = layout["gr_ticks"];
    const float grDb = (float) numOr (req (design, "gr_ticks"), "preview_db", 0.0);
    if (auto it = sprites.find (ticks["on_sprite"].toString()); it != sprites.end())
    {
        const float limit = juce::jlimit (0.0f, 1.0f, grDb / 20.0f) * -135.0f - 0.01f;
        const float w = (float) ticks["sprite_size_2x"][0], h = (float) ticks["sprite_size_2x"][1];
        const float cx = (float) ticks["center_1x"][0], cy = (float) ticks["center_1x"][1], r = (float) ticks["radius_1x"];
        for (auto& a : *ticks["angles"].getArray())
        {
            const float deg = (float) (double) a;
            if (deg < limit || deg > 0.0f)
                continue;
            const float rad = deg * 0.017453292f;
            g.drawImageTransformed (it->second, juce::AffineTransform::translation (-w / 2, -h / 2).scaled (0.5f).rotated (rad)
                                                     .translated (cx + r * std::sin (rad), cy - r * std::cos (rad)));
        }
    }

    for (auto& s : *layout["segments"].getArray())
    {
        const auto* d = designOf (design, "segments", s["id"].toString());
        const int selected = d != nullptr ? integer (*d, "sample_selected") : 0;
        auto* cells = s["cells"].getArray();
        for (int i = 0; i < cells->size(); ++i)
            sprite (g, sprites, s["cell_sprites"][i == selected ? 1 : 0].toString(), (*cells)[i]["draw_tl_2x"], s["sprite_size_2x"]);
    }
    for (auto& b : *layout["buttons"].getArray())
    {
        const auto* d = designOf (design, "buttons", b["id"].toString());
        const bool on = d != nullptr && d->getProperty ("preview_on", false);
        auto* paths = b["sprites"].getArray();
        sprite (g, sprites, (*paths)[on && paths->size() > 1 ? 1 : 0].toString(), b["draw_tl_2x"], b["sprite_size_2x"]);
    }
    for (auto& s : *layout["led_strips"].getArray())
    {
        const auto* d = designOf (design, "led_strips", s["id"].toString());
        const int lit = d != nullptr ? integer (*d, "preview_lit") : 0;
        auto* leds = s["leds"].getArray();
        for (int i = 0; i < juce::jmin (lit, leds->size()); ++i)
            sprite (g, sprites, s["on_sprite"].toString(), (*leds)[i]["draw_tl_2x"], s["sprite_size_2x"]);
    }
    const auto& meter = layout["meter"];
    for (auto& col : list (req (design, "meter"), "columns"))
    {
        auto* segs = meter["columns"][juce::Identifier (str (col, "key"))]["segments"].getArray();
        const int lit = integer (col, "preview_lit");
        const bool fromTop = str (col, "key") == "gr";
        for (int i = 0; i < segs->size(); ++i)
            if (fromTop ? i >= segs->size() - lit : i < lit)
                sprite (g, sprites, (*segs)[i]["on_sprite"].toString(), (*segs)[i]["draw_tl_2x"], meter["sprite_size_2x"]);
    }

    std::vector<Face> faces { { loadFace (fontDir, "RobotoCondensed-Bold.ttf"), 1.0f, 1.11f, 0.8f, 1.171875f },
                              { loadFace (fontDir, "ChakraPetch-SemiBold.ttf"), 0.84f, 1.094f, 0.9f, 1.3f },
                              { loadFace (fontDir, "BarlowCondensed-ExtraBold.ttf"), 0.93f, 1.02f, 0.55f, 1.2f } };
    juce::Array<juce::Rectangle<float>> live;
    for (auto& d : *layout["displays"].getArray())
        live.add (juce::Rectangle<float> ((float) d["glass_size_1x"][0], (float) d["glass_size_1x"][1])
                      .withCentre ({ (float) d["center_1x"][0], (float) d["center_1x"][1] }));
    for (auto* section : { "buttons", "segments" })
        for (auto& e : *layout[section].getArray())
            live.add (juce::Rectangle<float> ((float) e["size_1x"][0], (float) e["size_1x"][1])
                          .withCentre ({ (float) e["center_1x"][0], (float) e["center_1x"][1] }));

    // Printed texts in their own colours; widget texts in the colours the widgets use.
    const auto& ct = layout["colors_text"];
    for (auto& t : *layout["texts"].getArray())
    {
        auto ink = colourFrom (t["color"].toString());
        auto sample = t["text"].toString();
        juce::var style = t.clone();
        if (inAny (live, (float) t["x"], (float) t["y"]))
        {
            for (auto& b : *layout["buttons"].getArray())
                if (b["label"].toString() == sample && std::abs ((float) b["label_center_1x"][0] - (float) t["x"]) < 12.0f)
                {
                    style.getDynamicObject()->setProperty ("size_px_1x", (double) t["size_px_1x"] * 1.2);
                    const auto* d = designOf (design, "buttons", b["id"].toString());
                    const bool litTab = b["kind"].toString() == "tab" && d != nullptr && d->getProperty ("preview_on", false);
                    ink = colourFrom (ct[litTab ? "tab" : "ink"].toString());
                }
        }
        drawText (g, style, faces, ink, sample);
    }
    return img;
}

} // namespace artgen
