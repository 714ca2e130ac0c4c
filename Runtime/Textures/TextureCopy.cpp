/*
 * Copies pixels between textures on two sides: in main memory, where both textures hold a pixel
 * buffer, and on the graphics device, where there is one. The four entry points take a whole
 * texture, one element with its mips, one level of an element, or a rectangle of a level; the
 * element copy is a loop over the level copy. Arguments are checked first, and a refusal logs an
 * error and returns false. The memory side then goes through a small descriptor of base pointer
 * and format, and is passed over without an error when either side has no pixels.
 */
#include "Runtime/Textures/TextureCopy.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
    // Halves the side once per mip and stops at 1, so narrow textures keep valid levels: side 5 at
    // mip 1 gives 2, side 4 at mip 3 gives 1 instead of 0.
    int CopyLevelSide(int side, int mip) { return side >> mip > 0 ? side >> mip : 1; }

    // The readable pixels of one element: for 2D textures and cube maps one image of the
    // shared storage (made unique first), for arrays one slice, for volumes the buffer.
    struct CopyableData
    {
        // Null means there are no pixels to copy in main memory. Callers test this field before
        // they use the others.
        uint8_t* base = nullptr;
        TextureFormat format = (TextureFormat)-1;
        // Only the whole-texture copy reads this. It counts from the start of the storage, so it
        // fits base only when element 0 was asked for.
        int64_t wholeSize = 0;  // every image of the storage, or the whole buffer
        bool volume = false;
        // Stays 0 for the other classes, whose base already points at the chosen element.
        int element = 0;        // volumes: the slice, addressed per level
    };

    // Decides by the presence of a buffer, not by the readable flag. A texture of another class
    // falls through every branch and returns the empty descriptor, which leaves its copy to the
    // device alone. The texture is not const because fetching the pixels may split shared storage.
    CopyableData GetCopyableImageData(Texture& texture, int element)
    {
        CopyableData out;
        if (texture.Is<Texture2D>())
        {
            Texture2D& t = static_cast<Texture2D&>(texture);
            // Must come before the data pointer is fetched, since splitting can give the texture
            // another storage. Without it, writing to a destination would also change the other
            // textures that share its pixels.
            t.MakeDataUnique();
            SharedTextureData* data = t.GetPixelData();
            // The element was checked against the texture's depth at most; this checks it against
            // the images the storage really holds.
            if (data == nullptr || !data->HasBuffer() || element >= data->GetImageCount())
                return out;
            out.base = data->GetImageData(element);
            out.format = data->GetFormat();
            out.wholeSize = data->GetImageSize() * data->GetImageCount();
        }
        else if (texture.Is<Texture2DArray>())
        {
            Texture2DArray& t = static_cast<Texture2DArray&>(texture);
            if (t.GetPixelsForWriting() == nullptr)
                return out;
            // Slices lie one after another, each with its own full mip chain, so slice 2 starts at
            // twice the slice size. The product is taken in size_t to keep large arrays from
            // overflowing int.
            out.base = t.GetPixelsForWriting() + (size_t)element * (size_t)t.GetSliceSize();
            out.format = t.GetTextureFormat();
            out.wholeSize = t.GetDataSize();
        }
        else if (texture.Is<Texture3D>())
        {
            Texture3D& t = static_cast<Texture3D&>(texture);
            if (t.GetPixelsForWriting() == nullptr)
                return out;
            // Base stays at the start of the volume: a slice has no single address, because each
            // level stores its own slices together. The element is kept for the level lookup
            // instead.
            out.base = t.GetPixelsForWriting();
            out.format = t.GetTextureFormat();
            out.wholeSize = t.GetDataSize();
            out.volume = true;
            out.element = element;
        }
        return out;
    }

    // Level mip of the element (null when a volume's level holds no such slice).
    uint8_t* LevelPointer(const CopyableData& data, const Texture& texture, int mip)
    {
        const int w = texture.GetDataWidth(), h = texture.GetDataHeight();
        // Base already includes the element here, so only the levels before this one are skipped.
        if (!data.volume)
            return data.base + GetMipChainOffset(w, h, data.format, mip);
        // Depth shrinks with the mip as well. A volume 8 deep has 2 slices at mip 2, so element 3,
        // valid at level 0, has no pixels there and the caller skips its memory copy.
        if (data.element >= CopyLevelSide(texture.GetDataDepth(), mip))
            return nullptr;
        // Skips the complete levels before mip, then the earlier slices of this level. For a 4x4x4
        // volume of 4-byte pixels, mip 1 and element 1: 256 bytes for level 0 plus one 2x2 slice
        // of 16 bytes gives offset 272.
        return data.base + GetVolumeMipChainSize(w, h, texture.GetDataDepth(), data.format, mip) +
               (int64_t)data.element * (int64_t)GetLevelSize(CopyLevelSide(w, mip), CopyLevelSide(h, mip), data.format);
    }

    // These errors name no object, as there may be no texture to attach them to. The source is
    // tested first, so two null pointers report only the source.
    bool CheckCopyTextureNotNull(const Texture* source, const Texture* destination)
    {
        if (source == nullptr)
        {
            ErrorString("Graphics.CopyTexture called with null source texture");
            return false;
        }
        if (destination == nullptr)
        {
            ErrorString("Graphics.CopyTexture called with null destination texture");
            return false;
        }
        return true;
    }

    // index in [0, count), else the message (index and count filled in) on texture.
    bool CheckCopyIndex(const Texture& texture, int index, int count, const char* message)
    {
        if (index >= 0 && index < count)
            return true;
        ErrorStringObject(Format(message, index, count).c_str(), texture.GetInstanceID());
        return false;
    }

    // Shared gate of the element, level and region copies. The null test has to stay first,
    // because the checks after it dereference both textures.
    bool ValidateCopyTextureArgs(Texture* source, int sourceElement, int sourceMip, Texture* destination,
                                 int destinationElement, int destinationMip)
    {
        if (!CheckCopyTextureNotNull(source, destination))
            return false;
        // The chain stops at the first failure, so one bad call logs one message. Elements are
        // counted at level 0 depth whatever the mip; the smaller depth of a volume's lower levels
        // is handled when the level address is computed.
        if (!CheckCopyIndex(*source, sourceMip, source->GetMipmapCount(),
                            "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)") ||
            !CheckCopyIndex(*destination, destinationMip, destination->GetMipmapCount(),
                            "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)") ||
            !CheckCopyIndex(*source, sourceElement, source->GetDataDepth(),
                            "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)") ||
            !CheckCopyIndex(*destination, destinationElement, destination->GetDataDepth(),
                            "Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)"))
            return false;
        // Refused only when texture, element and mip all agree. Copying between two mips or two
        // slices of one texture is allowed, while two regions of the same level are refused even
        // if they don't overlap.
        if (sourceMip == destinationMip && sourceElement == destinationElement &&
            source->GetTextureID() == destination->GetTextureID())
        {
            ErrorStringObject(Format("Graphics.CopyTexture called with identical source and destination element (srcElement %i, srcMip %i, dstElement %i, dstMip %i).",
                                     sourceElement, sourceMip, destinationElement, destinationMip).c_str(),
                              source->GetInstanceID());
            return false;
        }
        return true;
    }

    // Used by the copies that walk complete chains. Level and region copies leave it out, so they
    // can join textures with different mip counts.
    bool CheckMipCounts(const Texture& source, const Texture& destination)
    {
        if (source.GetMipmapCount() == destination.GetMipmapCount())
            return true;
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                                 source.GetMipmapCount(), destination.GetMipmapCount()).c_str(),
                          source.GetInstanceID());
        return false;
    }

    // Keeps the whole-buffer copy to pairs with the same memory layout. Cube maps count as 2D
    // textures here; the dimension check made earlier keeps a cube map from being paired with a
    // flat texture.
    bool SameClassFamily(const Texture& a, const Texture& b)
    {
        return (a.Is<Texture2D>() && b.Is<Texture2D>()) || (a.Is<Texture2DArray>() && b.Is<Texture2DArray>()) ||
               (a.Is<Texture3D>() && b.Is<Texture3D>());
    }
}

