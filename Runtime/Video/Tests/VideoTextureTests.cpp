// Video and camera textures on a recording device: the image allocation (the power-of-two
// warning, the refused sizes, opaque black per buffer format, the whole-image upload, texel
// sizes), the audio module's list events (update, scene load, quit), and the webcam texture
// over the media stand-in's cameras: device names, a missing device, frames of a new size,
// the early-access errors, the Metal placeholder, and stop closing the device.
#include <gtest/gtest.h>

#include <limits.h>

#include "Platform/Media/Media.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamTexture.h"

namespace video_texture_tests
{
using threads_test::LogCapture;

// A video texture of the base's buffer format whose updates are counted.
class CountingVideoTexture : public BaseVideoTexture
{
public:
    // The base constructor takes the memory label that MakeCounting also allocates with, so the
    // two have to agree.
    CountingVideoTexture() : BaseVideoTexture(kMemTexture, kCreateObjectDefault) {}
    void Update() override { ++updates; }
    int updates = 0;

protected:
    // Being protected, it keeps tests from deleting an instance or putting one on the stack. They
    // go through DestroyObjectImmediate instead.
    ~CountingVideoTexture() override {}
};

const char kNoWebcams[] =
    "No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype).";

class VideoTextureTest : public ::testing::Test
{
protected:
    // The caps are copied before npotSupport is zeroed, so TearDown can put the real values back.
    // The live count is taken last, after the media reset, which makes it the baseline for the
    // leak check in TearDown.
    void SetUp() override
    {
        media::ResetMedia();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 0;
        m_Device.SetRendererKind(kGfxRendererOpenGLES3x);
        SetGfxDevice(&m_Device);
        m_Live = media::GetLiveMediaObjectCount();
    }
    // The objects are destroyed first, while the recording device is still installed. The device
    // list is rebuilt after the media reset so that no camera name carries over into the next
    // test, and the live count is compared once all of that is done.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectImmediate(object);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        media::ResetMedia();
        UpdateWebCamDevices();
        EXPECT_EQ(media::GetLiveMediaObjectCount(), m_Live) << "every record and session was freed";
    }
    // Creates the texture by its type and then runs Reset and AwakeAfterLoad by hand. The device
    // is not opened here: name, size and rate are requests that take effect at Play, and tests
    // look for 640 and 30 in the session record. The texture joins m_Objects, so TearDown destroys
    // it unless a test takes it out.
    WebCamTexture* MakeWebCam(const char* deviceName = "")
    {
        WebCamTexture* texture = static_cast<WebCamTexture*>(
            Object::CreateInstanceOfType(::TypeOf<WebCamTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->AwakeAfterLoad(0);
        texture->SetDeviceName(deviceName);
        texture->SetRequestedSize(640, 480);
        texture->SetRequestedFrameRate(30.0f);
        m_Objects.push_back(texture);
        return texture;
    }
    // The class exists for these tests, so it is allocated directly instead of by type, and the
    // instance ID has to be assigned here before Reset and AwakeAfterLoad.
    CountingVideoTexture* MakeCounting()
    {
        CountingVideoTexture* texture = MORVA_NEW(CountingVideoTexture, kMemTexture)();
        texture->AssignNewInstanceID();
        texture->Reset();
        texture->AwakeAfterLoad(0);
        m_Objects.push_back(texture);
        return texture;
    }
    int Count(const char* call) const { return m_Device.CountCalls(call); }
    // The handle identifies a camera session in the media calls. It is null when the texture has
    // no record, as before Play or after Stop, so it is read anew from the texture each time and
    // not kept.
    static void* Session(WebCamTexture& texture)
    {
        return texture.GetDeviceRecord() != nullptr ? texture.GetDeviceRecord()->handle : nullptr;
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<Object*> m_Objects;
    int m_Live = 0;
};

TEST_F(VideoTextureTest, AllocatingWarnsWithoutNonPowerOfTwoSupportAndRefusesSizesThatDoNotFit)
{
    // A missing capability is a warning and the allocation goes on: 320 x 240 still gets its
    // image, while 256 x 128 is silent because both sides are powers of two. Sizes that are
    // negative or too large log an overflow and leave the texture without a buffer.
    const struct
    {
        int32_t width, height;
        int npot;
        const char* message;  // null: none
        bool allocated;
    } cases[] = {
        {320, 240, 0, "Warning! Video texture requires non-power-of-two-textures support in hardware.", true},
        {256, 128, 0, nullptr, true},
        {320, 240, 1, nullptr, true},
        {16, INT32_MAX, 1, "integer overflow in addition", false},
        {-4, 4, 1, "integer overflow in multiplication", false},
        {4, -1, 1, "integer overflow in multiplication", false},
        {4, -3, 1, "integer overflow in multiplication", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        GetGraphicsCaps().npotSupport = c.npot;
        // A new texture for each row, so that a refused size is seen to leave the buffer null and
        // not to keep the one of an earlier row.
        CountingVideoTexture* texture = MakeCounting();
        // Cleared after the texture is made, so that the upload count below covers AllocateImage
        // alone.
        m_Device.ClearLog();
        LogCapture log;
        texture->AllocateImage(c.width, c.height);
        EXPECT_EQ(log.Messages(), c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(texture->GetImageBuffer() != nullptr, c.allocated);
        EXPECT_EQ(Count("UploadTexture2D"), c.allocated ? 1 : 0) << "no device texture for a refused size";
        // A successful allocation also marks the texture as updated, and a refused one leaves the
        // mark unset.
        EXPECT_EQ(texture->DidUpdateThisFrame(), c.allocated);
    }
}

TEST_F(VideoTextureTest, TheImageStartsOpaqueBlackInItsBufferFormatAndIsUploadedWhole)
{
    CountingVideoTexture* base = MakeCounting();
    // Before any allocation a texture already reports 16 x 16, hence a texel of 1/16.
    EXPECT_EQ(base->GetTexelSize(), Vector2f(1.0f / 16, 1.0f / 16)) << "a new texture";
    EXPECT_EQ(base->GetDataWidth(), 16);
    m_Device.ClearLog();
    base->AllocateImage(64, 32);
    ASSERT_NE(base->GetImageBuffer(), nullptr);
    // 255 is 0x000000FF, which little-endian memory holds as FF 00 00 00: full alpha, then three
    // zero colour bytes.
    EXPECT_EQ(base->GetImageBuffer()[0], 255u) << "format 5: alpha in the first byte";
    // The last of the 2048 pixels, which shows that the fill covers the whole image and not just
    // its start.
    EXPECT_EQ(base->GetImageBuffer()[64 * 32 - 1], 255u);
    EXPECT_EQ(base->GetTexelSize(), Vector2f(1.0f / 64, 1.0f / 32));
    EXPECT_EQ(base->GetRuntimeMemorySize(), 64 * 32 * 4);
    const std::string id = std::to_string(base->GetTextureID());
    const std::vector<std::string> log = m_Device.GetLog();
    // The 8192 is the byte count, 64 * 32 * 4, followed by the width, the height and the buffer
    // format 5.
    EXPECT_NE(std::find(log.begin(), log.end(), "UploadTexture2D(" + id + ", ptr, 8192, 64, 32, 5, 1, 0, 0)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "SetTextureParams(" + id + ", 2, 1, 1, 1, 0, false, 0, 2)"), log.end());
    EXPECT_EQ(Texture::FindTextureByID(base->GetTextureID()), base);

    // The webcam class uses another buffer format, so the same opaque black is a different 32-bit
    // word. AllocateImage works here without Play or a camera.
    WebCamTexture* webcam = MakeWebCam();
    webcam->AllocateImage(8, 8);
    ASSERT_NE(webcam->GetImageBuffer(), nullptr);
    EXPECT_EQ(webcam->GetImageBuffer()[0], 0xFF000000u) << "format 14: alpha in the last byte";

    CountingVideoTexture* empty = MakeCounting();
    // A width of 0 is not refused like a negative one, and its texel size must not come from a
    // division by zero.
    empty->AllocateImage(0, 8);
    EXPECT_EQ(empty->GetTexelSize(), Vector2f(1.0f, 1.0f / 8)) << "1 for a size of 0";
}

TEST_F(VideoTextureTest, TheAudioModuleUpdatesPlayingTexturesPausesThemAtASceneLoadAndStopsThemAtQuit)
{
    CountingVideoTexture* playing = MakeCounting();
    CountingVideoTexture* idle = MakeCounting();
    EXPECT_TRUE(playing->IsInVideoTextureList());
    playing->Play();
    // Both marks are set by hand to show that the update pass clears them on idle textures too,
    // although it calls Update just on the playing one.
    playing->SetDidUpdateThisFrame(true);
    idle->SetDidUpdateThisFrame(true);
    AudioModule audio;
    audio.UpdateVideoTextures();
    EXPECT_EQ(playing->updates, 1);
    EXPECT_EQ(idle->updates, 0);
    EXPECT_FALSE(playing->DidUpdateThisFrame());
    EXPECT_FALSE(idle->DidUpdateThisFrame());
    audio.PauseVideoTextures();
    EXPECT_FALSE(playing->IsPlaying());
    // Played again because the pause above had already ended playback, which would leave the stop
    // nothing to prove.
    playing->Play();
    audio.StopVideoTextures();
    EXPECT_FALSE(playing->IsPlaying());
    audio.UpdateVideoTextures();
    EXPECT_EQ(playing->updates, 1);

    // Destroyed in the middle of the test, so it must also leave m_Objects, or TearDown would
    // destroy it a second time.
    DestroyObjectImmediate(idle);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), idle));
    playing->Play();
    audio.UpdateVideoTextures();  // the destroyed one left the list
    EXPECT_EQ(playing->updates, 2);
}

TEST_F(VideoTextureTest, AWebCamOpensTheDeviceOfItsUniqueName)
{
    // Three cameras report one name and are listed as "Cam", "Cam 1" and "Cam 2", so each can be
    // asked for by name. The empty name takes device 0.
    media::SetCameraDevices({{"Cam", false}, {"Cam", true}, {"Cam", false}});
    media::SetCameraCapturesAvailable(true);
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"Cam", 0}, {"Cam 1", 1}, {"Cam 2", 2}, {"", 0}};
    for (const auto& c : cases)
    {
        WebCamTexture* texture = MakeWebCam(c.name);
        texture->Play();
        ASSERT_TRUE(texture->IsDeviceOpen()) << c.name;
        EXPECT_TRUE(texture->IsPlaying());
        // GetCameraSessionRecord fills this with the state at the time of the call, so it is
        // fetched again after Pause to see the pause counted.
        media::CameraSessionRecord asked;
        ASSERT_TRUE(media::GetCameraSessionRecord(Session(*texture), asked));
        EXPECT_EQ(asked.deviceIndex, c.index) << c.name;
        EXPECT_EQ(asked.width, 640);
        // The rate was requested as the float 30.0f and reaches the session as a whole number.
        EXPECT_EQ(asked.frameRate, 30);
        EXPECT_EQ(asked.starts, 1);
        EXPECT_EQ(texture->GetDeviceRecord()->textureID, texture->GetTextureID());
        EXPECT_FALSE(texture->OwnsImageBuffer());
        texture->Pause();
        EXPECT_FALSE(texture->IsPlaying());
        media::GetCameraSessionRecord(Session(*texture), asked);
        EXPECT_EQ(asked.pauses, 1);
    }
}

TEST_F(VideoTextureTest, WithoutCamerasAnEmptyNameLogsAndTheTexturePlaysOnShowingNothing)
{
    WebCamTexture* texture = MakeWebCam("");
    LogCapture log;
    texture->Play();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{kNoWebcams}));
    // Playing and having an open device are separate states: a failed lookup does not stop the
    // texture.
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsDeviceOpen());

    // The name is now found, but captures were not made available after the reset in SetUp, so the
    // session gets no handle.
    media::SetCameraDevices({{"Back", false}});
    WebCamTexture* stub = MakeWebCam("Back");
    stub->Play();
    EXPECT_FALSE(stub->IsDeviceOpen()) << "the platform's capture is an empty stub: no handle";
    EXPECT_TRUE(stub->IsPlaying());
}

