#pragma once
#include "CanvasWidget.h"
#include "Layout.h"
#include <functional>

namespace dv3d
{
// The bottom layer of a panel: the 2200 x 1280 background artwork stretched onto the 1100 x 640 panel,
// and every layout text that lies outside the widgets' live areas. Takes no mouse input.
class Faceplate : public juce::Component
{
public:
    explicit Faceplate (const Layout& layout = Layout::get());
    ~Faceplate() override = default;
    void paint (juce::Graphics&) override;

    juce::Image background;

    // True when the anchor lies in none of the live areas (right and bottom edges are outside an area).
    static bool printedByBackground (const TextSpec& text, const Layout& layout);

private:
    const Layout& layout;
};

// The preset display: a line of text between "<" and ">" on the glass of the artwork. A release in the left
// 40 units of the glass calls onPrev, in the right 40 units onNext, between them onMiddle.
class Lcd3D : public CanvasWidget
{
public:
    explicit Lcd3D (const Layout& layout = Layout::get());
    ~Lcd3D() override = default;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onPrev;
    std::function<void()> onNext;
    std::function<void()> onMiddle;
    juce::Rectangle<float> glass; // canvas units; empty when the layout has no display
    TextSpec textStyle;
    TextSpec prevStyle;
    TextSpec nextStyle;
    juce::String text;
};
} // namespace dv3d
