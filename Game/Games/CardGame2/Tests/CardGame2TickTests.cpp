// Card table game 2's once-per-second tick: the next-round countdown, the seat timer warnings
// and the local auto-play, the bonus walk, the idle restart asked once, the turn arrows, the
// own badge countdown and a waiting resumed table.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include <string>
#include <vector>

namespace card_game2_tick_tests
{
using namespace card_game2_fixture;

namespace
{
    // Rules whose restart requests and time-out warnings are recorded.
    class TickRules : public KeepingRules
    {
        QUORAX_CLASS(TickRules, "CardGame2Tests", "TickRules", KeepingRules)

    public:
        TickRules() {}
        void RestartTable(int32_t code) override { restarts.push_back(code); }
        void TimeoutWarning(int32_t level) override { warnings.push_back(level); }
        // The layout arguments are ignored; the call serves only as a sign that a round has
        // started.
        void SetSeatPanelLayout(int32_t, int32_t) override { ++roundStarts; }  // four per round start
        std::vector<int32_t> restarts, warnings;
        // Counts layout calls, not rounds, so the tests compare it with an earlier reading instead
        // of expecting an exact number.
        int32_t roundStarts = 0;

    protected:
        // Swapping with an empty temporary gives the vectors' memory back at once, where clear()
        // would keep the capacity. The class's own fields go first, then the base does its part.
        void Finalize() override
        {
            std::vector<int32_t>().swap(restarts);
            std::vector<int32_t>().swap(warnings);
            KeepingRules::Finalize();
        }
    };

    // Runs Tick on a second rules object, apart from the fixture's own, so that the recording
    // overrides are the ones called. It borrows the seat timers and the badge panel from the
    // fixture's rules, and the player starts as not seated, which the local auto-play needs.
    class CardGame2TickTest : public CardGame2Fixture
    {
    protected:
        void SetUp() override
        {
            CardGame2Fixture::SetUp();
            tick = New<TickRules>();
            tick->ResetRecords();
            tick->seatTimers = rules->seatTimers;
            tick->badgePanel = rules->badgePanel;
            session->set_IsSeated(false);
        }
        // The reference is dropped before the base tears down, so the test no longer holds the
        // rules object by then.
        void TearDown() override
        {
            tick = nullptr;
            CardGame2Fixture::TearDown();
        }
        // Hands back the transform, since the rules' fields take components; Active finds the game
        // object again from any component.
        Ref<MorvaEngine::Component> Shown(const char* name) { return Engine().CreateGameObject(name)->get_transform(); }
        static bool Active(const Ref<MorvaEngine::Component>& c) { return c->get_gameObject()->get_activeSelf(); }

        Ref<TickRules> tick;
    };

    TEST_F(CardGame2TickTest, NothingRunsBeforeMySeatIsKnown)
    {
        api->myPlayer->Place = -1;  // my seat not known
        tick->countdownRunning = true;
        // The count is already past the point where a restart would be asked, so an unchanged 20
        // shows that Tick left before the idle step as well as before the countdown.
        tick->idleTicks = 20;
        tick->Tick();
        EXPECT_EQ(tick->countdownTicks, 0);
        EXPECT_EQ(tick->idleTicks, 20);
    }

    // Tick t shows 15 - t: the first shows 14 and the fourteenth shows 1. The fifteenth shows no
    // new number but stops the countdown and starts the round.
    TEST_F(CardGame2TickTest, TheCountdownShowsFourteenToOneThenStartsTheRound)
    {
        tick->countdownLabel = Badge("Countdown");
        tick->countdownRunning = true;
        tick->countdownTicks = 0;
        const int32_t startsBefore = tick->roundStarts;
        for (int32_t t = 1; t <= 14; ++t)
        {
            tick->Tick();
            EXPECT_EQ(BadgeText(tick->countdownLabel), std::to_string(15 - t)) << t;
            EXPECT_TRUE(tick->countdownRunning) << t;
        }
        EXPECT_EQ(tick->roundStarts, startsBefore);
        tick->Tick();
        EXPECT_FALSE(tick->countdownRunning);
        // The counter is left at 1 rather than 0; countdownRunning is what tells whether a
        // countdown is under way.
        EXPECT_EQ(tick->countdownTicks, 1);
        EXPECT_GT(tick->roundStarts, startsBefore);
    }

