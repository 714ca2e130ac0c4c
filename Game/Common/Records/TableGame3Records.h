#pragma once
// [SECTION] The bull betting table's records (card table game 3, managed namespace
// "CardGame3"). The table message carries one of them as Base64 text; the receiver tells
// which by the decoded byte count alone: 4 SeatNoticeRecord, 8 SeatPairRecord, 12
// SeatTripleRecord, 16 nothing, 36 NamedCounterRecord, 44 BetRecord, 48 SeatAmountList, 64
// BetTotalsRecord, 80 MultiBetRecord, 88 RoundReviewRecord, 244 BetBatch, 3404
// NameListRecord, 8004 WinnerList, 8168 TableSnapshot.
//   - TableRecord (28168: 200 SeatRecord + TableState at 27200) is the live table the rules
//     hold; it is never sent.
//   - Seats are 1-based, areas 1..4, hands 1..5 (5 the banker's). Names are u8[17] bytes in
//     the game's encoding (cp936), zero-padded, decoded where shown, never stored as text.
//   - Fields the client does not read are named by their offset and carried unchanged.
//   - MultiBetRecord::Create gives its four arrays; every other record is made from zero bytes.
// The catalogue names (TableGame3Record8168 ...) are aliases of the same types. Layout rules:
// FixedLayout.h.

#include "Game/Common/Records/CardGameRecords.h"

namespace game::cardgame3
{
    constexpr int32_t kSeatCount = 200;
    constexpr int32_t kAreaCount = 4;
    constexpr int32_t kHandCount = 5;
    constexpr int32_t kNameBytes = 17;

    struct SeatNoticeRecord
    {
        QUORAX_STRUCT(SeatNoticeRecord, "CardGame3", "SeatNoticeRecord")
        int32_t seat;
        FIXED_LAYOUT(SeatNoticeRecord, FIXED_VALUE(seat))
    };

    struct SeatPairRecord
    {
        QUORAX_STRUCT(SeatPairRecord, "CardGame3", "SeatPairRecord")
        int32_t seat, value;
        FIXED_LAYOUT(SeatPairRecord, FIXED_VALUE(seat), FIXED_VALUE(value))
    };

    struct SeatTripleRecord
    {
        QUORAX_STRUCT(SeatTripleRecord, "CardGame3", "SeatTripleRecord")
        int32_t seat, value1, value2;
        FIXED_LAYOUT(SeatTripleRecord, FIXED_VALUE(seat), FIXED_VALUE(value1), FIXED_VALUE(value2))
    };

    // Also the banker's name and values inside TableState.
    struct NamedCounterRecord
    {
        QUORAX_STRUCT(NamedCounterRecord, "CardGame3", "NamedCounterRecord")
        ByteValues name;
        int32_t value1, value2, count, value4;
        FIXED_LAYOUT(NamedCounterRecord, FIXED_ARRAY(name, kNameBytes), FIXED_VALUE(value1), FIXED_VALUE(value2), FIXED_VALUE(count),
                     FIXED_VALUE(value4))
    };

    struct BetRecord
    {
        QUORAX_STRUCT(BetRecord, "CardGame3", "BetRecord")
        uint8_t seat;
        uint8_t area;
        int32_t amount;
        uint8_t flag;             // copied from the bettor's BetEntry
        Int32Values seatAreaBets;  // the bettor's totals per area after the bet
        int32_t areaTotal, areaTotal2;
        int32_t betRoom;  // the largest single bet the table now accepts
        uint8_t reserved;
        uint8_t phase;
        FIXED_LAYOUT(BetRecord, FIXED_VALUE(seat), FIXED_VALUE(area), FIXED_VALUE(amount), FIXED_VALUE(flag),
                     FIXED_ARRAY(seatAreaBets, kAreaCount), FIXED_VALUE(areaTotal), FIXED_VALUE(areaTotal2), FIXED_VALUE(betRoom),
                     FIXED_VALUE(reserved), FIXED_VALUE(phase))
    };

    struct BetEntry
    {
        QUORAX_STRUCT(BetEntry, "CardGame3", "BetEntry")
        uint8_t seat;
        Int32Values areaAmounts;  // this entry's new bet per area, 0 none
        Int32Values seatAreaBets;
        uint8_t flag;
        FIXED_LAYOUT(BetEntry, FIXED_VALUE(seat), FIXED_ARRAY(areaAmounts, kAreaCount), FIXED_ARRAY(seatAreaBets, kAreaCount),
                     FIXED_VALUE(flag))
    };

