// The selectors of all four generated layouts, read through the toolkit as the panels read them: which ids
// each layout has, every row's cells in value order, its size and the size of one cell's art, and what the
// widget makes of them (hit slices, centred art, labels that fit their cells).

#include <bass/PluginProcessor.h>
#include <toolkit/Toolkit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using RF = juce::Rectangle<float>;

struct Place
{
    const char* layout;
    const char* id;
};

// One row of selectors: the layouts and ids that share it, the cells, the row's size in canvas units and
// one cell's art in 2x pixels.
struct SelectorRow
{
    std::vector<Place> places;
    juce::StringArray cells;
    float w, h;
    float artW, artH;
};

const std::vector<SelectorRow> selectorTable {
    { { { "bass", "S01" } }, { "CLEAN", "WARM", "CRUNCH", "DIST", "FUZZ" }, 214, 26, 108, 74 },
    { { { "bass", "S02" } }, { "SMOOTH", "WARM", "HARD" }, 192, 27, 150, 76 },
    { { { "bass", "S03" }, { "vocals", "S05" }, { "guitar", "S04" }, { "drums", "S01" } }, { "1X", "2X", "4X", "8X" }, 156, 24, 100, 70 },
    { { { "vocals", "S01" } }, { "AIR", "PRES", "BRT" }, 108, 27, 94, 76 },
    { { { "vocals", "S02" }, { "guitar", "S02" } }, { "PEAK", "SHELF" }, 94, 27, 116, 76 },
    { { { "vocals", "S03" } }, { "SMOOTH", "PUNCH", "AGGRO" }, 192, 27, 150, 76 },
    { { { "vocals", "S04" } }, { "TAPE", "TUBE", "EDGE" }, 173, 27, 138, 76 },
    { { { "guitar", "S01" } }, { "TOP", "PRES" }, 85, 27, 108, 76 },
    { { { "guitar", "S03" } }, { "TAPE", "TUBE", "INFLATE" }, 173, 27, 138, 76 },
};

// A label keeps this far from either side of its cell, and this far from the row's top and bottom.
constexpr float sideClearance = 6.0f, edgeClearance = 4.0f;

struct Selector
{
    juce::String id;
    const SelectorRow* row;
};

// The table's rows of one layout, in id order.
std::vector<Selector> selectorsOf (const juce::String& layout)
{
    std::vector<Selector> found;
    for (auto& row : selectorTable)
        for (auto& p : row.places)
            if (layout == p.layout)
                found.push_back ({ p.id, &row });
    std::sort (found.begin(), found.end(), [] (auto& a, auto& b) { return a.id < b.id; });
    return found;
}

std::string sizeText (float w, float h) { return (juce::String (w) + " x " + juce::String (h)).toStdString(); }
std::string sizeText (const juce::var& size) { return sizeText (dv3d::element (size, 0), dv3d::element (size, 1)); }

juce::File artDirOf (const juce::String& layout)
{
    if (layout == "bass")
        return juce::File (KELVO_BASS_ART_DIR);
    if (layout == "vocals")
        return juce::File (KELVO_VOCALS_ART_DIR);
    if (layout == "guitar")
        return juce::File (KELVO_GUITAR_ART_DIR);
    return juce::File (KELVO_DRUMS_ART_DIR);
}

class SelectorLayout : public ::testing::TestWithParam<const char*>
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    const dv3d::Layout layout = dv3d::Layout::fromText (artDirOf (GetParam()).getChildFile ("layout.json").loadFileAsString());
    const std::vector<Selector> selectors = selectorsOf (GetParam());
    // The widgets need a parameter state; an id it does not hold leaves them unbound, which the geometry
    // does not mind.
    KelvoBassProcessor processor;

    void SetUp() override { ASSERT_TRUE (layout.root.isObject()) << artDirOf (GetParam()).getFullPathName(); }

    dv3d::Segment3D widget (const Selector& s) { return dv3d::Segment3D (processor.apvts, "none", s.id, layout); }
};

