#include "PanelHelpers.h"

namespace panel_test
{
RepaintCounter& RepaintCounter::attach (juce::Component& c)
{
    auto* counter = new RepaintCounter();
    c.setCachedComponentImage (counter);
    return *counter;
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (10);
    }
    return true;
}

bool WindowDriver::show()
{
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    if (! pumpUntil ([this] { return editor.isShowing() && editor.getPeer() != nullptr; }, 3000))
        return false;
    pump (100);
    editor.getPeer()->grabFocus();
    if (! pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 3000))
        return false;
    moveTo ({ 1090.0f, 630.0f });
    return true;
}

void WindowDriver::mouse (juce::Point<float> canvas, juce::ModifierKeys mods)
{
    const auto local = editor.getLocalPoint (&panel, canvas);
    juce::Desktop::setMousePosition (editor.localPointToGlobal (local).roundToInt());
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

void WindowDriver::moveTo (juce::Point<float> canvas)
{
    // Moving the real pointer makes the X server send a motion event of its own, which can arrive late, even
    // after the next press, and would then release that press elsewhere. Move until the window has seen the
    // pointer stay at the new place for two looks in a row.
    const auto global = editor.localPointToGlobal (editor.getLocalPoint (&panel, canvas)).roundToInt();
    const auto seen = [global] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == global; };
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        mouse (canvas, {});
        pump (30);
        if (! seen())
            continue;
        pump (30);
        if (seen())
            return;
    }
}

void WindowDriver::click (juce::Point<float> canvas)
{
    moveTo (canvas);
    mouse (canvas, juce::ModifierKeys::leftButtonModifier);
    pump (20);
    mouse (canvas, {});
    pump (50);
}

std::vector<std::pair<juce::Component*, juce::String>> tooltipsUnder (juce::Component& root, const juce::Component* skip)
{
    std::vector<std::pair<juce::Component*, juce::String>> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (&c == skip)
            return;
        auto* client = dynamic_cast<juce::TooltipClient*> (&c);
        found.emplace_back (&c, client != nullptr ? client->getTooltip() : juce::String());
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return found;
}

float changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++changed;
    return (float) changed / (float) (area.getWidth() * area.getHeight());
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
