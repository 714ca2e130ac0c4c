/*
 * Checks how scratch memory is carved from large buffers and when those buffers may be used again.
 * A request is placed in the current buffer if it fits; otherwise, or in a new frame, that buffer
 * goes to a pool and another becomes current. A pooled buffer is free once the GPU has completed
 * its frame, so the tests move two things separately: BeginFrame advances the CPU's frame and
 * CompleteFrame the GPU's. Allocations handed to a test hold a reference to their buffer and must
 * be released.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace metal_scratch_buffer_tests
{

namespace
{
    const uint32_t kMiB = 1024 * 1024;

    // Each test deletes its scratch buffer itself, while m_Context belongs to the base fixture and
    // outlives it.
    class MetalScratchBufferTest : public metal_test::MetalFixture
    {
    protected:
        // The device's general scratch: 4 MiB buffers, at most 16 pooled, 4 kept.
        MetalScratchBuffer* NewDeviceScratch() { return new MetalScratchBuffer(*m_Context, 0, 4 * kMiB, 16, 4); }
        // The context advances first, so the scratch buffer sees the new frame number. Its own
        // BeginFrame does the pool's bookkeeping and trimming; tests that want the pool left alone
        // call only the context's.
        void NextFrame(MetalScratchBuffer& scratch)
        {
            m_Context->BeginFrame();
            scratch.BeginFrame();
        }
    };

    // 100 bytes end at offset 100, and the next multiple of 32 is 128. The contents field points
    // to the start of the buffer, so the offset has to be added to reach the allocation.
    TEST_F(MetalScratchBufferTest, AlignedAllocationsShareTheFramesBuffer)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        MetalAllocation a = {}, b = {};
        uint8_t* first = static_cast<uint8_t*>(scratch->Allocate(100, &a, 32));
        uint8_t* second = static_cast<uint8_t*>(scratch->Allocate(50, &b, 32));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(a.offset, 0u);
        EXPECT_EQ(b.offset, 128u);
        EXPECT_EQ(a.buffer, b.buffer);
        EXPECT_EQ(second - first, 128);
        EXPECT_EQ(a.contents + a.offset, first);
        EXPECT_EQ(a.frame, m_Context->GetFrame());
        ReleaseAllocation(a);
        ReleaseAllocation(b);
        delete scratch;
    }

    // Offset 10 rounded up to a multiple of 24 is 24. Rounding with a bit mask, which suits only
    // powers of two, would give (10 + 23) & ~23 = 32.
    TEST_F(MetalScratchBufferTest, AlignmentNeedNotBeAPowerOfTwo)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        MetalAllocation a = {};
        // Passing null for the allocation takes the space without a reference to release later.
        scratch->Allocate(10, nullptr, 0);
        scratch->Allocate(4, &a, 24);
        EXPECT_EQ(a.offset, 24u);
        ReleaseAllocation(a);
        delete scratch;
    }

    TEST_F(MetalScratchBufferTest, ANewFramesFirstAllocationTakesAnotherBuffer)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        MetalAllocation a = {}, b = {};
        scratch->Allocate(16, &a, 0);
        NextFrame(*scratch);
        scratch->Allocate(16, &b, 0);
        EXPECT_NE(a.buffer, b.buffer) << "the GPU may still read the previous frame's buffer";
        EXPECT_EQ(b.offset, 0u);
        ReleaseAllocation(a);
        ReleaseAllocation(b);
        delete scratch;
    }

    // Both sizes are in bytes: what is asked for, and the length the new buffer should have.
    struct SizeCase
    {
        uint32_t request;
        uint32_t bufferLength;
    };
    class MetalScratchSizeTest : public MetalScratchBufferTest, public ::testing::WithParamInterface<SizeCase>
    {
    };

    TEST_P(MetalScratchSizeTest, BufferSizeIsTheMinimumOrTheNextPowerOfTwo)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        MetalAllocation a = {};
        ASSERT_NE(scratch->Allocate(GetParam().request, &a, 0), nullptr);
        EXPECT_EQ(a.buffer->GetLength(), GetParam().bufferLength);
        // The label is the scratch buffer's id, here 0, and a running number of the buffers it has
        // made.
        EXPECT_STREQ(a.buffer->GetLabel(), "ScratchBuffer0_0");
        ReleaseAllocation(a);
        delete scratch;
    }

    // The cases lie around the 4 MiB minimum: 1024 bytes are raised to it, exactly 4 MiB stays,
    // and one byte more doubles it to 8 MiB, as does 5 MiB.
    INSTANTIATE_TEST_SUITE_P(Sizes, MetalScratchSizeTest,
                             ::testing::Values(SizeCase{5 * kMiB, 8 * kMiB}, SizeCase{1024, 4 * kMiB},
                                               SizeCase{4 * kMiB, 4 * kMiB}, SizeCase{4 * kMiB + 1, 8 * kMiB}),
                             [](const ::testing::TestParamInfo<SizeCase>& info) { return "Request" + std::to_string(info.param.request); });

    // At 2 GiB the call returns null and leaves the allocation's buffer null, so there is nothing
    // to release. The log capture takes up what is logged on the way.
    TEST_F(MetalScratchBufferTest, ARequestNoBufferCanHoldGivesNone)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        threads_test::LogCapture log;
        MetalAllocation a = {};
        EXPECT_EQ(scratch->Allocate(0x80000000u, &a, 0), nullptr);
        EXPECT_EQ(a.buffer, nullptr);
        delete scratch;
    }

    TEST_F(MetalScratchBufferTest, PooledBuffersAreReusedOnlyAfterTheirFrameCompleted)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        MetalAllocation a = {}, b = {}, c = {};
        // Only the device's frames advance: no pool target interferes.
        scratch->Allocate(16, &a, 0);  // frame 1
        m_Context->BeginFrame();       // frame 2: the GPU has not finished frame 1
        scratch->Allocate(16, &b, 0);
        EXPECT_NE(a.buffer, b.buffer);
        CompleteFrame();  // frame 2 completed, so frame 1's entry is free
        m_Context->BeginFrame();
        scratch->Allocate(16, &c, 0);
        // In the third frame both earlier buffers are done with, and the one from the first frame
        // is older, so it comes back, filled from offset 0 again.
        EXPECT_EQ(c.buffer, a.buffer) << "the oldest free entry is recycled";
        EXPECT_EQ(c.offset, 0u);
        ReleaseAllocation(a);
        ReleaseAllocation(b);
        ReleaseAllocation(c);
        delete scratch;
    }

    TEST_F(MetalScratchBufferTest, AtTheMaximumWithNoneFreeTheOldestGetsAFreshBuffer)
    {
        // Id 3, buffers of 256 bytes, at most 2 pooled and 1 kept. Two requests of 200 bytes do
        // not fit in one buffer, so each allocation needs its own.
        MetalScratchBuffer* scratch = new MetalScratchBuffer(*m_Context, 3, 256, 2, 1);
        MetalAllocation first = {}, a = {};
        scratch->Allocate(200, &first, 0);
        scratch->Allocate(200, &a, 0);  // second buffer; the first is pooled
        ReleaseAllocation(a);
        scratch->Allocate(200, &a, 0);  // third: pool holds 2 = maximum, none free
        ReleaseAllocation(a);
        EXPECT_EQ(scratch->GetPoolCount(), 1) << "the oldest entry left the pool to be current";
        EXPECT_NE(scratch->GetCurrentEntry()->buffer, first.buffer);
        // The remaining reference is the one held by first. A reader of an old allocation keeps
        // its memory even when the pool has replaced the buffer, so the data is not overwritten.
        EXPECT_EQ(first.buffer->GetRetainCount(), 1) << "the pool released the oldest entry's old buffer";
        EXPECT_STREQ(scratch->GetCurrentEntry()->buffer->GetLabel(), "ScratchBuffer3_2");
        ReleaseAllocation(first);
        delete scratch;
    }

    // Time stands still, so the pool's behaviour in these tests depends on the number of frames
    // alone.
    double FixedClock() { return 100.0; }

    TEST_F(MetalScratchBufferTest, EverySixtiethFrameTrimsAThirdOfTheFreeBuffersKeepingTheMinimum)
    {
        m_Context->SetClock(&FixedClock);
        MetalScratchBuffer* scratch = NewDeviceScratch();
        // One buffer a frame for twelve frames the GPU has not finished: 11 pooled.
        for (int i = 0; i < 12; ++i)
        {
            // Each new frame sends the previous buffer to the pool. After twelve frames the
            // twelfth is current and 11 are pooled, none reusable until CompleteFrame.
            NextFrame(*scratch);
            scratch->Allocate(16, nullptr, 0);
        }
        ASSERT_EQ(scratch->GetPoolCount(), 11);
        CompleteFrame();
        ASSERT_EQ(scratch->GetFreePooledCount(), 11);
        // 12 calls so far; the 60th call trims.
        for (int call = 13; call < 60; ++call)
            NextFrame(*scratch);
        EXPECT_EQ(scratch->GetTargetPoolSize(), 3) << "three times one buffer a frame";
        EXPECT_EQ(scratch->GetPoolCount(), 11);
        NextFrame(*scratch);
        EXPECT_EQ(scratch->GetPoolCount(), 8) << "(11 - 1) / 3 released";
        // Each round releases (count - 1) / 3: 8 loses 2, 6 loses 1, 5 loses 1. From 4 the formula
        // would release one more, but the kept minimum of 4 stops it, even though the target is 3.
        const int expected[] = {6, 5, 4, 4};
        for (int round : expected)
        {
            for (int i = 0; i < 60; ++i)
                NextFrame(*scratch);
            EXPECT_EQ(scratch->GetPoolCount(), round);
        }
        delete scratch;
    }

    TEST_F(MetalScratchBufferTest, APoolBelowItsTargetIsNotTrimmed)
    {
        m_Context->SetClock(&FixedClock);
        MetalScratchBuffer* scratch = NewDeviceScratch();
        // Each request fills a whole buffer, so 13 are used in one frame: 12 go to the pool and
        // one stays current. The target is three times the 13, or 39.
        for (int i = 0; i < 13; ++i)
            scratch->Allocate(4 * kMiB, nullptr, 0);  // 13 buffers in one frame
        // The pooled buffers are made free, so it is the target of 39 and not a busy GPU that
        // holds back the trim.
        CompleteFrame();
        m_Context->BeginFrame();
        CompleteFrame();
        for (int i = 0; i < 60; ++i)
            NextFrame(*scratch);
        EXPECT_EQ(scratch->GetTargetPoolSize(), 39);
        EXPECT_EQ(scratch->GetPoolCount(), 12);
        delete scratch;
    }

    // Deleting the scratch buffer hands entries the GPU may still use to the context. They go when
    // two conditions meet: their frame is complete, and the context begins a frame whose number is
    // a multiple of ten.
    TEST_F(MetalScratchBufferTest, RetiredEntriesAreReleasedEveryTenthFrameOnceFree)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        MetalAllocation a = {};
        scratch->Allocate(16, &a, 0);
        mtl::Buffer* buffer = a.buffer;
        ReleaseAllocation(a);
        // The test's own reference keeps the buffer readable to the end. The count of 2 below is
        // this one and the retired entry's, and it falls to 1 when the entry goes.
        objc::Retain(buffer);
        delete scratch;  // the current entry is not free: retired
        EXPECT_EQ(m_Context->GetRetiredEntryCount(), 1);
        EXPECT_EQ(buffer->GetRetainCount(), 2);
        // Stops at a frame number ending in 9, so that the next BeginFrame is one that looks at
        // the retired entries.
        while (m_Context->GetFrame() % 10 != 9)
            m_Context->BeginFrame();
        m_Context->BeginFrame();  // frame 10: not free yet
        EXPECT_EQ(m_Context->GetRetiredEntryCount(), 1);
        CompleteFrame();
        m_Context->BeginFrame();  // 11: free, but not a tenth frame
        EXPECT_EQ(m_Context->GetRetiredEntryCount(), 1);
        while (m_Context->GetFrame() % 10 != 0)
            m_Context->BeginFrame();
        EXPECT_EQ(m_Context->GetRetiredEntryCount(), 0);
        EXPECT_EQ(buffer->GetRetainCount(), 1);
        buffer->Release();
    }

    TEST_F(MetalScratchBufferTest, ShutdownReleasesEveryRetiredEntry)
    {
        MetalScratchBuffer* scratch = NewDeviceScratch();
        scratch->Allocate(16, nullptr, 0);
        delete scratch;
        EXPECT_EQ(m_Context->GetRetiredEntryCount(), 1);
        // With true, entries are released whatever their frame; no frame has been completed here,
        // so the ordinary rule would keep this one.
        m_Context->ProcessRetiredScratchEntries(true);
        EXPECT_EQ(m_Context->GetRetiredEntryCount(), 0);
    }
}

}  // namespace metal_scratch_buffer_tests
