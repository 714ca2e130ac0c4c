// GfxDeviceMetal: texture records, uploads and render surfaces.

#include <string.h>

#include <vector>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Halves the largest extent until it reaches 1, so a 256x64 surface of depth 1 has 9 levels
    // (256, 128, down to 1). Sizes of zero or less give 1.
    int FullMipCount(int width, int height, int depth)
    {
        int size = width > height ? width : height;
        size = size > depth ? size : depth;
        int count = 1;
        while (size > 1)
        {
            size >>= 1;
            ++count;
        }
        return count;
    }

    // The descriptor of a surface's main texture.
    mtl::TextureDescriptor SurfaceDescriptor(const RenderSurfaceMetal& surface, uint64_t pixelFormat)
    {
        mtl::TextureDescriptor desc;
        // The fallback flag wins over the surface's own sample count, so a surface that asks for 4
        // samples still gets a single-sample main texture when it is set.
        int samples = (surface.metalFlags & kSurfaceSingleSampleFallback) != 0 ? 1 : surface.samples;
        // Kept within 1 to 4: a count of 0 becomes 1 and a count of 8 becomes 4.
        samples = samples < 1 ? 1 : (samples > 4 ? 4 : samples);
        desc.sampleCount = (uint32_t)samples;
        desc.width = (uint32_t)surface.width;
        desc.height = (uint32_t)surface.height;
        desc.pixelFormat = pixelFormat;
        // surface.depth means depth in pixels for a volume (3) but number of slices for an array
        // (5); the other dimensions ignore it.
        switch (surface.dim)
        {
            case 3: desc.textureType = mtl::kTexture3D; desc.depth = (uint32_t)surface.depth; break;
            case 4: desc.textureType = mtl::kTextureCube; break;
            case 5: desc.textureType = mtl::kTexture2DArray; desc.arrayLength = (uint32_t)surface.depth; break;
            default: desc.textureType = samples > 1 ? mtl::kTexture2DMultisample : mtl::kTexture2D; break;
        }
        // Depth takes part only for volumes, as the slices of an array do not shrink from level to
        // level: a 64x64 array of 200 slices has 7 levels, while a volume of that depth has 8.
        desc.mipmapLevelCount =
            (surface.flags & 0x02) != 0 ? (uint32_t)FullMipCount(surface.width, surface.height, surface.dim == 3 ? surface.depth : 1) : 1;
        desc.usage = GetGraphicsCaps().hasTextureUsage
                         ? (uint32_t)(mtl::kUsageShaderRead | mtl::kUsageShaderWrite | mtl::kUsageRenderTarget)
                         : (uint32_t)mtl::kUsageShaderRead;
        return desc;
    }

    // Describes the single-sample partner of a surface texture. The descriptor is taken by value,
    // so the caller's copy stays as it was and can still be used for the multisampled texture.
    // Type and sample count change together because Metal accepts a multisample type only with
    // more than one sample; size, format, mip count and usage carry over.
    mtl::TextureDescriptor SingleSample(mtl::TextureDescriptor desc)
    {
        desc.sampleCount = 1;
        desc.textureType = mtl::kTexture2D;
        return desc;
    }

    // Names the resolve texture after its main one, so "Shadow" gives "Shadow resolved". Null
    // textures are accepted, which lets callers pass the result of NewTexture straight in, and a
    // main texture with an empty label leaves the other unlabelled.
    void LabelResolved(mtl::Texture* texture, const mtl::Texture* main)
    {
        if (texture == nullptr || main == nullptr || main->GetLabel()[0] == '\0')
            return;
        texture->SetLabel(Format("%s resolved", main->GetLabel()).c_str());
    }
}

// [SECTION] Texture records
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int)
{
    // The integer is the texture pointer itself, so it must come from a live mtl::Texture. It goes
    // into the same records that uploads and color surfaces use.
    MetalStoreTexture(texture, reinterpret_cast<mtl::Texture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    MetalRemoveTexture(texture);
}

// Takes the same path as UnregisterNativeTexture, since registered and uploaded textures are both
// kept through MetalStoreTexture.
void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    MetalRemoveTexture(texture);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return MetalLookupTexture(texture);
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (mtl::Texture* found = MetalLookupTexture(texture))
        found->SetLabel(name);
}

