/*
 * Runs a camera's image filters as a chain of full-screen passes. The two entry points pick the
 * source and destination from the current camera stack, or from the camera's own target outside a
 * stack, and hand them to the chain. Before a pass, the chain drops the old contents of the
 * texture about to be written, so a texture must never be source and destination of one filter. A
 * null texture stands for the back buffer throughout. The chain releases the temporaries it takes,
 * and leaves the caller's source and destination alone.
 */
#include "Runtime/Camera/ImageEffects.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    typedef void (*FilterFunction)(Object& component, RenderTexture* source, RenderTexture* destination);

    void RunFilter(const ImageFilter& filter, RenderTexture* source, RenderTexture* destination)
    {
        // The method is called through the FilterFunction signature with the component as its
        // first argument. The cast hides a mismatch, so a registered method must have exactly this
        // signature.
        if (filter.component != nullptr && filter.method != nullptr)
            reinterpret_cast<FilterFunction>(filter.method)(*filter.component, source, destination);
    }

    void MarkSurface(RenderSurfaceBase* surface)
    {
        // A full-screen pass may draw straight into the resolved surface.
        constexpr uint32_t kSurfaceMultisampled = 4;
        // A surface with one sample has nothing to resolve, so its flags stay as they are.
        if (surface != nullptr && surface->samples > 1)
            surface->flags |= kSurfaceMultisampled;
    }

    // What the next draw overwrites: the colour unless it is the back buffer, and depth.
    void Discard(GfxDevice& device, RenderTexture* texture)
    {
        if (texture == nullptr)
        {
            RenderSurfaceBase* depth = device.GetBackBufferDepthSurface();
            if (depth != nullptr)
                device.DiscardContents(depth);
            return;
        }
        // Contents are dropped only once the surfaces exist.
        if (texture->EnsureSurfaces())
            texture->DiscardContents(true, true);
    }

    void Release(RenderTexture* texture)
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(texture);
    }

    RenderTexture* Named(RenderTexture* texture)
    {
        if (texture == nullptr)
            return nullptr;
        // Set at each hand-out, so a reused pool texture does not carry over the flip state or
        // name of its last user.
        texture->SetTexelSizeFlip(false);
        texture->SetName("ImageEffects Temp");
        return texture;
    }

    int SliceFor(const RenderTexture* destination) { return destination != nullptr && destination->GetDimension() == 5 ? -1 : 0; }

    // A temporary like source (the back buffer: of screen size); addSRGB in linear space.
    RenderTexture* TemporaryLike(const RenderTexture* source, bool hdr, bool addSRGB)
    {
        if (source == nullptr)
            return ImageEffects::GetTempScreenTexture(false, hdr, 1, false, false, false);
        RenderTextureDesc desc = source->GetRenderTextureDesc();
        // The flag goes into a copy of the descriptor; the source texture itself is unchanged.
        if (addSRGB && GetActiveColorSpace() == 1)
            desc.flags |= RenderTexture::kFlagSRGB;
        return ImageEffects::GetTempTexture(desc, hdr);
    }

    CameraStackRenderingState* CurrentStack()
    {
        // Null covers both a missing manager and a render outside any stack; callers treat the two
        // alike.
        const RenderManager* manager = GetRenderManagerPtr();
        return manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    }
}

void ImageEffects::MarkMultisampled(RenderTexture* texture)
{
    if (texture != nullptr)
    {
        MarkSurface(texture->GetColorSurface());
        MarkSurface(texture->GetDepthSurface());
        return;
    }
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
    {
        MarkSurface(device->GetBackBufferColorSurface());
        MarkSurface(device->GetBackBufferDepthSurface());
    }
}

RenderTexture* ImageEffects::GetTempTexture(const RenderTextureDesc& source, bool hdr)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // Starts from a default descriptor and copies chosen fields, so whatever is not named below
    // keeps its default instead of the source's value.
    RenderTextureDesc desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.volumeDepth = source.volumeDepth;
    desc.dimension = source.dimension;
    desc.vrUsage = source.vrUsage;
    desc.flags = source.flags;
    desc.antiAliasing = 1;
    desc.depthFormat = 0;
    desc.colorFormat = Camera::GetCameraTargetColorFormat(hdr, false, 0);
    return Named(pool->GetTempBufferFromDesc(desc));
}

RenderTexture* ImageEffects::GetTempScreenTexture(bool withDepth, bool hdr, int antiAliasing, bool halfWidth,
                                                  bool halfHeight, bool asTextureArray)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // The negative sizes are the pool's codes for the camera's size: -1 for full and -2 for half,
    // chosen separately for width and height. An array temporary also passes a volume depth of 2.
    const uint32_t flags = asTextureArray ? (uint32_t)RenderBufferManager::kCreate2DArray : 0u;
    RenderTexture* texture =
        asTextureArray
            ? pool->GetTempBufferWithVolumeDepth(halfWidth ? -2 : -1, halfHeight ? -2 : -1, withDepth ? 2 : 0,
                                                 Camera::GetCameraTargetColorFormat(hdr, false, 0), flags, 2, 0, 0,
                                                 antiAliasing)
            : pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, withDepth ? 2 : 0,
                                  Camera::GetCameraTargetColorFormat(hdr, false, 0), flags, 0, 0, antiAliasing);
    return Named(texture);
}

