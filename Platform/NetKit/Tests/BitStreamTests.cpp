// The kit's bit stream against hand-assembled bytes.
#include "Platform/NetKit/NetKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace bit_stream_tests
{
std::vector<uint8_t> Bytes(const netkit::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(NetKitBitStream, BitsFillFromTheMostSignificantBitAndWideValuesAreBigEndian)
{
    netkit::BitStream stream;
    stream.WriteBit(true);
    stream.WriteU16(0x1234);
    EXPECT_EQ(17u, stream.GetNumberOfBitsUsed());
    EXPECT_EQ((std::vector<uint8_t>{0x89, 0x1A, 0x00}), Bytes(stream));

    stream.Reset();
    stream.WriteI32(-2);
    stream.WriteFloat(1.0f);
    stream.WriteU64(0x0102030405060708ull);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}),
              Bytes(stream));
}

TEST(NetKitBitStream, ReadsWhatWasWrittenAtAnyBitOffset)
{
    netkit::BitStream stream;
    stream.WriteBit(false);
    stream.WriteBit(true);
    stream.WriteU32(0xDEADBEEF);
    stream.WriteCompressedString("call");
    stream.WriteFloat(-3.5f);

    netkit::BitStream reader(stream.GetData(), stream.GetNumberOfBytesUsed());
    bool a = true, b = false;
    uint32_t word = 0;
    std::string text;
    float value = 0;
    ASSERT_TRUE(reader.ReadBit(a) && reader.ReadBit(b) && reader.ReadU32(word) && reader.ReadCompressedString(text) &&
                reader.ReadFloat(value));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(0xDEADBEEFu, word);
    EXPECT_EQ("call", text);
    EXPECT_EQ(-3.5f, value);
}

TEST(NetKitBitStream, ReadsPastTheEndFailAndKeepThePosition)
{
    const uint8_t threeBytes[] = {0x00, 0x05, 'a'};  // a string that claims 5 bytes and has 1
    netkit::BitStream reader(threeBytes, sizeof(threeBytes));
    std::string text;
    EXPECT_FALSE(reader.ReadCompressedString(text));
    EXPECT_EQ(0u, reader.GetReadOffset());
    uint32_t word = 0;
    EXPECT_FALSE(reader.ReadU32(word));
    uint16_t half = 0;
    EXPECT_TRUE(reader.ReadU16(half));
    EXPECT_EQ(5u, half);
    EXPECT_FALSE(reader.IgnoreBits(9));
    EXPECT_TRUE(reader.IgnoreBits(8));
    bool bit = false;
    EXPECT_FALSE(reader.ReadBit(bit));
}
}  // namespace bit_stream_tests
