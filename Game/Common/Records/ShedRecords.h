#pragma once
// [SECTION] ShedRecords: the fixed-layout records card table game 1 exchanges with the server
// in table messages (code 5004) as Base64 text of their byte image, with no header; the byte
// length alone names the record. Layout rules and the conversions: Records/FixedLayout.h
// (GameUtil.BytesToStruct / StructToBytes convert).
//   ShedAutoPlayNotice 16, ShedPlayRecord 116, ShedSeatFlags 8, ShedCardRecord 12,
//   ShedCardSet 648 (54 cards), ShedTableState<S> 656 / 528, ShedPlayMessage<S> (state +
//   cards) 1304 / 1176, S the seat count (3 or 2): the two variants are instances of one
//   template, registered in namespaces "Shed3" and "Shed2".
//   - Init (record by reference) gives every array its declared length; ShedPlayMessage.Init
//     runs ShedTableState.Init and ShedCardSet.Init. Fields the rules only carry (infoByte,
//     seatValuesA, extra64, extra32, tail, the cards' b4/b5/b7) round-trip unchanged.
//   - cardsText leaves with at most 99 bytes and its 0 (the text rule); a seat's 63-byte
//     card-text window in seatCardTexts may be full, with no terminator.
//   - ShedWire.DecodeBase64 turns text that is not Base64 (or null) into no bytes.

#include "Game/Common/Records/RecordParts.h"

namespace game
{
    using ShedBytes = Ref<Array<uint8_t>>;
    using ShedInts = Ref<Array<int32_t>>;

    struct ShedPlayRecord
    {
        QUORAX_STRUCT(ShedPlayRecord, "", "ShedPlayRecord")
        static constexpr int32_t kTextBytes = 100;
        int32_t seat;
        int32_t cardCount;
        int32_t keyRank;
        uint8_t handType;
        Ref<System::String> cardsText;
        FIXED_LAYOUT(ShedPlayRecord, FIXED_VALUE(seat), FIXED_VALUE(cardCount), FIXED_VALUE(keyRank), FIXED_VALUE(handType),
                     FIXED_TEXT(cardsText, kTextBytes))
    };

    struct ShedSeatFlags
    {
        QUORAX_STRUCT(ShedSeatFlags, "", "ShedSeatFlags")
        int32_t autoPlay;
        int32_t autoPlayShown;
        FIXED_LAYOUT(ShedSeatFlags, FIXED_VALUE(autoPlay), FIXED_VALUE(autoPlayShown))
    };

    struct ShedCardRecord
    {
        QUORAX_STRUCT(ShedCardRecord, "", "ShedCardRecord")
        int32_t value;
        uint8_t b4, b5, rank, b7, owner, used;
        FIXED_LAYOUT(ShedCardRecord, FIXED_VALUE(value), FIXED_VALUE(b4), FIXED_VALUE(b5), FIXED_VALUE(rank), FIXED_VALUE(b7),
                     FIXED_VALUE(owner), FIXED_VALUE(used))
    };

    struct ShedCardSet
    {
        QUORAX_STRUCT(ShedCardSet, "", "ShedCardSet")
        static constexpr int32_t kCardCount = 54;
        static void Init(ShedCardSet& record);
        Ref<Array<ShedCardRecord>> cards;
        FIXED_LAYOUT(ShedCardSet, FIXED_RECORDS(cards, kCardCount))
    };

    struct ShedAutoPlayNotice
    {
        QUORAX_STRUCT(ShedAutoPlayNotice, "", "ShedAutoPlayNotice")
        int32_t on;
        int32_t onShown;
        int32_t seat;
        uint8_t phase;
        FIXED_LAYOUT(ShedAutoPlayNotice, FIXED_VALUE(on), FIXED_VALUE(onShown), FIXED_VALUE(seat), FIXED_VALUE(phase))
    };

    template<int32_t S>
    struct ShedTableState
    {
        static_assert(S == 3 || S == 2, "the game is played by three or two seats");
        QUORAX_STRUCT(ShedTableState, S == 3 ? "Shed3" : "Shed2", "ShedTableState")
        static constexpr int32_t kSeatCount = S;
        static constexpr int32_t kCardTextStride = 64;
        static constexpr int32_t kCardTextWindow = 63;
        static constexpr int32_t kHistogramWindow = 24;
        static constexpr int32_t kTailBytes = 16;
        static void Init(ShedTableState& record);
        // A server seat's (1-based) card text: its window up to the first 0; its histogram:
        // the window's digits, bytes below '0' skipped. A seat outside 1..S, or absent
        // arrays: "".
        static Ref<System::String> SeatCardText(const ShedTableState& record, int32_t seat);
        static Ref<System::String> SeatHistogram(const ShedTableState& record, int32_t seat);
        ShedBytes seatCardTexts;
        ShedBytes seatHistograms;
        ShedPlayRecord myPlay;
        ShedPlayRecord lastPlay;
        uint8_t phase;
        Ref<Array<ShedSeatFlags>> seatFlags;
        uint8_t infoByte;
        uint8_t turnSeat;
        ShedInts seatValuesA, seatValuesB, seatValuesC, cardsLeft, seatValuesD, seatValuesE;
        int32_t tableValue;
        ShedInts seatValuesF, scoreDelta;
        Int32Pair extra64;
        int32_t extra32;
        ShedBytes tail;
        FIXED_LAYOUT(ShedTableState, FIXED_ARRAY(seatCardTexts, kCardTextStride * S), FIXED_ARRAY(seatHistograms, kHistogramWindow * S),
                     FIXED_RECORD(myPlay), FIXED_RECORD(lastPlay), FIXED_VALUE(phase), FIXED_RECORDS(seatFlags, S), FIXED_VALUE(infoByte),
                     FIXED_VALUE(turnSeat), FIXED_ARRAY(seatValuesA, S), FIXED_ARRAY(seatValuesB, S), FIXED_ARRAY(seatValuesC, S),
                     FIXED_ARRAY(cardsLeft, S), FIXED_ARRAY(seatValuesD, S), FIXED_ARRAY(seatValuesE, S), FIXED_VALUE(tableValue),
                     FIXED_ARRAY(seatValuesF, S), FIXED_ARRAY(scoreDelta, S), FIXED_RECORD(extra64), FIXED_VALUE(extra32),
                     FIXED_ARRAY(tail, kTailBytes))
    };

