// The game's wire records: sizes and field offsets of both variants against hand-assembled
// bytes, round trips, fresh records, the writing errors, the text limits and Base64.
#include "Game/Tests/GameTestSupport.h"

#include <random>
#include <string>
#include <vector>

#include "Game/Games/CardGame1/ShedRecords.h"

namespace shed_records_tests
{

using namespace game_test;
using game::ShedAutoPlayNotice;
using game::ShedBytes;
using game::ShedCardSet;
using game::ShedPlayMessage;
using game::ShedPlayRecord;
using game::ShedTableState;
using game::ShedWire;

namespace
{
    void PutI32(ShedBytes& b, size_t at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + (size_t)i] = (uint8_t)((uint32_t)v >> (8 * i));
    }
    int32_t GetI32(const ShedBytes& b, size_t at)
    {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | b[at + (size_t)i];
        return (int32_t)v;
    }

    struct VariantOffsets
    {
        int32_t seats, state, message, histograms, myPlay, lastPlay, phase, seatFlags, turnSeat, cardsLeft, scoreDelta, extra64, tail;
    };
    const VariantOffsets kVariants[] = {
        { 3, 656, 1304, 192, 264, 380, 496, 500, 525, 564, 616, 628, 640 },
        { 2, 528, 1176, 128, 176, 292, 408, 412, 429, 456, 492, 500, 512 },
    };

    // Random bytes with the padding and the play texts' terminators zeroed: what a writer
    // produces, so a read and write give them back byte for byte.
    ShedBytes WritableRandomBytes(const VariantOffsets& v, uint32_t seed)
    {
        std::mt19937 random(seed);
        ShedBytes b((size_t)v.message);
        for (uint8_t& x : b)
            x = (uint8_t)random();
        for (int32_t play : { v.myPlay, v.lastPlay })
        {
            b[(size_t)play + 112] = 0;
            for (int32_t i = 113; i < 116; ++i)
                b[(size_t)(play + i)] = 0;
        }
        for (int32_t i = 1; i < 4; ++i)
            b[(size_t)(v.phase + i)] = 0;
        b[(size_t)v.turnSeat + 1] = b[(size_t)v.turnSeat + 2] = 0;
        for (int32_t c = 0; c < 54; ++c)
            b[(size_t)(v.state + 12 * c + 10)] = b[(size_t)(v.state + 12 * c + 11)] = 0;
        return b;
    }
}

