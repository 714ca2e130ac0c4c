#pragma once
// [SECTION] The fixed-layout records of card table games 4 and 5, under their catalogue
// names (fields unnamed in the layout are named by their offset). Layout rules: FixedLayout.h.
//   - TableGame4Record4708 = TableGame4Record808 + TableGame4DeckTable (325 raw 12-byte
//     entries); the game receives all three by payload length.
//   - Game 5's records under the names its table code uses (the catalogue's names are
//     aliases): Game5FullState = Game5TableState + Game5CardTable (540 Game5CardRecord,
//     ten 54-card decks); Game5TableState holds seven 108-byte plays, two alone, then five in
//     an array; Game5SeatRecord and Game5AutoPlayRecord travel alone. They are
//     serializable, so AmountFormat.DeepCopy copies them through the binary formatter.
//   - Init (record by reference) gives every array its declared length, nested plays
//     included, so a new record converts and its arrays can be written at once.

#include "Game/Common/Records/RecordParts.h"

namespace game
{
    using Int32Values = Ref<Array<int32_t>>;
    using ByteValues = Ref<Array<uint8_t>>;

    struct TableGame4Record808
    {
        QUORAX_STRUCT(TableGame4Record808, "", "TableGame4Record808")
        static constexpr int32_t kNameBytes = 100;
        int32_t v0, v4, v8;
        Ref<System::String> v12;
        int32_t v112, v116, v120;
        Ref<System::String> v124;
        ByteValues v224;
        uint8_t v724;
        Int32Values v728;
        uint8_t v748, v749, v750, v751;
        int32_t v752, v756;
        Int32Values v760;
        ByteValues v780, v785, v790, v795, v800;
        FIXED_LAYOUT(TableGame4Record808, FIXED_VALUE(v0), FIXED_VALUE(v4), FIXED_VALUE(v8), FIXED_TEXT(v12, kNameBytes), FIXED_VALUE(v112),
                     FIXED_VALUE(v116), FIXED_VALUE(v120), FIXED_TEXT(v124, kNameBytes), FIXED_ARRAY(v224, 500), FIXED_VALUE(v724),
                     FIXED_ARRAY(v728, 5), FIXED_VALUE(v748), FIXED_VALUE(v749), FIXED_VALUE(v750), FIXED_VALUE(v751), FIXED_VALUE(v752),
                     FIXED_VALUE(v756), FIXED_ARRAY(v760, 5), FIXED_ARRAY(v780, 5), FIXED_ARRAY(v785, 5), FIXED_ARRAY(v790, 5),
                     FIXED_ARRAY(v795, 5), FIXED_ARRAY(v800, 5))
    };

    struct TableGame4DeckTable
    {
        QUORAX_STRUCT(TableGame4DeckTable, "", "TableGame4DeckTable")
        static constexpr int32_t kEntryCount = 325;
        Ref<Array<RawEntry12>> v0;
        FIXED_LAYOUT(TableGame4DeckTable, FIXED_ENTRIES(v0, kEntryCount))
    };

    struct TableGame4Record4708
    {
        QUORAX_STRUCT(TableGame4Record4708, "", "TableGame4Record4708")
        TableGame4Record808 v0;
        TableGame4DeckTable v808;
        FIXED_LAYOUT(TableGame4Record4708, FIXED_RECORD(v0), FIXED_RECORD(v808))
    };

    // One play: the seat, the group's level and rank (a pass has level 0), the caption's two
    // numbers and the card text, a length byte then the ids joined by the separator text.
    struct Game5Play
    {
        QUORAX_STRUCT(Game5Play, "", "Game5Play")
        static constexpr int32_t kCardTextBytes = 100;
        static void Init(Game5Play& record);
        uint8_t Seat, Level, Rank;
        ByteValues v3;
        uint8_t SmallJokers, CaptionCount, v7;
        ByteValues CardText;
        FIXED_LAYOUT(Game5Play, FIXED_VALUE(Seat), FIXED_VALUE(Level), FIXED_VALUE(Rank), FIXED_ARRAY(v3, 2), FIXED_VALUE(SmallJokers),
                     FIXED_VALUE(CaptionCount), FIXED_VALUE(v7), FIXED_ARRAY(CardText, kCardTextBytes))
    };

    // The whole table state; the per-seat arrays are seat 1 first.
    struct Game5TableState
    {
        QUORAX_STRUCT(Game5TableState, "", "Game5TableState")
        static constexpr int32_t kSeatCount = 5;
        static void Init(Game5TableState& record);
        Game5Play MyPlay, LastPlay;
        Ref<Array<Game5Play>> SeatPlays;
        uint8_t Phase, PlayerCount, DrawPending, TurnSeat;
        int32_t InfoValueA, InfoValueB, DealCount;
        Ref<Array<Int32Pair>> AutoPlay;  // (Mode, On) per seat
        Int32Values ScoreA, RoundScore, ScoreB, ScoreC;
        ByteValues CountA, FinishOrder, CardsLeft, InRound;
        uint8_t OutCount, ScoreOffset, MarkedSeat;
        ByteValues PairValue;
        Int32Values ScoreD;
        ByteValues Settled;
        FIXED_LAYOUT(Game5TableState, FIXED_RECORD(MyPlay), FIXED_RECORD(LastPlay), FIXED_RECORDS(SeatPlays, kSeatCount),
                     FIXED_VALUE(Phase), FIXED_VALUE(PlayerCount), FIXED_VALUE(DrawPending), FIXED_VALUE(TurnSeat),
                     FIXED_VALUE(InfoValueA), FIXED_VALUE(InfoValueB), FIXED_VALUE(DealCount), FIXED_RECORDS(AutoPlay, kSeatCount),
                     FIXED_ARRAY(ScoreA, kSeatCount), FIXED_ARRAY(RoundScore, kSeatCount), FIXED_ARRAY(ScoreB, kSeatCount),
                     FIXED_ARRAY(ScoreC, kSeatCount), FIXED_ARRAY(CountA, kSeatCount), FIXED_ARRAY(FinishOrder, kSeatCount),
                     FIXED_ARRAY(CardsLeft, kSeatCount), FIXED_ARRAY(InRound, kSeatCount), FIXED_VALUE(OutCount),
                     FIXED_VALUE(ScoreOffset), FIXED_VALUE(MarkedSeat), FIXED_ARRAY(PairValue, kSeatCount),
                     FIXED_ARRAY(ScoreD, kSeatCount), FIXED_ARRAY(Settled, kSeatCount))
    };

