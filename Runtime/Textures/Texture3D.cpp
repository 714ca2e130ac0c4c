/*
 * Builds, loads and uploads array textures and volume textures on a shared base that owns the CPU
 * buffer m_Pixels and tracks in m_Uploaded whether a device texture exists under m_TexID.
 * InitTexture checks the request, fills a new buffer and hands it to ReplacePixels without
 * uploading; Apply then rebuilds the mips and calls the class's UploadTexture, which ends in
 * AfterUpload. A loaded object gets its header and pixels through Transfer, and AwakeAfterLoad
 * uploads from the stream or else from the buffer. An array stores one full mip chain per slice,
 * m_SliceSize bytes apart, while a volume stores a single chain whose depth shrinks with each
 * level.
 */
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Image/ImageMipMaps.h"
#include "Runtime/Textures/Image/ImageView.h"

MORVA_ATTACH_CLASS(Texture2DArray, 187);
MORVA_ATTACH_CLASS(Texture3D, 117);

namespace
{
    // The two limits are compared differently (> here, >= for volumes), so both classes accept at
    // most 2^31 - 1 bytes. That keeps the later casts to uint32_t lossless, even with a volume's
    // extra pixel added.
    constexpr int64_t kMaxArrayBytes = 2147483647;   // 2^31 - 1
    constexpr int64_t kMaxVolumeBytes = 2147483648;  // 2^31
    // Goes with the sizes, mip count and data size in both Transfer methods; m_Format is
    // transferred without it.
    constexpr uint32_t kTexture3DNotEditable = 0x10;

    // Length of a side at a level, never below 1: a side of 5 gives 5, 2, 1 and then stays at 1
    // while longer sides go on shrinking.
    int Side(int side, int mip) { return side >> mip > 0 ? side >> mip : 1; }

    // Room for one pixel behind a volume's chain. It is allocated but not counted in
    // m_Pixels.size, so uploads and the stored data size leave it out.
    int Texture3DExtraPixelBytes(TextureFormat format)
    {
        return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
    }
}

// Sums the levels with the depth halved along with width and height. A 4x4x4 volume of 4-byte
// pixels with 3 levels takes 256 + 32 + 4 = 292 bytes; four array slices of 4x4 take 4 x 84 = 336,
// because slices are not halved. The sum is 64-bit so that callers can compare it with their limit
// before narrowing it.
int64_t GetVolumeMipChainSize(int width, int height, int depth, TextureFormat format, int mipCount)
{
    int64_t total = 0;
    for (int mip = 0; mip < mipCount; ++mip)
        total += (int64_t)GetLevelSize(Side(width, mip), Side(height, mip), format) * Side(depth, mip);
    return total;
}

// [SECTION] Shared part
VolumeTextureBase::~VolumeTextureBase()
{
    // Frees CPU memory only; the device texture must already have gone through
    // CleanupBeforeDestroy.
    FreeTexturePixelData(m_Pixels);
}

// Takes ownership of data, which the destructor or a later replacement frees. It must not be the
// buffer already held, as that one is freed first. The device texture goes too, since it shows the
// old pixels and perhaps another size or format.
void VolumeTextureBase::ReplacePixels(uint8_t* data, uint32_t size)
{
    FreeTexturePixelData(m_Pixels);
    DeleteGPUTexture();
    m_Pixels.data = data;
    m_Pixels.size = size;
}

void VolumeTextureBase::DeleteGPUTexture()
{
    // The flag guards against deleting an ID that has no device texture behind it. It is cleared
    // even when there is no device, so a later call does nothing.
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

// Common end of both UploadTexture methods, to be called once the device has been given the
// pixels. The ID is registered and the sampling settings applied here because a fresh device
// texture has neither.
void VolumeTextureBase::AfterUpload()
{
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    // Comes last, because the upload reads this buffer. Afterwards a texture that is not readable
    // has no CPU pixels to rebuild mips from or extract, and a reload has to find them in the
    // file.
    if (!m_IsReadable)
        FreeTexturePixelData(m_Pixels);
}

void VolumeTextureBase::CleanupBeforeDestroy()
{
    DeleteGPUTexture();
    Super::CleanupBeforeDestroy();
}

void VolumeTextureBase::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // In these two modes an object without CPU pixels is left as it is; in other modes the stream
    // is still tried. UploadTexture checks for missing pixels itself, so the fallback below needs
    // no test.
    if ((mode == 0 || mode == 4) && m_Pixels.data == nullptr)
        return;
    if (!UploadFromStream())
        UploadTexture();
}