TEST(ShedRecords, FieldsSitAtTheirOffsetsInBothVariants)
{
    for (const VariantOffsets& v : kVariants)
    {
        SCOPED_TRACE(v.seats);
        ShedBytes b((size_t)v.message, 0);
        b[0] = '5';                                      // seat 1's card text
        b[63] = '7';                                     // seat 2's window starts at 63
        b[(size_t)v.histograms] = '1';
        b[(size_t)v.histograms + 1] = 1;                 // below '0': skipped
        b[(size_t)v.histograms + 2] = '2';
        PutI32(b, (size_t)v.myPlay, 2);
        PutI32(b, (size_t)v.myPlay + 4, 3);
        PutI32(b, (size_t)v.myPlay + 8, 14);
        b[(size_t)v.myPlay + 12] = 9;
        b[(size_t)v.myPlay + 13] = '1';
        PutI32(b, (size_t)v.lastPlay, 1);
        b[(size_t)v.phase] = 2;
        PutI32(b, (size_t)v.seatFlags + 8, 1);           // seat 2's autoPlay
        PutI32(b, (size_t)v.seatFlags + 12, 1);
        b[(size_t)v.turnSeat - 1] = 0x5a;                // infoByte
        b[(size_t)v.turnSeat] = 2;
        PutI32(b, (size_t)v.cardsLeft + 4, 11);
        PutI32(b, (size_t)v.scoreDelta, -40);
        b[(size_t)v.extra64 + 7] = 0x77;
        PutI32(b, (size_t)v.extra64 + 8, 123456);        // extra32
        b[(size_t)v.tail + 15] = 0x66;
        PutI32(b, (size_t)v.state + 12 * 53, 10000);     // the last card
        b[(size_t)v.state + 12 * 53 + 6] = 19;
        b[(size_t)v.state + 12 * 53 + 8] = 2;
        b[(size_t)v.state + 12 * 53 + 9] = 1;

        ShedPlayMessage m;
        ASSERT_TRUE(m.Read(b.data(), b.size(), v.seats));
        EXPECT_EQ(m.state.SeatCardText(1), "5");
        EXPECT_EQ(m.state.SeatCardText(2), "7");
        EXPECT_EQ(m.state.SeatHistogram(1), "12");
        EXPECT_EQ(m.state.myPlay.seat, 2);
        EXPECT_EQ(m.state.myPlay.cardCount, 3);
        EXPECT_EQ(m.state.myPlay.keyRank, 14);
        EXPECT_EQ(m.state.myPlay.handType, 9);
        EXPECT_EQ(m.state.myPlay.Text(), "1");
        EXPECT_EQ(m.state.lastPlay.seat, 1);
        EXPECT_EQ(m.state.phase, 2);
        EXPECT_EQ(m.state.seatFlags[1].autoPlay, 1);
        EXPECT_EQ(m.state.seatFlags[1].autoPlayShown, 1);
        EXPECT_EQ(m.state.seatFlags[0].autoPlay, 0);
        EXPECT_EQ(m.state.infoByte, 0x5a);
        EXPECT_EQ(m.state.turnSeat, 2);
        EXPECT_EQ(m.state.cardsLeft[1], 11);
        EXPECT_EQ(m.state.scoreDelta[0], -40);
        EXPECT_EQ(m.state.extra64[7], 0x77);
        EXPECT_EQ(m.state.extra32, 123456);
        EXPECT_EQ(m.state.tail[15], 0x66);
        EXPECT_EQ(m.cardSet.cards[53].value, 10000);
        EXPECT_EQ(m.cardSet.cards[53].rank, 19);
        EXPECT_EQ(m.cardSet.cards[53].owner, 2);
        EXPECT_EQ(m.cardSet.cards[53].used, 1);
        EXPECT_EQ(m.ToBytes(), b);
        EXPECT_EQ(m.state.ToBytes().size(), (size_t)v.state);
    }
}

TEST(ShedRecords, RandomBytesRoundTripUnchanged)
{
    for (const VariantOffsets& v : kVariants)
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            const ShedBytes b = WritableRandomBytes(v, seed);
            ShedPlayMessage m;
            ASSERT_TRUE(m.Read(b.data(), b.size(), v.seats));
            ASSERT_EQ(m.ToBytes(), b) << v.seats << " seats, seed " << seed;
            ShedPlayMessage copy = m;  // by value: the copy's arrays are its own
            copy.state.tail[0] ^= 1;
            EXPECT_EQ(m.ToBytes(), b);
        }
}

TEST(ShedRecords, FreshRecordsHaveEveryArrayAtItsLength)
{
    for (const VariantOffsets& v : kVariants)
    {
        const ShedPlayMessage m = ShedPlayMessage::Fresh(v.seats);
        const ShedTableState& s = m.state;
        const size_t seats = (size_t)v.seats;
        EXPECT_EQ(s.seatCount, v.seats);
        EXPECT_EQ(s.seatCardTexts.size(), 64 * seats);
        EXPECT_EQ(s.seatHistograms.size(), 24 * seats);
        EXPECT_EQ(s.myPlay.cardsText.size(), 100u);
        EXPECT_EQ(s.lastPlay.cardsText.size(), 100u);
        for (const auto* a : { &s.seatValuesA, &s.seatValuesB, &s.seatValuesC, &s.cardsLeft, &s.seatValuesD, &s.seatValuesE, &s.seatValuesF, &s.scoreDelta })
            EXPECT_EQ(a->size(), seats);
        EXPECT_EQ(s.seatFlags.size(), seats);
        EXPECT_EQ(s.extra64.size(), 8u);
        EXPECT_EQ(s.tail.size(), 16u);
        EXPECT_EQ(m.cardSet.cards.size(), 54u);
        EXPECT_EQ(m.ToBytes(), ShedBytes((size_t)v.message, 0));
    }
    EXPECT_EQ(ShedTableState::Fresh(4).ToBytes(), ShedBytes());
}

