#pragma once
// The round behind game 5's table script (Tests/Fixtures/round.tablescript) and the generator
// that writes it: the server's records as the game would send them, and the 5004 records the
// client must send back. My seat is 3 (Place 2); my hand two fives (ids 3 and 16) and a nine
// (id 7), seat 4 holds a ten (id 8).
//   - my seat record is answered with the deal (the full state, phase 1) and my turn (phase 3)
//     with the first-player draw;
//   - my play of the nine is answered with seat 4's ten and my turn again, which my fives
//     cannot beat: the client passes a second later;
//   - the pass is answered with seat 2's pair of fours (ids 2 and 15) and my turn: the hint
//     offers my fives, which are played;
//   - the second automatic-play switch is answered with the round's end and the coin result
//     (phase 4).
// The client's table state record is the last one received with only its own play written in
// (and the draw's pending flag cleared once the draw has ended).
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace game5_round_script
{
    using game::cardgame5::Game5Rules;

    constexpr const char* kFile = "round.tablescript";
    constexpr int32_t kGameId = 12;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kMySeat = 3;
    constexpr int32_t kSeats = 5;
    constexpr int32_t kNineId = 7, kNine = 9, kTenId = 8, kTen = 10, kTenSeat = 4;
    constexpr int32_t kFour = 4, kFive = 5, kPairSeat = 2, kPair = 2;
    constexpr const char* kFours = "2/15";
    constexpr const char* kFives = "3/16";  // the hint's ids, in hand order
    constexpr int32_t kDealCount = 54;
    constexpr int32_t kAutoMode = 10, kPlayPhase = 3, kResultPhase = 4, kMyRoundScore = -2;

    // The client's 5004 records in order.
    enum Sent : int { kSeatRecordSent = 1, kPlaySent, kPassSent, kHintPlaySent, kAutoOnSent, kAutoOffSent };

    // A table state of the given phase: five seats in the round with cards left each.
    inline game::Game5TableState State(int32_t phase, int32_t cardsLeft = 3)
    {
        game::Game5TableState state{};
        game::Game5TableState::Init(state);
        state.Phase = (uint8_t)phase;
        state.PlayerCount = kSeats;
        for (int32_t i = 0; i < kSeats; ++i)
        {
            state.InRound->at(i) = 1;
            state.CardsLeft->at(i) = (uint8_t)cardsLeft;
        }
        return state;
    }

    inline game::Game5Play Play(int32_t seat, const char* ids, int32_t level, int32_t rank)
    {
        game::Game5Play play{};
        game::Game5Play::Init(play);
        play.Seat = (uint8_t)seat;
        play.Level = (uint8_t)level;
        play.Rank = (uint8_t)rank;
        play.CardText = Game5Rules::EncodeCardText(quorax_test::Str(ids));
        return play;
    }

    // Seat's play of these ids: its seat play, the current and the last play.
    inline void SetPlay(game::Game5TableState& state, int32_t seat, const char* ids, int32_t level, int32_t rank)
    {
        const game::Game5Play play = Play(seat, ids, level, rank);
        state.SeatPlays->at(seat - 1) = play;
        state.MyPlay = play;
        state.LastPlay = play;
    }

    inline game::Game5CardRecord Card(int32_t id, int32_t rank, int32_t owner)
    {
        return game::Game5CardRecord{ id, (uint8_t)Game5Rules::CardSuit(id), 0, (uint8_t)rank, 0, (uint8_t)owner, 0, 0, 0 };
    }

    // My hand: two fives (ids 3 and 16) and a nine (id 7), seat 3; a ten of seat 4 (id 8).
    inline game::Game5CardTable Hand()
    {
        game::Game5CardTable cards{};
        game::Game5CardTable::Init(cards);
        auto put = [&](int32_t id, int32_t rank, int32_t owner) { cards.Cards->at(id - 1) = Card(id, rank, owner); };
        put(3, 5, kMySeat);
        put(16, 5, kMySeat);
        put(kNineId, kNine, kMySeat);
        put(kTenId, kTen, kTenSeat);
        return cards;
    }

    template<class R>
    std::string Wire(const R& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    inline loopback::Script On(int occurrence, const std::vector<std::string>& bodies)
    {
        loopback::Script script;
        script.onMessageId = kTableText;
        script.occurrence = occurrence;
        std::vector<loopback::FrameSpec> frames;
        for (const std::string& body : bodies)
            frames.push_back({ kTableText, body });
        script.steps.push_back(loopback::Step::SendAll(frames));
        return script;
    }

    inline loopback::TableScript Script()
    {
        loopback::TableScript script;
        game::Game5FullState deal{};
        game::Game5FullState::Init(deal);
        deal.State = State(1);
        deal.CardTable = Hand();
        game::Game5TableState myTurn = State(kPlayPhase);
        myTurn.TurnSeat = kMySeat;
        myTurn.DealCount = kDealCount;  // drawn for the first player: the last face
        myTurn.DrawPending = 1;
        script.scripts.push_back(On(kSeatRecordSent, { Wire(deal), Wire(myTurn) }));

        // After my nine (its records hold arrays: each state is built on its own, not copied).
        auto afterNine = [](int32_t seat, const char* ids, int32_t level, int32_t rank) {
            game::Game5FullState full{};
            game::Game5FullState::Init(full);
            full.State = State(kPlayPhase);
            full.CardTable = Hand();
            full.CardTable.Cards->at(kNineId - 1).Location = Game5Rules::kPlayedEarlier;
            SetPlay(full.State, seat, ids, level, rank);
            full.State.TurnSeat = kMySeat;
            full.State.CardsLeft->at(kMySeat - 1) = 2;
            return full;
        };
        game::Game5FullState beaten = afterNine(kTenSeat, "8", 1, kTen);
        script.scripts.push_back(On(kPlaySent, { Wire(beaten) }));

        game::Game5FullState pair = afterNine(kPairSeat, kFours, kPair, kFour);
        for (int32_t id : { 2, 15 })
            pair.CardTable.Cards->at(id - 1) = Card(id, kFour, kPairSeat);
        script.scripts.push_back(On(kPassSent, { Wire(pair) }));

        auto roundOver = [](int32_t phase) {
            game::Game5TableState state = State(phase);
            SetPlay(state, 1, "5", 1, 5);
            state.OutCount = kSeats - 1;
            state.TurnSeat = 2;
            for (int32_t s = 1; s <= kSeats; ++s)
                state.FinishOrder->at(s - 1) = (uint8_t)(s == kMySeat ? 0 : s);
            return state;
        };
        game::Game5TableState over = roundOver(kPlayPhase);
        game::Game5TableState result = roundOver(kResultPhase);
        result.RoundScore->at(kMySeat - 1) = kMyRoundScore;
        script.scripts.push_back(On(kAutoOffSent, { Wire(over), Wire(result) }));

        // What the client sends: its seat, the nine on my turn's table, the pass on seat 4's,
        // the hint's fives on seat 2's, the switch on and off.
        game::Game5SeatRecord seat{};
        seat.Seat = kMySeat;
        game::Game5TableState played = myTurn;
        played.DrawPending = 0;  // the draw's end clears it
        played.MyPlay = Play(kMySeat, "7", quorax::New<Game5Rules>()->GroupLevel(kNine, 1, 0), kNine);
        game::Game5TableState passed = beaten.State;
        passed.MyPlay = game::Game5Play{};  // the pass: my seat, nothing else
        game::Game5Play::Init(passed.MyPlay);
        passed.MyPlay.Seat = (uint8_t)kMySeat;
        game::Game5TableState hinted = pair.State;
        hinted.MyPlay = Play(kMySeat, kFives, kPair, kFive);
        const std::vector<std::string> sent{ Wire(seat), Wire(played), Wire(passed), Wire(hinted),
                                             Wire(game::Game5AutoPlayRecord{ kAutoMode, 1, kMySeat, kPlayPhase }),
                                             Wire(game::Game5AutoPlayRecord{ 0, 0, kMySeat, kPlayPhase }) };
        for (size_t i = 0; i < sent.size(); ++i)
            script.expected.push_back({ kTableText, (int)i + 1, sent[i] });
        return script;
    }

    inline std::string ScriptText()
    {
        std::string text;
        return loopback::WriteTableScript(Script(), &text) ? text : std::string();
    }
}
