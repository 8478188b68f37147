// kelvo-host's snapshot command on the built bundles: it opens each bundle's own editor in a window and
// writes what the window shows.
#include "HostPaths.h"
#include "tests/common/ChildRun.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace panel_test
{
juce::File snapshotDir();

namespace
{
const auto vst3Bundle = juce::File (KELVO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
const auto lv2Bundle = juce::File (KELVO_LV2_BINARY).getParentDirectory();

kelvotest::ChildRun runHost (const juce::StringArray& command)
{
    return kelvotest::runChild (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr, 60000);
}

// Distinct colours on a coarse grid: a blank or single-colour window has a handful, the panel hundreds.
int distinctColours (const juce::Image& image)
{
    juce::SortedSet<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 5)
        for (int x = 0; x < image.getWidth(); x += 5)
            colours.add (image.getPixelAt (x, y).getARGB());
    return colours.size();
}

double rowBrightness (const juce::Image& image, int y)
{
    double sum = 0.0;
    for (int x = 0; x < image.getWidth(); ++x)
        sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return sum / juce::jmax (1, image.getWidth());
}

class HostSnapshot : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (HostSnapshot, WritesWhatTheEditorOfEachBuiltBundleShows)
{
    const struct
    {
        juce::File bundle;
        const char* name;
        const char* width;
        int w, h;
    } cases[] = {
        { vst3Bundle, KELVO_HOST_SNAPSHOT_PREFIX "vst3_1100x640.png", nullptr, 1100, 640 },
        { lv2Bundle, KELVO_HOST_SNAPSHOT_PREFIX "lv2_1100x640.png", nullptr, 1100, 640 },
        { vst3Bundle, KELVO_HOST_SNAPSHOT_PREFIX "vst3_2200x1280.png", "2200", 2200, 1280 },
        // The editor's proportions give 426.47 rows at the smallest width: 426, as resizing it in-process does.
        { vst3Bundle, KELVO_HOST_SNAPSHOT_PREFIX "vst3_733x426.png", "733", 733, 426 },
        { lv2Bundle, KELVO_HOST_SNAPSHOT_PREFIX "lv2_733x426.png", "733", 733, 426 },
        { vst3Bundle, KELVO_HOST_SNAPSHOT_PREFIX "vst3_1000x582.png", "1000", 1000, 582 },
    };

    for (auto& c : cases)
    {
        const auto out = snapshotDir().getChildFile (c.name);
        out.deleteFile();
        juce::StringArray command { KELVO_HOST_EXE, "snapshot", c.bundle.getFullPathName(), out.getFullPathName() };
        if (c.width != nullptr)
            command.addArray ({ "--width", c.width });

        const auto run = runHost (command);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("written to")) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (out);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.w) << c.name;
        EXPECT_EQ (image.getHeight(), c.h) << c.name;
        EXPECT_GT (distinctColours (image), 300) << c.name;
        // The bottom row is drawn as fully as the one above it, not half covered by the window behind.
        EXPECT_GT (rowBrightness (image, image.getHeight() - 1), 0.8 * rowBrightness (image, image.getHeight() - 2)) << c.name;
    }
}

TEST_F (HostSnapshot, StartsItsOwnDisplayWhenThereIsNone)
{
    const auto out = snapshotDir().getChildFile (KELVO_HOST_SNAPSHOT_PREFIX "vst3_private_display.png");
    out.deleteFile();
    const auto run = runHost ({ "/usr/bin/env", "-u", "DISPLAY", KELVO_HOST_EXE, "snapshot", vst3Bundle.getFullPathName(),
                                out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (out);
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (distinctColours (image), 300);
}

TEST_F (HostSnapshot, RefusesWhatIsNotABundleAndWritesNothing)
{
    const auto out = snapshotDir().getChildFile (KELVO_HOST_SNAPSHOT_PREFIX "never_written.png");
    out.deleteFile();
    const auto run = runHost ({ KELVO_HOST_EXE, "snapshot", snapshotDir().getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_FALSE (out.exists());
}
} // namespace
} // namespace panel_test
