/*
 * Holds the pixels of a 2D texture in a reference-counted CPU buffer and moves them between
 * serialized data, script-style pixel calls and the graphics device. InitTexture and the reading
 * side of Transfer set size, format and level count, then normally allocate the buffer. Code that
 * changes pixels first calls MakeDataUnique, because the buffer may be shared, and the change
 * reaches the device at the next UploadTexture. When the device can't take the data's size, the
 * upload builds a scaled main image plus a padded one at the original scale, held under two
 * texture IDs. Textures that aren't readable drop their CPU pixels after the upload, and those
 * with a stream path are filled through an upload command instead.
 */
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageMipMaps.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Image/TextureDataUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureRecords.h"

MORVA_ATTACH_CLASS(Texture2D, 28);

namespace
{
    constexpr uint32_t kNotEditable = 0x10;
    // The cap is the largest signed 32-bit value, so an image size that passes the checks below
    // can be stored in the int32_t m_CompleteImageSize without loss.
    constexpr int64_t kMaxBufferSize = 0x7FFFFFFF;

    // Doubles from 1 until v is reached: 100 gives 128, 128 stays 128, and zero or a negative v
    // gives 1. Stopping at 1 << 30 keeps the shift from overflowing, so a v above that gets a
    // result smaller than itself.
    int NextPowerOfTwo(int v)
    {
        int p = 1;
        while (p < v && p < (1 << 30))
            p <<= 1;
        return p;
    }
    // Exact for powers of two, such as 7 for 128; other values are rounded up. The callers pass
    // results of NextPowerOfTwo, which are at most 1 << 30, so the shift stays in range.
    int Log2OfPowerOfTwo(int v)
    {
        int n = 0;
        while ((1 << n) < v)
            ++n;
        return n;
    }
    // Integer division drops the remainder: 5 with multiple 4 gives 8 / 4 * 4 = 8, while 8 gives
    // 11 / 4 * 4 = 8. The multiple need not be a power of two.
    int RoundUp(int v, int multiple) { return (v + multiple - 1) / multiple * multiple; }
    // Halves the side per level and stops at 1: side 5 is 2 at level 1 and 1 at level 3. A side of
    // 0 also gives 1, so zero-sized textures must be ruled out before this is used.
    int LevelSide(int side, int mip) { return side >> mip > 0 ? side >> mip : 1; }

    // Bytes one pixel adds after the images; none for block formats.
    int ExtraPixelBytes(TextureFormat format) { return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format); }

    // Gives up one reference. Null is accepted, which lets ReleasePixelData run on a texture that
    // has no pixels.
    void ReleaseShared(SharedTextureData* data)
    {
        if (data == nullptr)
            return;
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->ReleaseThreadSharedTextureData(data);
        else
            data->Release(kMemTexture);
    }

    // A readable level view of one level of a shared image (tightly packed rows).
    ImageView LevelViewOf(const SharedTextureData& data, int image, int mip)
    {
        const TextureFormat format = data.GetFormat();
        const int w = LevelSide(data.GetWidth(), mip);
        const int h = LevelSide(data.GetHeight(), mip);
        // The cast drops const because ImageView takes a writable pointer. Other holders may share
        // the buffer, so write through such a view only after MakeDataUnique, or into a newly
        // created buffer.
        uint8_t* pixels = const_cast<uint8_t*>(data.GetImageData(image)) +
                          GetMipChainOffset(data.GetWidth(), data.GetHeight(), format, mip);
        // The row length is width times bytes per pixel, which has no meaning for block formats.
        // Callers therefore check for compression before asking for a view.
        return ImageView(w, h, w * GetBytesFromTextureFormat(format), format, pixels);
    }

    // Relies on the half-float formats having consecutive enum values.
    bool IsHalfFilterFormat(int format) { return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf; }
    bool IsFloatFilterFormat(int format)
    {
        return format == kTexFormatRFloat || format == kTexFormatRGFloat || format == kTexFormatARGBFloat ||
               format == kTexFormatRGBAFloat || format == kTexFormatRGBFloat;
    }
}

// [SECTION] Shared pixel data
SharedTextureData::SharedTextureData(MemLabelIdentifier label, int width, int height, TextureFormat format,
                                     int64_t imageSize, int imageCount, int mipCount, uint32_t options)
    : ThreadSharedObject(kMemTexture), m_Data(label), m_Width(width), m_Height(height), m_Format(format),
      m_ImageSize(imageSize), m_ImageCount(imageCount), m_MipCount(mipCount)
{
    // Without kAllocate the object carries just the size and format description, with no room
    // reserved for pixels.
    if ((options & kAllocate) == 0)
        return;
    // The spare pixel is added once after the last image, not per image: two single-level 4x4
    // RGBA32 images take 2 * 64 + 4 = 132 bytes. IsConsistentHeader uses the same sum to limit
    // what may be read into the buffer.
    const size_t bytes = (size_t)imageCount * (size_t)imageSize + (size_t)ExtraPixelBytes(format);
    // An unfilled buffer holds arbitrary bytes, so a caller that leaves the fill out has to write
    // or clear the whole of it, as Transfer does.
    if ((options & kFillMask) != 0)
        m_Data.resize(bytes, (uint8_t)0xCD, true);
    else
        m_Data.resize_without_fill(bytes, true);
}

// The base object is built fresh rather than copied, so references held on the source are not
// carried over. MakeDataUnique depends on this when it swaps a shared buffer for its own.
SharedTextureData::SharedTextureData(MemLabelIdentifier, const SharedTextureData& source)
    : ThreadSharedObject(kMemTexture), m_Data(source.m_Data), m_Width(source.m_Width), m_Height(source.m_Height),
      m_Format(source.m_Format), m_ImageSize(source.m_ImageSize), m_ImageCount(source.m_ImageCount),
      m_MipCount(source.m_MipCount)
{
}

// Yields an empty view when there are no pixels or the format is block-compressed. The indices are
// not checked here; GetWritableImage does that before it calls.
ImageView SharedTextureData::GetLevelView(int image, int mip)
{
    if (!HasBuffer() || IsCompressedTextureFormat(m_Format))
        return ImageView();
    return LevelViewOf(*this, image, mip);
}

// [SECTION] Sizes
int GetTextureGPUSize(int size, TextureFormat format, bool hasMips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int c = size;
    // Block formats that need whole 4x4 blocks round up first, so a side of 30 becomes 32.
    if (GetTextureSizeAllowedMultiple(format) == 4)
        c = RoundUp(size, 4);
    // Some devices accept odd sizes for plain formats but not for compressed ones. On those a
    // compressed side of 100 becomes 128 even without mips.
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.compressedTexturesNeedPowerOfTwo)
        c = NextPowerOfTwo(c);
    // Support level 2 takes odd sizes with or without mips, level 1 just without. At level 1 a
    // side of 100 stays 100 for a single level but becomes 128 with mips. SupportsNPOTSize applies
    // the same rule and has to change together with this one.
    if (caps.npotSupport >= 2 || (!hasMips && caps.npotSupport >= 1))
        return c;
    return NextPowerOfTwo(c);
}

