// The drums plug-in's embedded layout and artwork: the ids, kinds, counts, texts and colours the panel
// relies on, the geometry all four layouts share, and art that keeps clear of frames and other art.
#include "DrumsPanelSupport.h"
#include "tests/artgen/ArtLayout.h"

namespace panel_test
{
namespace
{
using RF = juce::Rectangle<float>;

class DrumsLayout : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    const dv3d::Layout& layout = dv3d::Layout::get();
    void SetUp() override { ASSERT_TRUE (layout.root.isObject()) << "layout.json is not embedded or does not parse"; }
};

TEST_F (DrumsLayout, IdsKindsAndCounts)
{
    EXPECT_EQ (layout.texts.size(), 55u);
    EXPECT_EQ (layout.root["knobs"].size(), 12);
    for (int k = 1; k <= 12; ++k)
        EXPECT_TRUE (layout.item ("knobs", juce::String::formatted ("K%02d", k)).isObject()) << k;
    EXPECT_FALSE (layout.item ("knobs", "K09")["value_box"].isObject()) << "the hero's readouts sit in its glass";

    const struct { const char* id; const char* kind; const char* label; float w, h, artW, artH; const char* off; const char* on; } buttons[] = {
        { "B01", "reset", "RESET", 70, 30, 180, 100, "sprites/reset.png", nullptr },
        { "B02", "tab", "KICK", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B03", "tab", "SNARE", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B04", "tab", "SN BTM", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B05", "tab", "TOM", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B06", "tab", "HAT", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B07", "tab", "OH", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B08", "tab", "ROOM", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B09", "tab", "BUS", 60, 30, 160, 100, "sprites/tab_off.png", "sprites/tab_on.png" },
        { "B10", "led", "SLAM", 90, 28, 220, 96, "sprites/btn_led_90x28_off.png", "sprites/btn_led_90x28_on.png" },
        { "B11", "led", "\xc3\x98 PHASE", 90, 28, 220, 96, "sprites/btn_led_90x28_off.png", "sprites/btn_led_90x28_on.png" },
    };
    EXPECT_EQ (layout.root["buttons"].size(), 11);
    for (auto& b : buttons)
    {
        const auto e = layout.item ("buttons", b.id);
        EXPECT_EQ (e["kind"].toString(), b.kind) << b.id;
        EXPECT_EQ (e["label"].toString(), juce::String (juce::CharPointer_UTF8 (b.label))) << b.id;
        EXPECT_EQ (RF (0, 0, (float) e["size_1x"][0], (float) e["size_1x"][1]), RF (0, 0, b.w, b.h)) << b.id;
        EXPECT_EQ (RF (0, 0, (float) e["sprite_size_2x"][0], (float) e["sprite_size_2x"][1]), RF (0, 0, b.artW, b.artH)) << b.id;
        EXPECT_EQ (e["sprites"][0].toString(), b.off) << b.id;
        EXPECT_EQ (e["sprites"].size(), b.on != nullptr ? 2 : 1) << b.id;
        if (b.on != nullptr)
        {
            EXPECT_EQ (e["sprites"][1].toString(), b.on) << b.id;
        }
    }

    const auto s01 = layout.item ("segments", "S01");
    EXPECT_EQ (layout.root["segments"].size(), 1);
    juce::StringArray cells;
    for (auto& c : *s01["cells"].getArray())
        cells.add (c["label"].toString());
    EXPECT_EQ (cells, juce::StringArray ({ "1X", "2X", "4X", "8X" }));
    EXPECT_EQ (arttest::centred (s01["center_1x"], s01["size_1x"]), RF (867, 566, 156, 24));

    const auto l01 = layout.item ("led_strips", "L01");
    EXPECT_EQ (layout.root["led_strips"].size(), 1);
    EXPECT_EQ (l01["leds"].size(), 12);
    EXPECT_EQ (l01["on_sprite"].toString(), "sprites/strip_on_ledcolor.png");

    int valueBoxes = 0;
    for (auto& d : *layout.root["displays"].getArray())
        valueBoxes += d["kind"].toString() == "value_box" ? 1 : 0;
    EXPECT_EQ (layout.root["displays"].size(), 14);
    EXPECT_EQ (valueBoxes, 11);
    EXPECT_EQ (layout.liveAreas.size(), 14u + 11u + 1u);
}

TEST_F (DrumsLayout, FaceplatePrintsExactlyTheDrumsTexts)
{
    juce::StringArray printed;
    for (auto& t : layout.texts)
    {
        bool live = false;
        for (auto& r : layout.liveAreas)
            live = live || (t.x >= r.getX() && t.y >= r.getY() && t.x < r.getRight() && t.y < r.getBottom());
        if (! live)
            printed.add (t.text);
    }
    EXPECT_EQ (printed, juce::StringArray ({ ">>", "Dravik", "DRUMS", "KELVO", "FILTER", "SHAPE", "DYNAMICS  /  COLOR",
                                             "OUTPUT", "LOW CUT", "HIGH CUT", "MID", "FREQ", "TAIL", "FREQ", "TAME", "FREQ",
                                             "COMP", "DRIVE", "CLIP", "OUTPUT", "OVERSAMPLING" }));
}

TEST_F (DrumsLayout, TextsThatMatterByContentAndTheDrumsColours)
{
    const auto styleOf = [this] (const juce::String& text) {
        for (auto& t : layout.texts)
            if (t.text == text)
                return t;
        return dv3d::TextSpec {};
    };
    const auto variant = styleOf ("DRUMS");
    EXPECT_EQ (variant.colour.getARGB(), 0xFFE9A77Cu);
    EXPECT_EQ (variant.align, "RIGHT");
    EXPECT_FLOAT_EQ (variant.size, 36.0f);
    EXPECT_EQ (styleOf (juce::String (juce::CharPointer_UTF8 ("KICK  \xc2\xb7  FACTORY"))).font, "ChakraPetch-SemiBold.ttf");
    for (auto* label : { "KICK", "SN BTM", "BUS", "SLAM" })
    {
        const auto s = styleOf (label);
        EXPECT_EQ (s.font, "BarlowCondensed-ExtraBold.ttf") << label;
        EXPECT_FLOAT_EQ (s.size, 13.0f) << label;
        EXPECT_FLOAT_EQ (s.tracking, 1.2f) << label;
    }
    for (auto* t : { "<", ">", "IN", "GR", "OUT", "1X", "2X", "4X", "8X" })
        EXPECT_TRUE (styleOf (t).font.isNotEmpty()) << t;

    const auto& colours = layout.root["colors_text"];
    const struct { const char* key; juce::uint32 argb; } expected[] = {
        { "ink", 0xFFF5EFE4 }, { "tab", 0xFF050505 }, { "e_white", 0xFFF4F1EA }, { "e_amber", 0xFFFFA21E },
        { "e_sel", 0xFFFFA21E }, { "dimtxt", 0xFF8C8A86 },
    };
    for (auto& e : expected)
        EXPECT_EQ (dv3d::colourOf (colours[e.key], {}).getARGB(), e.argb) << e.key;

    // The OUT column of the drums is 21 green and 9 yellow segments, without a red top.
    const auto& out = layout.root["meter"]["columns"]["out"]["segments"];
    ASSERT_EQ (out.size(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (out[i]["on_sprite"].toString(), i < 21 ? "sprites/meter_on_green.png" : "sprites/meter_on_yellow.png") << i;
}

// The display glass, B01, the meters and the arc sit where they sit in all four layouts; the hero and its
// 38-unit glass where the drums put them.
TEST_F (DrumsLayout, SharedGeometryOnThePanelsWidgets)
{
    KelvoDrumsProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& p = dynamic_cast<KelvoDrumsEditor&> (*editor).panel;

    EXPECT_EQ (p.display.glass, RF (300, 19, 330, 40));
    EXPECT_EQ (p.display.getBounds(), juce::Rectangle<int> (299, 18, 332, 42));
    EXPECT_EQ (p.resetButton.hitRect, RF (643, 24, 70, 30));
    EXPECT_EQ (p.resetButton.spriteRect, RF (633, 14, 90, 50));
    EXPECT_EQ (arttest::meterSegmentsUnion(), RF (898, 121.5f, 93, 240.5f));
    EXPECT_EQ (p.meters.getBounds(), juce::Rectangle<int> (897, 120, 95, 257));
    EXPECT_EQ (p.meters.inColumn.size(), 30u);
    EXPECT_EQ (p.meters.grColumn.size(), 30u);
    EXPECT_EQ (p.meters.outColumn.size(), 30u);
    const auto meterGlass = layout.root["displays"][2];
    EXPECT_EQ (arttest::centred (meterGlass["center_1x"], meterGlass["glass_size_1x"]), RF (891, 116, 108, 268));

    EXPECT_EQ (p.heroKnob.centre, juce::Point<float> (649, 290));
    EXPECT_EQ (p.heroKnob.grGlass, RF (585, 412, 128, 38));
    EXPECT_EQ (p.heroKnob.tickCentre, juce::Point<float> (649, 290));
    EXPECT_FLOAT_EQ (p.heroKnob.tickRadius, 84.0f);
    ASSERT_EQ (p.heroKnob.tickAngles.size(), 30u);
    EXPECT_FLOAT_EQ (p.heroKnob.tickAngles.front(), -135.0f);
    EXPECT_FLOAT_EQ (p.heroKnob.tickAngles.back(), 135.0f);
    EXPECT_EQ (p.heroKnob.heroValueStyle.font, "ChakraPetch-SemiBold.ttf");
    EXPECT_EQ (p.heroKnob.grStyle.text, "GR  -6.0 dB");

    // The tabs stand in one row, left to right, B02 first.
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (p.drumTabs[i]->hitRect.getCentreY(), p.drumTabs[0]->hitRect.getCentreY());
        EXPECT_GT (p.drumTabs[i]->hitRect.getX(), p.drumTabs[i - 1]->hitRect.getRight());
    }
}

// Frames of the drums faceplate (the top bar, sections with their 22-unit title bands, the tabs' key bed).
struct Frame
{
    const char* name;
    RF rect;
    float band;
};
const Frame frames[] = {
    { "top bar", { 0, 0, 1100, 76 }, 0 },
    { "FILTER", { 14, 84, 200, 456 }, 22 },          { "SHAPE", { 222, 84, 298, 456 }, 22 },
    { "DYNAMICS", { 528, 84, 322, 456 }, 22 },       { "OUTPUT", { 858, 84, 174, 544 }, 22 },
    { "key bed", { 14, 548, 836, 80 }, 0 },
};

// How far apart two rectangles are (0 when they touch or overlap).
float gap (RF a, RF b)
{
    const float dx = std::max ({ 0.0f, b.getX() - a.getRight(), a.getX() - b.getRight() });
    const float dy = std::max ({ 0.0f, b.getY() - a.getBottom(), a.getY() - b.getBottom() });
    return std::max (dx, dy);
}

// Every drawn box of every widget (the sprite rectangles, not only the hit areas) lies clear of the others and
// of the frames: inside one frame's content area with a margin, and clear of every other frame.
TEST_F (DrumsLayout, ArtBoxesKeepClearOfFramesAndOfEachOther)
{
    using namespace arttest;
    std::vector<std::pair<juce::String, RF>> art;
    for (auto& k : section ("knobs"))
    {
        auto r = knobUnion (k);
        if (k["value_box"].getDynamicObject() == nullptr)
            r = r.getUnion (heroGlass (k));
        art.emplace_back (k["id"].toString(), r);
    }
    for (auto& b : section ("buttons"))
        art.emplace_back (b["id"].toString(), sprite (b["draw_tl_2x"], b["sprite_size_2x"]));
    for (auto& s : section ("segments"))
        art.emplace_back (s["id"].toString(), segmentUnion (s));
    for (auto& s : section ("led_strips"))
        art.emplace_back (s["id"].toString(), stripUnion (s));
    art.emplace_back ("meters", meterUnion());
    art.emplace_back ("display", centred (section ("displays")[0]["center_1x"], section ("displays")[0]["glass_size_1x"]));
    ASSERT_EQ (art.size(), 12u + 11u + 1u + 1u + 2u);

    constexpr float margin = 3.0f;
    for (size_t i = 0; i < art.size(); ++i)
    {
        const auto& [name, r] = art[i];
        EXPECT_TRUE (RF (0, 0, 1100, 640).reduced (margin).contains (r)) << name;
        int inside = 0;
        for (auto& f : frames)
        {
            const auto content = f.rect.withTrimmedTop (f.band).reduced (margin);
            if (content.contains (r))
                ++inside;
            else
                EXPECT_GE (gap (r, f.rect), margin) << name << " touches the frame " << f.name;
        }
        EXPECT_EQ (inside, 1) << name << " lies in no frame";
        for (size_t j = i + 1; j < art.size(); ++j)
            EXPECT_GE (gap (r, art[j].second), margin) << name << " and " << art[j].first;
    }
}
} // namespace
} // namespace panel_test
