// The platform playback over the media stand-in: its time at the end and modulo the
// duration, the frame count and frame seeks, nothing presented before readiness, the
// split-alpha flag of URLs and ranges, the missing decode material (status 8, discarded by
// the manager), the one wrapping texture rebound frame after frame, and destruction after
// the render thread is done with the platform texture.
#include <gtest/gtest.h>

#include <float.h>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/Tests/ThreadedTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"
#include "Runtime/Video/Tests/PlatformVideoTestSupport.h"

namespace platform_video_playback_tests
{
using platformtest::ClipFacts;

class PlatformVideoPlayback : public platformtest::PlatformVideoTest
{
protected:
    // Looks in the log of the fixture's own device, so calls made on another current device are
    // not counted.
    int Count(const char* call) const { return device->CountCalls(call); }
};

TEST_F(PlatformVideoPlayback, TimeStopsJustShortOfTheEndOrRunsModuloTheDurationWhenLooping)
{
    const struct
    {
        double duration;
        bool loop;
        double playFor;
        double time;
    } cases[] = {
        {2.0, false, 3.0, 1.9999999999999998},
        {10.0, false, 12.0, 10.0},
        {2.5, true, 5.5, 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.duration);
        media::MediaScript script = ClipFacts();
        script.durationSeconds = c.duration;
        script.endsAtDuration = !c.loop;  // the looping clip's item time runs on: 5.5 s
        // Gives each case its own name, time20, time100 and time25, because facts are scripted per
        // URL.
        const std::string path = m_Folder + "/time" + std::to_string((int)(c.duration * 10)) + ".mp4";
        AVFoundationVideoPlayback* playback = OpenReady(path.c_str(), script);
        EXPECT_EQ(playback->GetTime(), 0.0);
        playback->SetLoop(c.loop);
        playback->Play();
        Advance(c.playFor);
        // The loader reports the item's raw time: held at the duration for the two clips that end,
        // 5.5 for the looping one. The wrapping and the step back from the end are therefore the
        // playback's own work, checked on the next line.
        EXPECT_EQ(playback->GetLoader()->GetCurrentTime(), c.playFor > c.duration && !c.loop ? c.duration : c.playFor);
        EXPECT_EQ(playback->GetTime(), c.time);
        Destroy(playback);
    }
}

TEST_F(PlatformVideoPlayback, FrameCountsAreTheSinglePrecisionProductAndFrameSeeksGoToTheirTime)
{
    media::MediaScript script = ClipFacts();
    script.durationSeconds = 10.0;
    script.frameRate = 29.97f;
    AVFoundationVideoPlayback* ntsc = OpenReady((m_Folder + "/ntsc.mp4").c_str(), script);
    EXPECT_EQ(ntsc->GetFrameRate(), 29.97f);
    // 10 * 29.97 is about 299.7 and the fraction is cut off, not rounded up to 300.
    EXPECT_EQ(ntsc->GetFrameCount(), 299u);

    script.frameRate = 30.0f;
    AVFoundationVideoPlayback* pal = OpenReady((m_Folder + "/thirty.mp4").c_str(), script);
    // Frame 90 at 30 frames per second is 90 / 30 = 3.0 s. The callback gets the fixture's calls
    // as its user pointer and is counted once the media work has settled.
    pal->SeekToFrame(90, &platformtest::Calls::Seek, &calls);
    media::SettleMedia();
    media::Player* player = pal->GetLoader()->GetPlayer();
    EXPECT_EQ(media::GetSeconds(player->GetLastSeek()), 3.0);
    // With no tolerance before the target time the player may not settle for an earlier frame.
    EXPECT_EQ(media::CompareTimes(player->GetLastSeekToleranceBefore(), media::kTimeZero), 0) << "exact";
    EXPECT_EQ(calls.seeks, 1);
}

TEST_F(PlatformVideoPlayback, NothingIsPresentedBeforeReadinessAndTheIndexIsLeftAlone)
{
    const std::string path = m_Folder + "/early.mp4";
    media::ScriptMedia(media::MakeFileURL(path.c_str()).c_str(), ClipFacts());
    // Open does not settle the media work, so the playback stays unready until the test calls
    // SettleMedia itself.
    AVFoundationVideoPlayback* playback = Open(path.c_str());
    RenderTexture* target = Target(640, 360);
    // A value no frame of this clip reports at the times used here, so a write by a refused update
    // would show.
    int64_t index = 77;
    EXPECT_FALSE(playback->IsReady());
    EXPECT_FALSE(playback->UpdateTexture(target, index));
    EXPECT_FALSE(playback->UpdateTextureAtTime(target, index, 1.0));
    EXPECT_EQ(index, 77);
    EXPECT_EQ(playback->GetWidth(), 0u);
    EXPECT_EQ(playback->GetDuration(), 0.0f);
    EXPECT_EQ(playback->GetTime(), 0.0);
    media::SettleMedia();
    ASSERT_TRUE(playback->IsReady());
    EXPECT_EQ(calls.ready, 1);
    // The first frame is there as soon as the playback is ready, without Play, and has index 0.
    EXPECT_TRUE(playback->UpdateTexture(target, index));
    EXPECT_EQ(index, 0);
    playback->Play();
    Advance(0.5);
    EXPECT_TRUE(playback->UpdateTexture(target, index));
    EXPECT_EQ(index, 15) << "0.5 s at 30 frames per second";
    // The clock has not moved since frame 15 was taken, so the same frame is not handed out twice,
    // and a refused update again leaves the index as it was.
    EXPECT_FALSE(playback->UpdateTexture(target, index)) << "no new frame at the same time";
    EXPECT_EQ(index, 15);
}

TEST_F(PlatformVideoPlayback, AURLIsNeverSplitAlphaDecodedThoughItsWidthIsHalvedARangeIs)
{
    media::MediaScript script = ClipFacts();
    script.naturalWidth = 1920;
    script.naturalHeight = 1080;
    const std::string url = m_Folder + "/split.mp4";
    media::ScriptMedia(media::MakeFileURL(url.c_str()).c_str(), script);
    AVFoundationVideoPlayback* byURL = Open(url.c_str(), 0, 0, true);
    // The pixel format follows from the flag given at opening, so it can be asked for before the
    // clip's size is known.
    EXPECT_EQ(byURL->GetPixelFormat(), 1) << "split alpha before readiness";
    media::SettleMedia();
    // Half of 1920; the height is not touched, since the two halves lie side by side.
    EXPECT_EQ(byURL->GetWidth(), 960u);
    EXPECT_EQ(byURL->GetHeight(), 1080u);
    EXPECT_FALSE(byURL->GetPlayerPriv()->m_ApplySplitAlpha);

    uint64_t offset = 0, size = 0;
    // No facts are scripted for this path: they travel in the movie's own bytes, so the range
    // opens only if offset and size find the movie inside the file.
    const std::string file = WriteMovieRange("split.resource", script, 64, offset, size);
    AVFoundationVideoPlayback* byRange = Open(file.c_str(), offset, size, true);
    // Settled by how the clip was opened, hence already true before the media work has run.
    EXPECT_TRUE(byRange->GetPlayerPriv()->m_ApplySplitAlpha);
    media::SettleMedia();
    EXPECT_TRUE(byRange->IsReady());
    EXPECT_EQ(byRange->GetWidth(), 960u);
}

class PlatformVideoWithoutShader : public platformtest::PlatformVideoTest
{
protected:
    // SetUp asks this hook before it fills the mapper, so the mapper stays without the decode
    // shader for the whole test.
    bool WithDecodeShader() const override { return false; }
};

TEST_F(PlatformVideoWithoutShader, AMissingDecodeMaterialOpensNothingAndTheManagerDiscardsThePlayback)
{
    const std::string path = m_Folder + "/nomaterial.mp4";
    AVFoundationVideoPlayback* playback = Open(path.c_str());
    // The status is there straight from opening, with no settling, and the loader has made no
    // asset.
    EXPECT_EQ(playback->GetStatus(), kVideoStatusMissingMaterial);
    EXPECT_EQ(playback->GetLoader()->GetAsset(), nullptr);

    // The factory is global to the process, so the one found here is put back at the end for the
    // tests that follow.
    VideoNativePlaybackFactory* saved = GetVideoNativePlaybackFactory();
    InstallAVFoundationPlaybackFactory();
    platformtest::Calls managerCalls;
    // The same failure seen through the manager: the caller gets null and no playback with an
    // error status to clean up.
    EXPECT_EQ(CreateVideoPlaybackFromURL(path.c_str(), true, &platformtest::Calls::Error, nullptr, &platformtest::Calls::End,
                                         &managerCalls),
              nullptr);
    EXPECT_EQ(GetVideoPlaybackMgr(), nullptr) << "nothing left behind";
    SetVideoNativePlaybackFactory(saved);
}

TEST_F(PlatformVideoPlayback, TheFactoryMakesPlatformPlaybacksForThePlatformKindOnTheDeviceOnly)
{
    AVFoundationPlaybackFactory& factory = GetAVFoundationPlaybackFactory();
    EXPECT_TRUE(factory.IsSupported(kVideoMediaPlatform, true));
    // The second argument alone turns the platform kind down; the WebM kind is refused even when
    // that argument is true.
    EXPECT_FALSE(factory.IsSupported(kVideoMediaPlatform, false));
    EXPECT_FALSE(factory.IsSupported(kVideoMediaWebM, true));
    VideoNativePlaybackFactory* saved = GetVideoNativePlaybackFactory();
    InstallAVFoundationPlaybackFactory();
    const std::string path = m_Folder + "/managed.mp4";
    media::ScriptMedia(media::MakeFileURL(path.c_str()).c_str(), ClipFacts());
    VideoPlayback* playback = CreateVideoPlaybackFromURL(path.c_str(), true, &platformtest::Calls::Error, nullptr,
                                                         &platformtest::Calls::End, &calls);
    ASSERT_NE(playback, nullptr);
    media::SettleMedia();
    EXPECT_TRUE(playback->IsReady());
    // This playback came from the manager and is not in the fixture's list, so the test has to
    // destroy it through the manager as well.
    DestroyVideoPlayback(playback);
    UninstallAVFoundationPlaybackFactory();
    // Uninstalling leaves no factory at all and does not bring back the earlier one, which is why
    // the saved one is set by hand.
    EXPECT_EQ(GetVideoNativePlaybackFactory(), nullptr);
    SetVideoNativePlaybackFactory(saved);
}

TEST_F(PlatformVideoPlayback, EveryFrameRebindsTheOneTextureMadeAtTheFirstFramesSize)
{
    PixelBufferBlitter blitter;
    const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 0, 0, true, false, true};
    // Two sizes, so the test can tell whether the wrapping texture or only the platform texture
    // follows the frame.
    host::PixelBuffer* small = host::CreatePixelBuffer(8, 4, host::kPixelFormatBGRA, attributes);
    host::PixelBuffer* large = host::CreatePixelBuffer(16, 8, host::kPixelFormatBGRA, attributes);
    // Clears what the set-up logged, so the counts below belong to the three updates alone.
    device->ClearLog();
    ASSERT_TRUE(blitter.Update(small));
    Texture2D* texture = blitter.GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetHideFlags(), 61);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    ASSERT_TRUE(blitter.Update(small));
    ASSERT_TRUE(blitter.Update(large));
    // The pointer is the same after a larger frame: users of the texture can keep it while its
    // binding changes beneath.
    EXPECT_EQ(blitter.GetTexture(), texture);
    EXPECT_EQ(texture->GetDataWidth(), 8) << "the first frame's size";
    EXPECT_EQ(Count("RegisterNativeTexture"), 3);
    // Counted while the blitter is alive, so its destruction adds nothing. The three include one
    // from the first update.
    EXPECT_EQ(Count("UnregisterNativeTexture"), 3) << "the old binding goes before each new one";
    // The comma after the ID keeps ID 1 from matching ID 12, and rfind from position 0 accepts the
    // text only at the start of a log line.
    const std::string registered = "RegisterNativeTexture(" + std::to_string(texture->GetTextureID()) + ",";
    int bound = 0;
    for (const std::string& line : device->GetLog())
        bound += line.rfind(registered, 0) == 0 ? 1 : 0;
    EXPECT_EQ(bound, 3) << "always the same texture ID";
    // The upload is 16 x 8 although the wrapping texture still reports a width of 8.
    EXPECT_GE(host::RecordingGLFind("glTexImage2D(0xDE1, 0, 0x1908, 16, 8, 0, 0x80E1, 0x1401, data"), 0)
        << "the platform texture has the frame's own size";
    host::ReleasePixelBuffer(small);
    host::ReleasePixelBuffer(large);
}

