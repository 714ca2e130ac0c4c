// The decode shader on Mesa through the OpenGL ES 3 and ES 2 back ends: VP8 frames presented as planes
// through pass 0 (opaque) and pass 1 (split alpha) match the processor conversion of the same
// planes, and a player draws its frame over a camera where the aspect rule puts it, on the
// far plane and, half transparent, after the transparent geometry.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Video/Decode/VideoColorConversion.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Output/VideoMediaOutput.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"
#include "Runtime/Video/VideoManager.h"
#include "Runtime/Video/VideoPlayer.h"

namespace video_decode_gles_tests
{
using pixel_test::Image;
using videotest::ScriptedPlayback;

// A paused playback of a 4-frame clip at 25 frames per second.
class ClipClock : public videotest::TablePlayback
{
public:
    // The three answers agree with each other: 4 frames at 25 per second last 0.16 seconds. The
    // 0.04 passed to the output below is the length of one frame.
    float GetFrameRate() override { return 25.0f; }
    float GetDuration() override { return 0.16f; }
    uint64_t GetFrameCount() override { return 4; }
};

// Runs on a real GLES device at the level given by the test parameter. It puts its own script
// mapper holding the decode shader in the manager slot and restores the previous one afterwards.
class VideoDecodeGLES : public particletest::LevelDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        LevelDeviceGLESFixture::SetUp();
        // A skip raised in the base class only returns from the base SetUp, so it has to be
        // checked here before the device is used.
        if (IsSkipped())
            return;
        ScriptMapper* mapper = cameratest::InstallScriptMapper(objects, m_SavedMapper);
        ASSERT_NE(cameratest::AddBuiltinShader(*mapper, shaderkit::kBuiltinVideoDecode, objects), nullptr);
        // The decode material and pass table are shared state. Dropping them makes the next line
        // load them from the mapper installed above, not reuse what an earlier test left.
        UnloadVideoDecodeResources();
        ASSERT_TRUE(IsVideoDecodeMaterialAvailable());
    }
    void TearDown() override
    {
        // Without a device SetUp stopped before it installed anything, so there is nothing to
        // undo. Otherwise the material is released while the device still exists, ahead of the
        // base TearDown.
        if (device != nullptr)
        {
            UnloadVideoDecodeResources();
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
        }
        LevelDeviceGLESFixture::TearDown();
    }

    // Creates a render texture of the given size and records its ID in the fixture's object list.
    // It returns a value, so it can only use EXPECT; gtest's ASSERT macros need a void function.
    RenderTexture* Target(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(0);
        texture->SetDepthFormat(0);
        EXPECT_TRUE(texture->Create());
        objects.push_back(texture->GetInstanceID());
        return texture;
    }

    // Decodes frame 0..frames-1 of the clip through a planar memory output, presents the last
    // into a target and compares it with the processor conversion of the frame's own planes.
    void ExpectPlanarFrameMatchesTheProcessor(const webmtest::WebMSpec& spec, int pixelFormat, int expectedPass)
    {
        // Declared before the media, so the clip's bytes are still there when the media is
        // destroyed.
        const std::vector<uint8_t> bytes = webmtest::WriteWebM(spec).bytes;
        VP8VideoMedia media;
        SimpleMediaAttributes request;
        request.SetPixelFormat(pixelFormat);
        ASSERT_TRUE(media.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(bytes.data(), bytes.size()), "clip.webm", &request));
        uint32_t width = 0, height = 0;
        media.GetAttributes().GetSize(width, height);
        int status = -1;
        VideoMediaMemoryOutput output(media, true, 4, status, 0.04);
        ASSERT_EQ(status, kVideoStatusOk);
        // The comparison below reads the three planes from the frame, so the output must really
        // have chosen planes, and the expected pass with them.
        ASSERT_TRUE(output.IsPlanar());
        EXPECT_EQ(output.GetConversionPass(), expectedPass);
        ClipClock playback;  // paused: presenting keeps the frame
        // Decodes three of the clip's four frames, yet the frame asked for next is the one at time
        // 0.0. That is why the presented index has to be 0.
        for (int i = 0; i < 3; ++i)
        {
            int64_t index = -1;
            ASSERT_TRUE(output.DecodeNextFrame(playback, index));
        }
        VideoMediaOutputFrame* frame = nullptr;
        ASSERT_TRUE(output.GetFrameForTime(playback, frame, 0.0));
        // The planes are members of VideoClipImage, so the base frame pointer is cast down to
        // reach them for the processor conversion.
        VideoClipImage& image = *static_cast<VideoClipImage*>(frame);

        RenderTexture* target = Target((int)width, (int)height);
        int64_t presented = -1;
        ASSERT_TRUE(output.PresentFrame(target, frame, playback, false, presented));
        EXPECT_EQ(presented, 0);
        RenderTexture::SetActive(target);
        const Image gpu = cameratest::ReadActiveTarget(*device, (int)width, (int)height);
        RenderTexture::SetActive(nullptr);

        ImageBuffer cpu((int)width, (int)height, kTexFormatRGBA32);
        // Feeds the processor conversion the very planes that the shader sampled, so a difference
        // can't come from the VP8 decoding. Strides come from the images because a row may be
        // longer than its visible pixels.
        YCbCrConverter converter;
        converter.y = image.main.GetImageData();
        converter.cb = image.firstChroma->GetImageData();
        converter.cr = image.secondChroma->GetImageData();
        converter.yStride.stride = image.main.GetRowBytes();
        converter.cbStride.stride = image.firstChroma->GetRowBytes();
        converter.crStride.stride = image.secondChroma->GetRowBytes();
        converter.alphaMode = output.HasAlpha() ? kYCbCrSplitAlpha : kYCbCrNoAlpha;
        ConvertYCbCrToRGBA(converter, cpu);

        int worst = 0, alphaSeen = 0;
        for (int y = 0; y < (int)height; ++y)
            for (int x = 0; x < (int)width; ++x)
            {
                const uint8_t* a = gpu.At(x, y);
                const uint8_t* b = cpu.GetImageData() + (size_t)y * cpu.GetRowBytes() + (size_t)x * 4;
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, abs((int)a[c] - (int)b[c]));
                // Notes whether the reference has a pixel that isn't opaque. Without this check a
                // split-alpha clip whose alpha was 255 throughout would pass and prove nothing
                // about alpha.
                alphaSeen |= b[3] != 255;
            }
        // A difference of two steps is allowed because the shader and the fixed-point conversion
        // need not round alike.
        EXPECT_LE(worst, 2) << "largest channel difference from the processor conversion";
        EXPECT_EQ(alphaSeen != 0, output.HasAlpha()) << "the alpha picture reaches the alpha channel";
    }

    // Each camera rendered alone, then the back buffer read.
    pixel_test::Image Frame(Camera& camera)
    {
        camera.StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        // With no render texture active, the read below takes the back buffer that the camera has
        // just drawn to.
        RenderTexture::SetActive(nullptr);
        return cameratest::ReadActiveTarget(*device, kSize, kSize);
    }

    // The mapper that was in the slot before SetUp, put back by TearDown.
    GameManager* m_SavedMapper = nullptr;
};