// Finds the stored level closest in size to the destination by comparing the sides' rounded-up
// logarithms: a 256x256 source for a 64x64 destination gives 8 - 6 = 2.
int ChooseSourceLevel(int sourceWidth, int sourceHeight, int width, int height, int mipCount)
{
    const int dw = Log2OfPowerOfTwo(NextPowerOfTwo(sourceWidth)) - Log2OfPowerOfTwo(NextPowerOfTwo(width));
    const int dh = Log2OfPowerOfTwo(NextPowerOfTwo(sourceHeight)) - Log2OfPowerOfTwo(NextPowerOfTwo(height));
    // The side that shrinks more decides. For 256x256 into 64x256 that is level 2, so the height
    // is then enlarged from 64 to 256.
    int level = dw > dh ? dw : dh;
    // A destination larger than the source gives a negative difference; level 0 is the best there
    // is.
    if (level < 0)
        level = 0;
    // Capped at the last stored level, so a wanted level 8 with 4 levels gives 3. A count of 0
    // gives level 0.
    return level < mipCount - 1 ? level : (mipCount > 0 ? mipCount - 1 : 0);
}

// [SECTION] Texture2D
Texture2D::Texture2D(MemLabelIdentifier label, CreationMode mode) : Texture(label, mode)
{
    // The ID of the second, unscaled texture is reserved up front, even if it is not needed later.
    // m_HasUnscaledCopy tells whether it currently has content, and CleanupBeforeDestroy gives the
    // ID back.
    if (GfxDevice* real = GetUncheckedRealGraphicsDevice())
        m_UnscaledTextureID = (uint32_t)real->CreateTextureID();
}

Texture2D::~Texture2D()
{
    // Does nothing when CleanupBeforeDestroy has already run, as the pointer is null by then.
    // Device textures are not released here.
    ReleasePixelData();
}

// The buffer's own format wins over the member. The member answers once the pixels have been
// released, and its value -1, set by Transfer before it accepts a header, falls back to ARGB32.
TextureFormat Texture2D::GetActiveFormat() const
{
    if (const SharedTextureData* data = GetPixelData())
        return data->GetFormat();
    return m_TextureFormat == -1 ? kTexFormatARGB32 : (TextureFormat)m_TextureFormat;
}

// Drops this texture's reference; other holders keep the buffer alive. Size, format and level
// count stay in the members, so a texture that lives on the device alone still knows its shape.
void Texture2D::ReleasePixelData()
{
    ReleaseShared(GetPixelData());
    // Clearing the pointer keeps a second call from releasing the same reference twice.
    m_TextureData = nullptr;
}

// Copy-on-write step to run before changing pixels. It may replace the buffer, so data pointers
// and views obtained earlier must be fetched again afterwards.
void Texture2D::MakeDataUnique()
{
    SharedTextureData* data = GetPixelData();
    // A count of 1 means this texture is the sole holder and may write in place.
    if (data == nullptr || data->GetReferenceCount() == 1)
        return;
    // The copy comes before the release: once this reference is gone, another holder could free
    // the source at any moment.
    SharedTextureData* copy = MORVA_NEW(SharedTextureData, kMemTexture)(kMemTexture, *data);
    ReleaseShared(data);
    m_TextureData = copy;
}

// Reads the format and data size from the members, so those must be set first, as Transfer does.
void Texture2D::ComputeGPUSize(bool hasMips)
{
    const TextureFormat format = (TextureFormat)m_TextureFormat;
    m_GPUWidth = GetTextureGPUSize(m_DataWidth, format, hasMips);
    m_GPUHeight = GetTextureGPUSize(m_DataHeight, format, hasMips);
}

bool Texture2D::SupportsNPOTSize() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (IsCompressedTextureFormat(GetActiveFormat()) && caps.npotSupport == 1 && caps.compressedTexturesNeedPowerOfTwo)
        return false;
    // Mirrors GetTextureGPUSize: mipped textures need support level 2, single-level ones level 1.
    return HasMipMap() ? caps.npotSupport >= 2 : caps.npotSupport >= 1;
}

// Checks everything before it changes anything, so a false return leaves the previous pixels,
// members and device texture as they were. On success the old contents are discarded and the new
// buffer holds no meaningful image yet.
bool Texture2D::InitTexture(int width, int height, int formatNumber, uint32_t options, int imageCount, int mipCount,
                            intptr_t nativeTexture)
{
    // The unsigned cast turns a negative size into a huge one, so a single comparison rejects both
    // kinds. Zero passes.
    if ((uint32_t)width > kMaxSide || (uint32_t)height > kMaxSide)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    const TextureFormat format = (TextureFormat)formatNumber;
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    // Formats in this range vary between devices and are looked up in the capability table;
    // formats outside it are accepted without that lookup.
    if (formatNumber >= kTexFormatRHalf && formatNumber <= kTexFormatRGB9e5Float &&
        !GetGraphicsCaps().supportsTextureFormat[formatNumber])
    {
        ErrorStringObject(Format("TextureFormat %d is not supported on this platform", formatNumber).c_str(),
                          GetInstanceID());
        return false;
    }
    // Fails without a message, unlike the checks above, and so does the size limit below.
    if (imageCount < 1)
        return false;

    const bool mips = (options & kMipChain) != 0;
    const int gpuWidth = GetTextureGPUSize(width, format, mips);
    const int gpuHeight = GetTextureGPUSize(height, format, mips);
    // Counted from the device size, which can give one level more than the data size would. A
    // 100x100 texture stored at 128x128 has 8 levels where 100 alone halves down to 1 in 7;
    // LevelSide keeps the additional one at 1x1.
    const int fullCount = CalculateMipMapCount(gpuWidth, gpuHeight);
    int count = 1;
    // A request of zero, below zero or beyond the full chain gives the full chain. Resize passes
    // -1 for this purpose.
    if (mips)
        count = mipCount > 0 && mipCount <= fullCount ? mipCount : fullCount;
    const int64_t imageSize = (int64_t)GetMipChainSize(width, height, format, count);
    // The product is formed in 64 bits, so the comparison itself can't wrap around.
    if ((int64_t)imageCount * imageSize + ExtraPixelBytes(format) > kMaxBufferSize)
        return false;

    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (nativeTexture != 0)
    {
        if (device != nullptr)
            device->RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        // The flag suppresses the CPU buffer below and later tells UnloadFromGPU to unregister the
        // native texture.
        options |= kWrapsNativeTexture;
    }
    ReleasePixelData();
    if ((options & kKeepGPUTexture) == 0)
        UnloadFromGPU(true);

    // Stored after the unload, because UnloadFromGPU reads the previous options to see whether a
    // native texture was wrapped.
    m_CreationOptions = (uint8_t)options;
    m_TextureDimension = kTexDim2D;
    m_DataWidth = width;
    m_DataHeight = height;
    m_TextureFormat = formatNumber;
    m_CompleteImageSize = (int32_t)imageSize;
    m_ImageCount = imageCount;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    SetMipCount(count);
    if ((options & kWrapsNativeTexture) == 0)
    {
        // A texture that belongs to the texture cache keeps its pixels under the cache's memory
        // label.
        const MemLabelIdentifier label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        const uint32_t fill = (options & kNoFill) != 0 ? 0 : 1;
        m_TextureData = MORVA_NEW(SharedTextureData, kMemTexture)(label, width, height, format, imageSize, imageCount,
                                                                 count, SharedTextureData::kAllocate | fill);
    }
    // Based on the device size for now; PrepareUploadImages sets it again when the uploaded image
    // has other dimensions.
    SetTexelSize(1.0f / (float)m_GPUWidth, 1.0f / (float)m_GPUHeight);
    // Judged on the data size, not the rounded device size, since NeedsConversion uses it to
    // decide whether the pixels can go up as they are.
    m_IsPowerOfTwo = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    // New contents may report each access problem once more.
    for (bool& logged : m_LoggedCheck)
        logged = false;
    return true;
}

