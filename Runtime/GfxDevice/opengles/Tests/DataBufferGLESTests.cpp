// The buffer pool's reuse and lag rules, and the constant-buffer set.
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"

namespace data_buffer_gles_tests
{

using namespace gles_test;

namespace
{
    // Drives the buffer pool, single buffers and the constant-buffer set over a recording GL, so
    // results are judged by pool counts, returned pointers and the text of logged calls. The tests
    // share one pool through Get(), and its frame counter decides when a released buffer leaves
    // the in-flight list for the free list and when an idle free buffer is destroyed. A buffer's
    // path is Acquire, MarkUsed, Release, then enough frames for its last use to count as
    // complete. Time moves only when a test advances the pool.
    class DataBufferGLESTest : public RecordedGLTest
    {
    protected:
        void SetUp() override
        {
            RecordedGLTest::SetUp();
            InitAt(kGLContextLevelES30);
            g_GraphicsCapsGL->hasFenceSync = false;  // the frame-lag rule unless a test turns fences on
            wrapper.ResetState();
            // Calls made while the context was set up are dropped, because some tests compare the
            // whole call list exactly.
            RecordingGLES::ClearCalls();
        }
        void TearDown() override
        {
            // The pool is shared rather than owned by the fixture, so it is destroyed here.
            // Otherwise its frame counter and lists would carry over, and tests that name absolute
            // frames such as 10 or 100 would start from the wrong place.
            DataBufferPoolGLES::Destroy();
            RecordedGLTest::TearDown();
        }
        DataBufferPoolGLES& Pool() { return DataBufferPoolGLES::Get(); }
        void AdvanceTo(int32_t frame)
        {
            // Steps one frame at a time so that the pool does its per-frame work for every frame
            // passed. A target already reached does nothing; the counter can't go back.
            while (Pool().GetFrame() < frame)
                Pool().AdvanceFrame();
        }
        // A buffer released to the free list with the given size, last used at `frame`.
        DataBufferGLES* FreeBuffer(uint64_t size, int usage = 1)
        {
            DataBufferGLES* buffer = Pool().Acquire(size, usage, false);
            buffer->MarkUsed();
            Pool().Release(buffer);
            // A buffer used at frame N is free again at N + 4 under the frame-lag rule, so this is
            // the shortest wait that empties the in-flight list. The returned pointer still
            // belongs to the pool.
            AdvanceTo(Pool().GetFrame() + 4);
            EXPECT_EQ(Pool().InFlightCount(), 0);
            return buffer;
        }
    };
}

TEST_F(DataBufferGLESTest, AcquireReusesBuffersBelowOneAndAHalfTimesTheRequest)
{
    // The limit for a request of 1000 is 1500 and is exclusive: 1499 is reused, 1500 is not.
    DataBufferGLES* fits = FreeBuffer(1499);
    EXPECT_EQ(Pool().Acquire(1000, 1, false), fits);
    EXPECT_EQ(fits->GetSize(), 1499u) << "a reused buffer keeps its size";

    DataBufferGLES* tooLarge = FreeBuffer(1500);
    DataBufferGLES* made = Pool().Acquire(1000, 1, false);
    EXPECT_NE(made, tooLarge);
    EXPECT_EQ(made->GetSize(), 1000u);
    // The size matches the free buffer exactly, so only the differing usage can keep it from being
    // reused.
    DataBufferGLES* otherUsage = Pool().Acquire(1500, 2, false);
    EXPECT_NE(otherUsage, tooLarge) << "free lists are per usage";
    // The buffer of 1500 is left out because it was never handed out again and is still on the
    // free list.
    for (DataBufferGLES* buffer : {fits, made, otherUsage})
        Pool().Release(buffer);
}

TEST_F(DataBufferGLESTest, WithoutFencesABufferWaitsFourFrames)
{
    AdvanceTo(10);
    DataBufferGLES* buffer = Pool().Acquire(64, 1, false);
    buffer->MarkUsed();
    AdvanceTo(12);
    // Released two frames after its use. The wait counts from the use at frame 10, not from the
    // release at 12, so the buffer comes free at 14 and not at 16.
    Pool().Release(buffer);
    EXPECT_EQ(Pool().InFlightCount(), 1);
    AdvanceTo(13);
    EXPECT_EQ(Pool().InFlightCount(), 1);
    // 13 - 4 = 9, and the buffer's last use at 10 is later than that. One more frame makes 10
    // complete.
    EXPECT_EQ(Pool().GetCompletedFrame(), 9);
    AdvanceTo(14);
    EXPECT_EQ(Pool().InFlightCount(), 0);
    EXPECT_EQ(Pool().FreeCount(), 1);
    EXPECT_FALSE(buffer->IsInUse());
}

TEST_F(DataBufferGLESTest, FencesMarkFramesComplete)
{
    g_GraphicsCapsGL->hasFenceSync = true;
    // With fences on, passing frames are not enough: while every wait times out, the buffer stays
    // in flight at frame 30, far beyond the four-frame lag.
    RecordingGLES::SetClientWaitResult(GL_TIMEOUT_EXPIRED);
    DataBufferGLES* buffer = Pool().Acquire(64, 1, false);
    buffer->MarkUsed();
    Pool().Release(buffer);
    AdvanceTo(30);
    EXPECT_EQ(Pool().InFlightCount(), 1) << "nothing signalled";
    RecordingGLES::SetClientWaitResult(GL_ALREADY_SIGNALED);
    RecordingGLES::ClearCalls();
    // A single advance catches up on the whole backlog. The fences deleted number 29 - 4 + 1 = 26,
    // a count that depends on the frame a new pool starts at.
    Pool().AdvanceFrame();
    EXPECT_EQ(Pool().InFlightCount(), 0);
    EXPECT_EQ(Pool().GetCompletedFrame(), 29);
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glDeleteSync").size(), 26u) << "every fence of frames 4 to 29";
}

// One row of the idle test. Both frames are absolute, and the buffer's last use is at frame 100.
struct IdleCase
{
    uint64_t size;
    int32_t survivesAt;
    int32_t destroyedAt;
};

class DataBufferIdleTest : public DataBufferGLESTest, public ::testing::WithParamInterface<IdleCase>
{
};

TEST_P(DataBufferIdleTest, IdleBuffersDieByTheirSize)
{
    const IdleCase& c = GetParam();
    AdvanceTo(100);
    DataBufferGLES* buffer = Pool().Acquire(c.size, 3, false);
    // Gives the buffer GL storage, so that its destruction shows up as a glDeleteBuffers call.
    buffer->Allocate(c.size, nullptr);
    buffer->MarkUsed();
    Pool().Release(buffer);
    AdvanceTo(c.survivesAt);
    EXPECT_EQ(Pool().FreeCount(), 1) << "at frame " << c.survivesAt;
    // Cleared between the two checks, so the one delete counted below must fall after survivesAt
    // and no later than destroyedAt.
    RecordingGLES::ClearCalls();
    AdvanceTo(c.destroyedAt);
    EXPECT_EQ(Pool().FreeCount(), 0) << "at frame " << c.destroyedAt;
    EXPECT_EQ(RecordingGLES::CallsStartingWith("glDeleteBuffers").size(), 1u);
}

// Larger buffers are dropped sooner: 300000 bytes go exactly 10 frames after use, 100 bytes
// exactly 60. The 120000 row only fixes a span, somewhere from frame 131 to 140.
INSTANTIATE_TEST_SUITE_P(Sizes, DataBufferIdleTest,
                         ::testing::Values(IdleCase{300000, 109, 110}, IdleCase{100, 159, 160},
                                           IdleCase{120000, 130, 140}));

TEST_F(DataBufferGLESTest, InvalidUsageIsReportedAndTakenAsConstantData)
{
    for (int usage : {11, -1})
    {
        // A new capture for each usage, so the message for 11 can't satisfy the search for -1.
        LogCapture log;
        DataBufferGLES buffer(&Pool(), 16, usage, false);
        EXPECT_NE(log.console.find("ERROR: Invalid DataBufferGLES usage: " + std::to_string(usage) + "\n"),
                  std::string::npos);
        EXPECT_EQ(buffer.GetUsage(), kDataBufferUsageConstant);
        EXPECT_EQ(buffer.GetGLUsage(), (uint32_t)GL_DYNAMIC_DRAW);
    }
    EXPECT_EQ(DataBufferTargetIndex(11), 2) << "the copy target";
}

TEST_F(DataBufferGLESTest, UsagesChooseTheirTargets)
{
    // Checked before the natural-target flag is set: usage 4 then gets the copy target, index 2.
    // With the flag on, the usage itself selects the index.
    EXPECT_EQ(DataBufferTargetIndex(4), 2);
    g_GraphicsCapsGL->useNaturalBufferTarget = true;
    EXPECT_EQ(DataBufferTargetIndex(0), 1);
    EXPECT_EQ(DataBufferTargetIndex(5), 0);
    EXPECT_EQ(DataBufferTargetIndex(8), 2);
    g_GraphicsCapsGL->hasCopyBuffer = false;
    EXPECT_EQ(DataBufferTargetIndex(9), 1);
}

TEST_F(DataBufferGLESTest, WholeUpdatesAllocateWithTheData)
{
    DataBufferGLES* buffer = Pool().Acquire(8, 1, false);
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    buffer->Update(0, 8, data);
    // Only part of the buffer is written, so the storage stays and glBufferSubData is used. The
    // list below also shows a single bind serving both updates.
    buffer->Update(4, 4, data);
    const std::string name = std::to_string(buffer->GetName());
    const std::vector<std::string> expected = {"glGenBuffers(1) = " + name, "glBindBuffer(0x8F37, " + name + ")",
                                               "glBufferData(0x8F37, 8, ptr, 0x88E8)",
                                               "glBufferSubData(0x8F37, 4, 4, ptr)"};
    EXPECT_EQ(RecordingGLES::Calls(), expected);
    buffer->Release();
}

TEST_F(DataBufferGLESTest, ConstantBuffersCompareWritesAndRenameInFlight)
{
    UniformBufferSetGLES set;
    const int index = set.AddBuffer(3, 16, nullptr);
    EXPECT_EQ(set.AddBuffer(3, 16, nullptr), index);
    // A lookup needs both the id and the size to match; id 3 exists here only with 16 bytes.
    EXPECT_EQ(set.Find(3, 32), -1);
    set.UploadAndBind();
    EXPECT_FALSE(set.IsDirty(index));

    const float values[4] = {1, 2, 3, 4};
    set.SetData(index, 0, values, 16);
    EXPECT_TRUE(set.IsDirty(index));
    set.UploadAndBind();
    set.SetData(index, 0, values, 16);
    EXPECT_FALSE(set.IsDirty(index)) << "the same bytes again mark nothing";
    // Offsets are in bytes. Offset 4 already holds 2, and values[1] is 2, so nothing changes; the
    // next write puts 4 there and marks the buffer dirty.
    set.SetData(index, 4, &values[1], 4);
    EXPECT_FALSE(set.IsDirty(index));
    set.SetData(index, 4, &values[3], 4);
    EXPECT_TRUE(set.IsDirty(index));

    EXPECT_EQ(set.SetBindIndex(3, 5, 16), index);
    const DataBufferGLES* before = set.GetBuffer(index);
    set.UploadAndBind();
    set.MarkUsed();
    // Offset 0 holds 1 and receives 3, so there is a real change to upload while the buffer is
    // marked as used. The upload then goes to another buffer, and the old one waits in the pool's
    // in-flight list.
    set.SetData(index, 0, &values[2], 4);
    RecordingGLES::ClearCalls();
    set.UploadAndBind();
    EXPECT_NE(set.GetBuffer(index), before) << "renamed while in flight";
    EXPECT_EQ(Pool().InFlightCount(), 1);
    EXPECT_NE(RecordingGLES::Find("glBindBufferBase(0x8A11, 5, "), -1);
    set.SetData(index, 12, values, 16);  // past the copy: ignored
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
}

}  // namespace data_buffer_gles_tests
