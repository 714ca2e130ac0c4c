/*
 * Allocates the arrays of the game 4 and game 5 records and registers those records with the
 * runtime. An outer Init calls the Init of the nested records that have arrays, so one call on a
 * snapshot or full state prepares the whole tree. Numbers and texts are not touched: Init on a
 * used record replaces its arrays but keeps its other values.
 */
#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
    void CardGame4State::Init(CardGame4State& record)
    {
        // One flat block of 5 * 100 = 500 bytes: seat s has its text at (s - 1) * 100, so seat 3
        // starts at byte 200.
        record.seatTexts = Array<uint8_t>::New(kSeats * kSeatTextBytes);
        record.seatPlayers = Array<int32_t>::New(kSeats);
        record.points = Array<int32_t>::New(kSeats);
        // Looping over the addresses of the fields makes the assignment reach the record itself
        // instead of a copy of each reference.
        for (ByteValues* values : { &record.tally, &record.place, &record.finished, &record.cardsLeft, &record.scored })
            *values = Array<uint8_t>::New(kSeats);
    }

    // CardGame4Card holds nothing but numbers, so the 325 entries need no Init of their own.
    void CardGame4Deck::Init(CardGame4Deck& record) { record.cards = Array<CardGame4Card>::New(kCardCount); }

    void CardGame4Snapshot::Init(CardGame4Snapshot& record)
    {
        CardGame4State::Init(record.state);
        CardGame4Deck::Init(record.deck);
    }

    void Game5Play::Init(Game5Play& record)
    {
        record.v3 = Array<uint8_t>::New(2);
        record.CardText = Array<uint8_t>::New(kCardTextBytes);
    }

    void Game5TableState::Init(Game5TableState& record)
    {
        Game5Play::Init(record.MyPlay);
        Game5Play::Init(record.LastPlay);
        record.SeatPlays = Array<Game5Play>::New(kSeatCount);
        // Each play has two arrays of its own, which allocating SeatPlays does not create, so the
        // five entries are initialised in place.
        for (int32_t i = 0; i < kSeatCount; ++i)
            Game5Play::Init(record.SeatPlays->at(i));
        record.AutoPlay = Array<Int32Pair>::New(kSeatCount);
        for (Int32Values* values : { &record.ScoreA, &record.RoundScore, &record.ScoreB, &record.ScoreC, &record.ScoreD })
            *values = Array<int32_t>::New(kSeatCount);
        for (ByteValues* values : { &record.CountA, &record.FinishOrder, &record.CardsLeft, &record.InRound, &record.PairValue,
                                    &record.Settled })
            *values = Array<uint8_t>::New(kSeatCount);
    }

    void Game5CardTable::Init(Game5CardTable& record) { record.Cards = Array<Game5CardRecord>::New(kCardCount); }

    void Game5FullState::Init(Game5FullState& record)
    {
        Game5TableState::Init(record.State);
        Game5CardTable::Init(record.CardTable);
    }
}

QUORAX_REGISTER(game::CardGame4Play, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::CardGame4State, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::CardGame4Card, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::CardGame4Deck, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::CardGame4Snapshot, game::kGameImage)
{
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::CardGame4Settle, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::CardGame4Seat, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Game5Play, game::kGameImage)
{
    // The mark is needed on this nested record as well as on the states that hold it, because the
    // binary formatter refuses an object graph that contains an unmarked type.
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::Game5TableState, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::Game5CardRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
}
QUORAX_REGISTER(game::Game5CardTable, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::Game5FullState, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
    QUORAX_METHOD(Init);
}
QUORAX_REGISTER(game::Game5SeatRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
}
// Four plain integers with no array to allocate, so there is no Init to register.
QUORAX_REGISTER(game::Game5AutoPlayRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
}
