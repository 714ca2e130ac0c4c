#pragma once
// [SECTION] The host's main screen as a window on a desktop, over Xlib and EGL's X11
// platform on Mesa. Off unless opened: the headless host stays what tests and the default
// client run on. Once open:
// - OpenGL ES contexts live on the window system's display, and every present of a layer
//   on the main screen is blitted into the window (a screen output, EAGLLayer.h);
// - the window's events come in through the run loop's input source (HostRunLoop.h), at
//   the points the phone's events come in: the left button pressed, moved and released is
//   one touch (with Control held, a second one mirrored through the screen's centre, for
//   pinches); keys reach the text input while the on-screen keyboard is up (characters as
//   typed text, Return as Return or Done, Backspace as delete, Escape as Cancel); focus
//   lost and regained resign and re-activate the application; closing the window
//   terminates it; a resize changes the main screen's size, and its orientation as a
//   device rotation would when the window turns from wide to tall or back.
// A screen larger than the desktop's is shown scaled down, keeping its aspect; touches are
// converted back through the same scale. Main thread, except the blit, which runs where
// the layer presents.
//
// Index: [SECTION] Size rules, Window.

#include <stdint.h>

#include "Platform/Host/HostGeometry.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    // [SECTION] Size rules
    struct PixelSize
    {
        int32_t width;
        int32_t height;
    };

    // The window that shows a screen of that many pixels on a desktop of that size: the
    // screen's own size where it fits, else scaled down keeping the aspect (at least 1 × 1).
    PixelSize FitWindowToDesktop(PixelSize screen, PixelSize desktop);
    // A window point (pixels from the top left) in the screen's points, for a window of
    // windowScale window pixels per screen pixel and a screen of screenScale pixels per point.
    Point WindowPointToScreenPoint(double x, double y, double windowScale, double screenScale);
    // "WxH" with both at least 1 (and at most 16384); false for anything else.
    bool ParseWindowSize(const char* text, PixelSize& size);

    // [SECTION] Window
    struct DesktopWindowOptions
    {
        const char* title = "";  // UTF-8
        // The main screen's size in pixels from now on (its scale kept); 0 × 0 keeps it.
        PixelSize screenPixels = {0, 0};
    };

    enum DesktopWindowResult
    {
        kDesktopWindowOpened = 0,
        kDesktopWindowNoDisplay,           // DISPLAY is not set
        kDesktopWindowDisplayUnreachable,  // no X server answers at DISPLAY
        kDesktopWindowFailed,              // OpenGL ES cannot draw into a window there
    };

    // Opens the window of the main screen (before any OpenGL ES context is made). Anything
    // but kDesktopWindowOpened leaves the host headless, with a reason.
    DesktopWindowResult OpenDesktopWindow(const DesktopWindowOptions& options, core::string* reason = nullptr);
    // After the last present: the window goes, the run loop's input source and the screen
    // output with it. Contexts stay on the window system's display.
    void CloseDesktopWindow();
    bool IsDesktopWindowOpen();

    // Facts of the open window (0 when none): its X id, its size in pixels now, and window
    // pixels per screen pixel.
    unsigned long GetDesktopWindowId();
    PixelSize GetDesktopWindowSize();
    double GetDesktopWindowScale();
}