// Dimension, size, depth and mip count must match, but formats are not compared directly. With
// pixels on both sides, only the byte totals are, so two different 4-byte formats pass and the
// bytes move unconverted.
bool CopyTextureWhole(Texture* source, Texture* destination)
{
    if (!CheckCopyTextureNotNull(source, destination))
        return false;
    if (source->GetDimension() != destination->GetDimension())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                                 source->GetDimension(), destination->GetDimension()).c_str(),
                          source->GetInstanceID());
        return false;
    }
    if (source->GetGPUWidth() != destination->GetGPUWidth() || source->GetGPUHeight() != destination->GetGPUHeight() ||
        source->GetDataDepth() != destination->GetDataDepth())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                                 source->GetGPUWidth(), source->GetGPUHeight(), source->GetDataDepth(),
                                 destination->GetGPUWidth(), destination->GetGPUHeight(), destination->GetDataDepth()).c_str(),
                          source->GetInstanceID());
        return false;
    }
    if (!CheckMipCounts(*source, *destination))
        return false;
    // Compares texture IDs, not pointers, since the ID is what the device copy works on.
    if (source->GetTextureID() == destination->GetTextureID())
    {
        ErrorStringObject("Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.",
                          source->GetInstanceID());
        return false;
    }
    if (SameClassFamily(*source, *destination))
    {
        const CopyableData from = GetCopyableImageData(*source, 0);
        const CopyableData to = GetCopyableImageData(*destination, 0);
        if (from.base != nullptr && to.base != nullptr)
        {
            // Every image of a cube map's storage, not only the first face.
            const int64_t fromSize = from.wholeSize, toSize = to.wholeSize;
            // Both sizes cover full buffers, so equality is what keeps the memcpy within both. On
            // a mismatch the function leaves before anything is written in memory or on the
            // device.
            if (fromSize != toSize)
            {
                ErrorStringObject(Format("Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)",
                                         (int)fromSize, (int)toSize).c_str(),
                                  source->GetInstanceID());
                return false;
            }
            memcpy(to.base, from.base, (size_t)fromSize);
        }
    }
    // Runs even if the memory step was skipped, which is how textures without a buffer get copied.
    // With no device the memory copy stands alone and the call still succeeds.
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->CopyTexture(source->GetTextureID(), destination->GetTextureID());
    return true;
}

