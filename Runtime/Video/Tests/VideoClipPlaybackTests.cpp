// The clip playback and the playback manager over WebM files written at test time: creation
// and the manager's life, seeks (clamped, the last of two, the callback on presentation, one
// asked during a running seek, one completing while callbacks run),
// loop and end detection, the scheduler's pick and history, host pause steps and resume,
// and real decoder threads filling a playback.
#include <gtest/gtest.h>

#include <float.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Video/Output/VideoMediaOutput.h"
#include "Runtime/Video/Playback/VideoClipPlayback.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/Video/Tests/WebMTestWriter.h"

namespace video_clip_playback_tests
{
using videotest::ThreadlessPlatform;

// The playback's callbacks are plain function pointers with a void* argument, so the counter's
// address travels as the user pointer and Count turns it back into the object.
struct Counter
{
    int calls = 0;
    static void Count(void* self) { ++static_cast<Counter*>(self)->calls; }
};

class VideoClipPlaybackTest : public ::testing::Test
{
protected:
    // The platform has to be in place before the first playback is created, because creating it
    // also creates the manager, which then starts no decoder threads. The tests run the decoding
    // themselves through Decode().
    void SetUp() override { SetVideoPlatform(&m_Platform); }
    void TearDown() override
    {
        // The order matters: the manager goes away with the last playback, the platform is removed
        // only after that, and the files are deleted once nothing reads them.
        for (VideoPlayback* playback : m_Playbacks)
            DestroyVideoPlayback(playback);
        EXPECT_EQ(GetVideoPlaybackMgr(), nullptr);
        SetVideoPlatform(nullptr);
        for (const std::string& path : m_Paths)
            remove(path.c_str());
    }
    std::string WriteClip(int frames, const char* name)
    {
        webmtest::WebMSpec spec;
        spec.frames = frames;
        spec.defaultDuration = 40000000;
        // A key frame every 4 frames means that a seek to frame 5 or 7 has to decode on from frame
        // 4, not just jump.
        spec.keyFrameEvery = 4;
        const std::vector<uint8_t> bytes = webmtest::WriteWebM(spec).bytes;
        const std::string path = testing::TempDir() + name;
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        // The path is noted so that TearDown removes the file, even when the test fails early.
        m_Paths.push_back(path);
        return path;
    }
    VideoClipPlayback* Create(int frames, const char* name, Counter* ready = nullptr, Counter* end = nullptr)
    {
        const std::string path = WriteClip(frames, name);
        // Both callbacks share one user pointer. If both counters were given, ready events would
        // be counted in end, so a test should pass only one of them.
        Counter* user = end != nullptr ? end : ready;
        VideoPlayback* playback =
            CreateVideoPlaybackFromClip(path.c_str(), "", 0, 0, kVideoMediaWebM, false, false, nullptr,
                                        ready != nullptr ? &Counter::Count : nullptr, end != nullptr ? &Counter::Count : nullptr, user);
        // Only playbacks that were made are listed, and a null result is returned as it is for the
        // test to check.
        if (playback != nullptr)
            m_Playbacks.push_back(playback);
        return static_cast<VideoClipPlayback*>(playback);
    }
    // The decoder's side: a pending seek or restart, then steps.
    static void Decode(VideoClipPlayback& playback, int steps)
    {
        // The lock is held over all steps, as on the decoder's side, so no other thread can slip a
        // seek in between two of them.
        Mutex::AutoLock lock(playback.GetLock());
        for (int i = 0; i < steps; ++i)
        {
            // A seek comes before a restart and both before the decode, so one step is enough to
            // carry out a request and decode the first frame at the new place.
            if (playback.HasPendingSeek())
                playback.ExecuteSeek();
            if (playback.IsRestartPending())
                playback.ExecuteRestart();
            playback.DecodeStep();
        }
    }
    void Destroy(VideoPlayback* playback)
    {
        // The entry is removed first, so that TearDown does not destroy the playback a second
        // time. The playback must be in the list, since erasing the end iterator is undefined.
        m_Playbacks.erase(std::find(m_Playbacks.begin(), m_Playbacks.end(), playback));
        DestroyVideoPlayback(playback);
    }

