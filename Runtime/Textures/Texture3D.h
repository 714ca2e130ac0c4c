#pragma once
// [SECTION] Texture2DArray and Texture3D: a stack of 2D slices of one size and format, and a
// volume. Their pixels are one plain owned buffer (no sharing), uploaded whole after
// creation or loading and on Apply. Main thread, but the transfers and
// AwakeAfterLoadThreaded (loading thread).
//
//   Texture2DArray* a = ...;
//   a->InitTexture(256, 256, 4, kTexFormatRGBA32, true);   // 0xFF bytes, full chains
//   a->Apply(false);
//
// Index: [SECTION] Shared part, Texture2DArray, Texture3D.

#include <stdint.h>

#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Textures/TextureRecords.h"

// [SECTION] Shared part: size, format, the buffer and the upload state of both classes. A
// C++ base only: the type registry sees both classes as direct textures.
class VolumeTextureBase : public Texture
{
public:
    typedef Texture Super;
    VolumeTextureBase(MemLabelIdentifier label, CreationMode mode) : Texture(label, mode) {}

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // Queues the streamed upload of every level.
    void AwakeAfterLoadThreaded() override;
    void Reset() override;
    int64_t GetRuntimeMemorySize() const override { return (int64_t)m_Pixels.size; }
    bool HasUploadableData() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDataDepth() const override { return m_Depth; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override;
    bool ExtractImage(ImageView& destination, int blitMode, int imageIndex) const override;

    virtual void UploadTexture() = 0;
    virtual void RebuildMipMaps() = 0;
    void Apply(bool updateMipmaps);

    TextureFormat GetTextureFormat() const { return (TextureFormat)m_Format; }
    const uint8_t* GetPixels() const { return m_Pixels.data; }
    uint8_t* GetPixelsForWriting() { return m_Pixels.data; }
    uint32_t GetDataSize() const { return m_Pixels.size; }
    bool IsUploaded() const { return m_Uploaded; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    ~VolumeTextureBase() override;
    // Installs a new buffer (the old one and the GPU texture go).
    void ReplacePixels(uint8_t* data, uint32_t size);
    void DeleteGPUTexture();
    void AfterUpload();
    // The shared part of both streamed requests; byteCount for the non-crunched formats.
    void FillCommonRequest(void* request, uint64_t byteCount);
    // The mips of each of m_Depth layers of layerSize bytes (kind names the class in the
    // refusal of compressed formats).
    void RebuildLayerMipMaps(const char* kind, size_t layerSize, int width, int height);
    // A stored payload that is not what the header describes.
    void LogImageDataMismatch(const char* className) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = kTexFormatARGB32;
    TexturePixelData m_Pixels;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_Unreloadable = false;
};

// [SECTION] Texture2DArray
class Texture2DArray : public VolumeTextureBase
{
    MORVA_OBJECT_CLASS(Texture2DArray, VolumeTextureBase)
    MORVA_DECLARE_TRANSFERS()
public:
    Texture2DArray(MemLabelIdentifier label, CreationMode mode) : VolumeTextureBase(label, mode) {}

    int GetDimension() const override { return kTexDim2DArray; }
    void FillStreamedUploadRequest(void* request, int skipLevels) override;
    bool InitTexture(int width, int height, int depth, int format, bool mipChain);
    void UploadTexture() override;
    void RebuildMipMaps() override;
    int64_t GetSliceSize() const { return m_SliceSize; }

protected:
    ~Texture2DArray() override {}

private:
    int64_t m_SliceSize = 0;
};

// [SECTION] Texture3D: the levels lie from level 0 down, level i of
// max(1, w >> i) x max(1, h >> i) x max(1, d >> i) pixels; the buffer has room for one more pixel.
class Texture3D : public VolumeTextureBase
{
    MORVA_OBJECT_CLASS(Texture3D, VolumeTextureBase)
    MORVA_DECLARE_TRANSFERS()
public:
    Texture3D(MemLabelIdentifier label, CreationMode mode) : VolumeTextureBase(label, mode) {}

    int GetDimension() const override { return kTexDim3D; }
    void FillStreamedUploadRequest(void* request, int skipLevels) override;
    bool InitTexture(int width, int height, int depth, int format, bool mipChain);
    void UploadTexture() override;
    void RebuildMipMaps() override;

    enum { kMaxSide = 2048 };

protected:
    ~Texture3D() override {}
};

// Bytes of the first mipCount levels of a volume.
int64_t GetVolumeMipChainSize(int width, int height, int depth, TextureFormat format, int mipCount);
