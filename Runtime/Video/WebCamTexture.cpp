/*
 * Runs a camera session through a record shared with the platform's capture. Play opens the device
 * on demand: OpenDevice calls StartWebCam, which calls back into this object to store the record
 * and create the session. From then on Update reacts to the record's new-frame flag and follows
 * size changes, while GetImageBuffer copies pixels only when asked. A record can exist without an
 * open session, so the code tests m_Record and m_DeviceOpen separately.
 */
#include "Runtime/Video/WebCamTexture.h"

#include "Platform/Media/Media.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Textures/TextureFormat.h"

MORVA_ATTACH_CLASS(WebCamTexture, 158);

namespace webcam_texture
{
    enum
    {
        kBufferAlignment = 16,
        kBilinear = 1,
        kClamp = 1,
        kNoAnisotropy = 1,
        kLeaveCompareMode = 2,
        kLinearColorSpace = 0,
        kOneMipLevel = 1,
    };
    const float kNoMipBias = 0.0f;

    bool IsMetalBackEnd()
    {
        // The device is tested first, so without one this answers false and GetGraphicsDevice is
        // not called.
        return IsGraphicsDeviceCreated() && GetGraphicsDevice().GetRendererCode() == kGfxRendererMetal;
    }

    // The shared look of a texture without a picture yet on Metal: a 4 x 4 RGBA image bound
    // to the ID, bilinear and clamped.
    void BindMetalPlaceholder(TextureID texture)
    {
        static const uint8_t kPixels[WebCamTexture::kPlaceholderSize * WebCamTexture::kPlaceholderSize * 4] = {};
        GfxDevice& device = GetGraphicsDevice();
        device.UploadTexture2D(texture, kPixels, sizeof(kPixels), WebCamTexture::kPlaceholderSize, WebCamTexture::kPlaceholderSize,
                               kTexFormatRGBA32, kOneMipLevel, 0, kLinearColorSpace);
        device.SetTextureParams(texture, kTexDim2D, kBilinear, kClamp, kNoAnisotropy, kNoMipBias, false, kLinearColorSpace,
                                kLeaveCompareMode);
    }
}  // namespace webcam_texture

WebCamTexture::WebCamTexture(MemLabelIdentifier label, CreationMode mode) : BaseWebCamTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    // The session holds a pointer to the record, so it must end with the texture, even if Stop was
    // never called.
    CloseDevice();
}

void* WebCamTexture::Session() const
{
    return m_Record != nullptr ? m_Record->handle : nullptr;
}

void WebCamTexture::CloseDevice()
{
    // Tests the record, not m_DeviceOpen, so a record left by a failed open is freed too.
    if (m_Record == nullptr)
        return;
    // The session goes first: it was given the record at creation and would otherwise be left with
    // a dangling pointer.
    media::StopAndReleaseCameraSession(m_Record->handle);
    media::DestroyCameraCapture(m_Record);
    m_Record = nullptr;
    m_DeviceOpen = false;
}

void WebCamTexture::CreateCapture(int32_t deviceIndex, int32_t width, int32_t height, float frameRate)
{
    if (m_Record == nullptr)
        return;
    // The cast drops the fraction of the rate: 29.97 requests 29.
    m_Record->handle = media::CreateCameraSession(deviceIndex, width, height, (int32_t)frameRate, m_Record);
    m_Record->textureID = GetTextureID();
    m_DeviceOpen = m_Record->handle != nullptr;
    // m_DeviceOpen is already false here, so Stop only clears the playing flag; the record stays
    // and the next open reuses it.
    if (!m_DeviceOpen)
        Stop();
}

void WebCamTexture::OpenDevice()
{
    // The capture fills the picture; the base's own buffer is not used.
    m_OwnsImageBuffer = false;
    // Must come before StartWebCam, whose lookup reads the stored list and does not enumerate.
    UpdateWebCamDevices();
    StartWebCam(*this, m_DeviceName.c_str(), m_RequestedWidth, m_RequestedHeight, m_RequestedFrameRate);
    // StartWebCam returns nothing; m_DeviceOpen, set by CreateCapture, tells whether it worked.
    if (m_DeviceOpen && webcam_texture::IsMetalBackEnd())
        webcam_texture::BindMetalPlaceholder(GetTextureID());
}

