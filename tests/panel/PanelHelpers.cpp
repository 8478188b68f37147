#include "PanelHelpers.h"

namespace panel_test
{
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                          std::optional<juce::Point<float>> downPos, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPos.value_or (pos), now, 1,
                             dragged);
}

void dragKnob (dv3d::Knob3D& knob, float dy)
{
    auto& s = knob.slider;
    const auto start = s.getLocalBounds().getCentre().toFloat();
    const auto end = start.translated (0.0f, dy);
    s.mouseDown (mouseAt (s, start, juce::ModifierKeys::leftButtonModifier));
    s.mouseDrag (mouseAt (s, end, juce::ModifierKeys::leftButtonModifier, start, true));
    s.mouseUp (mouseAt (s, end, {}, start, true));
}

juce::Point<float> cellCentre (const dv3d::Segment3D& selector, int cell)
{
    return selector.cells[(size_t) cell].hitRect.getCentre() - selector.getPosition().toFloat();
}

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