    ThreadlessPlatform m_Platform;
    std::vector<VideoPlayback*> m_Playbacks;
    std::vector<std::string> m_Paths;
};

TEST_F(VideoClipPlaybackTest, AnEmptyPathMakesNothingAndTheLastPlaybackTakesTheManager)
{
    // An empty path, a kind without a media and a missing file each fail at a different point, and
    // each must undo whatever the creation had set up.
    EXPECT_EQ(CreateVideoPlaybackFromClip("", "", 0, 0, kVideoMediaWebM, false, false, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateVideoPlaybackFromClip("clip.mp4", "", 0, 0, kVideoMediaOgg, false, false, nullptr, nullptr, nullptr, nullptr),
              nullptr)
        << "no media for the kind";
    EXPECT_EQ(CreateVideoPlaybackFromURL("missing.webm", false, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetVideoPlaybackMgr(), nullptr) << "failed creations leave no manager and no decoder threads";
    VideoClipPlayback* playback = Create(8, "playback_life.webm");
    ASSERT_NE(playback, nullptr);
    VideoPlaybackMgr* first = GetVideoPlaybackMgr();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(playback->IsPlaying()) << "paused once when made";
    EXPECT_EQ(playback->GetWidth(), 64u);
    EXPECT_EQ(playback->GetFrameCount(), 8u);
    Destroy(playback);
    EXPECT_EQ(GetVideoPlaybackMgr(), nullptr);
    // A new playback after the last one was destroyed must bring a new manager into being.
    ASSERT_NE(Create(8, "playback_life2.webm"), nullptr);
    EXPECT_NE(GetVideoPlaybackMgr(), nullptr);
}

TEST_F(VideoClipPlaybackTest, SeeksClampAndOnlyTheLastOfTwoCountsWithItsCallback)
{
    VideoClipPlayback* playback = Create(8, "playback_seek.webm");
    ASSERT_NE(playback, nullptr);
    Counter first, second;
    // Frames run from 0 to 7, so 100 is clamped to 7 and the clock goes to 7 * 0.04 = 0.28 s.
    playback->SeekToFrame(100, &Counter::Count, &first);
    Decode(*playback, 1);
    EXPECT_NEAR(playback->GetClock(), 7 * 0.04, 1e-6) << "the last frame";
    // No decoding happens between these two requests, so the seek to 5 replaces this one before it
    // starts. Its callback is dropped, which is why first ends at 1 and not 2.
    playback->SeekToFrame(-3, &Counter::Count, &first);
    playback->SeekToFrame(5, &Counter::Count, &second);
    Decode(*playback, 8);
    EXPECT_NEAR(playback->GetClock(), 5 * 0.04, 1e-6);
    EXPECT_EQ(first.calls + second.calls, 0) << "callbacks wait for the next presentation";
    int64_t shown = -1;
    // This one presentation delivers the callbacks of both completed seeks, to 100 and to 5.
    ASSERT_TRUE(playback->UpdateTextureAtTime(nullptr, shown, 5 * 0.04));
    EXPECT_EQ(shown, -1) << "no target: nothing copied";
    EXPECT_EQ(first.calls, 1) << "the first seek's own completion";
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(playback->UpdateTextureAtTime(nullptr, shown, 5 * 0.04));
    EXPECT_EQ(second.calls, 1) << "once";
}

// The decoder's side holds the lock through a seek; a request made meanwhile from another
// thread must wait for it rather than be taken as the running seek's and cleared with it.
TEST_F(VideoClipPlaybackTest, ASeekAskedDuringARunningSeekWaitsAndKeepsBothCallbacksApart)
{
    constexpr double kRoomToSlipIn = 0.05;  // seconds the request has to land, were it not waiting
    VideoClipPlayback* playback = Create(8, "seek_during_seek.webm");
    ASSERT_NE(playback, nullptr);
    Counter first, second;
    playback->SeekToFrame(2, &Counter::Count, &first);
    std::atomic<bool> asking{false}, asked{false};
    std::thread requester;
    {
        // The lock is taken before the thread starts, so the request cannot get in ahead of the
        // seek that is about to run.
        Mutex::AutoLock lock(playback->GetLock());
        requester = std::thread([&] {
            asking.store(true);
            playback->SeekToFrame(5, &Counter::Count, &second);
            asked.store(true);
        });
        // Waiting for asking makes sure the thread is running; the sleep after it then gives the
        // request time to finish if nothing held it back.
        while (!asking.load())
            std::this_thread::yield();
        Thread::Sleep(kRoomToSlipIn);
        EXPECT_FALSE(asked.load()) << "the request waits for the running seek";
        playback->ExecuteSeek();
    }
    // The join must come after the lock's scope ends. The requester needs that lock to finish, so
    // joining inside the scope would never return.
    requester.join();
    EXPECT_NEAR(playback->GetClock(), 2 * 0.04, 1e-6) << "the running seek went to its own frame";
    ASSERT_TRUE(playback->HasPendingSeek()) << "the later seek is still to be carried out";
    Decode(*playback, 2);
    EXPECT_NEAR(playback->GetClock(), 5 * 0.04, 1e-6);
    int64_t shown = -1;
    ASSERT_TRUE(playback->UpdateTextureAtTime(nullptr, shown, 5 * 0.04));
    EXPECT_EQ(first.calls, 1) << "the first seek's callback, for the first seek";
    EXPECT_EQ(second.calls, 1);
}

// A seek that completes while the callbacks of earlier ones run (after they were taken) is
// delivered at the next presentation, not held back until some later seek.
TEST_F(VideoClipPlaybackTest, ASeekCompletedWhileCallbacksRunIsDeliveredAtTheNextPresentation)
{
    VideoClipPlayback* playback = Create(8, "seek_during_callbacks.webm");
    ASSERT_NE(playback, nullptr);
    // The object is both the first seek's user pointer and the owner of the second seek's counter,
    // so the second seek can be started and finished from inside the first callback.
    struct SeekAgain
    {
        VideoClipPlayback* playback;
        Counter later;
        // Runs as the first seek's callback: a decoder thread finishes a second seek meanwhile.
        static void Run(void* self)
        {
            SeekAgain& again = *static_cast<SeekAgain*>(self);
            again.playback->SeekToFrame(5, &Counter::Count, &again.later);
            Decode(*again.playback, 2);
        }
    } again{playback, {}};
    playback->SeekToFrame(2, &SeekAgain::Run, &again);
    Decode(*playback, 2);
    int64_t shown = -1;
    // By now the first seek is complete. This call takes the waiting callbacks and then runs them,
    // and Run finishes the seek to 5 too late to be part of that batch.
    ASSERT_TRUE(playback->UpdateTextureAtTime(nullptr, shown, 2 * 0.04));
    EXPECT_EQ(again.later.calls, 0) << "completed after the callbacks were taken";
    ASSERT_TRUE(playback->UpdateTextureAtTime(nullptr, shown, 5 * 0.04));
    EXPECT_EQ(again.later.calls, 1);
}

TEST_F(VideoClipPlaybackTest, ALoopingClipRestartsAndReportsEachWrapOnce)
{
    Counter end;
    VideoClipPlayback* playback = Create(5, "playback_loop.webm", nullptr, &end);
    ASSERT_NE(playback, nullptr);
    playback->SetLoop(true);
    playback->Play();
    // Five steps decode all five frames. The restart is only marked by the last step, and a
    // further Decode() step is needed to carry it out.
    Decode(*playback, 5);
    EXPECT_TRUE(playback->IsRestartPending()) << "the last frame was decoded";
    int64_t shown;
    // The updates show 0, 0.04, 0.08, 0.12 and 0.16 s, and the clock then stands at 0.2 s, the
    // clip's length, with no wrap seen yet.
    for (int step = 0; step < 5; ++step)
    {
        playback->UpdateTextureAtTime(nullptr, shown, playback->GetTime());
        playback->AdvanceClock(0.04);
    }
    EXPECT_EQ(end.calls, 0);
    playback->AdvanceClock(0.01);  // clearly past the (float) duration
    // The first step carries out the restart and the others refill the output from the start of
    // the clip.
    Decode(*playback, 3);
    EXPECT_FALSE(playback->IsRestartPending());
    playback->UpdateTextureAtTime(nullptr, shown, playback->GetTime());
    EXPECT_EQ(end.calls, 1) << "the time wrapped";
    EXPECT_EQ(playback->GetClock(), 0.0);
    // The time shown has not gone backwards since the last update, so the same wrap is not
    // reported again.
    playback->UpdateTextureAtTime(nullptr, shown, playback->GetTime());
    EXPECT_EQ(end.calls, 1);
}

TEST_F(VideoClipPlaybackTest, ANonLoopingClipEndsOnceAndPauses)
{
    Counter end;
    VideoClipPlayback* playback = Create(4, "playback_end.webm", nullptr, &end);
    ASSERT_NE(playback, nullptr);
    playback->Play();
    Decode(*playback, 4);
    // The clip lasts 4 * 0.04 = 0.16 s, so the clock is moved far past its end in one jump.
    playback->AdvanceClock(10.0);
    // The time stops just short of the duration and so still lies inside the clip. At 0.16 one
    // DBL_EPSILON is 8 units in the last place, more than the 4 this check tolerates, so the
    // duration itself would not pass.
    EXPECT_DOUBLE_EQ(playback->GetTime(), playback->GetDuration() - DBL_EPSILON);
    int64_t shown;
    playback->UpdateTextureAtTime(nullptr, shown, playback->GetTime());
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(playback->IsPlaying());
    playback->UpdateTextureAtTime(nullptr, shown, playback->GetTime());
    EXPECT_EQ(end.calls, 1);
}

TEST_F(VideoClipPlaybackTest, TheLeastBufferedPlaybackIsPickedAndTheHistoryIsBounded)
{
    VideoClipPlayback* empty = Create(30, "pick_empty.webm");
    VideoClipPlayback* full = Create(30, "pick_full.webm");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(full, nullptr);
    empty->Play();
    full->Play();
    // Only this playback gets frames, 12 * 0.04 = 0.48 s of them, so the empty one has the greater
    // need.
    Decode(*full, 12);  // 0.48 s
    VideoPlaybackMgr& manager = *GetVideoPlaybackMgr();
    EXPECT_EQ(manager.GetDecodeThreadCount(), 0u);
    // With no decoder threads running, the test picks in the name of this object. Its address is
    // what the manager writes into m_ServingThread.
    VideoDecodeThread thread{&manager, nullptr};
    VideoClipPlayback* picked = manager.PickPlaybackToDecode(&thread);
    EXPECT_EQ(picked, empty);
    EXPECT_EQ(picked->m_ServingThread.load(), &thread);
    EXPECT_EQ(manager.PickPlaybackToDecode(&thread), full) << "the other one is being served";
    for (int i = 0; i < 400; ++i)
    {
        // A playback that is being served is passed over, so both marks are cleared before each
        // pick to keep both in the running.
        empty->m_ServingThread = nullptr;
        full->m_ServingThread = nullptr;
        manager.PickPlaybackToDecode(&thread);
    }
    EXPECT_EQ(manager.GetHistorySize(), 120u);
    // The two counters add up to the history's size, not to the 402 picks made, so a pick that
    // drops out of the history is also taken off its playback's counter.
    EXPECT_EQ(empty->m_PickCounter + full->m_PickCounter, 120);
    // No decoder thread exists to clear these marks, so the test does it before the playback is
    // destroyed.
    empty->m_ServingThread = nullptr;
    full->m_ServingThread = nullptr;
    Destroy(full);
    EXPECT_EQ(manager.GetHistorySize(), (size_t)empty->m_PickCounter) << "its entries went with it";
}

TEST_F(VideoClipPlaybackTest, ASinglePlaybackLeavesNoHistory)
{
    VideoClipPlayback* playback = Create(10, "pick_single.webm");
    ASSERT_NE(playback, nullptr);
    VideoPlaybackMgr& manager = *GetVideoPlaybackMgr();
    VideoDecodeThread thread{&manager, nullptr};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(manager.PickPlaybackToDecode(&thread), playback) << "paused playbacks still fill";
        // The mark is cleared as a decoder would when done; otherwise the next pick would find the
        // only playback already served.
        playback->m_ServingThread = nullptr;
    }
    // With one playback there is no choice to balance, so neither the history nor the counter
    // changes.
    EXPECT_EQ(manager.GetHistorySize(), 0u);
    EXPECT_EQ(playback->m_PickCounter, 0);
}

TEST_F(VideoClipPlaybackTest, HostPauseTwiceStepsOneFrameAndResumeAddsNothing)
{
    VideoClipPlayback* playback = Create(10, "host_pause.webm");
    ASSERT_NE(playback, nullptr);
    playback->Play();
    // The whole clip is decoded beforehand, so the step made during the pause has its frame ready.
    Decode(*playback, 10);
    PauseVideoPlaybacks();
    // The first call pauses the host and the second, while already paused, asks for one frame. The
    // update that follows moves the clock by 0.04 s instead of the real time elapsed.
    PauseVideoPlaybacks();
    UpdateVideoPlaybacks();
    EXPECT_NEAR(playback->GetClock(), 0.04, 1e-9) << "one frame";
    ResumeVideoPlaybacks();
    // The time spent paused must not reach the clock, so this update only sets a new starting
    // point for measuring.
    UpdateVideoPlaybacks();
    EXPECT_NEAR(playback->GetClock(), 0.04, 1e-9) << "the first update after a resume adds 0";
    Thread::Sleep(0.02);
    UpdateVideoPlaybacks();
    // The clock stood at 0.04 and at least about 0.02 s has passed, so roughly 0.06 is expected;
    // the limit of 0.05 leaves some slack for the timer.
    EXPECT_GT(playback->GetClock(), 0.05);
}

// This test does not use the fixture, so ThreadlessPlatform is not installed and the manager
// starts real threads. It must also destroy its playback and delete its file itself.
TEST(VideoDecodeThreadTest, TheDecoderThreadsFillAPlaybackAndStopWithTheManager)
{
    webmtest::WebMSpec spec;
    spec.frames = 20;
    spec.defaultDuration = 40000000;
    const std::vector<uint8_t> bytes = webmtest::WriteWebM(spec).bytes;
    const std::string path = testing::TempDir() + "decode_threads.webm";
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    Counter ready;
    VideoPlayback* playback = CreateVideoPlaybackFromClip(path.c_str(), "", 0, 0, kVideoMediaWebM, false, false, nullptr,
                                                          &Counter::Count, nullptr, &ready);
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(GetVideoPlaybackMgr()->GetDecodeThreadCount(), 4u);
    // The loop waits until the playback is ready and its output wants no more frames, and gives up
    // after 2000 waits of 2 ms, about 4 s, so that a stuck decoder fails the checks below rather
    // than hanging the run.
    for (int i = 0; i < 2000 && !(playback->IsReady() && !static_cast<VideoClipPlayback*>(playback)->GetOutput()->NeedsFrames()); ++i)
        Thread::Sleep(0.002);
    EXPECT_TRUE(playback->IsReady());
    EXPECT_EQ(ready.calls, 1);
    int64_t shown = -1;
    playback->Play();
    EXPECT_TRUE(playback->UpdateTexture(nullptr, shown));
    // Destroying the only playback also ends the manager and its threads, so the file is no longer
    // being read when it is removed.
    DestroyVideoPlayback(playback);
    EXPECT_EQ(GetVideoPlaybackMgr(), nullptr);
    remove(path.c_str());
}
}  // namespace video_clip_playback_tests
