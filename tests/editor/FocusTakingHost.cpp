// Kept apart from the framework's headers: X11's names clash with them.
#include "FocusTakingHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>

namespace brennix::test
{
namespace
{
// The display is kept as void* so the header needs no Xlib; this turns it back into a display.
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

FocusTakingHost::FocusTakingHost()
{
    // Without DISPLAY no connection is tried, display stays null and isReady reports false.
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;

    display = d;
    const auto screen = DefaultScreen (d);
    // A small window off to the side, mapped: only a viewable window can hold the focus.
    hostWindow = XCreateSimpleWindow (d, RootWindow (d, screen), 2400, 1500, 16, 16, 0,
                                      BlackPixel (d, screen), WhitePixel (d, screen));
    XSetWindowAttributes attributes {};
    // Override-redirect keeps the window manager from managing the window, so it maps where and
    // when asked.
    attributes.override_redirect = True;
    XChangeWindowAttributes (d, hostWindow, CWOverrideRedirect, &attributes);
    XMapWindow (d, hostWindow);
    // Waits until the server has handled the requests, so the window is viewable when the
    // constructor returns.
    XSync (d, False);
}

FocusTakingHost::~FocusTakingHost()
{
    if (display == nullptr)
        return;

    // Returns the focus before the host window that holds it is destroyed.
    giveFocusBack();
    XDestroyWindow (asDisplay (display), hostWindow);
    XCloseDisplay (asDisplay (display));
}

void FocusTakingHost::takeFocusFrom (void* window)
{
    if (! isReady() || window == nullptr)
        return;

    auto* d = asDisplay (display);
    // The framework's native handle here is the X window id.
    takenFrom = (Window) reinterpret_cast<unsigned long> (window);

    // The plug-in window's last user interaction predates the host's focus change.
    const long longAgo = 1;
    // A user time of 1 is older than the focus change that follows, so the window's later focus
    // requests are refused.
    XChangeProperty (d, takenFrom, XInternAtom (d, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (&longAgo), 1);
    XSetInputFocus (d, hostWindow, RevertToParent, CurrentTime);
    XSync (d, False);
}

void FocusTakingHost::giveFocusBack()
{
    if (! isReady() || takenFrom == 0)
        return;

    auto* d = asDisplay (display);
    // Removing the property lets the window's focus requests count again.
    XDeleteProperty (d, takenFrom, XInternAtom (d, "_NET_WM_USER_TIME", False));
    XSetInputFocus (d, takenFrom, RevertToParent, CurrentTime);
    XSync (d, False);
    // Zero marks that nothing is held, so a second call, or the destructor, does nothing.
    takenFrom = 0;
}

unsigned long FocusTakingHost::focusedWindow() const
{
    if (! isReady())
        return 0;

    Window focused = 0;
    int revert = 0;
    XGetInputFocus (asDisplay (display), &focused, &revert);
    // The pointer's root is reported as 0, the same as no focus.
    return focused == PointerRoot ? 0 : focused;
}
} // namespace brennix::test
