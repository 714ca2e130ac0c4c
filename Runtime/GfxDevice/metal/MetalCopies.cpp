// GfxDeviceMetal: the final blit, texture copies, mip generation, reading pixels back, and
// the shell's display-texture entry points.

#include <string.h>

#include <vector>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    // Prepare looks up vprog and fshader by name, so renaming one here means renaming it there.
    // Clip position and texture coordinate travel packed in one float4, as xy and zw.
    const char kFinalBlitSource[] =
        "#include <metal_stdlib>\n"
        "using namespace metal;\n"
        "struct VertexIn { float4 position [[ attribute(0) ]]; };\n"
        "struct VertexOut { float4 position [[ position ]]; float2 uv; };\n"
        "vertex VertexOut vprog(VertexIn input [[ stage_in ]])\n"
        "{\n"
        "    VertexOut output;\n"
        "    output.position = float4(input.position.xy, 0.0, 1.0);\n"
        "    output.uv = input.position.zw;\n"
        "    return output;\n"
        "}\n"
        "constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);\n"
        "fragment half4 fshader(VertexOut input [[ stage_in ]], texture2d<half> source [[ texture(0) ]])\n"
        "{\n"
        "    return source.sample(blitSampler, input.uv);\n"
        "}\n";

    // Corners as x, y, u, v, with v growing downwards: corner 0 is the top left (-1, 1) with uv
    // (0, 0), corner 2 the bottom right (1, -1) with uv (1, 1), so the picture is not flipped.
    const float kBlitVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
    const uint16_t kBlitIndices[6] = {0, 1, 2, 2, 3, 0};

    // Renderable colour formats of the layer's numbering: copies between formats draw
    // into these.
    bool IsRenderableColorFormat(uint64_t format)
    {
        // CopyTextures asks this about the destination. A format left out of the list is not drawn
        // into; it gets a view that reinterprets the bits instead of converting the values.
        static const uint64_t kRenderable[] = {10, 11, 20, 25, 40, 41, 42, 53, 55, 60, 65, 70, 71, 80, 81, 90, 92, 93,
                                               103, 105, 110, 115, 123, 125};
        for (uint64_t renderable : kRenderable)
            if (renderable == format)
                return true;
        return false;
    }

    // The smallest extent a copy of the format moves.
    uint32_t BlockSize(uint64_t format)
    {
        // 160 and 161 divide to 0 and give 16, 162 and 163 divide to 1 and give 8, and the pattern
        // repeats from 164.
        if (format >= 160 && format <= 167)
            return (format - 160) / 2 % 2 == 0 ? 16 : 8;  // 2 and 4 bits per pixel
        if (format >= 170 && format <= 183)
            return 4;
        // A format without table info gives 1, so the result is never 0 and can serve as a lower
        // bound for a copy's size.
        const mtl::PixelFormatInfo* info = mtl::GetPixelFormatInfo(format);
        return info != nullptr && info->blockWidth > 1 ? info->blockWidth : 1;
    }

    // Engine format of the bytes a readback gives.
    int ReadbackFormat(uint64_t format)
    {
        // ReadPixels lays out its image by this result, so the bytes per pixel have to match those
        // GetBytes writes. The sRGB and plain variants share a result because the bytes are copied
        // without being decoded.
        switch (format)
        {
            case mtl::kPixelFormatRGBA8Unorm:
            case mtl::kPixelFormatRGBA8Unorm_sRGB: return 4;
            case mtl::kPixelFormatRGBA16Float: return 17;
            case mtl::kPixelFormatRGBA32Float: return 20;
            default: return 14;
        }
    }

    // Counts slices as the copy calls index them, with each cube face a slice of its own: a cube
    // with array length 2 has 12, and one with length 0 still has 6.
    uint32_t ElementCount(const mtl::Texture* texture)
    {
        const mtl::TextureDescriptor& desc = texture->GetDescriptor();
        if (desc.textureType == mtl::kTextureCube)
            return 6 * (desc.arrayLength > 0 ? desc.arrayLength : 1);
        if (desc.textureType == mtl::kTexture2DArray)
            return desc.arrayLength;
        return 1;
    }
}

