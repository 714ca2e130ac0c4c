// The host's packer and reader of the 1608-byte record: fields at the layout's offsets, texts
// cut and ended as the layout says, the packed card lists, and a wrong length refused.
#include <gtest/gtest.h>

#include <string.h>

#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"

namespace ai_card_record_tests
{
    using namespace aicardhost;

    // Builds a signed 32-bit number from four bytes, low byte first: f9 ff ff ff gives -7. The top
    // byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by 24
    // would not fit a signed int. The caller must make sure that at + 3 lies inside the buffer.
    int32_t I32At(const std::vector<uint8_t>& b, size_t at) { return (int32_t)(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24); }

    // A record with telling values spread over its fields, including negative numbers and both
    // ends of the card table, so that a field written to the wrong place or with the wrong width
    // shows up. The names byte0, text16, value28 and values296 carry their byte offsets.
    Record Filled()
    {
        Record r;
        r.byte0 = 9;
        r.landlordSeat = 2;
        r.firstBidSeat = 3;
        r.highBid = 2;
        r.specialResult = 1;
        r.text16 = "abc";
        r.value28 = -7;
        r.phase = kPhaseChoice;
        r.turnSeat = 1;
        r.bottomCards = PackText("54,1,2");
        r.choiceSeat = 3;
        r.choice = 1;
        r.bidSeat = 2;
        r.bidValue = 3;
        r.play.seat = 2;
        r.play.cards = PackText("14,27");
        r.play.handType = 2;
        r.lead.seat = 3;
        r.lead.cards = PackText("13,26");
        r.lead.handType = 2;
        r.values296 = {-1, 2, -3};
        r.noteText = "note";
        r.seatScores = {4, -2, -2};
        r.cardCount = 54;
        // Only the first and the last of the 54 rows are filled, which is enough to check where
        // the table starts and how wide a row is. The members not named keep their defaults.
        r.cards[0] = {.value = 53, .strength = 17, .owner = 1, .played = 1};
        r.cards[53] = {.value = 7, .short8 = -300, .strength = 7, .owner = 3};
        return r;
    }

    // The bytes are checked directly and not through Read, because the same mistake in Pack and
    // Read would cancel out in a round trip.
    TEST(AiCardRecordTest, FieldsSitAtTheLayoutsOffsets)
    {
        const std::vector<uint8_t> b = Pack(Filled());
        // An assertion that stops the test, since the lines below index up to the end of the
        // record.
        ASSERT_EQ(1608u, b.size());
        EXPECT_EQ(9, b[0]);
        EXPECT_EQ(2, b[1]);
        EXPECT_EQ(3, b[3]);
        EXPECT_EQ(2, b[4]);
        EXPECT_EQ(1, b[5]);
        EXPECT_EQ(0, memcmp(&b[16], "abc\0", 4));
        EXPECT_EQ(-7, I32At(b, 28));
        EXPECT_EQ(10, b[32]);
        EXPECT_EQ(1, b[35]);
        // The literal is split after \x06 because the hex escape would otherwise swallow the
        // digits 54. The eight bytes are the length 6, six characters and the closing zero.
        EXPECT_EQ(0, memcmp(&b[36], "\x06" "54,1,2\0", 8));
        EXPECT_EQ(3, b[56]);
        EXPECT_EQ(1, b[57]);
        EXPECT_EQ(2, b[58]);
        EXPECT_EQ(3, b[59]);
        EXPECT_EQ(2, b[60]);
        // The play block starts at 60 and the lead block at 172, built alike: the seat comes
        // first, the cards 8 bytes in and the hand type 96 bytes in. The lead's cards are
        // therefore at 172 + 8 = 180.
        EXPECT_EQ(0, memcmp(&b[68], "\x05" "14,27\0", 7));
        EXPECT_EQ(2, I32At(b, 60 + 96));
        EXPECT_EQ(3, b[172]);
        EXPECT_EQ(0, memcmp(&b[180], "\x05" "13,26\0", 7));
        // These values are 16 bits wide: -1 fills bytes 296 and 297 with ff, and the 2 follows at
        // 298.
        EXPECT_EQ(0xff, b[296]);
        EXPECT_EQ(0xff, b[297]);
        EXPECT_EQ(2, b[298]);
        EXPECT_EQ(0, memcmp(&b[312], "note\0", 5));
        EXPECT_EQ(4, I32At(b, 512));
        EXPECT_EQ(-2, I32At(b, 516));
        EXPECT_EQ(-2, I32At(b, 520));
        EXPECT_EQ(54, I32At(b, 524));
        EXPECT_EQ(53, I32At(b, 528));
        EXPECT_EQ(17, b[528 + 11]);
        EXPECT_EQ(1, b[528 + 13]);
        EXPECT_EQ(1, b[528 + 15]);
        // Card rows are 20 bytes long and start at 528, so row 53 starts at 1588 and ends at 1608,
        // exactly the record's length.
        const size_t last = 528 + 53 * 20;
        EXPECT_EQ(7, I32At(b, last));
        EXPECT_EQ(0xd4, b[last + 8]);  // -300, little-endian
        EXPECT_EQ(0xfe, b[last + 9]);
        EXPECT_EQ(3, b[last + 13]);
        EXPECT_EQ(1608u, last + 20);
    }

