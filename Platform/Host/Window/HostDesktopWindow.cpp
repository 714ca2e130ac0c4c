/*
 * Opens one X11 window on the desktop, shows the main screen's presented frames in it, and turns
 * its events into touches, text input and application life-cycle changes. Opening creates the
 * window and its GL surface, publishes the state in one global pointer, and then registers the
 * blit as a screen output and the event poll as the run loop's input source; closing undoes this
 * in the reverse order. The poll drains the X queue: pointer events become touches at once, keys
 * are queued as input, and focus, close and resize are posted as tasks. Three units are in play,
 * and the scales convert between them: window pixels, screen pixels and screen points.
 */
#include "Platform/Host/Window/HostDesktopWindow.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include <GLES3/gl3.h>

#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostTextInput.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// Xlib last: its macros (None, Bool, Status, True, False) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host
{
    namespace
    {
        enum
        {
            // Largest side that ParseWindowSize accepts.
            kMaxWindowSide = 16384,
            // The touch constants index the held touches and the point arrays: slot 0 is the
            // pointer, slot 1 its mirror image, and kWindowTouches is the length of these arrays.
            kPrimaryTouch = 0,
            kMirroredTouch = 1,
            kWindowTouches = 2,
            // Interface orientations (HostViews.h) a resized window turns the screen to.
            kOrientationPortrait = 1,
            // Only these two orientations are used for a resize, since a window's shape tells wide
            // from tall but not which way the device is held.
            kOrientationLandscapeRight = 3,
        };

        // Keys the text input takes while the keyboard is up.
        enum KeyAction
        {
            kKeyText,
            kKeyReturn,
            kKeyDelete,
            kKeyCancel,
        };

        // Allocated by HandleKey and freed by DeliverKey. The text is filled only for kKeyText; at
        // most four bytes and a terminator are written, so eight are enough.
        struct KeyEvent
        {
            KeyAction action;
            char text[8];  // UTF-8 of one character
        };

        // What must be remembered between press and release. The view is the one hit at the press,
        // and the touch stays with it even when the pointer moves off it. The location is the last
        // one sent, which becomes the previous location of the next event.
        struct HeldTouch
        {
            bool down;
            uint64_t identity;
            View* view;
            Point location;  // in view
        };

        // Shows each present of the main screen in the window.
        class WindowBlit : public ScreenOutput
        {
        public:
            void ShowPresented(const PresentedFrame& frame) override;
        };

        // Everything that lives as long as the window. The blit is a member, so it has to be
        // removed from the screen's outputs before this object is deleted.
        struct DesktopWindowState
        {
            Display* display = nullptr;
            ::Window window = 0;
            Colormap colormap = 0;
            Atom deleteWindow = 0;
            GLWindowSurface* surface = nullptr;
            PixelSize size = {0, 0};
            // Set once at opening and kept through resizes. A larger window therefore gives the
            // screen more points instead of magnifying the picture.
            double scale = 1.0;  // window pixels per screen pixel
            std::atomic<bool> destroyed{false};  // read where the layer presents
            // True only while the application is inactive because this window lost the focus, so
            // that regaining the focus does not undo an inactive state that had another cause.
            bool resignedByWindow = false;
            // Set while a ResizeTask is queued, so that a run of size changes posts one task and
            // not one for each event.
            bool resizePending = false;
            PixelSize pendingSize = {0, 0};
            HeldTouch touches[kWindowTouches] = {};
            // Starts at 1 and grows by one for each touch begun, so two touches are never given
            // the same identity.
            uint64_t nextIdentity = 1;
            WindowBlit blit;
        };

        // The one window; set on the main thread before the first present, so the presenting
        // thread reads it without a lock.
        DesktopWindowState* s_Window = nullptr;
        bool s_ReportedXError = false;

        // Xlib's default handler ends the process on a protocol error. Installing this one and
        // returning keeps the run going, and the flag keeps repeated errors from filling the log.
        int OnXError(Display* display, XErrorEvent* event)
        {
            // A request on a window that went away: logged once, the run goes on.
            if (!s_ReportedXError)
            {
                char text[256] = {};
                XGetErrorText(display, event->error_code, text, (int)sizeof(text));
                ErrorString(Format("desktop window: X error %s (request %d)", text, (int)event->request_code).c_str());
                s_ReportedXError = true;
            }
            return 0;
        }

        // Copies the presented framebuffer into the window's own surface, stretched to the
        // window's size. It runs inside the application's GL context, in the middle of its work,
        // so the framebuffer bindings and the scissor switch it touches are saved first and put
        // back afterwards.
        void WindowBlit::ShowPresented(const PresentedFrame& frame)
        {
            DesktopWindowState* state = s_Window;
            // Through the recording GL table there is nothing to read from.
            if (state == nullptr || state->destroyed.load() || state->surface == nullptr || frame.readFramebuffer == 0)
                return;
            // Read before the window surface is made the draw target, so these are the caller's
            // bindings. The read and draw bindings are separate in GLES 3 and both are changed
            // below.
            GLint previousRead = 0, previousDraw = 0;
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
            const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            int width = 0, height = 0;
            // Also returns the surface's current size, which may differ from the frame's right
            // after a resize. On failure nothing has been changed here yet, so there is nothing to
            // restore.
            if (!BeginGLWindowSurfaceDraw(frame.context, state->surface, &width, &height))
                return;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.readFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // A blit is cut by the scissor box.
            glDisable(GL_SCISSOR_TEST);
            // Equal sizes are copied pixel for pixel; only a real change of size is filtered,
            // since linear filtering is there to smooth scaling.
            const bool same = width == frame.width && height == frame.height;
            glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              same ? GL_NEAREST : GL_LINEAR);
            if (scissor)
                glEnable(GL_SCISSOR_TEST);
            EndGLWindowSurfaceDraw(frame.context, state->surface);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)previousRead);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)previousDraw);
            // The frame is on the desktop before the present returns.
            XSync(state->display, 0);
        }

        // [SECTION] Life-cycle events (run as tasks: never inside a frame)
        void TerminateTask(void*)
        {
            Application::Shared().Terminate();
        }

        // Acts only on an active application. The flag is set before resigning, so it is already
        // in place for whatever the resign callbacks look at or do.
        void ResignTask(void*)
        {
            DesktopWindowState* state = s_Window;
            Application& application = Application::Shared();
            if (state == nullptr || application.GetState() != Application::kActive)
                return;
            state->resignedByWindow = true;
            application.ResignActive();
        }

        // The counterpart of ResignTask: it activates only when the flag shows that the window
        // caused the inactive state and the application is still inactive.
        void ActivateTask(void*)
        {
            DesktopWindowState* state = s_Window;
            Application& application = Application::Shared();
            if (state == nullptr || !state->resignedByWindow || application.GetState() != Application::kInactive)
                return;
            state->resignedByWindow = false;
            application.BecomeActive();
        }

        // Brings the screen, the key window and, if the shape flips, the root controller to the
        // window's new size. The screen is changed first, so that the window and controller code
        // that runs afterwards already sees the new bounds.
        void ResizeTask(void*)
        {
            DesktopWindowState* state = s_Window;
            if (state == nullptr || !state->resizePending)
                return;
            // Cleared before the work starts, so a size change that arrives from here on can queue
            // a new task.
            state->resizePending = false;
            const PixelSize size = state->pendingSize;
            if (size.width == state->size.width && size.height == state->size.height)
                return;
            state->size = size;
            Screen& screen = Screen::Main();
            const double scale = screen.GetScale();
            // Taken before SetStandIn replaces the size; the comparison of wide and tall below
            // needs the old shape.
            const Rect before = screen.GetBounds();
            // From window pixels to screen pixels, then to points. With a window scale of 0.5 and
            // a screen scale of 2, a window 640 pixels wide makes a screen of 640 / 0.5 / 2 = 640
            // points.
            const double width = size.width / state->scale / scale;
            const double height = size.height / state->scale / scale;
            screen.SetStandIn(width, height, scale);
            Window* key = Window::GetKeyWindow();
            if (key == nullptr)
                return;
            key->SetFrame(MakeRect(0.0, 0.0, width, height));
            const bool wasWide = before.size.width > before.size.height;
            // A square counts as tall. Going from 800 by 600 to 600 by 600 is therefore a turn to
            // portrait, and going on to 600 by 800 is none.
            const bool isWide = width > height;
            ViewController* root = key->GetRootViewController();
            if (root != nullptr && wasWide != isWide)
            {
                // A quarter turn, as the device would make it.
                const int32_t to = isWide ? kOrientationLandscapeRight : kOrientationPortrait;
                const AffineTransform quarterTurn = {0.0, isWide ? -1.0 : 1.0, isWide ? 1.0 : -1.0, 0.0, 0.0, 0.0};
                root->SimulateRotation(to, quarterTurn);
            }
            // Needed when no turn took place as well: a resize that keeps the shape still has to
            // lay out its views.
            key->SetNeedsLayout();
            key->LayoutIfNeeded();
        }

        // [SECTION] Touches
        Point ToScreenPoint(const DesktopWindowState& state, int x, int y)
        {
            return WindowPointToScreenPoint(x, y, state.scale, Screen::Main().GetScale());
        }

        // An event that hits no view or follows no held touch leads to a count of 0, and then
        // nothing is injected.
        void SendTouches(TouchEventKind kind, Touch* touches, int count)
        {
            if (count > 0)
                InjectTouches(kind, touches, count);
        }

        // The previous location comes from the held touch, so callers update held.location only
        // after this call. For a new touch both are the same point. The mouse reports no pressure,
        // so the force is given as the full 1.0 of 1.0.
        Touch MakeTouch(const HeldTouch& held, Point location, int32_t phase)
        {
            Touch touch;
            touch.identity = held.identity;
            touch.phase = phase;
            touch.view = held.view;
            touch.location = touch.preciseLocation = location;
            touch.previousLocation = touch.precisePreviousLocation = held.location;
            touch.timestamp = HostGetTime();
            touch.tapCount = 1;
            touch.type = kTouchTypeDirect;
            touch.force = 1.0;
            touch.maximumPossibleForce = 1.0;
            return touch;
        }

        // The window points of this event's touches: the pointer, and its mirror through the
        // screen's centre when the touch has one.
        void TouchPoints(const DesktopWindowState& state, int x, int y, Point points[kWindowTouches])
        {
            points[kPrimaryTouch] = ToScreenPoint(state, x, y);
            const Rect bounds = Screen::Main().GetBounds();
            points[kMirroredTouch] = Point{bounds.size.width - points[kPrimaryTouch].x,
                                           bounds.size.height - points[kPrimaryTouch].y};
        }

        // Starts the pointer's touch and, if asked, the mirrored one. Each is hit-tested on its
        // own, so the two may land in different views, and a point that hits no view starts no
        // touch. A press while the pointer's touch is held is ignored.
        void BeginTouches(DesktopWindowState& state, int x, int y, bool mirrored)
        {
            Window* key = Window::GetKeyWindow();
            if (key == nullptr || state.touches[kPrimaryTouch].down)
                return;
            Point points[kWindowTouches];
            TouchPoints(state, x, y, points);
            Touch began[kWindowTouches];
            int count = 0;
            for (int i = 0; i < (mirrored ? kWindowTouches : 1); ++i)
            {
                View* view = HitTestView(key, points[i]);
                if (view == nullptr)
                    continue;
                HeldTouch& held = state.touches[i];
                held.down = true;
                held.identity = state.nextIdentity++;
                held.view = view;
                // Set before MakeTouch, which reads it as the previous location; a touch that has
                // just begun thus reports no movement.
                held.location = ConvertPoint(points[i], nullptr, view);
                began[count++] = MakeTouch(held, held.location, kTouchPhaseBegan);
            }
            // Both touches go out in one call, so they are delivered as one event with two
            // fingers.
            SendTouches(kTouchesBegan, began, count);
        }

        // Moves or ends the touches that are held. There is no new hit test: each point is
        // converted into the view that took the press. A release with nothing held passes through
        // without sending anything.
        void FollowTouches(DesktopWindowState& state, int x, int y, bool ending)
        {
            Point points[kWindowTouches];
            TouchPoints(state, x, y, points);
            Touch touches[kWindowTouches];
            int count = 0;
            for (int i = 0; i < kWindowTouches; ++i)
            {
                HeldTouch& held = state.touches[i];
                if (!held.down)
                    continue;
                // Converted once per event and used twice: as the location now, and as the
                // previous location of the next event.
                const Point location = ConvertPoint(points[i], nullptr, held.view);
                touches[count++] = MakeTouch(held, location, ending ? kTouchPhaseEnded : kTouchPhaseMoved);
                held.location = location;
                held.down = !ending;
            }
            SendTouches(ending ? kTouchesEnded : kTouchesMoved, touches, count);
        }

        // [SECTION] Keys
        void DeliverKey(void* data)
        {
            KeyEvent* key = static_cast<KeyEvent*>(data);
            if (TextInput::GetFirstResponder() != nullptr)
            {
                switch (key->action)
                {
                    case kKeyText: TypeText(key->text); break;
                    case kKeyReturn:
                        // A single-line field answers Return itself; elsewhere Return is Done.
                        if (dynamic_cast<TextField*>(TextInput::GetFirstResponder()) != nullptr)
                            TapReturn();
                        else
                            TapDone();
                        break;
                    case kKeyDelete: DeleteBackward(); break;
                    case kKeyCancel: TapCancel(); break;
                }
            }
            MORVA_DELETE(key, kMemUtility);
        }

        // UTF-8 of a key's character (keysyms of Latin-1 and of Unicode); 0 bytes for none.
        size_t KeysymToUtf8(KeySym keysym, char out[8])
        {
            uint32_t code = 0;
            if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
                code = (uint32_t)keysym;
            else if ((keysym & 0xFF000000u) == 0x01000000u)
                code = (uint32_t)(keysym & 0x00FFFFFFu);
            // A keysym outside both ranges leaves the code at 0 and is refused here too, along
            // with control characters, surrogates and values beyond the end of Unicode.
            if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return 0;
            size_t n = 0;
            if (code < 0x80)
                out[n++] = (char)code;
            else if (code < 0x800)
            {
                out[n++] = (char)(0xC0 | (code >> 6));
                out[n++] = (char)(0x80 | (code & 0x3F));
            }
            else if (code < 0x10000)
            {
                out[n++] = (char)(0xE0 | (code >> 12));
                out[n++] = (char)(0x80 | ((code >> 6) & 0x3F));
                out[n++] = (char)(0x80 | (code & 0x3F));
            }
            else
            {
                out[n++] = (char)(0xF0 | (code >> 18));
                out[n++] = (char)(0x80 | ((code >> 12) & 0x3F));
                out[n++] = (char)(0x80 | ((code >> 6) & 0x3F));
                out[n++] = (char)(0x80 | (code & 0x3F));
            }
            // The terminator is not counted in the result, but the text is later passed on as a C
            // string and needs it.
            out[n] = 0;
            return n;
        }

        // Sorts a key press into one of the four actions and queues a copy. Return, Backspace and
        // Escape are tested first because their keysyms stand for no printable character and would
        // otherwise be dropped.
        void HandleKey(XKeyEvent& event)
        {
            char buffer[16];
            KeySym keysym = 0;
            XLookupString(&event, buffer, (int)sizeof(buffer), &keysym, nullptr);
            // Zeroed, so the text is an empty string for the actions that carry none.
            KeyEvent key = {};
            if (keysym == XK_Return || keysym == XK_KP_Enter)
                key.action = kKeyReturn;
            else if (keysym == XK_BackSpace)
                key.action = kKeyDelete;
            else if (keysym == XK_Escape)
                key.action = kKeyCancel;
            else if ((event.state & (ControlMask | Mod1Mask)) != 0 || KeysymToUtf8(keysym, key.text) == 0)
                return;
            else
                key.action = kKeyText;
            // A heap copy, because the local event is gone by the time the queued input runs;
            // DeliverKey deletes it.
            KeyEvent* queued = MORVA_NEW(KeyEvent, kMemUtility)(key);
            RunLoop::Main().QueueInput(&DeliverKey, queued);
        }

        // [SECTION] Events
        // Focus that moves between the window's own parts, follows the pointer or comes with
        // a grab is no change of the application's focus.
        bool IsRealFocusChange(const XFocusChangeEvent& event)
        {
            return (event.mode == NotifyNormal || event.mode == NotifyWhileGrabbed) && event.detail != NotifyInferior &&
                   event.detail != NotifyPointer && event.detail != NotifyPointerRoot && event.detail != NotifyDetailNone;
        }

        void HandleEvent(DesktopWindowState& state, XEvent& event)
        {
            switch (event.type)
            {
                case ButtonPress:
                    // Only the left button makes touches; X also reports the wheel as buttons.
                    // Holding Control at the press adds the mirrored touch, which then lasts until
                    // the release whatever happens to the key.
                    if (event.xbutton.button == Button1)
                        BeginTouches(state, event.xbutton.x, event.xbutton.y, (event.xbutton.state & ControlMask) != 0);
                    break;
                case MotionNotify:
                    // The window asks for motion with any button held, so a drag with another
                    // button also arrives here and is ignored.
                    if (state.touches[kPrimaryTouch].down)
                        FollowTouches(state, event.xmotion.x, event.xmotion.y, false);
                    break;
                case ButtonRelease:
                    if (event.xbutton.button == Button1)
                        FollowTouches(state, event.xbutton.x, event.xbutton.y, true);
                    break;
                case KeyPress: HandleKey(event.xkey); break;
                case FocusIn:
                    // Posted as a task because becoming active or inactive calls into the
                    // application, which must not happen in the middle of a frame.
                    if (IsRealFocusChange(event.xfocus))
                        RunLoop::Main().Perform(&ActivateTask, nullptr);
                    break;
                case FocusOut:
                    if (IsRealFocusChange(event.xfocus))
                        RunLoop::Main().Perform(&ResignTask, nullptr);
                    break;
                case ClientMessage:
                    // The window manager asks for the window to close by sending this atom; it
                    // does not destroy the window itself. The application is told to terminate and
                    // the window stays until CloseDesktopWindow.
                    if ((Atom)event.xclient.data.l[0] == state.deleteWindow)
                        RunLoop::Main().Perform(&TerminateTask, nullptr);
                    break;
                case DestroyNotify:
                    if (event.xdestroywindow.window == state.window)
                    {
                        // Set at once and not in the task, so that presents stop using the window
                        // without waiting for the run loop, and closing does not destroy it a
                        // second time.
                        state.destroyed.store(true);
                        RunLoop::Main().Perform(&TerminateTask, nullptr);
                    }
                    break;
                case ConfigureNotify:
                    if (event.xconfigure.window == state.window && event.xconfigure.width > 0 && event.xconfigure.height > 0 &&
                        (event.xconfigure.width != state.size.width || event.xconfigure.height != state.size.height))
                    {
                        // Only the last size of a run of changes matters.
                        if (!state.resizePending)
                            RunLoop::Main().Perform(&ResizeTask, nullptr);
                        state.resizePending = true;
                        state.pendingSize = PixelSize{event.xconfigure.width, event.xconfigure.height};
                    }
                    break;
                default: break;
            }
        }

        // The run loop's input source. It reads only while events are pending, because XNextEvent
        // would block on an empty queue and hold up the main thread.
        void PollWindowEvents(void*)
        {
            DesktopWindowState* state = s_Window;
            if (state == nullptr)
                return;
            while (XPending(state->display) > 0)
            {
                XEvent event;
                XNextEvent(state->display, &event);
                HandleEvent(*state, event);
            }
        }

        // Sets the old name property for simple window managers and the UTF-8 one, which newer
        // window managers prefer and which shows characters beyond Latin-1 correctly. A null title
        // is treated as an empty one.
        void SetTitle(DesktopWindowState& state, const char* title)
        {
            const char* text = title != nullptr ? title : "";
            XStoreName(state.display, state.window, text);
            const Atom utf8 = XInternAtom(state.display, "UTF8_STRING", 0);
            const Atom name = XInternAtom(state.display, "_NET_WM_NAME", 0);
            XChangeProperty(state.display, state.window, name, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text), (int)strlen(text));
        }

        // Callers that do not want the reason may pass null.
        void Fail(core::string* reason, const core::string& text)
        {
            if (reason != nullptr)
                *reason = text;
        }
    }

    // [SECTION] Size rules
    PixelSize FitWindowToDesktop(PixelSize screen, PixelSize desktop)
    {
        const int32_t width = screen.width > 0 ? screen.width : 1;
        const int32_t height = screen.height > 0 ? screen.height : 1;
        if (desktop.width <= 0 || desktop.height <= 0 || (width <= desktop.width && height <= desktop.height))
            return PixelSize{width, height};
        // The side that limits takes the desktop's size exactly; the other follows, in integers.
        int64_t fitWidth = desktop.width, fitHeight = desktop.height;
        // Compares the two shapes by cross-multiplying in 64 bits, without rounding or overflow.
        // For 2048 by 1536 on a desktop of 1280 by 720, 2048 * 720 is less than 1536 * 1280, so
        // the height limits and the width becomes 2048 * 720 / 1536 = 960.
        if ((int64_t)width * desktop.height > (int64_t)height * desktop.width)
            fitHeight = (int64_t)height * desktop.width / width;
        else
            fitWidth = (int64_t)width * desktop.height / height;
        return PixelSize{fitWidth > 0 ? (int32_t)fitWidth : 1, fitHeight > 0 ? (int32_t)fitHeight : 1};
    }

    // Divides by both scales at once. With a window scale of 0.5 and a screen scale of 2 there is
    // one window pixel per point. A scale of zero or less counts as 1, which avoids a division by
    // zero.
    Point WindowPointToScreenPoint(double x, double y, double windowScale, double screenScale)
    {
        const double pixelsPerPoint = (windowScale > 0.0 ? windowScale : 1.0) * (screenScale > 0.0 ? screenScale : 1.0);
        return Point{x / pixelsPerPoint, y / pixelsPerPoint};
    }

    // Accepts exactly two decimal numbers joined by a small x, such as "1280x720", each from 1 to
    // 16384. The size is written only on success, so a caller's default survives a refused text.
    bool ParseWindowSize(const char* text, PixelSize& size)
    {
        if (text == nullptr)
            return false;
        long parts[2] = {0, 0};
        const char* p = text;
        for (int i = 0; i < 2; ++i)
        {
            // strtol would skip leading spaces and take a sign; requiring a digit first refuses
            // both.
            if (*p < '0' || *p > '9')
                return false;
            char* end = nullptr;
            parts[i] = strtol(p, &end, 10);
            // Five digits are enough for 16384. The length test also refuses longer runs of
            // leading zeros and numbers too large for strtol.
            if (end - p > 5 || parts[i] < 1 || parts[i] > kMaxWindowSide)
                return false;
            p = end;
            // Steps over the x as it tests it, so the second round starts at the height.
            if (i == 0 && *p++ != 'x')
                return false;
        }
        if (*p != 0)
            return false;
        size = PixelSize{(int32_t)parts[0], (int32_t)parts[1]};
        return true;
    }

    // [SECTION] Window
    DesktopWindowResult OpenDesktopWindow(const DesktopWindowOptions& options, core::string* reason)
    {
        if (s_Window != nullptr)
            return kDesktopWindowOpened;
        const char* name = getenv("DISPLAY");
        if (name == nullptr || name[0] == 0)
        {
            Fail(reason, "DISPLAY is not set");
            return kDesktopWindowNoDisplay;
        }
        // The blit talks to the server from the presenting thread.
        XInitThreads();
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
        {
            Fail(reason, Format("no X server answers at DISPLAY \"%s\"", name));
            return kDesktopWindowDisplayUnreachable;
        }
        // Installed before any request that may fail on the server. The handler applies to the
        // whole process, not just to this connection.
        XSetErrorHandler(&OnXError);
        const int screenNumber = DefaultScreen(display);
        // The visual has to come from GL, since a surface can be made only for a window whose
        // visual suits the GL configuration. The display's default visual is passed along as the
        // one to start from.
        const unsigned long visualId = UseGLWindowSystemDisplay(display)
                                           ? ChooseGLWindowVisual(XVisualIDFromVisual(DefaultVisual(display, screenNumber)))
                                           : 0;
        XVisualInfo wanted = {};
        wanted.visualid = visualId;
        int found = 0;
        XVisualInfo* visual = visualId != 0 ? XGetVisualInfo(display, VisualIDMask, &wanted, &found) : nullptr;
        if (visual == nullptr || found == 0)
        {
            XCloseDisplay(display);
            Fail(reason, Format("OpenGL ES cannot draw into a window on DISPLAY \"%s\"", name));
            return kDesktopWindowFailed;
        }

        Screen& screen = Screen::Main();
        const double scale = screen.GetScale();
        if (options.screenPixels.width > 0 && options.screenPixels.height > 0)
            screen.SetStandIn(options.screenPixels.width / scale, options.screenPixels.height / scale, scale);
        const Rect bounds = screen.GetBounds();
        // Computed from the bounds even when the option gave pixels, so the window follows what
        // the screen actually took. Rounding, not truncating, keeps a product that falls just
        // below a whole number from losing a pixel.
        const PixelSize pixels = {(int32_t)lround(bounds.size.width * scale), (int32_t)lround(bounds.size.height * scale)};
        const PixelSize desktop = {DisplayWidth(display, screenNumber), DisplayHeight(display, screenNumber)};
        const PixelSize size = FitWindowToDesktop(pixels, desktop);

        DesktopWindowState* state = MORVA_NEW(DesktopWindowState, kMemUtility)();
        state->display = display;
        state->size = size;
        // Taken from the width. A screen 2048 pixels wide in a window of 960 gives 0.46875, which
        // pointer positions and resizes are later divided by.
        state->scale = pixels.width > 0 ? (double)size.width / pixels.width : 1.0;
        const ::Window root = RootWindow(display, screenNumber);
        // A window whose visual differs from its parent's needs a colormap of that visual and its
        // own border pixel; without them the server refuses to create it.
        state->colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        XSetWindowAttributes attributes = {};
        attributes.colormap = state->colormap;
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        // The structure events bring size changes and destruction. Motion is asked for only with a
        // button held, since a pointer that merely hovers makes no touch.
        attributes.event_mask = StructureNotifyMask | FocusChangeMask | KeyPressMask | ButtonPressMask |
                                ButtonReleaseMask | ButtonMotionMask;
        state->window = XCreateWindow(display, root, 0, 0, (unsigned)size.width, (unsigned)size.height, 0, visual->depth,
                                      InputOutput, visual->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                                      &attributes);
        XFree(visual);
        SetTitle(*state, options.title);
        // Without this protocol a window manager would close the window by cutting the connection,
        // and no chance to terminate in order would remain.
        state->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", 0);
        XSetWMProtocols(display, state->window, &state->deleteWindow, 1);
        XMapWindow(display, state->window);
        // Waits until the server has processed the requests, so the window exists there before GL
        // makes a surface on it.
        XSync(display, 0);
        state->surface = CreateGLWindowSurface(state->window);
        if (state->surface == nullptr)
        {
            XDestroyWindow(display, state->window);
            XFreeColormap(display, state->colormap);
            XCloseDisplay(display);
            MORVA_DELETE(state, kMemUtility);
            Fail(reason, Format("OpenGL ES cannot draw into a window on DISPLAY \"%s\"", name));
            return kDesktopWindowFailed;
        }
        // Published before the output and the input source are registered, since both callbacks
        // look the state up through this pointer.
        s_Window = state;
        AddScreenOutput(&Screen::Main(), &state->blit);
        RunLoop::Main().SetInputSource(&PollWindowEvents, nullptr);
        return kDesktopWindowOpened;
    }

    // Does nothing when no window is open. Both callbacks are taken away first, so neither is
    // registered any longer when the surface, the window and the state go.
    void CloseDesktopWindow()
    {
        DesktopWindowState* state = s_Window;
        if (state == nullptr)
            return;
        RunLoop::Main().SetInputSource(nullptr, nullptr);
        RemoveScreenOutput(&state->blit);
        s_Window = nullptr;
        // The GL surface is made on the window and has to go before it.
        DestroyGLWindowSurface(state->surface);
        if (!state->destroyed.load())
            XDestroyWindow(state->display, state->window);
        XFreeColormap(state->display, state->colormap);
        // The connection stays: the contexts' EGL display is made on it.
        XSync(state->display, 0);
        MORVA_DELETE(state, kMemUtility);
    }

    bool IsDesktopWindowOpen()
    {
        return s_Window != nullptr;
    }

    // Returns 0 when no window is open; X gives no window that id.
    unsigned long GetDesktopWindowId()
    {
        return s_Window != nullptr ? s_Window->window : 0;
    }

    PixelSize GetDesktopWindowSize()
    {
        return s_Window != nullptr ? s_Window->size : PixelSize{0, 0};
    }

    // Returns 0 when no window is open, so callers must not divide by it unchecked.
    double GetDesktopWindowScale()
    {
        return s_Window != nullptr ? s_Window->scale : 0.0;
    }
}