// Only records the sampling settings in the texture's entry; no Metal object is touched here. The
// id must already have an entry, otherwise the settings are dropped and have to be given again
// later.
void GfxDeviceMetal::SetTextureParams(TextureID texture, int, int filter, int wrap, int anisoLevel, float,
                                      bool hasMipMaps, int, int)
{
    MetalTextureEntry* entry = MetalFindTextureEntry(texture);
    if (entry == nullptr)
        return;
    entry->filter = (uint8_t)filter;
    entry->wrap = (uint8_t)wrap;
    entry->anisotropy = (uint8_t)anisoLevel;
    // Only bit 0 tells whether there are mip maps; the other bits survive. Flags of 6 become 7
    // with mip maps, and 7 becomes 6 without.
    entry->flags = (uint8_t)((entry->flags & ~1u) | (hasMipMaps ? 1u : 0u));
}

// [SECTION] Uploads
namespace
{
    // Extent of one axis at a mip level, never below 1, so the short side of a long texture stays
    // at 1 while the other side goes on shrinking. A size of 20 gives 5 at level 2 and 1 at level
    // 5.
    int LevelExtent(int size, int level)
    {
        return size >> level > 0 ? size >> level : 1;
    }

    // Bytes from one row of blocks to the next in a packed level: the level's bytes over its
    // rows of blocks. (A one-pixel-high PVRTC level counts eight rows of pixels, two rows of
    // blocks, so its size is no row pitch.)
    size_t BlockRowBytes(int width, int height, TextureFormat format)
    {
        // Uncompressed formats count as blocks one pixel high, ASTC supplies its own block size,
        // and the remaining compressed formats are taken as four pixels high.
        const int blockHeight = !IsCompressedTextureFormat(format) ? 1
                                : GetASTCBlockSize(format) != 0    ? GetASTCBlockSize(format)
                                                                   : 4;
        // Rounds up so that a partly filled last row of blocks counts: a height of 10 with blocks
        // of 4 gives 3 rows. The guard in the next line avoids a division by zero when the height
        // is 0.
        const size_t rows = (size_t)((height + blockHeight - 1) / blockHeight);
        return GetLevelSize(width, height, format) / (rows > 0 ? rows : 1);
    }

    // One layer of the level in the upload format: decoded, converted or as it is.
    const uint8_t* ConvertLayer(int format, int uploadFormat, int width, int height, const uint8_t* source,
                                size_t available, std::vector<uint8_t>& scratch)
    {
        // Without a conversion the caller's own bytes are returned and scratch stays untouched. In
        // the other cases the result points into scratch and holds only until the next call with
        // the same vector.
        if (uploadFormat == format)
            return source;
        const TextureFormat from = (TextureFormat)format;
        const TextureFormat to = (TextureFormat)uploadFormat;
        if (IsCompressedTextureFormat(from))
        {
            // Decoders write whole blocks: decode into a large enough image, keep the level.
            const int decodeWidth = width < 16 ? 16 : width, decodeHeight = height < 16 ? 16 : height;
            // Four bytes per pixel, as the decoder's output is read as RGBA32 below. A 4x4 level
            // is decoded into a 16x16 image of 1024 bytes.
            std::vector<uint8_t> decoded((size_t)decodeWidth * decodeHeight * 4);
            // The level's real size and the bytes left in the input are passed along with the
            // larger output size. A failed decode gives null, which tells UploadTexture to leave
            // this layer out.
            if (!DecompressNativeTextureFormat(from, width, height, source, available, decodeWidth, decodeHeight,
                                               decoded.data()))
                return nullptr;
            ImageView all(decodeWidth, decodeHeight, decodeWidth * 4, kTexFormatRGBA32, decoded.data());
            scratch.assign(GetLevelSize(width, height, to), 0);
            ImageView level(width, height, (int)GetLevelSize(width, 1, to), to, scratch.data());
            // Cuts the level's own area out of the padded image and converts it to the upload
            // format in the same blit. For a 2x2 level only that corner of the 16x16 decode is
            // kept.
            level.BlitImage(all.GetSubImage(0, 0, width, height), 0);
            return scratch.data();
        }
        scratch.assign(GetLevelSize(width, height, to), 0);
        // ImageView wants a writable pointer, hence the cast; this view serves only as the source
        // of the blit.
        ImageView in(width, height, (int)GetLevelSize(width, 1, from), from, const_cast<uint8_t*>(source));
        ImageView out(width, height, (int)GetLevelSize(width, 1, to), to, scratch.data());
        out.BlitImage(in, 0);
        return scratch.data();
    }
}

