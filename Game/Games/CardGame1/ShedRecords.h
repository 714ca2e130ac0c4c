#pragma once
// [SECTION] ShedRecords: the fixed-layout records card table game 1 exchanges with the server
// in table messages (code 5004) as Base64 text of their byte image, with no header; the byte
// length alone names the record. Little-endian, 4-byte packing, one layout per seat count
// S (3 or 2), spelled out in ShedLayout<S> with static_asserts on the sizes and offsets:
//   ShedAutoPlayNotice 16, ShedPlayRecord 116, ShedSeatFlags 8, ShedCardRecord 12,
//   ShedCardSet 648 (54 cards), ShedTableState 656 / 528, ShedPlayMessage (state + cards)
//   1304 / 1176.
//   - Reading allocates every array at its declared length (from too few bytes: false, the
//     record untouched). Writing: an array shorter than declared is an error and nothing is
//     written (false); a longer one is cut. Fields the rules only carry (infoByte,
//     seatValuesA, extra64, extra32, tail, the cards' b4/b5/b7) round-trip unchanged.
//   - cardsText holds at most 99 bytes of text and always a 0 after it; a seat's 63-byte
//     card-text window may be full (no terminator).
//   - DecodeBase64 turns text that is not Base64 (or null) into no bytes.
// Records are plain values: copying one copies its arrays.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/GameImages.h"

namespace game
{
    using ShedBytes = std::vector<uint8_t>;

    // [SECTION] Byte layouts
    struct ShedPlayLayout
    {
        static constexpr int32_t kSeat = 0, kCardCount = 4, kKeyRank = 8, kHandType = 12, kCardsText = 13;
        static constexpr int32_t kCardsTextBytes = 100;
        static constexpr int32_t kSize = 116;
        static_assert(kCardsText + kCardsTextBytes <= kSize && kSize % 4 == 0);
    };
    struct ShedSeatFlagsLayout
    {
        static constexpr int32_t kAutoPlay = 0, kAutoPlayShown = 4, kSize = 8;
    };
    struct ShedCardLayout
    {
        static constexpr int32_t kValue = 0, kB4 = 4, kB5 = 5, kRank = 6, kB7 = 7, kOwner = 8, kUsed = 9, kSize = 12;
        static constexpr int32_t kCardCount = 54;
        static constexpr int32_t kSetSize = kSize * kCardCount;
        static_assert(kSetSize == 648);
    };
    struct ShedNoticeLayout
    {
        static constexpr int32_t kOn = 0, kOnShown = 4, kSeat = 8, kPhase = 12, kSize = 16;
    };

    template<int32_t S>
    struct ShedLayout
    {
        static constexpr int32_t kCardTextWindow = 63;
        static constexpr int32_t kHistogramWindow = 24;
        static constexpr int32_t kSeatCardTexts = 0;
        static constexpr int32_t kSeatCardTextBytes = 64 * S;
        static constexpr int32_t kSeatHistograms = kSeatCardTexts + kSeatCardTextBytes;
        static constexpr int32_t kSeatHistogramBytes = kHistogramWindow * S;
        static constexpr int32_t kMyPlay = kSeatHistograms + kSeatHistogramBytes;
        static constexpr int32_t kLastPlay = kMyPlay + ShedPlayLayout::kSize;
        static constexpr int32_t kPhase = kLastPlay + ShedPlayLayout::kSize;
        static constexpr int32_t kSeatFlags = kPhase + 4;
        static constexpr int32_t kInfoByte = kSeatFlags + ShedSeatFlagsLayout::kSize * S;
        static constexpr int32_t kTurnSeat = kInfoByte + 1;
        static constexpr int32_t kSeatValuesA = kInfoByte + 4;
        static constexpr int32_t kSeatValuesB = kSeatValuesA + 4 * S;
        static constexpr int32_t kSeatValuesC = kSeatValuesB + 4 * S;
        static constexpr int32_t kCardsLeft = kSeatValuesC + 4 * S;
        static constexpr int32_t kSeatValuesD = kCardsLeft + 4 * S;
        static constexpr int32_t kSeatValuesE = kSeatValuesD + 4 * S;
        static constexpr int32_t kTableValue = kSeatValuesE + 4 * S;
        static constexpr int32_t kSeatValuesF = kTableValue + 4;
        static constexpr int32_t kScoreDelta = kSeatValuesF + 4 * S;
        static constexpr int32_t kExtra64 = kScoreDelta + 4 * S;
        static constexpr int32_t kExtra32 = kExtra64 + 8;
        static constexpr int32_t kTail = kExtra32 + 4;
        static constexpr int32_t kTailBytes = 16;
        static constexpr int32_t kStateSize = kTail + kTailBytes;
        static constexpr int32_t kMessageSize = kStateSize + ShedCardLayout::kSetSize;
    };

