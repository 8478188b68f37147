#include "PanelHelpers.h"
#include <X11/Xlib.h>

namespace panel_test
{
// A connection of the test's own to the X server, beside the framework's. The framework reads its X events
// only when its connection polls readable. Events that Xlib takes in while it waits for a reply to a request
// made outside the event handler (a look at where the pointer is, which the tooltip window's timer takes
// every 123 ms, is one) stay in Xlib's queue until another event comes, and on a still screen none does: a move of
// the pointer stuck there was handled only after the next press, released it at the old place and lost the
// click. A client message to the window wakes the handler, which then takes in its whole queue; the
// framework ignores the message itself.
struct WindowDriver::Server
{
    Server() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
            wakeAtom = XInternAtom (display, "KELVO_TEST_WAKE", False);
    }

    ~Server()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void warpPointer (juce::Point<int> screen)
    {
        XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, screen.x, screen.y);
        XFlush (display);
    }

    void wake (Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = wakeAtom;
        event.xclient.format = 32;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    // Whether the server shows the window at these screen bounds.
    bool showsAt (Window window, juce::Rectangle<int> bounds)
    {
        XWindowAttributes attributes;
        if (! XGetWindowAttributes (display, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        int x = 0, y = 0;
        Window child = 0;
        if (! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
            return false;
        return juce::Rectangle<int> (x, y, attributes.width, attributes.height) == bounds;
    }

    Display* const display;
    Atom wakeAtom = 0;
};

WindowDriver::WindowDriver (juce::Component& e, juce::Component& p)
    : editor (e), panel (p), editorAlive (&e), server (std::make_unique<Server>())
{
    editor.addMouseListener (&lastEvent, true);
}

WindowDriver::~WindowDriver()
{
    if (auto* alive = editorAlive.getComponent())
        alive->removeMouseListener (&lastEvent);
}

bool WindowDriver::show()
{
    if (server->display == nullptr)
        return false;
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    if (! pumpUntil ([this] { return editor.isShowing() && editor.getPeer() != nullptr; }, 3000))
        return false;
    const auto window = (Window) editor.getPeer()->getNativeHandle();
    if (! pumpUntil ([this, window] { return server->showsAt (window, editor.getScreenBounds()); }, 3000))
        return false;
    editor.getPeer()->grabFocus();
    if (! pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 3000))
        return false;
    return moveTo ({ 1090.0f, 630.0f });
}

void WindowDriver::mouse (juce::Point<float> canvas, juce::ModifierKeys mods)
{
    const auto local = editor.getLocalPoint (&panel, canvas);
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

bool WindowDriver::moveTo (juce::Point<float> canvas)
{
    // The window's own report of the move, not the pointer's place on the server: a move the window has yet
    // to handle would come as a release (the real button is up) between the next press and its release.
    // Events come in order, so once this one is handled every earlier one is too. A move onto the place the
    // pointer already is has no event; the last one the window handled is there already.
    const auto global = editor.localPointToGlobal (editor.getLocalPoint (&panel, canvas)).roundToInt();
    const auto window = (Window) editor.getPeer()->getNativeHandle();
    server->warpPointer (global);
    const bool handled = pumpUntil ([this, global, window] {
        if (lastEvent.at == global)
            return true;
        server->wake (window);
        return false;
    }, 5000);
    if (! handled)
        ADD_FAILURE() << "the window never handled the pointer's move to " << global.toString();
    return handled;
}

void WindowDriver::click (juce::Point<float> canvas)
{
    if (! moveTo (canvas))
        return;
    mouse (canvas, juce::ModifierKeys::leftButtonModifier);
    pump (20);
    mouse (canvas, {});
    pump (50);
}
} // namespace panel_test