    struct BetBatch
    {
        QUORAX_STRUCT(BetBatch, "CardGame3", "BetBatch")
        static constexpr int32_t kEntryCount = 5;
        int32_t count;  // entries used
        Ref<Array<BetEntry>> entries;
        Int32Values areaTotals, areaTotals2;
        int32_t betRoom;
        uint8_t phase;
        FIXED_LAYOUT(BetBatch, FIXED_VALUE(count), FIXED_RECORDS(entries, kEntryCount), FIXED_ARRAY(areaTotals, kAreaCount),
                     FIXED_ARRAY(areaTotals2, kAreaCount), FIXED_VALUE(betRoom), FIXED_VALUE(phase))
    };

    struct MultiBetRecord
    {
        QUORAX_STRUCT(MultiBetRecord, "CardGame3", "MultiBetRecord")
        static MultiBetRecord Create();  // the game's constructor: its four arrays made
        uint8_t seat;
        Int32Values areaAmounts;
        uint8_t seatFlag;
        Int32Values seatAreaBets, areaTotals, areaTotals2;
        int32_t betRoom;
        uint8_t phase;
        FIXED_LAYOUT(MultiBetRecord, FIXED_VALUE(seat), FIXED_ARRAY(areaAmounts, kAreaCount), FIXED_VALUE(seatFlag),
                     FIXED_ARRAY(seatAreaBets, kAreaCount), FIXED_ARRAY(areaTotals, kAreaCount), FIXED_ARRAY(areaTotals2, kAreaCount),
                     FIXED_VALUE(betRoom), FIXED_VALUE(phase))
    };

    struct BetTotalsRecord
    {
        QUORAX_STRUCT(BetTotalsRecord, "CardGame3", "BetTotalsRecord")
        static constexpr int32_t kListLength = 24;
        Int32Values areaTotals, areaTotals2;
        int32_t betRoom;
        ByteValues list24;
        uint8_t phase;
        FIXED_LAYOUT(BetTotalsRecord, FIXED_ARRAY(areaTotals, kAreaCount), FIXED_ARRAY(areaTotals2, kAreaCount), FIXED_VALUE(betRoom),
                     FIXED_ARRAY(list24, kListLength), FIXED_VALUE(phase))
    };

    struct SeatAmount
    {
        QUORAX_STRUCT(SeatAmount, "CardGame3", "SeatAmount")
        int32_t playerId, amount;
        FIXED_LAYOUT(SeatAmount, FIXED_VALUE(playerId), FIXED_VALUE(amount))
    };

    struct SeatAmountList
    {
        QUORAX_STRUCT(SeatAmountList, "CardGame3", "SeatAmountList")
        static constexpr int32_t kPairCount = 6;
        Ref<Array<SeatAmount>> pairs;
        FIXED_LAYOUT(SeatAmountList, FIXED_RECORDS(pairs, kPairCount))
    };

    struct NameListRecord
    {
        QUORAX_STRUCT(NameListRecord, "CardGame3", "NameListRecord")
        ByteValues names;  // name i at 17 i
        int32_t count;
        FIXED_LAYOUT(NameListRecord, FIXED_ARRAY(names, kSeatCount * kNameBytes), FIXED_VALUE(count))
    };

    struct WinnerEntry
    {
        QUORAX_STRUCT(WinnerEntry, "CardGame3", "WinnerEntry")
        ByteValues name;
        Int32Values areaWins;
        int32_t value;
        FIXED_LAYOUT(WinnerEntry, FIXED_ARRAY(name, kNameBytes), FIXED_ARRAY(areaWins, kAreaCount), FIXED_VALUE(value))
    };

    struct WinnerList
    {
        QUORAX_STRUCT(WinnerList, "CardGame3", "WinnerList")
        Ref<Array<WinnerEntry>> entries;
        int32_t count;
        FIXED_LAYOUT(WinnerList, FIXED_RECORDS(entries, kSeatCount), FIXED_VALUE(count))
    };

    struct RoundReviewRecord
    {
        QUORAX_STRUCT(RoundReviewRecord, "CardGame3", "RoundReviewRecord")
        static constexpr int32_t kCardBytes = 25;
        int32_t seat, playerId;  // the requester's, in the request
        int32_t value;
        ByteValues cards;  // hands 1..4, then the banker's; cards[0] 0: no review yet
        ByteValues handTypes;
        ByteValues areaResults;
        Int32Values values1, values2;
        int32_t value3, value4;
        FIXED_LAYOUT(RoundReviewRecord, FIXED_VALUE(seat), FIXED_VALUE(playerId), FIXED_VALUE(value), FIXED_ARRAY(cards, kCardBytes),
                     FIXED_ARRAY(handTypes, kHandCount), FIXED_ARRAY(areaResults, kAreaCount), FIXED_ARRAY(values1, kAreaCount),
                     FIXED_ARRAY(values2, kAreaCount), FIXED_VALUE(value3), FIXED_VALUE(value4))
    };

