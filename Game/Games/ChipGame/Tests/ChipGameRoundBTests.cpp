// Variant B's round on the fake engine: the deal of each order with its timing and the
// delayed action at its end, the table timer's lengths, count and warnings, the phases that
// do nothing, bidding and staking displays, the card arrangements and the result lines.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixtureB.h"

#include <string>
#include <vector>

#include "Game/Games/ChipGame/ChipGameTexts.h"

namespace chip_game_round_b_tests
{
using namespace chip_table_fixture_b;
namespace texts = game::chipgame::texts;

namespace
{
    // An option and a phase are set, the table state is applied, and the resulting deal, timer,
    // panels, card places and texts are checked. The same rules object serves a four-card and a
    // five-card order, and the option decides which set of phases counts. Deals move forward
    // through single steps and timers through one-second ticks, both driven by hand, and the view
    // lists the delayed actions it was asked to start. Flags such as the pending bid, the pending
    // show and the started phase timer carry over from one application to the next, so loops reset
    // the ones they depend on.
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
    // The recorded call is compared as exact text, so the delays 0.01 and 0.4 appear here as
    // floats print them. A change to the deal's timing needs a change to this string as well.
    constexpr const char* kDealRestart = R"(<CountingChipViewB>, "TickDeal", 0.00999999978, 0.400000006)";

    class ChipGameRoundBTest : public ChipTableFixtureB
    {
    protected:
        // The cards are numbered 1 to 25, so each value points to one place: slot 1 of seat 1
        // holds 1, and slot 1 of seat 2 holds 6.
        void SetUp() override
        {
            ChipTableFixtureB::SetUp();
            rules->optionsReadsLeft = 0;  // no restore: the room options are set per test
            for (int32_t i = 0; i < 25; ++i)
            {
                rules->table.state.ownCards->at(i) = (uint8_t)(i + 1);
                rules->table.state.cards->at(i) = (uint8_t)(i + 1);
            }
        }
        // The option and the phase stay set afterwards, which lets a test change one seat and then
        // apply the state again to see a second run.
        void Apply(int32_t optionB3, int32_t phase)
        {
            rules->optionB3 = optionB3;
            rules->table.state.phase = (uint8_t)phase;
            rules->ApplyTableState();
        }
        // Deal steps until the deal is over; the flights' card texts in order.
        std::vector<std::string> DealAll()
        {
            std::vector<std::string> texts;
            // The limit of 100 steps ends the loop if a deal never finishes. A pending round also
            // keeps it going, because the gap between two rounds takes a step that deals nothing.
            for (int32_t step = 0; step < 100 && (rules->dealing || rules->dealRoundPending); ++step)
            {
                // Both values are read before the step, since the step moves on to the next card.
                // A step that only starts the next round adds no text.
                const int32_t index = rules->dealIndex;
                const bool card = rules->dealing;
                rules->DealStep();
                if (card)
                    texts.push_back(Utf8(view->flyingCards->at(index)->GetComponent<game::chipgame::ChipCardFlight>()->cardText));
            }
            return texts;
        }
        int32_t DealRestarts()
        {
            int32_t n = 0;
            // The whole argument text must match, so repeating calls for other methods or with
            // other delays are not counted.
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of(kInvokeRepeating))
                n += call.args == kDealRestart;
            return n;
        }
        // Runs `n` one-second ticks, the seconds of the timer before each.
        std::vector<int32_t> Ticks(int32_t n)
        {
            std::vector<int32_t> shown;
            for (int32_t i = 0; i < n; ++i)
            {
                // The timer counts up toward its end value while the player sees what is left: at
                // 35 of 40 the display shows 5.
                shown.push_back(ChipGameRulesB::kTimerEnd - rules->turnTimer.seconds);
                rules->OnSecondTick();
            }
            return shown;
        }
    };

