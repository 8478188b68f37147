#include "Bundle.h"
#include "Commands.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>

// A bundle's editor draws into its own native window (the plug-in carries its own copy of the framework),
// so what the user sees is read back from the X server rather than painted by this program.
// Xlib's macros clash with the framework's names: its headers come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace khost
{
namespace
{
// Window sizes up to the largest panel (2200 x 1280) fit this private screen.
const char* const privateScreen = "-screen 0 2400x1500x24";

// Without a display, runs this same command again on a private Xvfb server and passes its output on.
int runOnPrivateDisplay (const juce::StringArray& words)
{
    const auto xvfbRun = juce::File ("/usr/bin/xvfb-run");
    if (! xvfbRun.existsAsFile())
        throw HostError ("snapshot needs an X display: DISPLAY is not set and xvfb-run is not installed");

    juce::StringArray command { xvfbRun.getFullPathName(), "-a", "-s", privateScreen,
                                juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                "snapshot" };
    command.addArray (words);

    juce::ChildProcess child;
    if (! child.start (command))
        throw HostError ("cannot start xvfb-run");
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    std::fputs (output.toRawUTF8(), stdout);
    std::fflush (stdout);
    return (int) child.getExitCode();
}

// Some X errors are harmless (a window property the server refuses); Xlib's default handler would end
// the program on the first one.
void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

// This program's own connection to the X server, beside the framework's: it reads the window tree, watches
// what the plug-in draws and reads the pixels back.
class ServerView
{
public:
    ServerView() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            throw HostError ("cannot open the X display");
        root = DefaultRootWindow (display);
        int damageError = 0;
        if (! XDamageQueryExtension (display, &damageEventBase, &damageError))
        {
            XCloseDisplay (display);
            throw HostError ("the X server has no Damage extension");
        }
        wakeAtom = XInternAtom (display, "KELVO_HOST_WAKE", False);
        xembedInfoAtom = XInternAtom (display, "_XEMBED_INFO", False);
    }

    ~ServerView() { XCloseDisplay (display); }

    // The framework reads its X events only when its connection polls readable. Events that Xlib takes in
    // while it waits for a reply to a request made outside the event handler (the embedding component's
    // deferred resize reads window attributes) stay in Xlib's queue until another event comes, and on a
    // still screen none does: a resize of the LV2 view's embedding window stuck there left it 1 x 1 and
    // the picture black. A client message to each window under `top` goes to the connection that made the
    // window, whose handler then takes in its whole queue; the framework ignores the message itself.
    void wake (Window top)
    {
        forEachWindowUnder (top, [this] (Window w) {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = wakeAtom;
            event.xclient.format = 32;
            XSendEvent (display, w, False, NoEventMask, &event);
        });
        XFlush (display);
    }

    // The plug-in's window when it shows all of `area` (screen pixels): the topmost viewable window there is
    // `top`, every window on the way down covers the whole area, and the innermost is an embedded client
    // (it carries _XEMBED_INFO, as every window of the framework does, and the embedding windows do not).
    // 0 while one of them covers only part of it (a window still being embedded or resized), something else
    // lies over it, or the plug-in's window has not arrived in the embedding one.
    Window pluginWindowShowing (Window top, juce::Rectangle<int> area)
    {
        for (Window current = root;;)
        {
            Window next = 0;
            bool partly = false;
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (! XQueryTree (display, current, &rootReturn, &parent, &children, &count))
                return 0;
            for (unsigned int i = count; i-- > 0;) // topmost first
            {
                const auto bounds = screenBounds (children[i]);
                if (! bounds.intersects (area))
                    continue;
                if (bounds.contains (area))
                    next = children[i];
                else
                    partly = true;
                break;
            }
            if (children != nullptr)
                XFree (children);

            if (partly || (current == root && next != top))
                return 0;
            if (next == 0)
                return current != top && isEmbeddedClient (current) ? current : 0;
            current = next;
        }
    }

    // What the plug-in draws into its window from the moment it is asked to redraw all of it.
    class Watch
    {
    public:
        // A new damage object reports the whole window at once, drawn or not: that report is dropped before
        // the window is exposed.
        Watch (ServerView& v, Window w) : view (v), window (w), damage (XDamageCreate (v.display, w, XDamageReportRawRectangles))
        {
            XSync (view.display, False);
            while (XPending (view.display) > 0)
            {
                XEvent event;
                XNextEvent (view.display, &event);
            }
            XClearArea (view.display, window, 0, 0, 0, 0, True);
            XFlush (view.display);
        }

        ~Watch() { XDamageDestroy (view.display, damage); }

        // Whether every pixel of `area` (screen pixels) has been drawn since.
        bool hasDrawn (juce::Rectangle<int> area)
        {
            while (XPending (view.display) > 0)
            {
                XEvent event;
                XNextEvent (view.display, &event);
                if (event.type != view.damageEventBase + XDamageNotify)
                    continue;
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&> (event);
                if (notify.drawable == window)
                    drawn.add ({ notify.area.x, notify.area.y, notify.area.width, notify.area.height });
            }
            return drawn.containsRectangle (area - view.screenBounds (window).getPosition());
        }

    private:
        ServerView& view;
        const Window window;
        const Damage damage;
        juce::RectangleList<int> drawn; // window pixels
    };

    // The pixels of a screen area as the X server shows them; an invalid image when they cannot be read.
    juce::Image grab (juce::Rectangle<int> area)
    {
        XWindowAttributes rootAttributes;
        XGetWindowAttributes (display, root, &rootAttributes);
        area = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

        juce::Image result;
        if (area.isEmpty())
            return result;

        if (auto* xImage = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                      (unsigned) area.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
            juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < area.getHeight(); ++y)
            {
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto p = XGetPixel (xImage, x, y);
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & xImage->red_mask) >> 16),
                                                               (juce::uint8) ((p & xImage->green_mask) >> 8),
                                                               (juce::uint8) (p & xImage->blue_mask)));
                }
            }
            XDestroyImage (xImage);
        }
        return result;
    }