// [SECTION] Upload
bool Texture2D::NeedsConversion() const
{
    const TextureFormat format = GetActiveFormat();
    // Being a power of two is not enough for formats that need multiples of 4: a 2x2 texture fails
    // here because 2 % 4 is 2.
    const bool multiplesOk =
        !RequiresMultipleOf4Dimensions(format) || (m_DataWidth % 4 == 0 && m_DataHeight % 4 == 0);
    // Both conditions must hold: whole blocks, and a size that is a power of two or one the device
    // takes anyway.
    return !(multiplesOk && (m_IsPowerOfTwo || SupportsNPOTSize()));
}

// Produces the two images UploadTexture sends, keeping the source's image and level counts. The
// caller owns one reference to each result and must release both, even when they are the same
// object. Pixel data must exist.
void Texture2D::PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    SharedTextureData* data = GetPixelData();
    if (!NeedsConversion())
    {
        // Retained once for each output. With a single Retain, the caller's two releases would
        // also take away the texture's own reference.
        data->Retain();
        data->Retain();
        main = unscaled = data;
        SetTexelSize(1.0f / (float)m_DataWidth, 1.0f / (float)m_DataHeight);
        return;
    }
    const TextureFormat format = data->GetFormat();
    const bool compressed = IsCompressedTextureFormat(format);
    // Compressed blocks can't be rescaled directly, so the scaled image is decoded to RGBA32. The
    // padded image keeps the original format.
    const TextureFormat mainFormat = compressed ? kTexFormatRGBA32 : format;
    const int mips = data->GetMipCount();
    const int gw = m_GPUWidth, gh = m_GPUHeight;
    // Value 6 selects padding without scaling: the padded image becomes the main one and no scaled
    // image is built.
    const bool padOnly = m_LightmapFormat == 6;
    const uint32_t options = SharedTextureData::kAllocate | 1;
    SharedTextureData* scaled = nullptr;
    if (!padOnly)
        scaled = MORVA_NEW(SharedTextureData, kMemTexture)(kMemTexture, gw, gh, mainFormat,
                                                           (int64_t)GetMipChainSize(gw, gh, mainFormat, mips),
                                                           data->GetImageCount(), mips, options);
    SharedTextureData* padded = MORVA_NEW(SharedTextureData, kMemTexture)(
        kMemTexture, gw, gh, format, (int64_t)GetMipChainSize(gw, gh, format, mips), data->GetImageCount(), mips, options);
    for (int image = 0; image < data->GetImageCount(); ++image)
        for (int mip = 0; mip < mips; ++mip)
        {
            const int lw = LevelSide(gw, mip), lh = LevelSide(gh, mip);
            if (scaled != nullptr)
            {
                ImageView level = LevelViewOf(*scaled, image, mip);
                // Choosing the source level by size avoids shrinking from the top each time: for
                // 100x100 data stored at 128x128, the 64x64 level is taken from the 50x50 one.
                // Compressed sources are decoded along the way.
                ExtractImage(level, 2, true, image);
            }
            const int sw = LevelSide(m_DataWidth, mip), sh = LevelSide(m_DataHeight, mip);
            // The same level starts at different offsets in the two chains, so each is computed
            // from its own size. In RGBA32, level 1 begins at byte 40000 for 100x100 and at 65536
            // for 128x128.
            const uint8_t* source = data->GetImageData(image) + GetMipChainOffset(m_DataWidth, m_DataHeight, format, mip);
            uint8_t* target = padded->GetImageData(image) + GetMipChainOffset(gw, gh, format, mip);
            if (compressed)
                CopyCompressedImage(format, source, sw, sh, target, lw, lh, true);
            else
            {
                ImageView level = LevelViewOf(*padded, image, mip);
                level.BlitImage(LevelViewOf(*data, image, mip), 0);
                // The copy covers just the source's part of the larger level. Without the padding,
                // the rest would keep the buffer's initial bytes and could show up when filtering
                // near the edge.
                PadImageBorder(level, sw, sh);
            }
        }
    if (padOnly)
    {
        // The original is handed out as the unscaled image, so it needs a reference of its own for
        // the caller to release.
        data->Retain();
        main = padded;
        unscaled = data;
        SetTexelSize(1.0f / (float)gw, 1.0f / (float)gh);
    }
    else
    {
        // The texel size is left at the device-size value set earlier; GetTexelSize answers from
        // the data size once the unscaled copy exists.
        main = scaled;
        unscaled = padded;
    }
}

// Sends one image's levels, largest first, after dropping top levels for the global texture limit
// and the device's maximum size. The data must be a gapless level chain, since dropping a level
// just moves the start forward.
void UploadTextureLevelSet(GfxDevice& device, int32_t textureID, const uint8_t* data, size_t size, int width, int height,
                           TextureFormat format, int mipCount, bool hasMipMap, int gpuWidth, int gpuHeight,
                           uint32_t uploadFlags, int colorSpace)
{
    // OpenGL-family devices without immutable storage are told every level of a mipped texture.
    const int renderer = device.GetRendererCode();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((renderer == 8 || renderer == 11 || renderer == 17) && !caps.gl.hasTextureStorage)
    {
        const int declared = hasMipMap ? CalculateMipMapCount(gpuWidth, gpuHeight) : 1;
        mipCount = declared < mipCount ? declared : mipCount;  // never more levels than the data holds
    }
    const int limit = Texture::GetMasterTextureLimit();
    // At least one level remains, whatever the limit says.
    int skip = limit < mipCount - 1 ? limit : mipCount - 1;
    // The limit may not push a side below 8: a 32x32 texture with limit 3 would end at 4x4, so it
    // skips 2 levels and starts at 8x8. A texture with a side already under 8 skips nothing here.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    // Pointer and byte count move together, so the end of the data stays fixed. Leaving a 16x16
    // RGBA32 level advances both by 1024 bytes and continues at 8x8.
    auto skipLevel = [&]() {
        const size_t level = GetLevelSize(width, height, format);
        data += level;
        size -= level;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        --mipCount;
    };
    for (int i = 0; i < skip; ++i)
        skipLevel();
    const int maxSize = caps.maxTextureSize;
    // A maximum of 0 or less counts as no limit.
    auto tooBig = [&]() { return maxSize > 0 && (width > maxSize || height > maxSize); };
    // Applied after the quality limit and without the floor of 8: a 4096 texture on a 2048 device
    // loses its top level even when the limit is 0.
    while (mipCount > 1 && tooBig())
        skipLevel();
    // Still too large with one level left, so there is nothing smaller to send. A single texel
    // goes up instead, which gives the ID some content to sample.
    if (tooBig())
    {
        static const uint8_t kStandIn[4] = {255, 128, 128, 255};  // A, R, G, B
        device.UploadTexture2D(textureID, kStandIn, sizeof(kStandIn), 1, 1, kTexFormatARGB32, 1, uploadFlags,
                               colorSpace);
        return;
    }
    device.UploadTexture2D(textureID, data, size, width, height, format, mipCount, uploadFlags, colorSpace);
}

