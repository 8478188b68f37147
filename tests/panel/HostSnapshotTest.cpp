// kelvo-host's snapshot command on the built bundles: it opens each bundle's own editor in a window and
// writes what the window shows.
#include "HostPaths.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace panel_test
{
juce::File snapshotDir();

namespace
{
const auto vst3Bundle = juce::File (KELVO_BASS_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
const auto lv2Bundle = juce::File (KELVO_BASS_LV2_BINARY).getParentDirectory();
const auto guitarVst3Bundle = juce::File (KELVO_GUITAR_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
const auto guitarLv2Bundle = juce::File (KELVO_GUITAR_LV2_BINARY).getParentDirectory();

struct HostRun
{
    int exitCode = -1;
    juce::String output;
};

HostRun runHost (juce::StringArray command)
{
    juce::ChildProcess child;
    HostRun run;
    if (! child.start (command))
        return run;
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = (int) child.getExitCode();
    return run;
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
        { vst3Bundle, "host_vst3_1100x640.png", nullptr, 1100, 640 },
        { lv2Bundle, "host_lv2_1100x640.png", nullptr, 1100, 640 },
        { vst3Bundle, "host_vst3_2200x1280.png", "2200", 2200, 1280 },
        { guitarVst3Bundle, "host_guitar_vst3_1100x640.png", nullptr, 1100, 640 },
        { guitarLv2Bundle, "host_guitar_lv2_1100x640.png", nullptr, 1100, 640 },
        { guitarVst3Bundle, "host_guitar_vst3_2200x1280.png", "2200", 2200, 1280 },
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
    }
}

TEST_F (HostSnapshot, StartsItsOwnDisplayWhenThereIsNone)
{
    const auto out = snapshotDir().getChildFile ("host_vst3_private_display.png");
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
    const auto out = snapshotDir().getChildFile ("host_never_written.png");
    out.deleteFile();
    const auto run = runHost ({ KELVO_HOST_EXE, "snapshot", snapshotDir().getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_FALSE (out.exists());
}
} // namespace
} // namespace panel_test