// A Metal device whose native device is a Metal stand-in.
class MetalRecordingDevice : public RecordingGfxDevice
{
public:
    MetalRecordingDevice() : m_Metal(mtl::NewStandInDevice(mtl::DeviceProfile())) { SetRendererKind(kGfxRendererMetal); }
    ~MetalRecordingDevice() override
    {
        m_Metal->WaitForIdle();
        m_Metal->Release();
    }
    void* GetNativeDevice() override { return m_Metal; }
    // Copies the texels at the moment of binding, so a test can compare them without depending on
    // what happens to the texture later.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override
    {
        RecordingGfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
        lastNative = reinterpret_cast<mtl::Texture*>(nativeTexture);
        if (lastNative != nullptr)
        {
            // Four bytes per pixel in tightly packed rows: a 4 x 2 frame gives 4 * 2 * 4 = 32
            // bytes.
            bytes.assign((size_t)lastNative->GetWidth() * lastNative->GetHeight() * 4, 0);
            lastNative->GetBytes(bytes.data(), lastNative->GetWidth() * 4, mtl::MakeRegion(0, 0, lastNative->GetWidth(), lastNative->GetHeight()), 0, 0);
        }
    }
    // Not retained here; the pointer is good only while the blitter that bound the texture still
    // holds it.
    mtl::Texture* lastNative = nullptr;
    std::vector<uint8_t> bytes;

private:
    mtl::Device* m_Metal;
};

