#include "TestSupport.h"

using toolkit_test::GuiTest;

namespace
{
dv3d::TextSpec style (const char* font, float size, float tracking, const char* align = "CENTER")
{
    dv3d::TextSpec s;
    s.font = font;
    s.size = size;
    s.tracking = tracking;
    s.align = align;
    return s;
}
} // namespace

using TextSpecTest = GuiTest;

TEST_F (TextSpecTest, FontNamePrefixChoosesTheFace)
{
    const auto& fonts = dv3d::Fonts3D::get();
    const struct { const char* font; const dv3d::Fonts3D::Face* face; } cases[] = {
        { "ChakraPetch-SemiBold.ttf", &fonts.chakra },
        { "chakrapetch-semibold.ttf", &fonts.chakra },
        { "BarlowCondensed-ExtraBold.ttf", &fonts.barlow },
        { "BarlowCondensed-SemiBold.ttf", &fonts.barlow },
        { "RobotoCondensed-Bold.ttf", &fonts.roboto },
        { "Rajdhani-Bold.ttf", &fonts.roboto },
        { "", &fonts.roboto },
        { "Barlo", &fonts.roboto },
        { "Chakr", &fonts.roboto },
    };
    for (const auto& c : cases)
        EXPECT_EQ (&style (c.font, 14.0f, 1.0f).face(), c.face) << c.font;
}

TEST_F (TextSpecTest, CalibrationGivesHeightAndKerning)
{
    const struct { const char* font; float size, tracking, height, kerning; } cases[] = {
        { "ChakraPetch-SemiBold.ttf", 17.0f, 1.25f, 14.28f, 0.108f },
        { "RobotoCondensed-Bold.ttf", 15.0f, 1.18f, 15.0f, 0.0477866f },
        { "BarlowCondensed-ExtraBold.ttf", 36.0f, 1.08f, 33.48f, 0.0275f },
        { "BarlowCondensed-ExtraBold.ttf", 42.0f, 0.8f, 39.06f, -0.100833f },
        { "RobotoCondensed-Bold.ttf", 15.0f, 1.11f, 15.0f, 0.0f },
        { "ChakraPetch-SemiBold.ttf", 15.0f, 1.094f, 12.6f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = style (c.font, c.size, c.tracking);
        EXPECT_NEAR (s.kerning(), c.kerning, 1e-6f) << c.font << " " << c.tracking;
        const auto font = s.makeFont();
        EXPECT_NEAR (font.getHeight(), c.height, 1e-4f) << c.font;
        EXPECT_NEAR (font.getExtraKerningFactor(), c.kerning, 1e-6f) << c.font;
        EXPECT_NEAR (s.box ({}).getHeight(), c.height + 4.0f, 1e-4f) << c.font;
    }
}

TEST_F (TextSpecTest, AlignmentPlacesTheSixHundredUnitBox)
{
    const struct { const char* align; float left; int flags; } cases[] = {
        { "LEFT", 110.0f, juce::Justification::centredLeft },
        { "RIGHT", 110.0f - 600.0f, juce::Justification::centredRight },
        { "CENTER", 110.0f - 300.0f, juce::Justification::centred },
        { "left", 110.0f - 300.0f, juce::Justification::centred },
        { "", 110.0f - 300.0f, juce::Justification::centred },
    };
    for (const auto& c : cases)
    {
        auto s = style ("RobotoCondensed-Bold.ttf", 15.0f, 1.0f, c.align);
        s.x = 100.0f;
        s.y = 50.0f;
        const auto box = s.box ({ 10.0f, 1.0f });
        EXPECT_FLOAT_EQ (box.getX(), c.left) << c.align;
        EXPECT_FLOAT_EQ (box.getWidth(), 600.0f);
        EXPECT_FLOAT_EQ (box.getCentreY(), 51.0f);
        EXPECT_FLOAT_EQ (box.getHeight(), 19.0f);
        EXPECT_EQ (s.justification().getFlags(), c.flags) << c.align;
    }
}

TEST_F (TextSpecTest, DrawLeavesFontAndInkOnTheContext)
{
    juce::Image img (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (img);
    auto s = style ("ChakraPetch-SemiBold.ttf", 17.0f, 1.25f);
    s.x = 100.0f;
    s.y = 20.0f;
    s.draw (g, "ABC", juce::Colours::red, {});
    EXPECT_NEAR (g.getCurrentFont().getHeight(), 14.28f, 1e-4f);
    EXPECT_NEAR (g.getCurrentFont().getExtraKerningFactor(), 0.108f, 1e-6f);
}

TEST_F (TextSpecTest, TooLongALineLosesGlyphsFromItsEnd)
{
    juce::Image img (juce::Image::ARGB, 1400, 40, true);
    {
        juce::Graphics g (img);
        auto s = style ("RobotoCondensed-Bold.ttf", 20.0f, 1.11f, "LEFT");
        s.x = 10.0f;
        s.y = 20.0f;
        s.draw (g, juce::String::repeatedString ("W", 200), juce::Colours::white, {});
    }
    EXPECT_FALSE (toolkit_test::allPixelsClear (img, { 10, 0, 600, 40 }));
    EXPECT_TRUE (toolkit_test::allPixelsClear (img, { 612, 0, 788, 40 }));

    // Right-aligned, the kept start of the line ends at the anchor: a leading W followed by
    // more spaces than fit sits at the box's left edge and nothing is drawn near the anchor.
    img.clear (img.getBounds());
    {
        juce::Graphics g (img);
        auto s = style ("RobotoCondensed-Bold.ttf", 20.0f, 1.11f, "RIGHT");
        s.x = 1290.0f;
        s.y = 20.0f;
        s.draw (g, "W" + juce::String::repeatedString (" ", 400), juce::Colours::white, {});
    }
    EXPECT_FALSE (toolkit_test::allPixelsClear (img, { 688, 0, 40, 40 }));
    EXPECT_TRUE (toolkit_test::allPixelsClear (img, { 730, 0, 670, 40 }));
    EXPECT_TRUE (toolkit_test::allPixelsClear (img, { 0, 0, 688, 40 }));
}
