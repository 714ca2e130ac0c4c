#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"

namespace
{
    constinit GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
    constinit GfxDeviceNull* s_Device = nullptr;
    constinit bool s_CreationRefused = false;

    struct ThreadingSwitch
    {
        const char* name;
        GfxThreadingMode mode;
    };
    // In the order they are tested.
    constexpr ThreadingSwitch kThreadingSwitches[] = {
        {"force-gfx-direct", kGfxThreadingModeDirect},
        {"force-gfx-st", kGfxThreadingModeClientWorker},
        {"force-gfx-mt", kGfxThreadingModeThreaded},
    };
}

void ReadGfxThreadingSwitches()
{
    s_ThreadingMode = kGfxThreadingModeDirect;
    for (const ThreadingSwitch& threadingSwitch : kThreadingSwitches)
    {
        if (HasCommandLineArgument(threadingSwitch.name))
        {
            s_ThreadingMode = threadingSwitch.mode;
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

GfxDevice* CreateGfxDevice()
{
    if (s_Device != nullptr)
        return s_Device;
    if (s_CreationRefused)
        return nullptr;
    s_Device = MORVA_NEW(GfxDeviceNull, kMemGfxDevice)();
    // Direct rendering: the current device is itself the platform device.
    SetGfxDevice(s_Device);
    SetRealGfxDevice(nullptr);
    return s_Device;
}

void DestroyGfxDevice()
{
    if (s_Device == nullptr)
        return;
    if (IsGraphicsDeviceCreated() && &GetGraphicsDevice() == s_Device)
        SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    MORVA_DELETE(s_Device, kMemGfxDevice);
    s_Device = nullptr;
}

void SetGfxDeviceCreationRefused(bool refused)
{
    s_CreationRefused = refused;
}

bool IsRenderThreadPresent()
{
    return false;
}

bool IsRenderThread()
{
    return false;
}
