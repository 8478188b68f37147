#include "PanelSupport.h"

namespace panel_test
{
namespace
{
using Snapshots = PanelTest;

const struct { int w, h; } sizes[] = { { 733, 426 }, { 1100, 640 }, { 2200, 1280 } };

juce::Image drawEditor (juce::Component& editor) { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }

TEST_F (Snapshots, FullEditorAtRestAndWithAudioAtEverySize)
{
    std::vector<juce::Image> rest;
    for (auto s : sizes)
    {
        editor->setSize (s.w, s.h);
        auto image = drawEditor (*editor);
        ASSERT_EQ (image.getWidth(), s.w);
        ASSERT_EQ (image.getHeight(), s.h);
        EXPECT_TRUE (writePng (image, "bass_rest_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));
        rest.push_back (image);
    }

    processor.loadPreset (4);
    setReal ("limit", 12.0f);
    playLoudBass (processor, 40);
    panel().refresh();
    ASSERT_GT (panel().meters.litIn, 0);

    for (size_t i = 0; i < std::size (sizes); ++i)
    {
        const auto s = sizes[i];
        editor->setSize (s.w, s.h);
        auto image = drawEditor (*editor);
        EXPECT_TRUE (writePng (image, "bass_audio_" + juce::String (s.w) + "x" + juce::String (s.h) + ".png"));

        // The meter glass (945, 250, 108 x 268 on the canvas) lights up; the logo corner stays as it was.
        const float k = (float) s.w / 1100.0f;
        const auto scaled = [k] (float x, float y, float w, float h)
        { return juce::Rectangle<float> (x * k, y * k, w * k, h * k).toNearestInt(); };
        EXPECT_GT (changedShare (rest[i], image, scaled (898, 122, 93, 240)), 0.1f) << s.w;
        EXPECT_EQ (changedShare (rest[i], image, scaled (10, 10, 150, 60)), 0.0f) << s.w;
    }
}

TEST_F (Snapshots, PanelPaintsItsArtworkNotABlankCanvas)
{
    const auto image = drawEditor (*editor);
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.add (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 200);
}
} // namespace
} // namespace panel_test
