// The game's wire records: sizes and field offsets of both variants against hand-assembled
// bytes, round trips, fresh records, short and long arrays, the text limits, too few bytes
// and Base64.
#include "Game/Tests/GameTestSupport.h"

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/ShedRecords.h"

namespace shed_records_tests
{

using namespace game_test;
using game::GameUtil;
using game::ShedAutoPlayNotice;
using game::ShedBytes;
using game::ShedCardSet;
using game::ShedPlayMessage;
using game::ShedPlayRecord;
using game::ShedTableState;
using game::ShedWire;

namespace
{
    // Compared with the raised text as a whole, so the wording and punctuation must match the
    // exception exactly. The short-array test expects it for both a table state array and the card
    // array.
    const char* const kShortArrayMessage =
        "Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout.";

    ShedBytes Zeros(int32_t length) { return Array<uint8_t>::New(length); }
    // Writes the low byte first whatever the host's byte order. The cast to unsigned makes the
    // shifts well defined for negatives: -40 is 0xFFFFFFD8 and lands as D8 FF FF FF.
    void PutI32(const ShedBytes& b, int32_t at, int32_t v)
    {
        for (int32_t i = 0; i < 4; ++i)
            b->at(at + i) = (uint8_t)((uint32_t)v >> (8 * i));
    }
    // Walks down from the highest byte, so the byte at the lowest offset ends in the lowest eight
    // bits, undoing PutI32.
    int32_t GetI32(const ShedBytes& b, int32_t at)
    {
        uint32_t v = 0;
        for (int32_t i = 3; i >= 0; --i)
            v = v << 8 | b->at(at + i);
        return (int32_t)v;
    }
    // The null test sits in the loop condition ahead of get_Length, so a null array gives an empty
    // vector and compares equal to an array of length zero.
    std::vector<uint8_t> Plain(const ShedBytes& b)
    {
        std::vector<uint8_t> out;
        for (int32_t i = 0; b.Get() != nullptr && i < b->get_Length(); ++i)
            out.push_back(b->at(i));
        return out;
    }

    // Byte positions counted from the start of a whole message. Two of them double as sizes: state
    // is the length of the table state and so also where the card set begins, and message is the
    // full length. Their difference is 648 in both variants, which is 54 cards of 12 bytes.
    struct VariantOffsets
    {
        int32_t state, message, histograms, myPlay, lastPlay, phase, seatFlags, turnSeat, cardsLeft, scoreDelta, extra64, tail;
    };
    // Written out as plain numbers rather than taken from the records, so a changed field shows up
    // as a mismatch. They can be checked by hand: with three seats the card texts fill 3 * 64 =
    // 192 bytes, the histograms 3 * 24 more up to 264, and each play 116, giving 380 and 496. Any
    // seat count other than 3 picks the second set.
    template<int32_t S>
    constexpr VariantOffsets kOffsets = S == 3 ? VariantOffsets{ 656, 1304, 192, 264, 380, 496, 500, 525, 564, 616, 628, 640 }
                                               : VariantOffsets{ 528, 1176, 128, 176, 292, 408, 412, 429, 456, 492, 500, 512 };

    // Random bytes as a writer leaves them: padding zeroed, and each play text valid text
    // (digits and '/') with zeros after its end, so a read and a write give them back.
    ShedBytes WritableRandomBytes(const VariantOffsets& v, uint32_t seed)
    {
        // The seed fixes the whole sequence, so a seed named in a failure reproduces the same
        // bytes.
        std::mt19937 random(seed);
        ShedBytes b = Zeros(v.message);
        for (int32_t i = 0; i < v.message; ++i)
            b->at(i) = (uint8_t)random();
        // A play is 116 bytes: 13 ahead of the text, 100 of text and 3 of padding, so the 103
        // bytes handled here run to its end. The length is at most 99, which leaves room for the
        // terminator that a write puts in. A text of 100 would come back one character shorter.
        for (int32_t play : { v.myPlay, v.lastPlay })
        {
            const int32_t length = (int32_t)(random() % 100);
            for (int32_t i = 0; i < 103; ++i)
                b->at(play + 13 + i) = i < length ? (uint8_t)"0123456789/"[random() % 11] : 0;
        }
        // The phase is a single byte and the seat flags start at the next multiple of four, so
        // three bytes of padding follow it.
        for (int32_t i = 1; i < 4; ++i)
            b->at(v.phase + i) = 0;
        // Two padding bytes bring the next int32 array to a multiple of four: with three seats
        // turnSeat is at 525 and the array starts at 528.
        b->at(v.turnSeat + 1) = b->at(v.turnSeat + 2) = 0;
        // The last two bytes of each 12-byte card are padding. They are written as zero, so random
        // values there would fail the comparison.
        for (int32_t c = 0; c < ShedCardSet::kCardCount; ++c)
            b->at(v.state + 12 * c + 10) = b->at(v.state + 12 * c + 11) = 0;
        return b;
    }

