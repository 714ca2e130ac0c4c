// The platform loader over the media stand-in: the keys per scheme, file URLs and relative
// paths, play, pause and rate before and after readiness, looping only once ready, stop,
// the track facts before and after they are read, reopening on "tracks" failures, failed
// opens, the end of each pass, every message under the platform's failures, and no step or
// callback once the playback is gone.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Video/Tests/PlatformVideoTestSupport.h"

namespace platform_media_loader_tests
{
using platformtest::ClipFacts;
using threads_test::LogCapture;

// OpenScripted ties a script to a URL and opens it; the tests then drive the loader's steps by
// hand, either one delivery at a time or until everything has settled.
class PlatformMediaLoader : public platformtest::PlatformVideoTest
{
protected:
    // Without a source the URL itself is opened. With one, typically a plain path, the URL must be
    // exactly what the loader makes of it, or the script is not found.
    AVFoundationVideoPlayback* OpenScripted(const std::string& url, const media::MediaScript& script, const char* source = nullptr)
    {
        media::ScriptMedia(url.c_str(), script);
        return Open(source != nullptr ? source : url.c_str());
    }
    // A key counts as asked once its status has left unknown, whether it is still loading, loaded
    // or failed.
    static bool WasAsked(const media::Asset* asset, const char* key)
    {
        return asset->GetStatusOfValue(key, nullptr) != media::kKeyUnknown;
    }
};

TEST_F(PlatformMediaLoader, StreamsLoadTracksAndPlayableOtherURLsTheDurationToo)
{
    // The capital in the first source shows that a stream's scheme is recognised in any case. A
    // stream is not asked for its duration, a local file is.
    const struct
    {
        const char* source;
        bool duration;
    } cases[] = {{"Http://example.invalid/a.mp4", false}, {"https://example.invalid/b.mp4", false}, {"/clips/c.mp4", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        AVFoundationVideoPlayback* playback = Open(c.source);
        // Runs the queued work only, which is enough for the keys to be requested; the status of
        // each then tells whether it was.
        media::RunPendingMediaWork();
        const media::Asset* asset = playback->GetLoader()->GetAsset();
        ASSERT_NE(asset, nullptr);
        EXPECT_TRUE(asset->PrefersPreciseDurationAndTiming());
        EXPECT_TRUE(WasAsked(asset, "tracks"));
        EXPECT_TRUE(WasAsked(asset, "playable"));
        EXPECT_EQ(WasAsked(asset, "duration"), c.duration);
        media::SettleMedia();
        Destroy(playback);
    }
    uint64_t offset = 0, size = 0;
    const std::string file = WriteMovieRange("keys.resource", ClipFacts(), 64, offset, size);
    // A range of a file goes through the loader's own scheme but is not a stream, so its duration
    // is asked for as well.
    AVFoundationVideoPlayback* range = Open(file.c_str(), offset, size);
    media::RunPendingMediaWork();
    EXPECT_EQ(media::GetURLScheme(range->GetLoader()->GetAsset()->GetURL().c_str()), "morvavideo");
    EXPECT_TRUE(WasAsked(range->GetLoader()->GetAsset(), "duration"));
}

TEST_F(PlatformMediaLoader, FileURLsInAnyCaseAndRelativePathsOpenTheAbsoluteLocalFile)
{
    const struct
    {
        const char* source;
        // A string and not a pointer: the initializers below take c_str() of temporaries, which
        // would dangle once the table is built.
        std::string path;
    } cases[] = {
        {"FILE://clips/x.mp4", PathToAbsolutePath("clips/x.mp4").c_str()},
        {"file:///abs/y.mp4", "/abs/y.mp4"},
        {"relative/z.mp4", PathToAbsolutePath("relative/z.mp4").c_str()},
    };
    for (const auto& c : cases)
    {
        AVFoundationVideoPlayback* playback = Open(c.source);
        ASSERT_NE(playback->GetLoader()->GetAsset(), nullptr) << c.source;
        EXPECT_EQ(playback->GetLoader()->GetAsset()->GetURL(), media::MakeFileURL(c.path.c_str())) << c.source;
        media::SettleMedia();
        Destroy(playback);
    }
}

TEST_F(PlatformMediaLoader, PlayBeforeReadinessStartsAtReadinessAndPauseCancelsIt)
{
    for (bool pause : {false, true})
    {
        const std::string path = m_Folder + (pause ? "/paused.mp4" : "/early.mp4");
        AVFoundationVideoPlayback* playback = OpenScripted(media::MakeFileURL(path.c_str()), ClipFacts(), path.c_str());
        // There is no player yet, so the request can only be remembered; the Pause in the second
        // round has to withdraw it again.
        playback->Play();
        if (pause)
            playback->Pause();
        EXPECT_EQ(playback->GetLoader()->GetPlayer(), nullptr) << "nothing to send it to yet";
        media::SettleMedia();
        ASSERT_TRUE(playback->IsReady());
        EXPECT_EQ(playback->GetLoader()->GetPlayer()->GetRate(), pause ? 0.0f : 1.0f);
        EXPECT_EQ(playback->IsPlaying(), !pause);
        // With no rate ever set, the query follows the state: 1 while playing and 0 while paused.
        EXPECT_EQ(playback->GetPlaybackRate(), pause ? 0.0f : 1.0f) << "an unset rate plays at 1";
        Destroy(playback);
    }
}

TEST_F(PlatformMediaLoader, ARateAppliesAtOnceWhilePlayingElseAtTheNextPlay)
{
    AVFoundationVideoPlayback* playback = OpenReady((m_Folder + "/rate.mp4").c_str(), ClipFacts());
    media::Player* player = playback->GetLoader()->GetPlayer();
    playback->Play();
    playback->SetPlaybackRate(0.5f);
    EXPECT_EQ(player->GetRate(), 0.5f);
    playback->Pause();
    // While paused the new rate is only stored: the query already answers 2.0 but the player stays
    // at 0, since passing it on would start playback.
    playback->SetPlaybackRate(2.0f);
    EXPECT_EQ(player->GetRate(), 0.0f);
    EXPECT_EQ(playback->GetPlaybackRate(), 2.0f);
    playback->Play();
    EXPECT_EQ(player->GetRate(), 2.0f);
}

TEST_F(PlatformMediaLoader, LoopingBeforeReadinessIsLostAndEachPassEndsOnce)
{
    media::MediaScript script = ClipFacts();
    script.durationSeconds = 2.5;
    const std::string path = m_Folder + "/loop.mp4";
    AVFoundationVideoPlayback* playback = OpenScripted(media::MakeFileURL(path.c_str()), script, path.c_str());
    // There is no player to take the setting yet and, unlike Play, it is not remembered. Callers
    // have to set looping again once the playback is ready.
    playback->SetLoop(true);
    media::SettleMedia();
    ASSERT_TRUE(playback->IsReady());
    EXPECT_FALSE(playback->GetLoop()) << "asked before readiness";
    playback->SetLoop(true);
    // While looping, the player must not pause itself at the end, or the next pass would not run
    // on.
    EXPECT_EQ(playback->GetLoader()->GetPlayer()->GetActionAtItemEnd(), media::kActionAtItemEndNone);
    playback->Play();
    // Two steps of 1.25 s make exactly one pass of 2.5 s, and both are exact in binary, so no
    // error builds up over the rounds. The count equals the pass number only if each end is
    // reported once.
    for (int pass = 1; pass <= 3; ++pass)
    {
        Advance(1.25);
        Advance(1.25);
        EXPECT_EQ(calls.ends, pass);
        EXPECT_TRUE(playback->IsPlaying());
        EXPECT_LT(playback->GetTime(), 0.5) << "back at the start";
    }
    playback->SetLoop(false);
    EXPECT_EQ(playback->GetLoader()->GetPlayer()->GetActionAtItemEnd(), media::kActionAtItemEndPause);
    // 3.0 s is more than the 2.5 s of a pass, so the end is surely reached; with looping off it
    // comes once and playback stops there.
    Advance(3.0);
    EXPECT_EQ(calls.ends, 4) << "the end without looping is reported too";
    EXPECT_FALSE(playback->IsPlaying());
}

TEST_F(PlatformMediaLoader, StopPausesSeeksToTheStartAndDropsAPendingSeekCallback)
{
    AVFoundationVideoPlayback* playback = OpenReady((m_Folder + "/stop.mp4").c_str(), ClipFacts());
    playback->Play();
    Advance(2.0);
    playback->SeekToTime(5.0, &platformtest::Calls::Seek, &calls);
    // The seek to 5.0 is still on its way. Stop has to replace its target with 0 and also forget
    // its callback, which would otherwise arrive after the stop.
    playback->Stop();
    media::SettleMedia();
    media::Player* player = playback->GetLoader()->GetPlayer();
    EXPECT_EQ(player->GetRate(), 0.0f);
    EXPECT_EQ(media::GetSeconds(player->GetLastSeek()), 0.0);
    EXPECT_EQ(calls.seeks, 0);
    EXPECT_FALSE(playback->IsPlaying());
    // A later seek reports as usual, so Stop drops the pending callback and not the ones that
    // follow.
    playback->SeekToTime(1.0, &platformtest::Calls::Seek, &calls);
    media::SettleMedia();
    EXPECT_EQ(calls.seeks, 1);
}

TEST_F(PlatformMediaLoader, TrackFactsReadZeroAndTheDefaultTimeScaleUntilTheTrackIsRead)
{
    media::MediaScript script = ClipFacts();
    script.naturalWidth = 1920;
    script.naturalHeight = 1080;
    script.timeScale = 90000;
    script.durationSeconds = 4.0;
    const std::string path = m_Folder + "/facts.mp4";
    media::ScriptMedia(media::MakeFileURL(path.c_str()).c_str(), script);
    // The last argument opens the clip as split alpha. That is known without reading a track, so
    // the pixel format is already 1 while the sizes are still 0.
    AVFoundationVideoPlayback* split = Open(path.c_str(), 0, 0, true);
    AVFoundationMediaLoader* loader = split->GetLoader();
    EXPECT_EQ(loader->GetTimeScale(), 1000000000);
    EXPECT_EQ(split->GetPixelFormat(), 1) << "split alpha before readiness";
    EXPECT_EQ(split->GetHeight(), 0u);
    EXPECT_EQ(split->GetFrameRate(), 0.0f);
    media::SettleMedia();
    EXPECT_EQ(loader->GetTimeScale(), 90000);
    // Split alpha halves the width only: 1920 becomes 960 while the height stays 1080.
    EXPECT_EQ(split->GetWidth(), 960u);
    EXPECT_EQ(split->GetHeight(), 1080u);
    EXPECT_EQ(split->GetDuration(), 4.0f);
    EXPECT_EQ(split->GetFrameRate(), 30.0f);

    script.videoSubtype = media::kMediaSubtypeProRes4444;
    script.videoDepth = 32;
    // Alpha needs both the ProRes 4444 subtype and a depth of 32. The second and third rows each
    // change one of the two and fall back to format 0.
    const struct
    {
        uint32_t subtype;
        int32_t depth;
        int format;
    } alphas[] = {{media::kMediaSubtypeProRes4444, 32, 1}, {media::kMediaSubtypeProRes4444, 24, 0}, {media::kMediaSubtypeH264, 32, 0}};
    for (const auto& a : alphas)
    {
        script.videoSubtype = a.subtype;
        script.videoDepth = a.depth;
        // Both values go into the name because depth 32 occurs twice, and each row needs a URL of
        // its own for its script.
        const std::string alphaPath = m_Folder + "/alpha" + std::to_string(a.depth) + std::to_string(a.subtype) + ".mp4";
        AVFoundationVideoPlayback* playback = OpenReady(alphaPath.c_str(), script);
        EXPECT_EQ(playback->GetPixelFormat(), a.format) << a.depth;
        Destroy(playback);
    }
}

TEST_F(PlatformMediaLoader, TracksFailuresReopenUpToFourTimes)
{
    media::MediaScript script = ClipFacts();
    script.tracksFailures = 2;
    const std::string path = m_Folder + "/retry.mp4";
    const std::string url = media::MakeFileURL(path.c_str());
    AVFoundationVideoPlayback* playback = OpenScripted(url, script, path.c_str());
    AVFoundationMediaLoader* loader = playback->GetLoader();
    std::vector<int32_t> attempts;
    // Delivered one round at a time, since SettleMedia would run past the failures and the counter
    // would be back at 0 before it could be read. The bound of 8 ends the loop if readiness never
    // comes.
    for (int round = 0; round < 8 && !playback->IsReady(); ++round)
    {
        media::DeliverMedia();
        attempts.push_back(loader->GetFailedLoadTracksAttempts());
    }
    EXPECT_TRUE(playback->IsReady());
    EXPECT_EQ(attempts.front(), 1);
    EXPECT_EQ(*std::max_element(attempts.begin(), attempts.end()), 2) << "two reopens";
    EXPECT_EQ(loader->GetFailedLoadTracksAttempts(), 0) << "back to 0 once the keys loaded";
    EXPECT_TRUE(calls.errors.empty());
    Destroy(playback);

    // Five failures use up the first open and all four reopens. Only then is an error reported,
    // once, and not one for each attempt.
    script.tracksFailures = 5;
    playback = OpenScripted(url, script, path.c_str());
    media::SettleMedia();
    EXPECT_FALSE(playback->IsReady());
    EXPECT_EQ(playback->GetStatus(), kVideoStatusCannotOpen);
    EXPECT_EQ(calls.errors, (std::vector<std::string>{"Player failed to load \"" + url + "\""}));
}

TEST_F(PlatformMediaLoader, AFailedOpenLeavesStatusTwoAndNothingOpen)
{
    // An empty source, and a range of a file that does not exist.
    const struct
    {
        const char* source;
        uint64_t offset, size;
    } cases[] = {{"", 0, 0}, {"/no/such/file.resource", 10, 100}};
    for (const auto& c : cases)
    {
        AVFoundationVideoPlayback* playback = Open(c.source, c.offset, c.size);
        // Checked before any media work runs: both failures are found within Open itself, so the
        // caller can read the status straight away.
        EXPECT_EQ(playback->GetStatus(), kVideoStatusCannotOpen) << c.source;
        EXPECT_EQ(playback->GetLoader()->GetDataProvider(), nullptr);
        EXPECT_EQ(playback->GetLoader()->GetAsset(), nullptr);
        media::SettleMedia();
        EXPECT_TRUE(calls.errors.empty()) << "the owner learns it from the status";
        Destroy(playback);
    }
}

// Each row switches on one failure and names the message expected for it. Only the row that is not
// playable still becomes ready, with a warning in the log in place of an error.
TEST_F(PlatformMediaLoader, ThePlatformsFailuresGiveTheirMessages)
{
    const struct
    {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which keeps the table
        // simple.
        void (*script)(media::MediaScript&);
        bool outputFails;
        const char* error;    // with "%@" for the URL
        const char* warning;  // logged, not reported
        bool ready;
    } cases[] = {
        {"not playable", [](media::MediaScript& s) { s.playable = false; }, false, nullptr, "Video may not be playable.", true},
        {"no item", [](media::MediaScript& s) { s.itemCreationFails = true; }, false, "Player failed to create playback item for [%@]",
         nullptr, false},
        {"no player", [](media::MediaScript& s) { s.playerCreationFails = true; }, false, "Player failed to initialize with [%@]",
         nullptr, false},
        {"item fails", [](media::MediaScript& s) { s.itemFails = true; }, false, "Error decoding %@\nCannot Decode", nullptr, false},
        {"no video", [](media::MediaScript& s) { s.hasVideo = false; }, false, "No video tracks found in %@", nullptr, false},
        {"no output", [](media::MediaScript&) {}, true, "Player failed to create video output.", nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        media::MediaScript script = ClipFacts();
        c.script(script);
        const std::string path = m_Folder + "/" + c.what + ".mp4";
        const std::string url = media::MakeFileURL(path.c_str());
        // Set before opening, since the output is created while the media settles, and switched
        // off again right after so that the next row starts without it.
        media::SetVideoOutputCreationFails(c.outputFails);
        LogCapture log;
        // The fixture's record is shared by all rows, so the errors of the row before are dropped
        // first.
        calls.errors.clear();
        AVFoundationVideoPlayback* playback = OpenScripted(url, script, path.c_str());
        media::SettleMedia();
        media::SetVideoOutputCreationFails(false);
        EXPECT_EQ(playback->IsReady(), c.ready);
        std::vector<std::string> expected;
        if (c.error != nullptr)
        {
            std::string error = c.error;
            // The first "%@" becomes the URL the clip was opened with; the message for a missing
            // output has none and is compared as it stands.
            const size_t at = error.find("%@");
            if (at != std::string::npos)
                error.replace(at, 2, url);
            expected.push_back(error);
        }
        EXPECT_EQ(calls.errors, expected);
        EXPECT_EQ(log.Contains(c.warning != nullptr ? c.warning : ""), c.warning != nullptr);
        Destroy(playback);
    }
}

TEST_F(PlatformMediaLoader, AStallWarnsAndSeeksToTheCurrentTimeWithoutTouchingTheRate)
{
    AVFoundationVideoPlayback* playback = OpenReady((m_Folder + "/stall.mp4").c_str(), ClipFacts());
    playback->Play();
    Advance(1.5);
    media::Player* player = playback->GetLoader()->GetPlayer();
    // Taken before the stall, so that the check below counts only the seek the stall causes.
    const int seeks = player->GetSeekCount();
    // Capturing starts only now, because the comparison below demands that the stall's message is
    // the only one.
    LogCapture log;
    // The platform posts it on a thread of its own.
    std::thread platform([playback] { media::PostPlaybackStalled(*playback->GetLoader()->GetPlayerItem()); });
    // Nothing is settled after the join, so the warning and the seek must both have happened on
    // the posting thread before it ended.
    platform.join();
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"Video playback stalled at 1.50s. Forcing resume.\n\nUnable to maintain real-time playback of clip."}));
    EXPECT_EQ(player->GetSeekCount(), seeks + 1);
    // The seek goes to the time already reached, 1.5 s, which is also the 1.50 in the message; the
    // clip neither jumps nor changes its rate.
    EXPECT_EQ(media::GetSeconds(player->GetLastSeek()), 1.5);
    EXPECT_EQ(player->GetRate(), 1.0f);
}

