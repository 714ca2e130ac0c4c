#pragma once
// [SECTION] Card game 2's records as the host writes and reads them: packed little-endian,
// told apart by their byte length alone, each travelling as the Base64 text of a table message
// (code 5004). Seats count from 1; per-seat arrays hold seat 1 first. A boolean is 4 bytes.
//   action 3: seat, action, value (bytes)           | flag 4: int 1
//   auto-play 16: autoValue, autoOn, seat, phase    | call 28: tag, 3 padding, kind, seat,
//     value, then three booleans (six, four, ten)
//   state 784: four 48-byte card texts, 80 passed through, the current play and the play to
//     beat (64 each: seat, count, rank, count byte, 48-byte card text, capacity byte, 2 pad),
//     phase (3 pad), four auto-play pairs, a spare byte, the turn seat (2 pad), bonus counts,
//     turn hold, finishing order, points taken, cards left (int[4] each), a spare int, score
//     rows int[16], seat results int[4], three ints, the 40-byte option block (four booleans,
//     a byte and 3 pad, an int, int[2] twice), int[4], int[12], four ints, the call, then
//     five byte[4] marks (A, B, C, hand shown, hand control)
//   card table 1944: 162 entries of 12 bytes (code int, suit, -, rank, -, owner seat, -,
//     location, -)           | full state 2728: the state, then the card table
// A card text is the decimal codes joined by '_' in ASCII, zero-padded to 48 bytes.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace cardgame2host
{
    inline constexpr int kSeats = 4;
    inline constexpr int kTableCards = 162;
    inline constexpr size_t kCardTextBytes = 48;
    inline constexpr char kListSeparator = '_';

    inline constexpr size_t kActionBytes = 3;
    inline constexpr size_t kFlagBytes = 4;
    inline constexpr size_t kAutoPlayBytes = 16;
    inline constexpr size_t kCallBytes = 28;
    inline constexpr size_t kStateBytes = 784;
    inline constexpr size_t kCardTableBytes = 1944;
    inline constexpr size_t kFullStateBytes = kStateBytes + kCardTableBytes;

    inline constexpr int kScoreRowValues = kSeats * kSeats;
    inline constexpr int kReservedBytes = 80;
    inline constexpr int kValuesB = 12;
    inline constexpr int kOptionPairs = 2;

    struct ActionRecord
    {
        uint8_t seat = 0, action = 0, value = 0;
    };
    struct FlagRecord
    {
        int32_t value = 0;
    };
    struct AutoPlayRecord
    {
        int32_t autoValue = 0, autoOn = 0, seat = 0, phase = 0;
    };
    struct CallRecord
    {
        uint8_t tag = 0;
        int32_t kind = 0, seat = 0, value = 0;
        bool isSix = false, isFour = false, isTen = false;
    };
    struct PlayRecord
    {
        int32_t seat = 0, cardCount = 0, rank = 0;
        uint8_t countByte = 0;
        uint8_t cardText[kCardTextBytes] = {};
        uint8_t textCapacity = 0;
    };
    struct AutoPlayEntry
    {
        int32_t autoValue = 0, autoOn = 0;
    };
    struct OptionBlock
    {
        bool flagA = false, flagB = false, handsRevealed = false, roundEnded = false;
        uint8_t byteValue = 0;
        int32_t intValue = 0;
        int32_t pairA[kOptionPairs] = {}, pairB[kOptionPairs] = {};
    };
    struct StateRecord
    {
        uint8_t seatPlayTexts[kSeats * kCardTextBytes] = {};
        uint8_t reserved[kReservedBytes] = {};
        PlayRecord currentPlay, lastPlay;
        uint8_t phase = 0;
        AutoPlayEntry autoPlay[kSeats];
        uint8_t spareByte = 0, turnSeat = 0;
        int32_t bonusCounts[kSeats] = {}, turnHold[kSeats] = {}, finishOrder[kSeats] = {}, pointsTaken[kSeats] = {},
                cardsLeft[kSeats] = {};
        int32_t spareInt = 0;
        int32_t scoreRows[kScoreRowValues] = {};
        int32_t seatResult[kSeats] = {};
        int32_t extraValue = 0, referencePlayerId = 0, extraValue2 = 0;
        OptionBlock options;
        int32_t seatValuesA[kSeats] = {}, valuesB[kValuesB] = {};
        int32_t counterA = 0, counterB = 0, counterC = 0, counterD = 0;
        CallRecord call;
        uint8_t seatMarksA[kSeats] = {}, seatMarksB[kSeats] = {}, seatMarksC[kSeats] = {}, handShown[kSeats] = {},
                handControl[kSeats] = {};
    };
    struct CardEntry
    {
        int32_t cardCode = 0;
        uint8_t suit = 0, rank = 0, ownerSeat = 0, location = 0;
    };
    struct CardTable
    {
        CardEntry entries[kTableCards];
    };

    // [SECTION] Writers and readers
    std::string WriteAction(const ActionRecord& r);
    std::string WriteFlag(const FlagRecord& r);
    std::string WriteAutoPlay(const AutoPlayRecord& r);
    std::string WriteCall(const CallRecord& r);
    std::string WriteState(const StateRecord& r);
    std::string WriteCardTable(const CardTable& r);
    std::string WriteFullState(const StateRecord& state, const CardTable& cards);
    // False when the bytes are not of the record's length.
    bool ReadAction(const std::string& bytes, ActionRecord* r);
    bool ReadFlag(const std::string& bytes, FlagRecord* r);
    bool ReadAutoPlay(const std::string& bytes, AutoPlayRecord* r);
    bool ReadCall(const std::string& bytes, CallRecord* r);
    bool ReadState(const std::string& bytes, StateRecord* r);
    bool ReadCardTable(const std::string& bytes, CardTable* r);
    bool ReadFullState(const std::string& bytes, StateRecord* state, CardTable* cards);

    // [SECTION] Card texts
    // The codes joined by the separator; false (field left zero) when they do not fit, since a
    // cut list would name other cards.
    bool WriteCardText(const std::vector<int>& codes, uint8_t (&field)[kCardTextBytes]);
    // The field's codes; false for anything but decimal codes joined by single separators (an
    // all-zero field is the empty list).
    bool ReadCardText(const uint8_t (&field)[kCardTextBytes], std::vector<int>* codes);
}
