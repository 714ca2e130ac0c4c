#include "Runtime/Textures/RenderTarget.h"

namespace
{
    constinit int s_BackBufferActivations = 0;
    constinit int s_TextureManagerUpdates = 0;
}

void NoteBackBufferActivation(bool backBuffer)
{
    if (backBuffer)
        ++s_BackBufferActivations;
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
