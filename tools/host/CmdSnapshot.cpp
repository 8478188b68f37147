#include "Bundle.h"
#include "Commands.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>

// A bundle's editor draws into its own native window (the plug-in carries its own copy of the framework),
// so what the user sees is read back from the X server rather than painted by this program.
// Xlib's macros clash with the framework's names: its header comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The pixels of a screen area as the X server shows them; an invalid image when they cannot be read.
juce::Image grabScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes;
    XGetWindowAttributes (display, root, &rootAttributes);
    area = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

    juce::Image result;
    if (! area.isEmpty())
    {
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
    }

    XCloseDisplay (display);
    return result;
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

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    ignoreXErrors(); // the plug-in's own framework may have replaced the handler meanwhile

    // The plug-in's window attaches, reports its size, decodes its artwork and paints on the message loop;
    // a new width is asked for once it has settled, as a user dragging the window's corner would.
    for (int i = 0; i < 40 && ! editor->isShowing(); ++i)
        pumpMessages (50);
    pumpMessages (500);
    // The editor's own size sets its proportions; a size it accepts has the height those give, rounded.
    const double aspect = editor->getWidth() / (double) juce::jmax (1, editor->getHeight());
    if (width > 0)
    {
        editor->setSize (width, juce::roundToInt (width / aspect));
        pumpMessages (500);
    }
    pumpMessages (1000);

    const auto bounds = editor->getScreenBounds();
    const auto image = grabScreen (bounds);
    if (! image.isValid() || image.getBounds() != bounds.withZeroOrigin())
        throw HostError ("cannot read the editor's window back from the X server");

    // The framework's VST3 wrapper rounds the height it grants up, not to the nearest pixel, so its window
    // can be a row taller than the editor draws (733 wide: 427 for the 426.47 of the proportions). The
    // picture keeps the editor's own height.
    const double exactHeight = bounds.getWidth() / aspect;
    auto shown = bounds.withZeroOrigin();
    if (bounds.getHeight() > exactHeight && bounds.getHeight() - exactHeight < 1.0)
        shown = shown.withHeight (juce::roundToInt (exactHeight));
    const auto picture = image.getClippedImage (shown);

    writePng (picture, out);
    print (bundle.title() + ": editor " + juce::String (shown.getWidth()) + " x " + juce::String (shown.getHeight())
           + " written to " + out.getFullPathName());

    editor.reset();
    pumpMessages (100);
    return 0;
}
} // namespace khost