    struct SeatSnapshot
    {
        QUORAX_STRUCT(SeatSnapshot, "CardGame3", "SeatSnapshot")
        Int32Values areaBets;
        Int32Values counters;
        ByteValues flags;
        FIXED_LAYOUT(SeatSnapshot, FIXED_ARRAY(areaBets, kAreaCount), FIXED_ARRAY(counters, 3), FIXED_ARRAY(flags, 5))
    };

    // The live per-seat record, filled from the player records and the snapshot.
    struct SeatRecord
    {
        QUORAX_STRUCT(SeatRecord, "CardGame3", "SeatRecord")
        int32_t playerId;  // -1 an empty seat
        ByteValues name;
        Int32Values areaBets;
        Int32Values counters;  // [0] coins, [1] this round's bets, [2] and [4] snapshot values, [6] a player attribute
        ByteValues flags7;     // [4] 0: the bet controls are offered, [5] seat notice, [6] seat flag
        ByteValues flags10;
        ByteValues flags5;
        Int32Values pair;
        int32_t score;
        uint8_t byte104;
        Int32Values snapshotBets;
        ByteValues pair2, bytes9;
        FIXED_LAYOUT(SeatRecord, FIXED_VALUE(playerId), FIXED_ARRAY(name, kNameBytes), FIXED_ARRAY(areaBets, kAreaCount),
                     FIXED_ARRAY(counters, 7), FIXED_ARRAY(flags7, 7), FIXED_ARRAY(flags10, 10), FIXED_ARRAY(flags5, 5),
                     FIXED_ARRAY(pair, 2), FIXED_VALUE(score), FIXED_VALUE(byte104), FIXED_ARRAY(snapshotBets, kAreaCount),
                     FIXED_ARRAY(pair2, 2), FIXED_ARRAY(bytes9, 9))
    };

    struct TableState
    {
        QUORAX_STRUCT(TableState, "CardGame3", "TableState")
        static constexpr int32_t kTrendBytes = 288;  // 72 rounds of 4 areas
        uint8_t phase;  // 0..8
        uint8_t bankerSeat;
        int32_t bankerId;  // 0 no banker
        ByteValues cardsShown;   // hand h at 5 (h - 1), laid out for display
        ByteValues cardsValued;  // the same hands as valued
        ByteValues areaWin;      // [0..3] non-zero: the area beats the banker
        Int32Values betRoom, areaTotals, areaTotals2;
        int32_t value116;
        uint8_t roundCount;
        ByteValues trendA, trendB;
        ByteValues bytes4;
        uint8_t byte701;
        ByteValues bytes3;
        Int32Values bankerValues;  // [2] selects the bet limit
        int32_t noticeGuard;
        ByteValues dice;
        ByteValues flags3;
        ByteValues bytes5;
        uint8_t byte738;
        Int32Values ints5, ints2;
        int32_t addressee;  // -1, or the player a snapshot is for
        ByteValues name17;
        int32_t value792;
        Int32Values featuredSeats;  // slot 4 is mine
        NamedCounterRecord banker;
        Int32Values list24;
        Int32Values autoBet;  // [0..3] per area (positive: selected), [4] a switch
        FIXED_LAYOUT(TableState, FIXED_VALUE(phase), FIXED_VALUE(bankerSeat), FIXED_VALUE(bankerId),
                     FIXED_ARRAY(cardsShown, kHandCount * 5), FIXED_ARRAY(cardsValued, kHandCount * 5), FIXED_ARRAY(areaWin, 8),
                     FIXED_ARRAY(betRoom, kAreaCount), FIXED_ARRAY(areaTotals, kAreaCount), FIXED_ARRAY(areaTotals2, kAreaCount),
                     FIXED_VALUE(value116), FIXED_VALUE(roundCount), FIXED_ARRAY(trendA, kTrendBytes), FIXED_ARRAY(trendB, kTrendBytes),
                     FIXED_ARRAY(bytes4, 4), FIXED_VALUE(byte701), FIXED_ARRAY(bytes3, 3), FIXED_ARRAY(bankerValues, 4),
                     FIXED_VALUE(noticeGuard), FIXED_ARRAY(dice, 2), FIXED_ARRAY(flags3, 3), FIXED_ARRAY(bytes5, 5), FIXED_VALUE(byte738),
                     FIXED_ARRAY(ints5, 5), FIXED_ARRAY(ints2, 2), FIXED_VALUE(addressee), FIXED_ARRAY(name17, kNameBytes),
                     FIXED_VALUE(value792), FIXED_ARRAY(featuredSeats, 5), FIXED_RECORD(banker), FIXED_ARRAY(list24, 24),
                     FIXED_ARRAY(autoBet, 5))
    };

