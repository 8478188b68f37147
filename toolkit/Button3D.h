#pragma once
#include "CanvasWidget.h"
#include "Layout.h"

namespace dv3d
{
// A push button drawn from layout sprites: RESET, LED toggles and radio tabs. Its component area is the art
// rounded outwards (canvas units); only the smaller hit rectangle takes clicks. A pressed button sinks by 1.
class Button3D : public juce::Button
{
public:
    Button3D (const juce::String& layoutID, const juce::String& labelOverride, const Layout& layout = Layout::get());
    ~Button3D() override = default;

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::String kind;
    juce::String label;
    juce::Array<juce::Image> sprites;  // [art] or [off, on]; a missing file keeps its slot as an invalid image
    juce::Rectangle<float> spriteRect; // canvas units
    juce::Rectangle<float> hitRect;    // canvas units
    TextSpec labelStyle;
    juce::Colour inkColour;
    juce::Colour tabInkColour;
};
} // namespace dv3d
