/*
 * Rounds canvas rectangles to integer bounds and shifts between canvas and local coordinates. The
 * position set from those bounds is what toCanvas subtracts and canvasPoint adds.
 */
#include "CanvasWidget.h"
#include <cmath>

namespace dv3d
{
juce::Rectangle<int> hullOf (juce::Rectangle<float> r)
{
    // The width comes from the rounded edges: 10.6 to 20.2 gives 10 to 21, so 11, where rounding
    // up the width 9.6 would lose a column.
    const int left = (int) std::floor (r.getX());
    const int top = (int) std::floor (r.getY());
    const int w = (int) std::ceil (r.getRight()) - left;
    const int h = (int) std::ceil (r.getBottom()) - top;
    return { left, top, w, h };
}

juce::Rectangle<int> CanvasWidget::boundsAround (juce::Rectangle<float> r)
{
    const auto hull = hullOf (r);
    return { hull.getX() - 1, hull.getY() - 1,
             juce::jmax (0, hull.getWidth() + 2), juce::jmax (0, hull.getHeight() + 2) };
}

void CanvasWidget::toCanvas (juce::Graphics& g) const
{
    g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
}

juce::Point<float> CanvasWidget::canvasPoint (juce::Point<float> local) const
{
    return local + getPosition().toFloat();
}
} // namespace dv3d
