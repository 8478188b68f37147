// What the generated KELVO GUITAR layout must carry: its ids, kinds, counts, texts and colours, the geometry
// all four panels share, and art that keeps clear of the section frames and of the other widgets' art.

#include "ArtLayout.h"

#include <gtest/gtest.h>

using namespace arttest;

namespace
{
using RF = juce::Rectangle<float>;


juce::var textNamed (const juce::String& text)
{
    for (auto& t : section ("texts"))
        if (t["text"].toString() == text)
            return t;
    return {};
}

void expectRect (RF actual, RF expected, const juce::String& what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f) << what;
}
} // namespace

TEST (GuitarLayout, IdsKindsAndCounts)
{
    ASSERT_NE (layout().getDynamicObject(), nullptr) << artDir().getChildFile ("layout.json").getFullPathName();

    juce::StringArray knobIds;
    for (int i = 1; i <= 14; ++i)
        knobIds.add ("K" + juce::String (i).paddedLeft ('0', 2));
    EXPECT_EQ (idsOf ("knobs"), knobIds);
    for (auto& k : section ("knobs"))
    {
        const bool hero = k["id"].toString() == "K11";
        EXPECT_EQ (k["value_box"].getDynamicObject() == nullptr, hero) << k["id"].toString();
        const int leds = k["led_ring"]["leds"].size();
        EXPECT_TRUE (hero ? leds == 40 : (leds == 22 || leds == 24)) << k["id"].toString() << " has " << leds;
    }

    EXPECT_EQ (idsOf ("buttons"), juce::StringArray ({ "B01" }));
    EXPECT_EQ (item ("buttons", "B01")["kind"].toString(), "reset");
    EXPECT_EQ (item ("buttons", "B01")["label"].toString(), "RESET");

    EXPECT_EQ (idsOf ("segments"), juce::StringArray ({ "S01", "S02", "S03", "S04" }));
    EXPECT_EQ (labelsOf (item ("segments", "S01")), juce::StringArray ({ "TOP", "PRES" }));
    EXPECT_EQ (labelsOf (item ("segments", "S02")), juce::StringArray ({ "PEAK", "SHELF" }));
    EXPECT_EQ (labelsOf (item ("segments", "S03")), juce::StringArray ({ "TAPE", "TUBE", "INFLATE" }));
    EXPECT_EQ (labelsOf (item ("segments", "S04")), juce::StringArray ({ "1X", "2X", "4X", "8X" }));

    EXPECT_EQ (idsOf ("led_strips"), juce::StringArray ({ "L01", "L02", "L03" }));
    for (auto& s : section ("led_strips"))
    {
        EXPECT_EQ (s["leds"].size(), 12) << s["id"].toString();
        EXPECT_EQ (s["on_sprite"].toString(), "sprites/strip_on_yellow.png");
    }

    int valueBoxes = 0;
    for (auto& d : section ("displays"))
        valueBoxes += d["kind"].toString() == "value_box" ? 1 : 0;
    EXPECT_EQ (section ("displays").size(), 16);
    EXPECT_EQ (valueBoxes, 13);
    EXPECT_EQ (section ("texts").size(), 58);
    EXPECT_EQ (liveAreas().size(), 16 + 1 + 4);
}

// The faceplate prints exactly the texts outside every live area, in file order.
TEST (GuitarLayout, FaceplatePrintsTheTwentyFiveTexts)
{
    juce::StringArray printed;
    for (auto& t : section ("texts"))
        if (! inLiveArea ((float) t["x"], (float) t["y"]))
            printed.add (t["text"].toString());
    const juce::StringArray expected { ">>", "Dravik", "GUITAR", "KELVO", "INPUT", "EQ", "CONTROL", "DYNAMICS  /  COLOR",
                                       "OUTPUT", "INPUT", "HI CUT", "LO CUT", "LOW", "MID", "HIGH", "FREQ", "TONE",
                                       "DE-HARSH", "CHUG CONTROL", "COMPRESS", "SATURATE", "SATURATE MODE", "OUTPUT",
                                       "LIMIT", "OVERSAMPLING" };
    EXPECT_EQ (printed, expected) << printed.joinIntoString (" | ");
}