// Common path of the 2D, cube and volume uploads. It picks a format the device can take, works out
// how many levels to keep, creates the texture if the id has none, checks how much of the data is
// there and then copies slice by slice. A sliceSize of 0 means the slices are packed one after
// another; any other value is the distance in bytes between their starts.
void GfxDeviceMetal::UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t size,
                                   size_t sliceSize, int width, int height, int depth, int mipCount, int colorSpace)
{
    const bool sRGB = colorSpace == 1;
    int uploadFormat = format;
    uint64_t pixelFormat = 0;
    // The device cannot sample this format, so the pixels are decoded on the CPU. uploadFormat and
    // pixelFormat must describe the same layout, because ConvertLayer produces the first and the
    // texture is created with the second.
    if (IsCompressedFormatUnsupported((TextureFormat)format))
    {
        PrintDecompressionWarning((TextureFormat)format);
        uploadFormat = kTexFormatRGBA32;
        pixelFormat = sRGB ? mtl::kPixelFormatRGBA8Unorm_sRGB : mtl::kPixelFormatRGBA8Unorm;
    }
    else
    {
        // uploadFormat goes in by pointer so that a different layout can be chosen here; if it
        // changes, ConvertLayer converts each layer before the copy.
        pixelFormat = MetalTextureFormat(format, sRGB, &uploadFormat);
    }
    // Levels below the format's smallest extent are dropped (16 for 4-bit PVRTC cubes).
    const bool cube = dimension == 4 || dimension == 6;
    const int minimum = cube && (uploadFormat == 32 || uploadFormat == 33)
                            ? 16
                            : GetMinimumTextureMipSizeForFormat((TextureFormat)uploadFormat);
    const int full = CalculateMipMapCount3D(width, height, dimension == 3 ? depth : 1);
    // The number of levels below the minimum extent. A minimum of 4 drops 2 (the 2x2 and 1x1
    // levels), so a 256x256 texture with all 9 levels keeps 7 and ends at 4x4.
    const int dropped = CalculateMipMapCount(minimum, minimum) - 1;
    // The base level stays even when the texture is smaller than the minimum.
    const int wanted = mipCount - dropped > 1 ? mipCount - dropped : 1;
    // Metal refuses a descriptor with more levels than the size allows, so a mipCount that is too
    // large is cut to the full chain.
    const int levels = wanted < full ? wanted : full;

    // A texture already stored under the id is written in place; the descriptor below matters only
    // for a new one.
    mtl::Texture* target = MetalLookupTexture(texture);
    if (target == nullptr)
    {
        mtl::TextureDescriptor desc;
        desc.width = (uint32_t)width;
        desc.height = (uint32_t)height;
        desc.depth = dimension == 3 ? (uint32_t)depth : 1;
        // For a cube array this is the number of cubes, not of faces. The faces are counted in
        // slices further down, so 2 cubes give a length of 2 here and 12 slices there.
        desc.arrayLength = dimension == 5 || dimension == 6 ? (uint32_t)depth : 1;
        desc.pixelFormat = pixelFormat;
        desc.mipmapLevelCount = (uint32_t)levels;
        desc.usage = GetGraphicsCaps().hasTextureUsage ? 21u : (uint32_t)mtl::kUsageShaderRead;
        // Cube arrays take the cube type (the layer keeps their faces as slices).
        desc.textureType = dimension == 3 ? mtl::kTexture3D
                           : cube         ? mtl::kTextureCube
                           : dimension == 5 ? mtl::kTexture2DArray
                                            : mtl::kTexture2D;
        mtl::Texture* made = m_Device->NewTexture(desc);
        if (made == nullptr)
        {
            MetalRemoveTexture(texture);
            return;
        }
        MetalStoreTexture(texture, made);
        // Gives up the reference that came from NewTexture. From here on the texture lives through
        // the stored record, so the release has to come after the store.
        objc::Release(made);
        target = made;
    }
    // Null data is a valid request: the texture is allocated and its contents are left for later.
    if (data == nullptr)
        return;
    const int slices = dimension == 5 ? depth : dimension == 6 ? depth * 6 : dimension == 4 ? 6 : 1;
    // The data is totalled first: only levels complete in every slice are uploaded.
    const size_t perSliceLimit = sliceSize != 0 ? sliceSize : size;
    uint64_t needed = 0, sliceBytes = 0;
    int complete = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int d = dimension == 3 ? LevelExtent(depth, level) : 1;
        // Sizes are taken in the source format, because that is how the input is laid out,
        // whatever format is uploaded.
        sliceBytes += (uint64_t)GetLevelSize(LevelExtent(width, level), LevelExtent(height, level), (TextureFormat)format) * d;
        needed = sliceSize != 0 ? sliceBytes : sliceBytes * (uint64_t)slices;
        // With a slice distance, the last slice needs only its own levels and not the padding
        // after them: 6 faces 100 bytes apart with 80 bytes of levels need 580 bytes, not 600.
        const bool fits = sliceSize != 0 ? sliceBytes <= perSliceLimit && (uint64_t)sliceSize * (slices - 1) + sliceBytes <= size
                                         : needed <= size;
        // Counts an unbroken run from level 0, so the copy loop can simply stop at this number.
        if (fits && complete == level)
            complete = level + 1;
    }
    if (sliceSize != 0)
        needed = (uint64_t)sliceSize * (slices - 1) + sliceBytes;
    // Short data is reported but is no reason to give up: the complete levels are still copied.
    // The needed size in the message covers all the levels that were planned.
    if (complete < levels)
        ErrorString(Format("Texture %d: upload data holds %llu bytes, %llu are needed; %d of %d mip levels uploaded",
                           texture, (unsigned long long)size, (unsigned long long)needed, complete, levels)
                        .c_str());

    std::vector<uint8_t> scratch;
    const uint8_t* end = data + size;
    const uint8_t* cursor = data;
    for (int slice = 0; slice < slices; ++slice)
    {
        // Jumps over padding at the end of the previous slice. Packed data needs no jump, as the
        // cursor already stands at the next slice.
        if (sliceSize != 0)
            cursor = data + (size_t)slice * sliceSize;
        for (int level = 0; level < complete; ++level)
        {
            const int w = LevelExtent(width, level), h = LevelExtent(height, level);
            const int d = dimension == 3 ? LevelExtent(depth, level) : 1;
            const size_t layer = GetLevelSize(w, h, (TextureFormat)format);
            // The row pitch belongs to the converted pixels, while layer measures the source; the
            // two formats differ whenever ConvertLayer has work to do.
            const size_t rowBytes = BlockRowBytes(w, h, (TextureFormat)uploadFormat);
            for (int z = 0; z < d; ++z)
            {
                const uint8_t* bytes = ConvertLayer(format, uploadFormat, w, h, cursor, (size_t)(end - cursor), scratch);
                if (bytes != nullptr)
                    target->ReplaceRegion(mtl::MakeRegion(0, 0, (uint32_t)w, (uint32_t)h), (uint32_t)level,
                                          dimension == 3 ? (uint32_t)z : (uint32_t)slice, bytes, rowBytes);
                // Moves on even when the layer could not be decoded, so the layers after it are
                // still read from their right place.
                cursor += layer;
            }
        }
    }
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                     int format, int mipCount, uint32_t, int colorSpace)
{
    if (width <= 0 || height <= 0)
        return;
    UploadTexture(texture, 2, format, data, size, 0, width, height, 1, mipCount, colorSpace);
}

