// The blob writer: areas, alignment, relative pointers on 8- and 4-byte targets, byte
// swapping.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Objects/Serialize/BlobWrite.h"

namespace blob_write_tests
{

namespace
{
    // {int32 value; relative pointer to an int32}.
    struct IntAndPointer
    {
        int32_t value = 0;
        int32_t* target = nullptr;
        // Filled by the writer through WriteOffsetPointer, so it describes the last write of this
        // object and is read after WriteBlob has returned.
        BlobWrite::OffsetRecord record = {0, 0, 0};

        static const char* GetTypeString() { return "IntAndPointer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(value, "value");
            // When the pointer is not null, the transfer that follows is taken as its target and
            // goes to an area of its own. With a null pointer, no target may be transferred.
            transfer.WriteOffsetPointer(target != nullptr, &record, alignof(int32_t));
            if (target != nullptr)
                transfer.Transfer(*target, "data");
        }
    };

    // {relative pointer to count int16; uint8 count}.
    struct ShortArray
    {
        int16_t* elements = nullptr;
        uint8_t count = 0;

        static const char* GetTypeString() { return "ShortArray"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Whether the pointer is null follows from the count and not from the address, so an
            // array without elements is stored as a zero offset. No record is asked for here.
            transfer.WriteOffsetPointer(count != 0, nullptr, alignof(int16_t));
            transfer.TransferArrayTarget(elements, count);
            // Comes after the target in the code but lands in the root, right behind the pointer:
            // at 8 with eight-byte offsets and at 4 with four-byte ones.
            transfer.Transfer(count, "count");
        }
    };

    struct DoubleAndByte
    {
        double d = 0;
        uint8_t b = 0;
        static const char* GetTypeString() { return "DoubleAndByte"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(d, "d");
            transfer.Transfer(b, "b");
        }
    };

    // An inner structure takes its padded size: the byte after it lands at 16.
    struct Nested
    {
        DoubleAndByte inner;
        uint8_t after = 0;
        static const char* GetTypeString() { return "Nested"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(inner, "inner");
            transfer.Transfer(after, "after");
        }
    };

    // A pointer given less alignment than its target needs.
    struct PointerToDouble
    {
        int32_t value = 0;
        DoubleAndByte* target = nullptr;
        BlobWrite::OffsetRecord record = {0, 0, 0};
        static const char* GetTypeString() { return "PointerToDouble"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(value, "value");
            // Promises an alignment of 4 while the target starts with a double, so the writer has
            // to raise it once it sees the target.
            transfer.WriteOffsetPointer(target != nullptr, &record, 4);
            if (target != nullptr)
                transfer.Transfer(*target, "data");
        }
    };

    // The same with a root of 12 bytes on a 4-byte target.
    struct TwoIntsThenPointer
    {
        // Two ints and a four-byte pointer make 12 bytes, a size that is not a multiple of 8, so
        // the double cannot follow directly.
        int32_t a = 1, b = 2;
        DoubleAndByte* target = nullptr;
        BlobWrite::OffsetRecord record = {0, 0, 0};
        static const char* GetTypeString() { return "TwoIntsThenPointer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
            transfer.WriteOffsetPointer(target != nullptr, &record, 4);
            if (target != nullptr)
                transfer.Transfer(*target, "data");
        }
    };

    // Copies the bytes because a position need not be aligned for T. Nothing is checked here:
    // position plus the size of T has to stay within the blob, which is why the tests assert the
    // size first. The value is read in the byte order of the machine running the test.
    template<class T>
    T At(const dynamic_array<uint8_t>& bytes, size_t position)
    {
        T value;
        memcpy(&value, bytes.data() + position, sizeof(T));
        return value;
    }

    // The writer appends to the local array, and the blob is complete once the root's transfer
    // returns. Targets have to stay alive until then.
    template<class T>
    dynamic_array<uint8_t> WriteBlob(T& root, int targetPlatform, uint32_t flags = kNoTransferFlags)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        BlobWrite writer(bytes, flags, targetPlatform);
        writer.Transfer(root, "Base");
        return bytes;
    }
}

