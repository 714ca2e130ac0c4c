#pragma once
// [SECTION] The 136-tile table's records as the host writes them, little-endian at fixed
// offsets, each after an int32 kind: 0 an event (2864 bytes), 1 a hand's result (6440), 2 the
// table's configuration (244); a table message (code 5004) carries them as Base64 text. And
// the command texts the clients send: a 256-byte buffer holding "cmd:" then each value in
// decimal followed by a comma, then "|" and the table's identity, ended by a zero byte.
//   - Seats are table seats 0-3 in the records; 255 (or -1) is no seat and no tile.
//   - An event is a full picture: every seat's hand, discards and melds, the wall, the wild
//     tiles and the claim offers (the tile in actTile, sequences as tile pairs in pairs, the
//     win flag per seat in seatBytesD, the triplet and quad seats in flagA and flagB, the
//     claim clock in milliseconds in shortValue; the deal's stage event has its three dice
//     throws in pairs instead); the serial is intValue (-4444 for none).
//   - ReadCommand takes only a whole buffer: Base64 of exactly 256 bytes, a zero byte within
//     it, printable ASCII before it, the prefix, at most kMostCommandValues values that fit
//     an int32, the separator and a decimal identity. Anything else is refused with a reason.
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace mj136host
{
    inline constexpr int kRecordEvent = 0;
    inline constexpr int kRecordResult = 1;
    inline constexpr int kRecordConfig = 2;
    inline constexpr size_t kEventBytes = 2864;
    inline constexpr size_t kResultBytes = 6440;
    inline constexpr size_t kConfigBytes = 244;
    inline constexpr size_t kCommandBytes = 256;
    inline constexpr int kRecordSeats = 4;
    inline constexpr int32_t kNoSerial = -4444;
    inline constexpr size_t kMostCommandValues = 20;
    inline constexpr int kHandSlots = 20, kTableSlots = 60, kMeldSlots = 5, kWallSlots = 1000;
    inline constexpr int kPairBytes = 6;
    inline constexpr int kResultValues = 1000, kResultItems = 300;
    inline constexpr uint8_t kNoSeatByte = 255;

    struct MeldOut
    {
        uint8_t kind = 0;  // the event code that laid it: 5 sequence, 6 triplet, 7 quad
        uint8_t source = kNoSeatByte;
        uint8_t third = 0;  // quads: 1 concealed, 2 exposed, 3 added
        std::array<uint8_t, 3> tiles{};
    };

    struct SeatOut
    {
        std::vector<uint8_t> hand;
        std::vector<uint8_t> tableTiles;
        std::vector<int8_t> tableOwners;
        std::vector<MeldOut> melds;
    };

    struct EventOut
    {
        std::array<uint8_t, kRecordSeats> seatMarks{};
        std::array<int32_t, 20> codes{};
        uint8_t baseSeat = 0;
        std::array<uint8_t, 10> specialTiles{};
        std::array<uint8_t, 2> wildTiles{kNoSeatByte, kNoSeatByte};
        std::array<SeatOut, kRecordSeats> seats;
        int8_t actSeat = -1;
        uint8_t actTile = kNoSeatByte;
        std::vector<std::array<uint8_t, 2>> pairs;  // at most 3
        uint8_t flagA = kNoSeatByte, flagB = kNoSeatByte;
        std::array<uint8_t, kRecordSeats> seatBytesD{};
        std::array<int16_t, 8> counters{};
        uint8_t drawSeat = kNoSeatByte, drawnTile = kNoSeatByte;
        int8_t turnSeat = -1;
        int16_t shortValue = 0;
        int32_t intValue = kNoSerial;
        std::vector<uint8_t> wall;  // at most kWallSlots
    };

    struct ResultOut
    {
        int32_t winnerSeat = -1;
        uint8_t winTile = kNoSeatByte;
        int8_t winSource = -1;
        uint8_t winKind = 0;
        std::array<int32_t, kResultValues> values{};
        std::array<int32_t, kResultItems> itemCounts{};
        uint8_t marker = 0;
    };

    struct ConfigOut
    {
        uint8_t playerCount = kRecordSeats;
        std::array<uint8_t, 60> ruleBytes{};
        uint8_t tileSetKind = 0;
        std::array<uint8_t, 10> wildOptions{};
        uint8_t showPreviousTile = 0;
    };

    // The kind, then the record: the bytes a table message's Base64 carries.
    std::string WriteEvent(const EventOut& event);
    std::string WriteResult(const ResultOut& result);
    std::string WriteConfig(const ConfigOut& config);

    struct Command
    {
        std::vector<int32_t> values;
        int64_t identity = 0;
    };
    // The client's text as the client packs it (for tests and bots' records).
    std::string PackCommand(const std::vector<int32_t>& values, int64_t identity);
    bool ReadCommand(const std::string& base64, Command* command, std::string* why);
}