    // Ticks 25 to 31 give a level 1 warning each, tick 32 gives a single level 2 warning, ticks 33
    // to 35 are silent, and tick 36 switches auto-play on.
    TEST_F(CardGame2TickTest, ASeatTimerWarnsThenSwitchesAutoPlayOnLocally)
    {
        tick->playButton = Shown("Play");
        tick->passButton = Shown("Pass");
        tick->state.phase = 1;  // no turn arrows, no badges
        tick->state.turnSeat = 1;
        tick->get_SeatStates()->at(0).timerOn = 1;
        tick->get_SeatStates()->at(0).timerTicks = 0;
        std::vector<int32_t> levels;
        for (int32_t t = 1; t <= 36; ++t)
        {
            // The size is taken before each tick, so a warning that comes twice or on the wrong
            // tick fails at that tick.
            const size_t before = tick->warnings.size();
            tick->Tick();
            // 0 stands for no warning at all, not for a level that is passed on.
            const int32_t expected = t >= 25 && t <= 31 ? 1 : t == 32 ? 2 : 0;
            if (expected == 0)
                EXPECT_EQ(tick->warnings.size(), before) << t;
            else
            {
                ASSERT_EQ(tick->warnings.size(), before + 1) << t;
                EXPECT_EQ(tick->warnings.back(), expected) << t;
            }
            EXPECT_EQ(tick->autoPlaying, t == 36) << t;
        }
        // The count stops at 35: the tick that finds 35 acts on it instead of adding to it.
        EXPECT_EQ(tick->get_SeatStates()->at(0).timerTicks, 35);
        EXPECT_FALSE(Active(tick->playButton));
        EXPECT_FALSE(Active(tick->passButton));
        // The switch stays local: the buttons go down, but no record is sent.
        EXPECT_TRUE(tick->sent.empty());
    }

    TEST_F(CardGame2TickTest, AnOverdueTimerLeavesAutoPlayOffWhenSeatedOrNotMyTurn)
    {
        struct Case
        {
            int32_t turnSeat, control;
            bool seated;
        };
        // Each case breaks one of the conditions met in the test above: the turn is at another
        // seat, the control value is not 0, or the player is seated.
        const Case cases[] = { { 2, 0, false }, { 1, 1, false }, { 1, 0, true } };
        for (const Case& c : cases)
        {
            // The flag and the timer are set again for each case, so nothing carries over from the
            // one before.
            tick->autoPlaying = false;
            tick->state.turnSeat = (uint8_t)c.turnSeat;
            tick->state.handControl->at(0) = (uint8_t)c.control;
            session->set_IsSeated(c.seated);
            tick->get_SeatStates()->at(0).timerOn = 1;
            // 35 is the count on which the next tick would switch auto-play on, so one tick is
            // enough.
            tick->get_SeatStates()->at(0).timerTicks = 35;
            tick->Tick();
            EXPECT_FALSE(tick->autoPlaying) << c.turnSeat << "/" << c.control;
        }
    }

