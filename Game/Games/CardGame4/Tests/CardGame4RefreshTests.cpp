// Card table game 4's table refresh while playing and my hand's layout: counters, played
// rows, finishing badges, card states, the turn, and where my hand's cards go.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

namespace card_game4_refresh_tests
{
    using namespace card_game4_rig;
    using game::CardGame4Play;
    using quorax_test::Utf8;

    class CardGame4RefreshTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            Bind();
            // The snapshot and the deck are written after Bind(), so a test starts from these
            // values whatever binding leaves behind.
            rules->state = State(2);
            rules->state.currentSeat = 4;
            rules->deck = Deck();
        }
        // Hides the base class's Give, so the call needs the class name in front. Ids come back
        // joined by slashes, such as "1/2", the form a play's card text takes.
        std::string Give(int32_t seat, int32_t rank, int32_t n) { return CardGame4Test::Give(rules->deck, seat, rank, n); }
        // Each seat owns 100 bytes of seatTexts, so seat 4 starts at 300. The rest of the block is
        // not cleared: writing a shorter text over a longer one would leave the old tail, so use
        // it on a new state.
        void SetSeatText(int32_t seat, const std::string& text)
        {
            for (size_t i = 0; i < text.size(); ++i)
                rules->state.seatTexts->at((seat - 1) * 100 + (int32_t)i) = (uint8_t)text[i];
        }
        // The shown slots of a view row.
        std::vector<int32_t> ShownSlots(int32_t viewIndex)
        {
            std::vector<int32_t> shown;
            for (int32_t i = 0; i < kRowSlots; ++i)
                if (Active(rules->playedCardSlots->at(viewIndex)->at(i)->get_gameObject()))
                    shown.push_back(i);
            return shown;
        }
        // Both ends are included: Range(8, 8) is one slot.
        static std::vector<int32_t> Range(int32_t from, int32_t to)
        {
            std::vector<int32_t> r;
            for (int32_t i = from; i <= to; ++i)
                r.push_back(i);
            return r;
        }
    };

    TEST_F(CardGame4RefreshTest, CardsLeftCountersShowOneToElevenAndNeverForMe)
    {
        for (int32_t s = 0; s < 5; ++s)
            rules->state.cardsLeft->at(s) = (uint8_t)(10 + s);  // seats 1..5: 10..14
        rules->state.cardsLeft->at(0) = 11;
        rules->state.cardsLeft->at(1) = 12;
        // 1 lies inside the shown range, so the hidden label at index 0 can only be due to the
        // seat being mine.
        rules->state.cardsLeft->at(2) = 1;  // mine
        rules->RefreshPlay();
        // Seat 1 is view 4, seat 2 view 5, seat 4 view 2, seat 5 view 3.
        EXPECT_TRUE(Active(rules->cardsLeftLabels->at(3)));
        EXPECT_EQ("11", LabelText(rules->cardsLeftLabels->at(3)));
        EXPECT_TRUE(Active(rules->cardsLeftAlerts->at(3)));
        // Seat 2 holds 12, the first value above the range.
        EXPECT_FALSE(Active(rules->cardsLeftLabels->at(4)));
        EXPECT_FALSE(Active(rules->cardsLeftLabels->at(1)));  // 13
        EXPECT_FALSE(Active(rules->cardsLeftLabels->at(0)));
        EXPECT_TRUE(Active(rules->playArea));
        for (int32_t j = 0; j < 5; ++j)
            EXPECT_TRUE(Active(rules->passMarks->at(j)));
    }

    TEST_F(CardGame4RefreshTest, PlayedRowsAreCentredAndLongPlaysEndOnTheLastColumn)
    {
        struct Case
        {
            int32_t n;
            std::vector<int32_t> slots;
        };
        // The expected rows start at 8 - (n - 1) / 2: five cards at 6, two at 8. Fourteen would
        // start at 2 and run to 15, past the last slot 14, so the row moves left to 1..14, and
        // fifteen fill 0..14.
        for (const Case& c : { Case{ 5, Range(6, 10) }, Case{ 2, Range(8, 9) }, Case{ 1, Range(8, 8) }, Case{ 14, Range(1, 14) },
                               Case{ 15, Range(0, 14) } })
        {
            rules->deck = Deck();
            // Ids restart at 1 in each case, so cards->at(0) below is again the first card given.
            nextId = 0;
            const std::string ids = Give(4, 9, c.n);
            rules->state = State(2);
            // The turn has moved on to seat 5, because a refresh empties the current seat's row
            // and would hide the cards under test if seat 4 were still current.
            rules->state.currentSeat = 5;
            rules->state.play = CardGame4Play{ 4, c.n, 9, S(ids.c_str()) };
            SetSeatText(4, ids);
            rules->RefreshPlay();
            EXPECT_EQ(c.slots, ShownSlots(1)) << c.n;  // seat 4 is view 2
            EXPECT_EQ(11, rules->deck.cards->at(0).state) << c.n;
        }
        // PlayHand takes the index from 0, so seat 4 is 1 here. Only the five-card case gives
        // these ids, hence one call over all the cases.
        EXPECT_EQ(1, CallCount("CardGame4View.PlayHand(1, 1/2/3/4/5, flat)"));
        // The current seat's row is cleared when its turn starts.
        EXPECT_TRUE(ShownSlots(2).empty());
    }

    TEST_F(CardGame4RefreshTest, APassPopsTheSeatsPassMarkAndLeavesTheCardsAlone)
    {
        rules->state.play = CardGame4Play{ 4, 0, 0, S("") };
        rules->draw = 60;
        rules->RefreshPlay();
        // The empty play must not reach PlayHand, which would redraw the row.
        EXPECT_EQ(0, CallCount("CardGame4View.PlayHand(1, , flat)"));
        EXPECT_EQ(1, CallCount("CardGame4View.PopIn(pass1)"));
        EXPECT_EQ(1, CallCount("CardGame4View.SetSeatHighlight(2, 4, 30)"));
        // The assertion ends the test on an empty list, where back() would be undefined.
        ASSERT_FALSE(Calls().voices.empty());
        EXPECT_EQ("voice/climb/1/pass.ogg", Calls().voices.back());
    }

    TEST_F(CardGame4RefreshTest, FinishingBadgesShowThePlaceAndTheLastPlace)
    {
        // The stored value falls as the place rises: 15 - 14 gives place 1. The value 11 gets the
        // "last" label in place of a number.
        rules->state.finished->at(0) = 14;  // first to finish with five players: 1
        rules->state.finished->at(1) = 11;  // 16 - 5: the last place
        rules->state.play = CardGame4Play{ 5, 0, 0, S("") };
        rules->RefreshPlay();
        EXPECT_TRUE(Active(rules->rankBadges->at(3)));
        EXPECT_EQ("No.1", LabelText(rules->rankBadges->at(3)));
        EXPECT_EQ("last", LabelText(rules->rankBadges->at(4)));
        EXPECT_FALSE(Active(rules->rankBadges->at(0)));
        EXPECT_FALSE(rules->finishedShown);

        // Four finished: finishedShown, and the next refresh badges the seat that still plays.
        rules->state.finished->at(3) = 13;
        // Seats 1, 2, 4 and 5 now have a value and only mine is still 0.
        rules->state.finished->at(4) = 12;
        rules->RefreshPlay();
        EXPECT_TRUE(rules->finishedShown);
        rules->RefreshPlay();
        // Two refreshes ran with four seats finished, yet the view is told once.
        EXPECT_EQ(1, CallCount("CardGame4View.ShowFinished()"));
        EXPECT_TRUE(Active(rules->rankBadges->at(0)));  // seat 3 is me, view 1
        EXPECT_EQ("last", LabelText(rules->rankBadges->at(0)));
    }

    TEST_F(CardGame4RefreshTest, MyTurnShowsTheButtonsOrPassesWhenNothingCanBeat)
    {
        // Two nines beat the single 5 led below but not the single 15 that replaces it.
        Give(3, 9, 2);
        rules->state.currentSeat = 3;
        rules->state.play = CardGame4Play{ 2, 1, 5, S("") };
        rules->state.lead = CardGame4Play{ 2, 1, 5, S("") };
        rules->RefreshPlay();
        EXPECT_TRUE(Active(rules->playButtons->get_gameObject()));
        EXPECT_EQ(0, CallCount("CardGame4View.StartRulesRefreshLater()"));
        EXPECT_EQ(19, game::RequestApi::get_Instance()->get_MyPlayer()->Countdown);
        EXPECT_EQ(2, rules->handCards->at(0)->groupCount);  // my hand was laid out

        // Only the lead changes and play stays as it was, so the lead is what my hand is measured
        // against.
        rules->state.lead = CardGame4Play{ 2, 1, 15, S("") };
        rules->RefreshPlay();
        EXPECT_FALSE(Active(rules->playButtons->get_gameObject()));
        EXPECT_EQ(1, CallCount("CardGame4View.StartRulesRefreshLater()"));
        Ref<System::Collections::IEnumerator> later = view->RulesRefreshLater();  // my pass, a second later
        // The test steps the coroutine by hand. The first step only waits and sends nothing; the
        // second sends the pass and ends.
        EXPECT_TRUE(later->MoveNext());
        EXPECT_TRUE(Calls().texts.empty());
        EXPECT_FALSE(later->MoveNext());
        ASSERT_FALSE(Calls().texts.empty());
        // A play of zero cards is a pass.
        EXPECT_EQ(0, LastSent().play.count);
    }

    TEST_F(CardGame4RefreshTest, ATrickNotStartedShowsTheDealerDrawOrMyButtons)
    {
        rules->state.turnMode = 1;
        rules->RefreshPlay();
        EXPECT_EQ(1, CallCount("CardGame4View.StartDealerDraw(2)"));
        rules->state.turnMode = 0;  // the draw's end
        rules->state.currentSeat = 3;
        rules->RefreshPlay();
        // No cards were given to me, so the buttons here do not depend on a hand that can beat
        // something.
        EXPECT_TRUE(Active(rules->playButtons->get_gameObject()));
    }

    TEST_F(CardGame4RefreshTest, ChangesOfPointsPlaceAndTallyPlayTheSeatsEffect)
    {
        rules->state.points->at(3) = 5;  // seat 4: view 2
        rules->state.tally->at(4) = 1;   // seat 5: view 3
        rules->state.place->at(0) = 3;   // seat 1: view 4
        rules->RefreshPlay();
        // PlaySeatEffect takes the view position from 1 and then the kind: 1 for points, 2 for
        // place, 3 for tally. The icons and timers below count from 0, so view 2 is index 1.
        EXPECT_EQ(1, CallCount("CardGame4View.PlaySeatEffect(2, 1)"));
        EXPECT_EQ(1, CallCount("CardGame4View.PlaySeatEffect(3, 3)"));
        EXPECT_EQ(1, CallCount("CardGame4View.PlaySeatEffect(4, 2)"));
        EXPECT_TRUE(Active(rules->effectIcons->at(1)));
        EXPECT_EQ(6, rules->effectTimers->at(1));
        rules->RefreshPlay();  // unchanged: no new effect
        EXPECT_EQ(1, CallCount("CardGame4View.PlaySeatEffect(2, 1)"));
        // A hide while an effect runs ends it; a hide while none runs shows the icon for six ticks.
        rules->ShowSeatEffect(2, false);
        EXPECT_FALSE(Active(rules->effectIcons->at(1)));
        EXPECT_EQ(-1, rules->effectTimers->at(1));
        rules->ShowSeatEffect(2, false);
        EXPECT_TRUE(Active(rules->effectIcons->at(1)));
        EXPECT_EQ(6, rules->effectTimers->at(1));
    }

    TEST_F(CardGame4RefreshTest, PlayedCardsMoveFromTheTableToPlayedEarlier)
    {
        // The declarations run left to right, so first is "1/2" and second is "3/4". Card id n
        // sits at index n - 1.
        const std::string first = Give(4, 9, 2), second = Give(4, 10, 2);
        rules->MarkPlayed(4, S(first.c_str()));
        EXPECT_EQ(11, rules->deck.cards->at(0).state);
        rules->MarkPlayed(4, S(second.c_str()));
        // A new play moves the seat's cards in state 11 to 20 before its own cards take 11, so
        // only the latest play counts as lying on the table.
        EXPECT_EQ(20, rules->deck.cards->at(0).state);
        EXPECT_EQ(11, rules->deck.cards->at(3).state);
        rules->state.play.seat = 3;
        rules->SetCardStates(S(""), 0);  // my empty play: nothing
        // Had the empty play been handled like the one above, this card would have gone from 11 to
        // 20.
        EXPECT_EQ(11, rules->deck.cards->at(3).state);
    }

    TEST_F(CardGame4RefreshTest, MyHandIsLaidOutGroupByGroupStrongestFirst)
    {
        // Given in the reverse of the expected order: ids 1, then 2 and 3, then 4 to 6. The triple
        // has the lowest rank and still comes first, so group size outweighs rank.
        const std::string single = Give(3, 13, 1), pair = Give(3, 11, 2), triple = Give(3, 8, 3);
        rules->LayoutHand();
        // Cards of one group lie 2 apart, and the next group starts 42 after the last card: 241 +
        // 42 = 283, 285 + 42 = 327.
        const std::vector<float> xs = { 237, 239, 241, 283, 285, 327 };
        // lastCount is set on a group's last card only, and stays 0 for a single.
        const std::vector<int32_t> groupCounts = { 3, 3, 3, 2, 2, 1 }, lastCounts = { 0, 0, 3, 0, 2, 0 };
        for (int32_t i = 0; i < 6; ++i)
        {
            Ref<CardGame4HandCard> card = rules->handCards->at(i);
            EXPECT_EQ(xs[i], card->get_transform()->get_localPosition().x) << i;
            EXPECT_EQ(groupCounts[i], card->groupCount) << i;
            EXPECT_EQ(lastCounts[i], card->lastCount) << i;
            EXPECT_TRUE(card->displayA && card->displayB && !card->displayC && !card->displayD);
            EXPECT_TRUE(Active(card->get_gameObject()));
        }
        EXPECT_EQ(4, rules->handCards->at(0)->cardId);  // the triple's first id
        EXPECT_EQ(8, rules->handCards->at(0)->groupRank);
        EXPECT_EQ(2, rules->handCards->at(5)->groupIndex);
        EXPECT_FALSE(Active(rules->handCards->at(6)->get_gameObject()));
        EXPECT_TRUE(rules->handLaidOut);

        rules->deck = Deck();
        // Laying out an empty hand must also hide the six cards shown before, or the old hand
        // would stay on screen.
        rules->LayoutHand();
        for (int32_t i = 0; i < kHandObjects; ++i)
            EXPECT_FALSE(Active(rules->handCards->at(i)->get_gameObject())) << i;
    }

    TEST_F(CardGame4RefreshTest, DealingLaysTheHandOutAndShowsEverySeat)
    {
        Give(3, 9, 1);
        rules->state.phase = 1;
        rules->ApplyPhase();
        EXPECT_TRUE(Active(rules->handCards->at(0)->get_gameObject()));
        for (int32_t j = 0; j < 5; ++j)
            EXPECT_TRUE(Active(rules->seatFrames->at(j)->get_gameObject()));
        EXPECT_TRUE(Active(rules->playArea));
    }
}