void WebCamTexture::Play()
{
    // After a Pause the device is still open, so the same session is started again without a new
    // lookup.
    if (!m_DeviceOpen)
        OpenDevice();
    if (m_DeviceOpen)
        media::StartCameraSession(Session());
    // Set last because StartWebCam clears the flag while opening.
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    // The session and record are kept; only Stop gives up the device.
    if (m_DeviceOpen)
        media::PauseCameraSession(Session());
    m_IsPlaying = false;
}

void WebCamTexture::Stop()
{
    if (m_DeviceOpen)
    {
        CloseDevice();
        ReleaseVideoMemory();
    }
    m_IsPlaying = false;
}

void WebCamTexture::Update()
{
    using namespace webcam_texture;
    if (!m_DeviceOpen || m_Record == nullptr || !m_Record->newFrame)
        return;
    // Starting from the current size means that a query which writes nothing causes no resize.
    int32_t width = m_Width, height = m_Height;
    media::GetCameraFrameSize(Session(), &width, &height);
    if (width != m_Width || height != m_Height)
    {
        // The old buffer fits only the old size, so it goes before SetSize; GetImageBuffer then
        // allocates a new one.
        ReleaseVideoMemory();
        SetSize(width, height);
    }
    // On Metal these parameters are set once, with the placeholder at opening; elsewhere they are
    // set again for every new frame.
    if (!IsMetalBackEnd() && IsGraphicsDeviceCreated())
    {
        GfxDevice& device = GetGraphicsDevice();
        const GfxTextureBinding binding = {0, 0, GetTextureID()};
        device.SetTextures(kShaderStageFragment, 1, &binding);
        device.SetTextureParams(GetTextureID(), kTexDim2D, kBilinear, kClamp, kNoAnisotropy, kNoMipBias, false, kLinearColorSpace,
                                kLeaveCompareMode);
    }
    SetDidUpdateThisFrame(true);
    // Further updates return early until the capture raises the flag again.
    m_Record->newFrame = false;
}

uint32_t* WebCamTexture::GetImageBuffer()
{
    if (m_Record == nullptr || m_Record->bufferCurrent)
        return m_ImageBuffer;
    int32_t width = 0, height = 0;
    media::GetCameraFrameSize(Session(), &width, &height);
    // The capture may have changed size before Update has seen it. Copying then could overrun a
    // buffer made for the old size, so the previous picture is returned, or null if there is none.
    if (width != m_Width || height != m_Height)
        return m_ImageBuffer;
    // Allocated once per size: 640 x 480 at 4 bytes per pixel takes 1,228,800 bytes. With a zero
    // size nothing is allocated and the result is null.
    if (m_ImageBuffer == nullptr && width > 0 && height > 0)
    {
        m_ImageAllocation = MORVA_MALLOC_ALIGNED(GetMemoryLabel(), (size_t)width * (size_t)height * kBytesPerPixel,
                                                 webcam_texture::kBufferAlignment);
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation);
    }
    if (m_ImageBuffer != nullptr)
    {
        media::CopyCameraFrame(Session(), m_ImageBuffer);
        // Later calls return the same pixels without copying while this flag stays set.
        m_Record->bufferCurrent = true;
    }
    return m_ImageBuffer;
}

int32_t WebCamTexture::GetVideoRotationAngle()
{
    if (m_Record == nullptr)
    {
        ErrorStringObject("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0", GetInstanceID());
        return 0;
    }
    return media::GetCameraVideoRotationAngle(Session());
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    if (m_Record == nullptr)
    {
        ErrorStringObject("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                          GetInstanceID());
        return false;
    }
    return media::IsCameraVideoVerticallyMirrored(Session());
}