    // [SECTION] Dealing
    TEST_F(ChipGameRoundBTest, TheFourCardDealFillsSlotsOneToFourThenAsksForTheOwnBid)
    {
        // Four rounds are dealt across all five seats, one slot per round, and the question for
        // the bid waits until the last card has landed.
        Apply(ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourDealt);
        ASSERT_TRUE(rules->dealing);
        EXPECT_EQ(rules->dealRounds, 4);
        EXPECT_EQ(rules->dealCardSlot, 1);
        const std::vector<std::string> cards = DealAll();
        ASSERT_EQ(cards.size(), 20u) << "four rounds of five seats";
        for (int32_t round = 0; round < 4; ++round)
        {
            // The own seat comes first in each round, so its cards are at 0, 5, 10 and 15 and show
            // their real values; the four cards after each of them show the back.
            EXPECT_EQ(cards[round * 5], std::to_string(round + 1)) << "the own card of slot " << round + 1;
            for (int32_t p = 1; p < 5; ++p)
                EXPECT_EQ(cards[round * 5 + p], std::to_string(ChipGameRulesB::kBackValue)) << round << p;
        }
        EXPECT_EQ(rules->dealCardSlot, 4);
        EXPECT_EQ(DealRestarts(), 20) << "after every card, 0.01 s and then 0.4 s";
        ASSERT_EQ(view->started.size(), 1u);
        EXPECT_EQ(view->started[0].first, ChipGameViewB::kShowBidB3);
        EXPECT_FLOAT_EQ(view->started[0].second, 0.5f);
        // The view has only noted the action, so it is run here by hand. That is the moment when
        // the bid becomes pending and its panel opens.
        view->PerformDelayedAction(ChipGameViewB::kShowBidB3, 0);
        EXPECT_EQ(rules->bidPending, 1);
        EXPECT_TRUE(Shown(view->bidPanelB3));
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_TRUE(Shown(view->cardsAtPos2->at(j))) << "earlier slots are filled in, " << j;
        EXPECT_TRUE(Shown(view->cardsAtPos2->at(3))) << "the deal's last slot is filled in at its end";
    }

    // The bid is already on the table before the deal ends, so no delayed question may be started.
    TEST_F(ChipGameRoundBTest, AFourCardDealAfterTheOwnBidAsksForNothing)
    {
        SetBid(1, 2);
        Apply(ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourDealt);
        DealAll();
        EXPECT_TRUE(view->started.empty());
    }

    // Both orders end in the same question, reached by different deals: five full rounds of 25
    // cards from slot 1, or a single round of 5 cards into slot 5.
    TEST_F(ChipGameRoundBTest, TheFiveCardDealAndTheFifthCardAskForTheOpening)
    {
        struct Case
        {
            int32_t optionB3, phase;
            size_t cards;
            int32_t firstSlot;
        };
        const Case cases[] = { { 0, ChipGameRulesB::kFiveDealt, 25u, 1 }, { ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourFifthDealt, 5u, 5 } };
        for (const Case& c : cases)
        {
            // The list keeps growing from deal to deal, so it is emptied to count only what this
            // case starts.
            view->started.clear();
            Apply(c.optionB3, c.phase);
            EXPECT_EQ(rules->dealCardSlot, c.firstSlot) << c.phase;
            EXPECT_EQ(DealAll().size(), c.cards) << c.phase;
            ASSERT_EQ(view->started.size(), 1u) << c.phase;
            EXPECT_EQ(view->started[0].first, ChipGameViewB::kShowOpen) << c.phase;
        }
        Seat(1).opened = 1;
        view->started.clear();
        Apply(0, ChipGameRulesB::kFiveDealt);
        DealAll();
        EXPECT_TRUE(view->started.empty()) << "an opened own hand asks for nothing";
    }

    // A player who comes back in the middle of a round must not see the cards dealt again, so a
    // pending restore suppresses the deal.
    TEST_F(ChipGameRoundBTest, WhileRestoringADealPhaseDealsNothing)
    {
        rules->needsRestore = true;
        Apply(ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourDealt);
        EXPECT_FALSE(rules->dealing);
    }

