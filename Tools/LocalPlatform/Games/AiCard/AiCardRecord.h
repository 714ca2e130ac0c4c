#pragma once
// [SECTION] The AI card table's 1608-byte record on the host: its own packer and reader of
// the layout the client and the card-AI library share (a 524-byte header, then a 32-bit count
// and 54 cards of 20 bytes from 528). Integers are little-endian; a text of n bytes holds at
// most n - 1 bytes and a zero; padding is zero. Fields that carry no meaning are kept by
// their offset so a record read and packed again is the same bytes but for its padding.
//   - Card lists are decimal card values joined by ','; in `play.cards`, `lead.cards` and
//     `bottomCards` they are stored packed: a first character whose code is the text's
//     length, then the text (a text whose characters are all '/' or above is read as it is).
//   - No engine code: the card-AI library is built from this file too.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace aicardhost
{
    inline constexpr size_t kRecordBytes = 1608;
    inline constexpr int kSeats = 3;
    inline constexpr int kDeckCards = 54;
    inline constexpr char kCardSeparator = ',';

    enum Phase : uint8_t
    {
        kPhaseWaiting = 0,
        kPhaseBiddingStarts = 1,
        kPhaseBidding = 2,
        kPhasePlaying = 3,
        kPhaseAbandoned = 4,
        kPhaseResult = 5,
        kPhaseChoice = 10,
    };

    struct PlayInfo
    {
        uint8_t seat = 0;  // 0 none
        int32_t value4 = 0;
        std::string cards;  // packed card list; empty: a pass
        int32_t value92 = 0;
        int32_t handType = 0;
        int32_t value100 = 0;
        uint8_t byte104 = 0, byte105 = 0;
        bool operator==(const PlayInfo&) const = default;
    };

    struct CardInfo
    {
        int32_t value = 0;  // 1..54, 0 an empty entry, 10000 face down
        uint8_t byte4 = 0, byte5 = 0, byte6 = 0;
        int16_t short8 = 0;
        uint8_t byte10 = 0;
        uint8_t strength = 0;
        uint8_t byte12 = 0;
        uint8_t owner = 0;  // seat 1..3
        uint8_t byte14 = 0;
        uint8_t played = 0;
        uint8_t byte16 = 0, byte17 = 0;
        bool operator==(const CardInfo&) const = default;
    };

    struct Record
    {
        uint8_t byte0 = 0;
        uint8_t landlordSeat = 0;
        uint8_t byte2 = 0;
        uint8_t firstBidSeat = 0;
        uint8_t highBid = 0;
        uint8_t specialResult = 0;
        uint8_t byte6 = 0, byte7 = 0;
        std::array<uint8_t, 4> bytes8{};
        std::array<uint8_t, 2> pair12{}, pair14{};
        std::string text16;
        int32_t value28 = 0;
        uint8_t phase = 0;
        std::array<uint8_t, 2> bytes33{};
        uint8_t turnSeat = 0;
        std::string bottomCards;  // packed card list
        int32_t value52 = 0;
        uint8_t choiceSeat = 0, choice = 0;
        uint8_t bidSeat = 0, bidValue = 0;
        PlayInfo play;
        int32_t value168 = 0;
        PlayInfo lead;
        int32_t value280 = 0;
        std::array<int32_t, 3> values284{};
        std::array<int16_t, 3> values296{};
        int32_t noteA = 0, noteB = 0;
        std::string noteText;
        std::array<int32_t, 3> seatScores{};  // by seat - 1
        int32_t cardCount = 0;
        std::array<CardInfo, kDeckCards> cards{};
        bool operator==(const Record&) const = default;
    };

    // Field offsets the packer writes at (also what the tests read raw bytes at).
    namespace offsets
    {
        inline constexpr size_t kPhase = 32;
        inline constexpr size_t kTurnSeat = 35;
        inline constexpr size_t kBottomCards = 36;
        inline constexpr size_t kPlay = 60;
        inline constexpr size_t kLead = 172;
        inline constexpr size_t kPlayCards = 8;
        inline constexpr size_t kPlayHandType = 96;
        inline constexpr size_t kSeatScores = 512;
        inline constexpr size_t kCardTable = 524;
        inline constexpr size_t kCards = 528;
        inline constexpr size_t kCardBytes = 20;
    }

    std::vector<uint8_t> Pack(const Record& record);
    // False for a buffer of another length than kRecordBytes (nothing read).
    bool Read(const uint8_t* bytes, size_t length, Record* record);

    // Card lists: values joined by the separator; the packed form with its length first.
    std::string JoinCards(const std::vector<int32_t>& values);
    std::string PackText(const std::string& text);
    std::string UnpackText(const std::string& text);
    // False for a list that is not decimal values joined by the separator (empty: none).
    bool SplitCards(const std::string& text, std::vector<int32_t>* values);
}