TEST_P(VideoDecodeGLES, PlanarFramesThroughPassZeroMatchTheProcessorConversion)
{
    webmtest::WebMSpec spec;
    // A plain opaque picture. The four frames match what ClipClock reports and are enough for the
    // three decodes in the helper.
    spec.width = 64;
    spec.height = 48;
    spec.frames = 4;
    ExpectPlanarFrameMatchesTheProcessor(spec, kVideoPixelOpaque, kVideoDecodeYCbCrToRGB1);
}

TEST_P(VideoDecodeGLES, SplitAlphaFramesThroughPassOneMatchTheProcessorConversion)
{
    webmtest::WebMSpec spec;
    spec.width = 128;  // colour left, alpha right
    spec.height = 32;
    spec.frames = 4;
    // The same comparison with split alpha requested, which must select the other pass and carry
    // the right half of the picture into the alpha channel.
    ExpectPlanarFrameMatchesTheProcessor(spec, kVideoPixelSplitAlpha, kVideoDecodeYCbCrAToRGBAFull);
}

// [SECTION] The composite over a camera
class VideoCompositeGLES : public VideoDecodeGLES
{
protected:
    void SetUp() override
    {
        VideoDecodeGLES::SetUp();
        if (IsSkipped())
            return;
        SetVideoPlatform(&m_Platform);
        // A render buffer manager may exist already. The flag remembers whether this fixture
        // created one, so that TearDown removes only its own.
        m_OwnPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnPool)
            InitializeRenderBufferManager();
    }
    void TearDown() override
    {
        // Players and cameras go first, while the pool, the platform and the device they may use
        // are still there. The platform pointer refers to a member of this fixture, so it is
        // cleared before the fixture ends.
        if (device != nullptr)
            DestroyGameObjects();
        if (m_OwnPool)
            CleanupRenderBufferManager();
        SetVideoPlatform(nullptr);
        VideoDecodeGLES::TearDown();
    }

    // A camera clearing to black with a player on it in the mode; the scripted picture is
    // 64 x 32, its frame texture filled with the colour once prepared.
    pixel_test::Image Draw(int mode, float alpha, const ColorRGBAf& fill)
    {
        Camera* camera = MakeCamera();
        camera->SetClearFlags(2);  // solid colour
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        GameObject& go = camera->GetGameObject();
        VideoPlayer* player = static_cast<VideoPlayer*>(AddComponent(go, ::TypeOf<VideoPlayer>()));
        player->m_DataSource = kVideoSourceURL;
        player->m_Url = "movie.mp4";
        player->m_RenderMode = mode;
        player->m_TargetCamera = camera;
        player->m_TargetCameraAlpha = alpha;
        // The picture is as wide as the target, so fitting it to the width keeps its scale and its
        // 32 rows.
        player->m_AspectRatio = kVideoAspectFitHorizontally;
        // Must be set before Play, which creates the playback. The script reports the picture's
        // size and readiness, and the Update below then finds the player prepared.
        m_Factory.prepare = [](ScriptedPlayback& p) {
            p.width = 64;
            p.height = 32;
            p.ready = true;
        };
        player->Play();
        EXPECT_NE(player->GetPlayback(), nullptr);
        player->Update();
        EXPECT_TRUE(player->IsPrepared());
        RenderTexture* frame = static_cast<RenderTexture*>(player->GetFrameTexture());
        EXPECT_NE(frame, nullptr);
        // A failed EXPECT doesn't end the function, so a null texture still has to be kept away
        // from the clear.
        if (frame != nullptr)
        {
            // The scripted playback delivers no picture of its own, so a clear of the frame
            // texture stands for the video frame. This has to happen before the camera renders.
            RenderTexture::SetActive(frame);
            device->Clear(kGfxClearAll, fill, 1.0f, 0);
            RenderTexture::SetActive(nullptr);
        }
        const pixel_test::Image image = Frame(*camera);
        player->Stop();
        return image;
    }

    // Members and not locals, so that they are still alive when TearDown destroys the players.
    videotest::ThreadlessPlatform m_Platform;
    videotest::ScriptedPlaybackFactory m_Factory;
    bool m_OwnPool = false;
};