    TEST_F(CardGame2TickTest, TwoRewardedSeatsAreShownTwoTicksEachThenPlayBegins)
    {
        tick->openHandMarks = Array<ObjectRef>::New(4);
        tick->state.phase = 1;
        tick->bonusShowState = 2;
        tick->bonusScrollSeat = 0;
        // The walk starts with one tick already counted, so the very first Tick moves it from seat
        // 0 to seat 1.
        tick->bonusScrollTicks = 1;
        tick->state.bonusCounts->at(0) = 1;
        tick->state.bonusCounts->at(2) = 1;
        // The table is flat with four values to a row, so row r and column c sit at r * 4 + c: row
        // 0 for seat 3 is entry 2, and row 2 for seat 1 is entry 8.
        tick->state.scoreRows->at(0 * 4 + 2) = 9;  // row 0 applies to seat 3
        tick->state.scoreRows->at(2 * 4 + 0) = 7;  // row 2 applies to seat 1
        for (int32_t p = 0; p < 4; ++p)
            tick->get_SeatStates()->at(p).score = -5;
        // Seat 2 has no bonus and is skipped. Seat 4 has none either, but the walk still rests
        // there for two ticks before the phase turns to 2 on the sixth.
        const int32_t seatAfter[] = { 1, 1, 3, 3, 4, 4 };
        for (int32_t t = 0; t < 6; ++t)
        {
            tick->Tick();
            EXPECT_EQ(tick->bonusScrollSeat, seatAfter[t]) << t;
            EXPECT_EQ(tick->state.phase, t < 5 ? 1 : 2) << t;
            if (t == 0)
            {
                EXPECT_NE(tick->get_SeatStates()->at(2).score, -5);  // row 0 as seat 1 appears
            }
            if (t == 1)
            {
                // Row 2 must wait for its own seat to appear, so seat 1 is still untouched one
                // tick earlier.
                EXPECT_EQ(tick->get_SeatStates()->at(0).score, -5);
            }
            if (t == 2)
            {
                EXPECT_NE(tick->get_SeatStates()->at(0).score, -5);  // row 2 as seat 3 appears
            }
        }
        EXPECT_EQ(tick->bonusShowState, 3);
    }

    // The request goes out on tick 11, and ticks 12 to 20 must not repeat it.
    TEST_F(CardGame2TickTest, TheIdleRestartIsAskedOnceOnTheEleventhTick)
    {
        tick->idleTicks = 0;
        for (int32_t t = 1; t <= 20; ++t)
        {
            tick->Tick();
            EXPECT_EQ(tick->restarts.size(), t >= 11 ? 1u : 0u) << t;
        }
        EXPECT_EQ(tick->restarts.front(), CardGame2Rules::kRestartCode);
        // After asking, the count is parked on a negative value and stays there, which is what
        // keeps the request single. Only setting it back to 0 arms it again.
        EXPECT_EQ(tick->idleTicks, -9);
        tick->idleTicks = 0;  // another operation starts a new idle period
        for (int32_t t = 1; t <= 11; ++t)
            tick->Tick();
        EXPECT_EQ(tick->restarts.size(), 2u);
    }

    // A visible blocking panel or a player in State 3 holds the request back without losing it:
    // once both are out of the way, the very next tick asks, with no new wait of eleven ticks.
    TEST_F(CardGame2TickTest, TheIdleRestartWaitsForTheBlockingPanelAndAFreePlayer)
    {
        tick->blockingPanel = Shown("Blocking");
        tick->idleTicks = 0;
        for (int32_t t = 1; t <= 12; ++t)
            tick->Tick();
        EXPECT_TRUE(tick->restarts.empty());
        tick->blockingPanel->get_gameObject()->SetActive(false);
        api->myPlayer->State = 3;  // playing
        tick->Tick();
        EXPECT_TRUE(tick->restarts.empty());
        api->myPlayer->State = 2;
        tick->Tick();
        EXPECT_EQ(tick->restarts.size(), 1u);
    }

    // In phase 2 the counter runs in a cycle of six, from 1 to 5 and back to 0.
    TEST_F(CardGame2TickTest, TheTurnArrowsCountOnlyInPlay)
    {
        tick->state.phase = 2;
        tick->turnArrowTicks = 0;
        std::vector<int32_t> seen;
        for (int32_t t = 1; t <= 12; ++t)
        {
            tick->Tick();
            seen.push_back(tick->turnArrowTicks);
        }
        EXPECT_EQ(seen, (std::vector<int32_t>{ 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0 }));
        // The twelfth tick left the counter at 0, so a tick that still counted in phase 3 would
        // show up as 1.
        tick->state.phase = 3;
        tick->Tick();
        EXPECT_EQ(tick->turnArrowTicks, 0);
    }

