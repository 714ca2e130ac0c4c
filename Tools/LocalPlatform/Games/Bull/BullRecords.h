#pragma once
// [SECTION] The bull table's records as the host writes and reads them: packed little-endian,
// fields on multiples of their own size, told apart by their byte length alone, each travelling
// as the Base64 text of a table message (code 5004). Seats count from 1, areas 1..4, hands 1..5
// (hands 1-4 the areas', 5 the banker's); a card is one byte 1..52 (rank value % 13: 1 the
// ace .. 12, 0 the king; suit (value - 1) / 13).
//   written: bet 44, bet batch 244 (five entries of 40), multi-bet 80, totals 64, names 3404,
//     winners 8004, round review 88, snapshot 8168 (200 seats of 36, then the 968-byte state)
//   read: bet 44, multi-bet 80, seat notice 4, seat pair 8, seat triple 12, review request 88
// Only the fields the host fills are kept here; every other byte is written as zero.

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace bullhost
{
    inline constexpr int kAreas = 4;
    inline constexpr int kHands = 5;
    inline constexpr int kHandCards = 5;
    inline constexpr int kWireSeats = 200;
    inline constexpr int kBatchEntries = 5;
    inline constexpr int kNameBytes = 17;
    inline constexpr int kTrendRounds = 72;
    inline constexpr int kTrendCells = kTrendRounds * kAreas;

    inline constexpr size_t kSeatNoticeBytes = 4;
    inline constexpr size_t kSeatPairBytes = 8;
    inline constexpr size_t kSeatTripleBytes = 12;
    inline constexpr size_t kBetBytes = 44;
    inline constexpr size_t kTotalsBytes = 64;
    inline constexpr size_t kMultiBetBytes = 80;
    inline constexpr size_t kReviewBytes = 88;
    inline constexpr size_t kBatchBytes = 244;
    inline constexpr size_t kNameListBytes = 3404;
    inline constexpr size_t kWinnerListBytes = 8004;
    inline constexpr size_t kSnapshotBytes = 8168;

    struct BetRecord
    {
        uint8_t seat = 0, area = 0, flag = 0, reserved = 0, phase = 0;
        int32_t amount = 0;
        int32_t seatAreaBets[kAreas] = {};
        int32_t areaTotal = 0, areaTotal2 = 0, betRoom = 0;
    };
    struct BetEntry
    {
        uint8_t seat = 0, flag = 0;
        int32_t areaAmounts[kAreas] = {};
        int32_t seatAreaBets[kAreas] = {};
    };
    struct BetBatch
    {
        int32_t count = 0;
        BetEntry entries[kBatchEntries];
        int32_t areaTotals[kAreas] = {}, areaTotals2[kAreas] = {};
        int32_t betRoom = 0;
        uint8_t phase = 0;
    };
    struct MultiBetRecord
    {
        uint8_t seat = 0, seatFlag = 0, phase = 0;
        int32_t areaAmounts[kAreas] = {}, seatAreaBets[kAreas] = {}, areaTotals[kAreas] = {}, areaTotals2[kAreas] = {};
        int32_t betRoom = 0;
    };
    struct TotalsRecord
    {
        int32_t areaTotals[kAreas] = {}, areaTotals2[kAreas] = {};
        int32_t betRoom = 0;
        uint8_t phase = 0;
    };
    struct SeatRecord  // the 4-, 8- and 12-byte seat records: seat, then up to two values
    {
        int32_t seat = 0, value1 = 0, value2 = 0;
    };
    struct ReviewRecord
    {
        int32_t seat = 0, playerId = 0;
        uint8_t cards[kHands * kHandCards] = {};  // hands 1-4, then the banker's
        uint8_t handTypes[kHands] = {};
        uint8_t areaResults[kAreas] = {};
        int32_t values2[kAreas] = {};  // the requester's result per area
        int32_t value3 = 0, value4 = 0;  // the requester's result in all, the round's number
    };
    struct NameList
    {
        char names[kWireSeats][kNameBytes] = {};  // code page 936, zero-padded
        int32_t count = 0;
    };
    struct WinnerEntry
    {
        char name[kNameBytes] = {};
        int32_t areaWins[kAreas] = {};
        int32_t value = 0;
    };
    struct WinnerList
    {
        WinnerEntry entries[kWireSeats];
        int32_t count = 0;
    };
    struct SeatSnapshot
    {
        int32_t areaBets[kAreas] = {};
        int32_t counters[3] = {};  // the round's bets, the settlement's score, -
        uint8_t autoFlag = 0;      // flags[4]: 2 while the seat bets automatically
    };
    struct TableState
    {
        uint8_t phase = 0, bankerSeat = 0;
        int32_t bankerId = 0;
        uint8_t cardsShown[kHands * kHandCards] = {};
        uint8_t cardsValued[kHands * kHandCards] = {};
        uint8_t areaWin[kAreas] = {};
        int32_t betRoom = 0;  // written to all four of the record's
        int32_t areaTotals[kAreas] = {}, areaTotals2[kAreas] = {};
        uint8_t roundCount = 0;
        uint8_t trendA[kTrendCells] = {}, trendB[kTrendCells] = {};
        int32_t bankerValue = 0;  // the house's cover: bankerValues[2]
        uint8_t dice[2] = {};
        int32_t addressee = -1;
        char bankerName[kNameBytes] = {};
        int32_t bankerCoins = 0;
    };
    struct Snapshot
    {
        SeatSnapshot seats[kWireSeats];
        TableState state;
    };

    // [SECTION] Writers (a record of its exact length) and readers (false for another length)
    std::string WriteBet(const BetRecord& r);
    std::string WriteBatch(const BetBatch& r);
    std::string WriteMultiBet(const MultiBetRecord& r);
    std::string WriteTotals(const TotalsRecord& r);
    std::string WriteSeatRecord(const SeatRecord& r, size_t bytes);
    std::string WriteReview(const ReviewRecord& r);
    std::string WriteNameList(const NameList& r);
    std::string WriteWinnerList(const WinnerList& r);
    std::string WriteSnapshot(const Snapshot& r);

    bool ReadBet(const std::string& bytes, BetRecord* r);
    bool ReadMultiBet(const std::string& bytes, MultiBetRecord* r);
    bool ReadSeatRecord(const std::string& bytes, SeatRecord* r);  // 4, 8 or 12 bytes
    bool ReadReview(const std::string& bytes, ReviewRecord* r);
    bool ReadBatch(const std::string& bytes, BetBatch* r);
    bool ReadSnapshot(const std::string& bytes, Snapshot* r);

    // A name as the records carry it: the UTF-8 text in code page 936, cut to 16 bytes on a
    // character's edge; an empty name for a text that does not convert.
    void PutName(const std::string& utf8, char (&name)[kNameBytes]);
}
