#pragma once
// [SECTION] BaseVideoTexture: a texture whose pixels a moving-picture source makes at run
// time, kept in a CPU image buffer that is uploaded to the graphics device whenever it
// changes ("BaseVideoTexture", class 237, abstract). Every video texture joins the audio
// module's video-texture list when it wakes and leaves it at clean-up, so the per-frame
// update (not updated, then Update while playing), the scene load (Pause) and the quit
// (Stop, then the two device hooks, which do nothing here) reach it.
//
// The image buffer holds width x height 32-bit pixels, row after row, in the buffer
// texture format (5 here); AllocateImage allocates one spare row in front of the first,
// fills the picture with opaque black (the value 255 for format 5, 0xFF000000 for any
// other) and uploads it as a whole new device image. A new texture is 16 x 16 with texel
// size 1/16; after AllocateImage the texel size is 1/width by 1/height (1 for a size of 0).
// Sizes whose pixel or byte count does not fit are refused ("integer overflow in addition"
// for a height of INT32_MAX, "integer overflow in multiplication", also for a negative
// size): nothing is allocated.
//
// BaseWebCamTexture adds the requested size and frame rate and the device name; the
// camera texture is WebCamTexture.h. Main thread.

#include <stdint.h>

#include "Runtime/Audio/VideoTextureList.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Textures/Texture.h"

class BaseVideoTexture : public Texture, public VideoTextureListEntry
{
    MORVA_OBJECT_CLASS(BaseVideoTexture, Texture)
public:
    enum : int32_t
    {
        kNewSize = 16,
        kBytesPerPixel = 4,
        kBufferFormat = 5,
    };

    BaseVideoTexture(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object and texture operations
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    int64_t GetRuntimeMemorySize() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return kTexDim2D; }
    // The texture hooks (and the list's device hooks): nothing to do.
    void UnloadFromGPU(bool) override {}
    void ReloadToGPU() override {}
    bool ExtractImage(ImageView& destination, int blitMode, int imageIndex) const override;

    // [SECTION] Video texture operations
    virtual void AllocateImage(int32_t width, int32_t height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void RefreshDeviceImage();
    virtual int32_t GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    virtual int GetBufferTextureFormat() const { return kBufferFormat; }

    bool OwnsImageBuffer() const { return m_OwnsImageBuffer; }
    // The device image from the buffer as a whole new image; the texture ID is recorded as
    // this texture's.
    void UploadWholeImage();

protected:
    ~BaseVideoTexture() override;
    // Sizes from now on, with the texel size that follows.
    void SetSize(int32_t width, int32_t height);
    // The sampler state of a video texture on the device (2D, bilinear, clamped).
    void ApplyVideoSampling(int colorSpace);

    uint32_t* m_ImageBuffer = nullptr;
    void* m_ImageAllocation = nullptr;  // where the buffer's memory starts
    int32_t m_Width = kNewSize;
    int32_t m_Height = kNewSize;
    bool m_OwnsImageBuffer = true;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    BaseWebCamTexture(MemLabelIdentifier label, CreationMode mode) : BaseVideoTexture(label, mode), m_DeviceName(kMemVideo) {}

    void SetRequestedSize(int32_t width, int32_t height)
    {
        m_RequestedWidth = width;
        m_RequestedHeight = height;
    }
    void SetRequestedFrameRate(float rate) { m_RequestedFrameRate = rate; }
    void SetDeviceName(const char* name) { m_DeviceName = name != nullptr ? name : ""; }
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    float GetRequestedFrameRate() const { return m_RequestedFrameRate; }
    const core::string& GetDeviceName() const { return m_DeviceName; }

protected:
    ~BaseWebCamTexture() override {}

    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFrameRate = 0.0f;
    core::string m_DeviceName;
};