    template<int32_t S>
    struct ShedPlayMessage
    {
        QUORAX_STRUCT(ShedPlayMessage, S == 3 ? "Shed3" : "Shed2", "ShedPlayMessage")
        static void Init(ShedPlayMessage& record);
        ShedTableState<S> state;
        ShedCardSet cardSet;
        FIXED_LAYOUT(ShedPlayMessage, FIXED_RECORD(state), FIXED_RECORD(cardSet))
    };

    template<int32_t S>
    QUORAX_DESCRIBE(ShedTableState<S>)
    {
        FIXED_LAYOUT_FIELDS();
        QUORAX_METHOD(Init);
    }
    template<int32_t S>
    QUORAX_DESCRIBE(ShedPlayMessage<S>)
    {
        FIXED_LAYOUT_FIELDS();
        QUORAX_METHOD(Init);
    }
    extern template struct ShedTableState<3>;
    extern template struct ShedTableState<2>;
    extern template struct ShedPlayMessage<3>;
    extern template struct ShedPlayMessage<2>;

    // The byte sizes of the variant with seatCount seats (3 or 2); anything else: 0.
    struct ShedSizes
    {
        static constexpr int32_t StateSize(int32_t seatCount)
        {
            return seatCount == 3 ? records::LayoutOf<ShedTableState<3>>::kSize
                                  : seatCount == 2 ? records::LayoutOf<ShedTableState<2>>::kSize : 0;
        }
        static constexpr int32_t MessageSize(int32_t seatCount)
        {
            return seatCount == 3 ? records::LayoutOf<ShedPlayMessage<3>>::kSize
                                  : seatCount == 2 ? records::LayoutOf<ShedPlayMessage<2>>::kSize : 0;
        }
    };

    // [SECTION] Base64 of the class library at the edges
    struct ShedWire
    {
        static ShedBytes DecodeBase64(Ref<System::String> text);  // not Base64, or null: no bytes
        static Ref<System::String> EncodeBase64(ShedBytes bytes);  // null: ""
    };

    template<int32_t S>
    using ShedLayoutOf = records::LayoutOf<ShedTableState<S>>;
    static_assert(records::LayoutOf<ShedAutoPlayNotice>::kSize == 16);
    static_assert(records::LayoutOf<ShedPlayRecord>::kSize == 116 && records::LayoutOf<ShedPlayRecord>::OffsetOf("cardsText") == 13);
    static_assert(records::LayoutOf<ShedSeatFlags>::kSize == 8);
    static_assert(records::LayoutOf<ShedCardRecord>::kSize == 12 && records::LayoutOf<ShedCardRecord>::OffsetOf("used") == 9);
    static_assert(records::LayoutOf<ShedCardSet>::kSize == 648);
    static_assert(ShedLayoutOf<3>::OffsetOf("seatHistograms") == 192 && ShedLayoutOf<2>::OffsetOf("seatHistograms") == 128);
    static_assert(ShedLayoutOf<3>::OffsetOf("myPlay") == 264 && ShedLayoutOf<2>::OffsetOf("myPlay") == 176);
    static_assert(ShedLayoutOf<3>::OffsetOf("lastPlay") == 380 && ShedLayoutOf<2>::OffsetOf("lastPlay") == 292);
    static_assert(ShedLayoutOf<3>::OffsetOf("phase") == 496 && ShedLayoutOf<2>::OffsetOf("phase") == 408);
    static_assert(ShedLayoutOf<3>::OffsetOf("seatFlags") == 500 && ShedLayoutOf<2>::OffsetOf("seatFlags") == 412);
    static_assert(ShedLayoutOf<3>::OffsetOf("turnSeat") == 525 && ShedLayoutOf<2>::OffsetOf("turnSeat") == 429);
    static_assert(ShedLayoutOf<3>::OffsetOf("cardsLeft") == 564 && ShedLayoutOf<2>::OffsetOf("cardsLeft") == 456);
    static_assert(ShedLayoutOf<3>::OffsetOf("scoreDelta") == 616 && ShedLayoutOf<2>::OffsetOf("scoreDelta") == 492);
    static_assert(ShedLayoutOf<3>::OffsetOf("extra64") == 628 && ShedLayoutOf<2>::OffsetOf("extra64") == 500);
    static_assert(ShedLayoutOf<3>::OffsetOf("tail") == 640 && ShedLayoutOf<2>::OffsetOf("tail") == 512);
    static_assert(ShedSizes::StateSize(3) == 656 && ShedSizes::StateSize(2) == 528);
    static_assert(ShedSizes::MessageSize(3) == 1304 && ShedSizes::MessageSize(2) == 1176);
}
