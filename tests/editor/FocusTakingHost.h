#pragma once

// Kept apart from the framework's headers: its source includes X11, whose names clash.
namespace brennix::test
{
// A window of another client standing for a host's window that takes the window system's
// input focus for a moment when the user clicks in the plug-in's window, as Ardour's does.
// While it holds the focus, the plug-in window's own focus requests are refused: the
// window system ignores a request older than its last focus change, and the window's
// last user time is made older than the host's change. Does nothing without a display.
class FocusTakingHost
{
public:
    FocusTakingHost();
    ~FocusTakingHost();

    bool isReady() const noexcept { return display != nullptr && hostWindow != 0; }

    // Takes the input focus from this window (a framework peer's native handle).
    void takeFocusFrom (void* window);
    // Hands the focus back to the window it was taken from.
    void giveFocusBack();
    // The window that holds the input focus now (0 for none or the pointer's root).
    unsigned long focusedWindow() const;

    FocusTakingHost (const FocusTakingHost&) = delete;
    FocusTakingHost& operator= (const FocusTakingHost&) = delete;

private:
    void* display = nullptr;
    unsigned long hostWindow = 0;
    unsigned long takenFrom = 0;
};
} // namespace brennix::test
