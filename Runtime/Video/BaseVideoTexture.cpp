/*
 * Keeps a video frame in CPU memory and copies it to a graphics-device texture. AllocateImage sets
 * the size, allocates and blackens the buffer when the texture owns one, and creates the device
 * texture through UploadWholeImage; RefreshDeviceImage then copies later frames into that texture.
 * AwakeAfterLoad and CleanupBeforeDestroy add the object to VideoTextureList and remove it again.
 * The CPU memory is freed separately, by the destructor or just before a new allocation.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include <limits.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/PowerOfTwo.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

MORVA_ATTACH_CLASS(BaseVideoTexture, 237);

namespace base_video_texture
{
    enum
    {
        kBufferAlignment = 16,
        kOneMipLevel = 1,
        kNoUploadFlags = 0,
        kBilinear = 1,
        kClamp = 1,
        kNoAnisotropy = 1,
        kLeaveCompareMode = 2,
    };
    // On a little-endian machine 255 is stored as the bytes FF 00 00 00 and 0xFF000000 as 00 00 00
    // FF, so alpha is the first or the last byte in memory.
    const uint32_t kOpaqueBlackAlphaFirst = 255u;
    const uint32_t kOpaqueBlackAlphaLast = 0xFF000000u;
    const float kNoMipBias = 0.0f;

    bool HasNPOTSupport()
    {
        return GetGraphicsCaps().npotSupport != 0;
    }

    float TexelOf(int32_t size)
    {
        // A size of 0 gives 1 instead of a division by zero.
        return size != 0 ? 1.0f / (float)size : 1.0f;
    }
}  // namespace base_video_texture

BaseVideoTexture::BaseVideoTexture(MemLabelIdentifier label, CreationMode mode) : Texture(label, mode)
{
    SetTexelSize(base_video_texture::TexelOf(kNewSize), base_video_texture::TexelOf(kNewSize));
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
}

void BaseVideoTexture::CleanupBeforeDestroy()
{
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->DeleteTexture(GetTextureID());
    VideoTextureList::Remove(*this);
    Super::CleanupBeforeDestroy();
}

void BaseVideoTexture::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    VideoTextureList::Add(*this);
}

int64_t BaseVideoTexture::GetRuntimeMemorySize() const
{
    // Widened before multiplying: 32768 x 32768 pixels of 4 bytes are 4294967296 bytes, too many
    // for 32 bits.
    return (int64_t)m_Width * (int64_t)m_Height * kBytesPerPixel;
}

bool BaseVideoTexture::ExtractImage(ImageView& destination, int blitMode, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    const ImageView source(m_Width, m_Height, m_Width * kBytesPerPixel, (TextureFormat)GetBufferTextureFormat(), m_ImageBuffer);
    destination.BlitImage(source, blitMode);
    return true;
}

void BaseVideoTexture::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    SetTexelSize(base_video_texture::TexelOf(GetDataWidth()), base_video_texture::TexelOf(GetDataHeight()));
}

void BaseVideoTexture::AllocateImage(int32_t width, int32_t height)
{
    using namespace base_video_texture;
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && !HasNPOTSupport())
        WarningString("Warning! Video texture requires non-power-of-two-textures support in hardware.");
    SetSize(width, height);
    if (m_OwnsImageBuffer)
    {
        // One row is added to the height below, and INT32_MAX + 1 does not fit in 32 bits.
        if (height == INT32_MAX)
        {
            ErrorString("integer overflow in addition");
            return;
        }
        // A negative size is a product that does not fit, whatever the other size is (a
        // height of -1 would otherwise make an empty allocation to fill).
        const uint64_t columns = (uint64_t)(int64_t)width;
        // One extra row is allocated in front of the image. For 4 x 3 that makes 4 * 4 = 16
        // pixels, of which the image uses the last 12.
        const uint64_t rows = (uint64_t)((int64_t)height + 1);
        uint64_t pixels = 0, bytes = 0;
        if (width < 0 || height < 0 || __builtin_mul_overflow(columns, rows, &pixels) ||
            __builtin_mul_overflow(pixels, (uint64_t)kBytesPerPixel, &bytes) || bytes > (uint64_t)SIZE_MAX)
        {
            ErrorString("integer overflow in multiplication");
            return;
        }
        ReleaseVideoMemory();
        m_ImageAllocation = MORVA_MALLOC_ALIGNED(GetMemoryLabel(), (size_t)bytes, kBufferAlignment);
        if (m_ImageAllocation == nullptr)
            return;
        // The image starts one row into the block, so only m_ImageAllocation may be passed to the
        // free.
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation) + width;
        const uint32_t black = GetBufferTextureFormat() == kBufferFormat ? kOpaqueBlackAlphaFirst : kOpaqueBlackAlphaLast;
        for (size_t i = 0, n = (size_t)width * (size_t)height; i < n; ++i)
            m_ImageBuffer[i] = black;
        UploadWholeImage();
        SetDidUpdateThisFrame(true);
    }
    // Also reached by a texture that does not own its buffer, which skips the allocation above.
    ApplyVideoSampling(GetActiveColorSpace());
}

void BaseVideoTexture::UploadWholeImage()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || m_ImageBuffer == nullptr)
        return;
    // The existing device texture may have another size, so it is deleted and created anew under
    // the same ID.
    device->DeleteTexture(GetTextureID());
    device->UploadTexture2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                            (size_t)m_Width * (size_t)m_Height * kBytesPerPixel, m_Width, m_Height, GetBufferTextureFormat(),
                            base_video_texture::kOneMipLevel, base_video_texture::kNoUploadFlags, GetActiveColorSpace());
    RegisterTextureID(GetTextureID(), this);
}

void BaseVideoTexture::ApplyVideoSampling(int colorSpace)
{
    using namespace base_video_texture;
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->SetTextureParams(GetTextureID(), kTexDim2D, kBilinear, kClamp, kNoAnisotropy, kNoMipBias, false, colorSpace,
                                 kLeaveCompareMode);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageAllocation != nullptr)
        MORVA_FREE(GetMemoryLabel(), m_ImageAllocation);
    // Both pointers are cleared, so a repeated call does not free the block twice.
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::RefreshDeviceImage()
{
    uint32_t* buffer = GetImageBuffer();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (buffer == nullptr || device == nullptr)
    {
        // Without a buffer, a texture that does not own one still counts as updated. An owning
        // texture without its buffer, or a missing device while a buffer is present, counts as not
        // updated.
        SetDidUpdateThisFrame(buffer == nullptr && !m_OwnsImageBuffer);
        return;
    }
    device->UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(buffer),
                                   (size_t)m_Width * (size_t)m_Height * kBytesPerPixel, 0, 0, 0, m_Width, m_Height,
                                   GetBufferTextureFormat(), GetActiveColorSpace());
    SetDidUpdateThisFrame(true);
}
