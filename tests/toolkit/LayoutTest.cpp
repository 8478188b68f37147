/*
 * Checks how embedded resources and the JSON panel description are read, from raw lookup up to
 * what the faceplate prints. Ordinary lookups query one shared layout from fixture(), so their
 * expected indices and coordinates follow that JSON; broken, sparse or duplicated input is parsed
 * inside the test that needs it. The layout's texts feed two consumers here: styleAt, which picks
 * a style near a point, and Faceplate::printedByBackground, which also weighs each text against
 * the live areas.
 */
#include "TestSupport.h"
#include <BinaryData.h>
#include <toolkit/Faceplate.h>
#include <toolkit/Resource.h>

using toolkit_test::fixture;

TEST (Resource, FindsAFileByTheNameAfterTheLastSlash)
{
    ASSERT_GT (BinaryData::namedResourceListSize, 0);
    const juce::String name (BinaryData::originalFilenames[0]);

    // Starting both sizes at -1 exposes a lookup that never writes its out-parameter. Equal
    // pointers below show that both paths reach the same embedded bytes, not a copy.
    int bare = -1, nested = -1;
    const auto* a = dv3d::resource (name, bare);
    const auto* b = dv3d::resource ("some/folders/" + name, nested);
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a, b);
    EXPECT_GT (bare, 0);
    EXPECT_EQ (bare, nested);
}

TEST (Resource, AbsentNamesGiveNullAndZero)
{
    const juce::String name (BinaryData::originalFilenames[0]);
    // Lower case is the choice only when the name has no lower-case letters to raise. A name
    // without letters has no variant at all, and the assertion then stops the test.
    const juce::String differentCase = name.toUpperCase() != name ? name.toUpperCase() : name.toLowerCase();
    ASSERT_NE (differentCase, name);

    // The paths cover nothing after the last slash, a wrong case, an unknown name and an empty
    // path. Each element is built as a juce::String because a braced list in a range-for must have
    // a single element type.
    for (const auto& path : { name + "/", juce::String ("folder/"), differentCase, juce::String ("no-such-file.png"),
                              juce::String() })
    {
        // A non-zero start proves that a failed lookup resets the size.
        int size = 99;
        EXPECT_EQ (dv3d::resource (path, size), nullptr) << path;
        EXPECT_EQ (size, 0) << path;
    }
    EXPECT_FALSE (dv3d::imageResource ("sprites/no-such-file.png").isValid());
}

