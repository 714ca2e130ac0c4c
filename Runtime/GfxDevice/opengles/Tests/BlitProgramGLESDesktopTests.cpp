// The blit program on a desktop 4.5 core context of Mesa, made on a thread of its own so the
// EGL client API bound there leaves the main thread's ES context alone.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <thread>

#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace blit_program_gles_desktop_tests
{

using namespace gles_test;

namespace
{
    // A surfaceless desktop core context made current on the calling thread; false when
    // the machine has none.
    bool MakeDesktopContext(uint32_t major, uint32_t minor, EGLDisplay& display, EGLContext& context)
    {
        // The platform call belongs to an EGL extension, so its address is fetched at run time,
        // and a null address counts as having no context.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return false;
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // The bound API belongs to the calling thread and decides which kind of context
        // eglCreateContext makes, so it is set before the context is created.
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
            return false;
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                           EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // eglChooseConfig can succeed with no match, leaving config unset, hence the separate test
        // of count.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0)
            return false;
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, (EGLint)major, EGL_CONTEXT_MINOR_VERSION,
                                            (EGLint)minor, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    }
}

TEST(BlitProgramGLESMesaDesktop, BuildsAtOpenGL45Core)
{
    bool made = false, created = false, clean = false;
    uint32_t level = kGLContextLevelGL45;
    std::string firstMessage;
    ReleaseGraphicsCaps();
    // The lambda writes the locals above by reference. The main thread reads them after join, so
    // they need no lock.
    std::thread worker([&] {
        EGLDisplay display = EGL_NO_DISPLAY;
        EGLContext context = EGL_NO_CONTEXT;
        made = MakeDesktopContext(4, 5, display, context);
        if (made)
        {
            GLWrapperGLES wrapper;
            {
                // This capture ends with the block, so messages from start-up do not reach the one
                // that watches Create.
                LogCapture quiet;
                wrapper.Init(level);
            }
            wrapper.ResetState();
            BlitProgramGLES blit;
            LogCapture log;
            created = blit.Create(1, false);
            clean = wrapper.CheckErrors(nullptr, "", 0);
            if (!log.messages.empty())
                firstMessage = log.messages[0];
            blit.Release();
            // Teardown runs inward out: the program goes while its context is current, the active
            // wrapper is unset before the local one dies, and the context is unbound before it is
            // destroyed.
            SetActiveGLWrapper(nullptr);
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        // Runs even when no context was made, because the attempt may already have left EGL state
        // on this thread.
        eglReleaseThread();
    });
    worker.join();
    ReleaseGraphicsCaps();
    // The skip has to stand here: inside the lambda it would leave only the lambda, and the checks
    // below would still run.
    if (!made)
        GTEST_SKIP() << "no desktop core context on this machine";
    EXPECT_EQ(level, (uint32_t)kGLContextLevelGL45);
    EXPECT_TRUE(created) << firstMessage;
    EXPECT_TRUE(clean);
}

}  // namespace blit_program_gles_desktop_tests
