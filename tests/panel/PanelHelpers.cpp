#include "PanelHelpers.h"

namespace panel_test
{
RepaintCounter& RepaintCounter::attach (juce::Component& c)
{
    auto* counter = new RepaintCounter();
    c.setCachedComponentImage (counter);
    return *counter;
}

juce::File snapshotDir()
{
    juce::File dir (KELVO_SNAPSHOT_DIR);
    dir.createDirectory();
    return dir;
}

bool writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = snapshotDir().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace panel_test
