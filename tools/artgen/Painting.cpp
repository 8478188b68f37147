#include "Painting.h"

#include <vector>

namespace artgen
{

juce::Image newImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour c, int radius, juce::Point<int> offset)
{
    juce::DropShadow (c, radius, offset).drawForPath (g, shape);
}

void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour c, int radius, juce::Point<int> offset)
{
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (shape);
    juce::Path outside;
    outside.addRectangle (shape.getBounds().expanded ((float) (radius * 3 + 8)));
    outside.addPath (shape);
    outside.setUsingNonZeroWinding (false);
    juce::DropShadow (c, radius, offset).drawForPath (g, outside);
}

void brush (juce::Image& img, juce::Rectangle<int> area, juce::Random& rng, float strength, int streak)
{
    area = area.getIntersection (img.getBounds());
    juce::Image::BitmapData data (img, juce::Image::BitmapData::readWrite);
    std::vector<float> raw ((size_t) area.getWidth() + (size_t) streak * 2);
    std::vector<float> line ((size_t) area.getWidth());
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (auto& v : raw)
            v = rng.nextFloat() * 2.0f - 1.0f;
        // A running box filter turns white noise into long horizontal streaks.
        float sum = 0.0f;
        for (int i = 0; i < streak * 2; ++i)
            sum += raw[(size_t) i];
        const float rowTone = (rng.nextFloat() * 2.0f - 1.0f) * 0.35f;
        for (int x = 0; x < area.getWidth(); ++x)
        {
            sum += raw[(size_t) (x + streak * 2) - 1] - (x > 0 ? raw[(size_t) x - 1] : 0.0f);
            const float streakValue = sum / (float) (streak * 2) * 3.2f;
            line[(size_t) x] = (streakValue + rowTone) * 0.75f + (rng.nextFloat() * 2.0f - 1.0f) * 0.25f;
        }
        for (int x = 0; x < area.getWidth(); ++x)
        {
            auto p = data.getPixelColour (area.getX() + x, y);
            const float f = 1.0f + strength * line[(size_t) x];
            data.setPixelColour (area.getX() + x, y,
                                 juce::Colour::fromFloatRGBA (juce::jlimit (0.0f, 1.0f, p.getFloatRed() * f),
                                                              juce::jlimit (0.0f, 1.0f, p.getFloatGreen() * f),
                                                              juce::jlimit (0.0f, 1.0f, p.getFloatBlue() * f),
                                                              p.getFloatAlpha()));
        }
    }
}

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path circle (juce::Point<float> c, float r)
{
    juce::Path p;
    p.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    return p;
}

} // namespace artgen
