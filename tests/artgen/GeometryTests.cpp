// The worked geometry of the bass panel, computed from the layout by the widgets' own rectangle rules.

#include "ArtLayout.h"

#include <gtest/gtest.h>

using namespace arttest;

namespace
{
using RF = juce::Rectangle<float>;
using RI = juce::Rectangle<int>;

void expectRect (RF actual, RF expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f) << what;
}


RI buttonBounds (const juce::var& b)
{
    const auto r = buttonArt (b);
    const int x = (int) std::floor (r.getX()), y = (int) std::floor (r.getY());
    return { x, y, (int) std::ceil (r.getRight()) - x, (int) std::ceil (r.getBottom()) - y };
}

RF rectOf (const juce::var& r) { return { (float) r[0], (float) r[1], (float) r[2], (float) r[3] }; }
} // namespace

TEST (ArtGeometry, SmallKnobK01)
{
    const auto k = item ("knobs", "K01");
    EXPECT_EQ (pt (k["center_1x"]), juce::Point<float> (100, 171));
    EXPECT_EQ ((float) k["led_ring"]["radius_1x"], 38.0f);
    EXPECT_EQ (k["led_ring"]["leds"].size(), 24);
    EXPECT_EQ (pt (k["led_ring"]["sprite_size_2x"]), juce::Point<float> (48, 48));
    EXPECT_EQ (pt (k["value_box"]["center_1x"]), juce::Point<float> (100, 227));
    EXPECT_EQ ((float) k["value_box"]["w_1x"], 46.0f);
    EXPECT_EQ ((float) k["value_box"]["h_1x"], 18.0f);
    expectRect (knobUnion (k), { 50, 121, 100, 117 }, "K01 union");
    EXPECT_EQ (knobBounds (k), RI (49, 120, 102, 119));
    EXPECT_EQ (sliderSquare (k), RI (9, 9, 84, 84));
}

TEST (ArtGeometry, HeroKnobK15)
{
    const auto k = item ("knobs", "K15");
    EXPECT_EQ (pt (k["center_1x"]), juce::Point<float> (650, 318));
    EXPECT_EQ ((float) k["led_ring"]["radius_1x"], 100.0f);
    expectRect (heroGlass (k), { 586, 440, 128, 40 }, "K15 glass");
    EXPECT_EQ (knobBounds (k), RI (535, 203, 230, 282));
    EXPECT_EQ (sliderSquare (k), RI (11, 11, 208, 208));
}

TEST (ArtGeometry, OversamplingSelectorS03)
{
    const auto s = item ("segments", "S03");
    expectRect (centred (s["center_1x"], s["size_1x"]), { 867, 566, 156, 24 }, "S03 row");
    auto* cells = s["cells"].getArray();
    ASSERT_EQ (cells->size(), 4);
    const float cw = 156.0f / 4.0f;
    for (int i = 0; i < 4; ++i)
    {
        const auto& c = (*cells)[i];
        const RF hit ((float) c["center_1x"][0] - cw / 2.0f, (float) c["center_1x"][1] - 12.0f, cw, 24.0f);
        expectRect (hit, { 867.0f + 39.0f * (float) i, 566, 39, 24 }, "S03 cell hit");
        expectRect (sprite (c["draw_tl_2x"], s["sprite_size_2x"]), { 861.5f + 39.0f * (float) i, 560.5f, 50, 35 }, "S03 cell art");
    }
    EXPECT_EQ (boundsOf (segmentUnion (s)), RI (860, 559, 170, 38));
}

TEST (ArtGeometry, LimiterStripL03)
{
    const auto s = item ("led_strips", "L03");
    auto* leds = s["leds"].getArray();
    ASSERT_EQ (leds->size(), 12);
    expectRect (sprite (leds->getFirst()["draw_tl_2x"], s["sprite_size_2x"]), { 948, 514, 16, 16 }, "first LED");
    expectRect (sprite (leds->getLast()["draw_tl_2x"], s["sprite_size_2x"]), { 1005, 514, 16, 16 }, "last LED");
    expectRect (stripUnion (s), { 948, 514, 73, 16 }, "L03 union");
    EXPECT_EQ (boundsOf (stripUnion (s)), RI (947, 513, 75, 18));
}

TEST (ArtGeometry, MetersAndGlasses)
{
    expectRect (meterSegmentsUnion(), { 898, 121.5f, 93, 240.5f }, "meter segments");
    expectRect (meterUnion(), { 898, 121.5f, 93, 254.5f }, "meter with labels");
    EXPECT_EQ (boundsOf (meterUnion()), RI (897, 120, 95, 257));

    // Preset display first, then the large knob's readout, then the meter glass.
    auto& d = section ("displays");
    expectRect (centred (d[0]["center_1x"], d[0]["glass_size_1x"]), { 300, 19, 330, 40 }, "display glass");
    EXPECT_EQ (boundsOf (centred (d[0]["center_1x"], d[0]["glass_size_1x"])), RI (299, 18, 332, 42));
    bool meterGlass = false;
    for (auto& e : d)
        meterGlass = meterGlass || (e["kind"].toString() == "display" && pt (e["center_1x"]) == juce::Point<float> (945, 250)
                                    && pt (e["glass_size_1x"]) == juce::Point<float> (108, 268));
    EXPECT_TRUE (meterGlass);
}

