#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <string.h>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"

GraphicsCapsGL* g_GraphicsCapsGL = nullptr;

namespace
{
    constinit RegisteredStatic<GraphicsCaps> s_Caps(kMemGfxDevice, 16, "GraphicsCaps", "GfxDevice");
    RegisteredStaticRegistrar s_CapsRegistrar(s_Caps, kRegisteredStaticCreateOnFirstUse, 0);
    constinit bool s_Initialized = false;

    enum { kMaxErrorBytes = 255 };
    constinit char s_Error[kMaxErrorBytes + 1] = {};
    constinit bool s_HasError = false;
}

void GraphicsCaps::FinishSetup()
{
    GetEngineCallbacks().graphicsCapsComputed.Invoke();
}

GraphicsCaps& GetGraphicsCaps()
{
    return *s_Caps.Get();
}

void InitializeGraphicsCaps()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.rendererCode = IsGraphicsDeviceCreated() ? GetGraphicsDevice().GetRendererCode() : 0;
    s_Initialized = true;
}

void ReleaseGraphicsCaps()
{
    if (GraphicsCaps* caps = s_Caps.GetIfExists())
        *caps = GraphicsCaps();
    s_Initialized = false;
}

bool IsGraphicsCapsInitialized()
{
    return s_Initialized;
}

const char* CheckGraphicsCapsSupported()
{
    return s_HasError ? s_Error : nullptr;
}

void SetGraphicsCapsError(const char* textOrNull)
{
    s_HasError = textOrNull != nullptr;
    if (!s_HasError)
    {
        s_Error[0] = '\0';
        return;
    }
    const size_t length = strnlen(textOrNull, kMaxErrorBytes);
    memmove(s_Error, textOrNull, length);
    s_Error[length] = '\0';
}