TEST_P(VideoCompositeGLES, TheFrameLandsWhereTheAspectRulePutsItOnTheFarAndNearPlanes)
{
    struct Case
    {
        int mode;
        float alpha;
        // Half-transparent red over the black background gives 255 * 0.5, about 128.
        int red;  // expected inside the band
    } cases[] = {
        {kVideoRenderCameraFarPlane, 1.0f, 255},
        {kVideoRenderCameraNearPlane, 0.5f, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const pixel_test::Image image = Draw(c.mode, c.alpha, ColorRGBAf(1, 0, 0, 1));
        // 64 x 32 fitted to the 64 x 64 target's width: rows 16 to 47.
        for (int y : {2, 14, 18, 32, 45, 49, 61})
        {
            const uint8_t* p = image.At(32, y);
            const bool inside = y >= 16 && y < 48;
            EXPECT_NEAR(p[0], inside ? c.red : 0, 3) << "row " << y;
            EXPECT_NEAR(p[1], 0, 3) << "row " << y;
        }
        EXPECT_NEAR(image.At(1, 32)[0], c.red, 3) << "the band spans the whole width";
        EXPECT_NEAR(image.At(62, 32)[0], c.red, 3);
    }
}

TEST_P(VideoCompositeGLES, TheRenderTexturePassSkipsAnExactSizeTargetAndFitsAnyOther)
{
    m_Factory.prepare = [](ScriptedPlayback& p) {
        p.width = 64;
        p.height = 32;
        p.ready = true;
    };
    // The picture is 64 x 32. At height 32 the target can serve as the frame texture itself; at 64
    // the player needs a texture of its own and the picture has to be fitted in.
    for (int targetHeight : {32, 64})
    {
        SCOPED_TRACE(targetHeight);
        RenderTexture* target = Target(64, targetHeight);
        GameObject* go = MakeObjectAt("screen", Vector3f(0, 0, 0));
        VideoPlayer* player = static_cast<VideoPlayer*>(AddComponent(*go, ::TypeOf<VideoPlayer>()));
        player->m_DataSource = kVideoSourceURL;
        player->m_Url = "movie.mp4";
        player->m_RenderMode = kVideoRenderRenderTexture;
        player->m_TargetTexture = target;
        player->Play();
        player->Update();
        ASSERT_TRUE(player->IsPrepared());
        const bool exact = targetHeight == 32;
        EXPECT_EQ(player->IsFrameTextureTheTarget(), exact);
        RenderTexture* frame = static_cast<RenderTexture*>(player->GetFrameTexture());
        ASSERT_NE(frame, nullptr);
        RenderTexture::SetActive(target);
        // Green marks the target beforehand, so the read further down can tell an untouched target
        // from one that was cleared or drawn over.
        device->Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        // For an exact size the frame texture is the target, and painting it red would wipe out
        // the green marker.
        if (!exact)
        {
            RenderTexture::SetActive(frame);
            device->Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        }
        RenderTexture::SetActive(nullptr);
        // The step under test: it copies the player's frame into its target where the two are
        // different textures.
        GetVideoManager()->UpdateRenderTextureTargets();
        RenderTexture::SetActive(target);
        const pixel_test::Image image = cameratest::ReadActiveTarget(*device, 64, targetHeight);
        RenderTexture::SetActive(nullptr);
        if (exact)
            EXPECT_EQ(image.At(32, 16)[1], 255) << "written by the playback itself, never drawn over";
        else
        {
            // Row 32 lies within the band of rows 16 to 47 and shows the red frame. Row 4 lies
            // outside it, where both the green and the alpha must be gone.
            EXPECT_NEAR(image.At(32, 32)[0], 255, 3) << "the picture fitted to the width";
            EXPECT_NEAR(image.At(32, 32)[1], 0, 3);
            EXPECT_NEAR(image.At(32, 4)[3], 0, 3) << "cleared to transparent black outside";
            EXPECT_NEAR(image.At(32, 4)[1], 0, 3);
        }
        // Each round ends without its player, so the next UpdateRenderTextureTargets call doesn't
        // find the one from this round.
        player->Stop();
        DestroyGameObjects();
    }
}

// Every test of a fixture runs once per context level. The casts give Values the unsigned type
// used for the level parameter.
INSTANTIATE_TEST_SUITE_P(ES3AndES2, VideoDecodeGLES, ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));
INSTANTIATE_TEST_SUITE_P(ES3AndES2, VideoCompositeGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));
}  // namespace video_decode_gles_tests
