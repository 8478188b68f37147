#include "LayoutBuilder.h"
#include "Design.h"

#include <cmath>

namespace artgen
{

juce::var makeObject()
{
    return juce::var (new juce::DynamicObject());
}

void put (juce::var& object, const juce::String& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

juce::var pair (double a, double b)
{
    juce::Array<juce::var> a2 { a, b };
    return juce::var (a2);
}

namespace
{
constexpr double degToRad = 3.14159265358979323846 / 180.0;

// Top-left of a sprite of size (w, h) in 2x pixels centred on a canvas point, snapped to whole pixels.
juce::var spriteCorner (double cx, double cy, double w2x, double h2x)
{
    return pair (std::round (2.0 * cx - w2x * 0.5), std::round (2.0 * cy - h2x * 0.5));
}

juce::var textEntry (const juce::var& design, const juce::String& text, const juce::String& styleName,
                     double x, double y, const juce::String& colourOverride = {})
{
    const auto& style = req (req (design, "styles"), styleName);
    auto t = makeObject();
    put (t, "text", text);
    put (t, "x", x);
    put (t, "y", y);
    put (t, "font", str (style, "font"));
    put (t, "size_px_1x", num (style, "size"));
    put (t, "align", str (style, "align"));
    put (t, "tracking", num (style, "tracking"));
    put (t, "color", colourOverride.isNotEmpty() ? colourOverride : str (style, "color"));
    return t;
}

const juce::var& knobDesign (const juce::var& design, const juce::String& id)
{
    for (auto& k : list (design, "knobs"))
        if (str (k, "id") == id)
            return k;
    throw DesignError ("no knob " + id.toStdString());
}

juce::var displayEntry (juce::Point<double> c, juce::Point<double> size, const char* kind)
{
    auto d = makeObject();
    put (d, "kind", kind);
    put (d, "center_1x", pair (c.x, c.y));
    put (d, "glass_size_1x", pair (size.x, size.y));
    return d;
}

juce::var buildKnob (const juce::var& design, const juce::var& k)
{
    const auto& style = req (req (design, "knob_styles"), str (k, "style"));
    const auto c = point (k, "center");
    const double frame = num (style, "frame_2x");
    const double ringR = num (style, "ring_r");
    const int leds = integer (style, "leds");
    const double ledSize = num (style, "led_sprite_2x");

    auto e = makeObject();
    put (e, "id", str (k, "id"));
    put (e, "label", str (k, "label"));
    put (e, "center_1x", pair (c.x, c.y));
    put (e, "knob_r_1x", num (style, "body_r"));
    put (e, "frames", 128);
    put (e, "filmstrip", str (style, "filmstrip"));
    put (e, "frame_size_2x", pair (frame, frame));
    put (e, "draw_tl_2x", spriteCorner (c.x, c.y, frame, frame));

    auto ring = makeObject();
    put (ring, "count", leds);
    put (ring, "radius_1x", ringR);
    put (ring, "angle_first", -135);
    put (ring, "angle_last", 135);
    put (ring, "on_sprite", str (style, "led_sprite"));
    put (ring, "sprite_size_2x", pair (ledSize, ledSize));
    juce::Array<juce::var> ledList;
    for (int i = 0; i < leds; ++i)
    {
        const double a = -135.0 + 270.0 * i / (leds - 1);
        const double lx = c.x + ringR * std::sin (a * degToRad);
        const double ly = c.y - ringR * std::cos (a * degToRad);
        auto led = makeObject();
        put (led, "i", i);
        put (led, "angle", std::round (a * 1000.0) / 1000.0);
        put (led, "center_1x", pair (std::round (lx * 1000.0) / 1000.0, std::round (ly * 1000.0) / 1000.0));
        put (led, "draw_tl_2x", spriteCorner (lx, ly, ledSize, ledSize));
        ledList.add (led);
    }
    put (ring, "leds", ledList);
    put (e, "led_ring", ring);

    if (auto* o = k.getDynamicObject(); o != nullptr && o->hasProperty ("value_w"))
    {
        auto vb = makeObject();
        put (vb, "center_1x", pair (c.x, c.y + num (style, "value_offset")));
        put (vb, "w_1x", num (k, "value_w"));
        put (vb, "h_1x", num (design, "value_h"));
        put (e, "value_box", vb);
    }
    else
        put (e, "value_box", juce::var());
    return e;
}

juce::var buildButton (const juce::var& b)
{
    const auto c = point (b, "center");
    const auto size = point (b, "size");
    const auto art = point (b, "sprite_size_2x");
    const auto lc = point (b, "label_center");
    auto e = makeObject();
    put (e, "id", str (b, "id"));
    put (e, "kind", str (b, "kind"));
    put (e, "label", str (b, "label"));
    put (e, "sprites", req (b, "sprites"));
    put (e, "sprite_size_2x", pair (art.x, art.y));
    put (e, "draw_tl_2x", spriteCorner (c.x, c.y, art.x, art.y));
    put (e, "center_1x", pair (c.x, c.y));
    put (e, "size_1x", pair (size.x, size.y));
    put (e, "label_center_1x", pair (lc.x, lc.y));
    return e;
}

// Centre of cell i of a selector row: equal slices of the row's width.
juce::Point<double> cellCentre (const juce::var& s, int i)
{
    const auto c = point (s, "center");
    const auto size = point (s, "size");
    const int n = list (s, "labels").size();
    const double cw = size.x / n;
    return { c.x - size.x * 0.5 + cw * (i + 0.5), c.y };
}

juce::var buildSegment (const juce::var& s)
{
    const auto c = point (s, "center");
    const auto size = point (s, "size");
    const auto art = point (s, "sprite_size_2x");
    auto e = makeObject();
    put (e, "id", str (s, "id"));
    put (e, "center_1x", pair (c.x, c.y));
    put (e, "size_1x", pair (size.x, size.y));
    put (e, "labels", req (s, "labels"));
    put (e, "cell_sprites", req (s, "cell_sprites"));
    put (e, "sprite_size_2x", pair (art.x, art.y));
    juce::Array<juce::var> cells;
    auto& labels = list (s, "labels");
    for (int i = 0; i < labels.size(); ++i)
    {
        const auto cc = cellCentre (s, i);
        auto cell = makeObject();
        put (cell, "label", labels[i]);
        put (cell, "center_1x", pair (cc.x, cc.y));
        put (cell, "draw_tl_2x", spriteCorner (cc.x, cc.y, art.x, art.y));
        cells.add (cell);
    }
    put (e, "cells", cells);
    return e;
}

juce::var buildStrip (const juce::var& design, const juce::var& s)
{
    const auto c = point (s, "center");
    const int n = integer (s, "count");
    const double pitch = num (design, "strip_pitch");
    const auto art = point (design, "strip_sprite_2x");
    auto e = makeObject();
    put (e, "id", str (s, "id"));
    put (e, "count", n);
    put (e, "on_sprite", str (design, "strip_sprite"));
    put (e, "sprite_size_2x", pair (art.x, art.y));
    juce::Array<juce::var> leds;
    for (int i = 0; i < n; ++i)
    {
        const double lx = c.x + pitch * (i - (n - 1) * 0.5);
        auto led = makeObject();
        put (led, "i", i);
        put (led, "center_1x", pair (std::round (lx * 1000.0) / 1000.0, c.y));
        put (led, "draw_tl_2x", spriteCorner (lx, c.y, art.x, art.y));
        leds.add (led);
    }
    put (e, "leds", leds);
    return e;
}

juce::var buildMeter (const juce::var& m)
{
    const auto art = point (m, "sprite_size_2x");
    const auto seg = point (m, "segment_size_1x");
    const int n = integer (m, "segments");
    const double bottom = num (m, "bottom_center_y");
    const double pitch = num (m, "pitch");

    auto e = makeObject();
    put (e, "note", "segment 0 is the bottom of each column");
    put (e, "sprite_size_2x", pair (art.x, art.y));
    put (e, "segment_size_1x", pair (seg.x, seg.y));
    auto columns = makeObject();
    for (auto& col : list (m, "columns"))
    {
        const double x = num (col, "x");
        juce::StringArray sprites;
        for (auto& run : *req (col, "colors").getArray())
            for (int i = 0; i < (int) run[0]; ++i)
                sprites.add (run[1].toString());
        if (sprites.size() != n)
            throw DesignError ("meter column colours do not add up to the segment count");

        juce::Array<juce::var> segs;
        for (int i = 0; i < n; ++i)
        {
            const double y = bottom - pitch * i;
            auto s = makeObject();
            put (s, "i", i);
            put (s, "center_1x", pair (x, std::round (y * 1000.0) / 1000.0));
            put (s, "draw_tl_2x", spriteCorner (x, y, art.x, art.y));
            put (s, "on_sprite", sprites[i]);
            segs.add (s);
        }
        auto c = makeObject();
        put (c, "x_1x", x);
        put (c, "segments", segs);
        put (columns, str (col, "key"), c);
    }
    put (e, "columns", columns);
    return e;
}

juce::var buildTicks (const juce::var& design)
{
    const auto& t = req (design, "gr_ticks");
    const auto c = point (knobDesign (design, str (t, "knob")), "center");
    const int n = integer (t, "count");
    const double first = num (t, "first"), last = num (t, "last");
    const auto art = point (t, "sprite_size_2x");
    auto e = makeObject();
    put (e, "howto", "one lit tick per angle, 0 degrees up, positive clockwise, drawn rotated at radius_1x");
    put (e, "center_1x", pair (c.x, c.y));
    put (e, "radius_1x", num (t, "radius"));
    put (e, "count", n);
    put (e, "on_sprite", str (t, "sprite"));
    put (e, "sprite_size_2x", pair (art.x, art.y));
    juce::Array<juce::var> angles;
    for (int i = 0; i < n; ++i)
        angles.add (std::round ((first + (last - first) * i / (n - 1)) * 1000.0) / 1000.0);
    put (e, "angles", angles);
    return e;
}
} // namespace

juce::var buildLayout (const juce::var& design)
{
    auto layout = makeObject();
    const auto canvas = point (design, "canvas");
    put (layout, "canvas_logical", pair (canvas.x, canvas.y));
    put (layout, "assets_scale", num (design, "scale"));
    put (layout, "panel_bg", "panel_bg.png");
    put (layout, "led_color", str (design, "led_color"));
    put (layout, "colors_text", req (design, "colors_text"));

    juce::Array<juce::var> knobs, buttons, segments, strips, displays, texts;
    for (auto& k : list (design, "knobs"))
        knobs.add (buildKnob (design, k));
    for (auto& b : list (design, "buttons"))
        buttons.add (buildButton (b));
    for (auto& s : list (design, "segments"))
        segments.add (buildSegment (s));
    for (auto& s : list (design, "led_strips"))
        strips.add (buildStrip (design, s));

    // Displays: the preset display first (the toolkit takes the first "display" as its glass), then the
    // large knob's readout glass, the meter glass and the value boxes in knob order.
    const auto& disp = req (design, "display");
    displays.add (displayEntry (point (disp, "center"), point (disp, "size"), "display"));
    const auto& hero = req (design, "hero_glass");
    displays.add (displayEntry (point (hero, "center"), point (hero, "size"), "display"));
    const auto& meter = req (design, "meter");
    displays.add (displayEntry (point (meter, "glass_center"), point (meter, "glass_size"), "display"));
    for (auto& k : knobs)
        if (auto vb = k["value_box"]; vb.getDynamicObject() != nullptr)
            displays.add (displayEntry (point (vb, "center_1x"), { num (vb, "w_1x"), num (vb, "h_1x") }, "value_box"));

    // Texts: first every word the faceplate prints, then the styles of the widgets' own texts.
    for (auto& t : list (design, "printed_texts"))
    {
        const auto at = point (t, "at");
        texts.add (textEntry (design, str (t, "text"), str (t, "style"), at.x, at.y));
    }
    const auto dc = point (disp, "center");
    texts.add (textEntry (design, str (disp, "sample"), "display", dc.x, dc.y));
    texts.add (textEntry (design, "<", "arrow", num (disp, "prev_x"), dc.y));
    texts.add (textEntry (design, ">", "arrow", num (disp, "next_x"), dc.y));
    for (auto& b : list (design, "buttons"))
    {
        const auto lc = point (b, "label_center");
        texts.add (textEntry (design, str (b, "label"), str (b, "style"), lc.x, lc.y));
    }
    for (auto& k : list (design, "knobs"))
        if (auto* o = k.getDynamicObject(); o != nullptr && o->hasProperty ("value_w"))
        {
            const auto& style = req (req (design, "knob_styles"), str (k, "style"));
            const auto c = point (k, "center");
            texts.add (textEntry (design, str (k, "sample"), "value", c.x, c.y + num (style, "value_offset")));
        }
    const auto hc = point (hero, "center");
    texts.add (textEntry (design, str (hero, "value_sample"), "hero_value", hc.x, num (hero, "value_y")));
    texts.add (textEntry (design, str (hero, "gr_sample"), "gr_line", hc.x, num (hero, "gr_y")));
    const auto sel = str (req (design, "colors_text"), "e_sel");
    for (auto& s : list (design, "segments"))
    {
        auto& labels = list (s, "labels");
        for (int i = 0; i < labels.size(); ++i)
        {
            const auto cc = cellCentre (s, i);
            texts.add (textEntry (design, labels[i].toString(), str (s, "label_style"), cc.x, cc.y,
                                  i == integer (s, "sample_selected") ? sel : juce::String()));
        }
    }
    for (auto& col : list (meter, "columns"))
        texts.add (textEntry (design, str (col, "label"), "meter_label", num (col, "x"), num (meter, "label_y")));

    put (layout, "knobs", knobs);
    put (layout, "buttons", buttons);
    put (layout, "segments", segments);
    put (layout, "led_strips", strips);
    put (layout, "displays", displays);
    put (layout, "meter", buildMeter (meter));
    put (layout, "gr_ticks", buildTicks (design));
    put (layout, "texts", texts);
    return layout;
}

} // namespace artgen
