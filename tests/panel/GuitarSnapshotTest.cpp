// Pictures of the whole KELVO GUITAR editor at its three sizes, at rest and with the guitar demo playing.
#include "GuitarPanelSupport.h"

namespace panel_test
{
namespace
{
using GuitarSnapshots = GuitarPanelTest;

float changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return (float) changed / (float) (area.getWidth() * area.getHeight());
}

TEST_F (GuitarSnapshots, FullEditorAtRestAndWithTheDemoAtEverySize)
{
    const struct { int w, h; } sizes[] = { { 733, 426 }, { 1100, 640 }, { 2200, 1280 } };
    const auto draw = [this] { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); };

    std::vector<juce::Image> rest;
    for (auto s : sizes)
    {
        editor->setSize (s.w, s.h);
        rest.push_back (draw());
        ASSERT_EQ (rest.back().getWidth(), s.w);
        ASSERT_EQ (rest.back().getHeight(), s.h);
        EXPECT_TRUE (writePng (rest.back(), "guitar_rest_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));
    }

    // Djent Chug on the riff, stopped on its first palm-muted chugs: the bus compressor, de-harsh, chug
    // control and limiter all at work, the panel refreshed as its timer would.
    processor.loadPreset (2);
    setReal ("limit", 9.0f);
    playGuitarDemo (processor, 147, [this] { panel().refresh(); });
    EXPECT_GT (panel().meters.litIn, 0);
    EXPECT_GT (panel().meters.litOut, 0);
    EXPECT_GT (panel().heroKnob.grDb, 0.05f);
    for (auto& strip : panel().ledStrips)
        EXPECT_GT (strip.lit, 0) << strip.leds.front().toString();

    for (size_t i = 0; i < std::size (sizes); ++i)
    {
        const auto s = sizes[i];
        editor->setSize (s.w, s.h);
        const auto image = draw();
        EXPECT_TRUE (writePng (image, "guitar_demo_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));
        const float k = (float) s.w / 1100.0f;
        const auto scaled = [k] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * k, y * k, w * k, h * k).toNearestInt(); };
        EXPECT_GT (changedShare (rest[i], image, scaled (898, 122, 93, 240)), 0.1f) << s.w;
        EXPECT_EQ (changedShare (rest[i], image, scaled (10, 10, 150, 60)), 0.0f) << s.w;
    }
}
} // namespace
} // namespace panel_test
