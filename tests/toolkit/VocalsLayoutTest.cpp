// The vocals plug-in's embedded layout and artwork, as the art generator builds them.
#include "TestSupport.h"
#include <toolkit/Toolkit.h>
#include <vocals/PluginProcessor.h>

using namespace toolkit_test;

class VocalsLayoutTest : public GuiTest
{
protected:
    const dv3d::Layout& layout = dv3d::Layout::get();
    KelvoVocalsProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.apvts;

    void SetUp() override { ASSERT_TRUE (layout.root.isObject()) << "layout.json is not embedded or does not parse"; }

    juce::StringArray cellLabels (const char* id) const
    {
        juce::StringArray labels;
        for (const auto& c : *layout.item ("segments", id)["cells"].getArray())
            labels.add (c["label"].toString());
        return labels;
    }
};

TEST_F (VocalsLayoutTest, IdsKindsCountsAndColours)
{
    EXPECT_EQ (layout.texts.size(), 63u);
    EXPECT_EQ (layout.root["displays"].size(), 16);
    int valueBoxes = 0;
    for (const auto& d : *layout.root["displays"].getArray())
        valueBoxes += d["kind"].toString() == "value_box" ? 1 : 0;
    EXPECT_EQ (valueBoxes, 13);
    EXPECT_EQ (layout.liveAreas.size(), 16u + 1u + 5u);

    EXPECT_EQ (layout.root["knobs"].size(), 14);
    for (int k = 1; k <= 14; ++k)
    {
        const auto knob = layout.item ("knobs", juce::String::formatted ("K%02d", k));
        ASSERT_TRUE (knob.isObject()) << k;
        EXPECT_EQ (knob["value_box"].isObject(), k != 11) << "only the large knob K11 has no value box";
    }
    ASSERT_EQ (layout.root["buttons"].size(), 1);
    EXPECT_EQ (layout.item ("buttons", "B01")["kind"].toString(), "reset");
    EXPECT_EQ (layout.item ("buttons", "B01")["label"].toString(), "RESET");

    EXPECT_EQ (layout.root["segments"].size(), 5);
    EXPECT_EQ (cellLabels ("S01"), juce::StringArray ({ "AIR", "PRES", "BRT" }));
    EXPECT_EQ (cellLabels ("S02"), juce::StringArray ({ "PEAK", "SHELF" }));
    EXPECT_EQ (cellLabels ("S03"), juce::StringArray ({ "SMOOTH", "PUNCH", "AGGRO" }));
    EXPECT_EQ (cellLabels ("S04"), juce::StringArray ({ "TAPE", "TUBE", "EDGE" }));
    EXPECT_EQ (cellLabels ("S05"), juce::StringArray ({ "1X", "2X", "4X", "8X" }));

    EXPECT_EQ (layout.root["led_strips"].size(), 3);
    for (const auto* id : { "L01", "L02", "L03" })
    {
        EXPECT_EQ (layout.item ("led_strips", id)["leds"].size(), 12) << id;
        EXPECT_EQ (layout.item ("led_strips", id)["on_sprite"].toString(), "sprites/strip_on_yellow.png") << id;
    }

    const struct { const char* key; juce::uint32 argb; } colours[] = {
        { "ink", 0xFFF5EFE4 }, { "tab", 0xFF050505 }, { "e_white", 0xFFF4F1EA },
        { "e_amber", 0xFFFFA21E }, { "e_sel", 0xFFFF8A7A }, { "dimtxt", 0xFF8C8A86 },
    };
    for (auto c : colours)
        EXPECT_EQ (dv3d::colourOf (layout.root["colors_text"][c.key], {}).getARGB(), c.argb) << c.key;
}

TEST_F (VocalsLayoutTest, FaceplatePrintsTheTwentySixTextsInFileOrder)
{
    juce::StringArray printed;
    for (const auto& t : layout.texts)
        if (dv3d::Faceplate::printedByBackground (t, layout))
            printed.add (t.text);
    const juce::StringArray expected { ">>", "Dravik", "VOCALS", "KELVO", "INPUT", "EQ", "CONTROL", "DYNAMICS  /  COLOR",
                                       "OUTPUT", "INPUT", "LOW CUT", "HIGH CUT", "LOW", "MID", "HIGH", "FREQ", "TONE",
                                       "DE-ESS", "CONTROL", "PUSH", "PUSH MODE", "SATURATE", "SATURATE MODE", "OUTPUT",
                                       "LIMIT", "OVERSAMPLING" };
    EXPECT_EQ (printed, expected) << printed.joinIntoString (" | ");

    // The header's words and the large knob's title in their families.
    const struct { const char* text; float size; juce::uint32 colour; const char* align; } header[] = {
        { "Dravik", 36.0f, 0xFFF5EFE4, "LEFT" }, { "KELVO", 36.0f, 0xFFF5EFE4, "RIGHT" },
        { "VOCALS", 36.0f, 0xFFF0B0A8, "RIGHT" }, { "PUSH", 26.0f, 0xFFF5EFE4, "CENTER" },
    };
    for (auto h : header)
    {
        const auto it = std::find_if (layout.texts.begin(), layout.texts.end(), [&] (auto& t) { return t.text == h.text; });
        ASSERT_NE (it, layout.texts.end()) << h.text;
        EXPECT_TRUE (it->font.startsWith ("BarlowCondensed-ExtraBold")) << h.text;
        EXPECT_FLOAT_EQ (it->size, h.size) << h.text;
        EXPECT_EQ (it->colour.getARGB(), h.colour) << h.text;
        EXPECT_EQ (it->align, h.align) << h.text;
    }
}

