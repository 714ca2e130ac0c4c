/*
 * Checks, stores, uploads and serializes textures made of six square faces, singly or in arrays.
 * Pixels arrive through InitTexture, CreateStorage or Transfer. UploadTexture then hands them to
 * the device, and the streaming path fills a request describing the same faces instead. A single
 * cube map leans on the shared, reference-counted pixel data of Texture2D, while an array owns one
 * plain buffer whose face size, width, mip count and cube-map count must agree with its bytes.
 * Whatever changes one of these has to change the others with it, because uploads step through the
 * buffer by them.
 */
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Image/ImageMipMaps.h"

MORVA_ATTACH_CLASS(Cubemap, 89);
MORVA_ATTACH_CLASS(CubemapArray, 188);

namespace
{
    constexpr uint32_t kNotEditable = 0x10;
    // An exclusive limit: CreateStorage refuses totals equal to it, so an accepted total is at
    // most 2147483647 bytes and survives the casts to 32 bits.
    constexpr int64_t kMaxCubeArrayBytes = (int64_t)1 << 31;
    constexpr int kFaceCount = 6;

    // The valid formats are the ones a cube-map array takes: 1-27, 30-36 and 41-63.
    bool IsCubeArrayFormat(int format) { return IsValidTextureFormat((TextureFormat)format); }
}

