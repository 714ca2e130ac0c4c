/*
 * Keeps a plain counter that rises only for back-buffer activations, with calls to read and zero
 * it.
 */
#include "Runtime/Textures/RenderTarget.h"

namespace
{
    constinit int s_BackBufferActivations = 0;
}

void NoteBackBufferActivation(bool backBuffer)
{
    if (backBuffer)
        ++s_BackBufferActivations;
}

int GetBackBufferActivationCount()
{
    return s_BackBufferActivations;
}

void ResetRenderTargetCallCounts()
{
    s_BackBufferActivations = 0;
}
