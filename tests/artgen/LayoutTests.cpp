// What the generated KELVO BASS layout must carry: ids, kinds, counts, texts and their styles, colours.

#include "ArtLayout.h"

#include <gtest/gtest.h>

using namespace arttest;

TEST (ArtLayout, ParsesAsAnObject)
{
    ASSERT_NE (layout().getDynamicObject(), nullptr) << artDir().getChildFile ("layout.json").getFullPathName();
    EXPECT_EQ ((int) layout()["canvas_logical"][0], 1100);
    EXPECT_EQ ((int) layout()["canvas_logical"][1], 640);
    EXPECT_EQ ((int) layout()["assets_scale"], 2);
}

TEST (ArtLayout, IdsKindsAndCounts)
{
    juce::StringArray knobIds;
    for (int i = 1; i <= 17; ++i)
        knobIds.add ("K" + juce::String (i).paddedLeft ('0', 2));
    EXPECT_EQ (idsOf ("knobs"), knobIds);
    for (auto& k : section ("knobs"))
    {
        const bool hero = k["id"].toString() == "K15";
        EXPECT_EQ (k["value_box"].getDynamicObject() == nullptr, hero) << k["id"].toString();
        EXPECT_TRUE (k["value_box"].isVoid() || k["value_box"].getDynamicObject() != nullptr) << "value_box must be an object or null";
        const int leds = k["led_ring"]["leds"].size();
        EXPECT_TRUE (leds == 22 || leds == 24 || leds == 40) << k["id"].toString() << " has " << leds;
        EXPECT_TRUE (k["filmstrip"].toString().endsWith (".png"));
    }
    EXPECT_EQ (item ("knobs", "K15")["led_ring"]["leds"].size(), 40);

    EXPECT_EQ (idsOf ("buttons"), juce::StringArray ({ "B01", "B02" }));
    EXPECT_EQ (item ("buttons", "B01")["kind"].toString(), "reset");
    EXPECT_EQ (item ("buttons", "B01")["label"].toString(), "RESET");
    EXPECT_EQ (item ("buttons", "B01")["sprites"].size(), 1);
    EXPECT_EQ (item ("buttons", "B01")["sprites"][0].toString(), "sprites/reset.png");
    const auto b02 = item ("buttons", "B02");
    EXPECT_EQ (b02["kind"].toString(), "led");
    EXPECT_EQ (b02["label"].toString(), "BRIGHT");
    ASSERT_EQ (b02["sprites"].size(), 2);
    EXPECT_EQ (b02["sprites"][0].toString(), "sprites/btn_led_75x28_off.png");
    EXPECT_EQ (b02["sprites"][1].toString(), "sprites/btn_led_75x28_on.png");
    EXPECT_EQ (pt (b02["size_1x"]), juce::Point<float> (75, 28));
    EXPECT_EQ (pt (b02["sprite_size_2x"]), juce::Point<float> (190, 96));

    EXPECT_EQ (idsOf ("segments"), juce::StringArray ({ "S01", "S02", "S03" }));
    EXPECT_EQ (labelsOf (item ("segments", "S01")), juce::StringArray ({ "CLEAN", "WARM", "CRUNCH", "DIST", "FUZZ" }));
    EXPECT_EQ (labelsOf (item ("segments", "S02")), juce::StringArray ({ "SMOOTH", "WARM", "HARD" }));
    EXPECT_EQ (labelsOf (item ("segments", "S03")), juce::StringArray ({ "1X", "2X", "4X", "8X" }));

    EXPECT_EQ (idsOf ("led_strips"), juce::StringArray ({ "L01", "L02", "L03" }));
    EXPECT_EQ (item ("led_strips", "L01")["leds"].size(), 6);
    EXPECT_EQ (item ("led_strips", "L02")["leds"].size(), 6);
    EXPECT_EQ (item ("led_strips", "L03")["leds"].size(), 12);
    for (auto& s : section ("led_strips"))
    {
        EXPECT_EQ (s["on_sprite"].toString(), "sprites/strip_on_yellow.png");
        EXPECT_EQ (pt (s["sprite_size_2x"]), juce::Point<float> (32, 32));
    }

    int valueBoxes = 0;
    for (auto& d : section ("displays"))
        valueBoxes += d["kind"].toString() == "value_box" ? 1 : 0;
    EXPECT_EQ (section ("displays").size(), 19);
    EXPECT_EQ (valueBoxes, 16);
    EXPECT_EQ (section ("texts").size(), 67);
    EXPECT_EQ (liveAreas().size(), 19 + 2 + 3);
}