TEST (GuitarLayout, GuitarColoursAndStyles)
{
    struct Key { const char* key; const char* value; };
    for (auto k : { Key { "ink", "#F5EFE4" }, Key { "tab", "#050505" }, Key { "e_white", "#F4F1EA" },
                    Key { "e_amber", "#FFA21E" }, Key { "e_sel", "#FF8CC0" }, Key { "dimtxt", "#8C8A86" } })
        EXPECT_EQ (layout()["colors_text"][k.key].toString(), k.value) << k.key;

    struct Style { const char* text; const char* font; float size, tracking; const char* colour; const char* align; };
    const Style styles[] = {
        { "GUITAR", "BarlowCondensed-ExtraBold.ttf", 36, 1.08f, "#EFB6D0", "RIGHT" },
        { "KELVO", "BarlowCondensed-ExtraBold.ttf", 36, 1.08f, "#F5EFE4", "RIGHT" },
        { "COMPRESS", "BarlowCondensed-ExtraBold.ttf", 26, 1.25f, "#F5EFE4", "CENTER" },
        { "RESET", "BarlowCondensed-ExtraBold.ttf", 13.5f, 1.2f, "#F5EFE4", "CENTER" },
        { "CONTROL", "RobotoCondensed-Bold.ttf", 15, 1.18f, "#F5EFE4", "CENTER" },
        { "DE-HARSH", "RobotoCondensed-Bold.ttf", 17, 1.06f, "#F5EFE4", "CENTER" },
        { "CHUG CONTROL", "RobotoCondensed-Bold.ttf", 17, 1.06f, "#F5EFE4", "CENTER" },
        { "INFLATE", "ChakraPetch-SemiBold.ttf", 14, 1.05f, "#8C8A86", "CENTER" },
        { "GR  -4.5 dB", "ChakraPetch-SemiBold.ttf", 11.5f, 1.08f, "#FFA21E", "CENTER" },
    };
    for (auto& s : styles)
    {
        const auto t = textNamed (s.text);
        ASSERT_TRUE (t.getDynamicObject() != nullptr) << s.text;
        EXPECT_EQ (t["font"].toString(), s.font) << s.text;
        EXPECT_FLOAT_EQ ((float) t["size_px_1x"], s.size) << s.text;
        EXPECT_FLOAT_EQ ((float) t["tracking"], s.tracking) << s.text;
        EXPECT_EQ (t["color"].toString(), s.colour) << s.text;
        EXPECT_EQ (t["align"].toString(), s.align) << s.text;
    }
    // One sample cell per selector in the selection colour.
    for (auto& s : section ("segments"))
    {
        int selected = 0;
        for (auto& c : *s["cells"].getArray())
            for (auto& t : section ("texts"))
                if (t["text"] == c["label"] && std::hypot ((float) t["x"] - (float) c["center_1x"][0], (float) t["y"] - (float) c["center_1x"][1]) < 1.0f)
                    selected += t["color"].toString() == "#FF8CC0" ? 1 : 0;
        EXPECT_EQ (selected, 1) << s["id"].toString();
    }
}

// The geometry every panel of the family shares, and the guitar's large knob.
TEST (GuitarLayout, SharedGeometry)
{
    auto& d = section ("displays");
    EXPECT_EQ (d[0]["kind"].toString(), "display");
    expectRect (centred (d[0]["center_1x"], d[0]["glass_size_1x"]), { 300, 19, 330, 40 }, "display glass");

    const auto b = item ("buttons", "B01");
    expectRect (centred (b["center_1x"], b["size_1x"]), { 643, 24, 70, 30 }, "B01 hit");
    expectRect (sprite (b["draw_tl_2x"], b["sprite_size_2x"]), { 633, 14, 90, 50 }, "B01 art");

    expectRect (meterSegmentsUnion(), { 898, 121.5f, 93, 240.5f }, "meter segments");
    bool meterGlass = false;
    for (auto& e : d)
        meterGlass = meterGlass || (e["kind"].toString() == "display" && pt (e["center_1x"]) == juce::Point<float> (945, 250)
                                    && pt (e["glass_size_1x"]) == juce::Point<float> (108, 268));
    EXPECT_TRUE (meterGlass);

    const auto hero = item ("knobs", "K11");
    EXPECT_EQ (pt (hero["center_1x"]), juce::Point<float> (650, 290));
    EXPECT_EQ ((float) hero["led_ring"]["radius_1x"], 100.0f);
    expectRect (heroGlass (hero), { 586, 411, 128, 40 }, "K11 glass");
    const auto& t = layout()["gr_ticks"];
    EXPECT_EQ (pt (t["center_1x"]), juce::Point<float> (650, 290));
    EXPECT_EQ ((float) t["radius_1x"], 84.0f);
    ASSERT_EQ (t["angles"].size(), 30);
    EXPECT_FLOAT_EQ ((float) t["angles"][0], -135.0f);
    EXPECT_FLOAT_EQ ((float) t["angles"][29], 135.0f);

    const auto os = item ("segments", "S04");
    expectRect (centred (os["center_1x"], os["size_1x"]), { 867, 566, 156, 24 }, "S04 row");
    const auto l03 = item ("led_strips", "L03");
    expectRect (stripUnion (l03), { 948, 514, 73, 16 }, "L03");
}

// The art boxes (every sprite's draw rectangle, every glass a widget prints into) stay inside the top bar or one
// section below its title band, a few units clear of the frame lines, and as far from every other widget's art.
TEST (GuitarLayout, ArtKeepsClearOfFramesAndOtherArt)
{
    constexpr float margin = 3.0f;
    // The guitar's top bar and sections as its faceplate draws them; each section has a 22-unit title band.
    const RF topBar { 0, 0, 1100, 76 };
    const RF sections[] = { { 14, 84, 112, 544 }, { 134, 84, 262, 544 }, { 404, 84, 116, 544 }, { 528, 84, 322, 544 },
                            { 858, 84, 174, 544 } };

    const auto art = artBoxes();
    EXPECT_EQ (art.size(), 14u + 4u + 3u + 1u + 2u) << "knobs, selectors, strips, B01, meters and display";
    for (size_t i = 0; i < art.size(); ++i)
        for (const auto& box : art[i].boxes)
        {
            const auto what = art[i].name + " " + box.toString();
            bool placed = topBar.reduced (margin).contains (box);
            for (auto& s : sections)
                placed = placed || s.withTrimmedTop (22.0f).reduced (margin).contains (box);
            EXPECT_TRUE (placed) << what << " crowds a frame or a title band, or lies in no section";
            for (size_t j = i + 1; j < art.size(); ++j)
                for (const auto& other : art[j].boxes)
                    EXPECT_FALSE (box.expanded (margin).intersects (other))
                        << what << " comes within " << margin << " of " << art[j].name << " " << other.toString();
        }
}