TEST_P (SelectorLayout, HasEveryRowOfItsLayoutAndNoOther)
{
    juce::StringArray expected, ids;
    for (auto& s : selectors)
        expected.add (s.id);
    if (auto* segments = layout.root["segments"].getArray())
        for (auto& e : *segments)
            ids.add (e["id"].toString());
    EXPECT_EQ (ids, expected) << ids.joinIntoString (" ");

    for (auto& s : selectors)
    {
        const auto e = layout.item ("segments", s.id);
        juce::StringArray labels;
        if (auto* cells = e["cells"].getArray())
            for (auto& c : *cells)
                labels.add (c["label"].toString());
        EXPECT_EQ (labels, s.row->cells) << s.id << ": " << labels.joinIntoString (" ");
        EXPECT_EQ (sizeText (e["size_1x"]), sizeText (s.row->w, s.row->h)) << s.id << " row";
        EXPECT_EQ (sizeText (e["sprite_size_2x"]), sizeText (s.row->artW, s.row->artH)) << s.id << " cell art";
        EXPECT_EQ (e["cell_sprites"].size(), 2) << s.id;
    }
}

// Cells are equal slices of the row, each cell's art is centred on its slice (to the half pixel of the 2x
// art) and its label is anchored at the slice's centre, styled by a text of the layout inside the slice.
TEST_P (SelectorLayout, CellsSliceTheRowWithTheirArtAndLabelCentred)
{
    for (auto& s : selectors)
    {
        const auto selector = widget (s);
        const auto e = layout.item ("segments", s.id);
        const auto row = dv3d::centredRect (e["center_1x"], e["size_1x"]);
        const auto n = s.row->cells.size();
        ASSERT_EQ (selector.cells.size(), (size_t) n) << s.id;
        const float cw = s.row->w / (float) n;
        for (int i = 0; i < n; ++i)
        {
            const auto& c = selector.cells[(size_t) i];
            const auto what = s.id + " " + s.row->cells[i];
            const RF slice (row.getX() + cw * (float) i, row.getY(), cw, s.row->h);
            EXPECT_NEAR (c.hitRect.getX(), slice.getX(), 1e-3f) << what;
            EXPECT_NEAR (c.hitRect.getY(), slice.getY(), 1e-3f) << what;
            EXPECT_NEAR (c.hitRect.getWidth(), cw, 1e-3f) << what;
            EXPECT_NEAR (c.hitRect.getHeight(), s.row->h, 1e-3f) << what;

            EXPECT_EQ (c.spriteRect.getWidth(), s.row->artW / 2.0f) << what;
            EXPECT_EQ (c.spriteRect.getHeight(), s.row->artH / 2.0f) << what;
            EXPECT_NEAR (c.spriteRect.getCentreX(), slice.getCentreX(), 0.25f) << what;
            EXPECT_NEAR (c.spriteRect.getCentreY(), slice.getCentreY(), 0.25f) << what;

            EXPECT_EQ (c.style.text, c.label) << what << ": no text of the layout carries the label";
            EXPECT_NEAR (c.style.x, slice.getCentreX(), 1e-3f) << what;
            EXPECT_NEAR (c.style.y, slice.getCentreY(), 1e-3f) << what;
            const auto source = layout.styleAt (slice.getCentre(), c.label);
            EXPECT_TRUE (slice.contains (source.x, source.y)) << what << ": its style comes from (" << source.x << ", " << source.y << ")";
        }
    }
}

// At its style every label fits inside its own cell with room to spare, so it stays clear of the key's
// edges and of the neighbouring labels at any panel size.
TEST_P (SelectorLayout, EveryLabelFitsItsCell)
{
    for (auto& s : selectors)
    {
        const auto selector = widget (s);
        for (const auto& c : selector.cells)
        {
            const auto font = c.style.makeFont();
            const float width = font.getStringWidthFloat (c.label);
            EXPECT_LE (width, c.hitRect.getWidth() - 2.0f * sideClearance)
                << s.id << " " << c.label << " is " << width << " wide in a " << c.hitRect.getWidth() << " cell";
            EXPECT_LE (font.getHeight(), c.hitRect.getHeight() - 2.0f * edgeClearance) << s.id << " " << c.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPanel, SelectorLayout, ::testing::Values ("bass", "vocals", "guitar", "drums"),
                          [] (const auto& instance) { return std::string (instance.param); });
} // namespace
