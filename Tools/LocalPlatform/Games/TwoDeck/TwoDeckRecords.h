#pragma once
// [SECTION] The two-deck table's one record as the host writes and reads it: 8296 bytes,
// packed little-endian, both ways, the Base64 text of a table message (code 5004).
//   - A card is 4 bytes: suit (1-4, 5 joker, 0 none), face (1-13, jokers 92 and 93), play
//     group (1-4, 6 trumps), strength (signed). A card list is 108 cards and an int32 count
//     (436 bytes); a pattern is 200 parts of a card, int16 run and int16 size, then an int32
//     count (1604 bytes); a seat block is its hand list, an int32 and its trick list (876).
//   - Offsets: 0 value, 4 actor seat, 8 actor's cards, 444 trick winner seat, 448 its cards,
//     884 lead pattern, 2488 player count, rule flag, concession flag, -, bid, trump suit,
//     declarer, record type, turn seat, first bidder, -, lead group, lead count (2500), 3
//     padding, 2504 value, 2508 the opponents' points, 2512 bids int32[4], 2528 four seat
//     blocks, 6032 kitty, 6468/6484/6500 three per-seat counts int32[4], 6516 four reveal
//     lists, 8260 value, 8264 int32[4], 8280 opening limits int32[4].
//   - Reading refuses another length, a list count outside 0..108 and a pattern count outside
//     0..200; lists carry their first `count` cards, the rest travel as zeros.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace twodeckhost
{
    inline constexpr size_t kRecordBytes = 8296;
    inline constexpr int kListCapacity = 108;
    inline constexpr int kPatternCapacity = 200;
    inline constexpr int kRecordSeats = 4;

    enum RecordType : uint8_t
    {
        kSeatSyncRecord = 0,
        kDealRecord = 1,
        kBiddingRecord = 2,
        kTrumpRecord = 3,
        kBurialRecord = 4,
        kPlayRecord = 5,
        kHandEndRecord = 6,
        kRevealRecord = 7,
        kResultRecord = 10,  // the concession's result; from a client, its concession
    };

    struct WireCard
    {
        uint8_t suit = 0, face = 0, group = 0;
        int8_t order = 0;
        bool operator==(const WireCard&) const = default;
    };
    struct WirePart
    {
        WireCard card;
        int16_t run = 0, size = 0;
        bool operator==(const WirePart&) const = default;
    };
    struct SeatBlock
    {
        std::vector<WireCard> hand;
        int32_t seatValue = 0;
        std::vector<WireCard> played;
    };

    struct TableRecord
    {
        int32_t recordValue = 0;
        int32_t actorSeat = 0;
        std::vector<WireCard> actorCards;
        int32_t trickWinnerSeat = 0;
        std::vector<WireCard> trickWinnerCards;
        std::vector<WirePart> leadPattern;
        uint8_t playerCount = 0, ruleFlag = 0, ruleFlag2 = 0, reserved1 = 0, bid = 0, trumpSuit = 0, declarerSeat = 0, recordType = 0,
                turnSeat = 0, firstBidSeat = 0, reserved2 = 0, leadGroup = 0, leadCount = 0;
        int32_t recordValue2 = 0;
        int32_t attackerPoints = 0;
        int32_t bids[kRecordSeats] = {};
        SeatBlock seats[kRecordSeats];
        std::vector<WireCard> kitty;
        int32_t seatValuesA[kRecordSeats] = {}, seatValuesB[kRecordSeats] = {}, seatValuesC[kRecordSeats] = {};
        std::vector<WireCard> seatLists[kRecordSeats];
        int32_t recordValue3 = 0;
        int32_t seatValuesD[kRecordSeats] = {};
        int32_t bidLimits[kRecordSeats] = {};
    };

    // Lists longer than their capacity travel cut to it.
    std::string WriteTable(const TableRecord& r);
    bool ReadTable(const std::string& bytes, TableRecord* r);
}
