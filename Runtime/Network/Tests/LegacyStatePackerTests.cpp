// Packed view IDs against hand-assembled bits, and the state packer in plain and delta mode.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Platform/NetKit/NetKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/Legacy/BitstreamPacker.h"

namespace legacy_state_packer_tests
{
// Copies the used bytes, so a partly filled last byte counts as a whole one: 12 bits give two
// bytes.
std::vector<uint8_t> Bytes(const netkit::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// Spells a 32-bit form most significant byte first, the order the stream puts it in: 0xA0004000
// becomes A0 00 40 00.
std::vector<uint8_t> Be32(uint32_t v) { return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v}; }

struct PackCase
{
    NetworkViewID id;
    // Expected length of the packed form. Zero means that the ID fits no form and WriteViewID must
    // leave the stream untouched.
    uint32_t bits;
    std::vector<uint8_t> bytes;
};

class LegacyViewIDPacking : public ::testing::TestWithParam<PackCase>
{
};

TEST_P(LegacyViewIDPacking, WritesTheFormItsRangeSelectsAndReadsItBack)
{
    const PackCase& c = GetParam();
    netkit::BitStream stream;
    WriteViewID(stream, c.id);
    EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed());
    EXPECT_EQ(c.bytes, Bytes(stream));
    // An ID out of range wrote nothing, so there is nothing to read back.
    if (c.bits == 0)
        return;
    // Filled with values that no case uses, so a field that ReadViewID left alone would break the
    // comparison.
    NetworkViewID back{9, 9, 9};
    ASSERT_TRUE(ReadViewID(stream, back));
    EXPECT_EQ(c.id, back);
}

// A leading 0 bit selects 16 bits and 1 0 selects 32; the type bit follows, 1 for allocated. An
// allocated ID has 14 or 29 bits for its number, so 16383 is the last short one and 536870911 the
// last that fits. A scene ID splits the same bits into 4 + 10 or 15 + 14: {16, 5} gives 16 << 14 |
// 5 = 0x40005 under the leading 1 0 0, hence 0x80040005. 32768 needs a 16th bit and is refused.
INSTANTIATE_TEST_SUITE_P(
    Ranges, LegacyViewIDPacking,
    ::testing::Values(PackCase{{0, 16383, NetworkViewID::kAllocated}, 16, {0x7F, 0xFF}},
                      PackCase{{0, 16384, NetworkViewID::kAllocated}, 32, Be32(0xA0004000)},
                      PackCase{{0, 536870911, NetworkViewID::kAllocated}, 32, Be32(0xBFFFFFFF)},
                      PackCase{{15, 1023, NetworkViewID::kScene}, 16, {0x3F, 0xFF}},
                      PackCase{{0, 1024, NetworkViewID::kScene}, 32, Be32(0x80000400)},
                      PackCase{{16, 5, NetworkViewID::kScene}, 32, Be32(0x80040005)},
                      PackCase{{0, 536870912, NetworkViewID::kAllocated}, 0, {}},
                      PackCase{{32768, 5, NetworkViewID::kScene}, 0, {}}));

TEST(LegacyViewIDReading, ShortAndWideForms)
{
    NetworkViewID id{1, 2, 3};
    netkit::BitStream fifteen(std::vector<uint8_t>{0x7F, 0xFE}.data(), 2);
    // Skipping one of the 16 bits leaves 15, one fewer than the shortest form needs.
    fifteen.SetReadOffset(1);
    EXPECT_FALSE(ReadViewID(fifteen, id));
    EXPECT_EQ(NetworkViewID{}, id) << "cleared first";

    const uint8_t longTruncated[] = {0xA0, 0x00, 0x40};  // a 32-bit form with 22 bits behind its two
    netkit::BitStream truncated(longTruncated, sizeof(longTruncated));
    EXPECT_FALSE(ReadViewID(truncated, id));

    std::vector<uint8_t> wide(8, 0);
    wide[0] = 0xE0;  // 1 1: the 64-bit form; 1: type 0
    // All 64 bits are there and those after the first three are zero, so the result has both
    // numbers 0.
    netkit::BitStream wideStream(wide.data(), 8);
    ASSERT_TRUE(ReadViewID(wideStream, id));
    EXPECT_EQ((NetworkViewID{0, 0, NetworkViewID::kAllocated}), id);
    // The same leading bits still announce 64 bits, but only 32 are present, so the read must
    // fail.
    netkit::BitStream wideShort(wide.data(), 4);
    EXPECT_FALSE(ReadViewID(wideShort, id));
}

