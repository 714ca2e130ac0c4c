// Card game 1's table records as the host writes and reads them, against byte images
// assembled here at the offsets of the game's record tables, for both seat counts.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace shed_table_records_tests
{
    // Puts four bytes together with the lowest first, whatever the machine's byte order or the
    // alignment of the offset. The cast to uint8_t matters because char may be signed: a byte such
    // as 0xfd would otherwise widen to a negative number and fill the higher bits. The caller must
    // make sure that at + 4 lies within the string, as operator[] does not check.
    int32_t I32(const std::string& b, int at)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= (uint32_t)(uint8_t)b[(size_t)(at + i)] << (8 * i);
        return (int32_t)v;
    }

    // The offsets of the game's table for a state of three and of two seats.
    struct Offsets
    {
        // All are byte offsets from the start of the state, except seats, size and message. The
        // last is the length of a state followed by a card set of 648 bytes: 656 + 648 = 1304 and
        // 528 + 648 = 1176.
        int seats, size, histograms, myPlay, lastPlay, phase, flags, infoByte, turnSeat, valuesA, cardsLeft, tableValue, valuesF, scoreDelta,
            extra64, extra32, tail, message;
    };
    // Per-seat arrays move everything behind them, so two seats need their own table. Three text
    // windows of 63 bytes end at 189 and the histograms start at 192; with two seats they end at
    // 126 and start at 128. The numbers are written out rather than computed from the records, so
    // a changed layout fails here.
    const Offsets kThree = {3, 656, 192, 264, 380, 496, 500, 524, 525, 528, 564, 600, 604, 616, 628, 636, 640, 1304};
    const Offsets kTwo = {2, 528, 128, 176, 292, 408, 412, 428, 429, 432, 456, 480, 484, 492, 500, 508, 512, 1176};

    // Gives nearly every field a value of its own, so a swapped or shifted field shows up as a
    // wrong number. The negative entries also check that the sign survives.
    shedhost::TableState Sample(int seats)
    {
        shedhost::TableState s(seats);
        for (int i = 0; i < seats; ++i)
        {
            // Seat numbers in the records start at 1 while the arrays start at 0, so index 0 holds
            // seat 1's text, "5/18".
            s.seatCardTexts[(size_t)i] = std::to_string(i + 5) + "/" + std::to_string(i + 18);
            s.seatHistograms[(size_t)i] = "0000" + std::to_string(i + 1);
            s.seatFlags[(size_t)i].autoPlay = i == 1;
            s.seatFlags[(size_t)i].autoPlayShown = i == 1 ? 1 : 0;
            s.valuesA[(size_t)i] = 100 + i;
            s.valuesB[(size_t)i] = 200 + i;
            s.valuesC[(size_t)i] = 300 + i;
            s.cardsLeft[(size_t)i] = 16 - i;
            s.valuesD[(size_t)i] = -400 - i;
            s.valuesE[(size_t)i] = 500 + i;
            s.valuesF[(size_t)i] = 600 + i;
            s.scoreDelta[(size_t)i] = -700 - i;
        }
        s.myPlay.seat = 2;
        s.myPlay.cardCount = 3;
        s.myPlay.keyRank = 14;
        s.myPlay.handType = 9;
        s.myPlay.cardsText = "1/14/27";
        s.lastPlay.seat = 1;
        s.lastPlay.cardCount = 1;
        s.lastPlay.keyRank = 5;
        s.lastPlay.handType = 1;
        s.lastPlay.cardsText = "5";
        s.phase = 2;
        s.infoByte = 0x5a;
        s.turnSeat = 3;
        s.tableValue = 77;
        // Only the last byte of extra64, and of tail below, is set, which pins where each array
        // ends as well as where it starts.
        s.extra64[7] = 0x77;
        s.extra32 = 123456;
        s.tail[15] = 0x66;
        return s;
    }

    // Carries one Offsets per run, so the same checks serve both layouts.
    class ShedTableRecordsTest : public ::testing::TestWithParam<Offsets>
    {
    };

    TEST_P(ShedTableRecordsTest, AStateSitsAtTheOffsetsOfTheGamesTable)
    {
        const Offsets o = GetParam();
        const shedhost::TableState s = Sample(o.seats);
        const std::string b = shedhost::WriteState(s);
        // An ASSERT, because the lines below index the string at fixed offsets: reading on in a
        // shorter one would be undefined or make substr throw.
        ASSERT_EQ((int)b.size(), o.size);
        EXPECT_EQ(shedhost::StateBytes(o.seats), o.size);
        EXPECT_EQ(shedhost::MessageBytes(o.seats), o.message);
        // The card texts: windows of 63 bytes at (seat - 1) * 63.
        EXPECT_EQ(b.substr(0, 4), std::string("5/18"));
        EXPECT_EQ(b.substr(63, 4), std::string("6/19"));
        // With two seats, byte 126 lies past the last text window, so there is no third text to
        // look for.
        if (o.seats == 3)
        {
            EXPECT_EQ(b.substr(126, 4), std::string("7/20"));
        }
        // Each seat's histogram takes 24 bytes, so seat 2's text starts 24 after the first.
        EXPECT_EQ(b.substr((size_t)o.histograms + 24, 5), "00002");
        EXPECT_EQ(I32(b, o.myPlay), 2);
        EXPECT_EQ(I32(b, o.myPlay + 4), 3);
        EXPECT_EQ(I32(b, o.myPlay + 8), 14);
        // Seat, card count and key rank take four bytes each, which puts the one-byte hand type at
        // 12 and the text right behind it at 13.
        EXPECT_EQ((uint8_t)b[(size_t)o.myPlay + 12], 9);
        // The explicit length of 8 keeps the terminating 0 in the expected string; without it the
        // constructor would stop after the seven visible characters.
        EXPECT_EQ(b.substr((size_t)o.myPlay + 13, 8), std::string("1/14/27\0", 8));
        EXPECT_EQ(I32(b, o.lastPlay), 1);
        EXPECT_EQ(b[(size_t)o.lastPlay + 13], '5');
        EXPECT_EQ((uint8_t)b[(size_t)o.phase], 2);
        EXPECT_EQ(I32(b, o.flags + 8), 1);  // seat 2's autoPlay
        EXPECT_EQ(I32(b, o.flags + 12), 1);
        EXPECT_EQ(I32(b, o.flags), 0);
        EXPECT_EQ((uint8_t)b[(size_t)o.infoByte], 0x5a);
        EXPECT_EQ((uint8_t)b[(size_t)o.turnSeat], 3);
        EXPECT_EQ(I32(b, o.valuesA + 4), 101);
        EXPECT_EQ(I32(b, o.cardsLeft + 4), 15);
        // The per-seat arrays follow each other without gaps, four bytes a seat. For three seats
        // valuesC starts at 564 - 12 = 552.
        EXPECT_EQ(I32(b, o.cardsLeft - 4 * o.seats), 300);  // valuesC just before cardsLeft
        EXPECT_EQ(I32(b, o.cardsLeft + 4 * o.seats), -400);  // valuesD after it
        EXPECT_EQ(I32(b, o.tableValue), 77);
        EXPECT_EQ(I32(b, o.valuesF), 600);
        EXPECT_EQ(I32(b, o.scoreDelta + 4), -701);
        EXPECT_EQ((uint8_t)b[(size_t)o.extra64 + 7], 0x77);
        EXPECT_EQ(I32(b, o.extra32), 123456);
        EXPECT_EQ((uint8_t)b[(size_t)o.tail + 15], 0x66);

        shedhost::TableState back(o.seats);
        ASSERT_TRUE(shedhost::ReadState(b, o.seats, &back));
        // Writing the state read back must give the same bytes, which also covers fields with no
        // check of their own above, such as valuesB and valuesE.
        EXPECT_EQ(shedhost::WriteState(back), b);
        EXPECT_EQ(back.seatCardTexts, s.seatCardTexts);
        EXPECT_EQ(back.seatHistograms, s.seatHistograms);
        EXPECT_EQ(back.myPlay.cardsText, "1/14/27");
        EXPECT_EQ(back.scoreDelta, s.scoreDelta);
        // The length must match exactly: one extra zero byte is refused, and so is the right image
        // read with the wrong seat count, since the sizes 656 and 528 differ.
        EXPECT_FALSE(shedhost::ReadState(b + '\0', o.seats, &back));
        EXPECT_FALSE(shedhost::ReadState(b, o.seats == 3 ? 2 : 3, &back));
    }

    INSTANTIATE_TEST_SUITE_P(BothVariants, ShedTableRecordsTest, ::testing::Values(kThree, kTwo));

    // The two kinds of text end differently. A play's text keeps at most 99 characters plus a 0,
    // while a seat's text may fill all 63 bytes with no 0 at the end, so a reader must stop at the
    // window's edge and not search for a terminator.
    TEST(ShedTableRecordsTest, TextsAreCutToTheirFieldsAndAFullWindowReadsWhole)
    {
        shedhost::TableState s(3);
        s.myPlay.cardsText = std::string(150, '8');
        s.seatCardTexts[1] = std::string(80, '3');
        const std::string b = shedhost::WriteState(s);
        // The play's text starts at 264 + 13 = 277, so its 99th character sits at 375 and the 0 at
        // 376.
        EXPECT_EQ(b[264 + 13 + 98], '8');
        EXPECT_EQ(b[264 + 13 + 99], '\0');  // the terminating 0 always written
        EXPECT_EQ(b.substr(63, 63), std::string(63, '3'));
        EXPECT_EQ(b[126], '\0');  // seat 3's window is its own
        shedhost::TableState back(3);
        ASSERT_TRUE(shedhost::ReadState(b, 3, &back));
        EXPECT_EQ(back.seatCardTexts[1], std::string(63, '3'));
        EXPECT_EQ(back.myPlay.cardsText, std::string(99, '8'));
    }

    // A card takes 12 bytes and a set has 54, hence 648. Index 53 is the last card, at byte 636,
    // so a wrong card size or count would move it.
    TEST(ShedTableRecordsTest, CardSetsNoticesAndPlayMessagesSitWhereTheTableSays)
    {
        shedhost::CardSet cards;
        cards.cards[53].value = 10000;
        cards.cards[53].rank = 19;
        cards.cards[53].owner = 2;
        cards.cards[53].used = 1;
        cards.cards[53].b4 = 0x11;
        cards.cards[53].b7 = 0x22;
        const std::string c = shedhost::WriteCardSet(cards);
        ASSERT_EQ(c.size(), 648u);
        EXPECT_EQ(I32(c, 12 * 53), 10000);
        EXPECT_EQ((uint8_t)c[12 * 53 + 4], 0x11);
        EXPECT_EQ((uint8_t)c[12 * 53 + 6], 19);
        EXPECT_EQ((uint8_t)c[12 * 53 + 7], 0x22);
        EXPECT_EQ((uint8_t)c[12 * 53 + 8], 2);
        EXPECT_EQ((uint8_t)c[12 * 53 + 9], 1);

        shedhost::AutoPlayNotice notice;
        notice.on = 1;
        notice.onShown = 1;
        notice.seat = 3;
        notice.phase = 2;
        const std::string n = shedhost::WriteNotice(notice);
        // Three four-byte numbers and the phase byte use 13 bytes, and the record is still 16
        // long.
        ASSERT_EQ(n.size(), 16u);
        EXPECT_EQ(I32(n, 0), 1);
        EXPECT_EQ(I32(n, 4), 1);
        EXPECT_EQ(I32(n, 8), 3);
        EXPECT_EQ((uint8_t)n[12], 2);

        // The state comes first and the card set follows directly, so with two seats the last
        // card's value is at 528 + 636 = 1164.
        const std::string m = shedhost::WritePlayMessage(Sample(2), cards);
        ASSERT_EQ(m.size(), 1176u);
        EXPECT_EQ(I32(m, 528 + 12 * 53), 10000);
        shedhost::TableState state(2);
        shedhost::CardSet back;
        ASSERT_TRUE(shedhost::ReadPlayMessage(m, 2, &state, &back));
        EXPECT_EQ(back.cards[53].owner, 2);
        EXPECT_EQ(state.myPlay.handType, 9);
        // Three seats need 1304 bytes, so this message of 1176 is refused.
        EXPECT_FALSE(shedhost::ReadPlayMessage(m, 3, &state, &back));
    }

    // The text must come in full groups of four with padding only at the end. Line breaks and the
    // URL-safe characters - and _ are refused, while an empty text is valid and gives no bytes.
    // "AAE=" holds two bytes, 0 and 1, its one = marking the missing third.
    TEST(ShedTableRecordsTest, OnlyPaddedStandardBase64Decodes)
    {
        const struct
        {
            const char* text;
            bool reads;
            // Built with explicit lengths, because the expected bytes contain zeros that would end
            // a plain C string.
            std::string bytes;
        } cases[] = {
            {"", true, ""},          {"AAEC", true, std::string("\0\1\2", 3)}, {"AAE=", true, std::string("\0\1", 2)},
            {"AA==", true, std::string(1, '\0')}, {"AAE", false, ""},         {"AA=C", false, ""},
            {"A===", false, ""},     {"AA\nA", false, ""},                   {"AA-_", false, ""},
            {"====", false, ""},
        };
        for (const auto& c : cases)
        {
            std::string bytes;
            EXPECT_EQ(shedhost::DecodeRecordText(c.text, &bytes), c.reads) << c.text;
            // Encoding the decoded bytes must give back the same text, padding included.
            if (c.reads)
            {
                EXPECT_EQ(bytes, c.bytes) << c.text;
                EXPECT_EQ(shedhost::EncodeRecordText(bytes), c.text);
            }
        }
    }
}
