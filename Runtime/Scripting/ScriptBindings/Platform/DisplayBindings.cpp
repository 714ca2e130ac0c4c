#include "Runtime/Scripting/ScriptBindings/Platform/DisplayBindings.h"

#include "Classes/Morva/DisplayManager.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"

namespace
{
    // The inverse of the shell's engine handles. The display manager only compares the
    // screen with its own, so a handle that is no screen finds no connection.
    host::Screen* ScreenOf(void* nativeDisplay)
    {
        if (nativeDisplay == nullptr)
            return nullptr;
        if (nativeDisplay == HostGetDisplayHandle(0))
            return &host::Screen::Main();
        return static_cast<host::Screen*>(nativeDisplay);
    }

    bool IsKnownDisplay(host::Screen* screen)
    {
        return screen != nullptr && DisplayManager::Instance()->displayAvailable(screen);
    }

    void Zero(int32_t* width, int32_t* height)
    {
        if (width != nullptr)
            *width = 0;
        if (height != nullptr)
            *height = 0;
    }
}

namespace DisplayBindings
{
    void GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
    {
        host::Screen* screen = ScreenOf(nativeDisplay);
        if (!IsKnownDisplay(screen))
            return Zero(width, height);
        HostDisplaySystemResolution(screen, width, height);
    }

    void GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
    {
        host::Screen* screen = ScreenOf(nativeDisplay);
        if (!IsKnownDisplay(screen))
            return Zero(width, height);
        HostDisplayRenderingResolution(screen, width, height);
    }

    int32_t RelativeMouseAtImpl(int32_t /*x*/, int32_t /*y*/, int32_t* relativeX, int32_t* relativeY)
    {
        Zero(relativeX, relativeY);
        return 0;
    }
}