    // The round trip compares whole records, which also covers fields whose offsets are not
    // checked one by one.
    TEST(AiCardRecordTest, ReadingBackGivesTheSameRecordAndAWrongLengthIsRefused)
    {
        const Record r = Filled();
        std::vector<uint8_t> b = Pack(r);
        Record back;
        ASSERT_TRUE(Read(b.data(), b.size(), &back));
        EXPECT_EQ(r, back);
        for (size_t length : {size_t(0), size_t(1607), size_t(1609), size_t(524)})
        {
            // The target starts as a filled record and the input is bytes of 1, so even a partial
            // read before the refusal would change it and be noticed.
            Record untouched = r;
            std::vector<uint8_t> other(length, 1);
            EXPECT_FALSE(Read(other.data(), other.size(), &untouched)) << length;
            EXPECT_EQ(r, untouched) << length;
        }
    }

    // Writing and reading differ on purpose at the limit of the 81-byte field: Pack keeps 80
    // characters and a closing zero, while Read accepts 81 characters from a sender that left the
    // zero out.
    TEST(AiCardRecordTest, TextsAreCutToTheirFieldAndEndAtTheirFirstZero)
    {
        Record r;
        r.play.cards = std::string(90, '7');
        std::vector<uint8_t> b = Pack(r);
        EXPECT_EQ(std::string(80, '7'), std::string(reinterpret_cast<const char*>(&b[68]), 80));
        EXPECT_EQ(0, b[148]);
        // A received field with no zero in its 81 bytes reads as its 81 characters.
        memset(&b[68], '8', 81);
        Record back;
        ASSERT_TRUE(Read(b.data(), b.size(), &back));
        EXPECT_EQ(std::string(81, '8'), back.play.cards);
        // The field's 81 bytes end at offset 148, so a full field must not spill into the number
        // that follows.
        EXPECT_EQ(0, back.play.value92);
    }

    // PackText puts one length character before the text, so "1,2,3" becomes \x05 and its five
    // characters. An empty list stays empty, without a length character of 0.
    TEST(AiCardRecordTest, CardListsPackWithTheirLengthFirst)
    {
        struct Case
        {
            std::string plain, packed;
        };
        const Case cases[] = {{"", ""}, {"5", std::string("\x01") + "5"}, {"1,2,3", std::string("\x05") + "1,2,3"}};
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.packed, PackText(c.plain)) << c.plain;
            EXPECT_EQ(c.plain, UnpackText(c.packed)) << c.plain;
        }
        EXPECT_EQ("12", UnpackText("12"));  // every character '/' or above: not packed
        // The length of 3 decides where the list ends, so the characters left behind it in the
        // field are dropped.
        EXPECT_EQ("1,2", UnpackText(std::string("\x03") + "1,2xyz"));
    }

    // An empty text is a valid list of no cards, which is how a pass is written. Empty items,
    // signs, other separators and numbers too large for 32 bits make the whole list fail.
    TEST(AiCardRecordTest, CardListsSplitOnlyWhenWellFormed)
    {
        struct Case
        {
            const char* text;
            bool ok;
            std::vector<int32_t> values;
        };
        const Case cases[] = {
            {"", true, {}},         {"54", true, {54}},   {"1,2,33", true, {1, 2, 33}}, {",1", false, {}},
            {"1,,2", false, {}},    {"1,", false, {}},    {"a", false, {}},            {"1;2", false, {}},
            {"-1", false, {}},      {"99999999999", false, {}},
        };
        for (const Case& c : cases)
        {
            std::vector<int32_t> values;
            EXPECT_EQ(c.ok, SplitCards(c.text, &values)) << c.text;
            // The output is compared only after success; what a failed split leaves in it is not
            // settled here, so callers should not rely on it.
            if (c.ok)
            {
                EXPECT_EQ(c.values, values) << c.text;
            }
        }
        EXPECT_EQ("3,14,54", JoinCards({3, 14, 54}));
    }
}