void VolumeTextureBase::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

bool VolumeTextureBase::HasUploadableData() const
{
    return m_Pixels.data != nullptr || CanReloadFromFile();
}

void VolumeTextureBase::UnloadFromGPU(bool force)
{
    // A texture marked unreloadable could not be brought back by ReloadToGPU, which refuses it, so
    // its device copy is given up only under force.
    if (m_Unreloadable && !force)
        return;
    DeleteGPUTexture();
}

void VolumeTextureBase::ReloadToGPU()
{
    if (m_Unreloadable)
        return;
    // The file is tried first; the buffer is uploaded only when that reports failure.
    if (!TryReloadFromFile(m_Pixels.data, m_IsReadable))
        UploadTexture();
}

// Blits level 0 of the first slice, whatever image index is passed, because that slice lies at the
// start of the buffer in both layouts. Block formats have no per-pixel rows to view and are
// refused. The size test, done in 64 bits, keeps the view inside the buffer.
bool VolumeTextureBase::ExtractImage(ImageView& destination, int blitMode, int) const
{
    const TextureFormat format = (TextureFormat)m_Format;
    if (m_Pixels.data == nullptr || IsCompressedTextureFormat(format) ||
        (int64_t)m_Width * m_Height * GetBytesFromTextureFormat(format) > (int64_t)m_Pixels.size)
        return false;
    // The view borrows m_Pixels with tightly packed rows; nothing is copied until the blit.
    ImageView source(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(format), format, m_Pixels.data);
    destination.BlitImage(source, blitMode);
    return true;
}

void VolumeTextureBase::Apply(bool updateMipmaps)
{
    // Mips must be rebuilt before the upload, or the device would receive the new level 0 with the
    // old smaller levels.
    if (updateMipmaps)
        RebuildMipMaps();
    UploadTexture();
}

void VolumeTextureBase::RebuildLayerMipMaps(const char* kind, size_t layerSize, int width, int height)
{
    // Tested before the format, so a compressed texture with a single level passes quietly: it has
    // nothing to rebuild.
    if (GetMipmapCount() == 1 || m_Pixels.data == nullptr)
        return;
    const TextureFormat format = (TextureFormat)m_Format;
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject(Format("Rebuilding mipmaps of compressed %s textures is not supported", kind).c_str(),
                          GetInstanceID());
        return;
    }
    // Each layer is reduced by itself with a depth of 1, so neighbouring slices never blend. With
    // a layerSize of 84 the chains start at bytes 0, 84 and 168.
    for (int layer = 0; layer < m_Depth; ++layer)
        CreateMipMaps(m_Pixels.data + (size_t)layer * layerSize, width, height, 1, format);
}

void VolumeTextureBase::LogImageDataMismatch(const char* className) const
{
    ErrorStringObject(Format("%s '%s': image data does not match its size, format and mip count", className,
                             GetName()).c_str(),
                      GetInstanceID());
}

void VolumeTextureBase::AwakeAfterLoadThreaded()
{
    QueueStreamedUpload(0, GetMipmapCount());
}

// Fills the request fields both classes share. request must point to an AsyncUploadCommand, and
// byteCount is the size of the unpacked data for the whole depth.
void VolumeTextureBase::FillCommonRequest(void* request, uint64_t byteCount)
{
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(request);
    // The length of crunched data cannot be worked out from sides and format, so the size recorded
    // with the stream is used instead of byteCount.
    const bool crunched = m_Format == kTexFormatDXT1Crunched || m_Format == kTexFormatDXT5Crunched;
    command.format = m_Format;
    command.filePath = GetResolvedStreamPath();
    command.fileOffset = m_StreamData.offset;
    command.width = m_Width;
    command.height = m_Height;
    command.depth = m_Depth;
    command.imageSize = crunched ? m_StreamData.size : (uint32_t)byteCount;
    // All slices travel as one image; the depth field tells them apart.
    command.imageCount = 1;
    if (HasMipMap())
        command.flags |= kAsyncUploadHasMipMaps;
    // Set when the request is filled, as this path does not pass through AfterUpload here.
    // DeleteGPUTexture will then delete the texture that the request creates.
    m_Uploaded = true;
}