    // [SECTION] The table timer
    TEST_F(ChipGameRoundBTest, TheOpeningOfTheFourCardOrderCountsFiveToOneWithItsWarnings)
    {
        // The restore flag is set first to show that this phase clears it, unlike the deal phases,
        // which leave it standing.
        rules->needsRestore = true;
        Apply(ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourOpening);
        EXPECT_FALSE(rules->needsRestore) << "the opening ends a restore";
        EXPECT_EQ(rules->turnTimer.seconds, ChipGameRulesB::kLongTimer);
        EXPECT_TRUE(Shown(view->timerObject));
        EXPECT_TRUE(Shown(view->timerDigits->at(0)));
        // Starting at 35 and ending at 40, the five ticks show 40 - 35 = 5 down to 40 - 39 = 1.
        EXPECT_EQ(Ticks(5), (std::vector<int32_t>{ 5, 4, 3, 2, 1 }));
        EXPECT_EQ(rules->warnings, (std::vector<int32_t>{ 1, 2 })) << "1 when 5 shows, 2 once when 4 shows";
        EXPECT_TRUE(Shown(view->timerObject));
        // After five ticks the timer stands at 40. This sixth tick hides it, makes it inactive and
        // puts the seconds back to 10, so later ticks have nothing to warn about.
        rules->OnSecondTick();
        EXPECT_FALSE(Shown(view->timerObject)) << "the tick after 1 hides the timer";
        EXPECT_EQ(rules->turnTimer.active, 0);
        EXPECT_EQ(rules->turnTimer.seconds, 10);
        rules->OnSecondTick();
        EXPECT_EQ(rules->warnings.size(), 2u);
    }

    // The length is read through the first value displayed: 20 seconds on the clock shows 40 - 20
    // = 20, while the five-card bidding at 35 shows 5.
    TEST_F(ChipGameRoundBTest, TheTimerLengthsOfEachOrder)
    {
        struct Case
        {
            int32_t optionB3, phase, seconds;
        };
        const Case cases[] = { { 0, ChipGameRulesB::kFiveOpening, 20 }, { 0, ChipGameRulesB::kFiveBidding, 35 },
                               { 0, ChipGameRulesB::kFiveStaking, 20 }, { 3, ChipGameRulesB::kFourBidding, 20 },
                               { 3, ChipGameRulesB::kFourStaking, 20 } };
        for (const Case& c : cases)
        {
            // A timer is started once per phase, so traces of the previous case would keep the
            // next one from arming its own.
            rules->phaseTimerStarted = false;
            rules->tickCounter = 0;
            rules->bidPending = 1;
            Apply(c.optionB3, c.phase);
            EXPECT_EQ(Ticks(1)[0], 40 - c.seconds) << c.optionB3 << " phase " << c.phase;
            EXPECT_EQ(rules->turnTimer.active, 1);
        }
    }

    // A phase number is valid only within its order. An unknown one must fall through without
    // dealing, timing or ending the round.
    TEST_F(ChipGameRoundBTest, PhasesOutsideTheOrderDoNothing)
    {
        for (const auto& [option, phase] : { std::pair{ 3, 10 }, std::pair{ 0, 9 }, std::pair{ 0, 200 } })
        {
            // Cleared on each pass, so that a round ended by one case cannot be blamed on the
            // next.
            rules->roundOver = false;
            Apply(option, phase);
            EXPECT_FALSE(rules->dealing) << phase;
            EXPECT_FALSE(rules->roundOver) << phase;
            EXPECT_FALSE(Shown(view->timerObject)) << phase;
            EXPECT_FALSE(Shown(view->roundOverPanel)) << phase;
            EXPECT_FALSE(Shown(view->cardsAtPos1->at(0))) << phase;
        }
    }

