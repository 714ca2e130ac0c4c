// The Animator's recorder frame buffer: the ring, seeking, the unbounded list, refused copies.
#include <gtest/gtest.h>

#include "Runtime/Animation/Animator/AvatarPlayback.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Tests/KinetraTestSupport.h"

namespace avatar_playback_tests
{
namespace
{
    using kinetra::AvatarEvaluationMemory;
    using kinetra::ControllerMemory;
    using kinetratest::CountingAllocator;
    using kinetratest::LogCapture;

    // Compared as a substring, so text that the log adds around the message doesn't matter.
    const char kFrameWarning[] = "Could not record Animator. Frame allocation has failed.";

    // Each recorded memory carries its frame number in the pivot weight.
    AvatarEvaluationMemory MemoryOfFrame(int frame)
    {
        AvatarEvaluationMemory memory;
        memory.m_PivotWeight = static_cast<float>(frame);
        memory.m_FirstEval = 0;
        return memory;
    }

    void RecordFrames(AvatarPlayback& recorder, int count, float deltaTime)
    {
        // Frame 0 gets time 0 whatever the delta time, because there is no earlier frame to add it
        // to. A count of 3 with 0.1 gives times 0, 0.1 and 0.2.
        for (int i = 0; i < count; ++i)
            recorder.RecordFrame(MemoryOfFrame(i), nullptr, deltaTime);
    }

    int CountWarnings(const LogCapture& log)
    {
        int count = 0;
        for (const LogCapture::Entry& entry : log.entries)
            count += entry.message.find(kFrameWarning) != std::string::npos ? 1 : 0;
        return count;
    }

    class AvatarPlaybackTest : public ::testing::Test
    {
    protected:
        // Serves just the copies of recorded memory, one for each frame recorded here without
        // controller memory, so its live count equals the number of frames held. As a fixture
        // member it outlives the recorders in the test bodies, which free their copies through it.
        CountingAllocator copies;
    };
}

// Frames 0 to 4 go into three slots: frame 3 replaces frame 0 and frame 4 replaces frame 1,
// leaving 2, 3 and 4 with times 0.2 to 0.4. The inner block ends the recorder's life before the
// last check.
TEST_F(AvatarPlaybackTest, ARingOfThreeKeepsTheNewestFramesAndFreesTheOverwrittenOnes)
{
    {
        AvatarPlayback recorder(kMemTest, copies);
        recorder.SetFrameCapacity(3);
        RecordFrames(recorder, 5, 0.1f);
        EXPECT_EQ(copies.live, 3) << "two overwritten copies freed";

        const float expected[3] = { 0.2f, 0.3f, 0.4f };
        int32_t index = recorder.GetStartIndex();
        // The oldest frame needn't be in slot 0, so the walk begins at the start index and wraps
        // at the capacity.
        for (int i = 0; i < 3; ++i, index = (index + 1) % 3)
        {
            EXPECT_NEAR(recorder.GetFrame(index).time, expected[i], 1e-6f) << "frame " << i << " from the start";
            EXPECT_EQ(recorder.GetFrame(index).avatarMemory->m_PivotWeight, static_cast<float>(i + 2));
        }
        EXPECT_EQ(recorder.GetEndIndex(), recorder.GetCursorIndex());
        EXPECT_EQ((recorder.GetEndIndex() + 1) % 3, recorder.GetStartIndex()) << "end is the newest, start the oldest";
        EXPECT_NEAR(recorder.GetCursorTime(), 0.4f, 1e-6f);
        EXPECT_NEAR(recorder.GetEndTime(), 0.4f, 1e-6f);
    }
    EXPECT_EQ(copies.live, 0) << "the destructor frees every copy";
}

TEST_F(AvatarPlaybackTest, SeekingFindsTheLastFrameNotLaterThanTheTime)
{
    AvatarPlayback recorder(kMemTest, copies);
    recorder.SetFrameCapacity(3);
    RecordFrames(recorder, 5, 0.1f);

    struct Case { float time; float found; float frame; };
    const Case cases[] = {
        { 0.25f, 0.2f, 2.0f },
        { 0.05f, 0.2f, 2.0f },  // earlier than every frame: the oldest
        { 0.35f, 0.3f, 3.0f },
        { 9.0f, 0.4f, 4.0f },   // later than every frame: the newest
    };
    for (const Case& c : cases)
    {
        AvatarEvaluationMemory* avatar = nullptr;
        // This pointer and the size start with wrong values, so the checks below prove that the
        // seek writes them even when there is no controller memory. The pointer is never
        // dereferenced.
        ControllerMemory* controller = reinterpret_cast<ControllerMemory*>(&recorder);  // must become null
        size_t size = 99;
        const float found = recorder.SeekFrame(c.time, avatar, controller, size);
        EXPECT_NEAR(found, c.found, 1e-6f) << "seek " << c.time;
        EXPECT_NEAR(recorder.GetCursorTime(), c.found, 1e-6f);
        EXPECT_NEAR(recorder.GetEndTime(), 0.4f, 1e-6f) << "seeking leaves the end";
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->m_PivotWeight, c.frame);
        EXPECT_EQ(controller, nullptr) << "recorded without controller memory";
        EXPECT_EQ(size, 0u);
    }
}