// Passes the start of the buffer with the size of one image, so images after the first are not
// uploaded.
void Texture2D::UploadLevels(int32_t textureID, SharedTextureData& image, uint32_t uploadFlags)
{
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        UploadTextureLevelSet(*device, textureID, image.GetData(), (size_t)image.GetImageSize(), image.GetWidth(),
                              image.GetHeight(), image.GetFormat(), image.GetMipCount(), HasMipMap(), m_GPUWidth,
                              m_GPUHeight, uploadFlags, GetActiveColorSpace());
}

// Builds the upload images, sends the main one and, where needed, the unscaled one, then releases
// them. Without pixels it reports an error; with a zero side or no device it returns quietly.
void Texture2D::UploadTexture()
{
    SharedTextureData* data = GetPixelData();
    if (data == nullptr || !data->HasBuffer())
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (data->GetWidth() == 0 || data->GetHeight() == 0)
        return;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;

    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadImages(main, unscaled);
    const int colorSpace = GetActiveColorSpace();
    auto applyTo = [&](int32_t id, const SharedTextureData& image) {
        // Tested on the image being sent, since a converted image can be a power of two while the
        // data are not.
        const bool isNPOT = !IsPowerOfTwo(image.GetWidth()) || !IsPowerOfTwo(image.GetHeight());
        m_TextureSettings.Apply(*device, id, kTexDim2D, image.GetMipCount() > 1, colorSpace, GetDeviceSamplingMode(),
                                isNPOT);
    };
    UploadLevels(m_TexID, *main, m_IsReadable ? 3u : 1u);
    RegisterTextureID(m_TexID, this);
    applyTo(m_TexID, *main);
    // UnloadFromGPU deletes the device texture on the strength of this flag.
    m_Uploaded = true;

    // The second texture is needed just when scaling changed the size. In the padding mode the
    // main image already holds the texels at their original scale.
    if ((m_GPUWidth == m_DataWidth && m_GPUHeight == m_DataHeight) || m_LightmapFormat == 6)
        m_HasUnscaledCopy = false;
    else
    {
        m_HasUnscaledCopy = true;
        UploadLevels((int32_t)m_UnscaledTextureID, *unscaled, 1u);
        RegisterTextureID((int32_t)m_UnscaledTextureID, this);
        applyTo((int32_t)m_UnscaledTextureID, *unscaled);
    }
    // Two releases match the two references from PrepareUploadImages, even if both pointers are
    // equal.
    ReleaseShared(unscaled);
    ReleaseShared(main);
    device->SetTextureName(m_TexID, GetName());
    // From here on, the pixels of a non-readable texture exist on the device alone. A later
    // ReloadToGPU then depends on TryReloadFromFile.
    if (!m_IsReadable)
        ReleasePixelData();
}

// Regenerates the smaller levels from level 0 before uploading, which overwrites levels written
// individually through SetPixels.
void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UploadTexture();
}

// Uploads the levels as they stand, so individually written ones survive.
void Texture2D::UpdateImageDataKeepMipmaps()
{
    UploadTexture();
}