TEST_F(PlatformMediaLoader, NoStepOrCallbackRunsOnceThePlaybackIsGone)
{
    // Steps of every kind on their way when the playback goes: the key load, a seek's
    // completion, the end of the item, an error from another thread.
    media::MediaScript script = ClipFacts();
    script.durationSeconds = 1.0;
    const std::string loading = m_Folder + "/loading.mp4";
    AVFoundationVideoPlayback* early = OpenScripted(media::MakeFileURL(loading.c_str()), script, loading.c_str());
    AVFoundationVideoPlayback* late = OpenReady((m_Folder + "/late.mp4").c_str(), script);
    late->Play();
    // Half a second into a one-second clip; neither this callback nor the end played below may
    // reach the owner after the destruction.
    late->SeekToTime(0.5, &platformtest::Calls::Seek, &calls);
    media::WaitForMediaThreads();  // the seek's completion queued its step
    media::PlayItemToEnd(*late->GetLoader()->GetPlayerItem());
    AVFoundationMediaLoader* loader = late->GetLoader();
    // Destroy drops the playback's hold on the loader. This extra reference keeps it alive so that
    // its terminated state can still be asked.
    loader->Retain();
    std::thread platform([loader] { loader->ReportError("Error decoding %@\n%@", "x", "y"); });
    platform.join();
    // Makes sure there are steps waiting when the playbacks go; with an empty queue the checks
    // below would pass without proving anything.
    EXPECT_GT(media::GetMainQueueCount(), 0u);
    Destroy(early);
    Destroy(late);
    EXPECT_TRUE(loader->IsTerminated());
    // Readiness was already reported for a playback opened above, so that count is compared with
    // its value here and not with 0.
    const platformtest::Calls before = calls;
    media::SettleMedia();
    EXPECT_EQ(calls.ready, before.ready);
    EXPECT_EQ(calls.ends, 0);
    EXPECT_EQ(calls.seeks, 0);
    EXPECT_TRUE(calls.errors.empty());
    loader->Release();  // the last reference: the loader closes now
}

}  // namespace platform_media_loader_tests
