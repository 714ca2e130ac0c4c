#include "Game/Common/Records/CardGameRecords.h"

namespace game
{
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

QUORAX_REGISTER(game::TableGame4Record808, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame4DeckTable, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::TableGame4Record4708, game::kGameImage) { FIXED_LAYOUT_FIELDS(); }
QUORAX_REGISTER(game::Game5Play, game::kGameImage)
{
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
QUORAX_REGISTER(game::Game5AutoPlayRecord, game::kGameImage)
{
    QUORAX_SERIALIZABLE();
    FIXED_LAYOUT_FIELDS();
}
