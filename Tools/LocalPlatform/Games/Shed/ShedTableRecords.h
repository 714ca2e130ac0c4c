#pragma once
// [SECTION] Card game 1's five table records as the host reads and writes them: their byte
// images, little-endian, each travelling as the Base64 text of a table message (code 5004),
// told apart by length alone. S is the seat count (3 or 2).
//
//   record           bytes (3 / 2 seats)   layout
//   AutoPlayNotice   16                    on i32 @0, onShown i32 @4, seat i32 @8, phase u8 @12
//   PlayRecord       116                   seat @0, cardCount @4, keyRank @8 (i32), handType u8
//                                          @12, cardsText u8[100] @13 (text, NUL-terminated)
//   TableState       656 / 528             seatCardTexts u8[64 S] @0 (per seat a 63-byte window
//                                          at (seat - 1) * 63, NUL-padded), seatHistograms
//                                          u8[24 S] @64 S (per seat 24 bytes of rank digits),
//                                          myPlay @88 S, lastPlay @88 S + 116, phase u8
//                                          @88 S + 232, seatFlags (autoPlay, autoPlayShown
//                                          i32) x S @88 S + 236, infoByte @96 S + 236,
//                                          turnSeat @96 S + 237, then i32 x S each from
//                                          96 S + 240: valuesA, valuesB, valuesC, cardsLeft,
//                                          valuesD, valuesE, tableValue (one i32), valuesF,
//                                          scoreDelta; extra64 u8[8] @128 S + 244, extra32
//                                          i32 @128 S + 252, tail u8[16] @128 S + 256
//   CardSet          648                   54 cards of 12 bytes: value i32 @0, b4 b5 rank b7
//                                          owner used u8 @4..9
//   PlayMessage      1304 / 1176           a TableState, then a CardSet
// A text longer than its field is cut to fit (a card text keeps its terminating 0). Readers
// take a window's text up to its first 0, and of a histogram window the bytes from '0' up.

#include <stdint.h>

#include <string>
#include <vector>

namespace shedhost
{
    inline constexpr int kNoticeBytes = 16;
    inline constexpr int kPlayRecordBytes = 116;
    inline constexpr int kPlayTextBytes = 100;
    inline constexpr int kCardRecordBytes = 12;
    inline constexpr int kCardSetCards = 54;
    inline constexpr int kCardSetBytes = kCardSetCards * kCardRecordBytes;
    inline constexpr int kCardTextBlock = 64;   // bytes per seat in seatCardTexts
    inline constexpr int kCardTextWindow = 63;  // a seat's window, and the windows' stride
    inline constexpr int kHistogramWindow = 24;
    inline constexpr int kExtra64Bytes = 8;
    inline constexpr int kTailBytes = 16;

    int StateBytes(int seats);    // 656 / 528
    int MessageBytes(int seats);  // 1304 / 1176

    enum class Phase : uint8_t
    {
        kWaiting = 0,
        kDealt = 1,
        kPlaying = 2,
        kRoundOver = 3,
    };

    struct PlayRecord
    {
        int32_t seat = 0;
        int32_t cardCount = 0;
        int32_t keyRank = 0;
        uint8_t handType = 0;
        std::string cardsText;
    };

    struct SeatFlags
    {
        int32_t autoPlay = 0;
        int32_t autoPlayShown = 0;
    };

    struct TableState
    {
        explicit TableState(int seatCount = 3);

        int seats;
        std::vector<std::string> seatCardTexts;   // per seat
        std::vector<std::string> seatHistograms;  // per seat
        PlayRecord myPlay;
        PlayRecord lastPlay;
        uint8_t phase = 0;
        std::vector<SeatFlags> seatFlags;
        uint8_t infoByte = 0;
        uint8_t turnSeat = 0;
        std::vector<int32_t> valuesA, valuesB, valuesC, cardsLeft, valuesD, valuesE;
        int32_t tableValue = 0;
        std::vector<int32_t> valuesF, scoreDelta;
        uint8_t extra64[kExtra64Bytes] = {};
        int32_t extra32 = 0;
        uint8_t tail[kTailBytes] = {};
    };

    struct CardRecord
    {
        int32_t value = 0;
        uint8_t b4 = 0, b5 = 0, rank = 0, b7 = 0, owner = 0, used = 0;
    };

    struct CardSet
    {
        CardRecord cards[kCardSetCards];
    };

    struct AutoPlayNotice
    {
        int32_t on = 0;
        int32_t onShown = 0;
        int32_t seat = 0;
        uint8_t phase = 0;
    };

    std::string WriteState(const TableState& state);
    std::string WriteCardSet(const CardSet& cards);
    std::string WritePlayMessage(const TableState& state, const CardSet& cards);
    std::string WriteNotice(const AutoPlayNotice& notice);
    // False when the bytes are not of the record's length for the seat count.
    bool ReadState(const std::string& bytes, int seats, TableState* state);
    bool ReadCardSet(const std::string& bytes, CardSet* cards);
    bool ReadPlayMessage(const std::string& bytes, int seats, TableState* state, CardSet* cards);
    bool ReadNotice(const std::string& bytes, AutoPlayNotice* notice);

    // Base64 as the table messages carry it; DecodeRecordText is false for anything but
    // padded standard Base64.
    std::string EncodeRecordText(const std::string& bytes);
    bool DecodeRecordText(const std::string& text, std::string* bytes);
}
