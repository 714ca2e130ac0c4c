#pragma once
// [SECTION] The AI card table's record (managed namespace "AiCard"), 1608 bytes: the whole
// table state the server sends Base64-coded in each 5004 table message, the record every
// user action sends back (the last one received, the action's fields changed), and the
// record the card-AI library takes by reference (CardAiLibrary), so its layout is the
// contract with all three. AiCardRecord = RecordHeader (524 bytes) + CardTable at 524 (a
// 32-bit count, then 54 CardInfo of 20 bytes from 528, one per card of the deck).
//   - Seats are 1..3, 0 none; card lists are packed texts (GameUtil.PackText) of decimal
//     card values joined by ','.
//   - Fields the client gives no meaning are named by their offset and only carried back.
//   - The texts hold at most 8, 12, 80, 80 and 199 bytes and their zero; the arrays of three
//     values and the 54 cards are the arrays a short length refuses.
// The catalogue names (CardAiRecord, CardAiHeader, CardAiCardList) are aliases of the same
// types. Layout rules: FixedLayout.h.

#include "Game/Common/Records/CardGameRecords.h"

namespace game::aicard
{
    // Opaque runs of bytes (alignment 1, so they sit at odd offsets too).
    struct TwoBytes
    {
        QUORAX_STRUCT(TwoBytes, "AiCard", "TwoBytes")
        uint8_t first, second;
        FIXED_LAYOUT(TwoBytes, FIXED_VALUE(first), FIXED_VALUE(second))
    };

    struct FourBytes
    {
        QUORAX_STRUCT(FourBytes, "AiCard", "FourBytes")
        uint8_t b0, b1, b2, b3;
        FIXED_LAYOUT(FourBytes, FIXED_VALUE(b0), FIXED_VALUE(b1), FIXED_VALUE(b2), FIXED_VALUE(b3))
    };

    // One play: the seat that made it (0 none), its card list (empty: a pass), its hand type 0..14.
    struct PlayInfo
    {
        QUORAX_STRUCT(PlayInfo, "AiCard", "PlayInfo")
        static constexpr int32_t kCardsBytes = 81;
        uint8_t seat;
        int32_t value4;
        Ref<System::String> cards;
        int32_t value92;
        int32_t handType;
        int32_t value100;
        uint8_t byte104, byte105;
        FIXED_LAYOUT(PlayInfo, FIXED_VALUE(seat), FIXED_VALUE(value4), FIXED_TEXT(cards, kCardsBytes), FIXED_VALUE(value92),
                     FIXED_VALUE(handType), FIXED_VALUE(value100), FIXED_VALUE(byte104), FIXED_VALUE(byte105))
    };

    struct NoteBlock
    {
        QUORAX_STRUCT(NoteBlock, "AiCard", "NoteBlock")
        int32_t noteA, noteB;
        Ref<System::String> noteText;
        FIXED_LAYOUT(NoteBlock, FIXED_VALUE(noteA), FIXED_VALUE(noteB), FIXED_TEXT(noteText, 200))
    };

    struct RecordHeader
    {
        QUORAX_STRUCT(RecordHeader, "AiCard", "RecordHeader")
        static constexpr int32_t kSeatCount = 3;
        static constexpr int32_t kBottomCardsBytes = 13;
        uint8_t byte0;
        uint8_t landlordSeat;  // 0 none yet
        uint8_t byte2;
        uint8_t firstBidSeat;
        uint8_t highBid;        // 0 none
        uint8_t specialResult;  // 1: the result in its special form
        uint8_t byte6, byte7;   // read by the table view
        FourBytes bytes8;
        TwoBytes pair12, pair14;
        Ref<System::String> text16;
        int32_t value28;
        uint8_t phase;
        TwoBytes bytes33;
        uint8_t turnSeat;
        Ref<System::String> bottomCards;  // packed card list
        int32_t value52;
        uint8_t choiceSeat, choice;  // choice 1 yes, 0 no
        uint8_t bidSeat, bidValue;   // bidValue 0: no bid
        PlayInfo play;               // the play this record reports
        int32_t value168;
        PlayInfo lead;  // the play to beat; no cards when the seat to act leads
        int32_t value280;
        Int32Values values284;
        Ref<Array<int16_t>> values296;
        NoteBlock note;
        Int32Values seatScores;  // by seat - 1, of the deal just ended
        FIXED_LAYOUT(RecordHeader, FIXED_VALUE(byte0), FIXED_VALUE(landlordSeat), FIXED_VALUE(byte2), FIXED_VALUE(firstBidSeat),
                     FIXED_VALUE(highBid), FIXED_VALUE(specialResult), FIXED_VALUE(byte6), FIXED_VALUE(byte7), FIXED_RECORD(bytes8),
                     FIXED_RECORD(pair12), FIXED_RECORD(pair14), FIXED_TEXT(text16, 9), FIXED_VALUE(value28), FIXED_VALUE(phase),
                     FIXED_RECORD(bytes33), FIXED_VALUE(turnSeat), FIXED_TEXT(bottomCards, kBottomCardsBytes), FIXED_VALUE(value52),
                     FIXED_VALUE(choiceSeat), FIXED_VALUE(choice), FIXED_VALUE(bidSeat), FIXED_VALUE(bidValue), FIXED_RECORD(play),
                     FIXED_VALUE(value168), FIXED_RECORD(lead), FIXED_VALUE(value280), FIXED_ARRAY(values284, kSeatCount),
                     FIXED_ARRAY(values296, kSeatCount), FIXED_RECORD(note), FIXED_ARRAY(seatScores, kSeatCount))
    };

