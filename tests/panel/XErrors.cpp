#include <X11/Xlib.h>

namespace panel_test
{
// The first X error (some are harmless, such as a property change the server refuses) would otherwise
// end the program through Xlib's default handler.
void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace panel_test
