#pragma once
#include "PanelHelpers.h"

// The editor of a panel test in a real window: mouse events as the window system delivers them, the message
// loop, the preset menu. Needs an X display (a private Xvfb server under CTest).
namespace panel_test
{
void ignoreXErrors();

inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Waits up to timeoutMs for a condition, running the message loop meanwhile.
template <typename Condition>
bool pumpUntil (Condition done, int timeoutMs)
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

inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;
    return nullptr;
}

// A panel test with the editor in a window on the desktop, focused, the pointer parked in a corner.
template <typename Fixture>
class WindowFixture : public Fixture
{
protected:
    void SetUp() override
    {
        ignoreXErrors();
        ASSERT_NE (this->editor, nullptr);
        this->editor->setTopLeftPosition (40, 40);
        this->editor->addToDesktop (0);
        this->editor->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return this->editor->isShowing() && this->editor->getPeer() != nullptr; }, 3000));
        pump (100);
        this->editor->getPeer()->grabFocus();
        ASSERT_TRUE (pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 3000));
        moveTo ({ 1090.0f, 630.0f });
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (50);
    }

    // Mouse events as the window system delivers them, at a point of the panel canvas; the pointer itself is
    // moved there too, since buttons and tooltips ask where it really is.
    void mouse (juce::Point<float> canvas, juce::ModifierKeys mods)
    {
        const auto local = this->editor->getLocalPoint (&this->panel(), canvas);
        juce::Desktop::setMousePosition (this->editor->localPointToGlobal (local).roundToInt());
        this->editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                                                   juce::MouseInputSource::defaultPressure,
                                                   juce::MouseInputSource::defaultOrientation,
                                                   juce::Time::currentTimeMillis());
    }

    void moveTo (juce::Point<float> canvas)
    {
        mouse (canvas, {});
        pump (30);
    }

    void click (juce::Point<float> canvas)
    {
        moveTo (canvas);
        mouse (canvas, juce::ModifierKeys::leftButtonModifier);
        pump (20);
        mouse (canvas, {});
        pump (50);
    }

    juce::Component* openPresetMenu()
    {
        click (this->panel().display.glass.getCentre());
        juce::Component* menu = nullptr;
        pumpUntil ([&menu] { return (menu = openMenuWindow()) != nullptr; }, 2000);
        return menu;
    }

    static void choose (juce::Component& menu, int item)
    {
        for (int i = 0; i < item; ++i)
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
};
} // namespace panel_test