// With filters A, B and C, A reads the source and writes T1, B reads T1 and writes T2, and C reads
// T2 and writes the destination. T1 is released after B and T2 after C, so at most two of these
// temporaries are held at once.
void ImageEffects::RenderChain(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination,
                               const ImageFilter* filters, int filterCount)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || GetGraphicsCaps().npotRenderTextureSupport < 2)
        return;
    if (filterCount <= 0)
    {
        // Leaves before the discard below, so an in-place chain without filters keeps its picture.
        if (source == destination)
            return;
        MarkMultisampled(destination);
        Discard(*device, destination);
        const CameraStackRenderingState* stack = CurrentStack();
        const RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        // Only the last camera of a stack, copying into a texture, is limited to its own pixel
        // rectangle. Back buffer copies and earlier cameras take the plain path.
        const bool intoLastCamerasRect = destination != nullptr && camera != nullptr && stack != nullptr &&
                                         stack->IsLastCamera();
        if (!intoLastCamerasRect)
        {
            Camera::BlitCopy(context, source, destination, SliceFor(destination), false);
            return;
        }
        const RectInt previous = device->GetViewport();
        device->SetViewport(camera->GetPixelRectInt());
        Camera::BlitCopy(context, source, destination, SliceFor(destination), true);
        // The viewport is device state shared with whatever draws next, so the old one is put
        // back.
        device->SetViewport(previous);
        return;
    }

    // The format of the incoming frame decides; a back buffer source counts as not HDR.
    bool hdr = source != nullptr && IsHDRRTFormat(source->GetColorFormat());
    RenderTexture* current = source;
    for (int i = 0; i < filterCount - 1; ++i)
    {
        // Once false this stays false. For an HDR source whose second filter transforms to LDR,
        // the first temporary is HDR and the later ones are not.
        hdr = hdr && !filters[i].transformsToLDR;
        RenderTexture* temporary = TemporaryLike(current, hdr, true);
        Discard(*device, temporary);
        RunFilter(filters[i], current, temporary);
        // The source belongs to the caller; only temporaries made here go back to the pool, and
        // only after the filter has read them.
        if (current != source)
            Release(current);
        current = temporary;
    }

    const ImageFilter& last = filters[filterCount - 1];
    hdr = hdr && !last.transformsToLDR;
    RenderTexture* stand = destination == current ? TemporaryLike(destination, hdr, false) : nullptr;
    RenderTexture* lastDestination = stand != nullptr ? stand : destination;
    MarkMultisampled(lastDestination);
    Discard(*device, lastDestination);
    RunFilter(last, current, lastDestination);
    if (current != source)
        Release(current);
    if (stand != nullptr)
    {
        MarkMultisampled(stand);
        // Only now may the destination lose its contents: until the last filter has run, it is
        // also that filter's input.
        Discard(*device, destination);
        Camera::BlitCopy(context, stand, destination, SliceFor(destination), false);
        Release(stand);
    }
}

namespace
{
    // Outside a stack (a render of its own) the chain starts and ends in the camera's target.
    RenderTexture* RenderInPlace(Camera& camera, ShaderPassContext& context, const ImageFilter* filters,
                                 int filterCount)
    {
        RenderTexture* target = camera.GetCurrentTargetTexture();
        ImageEffects::RenderChain(context, target, target, filters, filterCount);
        return target;
    }
}

RenderTexture* ImageEffects::RenderOpaqueEffects(Camera& camera, ShaderPassContext& context,
                                                 const ImageFilter* filters, int filterCount)
{
    CameraStackRenderingState* stack = CurrentStack();
    if (stack == nullptr)
        return RenderInPlace(camera, context, filters, filterCount);
    RenderTexture* target = stack->GetTarget(true);
    // Ends in the target it started from, so the camera's later drawing carries on over the
    // filtered picture.
    RenderChain(context, target, target, filters, filterCount);
    return camera.GetStackTargetForCamera(*stack);
}

RenderTexture* ImageEffects::RenderEffects(Camera& camera, ShaderPassContext& context,
                                           const ImageFilter* filters, int filterCount)
{
    CameraStackRenderingState* stack = CurrentStack();
    if (stack == nullptr)
        return RenderInPlace(camera, context, filters, filterCount);
    RenderChain(context, stack->GetTarget(true), stack->GetTarget(false), filters, filterCount);
    return stack->IsLastCamera() ? stack->GetFinalTarget() : camera.GetStackTargetForCamera(*stack);
}