// The geometry shared by every KELVO layout, and the vocals large knob with its arc and glass.
TEST_F (VocalsLayoutTest, SharedGeometryHolds)
{
    dv3d::Lcd3D display;
    EXPECT_EQ (display.glass, juce::Rectangle<float> (300, 19, 330, 40));
    EXPECT_EQ (display.prevStyle.text, "<");
    EXPECT_EQ (display.nextStyle.text, ">");
    EXPECT_TRUE (display.textStyle.font.startsWith ("Chakra"));
    EXPECT_FLOAT_EQ (display.textStyle.size, 17.0f);

    dv3d::Button3D reset ("B01", {});
    EXPECT_EQ (reset.spriteRect, juce::Rectangle<float> (633, 14, 90, 50));
    EXPECT_EQ (reset.hitRect, juce::Rectangle<float> (643, 24, 70, 30));
    EXPECT_EQ (reset.labelStyle.text, "RESET");

    dv3d::Meters3D meters;
    juce::Rectangle<float> segments;
    for (const auto* column : { &meters.inColumn, &meters.grColumn, &meters.outColumn })
    {
        EXPECT_EQ (column->size(), 30u);
        for (const auto& s : *column)
            segments = segments.getUnion (s.rect);
    }
    EXPECT_EQ (segments, juce::Rectangle<float> (898, 121.5f, 93, 240.5f));
    ASSERT_EQ (meters.labels.size(), 3u);
    const char* labels[] = { "IN", "GR", "OUT" };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (meters.labels[i].text, labels[i]);
        EXPECT_FLOAT_EQ (meters.labels[i].y, 369.0f);
    }
    bool meterGlass = false;
    for (const auto& d : *layout.root["displays"].getArray())
        meterGlass = meterGlass || (d["kind"].toString() == "display" && dv3d::element (d["center_1x"], 0) == 945.0f
                                    && dv3d::element (d["center_1x"], 1) == 250.0f && dv3d::element (d["glass_size_1x"], 0) == 108.0f
                                    && dv3d::element (d["glass_size_1x"], 1) == 268.0f);
    EXPECT_TRUE (meterGlass);

    dv3d::HeroKnob3D hero (state, "push", "K11");
    EXPECT_EQ (hero.centre, juce::Point<float> (650, 273));
    EXPECT_FLOAT_EQ (hero.ringRadius, 100.0f);
    EXPECT_EQ (hero.ledRects.size(), 40u);
    EXPECT_EQ (hero.grGlass, juce::Rectangle<float> (586, 391, 128, 40));
    EXPECT_EQ (hero.tickCentre, juce::Point<float> (650, 273));
    EXPECT_FLOAT_EQ (hero.tickRadius, 84.0f);
    ASSERT_EQ (hero.tickAngles.size(), 30u);
    EXPECT_FLOAT_EQ (hero.tickAngles.front(), -135.0f);
    EXPECT_FLOAT_EQ (hero.tickAngles.back(), 135.0f);
    EXPECT_TRUE (hero.heroValueStyle.text.isNotEmpty());
    EXPECT_TRUE (hero.grStyle.text.startsWith ("GR  ")) << hero.grStyle.text;

    dv3d::Segment3D oversampling (state, "oversampling", "S05");
    ASSERT_EQ (oversampling.cells.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (oversampling.cells[i].hitRect, juce::Rectangle<float> (867.0f + 39.0f * (float) i, 566.0f, 39.0f, 24.0f)) << i;
    dv3d::LedStrip3D limiter ("L03", 12.0f);
    EXPECT_EQ (limiter.leds.front(), juce::Rectangle<float> (948, 514, 16, 16));
}

TEST_F (VocalsLayoutTest, EveryWidgetFindsItsArtAndTexts)
{
    for (int k = 1; k <= 14; ++k)
    {
        if (k == 11)
            continue;
        const auto id = juce::String::formatted ("K%02d", k);
        dv3d::Knob3D knob (state, "input", id, false, 240);
        EXPECT_GE (knob.ledRects.size(), 22u) << id;
        EXPECT_TRUE (knob.valueStyle.text.isNotEmpty()) << id << ": no sample value within 12 units of the box centre";
        EXPECT_TRUE (knob.frames[0].isValid() && knob.frames[127].isValid()) << id;
        EXPECT_TRUE (knob.ledSprite.isValid()) << id;
    }
    const std::pair<const char*, const char*> selectors[] = {
        { "S01", "highMode" }, { "S02", "lowShelf" }, { "S03", "pushMode" }, { "S04", "satMode" }, { "S05", "oversampling" }
    };
    for (const auto& [id, parameter] : selectors)
    {
        dv3d::Segment3D s (state, parameter, id);
        EXPECT_TRUE (s.offSprite.isValid() && s.onSprite.isValid()) << id;
        for (const auto& c : s.cells)
        {
            EXPECT_EQ (c.style.text, c.label) << id;
            EXPECT_NEAR (c.style.x, c.hitRect.getCentreX(), 0.01f) << id << " " << c.label;
        }
    }
    for (const auto* id : { "L01", "L02", "L03" })
        EXPECT_TRUE (dv3d::LedStrip3D (id, 12.0f).ledSprite.isValid()) << id;
    EXPECT_EQ (dv3d::imageResource ("panel_bg.png").getWidth(), 2200);
}
