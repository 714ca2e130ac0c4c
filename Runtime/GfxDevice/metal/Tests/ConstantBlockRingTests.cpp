/*
 * Checks the ring that gives each draw its own block of shader constants, the conversion of values
 * written into it, and the slots that place built-in matrices. A layout is declared with
 * BeginLayout, one Reserve per constant buffer and FinishLayout; values then go in through
 * GetBufferMemory, and CarryForward after a draw copies the block to a new place so the earlier
 * draw keeps its bytes. A block's address is the chunk offset plus the block position plus the
 * buffer's offset. When a block does not fit in the rest of its chunk it moves to position 0 of
 * another one.
 */
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace constant_block_ring_tests
{

namespace
{
    class ConstantBlockRingTest : public metal_test::MetalFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because the scratch buffer and the ring are both built
            // on m_Context.
            metal_test::MetalFixture::SetUp();
            m_Scratch = new MetalScratchBuffer(*m_Context, 0, 0x400000, 16, 4);
            m_Ring = new ConstantBlockRing(*m_Context, *m_Scratch);
        }
        void TearDown() override
        {
            // Reverse order of creation: the ring was built on the scratch buffer, and both on the
            // context that the base class tears down.
            delete m_Ring;
            delete m_Scratch;
            metal_test::MetalFixture::TearDown();
        }
        void Layout(std::initializer_list<std::vector<int>> buffers)  // {stage, size, bindIndex}
        {
            // Each entry must hold three numbers, as they are indexed unchecked. An empty list is
            // allowed and gives a block of size 0.
            m_Ring->BeginLayout();
            for (const std::vector<int>& b : buffers)
                m_Ring->Reserve(b[0], b[1], b[2]);
            m_Ring->FinishLayout();
        }
        MetalScratchBuffer* m_Scratch = nullptr;
        ConstantBlockRing* m_Ring = nullptr;
    };

    TEST_F(ConstantBlockRingTest, ChunksAreMultiplesOf256KiBAndOffsetsOf64)
    {
        EXPECT_EQ(m_Ring->GetChunkCapacity(), 262144u);
        EXPECT_EQ(m_Ring->GetChunkOffset() % 64, 0u);
        Layout({{1, 10, 0}, {2, 70, 3}, {2, 64, 4}});
        // Sizes round up to multiples of 64: 10 takes 64, 70 takes 128 and 64 stays, which puts
        // the buffers at 0, 64 and 192 and makes the block 256.
        EXPECT_EQ(m_Ring->GetOffset(1, 0), 0);
        EXPECT_EQ(m_Ring->GetOffset(2, 3), 64);
        EXPECT_EQ(m_Ring->GetOffset(2, 4), 192);
        EXPECT_EQ(m_Ring->GetBlockSize(), 256);
        // 300000 is more than one unit of 262144, so the capacity rounds up to two, 524288.
        m_Ring->NewChunk(300000);
        EXPECT_EQ(m_Ring->GetChunkCapacity(), 524288u);
    }

    TEST_F(ConstantBlockRingTest, TwoDrawsWithoutChangesSeeEqualConstantsInDifferentBlocks)
    {
        Layout({{1, 64, 0}, {2, 32, 1}});
        const float values[4] = {1, 2, 3, 4};
        WriteConstantValue(m_Ring->GetBufferMemory(1, 0), 16, kMetalDataFloat, 4, values);
        uint8_t* first = m_Ring->GetBlockData();
        m_Ring->CarryForward();  // after draw 1
        uint8_t* second = m_Ring->GetBlockData();
        EXPECT_NE(first, second);
        // Both blocks lie side by side in one chunk, here 64 + 64 = 128 bytes apart.
        EXPECT_EQ(second - first, m_Ring->GetBlockSize());
        EXPECT_EQ(memcmp(first, second, (size_t)m_Ring->GetBlockSize()), 0);
        // Draw 2 changes a value: draw 1's block keeps its own.
        const float changed = 9;
        // The address is fetched again because CarryForward moved the block. A pointer kept from
        // before would write into the constants of draw 1.
        WriteConstantValue(m_Ring->GetBufferMemory(1, 0), 16, kMetalDataFloat, 1, &changed);
        float seen;
        memcpy(&seen, first + 16, 4);
        EXPECT_EQ(seen, 1.0f);
    }

    TEST_F(ConstantBlockRingTest, BindingUsesChunkOffsetPositionAndBufferOffset)
    {
        Layout({{1, 64, 0}, {1, 64, 5}});
        // Moves the block off position 0, so that the expected offset below has a position to
        // include.
        m_Ring->CarryForward();
        m_Ring->BindConstantBuffer(1, 5);
        mtl::CommandEncoder* encoder = m_Context->GetOpenEncoder();
        ASSERT_NE(encoder, nullptr);
        char expected[96];
        // 128 is the position of the second block, whose size is 64 + 64, and the last 64 is where
        // buffer 5 starts inside it.
        snprintf(expected, sizeof(expected), "setVertexBuffer %p %u 5", (void*)m_Ring->GetChunkBuffer(),
                 m_Ring->GetChunkOffset() + 128 + 64);
        EXPECT_STREQ(encoder->GetCall(encoder->GetCallCount() - 1), expected);
    }

    TEST_F(ConstantBlockRingTest, ALayoutLargerThanTheRestMovesAtFinishLayout)
    {
        Layout({{1, 200000, 0}});
        const mtl::Buffer* firstChunk = m_Ring->GetChunkBuffer();
        const uint32_t firstOffset = m_Ring->GetChunkOffset();
        EXPECT_EQ(m_Ring->GetBlockPos(), 0);
        Layout({{1, 100000, 0}});  // 200000 + 100032 > 262144
        EXPECT_EQ(m_Ring->GetBlockPos(), 0);
        // The next chunk may come from the same native buffer at another offset, so a change in
        // either one is enough.
        EXPECT_TRUE(m_Ring->GetChunkBuffer() != firstChunk || m_Ring->GetChunkOffset() != firstOffset);
    }

    TEST_F(ConstantBlockRingTest, ABlockThatNoLongerFitsMovesWithItsContents)
    {
        Layout({{1, 150000, 0}});
        // 150000 rounds up to 150016, the block's real size. Filling the padding too lets the last
        // byte show that the whole block was copied.
        memset(m_Ring->GetBlockData(), 0x5A, 150016);
        const uint32_t firstOffset = m_Ring->GetChunkOffset();
        m_Ring->CarryForward();  // 150016 + 150016 > 262144
        // Only 262144 - 150016 = 112128 bytes were left in the chunk, so the block starts over at
        // the front of another.
        EXPECT_EQ(m_Ring->GetBlockPos(), 0);
        EXPECT_NE(m_Ring->GetChunkOffset(), firstOffset);
        const uint8_t* block = m_Ring->GetBlockData();
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[150015], 0x5A);
    }

    TEST_F(ConstantBlockRingTest, ABlockOfSizeZeroCopiesNothing)
    {
        Layout({});
        EXPECT_EQ(m_Ring->GetBlockSize(), 0);
        const int32_t pos = m_Ring->GetBlockPos();
        m_Ring->CarryForward();
        EXPECT_EQ(m_Ring->GetBlockPos(), pos);
    }

    TEST_F(ConstantBlockRingTest, SaveAndRestoreAroundANestedLayoutKeepTheCallersBlock)
    {
        Layout({{1, 64, 0}, {2, 128, 2}});
        const float caller[2] = {3, 4};
        WriteConstantValue(m_Ring->GetBufferMemory(2, 2), 8, kMetalDataFloat, 2, caller);
        // Has to come before the nested layout, which replaces the sizes and offsets that the
        // caller's block depends on.
        m_Ring->Save();
        Layout({{1, 32, 7}});  // the drawn clear's own layout
        const float clear = 100;
        WriteConstantValue(m_Ring->GetBufferMemory(1, 7), 0, kMetalDataFloat, 1, &clear);
        m_Ring->CarryForward();
        m_Ring->Restore();
        // The caller's layout is back: 64 + 128 = 192, with stage 2's buffer behind the first 64
        // bytes.
        EXPECT_EQ(m_Ring->GetBlockSize(), 192);
        EXPECT_EQ(m_Ring->GetOffset(2, 2), 64);
        // The caller reserved nothing at index 7, and such a slot reads as 0.
        EXPECT_EQ(m_Ring->GetOffset(1, 7), 0);
        float seen[2];
        memcpy(seen, m_Ring->GetBufferMemory(2, 2) + 8, 8);
        EXPECT_EQ(seen[0], 3.0f);
        EXPECT_EQ(seen[1], 4.0f);
        // Restoring again without a save changes nothing.
        const int32_t pos = m_Ring->GetBlockPos();
        // The first Restore used up the save, so this one must leave the block position alone.
        m_Ring->Restore();
        EXPECT_EQ(m_Ring->GetBlockPos(), pos);
    }

    TEST_F(ConstantBlockRingTest, ACommitGivesTheChunkUpAndTheNextLayoutTakesANewOne)
    {
        Layout({{1, 64, 0}});
        const float v = 7;
        WriteConstantValue(m_Ring->GetBufferMemory(1, 0), 0, kMetalDataFloat, 1, &v);
        // Once the frame is committed the GPU may read the chunk, so the ring must not go on
        // writing there.
        CompleteFrame();
        EXPECT_FALSE(m_Ring->HasChunk());
        m_Ring->CarryForward();  // the block is carried into a fresh chunk
        EXPECT_TRUE(m_Ring->HasChunk());
        float seen;
        memcpy(&seen, m_Ring->GetBufferMemory(1, 0), 4);
        EXPECT_EQ(seen, 7.0f);
    }

    // An independent IEEE binary16 encoder, rounding to nearest even.
    uint16_t Binary16RoundNearestEven(float value)
    {
        uint32_t f;
        memcpy(&f, &value, 4);
        const uint32_t sign = (f >> 16) & 0x8000;
        // Changes the exponent bias from 127 to the 15 of a half.
        const int exponent = (int)((f >> 23) & 0xFF) - 127 + 15;
        uint32_t mantissa = f & 0x7FFFFF;
        if (exponent >= 31)
            return (uint16_t)(sign | 0x7C00);
        if (exponent <= 0)
            return (uint16_t)sign;  // the cases below stay normal
        // Ten mantissa bits are kept and the lower 13 dropped; rest holds the dropped ones to
        // decide the rounding.
        uint32_t half = ((uint32_t)exponent << 10) | (mantissa >> 13);
        const uint32_t rest = mantissa & 0x1FFF;
        // 0x1000 is half of the dropped range, and a tie goes up only from an odd value. 65520 is
        // such a tie above 0x7BFF, so it becomes 0x7C00, infinity, where truncation stays at
        // 0x7BFF. The increment may carry into the exponent, which is the right result.
        if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
            ++half;
        return (uint16_t)(sign | half);
    }

    TEST(WriteConstantValueTest, HalvesTruncateWhereRoundingDiffers)
    {
        struct Case
        {
            float value;
            uint16_t truncated;
        };
        // For example 0.3 is 1.2 x 2^-2: the exponent field 13 gives 0x3400, and 0.2 x 1024 =
        // 204.8 is cut to 204 (0xCC), hence 0x34CC. Rounding would give 0x34CD.
        const Case cases[] = {
            {1.0f, 0x3C00}, {-2.5f, 0xC100}, {0.3f, 0x34CC}, {1.0f + 0.75f / 1024.0f, 0x3C00},
            {65520.0f, 0x7BFF}, {-0.3f, 0xB4CC}, {1000.7f, 0x63D1},
        };
        int differing = 0;
        for (const Case& c : cases)
        {
            uint16_t out = 0;
            WriteConstantValue(&out, 0, kMetalDataHalf, 1, &c.value);
            EXPECT_EQ(out, c.truncated) << c.value;
            EXPECT_EQ(out, FloatToHalfTruncate(c.value)) << c.value;
            if (Binary16RoundNearestEven(c.value) != c.truncated)
            {
                ++differing;
                // The sign is a separate bit, so subtracting 1 lowers the magnitude for negative
                // values as well.
                EXPECT_EQ(out, Binary16RoundNearestEven(c.value) - 1) << "one step toward zero for " << c.value;
            }
        }
        // The four are 0.3, -0.3, 1 + 0.75/1024 and 65520.
        EXPECT_GE(differing, 4) << "the table must hold cases where rounding differs";
    }

    TEST(WriteConstantValueTest, TypesConvertAndLandAtTheOffset)
    {
        const float values[4] = {1.9f, -0.0f, -3.7f, 0.25f};
        uint8_t bools[8] = {};
        WriteConstantValue(bools, 2, kMetalDataBool, 4, values);
        // Bools test for nonzero instead of truncating: 0.25 becomes 1 and -0.0 becomes 0. The
        // bytes before offset 2 and after the four values stay untouched.
        EXPECT_EQ(std::vector<uint8_t>(bools, bools + 8), (std::vector<uint8_t>{0, 0, 1, 0, 1, 1, 0, 0}));
        int16_t shorts[4] = {};
        WriteConstantValue(shorts, 0, kMetalDataShort, 4, values);
        // Integers truncate toward zero, so -3.7 gives -3 and not -4.
        EXPECT_EQ(std::vector<int16_t>(shorts, shorts + 4), (std::vector<int16_t>{1, 0, -3, 0}));
        int32_t ints[4] = {};
        WriteConstantValue(ints, 0, kMetalDataInt, 4, values);
        EXPECT_EQ(std::vector<int32_t>(ints, ints + 4), (std::vector<int32_t>{1, 0, -3, 0}));
        WriteConstantValue(ints, 0, 5, 4, values);  // unsigned and other codes: 32-bit integers
        EXPECT_EQ(ints[2], -3);
        // A plain C++ cast of these values to an integer is undefined. The conversion has to give
        // 0 for NaN and the nearest limit of the type for the rest.
        const float extremes[3] = {NAN, 1e20f, -1e20f};
        WriteConstantValue(ints, 0, kMetalDataInt, 3, extremes);
        EXPECT_EQ(ints[0], 0);
        EXPECT_EQ(ints[1], 2147483647);
        EXPECT_EQ(ints[2], (int32_t)-2147483648LL);
        WriteConstantValue(shorts, 0, kMetalDataShort, 3, extremes);
        EXPECT_EQ(shorts[1], 32767);
        EXPECT_EQ(shorts[2], -32768);
        float floats[2] = {};
        WriteConstantValue(floats, 4, kMetalDataFloat, 1, values);
        EXPECT_EQ(floats[1], 1.9f);
        // Large writes stage through a temporary allocation.
        std::vector<float> many(1000, 2.0f);
        std::vector<int32_t> out(1000, 0);
        WriteConstantValue(out.data(), 0, kMetalDataInt, 1000, many.data());
        EXPECT_EQ(out[999], 2);
    }

    TEST_F(ConstantBlockRingTest, BuiltinMatrixSlotsFollowTheTables)
    {
        GpuProgramParameters vertex;
        const int cb = vertex.AddConstantBuffer(11, 256, 1, 0);
        vertex.AddMatrixParam("morva_ObjectToWorld", 0, 0, kGpuParamFloat, 4, 4, cb, kGpuParamMatrix, nullptr);
        vertex.AddMatrixParam("morva_MatrixVP", 64, 0, kGpuParamFloat, 4, 4, cb, kGpuParamMatrix, nullptr);
        vertex.Finalize();
        GpuProgramParameters fragment;
        fragment.AddMatrixParam("morva_ObjectToWorld", 0, 0, kGpuParamFloat, 4, 4, -1, kGpuParamMatrix, nullptr);
        fragment.Finalize();
        // Indexed by shader stage, with vertex at 1 and fragment at 2. Null entries stand for
        // stages without a program.
        const GpuProgramParameters* tables[6] = {nullptr, &vertex, &fragment, nullptr, nullptr, nullptr};
        BuiltinMatrixSlots slots;
        slots.Rebuild(tables);
        // Stage s sets bit s - 1, so vertex and fragment together give 0x1 | 0x2. The fragment bit
        // is set even though its matrix belongs to no constant buffer.
        EXPECT_EQ(slots.stageMask[kShaderObjectMatObjectToWorld], 0x3);
        EXPECT_EQ(slots.stageMask[kShaderObjectMatViewProjection], 0x1);
        EXPECT_FALSE(slots.IsUsed(kShaderObjectMatWorldToObject));
        EXPECT_EQ(slots.bindIndex[kShaderObjectMatObjectToWorld][1], 1);
        EXPECT_EQ(slots.bindIndex[kShaderObjectMatObjectToWorld][2], -1) << "global: no buffer matches";
        EXPECT_EQ(slots.offset[kShaderObjectMatViewProjection][1], 64);

        // Reserves stage 1, index 1 with the size the vertex table declared, so the slot found by
        // Rebuild has memory behind it when Write runs.
        Layout({{1, 256, 1}});
        float m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = (float)i;
        slots.Write(*m_Ring, kShaderObjectMatViewProjection, m);
        EXPECT_EQ(memcmp(m_Ring->GetBufferMemory(1, 1) + 64, m, 64), 0);
    }
}

}  // namespace constant_block_ring_tests