// [SECTION] Final blit
MetalFinalBlit::~MetalFinalBlit()
{
    objc::Release(m_Pipeline);
    objc::Release(m_Vertices);
    objc::Release(m_Indices);
    objc::Release(m_Vertex);
    objc::Release(m_Fragment);
    objc::Release(m_Library);
}

// Must run before Blit, which draws into the texture stored here with the pipeline chosen here.
// The destination is borrowed and has to stay alive until the last Blit into it. Library,
// functions and quad buffers are kept once built; only the pipeline depends on the target.
void MetalFinalBlit::Prepare(GfxDeviceMetal& device, mtl::Texture* destination)
{
    // Stored even when null, so that a following Blit does nothing instead of drawing into the
    // previous target.
    m_Destination = destination;
    if (destination == nullptr)
        return;
    mtl::Device* metal = device.GetMetalDevice();
    if (m_Library == nullptr)
    {
        m_Library = CompileMetalLibrary(metal, kFinalBlitSource, sizeof(kFinalBlitSource) - 1, true);
        if (m_Library == nullptr)
            return;
        objc::AutoreleasePool pool;
        m_Vertex = m_Library->NewFunctionWithName(objc::StringWithUTF8String("vprog"));
        m_Fragment = m_Library->NewFunctionWithName(objc::StringWithUTF8String("fshader"));
        m_Vertices = metal->NewBufferWithBytes(kBlitVertices, sizeof(kBlitVertices), 0);
        m_Indices = metal->NewBufferWithBytes(kBlitIndices, sizeof(kBlitIndices), 0);
    }
    const uint64_t format = destination->GetPixelFormat();
    // One pipeline is cached, so a target of another format replaces it. A null pipeline does not
    // count as cached: a failed build is retried even for the same format.
    if (m_Pipeline != nullptr && format == m_Format)
        return;
    mtl::RenderPipelineDescriptor desc;
    desc.vertexFunction = m_Vertex;
    desc.fragmentFunction = m_Fragment;
    desc.colorAttachments[0].pixelFormat = format;
    desc.sampleCount = 1;
    // One float4 at offset 0 of buffer 0, stepping 16 bytes per vertex, matches the rows of
    // kBlitVertices. Blit has to bind the vertices to the same slot 0.
    desc.vertexDescriptor.SetAttribute(0, mtl::kVertexFormatFloat4, 0, 0);
    desc.vertexDescriptor.SetLayout(0, 16, mtl::kStepPerVertex, 1);
    desc.label = "Final Blit";
    objc::Error* error = nullptr;
    // The old pipeline goes before the new one is known to work. If the build fails, m_Pipeline
    // ends up null and Blit draws nothing.
    objc::Release(m_Pipeline);
    {
        objc::AutoreleasePool pool;
        m_Pipeline = metal->NewRenderPipelineState(desc, &error);
        if (m_Pipeline == nullptr)
        {
            const char* description = error != nullptr ? error->GetLocalizedDescription() : nullptr;
            const char* reason = error != nullptr ? error->GetLocalizedFailureReason() : nullptr;
            PrintfConsole("Metal: Error creating pipeline state: %s\n%s\n", description != nullptr ? description : "",
                          reason != nullptr ? reason : "");
        }
    }
    m_Format = format;
}

