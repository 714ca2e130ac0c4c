#pragma once
// [SECTION] The platform's graphics objects the shell makes when it chooses the rendering
// interface: OpenGL ES contexts (real ones: EGL on Mesa's surfaceless display) and the
// Metal framework with its system device (this machine has no Metal: the framework is
// there when the device profile says so, and a device only when a test scripts one).
// Contexts: any thread (current per thread); frameworks: main thread.
//
// Index: [SECTION] OpenGL ES contexts, Window surfaces, Frameworks and symbols, Stand-in
// controls.

namespace host
{
    // [SECTION] OpenGL ES contexts
    class GLContext;

    // api 2 or 3; shareWith: a context whose objects the new one shares (or null). Null
    // when the context cannot be made (any other api included).
    GLContext* CreateGLContext(int api, GLContext* shareWith = nullptr);
    void DestroyGLContext(GLContext* context);
    int GetGLContextAPI(const GLContext* context);
    // The group whose objects the context shares (the same for every context made to share
    // with another of the group); null for null.
    const void* GetGLContextShareGroup(const GLContext* context);
    // Current per thread. Null makes no context current. False when EGL refuses.
    bool MakeGLContextCurrent(GLContext* context);
    GLContext* GetCurrentGLContext();

    // [SECTION] Window surfaces
    // Without a window system, contexts live on Mesa's surfaceless display. A desktop window
    // (Platform/Host/Window) puts them on EGL's X11 platform over its Xlib connection
    // instead, so that a context can draw into the window. Before the first context is made
    // only: false (nothing changes) once the display was chosen, or when EGL cannot use the
    // connection. Main thread. Contexts made from then on carry no config, so that one
    // context can draw into pbuffer-less framebuffers and a window alike.
    bool UseGLWindowSystemDisplay(void* x11Display);
    bool IsUsingGLWindowSystemDisplay();
    // Chooses the config of window surfaces (8-bit RGB, on the preferred X visual where one
    // is) and answers the X visual a window needs for it; 0 without the window system or a
    // config. The first choice stays.
    unsigned long ChooseGLWindowVisual(unsigned long preferredVisual);

    class GLWindowSurface;
    // A surface over the X window; null without the window system or when EGL refuses.
    GLWindowSurface* CreateGLWindowSurface(unsigned long window);
    // Not while it is being drawn into.
    void DestroyGLWindowSurface(GLWindowSurface* surface);
    // Makes context current on this thread with the surface as its default framebuffer and
    // tells the surface's size in pixels. False (nothing current changed) when EGL refuses.
    bool BeginGLWindowSurfaceDraw(GLContext* context, GLWindowSurface* surface, int* width, int* height);
    // Shows what was drawn (a buffer swap), then makes the context current without a surface
    // again. False when the swap failed.
    bool EndGLWindowSurfaceDraw(GLContext* context, GLWindowSurface* surface);

    // [SECTION] Frameworks and symbols
    // A framework bundle of the system, by path; null when the system has none there.
    class Bundle;
    Bundle* BundleWithPath(const char* path);
    bool LoadBundle(Bundle* bundle);
    void UnloadBundle(Bundle* bundle);
    bool IsBundleLoaded(const Bundle* bundle);
    const char* GetBundlePath(const Bundle* bundle);
    // A function in the images loaded into the process (the system's first, then the
    // program's own); null when none has it.
    void* FindLoadedSymbol(const char* name);

    extern const char kMetalFrameworkPath[];  // "/System/Library/Frameworks/Metal.framework"
    extern const char kMetalCreateDeviceSymbol[];  // "MTLCreateSystemDefaultDevice"
    extern const char kQuartzCoreFrameworkPath[];  // "/System/Library/Frameworks/QuartzCore.framework"
    // A class of a framework bundle by name: the name itself while the framework offers it,
    // else null. QuartzCore offers "CAEAGLLayer", and "CAMetalLayer" where the system has Metal.
    const char* BundleClassNamed(const Bundle* bundle, const char* name);

    // [SECTION] Stand-in controls (tests)
    // The device MTLCreateSystemDefaultDevice answers while the Metal framework is loaded;
    // null (the default) means no device.
    void StandInSetMetalDevice(void* device);
    // Makes every CreateGLContext fail (as a system without OpenGL ES would).
    void StandInRefuseGLContexts(bool refuse);
    // Contexts made since the process started and not destroyed.
    int GetLiveGLContextCount();
}
