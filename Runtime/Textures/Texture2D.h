#pragma once
// [SECTION] Texture2D: the 2D texture. Its pixels live in a reference-counted, copy-on-write
// SharedTextureData that the render thread may hold while the main thread goes on; every
// write goes through MakeDataUnique first. It creates textures for scripts, gives pixel
// access, reads the current render target back, encodes PNG and JPEG and uploads to the
// device, scaling or padding the image when the device cannot take its size.
//
//   Texture2D* t = ...;                                  // made through the object factory
//   t->InitTexture(300, 200, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, 0);
//   ImageView level; t->GetWritableImage(level, 0, 0);   // write pixels
//   t->Apply(true, false);                               // rebuild mips and upload
//
// Main thread, but the transfers and AwakeAfterLoadThreaded (loading thread).
//
// Index: [SECTION] Shared pixel data, Texture2D, Sizes.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"

struct ColorRGBA32;
struct ColorRGBAf;

// [SECTION] Shared pixel data
// Images lie one after the other, image-size bytes apart; inside an image the levels lie
// from level 0 down. The buffer holds image count x image size bytes plus one pixel of the
// format (none for block formats).
class SharedTextureData : public ThreadSharedObject
{
public:
    enum : uint32_t
    {
        kFillMask = 0xFF,      // any low bit: the new bytes are 0xCD
        kAllocate = 0x100,
    };
    SharedTextureData(MemLabelIdentifier label, int width, int height, TextureFormat format, int64_t imageSize,
                      int imageCount, int mipCount, uint32_t options);
    // A copy of every field and byte; the bytes keep the source array's label.
    SharedTextureData(MemLabelIdentifier label, const SharedTextureData& source);

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    bool HasBuffer() const { return !m_Data.empty(); }
    uint8_t* GetImageData(int image) { return m_Data.data() + (size_t)image * (size_t)m_ImageSize; }
    const uint8_t* GetImageData(int image) const { return m_Data.data() + (size_t)image * (size_t)m_ImageSize; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    int64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    // Level mip of image as a tightly packed view (empty for block formats).
    ImageView GetLevelView(int image, int mip);

private:
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    TextureFormat m_Format;
    int64_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};

// [SECTION] Texture2D
class Texture2D : public Texture
{
    MORVA_OBJECT_CLASS(Texture2D, Texture)
    MORVA_DECLARE_TRANSFERS()
public:
    // Creation options (the low 8 bits are stored).
    enum : uint32_t
    {
        kMipChain = 1 << 0,
        kNoFill = 1 << 2,
        kKeepGPUTexture = 1 << 3,
        kWrapsNativeTexture = 1 << 4,
    };
    enum { kMaxSide = 16384 };

    Texture2D(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and texture overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override;
    void Reset() override;
    int64_t GetRuntimeMemorySize() const override;
    void ApplySettings() override;
    int32_t GetUnscaledTextureID() const override;
    int GetGPUWidth() const override { return m_GPUWidth; }
    int GetGPUHeight() const override { return m_GPUHeight; }
    Vector2f GetTexelSize() const override;
    bool SupportsNPOTSize() const override;
    bool HasUploadableData() const override;
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    int GetDimension() const override { return m_TextureDimension; }
    void FillStreamedUploadRequest(void* request, int skipLevels) override;
    bool UploadFromStream() override;
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    bool ExtractImage(ImageView& destination, int blitMode, int imageIndex) const override;
    // The six slots of this class.
    virtual void UploadTexture();
    virtual int GetTextureFormat() const { return m_TextureFormat; }
    virtual bool InitTexture(int width, int height, int format, uint32_t options, int imageCount, int mipCount,
                             intptr_t nativeTexture);
    virtual void UpdateImageData();              // rebuild mips, then upload
    virtual void UpdateImageDataKeepMipmaps();   // upload only
    virtual void RebuildMipMap();

    bool ExtractImage(ImageView& destination, int blitMode, bool pickLevelBySize, int imageIndex) const;
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // A view of one level after MakeDataUnique; false without pixel data or for block formats.
    bool GetWritableImage(ImageView& out, int imageIndex, int mip);
    void MakeDataUnique();

    // [SECTION] Pixel access
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip, int image);
    bool GetPixels(int x, int y, int width, int height, int mip, int image, ColorRGBAf* out);
    bool GetPixels(int x, int y, int width, int height, int mip, int image, ColorRGBA32* out);
    ColorRGBAf GetPixelBilinear(int image, float u, float v);
    bool GetPixels32(int mip, ColorRGBA32* buffer, int bufferPixelCount);
    bool CopyLevelToRGBA32(int mip, ColorRGBA32* buffer, int pixelCount);