TEST (ArtLayout, MeterColumnsAndTickArc)
{
    const auto& m = layout()["meter"];
    EXPECT_EQ (pt (m["sprite_size_2x"]), juce::Point<float> (64, 40));
    struct Run { int count; const char* sprite; };
    const std::map<juce::String, std::vector<Run>> art {
        { "in",  { { 21, "sprites/meter_on_green.png" }, { 9, "sprites/meter_on_yellow.png" } } },
        { "gr",  { { 30, "sprites/meter_on_yellow.png" } } },
        { "out", { { 21, "sprites/meter_on_green.png" }, { 8, "sprites/meter_on_yellow.png" }, { 1, "sprites/meter_on_red.png" } } } };
    for (auto& [key, runs] : art)
    {
        auto* segs = m["columns"][juce::Identifier (key)]["segments"].getArray();
        ASSERT_NE (segs, nullptr) << key;
        ASSERT_EQ (segs->size(), 30) << key;
        int i = 0;
        for (auto& run : runs)
            for (int n = 0; n < run.count; ++n, ++i)
                EXPECT_EQ ((*segs)[i]["on_sprite"].toString(), run.sprite) << key << " segment " << i;
        for (int s = 1; s < 30; ++s)
            EXPECT_LT ((float) (*segs)[s]["draw_tl_2x"][1], (float) (*segs)[s - 1]["draw_tl_2x"][1]) << key << ": index 0 is the bottom";
    }

    const auto& t = layout()["gr_ticks"];
    EXPECT_EQ (pt (t["center_1x"]), juce::Point<float> (650, 318));
    EXPECT_EQ ((float) t["radius_1x"], 84.0f);
    EXPECT_EQ (t["on_sprite"].toString(), "sprites/gr_tick_on.png");
    auto* angles = t["angles"].getArray();
    ASSERT_EQ (angles->size(), 30);
    EXPECT_FLOAT_EQ ((float) angles->getFirst(), -135.0f);
    EXPECT_FLOAT_EQ ((float) angles->getLast(), 135.0f);
    // The ticks nearest 12 o'clock, so the first one lights at about 0.69 dB of reduction.
    EXPECT_NEAR ((float) (*angles)[14], -4.655f, 0.001f);
    EXPECT_NEAR ((float) (*angles)[15], 4.655f, 0.001f);
}

TEST (ArtLayout, TextColours)
{
    struct Key { const char* key; const char* value; };
    for (auto k : { Key { "ink", "#F5EFE4" }, Key { "tab", "#050505" }, Key { "e_white", "#F4F1EA" },
                    Key { "e_amber", "#FFA21E" }, Key { "e_sel", "#C4A6FF" }, Key { "dimtxt", "#8C8A86" } })
        EXPECT_EQ (layout()["colors_text"][k.key].toString(), k.value) << k.key;
}

// The faceplate prints exactly the texts outside every live area, in file order.
TEST (ArtLayout, FaceplatePrintsTheTwentyNineTexts)
{
    juce::StringArray printed;
    for (auto& t : section ("texts"))
        if (! inLiveArea ((float) t["x"], (float) t["y"]))
            printed.add (t["text"].toString());
    const juce::StringArray expected { ">>", "Dravik", "BASS", "KELVO", "AMP", "FILTER", "EQ  /  BAND COMP", "DYNAMICS  /  COLOR",
                                       "OUTPUT", "GAIN", "TYPE", "AMP MIX", "HI CUT", "LO CUT", "LOW", "LOW MID", "MID", "FREQ",
                                       "FREQ", "TONE", "COMP", "COMP", "ENHANCE", "SATURATE", "COMPRESS", "SATURATE MODE",
                                       "OUTPUT", "LIMIT", "OVERSAMPLING" };
    EXPECT_EQ (printed, expected);
}

