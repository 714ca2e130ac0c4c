// Card table game 4's turns: my play of the selected cards, the automatic choice, the
// auto-play switch and the once-a-second step.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

namespace card_game4_turn_tests
{
    using namespace card_game4_rig;
    using game::CardGame4Play;
    using quorax_test::Utf8;

    // Starts each test on my turn: phase 2, seat 3 current, no lead to beat, the scene objects
    // bound and no cards in any hand. Bind follows the base SetUp because that makes the rules it
    // fills.
    class CardGame4TurnTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            Bind();
            rules->state = State(2);
            rules->state.currentSeat = 3;
            rules->deck = Deck();
        }
        // Hand card i: id, group rank, group count, selected.
        void Card(int32_t i, int32_t id, int32_t rank, int32_t groupCount, bool selected)
        {
            Ref<CardGame4HandCard> c = rules->handCards->at(i);
            c->cardId = id;
            c->groupRank = rank;
            c->groupCount = groupCount;
            c->selected = selected ? 1 : 0;
        }
        // Hides the base version and deals straight into the rules' own deck.
        std::string Give(int32_t seat, int32_t rank, int32_t n) { return CardGame4Test::Give(rules->deck, seat, rank, n); }
        CardGame4Play Sent()
        {
            CardGame4Play play = LastSent().play;
            // Passed through the rules' CleanText so that it compares as plain ids joined by "/".
            play.cards = CardGame4Rules::CleanText(play.cards);
            return play;
        }
    };

    // Slot 0 holds an unselected 9 that must not count: the three selected 7s alone give count 3
    // and the ids 21/22/23.
    TEST_F(CardGame4TurnTest, TheSelectedCardsOfOneRankAreSentAsMyPlay)
    {
        Card(0, 11, 9, 1, false);
        Card(1, 21, 7, 3, true);
        Card(2, 22, 7, 3, true);
        Card(3, 23, 7, 3, true);
        rules->PlaySelected();
        ASSERT_EQ(1u, Calls().texts.size());
        CardGame4Play play = Sent();
        EXPECT_EQ(3, play.seat);
        EXPECT_EQ(3, play.count);
        EXPECT_EQ(7, play.rank);
        EXPECT_EQ("21/22/23", Utf8(play.cards));

        // A boosted joker group of count 7: four selected send 7, three send 3.
        for (const auto& [selected, count] : std::vector<std::pair<int32_t, int32_t>>{ { 4, 7 }, { 3, 3 } })
        {
            // Rewrites all five slots, so no selection from the step before is left in them.
            for (int32_t i = 0; i < 5; ++i)
                Card(i, 300 + i, 2, 7, i < selected);
            rules->PlaySelected();
            play = Sent();
            EXPECT_EQ(count, play.count) << selected;
            EXPECT_EQ(2, play.rank);
        }
        // Two ranks: a warning, nothing sent; nothing selected: nothing sent.
        const size_t sent = Calls().texts.size();
        Card(0, 11, 9, 1, true);
        Card(1, 21, 7, 3, true);
        rules->PlaySelected();
        EXPECT_EQ("CardGame4: the selected cards are of more than one rank", Calls().warnings.back());
        for (int32_t i = 0; i < 5; ++i)
            Card(i, 300 + i, 2, 7, false);
        rules->PlaySelected();
        // The count was taken before the mixed selection, so this one check covers both refused
        // plays.
        EXPECT_EQ(sent, Calls().texts.size());
    }

    // Entry 100 of seatTexts serves as a marker. The first play is a free lead and clears it; with
    // seat 4's single 5 as the lead, the same card leaves it alone. The marker is written again in
    // between, so the second check doesn't depend on what the first play did to the rules' state.
    TEST_F(CardGame4TurnTest, AFreeLeadClearsTheSeatTextsBeforeMyPlay)
    {
        rules->state.seatTexts->at(100) = '9';
        Card(0, 11, 9, 1, true);
        rules->PlaySelected();
        EXPECT_EQ(0, LastSent().seatTexts->at(100));
        rules->state.lead = CardGame4Play{ 4, 1, 5, S("7") };
        rules->state.seatTexts->at(100) = '9';
        rules->PlaySelected();
        EXPECT_EQ('9', LastSent().seatTexts->at(100));
    }

    TEST_F(CardGame4TurnTest, AutoPlayChoosesTheWeakestLeadOrTheFirstGroupThatBeats)
    {
        // count is the size the play claims and cards the number of ids in its text. leadIsPlay
        // tells whether the sent state already carries the play as its lead: true for the two
        // plays of four cards, false for the rest.
        struct Case
        {
            const char* name;
            int32_t leadCount, leadRank;
            std::vector<std::pair<int32_t, int32_t>> hand;  // (rank, cards)
            int32_t count, rank, cards;                     // the play; cards: how many ids
            bool leadIsPlay;
        };
        // In the pair case seat 3 holds ids 1 to 3 as 10s and id 4 as a 7, and two of the 10s
        // answer the 8s. Against the single 13 the 12 doesn't serve, so all four 6s go. Neither
        // group answers the three 14s, so that play is sent with count 0.
        const std::vector<Case> cases = {
            { "free lead: the weakest group", 0, 0, { { 9, 2 }, { 12, 1 }, { 5, 3 } }, 1, 12, 1, false },
            { "a pair of 8: two of the three 10s", 2, 8, { { 10, 3 }, { 7, 1 } }, 2, 10, 2, false },
            { "four 9s: the four 10s", 4, 9, { { 14, 3 }, { 10, 4 } }, 4, 10, 4, true },
            { "a single 13: a bomb", 1, 13, { { 6, 4 }, { 12, 1 } }, 4, 6, 4, true },
            { "nothing beats: a pass", 3, 14, { { 6, 2 }, { 12, 1 } }, 0, 0, 0, false },
        };
        for (const Case& c : cases)
        {
            // Deck and nextId go back together, so the previous hand is gone and ids start at 1
            // again. Clearing the texts makes the count of one below apply to this case alone.
            rules->deck = Deck();
            nextId = 0;
            Calls().texts.clear();
            rules->state.lead = CardGame4Play{ 4, c.leadCount, c.leadRank, S("") };
            for (const auto& [rank, n] : c.hand)
                Give(3, rank, n);
            rules->AutoSelect(3);
            ASSERT_EQ(1u, Calls().texts.size()) << c.name;
            const CardGame4Play play = Sent();
            EXPECT_EQ(c.count, play.count) << c.name;
            EXPECT_EQ(c.rank, play.rank) << c.name;
            // A pass skips the split, because splitting an empty text still gives one empty piece;
            // count and rank cover that case.
            EXPECT_EQ(c.cards, c.cards == 0 ? 0 : play.cards->Split(u'/')->get_Length()) << c.name;
            const game::CardGame4State sent = LastSent();
            EXPECT_EQ(c.leadIsPlay, sent.lead.count == play.count && sent.lead.rank == play.rank) << c.name;
        }
        // Another seat's turn is not mine to choose.
        Calls().texts.clear();
        rules->AutoSelect(2);
        EXPECT_TRUE(Calls().texts.empty());
    }

    // Seat 2 isn't mine, so the first call changes nothing. The second turns the switch on and
    // plays without waiting for a Tick; the single 9 is my whole hand, which fixes the expected
    // rank.
    TEST_F(CardGame4TurnTest, MySeatsAutoPlaySwitchesOnAndPlaysAtOnce)
    {
        Give(3, 9, 1);
        game::RequestApi::get_Instance()->get_MyPlayer()->State = CardGame4Rules::kPlayingState;
        rules->OnSeatAutoPlay(2);
        EXPECT_FALSE(rules->autoPlaying);
        rules->OnSeatAutoPlay(3);
        EXPECT_TRUE(rules->autoPlaying);
        EXPECT_TRUE(Active(rules->get_StateObject()));
        ASSERT_EQ(1u, Calls().texts.size());
        EXPECT_EQ(9, Sent().rank);
        // Not in a room session.
        rules->autoPlaying = false;
        SeatInRoom(true);
        rules->OnSeatAutoPlay(3);
        EXPECT_FALSE(rules->autoPlaying);
    }

    // The sequence is stepped by hand, since RigView merely notes StartCountdownLater. The first
    // MoveNext stops at the wait and the second starts the countdown. Tick 1 shows 14, tick 14
    // shows 1, and tick 15 leaves the 1 standing while it ends the countdown.
    TEST_F(CardGame4TurnTest, TheStartCountdownShowsFourteenToOneAndEndsOnTheFifteenthTick)
    {
        Ref<System::Collections::IEnumerator> later = view->CountdownLater();
        EXPECT_TRUE(later->MoveNext());  // 1.5 s first
        EXPECT_FALSE(rules->countdownRunning);
        EXPECT_FALSE(later->MoveNext());
        EXPECT_TRUE(rules->countdownRunning);
        std::vector<std::string> shown;
        for (int32_t tick = 1; tick <= 15; ++tick)
        {
            rules->Tick();
            shown.push_back(LabelText(rules->countdownLabel->get_gameObject()));
            EXPECT_EQ(tick < 15, rules->countdownRunning) << tick;
        }
        EXPECT_EQ(std::vector<std::string>({ "14", "13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "1" }), shown);
        EXPECT_EQ(1, CallCount("CardGame4View.CountdownEnd()"));
    }

    TEST_F(CardGame4TurnTest, WaitingTicksHidePanelsOnThreeOfFourAndPlayingTicksRefreshHighlightsEverySixth)
    {
        rules->state.phase = 0;
        std::vector<int32_t> idle;
        for (int32_t tick = 0; tick < 8; ++tick)
        {
            rules->Tick();
            idle.push_back(rules->idleTicks);
        }
        EXPECT_EQ(std::vector<int32_t>({ 1, 2, 3, 0, 1, 2, 3, 0 }), idle);  // a hide on each rise

        rules->state.phase = 2;
        for (int32_t tick = 0; tick < 12; ++tick)
            rules->Tick();
        EXPECT_EQ(0, rules->idleTicks);
        EXPECT_EQ(2, CallCount("CardGame4View.SetSeatHighlight(1, 4, 1)"));  // my seat is current
        EXPECT_EQ(2, CallCount("CardGame4View.SetSeatHighlight(3, 2, 0)"));
        EXPECT_TRUE(game::RequestApi::get_Instance()->get_MyPlayer()->IsCurrentSeat);
    }

    TEST_F(CardGame4TurnTest, TheTickCountsDownSeatEffectsAndPlaysForMeInAutoPlay)
    {
        rules->effectIcons->at(1)->SetActive(true);
        // A timer of 1 lasts through one tick and runs out on the second, which hides the icon and
        // leaves -1.
        rules->effectTimers->at(1) = 1;
        rules->Tick();
        EXPECT_TRUE(Active(rules->effectIcons->at(1)));
        rules->Tick();
        EXPECT_FALSE(Active(rules->effectIcons->at(1)));
        EXPECT_EQ(-1, rules->effectTimers->at(1));

        Give(3, 11, 2);
        rules->autoPlaying = true;
        rules->Tick();
        ASSERT_EQ(1u, Calls().texts.size());
        EXPECT_EQ(11, Sent().rank);
        // Missing the current seat's player: logged, the step ends.
        game::RequestApi::get_Instance()->players->set_Item(3, nullptr);
        // Auto-play goes off so that this tick doesn't play for me. Player index 3 sits at seat 4;
        // counted from my seat 3 as position 1, that is position 2 in the message.
        rules->autoPlaying = false;
        rules->state.currentSeat = 4;
        rules->Tick();
        EXPECT_EQ("CardGame4: no player at view position 2", Calls().errors.back());
    }
}