    // One physical card (suit 5 and 6 are the small and big joker; location 0 in the hand,
    // 11 in the owner's current play, 20 played earlier).
    struct Game5CardRecord
    {
        QUORAX_STRUCT(Game5CardRecord, "", "Game5CardRecord")
        int32_t Id;
        uint8_t Suit, v5, Rank, v7, Owner, v9, Location, v11;
        FIXED_LAYOUT(Game5CardRecord, FIXED_VALUE(Id), FIXED_VALUE(Suit), FIXED_VALUE(v5), FIXED_VALUE(Rank), FIXED_VALUE(v7),
                     FIXED_VALUE(Owner), FIXED_VALUE(v9), FIXED_VALUE(Location), FIXED_VALUE(v11))
    };

    // The record of card id k is entry k - 1 (ten 54-card decks).
    struct Game5CardTable
    {
        QUORAX_STRUCT(Game5CardTable, "", "Game5CardTable")
        static constexpr int32_t kCardCount = 540;
        static void Init(Game5CardTable& record);
        Ref<Array<Game5CardRecord>> Cards;
        FIXED_LAYOUT(Game5CardTable, FIXED_RECORDS(Cards, kCardCount))
    };

    struct Game5FullState
    {
        QUORAX_STRUCT(Game5FullState, "", "Game5FullState")
        static void Init(Game5FullState& record);
        Game5TableState State;
        Game5CardTable CardTable;
        FIXED_LAYOUT(Game5FullState, FIXED_RECORD(State), FIXED_RECORD(CardTable))
    };

    struct Game5SeatRecord
    {
        QUORAX_STRUCT(Game5SeatRecord, "", "Game5SeatRecord")
        int32_t Seat, ValueA, ValueB, ValueC, ValueD;
        FIXED_LAYOUT(Game5SeatRecord, FIXED_VALUE(Seat), FIXED_VALUE(ValueA), FIXED_VALUE(ValueB), FIXED_VALUE(ValueC),
                     FIXED_VALUE(ValueD))
    };

    // (10, 1, seat, phase) starts a seat's automatic play, (0, 0, seat, phase) stops it.
    struct Game5AutoPlayRecord
    {
        QUORAX_STRUCT(Game5AutoPlayRecord, "", "Game5AutoPlayRecord")
        int32_t Mode, On, Seat, Phase;
        FIXED_LAYOUT(Game5AutoPlayRecord, FIXED_VALUE(Mode), FIXED_VALUE(On), FIXED_VALUE(Seat), FIXED_VALUE(Phase))
    };

    using TableGame5NameBlock = Game5Play;
    using TableGame5Record948 = Game5TableState;
    using TableGame5DeckTable = Game5CardTable;
    using TableGame5Record7428 = Game5FullState;

    static_assert(records::LayoutOf<TableGame4Record808>::kSize == 808);
    static_assert(records::LayoutOf<TableGame4Record808>::OffsetOf("v224") == 224);
    static_assert(records::LayoutOf<TableGame4Record808>::OffsetOf("v780") == 780);
    static_assert(records::LayoutOf<TableGame4Record808>::OffsetOf("v800") == 800);
    static_assert(records::LayoutOf<TableGame4DeckTable>::kSize == 3900);
    static_assert(records::LayoutOf<TableGame4Record4708>::kSize == 4708);
    static_assert(records::LayoutOf<Game5Play>::kSize == 108 && records::LayoutOf<Game5Play>::OffsetOf("CardText") == 8);
    static_assert(records::LayoutOf<Game5TableState>::kSize == 948);
    static_assert(records::LayoutOf<Game5TableState>::OffsetOf("SeatPlays") == 216);
    static_assert(records::LayoutOf<Game5TableState>::OffsetOf("InfoValueA") == 760);
    static_assert(records::LayoutOf<Game5TableState>::OffsetOf("ScoreD") == 920);
    static_assert(records::LayoutOf<Game5TableState>::OffsetOf("Settled") == 940);
    static_assert(records::LayoutOf<Game5CardRecord>::kSize == 12 && records::LayoutOf<Game5CardRecord>::OffsetOf("Location") == 10);
    static_assert(records::LayoutOf<Game5CardTable>::kSize == 6480);
    static_assert(records::LayoutOf<Game5FullState>::kSize == 7428 && records::LayoutOf<Game5FullState>::OffsetOf("CardTable") == 948);
    static_assert(records::LayoutOf<Game5SeatRecord>::kSize == 20 && records::LayoutOf<Game5AutoPlayRecord>::kSize == 16);
}
