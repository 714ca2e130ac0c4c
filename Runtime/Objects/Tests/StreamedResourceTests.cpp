// The streamed resource reference in every transfer kind, and the reader's 8-byte reads
// inside and across blocks, in both byte orders.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/StreamedResource.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace streamed_resource_tests
{

namespace
{
    // Checks the stored bytes of a resource reference, made of a source path, an offset and a
    // size, and reads them back through the binary, swapped and converting transfers. Expected
    // bytes are put together by the Append helpers instead of the writer, so a mistake shared by
    // writing and reading still shows. Two tests use blocks of 12 and 8 bytes to make 8-byte
    // values straddle a block edge. The rest covers the generated type tree and field-by-field
    // equality.
    StreamedResource Resource(const char* source, uint64_t offset, uint64_t size)
    {
        StreamedResource resource;
        resource.m_Source.assign(source);
        resource.m_Offset = offset;
        resource.m_Size = size;
        return resource;
    }

    std::vector<uint8_t> Write(StreamedResource& resource)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(resource, bytes);
        return serializetest::ToVector(bytes);
    }

    // Lowest byte first: 5 with size 4 gives 05 00 00 00.
    void AppendLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    }
    // Highest of the size bytes first: 5 with size 4 gives 00 00 00 05.
    void AppendBigEndian(std::vector<uint8_t>& bytes, uint64_t value, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    }
    // Adds no terminator and no length; the callers append the 4-byte length themselves.
    void AppendText(std::vector<uint8_t>& bytes, const char* text)
    {
        bytes.insert(bytes.end(), text, text + strlen(text));
    }

    // The sixteen bytes of the two constants all differ, so swapped halves, a shifted read or an
    // exchange of offset and size cannot go unnoticed.
    const uint64_t kOffset = 0x0102030405060708ull;
    const uint64_t kSize = 0x1122334455667788ull;
}

TEST(StreamedResource, AnEmptySourceHasNoPadding)
{
    StreamedResource resource = Resource("", kOffset, kSize);
    std::vector<uint8_t> expected;
    // A length of 0 is followed directly by the offset at byte 4, for 4 + 8 + 8 = 20 bytes in all.
    AppendLittleEndian(expected, 0, 4);
    AppendLittleEndian(expected, kOffset, 8);
    AppendLittleEndian(expected, kSize, 8);
    EXPECT_EQ(Write(resource), expected);
}

TEST(StreamedResource, FiveCharactersArePaddedToEight)
{
    StreamedResource resource = Resource("a.res", kOffset, kSize);
    std::vector<uint8_t> expected;
    AppendLittleEndian(expected, 5, 4);
    AppendText(expected, "a.res");
    // Three zero bytes bring the text from 5 to 8, so the offset starts at byte 12 and the whole
    // takes 28 bytes.
    expected.insert(expected.end(), 3, 0);
    AppendLittleEndian(expected, kOffset, 8);
    AppendLittleEndian(expected, kSize, 8);
    const std::vector<uint8_t> bytes = Write(resource);
    EXPECT_EQ(bytes, expected);

    StreamedResource copy;
    ASSERT_TRUE(ReadValueFromMemory(copy, serializetest::ToDynamicArray(bytes)));
    EXPECT_EQ(copy, resource);
}

TEST(StreamedResource, OtherByteOrderDataReadsBackTheSameNumbers)
{
    std::vector<uint8_t> bigEndian;
    AppendBigEndian(bigEndian, 5, 4);
    AppendText(bigEndian, "a.res");
    // Text and padding are the same in both byte orders; only the length, offset and size are
    // reversed.
    bigEndian.insert(bigEndian.end(), 3, 0);
    AppendBigEndian(bigEndian, kOffset, 8);
    AppendBigEndian(bigEndian, kSize, 8);

    StreamedResource copy;
    ASSERT_TRUE(ReadValueFromMemory<SwappedBinaryReadTransfer>(copy, serializetest::ToDynamicArray(bigEndian)));
    EXPECT_EQ(copy, Resource("a.res", kOffset, kSize));

    // And through the converting read, which reads each stored value at its position.
    StreamedResource model = Resource("a.res", kOffset, kSize);
    TypeTree tree;
    GenerateTypeTree(model, "Base", tree);
    const dynamic_array<uint8_t> source = serializetest::ToDynamicArray(bigEndian);
    MemoryCacheReader cacher(source);
    // The tree describes the layout and the flag says the numbers are reversed; the data itself
    // holds neither.
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, source.size(), kSwapEndianess, kMemDefault);
    StreamedResource converted;
    transfer.Transfer(converted, "Base");
    // Ending at byte 28 shows that the padding and both numbers were consumed, not just that the
    // values match.
    EXPECT_EQ(transfer.End(), source.size());
    EXPECT_EQ(converted, model);
}