    static_assert(ShedLayout<3>::kSeatHistograms == 192 && ShedLayout<2>::kSeatHistograms == 128);
    static_assert(ShedLayout<3>::kMyPlay == 264 && ShedLayout<2>::kMyPlay == 176);
    static_assert(ShedLayout<3>::kLastPlay == 380 && ShedLayout<2>::kLastPlay == 292);
    static_assert(ShedLayout<3>::kPhase == 496 && ShedLayout<2>::kPhase == 408);
    static_assert(ShedLayout<3>::kSeatFlags == 500 && ShedLayout<2>::kSeatFlags == 412);
    static_assert(ShedLayout<3>::kTurnSeat == 525 && ShedLayout<2>::kTurnSeat == 429);
    static_assert(ShedLayout<3>::kCardsLeft == 564 && ShedLayout<2>::kCardsLeft == 456);
    static_assert(ShedLayout<3>::kScoreDelta == 616 && ShedLayout<2>::kScoreDelta == 492);
    static_assert(ShedLayout<3>::kExtra64 == 628 && ShedLayout<2>::kExtra64 == 500);
    static_assert(ShedLayout<3>::kTail == 640 && ShedLayout<2>::kTail == 512);
    static_assert(ShedLayout<3>::kStateSize == 656 && ShedLayout<2>::kStateSize == 528);
    static_assert(ShedLayout<3>::kMessageSize == 1304 && ShedLayout<2>::kMessageSize == 1176);

    // The byte sizes of the variant with seatCount seats (3 or 2); anything else: 0.
    struct ShedSizes
    {
        static int32_t StateSize(int32_t seatCount);
        static int32_t MessageSize(int32_t seatCount);
    };

    // [SECTION] Records
    struct ShedPlayRecord
    {
        int32_t seat = 0;
        int32_t cardCount = 0;
        int32_t keyRank = 0;
        uint8_t handType = 0;
        ShedBytes cardsText;  // 100 bytes, NUL-terminated text

        static ShedPlayRecord Fresh();
        bool Read(const uint8_t* data, size_t size);
        bool Write(uint8_t* out, size_t size) const;
        std::string Text() const;                  // up to the first 0
        void SetText(const std::string& text);     // at most 99 bytes, then 0s
    };

    struct ShedSeatFlags
    {
        int32_t autoPlay = 0;
        int32_t autoPlayShown = 0;
    };

    struct ShedCardRecord
    {
        int32_t value = 0;
        uint8_t b4 = 0, b5 = 0, rank = 0, b7 = 0, owner = 0, used = 0;
    };

    struct ShedCardSet
    {
        std::vector<ShedCardRecord> cards;  // 54

        static ShedCardSet Fresh();
        bool Read(const uint8_t* data, size_t size);
        bool Write(uint8_t* out, size_t size) const;
        ShedBytes ToBytes() const;  // empty when the record cannot be written
    };

    struct ShedTableState
    {
        int32_t seatCount = 0;  // 3 or 2: the layout it reads and writes
        ShedBytes seatCardTexts;   // 64 × S
        ShedBytes seatHistograms;  // 24 × S
        ShedPlayRecord myPlay;
        ShedPlayRecord lastPlay;
        uint8_t phase = 0;
        std::vector<ShedSeatFlags> seatFlags;  // S
        uint8_t infoByte = 0;
        uint8_t turnSeat = 0;
        std::vector<int32_t> seatValuesA, seatValuesB, seatValuesC, cardsLeft, seatValuesD, seatValuesE;
        int32_t tableValue = 0;
        std::vector<int32_t> seatValuesF, scoreDelta;
        ShedBytes extra64;  // 8
        int32_t extra32 = 0;
        ShedBytes tail;  // 16

        static ShedTableState Fresh(int32_t seatCount);
        bool Read(const uint8_t* data, size_t size, int32_t seats);
        bool Write(uint8_t* out, size_t size) const;
        ShedBytes ToBytes() const;

        // The card text of a server seat (1-based): its 63-byte window up to the first 0;
        // histogram digits of its 24-byte window, bytes below '0' skipped. Seat outside: "".
        std::string SeatCardText(int32_t seat) const;
        std::string SeatHistogram(int32_t seat) const;
    };

    struct ShedPlayMessage
    {
        ShedTableState state;
        ShedCardSet cardSet;

        static ShedPlayMessage Fresh(int32_t seatCount);
        bool Read(const uint8_t* data, size_t size, int32_t seats);
        ShedBytes ToBytes() const;
    };

    struct ShedAutoPlayNotice
    {
        int32_t on = 0;
        int32_t onShown = 0;
        int32_t seat = 0;
        uint8_t phase = 0;

        bool Read(const uint8_t* data, size_t size);
        ShedBytes ToBytes() const;
    };

    // [SECTION] Base64 of the class library at the edges
    struct ShedWire
    {
        static ShedBytes DecodeBase64(Ref<System::String> text);  // not Base64: empty
        static Ref<System::String> EncodeBase64(const ShedBytes& bytes);
    };
}