// [SECTION] The packer
struct Values
{
    bool flag = false;
    uint8_t small = 0;
    int32_t number = 0;
    float value = 0;
    Vector3f position = Vector3f(0, 0, 0);
    // All four components are zero, not the identity rotation, so that it equals the zeros a
    // missing previous state stands for.
    Quaternionf rotation = Quaternionf(0, 0, 0, 0);
    NetworkViewID id;
    // Three zero characters, matching the length of 3 that Pack passes.
    std::string text = std::string(3, '\0');

    // Serves both directions: the packer's last constructor argument decides whether the fields
    // are written or filled in. The stream carries no field names, so writer and reader must use
    // the same order and the same withText.
    void Pack(BitstreamPacker& packer, float maxDelta, bool withText = true)
    {
        packer.Serialize(flag);
        packer.Serialize(small);
        packer.Serialize(number);
        packer.Serialize(value, maxDelta);
        packer.Serialize(position, maxDelta);
        packer.Serialize(rotation, maxDelta);
        packer.Serialize(id);
        if (withText)
            packer.Serialize(text, 3);
    }
};

TEST(LegacyStatePacker, AnAllZeroStateAgainstNothingSendsOnlyZeroBits)
{
    netkit::BitStream stream;
    std::vector<uint8_t> state;
    // Without a previous state the values are compared with zeros, and the new state is collected
    // in the vector.
    BitstreamPacker packer(stream, nullptr, 0, &state, false);
    Values zero;
    zero.Pack(packer, 0.001f, false);
    // HasWritten tells whether a value went out, not whether the stream holds bits: 12 bits are
    // there and it is still false.
    EXPECT_FALSE(packer.HasWritten());
    // One change bit each for small, number, value and id, three for position and four for
    // rotation make 11.
    EXPECT_EQ(12u, stream.GetNumberOfBitsUsed());  // the bool and 11 change bits
    for (uint8_t byte : Bytes(stream))
        EXPECT_EQ(0, byte);
    // The state holds every field at full size even when none was sent: 50 bytes, the last 12 for
    // the view ID.
    EXPECT_EQ(1u + 1 + 4 + 4 + 12 + 16 + 12, state.size());
}

TEST(LegacyStatePacker, DeltaRoundTripGivesBothSidesTheSameState)
{
    Values sent;
    sent.flag = true;
    sent.small = 7;
    // Negative and too large for 16 bits, so a narrowed or unsigned transfer would show.
    sent.number = -40000;
    sent.value = 2.5f;
    sent.position = Vector3f(1, 2, 3);
    sent.rotation = Quaternionf(0, 0, 0, 1);
    sent.id = NetworkViewID{0, 4000, NetworkViewID::kAllocated};
    sent.text = "abc";

    netkit::BitStream stream;
    std::vector<uint8_t> writerState;
    BitstreamPacker writer(stream, nullptr, 0, &writerState, false);
    sent.Pack(writer, 0.001f);
    EXPECT_TRUE(writer.HasWritten());

    std::vector<uint8_t> readerState;
    Values got;
    BitstreamPacker reader(stream, nullptr, 0, &readerState, true);
    got.Pack(reader, 0.001f);
    EXPECT_TRUE(reader.IsOk());
    // Both sides use this state as the base of the next delta, so a single differing byte would
    // make later updates decode wrongly.
    EXPECT_EQ(writerState, readerState);
    EXPECT_EQ(sent.number, got.number);
    EXPECT_EQ(sent.id, got.id);
    EXPECT_EQ(sent.text, got.text);
    EXPECT_EQ(sent.position.z, got.position.z);
    EXPECT_TRUE(got.flag);

    // The same values again: only change bits (and the bool) go, nothing is written.
    netkit::BitStream again;
    std::vector<uint8_t> next;
    // The state the first pass collected is now the previous one, so each value is compared with
    // itself.
    BitstreamPacker repeat(again, writerState.data(), writerState.size(), &next, false);
    sent.Pack(repeat, 0.001f);
    EXPECT_FALSE(repeat.HasWritten());
    EXPECT_EQ(13u, again.GetNumberOfBitsUsed());  // the bool and 12 change bits
    EXPECT_EQ(writerState, next);
}