    // [SECTION] Bidding and staking
    TEST_F(ChipGameRoundBTest, BiddingInTheFourCardOrderShowsThePanelWhileTheOwnBidIsDue)
    {
        // The pending flag decides whether the own panel appears, and the option decides which of
        // the two panels it is.
        rules->bidPending = 1;
        rules->optionsReadsLeft = 1;  // a restore: the bid labels as the table has them
        SetBid(3, 2);
        Apply(ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourBidding);
        EXPECT_TRUE(Shown(view->bidPanelB3));
        EXPECT_FALSE(Shown(view->bidPanel));
        EXPECT_TRUE(Shown(view->cardsAtPos1->at(3)));
        // In the four-card order the fifth card comes after the bidding, so four cards are visible
        // and the fifth place is empty.
        EXPECT_FALSE(Shown(view->cardsAtPos1->at(4)));
        EXPECT_TRUE(Shown(view->seatWaitMarks->at(0)));
        EXPECT_FALSE(Shown(view->seatWaitMarks->at(2))) << "seat 3 has bid";
        EXPECT_TRUE(Shown(view->bidLabels->at(2)));
        // Once the table carries the own bid, the next application clears the pending flag and the
        // player is not asked again.
        SetBid(1, 1);
        rules->ApplyTableState();
        EXPECT_EQ(rules->bidPending, 0) << "the own bid is seen";
    }

    // A watcher has no entry of their own in the table, so bidding and opening must neither read
    // one nor show a panel or button.
    TEST_F(ChipGameRoundBTest, BiddingAndOpeningSeenFromAPlacePastTheSeatsAskTheWatcherForNothing)
    {
        struct Case
        {
            int32_t optionB3, phase;
        };
        const Case phases[] = { { ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourBidding },
                                { 0, ChipGameRulesB::kFiveBidding },
                                { ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourOpening },
                                { 0, ChipGameRulesB::kFiveOpening } };
        // Places 5 and 7 become seat numbers 6 and 8, past the last of the five seats.
        for (const int32_t place : { ChipGameRulesB::kSeats, ChipGameRulesB::kSeats + 2 })
            for (const Case& c : phases)
            {
                Ref<game::PlayerInfo> watcher = New<game::PlayerInfo>();
                watcher->Place = place;  // seat place + 1: past the table's entries
                api->myPlayer = watcher;
                rules->bidPending = 1;
                rules->showPending = 1;
                // The panels are hidden and the flags set again for each combination, so each pass
                // starts from the same state.
                view->bidPanel->get_gameObject()->SetActive(false);
                view->bidPanelB3->SetActive(false);
                view->showButton->get_gameObject()->SetActive(false);
                Apply(c.optionB3, c.phase);
                // Each phase drops only its own question: bidding clears the pending bid and keeps
                // the pending show, and opening does the reverse.
                const bool bidding = c.phase == ChipGameRulesB::kFourBidding || c.phase == ChipGameRulesB::kFiveBidding;
                EXPECT_EQ(bidding ? 0 : 1, rules->bidPending) << place << " " << c.phase;
                EXPECT_EQ(bidding ? 1 : 0, rules->showPending) << place << " " << c.phase;
                EXPECT_FALSE(Shown(view->bidPanel)) << place << " " << c.phase;
                EXPECT_FALSE(Shown(view->bidPanelB3)) << place << " " << c.phase;
                EXPECT_FALSE(Shown(view->showButton)) << place << " " << c.phase;
            }
    }

    // Being the banker decides which label remains, not the size of the bid: seat 2 bid 3 and
    // loses its label, while seat 4 keeps the label of its bid of 1.
    TEST_F(ChipGameRoundBTest, TheBankerChosenShowsTheMarkAndOnlyTheBankersBid)
    {
        SetBid(2, 3);
        SetBid(4, 1);
        rules->table.state.bankerSeat = 4;
        rules->phaseTimerStarted = true;
        Apply(ChipGameRulesB::kFourCardOrder, ChipGameRulesB::kFourBanker);
        EXPECT_TRUE(Shown(view->bankerMarks->at(3)));
        EXPECT_FALSE(Shown(view->bidLabels->at(1)));
        EXPECT_TRUE(Shown(view->bidLabels->at(3)));
        // Clearing this flag lets the phase that follows start a timer of its own.
        EXPECT_FALSE(rules->phaseTimerStarted);
    }

