#pragma once
// [SECTION] The Metal back end's forwards to the shell (recording stand-ins).
// No Metal graphics device exists in this build: each forward appends its entry to the
// back-end record (GfxBackEndRecord.h). The surfaces over the shell's Metal textures are
// real records that keep strong references to their textures, so the shell's surface steps
// can hand them over and take them back; nothing renders into them. Main thread, or the
// thread that drives the device.

#include <stdint.h>

namespace mtl
{
    class CommandBuffer;
    class Texture;
}
struct RenderSurfaceBase;

// After the surface changed: recreates the surface's extra buffers.
void MetalBackEndRecreateSurfaceExtraBuffers(void* surface);

// [SECTION] Surfaces over the shell's Metal textures
// Colour: the texture and the texture it resolves into (null: none); depth: the depth and
// the stencil texture. The pixel format is the first texture's. A non-null surface is
// updated in place (its previous references released); else a new one is made.
RenderSurfaceBase* MetalCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                            mtl::Texture* secondTexture, int width, int height, int samples);
RenderSurfaceBase* MetalCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                 int samples);
// Releases the references and frees the record.
void MetalDestroyRenderSurface(RenderSurfaceBase* surface);
mtl::Texture* MetalSurfaceTexture(const RenderSurfaceBase* surface);
mtl::Texture* MetalSurfaceSecondTexture(const RenderSurfaceBase* surface);
uint64_t MetalSurfacePixelFormat(const RenderSurfaceBase* surface);
int MetalLiveSurfaceCount();

// The copy of a rendered target onto the screen's surfaces (recorded only).
void MetalBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The Metal device's command buffer of the frame being recorded: null, no device exists.
mtl::CommandBuffer* GetCurrentRenderCommandBuffer();
