/*
 * Feeds JSON state texts to a game object that records its scores, then checks how a finished game
 * is settled and what the state handlers receive. Seat lists go through StateJson into Feed, and
 * the tests compare table->scores or table->state afterwards. A settlement needs a play-phase
 * state before the finished one, which is why Finish sends both. Recorded scores pile up over
 * several finishes until a test clears them.
 */
#include "Game/Games/JsonCardGame/Tests/JsonCardTestSupport.h"

#include "Platform/ClassLibrary/Action.h"

QUORAX_REGISTER(json_card_test::ScoreRecordingGame, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace json_card_game_tests
{
    using namespace json_card_test;
    using game::jsoncard::JsonCardGame;
    using game::jsoncard::JsonCardState;

    constexpr int32_t kWin = JsonCardGame::kWinnerKind;
    constexpr int32_t kLose = JsonCardGame::kLoserKind;

    // The index in the list is the server seat: Values({ -1, 5, -3, -1 }) gives seat 1 the value
    // 5.
    std::vector<SeatJson> Values(const std::vector<int32_t>& values)
    {
        std::vector<SeatJson> seats;
        for (int32_t v : values)
            seats.push_back(Valued(v));
        return seats;
    }

    class JsonCardGameTest : public JsonCardTest
    {
    protected:
        // A running game, then its finished state.
        void Finish(const std::vector<SeatJson>& seats)
        {
            // The running state has to come first, because a first state that is already finished
            // settles nothing.
            Feed(StateJson(JsonCardState::kPlayPhase, 0, -1, seats));
            Feed(StateJson(JsonCardState::kFinishedPhase, 0, -1, seats));
        }
    };

    struct SettlementCase
    {
        // Becomes part of the test's name, so it must be unique in the suite and hold letters,
        // digits or underscores.
        const char* name;
        std::vector<SeatJson> seats;
        // The expected records in seat order, as seat, kind and amount.
        std::vector<Score> scores;
    };

    class JsonCardSettlementTest : public JsonCardGameTest, public ::testing::WithParamInterface<SettlementCase> {};

    TEST_P(JsonCardSettlementTest, TheLastNonNegativeSeatWinsAndEveryOtherEntryLoses)
    {
        Finish(GetParam().seats);
        EXPECT_EQ(table->scores, GetParam().scores);
    }

    // In Seats0And2 both 0 and 7 are non-negative, and the later seat 2 wins 40, which is 10 for
    // each of the four players. A null entry gets no score but does not lower the 40. Three
    // entries settle nothing, and the 4 in a fifth entry is ignored, so all four seats lose.
    INSTANTIATE_TEST_SUITE_P(
        Seats, JsonCardSettlementTest,
        ::testing::Values(
            SettlementCase{ "OnlySeat1", Values({ -1, 5, -3, -1 }), { { 0, kLose, -10 }, { 1, kWin, 40 }, { 2, kLose, -10 }, { 3, kLose, -10 } } },
            SettlementCase{ "Seats0And2", Values({ 0, -1, 7, -2 }), { { 0, kLose, -10 }, { 1, kLose, -10 }, { 2, kWin, 40 }, { 3, kLose, -10 } } },
            SettlementCase{ "NoWinner", Values({ -1, -1, -5, -1 }), { { 0, kLose, -10 }, { 1, kLose, -10 }, { 2, kLose, -10 }, { 3, kLose, -10 } } },
            SettlementCase{ "NullEntry",
                            { Valued(-1), EmptySeat(), Valued(3), Valued(-1) },
                            { { 0, kLose, -10 }, { 2, kWin, 40 }, { 3, kLose, -10 } } },
            SettlementCase{ "ShortSeats", Values({ 1, 2, 3 }), {} },
            SettlementCase{ "LongerSeats", Values({ -1, -1, -1, -1, 4 }), { { 0, kLose, -10 }, { 1, kLose, -10 }, { 2, kLose, -10 }, { 3, kLose, -10 } } }),
        [](const ::testing::TestParamInfo<SettlementCase>& info) { return std::string(info.param.name); });

    TEST_F(JsonCardGameTest, TheWinnersAmountCountsThePlayersPresentAndAShortListIsLogged)
    {
        // One player fewer lowers the win from 40 to 30; seat 3 still has its entry in the state
        // and so still loses 10.
        api->players->set_Item(3, nullptr);
        Finish(Values({ -1, -1, 2, -1 }));
        EXPECT_EQ(table->scores, (std::vector<Score>{ { 0, kLose, -10 }, { 1, kLose, -10 }, { 2, kWin, 30 }, { 3, kLose, -10 } }));

        game_test::GameLogCapture log;
        // Without this the four scores of the first finish would still be in the list.
        table->scores.clear();
        Finish(Values({ 1, 2 }));
        EXPECT_TRUE(table->scores.empty());
        EXPECT_TRUE(log.Contains(game::jsoncard::texts::kShortSeatsLog));
    }

    TEST_F(JsonCardGameTest, AGameSettlesOnceWhenItsStateTurnsFinished)
    {
        const std::vector<SeatJson> seats = Values({ 1, -1, -1, -1 });
        Feed(StateJson(JsonCardState::kFinishedPhase, 0, -1, seats));  // a first state already finished
        EXPECT_TRUE(table->scores.empty());
        Feed(StateJson(JsonCardState::kPlayPhase, 0, -1, seats));
        Feed("not json");  // changes nothing about the phase
        Feed(StateJson(JsonCardState::kFinishedPhase, 0, -1, seats));
        // A repeated finished state must add nothing: a second settlement would make eight scores
        // instead of four.
        Feed(StateJson(JsonCardState::kFinishedPhase, 0, -1, seats));
        EXPECT_EQ(table->scores.size(), 4u);
    }

    TEST_F(JsonCardGameTest, EveryTextReachesTheHandlersAndOneThatDoesNotReadGivesNull)
    {
        // Static, so that the handler's lambda can reach it without a capture; cleared because it
        // outlives a repeated run of the test.
        static std::vector<bool> nulls;
        nulls.clear();
        Ref<JsonCardGame::StateHandler> handler = JsonCardGame::StateHandler::Create([](Ref<JsonCardState> s) { nulls.push_back(s.Get() == nullptr); });
        table->add_stateChanged(handler);
        // The unknown key is skipped, a null seat stays null, and the list ends after seat 1, so
        // seats 2 and -1 read as null instead of raising.
        Feed("{\"phase\":3,\"turnSeat\":2,\"extra\":{\"a\":[1,2]},\"seats\":[null,{\"seatValue\":-4,\"hand\":[0,53],\"done\":true}]}");
        ASSERT_NE(table->state.Get(), nullptr);
        EXPECT_EQ(table->state->phase, 3);
        EXPECT_EQ(table->state->turnSeat, 2);
        EXPECT_EQ(table->state->SeatAt(0).Get(), nullptr);
        ASSERT_NE(table->state->SeatAt(1).Get(), nullptr);
        EXPECT_EQ(table->state->SeatAt(1)->seatValue, -4);
        EXPECT_EQ(table->state->SeatAt(1)->hand->get_Length(), 2);
        EXPECT_TRUE(table->state->SeatAt(1)->done);
        EXPECT_EQ(table->state->SeatAt(2).Get(), nullptr);
        EXPECT_EQ(table->state->SeatAt(-1).Get(), nullptr);
        // A text where a number belongs fails the whole state, and the null replaces the state
        // read before.
        Feed("{\"phase\":\"three\"}");
        EXPECT_EQ(table->state.Get(), nullptr);
        table->remove_stateChanged(handler);
        // Sent after the handler is removed, so the record stays at two entries.
        Feed("{}");
        EXPECT_EQ(nulls, (std::vector<bool>{ false, true }));
    }

    TEST_F(JsonCardGameTest, TheCurrentGameIsOnlyAJsonCardGame)
    {
        EXPECT_EQ(JsonCardGame::get_Current().Get(), static_cast<JsonCardGame*>(table.Get()));
        // With a plain GameBase as the current game the getter must give null, not a wrongly cast
        // object.
        game::GameBase::SetCurrent(New<game::GameBase>());
        EXPECT_EQ(JsonCardGame::get_Current().Get(), nullptr);
    }
}