TEST (ArtGeometry, ResetButtonB01)
{
    const auto b = item ("buttons", "B01");
    expectRect (buttonArt (b), { 633, 14, 90, 50 }, "B01 art");
    EXPECT_EQ (buttonBounds (b), RI (633, 14, 90, 50));
    expectRect (centred (b["center_1x"], b["size_1x"]), { 643, 24, 70, 30 }, "B01 hit");
}

// Every value box is also a "value_box" glass of the same place and size, so its text is a live area.
TEST (ArtGeometry, ValueBoxesHaveTheirGlass)
{
    juce::Array<RF> glasses;
    for (auto& d : section ("displays"))
        if (d["kind"].toString() == "value_box")
            glasses.add (centred (d["center_1x"], d["glass_size_1x"]));
    int matched = 0;
    for (auto& k : section ("knobs"))
        if (auto vb = k["value_box"]; vb.getDynamicObject() != nullptr)
        {
            const RF box ((float) vb["center_1x"][0] - (float) vb["w_1x"] / 2.0f, (float) vb["center_1x"][1] - (float) vb["h_1x"] / 2.0f,
                          (float) vb["w_1x"], (float) vb["h_1x"]);
            EXPECT_TRUE (glasses.contains (box)) << k["id"].toString();
            matched += glasses.contains (box) ? 1 : 0;
        }
    EXPECT_EQ (matched, 16);
}


// Art lies well inside its section's frame (or well away from every frame) and keeps clear of other art: a few
// units of plate between them, so no sprite's edge or glow touches a frame line or another control.
TEST (ArtGeometry, ArtKeepsClearOfFramesAndOtherArt)
{
    constexpr float margin = 3.0f;
    const auto design = juce::JSON::parse (juce::File (KELVO_DESIGN).loadFileAsString());
    std::vector<std::pair<juce::String, RF>> frames { { "top bar", rectOf (design["top_bar"]["rect"]) } };
    for (auto& s : *design["sections"].getArray())
        frames.emplace_back (s["title"].toString(), rectOf (s["rect"]));
    ASSERT_EQ (frames.size(), 6u);

    const auto art = artBoxes();
    for (size_t i = 0; i < art.size(); ++i)
        for (const auto& box : art[i].boxes)
        {
            const auto what = art[i].name + " " + box.toString();
            EXPECT_TRUE (RF (0, 0, 1100, 640).reduced (margin).contains (box)) << what;
            for (const auto& [title, frame] : frames)
                EXPECT_TRUE (frame.reduced (margin).contains (box) || ! frame.expanded (margin).intersects (box))
                    << what << " comes within " << margin << " of the frame of " << title;
            for (size_t j = i + 1; j < art.size(); ++j)
                for (const auto& other : art[j].boxes)
                    EXPECT_FALSE (box.expanded (margin).intersects (other))
                        << what << " comes within " << margin << " of " << art[j].name << " " << other.toString();
        }
}

// Widgets that take the mouse must not cover each other, and everything stays on the canvas.
TEST (ArtGeometry, WidgetsDoNotOverlap)
{
    struct Widget { juce::String name; RI bounds; };
    std::vector<Widget> widgets;
    for (auto& k : section ("knobs"))
        widgets.push_back ({ k["id"].toString(), knobBounds (k) });
    for (auto& s : section ("segments"))
        widgets.push_back ({ s["id"].toString(), boundsOf (segmentUnion (s)) });
    for (auto& s : section ("led_strips"))
        widgets.push_back ({ s["id"].toString(), boundsOf (stripUnion (s)) });
    for (auto& b : section ("buttons"))
        widgets.push_back ({ b["id"].toString(), buttonBounds (b) });
    widgets.push_back ({ "meters", boundsOf (meterUnion()) });
    widgets.push_back ({ "display", boundsOf (centred (section ("displays")[0]["center_1x"], section ("displays")[0]["glass_size_1x"])) });

    const RI canvas (0, 0, 1100, 640);
    for (size_t i = 0; i < widgets.size(); ++i)
    {
        EXPECT_TRUE (canvas.contains (widgets[i].bounds)) << widgets[i].name;
        for (size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE (widgets[i].bounds.intersects (widgets[j].bounds)) << widgets[i].name << " overlaps " << widgets[j].name;
    }
}

// Sprite corners are whole 2x pixels, so the art lands on the pixel grid at full size.
TEST (ArtGeometry, SpriteCornersAreWholePixels)
{
    auto whole = [] (const juce::var& tl) { return (double) tl[0] == std::round ((double) tl[0]) && (double) tl[1] == std::round ((double) tl[1]); };
    for (auto& k : section ("knobs"))
    {
        EXPECT_TRUE (whole (k["draw_tl_2x"])) << k["id"].toString();
        for (auto& led : *k["led_ring"]["leds"].getArray())
            EXPECT_TRUE (whole (led["draw_tl_2x"])) << k["id"].toString();
    }
    for (auto& s : section ("segments"))
        for (auto& c : *s["cells"].getArray())
            EXPECT_TRUE (whole (c["draw_tl_2x"])) << s["id"].toString();
    for (auto& b : section ("buttons"))
        EXPECT_TRUE (whole (b["draw_tl_2x"])) << b["id"].toString();
}
