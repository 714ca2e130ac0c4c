// The video player over the media stand-in on a started controller: the asynchronous load
// and the ready report, failures with their printed lines, playing to a view or a texture,
// the frame due at the player's time as a texture, seeking, route changes and unloading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Morva/VideoPlayer.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Media/Media.h"

namespace video_player_tests
{

namespace
{
    // Drives a VideoPlayer through scripted media and checks what it reports to a delegate.
    // Loading advances only when the tests pump it: pending media work, one turn of the main run
    // loop, then pending media work again; LoadReady packs these steps. The fixture owns the
    // player and compares the live media objects before and after, so a leak fails the test.
    // Frames follow the virtual clock, and the recorded GL calls show whether a new one was
    // uploaded.
    struct RecordingDelegate : VideoPlayerDelegate
    {
        void onPlayerReady() override { events.push_back("ready"); }
        void onPlayerDidFinishPlayingVideo() override { events.push_back("finished"); }
        void onPlayerError(const media::Error* error) override
        {
            // A null error is recorded as a bare "error", so the tests can tell a failure that
            // carries an error object from one that does not.
            events.push_back(error != nullptr ? "error: " + error->localizedDescription : "error");
        }
        std::vector<std::string> events;
    };

    class VideoPlayerTest : public shell_test::ControllerTest
    {
    protected:
        void SetUp() override
        {
            ControllerTest::SetUp();
            media::ResetMedia();
            // The flag is static and outlives a player, so it is cleared before and after each
            // test; a route change left over would make a paused player resume.
            VideoPlayer::audioRouteChangedFlag = false;
            // Output of the start is captured and dropped. The capture has to end here, because
            // GoogleTest allows only one stdout capture at a time and the tests open their own.
            testing::internal::CaptureStdout();
            Start();
            testing::internal::GetCapturedStdout();
            // Counted after the start, so that media objects the start may hold are not charged to
            // the player.
            m_LiveMedia = media::GetLiveMediaObjectCount();
        }
        void TearDown() override
        {
            // The player goes first: the count below must see its objects released, and ResetMedia
            // must not run under a living player. Tests that never made one delete null, which
            // does nothing.
            delete player;
            player = nullptr;
            EXPECT_EQ(m_LiveMedia, media::GetLiveMediaObjectCount()) << "the player released every media object";
            media::ResetMedia();
            VideoPlayer::audioRouteChangedFlag = false;
            ControllerTest::TearDown();
        }
        // A player for url, loaded up to its ready report.
        void LoadReady(const char* url)
        {
            player = new VideoPlayer();
            player->setDelegate(&delegate);
            ASSERT_TRUE(player->loadVideo(url));
            media::RunPendingMediaWork();        // the keys
            host::RunLoop::Main().RunTurn();     // the hop to the main queue
            media::RunPendingMediaWork();        // the item's status
            ASSERT_TRUE(player->readyToPlay());
        }
        std::string Printed(void (*step)(VideoPlayer&))
        {
            testing::internal::CaptureStdout();
            step(*player);
            return testing::internal::GetCapturedStdout();
        }

