#pragma once
// A panel's editor in a window of its own on an X display (a private Xvfb server under CTest), driven with
// the mouse as the window system delivers it (WindowDriver), and the preset menu's window.
#include "PanelHelpers.h"
#include <cmath>

namespace panel_test
{
void ignoreXErrors();

inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// The editor of a plug-in shown in a window, focused, with the pointer parked in the panel's corner.
template <typename Processor, typename Editor>
class WindowFixture : public EditorTest<Processor, Editor>
{
protected:
    WindowDriver window { *this->editor, this->panel() };

    void SetUp() override
    {
        ignoreXErrors();
        ASSERT_NE (this->editor, nullptr);
        ASSERT_TRUE (window.show());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
    }

    void moveTo (juce::Point<float> canvas) { window.moveTo (canvas); }
    void click (juce::Point<float> canvas) { window.click (canvas); }

    // The framework takes a menu down when, at its first check, no window of the process holds the focus; on a
    // loaded machine the X server can report the focus that late. A user would click again, and so does this.
    juce::Component* openPresetMenu()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            this->editor->getPeer()->grabFocus();
            pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 2000);
            click (this->panel().display.glass.getCentre());
            juce::Component* menu = nullptr;
            if (pumpUntil ([&menu] { return (menu = openMenuWindow()) != nullptr; }, 2000))
                return menu;
        }
        return nullptr;
    }

    // Moves the pointer onto `where` and waits for the tooltip: not before its 600 ms, and within two of the tooltip
    // window's 123 ms checks after them, in the panel, its box measured from `text`.
    void expectTooltipAfterItsDelay (juce::Point<float> where, const juce::String& text)
    {
        auto& tip = this->panel().tooltipWindow;
        const auto started = juce::Time::getMillisecondCounter();
        moveTo (where);
        pump (300);
        if (juce::Time::getMillisecondCounter() - started < 550)
        {
            EXPECT_FALSE (tip.isVisible()) << "a tooltip before its 600 ms";
        }
        ASSERT_TRUE (pumpUntil ([&tip] { return tip.isVisible(); }, 3000));
        const auto shownAfter = juce::Time::getMillisecondCounter() - started;
        EXPECT_GE (shownAfter, 600u);
        EXPECT_LE (shownAfter, 1200u) << "the tooltip comes later than its 600 ms";
        EXPECT_EQ (tip.getParentComponent(), &this->panel());
        const auto layout = this->panel().skin.tooltipLayout (text);
        EXPECT_EQ (tip.getWidth(), (int) std::ceil (layout.getWidth()) + 28);
        EXPECT_EQ (tip.getHeight(), (int) std::ceil (layout.getHeight()) + 14);
    }

    static void choose (juce::Component& menu, int item)
    {
        for (int i = 0; i < item; ++i)
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
};
} // namespace panel_test
