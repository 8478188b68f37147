// The generated KELVO VOCALS art: every sprite the layout names at its size, and no widget's art crowding
// another's or a section frame.

#include "ArtLayout.h"

#include <gtest/gtest.h>

#include <map>

using namespace arttest;

namespace
{
using RF = juce::Rectangle<float>;

// What one widget draws: its sprites (and glasses) in canvas units.
struct Art
{
    juce::String name;
    std::vector<RF> boxes;

    RF bounds() const
    {
        RF r;
        for (auto& b : boxes)
            r = unite (r, b);
        return r;
    }
};

std::vector<Art> widgetArt()
{
    std::vector<Art> art;
    for (auto& k : section ("knobs"))
    {
        Art a { k["id"].toString(), { sprite (k["draw_tl_2x"], k["frame_size_2x"]) } };
        for (auto& led : *k["led_ring"]["leds"].getArray())
            a.boxes.push_back (sprite (led["draw_tl_2x"], k["led_ring"]["sprite_size_2x"]));
        if (auto vb = k["value_box"]; vb.getDynamicObject() != nullptr)
            a.boxes.push_back (RF ((float) vb["w_1x"], (float) vb["h_1x"]).withCentre (pt (vb["center_1x"])));
        else
            a.boxes.push_back (heroGlass (k));
        art.push_back (a);
    }
    for (auto& s : section ("segments"))
    {
        Art a { s["id"].toString(), {} };
        for (auto& c : *s["cells"].getArray())
            a.boxes.push_back (sprite (c["draw_tl_2x"], s["sprite_size_2x"]));
        art.push_back (a);
    }
    for (auto& s : section ("led_strips"))
    {
        Art a { s["id"].toString(), {} };
        for (auto& led : *s["leds"].getArray())
            a.boxes.push_back (sprite (led["draw_tl_2x"], s["sprite_size_2x"]));
        art.push_back (a);
    }
    for (auto& b : section ("buttons"))
        art.push_back ({ b["id"].toString(), { sprite (b["draw_tl_2x"], b["sprite_size_2x"]) } });
    auto& displays = section ("displays");
    art.push_back ({ "display", { centred (displays[0]["center_1x"], displays[0]["glass_size_1x"]) } });
    Art meter { "meter", { meterSegmentsUnion() } };
    for (auto& d : displays)
        if (pt (d["center_1x"]) == juce::Point<float> (945, 250))
            meter.boxes.push_back (centred (d["center_1x"], d["glass_size_1x"]));
    art.push_back (meter);
    return art;
}

// Distance between two rectangles (0 when they touch or overlap).
float gap (RF a, RF b)
{
    const float dx = juce::jmax (0.0f, juce::jmax (a.getX() - b.getRight(), b.getX() - a.getRight()));
    const float dy = juce::jmax (0.0f, juce::jmax (a.getY() - b.getBottom(), b.getY() - a.getBottom()));
    return std::hypot (dx, dy);
}
} // namespace

TEST (VocalsArt, LayoutIsTheVocalsOne)
{
    ASSERT_NE (layout().getDynamicObject(), nullptr) << artDir().getFullPathName();
    EXPECT_EQ (section ("knobs").size(), 14);
    EXPECT_EQ (section ("texts").size(), 63);
    EXPECT_EQ (layout()["colors_text"]["e_sel"].toString(), "#FF8A7A");
    EXPECT_EQ (pt (layout()["gr_ticks"]["center_1x"]), juce::Point<float> (650, 273));
}

// The art of two widgets keeps at least 3 units apart, and each widget's art lies in the body of one
// section frame (under its title band), 3 units clear of the frame, or in the top bar.
TEST (VocalsArt, NoArtCrowdsAnotherWidgetOrASectionFrame)
{
    const RF topBar (0, 0, 1100, 76);
    const RF sections[] = { { 14, 84, 262, 306 }, { 284, 84, 236, 544 }, { 14, 398, 262, 230 }, { 528, 84, 322, 544 }, { 858, 84, 174, 544 } };
    constexpr float titleBand = 22.0f, clearance = 3.0f;

    const auto art = widgetArt();
    EXPECT_EQ (art.size(), 14u + 5u + 3u + 1u + 2u);
    for (size_t i = 0; i < art.size(); ++i)
    {
        const auto r = art[i].bounds();
        bool placed = topBar.reduced (clearance).contains (r);
        for (auto s : sections)
            placed = placed || s.withTrimmedTop (titleBand).reduced (clearance).contains (r);
        EXPECT_TRUE (placed) << art[i].name << " at " << r.toString();

        for (size_t j = i + 1; j < art.size(); ++j)
        {
            float nearest = 1e9f;
            for (auto& a : art[i].boxes)
                for (auto& b : art[j].boxes)
                    nearest = juce::jmin (nearest, gap (a, b));
            EXPECT_GE (nearest, clearance) << art[i].name << " and " << art[j].name;
        }
    }
}

TEST (VocalsArt, EverySpriteExistsAtItsLayoutSize)
{
    const auto files = namedSprites();
    EXPECT_EQ (files.size(), 22u);
    for (auto& [path, size] : files)
    {
        const auto img = juce::ImageFileFormat::loadFrom (artDir().getChildFile (path));
        ASSERT_TRUE (img.isValid()) << path;
        EXPECT_EQ (img.getWidth(), size.x) << path;
        EXPECT_EQ (img.getHeight(), size.y) << path;
    }
    const auto bg = juce::ImageFileFormat::loadFrom (artDir().getChildFile ("panel_bg.png"));
    EXPECT_EQ (bg.getWidth(), 2200);
    EXPECT_EQ (bg.getHeight(), 1280);
}

// The vocals strips' and selectors' lit sprites carry the vocals coral, not the bass violet.
TEST (VocalsArt, LitSpritesAreInTheVocalsAccent)
{
    const auto ring = juce::ImageFileFormat::loadFrom (artDir().getChildFile ("sprites/led_ring_on_48.png"));
    ASSERT_TRUE (ring.isValid());
    const auto c = ring.getPixelAt (ring.getWidth() / 2, ring.getHeight() / 2);
    EXPECT_GT (c.getRed(), c.getBlue() + 40) << c.toDisplayString (true);
    EXPECT_GT (c.getRed(), c.getGreen()) << c.toDisplayString (true);
}
