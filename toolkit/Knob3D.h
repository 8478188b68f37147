#pragma once
#include "CanvasWidget.h"
#include "Layout.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace dv3d
{
// A filmstrip knob with an LED ring and a value readout, bound to one parameter. Geometry in canvas units.
// The inner slider covers the ring and takes the mouse; the skin draws sliders as nothing, so the knob paints
// itself from the slider's value: frame round(p x 127) of a 128-frame 16 x 8 grid, and the lit ring LEDs.
class Knob3D : public CanvasWidget
{
public:
    Knob3D (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& layoutID,
            bool bipolar, int dragPixels, const Layout& layout = Layout::get());
    ~Knob3D() override;

    void paint (juce::Graphics&) override;
    virtual void paintExtras (juce::Graphics&, float p);

    // Frame shown for a proportion p (0..1): nearest of 0..127, halves to even.
    static int frameIndex (float p);
    // Whether ring LED i of n is lit at proportion p; a bipolar ring lights from its middle towards p.
    static bool ledLit (int i, int n, float p, bool bipolar);

    juce::Slider slider;
    juce::Point<float> centre;
    juce::Rectangle<float> canvasBounds;
    float ringRadius = 40.0f;
    bool bipolar = false;
    juce::Image filmstrip;
    juce::Image ledSprite;
    std::vector<juce::Image> frames;
    std::vector<juce::Rectangle<float>> ledRects;
    juce::Rectangle<float> knobRect;
    juce::Rectangle<float> valueBox;
    TextSpec valueStyle;
    juce::Colour valueColour;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

protected:
    void placeSlider();
};

// The large central knob: a Knob3D with a slower drag, an arc of gain-reduction ticks and a two-line readout
// (value, then "GR  -x.x dB") in the glass below it. grDb is written by the panel's refresh, in dB (>= 0).
class HeroKnob3D : public Knob3D
{
public:
    HeroKnob3D (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& layoutID,
                const Layout& layout = Layout::get());
    ~HeroKnob3D() override = default;

    void paintExtras (juce::Graphics&, float p) override;

    // Whether the tick at angle degrees (0 up, clockwise positive) is lit for a reduction of grDb.
    static bool tickLit (float angle, float grDb);
    // The readout line for a reduction, e.g. "GR  -6.0 dB".
    static juce::String grText (float grDb);

    juce::Point<float> tickCentre;
    juce::Point<float> tickSpriteSize; // 2x pixels
    float tickRadius = 84.0f;
    juce::Image tickSprite;
    std::vector<float> tickAngles;
    juce::Rectangle<float> grGlass;
    TextSpec heroValueStyle;
    TextSpec grStyle;
    float grDb = 0.0f;

private:
    const Layout& layout;
};
} // namespace dv3d