// Draws one slice and level of the source over the whole of one slice and level of the prepared
// destination. It ends whatever encoder was open and replaces the context's stored render pass, so
// a caller must set its own pass before drawing again.
void MetalFinalBlit::Blit(GfxDeviceMetal& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                          uint32_t destinationSlice, uint32_t destinationLevel)
{
    if (source == nullptr || m_Destination == nullptr)
        return;
    mtl::Texture* view = nullptr;
    // The shader samples a plain 2D texture, so any other source goes through a view of exactly
    // one slice and one level. For slice 3, level 2, the view's only level is the source's level
    // 2.
    if (sourceSlice != 0 || sourceLevel != 0 || source->GetDescriptor().textureType != mtl::kTexture2D)
    {
        if (!GetGraphicsCaps().hasTextureViewRanges)
        {
            PrintfConsole("Metal: device doesn't support creating texture view with specific slice and level, "
                          "skipping blit\n");
            return;
        }
        view = source->NewTextureView(source->GetPixelFormat(), sourceLevel, 1, sourceSlice, 1);
        if (view == nullptr)
            return;
        source = view;
    }
    // A pipeline that could not be made was logged; drawing without one is invalid.
    if (m_Pipeline == nullptr)
    {
        objc::Release(view);
        return;
    }
    MetalDeviceContext& context = device.GetContext();
    // The open encoder has to end before the pass is set: EnsureRenderPass hands back a render
    // encoder that is already open, and the draw would go to its old targets.
    context.EndEncoding();
    device.EnsureCommandBuffer();
    mtl::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = m_Destination;
    pass.colorAttachments[0].slice = destinationSlice;
    pass.colorAttachments[0].level = destinationLevel;
    // The quad covers every pixel, so the old contents need not be loaded.
    pass.colorAttachments[0].loadAction = mtl::kLoadDontCare;
    pass.colorAttachments[0].storeAction = mtl::kStoreStore;
    context.SetRenderPass(pass);
    if (mtl::RenderCommandEncoder* encoder = context.EnsureRenderPass())
    {
        encoder->SetRenderPipelineState(m_Pipeline);
        encoder->SetCullMode(mtl::kCullNone);
        encoder->SetVertexBuffer(m_Vertices, 0, 0);
        encoder->SetFragmentTexture(source, 0);
        encoder->DrawIndexedPrimitives(mtl::kPrimitiveTriangle, 6, mtl::kIndexUInt16, m_Indices, 0, 1);
        ++m_Draws;
    }
    context.EndEncoding();
    objc::Release(view);
}

// [SECTION] Copies
void GfxDeviceMetal::CopyTextures(TextureID sourceId, int sourceElement, int sourceMip, int mipCount, int elementCount,
                                  int x, int y, int width, int height, TextureID destinationId, int destinationElement,
                                  int destinationMip, int destinationX, int destinationY, bool region)
{
    // Shared path of the three copy entry points. Equal formats are copied as they are; differing
    // formats are either converted by drawing or copied bit for bit through a view of the
    // destination in the source's format.
    mtl::Texture* source = MetalLookupTexture(sourceId);
    mtl::Texture* destination = MetalLookupTexture(destinationId);
    if (source == nullptr || destination == nullptr)
        return;
    EndRenderPass();
    const uint64_t sourceFormat = source->GetPixelFormat();
    const uint32_t block = BlockSize(sourceFormat);
    mtl::Texture* view = nullptr;
    bool drawn = false;
    if (sourceFormat != destination->GetPixelFormat())
    {
        // Drawing fills a whole destination level, so it cannot serve a rectangle; region copies
        // take the view even when the destination could be drawn into.
        if (!IsRenderableColorFormat(destination->GetPixelFormat()) || region)
        {
            const uint32_t levels = destination->GetDescriptor().mipmapLevelCount;
            // The view starts at level 0 and slice 0, so destination indices keep their meaning on
            // it. With ranges available it spans the smaller count of the two textures: 3 source
            // levels and 5 destination levels give 3.
            view = GetGraphicsCaps().hasTextureViewRanges
                       ? destination->NewTextureView(sourceFormat, 0, source->GetDescriptor().mipmapLevelCount < levels
                                                                          ? source->GetDescriptor().mipmapLevelCount
                                                                          : levels,
                                                     0, ElementCount(source) < ElementCount(destination)
                                                            ? ElementCount(source)
                                                            : ElementCount(destination))
                       : destination->NewTextureView(sourceFormat, 0, levels, 0, ElementCount(destination));
            if (view == nullptr)
                return;
            destination = view;
        }
        else
        {
            drawn = true;
        }
    }
    if (drawn)
    {
        // Kept apart from m_ShellBlit, so copies do not displace the pipeline cached for the
        // shell.
        if (m_CopyBlit == nullptr)
            m_CopyBlit = new MetalFinalBlit();
        m_CopyBlit->Prepare(*this, destination);
        for (int e = 0; e < elementCount; ++e)
            for (int level = 0; level < mipCount; ++level)
                m_CopyBlit->Blit(*this, source, (uint32_t)(sourceElement + e), (uint32_t)(sourceMip + level),
                                 (uint32_t)(destinationElement + e), (uint32_t)(destinationMip + level));
        return;
    }
    if (mtl::BlitCommandEncoder* blit = m_Context->BeginBlit())
    {
        for (int e = 0; e < elementCount; ++e)
            for (int level = 0; level < mipCount; ++level)
            {
                // Sizes halve with each copied level but stop at the block size. A width of 16
                // with 4-pixel blocks gives 16, 8, 4 and then 4 again, where the shift alone would
                // give 2.
                const uint32_t w = (uint32_t)(width >> level), h = (uint32_t)(height >> level);
                mtl::Region from = mtl::MakeRegion((uint32_t)(x >> level), (uint32_t)(y >> level), w > block ? w : block,
                                                   h > block ? h : block);
                blit->CopyTextureRegion(source, (uint32_t)(sourceElement + e), (uint32_t)(sourceMip + level), from,
                                        destination, (uint32_t)(destinationElement + e),
                                        (uint32_t)(destinationMip + level), (uint32_t)(destinationX >> level),
                                        (uint32_t)(destinationY >> level));
            }
    }
    // Also reached when no blit encoder could be opened, since the view still has to be released.
    m_Context->EndEncoding();
    objc::Release(view);
}