void Texture2D::RebuildMipMap()
{
    SharedTextureData* data = GetPixelData();
    if (data == nullptr || !data->HasBuffer())
        return;
    // Either sign of mips is enough: the creation option or the current level count.
    if ((m_CreationOptions & kMipChain) == 0 && !HasMipMap())
        return;
    if (IsCompressedTextureFormat(data->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The levels are rewritten in place, so a shared buffer has to be separated first and its
    // pointer fetched again.
    MakeDataUnique();
    data = GetPixelData();
    for (int image = 0; image < data->GetImageCount(); ++image)
        CreateMipMaps(data->GetImageData(image), data->GetWidth(), data->GetHeight(), 1, data->GetFormat());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Must precede the upload, because UploadTexture looks at m_IsReadable to decide whether to
    // drop the CPU pixels.
    if (makeNoLongerReadable)
        MarkNoLongerReadable();
    // Compressed formats take the other branch even when mips were requested, so RebuildMipMap's
    // error is not raised.
    if (!IsCompressedTextureFormat(GetActiveFormat()) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataKeepMipmaps();
}

void Texture2D::ApplySettings()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int format = GetActiveFormat();
    // When the device can't filter the format, the stored filter mode itself is changed, not a
    // temporary copy, so the earlier mode is lost.
    if ((IsHalfFilterFormat(format) && !caps.hasHalfFloatFiltering) ||
        (IsFloatFilterFormat(format) && !caps.hasFloatFiltering))
        m_TextureSettings.m_FilterMode = 0;
    const bool isNPOT = !IsPowerOfTwo(m_DataWidth) || !IsPowerOfTwo(m_DataHeight);
    const int colorSpace = GetActiveColorSpace();
    m_TextureSettings.Apply(*device, m_TexID, GetDimension(), HasMipMap(), colorSpace, GetDeviceSamplingMode(), isNPOT);
    // Applying settings can come before any pixel upload. The flag makes UnloadFromGPU delete the
    // texture in that case too.
    m_SettingsOnDevice = true;
    // Both textures must sample alike, so the unscaled one gets the same settings.
    if (m_HasUnscaledCopy)
        m_TextureSettings.Apply(*device, (int32_t)m_UnscaledTextureID, GetDimension(), HasMipMap(), colorSpace,
                                GetDeviceSamplingMode(), isNPOT);
}

// Falls back to the main texture when there is no separate copy, so callers need not check.
int32_t Texture2D::GetUnscaledTextureID() const
{
    return m_HasUnscaledCopy ? (int32_t)m_UnscaledTextureID : m_TexID;
}

Vector2f Texture2D::GetTexelSize() const
{
    // With an unscaled copy, the size refers to the original texels: data 100 wide stored at 128
    // gives 1/100, not 1/128.
    if (m_HasUnscaledCopy)
        return Vector2f(1.0f / (float)m_DataWidth, 1.0f / (float)m_DataHeight);
    return m_TexelSize;
}

bool Texture2D::HasUploadableData() const
{
    if (m_Unreloadable)
        return false;
    // A readable texture counts as uploadable even while it has no buffer.
    if (GetPixelData() != nullptr || m_IsReadable)
        return true;
    return CanReloadFromFile();
}

// Without force, a texture that could not be loaded again is kept. InitTexture, Transfer and
// CleanupBeforeDestroy pass true, since they replace or discard the contents anyway.
void Texture2D::UnloadFromGPU(bool force)
{
    if (m_Unreloadable && !force)
        return;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    if ((m_CreationOptions & kWrapsNativeTexture) != 0)
        device->UnregisterNativeTexture(m_TexID);
    if (m_Uploaded || m_SettingsOnDevice)
    {
        device->DeleteTexture(m_TexID);
        m_Uploaded = false;
        m_SettingsOnDevice = false;
    }
    if (m_HasUnscaledCopy)
    {
        // Just the device texture goes; the ID stays reserved for a later upload.
        device->DeleteTexture((int32_t)m_UnscaledTextureID);
        m_HasUnscaledCopy = false;
    }
}

void Texture2D::ReloadToGPU()
{
    if (m_Unreloadable)
        return;
    // The file is tried first. Failing that, the CPU buffer is uploaded, and UploadTexture reports
    // an error if there is none.
    if (!TryReloadFromFile(GetPixelData(), m_IsReadable))
        UploadTexture();
}

// The order matters: device textures are deleted while their IDs are still held, and the ID is
// returned to the device afterwards.
void Texture2D::CleanupBeforeDestroy()
{
    ReleasePixelData();
    UnloadFromGPU(true);
    if (m_UnscaledTextureID != 0)
    {
        UnregisterTextureID((int32_t)m_UnscaledTextureID);
        if (GfxDevice* real = GetUncheckedRealGraphicsDevice())
            real->FreeTextureID((int32_t)m_UnscaledTextureID);
        // Zero marks the ID as given back, so a repeated call does not free it twice.
        m_UnscaledTextureID = 0;
    }
    Super::CleanupBeforeDestroy();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int64_t Texture2D::GetRuntimeMemorySize() const
{
    // Counts the object alone, without the pixel buffer or device memory.
    return (int64_t)sizeof(Texture2D);
}

void Texture2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // This mode bit leaves the upload to someone else.
    if ((mode & 0x20) != 0)
        return;
    // Stream data take precedence over embedded pixels. With neither, nothing is uploaded and no
    // error appears.
    if (!UploadFromStream() && GetPixelData() != nullptr)
        UploadTexture();
}

void Texture2D::AwakeAfterLoadThreaded()
{
    QueueStreamedUpload(1, 0);
}

// False means there is no stream path and the caller should use embedded pixels. True is returned
// for any texture with a path.
bool Texture2D::UploadFromStream()
{
    if (m_StreamData.path.empty())
        return false;
    // The second ID is registered just when the device size differs and padding mode is off, the
    // case in which FillStreamedUploadRequest may use it.
    if ((m_GPUWidth != m_DataWidth || m_GPUHeight != m_DataHeight) && m_LightmapFormat != 6)
        RegisterTextureID((int32_t)m_UnscaledTextureID, this);
    Texture::UploadFromStream();
    // The streamed contents replace whatever the CPU buffer held.
    ReleasePixelData();
    return true;
}

// Describes the upload in a command: where the bytes lie in the file, their size and format, and
// the conversions needed. No pixels are read here.
void Texture2D::FillStreamedUploadRequest(void* request, int skipLevels)
{
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(request);
    const TextureFormat format = (TextureFormat)m_TextureFormat;
    int width = m_DataWidth, height = m_DataHeight;
    int mipCount = GetMipmapCount();
    uint64_t offset = m_StreamData.offset;
    // Skipping works for a single image, whose smaller levels form one unbroken range at the end.
    // With several images, the next image's top level would lie in the middle.
    if (m_ImageCount == 1 && skipLevels > 0)
    {
        // Same limits as in UploadTextureLevelSet: one level remains and no side is pushed below
        // 8.
        int skip = skipLevels < mipCount - 1 ? skipLevels : mipCount - 1;
        while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
            --skip;
        for (int i = 0; i < skip; ++i)
        {
            // Each skipped level moves the file offset by its size: two levels from 64x64 RGBA32
            // add 16384 + 4096 = 20480 bytes and leave 16x16.
            offset += GetLevelSize(width, height, format);
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
            --mipCount;
        }
    }
    const bool crunched = format == kTexFormatDXT1Crunched || format == kTexFormatDXT5Crunched;
    command.format = format;
    command.filePath = GetResolvedStreamPath();
    command.fileOffset = offset;
    command.width = width;
    command.height = height;
    // The size of crunched data does not follow from the dimensions, so the stored size is used.
    command.imageSize = crunched ? m_StreamData.size : (uint32_t)GetMipChainSize(width, height, format, mipCount);
    command.imageCount = (uint32_t)m_ImageCount;
    command.flags = (command.flags & ~(kAsyncUploadMipCountMask << kAsyncUploadMipCountShift)) |
                    ((uint32_t)mipCount & kAsyncUploadMipCountMask);
    const bool convert = NeedsConversion();
    if (convert)
    {
        command.flags |= kAsyncUploadConvert;
        const bool compressed = IsCompressedTextureFormat(format);
        command.mainImage.width = m_GPUWidth;
        command.mainImage.height = m_GPUHeight;
        // Same choice as in PrepareUploadImages: compressed data are scaled as RGBA32, while the
        // second image keeps its format.
        command.mainImage.format = compressed ? kTexFormatRGBA32 : format;
        command.mainImage.mipCount = mipCount;
        command.mainImage.size = (uint32_t)GetMipChainSize(m_GPUWidth, m_GPUHeight, (TextureFormat)command.mainImage.format, mipCount);
        command.secondImage.width = m_GPUWidth;
        command.secondImage.height = m_GPUHeight;
        command.secondImage.format = format;
        command.secondImage.mipCount = mipCount;
        command.secondImage.size = (uint32_t)GetMipChainSize(m_GPUWidth, m_GPUHeight, format, mipCount);
    }
    // Set when the request is filled, not when it completes, so an unload in between still deletes
    // the texture.
    m_Uploaded = true;
    if (convert && m_LightmapFormat != 6 && (m_GPUWidth != m_DataWidth || m_GPUHeight != m_DataHeight))
    {
        command.flags |= kAsyncUploadSecondImage;
        command.secondTextureID = (int32_t)m_UnscaledTextureID;
        m_HasUnscaledCopy = true;
    }
}

// [SECTION] Pixel access
bool Texture2D::CheckPixelAccess()
{
    // Succeeds when there is a buffer and neither side is zero. Otherwise it picks one of three
    // messages: zero size, readable but without data, or not readable.
    const SharedTextureData* data = GetPixelData();
    CheckMessage message;
    core::string text;
    if (data != nullptr && data->HasBuffer())
    {
        if (data->GetWidth() != 0 && data->GetHeight() != 0)
            return true;
        message = kCheckDegenerate;
        text = Format("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), data->GetWidth(), data->GetHeight());
    }
    else if (m_IsReadable)
    {
        message = kCheckNoData;
        text = Format("Texture '%s' has no data", GetName());
    }
    else
    {
        message = kCheckNotReadable;
        text = Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                      "the texture readable in the Texture Import Settings.",
                      GetName());
    }
    // Each kind is logged once per texture, so a script reading pixels in a loop does not flood
    // the log. InitTexture and a Transfer read clear the marks.
    if (!m_LoggedCheck[message])
    {
        m_LoggedCheck[message] = true;
        ErrorStringObject(text.c_str(), GetInstanceID());
    }
    return false;
}

// Gives a view of one uncompressed level that may be written to. On failure it returns false and
// leaves out unchanged.
bool Texture2D::GetWritableImage(ImageView& out, int imageIndex, int mip)
{
    SharedTextureData* data = GetPixelData();
    if (data == nullptr || !data->HasBuffer() || IsCompressedTextureFormat(data->GetFormat()))
        return false;
    if (imageIndex < 0 || imageIndex >= data->GetImageCount() || mip < 0 || mip >= data->GetMipCount())
        return false;
    // Done after the checks, so a refused call does not copy the buffer. The view is taken
    // afterwards because the buffer may have been replaced.
    MakeDataUnique();
    out = GetPixelData()->GetLevelView(imageIndex, mip);
    return true;
}

// Writes to the CPU buffer alone; Apply sends the result to the device. The rectangle itself is
// not checked here but handed on to SetImagePixels.
void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip,
                          int image)
{
    // An empty rectangle returns before the access check and so logs nothing.
    if (width == 0 || height == 0)
        return;
    if (!CheckPixelAccess())
        return;
    SharedTextureData* data = GetPixelData();
    if (mip < 0 || mip >= data->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (image < 0 || image >= data->GetImageCount())
    {
        ErrorStringObject(Format("SetPixels called on an undefined image (valid values are 0 - %d", data->GetImageCount() - 1).c_str(),
                          GetInstanceID());
        return;
    }
    // Separates a shared buffer, so other holders don't see the new pixels. The level address must
    // be computed from the pointer fetched afterwards.
    MakeDataUnique();
    data = GetPixelData();
    uint8_t* level = data->GetImageData(image) + GetMipChainOffset(data->GetWidth(), data->GetHeight(), data->GetFormat(), mip);
    SetImagePixels(level, LevelSide(data->GetWidth(), mip), LevelSide(data->GetHeight(), mip), data->GetFormat(), x, y,
                   width, height, colorCount, colors);
}

// Common part of both GetPixels overloads: checks the indices, finds the level and lets the reader
// convert it. It does not test for missing data; the callers do so for non-empty rectangles, and
// empty ones return before the data are touched.
template<class Reader>
static bool GetPixelsOf(Texture2D& texture, int width, int height, int mip, int image, Reader read)
{
    if (width == 0 || height == 0)
        return true;
    SharedTextureData* data = texture.GetPixelData();
    if (mip < 0 || mip >= data->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", texture.GetInstanceID());
        return false;
    }
    if (image < 0 || image >= data->GetImageCount())
    {
        ErrorStringObject(Format("GetPixels called on an undefined image (valid values are 0 - %d", data->GetImageCount() - 1).c_str(),
                          texture.GetInstanceID());
        return false;
    }
    const uint8_t* level = data->GetImageData(image) + GetMipChainOffset(data->GetWidth(), data->GetHeight(), data->GetFormat(), mip);
    return read(level, LevelSide(data->GetWidth(), mip), LevelSide(data->GetHeight(), mip), data->GetFormat());
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, int image, ColorRGBAf* out)
{
    // An empty rectangle counts as success even on a texture without readable pixels.
    if (width != 0 && height != 0 && !CheckPixelAccess())
        return false;
    return GetPixelsOf(*this, width, height, mip, image,
                                   [&](const uint8_t* level, int w, int h, TextureFormat format) {
                                       return GetImagePixels(level, w, h, format, x, y, width, height, out);
                                   });
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mip, int image, ColorRGBA32* out)
{
    if (width != 0 && height != 0 && !CheckPixelAccess())
        return false;
    return GetPixelsOf(*this, width, height, mip, image,
                                    [&](const uint8_t* level, int w, int h, TextureFormat format) {
                                        return GetImagePixels32(level, w, h, format, x, y, width, height, out);
                                    });
}

// Samples level 0 with the texture's wrap mode. Failures return opaque white, which a caller can't
// tell from a white texel.
ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess())
        return white;
    const SharedTextureData* data = GetPixelData();
    if (image < 0 || image >= data->GetImageCount())
    {
        ErrorStringObject(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", data->GetImageCount() - 1).c_str(),
                          GetInstanceID());
        return white;
    }
    return GetImagePixelBilinear(data->GetImageData(image), data->GetWidth(), data->GetHeight(), data->GetFormat(),
                                 m_TextureSettings.m_WrapMode, u, v);
}

