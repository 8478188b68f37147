// What the generator draws for the drums design beyond the bass art: the drum tabs' keys, whose lit face must
// carry a dark label and whose unlit face a light one, and the sunken bed the tab row stands in.

#include "ArtLayout.h"

#include <gtest/gtest.h>

using namespace arttest;

namespace
{
juce::Image load (const juce::String& path) { return juce::ImageFileFormat::loadFrom (artDir().getChildFile (path)); }

// Relative luminance (sRGB, linearised) and the contrast ratio of two colours, as for legible text.
double relLuminance (juce::Colour c)
{
    auto lin = [] (float v) { return v <= 0.04045f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin (c.getFloatRed()) + 0.7152 * lin (c.getFloatGreen()) + 0.0722 * lin (c.getFloatBlue());
}
double contrast (juce::Colour a, juce::Colour b)
{
    const double la = relLuminance (a), lb = relLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The average colour of an image area.
juce::Colour average (const juce::Image& img, juce::Rectangle<int> r)
{
    double red = 0, green = 0, blue = 0;
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto c = img.getPixelAt (x, y);
            red += c.getFloatRed();
            green += c.getFloatGreen();
            blue += c.getFloatBlue();
            ++n;
        }
    return juce::Colour::fromFloatRGBA ((float) (red / n), (float) (green / n), (float) (blue / n), 1.0f);
}
} // namespace

TEST (DrumsArt, TabKeysReadLitAndUnlit)
{
    const auto b02 = item ("buttons", "B02");
    const auto off = load (b02["sprites"][0].toString());
    const auto on = load (b02["sprites"][1].toString());
    ASSERT_TRUE (off.isValid() && on.isValid());
    ASSERT_EQ (on.getBounds(), juce::Rectangle<int> (0, 0, 160, 100));

    // The face under the label: the middle of the 120 x 60 key.
    const juce::Rectangle<int> face (50, 40, 60, 20);
    const auto litFace = average (on, face), unlitFace = average (off, face);
    const auto darkInk = juce::Colour (0xFF050505), lightInk = juce::Colour (0xFFF5EFE4);
    EXPECT_GT (contrast (litFace, darkInk), 7.0) << litFace.toDisplayString (false);
    EXPECT_GT (contrast (unlitFace, lightInk), 7.0) << unlitFace.toDisplayString (false);

    // The lit key glows in the accent's hue (orange), the unlit one is a neutral dark grey.
    EXPECT_NEAR (litFace.getHue(), juce::Colour (0xFFFF9138).getHue(), 0.04f);
    EXPECT_GT (litFace.getSaturation(), 0.4f);
    EXPECT_LT (unlitFace.getBrightness(), 0.25f);

    // The glow reaches past the key onto the plate; the unlit key only casts a shadow.
    EXPECT_GT (on.getPixelAt (15, 50).getAlpha(), 20);
    EXPECT_GT (on.getPixelAt (15, 50).getRed(), on.getPixelAt (15, 50).getBlue());
}

// The bed is sunk into the plate: between two tab wells it is darker than the plate above it.
TEST (DrumsArt, KeyBedIsDarkerThanThePlate)
{
    const auto bg = load ("panel_bg.png");
    ASSERT_TRUE (bg.isValid());
    const auto tab1 = item ("buttons", "B02"), tab2 = item ("buttons", "B03");
    const float between = ((float) tab1["center_1x"][0] + (float) tab2["center_1x"][0]) * 0.5f;
    const float y = (float) tab1["center_1x"][1];
    const auto bed = average (bg, juce::Rectangle<float> (between - 4.0f, y - 10.0f, 8.0f, 20.0f).toNearestInt() * 2);
    const auto plate = average (bg, juce::Rectangle<float> (between - 4.0f, 543.0f, 8.0f, 3.0f).toNearestInt() * 2);
    EXPECT_LT (bed.getBrightness(), plate.getBrightness() * 0.8f)
        << bed.toDisplayString (false) << " vs " << plate.toDisplayString (false);
}