// Copies the source's levels and elements to the same indices in the destination. The counts come
// from the source alone, so the destination needs at least as many.
void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    mtl::Texture* texture = MetalLookupTexture(source);
    if (texture == nullptr)
        return;
    CopyTextures(source, 0, 0, (int)texture->GetDescriptor().mipmapLevelCount, (int)ElementCount(texture), 0, 0,
                 (int)texture->GetWidth(), (int)texture->GetHeight(), destination, 0, 0, 0, 0, false);
}

void GfxDeviceMetal::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int, TextureID destination,
                                        int destinationElement, int destinationMip, int)
{
    mtl::Texture* texture = MetalLookupTexture(source);
    if (texture == nullptr)
        return;
    CopyTextures(source, sourceElement, sourceMip, 1, 1, 0, 0, (int)texture->GetWidth(), (int)texture->GetHeight(),
                 destination, destinationElement, destinationMip, 0, 0, false);
}

// Passes region as true, so differing formats have their bits reinterpreted through a view and are
// not converted.
void GfxDeviceMetal::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int, int sourceX,
                                       int sourceY, int width, int height, TextureID destination, int destinationElement,
                                       int destinationMip, int destinationX, int destinationY)
{
    // One level: the rectangle is that level's, not shifted again.
    CopyTextures(source, sourceElement, sourceMip, 1, 1, sourceX, sourceY, width, height, destination,
                 destinationElement, destinationMip, destinationX, destinationY, true);
}

// [SECTION] Mips
void GfxDeviceMetal::GenerateMips(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* record = surface != nullptr ? AsMetalSurface(surface) : nullptr;
    // Without flag bit 0x02 or a texture the call does nothing, and the current render pass stays
    // as it is.
    if (record == nullptr || record->texture == nullptr || (record->flags & 0x02) == 0)
        return;
    EndRenderPass();
    if (mtl::BlitCommandEncoder* blit = m_Context->BeginBlit())
        blit->GenerateMipmaps(record->texture);
    m_Context->EndEncoding();
}