TEST (ColourOf, ReadsSixHexDigitsAfterAnyHashes)
{
    // An alpha of 0x12 keeps the fallback distinct from every parsed result in the table.
    const juce::Colour fallback (0x12345678);
    // Length is judged after the hashes are dropped, so three or eight digits give the fallback.
    // The number 123456 is read through its decimal text. A G still counts towards the six
    // characters but adds no digit, so FF plus 12345 reads as 0x0FF12345.
    const struct { juce::var value; juce::uint32 argb; } cases[] = {
        { "#F5EFE4", 0xFFF5EFE4 },
        { "F5EFE4", 0xFFF5EFE4 },
        { "##F5EFE4", 0xFFF5EFE4 },
        { "#f5efe4", 0xFFF5EFE4 },
        { "#FFF", 0x12345678 },
        { "#FFF5EFE4", 0x12345678 },
        { "", 0x12345678 },
        { "#", 0x12345678 },
        { juce::var(), 0x12345678 },
        { 123456, 0xFF123456 },
        { "12345G", 0x0FF12345 },
        { "#12345G", 0x0FF12345 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dv3d::colourOf (c.value, fallback).getARGB(), c.argb) << c.value.toString();
}

TEST (Layout, ReadsTextsWithEveryFieldAssigned)
{
    const auto& layout = fixture();
    ASSERT_EQ (layout.texts.size(), 29u);

    const auto& display = layout.texts[2];
    EXPECT_EQ (display.text, "DEFAULT");
    EXPECT_EQ (display.font, "ChakraPetch-SemiBold.ttf");
    EXPECT_FLOAT_EQ (display.x, 465.0f);
    EXPECT_FLOAT_EQ (display.y, 39.0f);
    EXPECT_FLOAT_EQ (display.size, 17.0f);
    EXPECT_FLOAT_EQ (display.tracking, 1.25f);
    EXPECT_EQ (display.colour.getARGB(), 0xFFF4F1EAu);
    EXPECT_EQ (display.align, "CENTER");

    // Missing keys read as empty, zero or white: not the style defaults.
    const auto& bare = layout.texts[25];
    EXPECT_EQ (bare.text, "NOCOLOR");
    EXPECT_EQ (bare.font, "");
    EXPECT_EQ (bare.align, "");
    EXPECT_FLOAT_EQ (bare.size, 0.0f);
    EXPECT_FLOAT_EQ (bare.tracking, 0.0f);
    EXPECT_EQ (bare.colour.getARGB(), 0xFFFFFFFFu);
}

TEST (Layout, LiveAreasAreDisplaysThenButtonsThenSegments)
{
    const auto& areas = fixture().liveAreas;
    // Centres become top-left corners by subtracting half the size: the second display, centred at
    // (465, 39) and 330 by 40, starts at (300, 19). Index 6 is thus the first button and index 9
    // the first segment.
    ASSERT_EQ (areas.size(), 6u + 3u + 2u);
    EXPECT_EQ (areas[0], juce::Rectangle<float> (77.0f, 141.0f, 46.0f, 18.0f));
    EXPECT_EQ (areas[1], juce::Rectangle<float> (300.0f, 19.0f, 330.0f, 40.0f));
    EXPECT_EQ (areas[6], juce::Rectangle<float> (643.0f, 24.0f, 70.0f, 30.0f));
    EXPECT_EQ (areas[9], juce::Rectangle<float> (867.0f, 566.0f, 156.0f, 24.0f));
    EXPECT_EQ (areas[10], juce::Rectangle<float> (385.0f, 290.0f, 30.0f, 20.0f));
}

TEST (Layout, UnparsableOrEmptyTextGivesAnEmptyLayout)
{
    // The fourth text breaks off inside an array, and 42 is a bare number rather than an object.
    // Queries on the resulting empty layout must still work, with styleAt giving its fallback.
    for (const auto* text : { "", "   ", "not json", "{ \"texts\": [ ", "42" })
    {
        const auto layout = dv3d::Layout::fromText (text);
        EXPECT_TRUE (layout.root.isVoid()) << text;
        EXPECT_TRUE (layout.texts.empty()) << text;
        EXPECT_TRUE (layout.liveAreas.empty()) << text;
        EXPECT_TRUE (layout.item ("knobs", "K01").isVoid()) << text;
        EXPECT_EQ (layout.styleAt ({ 3.0f, 4.0f }, "<").font, "ChakraPetch-SemiBold.ttf") << text;
    }
}

TEST (Layout, EntriesLackingArraysReadAsZero)
{
    // A missing element counts as zero on its own, so [5] keeps its x. The button's centre is a
    // string and reads as (0, 0), which puts its 4 by 6 area at (-2, -3).
    const auto layout = dv3d::Layout::fromText (R"({ "displays": [ { "kind": "display" }, { "center_1x": [5] } ],
                                                    "buttons": [ { "center_1x": "x", "size_1x": [4, 6] } ] })");
    ASSERT_EQ (layout.liveAreas.size(), 3u);
    EXPECT_EQ (layout.liveAreas[0], juce::Rectangle<float>());
    EXPECT_EQ (layout.liveAreas[1], juce::Rectangle<float> (5.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ (layout.liveAreas[2], juce::Rectangle<float> (-2.0f, -3.0f, 4.0f, 6.0f));
}

TEST (Layout, ItemFindsTheFirstEntryWithThatId)
{
    const auto& layout = fixture();
    EXPECT_EQ (layout.item ("knobs", "K15")["filmstrip"].toString(), "knobs/hero.png");
    EXPECT_EQ (layout.item ("buttons", "B02")["label"].toString(), "KICK");

    // The last two sections do exist in the fixture, but as objects instead of arrays of entries.
    const std::pair<const char*, const char*> absent[] = {
        { "knobs", "K99" }, { "knobs", "k01" }, { "knobs", "" }, { "sliders", "K01" }, { "meter", "K01" },
        { "gr_ticks", "K01" }
    };
    for (const auto& [section, id] : absent)
        EXPECT_TRUE (layout.item (section, id).isVoid()) << section << " " << id;

    const auto duplicated = dv3d::Layout::fromText (R"({ "knobs": [ { "id": "K01", "n": 1 }, { "id": "K01", "n": 2 } ] })");
    EXPECT_EQ ((int) duplicated.item ("knobs", "K01")["n"], 1);
}

TEST (Layout, StyleAtPicksTheNearestQualifyingText)
{
    const auto& layout = fixture();
    // Without a filter, a text qualifies only when its anchor is less than 12 units away. TIE_A
    // and TIE_B are both 5 units from (205, 620), so their order decides.
    const struct { float x, y; const char* filter; const char* expected; } cases[] = {
        { 465.0f, 40.0f, "", "DEFAULT" },
        { 511.99f, 600.0f, "", "TWELVE" },  // just under 12 units
        { 512.0f, 600.0f, "", "" },         // exactly 12: the fallback
        { 205.0f, 620.0f, "", "TIE_A" },    // equal distances: the earlier text
        { 465.0f, 39.0f, "<", "<" },
        { 0.0f, 0.0f, "<", "<" },           // a filtered text counts at any distance
        { 930.0f, 578.0f, "2X", "2X" },
        { 465.0f, 39.0f, "NOPE", "" },
    };
    for (const auto& c : cases)
    {
        const auto s = layout.styleAt ({ c.x, c.y }, c.filter);
        EXPECT_EQ (s.text, c.expected) << c.x << "," << c.y << " " << c.filter;
    }

    // A label that occurs twice takes the copy nearest to the point.
    EXPECT_FLOAT_EQ (layout.styleAt ({ 930.0f, 578.0f }, "2X").x, 925.5f);
    // The chosen copy is about 14.1 units away, beyond the unfiltered limit.
    EXPECT_FLOAT_EQ (layout.styleAt ({ 90.0f, 590.0f }, "2X").x, 100.0f);
}

TEST (Layout, StyleAtFallbackSitsAtThePoint)
{
    const auto s = fixture().styleAt ({ 512.0f, 600.0f }, "");
    EXPECT_EQ (s.text, "");
    EXPECT_EQ (s.font, "ChakraPetch-SemiBold.ttf");
    EXPECT_FLOAT_EQ (s.x, 512.0f);
    EXPECT_FLOAT_EQ (s.y, 600.0f);
    EXPECT_FLOAT_EQ (s.size, 16.5f);
    EXPECT_FLOAT_EQ (s.tracking, 1.05f);
    EXPECT_EQ (s.colour.getARGB(), 0xFFF5EFE4u);
    EXPECT_EQ (s.align, "CENTER");

    const auto missing = fixture().styleAt ({ 7.0f, 8.0f }, "NOPE");
    EXPECT_FLOAT_EQ (missing.x, 7.0f);
    EXPECT_FLOAT_EQ (missing.y, 8.0f);
}

TEST (Faceplate, PrintsOnlyTextsOutsideTheLiveAreas)
{
    juce::StringArray printed;
    // The order of the printed texts is the order in the JSON, so moving an entry there changes
    // the expected list.
    for (const auto& t : fixture().texts)
        if (dv3d::Faceplate::printedByBackground (t, fixture()))
            printed.add (t.text);

    // An anchor on an area's right or bottom edge lies outside it; on its left or top edge, inside.
    const juce::StringArray expected { ">>", "Dravik", "2X", "IN", "GR", "OUT", "IN", "IN ", "GR", "EDGE_R", "EDGE_B",
                                       "NOCOLOR", "TIE_A", "TIE_B", "TWELVE" };
    EXPECT_EQ (printed, expected) << printed.joinIntoString ("|");
}