TEST(BlobWrite, IntAndPointerOnAnEightByteTarget)
{
    int32_t target = 0x11223344;
    IntAndPointer root;
    root.value = 7;
    root.target = &target;
    const dynamic_array<uint8_t> bytes = WriteBlob(root, BlobWrite::kRunningPlatform);
    // The value takes 0 to 3, the pointer 8 to 15 and the target 16 to 19, which gives 20; the end
    // of the last area is not padded to 8.
    ASSERT_EQ(20u, bytes.size());
    EXPECT_EQ(7, At<int32_t>(bytes, 0));
    EXPECT_EQ(0, At<int32_t>(bytes, 4));  // padding up to the 8-aligned pointer
    // An offset counts from the pointer field itself and not from the start of the blob: the
    // target at 16 less the field at 8.
    EXPECT_EQ(8, At<int64_t>(bytes, 8));
    EXPECT_EQ(0x11223344, At<int32_t>(bytes, 16));
    EXPECT_EQ(8u, root.record.fieldPosition);
    EXPECT_EQ(16u, root.record.targetStart);
    // The length of the output before the target was appended. It equals the target's start here
    // because no padding was needed between them.
    EXPECT_EQ(16u, root.record.outputLength);
}

TEST(BlobWrite, IntAndPointerOnAFourByteTarget)
{
    int32_t target = 0x55;
    IntAndPointer root;
    root.value = 7;
    root.target = &target;
    // This platform number selects four-byte offsets, so the pointer follows the value at 4, the
    // root is 8 bytes long and the offset is 8 - 4 = 4.
    const dynamic_array<uint8_t> bytes = WriteBlob(root, 9);
    ASSERT_EQ(12u, bytes.size());
    EXPECT_EQ(7, At<int32_t>(bytes, 0));
    EXPECT_EQ(4, At<int32_t>(bytes, 4));
    EXPECT_EQ(0x55, At<int32_t>(bytes, 8));
}

TEST(BlobWrite, OffsetWidthByTargetPlatform)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The cast gives all elements of the braced list the same type, without which the loop would
    // not compile.
    for (int platform : {19, 24, 25, (int)BlobWrite::kRunningPlatform})
        EXPECT_TRUE(BlobWrite(bytes, 0, platform).Uses8ByteOffsets()) << platform;
    for (int platform : {-1, 0, 9, 13, 20})
        EXPECT_FALSE(BlobWrite(bytes, 0, platform).Uses8ByteOffsets()) << platform;
    // Swapping depends on the flag alone and not on the platform number, which is 0 in both lines.
    EXPECT_TRUE(BlobWrite(bytes, kSwapEndianess, 0).IsSwapping());
    EXPECT_FALSE(BlobWrite(bytes, 0, 0).IsSwapping());
}

TEST(BlobWrite, NullPointerIsZeroAndAppendsNothing)
{
    IntAndPointer root;
    root.value = 3;
    dynamic_array<uint8_t> bytes = WriteBlob(root, BlobWrite::kRunningPlatform);
    // Just the root: value, padding and a zero pointer. The record gets kNoTarget in all three
    // fields, which replaces the zeros it started with.
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0, At<int64_t>(bytes, 8));
    EXPECT_EQ(BlobWrite::kNoTarget, root.record.fieldPosition);
    EXPECT_EQ(BlobWrite::kNoTarget, root.record.targetStart);
    EXPECT_EQ(BlobWrite::kNoTarget, root.record.outputLength);
    bytes = WriteBlob(root, 9);
    ASSERT_EQ(8u, bytes.size());
    EXPECT_EQ(0, At<int32_t>(bytes, 4));
}

TEST(BlobWrite, SwappedValuesAndOffsets)
{
    int32_t target = 0x01020304;
    IntAndPointer root;
    root.value = 0x0A0B0C0D;
    root.target = &target;
    // Offsets are swapped like any other value, at their own width: 8 as a 64-bit number here and
    // 4 as a 32-bit number in the narrow blob.
    const dynamic_array<uint8_t> bytes = WriteBlob(root, BlobWrite::kRunningPlatform, kSwapEndianess);
    ASSERT_EQ(20u, bytes.size());
    EXPECT_EQ((int32_t)__builtin_bswap32(0x0A0B0C0D), At<int32_t>(bytes, 0));
    EXPECT_EQ((int64_t)__builtin_bswap64(8), At<int64_t>(bytes, 8));
    EXPECT_EQ((int32_t)__builtin_bswap32(0x01020304), At<int32_t>(bytes, 16));

    const dynamic_array<uint8_t> narrow = WriteBlob(root, 9, kSwapEndianess);
    EXPECT_EQ((int32_t)__builtin_bswap32(4), At<int32_t>(narrow, 4));
}