// [SECTION] Reading pixels
bool GfxDeviceMetal::ReadPixels(RenderSurfaceBase* surface, int x, int y, int width, int height, ImageBuffer& out)
{
    // Reads a clipped rectangle of level 0 and waits for the GPU. A successful read has committed
    // the command buffer, which is why the callers follow up with EnsureCommandBuffer. Rows are
    // not flipped here; callers that need it do so themselves.
    RenderSurfaceMetal* record = surface != nullptr ? AsMetalSurface(surface) : nullptr;
    if (record == nullptr)
        return false;
    // Reading ends the current pass, so the next pass over these targets has to load what was
    // drawn; a clear would lose it.
    m_ActiveSetup.colorLoadAction[0] = kRenderTargetLoad;
    m_ActiveSetup.depthLoadAction = kRenderTargetLoad;
    record->storeState = 0;
    if (m_ActiveSetup.depth != nullptr)
        m_ActiveSetup.depth->storeState = 0;
    mtl::Texture* source = record->secondTexture != nullptr ? record->secondTexture : record->texture;
    if (source == nullptr)
        return false;
    // The rectangle is clipped to the surface; nothing left reads nothing.
    const int w = (int)source->GetWidth(), h = (int)source->GetHeight();
    // On a surface 100 wide, x = -10 and width = 50 give left 0 and right 40, so 40 columns are
    // read. The output takes this clipped size.
    const int left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    const int right = x + width < w ? x + width : w, bottom = y + height < h ? y + height : h;
    if (right <= left || bottom <= top)
        return false;
    x = left;
    y = top;
    width = right - left;
    height = bottom - top;
    EndRenderPass();
    // GetBytes reads on the CPU at once, so the commit has to wait until the GPU has finished with
    // the texture.
    m_Context->CommitCommandBuffer(true);
    // Turns a y counted from the bottom into one counted from the top: with height 100, y 10 and
    // 20 rows, reading starts at row 70. It needs the clipped values, so it follows the clipping.
    if (!m_InvertProjectionMatrix)
        y = h - y - height;
    const TextureFormat format = (TextureFormat)ReadbackFormat(source->GetPixelFormat());
    out.Reformat(width, height, format);
    const mtl::Region region = mtl::MakeRegion((uint32_t)x, (uint32_t)y, (uint32_t)width, (uint32_t)height);
    // Only a surface with dim 4 reads the active cubemap face; a negative face falls back to slice
    // 0.
    const uint32_t slice = record->dim == 4 && m_ActiveSetup.cubemapFace >= 0 ? (uint32_t)m_ActiveSetup.cubemapFace : 0;
    source->GetBytes(out.GetImageData(), (size_t)out.GetRowBytes(), region, 0, slice);
    return true;
}

// Makes the back buffer the render target and leaves it bound afterwards. The rows in rgba32 are
// packed tightly at the clipped width, 4 bytes per pixel.
bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr)
        return false;
    RenderSurfaceBase* backColor = m_BackBufferColorRecord;
    SetRenderTargets(*this, MakeRenderTargetSetup(1, &backColor, m_BackBufferDepthRecord));
    ImageBuffer pixels;
    const bool read = ReadPixels(m_BackBufferColorRecord, x, y, width, height, pixels);
    // Comes before the result is tested, so the device has a command buffer after a failed read
    // too.
    EnsureCommandBuffer();
    if (!read)
        return false;
    // GetBytes delivers the top row first; the flip puts the bottom row first.
    pixels.FlipImageY();
    ImageView destination(pixels.GetWidth(), pixels.GetHeight(), pixels.GetWidth() * 4, kTexFormatRGBA32, rgba32);
    destination.BlitImage(pixels, 0);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                                   int destinationY)
{
    ImageBuffer pixels;
    const bool read = ReadPixels(m_ActiveSetup.color[0], x, y, width, height, pixels);
    EnsureCommandBuffer();
    // ReadPixels may have ended the pass, and a new encoder starts with nothing bound, so the
    // record of an open pass and of bound state is dropped.
    m_PassOpen = false;
    InvalidateState();
    if (!read)
        return false;
    pixels.FlipImageY();
    image.BlitImageAt(pixels, destinationX, destinationY);
    return true;
}

// Copies a rectangle of the active colour target to the top left of the surface: on the GPU when
// pixel formats match, otherwise by reading back, converting to half floats and uploading. The
// unnamed surface argument has no effect.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase*, int x, int y, int width,
                                           int height)
{
    RenderSurfaceMetal* destination = surface != nullptr ? AsMetalSurface(surface) : nullptr;
    if (destination == nullptr || destination->texture == nullptr || EnsureRenderPass() == nullptr)
        return;
    RenderSurfaceMetal* color = AsMetalSurface(m_ActiveSetup.color[0]);
    m_ActiveSetup.colorLoadAction[0] = kRenderTargetLoad;
    m_ActiveSetup.depthLoadAction = kRenderTargetLoad;
    color->storeState = 0;
    mtl::Texture* source = color->secondTexture != nullptr ? color->secondTexture : color->texture;
    if (source != nullptr && source->GetPixelFormat() == destination->texture->GetPixelFormat())
    {
        EndRenderPass();
        // This path does not clip, so the rectangle must lie inside the source; the unsigned
        // subtraction that makes y count from the top would otherwise wrap.
        if (mtl::BlitCommandEncoder* blit = m_Context->BeginBlit())
            blit->CopyTextureRegion(source, 0, 0,
                                    mtl::MakeRegion((uint32_t)x, source->GetHeight() - (uint32_t)y - (uint32_t)height,
                                                    (uint32_t)width, (uint32_t)height),
                                    destination->texture, 0, 0, 0, 0);
        m_Context->EndEncoding();
    }
    else if (source != nullptr)
    {
        ImageBuffer pixels;
        if (ReadPixels(color, x, y, width, height, pixels))
        {
            ImageBuffer converted(pixels.GetWidth(), pixels.GetHeight(), kTexFormatRGBAHalf);
            converted.BlitImage(pixels, 0);
            destination->texture->ReplaceRegion(
                mtl::MakeRegion(0, 0, (uint32_t)converted.GetWidth(), (uint32_t)converted.GetHeight()), 0, 0,
                converted.GetImageData(), (size_t)converted.GetRowBytes());
        }
        EnsureCommandBuffer();
    }
    m_PassOpen = false;
    InvalidateState();
}