    // flags: low byte flips vertically, next byte recalculates mip maps.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags);
    enum { kReadPixelsFlip = 0x1, kReadPixelsRebuildMips = 0x100 };
    // kind 0 PNG, 1 JPEG; appends to out.
    bool EncodeTo(dynamic_array<uint8_t>& out, int kind, int quality);
    bool EncodeToPNG(dynamic_array<uint8_t>& out) { return EncodeTo(out, 0, 0); }
    bool EncodeToJPG(dynamic_array<uint8_t>& out, int quality) { return EncodeTo(out, 1, quality); }
    bool Resize(int width, int height, int format, bool hasMipMap);

    // [SECTION] State queries
    SharedTextureData* GetPixelData() const { return static_cast<SharedTextureData*>(m_TextureData); }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsUploaded() const { return m_Uploaded; }
    bool HasUnscaledCopy() const { return m_HasUnscaledCopy; }
    bool IsUnreloadable() const { return m_Unreloadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // Scripts gave the pixels up: no CPU access from now on, and no reload from a file.
    void MarkNoLongerReadable()
    {
        m_IsReadable = false;
        m_Unreloadable = true;
    }
    uint32_t GetCreationOptions() const { return m_CreationOptions; }
    // The format the operations use: the pixel data's, else the field, -1 read as ARGB32.
    TextureFormat GetActiveFormat() const;
    // Drops the CPU copy (one reference given back through the device).
    void ReleasePixelData();

protected:
    ~Texture2D() override;

private:
    enum CheckMessage { kCheckDegenerate, kCheckNoData, kCheckNotReadable, kCheckMessageCount };
    bool CheckPixelAccess();
    void ComputeGPUSize(bool hasMips);
    void UploadLevels(int32_t textureID, SharedTextureData& image, uint32_t uploadFlags);
    // The main and unscaled images of an upload; both references owned by the caller.
    void PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& unscaled);
    bool NeedsConversion() const;
    bool DecodeLevel(int image, int mip, uint8_t* destination, int destinationWidth, int destinationHeight) const;

protected:
    // The cube map's upload, mip rebuild and streamed request read these.
    int32_t m_TextureDimension = 0;
    int32_t m_DataWidth = 0;
    int32_t m_DataHeight = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GPUWidth = 0;
    int32_t m_GPUHeight = 0;
    uint8_t m_CreationOptions = 0;
    bool m_IsPowerOfTwo = true;
    bool m_Uploaded = false;
    // Sampling settings given to the device before any upload: the device keeps a record
    // (and, on GL, a texture name) for them, which the unload must delete as well.
    bool m_SettingsOnDevice = false;
    bool m_HasUnscaledCopy = false;
    bool m_IsReadable = true;
    bool m_Unreloadable = false;

private:
    bool m_LoggedCheck[kCheckMessageCount] = {};
    uint32_t m_UnscaledTextureID = 0;
};

// [SECTION] The level-set upload of a 2D level chain: the levels above the master texture
// limit (never below 8 pixels) and those larger than the device allows are left out; a
// chain whose last level is still too large uploads a 1x1 stand-in. On OpenGL-family
// devices without texture storage the levels are capped at those a gpuWidth x gpuHeight
// texture declares (one without hasMipMap).
void UploadTextureLevelSet(GfxDevice& device, int32_t textureID, const uint8_t* data, size_t size, int width, int height,
                           TextureFormat format, int mipCount, bool hasMipMap, int gpuWidth, int gpuHeight,
                           uint32_t uploadFlags, int colorSpace);

// [SECTION] Sizes
// The upload size of one side for a format with or without mips, by the device's
// non-power-of-two support.
int GetTextureGPUSize(int size, TextureFormat format, bool hasMips);
// The source level whose size best matches a target of width x height.
int ChooseSourceLevel(int sourceWidth, int sourceHeight, int width, int height, int mipCount);