    // One card of the deck: its value (1..54, 0 an empty entry), the strength hands sort by
    // (highest first), the seat holding it and whether it has been played.
    struct CardInfo
    {
        QUORAX_STRUCT(CardInfo, "AiCard", "CardInfo")
        int32_t value;
        uint8_t byte4, byte5, byte6;
        int16_t short8;
        uint8_t byte10;
        uint8_t strength;
        uint8_t byte12;
        uint8_t owner;
        uint8_t byte14;
        uint8_t played;  // non-zero once played
        uint8_t byte16, byte17;
        FIXED_LAYOUT(CardInfo, FIXED_VALUE(value), FIXED_VALUE(byte4), FIXED_VALUE(byte5), FIXED_VALUE(byte6), FIXED_VALUE(short8),
                     FIXED_VALUE(byte10), FIXED_VALUE(strength), FIXED_VALUE(byte12), FIXED_VALUE(owner), FIXED_VALUE(byte14),
                     FIXED_VALUE(played), FIXED_VALUE(byte16), FIXED_VALUE(byte17))
    };

    struct CardTable
    {
        QUORAX_STRUCT(CardTable, "AiCard", "CardTable")
        static constexpr int32_t kCardCount = 54;
        int32_t cardCount;
        Ref<Array<CardInfo>> cards;
        FIXED_LAYOUT(CardTable, FIXED_VALUE(cardCount), FIXED_RECORDS(cards, kCardCount))
    };

    struct AiCardRecord
    {
        QUORAX_STRUCT(AiCardRecord, "AiCard", "AiCardRecord")
        RecordHeader header;
        CardTable cardTable;
        FIXED_LAYOUT(AiCardRecord, FIXED_RECORD(header), FIXED_RECORD(cardTable))
    };

    static_assert(records::LayoutOf<PlayInfo>::kSize == 108 && records::LayoutOf<PlayInfo>::OffsetOf("cards") == 8);
    static_assert(records::LayoutOf<PlayInfo>::OffsetOf("handType") == 96 && records::LayoutOf<PlayInfo>::OffsetOf("byte105") == 105);
    static_assert(records::LayoutOf<NoteBlock>::kSize == 208);
    static_assert(records::LayoutOf<RecordHeader>::kSize == 524);
    static_assert(records::LayoutOf<RecordHeader>::OffsetOf("text16") == 16 && records::LayoutOf<RecordHeader>::OffsetOf("phase") == 32);
    static_assert(records::LayoutOf<RecordHeader>::OffsetOf("bytes33") == 33 && records::LayoutOf<RecordHeader>::OffsetOf("turnSeat") == 35);
    static_assert(records::LayoutOf<RecordHeader>::OffsetOf("bottomCards") == 36 && records::LayoutOf<RecordHeader>::OffsetOf("choiceSeat") == 56);
    static_assert(records::LayoutOf<RecordHeader>::OffsetOf("play") == 60 && records::LayoutOf<RecordHeader>::OffsetOf("lead") == 172);
    static_assert(records::LayoutOf<RecordHeader>::OffsetOf("value280") == 280 && records::LayoutOf<RecordHeader>::OffsetOf("values296") == 296);
    static_assert(records::LayoutOf<RecordHeader>::OffsetOf("note") == 304 && records::LayoutOf<RecordHeader>::OffsetOf("seatScores") == 512);
    static_assert(records::LayoutOf<CardInfo>::kSize == 20 && records::LayoutOf<CardInfo>::OffsetOf("strength") == 11);
    static_assert(records::LayoutOf<CardInfo>::OffsetOf("owner") == 13 && records::LayoutOf<CardInfo>::OffsetOf("played") == 15);
    static_assert(records::LayoutOf<CardTable>::kSize == 1084 && records::LayoutOf<CardTable>::OffsetOf("cards") == 4);
    static_assert(records::LayoutOf<AiCardRecord>::kSize == 1608 && records::LayoutOf<AiCardRecord>::OffsetOf("cardTable") == 524);
}

namespace game
{
    // The catalogue's names of the same records.
    using CardAiRecord = aicard::AiCardRecord;
    using CardAiHeader = aicard::RecordHeader;
    using CardAiCardList = aicard::CardTable;
}