// [SECTION] Cubemap
bool Cubemap::InitTexture(int width, int height, int format, uint32_t options, int imageCount, int mipCount,
                          intptr_t nativeTexture)
{
    (void)imageCount;
    // Only sizes that are not powers of two need the device's help. A 48 x 48 face with mips
    // requires npotSupport of at least 2, without mips at least 1. Asking for the mip-chain option
    // with a mip count of 1 counts as having no mips.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        const bool mips = (options & kMipChain) != 0 && mipCount != 1;
        const int npot = GetGraphicsCaps().npotSupport;
        if (mips ? npot < 2 : npot < 1)
        {
            ErrorStringObject("NPOT Cubemaps are not supported", GetInstanceID());
            return false;
        }
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // Width is passed twice since the faces are known to be square here, and the caller's image
    // count is replaced by six, the number UploadTexture and RebuildMipMap insist on.
    return Texture2D::InitTexture(width, width, format, options, kFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture()
{
    SharedTextureData* data = GetPixelData();
    // Six square faces or nothing: the device reads six faces of the GPU width.
    const bool complete = data != nullptr && data->HasBuffer() && data->GetImageCount() == kFaceCount;
    // An incomplete or non-square texture is reported but does not leave the method: the texture
    // is still registered, gets its settings and counts as uploaded, only the pixel upload below
    // is skipped.
    if (GetGPUWidth() != GetGPUHeight() || !complete)
        ErrorString("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;

    // Pixel data can be shared with other holders, so the pointer is fetched again after this
    // call. It may still be null, which is why the next test looks at complete before touching it.
    MakeDataUnique();
    data = GetPixelData();
    if (complete && GetGPUWidth() == GetGPUHeight() && data->GetWidth() == GetGPUWidth())
    {
        data->Retain();  // the device's, given back once the upload has run
        device->UploadTextureCube(m_TexID, data->GetData(), (size_t)data->GetImageSize() * kFaceCount,
                                  (size_t)data->GetImageSize(), GetGPUWidth(), data->GetFormat(), GetMipmapCount(), 1,
                                  GetActiveColorSpace());
        device->ReleaseThreadSharedTextureData(data);
    }
    RegisterTextureID(m_TexID, this);
    // Set before ApplySettings so that the device receives the clamped wrap mode whatever the
    // texture's settings held earlier.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_Uploaded = true;
    device->SetTextureName(m_TexID, GetName());
    // Dropping the texture's own reference here does not disturb the upload, which holds the one
    // retained for it above.
    if (!m_IsReadable)
        ReleasePixelData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    SharedTextureData* data = GetPixelData();
    const TextureFormat format = GetActiveFormat();
    // Mips are computed from plain pixels, so compressed formats are refused before any data is
    // touched.
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (data == nullptr || !data->HasBuffer() || data->GetImageCount() != kFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // The mip levels are written in place, and other holders of the same pixel data must not see
    // that. The pointer has to be read again afterwards, as the storage may have been replaced.
    MakeDataUnique();
    data = GetPixelData();
    for (int face = 0; face < kFaceCount; ++face)
        CreateMipMaps(data->GetImageData(face), data->GetWidth(), data->GetWidth(), 1, format);
}

void Cubemap::FillStreamedUploadRequest(void* request, int)
{
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(request);
    command.format = GetActiveFormat();
    command.filePath = GetResolvedStreamPath();
    command.fileOffset = m_StreamData.offset;
    // Size and face size are both the complete size of one image, mips included. Together with the
    // image count they tell the reader how far apart the faces lie.
    command.imageSize = (uint32_t)m_CompleteImageSize;
    command.imageCount = (uint32_t)m_ImageCount;
    command.faceSize = (uint32_t)m_CompleteImageSize;
    command.width = m_DataWidth;
    command.height = m_DataHeight;
    m_TextureSettings.m_WrapMode = 1;
    // The wrap field is cleared before 1 is put in, since OR alone would mix it with the bits
    // already there. It repeats in the request what the line above does to the settings.
    command.flags = (command.flags & ~(kAsyncUploadWrapMask << kAsyncUploadWrapShift)) | (1u << kAsyncUploadWrapShift);
    if (HasMipMap())
        command.flags |= kAsyncUploadHasMipMaps;
    else
        command.flags &= ~kAsyncUploadHasMipMaps;
    m_Uploaded = true;
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(Cubemap)

// [SECTION] CubemapArray
void CubemapArray::SetCubemapCount(int count)
{
    // The one place that changes the count, so that m_Depth stays at six layers per cube map: 4
    // cube maps give 24. The product is taken in 64 bits and clamped, so a loaded count of
    // 400000000 gives 2147483647 instead of overflowing, and a negative count gives 0.
    m_CubemapCount = count;
    const int64_t layers = (int64_t)count * kFaceCount;
    m_Depth = layers < 0 ? 0 : (layers > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)layers);
}

bool CubemapArray::CreateStorage(int width, int height, int cubemapCount, int formatNumber, bool withMips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    if (!caps.hasCubeArrayTextures)
    {
        ErrorStringObject("TextureCubeArray is not supported on this platform/GPU", id);
        return false;
    }
    if (!IsCubeArrayFormat(formatNumber))
    {
        ErrorStringObject(Format("Invalid texture format (%i) for TextureCubeArray", formatNumber).c_str(), id);
        return false;
    }
    if (width <= 0 || width > caps.maxCubeMapSize)
    {
        ErrorStringObject(Format("TextureCubeArray has out of range width (got %i max supported %i)", width,
                                 caps.maxCubeMapSize).c_str(),
                          id);
        return false;
    }
    if (height <= 0 || height > caps.maxCubeMapSize)
    {
        ErrorStringObject(Format("TextureCubeArray has out of range height (got %i max supported %i)", height,
                                 caps.maxCubeMapSize).c_str(),
                          id);
        return false;
    }
    // The device limit counts faces, not cube maps. With 2048 slices, 341 cube maps need 2046 and
    // pass, while 342 need 2052 and are refused, and the message reports 2048 / 6 = 341.
    if (cubemapCount <= 0 || (int64_t)cubemapCount * kFaceCount > caps.maxTextureArraySlices)
    {
        ErrorStringObject(Format("TextureCubeArray has out of range cubemap count (got %i max supported %i)",
                                 cubemapCount, caps.maxTextureArraySlices / kFaceCount).c_str(),
                          id);
        return false;
    }
    const TextureFormat format = (TextureFormat)formatNumber;
    const int mipCount = withMips ? CalculateMipMapCount(width, width) : 1;
    // Sizes are multiplied in 64 bits so that the limit test sees the true total. A face chain of
    // 5460 bytes and 4 cube maps make 5460 x 24 = 131040 bytes.
    const int64_t faceSize = (int64_t)GetMipChainSize(width, width, format, mipCount);
    const int64_t total = faceSize * cubemapCount * kFaceCount;
    // Nothing changes until the buffer is made: a later upload reads the fields with the
    // buffer they describe.
    if (total >= kMaxCubeArrayBytes)
    {
        ErrorStringObject("TextureCubeArray is too large; only support up to 2GB sizes", id);
        return false;
    }
    uint8_t* data = AllocateTexturePixels((uint32_t)total);
    if (data == nullptr)
        return false;
    memset(data, 0xFF, (size_t)total);
    ReplacePixels(data, (uint32_t)total);
    m_Width = m_Height = width;
    SetCubemapCount(cubemapCount);
    m_Format = formatNumber;
    SetMipCount(mipCount);
    m_FaceSize = (uint32_t)faceSize;
    SetTexelSize(1.0f / (float)width, 1.0f / (float)width);
    return true;
}

void CubemapArray::RebuildMipMaps()
{
    // The shared helper walks the layers by face size, and the width serves as height because
    // faces are square.
    RebuildLayerMipMaps("CubemapArray", m_FaceSize, m_Width, m_Width);
}

void CubemapArray::UploadTexture()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // A face size of zero means the buffer cannot be divided into faces, so there is nothing the
    // device could step through.
    if (device == nullptr || !GetGraphicsCaps().hasCubeArrayTextures || m_Pixels.data == nullptr || m_FaceSize == 0)
        return;
    device->UploadTextureCubeArray(m_TexID, m_Pixels.data, m_FaceSize, m_Width, m_CubemapCount, m_Format,
                                   GetMipmapCount(), 0, GetActiveColorSpace());
    AfterUpload();
}

void CubemapArray::FillStreamedUploadRequest(void* request, int)
{
    // The read delivers whole chains, so the face size the device steps by is the chain's.
    const uint64_t chain = GetMipChainSize(m_Width, m_Width, (TextureFormat)m_Format, GetMipmapCount());
    // m_Depth already includes the six faces, so chain times depth covers the whole array.
    FillCommonRequest(request, chain * (uint64_t)m_Depth);
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(request);
    command.faceSize = command.sliceSize = (uint32_t)chain;
    command.cubemapCount = m_CubemapCount;
}

template<class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps object references has nothing to do here beyond what the base class
    // holds.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Count and mip count go through locals because reading has to pass them to their setters,
        // which keep dependent fields in step. The order of the transfers below is the order of
        // the stored data.
        int32_t count = m_CubemapCount;
        int32_t mipCount = GetMipmapCount();
        uint32_t dataSize = m_Pixels.size;
        transfer.Transfer(m_Width, "m_Width", kNotEditable);
        transfer.Transfer(count, "m_CubemapCount", kNotEditable);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(mipCount, "m_MipCount", kNotEditable);
        transfer.Transfer(dataSize, "m_DataSize", kNotEditable);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Height is not stored, so it is restored from the width.
            m_Height = m_Width;
            SetCubemapCount(count);
            SetMipCount(mipCount);
        }
        TransferTexturePixelPayload(transfer, m_Pixels, m_StreamData, m_IsReadable, [&](uint32_t stored) {
            DeleteGPUTexture();
            // Streamed pixels keep the stored size of one face.
            m_FaceSize = dataSize != 0 && count > 0 ? dataSize / ((uint32_t)count * kFaceCount) : 0;
            if (stored == 0)
                return true;
            // The upload reads 6 x count faces of the header's chain: the bytes must be exactly that.
            const TextureFormat format = (TextureFormat)m_Format;
            const bool headerOk = IsCubeArrayFormat(m_Format) && m_Width >= 1 && count >= 1 && mipCount >= 1 &&
                                  mipCount <= CalculateMipMapCount(m_Width, m_Width);
            // A bad header gives -1, which no stored size can equal, so both kinds of mismatch
            // take the same refusal. Without the exact match the device could read past the end of
            // the buffer.
            const int64_t expected =
                headerOk ? (int64_t)GetMipChainSize(m_Width, m_Width, format, mipCount) * count * kFaceCount : -1;
            if (expected != (int64_t)stored)
            {
                LogImageDataMismatch("CubemapArray");
                return false;
            }
            return true;
        });
        // Computed after loading because it depends on the width just read. A width of zero gets
        // infinity explicitly instead of a division by zero.
        if constexpr (TransferFunction::IsReading())
            m_TexelSize = m_Width != 0 ? Vector2f(1.0f / (float)m_Width, 1.0f / (float)m_Width)
                                       : Vector2f(INFINITY, INFINITY);
    }
}

MORVA_IMPLEMENT_TRANSFERS(CubemapArray)