    // Puts distinctive values at known offsets of a zeroed message, reads it as a record and
    // checks each field, then writes it back. A field that moved would read zero or a neighbour's
    // value.
    template<int32_t S>
    void CheckOffsets()
    {
        SCOPED_TRACE(S);
        const VariantOffsets v = kOffsets<S>;
        const ShedBytes b = Zeros(v.message);
        b->at(0) = '5';  // seat 1's card text
        b->at(64) = '7';  // seat 2's window starts at 64
        b->at(v.histograms) = '1';
        b->at(v.histograms + 1) = 1;  // below '0': skipped
        b->at(v.histograms + 2) = '2';
        // Within a play, seat, cardCount and keyRank are int32 values at 0, 4 and 8, handType is
        // the byte at 12, and the text starts right behind it at 13.
        PutI32(b, v.myPlay, 2);
        PutI32(b, v.myPlay + 4, 3);
        PutI32(b, v.myPlay + 8, 14);
        b->at(v.myPlay + 12) = 9;
        b->at(v.myPlay + 13) = '1';
        PutI32(b, v.lastPlay, 1);
        b->at(v.phase) = 2;
        PutI32(b, v.seatFlags + 8, 1);  // seat 2's autoPlay
        PutI32(b, v.seatFlags + 12, 1);
        b->at(v.turnSeat - 1) = 0x5a;  // infoByte
        b->at(v.turnSeat) = 2;
        PutI32(b, v.cardsLeft + 4, 11);
        PutI32(b, v.scoreDelta, -40);
        PutI32(b, v.extra64 + 4, 0x77000000);
        PutI32(b, v.extra64 + 8, 123456);  // extra32
        b->at(v.tail + 15) = 0x66;
        // Card 53 starts 636 bytes into the card set, at 1292 with three seats, and its 12 bytes
        // end exactly at the message size of 1304. This catches a wrong card size as well as a
        // wrong start.
        PutI32(b, v.state + 12 * 53, 10000);  // the last card
        b->at(v.state + 12 * 53 + 6) = 19;
        b->at(v.state + 12 * 53 + 8) = 2;
        b->at(v.state + 12 * 53 + 9) = 1;

        const auto m = GameUtil::BytesToStruct<ShedPlayMessage<S>>(b);
        using State = ShedTableState<S>;
        // The text readers take seats counted from 1, while the per-seat arrays below are indexed
        // from 0, so seat 2's flags and card count are at index 1.
        EXPECT_EQ("5", Utf8(State::SeatCardText(m.state, 1)));
        EXPECT_EQ("7", Utf8(State::SeatCardText(m.state, 2)));
        EXPECT_EQ("12", Utf8(State::SeatHistogram(m.state, 1)));
        EXPECT_EQ(2, m.state.myPlay.seat);
        EXPECT_EQ(3, m.state.myPlay.cardCount);
        EXPECT_EQ(14, m.state.myPlay.keyRank);
        EXPECT_EQ(9, m.state.myPlay.handType);
        EXPECT_EQ("1", Utf8(m.state.myPlay.cardsText));
        EXPECT_EQ(1, m.state.lastPlay.seat);
        EXPECT_EQ(2, m.state.phase);
        EXPECT_EQ(1, m.state.seatFlags->at(1).autoPlay);
        EXPECT_EQ(1, m.state.seatFlags->at(1).autoPlayShown);
        EXPECT_EQ(0, m.state.seatFlags->at(0).autoPlay);
        EXPECT_EQ(0x5a, m.state.infoByte);
        EXPECT_EQ(2, m.state.turnSeat);
        EXPECT_EQ(11, m.state.cardsLeft->at(1));
        EXPECT_EQ(-40, m.state.scoreDelta->at(0));
        EXPECT_EQ(0x77000000, m.state.extra64.second);
        EXPECT_EQ(123456, m.state.extra32);
        EXPECT_EQ(0x66, m.state.tail->at(15));
        EXPECT_EQ(10000, m.cardSet.cards->at(53).value);
        EXPECT_EQ(19, m.cardSet.cards->at(53).rank);
        EXPECT_EQ(2, m.cardSet.cards->at(53).owner);
        EXPECT_EQ(1, m.cardSet.cards->at(53).used);
        // The histogram byte that the text reader skipped must survive here too, since the arrays
        // carry raw bytes and filtering happens in the reader.
        EXPECT_EQ(Plain(b), Plain(GameUtil::StructToBytes(m)));
        EXPECT_EQ(v.state, GameUtil::StructToBytes(m.state)->get_Length());
    }

