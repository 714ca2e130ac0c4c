#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <stdint.h>
#include <string.h>

#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    constinit void* s_ContextCallback = nullptr;

    unsigned long long PointerBits(const void* pointer)
    {
        return (unsigned long long)(uintptr_t)pointer;
    }
}

void GlesBackEndCreateSurfaceFramebuffers(void* surface, void* secondSurface, int flags)
{
    GfxBackEndRecordAdd("GlesBackEndCreateSurfaceFramebuffers(0x%llx, 0x%llx, %d)", PointerBits(surface),
                        PointerBits(secondSurface), flags);
}

void GlesBackEndInstallSurface(void* surface)
{
    GfxBackEndRecordAdd("GlesBackEndInstallSurface(0x%llx)", PointerBits(surface));
}

void GlesBackEndSurfaceCall(int index, int value)
{
    GfxBackEndRecordAdd("GlesBackEndSurfaceCall(%d, %d)", index, value);
}

void GlesBackEndSetContextCallback(void* function)
{
    GfxBackEndRecordAdd("GlesBackEndSetContextCallback(0x%llx)", PointerBits(function));
    s_ContextCallback = function;
}

void* GlesBackEndGetContextCallback()
{
    return s_ContextCallback;
}

// [SECTION] Surfaces over the shell's GL objects
struct GlesNativeSurface
{
    RenderSurfaceBase head;
    uint32_t texture;
    uint32_t renderbuffer;
    uint32_t format;
    uint32_t framebuffer;
};

namespace
{
    constinit int s_LiveSurfaces = 0;

    GlesNativeSurface* Fill(RenderSurfaceBase* surface, bool isColor, int dim, int width, int height, int samples)
    {
        GlesNativeSurface* record = reinterpret_cast<GlesNativeSurface*>(surface);
        if (record == nullptr)
        {
            record = MORVA_NEW(GlesNativeSurface, kMemGfxDevice)();
            memset(record, 0, sizeof(*record));
            ++s_LiveSurfaces;
        }
        record->head.width = width;
        record->head.height = height;
        record->head.depth = 1;
        record->head.samples = samples > 1 ? samples : 1;
        record->head.dim = dim;
        record->head.colorSurface = isColor ? 1 : 0;
        record->head.backBuffer = 1;
        return record;
    }
}

RenderSurfaceBase* GLESCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, int dim, uint32_t texture,
                                           uint32_t renderbuffer, uint32_t format, int width, int height, int samples)
{
    GlesNativeSurface* record = Fill(surface, isColor, dim, width, height, samples);
    record->texture = texture;
    record->renderbuffer = renderbuffer;
    record->format = format;
    GfxBackEndRecordAdd("GLESCreateRenderSurface(%s, %d, %u, %u, 0x%X, %d, %d, %d)", isColor ? "color" : "depth", dim,
                        texture, renderbuffer, format, width, height, samples);
    return &record->head;
}

RenderSurfaceBase* GLESCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                int samples)
{
    GlesNativeSurface* record = Fill(surface, isColor, 2, width, height, samples);
    record->texture = record->renderbuffer = record->format = 0;
    GfxBackEndRecordAdd("GLESCreateStoragelessSurface(%s, %d, %d, %d)", isColor ? "color" : "depth", width, height,
                        samples);
    return &record->head;
}

void GLESDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GfxBackEndRecordAdd("GLESDestroyRenderSurface(0x%llx)", PointerBits(surface));
    MORVA_DELETE(reinterpret_cast<GlesNativeSurface*>(surface), kMemGfxDevice);
    --s_LiveSurfaces;
}

void GLESAttachFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    GfxBackEndRecordAdd("GLESAttachFramebuffer(0x%llx, 0x%llx, %u)", PointerBits(color), PointerBits(depth), framebuffer);
    if (color != nullptr)
        reinterpret_cast<GlesNativeSurface*>(color)->framebuffer = framebuffer;
    if (depth != nullptr)
        reinterpret_cast<GlesNativeSurface*>(depth)->framebuffer = framebuffer;
}

uint32_t GLESSurfaceFramebuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? reinterpret_cast<const GlesNativeSurface*>(surface)->framebuffer : 0;
}

uint32_t GLESSurfaceTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? reinterpret_cast<const GlesNativeSurface*>(surface)->texture : 0;
}

uint32_t GLESSurfaceRenderbuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? reinterpret_cast<const GlesNativeSurface*>(surface)->renderbuffer : 0;
}

void GLESBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxBackEndRecordAdd("GLESBlitToBackBuffer(0x%llx, 0x%llx, 0x%llx)", PointerBits(source), PointerBits(color),
                        PointerBits(depth));
}

int GLESLiveSurfaceCount()
{
    return s_LiveSurfaces;
}
