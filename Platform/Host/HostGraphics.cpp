/*
 * Keeps one EGL display for the whole process, makes contexts and window surfaces on it, and
 * answers questions about two system frameworks from static bundles. The display is settled once,
 * either by UseGLWindowSystemDisplay or by the first context creation that needs it, and
 * everything later relies on that choice. Drawing to a window takes a fixed order: adopt the
 * window system, choose the visual, create the surface, then begin and end each draw. The current
 * context is tracked per thread beside EGL's own record, so each successful change updates both.
 * On the framework side, the Metal bundle's loaded flag decides whether its device function can be
 * found.
 */
#include "Platform/Host/HostGraphics.h"

#include <dlfcn.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace host
{
    // The extern declarations in the header give these arrays external linkage; a const at
    // namespace scope would otherwise be visible in this file only.
    const char kMetalFrameworkPath[] = "/System/Library/Frameworks/Metal.framework";
    const char kMetalCreateDeviceSymbol[] = "MTLCreateSystemDefaultDevice";
    const char kQuartzCoreFrameworkPath[] = "/System/Library/Frameworks/QuartzCore.framework";

    // shareGroup serves as an identity to compare and is never read through. A context made
    // without sharing points to itself.
    class GLContext
    {
    public:
        EGLContext context;
        int api;
        const GLContext* shareGroup;  // the first context of the group
    };

    class GLWindowSurface
    {
    public:
        EGLSurface surface;
    };

    namespace
    {
        constinit EGLDisplay s_Display = EGL_NO_DISPLAY;
        // Set by the first attempt even if it fails, which separates "not tried yet" from "tried,
        // and there is none".
        constinit bool s_DisplayTried = false;
        constinit bool s_WindowSystem = false;
        // Stays null until ChooseGLWindowVisual picks one; no window surface can be made before
        // that.
        constinit EGLConfig s_WindowConfig = nullptr;
        // EGL's current context is per thread, and so is ours.
        constinit thread_local GLContext* s_Current = nullptr;
        constinit int s_LiveContexts = 0;
        constinit bool s_RefuseContexts = false;
        constinit void* s_MetalDevice = nullptr;
        // Metal starts unloaded and must go through LoadBundle, while QuartzCore counts as loaded
        // from the start.
        constinit Bundle s_MetalBundle = {kMetalFrameworkPath, false};
        constinit Bundle s_QuartzCoreBundle = {kQuartzCoreFrameworkPath, true};

        EGLDisplay Display()
        {
            if (s_DisplayTried)
                return s_Display;
            // Marked before the attempt, so a failure is remembered: later calls return
            // EGL_NO_DISPLAY at once, without initialising or logging again.
            s_DisplayTried = true;
            EGLDisplay display = EGL_NO_DISPLAY;
            // Surfaceless first: no window system is needed.
            auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
            if (getPlatformDisplay != nullptr)
                display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            // Reached when the extension function is missing or gives no display.
            if (display == EGL_NO_DISPLAY)
                display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            EGLint major = 0, minor = 0;
            if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
            {
                ErrorString("OpenGL ES: no EGL display");
                return EGL_NO_DISPLAY;
            }
            // Stored only after eglInitialize succeeded, so a non-null s_Display is one that was
            // initialised.
            s_Display = display;
            return s_Display;
        }

        // The config window surfaces are made with: 8-bit RGB on the connection's default
        // visual where one has it.
        EGLConfig ChooseWindowConfig(EGLDisplay display, unsigned long defaultVisual)
        {
            const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                         EGL_BLUE_SIZE, 8, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
            enum { kMaxConfigs = 64 };
            EGLConfig configs[kMaxConfigs];
            EGLint count = 0;
            // EGL writes at most kMaxConfigs entries and count tells how many, so the loop below
            // stays inside the array.
            if (!eglChooseConfig(display, attributes, configs, kMaxConfigs, &count) || count <= 0)
                return nullptr;
            for (EGLint i = 0; i < count; ++i)
            {
                EGLint visual = 0;
                if (eglGetConfigAttrib(display, configs[i], EGL_NATIVE_VISUAL_ID, &visual) &&
                    (unsigned long)visual == defaultVisual)
                    return configs[i];
            }
            // No config has the wanted visual, so EGL's own best-ranked one is taken. The window
            // must then use that config's visual, which ChooseGLWindowVisual reports.
            return configs[0];
        }

        // Checks the flag at call time as well, so a pointer obtained from FindLoadedSymbol before
        // UnloadBundle answers null afterwards.
        void* StandInCreateMetalDevice()
        {
            return s_MetalBundle.loaded ? s_MetalDevice : nullptr;
        }
    }

    // [SECTION] OpenGL ES contexts
    GLContext* CreateGLContext(int api, GLContext* shareWith)
    {
        // Tested before Display(), so a refused request does not settle the display and
        // UseGLWindowSystemDisplay remains possible.
        if ((api != 2 && api != 3) || s_RefuseContexts)
            return nullptr;
        EGLDisplay display = Display();
        // The bound API is a per-thread setting in EGL, and contexts may be made on any thread, so
        // it is bound for each creation.
        if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
            return nullptr;
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, api == 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
                                           EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        // Configless: the surfaceless display allows it, and on the window system it lets the
        // context draw into the window's surface.
        if (s_WindowSystem || !eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0)
            config = nullptr;
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, api, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, shareWith != nullptr ? shareWith->context : EGL_NO_CONTEXT,
                                              contextAttributes);
        if (context == EGL_NO_CONTEXT)
            return nullptr;
        GLContext* result = MORVA_NEW(GLContext, kMemGfxDevice)();
        result->context = context;
        result->api = api;
        // Taking over the other context's group keeps chains together: if B shares with A and C
        // shares with B, all three report A.
        result->shareGroup = shareWith != nullptr ? shareWith->shareGroup : result;
        ++s_LiveContexts;
        return result;
    }

    void DestroyGLContext(GLContext* context)
    {
        if (context == nullptr)
            return;
        // Released first so that s_Current does not keep pointing at the deleted object. This
        // covers the calling thread only; a context current on another thread has to be released
        // there before it is destroyed.
        if (s_Current == context)
            MakeGLContextCurrent(nullptr);
        eglDestroyContext(s_Display, context->context);
        --s_LiveContexts;
        MORVA_DELETE(context, kMemGfxDevice);
    }

    int GetGLContextAPI(const GLContext* context)
    {
        return context != nullptr ? context->api : 0;
    }

    const void* GetGLContextShareGroup(const GLContext* context)
    {
        return context != nullptr ? context->shareGroup : nullptr;
    }

    bool MakeGLContextCurrent(GLContext* context)
    {
        // Compares the context only, not the surface. During a window draw this returns true and
        // leaves the window surface bound, which is why EndGLWindowSurfaceDraw calls EGL directly.
        if (context == s_Current)
            return true;
        // Only a real context goes through Display(), so releasing never triggers the choice of a
        // display.
        EGLDisplay display = context != nullptr ? Display() : s_Display;
        if (display == EGL_NO_DISPLAY)
            return context == nullptr;
        // Binding a context with no surface depends on EGL's surfaceless-context support, which
        // UseGLWindowSystemDisplay demands of its display.
        const EGLBoolean made = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                                               context != nullptr ? context->context : EGL_NO_CONTEXT);
        if (!made)
            return false;
        // Reached only on success; after a refusal the thread's record keeps the previous context.
        s_Current = context;
        return true;
    }

    GLContext* GetCurrentGLContext()
    {
        return s_Current;
    }

    // [SECTION] Window surfaces
    bool UseGLWindowSystemDisplay(void* x11Display)
    {
        FAIL_IF_RET(x11Display == nullptr, false, "OpenGL ES: no window-system connection");
        // An earlier attempt that found no display counts too. Contexts belong to the display they
        // were made on, so it cannot be switched under them.
        FAIL_IF_RET(s_DisplayTried, false, "OpenGL ES: the display was chosen already; the window system comes too late");
        auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
        EGLDisplay display = getPlatformDisplay != nullptr
                                 ? getPlatformDisplay(EGL_PLATFORM_X11_KHR, x11Display, nullptr)
                                 : eglGetDisplay((EGLNativeDisplayType)x11Display);
        EGLint major = 0, minor = 0;
        FAIL_IF_RET(display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor), false,
                    "OpenGL ES: EGL cannot use the window system's connection");
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        // Either extension name will do. Contexts on this display are created without a config,
        // and MakeGLContextCurrent binds them without a surface, so both abilities are needed
        // before the display is accepted.
        const bool configless = extensions != nullptr && (strstr(extensions, "EGL_KHR_no_config_context") != nullptr ||
                                                          strstr(extensions, "EGL_MESA_configless_context") != nullptr);
        const bool surfaceless = extensions != nullptr && strstr(extensions, "EGL_KHR_surfaceless_context") != nullptr;
        if (!configless || !surfaceless)
        {
            // The connection was initialised but is not adopted. The static state is still
            // untouched, so Display() can choose the surfaceless platform later.
            eglTerminate(display);
            ErrorString("OpenGL ES: the window system's EGL has no configless or surfaceless contexts");
            return false;
        }
        s_Display = display;
        // Makes Display() return this connection instead of looking for one of its own.
        s_DisplayTried = true;
        s_WindowSystem = true;
        s_WindowConfig = nullptr;
        return true;
    }

    bool IsUsingGLWindowSystemDisplay()
    {
        return s_WindowSystem;
    }

    unsigned long ChooseGLWindowVisual(unsigned long preferredVisual)
    {
        if (!s_WindowSystem)
            return 0;
        // preferredVisual matters only until a config is found; later calls answer that config's
        // visual whatever they ask for. A failed search leaves null and is repeated at the next
        // call.
        if (s_WindowConfig == nullptr)
            s_WindowConfig = ChooseWindowConfig(s_Display, preferredVisual);
        EGLint visual = 0;
        if (s_WindowConfig == nullptr || !eglGetConfigAttrib(s_Display, s_WindowConfig, EGL_NATIVE_VISUAL_ID, &visual))
            return 0;
        return (unsigned long)visual;
    }

    // ChooseGLWindowVisual has to come first, and the window should have been created with the
    // visual it answered, since EGL can refuse a window that does not fit the config.
    GLWindowSurface* CreateGLWindowSurface(unsigned long window)
    {
        if (!s_WindowSystem || s_WindowConfig == nullptr || window == 0)
            return nullptr;
        EGLSurface surface = eglCreateWindowSurface(s_Display, s_WindowConfig, (EGLNativeWindowType)window, nullptr);
        FAIL_IF_RET(surface == EGL_NO_SURFACE, nullptr, "OpenGL ES: EGL refused a surface for the window");
        GLWindowSurface* result = MORVA_NEW(GLWindowSurface, kMemGfxDevice)();
        result->surface = surface;
        return result;
    }

    void DestroyGLWindowSurface(GLWindowSurface* surface)
    {
        if (surface == nullptr)
            return;
        eglDestroySurface(s_Display, surface->surface);
        MORVA_DELETE(surface, kMemGfxDevice);
    }

    bool BeginGLWindowSurfaceDraw(GLContext* context, GLWindowSurface* surface, int* width, int* height)
    {
        if (context == nullptr || surface == nullptr || !s_WindowSystem)
            return false;
        // The same surface serves for drawing and reading. If EGL refuses, the function returns
        // before s_Current or the outputs are written.
        if (!eglMakeCurrent(s_Display, surface->surface, surface->surface, context->context))
            return false;
        s_Current = context;
        EGLint w = 0, h = 0;
        // Asked at each draw because a window can change size between draws. A failed query
        // reports 0.
        eglQuerySurface(s_Display, surface->surface, EGL_WIDTH, &w);
        eglQuerySurface(s_Display, surface->surface, EGL_HEIGHT, &h);
        if (width != nullptr)
            *width = w;
        if (height != nullptr)
            *height = h;
        return true;
    }

    bool EndGLWindowSurfaceDraw(GLContext* context, GLWindowSurface* surface)
    {
        if (context == nullptr || surface == nullptr || !s_WindowSystem)
            return false;
        // The swap comes before the surface is unbound, as EGL swaps a surface that is current on
        // the calling thread. Its result is kept, because the surface is released whether or not
        // the swap worked.
        const bool swapped = eglSwapBuffers(s_Display, surface->surface) == EGL_TRUE;
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->context);
        s_Current = context;
        return swapped;
    }

    // [SECTION] Frameworks and symbols
    Bundle* BundleWithPath(const char* path)
    {
        // Paths are compared exactly, and the profile is read at each call, so a changed profile
        // applies to the next request. The answer points to a static bundle: the same pointer each
        // time, and nothing for the caller to free.
        if (path != nullptr && strcmp(path, kMetalFrameworkPath) == 0 && GetDeviceProfile().metalFramework)
            return &s_MetalBundle;
        if (path != nullptr && strcmp(path, kQuartzCoreFrameworkPath) == 0)
            return &s_QuartzCoreBundle;
        return nullptr;
    }

    const char* BundleClassNamed(const Bundle* bundle, const char* name)
    {
        // Bundles are told apart by address, so only the pointer BundleWithPath gives for
        // QuartzCore offers classes.
        if (bundle != &s_QuartzCoreBundle || name == nullptr)
            return nullptr;
        // Returns a literal and not the caller's name, so the result outlives the caller's buffer.
        if (strcmp(name, "CAEAGLLayer") == 0)
            return "CAEAGLLayer";
        if (strcmp(name, "CAMetalLayer") == 0 && GetDeviceProfile().metalFramework)
            return "CAMetalLayer";
        return nullptr;
    }

    bool LoadBundle(Bundle* bundle)
    {
        if (bundle == nullptr)
            return false;
        // A flag and not a count: one UnloadBundle undoes any number of loads.
        bundle->loaded = true;
        return true;
    }

    void UnloadBundle(Bundle* bundle)
    {
        if (bundle != nullptr)
            bundle->loaded = false;
    }

    bool IsBundleLoaded(const Bundle* bundle)
    {
        return bundle != nullptr && bundle->loaded;
    }

    const char* GetBundlePath(const Bundle* bundle)
    {
        return bundle != nullptr ? bundle->path : nullptr;
    }

    void* FindLoadedSymbol(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        // Metal's device function is answered here and never searched for among the process's
        // symbols, so it appears and disappears with the bundle's loaded flag. The caller casts
        // the pointer back to a function that takes nothing and returns void*.
        if (strcmp(name, kMetalCreateDeviceSymbol) == 0)
            return s_MetalBundle.loaded ? reinterpret_cast<void*>(&StandInCreateMetalDevice) : nullptr;
        return dlsym(RTLD_DEFAULT, name);
    }

    // [SECTION] Stand-in controls
    void StandInSetMetalDevice(void* device)
    {
        // The pointer is only stored and handed back; it is neither read through nor released
        // here.
        s_MetalDevice = device;
    }

    void StandInRefuseGLContexts(bool refuse)
    {
        // Affects creation only: contexts that already exist keep working and stay in the live
        // count.
        s_RefuseContexts = refuse;
    }

    int GetLiveGLContextCount()
    {
        return s_LiveContexts;
    }
}