    struct TableSnapshot
    {
        QUORAX_STRUCT(TableSnapshot, "CardGame3", "TableSnapshot")
        Ref<Array<SeatSnapshot>> seats;
        TableState state;
        FIXED_LAYOUT(TableSnapshot, FIXED_RECORDS(seats, kSeatCount), FIXED_RECORD(state))
    };

    struct TableRecord
    {
        QUORAX_STRUCT(TableRecord, "CardGame3", "TableRecord")
        Ref<Array<SeatRecord>> seats;
        TableState state;
        FIXED_LAYOUT(TableRecord, FIXED_RECORDS(seats, kSeatCount), FIXED_RECORD(state))
    };

    static_assert(records::LayoutOf<SeatNoticeRecord>::kSize == 4);
    static_assert(records::LayoutOf<SeatPairRecord>::kSize == 8);
    static_assert(records::LayoutOf<SeatTripleRecord>::kSize == 12);
    static_assert(records::LayoutOf<NamedCounterRecord>::kSize == 36 && records::LayoutOf<NamedCounterRecord>::OffsetOf("value1") == 20);
    static_assert(records::LayoutOf<BetRecord>::kSize == 44 && records::LayoutOf<BetRecord>::OffsetOf("phase") == 41);
    static_assert(records::LayoutOf<BetEntry>::kSize == 40 && records::LayoutOf<BetEntry>::OffsetOf("flag") == 36);
    static_assert(records::LayoutOf<BetBatch>::kSize == 244 && records::LayoutOf<BetBatch>::OffsetOf("areaTotals") == 204);
    static_assert(records::LayoutOf<MultiBetRecord>::kSize == 80 && records::LayoutOf<MultiBetRecord>::OffsetOf("phase") == 76);
    static_assert(records::LayoutOf<BetTotalsRecord>::kSize == 64 && records::LayoutOf<BetTotalsRecord>::OffsetOf("phase") == 60);
    static_assert(records::LayoutOf<SeatAmountList>::kSize == 48);
    static_assert(records::LayoutOf<NameListRecord>::kSize == 3404);
    static_assert(records::LayoutOf<WinnerEntry>::kSize == 40);
    static_assert(records::LayoutOf<WinnerList>::kSize == 8004);
    static_assert(records::LayoutOf<RoundReviewRecord>::kSize == 88 && records::LayoutOf<RoundReviewRecord>::OffsetOf("values1") == 48);
    static_assert(records::LayoutOf<SeatSnapshot>::kSize == 36);
    static_assert(records::LayoutOf<SeatRecord>::kSize == 136 && records::LayoutOf<SeatRecord>::OffsetOf("pair") == 92);
    static_assert(records::LayoutOf<SeatRecord>::OffsetOf("bytes9") == 126);
    static_assert(records::LayoutOf<TableState>::kSize == 968 && records::LayoutOf<TableState>::OffsetOf("trendB") == 409);
    static_assert(records::LayoutOf<TableState>::OffsetOf("ints5") == 740 && records::LayoutOf<TableState>::OffsetOf("addressee") == 768);
    static_assert(records::LayoutOf<TableState>::OffsetOf("banker") == 816 && records::LayoutOf<TableState>::OffsetOf("autoBet") == 948);
    static_assert(records::LayoutOf<TableSnapshot>::kSize == 8168 && records::LayoutOf<TableSnapshot>::OffsetOf("state") == 7200);
    static_assert(records::LayoutOf<TableRecord>::kSize == 28168 && records::LayoutOf<TableRecord>::OffsetOf("state") == 27200);
}

namespace game
{
    using TableGame3Record8168 = cardgame3::TableSnapshot;
    using TableGame3Entry36 = cardgame3::SeatSnapshot;
    using TableGame3Record968 = cardgame3::TableState;
    using TableGame3Pair36 = cardgame3::NamedCounterRecord;
    using TableGame3Record36 = cardgame3::NamedCounterRecord;
    using TableGame3Record8004 = cardgame3::WinnerList;
    using TableGame3Entry40 = cardgame3::WinnerEntry;
    using TableGame3Record3404 = cardgame3::NameListRecord;
    using TableGame3Record244 = cardgame3::BetBatch;
    using TableGame3Seat40 = cardgame3::BetEntry;
    using TableGame3Record88 = cardgame3::RoundReviewRecord;
    using TableGame3Record80 = cardgame3::MultiBetRecord;
    using TableGame3Record64 = cardgame3::BetTotalsRecord;
    using TableGame3Record28168 = cardgame3::TableRecord;
    using TableGame3Entry136 = cardgame3::SeatRecord;
    using TableGame3Record48 = cardgame3::SeatAmountList;
    using TableGame3Record44 = cardgame3::BetRecord;
}