    // The badge count goes from 2 to 1 to 0, and it is the following tick, the one that finds 0,
    // that clears the mark and settles the buttons.
    TEST_F(CardGame2TickTest, TheOwnBadgeCountsDownThenSettlesTheTeamButtons)
    {
        tick->teamButtonA = Shown("TeamA");
        tick->teamButtonB = Shown("TeamB");
        tick->state.phase = 2;
        tick->state.cardsLeft->at(0) = 10;
        tick->state.cardsLeft->at(2) = 10;
        tick->state.seatMarksA->at(0) = 1;
        tick->get_SeatStates()->at(0).badgeTicks = 2;
        // The second countdown is kept stopped, so only the badge count is at work here.
        tick->get_SeatStates()->at(0).settleTicks = -1;
        tick->Tick();
        EXPECT_TRUE(Active(tick->badgePanel));
        EXPECT_NE(BadgeText(tick->badgePanel).find('1'), std::string::npos);
        EXPECT_EQ(tick->state.seatMarksA->at(0), 1);
        tick->Tick();
        EXPECT_EQ(tick->get_SeatStates()->at(0).badgeTicks, 0);
        tick->Tick();  // the count reached 0: my mark is cleared, partner holding: A shown, B hidden
        EXPECT_EQ(tick->state.seatMarksA->at(0), 0);
        EXPECT_EQ(tick->get_SeatStates()->at(0).badgeTicks, -1);
        EXPECT_TRUE(Active(tick->teamButtonA));
        // Button B started active. UpdateTeamButtonA leaves it alone when both hands are closed
        // and held, so hiding it belongs to the end of the badge count.
        EXPECT_FALSE(Active(tick->teamButtonB));
    }

    // A rules object starts (and its records reset) with both badge countdowns stopped: its
    // first counting tick leaves the badge panel up.
    TEST_F(CardGame2TickTest, AFreshRulesObjectsFirstTickKeepsTheBadgePanelUp)
    {
        Ref<TickRules> fresh = New<TickRules>();
        // The first pass checks the values from construction, the second those from ResetRecords.
        // Both must be -1, because a count of 0 would make the first tick run the closing step of
        // the badge.
        for (bool reset : { false, true })
        {
            if (reset)
                fresh->ResetRecords();
            for (int32_t i = 0; i < fresh->get_SeatStates()->get_Length(); ++i)
            {
                EXPECT_EQ(fresh->get_SeatStates()->at(i).badgeTicks, -1) << i << (reset ? " after the records' reset" : "");
                EXPECT_EQ(fresh->get_SeatStates()->at(i).settleTicks, -1) << i << (reset ? " after the records' reset" : "");
            }
        }
        fresh->seatTimers = rules->seatTimers;
        fresh->badgePanel = rules->badgePanel;
        fresh->badgePanel->get_gameObject()->SetActive(true);
        fresh->state.phase = 2;  // counting
        fresh->Tick();
        EXPECT_TRUE(Active(fresh->badgePanel));
    }

    // One tick is enough, with no countdown running. The mark is used up in the same step and goes
    // back to -1 as the phase returns to 0.
    TEST_F(CardGame2TickTest, AWaitingResumedTableStartsTheNextRound)
    {
        tick->resumeMark = CardGame2Rules::kResumeWaiting;
        tick->state.phase = 4;
        const int32_t startsBefore = tick->roundStarts;
        tick->Tick();
        EXPECT_EQ(tick->state.phase, 0);
        EXPECT_EQ(tick->resumeMark, -1);
        EXPECT_GT(tick->roundStarts, startsBefore);
    }
}
}