TEST_F(PlatformVideoPlayback, OnMetalTheFrameIsABGRATextureOfTheMetalCacheAndOutputsAskForMetal)
{
    MetalRecordingDevice metal;
    SetGfxDevice(&metal);
    // The choice is made anew after the device is switched, so that it follows the Metal device
    // and not the one before.
    ResetVideoRendererChoice();
    ASSERT_TRUE(IsVideoRendererMetal());
    {
        // The inner scope ends the blitter's life while the Metal device is still current, so its
        // unbinding goes to the device that took the binding.
        PixelBufferBlitter blitter;
        ASSERT_TRUE(blitter.GetTextureCache().HasCache());
        const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 0, 0, false, true, true};
        host::PixelBuffer* frame = host::CreatePixelBuffer(4, 2, host::kPixelFormatBGRA, attributes);
        uint8_t* pixels = host::GetPixelBufferBaseAddress(frame);
        // The 32 bytes all differ, as 9 shares no factor with 256: they run 1, 10, 19 and wrap
        // from 253 to 6. Swapped channels, swapped rows or a wrong stride would show in the
        // comparison.
        for (int i = 0; i < 4 * 2 * 4; ++i)
            pixels[i] = (uint8_t)(i * 9 + 1);
        ASSERT_TRUE(blitter.Update(frame));
        ASSERT_NE(metal.lastNative, nullptr);
        EXPECT_EQ(metal.lastNative->GetPixelFormat(), 80u) << "BGRA 8-bit";
        EXPECT_EQ(metal.bytes, std::vector<uint8_t>(pixels, pixels + 4 * 2 * 4));
        host::ReleasePixelBuffer(frame);
    }
    // The video output the loader makes asks for Metal-compatible buffers.
    media::ScriptMedia(media::MakeFileURL((m_Folder + "/metal.mp4").c_str()).c_str(), ClipFacts());
    // The playback is opened under the fixture's device and settled under the Metal one; the
    // output is looked at only after that.
    SetGfxDevice(device);
    AVFoundationVideoPlayback* playback = Open((m_Folder + "/metal.mp4").c_str());
    SetGfxDevice(&metal);
    media::SettleMedia();
    ASSERT_NE(playback->GetLoader()->GetPlayerOutput(), nullptr);
    EXPECT_TRUE(playback->GetLoader()->GetPlayerOutput()->GetAttributes().metalCompatible);
    EXPECT_FALSE(playback->GetLoader()->GetPlayerOutput()->GetAttributes().openGLESCompatible);
    // Destroyed here and not left to TearDown, because the Metal device is a local that is gone by
    // then.
    Destroy(playback);
    SetGfxDevice(device);
}

