/*
 * Draws a textured unit quad in immediate mode and binds lists of surfaces as render targets. A
 * surface carries its load and store action until the next bind: SetRenderTargetsFromSurfaces
 * fills a zeroed setup, lets TakePendingSurfaceActions move the actions into it, and only then
 * calls SetRenderTargets. That uses the actions up, so binding the same surface again passes 0 for
 * both unless they were set in between.
 */
#include "Runtime/Shaders/Base/QuadAndTargetHelpers.h"

#include <string.h>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

void DrawFullscreenQuad(GfxDevice& device, int channels, bool flipV, const Rectf& rect)
{
    const float u0 = rect.x;
    const float u1 = rect.x + rect.width;
    float v0 = rect.y;
    float v1 = rect.y + rect.height;
    // Only the texture coordinates swap, so the winding stays the same: with rect (0, 0, 1, 1) the
    // corners at y 0 get v 1 and those at y 1 get v 0.
    if (flipV)
    {
        const float v = v0;
        v0 = v1;
        v1 = v;
    }
    device.ImmediateBegin(2, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void TakePendingSurfaceActions(RenderTargetSetup& setup, bool withDepth)
{
    for (int i = 0; i < setup.colorCount && i < kGfxMaxRenderTargets; ++i)
    {
        RenderSurfaceBase* color = setup.color[i];
        if (color == nullptr)
            continue;
        setup.colorLoadAction[i] = color->storeState;
        setup.colorStoreAction[i] = color->keepState;
        // Cleared at once, so a surface listed in two slots gives its actions to the first and 0
        // to the second.
        color->storeState = 0;
        color->keepState = 0;
    }
    if (withDepth && setup.depth != nullptr)
    {
        setup.depthLoadAction = setup.depth->storeState;
        setup.depthStoreAction = setup.depth->keepState;
        setup.depth->storeState = 0;
        setup.depth->keepState = 0;
    }
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int cubeFace, int depthSlice,
                                  uint32_t flags)
{
    RenderTargetSetup setup;
    memset(&setup, 0, sizeof(setup));
    if (colorCount < 0)
        colorCount = 0;
    if (colorCount > kGfxMaxRenderTargets)
        colorCount = kGfxMaxRenderTargets;
    setup.colorCount = colorCount;
    // Without an array the count stays and the slots are null, which TakePendingSurfaceActions
    // skips.
    for (int i = 0; i < colorCount; ++i)
        setup.color[i] = colors != nullptr ? colors[i] : nullptr;
    setup.depth = depth;
    TakePendingSurfaceActions(setup, true);
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    SetRenderTargets(device, setup);
}
