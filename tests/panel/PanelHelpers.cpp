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
