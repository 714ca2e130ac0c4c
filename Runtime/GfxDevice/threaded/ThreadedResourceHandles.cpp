/*
 * Makes and frees the client's render surface handles, copies the part they share with other
 * surfaces, and finds the real surface behind a handle, with the back buffer as fallback.
 */
#include "Runtime/GfxDevice/threaded/ThreadedResourceHandles.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

ThreadedRenderSurface* AllocThreadedRenderSurface(bool colorSurface)
{
    ThreadedRenderSurface* handle = static_cast<ThreadedRenderSurface*>(
        AllocateOrAbort(sizeof(ThreadedRenderSurface), 16, kMemGfxThread, __FILE__, __LINE__));
    // Zeroing comes first, as the raw block has no constructor run on it; the non-zero defaults
    // follow.
    memset(handle, 0, sizeof(*handle));
    handle->samples = 1;
    handle->dim = 2;
    handle->colorSurface = colorSurface ? 1 : 0;
    return handle;
}

void FreeThreadedRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        MORVA_FREE(kMemGfxThread, surface);
}

void CopySurfaceHead(RenderSurfaceBase& destination, const RenderSurfaceBase& source)
{
    // memcpy must not be given overlapping memory, so copying a surface onto itself is skipped.
    if (&destination != &source)
        memcpy(&destination, &source, sizeof(RenderSurfaceBase));
}

RenderSurfaceBase* RealSurfaceOrBackBuffer(const RenderSurfaceBase* surface, const GfxDevice& device, bool color)
{
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    if (real != nullptr)
        return real;
    return color ? device.GetBackBufferColorSurface() : device.GetBackBufferDepthSurface();
}
