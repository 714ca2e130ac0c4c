// One round of game 5 over the scene, the server's records fed in as the session hands them
// over (Base64 table messages) and what the client sends read back byte for byte: the waiting
// state, a seat record, the deal, the first-player draw, a play of picked cards, a delayed
// pass, automatic play on and off, the round's end, the coin result and its 14-second
// countdown into the next deal.
#include "Game/Games/CardGame5/Tests/Game5SceneFixture.h"

#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Platform/ClassLibrary/Convert.h"

namespace game5_round_tests
{
    using namespace game5_scene_fixture;
    using game::Game5AutoPlayRecord;
    using game::Game5CardTable;
    using game::Game5FullState;
    using game::Game5SeatRecord;
    using game::Game5TableState;

    constexpr int32_t kStateBytes = 948, kAutoPlayBytes = 16, kSeatRecordBytes = 20;

    class Game5RoundTest : public Game5SceneTest
    {
    protected:
        void SetUp() override
        {
            Game5SceneTest::SetUp();
            fake_engine::CoroutineDriver::Install();
            rules->FinishPictures = Objects("Finish", N::kSeats);
        }
        void TearDown() override
        {
            fake_engine::CoroutineDriver::StopAll();
            fake_engine::CoroutineHooks::Reset();
            Game5SceneTest::TearDown();
        }

        // Frames of the virtual clock, 1/30 s each, for the given seconds.
        static void Run(float seconds)
        {
            for (int32_t i = 0; i < (int32_t)(seconds * 30.0f + 0.5f); ++i)
                fake_engine::CoroutineDriver::Frame(1.0f / 30.0f);
        }
        static Game5TableState State(int32_t phase) { return TableState(phase, 3); }
        static Game5CardTable Hand() { return game5_round_script::Hand(); }
    };