// [SECTION] Display textures for the shell
TextureID GfxDeviceMetal::EnsureTextureID(TextureID* holder, mtl::Texture* texture)
{
    // Reuses the id in the holder, or creates one if there is both a texture and a device. A zero
    // id is written back and returned but not registered; an existing id is registered again even
    // with a null texture.
    TextureID id = holder != nullptr ? *holder : 0;
    if (id == 0 && texture != nullptr && IsGraphicsDeviceCreated())
        id = GetGraphicsDevice().CreateTextureID();
    if (holder != nullptr)
        *holder = id;
    if (id != 0)
        MetalStoreTexture(id, texture);
    return id;
}

void GfxDeviceMetal::RegisterDisplayTexture(TextureID id, mtl::Texture* texture)
{
    MetalStoreTexture(id, texture);
}

void GfxDeviceMetal::PlaceholderTexture(TextureID id)
{
    // An id that already has a texture is left alone, so a placeholder cannot displace real
    // content.
    if (MetalLookupTexture(id) != nullptr)
        return;
    mtl::TextureDescriptor desc;
    desc.width = desc.height = 4;
    desc.pixelFormat = mtl::kPixelFormatRGBA8Unorm;
    mtl::Texture* texture = m_Device->NewTexture(desc);
    if (MetalTextureEntry* entry = MetalStoreTexture(id, texture))
    {
        entry->filter = 1;
        entry->wrap = 1;
        entry->anisotropy = 1;
        entry->flags = 0;
    }
    objc::Release(texture);
}

RenderSurfaceBase* GfxDeviceMetal::SetupExternalSurface(RenderSurfaceBase* surface, bool isColor, int dimension,
                                                        TextureID texture, uint64_t, uint32_t flags, int width,
                                                        int height, int samples)
{
    // Without a device the surface comes back as it was passed, which may be null.
    if (!IsGraphicsDeviceCreated())
        return surface;
    GfxDevice& current = GetGraphicsDevice();
    if (surface == nullptr)
    {
        surface = current.AllocRenderSurface(isColor);
        current.AcquireThreadOwnership();
        current.ReleaseThreadOwnership();
    }
    const bool storageless = (flags & kSurfaceCreationFailed) != 0;
    // The surface and the real one behind it can be separate records, and both need the same
    // description.
    RenderSurfaceBase* records[2] = {surface, current.GetRealRenderSurface(surface)};
    for (RenderSurfaceBase* record : records)
    {
        if (record == nullptr)
            continue;
        record->textureID = texture;
        record->flags = storageless ? 64u : flags;
        record->dim = storageless ? 2 : dimension;
        record->width = width;
        record->height = height;
        record->colorSurface = isColor ? 1 : 0;
        // The sample count is kept within 1 to 4: 0 becomes 1 and 8 becomes 4. A surface whose
        // creation failed gets 1 whatever was asked.
        record->samples = storageless ? 1 : (samples <= 0 ? 1 : (samples > 4 ? 4 : samples));
    }
    return surface;
}

// Stretches the source's first slice and level over the destination's. With a null on either side
// nothing is drawn.
void GfxDeviceMetal::FinalBlitToTexture(mtl::Texture* source, mtl::Texture* destination)
{
    if (m_ShellBlit == nullptr)
        m_ShellBlit = new MetalFinalBlit();
    m_ShellBlit->Prepare(*this, destination);
    m_ShellBlit->Blit(*this, source, 0, 0, 0, 0);
}