    // The panel appears on the first run of the phase only, so later table updates do not reopen
    // it, whereas the wait marks follow the table every time.
    TEST_F(ChipGameRoundBTest, StakingShowsTheOwnPanelOnceAndTheWaitMarksOnEveryRun)
    {
        rules->table.state.bankerSeat = 2;
        Seat(3).numbers->at(ChipBSeatEntry::kStake) = 5;
        Seat(4).marks->at(ChipBSeatEntry::kNoWait) = 1;
        Apply(0, ChipGameRulesB::kFiveStaking);
        EXPECT_TRUE(Shown(view->stakePanel));
        EXPECT_FALSE(Shown(view->stakePanelB2));
        // Seat 3 has staked and seat 4 is flagged as not waiting, so both lose the mark; seats 1,
        // 2 and 5 keep it, the banker in seat 2 included.
        const bool waiting[5] = { true, true, false, false, true };
        for (int32_t i = 0; i < kSeats; ++i)
            EXPECT_EQ(Shown(view->seatWaitMarks->at(i)), waiting[i]) << i;
        EXPECT_EQ(rules->tickCounter, 1);
        // The counter is now 1, so the next application is not a first run and must leave the
        // hidden panel alone.
        view->stakePanel->SetActive(false);
        rules->ApplyTableState();
        EXPECT_FALSE(Shown(view->stakePanel)) << "only the first run shows the panel";

        // Going back to 0 makes the next application a first run again, so the panel can stay
        // hidden only because the own player is now the banker.
        rules->tickCounter = 0;
        api->myPlayer = api->players->get_Item(1);  // the banker stakes nothing
        rules->ApplyTableState();
        EXPECT_FALSE(Shown(view->stakePanel));
    }

    // [SECTION] Hands and results
    TEST_F(ChipGameRoundBTest, AHandTypeAboveZeroMovesTheCardsToTheGroupedPlaces)
    {
        // Seat 2 has a hand type of 7 and seat 3 has 0, which gives one hand at the grouped places
        // and one at the plain ones in the same run.
        rules->table.state.handTypes->at(1) = 7;
        rules->table.state.handTypes->at(2) = 0;
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            Seat(seat).opened = 1;
        Apply(0, ChipGameRulesB::kFiveRevealed);
        for (int32_t j = 0; j < 5; ++j)
        {
            EXPECT_FLOAT_EQ(SlotX(view->cardsAtPos2->at(j)), kGroupedX + j) << j;
            EXPECT_FLOAT_EQ(SlotX(view->cardsAtPos3->at(j)), kPlainX + j) << j;
            EXPECT_TRUE(Shown(view->cardsAtPos2->at(j)));
        }
        EXPECT_EQ(rules->seatResultShown->at(1), 1);
        // The card objects are used again in the next round, so a hand left grouped has to be
        // moved back before new cards arrive.
        Apply(0, ChipGameRulesB::kPhaseWaiting);
        EXPECT_FLOAT_EQ(SlotX(view->cardsAtPos2->at(0)), kPlainX) << "waiting lays every hand out plainly";
    }

    // An opened hand shows its result and loses its wait mark. The show button depends on the own
    // hand alone and stays until that hand is opened.
    TEST_F(ChipGameRoundBTest, TheOpeningShowsOpenedHandsFaceUpAndTheOthersAsTheOwnPlayerSeesThem)
    {
        Seat(2).opened = 1;
        rules->showPending = 1;
        Apply(0, ChipGameRulesB::kFiveOpening);
        EXPECT_TRUE(Shown(view->showButton));
        EXPECT_FALSE(Shown(view->seatWaitMarks->at(1)));
        EXPECT_TRUE(Shown(view->seatWaitMarks->at(2)));
        EXPECT_EQ(rules->seatResultShown->at(1), 1);
        EXPECT_EQ(rules->seatResultShown->at(2), 0);
        // With the own hand opened on the table, the second application clears the pending show
        // and takes the button away.
        Seat(1).opened = 1;
        rules->ApplyTableState();
        EXPECT_EQ(rules->showPending, 0);
        EXPECT_FALSE(Shown(view->showButton));
    }