// [SECTION] Texture2DArray
bool Texture2DArray::InitTexture(int width, int height, int depth, int formatNumber, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    if (!caps.has2DArrayTextures)
    {
        ErrorStringObject("Texture2DArray is not supported on this platform/GPU", id);
        return false;
    }
    const TextureFormat format = (TextureFormat)formatNumber;
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject(Format("Invalid texture format (%i) for Texture2DArray", formatNumber).c_str(), id);
        return false;
    }
    if (width < 1 || width > caps.maxTextureSize)
    {
        ErrorStringObject(Format("Texture2DArray has out of range width (got %i max supported %i)", width, caps.maxTextureSize).c_str(), id);
        return false;
    }
    if (height < 1 || height > caps.maxTextureSize)
    {
        ErrorStringObject(Format("Texture2DArray has out of range height (got %i max supported %i)", height, caps.maxTextureSize).c_str(), id);
        return false;
    }
    if (depth < 1 || depth > caps.maxTextureArraySlices)
    {
        ErrorStringObject(Format("Texture2DArray has out of range depth (got %i max supported %i)", depth, caps.maxTextureArraySlices).c_str(), id);
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = formatNumber;
    // Depth plays no part in the count, since every slice keeps its own chain down to the smallest
    // level.
    const int mipCount = mipChain ? CalculateMipMapCount(width, height) : 1;
    SetMipCount(mipCount);
    // Multiplied in 64 bits so that the limit test sees the true total. Slices of 2048x2048 with
    // 4-byte pixels and no mips take 16777216 bytes: 127 of them fit, 128 make exactly 2^31 and
    // are refused.
    const int64_t sliceSize = (int64_t)GetMipChainSize(width, height, format, mipCount);
    const int64_t total = sliceSize * depth;
    if (total > kMaxArrayBytes)
    {
        ErrorStringObject("Texture2DArray is too large; only support up to 2GB sizes", id);
        return false;
    }
    uint8_t* data = AllocateTexturePixels((uint32_t)total);
    if (data == nullptr)
        return false;
    // Every byte 0xFF makes a new array opaque white in 8-bit colour formats.
    memset(data, 0xFF, (size_t)total);
    ReplacePixels(data, (uint32_t)total);
    m_SliceSize = sliceSize;
    SetTexelSize(1.0f / (float)width, 1.0f / (float)height);
    return true;
}

void Texture2DArray::RebuildMipMaps()
{
    RebuildLayerMipMaps("2DArray", (size_t)m_SliceSize, m_Width, m_Height);
}

void Texture2DArray::UploadTexture()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Returns before AfterUpload, so m_Uploaded is not set when nothing was sent.
    if (device == nullptr || !GetGraphicsCaps().has2DArrayTextures || m_Pixels.data == nullptr || m_Pixels.size == 0)
        return;
    // m_SliceSize is the stride from one slice's chain to the next and must agree with the sides,
    // format and mip count passed beside it.
    device->UploadTexture2DArray(m_TexID, m_Pixels.data, (size_t)m_SliceSize, m_Width, m_Height, m_Depth, m_Format,
                                 GetMipmapCount(), 0, GetActiveColorSpace());
    AfterUpload();
}

void Texture2DArray::FillStreamedUploadRequest(void* request, int)
{
    // Worked out from the header instead of m_SliceSize, which Transfer leaves at 0 when no pixel
    // bytes were stored with the object.
    const uint64_t slice = GetMipChainSize(m_Width, m_Height, (TextureFormat)m_Format, GetMipmapCount());
    FillCommonRequest(request, slice * (uint64_t)m_Depth);
    static_cast<AsyncUploadCommand*>(request)->sliceSize = (uint32_t)slice;
}

