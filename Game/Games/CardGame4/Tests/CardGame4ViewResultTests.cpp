// The climbing table view's deal result and dealer draw: won, even and lost deals, the rank the
// draw settles on around the occupied seats, the draw's timing and flight, and its end.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include <vector>

#include "Game/Session/ItemList.h"
#include "Game/Session/SeatView.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

namespace card_game4_view_result_tests
{
    using namespace card_game4_rig;
    using MorvaEngine::Vector3;

    // The view with scripted draws (the range's low end once they run out) and its delayed
    // actions and sounds noted.
    class ResultView : public CardGame4View
    {
        QUORAX_CLASS(ResultView, "CardGame4Tests", "ResultView", CardGame4View)

    public:
        ResultView() {}
        // Notes each requested range, then hands out the scripted values in order. They are
        // returned as they are, without a check against the range, so a test has to pick values
        // that fit.
        int32_t DrawRange(int32_t from, int32_t to) override
        {
            ranges.push_back({ from, to });
            if (draws.empty())
                return from;
            const int32_t v = draws.front();
            draws.erase(draws.begin());
            return v;
        }
        void StartDelayedAction(int32_t action, int32_t slot, float seconds) override
        {
            delayed.push_back(std::to_string(action) + "@" + std::to_string(seconds).substr(0, 3));
        }
        void PlayViewSound(StringRef clip) override { sounds.push_back(quorax_test::Utf8(clip)); }
        std::vector<int32_t> draws;  // not a deque: its default constructor allocates, and the runtime builds a raw instance
        std::vector<std::pair<int32_t, int32_t>> ranges;
        std::vector<std::string> delayed, sounds;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(draws, ranges, delayed, sounds);
            CardGame4View::Finalize();
        }
    };

    // Prepares a five-seat table with the result marks, the draw card and a seat view per seat,
    // and steps the dealer draw by hand so its waits can be read without waiting.
    class CardGame4ViewResultTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the voice variant's random draw
            result = AddScript<ResultView>("ResultTable");
            rules->set_View(result);
            Bind();
            result->seatList = AddScript<game::ItemList>("seat list");
            // One seat with one item is enough to tell whether the seat list is shown or hidden.
            result->seatList->items = Array<Ref<game::SeatView>>::New(1);
            result->seatList->items->at(0) = AddScript<game::SeatView>("seat");
            result->seatList->items->at(0)->objects = Parts("seat item", 1);
            result->winMark = Part("win");
            result->loseMark = Part("lose");
            result->settlePanel = Part("settle");
            result->countdownLabel = AddScriptTo<game::TextLabel>(Part("countdown"));
            result->drawCard = Slot("draw");
            // A position away from the origin, so the place the draw remembers as the card's home
            // can be told from a default of zero.
            result->drawCard->get_transform()->set_position(Vector3(4.0f, 5.0f, 6.0f));
            result->playButtons = AddScriptTo<game::TextLabel>(Part("play buttons"));
            // A 1 marks an occupied seat and a 0 an empty one; the rank test empties seats by
            // writing 0.
            rules->SeatValues = Array<int32_t>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                rules->SeatValues->at(i) = 1;
            rules->state.playerCount = 5;
            // With a turn mode of 0 the dealer draw ends at once, so it is switched on for all
            // tests here.
            rules->state.turnMode = 1;
            rules->coinResults = Array<Ref<game::cardgame4::CardGame4Result>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                rules->coinResults->at(i) = New<game::cardgame4::CardGame4Result>();
            result->seatGroup = New<game::SeatViewGroup>();
            result->seatGroup->Views = Array<Ref<game::SeatView>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
            {
                result->seatGroup->Views->at(i) = AddScript<game::SeatView>(("seat view " + std::to_string(i)).c_str());
                // View i stands at x = 10 * i, which makes a flight target readable: x 20 is view
                // 2. The y of 1 sets view 0 apart from the table's centre.
                result->seatGroup->Views->at(i)->get_transform()->set_position(Vector3(10.0f * (float)i, 1.0f, 0.0f));
            }
        }
        void TearDown() override
        {
            result = nullptr;
            CardGame4Test::TearDown();
        }
        // Steps a routine to its end; the seconds of each wait it yielded.
        static std::vector<float> Run(Ref<System::Collections::IEnumerator> routine)
        {
            std::vector<float> waits;
            // Each yielded object is cast to a timed wait, so a routine tested this way may yield
            // nothing else. A routine that never ended would keep this loop running.
            while (routine->MoveNext())
                waits.push_back(Cast<MorvaEngine::WaitForSeconds>(routine->get_Current())->seconds);
            return waits;
        }
        Ref<ResultView> result;
    };

    TEST_F(CardGame4ViewResultTest, AnEvenDealCountsAsWonAndALostOneShowsTheLoseMark)
    {
        struct Case
        {
            int32_t total;
            bool won;
        };
        // Zero is the border: an even total is treated as a win, and -1 is the first loss.
        for (const Case& c : { Case{ 0, true }, Case{ 7, true }, Case{ -1, false } })
        {
            // ShowDealResult sets the flag, the countdown label and the panel, so they are put
            // back before each case; otherwise the later cases would pass on what the first one
            // left behind.
            result->delayed.clear();
            result->sounds.clear();
            rules->settlementShown = false;
            rules->countdownLabel = nullptr;
            result->settlePanel->SetActive(false);
            rules->coinResults->at(0)->total = c.total;
            result->ShowDealResult();
            EXPECT_EQ(c.won, Active(result->winMark)) << c.total;
            EXPECT_EQ(!c.won, Active(result->loseMark)) << c.total;
            // A win asks for three delayed actions at 2, 3 and 3.5 seconds. A loss asks for none.
            EXPECT_EQ(c.won ? std::vector<std::string>({ "1@2.0", "2@3.0", "3@3.5" }) : std::vector<std::string>(), result->delayed)
                << c.total;
            ASSERT_EQ(1u, result->sounds.size());
            EXPECT_EQ(c.won ? game::cardgame4::view_texts::kWinClip : game::cardgame4::view_texts::kLoseClip, result->sounds[0]);
            EXPECT_TRUE(rules->settlementShown);
            EXPECT_TRUE(Active(result->settlePanel));
            // The rules' label was cleared above, so finding the view's label there shows that it
            // was handed over by this call.
            EXPECT_EQ(result->countdownLabel.Get(), rules->countdownLabel.Get());
            // The delayed actions are only noted by this view, so nothing brings the list back
            // before this check.
            EXPECT_FALSE(Active(result->seatList->items->at(0)->objects->at(0)));  // the seat list is hidden
        }
    }

    TEST_F(CardGame4ViewResultTest, InARoomMyRoomLineDecidesAndAMissingLineCountsAsEven)
    {
        SeatInRoom(true);
        rules->coinResults->at(0) = nullptr;  // a room fills only its own lines
        struct Case
        {
            int32_t total;  // -99: no line
            bool won;
        };
        // Without a line the result counts as 0 and so as won. The other two cases show that the
        // sign of the room line decides.
        for (const Case& c : { Case{ -99, true }, Case{ -5, false }, Case{ 5, true } })
        {
            // Cleared in each pass, so the first case really has no line and the later ones get a
            // new one.
            rules->roomResults->at(0) = nullptr;
            if (c.total != -99)
            {
                rules->roomResults->at(0) = New<game::cardgame4::CardGame4Result>();
                rules->roomResults->at(0)->total = c.total;
            }
            result->ShowDealResult();
            EXPECT_EQ(c.won, Active(result->winMark)) << c.total;
            EXPECT_EQ(!c.won, Active(result->loseMark)) << c.total;
        }
    }

    TEST_F(CardGame4ViewResultTest, ClearingTheResultGoesBackToWaiting)
    {
        rules->state.phase = CardGame4Rules::kSettlement;
        rules->settlementShown = true;
        // A cell is filled by hand so that clearing the result has something to wipe from the seat
        // grid.
        result->get_SeatGrid()->at(4)->at(3) = 9;
        result->ClearDealResult();
        EXPECT_EQ(CardGame4Rules::kWaiting, rules->state.phase);
        EXPECT_FALSE(rules->settlementShown);
        EXPECT_EQ(0, result->get_SeatGrid()->at(4)->at(3));
    }

    TEST_F(CardGame4ViewResultTest, TheDrawRankCountsAroundTheOccupiedSeats)
    {
        // Five players, target seat 3, nobody missing: the first try with r mod 5 = 3 stands.
        result->draws = { 1, 2, 4, 8, 3 };
        // The tries 1, 2 and 4 leave the remainders 1, 2 and 4. The fourth try, 8, leaves 3 and is
        // taken, so the last scripted value is not needed.
        EXPECT_EQ(8, result->ChooseDrawRank(3));
        EXPECT_EQ((std::pair<int32_t, int32_t>{ 1, 14 }), result->ranges.front());
        // One empty seat before the target: it counts as the second occupied seat.
        rules->SeatValues->at(1) = 0;
        // With seat 2 empty, seat 3 is the second occupied one and the wanted remainder is 2. 3
        // mod 5 = 3 misses, 12 mod 5 = 2 fits.
        result->draws = { 3, 12 };
        EXPECT_EQ(12, result->ChooseDrawRank(3));
        // No try matches: the seat itself when it fits, else want + the player count.
        rules->SeatValues->at(1) = 1;
        result->draws.clear();  // every try draws 1
        // 1 mod 5 never gives 3, so the tries run out and the seat number is used, since 3 mod 5 =
        // 3. The number of tries has to be limited, or this would not return.
        EXPECT_EQ(3, result->ChooseDrawRank(3));
        rules->state.playerCount = 3;
        EXPECT_EQ(7, result->ChooseDrawRank(4));  // want 4: no r mod 3 reaches it, nor the seat: 4 + 3
        rules->SeatValues->at(0) = 0;
        EXPECT_EQ(6, result->ChooseDrawRank(4));  // want 3: 4 mod 3 misses, so 3 + 3
        EXPECT_TRUE(Calls().errors.size() >= 5u);  // each draw is logged
    }

    TEST_F(CardGame4ViewResultTest, TheDrawFlipsTwentyFacesShowsTheCardThenFliesToTheSeat)
    {
        // 19 more random faces after the first, the rank try, then r = 2.
        for (int32_t i = 0; i < 20; ++i)
            result->draws.push_back(5);
        // The queue must follow the routine's own order: twenty faces, the rank try, then the
        // multiplier. One face more or less would shift the 8 and the 2 and change the final card.
        result->draws.push_back(8);  // r mod 5 = 3
        result->draws.push_back(2);
        Ref<System::Collections::IEnumerator> draw = result->DealerDraw(3);
        std::vector<float> waits = Run(draw);
        // Twenty waits of 0.1 seconds for the flipping faces and one of a full second for the
        // final card, about three seconds in all.
        ASSERT_EQ(21u, waits.size());
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_FLOAT_EQ(0.1f, waits[i]) << i;
        EXPECT_FLOAT_EQ(1.0f, waits[20]);
        Ref<game::cardgame4::CardGame4Routine> routine = Cast<game::cardgame4::CardGame4Routine>(draw);
        // The card is r * 13 + rank, here 2 * 13 + 8 = 34.
        EXPECT_EQ(2 * 13 + 8, routine->finalCard);
        EXPECT_TRUE(Active(result->drawCard->get_gameObject()));  // shown until the flight ends
        // The position from SetUp has been saved, which is what DealerDrawDone later puts the card
        // back to.
        EXPECT_FLOAT_EQ(4.0f, result->drawCardHome.x);
        EXPECT_FLOAT_EQ(20.0f, routine->target.x);  // the place of seat view 2 (seat 3)
        EXPECT_ANY_THROW(draw->Reset());
    }

    TEST_F(CardGame4ViewResultTest, TheDrawNeverEndsOnTheFirstThirteenIdsAndASeatOutsideFliesToTheCentre)
    {
        // Seats 0 and 6 lie on either side of the valid 1..5, so there is no seat view to fly to.
        for (int32_t seat : { 0, 6 })
        {
            result->draws.clear();  // every draw at its low end: r = 1
            Ref<System::Collections::IEnumerator> draw = result->DealerDraw(seat);
            Run(draw);
            Ref<game::cardgame4::CardGame4Routine> routine = Cast<game::cardgame4::CardGame4Routine>(draw);
            // With r = 1 the card is 13 + rank, so a rank of 1 or more puts it above 13. Rank 0
            // would give exactly 13, which is why seat 0 is left out of this check.
            if (seat != 0)  // seat 0 settles on rank 0
                EXPECT_GT(routine->finalCard, 13) << seat;
            EXPECT_FLOAT_EQ(0.0f, routine->target.x) << seat;
            // View 0 also has x 0 but stands at y 1, so this line is the one that tells the centre
            // from the first seat.
            EXPECT_FLOAT_EQ(0.0f, routine->target.y) << seat;
            EXPECT_FLOAT_EQ(0.0f, routine->target.z) << seat;
        }
    }

    TEST_F(CardGame4ViewResultTest, WithoutATurnModeOrWithAnOddPlayerCountTheDrawDoesNotCount)
    {
        rules->state.turnMode = 0;
        result->drawCard->get_gameObject()->SetActive(false);
        // No waits at all: the routine ends on its first step and the draw card stays hidden.
        EXPECT_TRUE(Run(result->DealerDraw(2)).empty());
        EXPECT_FALSE(Active(result->drawCard->get_gameObject()));

        rules->state.turnMode = 1;
        rules->state.playerCount = 7;  // server data outside 3..5
        // Emptied so that an error found below must come from this draw.
        Calls().errors.clear();
        Ref<System::Collections::IEnumerator> draw = result->DealerDraw(2);
        // The draw still runs its full length with a bad player count, but settles on card 0 and
        // logs an error. Seat 2's view stands at x 10, so the target x of 0 shows that the seat
        // was not used.
        EXPECT_EQ(21u, Run(draw).size());
        EXPECT_EQ(0, Cast<game::cardgame4::CardGame4Routine>(draw)->finalCard);
        EXPECT_FLOAT_EQ(0.0f, Cast<game::cardgame4::CardGame4Routine>(draw)->target.x);  // flies home to the centre
        ASSERT_FALSE(Calls().errors.empty());
    }

    TEST_F(CardGame4ViewResultTest, TheDrawsEndShowsThePlayButtonsOnlyForTheFirstSeat)
    {
        // No draw has run in this test, so the saved home position is filled in by hand.
        result->drawCardHome = Vector3(1.0f, 2.0f, 3.0f);
        for (int32_t seat : { 2, 1 })
        {
            // The buttons, the card and the turn mode are set back for each seat, so each check
            // sees the effect of this call and not of the one before.
            result->playButtons->get_gameObject()->SetActive(false);
            result->drawCard->get_gameObject()->SetActive(true);
            rules->state.turnMode = 1;
            result->DealerDrawDone(seat);
            EXPECT_EQ(seat == 1, Active(result->playButtons->get_gameObject())) << seat;
            EXPECT_FALSE(Active(result->drawCard->get_gameObject()));
            // The turn mode goes back to 0, and with it at 0 a further draw would end at once.
            EXPECT_EQ(0, rules->state.turnMode);
            EXPECT_FLOAT_EQ(2.0f, result->drawCard->get_transform()->get_position().y);
        }
    }
}

// Stands outside the namespace, so the class is named in full.
QUORAX_REGISTER(card_game4_view_result_tests::ResultView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
