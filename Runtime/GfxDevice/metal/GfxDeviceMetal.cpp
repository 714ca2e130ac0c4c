#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <stdint.h>
#include <string.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
    unsigned long long PointerBits(const void* pointer)
    {
        return (unsigned long long)(uintptr_t)pointer;
    }

    struct RenderSurfaceMTL
    {
        RenderSurfaceBase head;
        mtl::Texture* texture;        // retained
        mtl::Texture* secondTexture;  // retained: the resolve or the stencil texture
        uint64_t pixelFormat;
    };

    constinit int s_LiveSurfaces = 0;

    RenderSurfaceMTL* Fill(RenderSurfaceBase* surface, bool isColor, int width, int height, int samples)
    {
        RenderSurfaceMTL* record = reinterpret_cast<RenderSurfaceMTL*>(surface);
        if (record == nullptr)
        {
            record = MORVA_NEW(RenderSurfaceMTL, kMemGfxDevice)();
            memset(static_cast<void*>(record), 0, sizeof(*record));
            ++s_LiveSurfaces;
        }
        record->head.width = width;
        record->head.height = height;
        record->head.depth = 1;
        record->head.samples = samples > 1 ? samples : 1;
        record->head.dim = 2;
        record->head.colorSurface = isColor ? 1 : 0;
        record->head.backBuffer = 1;
        return record;
    }

    void Keep(mtl::Texture*& slot, mtl::Texture* texture)
    {
        objc::Retain(texture);
        objc::Release(slot);
        slot = texture;
    }

    const RenderSurfaceMTL* AsMetal(const RenderSurfaceBase* surface)
    {
        return reinterpret_cast<const RenderSurfaceMTL*>(surface);
    }
}

void MetalBackEndRecreateSurfaceExtraBuffers(void* surface)
{
    GfxBackEndRecordAdd("MetalBackEndRecreateSurfaceExtraBuffers(0x%llx)", PointerBits(surface));
}

RenderSurfaceBase* MetalCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                            mtl::Texture* secondTexture, int width, int height, int samples)
{
    RenderSurfaceMTL* record = Fill(surface, isColor, width, height, samples);
    Keep(record->texture, texture);
    Keep(record->secondTexture, secondTexture);
    record->pixelFormat = texture != nullptr ? texture->GetPixelFormat() : 0;
    GfxBackEndRecordAdd("MetalCreateRenderSurface(%s, 0x%llx, 0x%llx, %d, %d, %d)", isColor ? "color" : "depth",
                        PointerBits(texture), PointerBits(secondTexture), width, height, samples);
    return &record->head;
}

RenderSurfaceBase* MetalCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                 int samples)
{
    RenderSurfaceMTL* record = Fill(surface, isColor, width, height, samples);
    Keep(record->texture, nullptr);
    Keep(record->secondTexture, nullptr);
    record->pixelFormat = 0;
    GfxBackEndRecordAdd("MetalCreateStoragelessSurface(%s, %d, %d, %d)", isColor ? "color" : "depth", width, height,
                        samples);
    return &record->head;
}

void MetalDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    GfxBackEndRecordAdd("MetalDestroyRenderSurface(0x%llx)", PointerBits(surface));
    RenderSurfaceMTL* record = reinterpret_cast<RenderSurfaceMTL*>(surface);
    Keep(record->texture, nullptr);
    Keep(record->secondTexture, nullptr);
    MORVA_DELETE(record, kMemGfxDevice);
    --s_LiveSurfaces;
}

mtl::Texture* MetalSurfaceTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? AsMetal(surface)->texture : nullptr;
}

mtl::Texture* MetalSurfaceSecondTexture(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? AsMetal(surface)->secondTexture : nullptr;
}

uint64_t MetalSurfacePixelFormat(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? AsMetal(surface)->pixelFormat : 0;
}

int MetalLiveSurfaceCount()
{
    return s_LiveSurfaces;
}

void MetalBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxBackEndRecordAdd("MetalBlitToBackBuffer(0x%llx, 0x%llx, 0x%llx)", PointerBits(source), PointerBits(color),
                        PointerBits(depth));
}

mtl::CommandBuffer* GetCurrentRenderCommandBuffer()
{
    GfxBackEndRecordAdd("GetCurrentRenderCommandBuffer");
    return nullptr;
}