template<class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps object references needs nothing beyond the base class, as the fields
    // below hold none.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(1);
        // The mip count is kept behind accessors, so it passes through a local and is written back
        // on reading. The order and names of the transfers below are the stored layout; changing
        // them changes what existing data means.
        int32_t mipCount = GetMipmapCount();
        uint32_t dataSize = m_Pixels.size;
        transfer.Transfer(m_Width, "m_Width", kTexture3DNotEditable);
        transfer.Transfer(m_Height, "m_Height", kTexture3DNotEditable);
        transfer.Transfer(m_Depth, "m_Depth", kTexture3DNotEditable);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(mipCount, "m_MipCount", kTexture3DNotEditable);
        transfer.Transfer(dataSize, "m_DataSize", kTexture3DNotEditable);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            SetMipCount(mipCount);
        // Judges the payload from the number of bytes stored with it and returns false to refuse
        // it. The old device texture and slice size are dropped first, so a refused payload leaves
        // neither behind.
        TransferTexturePixelPayload(transfer, m_Pixels, m_StreamData, m_IsReadable, [&](uint32_t stored) {
            DeleteGPUTexture();
            m_SliceSize = 0;
            // The upload walks the header, so stored bytes must be exactly its chains.
            const TextureFormat format = (TextureFormat)m_Format;
            // The header is checked before any size is computed from it, and the mip count may not
            // exceed what the sides allow.
            const bool headerOk = IsValidTextureFormat(format) && m_Width >= 1 && m_Height >= 1 && m_Depth >= 1 &&
                                  mipCount >= 1 && mipCount <= CalculateMipMapCount(m_Width, m_Height);
            const int64_t slice = headerOk ? (int64_t)GetMipChainSize(m_Width, m_Height, format, mipCount) : 0;
            // A 4x4 array with 2 slices, 3 levels and 4-byte pixels has chains of 64 + 16 + 4 = 84
            // bytes, so exactly 168 stored bytes pass. Zero stored bytes are accepted under any
            // header.
            if (stored != 0 && (!headerOk || slice * m_Depth != (int64_t)stored))
            {
                LogImageDataMismatch("Texture2DArray");
                return false;
            }
            // With stored bytes present the check above has proved m_Depth to be at least 1, so
            // the division is sound and exact.
            m_SliceSize = stored != 0 ? (int64_t)stored / m_Depth : 0;
            return true;
        });
        // A header read with a zero side is possible when no bytes are stored; the test avoids
        // dividing by it.
        if constexpr (TransferFunction::IsReading())
            if (m_Width > 0 && m_Height > 0)
                SetTexelSize(1.0f / (float)m_Width, 1.0f / (float)m_Height);
    }
}

MORVA_IMPLEMENT_TRANSFERS(Texture2DArray)