    TEST_F(Game5RoundTest, OneRoundFromTheWaitingStateToTheNextDeal)
    {
        GameLogCapture log;
        StartTable();
        view->Start();
        rules->MySeat = 3;

        // Waiting, then the seat record of my seat.
        Receive(State(0));
        EXPECT_FALSE(rules->HandCards->at(0)->get_gameObject()->get_activeSelf());
        rules->SendSeatRecord();
        ASSERT_EQ(KeptSendRules::sent.size(), 1u);
        EXPECT_EQ(KeptSendRules::sent[0].size(), (size_t)kSeatRecordBytes);
        EXPECT_EQ(SentAt<Game5SeatRecord>(0).Seat, 3);

        // The deal: the full state with my hand.
        Game5FullState deal{};
        Game5FullState::Init(deal);
        deal.State = State(1);
        deal.CardTable = Hand();
        Receive(deal);
        ASSERT_TRUE(rules->HandCards->at(2)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(rules->HandCards->at(3)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(rules->GroupCount, 2);

        // The first-player draw: 20 faces in 2 s, the result for 1 s, then the flight's end.
        Game5TableState drawn = State(3);
        drawn.DealCount = 54;
        drawn.DrawPending = 1;
        drawn.TurnSeat = 3;
        Receive(drawn);
        EXPECT_TRUE(view->drawCard->get_gameObject()->get_activeSelf());
        Run(3.1f);
        EXPECT_EQ(ImageOf(view->drawCard), 53);
        EXPECT_EQ(fake_engine::CoroutineDriver::Running(), 0);
        view->EndFirstPlayerDraw(1);
        EXPECT_TRUE(rules->ActionBar->get_activeSelf());

        // My turn: the nine picked and played.
        Ref<HandCard> nine;
        for (int32_t i = 0; i < 3; ++i)
            if (rules->HandCards->at(i)->cardId == 7)
                nine = rules->HandCards->at(i);
        ASSERT_NE(nine.Get(), nullptr);
        view->OnHandCardClicked(nine);
        view->OnClick(Item("g5_play"), nullptr);
        ASSERT_EQ(KeptSendRules::sent.size(), 2u);
        ASSERT_EQ(KeptSendRules::sent[1].size(), (size_t)kStateBytes);
        Game5TableState mine = SentAt<Game5TableState>(1);
        EXPECT_EQ(mine.MyPlay.Seat, 3);
        EXPECT_EQ(mine.MyPlay.Rank, 9);
        EXPECT_EQ(mine.MyPlay.Level, rules->GroupLevel(9, 1, 0));
        EXPECT_EQ(Utf8(Game5Rules::DecodeText(mine.MyPlay.CardText, true)), "7");

        // Seat 4 beats it with the ten; my fives cannot: the pass leaves after one second.
        Game5FullState after{};
        Game5FullState::Init(after);
        after.State = State(3);
        after.CardTable = Hand();
        after.CardTable.Cards->at(6).Location = Game5Rules::kPlayedEarlier;
        SetPlay(after.State, 4, "8", 1, 10);
        after.State.TurnSeat = 3;
        after.State.CardsLeft->at(2) = 2;
        Receive(after);
        EXPECT_EQ(ImageOf(rules->SlotGrid->at(1)->at(7)), 7);  // seat 4 at view position 2, one card at column 7
        EXPECT_EQ(KeptSendRules::sent.size(), 2u);
        Run(1.0f);
        ASSERT_EQ(KeptSendRules::sent.size(), 3u);
        Game5TableState pass = SentAt<Game5TableState>(2);
        EXPECT_EQ(pass.MyPlay.Seat, 3);
        EXPECT_EQ(pass.MyPlay.Rank, 0);
        EXPECT_EQ(pass.MyPlay.Level, 0);
        EXPECT_EQ(Utf8(Game5Rules::DecodeText(pass.MyPlay.CardText, true)), "");

        // Automatic play on and off.
        view->OnClick(Item("g5_auto_on"), nullptr);
        view->OnClick(Item("g5_auto_off"), nullptr);
        ASSERT_EQ(KeptSendRules::sent.size(), 5u);
        EXPECT_EQ(KeptSendRules::sent[3].size(), (size_t)kAutoPlayBytes);
        const Game5AutoPlayRecord on = SentAt<Game5AutoPlayRecord>(3), off = SentAt<Game5AutoPlayRecord>(4);
        EXPECT_EQ((std::vector<int32_t>{ on.Mode, on.On, on.Seat, on.Phase }), (std::vector<int32_t>{ 10, 1, 3, 3 }));
        EXPECT_EQ((std::vector<int32_t>{ off.Mode, off.On, off.Seat, off.Phase }), (std::vector<int32_t>{ 0, 0, 3, 3 }));

        // The round ends: the result shows, then the coin result counts down into the next deal.
        Game5TableState over = State(3);
        SetPlay(over, 1, "5", 1, 5);
        over.OutCount = 4;
        over.TurnSeat = 2;
        for (int32_t s = 1; s <= 5; ++s)
            over.FinishOrder->at(s - 1) = (uint8_t)(s == 3 ? 0 : s);
        Receive(over);
        EXPECT_TRUE(rules->GameResultShown);
        EXPECT_TRUE(view->resultPanel->get_activeSelf());
        Game5TableState result = over;
        result.Phase = 4;
        result.RoundScore->at(2) = -2;
        Receive(result);
        ASSERT_NE(rules->ResultLines->at(0).Get(), nullptr);
        Run(1.5f);
        EXPECT_TRUE(rules->Countdown);
        for (int32_t tick = 0; tick < 15; ++tick)
            view->OnTick();
        EXPECT_FALSE(rules->GameResultShown);
        EXPECT_EQ(rules->State.Phase, 0);
        // Nothing else was sent, and nothing but the table's binding and the test players'
        // missing levels was logged.
        EXPECT_EQ(KeptSendRules::sent.size(), 5u);
        for (const std::string& line : log.Messages())
            EXPECT_TRUE(line == "Messages queued for the table: 0" || line == "The player's level index is not valid: 0") << line;
    }
}