TEST_F(PlatformVideoPlayback, AFailedTextureCacheCopiesNoFrameAndSaysNothing)
{
    // Set before opening, because the playback's texture cache is made on the way to readiness;
    // set back right after, as the status is shared by later caches too.
    host::StandInTextureCacheCreateStatus(-6660);
    serializetest::LogCapture log;
    AVFoundationVideoPlayback* playback = OpenReady((m_Folder + "/nocache.mp4").c_str(), ClipFacts());
    host::StandInTextureCacheCreateStatus(0);
    EXPECT_FALSE(playback->GetPlayerPriv()->m_Blitter.GetTextureCache().HasCache());
    // Opening itself still succeeds, as OpenReady expects a ready playback. Only the copying of
    // frames is refused, and the log stays empty from opening to update.
    int64_t index = -1;
    EXPECT_FALSE(playback->UpdateTexture(Target(64, 64), index));
    EXPECT_TRUE(log.entries.empty());
}

// A threaded client that notes the unbinding and the fences, in order.
class FenceWatchingClient : public GfxDeviceClient
{
public:
    FenceWatchingClient() : GfxDeviceClient(kMemGfxDevice, true, 0, threaded_test::kSmallRing) {}
    void UnregisterNativeTexture(TextureID texture) override
    {
        // Noted before the call is passed on, so the list keeps the order in which the caller
        // asked.
        calls.push_back("unbind");
        GfxDeviceClient::UnregisterNativeTexture(texture);
    }
    uint32_t InsertCPUFence() override
    {
        // The fence's number is known only after the base class has inserted it, so here the note
        // comes second.
        const uint32_t fence = GfxDeviceClient::InsertCPUFence();
        calls.push_back("fence " + std::to_string(fence));
        return fence;
    }
    void WaitOnCPUFence(uint32_t fence) override
    {
        // Noted before the call that may block, so a wait that does not return would still be in
        // the list.
        calls.push_back("wait " + std::to_string(fence));
        GfxDeviceClient::WaitOnCPUFence(fence);
    }
    std::vector<std::string> calls;
};