TEST(StreamedResource, EightByteValuesAcrossABlockEdgeAreAssembled)
{
    // "abc" + 1 padding byte, then m_Offset at 8..16 across the edge of 12-byte blocks.
    StreamedResource resource = Resource("abc", kOffset, kSize);
    const std::vector<uint8_t> bytes = Write(resource);
    // 4 for the length, 4 for the padded text and 8 for each number. With 12-byte blocks, m_Offset
    // has four bytes in each block and m_Size lies wholly in the second.
    ASSERT_EQ(bytes.size(), 24u);
    serializetest::RecordingCacheReader cacher(bytes, 12);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    StreamedResource copy;
    transfer.Transfer(copy, "Base");
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
    EXPECT_EQ(copy, resource);
}

TEST(CachedReader, ReadsEightBytesAtAPositionAndSwapped)
{
    // The filler moves the first value to byte 4, off the 8-byte block grid, and brings the data
    // to 28 bytes.
    std::vector<uint8_t> bytes(4, 0xEE);
    AppendLittleEndian(bytes, kOffset, 8);  // 4..12: across the edge at 8
    AppendBigEndian(bytes, kSize, 8);       // 12..20: inside block 1
    AppendBigEndian(bytes, kOffset, 8);     // 20..28: across the edge at 24
    serializetest::RecordingCacheReader cacher(bytes, 8);
    CachedReader reader;
    reader.InitRead(cacher, 0, bytes.size());

    // Besides returning the value this leaves the position behind it, where the swapped reads
    // below go on.
    EXPECT_EQ(reader.ReadUInt64At(4), kOffset);
    EXPECT_EQ(reader.GetPosition(), 12u);
    uint64_t value = 0;
    SwappedReadUInt64(reader, value);
    EXPECT_EQ(value, kSize);
    SwappedReadUInt64(reader, value);
    EXPECT_EQ(value, kOffset);
    // Steps back from 28 to 12 and reads without swapping, so the big-endian bytes come out as the
    // reversed number.
    EXPECT_EQ(reader.ReadUInt64At(12), __builtin_bswap64(kSize));
    // End follows the last read, 12 + 8, and not the farthest byte reached, which was 28.
    EXPECT_EQ(reader.End(), 20u);
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(StreamedResource, TheTreeMarksEveryFieldAndTheStringsArray)
{
    StreamedResource resource;
    TypeTree tree;
    GenerateTypeTree(resource, "m_Resource", tree);
    // Nodes of variable length show size=-1, and so does the root, which contains one. The string
    // carries 0x4000 on top of the 0x1 that every node below the root has.
    EXPECT_EQ(std::string(DumpTypeTree(tree).c_str()),
              "StreamedResource m_Resource size=-1 flags=0x8000\n"
              "  string m_Source size=-1 flags=0x4001\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  UInt64 m_Offset size=8 flags=0x1\n"
              "  UInt64 m_Size size=8 flags=0x1\n");
}

TEST(StreamedResource, EqualityComparesEveryFieldByteForByte)
{
    const StreamedResource a = Resource("clip.resS", 16, 32);
    EXPECT_EQ(a, Resource("clip.resS", 16, 32));
    // Differs in the case of one letter only. Each unequal pair changes a single field, so leaving
    // any one field out of the comparison fails a line here.
    EXPECT_NE(a, Resource("clip.ress", 16, 32));
    EXPECT_NE(a, Resource("clip.resS", 17, 32));
    EXPECT_NE(a, Resource("clip.resS", 16, 33));
    EXPECT_NE(a, Resource("clip.res", 16, 32));
}

}  // namespace streamed_resource_tests