TEST (ArtLayout, TextStylesByFamily)
{
    struct Style { const char* text; const char* font; float size; float tracking; const char* colour; const char* align; };
    const char* barlow = "BarlowCondensed-ExtraBold.ttf";
    const char* chakra = "ChakraPetch-SemiBold.ttf";
    const char* roboto = "RobotoCondensed-Bold.ttf";
    const Style table[] = {
        { ">>", barlow, 42, 0.8f, "#F5EFE4", "CENTER" },
        { "Dravik", barlow, 36, 1.02f, "#F5EFE4", "LEFT" },
        { "KELVO", barlow, 36, 1.08f, "#F5EFE4", "RIGHT" },
        { "BASS", barlow, 36, 1.08f, "#C9B3EF", "RIGHT" },
        { "COMPRESS", barlow, 26, 1.25f, "#F5EFE4", "CENTER" },
        { "RESET", barlow, 13.5f, 1.2f, "#F5EFE4", "CENTER" },
        { "BRIGHT", barlow, 13, 1.2f, "#F5EFE4", "CENTER" },
        { "<", chakra, 15, 1.0f, "#8C8A86", "CENTER" },
        { ">", chakra, 15, 1.0f, "#8C8A86", "CENTER" },
        { "GR  -6.0 dB", chakra, 11.5f, 1.08f, "#FFA21E", "CENTER" },
        { "AMP", roboto, 15, 1.18f, "#F5EFE4", "CENTER" },
        { "FILTER", roboto, 15, 1.18f, "#F5EFE4", "CENTER" },
        { "EQ  /  BAND COMP", roboto, 15, 1.18f, "#F5EFE4", "CENTER" },
        { "DYNAMICS  /  COLOR", roboto, 15, 1.18f, "#F5EFE4", "CENTER" },
        { "IN", roboto, 8.5f, 1.0f, "#8C8A86", "CENTER" },
        { "GR", roboto, 8.5f, 1.0f, "#8C8A86", "CENTER" },
        { "OUT", roboto, 8.5f, 1.0f, "#8C8A86", "CENTER" },
    };
    for (auto& s : table)
    {
        int found = 0;
        for (auto& t : section ("texts"))
            if (t["text"].toString() == s.text)
            {
                ++found;
                EXPECT_EQ (t["font"].toString(), s.font) << s.text;
                EXPECT_FLOAT_EQ ((float) t["size_px_1x"], s.size) << s.text;
                EXPECT_FLOAT_EQ ((float) t["tracking"], s.tracking) << s.text;
                EXPECT_EQ (t["color"].toString(), s.colour) << s.text;
                EXPECT_EQ (t["align"].toString(), s.align) << s.text;
            }
        EXPECT_EQ (found, 1) << s.text;
    }

    // Knob and selector titles: Roboto 16 to 21 at tracking 1.06.
    for (auto* title : { "GAIN", "TYPE", "AMP MIX", "HI CUT", "LO CUT", "LOW", "LOW MID", "MID", "FREQ", "TONE", "COMP",
                         "ENHANCE", "SATURATE", "SATURATE MODE", "LIMIT", "OVERSAMPLING" })
        for (auto& t : section ("texts"))
            if (t["text"].toString() == title)
            {
                EXPECT_EQ (t["font"].toString(), roboto) << title;
                EXPECT_GE ((float) t["size_px_1x"], 16.0f) << title;
                EXPECT_LE ((float) t["size_px_1x"], 21.0f) << title;
                EXPECT_FLOAT_EQ ((float) t["tracking"], 1.06f) << title;
            }
}