// [SECTION] Texture3D
bool Texture3D::InitTexture(int width, int height, int depth, int formatNumber, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    const bool pot = IsPowerOfTwo(width) && IsPowerOfTwo(height) && IsPowerOfTwo(depth);
    // One side that is not a power of two is enough to need device support: level 1 does without
    // mips, level 2 is needed with them. A 5x4x4 volume on a device of level 1 is therefore
    // accepted only without a mip chain.
    if (!pot && (mipChain ? caps.npotSupport < 2 : caps.npotSupport < 1))
    {
        ErrorStringObject(Format("NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth).c_str(), id);
        return false;
    }
    const TextureFormat format = (TextureFormat)formatNumber;
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject(Format("Invalid texture format (%d) for Texture3D", formatNumber).c_str(), id);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject(Format("Texture3D does not support compressed formats (format %d)", formatNumber).c_str(), id);
        return false;
    }
    // Sides below 1 are refused with the same message as the too-large ones.
    if ((unsigned)width > kMaxSide || (unsigned)height > kMaxSide || (unsigned)depth > kMaxSide || width < 1 ||
        height < 1 || depth < 1)
    {
        ErrorStringObject(Format("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width,
                                 height, depth, (int)kMaxSide).c_str(),
                          id);
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = formatNumber;
    // The depth counts here as well: a 1x1x8 volume has levels of depth 8, 4, 2 and 1.
    const int mipCount = mipChain ? CalculateMipMapCount3D(width, height, depth) : 1;
    SetMipCount(mipCount);
    const int64_t size = GetVolumeMipChainSize(width, height, depth, format, mipCount);
    if (size >= kMaxVolumeBytes)
    {
        ErrorStringObject(Format("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth).c_str(), id);
        return false;
    }
    const size_t bytes = (size_t)size + (size_t)Texture3DExtraPixelBytes(format);
    uint8_t* data = AllocateTexturePixels((uint32_t)bytes);
    if (data == nullptr)
        return false;
    // Fills the extra pixel too, as bytes includes it. The content is a plain pattern, not black
    // or white, until the pixels are written.
    memset(data, 0xCD, bytes);
    // Records size, not bytes, so the extra pixel stays out of everything that goes by
    // m_Pixels.size.
    ReplacePixels(data, (uint32_t)size);
    SetTexelSize(1.0f / (float)width, 1.0f / (float)height);
    return true;
}

void Texture3D::RebuildMipMaps()
{
    if (GetMipmapCount() == 1 || m_Pixels.data == nullptr)
        return;
    const TextureFormat format = (TextureFormat)m_Format;
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // One call with the real depth, so voxels are also averaged across slices; this is why the
    // per-layer helper of the base does not serve here.
    CreateMipMaps(m_Pixels.data, m_Width, m_Height, m_Depth, format);
}

void Texture3D::UploadTexture()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || !GetGraphicsCaps().has3DTextures || m_Pixels.data == nullptr || m_Pixels.size == 0)
        return;
    // Passes the whole chain's byte count where the array upload passes a slice stride, since a
    // volume has no repeated chains.
    device->UploadTexture3D(m_TexID, m_Pixels.data, m_Pixels.size, m_Width, m_Height, m_Depth, m_Format,
                            GetMipmapCount(), 0);
    AfterUpload();
}

void Texture3D::FillStreamedUploadRequest(void* request, int)
{
    FillCommonRequest(request,
                      (uint64_t)GetVolumeMipChainSize(m_Width, m_Height, m_Depth, (TextureFormat)m_Format, GetMipmapCount()));
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(2);
        int32_t mipCount = GetMipmapCount();
        uint32_t dataSize = m_Pixels.size;
        transfer.Transfer(m_Width, "m_Width", kTexture3DNotEditable);
        transfer.Transfer(m_Height, "m_Height", kTexture3DNotEditable);
        transfer.Transfer(m_Depth, "m_Depth", kTexture3DNotEditable);
        transfer.Transfer(m_Format, "m_Format");
        // Data of version 1 or older stored a bool in place of the mip count. The count is rebuilt
        // from the sides, which must therefore be read first: 16x16x16 with the flag set gives 5
        // levels, without it 1.
        if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            mipCount = mipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
        }
        else
            transfer.Transfer(mipCount, "m_MipCount", kTexture3DNotEditable);
        // Needed because the older layout has just read a single-byte bool.
        transfer.Align();
        transfer.Transfer(dataSize, "m_DataSize", kTexture3DNotEditable);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            SetMipCount(mipCount);
        const TextureFormat format = (TextureFormat)m_Format;
        TransferTexturePixelPayload(
            transfer, m_Pixels, m_StreamData, m_IsReadable,
            [&](uint32_t stored) {
                DeleteGPUTexture();
                // Nothing stored means nothing to check; the device texture has still been dropped
                // above.
                if (stored == 0)
                    return true;
                // The sides are bounded before the chain size is computed from them, and they get
                // a message of their own.
                if (m_Width < 1 || m_Height < 1 || m_Depth < 1 || m_Width > kMaxSide || m_Height > kMaxSide ||
                    m_Depth > kMaxSide)
                {
                    ErrorStringObject(Format("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)",
                                             m_Width, m_Height, m_Depth, (int)kMaxSide).c_str(),
                                      GetInstanceID());
                    return false;
                }
                const bool headerOk = IsValidTextureFormat(format) && !IsCompressedTextureFormat(format) &&
                                      mipCount >= 1 && mipCount <= CalculateMipMapCount3D(m_Width, m_Height, m_Depth);
                // The match must be exact: a 4x4x4 volume of 4-byte pixels with 3 levels needs 292
                // bytes, so 256, level 0 alone, is refused.
                if (!headerOk || GetVolumeMipChainSize(m_Width, m_Height, m_Depth, format, mipCount) != (int64_t)stored)
                {
                    LogImageDataMismatch("Texture3D");
                    return false;
                }
                // An unknown format number must not reach the pixel-size lookup, so ARGB32 stands
                // in to size the extra pixel. The check above still refuses any stored bytes under
                // such a format.
                return true;
            },
            (uint32_t)Texture3DExtraPixelBytes(IsValidTextureFormat(format) ? format : kTexFormatARGB32));
        if constexpr (TransferFunction::IsReading())
            if (m_Width > 0 && m_Height > 0)
                SetTexelSize(1.0f / (float)m_Width, 1.0f / (float)m_Height);
    }
}

MORVA_IMPLEMENT_TRANSFERS(Texture3D)