// Faces are square, so the width serves as the height too, and faceSize is the distance from one
// face to the next.
void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                                       int format, int mipCount, uint32_t, int colorSpace)
{
    if (width <= 0)
        return;
    (void)size;
    UploadTexture(texture, 4, format, data, faceSize * 6, faceSize, width, width, 1, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                     int depth, int format, int mipCount, uint32_t)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return;
    // Volumes pass color space 0 and so never get an sRGB format.
    UploadTexture(texture, 3, format, data, size, 0, width, height, depth, mipCount, 0);
}

// Overwrites part of one level of an existing texture. Nothing is created or converted here, so
// the data must already be in the format the texture was created with, which may not be the one
// first passed to UploadTexture.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                            int y, int width, int height, int format, int)
{
    mtl::Texture* target = MetalLookupTexture(texture);
    if (target == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    const size_t rowBytes = (size_t)GetLevelSize(width, 1, (TextureFormat)format);
    // Too little data writes nothing at all. A 32x8 region of RGBA32 has rows of 128 bytes and
    // needs 1024.
    if (rowBytes * (size_t)height > size)
        return;
    target->ReplaceRegion(mtl::MakeRegion((uint32_t)x, (uint32_t)y, (uint32_t)width, (uint32_t)height), (uint32_t)mipLevel,
                          0, data, rowBytes);
}

// [SECTION] Render surfaces
int GfxDeviceMetal::GetRenderSurfaceSize(bool colorSurface) const
{
    return colorSurface ? (int)sizeof(RenderSurfaceMetal) : (int)sizeof(RenderSurfaceMetalDepth);
}

// Creates only the textures that are still missing, so a second call on the same surface keeps
// what it has.
bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    RenderSurfaceMetal* record = AsMetalSurface(surface);
    // A surface already marked as failed counts as handled, and no new attempt is made.
    if ((record->flags & kSurfaceCreationFailed) != 0)
        return true;
    const uint64_t pixelFormat = MetalRenderTextureFormat(format, (record->flags & 0x04) != 0);
    const mtl::TextureDescriptor desc = SurfaceDescriptor(*record, pixelFormat);
    if (record->texture == nullptr)
    {
        record->texture = m_Device->NewTexture(desc);
        if (record->texture == nullptr)
            return false;
        // Makes the main texture reachable through the surface's texture id, as for uploaded
        // textures.
        MetalStoreTexture(record->textureID, record->texture);
    }
    // For a color surface the second texture is the single-sample one that receives the resolved
    // image; ResolveColorSurface hands it on.
    if (record->samples > 1 && record->secondTexture == nullptr)
    {
        record->secondTexture = m_Device->NewTexture(SingleSample(desc));
        LabelResolved(record->secondTexture, record->texture);
    }
    return true;
}

