#pragma once
#include <juce_graphics/juce_graphics.h>

namespace dv3d
{
// The three embedded typefaces the panels print with, each with the numbers that map a layout style's
// nominal size and tracking onto it. One shared instance, made on first use (message thread).
struct Fonts3D
{
    struct Face
    {
        juce::Typeface::Ptr typeface; // null when the font is not embedded: the default typeface stands in
        float heightScale;            // font height per unit of nominal size
        float trackingRef;            // the layout tracking that the face draws with no extra kerning
        float kerningGain;
        float kerningDivisor;
    };

    Face roboto; // the default face
    Face chakra;
    Face barlow;

    static const Fonts3D& get();

private:
    Fonts3D();
};

// One text style of the layout: font, nominal size (canvas units), tracking, colour and alignment
// around an anchor point (canvas units; the line is centred vertically on the anchor).
struct TextSpec
{
    juce::String text;
    juce::String font;
    float x = 0.0f;
    float y = 0.0f;
    float size = 14.0f;
    float tracking = 1.0f;
    juce::Colour colour { 0xFFF5EFE4 };
    juce::String align { "CENTER" };

    // Prints s in this style and the colour ink, the anchor moved by offset; leaves g's font and colour set.
    void draw (juce::Graphics& g, const juce::String& s, juce::Colour ink, juce::Point<float> offset) const;

    // The pieces draw() uses, exposed so a style's geometry can be checked without rendering.
    const Fonts3D::Face& face() const;
    float kerning() const;
    juce::Font makeFont() const;
    juce::Rectangle<float> box (juce::Point<float> offset) const; // 600 units wide, font height + 4 high
    juce::Justification justification() const;
};
} // namespace dv3d
