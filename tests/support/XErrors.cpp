// Kept apart from the framework's headers: X11's names clash with them.
#include "support/XErrors.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
int ignoreError (Display*, XErrorEvent*) { return 0; }
int ignoreIOError (Display*) { return 0; }
} // namespace

namespace brennix::test
{
void ignoreXErrors()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    XSetErrorHandler (ignoreError);
    XSetIOErrorHandler (ignoreIOError);
}
} // namespace brennix::test
