// The chip-betting rules' table messages and clocks: what each record length does, the
// records dropped whole, the comparison's countdown, the seat timers' warnings, the auto
// marks, the turn clock, and the life cycle that binds the table and its text handler.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixture.h"

#include <string.h>

#include "Game/Session/SocketClient.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace chip_game_messages_tests
{
using namespace chip_table_fixture;
using game::ChipCompareRecord;
using game::ChipFoldRecord;
using game::ChipLookRecord;
using game::ChipShowRecord;
using game::ChipStakeRecord;

namespace
{
    // Encoded records go through the rules' message handler, or the tick methods are called
    // directly, and the effects are read back from the table state, the view's objects, the
    // recorded sound clips and the logged lines. A message changes the table and may set a
    // countdown; the one-second tick then runs that countdown down and hides what the message
    // showed. The turn clock is stepped separately and depends on a shared tick counter, which
    // some table phases reset. Because of that reset, several tests choose the phase before they
    // send anything. Seat numbers start at 1 while the seat arrays start at 0, so seat 3 is entry
    // 2.
    class ChipMessagesTest : public ChipTableFixture
    {
    };

    // Look, fold and stake are sent in that order on one table, because the stake's level depends
    // on the look that came before it.
    TEST_F(ChipMessagesTest, EachRecordLengthReachesItsReaction)
    {
        SetMySeat(2);
        rules->table.state.phase = ChipGameRules::kPhaseStaking;  // phase 0 would reset the chips
        rules->HandleMessage(Message(ChipLookRecord{ 3 }));
        EXPECT_EQ(Seat(3).looked, 1);
        rules->HandleMessage(Message(ChipFoldRecord{ 4, 5 }));
        EXPECT_EQ(Seat(4).folded, 1);
        EXPECT_EQ(rules->table.state.turnSeat, 5);
        // Read in order, this is seat 3, a stake of 8, a total of 20, round 2, step 77 and the
        // turn passing to seat 1. The values differ from one another, so two swapped fields would
        // fail a check.
        ChipStakeRecord stake{ 3, 8, 20, 2, 77, 1 };
        rules->HandleMessage(Message(stake));
        EXPECT_EQ(Seat(3).lastStake, 8);
        EXPECT_EQ(Seat(3).total, 20);
        EXPECT_EQ(rules->table.state.round, 2);
        EXPECT_EQ(rules->table.state.step, 77);
        EXPECT_EQ(rules->table.state.turnSeat, 1);
        // The look record above set the seat's looked flag, so the 8 staked is halved to a level
        // of 4. Without that earlier message the level would not be halved.
        EXPECT_EQ(rules->table.state.stakeLevel, 4) << "seat 3 has looked: its stake counts double";
        EXPECT_EQ(rules->chipCount, 2) << "8: one chip of kind 5 and one of kind 3";
        EXPECT_EQ(ClipCount("snd_chip"), 1);
    }

    // A show record opens the showcase and returns before the general table refresh that other
    // messages end in.
    TEST_F(ChipMessagesTest, AShowRecordRunsOnlyTheShowcase)
    {
        rules->table.state.phase = ChipGameRules::kPhaseStaking;
        rules->table.state.winnerSeat = 2;
        // A refresh would show the hint again, so hiding it first makes an unwanted refresh
        // visible.
        view->hintItem->SetActive(false);
        rules->optionsReadsLeft = 0;
        rules->HandleMessage(Message(ChipShowRecord{ 2, 6, 0 }));
        EXPECT_TRUE(Shown(view->showcasePanel));
        EXPECT_EQ(rules->showcaseCountdown, ChipGameRules::kShowcaseTicks);
        EXPECT_FALSE(Shown(view->hintItem)) << "no table-state refresh";
        EXPECT_FALSE(Shown(view->lookButton)) << "no staking display";
    }

    // The own seat is 1 here and the choice is meant for seat 3. Ignoring it must also leave a
    // result countdown that is already running at its value of 2.
    TEST_F(ChipMessagesTest, AChoiceForAnotherSeatChangesNothing)
    {
        rules->resultCountdown = 2;
        ChipCompareRecord choose{};
        choose.seat = 3;
        choose.mode = ChipCompareRecord::kModeChoose;
        rules->HandleMessage(Message(choose));
        EXPECT_FALSE(Shown(view->compareChoosePanel));
        EXPECT_EQ(rules->resultCountdown, 2);
    }

    // Opening the choice hides the stake buttons and offers one target button for each opponent
    // who can still be compared with.
    TEST_F(ChipMessagesTest, TheOwnChoiceOpensThePanelWithTheTargetsStillInPlay)
    {
        SetMySeat(2);
        // The stake buttons start out shown, so the later check proves that the message hid them.
        for (int32_t i = 0; i < view->stakeButtons->get_Length(); ++i)
            view->stakeButtons->at(i)->SetActive(true);
        // Seats drop out of the choice for two separate reasons kept in two separate fields:
        // folding, and having lost a comparison.
        Seat(4).folded = 1;
        Seat(5).compareResult = ChipGameRules::kCompareLost;
        ChipCompareRecord choose{};
        choose.seat = 2;
        choose.mode = ChipCompareRecord::kModeChoose;
        rules->HandleMessage(Message(choose));
        EXPECT_TRUE(Shown(view->compareChoosePanel));
        EXPECT_FALSE(Shown(view->stakeButtons->at(0)));
        // Own seat 2: seat 3 at position 2 (button 0), 4 at 3, 5 at 4, 1 at 5 (button 3).
        EXPECT_TRUE(Shown(view->compareTargetButtons->at(0)));
        EXPECT_FALSE(Shown(view->compareTargetButtons->at(1))) << "folded";
        EXPECT_FALSE(Shown(view->compareTargetButtons->at(2))) << "lost a comparison";
        EXPECT_TRUE(Shown(view->compareTargetButtons->at(3)));
    }

    // The result is written into the table at once, but the display is played out over five ticks,
    // and the table is applied again only when the countdown reaches 0.
    TEST_F(ChipMessagesTest, AComparisonResultShowsTheSceneThenTheBannerThenTheTable)
    {
        rules->table.state.phase = ChipGameRules::kPhaseWaiting;
        // Nicknames come from the seat states, where entry 1 is seat 2 and entry 2 is seat 3.
        rules->get_SeatStates()->at(1).nickname = Str("Bo");
        rules->get_SeatStates()->at(2).nickname = Str("Cy");
        ChipCompareRecord result{};
        result.seat = 2;
        result.target = 3;
        result.amount = 4;
        result.mode = 0;
        // The target wins here, so seat 2 is marked lost and seat 3 won; with this outcome banner
        // 0 appears and banner 1 stays hidden.
        result.winner = 3;
        result.nextSeat = 4;
        rules->HandleMessage(Message(result));
        EXPECT_TRUE(Shown(view->compareScene));
        EXPECT_EQ(Utf8(rules->compareNameA), "Bo");
        EXPECT_EQ(Utf8(rules->compareNameB), "Cy");
        EXPECT_EQ(Seat(2).compareResult, ChipGameRules::kCompareLost);
        EXPECT_EQ(Seat(3).compareResult, ChipGameRules::kCompareWon);
        // Only the sum is checked: one comparison adds 2 across the two seats taken together.
        EXPECT_EQ(Seat(2).compared + Seat(3).compared, 2);
        EXPECT_EQ(rules->table.state.turnSeat, 4);
        EXPECT_EQ(rules->resultCountdown, 5);
        const int32_t expected[] = { 4, 3, 2, 1, 0 };
        for (int32_t tick = 0; tick < 5; ++tick)
        {
            rules->OnSecondTick();
            EXPECT_EQ(rules->resultCountdown, expected[tick]);
            // The countdown goes from 5 to 4 with the scene alone, the banner joins at 3 and stays
            // through 2 and 1, and at 0 both disappear.
            EXPECT_EQ(Shown(view->compareBanners->at(0)), tick >= 1 && tick < 4) << "tick " << tick;
            EXPECT_EQ(Shown(view->compareScene), tick < 4) << "tick " << tick;
        }
        EXPECT_EQ(ClipCount("snd_compare_result"), 1);
        EXPECT_FALSE(Shown(view->compareBanners->at(1)));
        EXPECT_EQ(rules->compareRecord.mode, 0);
        EXPECT_EQ(rules->tickCounter, 0) << "the table was applied: phase 0 resets it";
    }

    // A watcher's seat number lies beyond the five seat entries, so the code must not look up an
    // own entry with it. The outcome still has to reach the table and the scene.
    TEST_F(ChipMessagesTest, AComparisonResultSeenFromAPlacePastTheSeatsIsShownWithoutAnOwnEntry)
    {
        // With five seats, the places 5 and 8 become seat numbers 6 and 9: the first value past
        // the end and one well beyond it.
        for (const int32_t place : { kSeats, kSeats + 3 })
        {
            Ref<game::PlayerInfo> watcher = New<game::PlayerInfo>();
            watcher->Place = place;  // seat place + 1: past the table's entries
            api->myPlayer = watcher;
            // Fresh seats and a hidden scene for each pass keep the first watcher's result from
            // satisfying the checks made for the second.
            rules->table.seats = Table().seats;
            view->compareScene->SetActive(false);
            ChipCompareRecord result{};
            result.seat = 1;
            result.target = 2;
            result.amount = 4;
            result.winner = 1;
            result.nextSeat = 3;
            rules->HandleMessage(Message(result));
            EXPECT_EQ(Seat(1).compareResult, ChipGameRules::kCompareWon) << place;
            EXPECT_EQ(Seat(2).compareResult, ChipGameRules::kCompareLost) << place;
            EXPECT_EQ(rules->table.state.turnSeat, 3) << place;
            EXPECT_TRUE(Shown(view->compareScene)) << place;
        }
    }

    // A full table record overwrites what is stored, while a length that matches no record keeps
    // the stored table and applies it once more.
    TEST_F(ChipMessagesTest, ATableRecordReplacesSeatsAndStateAndAnUnknownLengthOnlyRefreshes)
    {
        game::ChipTableRecord t = Table();
        t.seats->at(2).total = 40;
        t.state.phase = 9;
        t.state.anteAmount = 7;
        view->hintItem->SetActive(false);
        // 12 is a marker. A waiting phase would set the counter to 0, so its survival shows that
        // phase 9 took a branch without that reset.
        rules->tickCounter = 12;
        rules->HandleMessage(Message(t));
        EXPECT_EQ(Seat(3).total, 40);
        EXPECT_EQ(rules->table.state.anteAmount, 7);
        EXPECT_TRUE(Shown(view->hintItem)) << "phase 9 only reads the options and shows the hint";
        EXPECT_EQ(rules->tickCounter, 12);
        // Each application of the table uses up one of the limited option reads, so a single
        // message lowers the budget by one.
        EXPECT_EQ(rules->optionsReadsLeft, ChipGameRules::kOptionsReads - 1);
        view->hintItem->SetActive(false);
        // Sixteen bytes fit none of the known records. The hint coming back proves the refresh,
        // and the total of 40 proves that nothing was overwritten.
        rules->HandleMessage(RawMessage(16));
        EXPECT_TRUE(Shown(view->hintItem));
        EXPECT_EQ(Seat(3).total, 40);
    }

    // A record is checked in full before anything is written, so one bad field also discards its
    // good ones. The stake with next seat 300, for example, must not leave its stake of 5 or its
    // round behind.
    TEST_F(ChipMessagesTest, RecordsOutOfRangeAndTextThatIsNotBase64AreDroppedWhole)
    {
        ChipCompareRecord badWinner{};
        badWinner.seat = 1;
        badWinner.target = 2;
        badWinner.winner = 9;
        ChipCompareRecord noTarget{};
        // The target stays at its zero default, which is no seat number, so a result that names a
        // valid seat and winner is still refused.
        noTarget.seat = 1;
        noTarget.winner = 1;
        struct Case
        {
            const char* what;
            Ref<System::String> text;
        };
        const Case cases[] = {
            { "seat 6", Message(ChipLookRecord{ 6 }) },
            { "seat 0", Message(ChipFoldRecord{ 0, 1 }) },
            { "nextSeat 300", Message(ChipStakeRecord{ 1, 5, 5, 1, 1, 300 }) },
            { "round -1", Message(ChipStakeRecord{ 1, 5, 5, -1, 1, 1 }) },
            { "winner 9", Message(badWinner) },
            { "a result without a target", Message(noTarget) },
            { "show seat 7", Message(ChipShowRecord{ 7, 1, 0 }) },
            { "not Base64", Str("this is not base64!") },
        };
        for (const Case& c : cases)
        {
            const game::ChipTableRecord before = rules->table;
            // The log is emptied for each case, so the single line expected below must come from
            // that case's own message.
            s_Lines.clear();
            // 5 serves as a marker, since applying the table in its waiting phase would reset the
            // counter to 0.
            rules->tickCounter = 5;
            rules->HandleMessage(c.text);
            // The table must still encode to 268 bytes after a refused message, so its layout has
            // not been disturbed.
            EXPECT_EQ(game::GameUtil::StructToBytes(rules->table)->get_Length(), 268);
            for (int32_t s = 1; s <= kSeats; ++s)
                EXPECT_EQ(memcmp(&rules->table.seats->at(s - 1), &before.seats->at(s - 1), sizeof(ChipSeatEntry)), 0) << c.what;
            EXPECT_EQ(rules->table.state.turnSeat, 0) << c.what;
            EXPECT_EQ(rules->table.state.round, 0) << c.what;
            EXPECT_EQ(rules->tickCounter, 5) << c.what << ": the table was not applied";
            EXPECT_EQ(rules->chipCount, 0) << c.what;
            EXPECT_EQ(LinesWith("ChipGameRules: a table"), 1) << c.what;
        }
    }

    // The queued form wraps the same text and must end in the same look reaction. Its first
    // argument is null here, so the path has to work without it.
    TEST_F(ChipMessagesTest, QueuedMessagesReachTheHandler)
    {
        rules->HandleQueuedMessage(New<game::ReceivedMessage>(nullptr, Message(ChipLookRecord{ 5 })));
        EXPECT_EQ(Seat(5).looked, 1);
    }

    // [SECTION] The one-second tick
    TEST_F(ChipMessagesTest, ASeatTimerShowsTheSecondsLeftAndWarnsOnceAtTheEnd)
    {
        game::SeatState& s = rules->get_SeatStates()->at(2);
        s.timerOn = 1;
        // Seat timers count upward. From 30, the first tick gives 31 and warning 1, the second
        // gives 32 and warning 2, and the ticks to 33 and 34 add nothing.
        s.timerTicks = 30;
        rules->OnSecondTick();
        EXPECT_EQ(s.timerTicks, 31);
        EXPECT_EQ(rules->warnings, std::vector<int32_t>{ 1 });
        rules->OnSecondTick();
        EXPECT_EQ(rules->warnings, (std::vector<int32_t>{ 1, 2 }));
        rules->OnSecondTick();
        rules->OnSecondTick();
        EXPECT_EQ(rules->warnings, (std::vector<int32_t>{ 1, 2 })) << "once until the timer falls below 32";
        s.timerTicks = 30;  // below 32 again: the second warning may come once more
        rules->OnSecondTick();
        rules->OnSecondTick();
        EXPECT_EQ(rules->warnings, (std::vector<int32_t>{ 1, 2, 1, 2 }));
        // 35 is where a seat timer stops, so a further tick neither raises it nor wraps it.
        s.timerTicks = 35;
        rules->OnSecondTick();
        EXPECT_EQ(s.timerTicks, 35) << "a timer that ran out stays";
        s.timerTicks = 10;
        rules->OnSecondTick();
        EXPECT_EQ(rules->warnings.size(), 4u) << "no warning early on";
    }

    // The marks are worked out again on each tick, so a player who leaves the auto state loses the
    // mark on the next one. The last argument of SetState is that auto state.
    TEST_F(ChipMessagesTest, AutoMarksFollowThePlayersAutoState)
    {
        SetState(2, kPlaying, 1);
        SetState(3, kPlaying, 0);
        rules->OnSecondTick();
        EXPECT_TRUE(Shown(view->seatAutoMarks->at(1)));
        EXPECT_FALSE(Shown(view->seatAutoMarks->at(2)));
        SetState(2, kPlaying, 0);
        rules->OnSecondTick();
        EXPECT_FALSE(Shown(view->seatAutoMarks->at(1)));
    }

    // One tick handles several independent countdowns, and a visible ready button also forces a
    // staking phase back to waiting.
    TEST_F(ChipMessagesTest, TheReadyButtonEndsARunningPhaseAndTheCountdownsHideTheirPanels)
    {
        view->readyButtonRef->get_gameObject()->SetActive(true);
        rules->table.state.phase = ChipGameRules::kPhaseStaking;
        // This test sets no countdown for the comparison scene, yet the first tick must hide it,
        // unlike the settlement effect, whose countdown is still running.
        view->compareScene->SetActive(true);
        view->showcasePanel->SetActive(true);
        view->settleEffect->SetActive(true);
        rules->showcaseCountdown = 1;
        // Starting at 2, the settlement effect survives the first tick at 1 and is hidden by the
        // second at 0. The showcase starts at 1 and is gone after the first.
        rules->settleCountdown = 2;
        rules->viewCountdown = 15;
        rules->OnSecondTick();
        EXPECT_EQ(rules->table.state.phase, ChipGameRules::kPhaseWaiting);
        EXPECT_FALSE(Shown(view->compareScene));
        EXPECT_FALSE(Shown(view->showcasePanel));
        EXPECT_TRUE(Shown(view->settleEffect));
        EXPECT_EQ(rules->viewCountdown, 14);
        rules->OnSecondTick();
        EXPECT_FALSE(Shown(view->settleEffect));
    }

    // The round-over timer counts up as well: 38 becomes 39 with the panel still open, and the
    // tick to 40 closes it and switches the timer off.
    TEST_F(ChipMessagesTest, TheRoundOverPanelClosesAfterItsTicksAndResetsTheTable)
    {
        rules->roundOverTimerOn = true;
        rules->roundOverTimer.timerOn = 1;
        rules->roundOverTimer.timerTicks = 38;
        view->roundOverPanel->SetActive(true);
        // Closing the panel must respect this flag: while it is false, the ready button stays
        // hidden.
        rules->readyAllowed = false;
        rules->OnSecondTick();
        EXPECT_TRUE(Shown(view->roundOverPanel));
        rules->OnSecondTick();
        EXPECT_FALSE(Shown(view->roundOverPanel));
        EXPECT_FALSE(rules->roundOverTimerOn);
        EXPECT_FALSE(Shown(view->readyButtonRef));
    }

    // [SECTION] The turn clock
    TEST_F(ChipMessagesTest, TheTurnClockArmsOnTheFirstTickAndTheCounterWrapsToOne)
    {
        // A counter of 0 is the signal to arm the clock, so the first tick sets 20 seconds, plays
        // the turn sound and moves on to 1.
        rules->tickCounter = 0;
        rules->table.state.phase = ChipGameRules::kPhaseStaking;
        rules->OnTurnTick();
        EXPECT_EQ(rules->turnTimer.active, 1);
        EXPECT_EQ(rules->turnTimer.seconds, 20);
        EXPECT_EQ(rules->tickCounter, 1);
        EXPECT_EQ(ClipCount("snd_turn"), 1);
        // At one billion the counter restarts at 1 rather than 0. Restarting at 0 would arm the
        // clock and play the sound again in the middle of a turn.
        rules->tickCounter = 1000000000;
        rules->OnTurnTick();
        EXPECT_EQ(rules->tickCounter, 1);
        rules->OnTurnTick();
        EXPECT_EQ(rules->tickCounter, 2);
        EXPECT_EQ(ClipCount("snd_turn"), 1) << "1 is not 0: the clock is not armed again";
    }

    // The length is chosen from the option and the phase together, so the same phase can mean
    // different times: phase 7 gives 35 seconds under option 3 and sets none under option 1.
    TEST_F(ChipMessagesTest, TheTurnTimersSecondsFollowTheOptionAndThePhase)
    {
        struct Case
        {
            int32_t optionB3;
            uint8_t phase;
            int32_t seconds;
        };
        // 99 stands for an unchanged value. Combinations without a length of their own, such as
        // option 0 in phase 2, still activate the timer but keep the seconds it had.
        const Case cases[] = { { 3, 2, 20 }, { 3, 4, 20 }, { 3, 7, 35 }, { 3, 1, 99 }, { 0, 1, 35 },
                               { 0, 3, 20 }, { 0, 6, 20 }, { 0, 2, 99 }, { 1, 7, 99 } };
        for (const Case& c : cases)
        {
            rules->optionB3 = c.optionB3;
            rules->table.state.phase = c.phase;
            rules->turnTimer = { 0, 99 };
            rules->ArmTurnTimer(false);
            EXPECT_EQ(rules->turnTimer.active, 1);
            EXPECT_EQ(rules->turnTimer.seconds, c.seconds) << c.optionB3 << " phase " << (int)c.phase;
        }
        rules->turnTimer = { 0, 99 };
        // Passing true leaves the timer completely alone, both its active flag and its seconds.
        rules->ArmTurnTimer(true);
        EXPECT_EQ(rules->turnTimer.active, 0);
        EXPECT_EQ(rules->turnTimer.seconds, 99);
    }

    // [SECTION] Life cycle
    TEST_F(ChipMessagesTest, EnteringBindsTheTableAndSubscribesOnceAndReleasingUndoes)
    {
        // Entering may happen more than once without a release in between, so the subscription
        // must not pile up; a second handler would process each text twice.
        rules->Enter();
        rules->Enter();
        EXPECT_EQ(api->currentTable.Get(), rules.Get());
        ASSERT_NE(api->textEvent.Get().Get(), nullptr);
        EXPECT_EQ(api->textEvent.Get()->GetInvocationList()->get_Length(), 1) << "entering twice keeps one handler";
        api->textEvent.Get()->Invoke(Str("hello"));  // a chat line: shown nowhere in this variant, and nothing raised
        // Release removes the last handler, which leaves the event itself null, and also clears
        // the rules' shared instance.
        rules->Release();
        EXPECT_EQ(api->textEvent.Get().Get(), nullptr);
        EXPECT_EQ(ChipGameRules::get_Instance().Get(), nullptr);
    }

    // Resume takes one of three ways: with nothing to restore it refills the option reads, with a
    // pending restore in the waiting phase it finishes the restore, and with another phase it
    // applies the stored table.
    TEST_F(ChipMessagesTest, ResumingMakesThePoolAndRestoresOrWaits)
    {
        // Without a pool, Resume has to build one of full size before chips can be shown.
        rules->chipPool = nullptr;
        rules->optionsReadsLeft = 0;
        rules->Resume();
        ASSERT_NE(rules->chipPool.Get(), nullptr);
        EXPECT_EQ(rules->chipPool->get_Length(), ChipGameRules::kChipsMax);
        EXPECT_EQ(rules->optionsReadsLeft, ChipGameRules::kOptionsReads) << "nothing to restore";
        rules->needsRestore = true;
        // The doubled scale is a visible leftover, and a finished restore has to bring the panel
        // back to its normal size of 1.
        view->seatPlayerPanels->at(0)->get_transform()->set_localScale(MorvaEngine::Vector3(2, 2, 2));
        rules->Resume();
        EXPECT_FALSE(rules->needsRestore);
        EXPECT_FLOAT_EQ(view->seatPlayerPanels->at(0)->get_transform()->get_localScale().x, 1.0f);
        // The flag must be set again because the previous resume cleared it. In phase 9 the table
        // is applied but the restore stays pending for a later call.
        rules->needsRestore = true;
        rules->table.state.phase = 9;
        view->hintItem->SetActive(false);
        rules->Resume();
        EXPECT_TRUE(rules->needsRestore);
        EXPECT_TRUE(Shown(view->hintItem)) << "the stored table was applied";
    }

    // The view holds no message logic of its own: it hands the text to the rules, whose table then
    // changes.
    TEST_F(ChipMessagesTest, TheViewRoutesTableMessagesAndTextsToTheRules)
    {
        view->OnTableMessage(Message(ChipLookRecord{ 2 }));
        EXPECT_EQ(Seat(2).looked, 1);
        // Row 4, column 3, both counted from 0, is the cell that the clearing method sets back to
        // 0.
        view->get_SeatGrid()->at(4)->at(3) = 7;
        view->ClearSeatGridCell();
        EXPECT_EQ(view->get_SeatGrid()->at(4)->at(3), 0);
    }
}
}
