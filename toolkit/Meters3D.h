#pragma once
#include "CanvasWidget.h"
#include "Layout.h"
#include <vector>

namespace dv3d
{
// A row of LED sprites showing one gain reduction: the panel's refresh writes how many are lit, from the
// first. The unlit LEDs are part of the background art. Takes no mouse input.
class LedStrip3D : public CanvasWidget
{
public:
    LedStrip3D (const juce::String& layoutID, float fullScaleDb, const Layout& layout = Layout::get());
    ~LedStrip3D() override = default;
    void paint (juce::Graphics&) override;

    float fullScaleDb; // dB that lights every LED
    juce::Image ledSprite;
    std::vector<juce::Rectangle<float>> leds; // canvas units, lit first to lit last
    int lit = 0;
};

// The IN, GR and OUT segment columns with their labels. The panel's refresh writes the lit counts:
// IN and OUT light from the bottom, GR hangs from the top. Takes no mouse input.
class Meters3D : public CanvasWidget
{
public:
    struct MeterSegment
    {
        juce::Rectangle<float> rect; // canvas units
        juce::Image sprite;          // this segment's own lit art (green, yellow or red)
    };

    explicit Meters3D (const Layout& layout = Layout::get());
    ~Meters3D() override = default;
    void paint (juce::Graphics&) override;

    std::vector<MeterSegment> inColumn;  // index 0 at the bottom
    std::vector<MeterSegment> grColumn;
    std::vector<MeterSegment> outColumn;
    std::vector<TextSpec> labels;
    int litIn = 0;
    int litGr = 0;
    int litOut = 0;
};
} // namespace dv3d
