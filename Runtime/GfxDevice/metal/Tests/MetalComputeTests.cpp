// Metal compute: programs from kernel text with their thread-group trailer, dispatches
// direct and indirect, constants in the ring, and the random-write targets.
#include <stdio.h>

#include <vector>

#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace metal_compute_tests
{

namespace
{
    // Builds program data as the kernel text followed directly by three uint32_t counts, with no
    // terminator or padding between them. The trailer is therefore the last 12 bytes, and its
    // position follows from the total size alone.
    std::vector<uint8_t> KernelData(uint32_t x, uint32_t y, uint32_t z)
    {
        const std::string source = "kernel void computeMain(uint3 id [[thread_position_in_grid]]) {}\n";
        const uint32_t threads[3] = {x, y, z};
        std::vector<uint8_t> data(source.size() + sizeof(threads));
        memcpy(data.data(), source.data(), source.size());
        // The text may end at any byte, so the counts can start unaligned. They are copied as
        // bytes rather than stored through a uint32_t pointer.
        memcpy(data.data() + source.size(), threads, sizeof(threads));
        return data;
    }

    class MetalComputeTest : public metal_test::MetalDeviceFixture
    {
    protected:
        // The cast is unchecked, so this is meant for the time between BeginComputeEncoding and
        // the dispatch, while the open encoder is a compute one. A null encoder stays null through
        // the cast.
        mtl::ComputeCommandEncoder* Compute()
        {
            return static_cast<mtl::ComputeCommandEncoder*>(m_Device->GetContext().GetOpenEncoder());
        }
        // Takes the encoder as an argument instead of asking the device, because a dispatch can
        // end the open encoder before its log is read. Matching is by prefix: "dispatch" also
        // finds "dispatchThreadgroupsIndirect", while the space in "setBuffer " keeps longer names
        // out. A null encoder gives an empty list.
        std::vector<std::string> ComputeCalls(mtl::ComputeCommandEncoder* encoder, const char* prefix)
        {
            std::vector<std::string> calls;
            for (int i = 0; encoder != nullptr && i < encoder->GetCallCount(); ++i)
                if (strncmp(encoder->GetCall(i), prefix, strlen(prefix)) == 0)
                    calls.push_back(encoder->GetCall(i));
            return calls;
        }
    };

    TEST_F(MetalComputeTest, TooManyThreadsOrTooLittleDataGiveNoProgram)
    {
        metal_test::ConsoleCapture console;
        // 32 * 32 * 2 is 2048 threads, twice the 1024 named in the message. The limit applies to
        // the product, not to one dimension.
        const std::vector<uint8_t> big = KernelData(32, 32, 2);
        EXPECT_EQ(m_Device->CreateComputeProgram(big.data(), big.size()), nullptr);
        EXPECT_NE(console.Text().find("Metal: Compute shader has 2048 threads in a threadgroup which is more than the "
                                      "supported max of 1024 in this device\n"),
                  std::string::npos)
            << console.Text();
        // Eleven bytes is one less than the 12-byte trailer, so the counts cannot be read even
        // with an empty kernel text.
        const uint8_t tiny[11] = {};
        EXPECT_EQ(m_Device->CreateComputeProgram(tiny, sizeof(tiny)), nullptr);
        EXPECT_NE(console.Text().find("Metal: compute program data is too short"), std::string::npos);
        const std::vector<uint8_t> fine = KernelData(8, 8, 1);
        ComputeProgram* program = m_Device->CreateComputeProgram(fine.data(), fine.size());
        EXPECT_NE(program, nullptr);
        // The pointer is passed by reference and comes back null, which the next line checks.
        m_Device->DestroyComputeProgram(program);
        EXPECT_EQ(program, nullptr);
    }

    TEST_F(MetalComputeTest, DispatchesDirectAndIndirect)
    {
        // The group size 4 2 1 reappears as the last three numbers of each direct dispatch in the
        // log, after the group counts.
        const std::vector<uint8_t> data = KernelData(4, 2, 1);
        ComputeProgram* program = m_Device->CreateComputeProgram(data.data(), data.size());
        ASSERT_NE(program, nullptr);
        m_Device->BeginFrame();
        m_Device->CreateComputeBuffer(3, 4, 4, 0);
        // The leading 0 makes the offset visible: reading at byte 4 gives 5 6 7, while ignoring
        // the offset would give 0 5 6. The array is 16 bytes long, so arguments at byte 4 end
        // exactly at its end.
        const uint32_t groups[4] = {0, 5, 6, 7};
        m_Device->SetComputeBufferData(3, groups, sizeof(groups));

        // Without indirect draws the device reads the counts itself and records an ordinary
        // dispatch. The flag is global state, which the fixture resets when it stops.
        GetGraphicsCaps().hasIndirectDraw = false;
        m_Device->BeginComputeEncoding(program);
        // The extra reference keeps the encoder and its call log alive after the dispatch has
        // ended it. It must be released before the fixture compares live object counts.
        mtl::ComputeCommandEncoder* encoder = objc::Retain(Compute());
        ASSERT_NE(encoder, nullptr);
        ComputeResourceBindings bindings = {};
        m_Device->UpdateComputeResources(bindings);
        m_Device->DispatchComputeProgramIndirect(program, 3, 4);
        EXPECT_EQ(ComputeCalls(encoder, "dispatch"), std::vector<std::string>{"dispatchThreadgroups 5 6 7 4 2 1"})
            << "the group counts are read on the CPU";
        EXPECT_EQ(m_Device->GetContext().GetOpenEncoder(), nullptr) << "the dispatch ends the encoder";
        objc::Release(encoder);

        {
            metal_test::ConsoleCapture console;
            m_Device->BeginComputeEncoding(program);
            // Three counts need 12 bytes, so offset 8 would read up to byte 20 of a 16-byte
            // buffer.
            m_Device->DispatchComputeProgramIndirect(program, 3, 8);
            EXPECT_NE(console.Text().find("Indirect arguments at offset 8 lie outside the buffer"), std::string::npos);
        }

        GetGraphicsCaps().hasIndirectDraw = true;
        m_Device->BeginComputeEncoding(program);
        encoder = objc::Retain(Compute());
        m_Device->UpdateComputeResources(bindings);
        // Now the counts stay in the buffer for the GPU to read, so the log is checked for the
        // indirect call itself and not for numbers.
        m_Device->DispatchComputeProgramIndirect(program, 3, 0);
        EXPECT_EQ(ComputeCalls(encoder, "dispatchThreadgroupsIndirect").size(), 1u);
        objc::Release(encoder);

        m_Device->BeginComputeEncoding(program);
        encoder = objc::Retain(Compute());
        m_Device->UpdateComputeResources(bindings);
        // Nine groups of 4 2 1 threads: the arguments are group counts and are passed on
        // unchanged, not divided by the group size.
        m_Device->DispatchComputeProgram(program, 9, 1, 1);
        EXPECT_EQ(ComputeCalls(encoder, "dispatch"), std::vector<std::string>{"dispatchThreadgroups 9 1 1 4 2 1"});
        objc::Release(encoder);
        m_Device->DestroyComputeBuffer(3);
        m_Device->DestroyComputeProgram(program);
    }

    // Two constant buffers of 200000 bytes are set in one call. Both must land in the same ring
    // buffer, each at its own offset and with its own bytes.
    TEST_F(MetalComputeTest, ConstantBuffersThatDoNotFitMoveToANewChunkTogether)
    {
        const std::vector<uint8_t> data = KernelData(1, 1, 1);
        ComputeProgram* program = m_Device->CreateComputeProgram(data.data(), data.size());
        ASSERT_NE(program, nullptr);
        m_Device->BeginFrame();
        m_Device->BeginComputeEncoding(program);
        mtl::ComputeCommandEncoder* encoder = objc::Retain(Compute());
        std::vector<uint8_t> values(400000);
        // The pattern repeats every 256 bytes, and 200000 leaves a remainder of 64. The second
        // half therefore starts with 192 where the first starts with 0, so swapped or doubled
        // halves fail the comparison.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (uint8_t)(i * 7);
        const uint32_t sizes[2] = {200000, 200000};
        // Offsets into values, not into the ring. The ring offsets are read back from the log
        // below.
        const uint32_t offsets[2] = {0, 200000};
        const int32_t binds[2] = {0, 1};
        m_Device->UpdateComputeConstantBuffers(2, nullptr, 3, values.data(), sizes, offsets, binds);
        const std::vector<std::string> calls = ComputeCalls(encoder, "setBuffer ");
        // This has to be a fatal check, as the loop below indexes both entries.
        ASSERT_EQ(calls.size(), 2u);
        void* buffers[2] = {};
        unsigned long long at[2] = {};
        unsigned index = 0;
        // The log prints the buffer's address, which is turned back into a pointer here. That
        // works because the buffer lives in this process and is still in use by the open encoder.
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(sscanf(calls[i].c_str(), "setBuffer %p %llu %u", &buffers[i], &at[i], &index), 3);
        EXPECT_EQ(buffers[0], buffers[1]) << "one chunk holds the whole layout";
        const uint8_t* contents = static_cast<uint8_t*>(static_cast<mtl::Buffer*>(buffers[0])->Contents());
        EXPECT_EQ(memcmp(contents + at[0], values.data(), 200000), 0);
        EXPECT_EQ(memcmp(contents + at[1], values.data() + 200000, 200000), 0);
        m_Device->DispatchComputeProgram(program, 1, 1, 1);
        objc::Release(encoder);
        m_Device->DestroyComputeProgram(program);
    }

    // Tries the values just outside both ends of the range, 8 for a buffer and -1 for a texture,
    // and then 7 as the highest index that is accepted.
    TEST_F(MetalComputeTest, RandomWriteIndicesOutsideZeroToSevenAreRefused)
    {
        metal_test::ConsoleCapture console;
        m_Device->SetRandomWriteTargetBuffer(8, 4);
        m_Device->SetRandomWriteTargetTexture(-1, 4);
        EXPECT_FALSE(m_Device->HasRandomWriteTargets());
        size_t found = 0, count = 0;
        // Counts the message in the captured text. Stepping one character past each match keeps
        // find from returning the same one again. Two matches show that both setters refuse with
        // the same message.
        while ((found = console.Text().find("Random write target index out of bounds", found)) != std::string::npos)
        {
            ++count;
            ++found;
        }
        EXPECT_EQ(count, 2u);
        // A valid index after the two refused ones shows that those left no state behind: the
        // highest index is 7, not 8.
        m_Device->SetRandomWriteTargetBuffer(7, 4);
        EXPECT_EQ(m_Device->GetHighestRandomWriteIndex(), 7);
        m_Device->ClearRandomWriteTargets();
        EXPECT_FALSE(m_Device->HasRandomWriteTargets());
    }
}

}  // namespace metal_compute_tests