    // The line is put together from the stake, the banker's multiple and the name of the hand
    // type; the multiple is written only in the four-card order.
    TEST_F(ChipGameRoundBTest, ResultLinesCarryTheStakeTheBankersMultipleAndTheHandType)
    {
        struct Case
        {
            int32_t optionB3, bankerBid;
            std::string multiple;
        };
        // A banker's bid of 4 is written as it is, 255 becomes 1 and 7 becomes 0, while option 0
        // leaves the multiple out.
        const Case cases[] = { { 3, 255, " ×1" }, { 3, 7, " ×0" }, { 3, 4, " ×4" }, { 0, 3, "" } };
        for (const Case& c : cases)
        {
            rules->optionB3 = c.optionB3;
            rules->table.state.bankerSeat = 1;
            SetBid(1, c.bankerBid);
            Seat(2).numbers->at(ChipBSeatEntry::kStake) = 4;
            Seat(2).numbers->at(ChipBSeatEntry::kScoreChange) = -8;
            // A seat whose score did not change gets an empty text and no result mark, even though
            // it took part.
            Seat(3).numbers->at(ChipBSeatEntry::kScoreChange) = 0;
            rules->table.state.handTypes->at(1) = 6;
            rules->ShowSeatResults();
            const std::string line = std::string(texts::kResultStakeText) + "4" + c.multiple + texts::kResultTypeText +
                                     game::NamedRulesBase::kFixedNames[6];
            EXPECT_EQ(Utf8(rules->seatTexts->at(1)), line) << c.bankerBid;
            EXPECT_EQ(Utf8(view->resultTexts->at(1)->get_text()), line);
            EXPECT_FLOAT_EQ(view->resultTexts->at(1)->get_color().r, 1.0f) << "the loss style";
            EXPECT_TRUE(Shown(view->seatResultMarks->at(1)));
            EXPECT_FALSE(Shown(view->seatResultMarks->at(2)));
            EXPECT_EQ(Utf8(rules->seatTexts->at(2)), "");
        }
    }

    // Settlement ends the round and any pending restore, hides the show button, and hands the rest
    // of the display to the view as delayed actions.
    TEST_F(ChipGameRoundBTest, TheSettlementShowsThePanelAndStartsTheViewsSequence)
    {
        // The own gain of 10 is what selects the winning sound.
        Seat(1).numbers->at(ChipBSeatEntry::kScoreChange) = 10;
        view->showButton->get_gameObject()->SetActive(true);
        rules->needsRestore = true;
        Apply(0, ChipGameRulesB::kFiveSettlement);
        EXPECT_TRUE(rules->roundOver);
        EXPECT_FALSE(rules->needsRestore);
        EXPECT_TRUE(Shown(view->roundOverPanel));
        EXPECT_FALSE(Shown(view->showButton));
        EXPECT_EQ(view->started.size(), 4u) << "the four result pulses";
        EXPECT_EQ(LinesWith(texts::kWinSound), 1);
    }

    // The counter runs in a cycle of six: six ticks bring it back to 0, where the reset takes
    // place, and the seventh starts again at 1.
    TEST_F(ChipGameRoundBTest, ThePanelResetRunsEverySixthTickOfTheBidding)
    {
        rules->table.state.phase = ChipGameRulesB::kFourBidding;
        for (int32_t i = 0; i < 6; ++i)
            rules->OnSecondTick();
        EXPECT_EQ(rules->panelResetTicks, 0);
        rules->OnSecondTick();
        EXPECT_EQ(rules->panelResetTicks, 1);
    }
}
}
