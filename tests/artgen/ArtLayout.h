#pragma once

// Shared by the art tests: the generated layout of the plug-in under test (KELVO_ART_DIR) and the rectangle
// rules the widgets apply to it.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>

namespace arttest
{

inline juce::File artDir() { return juce::File (KELVO_ART_DIR); }

// The layout as written into the build tree.
inline const juce::var& layout()
{
    static const juce::var root = juce::JSON::parse (artDir().getChildFile ("layout.json").loadFileAsString());
    return root;
}

inline juce::Array<juce::var>& section (const char* name)
{
    static juce::Array<juce::var> none;
    auto* a = layout()[name].getArray();
    return a != nullptr ? *a : none;
}

inline juce::var item (const char* name, const juce::String& id)
{
    for (auto& e : section (name))
        if (e["id"].toString() == id)
            return e;
    return {};
}

// The ids of a section's entries, in file order.
inline juce::StringArray idsOf (const char* name)
{
    juce::StringArray ids;
    for (auto& e : section (name))
        ids.add (e["id"].toString());
    return ids;
}

// A selector's cell labels in value order.
inline juce::StringArray labelsOf (const juce::var& segment)
{
    juce::StringArray labels;
    for (auto& c : *segment["cells"].getArray())
        labels.add (c["label"].toString());
    return labels;
}

inline juce::Point<float> pt (const juce::var& v) { return { (float) v[0], (float) v[1] }; }

// (cx - w/2, cy - h/2, w, h) in floats, as the reader computes it.
inline juce::Rectangle<float> centred (const juce::var& centre, const juce::var& size)
{
    const float cx = (float) centre[0], cy = (float) centre[1], w = (float) size[0], h = (float) size[1];
    return { cx - w * 0.5f, cy - h * 0.5f, w, h };
}

inline juce::Rectangle<float> sprite (const juce::var& tl2x, const juce::var& size2x)
{
    return { (float) tl2x[0] / 2.0f, (float) tl2x[1] / 2.0f, (float) size2x[0] / 2.0f, (float) size2x[1] / 2.0f };
}

inline juce::Rectangle<float> unite (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return a.isEmpty() ? b : a.getUnion (b);
}

// Smallest integer container grown by 1 on every side.
inline juce::Rectangle<int> boundsOf (juce::Rectangle<float> r)
{
    const int x = (int) std::floor (r.getX()), y = (int) std::floor (r.getY());
    const int w = (int) std::ceil (r.getRight()) - x, h = (int) std::ceil (r.getBottom()) - y;
    return { x - 1, y - 1, juce::jmax (0, w + 2), juce::jmax (0, h + 2) };
}

// Union of what a knob draws: frame, ring LEDs, and the value box widened for its text.
inline juce::Rectangle<float> knobUnion (const juce::var& k)
{
    auto r = sprite (k["draw_tl_2x"], k["frame_size_2x"]);
    const auto& ring = k["led_ring"];
    for (auto& led : *ring["leds"].getArray())
        r = unite (r, sprite (led["draw_tl_2x"], ring["sprite_size_2x"]));
    const auto& vb = k["value_box"];
    if (vb.getDynamicObject() != nullptr)
    {
        const float w = (float) vb["w_1x"], h = (float) vb["h_1x"];
        const auto box = juce::Rectangle<float> ((float) vb["center_1x"][0] - w * 0.5f, (float) vb["center_1x"][1] - h * 0.5f, w, h);
        r = unite (r, box.expanded (14.0f, 2.0f));
    }
    return r;
}

// The large knob's readout glass: a "display" straight below the knob's centre.
inline juce::Rectangle<float> heroGlass (const juce::var& k)
{
    juce::Rectangle<float> glass;
    for (auto& d : section ("displays"))
        if (d["kind"].toString() == "display" && std::abs ((float) d["center_1x"][0] - (float) k["center_1x"][0]) < 2.0f
            && (float) d["center_1x"][1] > (float) k["center_1x"][1])
            glass = centred (d["center_1x"], d["glass_size_1x"]);
    return glass;
}

inline juce::Rectangle<int> knobBounds (const juce::var& k)
{
    auto r = knobUnion (k);
    if (k["value_box"].getDynamicObject() == nullptr)
        if (auto g = heroGlass (k).expanded (4.0f); ! g.isEmpty())
            r = unite (r, g);
    return boundsOf (r);
}

inline juce::Rectangle<int> sliderSquare (const juce::var& k)
{
    const auto b = knobBounds (k);
    const float s = ((float) k["led_ring"]["radius_1x"] + 4.0f) * 2.0f;
    const float cx = (float) k["center_1x"][0], cy = (float) k["center_1x"][1];
    return { juce::roundToInt (cx - (float) b.getX() - s / 2.0f), juce::roundToInt (cy - (float) b.getY() - s / 2.0f),
             juce::roundToInt (s), juce::roundToInt (s) };
}

inline juce::Rectangle<float> segmentUnion (const juce::var& s)
{
    auto r = centred (s["center_1x"], s["size_1x"]);
    for (auto& c : *s["cells"].getArray())
        r = unite (r, sprite (c["draw_tl_2x"], s["sprite_size_2x"]));
    return r;
}

inline juce::Rectangle<float> stripUnion (const juce::var& s)
{
    juce::Rectangle<float> r;
    for (auto& led : *s["leds"].getArray())
        r = unite (r, sprite (led["draw_tl_2x"], s["sprite_size_2x"]));
    return r;
}

inline juce::Rectangle<float> meterSegmentsUnion()
{
    juce::Rectangle<float> r;
    const auto& m = layout()["meter"];
    for (auto* key : { "in", "gr", "out" })
        for (auto& s : *m["columns"][key]["segments"].getArray())
            r = unite (r, sprite (s["draw_tl_2x"], m["sprite_size_2x"]));
    return r;
}

// Segments plus the IN / GR / OUT labels found under them.
inline juce::Rectangle<float> meterUnion()
{
    auto r = meterSegmentsUnion();
    const float bottom = r.getBottom();
    for (auto& t : section ("texts"))
    {
        const auto s = t["text"].toString();
        const float y = (float) t["y"];
        if ((s == "IN" || s == "GR" || s == "OUT") && y > bottom - 2.0f && y < bottom + 30.0f)
            r = r.getUnion ({ (float) t["x"] - 15.0f, y - 7.0f, 30.0f, 14.0f });
    }
    return r;
}

// A button's sprite rectangle.
inline juce::Rectangle<float> buttonArt (const juce::var& b) { return sprite (b["draw_tl_2x"], b["sprite_size_2x"]); }
// What each widget draws, in canvas units, as a few boxes: its sprites (a knob's frame with its ring LEDs, cells,
// strip LEDs, button art, meter segments) and the glass areas it prints into (value boxes, the large knob's
// readout, the meter labels).
struct Art
{
    juce::String name;
    std::vector<juce::Rectangle<float>> boxes;
};

inline std::vector<Art> artBoxes()
{
    std::vector<Art> art;
    for (auto& k : section ("knobs"))
    {
        auto r = sprite (k["draw_tl_2x"], k["frame_size_2x"]);
        const auto& ring = k["led_ring"];
        for (auto& led : *ring["leds"].getArray())
            r = unite (r, sprite (led["draw_tl_2x"], ring["sprite_size_2x"]));
        const auto& vb = k["value_box"];
        const auto print = vb.getDynamicObject() != nullptr
                               ? centred (vb["center_1x"], juce::Array<juce::var> { vb["w_1x"], vb["h_1x"] })
                               : heroGlass (k);
        art.push_back ({ k["id"].toString(), { r, print } });
    }
    for (auto& s : section ("segments"))
    {
        juce::Rectangle<float> r;
        for (auto& c : *s["cells"].getArray())
            r = unite (r, sprite (c["draw_tl_2x"], s["sprite_size_2x"]));
        art.push_back ({ s["id"].toString(), { r } });
    }
    for (auto& s : section ("led_strips"))
        art.push_back ({ s["id"].toString(), { stripUnion (s) } });
    for (auto& b : section ("buttons"))
        art.push_back ({ b["id"].toString(), { buttonArt (b) } });

    const auto segments = meterSegmentsUnion();
    Art meters { "meters", { segments } };
    for (auto& t : section ("texts"))
        if (const auto text = t["text"].toString(); (text == "IN" || text == "GR" || text == "OUT")
                                                    && (float) t["y"] > segments.getBottom() - 2.0f && (float) t["y"] < segments.getBottom() + 30.0f)
            meters.boxes.push_back ({ (float) t["x"] - 10.0f, (float) t["y"] - 5.0f, 20.0f, 10.0f });
    art.push_back (meters);
    art.push_back ({ "display", { centred (section ("displays")[0]["center_1x"], section ("displays")[0]["glass_size_1x"]) } });
    return art;
}

// Displays, then buttons, then selectors, as the reader lists its live areas.
inline juce::Array<juce::Rectangle<float>> liveAreas()
{
    juce::Array<juce::Rectangle<float>> areas;
    for (auto& d : section ("displays"))
        areas.add (centred (d["center_1x"], d["glass_size_1x"]));
    for (auto* name : { "buttons", "segments" })
        for (auto& e : section (name))
            areas.add (centred (e["center_1x"], e["size_1x"]));
    return areas;
}

inline bool inLiveArea (float x, float y)
{
    for (auto& r : liveAreas())
        if (x >= r.getX() && y >= r.getY() && x < r.getRight() && y < r.getBottom())
            return true;
    return false;
}

// Path -> (w, h) in 2x pixels, for every sprite the layout names.
inline std::map<juce::String, juce::Point<int>> namedSprites()
{
    std::map<juce::String, juce::Point<int>> files;
    auto add = [&] (const juce::var& path, const juce::var& size) { files[path.toString()] = { (int) size[0], (int) size[1] }; };
    for (auto& k : section ("knobs"))
    {
        const int fw = (int) k["frame_size_2x"][0], fh = (int) k["frame_size_2x"][1];
        files[k["filmstrip"].toString().replace (".png", "_grid16x8.png")] = { fw * 16, fh * 8 };
        add (k["led_ring"]["on_sprite"], k["led_ring"]["sprite_size_2x"]);
    }
    for (auto& b : section ("buttons"))
        for (auto& p : *b["sprites"].getArray())
            add (p, b["sprite_size_2x"]);
    for (auto& s : section ("segments"))
        for (auto& p : *s["cell_sprites"].getArray())
            add (p, s["sprite_size_2x"]);
    for (auto& s : section ("led_strips"))
        add (s["on_sprite"], s["sprite_size_2x"]);
    const auto& m = layout()["meter"];
    for (auto* key : { "in", "gr", "out" })
        for (auto& s : *m["columns"][key]["segments"].getArray())
            add (s["on_sprite"], m["sprite_size_2x"]);
    add (layout()["gr_ticks"]["on_sprite"], layout()["gr_ticks"]["sprite_size_2x"]);
    return files;
}

} // namespace arttest
