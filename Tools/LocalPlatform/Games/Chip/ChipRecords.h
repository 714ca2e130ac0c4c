#pragma once
// [SECTION] The chip table's records (variant A) as the host writes and reads them: packed
// little-endian, told apart by their byte length alone, each travelling as the Base64 text of a
// table message (code 5004). Seats count from 1.
//   look 4: seat | fold 8: seat, next seat | show 12: seat, hand type, extra
//   stake 24: seat, amount, total, round, step, next seat
//   compare 36: seat, target, amount, total, step, mode, winner, next seat, finishing
//   table 268: five seat entries of 32 bytes (8 reserved, total, 4 reserved, last stake, score
//     change, then bytes compared, -, looked, -, compare result, folded, 2 reserved), then the
//     108-byte state (phase, -, -, turn seat, -, -, round, winner seat, finishing, own cards 25,
//     cards 25, hand types 5, 5 reserved, 3 padding, seat base 5 x int32, ante, stake level,
//     step, reserved).
// Card values 1..52: suit (value - 1) / 13 (diamonds, clubs, hearts, spades), rank
// (value - 1) % 13 from the ace; 0 is no card the seat may see.

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace chiphost
{
    inline constexpr int kMostSeats = 5;
    inline constexpr int kHandCards = 5;

    inline constexpr size_t kLookBytes = 4;
    inline constexpr size_t kFoldBytes = 8;
    inline constexpr size_t kShowBytes = 12;
    inline constexpr size_t kStakeBytes = 24;
    inline constexpr size_t kCompareBytes = 36;
    inline constexpr size_t kTableBytes = 268;

    struct LookRecord
    {
        int32_t seat = 0;
    };
    struct FoldRecord
    {
        int32_t seat = 0, nextSeat = 0;
    };
    struct ShowRecord
    {
        int32_t seat = 0, handType = 0, extra = 0;
    };
    struct StakeRecord
    {
        int32_t seat = 0, amount = 0, total = 0, round = 0, step = 0, nextSeat = 0;
    };
    struct CompareRecord
    {
        static constexpr int32_t kChoosing = 1;  // the challenger chooses a target
        static constexpr int32_t kResult = 2;    // the comparison's result (a challenge, when sent)
        int32_t seat = 0, target = 0, amount = 0, total = 0, step = 0, mode = 0, winner = 0, nextSeat = 0, finishing = 0;
    };

    struct SeatEntry
    {
        int32_t total = 0, lastStake = 0, scoreChange = 0;
        uint8_t compared = 0, looked = 0, compareResult = 0, folded = 0;
    };
    struct TableState
    {
        uint8_t phase = 0, turnSeat = 0, round = 0, winnerSeat = 0, finishing = 0;
        uint8_t ownCards[kMostSeats * kHandCards] = {};
        uint8_t cards[kMostSeats * kHandCards] = {};
        uint8_t handTypes[kMostSeats] = {};
        int32_t seatBase[kMostSeats] = {};
        int32_t anteAmount = 0, stakeLevel = 0, step = 0;
    };
    struct TableRecord
    {
        SeatEntry seats[kMostSeats];
        TableState state;
    };

    // [SECTION] Variant B (the banker game)
    //   bid 16: seat, bid, 8 zero bytes | stake 12: seat, amount, 1 | open 8: seat, 1
    //   table 268: five seat entries of 28 bytes (int reserved, numbers int[4] (1 the stake, 2 the
    //     score change), marks byte[4] (1 no wait mark, 2 the bid), 2 reserved, opened, padding),
    //     then the 128-byte state (phase, banker seat, 2 padding, int, own cards 25, cards 25,
    //     then 2 padding and reserved up to the hand types at 122, one byte reserved).
    inline constexpr size_t kBidBytes = 16;
    inline constexpr size_t kBStakeBytes = 12;
    inline constexpr size_t kOpenBytes = 8;

    struct BSeatEntry
    {
        int32_t stake = 0, scoreChange = 0;
        uint8_t noWait = 0, bid = 0, opened = 0;
    };
    struct BTableState
    {
        uint8_t phase = 0, bankerSeat = 0;
        uint8_t ownCards[kMostSeats * kHandCards] = {};
        uint8_t cards[kMostSeats * kHandCards] = {};
        uint8_t handTypes[kMostSeats] = {};
    };
    struct BTableRecord
    {
        BSeatEntry seats[kMostSeats];
        BTableState state;
    };
    struct BidRecord
    {
        int32_t seat = 0, bid = 0;
    };
    struct BStakeRecord
    {
        int32_t seat = 0, amount = 0, count = 0;
    };
    struct OpenRecord
    {
        int32_t seat = 0, opened = 0;
    };

    std::string WriteBTable(const BTableRecord& r);
    bool ReadBTable(const std::string& bytes, BTableRecord* r);
    std::string WriteBid(const BidRecord& r);
    std::string WriteBStake(const BStakeRecord& r);
    std::string WriteOpen(const OpenRecord& r);
    bool ReadBid(const std::string& bytes, BidRecord* r);
    bool ReadBStake(const std::string& bytes, BStakeRecord* r);
    bool ReadOpen(const std::string& bytes, OpenRecord* r);

    // [SECTION] Writers and readers
    std::string WriteLook(const LookRecord& r);
    std::string WriteFold(const FoldRecord& r);
    std::string WriteShow(const ShowRecord& r);
    std::string WriteStake(const StakeRecord& r);
    std::string WriteCompare(const CompareRecord& r);
    std::string WriteTable(const TableRecord& r);
    // False when the bytes are not of the record's length.
    bool ReadLook(const std::string& bytes, LookRecord* r);
    bool ReadFold(const std::string& bytes, FoldRecord* r);
    bool ReadShow(const std::string& bytes, ShowRecord* r);
    bool ReadStake(const std::string& bytes, StakeRecord* r);
    bool ReadCompare(const std::string& bytes, CompareRecord* r);
    bool ReadTable(const std::string& bytes, TableRecord* r);
}