// Each widget finds its own text style where it looks for it.
TEST (ArtLayout, WidgetTextsSitWhereTheWidgetsLook)
{
    auto nearestWithin12 = [] (juce::Point<float> p) -> juce::var {
        float best = 1e9f;
        juce::var chosen;
        for (auto& t : section ("texts"))
        {
            const float d = std::hypot ((float) t["x"] - p.x, (float) t["y"] - p.y);
            if (d < best)
            {
                best = d;
                chosen = t;
            }
        }
        return best < 12.0f ? chosen : juce::var();
    };

    // Value boxes: the sample value in ChakraPetch 16.5.
    for (auto& k : section ("knobs"))
        if (auto vb = k["value_box"]; vb.getDynamicObject() != nullptr)
        {
            const auto t = nearestWithin12 (pt (vb["center_1x"]));
            ASSERT_TRUE (t.getDynamicObject() != nullptr) << k["id"].toString();
            EXPECT_EQ (t["font"].toString(), "ChakraPetch-SemiBold.ttf") << k["id"].toString();
            EXPECT_FLOAT_EQ ((float) t["size_px_1x"], 16.5f) << k["id"].toString();
            EXPECT_FLOAT_EQ ((float) t["tracking"], 1.05f) << k["id"].toString();
        }

    // The display: its sample text at the glass centre, ChakraPetch 17 at 1.25.
    const auto& disp = section ("displays").getReference (0);
    EXPECT_EQ (disp["kind"].toString(), "display");
    const auto dt = nearestWithin12 (pt (disp["center_1x"]));
    ASSERT_TRUE (dt.getDynamicObject() != nullptr);
    EXPECT_EQ (dt["font"].toString(), "ChakraPetch-SemiBold.ttf");
    EXPECT_FLOAT_EQ ((float) dt["size_px_1x"], 17.0f);
    EXPECT_FLOAT_EQ ((float) dt["tracking"], 1.25f);

    // Buttons: their label within 12 units of the label centre.
    for (auto& b : section ("buttons"))
    {
        const auto t = nearestWithin12 (pt (b["label_center_1x"]));
        ASSERT_TRUE (t.getDynamicObject() != nullptr) << b["id"].toString();
        EXPECT_EQ (t["text"].toString(), b["label"].toString());
    }

    // Selector cells: the nearest text equal to the label is at the cell, in ChakraPetch (12 for the amp types).
    for (auto& s : section ("segments"))
        for (auto& c : *s["cells"].getArray())
        {
            float best = 1e9f;
            juce::var chosen;
            for (auto& t : section ("texts"))
                if (t["text"].toString() == c["label"].toString())
                    if (const float d = std::hypot ((float) t["x"] - (float) c["center_1x"][0], (float) t["y"] - (float) c["center_1x"][1]); d < best)
                    {
                        best = d;
                        chosen = t;
                    }
            ASSERT_TRUE (chosen.getDynamicObject() != nullptr) << c["label"].toString();
            EXPECT_LT (best, 1.0f) << c["label"].toString();
            EXPECT_EQ (chosen["font"].toString(), "ChakraPetch-SemiBold.ttf");
            EXPECT_FLOAT_EQ ((float) chosen["size_px_1x"], s["id"].toString() == "S01" ? 12.0f : 14.0f) << c["label"].toString();
        }

    // The large knob's glass: the value in its upper half, the GR line in its lower half, nothing else.
    const auto glass = heroGlass (item ("knobs", "K15"));
    juce::var upper, lower;
    int inside = 0;
    for (auto& t : section ("texts"))
    {
        const float x = (float) t["x"], y = (float) t["y"];
        if (x >= glass.getX() && x < glass.getRight() && y >= glass.getY() && y < glass.getBottom())
        {
            ++inside;
            (y < glass.getY() + glass.getHeight() / 2.0f ? upper : lower) = t;
        }
    }
    EXPECT_EQ (inside, 2);
    EXPECT_FLOAT_EQ ((float) upper["size_px_1x"], 19.0f);
    EXPECT_EQ (upper["font"].toString(), "ChakraPetch-SemiBold.ttf");
    EXPECT_EQ (lower["text"].toString(), "GR  -6.0 dB");

    // Meter labels sit in the window under the columns, centred under each column.
    const float bottom = meterSegmentsUnion().getBottom();
    EXPECT_FLOAT_EQ (bottom, 362.0f);
    const std::map<juce::String, float> columnX { { "IN", 914.0f }, { "GR", 945.0f }, { "OUT", 975.0f } };
    for (auto& [label, x] : columnX)
    {
        int found = 0;
        for (auto& t : section ("texts"))
            if (t["text"].toString() == label && (float) t["y"] > bottom - 2.0f && (float) t["y"] < bottom + 30.0f)
            {
                ++found;
                EXPECT_FLOAT_EQ ((float) t["x"], x) << label;
                EXPECT_FLOAT_EQ ((float) t["y"], 369.0f) << label;
            }
        EXPECT_EQ (found, 1) << label;
    }
}
