#include "Runtime/GfxDevice/RenderSurface.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"

RenderTargetSetup MakeRenderTargetSetup(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    memset(&setup, 0, sizeof(setup));
    setup.colorCount = colorCount;
    for (int i = 0; i < colorCount && i < kGfxMaxRenderTargets; ++i)
        setup.color[i] = colors[i];
    setup.depth = depth;
    setup.cubemapFace = -1;
    return setup;
}

void SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup)
{
    // The back ends read as many colour slots as the count says.
    if (setup.colorCount < 0 || setup.colorCount > kGfxMaxRenderTargets)
    {
        ErrorString(Format("SetRenderTargets: color count %d is out of range", setup.colorCount).c_str());
        return;
    }
    for (int i = 0; i < setup.colorCount; ++i)
    {
        const RenderSurfaceBase* color = setup.color[i];
        if (color == nullptr)
        {
            ErrorString("SetRenderTargets: Cannot set a null surface as a color render target");
            return;
        }
        if (color->colorSurface == 0)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface == 1)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    device.m_ActiveCubeFace = setup.cubemapFace;
    device.m_ActiveMipLevel = setup.mipLevel;
    device.m_ActiveDepthSlice = setup.depthSlice;
    device.SetRenderTargetsImpl(setup);
}

RenderSurfaceBase* CloneRenderSurfaceWithTextureID(GfxDevice& device, TextureID textureID, RenderSurfaceBase* source)
{
    if (source == nullptr)
        return nullptr;
    RenderSurfaceBase* clone = device.AllocRenderSurface(source->colorSurface != 0);
    device.AliasRenderSurface(clone, source);
    const TextureID oldTexture = clone->textureID;
    clone->textureID = textureID;
    device.AssignRenderSurfaceTextureID(clone, oldTexture);
    return clone;
}
