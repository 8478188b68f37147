// The generated pictures: each file the layout names exists at the size the layout draws it, the knob
// filmstrips are 16 x 8 grids whose pointer sweeps -135..+135 degrees, and the plug-in embeds them all.

#include "ArtLayout.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <map>

using namespace arttest;

namespace
{
juce::Image load (const juce::String& path)
{
    return juce::ImageFileFormat::loadFrom (artDir().getChildFile (path));
}

float luminance (juce::Colour c)
{
    return c.getFloatAlpha() * (0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue());
}
} // namespace

TEST (ArtFiles, BackgroundIsTwiceTheCanvas)
{
    const auto bg = load ("panel_bg.png");
    ASSERT_TRUE (bg.isValid());
    EXPECT_EQ (bg.getWidth(), 2200);
    EXPECT_EQ (bg.getHeight(), 1280);
    // Opaque everywhere: the faceplate is buffered as an opaque component.
    for (int y = 0; y < 1280; y += 37)
        for (int x = 0; x < 2200; x += 41)
            ASSERT_EQ (bg.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
}

TEST (ArtFiles, EverySpriteExistsAtItsLayoutSize)
{
    const auto files = namedSprites();
    EXPECT_EQ (files.size(), (size_t) KELVO_NAMED_SPRITES);
    for (auto& [path, size] : files)
    {
        const auto img = load (path);
        ASSERT_TRUE (img.isValid()) << path;
        EXPECT_EQ (img.getWidth(), size.x) << path;
        EXPECT_EQ (img.getHeight(), size.y) << path;
        // A sprite that drew nothing would leave the widget invisible.
        bool drawn = false;
        for (int y = 0; y < img.getHeight() && ! drawn; y += 2)
            for (int x = 0; x < img.getWidth() && ! drawn; x += 2)
                drawn = img.getPixelAt (x, y).getAlpha() > 128;
        EXPECT_TRUE (drawn) << path;
    }
}

TEST (ArtFiles, OnAndOffSpritesDiffer)
{
    auto differ = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    for (auto& s : section ("segments"))
        EXPECT_TRUE (differ (load (s["cell_sprites"][0].toString()), load (s["cell_sprites"][1].toString()))) << s["id"].toString();
    int pairs = 0;
    for (auto& b : section ("buttons"))
        if (b["sprites"].size() == 2)
        {
            EXPECT_TRUE (differ (load (b["sprites"][0].toString()), load (b["sprites"][1].toString()))) << b["id"].toString();
            ++pairs;
        }
    EXPECT_EQ (pairs, KELVO_TWO_STATE_BUTTONS);
}

// Frame i of a filmstrip points at -135 + 270 i / 127 degrees: its pointer is bright there and not at the
// angles of the other sampled frames.
TEST (ArtFiles, FilmstripPointerSweeps)
{
    std::map<juce::String, juce::var> strips;
    for (auto& k : section ("knobs"))
        strips[k["filmstrip"].toString()] = k;
    EXPECT_EQ (strips.size(), 3u) << "three knob sizes";
    for (auto& [path, k] : strips)
    {
        const auto grid = load (path.replace (".png", "_grid16x8.png"));
        ASSERT_TRUE (grid.isValid()) << path;
        const int fw = (int) k["frame_size_2x"][0], fh = (int) k["frame_size_2x"][1];
        const float r = (float) k["knob_r_1x"] * 2.0f * 0.55f;
        auto sample = [&] (int frame, float degrees) {
            const float a = degrees * juce::MathConstants<float>::pi / 180.0f;
            const int x = fw * (frame % 16) + juce::roundToInt (fw * 0.5f + r * std::sin (a));
            const int y = fh * (frame / 16) + juce::roundToInt (fh * 0.5f - r * std::cos (a));
            return luminance (grid.getPixelAt (x, y));
        };
        for (int frame : { 0, 32, 64, 96, 127 })
        {
            const float angle = -135.0f + 270.0f * (float) frame / 127.0f;
            EXPECT_GT (sample (frame, angle), 0.6f) << path << " frame " << frame;
            for (int other : { 0, 64, 127 })
                if (std::abs (other - frame) > 16)
                    EXPECT_LT (sample (frame, -135.0f + 270.0f * (float) other / 127.0f), 0.45f) << path << " frame " << frame;
        }
    }
}

// The plug-in's resource table holds the fixed files, every file the layout names (by the name after the
// last "/"), and the fonts' licences, with the bytes of the generated files.
TEST (ArtFiles, EmbeddedTableHoldsEveryFile)
{
    std::map<juce::String, juce::File> expected;
    for (auto* fixed : { "layout.json", "panel_bg.png" })
        expected[fixed] = artDir().getChildFile (fixed);
    for (auto& [path, size] : namedSprites())
        expected[path.fromLastOccurrenceOf ("/", false, false)] = artDir().getChildFile (path);
    const juce::File fonts (KELVO_FONT_DIR);
    for (auto* f : { "BarlowCondensed-ExtraBold.ttf", "BarlowCondensed-SemiBold.ttf", "ChakraPetch-SemiBold.ttf", "RobotoCondensed-Bold.ttf",
                     "LICENSE-barlow-condensed.txt", "LICENSE-chakra-petch.txt", "LICENSE-roboto-condensed.txt" })
        expected[f] = fonts.getChildFile (f);

    EXPECT_EQ ((size_t) BinaryData::namedResourceListSize, expected.size());
    for (auto& [name, file] : expected)
    {
        int index = -1;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (name == BinaryData::originalFilenames[i])
                index = i;
        ASSERT_GE (index, 0) << name << " is not embedded";
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[index], size);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk)) << file.getFullPathName();
        EXPECT_EQ ((size_t) size, onDisk.getSize()) << name;
        EXPECT_TRUE (data != nullptr && std::memcmp (data, onDisk.getData(), onDisk.getSize()) == 0) << name;
    }
}
