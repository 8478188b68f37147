#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace dvskin
{
// The skin palette, fixed when the plug-in is loaded.
namespace col
{
inline const juce::Colour ink { 0xFFF5EFE4 };
inline const juce::Colour lcdText { 0xFFEAF3FF };
inline const juce::Colour lcdDim { 0xFF6F7C8A };
inline const juce::Colour ledOff { 0xFF22262B };
inline const juce::Colour amber { 0xFFFFC23D };
inline const juce::Colour red { 0xFFFF3B1F };
inline const juce::Colour green { 0xFF4CE39A };
inline const juce::Colour yellow { 0xFFFFD43B };
inline const juce::Colour hot { 0xFFFF4D4D };
inline const juce::Colour well { 0xFF08090A };
inline const juce::Colour chip { 0xFF07090B };
inline const juce::Colour button { 0xFF141416 };
} // namespace col

// The skin's typefaces, made once from the embedded fonts (null where a font is not embedded).
struct Fonts
{
    juce::Typeface::Ptr barlowExtraBold;
    juce::Typeface::Ptr barlowSemiBold;
    juce::Typeface::Ptr chakraSemiBold;
    juce::Typeface::Ptr robotoBold;

    static const Fonts& get();

    // A font on typeface (the default typeface when null) of that height and extra kerning factor.
    static juce::Font make (const juce::Typeface::Ptr& typeface, float height, float kerning);

private:
    Fonts();
};

// The panels' look-and-feel: dark glass menus and tooltips in the skin's fonts, and rotary sliders that draw
// nothing (the knobs paint their own artwork). Tooltip boxes sit beside the pointer, away from the area's centre.
class SkinLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SkinLookAndFeel();
    ~SkinLookAndFeel() override = default;

    juce::Font getPopupMenuFont() override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The one layout of a tooltip text that both measuring and drawing use.
    juce::TextLayout tooltipLayout (const juce::String& text) const;
};
} // namespace dvskin
