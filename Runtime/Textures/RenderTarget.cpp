#include "Runtime/Textures/RenderTarget.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
    constinit int s_BackBufferActivations = 0;
    constinit int s_TextureManagerUpdates = 0;
}

void SetBackBufferActive()
{
    ++s_BackBufferActivations;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    RenderSurfaceBase* color = device->GetBackBufferColorSurface();
    SetRenderTargets(*device, MakeRenderTargetSetup(1, &color, device->GetBackBufferDepthSurface()));
}

void UpdateTextureManager()
{
    ++s_TextureManagerUpdates;
}

int GetBackBufferActivationCount()
{
    return s_BackBufferActivations;
}

int GetTextureManagerUpdateCount()
{
    return s_TextureManagerUpdates;
}

void ResetRenderTargetCallCounts()
{
    s_BackBufferActivations = 0;
    s_TextureManagerUpdates = 0;
}
