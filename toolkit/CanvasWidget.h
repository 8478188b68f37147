#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace dv3d
{
// Base of the widgets that draw pieces of the panel at their place on the 1100 x 640 canvas. Geometry is
// kept in canvas units (the panel's own coordinates); the bounds are the integer hull of what is drawn
// grown by 1 unit, and painting happens after a translation by minus the widget's position.
class CanvasWidget : public juce::Component
{
public:
    // The smallest integer rectangle holding r, grown by 1 on every side; never of negative size.
    static juce::Rectangle<int> boundsAround (juce::Rectangle<float> r);

protected:
    void setCanvasBounds (juce::Rectangle<float> drawnUnion) { setBounds (boundsAround (drawnUnion)); }
    void toCanvas (juce::Graphics& g) const;
    juce::Point<float> canvasPoint (juce::Point<float> local) const;
};

// Smallest integer rectangle holding r with no margin.
juce::Rectangle<int> hullOf (juce::Rectangle<float> r);
} // namespace dv3d