// Expands one compressed level into the destination. The caller must make sure that pixel data
// exist and that image and mip are in range.
bool Texture2D::DecodeLevel(int image, int mip, uint8_t* destination, int destinationWidth, int destinationHeight) const
{
    const SharedTextureData* data = GetPixelData();
    const TextureFormat format = data->GetFormat();
    const size_t offset = (size_t)image * (size_t)data->GetImageSize() +
                          GetMipChainOffset(data->GetWidth(), data->GetHeight(), format, mip);
    // Rejecting an offset at or past the end also keeps the unsigned subtraction below from
    // wrapping to a huge remaining size.
    if (offset >= data->GetDataSize())
        return false;
    return DecompressNativeTextureFormat(format, LevelSide(data->GetWidth(), mip), LevelSide(data->GetHeight(), mip),
                                         data->GetData() + offset, data->GetDataSize() - offset, destinationWidth,
                                         destinationHeight, destination);
}

bool Texture2D::GetPixels32(int mip, ColorRGBA32* buffer, int bufferPixelCount)
{
    const SharedTextureData* data = GetPixelData();
    if (data == nullptr || !data->HasBuffer())
        return false;
    if (data->GetWidth() == 0 || data->GetHeight() == 0)
    {
        ErrorStringObject(Format("GetPixels32 called on a degenerate image (dimensions %dx%d)", data->GetWidth(), data->GetHeight()).c_str(),
                          GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= data->GetMipCount())
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const TextureFormat format = data->GetFormat();
    int w = LevelSide(data->GetWidth(), mip), h = LevelSide(data->GetHeight(), mip);
    // Captures w and h by reference, so for compressed formats the message shows the size after it
    // was raised to the block minimum.
    auto tooSmall = [&]() {
        ErrorStringObject(Format("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                 bufferPixelCount, w, h).c_str(),
                          GetInstanceID());
        return false;
    };
    if (!IsCompressedTextureFormat(format))
    {
        // More room than needed is accepted; the surplus is left untouched.
        if (bufferPixelCount < w * h)
            return tooSmall();
        ImageView target(w, h, w * 4, kTexFormatRGBA32, buffer);
        target.BlitImage(LevelViewOf(*data, 0, mip), 0);
        return true;
    }
    const int minimum = GetMinimumTextureMipSizeForFormat(format);
    // Small levels still occupy a whole block: with a minimum of 4, a 1x1 level needs a buffer of
    // 16 pixels.
    w = w > minimum ? w : minimum;
    h = h > minimum ? h : minimum;
    if (bufferPixelCount < w * h)
        return tooSmall();
    // With whole blocks on both sides, the decoder can write straight into the caller's buffer.
    if (w % minimum == 0 && h % minimum == 0)
        return DecodeLevel(0, mip, reinterpret_cast<uint8_t*>(buffer), w, h);
    // Otherwise decoding goes through a rounded-up image. A 6x6 level with minimum 4 is decoded at
    // 8x8, and 6 pixels from each of the first 6 rows are kept.
    ImageBuffer decoded(RoundUp(w, minimum), RoundUp(h, minimum), kTexFormatRGBA32);
    if (!DecodeLevel(0, mip, decoded.GetImageData(), decoded.GetWidth(), decoded.GetHeight()))
        return false;
    // Copied row by row because the decoded rows are longer than the caller's.
    for (int row = 0; row < h; ++row)
        memcpy(buffer + (size_t)row * w, decoded.GetRowPtr(row), (size_t)w * 4);
    return true;
}

bool Texture2D::CopyLevelToRGBA32(int mip, ColorRGBA32* buffer, int pixelCount)
{
    ImageView level;
    // Going through GetWritableImage refuses compressed formats and separates a shared buffer,
    // although the pixels are just read here.
    if (!GetWritableImage(level, 0, mip))
        return false;
    // The count must match exactly, whereas GetPixels32 accepts a larger buffer.
    if (pixelCount != level.GetWidth() * level.GetHeight())
        return false;
    ImageView target(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, buffer);
    target.BlitImage(level, 0);
    return true;
}

bool Texture2D::ExtractImage(ImageView& destination, int blitMode, int imageIndex) const
{
    // Uses level 0 whatever the destination's size.
    return ExtractImage(destination, blitMode, false, imageIndex);
}

bool Texture2D::ExtractImage(ImageView& destination, int blitMode, bool pickLevelBySize, int imageIndex) const
{
    const SharedTextureData* data = GetPixelData();
    if (data == nullptr || !data->HasBuffer() || imageIndex < 0 || imageIndex >= data->GetImageCount())
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    const int mip = pickLevelBySize ? ChooseSourceLevel(data->GetWidth(), data->GetHeight(), destination.GetWidth(),
                                                        destination.GetHeight(), data->GetMipCount())
                                    : 0;
    const TextureFormat format = data->GetFormat();
    const int w = LevelSide(data->GetWidth(), mip), h = LevelSide(data->GetHeight(), mip);
    // Declared outside the branch because source may point into it and is still needed for the
    // blit below.
    ImageBuffer decoded;
    ImageView source;
    if (IsCompressedTextureFormat(format))
    {
        const int minimum = GetMinimumTextureMipSizeForFormat(format);
        // Room for whole blocks: a level 50 wide is decoded at 52.
        const int dw = RoundUp(w > minimum ? w : minimum, 4), dh = RoundUp(h > minimum ? h : minimum, 4);
        decoded.Reformat(dw, dh, kTexFormatRGBA32);
        if (!DecodeLevel(imageIndex, mip, decoded.GetImageData(), dw, dh))
            return false;
        // The view has the level's true size but the decoded buffer's row length, so the block
        // padding stays out of the result.
        source = ImageView(w, h, decoded.GetRowBytes(), kTexFormatRGBA32, decoded.GetImageData());
    }
    else
        source = LevelViewOf(*data, imageIndex, mip);
    destination.BlitImage(source, blitMode);
    // In mode 0 the destination can be larger than the source. Padding starts where the source
    // ends: at 100 for a source 100 wide in a destination of 128.
    if (blitMode == 0)
        PadImageBorder(destination, w < destination.GetWidth() ? w : destination.GetWidth(),
                       h < destination.GetHeight() ? h : destination.GetHeight());
    return true;
}

// [SECTION] Read-back, encoding, resizing
void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags)
{
    if (destX < 0 || destY < 0 || destX >= m_DataWidth || destY >= m_DataHeight)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject(width < 0 ? "Negative read pixels rectangle width" : "Negative read pixels rectangle height",
                          GetInstanceID());
        return;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Logs the problem but carries on with the read.
    if (device != nullptr && !device->IsInsideFrame() && device->IsActiveRenderTargetBackBuffer())
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          GetInstanceID());
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1).c_str(),
                          GetInstanceID());
        return;
    }
    const int format = GetActiveFormat();
    const int renderer = device != nullptr ? device->GetRendererCode() : 0;
    // Format number 1 is accepted for these renderer codes alone; the other listed formats don't
    // depend on the renderer.
    const bool alphaAllowed = renderer == 8 || renderer == 11 || renderer == 16;
    if (!(format == 3 || format == 4 || format == 5 || format == 6 || format == 17 || format == 20 ||
          (format == 1 && alphaAllowed)))
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf",
                          GetInstanceID());
        return;
    }
    ImageView level;
    // The view belongs to a buffer no longer shared, so the read-back does not alter other
    // holders' pixels.
    if (!GetWritableImage(level, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Passes the room left from the destination corner: with destX 200 in a texture 256 wide, that
    // is 56 columns.
    RenderTexture::ClipRect(x, y, width, height, m_DataWidth - destX, m_DataHeight - destY);
    if (width <= 0 || height <= 0 || device == nullptr)
        return;
    device->ReadbackImage(level, x, y, width, height, destX, destY);
    // Any bit in the low byte flips the rows, just within the rectangle that was read, so
    // surrounding pixels keep their place.
    if ((flags & 0xFF) != 0)
        level.GetSubImage(destX, destY, width, height).FlipImageY();
    // Any bit in the second byte rebuilds the smaller levels. The result stays in the CPU buffer
    // until it is uploaded.
    if ((flags & 0xFF00) != 0 && ((m_CreationOptions & kMipChain) != 0 || HasMipMap()))
        RebuildMipMap();
}

// Encodes level 0 of the first image. Kind 0 gives PNG, other values JPG.
bool Texture2D::EncodeTo(dynamic_array<uint8_t>& out, int kind, int quality)
{
    if (IsCompressedTextureFormat(GetActiveFormat()))
    {
        ErrorStringObject("Unsupported texture format - Texture2D::EncodeTo functions do not support compressed texture "
                          "formats.",
                          GetInstanceID());
        return false;
    }
    ImageView level;
    if (!GetWritableImage(level, 0, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return false;
    }
    // Limited to 0 through 100; the PNG branch ignores it.
    quality = quality < 0 ? 0 : quality > 100 ? 100 : quality;
    const bool encoded = kind == 0 ? EncodeImageToPNG(level, out) : EncodeImageToJPG(level, out, quality);
    if (!encoded)
        ErrorStringObject(Format("Failed to encode to %s", kind == 0 ? "PNG" : "JPG").c_str(), GetInstanceID());
    return encoded;
}

// Pixels are not rescaled: InitTexture replaces the buffer, so the caller has to fill it again.
// When a check fails, the old contents remain.
bool Texture2D::Resize(int width, int height, int format, bool hasMipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat((TextureFormat)format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, hasMipMap ? (uint32_t)kMipChain : 0u, 1, -1, 0);
}

// [SECTION] Serialized form
namespace
{
    struct Texture2DHeader
    {
        // The level count starts at 1, which is what an old stored form without mips should end up
        // with; the other fields describe an empty texture.
        int32_t width = 0, height = 0, completeImageSize = 0, format = 0, mipCount = 1, imageCount = 0;
    };

    // Whether a read header can own pixel data at all; the stored byte count must fit.
    bool IsConsistentHeader(const Texture2DHeader& h, uint32_t storedBytes)
    {
        if ((uint32_t)h.width > Texture2D::kMaxSide || (uint32_t)h.height > Texture2D::kMaxSide)
            return false;
        const TextureFormat format = (TextureFormat)h.format;
        const bool crunched = format == kTexFormatDXT1Crunched || format == kTexFormatDXT5Crunched;
        // Crunched formats are admitted by name, in case the general format check does not accept
        // them.
        if ((!IsValidTextureFormat(format) && !crunched) || h.imageCount < 0 || h.completeImageSize < 0)
            return false;
        // The level limit follows the device size, as in InitTexture, so textures created there
        // pass when read back.
        const int gw = GetTextureGPUSize(h.width, format, h.mipCount > 1);
        const int gh = GetTextureGPUSize(h.height, format, h.mipCount > 1);
        if (h.mipCount < 1 || h.mipCount > CalculateMipMapCount(gw, gh))
            return false;
        const int64_t images = (int64_t)h.imageCount * h.completeImageSize;
        if (images + ExtraPixelBytes(format) > kMaxBufferSize)
            return false;
        // An image may be larger than its level chain needs but not smaller, or level offsets
        // would run past its end. Crunched sizes can't be predicted and are exempt.
        if (!crunched && (int64_t)h.completeImageSize < (int64_t)GetMipChainSize(h.width, h.height, format, h.mipCount))
            return false;
        // The same sum the SharedTextureData constructor allocates, so the stored bytes can't
        // overrun the buffer.
        return (int64_t)storedBytes <= images + ExtraPixelBytes(format);
    }

    // Reverses the bytes within each whole unit: 01 02 03 04 becomes 04 03 02 01 for unit 4.
    // Leftover bytes at the end stay as they are.
    void SwapUnits(uint8_t* data, size_t bytes, int unit)
    {
        for (size_t i = 0; i + (size_t)unit <= bytes; i += (size_t)unit)
            for (int a = 0, b = unit - 1; a < b; ++a, --b)
            {
                const uint8_t t = data[i + a];
                data[i + a] = data[i + b];
                data[i + b] = t;
            }
    }
}

// Serves reading and writing alike, so the names and order of the calls below define the stored
// layout and must stay the same for both.
template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        MakeDataUnique();
        transfer.SetVersion(2);
        // Values are read into this header first; the size, format and count members take them
        // over after the check further down.
        Texture2DHeader header;
        SharedTextureData* data = GetPixelData();
        if constexpr (!TransferFunction::IsReading())
            if (data != nullptr)
            {
                header.width = data->GetWidth();
                header.height = data->GetHeight();
                header.completeImageSize = (int32_t)data->GetImageSize();
                header.format = data->GetFormat();
                header.mipCount = data->GetMipCount();
                header.imageCount = data->GetImageCount();
            }
        transfer.Transfer(header.width, "m_Width", kNotEditable);
        transfer.Transfer(header.height, "m_Height", kNotEditable);
        transfer.Transfer(header.completeImageSize, "m_CompleteImageSize", kNotEditable);
        transfer.Transfer(header.format, "m_TextureFormat", kHideInEditorMask);
        // Version 1 stored a yes/no flag instead of a level count. Yes becomes the full chain for
        // the device size, no leaves the default of 1.
        if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            if (mipMap)
            {
                const TextureFormat format = (TextureFormat)header.format;
                header.mipCount = CalculateMipMapCount(GetTextureGPUSize(header.width, format, true),
                                                       GetTextureGPUSize(header.height, format, true));
            }
        }
        else
            transfer.Transfer(header.mipCount, "m_MipCount", kNotEditable);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        transfer.Transfer(header.imageCount, "m_ImageCount", kNotEditable);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        uint32_t stored = 0;
        // Counts the images alone, without the spare pixel after them; a texture without pixels
        // writes 0.
        if constexpr (!TransferFunction::IsReading())
            if (data != nullptr && data->HasBuffer())
                stored = (uint32_t)((int64_t)header.imageCount * header.completeImageSize);
        transfer.TransferTypeless(&stored, "image data", kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
        {
            // A missing field leaves no usable byte count, so it is treated as no bytes.
            if (!transfer.DidReadLastField())
                stored = 0;
            // The old contents go before the header is judged, so a rejected header leaves an
            // empty texture rather than a mix of old and new.
            ReleasePixelData();
            UnloadFromGPU(true);
            m_DataWidth = m_DataHeight = m_CompleteImageSize = m_ImageCount = 0;
            m_TextureFormat = -1;
            SetMipCount(1);
            // No bytes and no described image is a valid empty texture and raises no error.
            const bool empty = stored == 0 && (header.imageCount == 0 || header.completeImageSize == 0);
            uint8_t* target = nullptr;
            if (!empty && !IsConsistentHeader(header, stored))
                ErrorStringObject(Format("Texture2D '%s': image data does not match its size, format and mip count",
                                         GetName()).c_str(),
                                  GetInstanceID());
            else if (!empty)
            {
                const TextureFormat format = (TextureFormat)header.format;
                m_DataWidth = header.width;
                m_DataHeight = header.height;
                m_TextureFormat = header.format;
                m_CompleteImageSize = header.completeImageSize;
                m_ImageCount = header.imageCount;
                // Needs the size and format members assigned just above.
                ComputeGPUSize(header.mipCount > 1);
                SetMipCount(header.mipCount);
                // Stored bytes need a buffer. Without them, MayLeaveTexturePixelsAbsent decides
                // whether the texture may go without one.
                const bool allocate = stored != 0 || !MayLeaveTexturePixelsAbsent(m_IsReadable, transfer.GetFlags());
                if (allocate)
                {
                    const MemLabelIdentifier label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
                    // No fill is requested because the memory is either read into or cleared right
                    // after.
                    SharedTextureData* fresh = MORVA_NEW(SharedTextureData, kMemTexture)(
                        label, header.width, header.height, format, header.completeImageSize, header.imageCount,
                        header.mipCount, SharedTextureData::kAllocate);
                    // The part the stored bytes do not cover stays zeroed rather than unfilled.
                    if (fresh->GetDataSize() > stored)
                        memset(fresh->GetData() + stored, 0, fresh->GetDataSize() - stored);
                    m_TextureData = fresh;
                    target = fresh->GetData();
                }
                SetTexelSize(1.0f / (float)m_GPUWidth, 1.0f / (float)m_GPUHeight);
                m_IsPowerOfTwo = IsPowerOfTwo(m_DataWidth) && IsPowerOfTwo(m_DataHeight);
            }
            for (bool& logged : m_LoggedCheck)
                logged = false;
            // Called even with a null target, since the bytes sit between their count and
            // m_StreamData in the stored order.
            transfer.TransferTypelessData(stored, target, kHideInEditorMask);
            // Formats with 16-bit or 32-bit units listed here need their bytes reversed when the
            // data come from the other byte order. Just the stored bytes are swapped; the cleared
            // rest needs nothing.
            if (target != nullptr && transfer.ConvertEndianess())
            {
                const int format = m_TextureFormat;
                if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
                    SwapUnits(target, stored, 2);
                else if (format == kTexFormatARGBFloat)
                    SwapUnits(target, stored, 4);
            }
        }
        else
            transfer.TransferTypelessData(stored, data != nullptr ? data->GetData() : nullptr, kHideInEditorMask);
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
}

MORVA_IMPLEMENT_TRANSFERS(Texture2D)
MORVA_EXPORT_TRANSFER_TEMPLATE(Texture2D)