    template<int32_t S>
    void CheckRoundTrips()
    {
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            const ShedBytes b = WritableRandomBytes(kOffsets<S>, seed);
            const auto m = GameUtil::BytesToStruct<ShedPlayMessage<S>>(b);
            // The assertion ends this function at the first differing seed, so one layout error
            // does not print twenty long byte dumps.
            ASSERT_EQ(Plain(b), Plain(GameUtil::StructToBytes(m))) << S << " seats, seed " << seed;
        }
    }

    template<int32_t S>
    void CheckFresh()
    {
        SCOPED_TRACE(S);
        const VariantOffsets v = kOffsets<S>;
        // The braces alone leave the arrays absent; Init creates them. Reading a zeroed message is
        // the other way to get a fresh record, and both must yield the same lengths and write the
        // same zeros.
        ShedPlayMessage<S> made{};
        ShedPlayMessage<S>::Init(made);
        const auto read = GameUtil::BytesToStruct<ShedPlayMessage<S>>(Zeros(v.message));
        for (const ShedPlayMessage<S>* m : std::initializer_list<const ShedPlayMessage<S>*>{ &made, &read })
        {
            const ShedTableState<S>& s = m->state;
            EXPECT_EQ(64 * S, s.seatCardTexts->get_Length());
            EXPECT_EQ(24 * S, s.seatHistograms->get_Length());
            for (const auto* a : { &s.seatValuesA, &s.seatValuesB, &s.seatValuesC, &s.cardsLeft, &s.seatValuesD, &s.seatValuesE,
                                   &s.seatValuesF, &s.scoreDelta })
                EXPECT_EQ(S, (*a)->get_Length());
            EXPECT_EQ(S, s.seatFlags->get_Length());
            EXPECT_EQ(16, s.tail->get_Length());
            EXPECT_EQ(54, m->cardSet.cards->get_Length());
            EXPECT_EQ(Plain(Zeros(v.message)), Plain(GameUtil::StructToBytes(*m)));
        }
    }
}

TEST(ShedRecords, FieldsSitAtTheirOffsetsInBothVariants)
{
    CheckOffsets<3>();
    CheckOffsets<2>();
    // Seat counts without a variant give size 0, and they do so at compile time.
    static_assert(game::ShedSizes::StateSize(4) == 0 && game::ShedSizes::MessageSize(1) == 0);
}

TEST(ShedRecords, RandomBytesRoundTripUnchanged)
{
    CheckRoundTrips<3>();
    CheckRoundTrips<2>();
}

TEST(ShedRecords, FreshRecordsHaveEveryArrayAtItsLength)
{
    CheckFresh<3>();
    CheckFresh<2>();
}

TEST(ShedRecords, ShortArraysAreRefusedLongOnesAreCut)
{
    ShedPlayMessage<3> m{};
    ShedPlayMessage<3>::Init(m);
    m.state.cardsLeft = Array<int32_t>::New(2);
    EXPECT_EQ(kShortArrayMessage, RaisedMessage<System::ArgumentException>([&] { GameUtil::StructToBytes(m); }));
    // Init runs again first because a cardsLeft still short would raise the same message and hide
    // the check on the cards.
    ShedPlayMessage<3>::Init(m);
    m.cardSet.cards = Array<game::ShedCardRecord>::New(53);
    EXPECT_EQ(kShortArrayMessage, RaisedMessage<System::ArgumentException>([&] { GameUtil::StructToBytes(m); }));

    ShedPlayMessage<2> two{};
    ShedPlayMessage<2>::Init(two);
    // One entry more than two seats hold: 5 and 6 are written at 456 and 460, and the 7 is dropped
    // instead of spilling into the next field. The 20-byte tail is likewise cut to 16, filling 512
    // to 527.
    two.state.cardsLeft = Array<int32_t>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        two.state.cardsLeft->at(i) = 5 + i;
    two.state.tail = Array<uint8_t>::New(20);
    for (int32_t i = 0; i < 20; ++i)
        two.state.tail->at(i) = 0x11;
    const ShedBytes b = GameUtil::StructToBytes(two);
    ASSERT_EQ(1176, b->get_Length());
    EXPECT_EQ(5, GetI32(b, 456));
    EXPECT_EQ(6, GetI32(b, 460));
    EXPECT_EQ(0, GetI32(b, 464));  // seatValuesD, not the cut third value
    EXPECT_EQ(0x11, b->at(527));
    EXPECT_EQ(0, b->at(528));  // the card set starts clean
}

