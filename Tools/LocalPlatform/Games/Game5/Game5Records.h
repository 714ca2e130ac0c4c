#pragma once
// [SECTION] Card game 5's table records as the host writes and reads them: little-endian
// fixed layouts carried as Base64 in table messages (code 5004), told apart by length.
//   - A play (108 bytes): seat, level, rank, two unused bytes, small jokers, caption count,
//     an unused byte, then a 100-byte card text: byte 0 the length n (at most 99), bytes
//     1..n the ids in decimal joined by "/". The texts are code page 936, whose single-byte
//     range is ASCII: ids and the separator are the same bytes in either, and the reader
//     takes nothing but digits and separators.
//   - The table state (948), a card table of 540 twelve-byte cards (6480), both together
//     (7428), a seat record (20: seat and four values) and an automatic-play record (16:
//     mode, on, seat, phase).
//   - From a table state a client sends back the host reads only `MyPlay` (ReadSentPlay);
//     every other byte of it is the client's copy and is never trusted.

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace game5host
{
    inline constexpr int kRecordSeats = 5;
    inline constexpr int kCardSlots = 540;
    inline constexpr size_t kPlayBytes = 108;
    inline constexpr size_t kCardTextField = 100;
    inline constexpr size_t kLongestCardText = kCardTextField - 1;
    inline constexpr size_t kStateBytes = 948;
    inline constexpr size_t kCardRecordBytes = 12;
    inline constexpr size_t kCardTableBytes = kCardRecordBytes * kCardSlots;
    inline constexpr size_t kFullStateBytes = kStateBytes + kCardTableBytes;
    inline constexpr size_t kSeatRecordBytes = 20;
    inline constexpr size_t kAutoPlayBytes = 16;
    inline constexpr size_t kIgnoredBytes = 4;
    inline constexpr char kSeparator = '/';

    struct Play
    {
        uint8_t seat = 0, level = 0, rank = 0;
        std::array<uint8_t, 2> unused3{};
        uint8_t smallJokers = 0, captionCount = 0, unused7 = 0;
        std::string cardText;  // the ids joined by the separator, without the length byte
    };

    struct TableState
    {
        Play myPlay, lastPlay;
        std::array<Play, kRecordSeats> seatPlays{};
        uint8_t phase = 0, playerCount = 0, drawPending = 0, turnSeat = 0;
        int32_t infoValueA = 0, infoValueB = 0, dealCount = 0;
        std::array<std::array<int32_t, 2>, kRecordSeats> autoPlay{};  // (mode, on)
        std::array<int32_t, kRecordSeats> scoreA{}, roundScore{}, scoreB{}, scoreC{};
        std::array<uint8_t, kRecordSeats> countA{}, finishOrder{}, cardsLeft{}, inRound{};
        uint8_t outCount = 0, scoreOffset = 0, markedSeat = 0;
        std::array<uint8_t, kRecordSeats> pairValue{};
        std::array<int32_t, kRecordSeats> scoreD{};
        std::array<uint8_t, kRecordSeats> settled{};
    };

    struct CardRecord
    {
        int32_t id = 0;
        uint8_t suit = 0, unused5 = 0, rank = 0, unused7 = 0, owner = 0, unused9 = 0, location = 0, unused11 = 0;
    };
    using CardTable = std::array<CardRecord, kCardSlots>;  // card id k is entry k - 1

    struct SeatRecord
    {
        int32_t seat = 0, valueA = 0, valueB = 0, valueC = 0, valueD = 0;
    };

    struct AutoPlayRecord
    {
        int32_t mode = 0, on = 0, seat = 0, phase = 0;
    };

    // The card text field: false (nothing written) for a text longer than the field allows.
    bool WriteCardText(const std::string& text, uint8_t* field);
    std::string JoinIds(const std::vector<int32_t>& ids);
    // The ids of a text: false for anything but ids of 1..540 joined by single separators.
    bool SplitIds(const std::string& text, std::vector<int32_t>* ids);

    std::string WritePlay(const Play& play);
    std::string WriteState(const TableState& state);
    std::string WriteCardTable(const CardTable& cards);
    std::string WriteFullState(const TableState& state, const CardTable& cards);
    std::string WriteSeatRecord(const SeatRecord& record);
    std::string WriteAutoPlay(const AutoPlayRecord& record);

    // `MyPlay` of a returned table state (948 or 7428 bytes): its seat and ids; false for
    // another length or a card text that does not read (a length byte past 99, a zero inside
    // the length, anything but ids and separators).
    bool ReadSentPlay(const std::string& bytes, int* seat, std::vector<int32_t>* ids);
    bool ReadSeatRecord(const std::string& bytes, SeatRecord* record);
    bool ReadAutoPlay(const std::string& bytes, AutoPlayRecord* record);
}
