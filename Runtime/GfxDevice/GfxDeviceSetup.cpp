/*
 * Keeps the start-up choices for threading and rendering API in plain process-wide variables
 * without locks. The switch parser writes only the force mode and the consumed list, while the
 * threading mode changes only through its setter; nothing here turns one into the other. The
 * render-thread questions ask the live worker and not the stored mode.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

int32_t g_ForceGfxMode = kGfxForceNone;
ConsumedGfxSwitches g_ConsumedGfxSwitches = {};

namespace
{
    constinit GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
    constinit int32_t s_SelectedRenderingAPI = kRenderingAPIOpenGLES2;

    struct ThreadingSwitch
    {
        const char* name;
        const char* consumedName;
        GfxForceMode mode;
    };
    // In the order they are tested.
    constexpr ThreadingSwitch kThreadingSwitches[] = {
        {"force-gfx-direct", "-force-gfx-direct", kGfxForceDirect},
        {"force-gfx-st", "-force-gfx-st", kGfxForceSingleThreaded},
        {"force-gfx-mt", "-force-gfx-mt", kGfxForceThreaded},
    };
    static_assert(sizeof(kThreadingSwitches) / sizeof(kThreadingSwitches[0]) <= ConsumedGfxSwitches::kCapacity);
}

void ParseGfxThreadingSwitches()
{
    g_ConsumedGfxSwitches = ConsumedGfxSwitches{};
    for (const ThreadingSwitch& threadingSwitch : kThreadingSwitches)
    {
        if (HasCommandLineArgument(threadingSwitch.name))
        {
            g_ForceGfxMode = threadingSwitch.mode;
            // The list was just cleared and the return follows, so a run records at most one name:
            // with both force-gfx-direct and force-gfx-mt given, the second stays unrecorded.
            g_ConsumedGfxSwitches.names[g_ConsumedGfxSwitches.count++] = threadingSwitch.consumedName;
            return;
        }
    }
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_ThreadingMode;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_ThreadingMode = mode;
}

bool IsRenderThreadPresent()
{
    return GetRenderThreadWorker() != nullptr;
}

bool IsRenderThread()
{
    // Without a worker no caller can be the render thread, so null answers false.
    GfxDeviceWorker* worker = GetRenderThreadWorker();
    return worker != nullptr && worker->IsWorkerThread();
}

int32_t GetSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI;
}

void SetSelectedRenderingAPI(int32_t api)
{
    s_SelectedRenderingAPI = api;
}
