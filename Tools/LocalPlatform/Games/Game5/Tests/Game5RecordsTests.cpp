// Card game 5's records as the host writes and reads them: sizes and field places of every
// record, the length-prefixed card text, and what a returned table state may carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Game5/Game5Records.h"

namespace game5_records_tests
{
    using namespace game5host;

    int32_t IntAt(const std::string& b, size_t at)
    {
        // Little-endian, with each char made unsigned first: 70000 is 0x00011170 and lies as 70 11
        // 01 00, and -7 comes back from F9 FF FF FF.
        return (int32_t)((uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
                         (uint32_t)(uint8_t)b[at + 3] << 24);
    }
    uint8_t ByteAt(const std::string& b, size_t at) { return (uint8_t)b[at]; }

    // Arrays get their value at an element past the first in most cases, so that a wrong element
    // size shows as well as a wrong start.
    TEST(Game5Records, SizesAndFieldPlaces)
    {
        TableState s;
        s.myPlay.seat = 2;
        s.myPlay.level = 3;
        s.myPlay.rank = 9;
        s.myPlay.smallJokers = 4;
        s.myPlay.captionCount = 6;
        s.myPlay.cardText = "3/57/111";
        s.lastPlay.seat = 5;
        s.seatPlays[4].rank = 17;
        s.phase = 3;
        s.playerCount = 5;
        s.drawPending = 1;
        s.turnSeat = 4;
        s.infoValueA = -7;
        s.infoValueB = 70000;
        s.dealCount = 54;
        s.autoPlay[2] = {10, 1};
        s.scoreA[0] = 2;
        s.roundScore[4] = -2;
        s.scoreB[1] = 11;
        s.scoreC[3] = 9;
        s.countA[1] = 3;
        s.finishOrder[2] = 1;
        s.cardsLeft[4] = 88;
        s.inRound[0] = 1;
        s.outCount = 4;
        s.scoreOffset = 8;
        s.markedSeat = 3;
        s.pairValue[4] = 2;
        s.scoreD[0] = -5;
        s.settled[4] = 1;
        const std::string b = WriteState(s);
        // The reads below index up to byte 947, so a shorter record has to end the test here.
        ASSERT_EQ(948u, b.size());
        struct Int
        {
            size_t at;
            int32_t value;
        };
        // Each seat's automatic play is two integers, 8 bytes, so seat 3 starts at 772 + 2 * 8 =
        // 788 and its second integer is at 792. The four score arrays that follow take 5 * 4 = 20
        // bytes each: 812, 832, 852 and 872.
        const Int ints[] = {{760, -7}, {764, 70000}, {768, 54}, {772 + 16, 10}, {772 + 20, 1}, {812, 2}, {832 + 16, -2},
                            {852 + 4, 11}, {872 + 12, 9}, {920, -5}};
        for (const Int& i : ints)
            EXPECT_EQ(i.value, IntAt(b, i.at)) << i.at;
        struct Byte
        {
            size_t at;
            uint8_t value;
        };
        // In the first play the eight characters fill bytes 9 to 16 and byte 17 is zero. The rank
        // of seat 5's play is at 216 + 4 * 108 + 2 = 650. Bytes 945 to 947 are zero and bring the
        // size to a multiple of four.
        const Byte bytes[] = {{0, 2}, {1, 3}, {2, 9}, {5, 4}, {6, 6}, {8, 8}, {9, '3'}, {10, '/'}, {16, '1'}, {17, 0},
                              {108, 5}, {216 + 4 * 108 + 2, 17}, {756, 3}, {757, 5}, {758, 1}, {759, 4}, {892 + 1, 3},
                              {897 + 2, 1}, {902 + 4, 88}, {907, 1}, {912, 4}, {913, 8}, {914, 3}, {915 + 4, 2}, {940 + 4, 1},
                              {945, 0}, {947, 0}};
        for (const Byte& x : bytes)
            EXPECT_EQ(x.value, ByteAt(b, x.at)) << x.at;

        CardTable cards{};
        // Card 432 sits in row 431, at byte 431 * 12 = 5172. The table has 6480 / 12 = 540 rows,
        // more than the 432 cards that are dealt.
        cards[431] = CardRecord{432, 6, 0, 19, 0, 3, 0, 11, 0};
        const std::string t = WriteCardTable(cards);
        ASSERT_EQ(6480u, t.size());
        EXPECT_EQ(432, IntAt(t, 431 * 12));
        EXPECT_EQ(6, ByteAt(t, 431 * 12 + 4));
        EXPECT_EQ(19, ByteAt(t, 431 * 12 + 6));
        EXPECT_EQ(3, ByteAt(t, 431 * 12 + 8));
        EXPECT_EQ(11, ByteAt(t, 431 * 12 + 10));
        const std::string full = WriteFullState(s, cards);
        ASSERT_EQ(7428u, full.size());
        EXPECT_EQ(b, full.substr(0, 948));
        EXPECT_EQ(t, full.substr(948));

        // Negative values and 300 need more than one byte, so they show that each of the five
        // fields is a whole 32-bit integer.
        const std::string seat = WriteSeatRecord({3, -1, 2, 300, -4});
        ASSERT_EQ(20u, seat.size());
        EXPECT_EQ((std::vector<int32_t>{3, -1, 2, 300, -4}),
                  (std::vector<int32_t>{IntAt(seat, 0), IntAt(seat, 4), IntAt(seat, 8), IntAt(seat, 12), IntAt(seat, 16)}));
        const std::string autoPlay = WriteAutoPlay({10, 1, 4, 3});
        ASSERT_EQ(16u, autoPlay.size());
        EXPECT_EQ((std::vector<int32_t>{10, 1, 4, 3}),
                  (std::vector<int32_t>{IntAt(autoPlay, 0), IntAt(autoPlay, 4), IntAt(autoPlay, 8), IntAt(autoPlay, 12)}));
    }

    TEST(Game5Records, CardTextsAreLengthPrefixed)
    {
        // The array is not initialised, so the zero at field[9] has to come from WriteCardText
        // itself.
        uint8_t field[kCardTextField];
        ASSERT_TRUE(WriteCardText("3/57/111", field));
        EXPECT_EQ(8, field[0]);
        EXPECT_EQ(std::string("3/57/111"), std::string((const char*)field + 1, 8));
        EXPECT_EQ(0, field[9]);
        // 99 characters and the length byte are the most that fit; one character more is reported
        // as false and not cut short.
        EXPECT_TRUE(WriteCardText(std::string(99, '1'), field));
        EXPECT_FALSE(WriteCardText(std::string(100, '1'), field));
        EXPECT_EQ("1/22/333", JoinIds({1, 22, 333}));
        EXPECT_EQ("", JoinIds({}));
    }

    TEST(Game5Records, IdTextsRead)
    {
        struct Case
        {
            const char* text;
            bool ok;
            std::vector<int32_t> ids;
        };
        // Ids run from 1 to 540 with single slashes between them and none at the ends. An empty
        // text is valid and gives no ids. Signs, other separators and a number padded to four
        // digits are refused.
        const Case cases[] = {
            {"", true, {}},        {"7", true, {7}},      {"3/57/111", true, {3, 57, 111}}, {"540", true, {540}},
            {"541", false, {}},    {"0", false, {}},      {"7//8", false, {}},              {"/7", false, {}},
            {"7/", false, {}},     {"7,8", false, {}},    {"0007", false, {}},              {"-7", false, {}},
        };
        for (const Case& c : cases)
        {
            std::vector<int32_t> ids;
            EXPECT_EQ(c.ok, SplitIds(c.text, &ids)) << c.text;
            // The ids are compared only for texts that read; what a failed read leaves in the
            // vector is not laid down here.
            if (c.ok)
                EXPECT_EQ(c.ids, ids) << c.text;
        }
    }

    TEST(Game5Records, OnlyTheSendersPlayIsReadFromAReturnedState)
    {
        TableState s;
        s.myPlay.seat = 3;
        s.myPlay.cardText = "7/20";
        s.lastPlay.cardText = "not ids at all";  // never read
        const std::string b = WriteState(s);
        int seat = 0;
        std::vector<int32_t> ids;
        ASSERT_TRUE(ReadSentPlay(b, &seat, &ids));
        EXPECT_EQ(3, seat);
        EXPECT_EQ((std::vector<int32_t>{7, 20}), ids);
        // The full record is read the same way, its card table ignored. The vector still holds the
        // ids of the first read, so getting just two shows that they are replaced and not added
        // to.
        ASSERT_TRUE(ReadSentPlay(WriteFullState(s, CardTable{}), &seat, &ids));
        EXPECT_EQ((std::vector<int32_t>{7, 20}), ids);

        struct Tamper
        {
            const char* what;
            size_t at;
            uint8_t value;
        };
        // The untouched play has length 4 at byte 8 and "7/20" from byte 9. A length of 100 is one
        // past the longest text, and the letter takes the place of the slash at byte 10.
        const Tamper tampers[] = {
            {"a length past the field", 8, 100},
            {"a length past the text", 8, 6},      // takes a zero byte in
            {"a letter among the ids", 10, 'x'},
        };
        for (const Tamper& t : tampers)
        {
            // Each case starts from a fresh copy, so a refusal is due to its one changed byte.
            std::string bad = b;
            bad[t.at] = (char)t.value;
            EXPECT_FALSE(ReadSentPlay(bad, &seat, &ids)) << t.what;
        }
        // One byte too few (947) and one too many (949) are both refused: the length has to match
        // exactly.
        EXPECT_FALSE(ReadSentPlay(b.substr(0, 947), &seat, &ids));
        EXPECT_FALSE(ReadSentPlay(b + std::string(1, '\0'), &seat, &ids));
        // An empty text is a pass.
        s.myPlay.cardText.clear();
        ASSERT_TRUE(ReadSentPlay(WriteState(s), &seat, &ids));
        EXPECT_TRUE(ids.empty());
    }
}
