/*
 * Checks where Metal buffers keep their bytes, when a write moves them and when the CPU waits for
 * the GPU, by writing through the buffer interface and then looking at raw storage, upload counts
 * and command-buffer status. Tests of plain buffers build a BufferMetal on the fixture's context,
 * while the compute tests use the free functions that find a buffer by id in that context. A
 * compute buffer starts with a 4-byte counter and its data follow, so raw checks of the data add
 * 4. GPU writes are played by a C++ callback registered as a kernel, and the buffer remembers the
 * command buffer that carries them.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include <string.h>

#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace buffer_metal_tests
{

namespace
{
    class BufferMetalTest : public metal_test::MetalFixture
    {
    protected:
        static GfxBufferDesc Desc(uint64_t size, uint32_t usage, uint32_t target = kGfxBufferTargetVertex)
        {
            // The descriptor takes target before usage, the reverse of this helper's parameters.
            // Both are uint32_t, so a swap would compile without a word.
            return GfxBufferDesc{size, target, usage, 0, 0};
        }
        const uint8_t* Bytes(const BufferMetal& buffer) const
        {
            // The region may begin part way into a native buffer, so the offset has to be added to
            // contents. Relocation can change both, so ask again after a write instead of keeping
            // the pointer.
            return buffer.GetStorage().contents + buffer.GetStorage().offset;
        }
        // A compute pipeline whose kernel fills bound buffer 0's data (after the counter)
        // with the byte 9 and bumps the counter.
        mtl::ComputePipelineState* NewFillPipeline()
        {
            // Registration, source text and function lookup all use the same name. The kernel body
            // in the source is empty, so the bytes the tests see can come only from this callback.
            m_Device->RegisterKernel("fill", [](const mtl::DispatchRecord& record) {
                uint8_t* base = static_cast<uint8_t*>(record.buffers[0]->Contents()) + record.offsets[0];
                uint32_t counter;
                memcpy(&counter, base, 4);
                ++counter;
                memcpy(base, &counter, 4);
                // Eight bytes fit a buffer of two 4-byte elements exactly; a smaller one would be
                // overrun.
                memset(base + 4, 9, 8);
            });
            mtl::Library* library = m_Device->NewLibraryWithSource(objc::StringWithUTF8String("kernel void fill() {}"), nullptr, nullptr);
            mtl::Function* function = library->NewFunctionWithName(objc::StringWithUTF8String("fill"));
            mtl::ComputePipelineDescriptor desc;
            desc.computeFunction = function;
            mtl::ComputePipelineState* state = m_Device->NewComputePipelineState(desc, 0, nullptr);
            // Only the temporary references are dropped here. The caller owns the returned state
            // and releases it.
            function->Release();
            library->Release();
            return state;
        }
        void Dispatch(mtl::ComputePipelineState* state)
        {
            // A buffer must be bound at index 0 before this is called, because the kernel uses
            // record.buffers[0] without a null test.
            mtl::ComputeCommandEncoder* encoder = m_Context->EnsureComputeEncoder();
            encoder->SetComputePipelineState(state);
            const uint32_t one[3] = {1, 1, 1};
            encoder->DispatchThreadgroups(one, one);
        }
    };

    TEST_F(BufferMetalTest, ZeroSizeLogsOnceAndGivesAUsableByte)
    {
        // The capture has to exist before the buffer, since the message comes from the
        // constructor. Comparing the whole list also catches a second message.
        threads_test::LogCapture log;
        BufferMetal buffer(*m_Context, Desc(0, 0), nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Metal: buffer with 0 size was requested\n"});
        // The descriptor reports 1 and not the requested 0, so the one-byte write below stays in
        // range.
        EXPECT_EQ(buffer.GetDesc().size, 1u);
        uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(0, 1));
        ASSERT_NE(p, nullptr);
        *p = 5;
        buffer.EndWrite(1);
        EXPECT_EQ(*Bytes(buffer), 5);
    }

    TEST_F(BufferMetalTest, StaticBuffersAreWrittenInPlace)
    {
        const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        BufferMetal buffer(*m_Context, Desc(8, 0), data);
        EXPECT_EQ(memcmp(Bytes(buffer), data, 8), 0);
        // Native buffer and offset are both noted, because a move within the same native buffer
        // would change only the offset.
        const mtl::Buffer* before = buffer.GetStorage().buffer;
        const uint32_t offset = buffer.GetStorage().offset;
        const uint8_t next[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        buffer.Update(next);
        buffer.Update(next);
        EXPECT_EQ(buffer.GetStorage().buffer, before);
        EXPECT_EQ(buffer.GetStorage().offset, offset);
        EXPECT_FALSE(buffer.WasRelocated());
        // Two updates of 8 bytes make 16. The data handed to the constructor is not part of this
        // count.
        EXPECT_EQ(m_Context->GetUploadStats().vertexUploads, 2);
        EXPECT_EQ(m_Context->GetUploadStats().vertexBytes, 16u);
    }

    TEST_F(BufferMetalTest, DynamicWritesInOneFrameRelocateCarryingTheEarlierData)
    {
        BufferMetal buffer(*m_Context, Desc(8, 1, kGfxBufferTargetIndex), nullptr);
        uint8_t* first = static_cast<uint8_t*>(buffer.BeginWrite(0, 4));
        memcpy(first, "abcd", 4);
        buffer.EndWrite(4);
        // A copy by value, so it still describes the first region once the buffer has moved on.
        const MetalAllocation region = buffer.GetStorage();
        // This write covers bytes 4 to 7 only. The "abcd" expected at 0 to 3 can therefore get
        // into the new region only if the relocation copies the old contents.
        uint8_t* second = static_cast<uint8_t*>(buffer.BeginWrite(4, 4));
        memcpy(second, "efgh", 4);
        buffer.EndWrite(4);
        EXPECT_TRUE(buffer.WasRelocated());
        const bool sameRegion = buffer.GetStorage().buffer == region.buffer && buffer.GetStorage().offset == region.offset;
        EXPECT_FALSE(sameRegion) << "the GPU may read the first region this frame";
        EXPECT_EQ(memcmp(Bytes(buffer), "abcdefgh", 8), 0);
        EXPECT_EQ(memcmp(region.contents + region.offset, "abcd", 4), 0) << "the first region is left as written";
        EXPECT_EQ(m_Context->GetUploadStats().indexUploads, 2);
    }

    TEST_F(BufferMetalTest, AWriteAfterItsFrameCompletedStaysInPlace)
    {
        BufferMetal buffer(*m_Context, Desc(8, 1), nullptr);
        buffer.BeginWrite(0, 0);
        buffer.EndWrite(8);
        const MetalAllocation region = buffer.GetStorage();
        m_Context->BeginFrame();
        CompleteFrame();  // frame 2 completed: the stamp (1) is older
        // The new write falls in a frame after the completed one. With the earlier write's frame
        // finished there is no GPU reader left to protect, so relocating would be a wasted copy.
        m_Context->BeginFrame();
        uint8_t* p = static_cast<uint8_t*>(buffer.BeginWrite(0, 8));
        buffer.EndWrite(8);
        EXPECT_EQ(p, region.contents + region.offset);
        EXPECT_EQ(buffer.GetStorage().buffer, region.buffer);
    }

    TEST_F(BufferMetalTest, NameRelabelsTheNativeBuffer)
    {
        BufferMetal buffer(*m_Context, Desc(8, 1), nullptr);
        buffer.SetName("Particles");
        EXPECT_STREQ(buffer.GetStorage().buffer->GetLabel(), "Particles");
        buffer.BeginWrite(0, 8);
        buffer.EndWrite(8);
        buffer.BeginWrite(0, 8);  // relocates
        buffer.EndWrite(8);
        // The second write of the frame moved the data, and the label has to be found on whichever
        // native buffer holds them now.
        EXPECT_STREQ(buffer.GetNativeBuffer()->GetLabel(), "Particles");
        EXPECT_EQ(buffer.GetStorage().frame, m_Context->GetFrame());
    }

    TEST_F(BufferMetalTest, ComputeBuffersReadZerosAndAreLabelled)
    {
        MetalCreateComputeBuffer(*m_Context, 3, 4, 4, kComputeBufferCounter);
        ComputeBufferMetal* buffer = m_Context->FindComputeBuffer(3);
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(MetalGetNativeComputeBufferPointer(*m_Context, 3)->GetLabel(), "Compute_3");
        // Four elements of 4 bytes plus the 4-byte counter make 20.
        EXPECT_EQ(buffer->GetFullSize(), 20u);
        for (uint64_t i = 0; i < 20; ++i)
            ASSERT_EQ(Bytes(*buffer)[i], 0) << "byte " << i << ", counter included";
        uint8_t out[16];
        // Filled with 0xFF first, so zeros afterwards prove that the read really wrote to every
        // byte of out.
        memset(out, 0xFF, sizeof(out));
        MetalGetComputeBufferData(*m_Context, 3, out, sizeof(out));
        for (uint8_t b : out)
            EXPECT_EQ(b, 0);
        // An id already present keeps its buffer; unknown ids do nothing.
        MetalCreateComputeBuffer(*m_Context, 3, 1, 4, 0);
        // The second creation asked for one element instead of four, yet the lookup still gives
        // the first object.
        EXPECT_EQ(m_Context->FindComputeBuffer(3), buffer);
        MetalGetComputeBufferData(*m_Context, 99, out, sizeof(out));
        EXPECT_EQ(MetalGetNativeComputeBufferPointer(*m_Context, 99), nullptr);
        MetalDestroyComputeBuffer(*m_Context, 3);
        EXPECT_EQ(m_Context->FindComputeBuffer(3), nullptr);
    }

    TEST_F(BufferMetalTest, DataRoundTripsAfterTheCounter)
    {
        MetalCreateComputeBuffer(*m_Context, 1, 2, 4, 0);
        const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        MetalSetComputeBufferData(*m_Context, 1, data, 8);
        EXPECT_EQ(memcmp(Bytes(*m_Context->FindComputeBuffer(1)) + 4, data, 8), 0);
        uint8_t out[32] = {};
        // Asks for 32 bytes of a buffer with 2 x 4 = 8 data bytes. The ninth output byte keeps its
        // initial 0.
        MetalGetComputeBufferData(*m_Context, 1, out, sizeof(out));  // clamped to the data size
        EXPECT_EQ(memcmp(out, data, 8), 0);
        EXPECT_EQ(out[8], 0);
    }

    TEST_F(BufferMetalTest, ReadingAfterAGpuWriteCommitsTheCommandBufferAndWaits)
    {
        mtl::ComputePipelineState* state = NewFillPipeline();
        MetalCreateComputeBuffer(*m_Context, 5, 2, 4, 0);
        // The last argument marks the binding as one the GPU writes through. That is what makes
        // the write pending and records the current command buffer as the data writer; the counter
        // test below passes false and its data writer stays null.
        MetalBindComputeBuffer(*m_Context, 5, kMetalStageCompute, 0, true);
        Dispatch(state);
        mtl::CommandBuffer* writer = m_Context->GetCommandBuffer();
        // The context lets go of its command buffer when it is committed, so a reference of our
        // own is needed to ask for the status afterwards. The Release at the end balances it.
        objc::Retain(writer);
        ComputeBufferMetal* buffer = m_Context->FindComputeBuffer(5);
        EXPECT_TRUE(buffer->IsWritePending());
        EXPECT_EQ(buffer->GetLastDataWriter(), writer);
        // The dispatch is only recorded so far. A read that skipped the commit would have nothing
        // to wait for.
        EXPECT_EQ(writer->GetStatus(), mtl::kStatusNotEnqueued);
        uint8_t out[8] = {};
        MetalGetComputeBufferData(*m_Context, 5, out, 8);
        EXPECT_EQ(writer->GetStatus(), mtl::kStatusCompleted);
        EXPECT_FALSE(m_Context->HasCommandBuffer()) << "the writer was committed; a new one comes on demand";
        EXPECT_EQ(out[0], 9) << "the kernel's bytes are visible";
        EXPECT_EQ(out[7], 9);
        EXPECT_FALSE(buffer->IsWritePending());
        EXPECT_EQ(buffer->GetLastDataWriter(), nullptr);
        writer->Release();
        state->Release();
    }

    TEST_F(BufferMetalTest, CounterValueNeedsACounterRole)
    {
        MetalCreateComputeBuffer(*m_Context, 1, 2, 4, 0);
        MetalCreateComputeBuffer(*m_Context, 2, 2, 4, kComputeBufferAppend);
        MetalSetComputeBufferCounterValue(*m_Context, 1, 77);
        MetalSetComputeBufferCounterValue(*m_Context, 2, 77);
        uint32_t counter = 0;
        memcpy(&counter, Bytes(*m_Context->FindComputeBuffer(1)), 4);
        EXPECT_EQ(counter, 0u) << "no counter role: the counter is left alone";
        memcpy(&counter, Bytes(*m_Context->FindComputeBuffer(2)), 4);
        EXPECT_EQ(counter, 77u);
    }

    TEST_F(BufferMetalTest, CounterCopyLandsAfterTheDestinationsCounter)
    {
        MetalCreateComputeBuffer(*m_Context, 1, 2, 4, kComputeBufferCounter);
        MetalCreateComputeBuffer(*m_Context, 2, 4, 4, 0);
        // Four different byte values, so a shifted, partial or reordered copy cannot pass.
        MetalSetComputeBufferCounterValue(*m_Context, 1, 0x01020304);
        MetalCopyComputeBufferCount(*m_Context, 1, 2, 8);
        ComputeBufferMetal* destination = m_Context->FindComputeBuffer(2);
        uint32_t copied = 0;
        // The copy's offset 8 counts from the start of the data, so in raw storage it lands at 8 +
        // 4 = 12.
        memcpy(&copied, Bytes(*destination) + 8 + 4, 4);
        EXPECT_EQ(copied, 0x01020304u);
        EXPECT_TRUE(destination->IsWritePending());
        EXPECT_EQ(destination->GetLastDataWriter(), m_Context->GetCommandBuffer());
        MetalCopyComputeBufferCount(*m_Context, 1, 42, 0);  // unknown destination: nothing
    }

    TEST_F(BufferMetalTest, BindingACounterBufferMakesTheCommandBufferItsCounterWriter)
    {
        MetalCreateComputeBuffer(*m_Context, 1, 2, 4, kComputeBufferCounter);
        MetalBindComputeBuffer(*m_Context, 1, kMetalStageCompute, 2, false);
        ComputeBufferMetal* buffer = m_Context->FindComputeBuffer(1);
        EXPECT_EQ(buffer->GetLastCounterWriter(), m_Context->GetCommandBuffer());
        // The binding is not for writing, so only the counter gets a writer. The two are tracked
        // apart, and a reader of the data need not wait on this command buffer.
        EXPECT_EQ(buffer->GetLastDataWriter(), nullptr);
        mtl::CommandEncoder* encoder = m_Context->GetOpenEncoder();
        ASSERT_NE(encoder, nullptr);
        // Only the call's name is compared, as the rest of the text holds a pointer that differs
        // from run to run.
        EXPECT_EQ(strncmp(encoder->GetCall(encoder->GetCallCount() - 1), "setBuffer", 9), 0);
        // Setting the counter waits for that command buffer.
        MetalSetComputeBufferCounterValue(*m_Context, 1, 3);
        EXPECT_EQ(buffer->GetLastCounterWriter(), nullptr);
    }
}

}  // namespace buffer_metal_tests