// After the seek to 0 the cursor is on frame 0, so the new frame takes the slot after it and the
// time 0 + 0.5. The end moves back to that slot.
TEST_F(AvatarPlaybackTest, RecordingAfterASeekContinuesFromTheCursorFrame)
{
    AvatarPlayback recorder(kMemTest, copies);
    recorder.SetFrameCapacity(3);
    RecordFrames(recorder, 3, 0.1f);  // 0, 0.1, 0.2
    AvatarEvaluationMemory* avatar = nullptr;
    ControllerMemory* controller = nullptr;
    size_t size = 0;
    recorder.SeekFrame(0.0f, avatar, controller, size);
    recorder.RecordFrame(MemoryOfFrame(7), nullptr, 0.5f);
    EXPECT_NEAR(recorder.GetEndTime(), 0.5f, 1e-6f) << "the cursor frame's time plus the delta";
    EXPECT_NEAR(recorder.SeekFrame(9.0f, avatar, controller, size), 0.5f, 1e-6f) << "the newer frames are past the end";
    EXPECT_EQ(avatar->m_PivotWeight, 7.0f);
    // Frame 1's copy was replaced by the new one. Frame 2's copy is past the end and can't be
    // found, but it stays allocated because a ring frees a copy when its slot is reused.
    EXPECT_EQ(copies.live, 3);
}

TEST_F(AvatarPlaybackTest, AnUnboundedListAppendsAndDropsWhatASeekLeftBehind)
{
    AvatarPlayback recorder(kMemTest, copies);
    // Unlike the ring, the list overwrites nothing while it grows, so the start index stays 0 and
    // ten frames mean ten live copies.
    recorder.SetFrameCapacity(AvatarPlayback::kUnboundedFrames);
    RecordFrames(recorder, 10, 0.1f);
    EXPECT_EQ(recorder.GetStartIndex(), 0);
    EXPECT_EQ(recorder.GetEndIndex(), 9);
    EXPECT_EQ(copies.live, 10);
    EXPECT_NEAR(recorder.GetEndTime(), 0.9f, 1e-5f);

    AvatarEvaluationMemory* avatar = nullptr;
    ControllerMemory* controller = nullptr;
    size_t size = 0;
    EXPECT_NEAR(recorder.SeekFrame(0.42f, avatar, controller, size), 0.4f, 1e-5f);
    // The cursor is on frame 4, so the list is cut after it before the new frame goes in at index
    // 5. The count goes from 10 to 5 to 6, where a ring would have kept the stale copies.
    recorder.RecordFrame(MemoryOfFrame(42), nullptr, 0.1f);
    EXPECT_EQ(recorder.GetEndIndex(), 5);
    EXPECT_EQ(copies.live, 6) << "frames 5 to 9 freed, one appended";
    EXPECT_NEAR(recorder.SeekFrame(9.0f, avatar, controller, size), 0.5f, 1e-5f);
    EXPECT_EQ(avatar->m_PivotWeight, 42.0f);
}

TEST_F(AvatarPlaybackTest, WithoutFramesNothingIsRecordedOrFound)
{
    AvatarPlayback recorder(kMemTest, copies);
    // Non-null markers show that a seek with no frames leaves its outputs alone. A caller has to
    // initialise them, since the returned 0 can also be the time of a real first frame.
    AvatarEvaluationMemory* avatar = reinterpret_cast<AvatarEvaluationMemory*>(&copies);
    ControllerMemory* controller = reinterpret_cast<ControllerMemory*>(&copies);
    size_t size = 99;
    EXPECT_EQ(recorder.SeekFrame(1.0f, avatar, controller, size), 0.0f);
    EXPECT_EQ(avatar, reinterpret_cast<AvatarEvaluationMemory*>(&copies)) << "outputs unset";
    EXPECT_EQ(controller, reinterpret_cast<ControllerMemory*>(&copies));
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
    EXPECT_EQ(recorder.GetEndTime(), -1.0f);

    LogCapture log;
    // A recorder has no frame storage until a capacity is set. Recording then gives the same
    // warning as a failed allocation, but no copy is attempted.
    recorder.RecordFrame(MemoryOfFrame(0), nullptr, 0.1f);
    EXPECT_EQ(CountWarnings(log), 1) << "no frame storage";
    EXPECT_EQ(copies.allocations, 0);
    EXPECT_EQ(recorder.GetCursorIndex(), -1);
}

TEST_F(AvatarPlaybackTest, ARefusedCopyWarnsAndRecordsNothing)
{
    AvatarPlayback recorder(kMemTest, copies);
    recorder.SetFrameCapacity(2);
    recorder.RecordFrame(MemoryOfFrame(0), nullptr, 0.1f);
    // Set to the number of allocations made so far, which makes the next one, the copy for frame
    // 1, the one refused.
    copies.refuseAt = copies.allocations;
    LogCapture log;
    recorder.RecordFrame(MemoryOfFrame(1), nullptr, 0.1f);
    EXPECT_EQ(CountWarnings(log), 1);
    // The cursor and end move only once the copy exists, so after a failure frame 0 is still the
    // newest, and recording could go on from it.
    EXPECT_EQ(recorder.GetCursorIndex(), 0);
    EXPECT_EQ(recorder.GetEndTime(), 0.0f);
    EXPECT_EQ(copies.live, 1);
}

TEST_F(AvatarPlaybackTest, SettingTheCapacityDropsEveryFrame)
{
    AvatarPlayback recorder(kMemTest, copies);
    recorder.SetFrameCapacity(4);
    RecordFrames(recorder, 3, 0.1f);
    // A negative capacity other than the named constants is stored as no frame storage. The change
    // also frees the three recorded copies and resets the cursor, so its time reads -1 again.
    recorder.SetFrameCapacity(-5);
    EXPECT_EQ(recorder.GetFrameCapacity(), AvatarPlayback::kNoFrameStorage);
    EXPECT_EQ(copies.live, 0);
    EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
}
}  // namespace avatar_playback_tests