// The checks up front use mip 0 so that bad arguments fail before any level is written.
bool CopyTextureElement(Texture* source, int sourceElement, Texture* destination, int destinationElement)
{
    if (!ValidateCopyTextureArgs(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    // The loop uses one mip index for both sides, so equal counts keep it valid for the
    // destination too.
    if (!CheckMipCounts(*source, *destination))
        return false;
    // Each level is validated again by the callee. If a later level is refused, the levels before
    // it stay copied.
    for (int mip = 0; mip < source->GetMipmapCount(); ++mip)
        if (!CopyTextureMip(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    return true;
}

// The two mips may differ as long as the level sizes agree: mip 1 of a 256 wide texture fits mip 0
// of a 128 wide one. The classes may differ too, for instance a 2D texture into one slice of an
// array.
bool CopyTextureMip(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement,
                    int destinationMip)
{
    if (!ValidateCopyTextureArgs(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int sw = CopyLevelSide(source->GetGPUWidth(), sourceMip), sh = CopyLevelSide(source->GetGPUHeight(), sourceMip);
    const int dw = CopyLevelSide(destination->GetGPUWidth(), destinationMip);
    const int dh = CopyLevelSide(destination->GetGPUHeight(), destinationMip);
    if (sw != dw || sh != dh)
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", sw, sh, dw,
                                 dh).c_str(),
                          source->GetInstanceID());
        return false;
    }
    const CopyableData from = GetCopyableImageData(*source, sourceElement);
    const CopyableData to = GetCopyableImageData(*destination, destinationElement);
    if (from.base != nullptr && to.base != nullptr)
    {
        uint8_t* fromLevel = LevelPointer(from, *source, sourceMip);
        uint8_t* toLevel = LevelPointer(to, *destination, destinationMip);
        // Sized from the data dimensions, as the level addresses are, whereas the check above used
        // the GPU dimensions. Each side uses its own format.
        const size_t fromSize = GetLevelSize(CopyLevelSide(source->GetDataWidth(), sourceMip),
                                             CopyLevelSide(source->GetDataHeight(), sourceMip), from.format);
        const size_t toSize = GetLevelSize(CopyLevelSide(destination->GetDataWidth(), destinationMip),
                                           CopyLevelSide(destination->GetDataHeight(), destinationMip), to.format);
        // Stands in for a format comparison: a 4x4 level takes 64 bytes at 4 bytes a pixel and 16
        // at 1 byte, and such a pair is refused before the device copy.
        if (fromSize != toSize)
        {
            ErrorStringObject(Format("Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are incompatible? (srcsize=%i dstsize=%i)",
                                     (int)fromSize, (int)toSize).c_str(),
                              source->GetInstanceID());
            return false;
        }
        // Null here means a volume slice that doesn't exist at this mip. That is no error; only
        // the memory copy is left out.
        if (fromLevel != nullptr && toLevel != nullptr)
            memcpy(toLevel, fromLevel, fromSize);
    }
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->CopyTextureElement(source->GetTextureID(), sourceElement, sourceMip, source->GetMipmapCount(),
                                   destination->GetTextureID(), destinationElement, destinationMip,
                                   destination->GetMipmapCount());
    return true;
}

bool CopyTextureRegion(Texture* source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width,
                       int height, Texture* destination, int destinationElement, int destinationMip,
                       int destinationX, int destinationY)
{
    if (!ValidateCopyTextureArgs(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    // Has to precede the fit tests: x = -8 with width 16 ends at 8 and would pass them. A width or
    // height of 0 is accepted.
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)",
                                 sourceX, sourceY, width, height, destinationX, destinationY).c_str(),
                          source->GetInstanceID());
        return false;
    }
    const int sw = CopyLevelSide(source->GetGPUWidth(), sourceMip), sh = CopyLevelSide(source->GetGPUHeight(), sourceMip);
    // The end is exclusive, so x = 96 with width 32 just fits a level 128 wide. The sum is made in
    // 64 bits because a large x plus width could overflow int and slip under the limit.
    if ((int64_t)sourceX + width > sw || (int64_t)sourceY + height > sh)
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, srcWidth %i, srcHeight %i, srcMip %i)",
                                 sourceX, sourceY, width, height, sourceMip).c_str(),
                          source->GetInstanceID());
        return false;
    }
    const int dw = CopyLevelSide(destination->GetGPUWidth(), destinationMip);
    const int dh = CopyLevelSide(destination->GetGPUHeight(), destinationMip);
    if ((int64_t)destinationX + width > dw || (int64_t)destinationY + height > dh)
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)",
                                 destinationX, destinationY, width, height, destinationMip).c_str(),
                          source->GetInstanceID());
        return false;
    }
    const CopyableData from = GetCopyableImageData(*source, sourceElement);
    const CopyableData to = GetCopyableImageData(*destination, destinationElement);
    if (from.base != nullptr && to.base != nullptr)
    {
        // Compressed formats store blocks, so a pixel rectangle can't be addressed row by row. The
        // memory pixels then stay as they were, with a warning rather than a failure, and the
        // device copy still follows. If both formats are compressed, only the source is reported.
        if (IsCompressedTextureFormat(from.format))
            WarningStringObject(Format("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format %i)",
                                       (int)from.format).c_str(),
                                source->GetInstanceID());
        else if (IsCompressedTextureFormat(to.format))
            WarningStringObject(Format("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (destination texture format %i)",
                                       (int)to.format).c_str(),
                                destination->GetInstanceID());
        else
        {
            uint8_t* fromLevel = LevelPointer(from, *source, sourceMip);
            uint8_t* toLevel = LevelPointer(to, *destination, destinationMip);
            if (fromLevel != nullptr && toLevel != nullptr)
            {
                const int fw = CopyLevelSide(source->GetDataWidth(), sourceMip);
                const int fh = CopyLevelSide(source->GetDataHeight(), sourceMip);
                const int tw = CopyLevelSide(destination->GetDataWidth(), destinationMip);
                const int th = CopyLevelSide(destination->GetDataHeight(), destinationMip);
                // The views lie directly over the level memory with tightly packed rows, so the
                // row stride is width times bytes per pixel. That holds only for uncompressed
                // formats, which the branches above ensure.
                const ImageView fromView(fw, fh, fw * GetBytesFromTextureFormat(from.format), from.format, fromLevel);
                const ImageView toView(tw, th, tw * GetBytesFromTextureFormat(to.format), to.format, toLevel);
                ImageView target = toView.GetSubImage(destinationX, destinationY, width, height);
                // Unlike the level copy, no byte sizes are compared here; each view carries its
                // own format into the blit.
                target.BlitImage(fromView.GetSubImage(sourceX, sourceY, width, height), 0);
            }
        }
    }
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->CopyTextureRegion(source->GetTextureID(), sourceElement, sourceMip, source->GetMipmapCount(), sourceX,
                                  sourceY, width, height, destination->GetTextureID(), destinationElement,
                                  destinationMip, destinationX, destinationY);
    return true;
}