TEST_F(VideoTextureTest, AFrameOfANewSizeFreesTheBufferAndTheNextFetchAllocatesTheNewSize)
{
    media::SetCameraDevices({{"Back", false}});
    media::SetCameraCapturesAvailable(true);
    WebCamTexture* texture = MakeWebCam("Back");
    texture->Play();
    ASSERT_TRUE(texture->IsDeviceOpen());
    media::DeliverCameraFrame(Session(*texture), 640, 480, 0x10203040);
    m_Device.ClearLog();
    AudioModule audio;
    // Driven through the module, as in the previous list test. The pass must clear the update mark
    // before it calls Update, or the mark set for the new frame would be lost.
    audio.UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_FALSE(texture->GetDeviceRecord()->newFrame) << "cleared by the texture";
    EXPECT_EQ(Count("SetTextures"), 1) << "bound on OpenGL ES";
    EXPECT_EQ(texture->GetDataWidth(), 640);
    EXPECT_EQ(texture->GetTexelSize(), Vector2f(1.0f / 640, 1.0f / 480));
    // The pixels are copied when the buffer is asked for, not when the frame arrives. The copy
    // sets bufferCurrent, and while that holds a further fetch returns the same pointer.
    uint32_t* first = texture->GetImageBuffer();
    ASSERT_NE(first, nullptr);
    // The frame was delivered as 0x10203040, read as red 10, green 20, blue 30, alpha 40. Stored
    // as the bytes 30 20 10 40, it reads back as the word 0x40102030.
    EXPECT_EQ(first[640 * 480 - 1], 0x40102030u) << "the frame's BGRA bytes";
    EXPECT_TRUE(texture->GetDeviceRecord()->bufferCurrent);
    EXPECT_EQ(texture->GetImageBuffer(), first) << "current: not copied again";

    media::DeliverCameraFrame(Session(*texture), 1280, 720, 0x50607080);
    audio.UpdateVideoTextures();
    EXPECT_EQ(texture->GetDataWidth(), 1280);
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 1280 * 720 * 4);
    uint32_t* second = texture->GetImageBuffer();
    ASSERT_NE(second, nullptr);
    // Index 921599 lies far beyond the 307200 pixels of the first size, so a buffer kept from
    // before could not hold it.
    EXPECT_EQ(second[1280 * 720 - 1], 0x80506070u) << "the whole new size was allocated and filled";
    media::CameraSessionRecord asked;
    media::GetCameraSessionRecord(Session(*texture), asked);
    // Three fetches made two copies, one for each delivered frame.
    EXPECT_EQ(asked.copies, 2);

    // Stop drops the record and the buffer together, so pointers taken earlier, such as second,
    // must not be used after it.
    texture->Stop();
    EXPECT_FALSE(texture->IsDeviceOpen());
    EXPECT_EQ(texture->GetDeviceRecord(), nullptr);
    EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    texture->Play();
    EXPECT_TRUE(texture->IsDeviceOpen()) << "looked up and opened anew";
}

