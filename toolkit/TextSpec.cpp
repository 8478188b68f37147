#include "TextSpec.h"
#include "Resource.h"

namespace dv3d
{
Fonts3D::Fonts3D()
    : roboto { typefaceResource ("RobotoCondensed-Bold.ttf"), 1.0f, 1.11f, 0.8f, 1.171875f },
      chakra { typefaceResource ("ChakraPetch-SemiBold.ttf"), 0.84f, 1.094f, 0.9f, 1.3f },
      barlow { typefaceResource ("BarlowCondensed-ExtraBold.ttf"), 0.93f, 1.02f, 0.55f, 1.2f }
{
}

const Fonts3D& Fonts3D::get()
{
    static const Fonts3D shared;
    return shared;
}

const Fonts3D::Face& TextSpec::face() const
{
    const auto& fonts = Fonts3D::get();
    const auto prefix = font.substring (0, 6);

    if (prefix.equalsIgnoreCase ("Chakra"))
        return fonts.chakra;
    if (prefix.equalsIgnoreCase ("Barlow"))
        return fonts.barlow;
    return fonts.roboto;
}

float TextSpec::kerning() const
{
    const auto& f = face();
    const float difference = tracking - f.trackingRef;
    const float product = difference * f.kerningGain;
    return product / f.kerningDivisor;
}

juce::Font TextSpec::makeFont() const
{
    const auto& f = face();
    const float height = size * f.heightScale;
    const auto base = f.typeface != nullptr ? juce::Font (f.typeface) : juce::Font();
    return base.withHeight (height).withExtraKerningFactor (kerning());
}

juce::Rectangle<float> TextSpec::box (juce::Point<float> offset) const
{
    const float boxHeight = size * face().heightScale + 4.0f;
    const float ax = offset.x + x;
    const float ay = offset.y + y;
    const float top = ay - boxHeight * 0.5f;

    if (align == "LEFT")
        return { ax, top, 600.0f, boxHeight };
    if (align == "RIGHT")
        return { ax - 600.0f, top, 600.0f, boxHeight };
    return { ax - 300.0f, top, 600.0f, boxHeight };
}

juce::Justification TextSpec::justification() const
{
    if (align == "LEFT")
        return juce::Justification::centredLeft;
    if (align == "RIGHT")
        return juce::Justification::centredRight;
    return juce::Justification::centred;
}

void TextSpec::draw (juce::Graphics& g, const juce::String& s, juce::Colour ink, juce::Point<float> offset) const
{
    g.setFont (makeFont());
    g.setColour (ink);
    g.drawText (s, box (offset), justification(), false);
}
} // namespace dv3d