TEST(ShedRecords, TextsKeepTheirLimits)
{
    ShedPlayRecord p{};
    p.cardsText = Str(std::string(150, '9').c_str());
    ShedBytes out = GameUtil::StructToBytes(p);
    ASSERT_EQ(116, out->get_Length());
    // The field has 100 bytes and the last is kept for the terminator, so 99 of the 150 characters
    // are left and offset 112 is zero.
    EXPECT_EQ(std::string(99, '9'), Utf8(GameUtil::BytesToStruct<ShedPlayRecord>(out).cardsText));
    EXPECT_EQ(0, out->at(13 + 99));
    // A text the server filled to the last byte reads whole and still leaves with its terminator.
    const ShedBytes full = Zeros(116);
    for (int32_t i = 13; i < 113; ++i)
        full->at(i) = '8';
    p = GameUtil::BytesToStruct<ShedPlayRecord>(full);
    EXPECT_EQ(std::string(100, '8'), Utf8(p.cardsText));
    out = GameUtil::StructToBytes(p);
    EXPECT_EQ('8', out->at(111));
    EXPECT_EQ(0, out->at(112));

    ShedTableState<3> s{};
    ShedTableState<3>::Init(s);
    for (int32_t i = 64; i < 64 + 63; ++i)
        s.seatCardTexts->at(i) = '3';
    s.seatCardTexts->at(127) = '4';  // the byte after the window is not the seat's
    EXPECT_EQ(std::string(63, '3'), Utf8(ShedTableState<3>::SeatCardText(s, 2)));
    EXPECT_EQ("", Utf8(ShedTableState<3>::SeatCardText(s, 1)));
    // Seats run from 1 to 3 here; anything else gives an empty text rather than an exception.
    for (int32_t outside : { 0, 4, -1 })
    {
        EXPECT_EQ("", Utf8(ShedTableState<3>::SeatCardText(s, outside))) << outside;
        EXPECT_EQ("", Utf8(ShedTableState<3>::SeatHistogram(s, outside))) << outside;
    }
    EXPECT_EQ("", Utf8(ShedTableState<2>::SeatCardText(ShedTableState<2>{}, 1)));  // absent arrays
}

TEST(ShedRecords, ReadingTooFewBytesIsRefused)
{
    // One byte below the size of 656, and nothing at all.
    for (int32_t length : { 655, 0 })
        EXPECT_NE(nullptr, Raised<System::ArgumentOutOfRangeException>([&] { GameUtil::BytesToStruct<ShedTableState<3>>(Zeros(length)); }).Get())
            << length;
    EXPECT_NE(nullptr,
              Raised<System::ArgumentOutOfRangeException>([&] { GameUtil::BytesToStruct<ShedPlayMessage<2>>(Zeros(1175)); }).Get());
    EXPECT_NE(nullptr, Raised<System::ArgumentOutOfRangeException>([&] { GameUtil::BytesToStruct<ShedAutoPlayNotice>(Zeros(15)); }).Get());
}

TEST(ShedRecords, AutoPlayNoticeLayout)
{
    // Three int32 values, then the phase as one byte at 12, padded to 16 bytes in all.
    const ShedAutoPlayNotice n{ 1, 1, 3, 2 };
    const ShedBytes b = GameUtil::StructToBytes(n);
    ASSERT_EQ(16, b->get_Length());
    EXPECT_EQ(1, GetI32(b, 0));
    EXPECT_EQ(1, GetI32(b, 4));
    EXPECT_EQ(3, GetI32(b, 8));
    EXPECT_EQ(2, b->at(12));
    const auto back = GameUtil::BytesToStruct<ShedAutoPlayNotice>(b);
    EXPECT_EQ(3, back.seat);
    EXPECT_EQ(2, back.phase);
}

class ShedWireTest : public GameTest
{
};

TEST_F(ShedWireTest, Base64FollowsTheStandardVectors)
{
    // The lengths cover every remainder by three: one byte left over ends in two padding signs,
    // two in one, and none in no padding.
    const std::pair<std::string, std::string> vectors[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    for (const auto& [plain, encoded] : vectors)
    {
        const ShedBytes bytes = Zeros((int32_t)plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            bytes->at((int32_t)i) = (uint8_t)plain[i];
        EXPECT_EQ(encoded, Utf8(ShedWire::EncodeBase64(bytes)));
        EXPECT_EQ(Plain(bytes), Plain(ShedWire::DecodeBase64(Str(encoded.c_str()))));
    }
    // The first has a character outside the alphabet, the second a length that is no multiple of
    // four. Both give an empty array, not null, as does a null text.
    for (const char* bad : { "not*base64", "Zm9" })
        EXPECT_EQ(0, ShedWire::DecodeBase64(Str(bad))->get_Length()) << bad;
    EXPECT_EQ(0, ShedWire::DecodeBase64(nullptr)->get_Length());
    EXPECT_EQ("", Utf8(ShedWire::EncodeBase64(nullptr)));
}

}