TEST(BlobWrite, ArrayTargetIsOneAlignedArea)
{
    int16_t elements[3] = {1, 2, 3};
    ShortArray root;
    root.elements = elements;
    root.count = 3;
    // Root: pointer at 0 (8), count at 8, size 16; elements at 16.
    const dynamic_array<uint8_t> bytes = WriteBlob(root, BlobWrite::kRunningPlatform);
    // Three elements of 2 bytes after a root of 16: 16 + 6 = 22. The third starts at 16 + 2 * 2 =
    // 20.
    ASSERT_EQ(22u, bytes.size());
    EXPECT_EQ(16, At<int64_t>(bytes, 0));
    EXPECT_EQ(3, At<uint8_t>(bytes, 8));
    EXPECT_EQ(1, At<int16_t>(bytes, 16));
    EXPECT_EQ(3, At<int16_t>(bytes, 20));
    // Four-byte target: pointer 0, count 4, size 8; elements at 8.
    const dynamic_array<uint8_t> narrow = WriteBlob(root, 9);
    ASSERT_EQ(14u, narrow.size());
    EXPECT_EQ(8, At<int32_t>(narrow, 0));
    EXPECT_EQ(3, At<uint8_t>(narrow, 4));
    // The second element, at 8 + 2.
    EXPECT_EQ(2, At<int16_t>(narrow, 10));
}

TEST(BlobWrite, InnerStructuresTakeTheirAlignedSize)
{
    Nested root;
    root.inner.d = 1.5;
    root.inner.b = 9;
    root.after = 4;
    const dynamic_array<uint8_t> bytes = WriteBlob(root, BlobWrite::kRunningPlatform);
    // The inner part holds 9 bytes and is padded to 16; the byte at 16 brings the root to 17,
    // which is rounded up to 24, the next multiple of 8.
    ASSERT_EQ(24u, bytes.size());
    EXPECT_EQ(1.5, At<double>(bytes, 0));
    EXPECT_EQ(9, At<uint8_t>(bytes, 8));
    EXPECT_EQ(4, At<uint8_t>(bytes, 16));
}

TEST(BlobWrite, APointerFollowsItsTargetWhenTheTargetNeedsMoreAlignment)
{
    DoubleAndByte target;
    target.d = 2.5;
    PointerToDouble root;
    root.target = &target;
    // Four-byte target: root is 8 bytes; the double's area starts at 8 either way.
    const dynamic_array<uint8_t> narrow = WriteBlob(root, 9);
    EXPECT_EQ(4, At<int32_t>(narrow, 4));
    EXPECT_EQ(2.5, At<double>(narrow, 8));
    // A root of 12 bytes (two ints and the pointer) would put a 4-aligned target at 12; the
    // double goes to 16 and the pointer and the record say so.
    TwoIntsThenPointer two;
    two.target = &target;
    const dynamic_array<uint8_t> bytes = WriteBlob(two, 9);
    // The target starts at 16 and its 9 bytes are padded to 16, so the blob ends at 32.
    ASSERT_EQ(32u, bytes.size());
    EXPECT_EQ(16 - 8, At<int32_t>(bytes, 8));
    EXPECT_EQ(2.5, At<double>(bytes, 16));
    EXPECT_EQ(8u, two.record.fieldPosition);
    EXPECT_EQ(16u, two.record.targetStart);
    // Here the two positions differ: the output was 12 bytes long before the target, and 4 bytes
    // of padding moved its start to 16.
    EXPECT_EQ(12u, two.record.outputLength);
}

TEST(BlobWrite, PushAndPopByHand)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BlobWrite writer(bytes, 0, BlobWrite::kRunningPlatform);
    // A new writer has no area yet; the first push opens one and clears this state.
    EXPECT_TRUE(writer.IsPushPending());
    const uint8_t source[3] = {0, 0, 0};
    // Reserves three bytes at alignment 1. Just one is written below, yet the next area still
    // starts after all three.
    writer.Push(3, source, 1);
    EXPECT_FALSE(writer.IsPushPending());
    uint8_t byte = 0xAB;
    writer.TransferBasicData(byte);
    writer.Pop();
    // The output is 3 bytes long, and alignment 8 moves the new area to 8. Its 4 bytes bring the
    // total to 12.
    writer.Push(4, source, 8);
    uint16_t half = 0x1234;
    writer.TransferBasicData(byte);
    // The position after the byte is 9, which a two-byte value rounds up to 10.
    writer.TransferBasicData(half);
    writer.Pop();
    ASSERT_EQ(12u, bytes.size());
    EXPECT_EQ(0xAB, bytes[0]);
    EXPECT_EQ(0xAB, bytes[8]);
    EXPECT_EQ(0x1234, At<uint16_t>(bytes, 10));
}

}  // namespace blob_write_tests
