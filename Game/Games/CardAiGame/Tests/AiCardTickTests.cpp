// The AI card rules' sends, automatic actions and one-second tick (seat timers, result
// pacing, the close countdown, timer refreshes) and the deal result (scores by seat for each
// own seat, the remaining hands, the banner flags).
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"

#include <algorithm>

namespace ai_card_tick_tests
{
    using namespace ai_card_rig;
    using quorax_test::Utf8;

    // Fixture that binds the table before each test. Its helpers write a record straight into the
    // rules and compare a sent record with that state byte by byte, so a test can name the exact
    // offsets a send has changed.
    class AiCardTickTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            Bind();
        }
        // Marshals the record to its byte layout and copies the result into a vector, so records
        // are compared as they are laid out and not field by field.
        static std::vector<uint8_t> BytesOf(const AiCardRecord& r)
        {
            Ref<Array<uint8_t>> bytes = game::GameUtil::StructToBytes(r);
            return std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->get_Length());
        }
        // The offsets at which the sent record differs from the state.
        std::vector<int32_t> ChangedOffsets(const AiCardRecord& sent)
        {
            // The comparison is with the state as it is at the time of the call, so it must run
            // before State() replaces that record. The loop is bounded by the state's length,
            // which fits because both sides are the same record type.
            const std::vector<uint8_t> a = BytesOf(rules->state), b = BytesOf(sent);
            std::vector<int32_t> changed;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i])
                    changed.push_back((int32_t)i);
            return changed;
        }
        // Builds a dealt record for one phase, turn seat and highest bid. The two markers, 0x55AA
        // and "kept", are not zero, so a send that built a new record and did not start from the
        // state would show up as extra changed offsets.
        void State(int32_t phase, int32_t turnSeat, int32_t highBid = 0)
        {
            AiCardRecord r = Record(phase);
            Deal(r, Hands(17, 17, 17));
            r.header.turnSeat = (uint8_t)turnSeat;
            r.header.highBid = (uint8_t)highBid;
            r.header.value28 = 0x55AA;
            r.header.note.noteText = S("kept");
            // The record is assigned directly and not passed through Feed, so no handling of an
            // arriving record runs. Seat timers and the auto-play flag live outside the record and
            // keep their values across calls to State().
            rules->state = r;
        }
        // Positions count from 1 and the seat states from 0, so position 1 sets entry 0.
        void Timer(int32_t position, int32_t ticks)
        {
            rules->get_SeatStates()->at(position - 1).timerOn = 1;
            rules->get_SeatStates()->at(position - 1).timerTicks = ticks;
        }
    };

    // [SECTION] Sends
    TEST_F(AiCardTickTest, BidsAboveTheHighestAndNoBidAreSentAsTheLastRecord)
    {
        State(2, 2, 3);
        // A bid of 0 means no bid and goes out although the highest bid is already 3.
        rules->SendBid(0);
        ASSERT_EQ(1u, Calls().sent.size());
        EXPECT_EQ((std::vector<int32_t>{ 58 }), ChangedOffsets(Calls().sent[0]));  // bidSeat := turnSeat 2; phase and value already so
        EXPECT_EQ(2, Calls().sent[0].header.bidSeat);
        rules->SendBid(3);
        rules->SendBid(2);
        EXPECT_EQ(1u, Calls().sent.size());  // not above 3
        // With the highest bid at 2, an equal bid is still held back and 3 is the first value to
        // pass. The rule is strictly greater, with 0 as the exception.
        State(2, 2, 2);
        rules->SendBid(2);
        EXPECT_EQ(1u, Calls().sent.size());
        rules->SendBid(3);
        ASSERT_EQ(2u, Calls().sent.size());
        // Both offsets differ from the state, which shows that sending fills in a copy: if the bid
        // were written into rules->state as well, there would be no difference to find.
        EXPECT_EQ((std::vector<int32_t>{ 58, 59 }), ChangedOffsets(Calls().sent[1]));
        EXPECT_EQ(3, Calls().sent[1].header.bidValue);
    }

    TEST_F(AiCardTickTest, ChoicesPassesAndPlaysChangeOnlyTheirFields)
    {
        State(10, 3);
        // Choice 2 is refused without a send, while 1 goes out. The refused call leaves the list
        // empty, so the send below is the first one.
        rules->SendChoice(2);
        EXPECT_TRUE(Calls().sent.empty());
        rules->SendChoice(1);
        ASSERT_EQ(1u, Calls().sent.size());
        EXPECT_EQ((std::vector<int32_t>{ 56, 57 }), ChangedOffsets(Calls().sent[0]));

        State(3, 3);
        // An earlier play by seat 1 is left in the record so that the pass has something to
        // overwrite. With an empty list beforehand, the zero check below would prove nothing.
        rules->state.header.play.cards = S("5,6");
        rules->state.header.play.seat = 1;
        rules->SendPass();
        ASSERT_EQ(2u, Calls().sent.size());
        const std::vector<uint8_t> pass = BytesOf(Calls().sent[1]);
        EXPECT_EQ(3, pass[60]);
        // The card text takes 81 bytes from offset 68, up to and including 148. All of them must
        // be zero, not just the first, so that no tail of "5,6" travels with the pass.
        for (int32_t i = 68; i < 68 + 81; ++i)
            ASSERT_EQ(0, pass[i]) << i;

        rules->SendPlay(S("12,13"));
        ASSERT_EQ(3u, Calls().sent.size());
        EXPECT_EQ("12,13", Utf8(game::GameUtil::UnpackText(Calls().sent[2].header.play.cards)));
        // The first element holds the length of the packed text: "12,13" has 5 characters.
        // UnpackText above gives back the text without it.
        EXPECT_EQ(5, Calls().sent[2].header.play.cards->Chars()[0]);
        // The note text is no part of a play and has to come through unchanged.
        EXPECT_EQ("kept", Utf8(Calls().sent[2].header.note.noteText));
    }

    // Covers the play of raised cards, then hints, on one laid-out hand. The steps build on each
    // other: the cards raised for the play are still the reference when the hint is checked.
    TEST_F(AiCardTickTest, ThePlayOfTheRaisedCardsJoinsThemInHandOrder)
    {
        State(3, 1);
        rules->LayoutHand(true, false);
        // With no card raised, the play sends nothing at all. It does not turn into a pass.
        rules->PlaySelected();
        EXPECT_TRUE(Calls().sent.empty());
        // Item 5 is raised before item 1, yet the expected text names item 1 first. The join
        // therefore follows the index in the hand and not the order of raising.
        picker->Raise(rules->handItems->at(5));
        picker->Raise(rules->handItems->at(1));
        rules->PlaySelected();
        ASSERT_EQ(1u, Calls().sent.size());
        // The expected text is built from the items' own values, so the test does not depend on
        // which cards the layout puts at these places.
        const std::string expected = std::to_string(rules->handItems->at(1)->Value) + "," + std::to_string(rules->handItems->at(5)->Value);
        EXPECT_EQ(expected, Utf8(game::GameUtil::UnpackText(Calls().sent[0].header.play.cards)));

        // Hints: none filled, so a hint passes; a filled one raises its cards.
        rules->ShowHint();
        ASSERT_EQ(2u, Calls().sent.size());
        EXPECT_EQ(0, Calls().sent[1].header.play.cards->get_Chars(0));
        // Just the first hint is filled. Showing it raises item 7, leaves item 1 down and moves
        // the index on to 1, where the text is empty.
        rules->hintTexts->at(0) = S(std::to_string(rules->handItems->at(7)->Value).c_str());
        rules->ShowHint();
        EXPECT_TRUE(rules->handItems->at(7)->get_IsRaised());
        EXPECT_FALSE(rules->handItems->at(1)->get_IsRaised());
        EXPECT_EQ(1, rules->hintIndex);
        rules->ShowHint();  // the next hint is empty: the list starts again
        EXPECT_EQ(0, rules->hintIndex);
    }

    TEST_F(AiCardTickTest, TheAutomaticActionIsTheSafeChoiceOfEachPhaseOnTheUsersTurn)
    {
        State(2, 2);
        rules->AutoAct(2);
        EXPECT_TRUE(Calls().sent.empty());  // not the user's turn
        // Seat 1 is the user's own seat here. The phase passed to AutoAct picks the action, not
        // the phase in the record: the record stays at phase 2 through all four calls.
        State(2, 1, 3);
        rules->AutoAct(2);
        rules->AutoAct(10);
        rules->AutoAct(3);
        rules->AutoAct(5);
        // Four calls give three sends: phase 2 bids 0, phase 10 chooses 0 and phase 3 passes,
        // while phase 5 has no automatic action. The bid of 0 goes out even against a highest bid
        // of 3.
        ASSERT_EQ(3u, Calls().sent.size());
        EXPECT_EQ(0, Calls().sent[0].header.bidValue);
        EXPECT_EQ(1, Calls().sent[0].header.bidSeat);
        EXPECT_EQ(1, Calls().sent[1].header.choiceSeat);
        EXPECT_EQ(0, Calls().sent[1].header.choice);
        EXPECT_EQ(1, Calls().sent[2].header.play.seat);
        EXPECT_EQ(81, Calls().sent[2].header.play.cards->get_Length());  // the empty list: a pass
    }

    // The notice takes effect when it names the user's seat, the user is in the playing state and
    // the session is not marked as seated.
    TEST_F(AiCardTickTest, TheServersAutoPlayNoticeActsOnlyForThePlayingUserAtTheTable)
    {
        State(2, 1);
        Ref<game::PlayerInfo> me = game::RequestApi::get_Instance()->get_MyPlayer();
        me->State = AiCardGameRules::kPlayingState;
        rules->OnAutoPlay(2);  // another seat
        // The seat and the player state both fit now, so the seated flag alone holds this notice
        // back.
        game::SessionController::Instance->set_IsSeated(true);
        rules->OnAutoPlay(1);  // seated: the session's own auto-play
        // Here the flag is cleared and the seat fits, so the player state alone is the reason for
        // the refusal.
        me->State = 2;
        game::SessionController::Instance->set_IsSeated(false);
        rules->OnAutoPlay(1);  // not playing
        EXPECT_FALSE(rules->autoPlay);
        EXPECT_TRUE(Calls().sent.empty());
        // All conditions hold. The notice switches auto-play on, shows the state object and acts
        // at once for phase 2 with a bid of 0, without waiting for a tick.
        me->State = AiCardGameRules::kPlayingState;
        rules->OnAutoPlay(1);
        EXPECT_TRUE(rules->autoPlay);
        EXPECT_TRUE(rules->get_StateObject()->get_activeSelf());
        ASSERT_EQ(1u, Calls().sent.size());
        EXPECT_EQ(0, Calls().sent[0].header.bidValue);

        // From then on every tick of the user's turn acts.
        rules->Tick();
        EXPECT_EQ(2u, Calls().sent.size());
        // Auto-play stays on, but the tick still looks at the turn: with seat 2 to act, the count
        // of sends stays at 2.
        rules->state.header.turnSeat = 2;
        rules->Tick();
        EXPECT_EQ(2u, Calls().sent.size());
    }

    TEST_F(AiCardTickTest, TheOwnBalanceIsTheUsersCoins)
    {
        // Seat 2 is not the user's, so the call leaves the user's entry at 0. The same call for
        // seat 1 fills in the user's 1000 coins.
        rules->RefreshOwnBalance(2);
        EXPECT_EQ(0, rules->get_SeatStates()->at(0).score);
        rules->RefreshOwnBalance(1);
        EXPECT_EQ(1000, rules->get_SeatStates()->at(0).score);
    }

    // [SECTION] The tick
    TEST_F(AiCardTickTest, ABiddingTimerReachesItsLimitThenTheNextTickActs)
    {
        State(2, 1);
        // The timer starts one short of the limit of 25. The first tick just counts up to it; the
        // action belongs to the tick that finds the timer already there, so the user still has
        // that last second.
        Timer(1, 24);
        rules->Tick();
        EXPECT_EQ(25, rules->get_SeatStates()->at(0).timerTicks);
        EXPECT_TRUE(Calls().sent.empty());
        EXPECT_FALSE(rules->autoPlay);
        // Running out of time does two things: it sends the automatic bid of 0 and leaves
        // auto-play on for the turns that follow.
        rules->Tick();
        ASSERT_EQ(1u, Calls().sent.size());
        EXPECT_EQ(0, Calls().sent[0].header.bidValue);
        EXPECT_TRUE(rules->autoPlay);
        EXPECT_TRUE(rules->get_StateObject()->get_activeSelf());

        // Another seat's timer at its limit never acts for the user.
        Calls().sent.clear();
        // State() does not touch auto-play or the timers, so both are put back by hand. Without
        // this, the user's own timer would still be at its limit beside that of seat 2.
        rules->autoPlay = false;
        State(2, 2);
        rules->get_SeatStates()->at(0).timerOn = 0;
        Timer(2, 25);
        rules->Tick();
        EXPECT_TRUE(Calls().sent.empty());
    }

    // The running timer is at position 1 while the turn is with seat 2, so the cues follow the
    // timer and not the turn.
    TEST_F(AiCardTickTest, TurnTimersWarnOnEveryTickFromFifteenAndOnceAboveTwentyOne)
    {
        State(10, 2);
        Timer(1, 13);
        std::vector<int32_t> cues;
        for (int32_t tick = 14; tick <= 25; ++tick)
        {
            // Clearing before the tick makes the first entry the cue of this tick. A 0 in the list
            // stands for no cue.
            Calls().cues.clear();
            rules->Tick();
            cues.push_back(Calls().cues.empty() ? 0 : Calls().cues[0]);
        }
        // ticks reaching 14 .. 25
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0 }), cues);
    }

    // In phase 0 the warnings come 15 ticks later than in a turn: cue 1 from 30 to 36 and cue 2 at
    // 37. The turn is the user's own, so it is the phase that keeps the timer from acting.
    TEST_F(AiCardTickTest, WaitingTimersStopAtFortyAndNeverAct)
    {
        State(0, 1);
        // From 28, twelve ticks reach the limit of 40. The remaining three of the fifteen show
        // that the count is held there.
        Timer(1, 28);
        std::vector<int32_t> cues;
        for (int32_t tick = 0; tick < 15; ++tick)
        {
            Calls().cues.clear();
            rules->Tick();
            cues.push_back(Calls().cues.empty() ? 0 : Calls().cues[0]);
        }
        EXPECT_EQ(40, rules->get_SeatStates()->at(0).timerTicks);
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0 }), cues);  // reaching 29 .. 40, then held
        EXPECT_TRUE(Calls().sent.empty());
        EXPECT_FALSE(rules->autoPlay);
    }

    TEST_F(AiCardTickTest, TimersAreRefreshedEverySixthTickOfPlay)
    {
        State(3, 2);
        std::vector<int32_t> refreshTicks;
        // Thirteen ticks span two refreshes and one tick beyond, so a refresh at the wrong
        // interval or an extra one after the twelfth would change the list.
        for (int32_t tick = 1; tick <= 13; ++tick)
        {
            Calls().view.clear();
            rules->Tick();
            // The call for the seat whose turn it is marks a refresh tick. The other two seats
            // must be refreshed in that same tick, with 2 and 0 as their values in place of 4 and
            // 1.
            if (CallCount("ShowSeatTimer(2, 4, 1)") == 1)
            {
                refreshTicks.push_back(tick);
                EXPECT_EQ(1, CallCount("ShowSeatTimer(1, 2, 0)"));
                EXPECT_EQ(1, CallCount("ShowSeatTimer(3, 2, 0)"));
            }
        }
        EXPECT_EQ((std::vector<int32_t>{ 6, 12 }), refreshTicks);
    }

    // Follows one deal end through the tick: a pending result, the banner, the end of the match,
    // the close countdown and finally the request to continue. The counts depend on each other, so
    // the ticks must run without a gap.
    TEST_F(AiCardTickTest, AResultShowsOnTheSecondTickEndsThreeLaterAndTheTableClosesAfterZero)
    {
        rules->levelRate = 1;
        Feed(Record(0));  // the waiting step resets the table
        AiCardRecord r = Record(5);
        Deal(r, Hands(17, 17, 17));
        r.header.landlordSeat = 1;
        // The user's seat 1 is the landlord and wins 2, which is why the last sound checked below
        // is the winning one.
        r.header.seatScores->at(0) = 2;
        r.header.seatScores->at(1) = r.header.seatScores->at(2) = -1;
        Feed(r);
        EXPECT_TRUE(rules->resultPending);
        std::vector<std::string> steps;
        for (int32_t tick = 0; tick < 5; ++tick)
        {
            // The calls are cleared before each tick, so a step is named by what happened in that
            // tick alone. A tick with neither the banner nor the countdown start counts as
            // "count".
            Calls().view.clear();
            rules->Tick();
            steps.push_back(CallCount("ShowResultBanner(false, true, true)") ? "show"
                            : CallCount("StartCountdown()")                 ? "end"
                                                                                           : "count");
        }
        EXPECT_EQ((std::vector<std::string>{ "count", "show", "count", "count", "end" }), steps);
        ASSERT_TRUE(rules->matchOver);
        ASSERT_FALSE(Calls().sounds.empty());
        EXPECT_EQ("snd_aicard_win", Calls().sounds.back());

        std::vector<std::string> labels;
        // Fourteen ticks write 13 down to 0. Showing 0 does not yet continue the game; that takes
        // one more tick.
        for (int32_t tick = 0; tick < 14; ++tick)
        {
            rules->Tick();
            labels.push_back(Utf8(rules->closeCountdownLabel->get_Tag()));
        }
        EXPECT_EQ("13", labels.front());
        EXPECT_EQ("0", labels.back());
        EXPECT_EQ(0, CallCount("ContinueGame()"));
        // Past zero, each of the two ticks asks to continue again, and the label stays at "0" and
        // does not go negative.
        rules->Tick();
        rules->Tick();
        EXPECT_EQ(2, CallCount("ContinueGame()"));
        EXPECT_EQ("0", Utf8(rules->closeCountdownLabel->get_Tag()));
    }

    TEST_F(AiCardTickTest, ANextDealBeforeTheCountdownsEndClosesTheDealEndDisplayAndAsksNothing)
    {
        // The table's next record while the deal-end display counts down: a result again
        // keeps the display; a waiting record or a new deal's bidding closes it at once.
        const struct
        {
            int32_t phase;
            bool displayAfter;
        } cases[] = { { 5, true }, { 0, false }, { 1, false } };
        AiCardGameRules::SetCurrent(rules);  // the view reaches the rules as the current ones
        view->closeLabelStart = AddScriptTo<game::TextLabel>(Part("closeStart"));
        for (const auto& c : cases)
        {
            // The same rules object serves all three cases, so each starts with a waiting record
            // that clears what the last case left behind.
            rules->levelRate = 1;
            Feed(Record(0));
            AiCardRecord result = Record(5);
            Deal(result, Hands(17, 17, 17));
            result.header.landlordSeat = 1;
            // The user loses this deal, in line with the lost display that is put in place below.
            result.header.seatScores->at(0) = -2;
            result.header.seatScores->at(1) = result.header.seatScores->at(2) = 1;
            Feed(result);
            // Five ticks bring the fed result to the end of the match: the banner on the second,
            // the end on the fifth.
            for (int32_t tick = 0; tick < 5; ++tick)
                rules->Tick();
            ASSERT_TRUE(rules->matchOver) << c.phase;
            view->lostObject = Part("lost", true);
            // The lost display gets the label the countdown is already using, so the check after
            // the next record can tell whether the rules have moved to another label.
            view->closeLabelLost = rules->closeCountdownLabel;
            Calls().view.clear();
            rules->Tick();  // the countdown runs: 13 left

            AiCardRecord next = Record(c.phase);
            Deal(next, Hands(17, 17, 17));
            next.header.firstBidSeat = 2;
            Feed(next);
            EXPECT_EQ(c.displayAfter, view->lostObject->get_activeSelf()) << c.phase;
            EXPECT_EQ(c.displayAfter, rules->matchOver) << c.phase;
            EXPECT_EQ(0, CallCount("ContinueGame()")) << c.phase;  // no query for a deal the table started
            // Closing the display also gives the countdown back to the start label. Otherwise a
            // later countdown would write to a label on the hidden display.
            if (!c.displayAfter)
                EXPECT_EQ(view->closeLabelStart.Get(), rules->closeCountdownLabel.Get()) << c.phase;
        }
        AiCardGameRules::SetCurrent(nullptr);
    }

    // [SECTION] The deal result
    TEST_F(AiCardTickTest, ScoresGoToEachSeatsOwnPlayerAndShowByPosition)
    {
        struct Case
        {
            int32_t mine;
            std::vector<int32_t> byPosition;
        };
        // Position 1 is the user's own seat and the others follow in seat order. Seen from seat 2,
        // the positions are seats 2, 3 and 1, so seat 1's score of 4 at rate 2 appears as 8 at
        // position 3.
        for (const Case& c : { Case{ 1, { 8, -4, -4 } }, Case{ 2, { -4, -4, 8 } }, Case{ 3, { -4, 8, -4 } } })
        {
            SeatAs(c.mine);
            Calls().scores.clear();
            rules->levelRate = 2;
            AiCardRecord r = Record(5);
            r.header.seatScores->at(0) = 4;
            r.header.seatScores->at(1) = r.header.seatScores->at(2) = -2;
            rules->state = r;
            rules->OnResult();
            for (int32_t j = 0; j < 3; ++j)
            {
                EXPECT_EQ(c.byPosition[j], rules->roundScores->at(j)) << c.mine << " " << j;
                const int32_t seat = rules->SeatOfPosition(j + 1);
                // The balance after the deal is kept by position, unlike the one before it. For
                // the user at seat 2, position 3 is seat 1 and holds 1000 + 8 = 1008.
                EXPECT_EQ(1000 * seat + c.byPosition[j], rules->balanceAfter->at(j)) << c.mine << " " << j;
            }
            for (int32_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(1000 * (i + 1), rules->balanceBefore->at(i)) << c.mine << " " << i;  // by seat
                EXPECT_EQ("p" + std::to_string(i + 1), Utf8(rules->seatNames->at(i))) << c.mine << " " << i;
            }
            // The reported scores go by seat index and are the record's own values, not multiplied
            // by the level rate, so they are the same for all three own seats.
            EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{ { 0, 4 }, { 1, -2 }, { 2, -2 } }), Calls().scores) << c.mine;
        }
    }

    TEST_F(AiCardTickTest, TheResultShowsTheOtherSeatsStrongestCardsAtTheirResultPlaces)
    {
        SeatAs(2);
        AiCardRecord r = Record(5);
        Deal(r, Hands(16, 0, 18));  // seat 1 (the previous one) holds 16, seat 3 (the next) 18; seat 2 none
        r.header.landlordSeat = 3;
        r.header.seatScores->at(2) = 4;
        r.header.specialResult = 1;
        rules->state = r;
        rules->ShowResult();
        EXPECT_EQ(1, CallCount("ShowResultBanner(true, false, true)"));
        // A row shows at most 15 cards, so 18 and 16 both come out as 15.
        EXPECT_EQ(15, ActiveCount(rules->playedRowNext));  // 18 left: the 15 strongest
        EXPECT_EQ(15, ActiveCount(rules->playedRowPrev));  // 16 left
        const MorvaEngine::Vector3 placed = rules->playedRowNext->at(4)->get_transform()->get_localPosition();
        EXPECT_EQ(104.0f, placed.x);
        EXPECT_EQ(201.0f, rules->playedRowPrev->at(1)->get_transform()->get_localPosition().x);
        const std::string hand = Utf8(rules->HandText(3));
        // The hand text is not cut to 15: its commas plus one give all 18 cards. An empty hand
        // needs its own check, since counting commas in an empty text would also give one card.
        EXPECT_EQ(18, (int32_t)std::count(hand.begin(), hand.end(), ',') + 1);
        EXPECT_EQ("", Utf8(rules->HandText(2)));

        // A seat with no cards left leaves its row hidden and where it was.
        Deal(rules->state, Hands(16, 18, 0));
        // The two hands take 16 + 18 = 34 cards, at indexes 0 to 33. Owner 0 is no seat, so the
        // remaining cards up to index 53 cannot count as a hand for seat 3.
        for (int32_t k = 34; k < 54; ++k)
            rules->state.cardTable.cards->at(k).owner = 0;
        // The marker at -1 reveals any move. The row was visible after the first result, so the
        // second one has to hide it without placing its cards again.
        rules->playedRowNext->at(0)->get_transform()->set_localPosition(MorvaEngine::Vector3(-1.0f, 0, 0));
        rules->ShowResult();
        EXPECT_EQ(0, ActiveCount(rules->playedRowNext));
        EXPECT_EQ(-1.0f, rules->playedRowNext->at(0)->get_transform()->get_localPosition().x);
    }

    TEST_F(AiCardTickTest, AResultWithoutALandlordStillShowsTheHands)
    {
        AiCardRecord r = Record(5);
        Deal(r, Hands(17, 17, 17));
        // Seat 0 is the ordinary value for no landlord: the banner gets three false flags, both
        // rows are filled and no error is reported.
        r.header.landlordSeat = 0;
        rules->state = r;
        rules->ShowResult();
        EXPECT_EQ(1, CallCount("ShowResultBanner(false, false, false)"));
        EXPECT_EQ(15, ActiveCount(rules->playedRowNext));
        EXPECT_EQ(15, ActiveCount(rules->playedRowPrev));
        EXPECT_TRUE(Calls().errors.empty());
    }

    TEST_F(AiCardTickTest, ALandlordSeatPastTheTableShowsTheResultAsWithoutALandlordAndSaysSo)
    {
        // 4 is the first seat past the three at the table and 255 the largest the byte can hold.
        for (const int32_t seat : { 4, 200, 255 })
        {
            Calls().view.clear();
            Calls().errors.clear();
            AiCardRecord r = Record(5);
            Deal(r, Hands(17, 17, 17));
            r.header.landlordSeat = (uint8_t)seat;
            // A winning score at seat 1 must not reach the banner when the landlord seat is out of
            // range.
            r.header.seatScores->at(0) = 4;
            rules->state = r;
            rules->ShowResult();
            EXPECT_EQ(1, CallCount("ShowResultBanner(false, false, false)")) << seat;
            EXPECT_EQ(15, ActiveCount(rules->playedRowNext)) << seat;
            EXPECT_EQ(15, ActiveCount(rules->playedRowPrev)) << seat;
            // The whole list is compared, so the bad seat must be reported exactly once for each
            // result shown.
            EXPECT_EQ((std::vector<std::string>{ "AiCardGameRules: result without a landlord, the record names seat " + std::to_string(seat) }),
                      Calls().errors)
                << seat;
        }
    }
}