TEST(ShedRecords, ShortArraysWriteNothingLongOnesAreCut)
{
    ShedPlayMessage m = ShedPlayMessage::Fresh(3);
    m.state.cardsLeft.pop_back();
    EXPECT_TRUE(m.ToBytes().empty());
    m = ShedPlayMessage::Fresh(3);
    m.state.myPlay.cardsText.resize(99);
    EXPECT_TRUE(m.ToBytes().empty());
    m = ShedPlayMessage::Fresh(2);
    m.cardSet.cards.pop_back();
    EXPECT_TRUE(m.ToBytes().empty());

    m = ShedPlayMessage::Fresh(2);
    m.state.cardsLeft = { 5, 6, 7 };
    m.state.tail.assign(20, 0x11);
    const ShedBytes b = m.ToBytes();
    ASSERT_EQ(b.size(), 1176u);
    EXPECT_EQ(GetI32(b, 456), 5);
    EXPECT_EQ(GetI32(b, 460), 6);
    EXPECT_EQ(GetI32(b, 464), 0);  // seatValuesD, not the cut third value
    EXPECT_EQ(b[527], 0x11);
    EXPECT_EQ(b[528], 0);          // the card set starts clean
}

TEST(ShedRecords, TextsKeepTheirLimits)
{
    ShedPlayRecord p = ShedPlayRecord::Fresh();
    p.SetText(std::string(150, '9'));
    EXPECT_EQ(p.Text(), std::string(99, '9'));
    EXPECT_EQ(p.cardsText[99], 0);
    // A text the server filled to the last byte still leaves with its terminator.
    p.cardsText.assign(100, '8');
    ShedBytes out(116, 0xff);
    ASSERT_TRUE(p.Write(out.data(), out.size()));
    EXPECT_EQ(out[112], 0);
    EXPECT_EQ(out[111], '8');
    EXPECT_EQ(out[113], 0);

    ShedTableState s = ShedTableState::Fresh(3);
    std::fill(s.seatCardTexts.begin() + 63, s.seatCardTexts.begin() + 126, (uint8_t)'3');
    EXPECT_EQ(s.SeatCardText(2), std::string(63, '3'));
    EXPECT_EQ(s.SeatCardText(1), "");
    EXPECT_EQ(s.SeatCardText(0), "");
    EXPECT_EQ(s.SeatCardText(4), "");
    EXPECT_EQ(s.SeatHistogram(9), "");
}

TEST(ShedRecords, ReadingTooFewBytesLeavesTheRecord)
{
    ShedTableState s = ShedTableState::Fresh(2);
    s.phase = 3;
    const ShedBytes shortBytes(655, 1);
    EXPECT_FALSE(s.Read(shortBytes.data(), shortBytes.size(), 3));
    EXPECT_FALSE(s.Read(shortBytes.data(), shortBytes.size(), 5));
    EXPECT_EQ(s.phase, 3);
    EXPECT_EQ(s.seatCount, 2);
    ShedAutoPlayNotice n;
    EXPECT_FALSE(n.Read(shortBytes.data(), 15));
}

TEST(ShedRecords, AutoPlayNoticeLayout)
{
    ShedAutoPlayNotice n{ 1, 1, 3, 2 };
    const ShedBytes b = n.ToBytes();
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(GetI32(b, 0), 1);
    EXPECT_EQ(GetI32(b, 4), 1);
    EXPECT_EQ(GetI32(b, 8), 3);
    EXPECT_EQ(b[12], 2);
    ShedAutoPlayNotice back;
    ASSERT_TRUE(back.Read(b.data(), b.size()));
    EXPECT_EQ(back.seat, 3);
    EXPECT_EQ(back.phase, 2);
}

class ShedWireTest : public GameTest
{
};

TEST_F(ShedWireTest, Base64FollowsTheStandardVectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (const auto& [plain, encoded] : vectors)
    {
        const ShedBytes bytes(plain.begin(), plain.end());
        EXPECT_EQ(Utf8(ShedWire::EncodeBase64(bytes)), encoded);
        EXPECT_EQ(ShedWire::DecodeBase64(Str(encoded.c_str())), bytes);
    }
    EXPECT_TRUE(ShedWire::DecodeBase64(Str("not*base64")).empty());
    EXPECT_TRUE(ShedWire::DecodeBase64(Str("Zm9")).empty());
    EXPECT_TRUE(ShedWire::DecodeBase64(nullptr).empty());
}

}