// Supplies single-sample depth and stencil textures for surfaces that carry the fallback flag. The
// depth format is recorded before the flag is tested, so it is kept for
// RecreateSurfaceExtraBuffers even if no texture is made.
void GfxDeviceMetal::CreateDepthFallbacks(RenderSurfaceMetal* surface, int depthFormat)
{
    RenderSurfaceMetalDepth* depth = AsMetalDepthSurface(surface);
    if (depth == nullptr)
        return;
    depth->depthFormat = depthFormat;
    if ((depth->metalFlags & kSurfaceSingleSampleFallback) == 0)
        return;
    const mtl::TextureDescriptor desc = SingleSample(SurfaceDescriptor(*depth, mtl::kPixelFormatDepth32Float));
    if (depth->fallbackDepth == nullptr)
    {
        depth->fallbackDepth = m_Device->NewTexture(desc);
        if (depth->fallbackDepth != nullptr && depth->texture != nullptr)
            depth->fallbackDepth->SetLabel(depth->texture->GetLabel());
    }
    // Only depth format 2 comes with stencil, which is a texture of its own beside the
    // Depth32Float one.
    if (depthFormat == 2 && depth->fallbackStencil == nullptr)
    {
        mtl::TextureDescriptor stencil = desc;
        stencil.pixelFormat = mtl::kPixelFormatStencil8;
        depth->fallbackStencil = m_Device->NewTexture(stencil);
        if (depth->fallbackStencil != nullptr && depth->texture != nullptr)
            depth->fallbackStencil->SetLabel(depth->texture->GetLabel());
    }
}

