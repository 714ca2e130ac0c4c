// The client end to end in one process on Mesa's software rasteriser, as the program runs
// it (the process entry with the real engine, "-frames 30"): the OpenGL ES device draws
// with the main display's context, and every present of a frame shows the main layer once,
// except in the frames whose present the shell skips. Run with the data-folder builder:
//   morva_shell_tests_ScenarioHeadlessPresent <morva_build_data>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Classes/Morva/DisplayManager.h"
#include "Classes/MorvaAppController.h"
#include "Classes/ProcessEntry.h"
#include "Classes/ShellEngine/AssetBundleStreamLoader.h"
#include "Classes/ShellEngine/GlesContextHooks.h"
#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Host/HostGraphics.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

extern char** environ;

namespace
{
    int s_Failures = 0;
    int s_Presents = 0;
    int s_Skipped = 0;
    int s_LayerPresents = 0;
    GLESContextHooks s_Installed = {};

    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    host::EAGLLayer* MainLayer()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        DisplayConnection* main = controller != nullptr ? controller->mainDisplay() : nullptr;
        MorvaDisplaySurfaceGLES* surface = main != nullptr ? main->surfaceGLES() : nullptr;
        return surface != nullptr ? surface->layer : nullptr;
    }

    // The device's present step, watched: the layer's count before and after.
    void WatchedPresent()
    {
        host::EAGLLayer* layer = MainLayer();
        const int before = layer != nullptr ? layer->PresentCount() : 0;
        const bool skipped = skipPresent || didResignActive;
        if (s_Presents == 0)
            Check(host::GetCurrentGLContext() == GetMainDisplayContextGLES() && GetMainDisplayContextGLES() != nullptr,
                  "the device draws with the main display's context");
        s_Installed.presentFrame();
        const int after = layer != nullptr ? layer->PresentCount() : 0;
        ++s_Presents;
        s_Skipped += skipped ? 1 : 0;
        s_LayerPresents += after - before;
        if (after - before != (skipped ? 0 : 1))
        {
            fprintf(stderr, "present %d: the layer presented %d times (skipped: %d)\n", s_Presents, after - before,
                    skipped ? 1 : 0);
            ++s_Failures;
        }
    }

    bool BuildBundle(const char* builder, const std::string& bundle)
    {
        char* const arguments[] = {const_cast<char*>(builder), const_cast<char*>(bundle.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, builder, nullptr, nullptr, arguments, environ) != 0)
            return false;
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <morva_build_data>\n", argv[0]);
        return 2;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    char pattern[] = "/tmp/morva_present_XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        return 2;
    const std::string bundle = std::string(folder) + "/bundle";
    Check(BuildBundle(argv[1], bundle), "the data-folder builder writes the bundle");

    // As the program's main does, then the present step watched.
    InstallAssetBundleStreamLoader();
    InstallGLESContextHooks();
    s_Installed = GLESGetContextHooks();
    GLESContextHooks watched = s_Installed;
    watched.presentFrame = &WatchedPresent;
    GLESSetContextHooks(&watched);

    const char* arguments[] = {argv[0], "-frames", "30", bundle.c_str(), nullptr};
    const int result = ProcessEntry(4, const_cast<char**>(arguments));
    Check(result == 0, "the client exits with 0");
    Check(s_Presents >= 29, "the engine presents every frame the display link ran");
    Check(s_Skipped < s_Presents, "most frames are shown");
    Check(s_LayerPresents == s_Presents - s_Skipped, "the main layer shows every present that is not skipped");
    fprintf(stderr, "%d presents, %d skipped, %d shown\n", s_Presents, s_Skipped, s_LayerPresents);

    (void)system(("rm -rf '" + std::string(folder) + "'").c_str());
    if (s_Failures == 0)
        printf("ScenarioHeadlessPresent: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