TEST_F(PlatformVideoPlayback, DestructionUnbindsTheTextureThenWaitsForTheRenderThreadToPassIt)
{
    RecordingGfxDevice* real = MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    real->SetRendererKind(kGfxRendererNone);
    FenceWatchingClient* client = MORVA_NEW(FenceWatchingClient, kMemGfxDevice)();
    client->AttachRealDevice(real, true);
    SetRealGfxDevice(real);
    client->StartWorkerThread();
    // Waits until the worker has caught up, so the commands of starting do not mix with those of
    // the blitter.
    client->Finish();
    SetGfxDevice(client);
    {
        PixelBufferBlitter blitter;
        const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 0, 0, true, false, true};
        host::PixelBuffer* frame = host::CreatePixelBuffer(8, 4, host::kPixelFormatBGRA, attributes);
        ASSERT_TRUE(blitter.Update(frame));
        host::ReleasePixelBuffer(frame);
        // The first fence of this client is 1, so the one that destruction inserts has to be 2.
        EXPECT_EQ(blitter.GetFence(), 1u) << "a threaded device fences the registration";
        // Cleared as the last step of the scope: what is noted from here on comes from the
        // blitter's destructor.
        client->calls.clear();
    }
    // The order is the point. A fence inserted before the unbinding could be passed while the
    // render thread still had the unbinding ahead of it, and the platform texture might be
    // released too early.
    EXPECT_EQ(client->calls, (std::vector<std::string>{"unbind", "fence 2", "wait 2"}));
    bool unbound = false;
    // The real device's log is written by the render thread; the wait on fence 2 has let it get
    // past the unbinding, so the entry must be there by now.
    for (const std::string& line : real->GetLog())
        unbound |= line.rfind("UnregisterNativeTexture", 0) == 0;
    EXPECT_TRUE(unbound) << "the render thread passed the unbinding";
    // The client stops being the current device before it is deleted, so TearDown works with the
    // fixture's device again.
    SetGfxDevice(device);
    SetRealGfxDevice(nullptr);
    MORVA_DELETE(client, kMemGfxDevice);
}

}  // namespace platform_video_playback_tests