void GfxDeviceMetal::RecreateSurfaceExtraBuffers(RenderSurfaceBase* surface)
{
    RenderSurfaceMetalDepth* depth = AsMetalDepthSurface(surface);
    if (depth == nullptr)
        return;
    // Both pointers must be cleared first, since CreateDepthFallbacks fills only those that are
    // null and would otherwise keep the old textures.
    KeepMetalTexture(depth->fallbackDepth, nullptr);
    KeepMetalTexture(depth->fallbackStencil, nullptr);
    if (depth->samples > 1)
        CreateDepthFallbacks(depth, depth->depthFormat != 0 ? depth->depthFormat : m_BackEndSurfaceOption);
}

bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    RenderSurfaceMetalDepth* record = AsMetalDepthSurface(surface);
    // Depth format 0 asks for no depth buffer, so there is nothing to create and the call
    // succeeds.
    if (record == nullptr || (record->flags & kSurfaceCreationFailed) != 0 || depthFormat == 0)
        return true;
    record->depthFormat = depthFormat;
    const mtl::TextureDescriptor desc = SurfaceDescriptor(*record, mtl::kPixelFormatDepth32Float);
    if (record->texture == nullptr)
    {
        record->texture = m_Device->NewTexture(desc);
        if (record->texture == nullptr)
            return false;
    }
    // Decides between two sources for the single-sample textures: resolve targets made here when
    // the device can resolve multisampled depth, or CreateDepthFallbacks at the end, which acts on
    // the surface's flag.
    const bool resolve = record->samples > 1 && GetGraphicsCaps().hasMultisampleDepthResolve;
    if (resolve && record->fallbackDepth == nullptr)
    {
        record->fallbackDepth = m_Device->NewTexture(SingleSample(desc));
        LabelResolved(record->fallbackDepth, record->texture);
    }
    // In a depth record the second texture holds stencil, unlike in a color record. It copies the
    // depth descriptor, so size and sample count match, as Metal demands of attachments used in
    // one pass.
    if (depthFormat == 2 && record->secondTexture == nullptr)
    {
        mtl::TextureDescriptor stencil = desc;
        stencil.pixelFormat = mtl::kPixelFormatStencil8;
        record->secondTexture = m_Device->NewTexture(stencil);
        if (resolve && record->fallbackStencil == nullptr)
        {
            record->fallbackStencil = m_Device->NewTexture(SingleSample(stencil));
            LabelResolved(record->fallbackStencil, record->secondTexture);
        }
    }
    if (!resolve)
        CreateDepthFallbacks(record, depthFormat);
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // A pass that still draws into this surface has to end before its textures are released below.
    for (int i = 0; i < m_ActiveSetup.colorCount; ++i)
        if (m_ActiveSetup.color[i] == surface)
            EndRenderPass();
    // Only color surfaces are stored under their texture id at creation, so only they have a
    // record to remove.
    if (surface->colorSurface != 0 && surface->textureID > 0)
        MetalRemoveTexture(surface->textureID);
    ReleaseMetalSurfaceTextures(surface);
}

void GfxDeviceMetal::AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    if (destination == nullptr)
        return;
    // A null source undoes an alias: the destination gives up its textures and refers to nothing.
    if (source == nullptr)
    {
        ReleaseMetalSurfaceTextures(destination);
        return;
    }
    AliasMetalSurface(destination, source);
}

void GfxDeviceMetal::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    // Keeps the low 8 bits. The single-sample flag is read when textures are created, so setting
    // it later does not change textures that already exist.
    if (surface != nullptr)
        AsMetalSurface(surface)->metalFlags = (uint8_t)flags;
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase*& surface)
{
    // Only marks the surface; its textures and the caller's pointer stay as they are.
    if (surface != nullptr)
        surface->storeState = 2;
}

// Copies no pixels: the destination takes over the source's single-sample texture as its own. A
// source without one leaves the destination unchanged.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    RenderSurfaceMetal* from = AsMetalSurface(source);
    RenderSurfaceMetal* to = AsMetalSurface(destination);
    if (from->secondTexture == nullptr)
        return;
    KeepMetalTexture(to->texture, from->secondTexture);
    // The destination's id still refers to its former texture, so it is stored again once
    // to->texture has been replaced.
    MetalStoreTexture(to->textureID, to->texture);
}
