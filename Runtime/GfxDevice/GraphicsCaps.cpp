#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <string.h>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
    constinit GraphicsCaps s_Caps{};
    constinit bool s_Initialized = false;

    enum { kMaxErrorBytes = 255 };
    constinit char s_Error[kMaxErrorBytes + 1] = {};
    constinit bool s_HasError = false;
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_Caps;
}

void InitializeGraphicsCaps()
{
    s_Caps = GraphicsCaps();
    if (IsGraphicsDeviceCreated())
        s_Caps.rendererCode = GetGraphicsDevice().GetRendererCode();
    s_Initialized = true;
}

void ReleaseGraphicsCaps()
{
    s_Caps = GraphicsCaps();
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