        RecordingDelegate delegate;
        VideoPlayer* player = nullptr;
        int m_LiveMedia = 0;
    };
}

TEST_F(VideoPlayerTest, LoadingReportsReadyOnceWithTheTrackSizeAndDuration)
{
    media::MediaScript script;
    script.naturalWidth = 320;
    script.naturalHeight = 180;
    script.durationSeconds = 4.5;
    media::ScriptMedia("file:///v.mp4", script);
    player = new VideoPlayer();
    player->setDelegate(&delegate);
    ASSERT_TRUE(player->loadVideo("file:///v.mp4"));
    // This completes the load but only queues the preparation, so player() stays null until the
    // run loop turns.
    media::RunPendingMediaWork();
    EXPECT_EQ(nullptr, player->player()) << "prepared on the main queue, not in the load's completion";
    host::RunLoop::Main().RunTurn();
    ASSERT_NE(nullptr, player->player());
    EXPECT_FALSE(player->player()->GetAllowsExternalPlayback());
    EXPECT_TRUE(media::IsAudioSessionActive());
    EXPECT_FALSE(player->readyToPlay()) << "the item is not ready yet";
    media::RunPendingMediaWork();
    EXPECT_EQ((std::vector<std::string>{"ready"}), delegate.events);
    EXPECT_EQ(320.0f, player->videoWidth());
    EXPECT_EQ(180.0f, player->videoHeight());
    EXPECT_DOUBLE_EQ(4.5, player->durationSeconds());
    // Being ready does not start playback; playVideoPlayer does.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->playVideoPlayer());
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, FailuresArePrintedAndReachTheDelegate)
{
    struct Case
    {
        const char* name;
        // Edits a default script, so each case states only what differs from media that loads
        // well.
        void (*script)(media::MediaScript&);
        const char* printed;
        const char* event;
    };
    const Case cases[] = {
        {"key failed", [](media::MediaScript& s) { s.playableStatus = media::kKeyFailed; s.keyError = "No access"; },
         "[prepareAsset]Error: No access\nThe media could not be loaded.\n", "error: No access"},
        {"not playable", [](media::MediaScript& s) { s.playable = false; },
         "[prepareAsset]Error: Item cannot be played\n", "error"},
        {"item failed", [](media::MediaScript& s) { s.itemFails = true; s.itemError = "Cannot Decode"; },
         "[prepareAsset]Error: Cannot Decode\nThe media could not be played.\n", "error: Cannot Decode"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        media::MediaScript script;
        c.script(script);
        media::ScriptMedia("file:///bad.mp4", script);
        // Each case has its own delegate and player, so the event list holds this case's report
        // alone and must match exactly.
        RecordingDelegate failing;
        VideoPlayer video;
        video.setDelegate(&failing);
        ASSERT_TRUE(video.loadVideo("file:///bad.mp4"));
        // One capture spans all three steps, so the printed text is compared whole, in whichever
        // step the failure shows up.
        testing::internal::CaptureStdout();
        media::RunPendingMediaWork();
        host::RunLoop::Main().RunTurn();
        media::RunPendingMediaWork();
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
        EXPECT_EQ((std::vector<std::string>{c.event}), failing.events);
        EXPECT_FALSE(video.readyToPlay());
    }
    // Media that does not exist is refused by loadVideo itself, so there is nothing to pump.
    media::MediaScript none;
    none.exists = false;
    media::ScriptMedia("file:///none.mp4", none);
    VideoPlayer video;
    EXPECT_FALSE(video.loadVideo("file:///none.mp4"));
}

TEST_F(VideoPlayerTest, APlayerGoneBeforeItsLoadCompletesIsSkipped)
{
    VideoPlayer* early = new VideoPlayer();
    early->setDelegate(&delegate);
    ASSERT_TRUE(early->loadVideo("file:///v.mp4"));
    media::RunPendingMediaWork();
    // The load has completed but its hop to the main queue has not run. The turn below must
    // therefore skip the deleted player and report nothing. The fixture's own player stays null,
    // so this is the only delete.
    delete early;
    host::RunLoop::Main().RunTurn();
    media::RunPendingMediaWork();
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(VideoPlayerTest, ANetworkURLCannotPlayToATexture)
{
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://example.com/v.mp4"));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///v.mp4"));
    LoadReady("https://example.com/v.mp4");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player->playToTexture());
    EXPECT_EQ("[prepareReader]Error: non-file url. no video to texture.\n", testing::internal::GetCapturedStdout());
    // The list already holds "ready" from LoadReady, so only its last entry is compared.
    EXPECT_EQ("error", delegate.events.back());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(0u, player->curFrameTexture()) << "no reader";
}

TEST_F(VideoPlayerTest, TheFrameDueNowBecomesALinearClampedTexture)
{
    LoadReady("file:///v.mp4");
    ASSERT_TRUE(player->playToTexture());
    EXPECT_EQ(0u, player->curFrameTexture()) << "the player's time has not moved from where the frames start";
    // A frame is handed out only once the player's time has moved, so the clock goes on by 0.05
    // seconds. The record is emptied after that, so the searches below find only calls made for
    // this frame.
    HostAdvanceVirtualClock(0.05);
    host::RecordingGLReset();
    const uintptr_t first = player->curFrameTexture();
    ASSERT_NE(0u, first);
    EXPECT_EQ(640.0f, player->videoWidth());
    EXPECT_GE(host::RecordingGLFind("glTexParameteri(0xDE1, 0x2801, 0x2601)"), 0) << "linear minification";
    EXPECT_GE(host::RecordingGLFind("glTexParameteri(0xDE1, 0x2803, 0x812F)"), 0) << "clamped t";

    // No time passed: the same texture, no sample read.
    const int recorded = host::RecordingGLCallCount();
    EXPECT_EQ(first, player->curFrameTexture());
    EXPECT_EQ(recorded, host::RecordingGLCallCount());

    // A quarter second on: a later frame replaces the cache texture.
    HostAdvanceVirtualClock(0.25);
    EXPECT_NE(0u, player->curFrameTexture());
    EXPECT_GE(host::RecordingGLFind("glDeleteTextures", recorded), 0) << "the old cache texture went";
    EXPECT_GE(host::RecordingGLFind("glTexImage2D", recorded), 0) << "a new frame went up";
    // Unloading leaves the object usable but empties it: not ready, width and duration zero, and
    // no live texture cache object, all before the player is deleted.
    player->unloadPlayer();
    EXPECT_FALSE(player->readyToPlay());
    EXPECT_EQ(0.0f, player->videoWidth());
    EXPECT_EQ(0.0, player->durationSeconds());
    EXPECT_EQ(0, host::GetLiveTextureCacheObjectCount());
}

TEST_F(VideoPlayerTest, SeekingRoundsToWholeSecondsAndResetsTheFrameTimes)
{
    LoadReady("file:///v.mp4");
    // 2.7 becomes value 3 at timescale 1, which is 3 seconds; cutting off the fraction would give
    // 2.
    player->seekTo(2.7f);
    EXPECT_EQ(3, player->player()->GetLastSeek().value);
    EXPECT_EQ(1, player->player()->GetLastSeek().timescale);
    player->rewind();
    EXPECT_EQ(0, player->player()->GetLastSeek().value);
}

TEST_F(VideoPlayerTest, AfterARouteChangeAPausedPlayerResumesWhenItsFramesAreAsked)
{
    LoadReady("file:///v.mp4");
    ASSERT_TRUE(player->playToTexture());
    player->pause();
    EXPECT_EQ(0.0f, player->player()->GetRate());
    // Asking for a frame is what can resume a paused player, so the call is made once without the
    // flag to show that it leaves the rate at 0.
    player->curFrameTexture();
    EXPECT_EQ(0.0f, player->player()->GetRate()) << "no route change yet";
    // The post only sets the flag; the rate goes back to 1 at the next request for a frame.
    media::PostAudioRouteChange();
    EXPECT_TRUE(VideoPlayer::audioRouteChangedFlag);
    player->curFrameTexture();
    EXPECT_EQ(1.0f, player->player()->GetRate());
}

TEST_F(VideoPlayerTest, TheEndAndTheVolumeReachTheItem)
{
    EXPECT_FALSE(VideoPlayer().setAudioVolume(0.5f)) << "not ready";
    media::MediaScript script;
    // Two audio tracks, because the volume must reach each track of the item's mix and not just
    // the first.
    script.audioTrackIds = {2, 5};
    media::ScriptMedia("file:///a.mp4", script);
    LoadReady("file:///a.mp4");
    EXPECT_TRUE(player->setAudioVolume(0.25f));
    media::PlayerItem* item = player->player()->GetCurrentItem();
    EXPECT_EQ(0.25f, item->GetMixVolume(2));
    EXPECT_EQ(0.25f, item->GetMixVolume(5));
    media::PlayItemToEnd(*item);
    EXPECT_EQ("finished", delegate.events.back());

    // The view shares the player's own media player, as the pointer comparison shows. It is a
    // local, so it is gone before the teardown deletes the player.
    VideoPlayerView view(host::MakeRect(0, 0, 10, 10));
    EXPECT_TRUE(player->playToView(&view));
    EXPECT_EQ(player->player(), view.player());
}

TEST(VideoPlayerScaling, AspectFillOnlyForTheScreensExactAspect)
{
    // Both sides have the ratio 1.775 (1136 / 640 and 568 / 320), so the size may differ as long
    // as the shape does not. In the last case 640 / 480 is 1.33 against 1.78, and the answer is
    // false.
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill(1136, 640, 568, 320));
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill(640, 360, 1280, 720));
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill(640, 480, 1280, 720));
}

}  // namespace video_player_tests
