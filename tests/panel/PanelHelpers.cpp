#include "PanelHelpers.h"
#include <cstring>
#include <functional>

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

void releaseOnDisplay (dv3d::Lcd3D& display, float canvasX)
{
    const juce::Point<float> at { canvasX - (float) display.getX(), display.glass.getCentreY() - (float) display.getY() };
    display.mouseDown (mouseAt (display, at, juce::ModifierKeys::leftButtonModifier));
    display.mouseUp (mouseAt (display, at, {}, at));
}

void expectChildrenInOrder (juce::Component& panel, const std::vector<std::pair<juce::String, juce::Component*>>& widgets,
                            juce::TooltipWindow& tooltipWindow, juce::LookAndFeel& skin)
{
    ASSERT_EQ (panel.getNumChildComponents(), (int) widgets.size() + 1);
    for (size_t i = 0; i < widgets.size(); ++i)
    {
        EXPECT_EQ (panel.getChildComponent ((int) i), widgets[i].second) << widgets[i].first;
        EXPECT_TRUE (widgets[i].second->isVisible()) << widgets[i].first;
        EXPECT_EQ (&widgets[i].second->getLookAndFeel(), &skin) << widgets[i].first;
    }
    EXPECT_EQ (panel.getChildComponent ((int) widgets.size()), &tooltipWindow);
    EXPECT_FALSE (tooltipWindow.isVisible());
    EXPECT_EQ (&tooltipWindow.getLookAndFeel(), &skin);
}

int tooltipDelayOf (const juce::TooltipWindow& window)
{
    constexpr int a = 0x13572468, b = 0x2468ace0;
    const juce::TooltipWindow probeA (nullptr, a), probeB (nullptr, b);
    const auto* bytesA = reinterpret_cast<const unsigned char*> (&probeA);
    const auto* bytesB = reinterpret_cast<const unsigned char*> (&probeB);
    for (size_t at = 0; at + sizeof (int) <= sizeof (juce::TooltipWindow); at += alignof (int))
    {
        int va = 0, vb = 0, v = 0;
        std::memcpy (&va, bytesA + at, sizeof (int));
        std::memcpy (&vb, bytesB + at, sizeof (int));
        if (va == a && vb == b)
        {
            std::memcpy (&v, reinterpret_cast<const unsigned char*> (&window) + at, sizeof (int));
            return v;
        }
    }
    return -1;
}
} // namespace panel_test
