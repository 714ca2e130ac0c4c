#pragma once
// [SECTION] RenderSurfaceMetal: the Metal back end's render-surface records.
// After the common head: the surface's texture (for depth: the depth texture), a flags
// byte and a second texture (colour: the single-sample resolve texture; depth: the stencil
// texture). Depth records further keep their depth format and the two single-sample
// fallback textures that a multisampled depth surface renders into when the GPU cannot
// store and resolve in one pass. Every texture reference is owned by the record.
// Render thread, or the thread that drives the device.

#include <stdint.h>

#include "Runtime/GfxDevice/RenderSurface.h"

namespace mtl
{
    class Texture;
}

// Bits of RenderSurfaceMetal::metalFlags.
enum RenderSurfaceMetalFlags : uint8_t
{
    kSurfaceSingleSampleFallback = 4,
};

struct RenderSurfaceMetal : RenderSurfaceBase
{
    mtl::Texture* texture;
    uint8_t metalFlags;
    mtl::Texture* secondTexture;
};
static_assert(sizeof(RenderSurfaceMetal) == 56);

struct RenderSurfaceMetalDepth : RenderSurfaceMetal
{
    int32_t depthFormat;
    mtl::Texture* fallbackDepth;
    mtl::Texture* fallbackStencil;
};
static_assert(sizeof(RenderSurfaceMetalDepth) == 80);

inline RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}
inline const RenderSurfaceMetal* AsMetalSurface(const RenderSurfaceBase* surface)
{
    return static_cast<const RenderSurfaceMetal*>(surface);
}
// Null for colour surfaces.
inline RenderSurfaceMetalDepth* AsMetalDepthSurface(RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->colorSurface == 0 ? static_cast<RenderSurfaceMetalDepth*>(surface) : nullptr;
}

// slot takes texture (retained), its previous texture released.
void KeepMetalTexture(mtl::Texture*& slot, mtl::Texture* texture);
// Releases every texture the record holds and nulls the slots.
void ReleaseMetalSurfaceTextures(RenderSurfaceBase* surface);
// destination's textures become source's (retained; the old ones released), the head is
// copied, and for depth records the depth format and fallbacks too. When both name the
// same texture id and size, destination keeps its own flags byte and depth format.
void AliasMetalSurface(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