// Packs one float against the state in last and replaces last with the state that results. The
// return value is the float stored there: the new value if it was sent, otherwise the old one.
float PackOneFloat(float value, std::vector<uint8_t>& last, float maxDelta, bool& written)
{
    netkit::BitStream stream;
    std::vector<uint8_t> next;
    BitstreamPacker packer(stream, last.data(), last.size(), &next, false);
    packer.Serialize(value, maxDelta);
    written = packer.HasWritten();
    // An unsent value leaves the old one in the state. The next call therefore measures from the
    // last value sent, not from the last one offered.
    last = next;
    float stored;
    memcpy(&stored, last.data(), 4);
    return stored;
}

TEST(LegacyStatePacker, FloatsWithinTheMaximumDeltaOfTheLastSentValueStay)
{
    std::vector<uint8_t> last(4, 0);
    // 0.5, 0.75 and 0.25 are exact in binary, so the difference is exactly the limit, without
    // rounding.
    float half = 0.5f;
    memcpy(last.data(), &half, 4);
    bool written = true;
    EXPECT_EQ(0.5f, PackOneFloat(0.75f, last, 0.25f, written));
    EXPECT_FALSE(written) << "exactly the maximum delta is unchanged";
    EXPECT_EQ(0.8f, PackOneFloat(0.8f, last, 0.25f, written));
    EXPECT_TRUE(written);

    // Jitter around the last value sent never goes out...
    for (int i = 0; i < 50; ++i)
    {
        // Alternates between 0.6 and 1.0. Neighbouring values are 0.4 apart, but each is only 0.2
        // from the stored 0.8.
        PackOneFloat(0.8f + (i % 2 ? 0.2f : -0.2f), last, 0.25f, written);
        ASSERT_FALSE(written) << i;
    }
    // ...but a steady drift adds up against it and is sent once it exceeds the delta.
    float position = 0.8f;
    int sends = 0;
    for (int i = 0; i < 10; ++i)
    {
        position += 0.1f;
        PackOneFloat(position, last, 0.25f, written);
        sends += written;
    }
    // Starting from 0.8, the third step reaches 1.1, which is 0.3 away, and is sent. The sixth and
    // ninth follow in the same way, and the tenth is only 0.1 past the last one sent.
    EXPECT_EQ(3, sends);
}

TEST(LegacyStatePacker, ARunOutReadClearsOkAndKeepsThePreviousValue)
{
    std::vector<uint8_t> previous = {0x2A, 0, 0, 0};  // int32 42 in host order
    netkit::BitStream empty;
    std::vector<uint8_t> state;
    BitstreamPacker reader(empty, previous.data(), previous.size(), &state, true);
    int32_t value = 0;
    reader.Serialize(value);
    EXPECT_FALSE(reader.IsOk());
    // Not even a change bit could be read, so the value comes from the previous state and replaces
    // the 0 set above.
    EXPECT_EQ(42, value);

    // Seven bits remain after the change bit, too few for an int32.
    const uint8_t changedButShort[] = {0x80};  // change bit 1, then nothing
    netkit::BitStream shortStream(changedButShort, 1);
    BitstreamPacker shortReader(shortStream, previous.data(), previous.size(), &state, true);
    shortReader.Serialize(value);
    EXPECT_FALSE(shortReader.IsOk());
    EXPECT_EQ(42, value);
}

TEST(LegacyStatePacker, PlainModeWritesEveryValueBigEndian)
{
    netkit::BitStream stream;
    // Neither a previous state nor a vector for the new one: this selects plain mode, in which no
    // change bits are sent.
    BitstreamPacker packer(stream, nullptr, 0, nullptr, false);
    int32_t number = 0x01020304;
    float value = 1.0f;
    packer.Serialize(number);
    packer.Serialize(value, 0.5f);
    EXPECT_TRUE(packer.HasWritten());
    // Exactly eight bytes shows that no change bits are mixed in. 1.0f is 0x3F800000, and the
    // maximum delta of 0.5 does not hold it back.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 0x3F, 0x80, 0, 0}), Bytes(stream));
}
}  // namespace legacy_state_packer_tests
