#pragma once
// [SECTION] WebCamTexture: the picture of a camera that the platform's camera capture
// delivers, chosen by device name ("WebCamTexture", class 158, base BaseVideoTexture). It is
// closed until the first Play opens the device: the device list is built again (same names
// made unique with " 1", " 2", ...), the name looked up (an empty name: the first camera),
// the device record made (the capture handle, the texture's ID, the new-frame and
// buffer-current flags) and the capture created at the requested size and rate; on Metal
// the texture ID gets a 4 x 4 placeholder image. Stop closes it again, so the next Play
// looks the device up anew. A missing device is logged and leaves the texture closed but
// playing.
//
// Per frame while playing, a new frame of another size frees the buffer and takes the new
// size; the picture is fetched (allocated at width x height x 4, copied from the capture)
// when the image buffer is asked for and the buffer is not current. The buffer format is 14.
//
// Main thread; the capture writes the record's two flags, the texture reads and clears them.

#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamDevices.h"

namespace media
{
    struct CameraCapture;
}

class WebCamTexture : public BaseWebCamTexture, public WebCamTarget
{
    MORVA_OBJECT_CLASS(WebCamTexture, BaseVideoTexture)
public:
    enum : int32_t
    {
        kWebCamBufferFormat = 14,
        kPlaceholderSize = 4,
    };

    WebCamTexture(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Video texture operations
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    uint32_t* GetImageBuffer() override;
    int32_t GetVideoRotationAngle() override;
    bool IsVideoVerticallyMirrored() override;
    int GetBufferTextureFormat() const override { return kWebCamBufferFormat; }

    // [SECTION] The start's target
    void SetPlaying(bool playing) override { m_IsPlaying = playing; }
    void* GetNativeHandle() const override { return m_Record; }
    void SetNativeHandle(void* handle) override { m_Record = static_cast<media::CameraCapture*>(handle); }
    bool IsDeviceOpen() const override { return m_DeviceOpen; }
    void CreateCapture(int32_t deviceIndex, int32_t width, int32_t height, float frameRate) override;

    media::CameraCapture* GetDeviceRecord() const { return m_Record; }

protected:
    ~WebCamTexture() override;

private:
    void OpenDevice();
    void CloseDevice();
    void* Session() const;

    bool m_DeviceOpen = false;
    media::CameraCapture* m_Record = nullptr;
};
