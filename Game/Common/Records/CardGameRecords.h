#pragma once
// [SECTION] The fixed-layout records of card table games 4 and 5 under the names their table
// code uses (the catalogue's names are aliases; fields the layout leaves unnamed are named by
// their offset). Layout rules: FixedLayout.h.
//   - Game 4: CardGame4Snapshot = CardGame4State (two 112-byte plays first) + CardGame4Deck
//     (325 CardGame4Card); CardGame4Settle (16 bytes) and CardGame4Seat (4) travel alone.
//     The game tells all five apart by payload length.
//   - Game 5's records under the names its table code uses (the catalogue's names are
//     aliases): Game5FullState = Game5TableState + Game5CardTable (540 Game5CardRecord,
//     ten 54-card decks); Game5TableState holds seven 108-byte plays, two alone, then five in
//     an array; Game5SeatRecord and Game5AutoPlayRecord travel alone. They are
//     serializable, so AmountFormat.DeepCopy copies them through the binary formatter.
//   - Init (record by reference) gives every array its declared length, nested plays
//     included, so a new record converts and its arrays can be written at once; texts stay
//     null (converted as zeros).

#include "Game/Common/Records/RecordParts.h"

namespace game
{
    using Int32Values = Ref<Array<int32_t>>;
    using ByteValues = Ref<Array<uint8_t>>;

    // One play of card table game 4: the seat (0 none), the count (0 a pass or no play), the
    // rank (3..17, 2 a boosted joker group) and the card ids joined by "/", as the peers send
    // it: the first character's code the text's length, then the text.
    struct CardGame4Play
    {
        QUORAX_STRUCT(CardGame4Play, "", "CardGame4Play")
        static constexpr int32_t kCardsBytes = 100;
        int32_t seat, count, rank;
        Ref<System::String> cards;
        FIXED_LAYOUT(CardGame4Play, FIXED_VALUE(seat), FIXED_VALUE(count), FIXED_VALUE(rank), FIXED_TEXT(cards, kCardsBytes))
    };

    // Game 4's table state; the per-seat arrays are seat 1 first, seatTexts five 100-byte
    // texts (each seat's last play). phase: 0 waiting, 1 dealing, 2 playing, 3 settlement.
    struct CardGame4State
    {
        QUORAX_STRUCT(CardGame4State, "", "CardGame4State")
        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kSeatTextBytes = 100;
        static void Init(CardGame4State& record);
        CardGame4Play play, lead;
        ByteValues seatTexts;
        uint8_t phase;
        Int32Values seatPlayers;  // index in the table's player list; negative: empty seat
        uint8_t playerCount, turnMode, currentSeat, v751;
        int32_t tableInfo1, tableInfo2;
        Int32Values points;
        ByteValues tally, place, finished, cardsLeft, scored;
        FIXED_LAYOUT(CardGame4State, FIXED_RECORD(play), FIXED_RECORD(lead), FIXED_ARRAY(seatTexts, kSeats * kSeatTextBytes),
                     FIXED_VALUE(phase), FIXED_ARRAY(seatPlayers, kSeats), FIXED_VALUE(playerCount), FIXED_VALUE(turnMode),
                     FIXED_VALUE(currentSeat), FIXED_VALUE(v751), FIXED_VALUE(tableInfo1), FIXED_VALUE(tableInfo2),
                     FIXED_ARRAY(points, kSeats), FIXED_ARRAY(tally, kSeats), FIXED_ARRAY(place, kSeats), FIXED_ARRAY(finished, kSeats),
                     FIXED_ARRAY(cardsLeft, kSeats), FIXED_ARRAY(scored, kSeats))
    };

    // One physical card: rank 3..15, 16 the small and 17 the big joker; state 0 in the
    // owner's hand, 11 the owner's last play on the table, 20 played earlier.
    struct CardGame4Card
    {
        QUORAX_STRUCT(CardGame4Card, "", "CardGame4Card")
        int32_t id;
        uint8_t v4, v5, v6, rank, seat, state, v10;
        FIXED_LAYOUT(CardGame4Card, FIXED_VALUE(id), FIXED_VALUE(v4), FIXED_VALUE(v5), FIXED_VALUE(v6), FIXED_VALUE(rank),
                     FIXED_VALUE(seat), FIXED_VALUE(state), FIXED_VALUE(v10))
    };

    // The card table: entry i is card id i + 1.
    struct CardGame4Deck
    {
        QUORAX_STRUCT(CardGame4Deck, "", "CardGame4Deck")
        static constexpr int32_t kCardCount = 325;
        static void Init(CardGame4Deck& record);
        Ref<Array<CardGame4Card>> cards;
        FIXED_LAYOUT(CardGame4Deck, FIXED_RECORDS(cards, kCardCount))
    };

    struct CardGame4Snapshot
    {
        QUORAX_STRUCT(CardGame4Snapshot, "", "CardGame4Snapshot")
        static void Init(CardGame4Snapshot& record);
        CardGame4State state;
        CardGame4Deck deck;
        FIXED_LAYOUT(CardGame4Snapshot, FIXED_RECORD(state), FIXED_RECORD(deck))
    };

    // One seat's settlement: the three score parts.
    struct CardGame4Settle
    {
        QUORAX_STRUCT(CardGame4Settle, "", "CardGame4Settle")
        int32_t seat, points, place, tally;
        FIXED_LAYOUT(CardGame4Settle, FIXED_VALUE(seat), FIXED_VALUE(points), FIXED_VALUE(place), FIXED_VALUE(tally))
    };

    // A seat number alone (the dealer's seat).
    struct CardGame4Seat
    {
        QUORAX_STRUCT(CardGame4Seat, "", "CardGame4Seat")
        int32_t seat;
        FIXED_LAYOUT(CardGame4Seat, FIXED_VALUE(seat))
    };

    using TableGame4Record808 = CardGame4State;
    using TableGame4DeckTable = CardGame4Deck;
    using TableGame4Record4708 = CardGame4Snapshot;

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

    static_assert(records::LayoutOf<CardGame4Play>::kSize == 112 && records::LayoutOf<CardGame4Play>::OffsetOf("cards") == 12);
    static_assert(records::LayoutOf<CardGame4State>::kSize == 808);
    static_assert(records::LayoutOf<CardGame4State>::OffsetOf("lead") == 112);
    static_assert(records::LayoutOf<CardGame4State>::OffsetOf("seatTexts") == 224);
    static_assert(records::LayoutOf<CardGame4State>::OffsetOf("seatPlayers") == 728);
    static_assert(records::LayoutOf<CardGame4State>::OffsetOf("tableInfo1") == 752);
    static_assert(records::LayoutOf<CardGame4State>::OffsetOf("tally") == 780);
    static_assert(records::LayoutOf<CardGame4State>::OffsetOf("scored") == 800);
    static_assert(records::LayoutOf<CardGame4Card>::kSize == 12 && records::LayoutOf<CardGame4Card>::OffsetOf("rank") == 7 &&
                  records::LayoutOf<CardGame4Card>::OffsetOf("state") == 9);
    static_assert(records::LayoutOf<CardGame4Deck>::kSize == 3900);
    static_assert(records::LayoutOf<CardGame4Snapshot>::kSize == 4708 && records::LayoutOf<CardGame4Snapshot>::OffsetOf("deck") == 808);
    static_assert(records::LayoutOf<CardGame4Settle>::kSize == 16 && records::LayoutOf<CardGame4Seat>::kSize == 4);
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