private:
    Display* const display;
    Window root = 0;
    Atom wakeAtom = 0, xembedInfoAtom = 0;
    int damageEventBase = 0;

    // Where a viewable window lies on the screen; empty for one that is not viewable (or no longer exists).
    juce::Rectangle<int> screenBounds (Window w)
    {
        XWindowAttributes attributes;
        if (! XGetWindowAttributes (display, w, &attributes) || attributes.map_state != IsViewable)
            return {};
        int x = 0, y = 0;
        Window child = 0;
        if (! XTranslateCoordinates (display, w, root, 0, 0, &x, &y, &child))
            return {};
        return { x, y, attributes.width, attributes.height };
    }

    bool isEmbeddedClient (Window w)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty (display, w, xembedInfoAtom, 0, 2, False, AnyPropertyType, &type, &format,
                                               &count, &after, &data) == Success && type != None;
        if (data != nullptr)
            XFree (data);
        return found;
    }

    template <typename Fn>
    void forEachWindowUnder (Window w, Fn&& fn)
    {
        fn (w);
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (display, w, &rootReturn, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i)
            forEachWindowUnder (children[i], fn);
        if (children != nullptr)
            XFree (children);
    }
};

// The part of the editor's window that the picture keeps. The framework's VST3 wrapper rounds the height
// it grants up, not to the nearest pixel, so its window can be a row taller than the editor draws (733
// wide: 427 for the 426.47 of the proportions); the picture keeps the editor's own height. `aspect` 0: all.
juce::Rectangle<int> pictureArea (juce::Rectangle<int> bounds, double aspect)
{
    if (aspect <= 0.0)
        return bounds;
    const double exactHeight = bounds.getWidth() / aspect;
    if (bounds.getHeight() > exactHeight && bounds.getHeight() - exactHeight < 1.0)
        return bounds.withHeight (juce::roundToInt (exactHeight));
    return bounds;
}

// Runs the message loop until the editor's window shows what the plug-in drew for it: the windows that embed
// the plug-in's own have taken the editor's bounds, and the plug-in has drawn every pixel of the picture
// since. Returns the picture's area on the screen.
juce::Rectangle<int> waitUntilShown (ServerView& view, juce::Component& editor, double aspect)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    auto top = [&editor] { return editor.getPeer() != nullptr ? (Window) editor.getPeer()->getNativeHandle() : Window(); };
    auto step = [&] (const char* waitingFor) {
        if (juce::Time::getMillisecondCounter() > deadline)
            throw HostError (juce::String ("the editor's window was not shown in 20 s: ") + waitingFor);
        if (top() != 0)
            view.wake (top());
        pumpMessages (20);
    };

    for (;;)
    {
        const auto area = pictureArea (editor.getScreenBounds(), aspect);
        const auto shown = top() != 0 ? view.pluginWindowShowing (top(), area) : Window();
        if (shown == 0)
        {
            step ("its windows did not take the editor's bounds");
            continue;
        }

        ServerView::Watch watch (view, shown);
        while (! watch.hasDrawn (area) && view.pluginWindowShowing (top(), area) == shown
               && pictureArea (editor.getScreenBounds(), aspect) == area)
            step ("the plug-in did not draw it");
        if (watch.hasDrawn (area) && pictureArea (editor.getScreenBounds(), aspect) == area)
            return area;
    }
}

void writePng (const juce::Image& image, const juce::File& out)
{
    juce::TemporaryFile temp (out);
    {
        juce::FileOutputStream stream (temp.getFile());
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            throw HostError ("cannot write " + out.getFullPathName());
    }
    if (! temp.overwriteTargetFileWithTemporary())
        throw HostError ("cannot write " + out.getFullPathName());
}
} // namespace

int runSnapshot (const juce::StringArray& words)
{
    const Args args (words, { "width" }, {});
    if (args.positional().size() != 2)
        throw HostError ("snapshot needs a BUNDLE and OUT.png");

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return runOnPrivateDisplay (words);

    const int width = args.intValue ("width", 0, 100, 4096);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (args.positional()[1]);

    ignoreXErrors();
    const Bundle bundle (args.positional()[0]);
    auto instance = bundle.create (48000.0, 512);
    prepare (*instance, 2, 48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
        throw HostError (bundle.title() + " has no editor");

    ServerView view;
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ignoreXErrors(); // the plug-in's own framework may have replaced the handler meanwhile

    // The plug-in's window attaches, reports its size, decodes its artwork and paints; a new width is asked
    // for once it has, as a user dragging the window's corner would. The editor's own size sets its
    // proportions; a size it accepts has the height those give, rounded.
    auto area = waitUntilShown (view, *editor, 0.0);
    const double aspect = editor->getWidth() / (double) juce::jmax (1, editor->getHeight());
    if (width > 0)
    {
        editor->setSize (width, juce::roundToInt (width / aspect));
        area = waitUntilShown (view, *editor, aspect);
    }

    const auto picture = view.grab (area);
    if (! picture.isValid() || picture.getBounds() != area.withZeroOrigin())
        throw HostError ("cannot read the editor's window back from the X server");

    writePng (picture, out);
    print (bundle.title() + ": editor " + juce::String (area.getWidth()) + " x " + juce::String (area.getHeight())
           + " written to " + out.getFullPathName());

    // No message loop after the editor is gone: the framework's embedding component posts its resize
    // handling with a bare pointer to itself, and a call still queued would run on the deleted component.
    editor.reset();
    return 0;
}
} // namespace khost
