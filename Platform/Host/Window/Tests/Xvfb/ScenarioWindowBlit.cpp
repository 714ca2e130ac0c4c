// The window's blit on an X server (run under Tools/with-xvfb.sh): a main screen
// larger than the desktop is shown scaled down, keeping its aspect, and each present of a
// layer on that screen reaches the window the right way up. Read back from the server
// through another connection, as any other program sees the window.
#include <stdio.h>

#include <string>

#include <GLES3/gl3.h>

#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Host/Window/HostDesktopWindow.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    int s_Failures = 0;

    // A failed check is printed and counted but does not stop the run, so one run can report
    // several wrong pixels. main turns the count into the exit code.
    void Check(bool condition, const std::string& what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what.c_str());
            ++s_Failures;
        }
    }

    // The desktop allows 1000 / 2400 = 0.4167 window pixels per screen pixel by height and 0.5 by
    // width. The smaller wins, and 3200 × 0.4167 = 1333.3 becomes 1333.
    enum
    {
        kScreenWidth = 3200,  // pixels, at scale 1
        kScreenHeight = 2400,
        kWindowWidth = 1333,  // the 1600 x 1000 desktop's height limits it
        kWindowHeight = 1000,
    };

    // The pixel's colour as "r,g,b".
    std::string ColourAt(XImage* image, int x, int y)
    {
        const unsigned long pixel = XGetPixel(image, x, y);
        // The server decides where each channel sits in a pixel, so the image's own masks are
        // used. A red mask of 0xFF0000 has 16 zero bits below it, and shifting by 16 brings the
        // channel down to 0 to 255.
        const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
        std::string text;
        for (unsigned long mask : masks)
        {
            // __builtin_ctzl is undefined for 0, hence the test for an empty mask.
            const int shift = mask != 0 ? __builtin_ctzl(mask) : 0;
            text += (text.empty() ? "" : ",") + std::to_string((pixel & mask) >> shift);
        }
        return text;
    }
}

int main()
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    // Mesa reads this variable when it loads its driver, so it is set before the window brings up
    // EGL.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The viewer is a connection of its own and is opened first, so a missing server ends the run
    // here with a plain message.
    Display* viewer = XOpenDisplay(nullptr);
    if (viewer == nullptr)
    {
        fprintf(stderr, "no X server at DISPLAY (run under Tools/with-xvfb.sh)\n");
        return 1;
    }

    host::ResetViewLayer();
    host::DesktopWindowOptions options;
    options.title = "blit";
    options.screenPixels = host::PixelSize{kScreenWidth, kScreenHeight};
    core::string reason;
    const host::DesktopWindowResult opened = host::OpenDesktopWindow(options, &reason);
    Check(opened == host::kDesktopWindowOpened, std::string("the window opens: ") + reason.c_str());
    // Everything below needs the window, so this failure ends the run at once.
    if (opened != host::kDesktopWindowOpened)
        return 1;
    Check(host::IsUsingGLWindowSystemDisplay(), "contexts live on the window system's display");
    const host::PixelSize size = host::GetDesktopWindowSize();
    Check(size.width == kWindowWidth && size.height == kWindowHeight,
          "the screen is shown scaled down to " + std::to_string(size.width) + "x" + std::to_string(size.height));
    // Scaling down concerns the window alone. At scale 1 the screen's bounds in points equal its
    // 3200 pixels.
    Check(host::Screen::Main().GetBounds().size.width == (double)kScreenWidth, "the screen keeps the size asked for");

    host::GLContext* context = host::CreateGLContext(3);
    Check(context != nullptr && host::MakeGLContextCurrent(context), "a context on the window's display");
    host::EAGLLayer layer;
    layer.SetBounds(kScreenWidth, kScreenHeight);
    layer.SetScreen(&host::Screen::Main());
    uint32_t renderbuffer = 0, framebuffer = 0;
    host::GL().GenRenderbuffers(1, &renderbuffer);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // The storage goes to the renderbuffer bound at that moment, so the binding above has to come
    // first.
    Check(host::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, &layer), "the layer gives storage");
    host::GL().GenFramebuffers(1, &framebuffer);
    host::GL().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    host::GL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Red, with the bottom-left quarter blue (framebuffers count rows from the bottom).
    host::GL().Viewport(0, 0, kScreenWidth, kScreenHeight);
    host::GL().ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    host::GL().Clear(GL_COLOR_BUFFER_BIT);
    // The scissor confines the second clear to the quarter, and it stays on over the present on
    // purpose. OpenGL ES clips framebuffer blits to the scissor too, so a blit that ignored it
    // would reach just part of the window.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kScreenWidth / 2, kScreenHeight / 2);
    host::GL().ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    host::GL().Clear(GL_COLOR_BUFFER_BIT);
    Check(host::PresentRenderbuffer(context, GL_RENDERBUFFER), "the layer presents");
    GLint drawBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    Check(drawBinding == (GLint)framebuffer && glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE,
          "the blit leaves the context's bindings and scissor as it found them");
    Check(host::GetCurrentGLContext() == context, "the presenting context stays current");

    // XGetImage needs the window to be viewable and the rectangle to lie inside it, which is why
    // the size was checked before.
    XImage* image = XGetImage(viewer, host::GetDesktopWindowId(), 0, 0, kWindowWidth, kWindowHeight, AllPlanes, ZPixmap);
    Check(image != nullptr, "the window can be read back");
    if (image != nullptr)
    {
        struct Probe
        {
            int x, y;
            const char* colour;
        };
        // Window rows count from the top: the blue quarter is at the bottom left.
        const Probe probes[] = {{100, 100, "255,0,0"}, {1200, 100, "255,0,0"}, {100, 900, "0,0,255"},
                                {600, 550, "0,0,255"}, {1200, 900, "255,0,0"}, {700, 450, "255,0,0"}};
        // The colours meet at column 666 and row 500 of the window. The probes (600, 550) and
        // (700, 450) lie close to that corner on opposite sides, so a flipped or wrongly scaled
        // picture shows up there.
        for (const Probe& probe : probes)
        {
            const std::string seen = ColourAt(image, probe.x, probe.y);
            Check(seen == probe.colour, "window pixel (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                                            ") is " + seen + ", expected " + probe.colour);
        }
        XDestroyImage(image);
    }

    // The GL objects are deleted while their context is still current. Then the context goes, and
    // the window last.
    host::GL().DeleteFramebuffers(1, &framebuffer);
    host::GL().DeleteRenderbuffers(1, &renderbuffer);
    host::MakeGLContextCurrent(nullptr);
    host::DestroyGLContext(context);
    host::CloseDesktopWindow();
    Check(!host::IsDesktopWindowOpen() && host::GetDesktopWindowId() == 0, "the window is gone after closing");
    XCloseDisplay(viewer);
    if (s_Failures == 0)
        printf("ScenarioWindowBlit: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
