#include "Runtime/Textures/RenderTarget.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
    // Quality levels carry no fields yet; every level has these upload values.
    const int kDefaultAsyncUploadTimeSliceMs = 2;
    const int kDefaultAsyncUploadBufferSizeMB = 4;

    constinit int s_BackBufferActivations = 0;
    constinit int s_TextureManagerUpdates = 0;
}

void SetBackBufferActive()
{
    ++s_BackBufferActivations;
}

void UpdateTextureManager()
{
    ++s_TextureManagerUpdates;
}

void ApplyAsyncUploadSettings()
{
    if (!IsGraphicsDeviceCreated())
        return;
    GetGraphicsDevice().AsyncResourceUpload(kDefaultAsyncUploadTimeSliceMs, kDefaultAsyncUploadBufferSizeMB, false);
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
