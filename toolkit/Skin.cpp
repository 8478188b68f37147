#include "Skin.h"
#include "Resource.h"
#include <cmath>

namespace dvskin
{
Fonts::Fonts()
    : barlowExtraBold (dv3d::typefaceResource ("BarlowCondensed-ExtraBold.ttf")),
      barlowSemiBold (dv3d::typefaceResource ("BarlowCondensed-SemiBold.ttf")),
      chakraSemiBold (dv3d::typefaceResource ("ChakraPetch-SemiBold.ttf")),
      robotoBold (dv3d::typefaceResource ("RobotoCondensed-Bold.ttf"))
{
}

const Fonts& Fonts::get()
{
    static const Fonts shared;
    return shared;
}

juce::Font Fonts::make (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    const auto base = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    return base.withHeight (height).withExtraKerningFactor (kerning);
}

SkinLookAndFeel::SkinLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF111316));
    setColour (juce::PopupMenu::textColourId, col::lcdText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF2A3038));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFF111316));
    setColour (juce::TooltipWindow::textColourId, col::lcdText);
}

juce::Font SkinLookAndFeel::getPopupMenuFont()
{
    return Fonts::make (Fonts::get().chakraSemiBold, 15.0f, 0.06f);
}

void SkinLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}

juce::TextLayout SkinLookAndFeel::tooltipLayout (const juce::String& text) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, Fonts::make (Fonts::get().robotoBold, 15.0f, 0.02f), col::lcdText);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 300.0f);
    return layout;
}

juce::Rectangle<int> SkinLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                        juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    const int w = (int) std::ceil (layout.getWidth()) + 28;
    const int h = (int) std::ceil (layout.getHeight()) + 14;

    const int centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const int centreY = parentArea.getY() + parentArea.getHeight() / 2;
    const int x = screenPos.x > centreX ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > centreY ? screenPos.y - (h + 6) : screenPos.y + 6;

    const int cw = juce::jmin (w, parentArea.getWidth());
    const int ch = juce::jmin (h, parentArea.getHeight());
    const int cx = juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (0, parentArea.getWidth() - w), x);
    const int cy = juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (0, parentArea.getHeight() - h), y);
    return { cx, cy, cw, ch };
}

void SkinLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (juce::Colour (0xF0111316));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    g.setColour (col::ink.withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 1.0f);

    tooltipLayout (text).draw (g, { 14.0f, 7.0f, juce::jmax (w - 28.0f, 0.0f), juce::jmax (h - 14.0f, 0.0f) });
}
} // namespace dvskin
