#pragma once
#include "CanvasWidget.h"
#include "Layout.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace dv3d
{
// A row of exclusive cells bound to a choice or bool parameter whose real values are the cell indexes.
// A press on a cell sets the parameter to its index as one complete gesture. Geometry in canvas units.
class Segment3D : public CanvasWidget, public juce::SettableTooltipClient
{
public:
    struct Cell
    {
        juce::String label;
        juce::Rectangle<float> spriteRect;
        juce::Rectangle<float> hitRect;
        TextSpec style;
    };

    Segment3D (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& layoutID,
               const Layout& layout = Layout::get());
    ~Segment3D() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::vector<Cell> cells; // index = the value the cell stands for
    juce::Image offSprite;
    juce::Image onSprite;
    juce::Colour selColour;
    juce::Colour dimColour;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int selected = 0;
};
} // namespace dv3d