TEST_F(VideoTextureTest, RotationAndMirroringBeforeTheDeviceIsInitedLogAndAnswerNothing)
{
    // The texture has not been played and so has no device record. Each getter then logs its own
    // message and returns a default, 0 or false.
    WebCamTexture* texture = MakeWebCam("Back");
    LogCapture log;
    EXPECT_EQ(texture->GetVideoRotationAngle(), 0);
    EXPECT_FALSE(texture->IsVideoVerticallyMirrored());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                                  "Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false"}));

    media::SetCameraDevices({{"Back", false}});
    media::SetCameraCapturesAvailable(true);
    texture->Play();
    // The orientation belongs to a session, so it can be set just after Play has opened one.
    media::SetCameraOrientation(Session(*texture), 90, true);
    EXPECT_EQ(texture->GetVideoRotationAngle(), 90);
    EXPECT_TRUE(texture->IsVideoVerticallyMirrored());
}

TEST_F(VideoTextureTest, OnMetalAnOpenedWebCamGetsTheFourByFourPlaceholder)
{
    media::SetCameraDevices({{"Back", false}});
    media::SetCameraCapturesAvailable(true);
    // Both renderers run the same steps, so the placeholder and the missing binding are shown to
    // depend on the renderer alone.
    for (int renderer : {kGfxRendererMetal, kGfxRendererOpenGLES3x})
    {
        m_Device.SetRendererKind(renderer);
        WebCamTexture* texture = MakeWebCam("Back");
        m_Device.ClearLog();
        texture->Play();
        ASSERT_TRUE(texture->IsDeviceOpen());
        // 64 is the byte count of 4 x 4 pixels at 4 bytes each, followed by the width, the height
        // and the format.
        const std::string placeholder = "UploadTexture2D(" + std::to_string(texture->GetTextureID()) + ", ptr, 64, 4, 4, 4, 1, 0, 0)";
        const std::vector<std::string> log = m_Device.GetLog();
        EXPECT_EQ(std::find(log.begin(), log.end(), placeholder) != log.end(), renderer == kGfxRendererMetal) << renderer;
        media::DeliverCameraFrame(Session(*texture), 8, 8, 0xFFFFFFFF);
        // Cleared again so that a SetTextures call made during Play is not counted for the Update
        // below.
        m_Device.ClearLog();
        texture->Update();
        EXPECT_EQ(Count("SetTextures"), renderer == kGfxRendererMetal ? 0 : 1) << "no binding on Metal";
    }
}

}  // namespace video_texture_tests
