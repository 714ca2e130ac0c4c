// The chip-betting rules' cards: card values to mesh cells and big-card cells, the deal order
// and its steps, a one-round deal, and the hands shown in the staking phase and at the end.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixture.h"

namespace chip_game_cards_tests
{
using namespace chip_table_fixture;
using game::chipgame::ChipCardFlight;

namespace
{
    class ChipCardsTest : public ChipTableFixture
    {
    protected:
        // The flying cards are used in deal order, so i is the value dealIndex had when the card
        // was dealt.
        Ref<ChipCardFlight> Flight(int32_t i) { return view->flyingCards->at(i)->GetComponent<ChipCardFlight>(); }
        // The cell a slot shows as row x 13 + column.
        static int32_t Cell(const Ref<CardMesh>& slot) { return slot->get_Row() * 13 + slot->get_Column(); }
    };

    TEST(ChipCardIndexTest, CardValuesMapToMeshCellsAndBigCardCells)
    {
        // Values 1 to 54 map to the cell one lower, and the next 54 start over: 55 gives 0 again
        // and 108 gives 53. 10000 stands for a card back and has cell 54 to itself.
        const int32_t meshCases[][2] = { { 54, 53 }, { 1, 0 }, { 10000, 54 }, { 108, 53 }, { 13, 12 }, { 55, 0 } };
        for (const auto& c : meshCases)
            EXPECT_EQ(ChipGameRules::CardMeshIndex(c[0]), c[1]) << c[0];
        // The big cards lie 16 to a row with 13 used per suit: 27 is the first card of the third
        // suit, so 2 x 16 + 0 = 32, and 52 gives 3 x 16 + 12 = 60. 53 and 255 take the spare
        // columns 13 and 15 of the first row.
        const int32_t bigCases[][2] = { { 1, 0 }, { 13, 12 }, { 14, 16 }, { 52, 60 }, { 53, 13 }, { 255, 15 }, { 27, 32 } };
        for (const auto& c : bigCases)
            EXPECT_EQ(ChipGameRules::BigCardIndex(c[0]), c[1]) << c[0];
        // Sprite numbers are the mesh cells plus one: 54 + 1 = 55 for the back, 0 + 1 = 1 for
        // value 55.
        EXPECT_EQ(ChipGameRules::CardSpriteNumber(10000), 55);
        EXPECT_EQ(ChipGameRules::CardSpriteNumber(54), 54);
        EXPECT_EQ(ChipGameRules::CardSpriteNumber(55), 1);
    }

    TEST_F(ChipCardsTest, ShowCardActivatesTheSlotAndTintingGreysIt)
    {
        Ref<CardMesh> slot = view->cardsAtPos2->at(0);
        ChipGameRules::ShowCard(Str("14"), slot);
        EXPECT_TRUE(Shown(slot));
        // Value 14 is mesh cell 13, which is row 1, column 0: 1 x 13 + 0.
        EXPECT_EQ(Cell(slot), 13);
        ChipGameRules::ShowCard(nullptr, slot);
        EXPECT_EQ(Cell(slot), 53) << "a missing text counts as 0";
        ChipGameRules::ShowCardTinted(Str("2"), slot, true);
        EXPECT_FLOAT_EQ(slot->get_Color().r, 0.71f);
        // The same slot is shown again without the tint, to prove that a reused slot does not stay
        // grey.
        ChipGameRules::ShowCardTinted(Str("2"), slot, false);
        EXPECT_FLOAT_EQ(slot->get_Color().r, 1.0f);
    }

    TEST_F(ChipCardsTest, AFiveRoundDealGoesSeatBySeatInPositionOrderAndFlagsTheLastCard)
    {
        // Own seat 3: seats 3, 5 and 1 are at positions 1, 3 and 4.
        SetMySeat(3);
        // Positions count on from the own seat: 3, 4, 5, 1, 2 are at positions 1 to 5. Without
        // seats 2 and 4, positions 1, 3 and 4 are left.
        RemovePlayer(2);
        RemovePlayer(4);
        rules->DealFive();
        EXPECT_EQ(Utf8(rules->dealOrder), "1_3_4");
        EXPECT_EQ(rules->dealSeatCount, 3);
        int32_t steps = 0, cards = 0, lastCardStep = 0;
        std::vector<std::pair<int32_t, int32_t>> targets;  // position, slot
        // Between two rounds dealing is false while dealRoundPending is true, so both must be
        // false before the deal is over. The limit of 100 keeps a deal that never ends from
        // hanging the test.
        while ((rules->dealing || rules->dealRoundPending) && steps < 100)
        {
            // Both values are read before the step, because DealStep moves them on.
            const bool dealingCard = rules->dealing;
            const int32_t index = rules->dealIndex;
            rules->DealStep();
            ++steps;
            if (!dealingCard)
                continue;
            Ref<ChipCardFlight> f = Flight(index);
            targets.emplace_back(f->targetPosition, f->cardSlot);
            EXPECT_TRUE(f->started);
            EXPECT_EQ(Utf8(f->cardText), "10000");
            // cardSlot counts from 1 and the slot array from 0.
            EXPECT_EQ(f->targetMesh.Get(), rules->SlotsAt(f->targetPosition)->at(f->cardSlot - 1).Get());
            // Three seats with five cards make 15, so only the card counted as 14 may carry the
            // flag.
            EXPECT_EQ(f->lastCard, cards == 14) << "card " << cards;
            ++cards;
            lastCardStep = steps;
        }
        EXPECT_EQ(lastCardStep, 19) << "15 cards and 4 empty steps between the rounds";
        EXPECT_EQ(steps, 20) << "one more step ends the deal";
        // An assert and not an expect, since the loop below would read past the end of a shorter
        // list.
        ASSERT_EQ(cards, 15);
        for (int32_t i = 0; i < 15; ++i)
        {
            // Card 4, for example, is the second card of the second round: 4 % 3 = 1 gives
            // position 3, and 4 / 3 + 1 gives slot 2.
            const int32_t positions[] = { 1, 3, 4 };
            EXPECT_EQ(targets[i].first, positions[i % 3]) << i;
            EXPECT_EQ(targets[i].second, i / 3 + 1) << i;
        }
        EXPECT_EQ(ClipCount("snd_deal"), 15);
    }

    TEST_F(ChipCardsTest, AOneRoundDealDealsTheFifthSlotAndFillsInTheBacks)
    {
        RemovePlayer(3);
        RemovePlayer(4);
        RemovePlayer(5);
        // One slot is shown in advance, to check below that filling in the backs passes over it.
        view->cardsAtPos1->at(1)->get_gameObject()->SetActive(true);
        // With a single round the dealing starts at slot 5. The first step also shows slots 1 to 4
        // of the taken seats, which no card flies to.
        rules->PrepareDeal(1);
        EXPECT_EQ(rules->dealCardSlot, 5);
        rules->DealStep();
        EXPECT_EQ(Flight(0)->cardSlot, 5);
        EXPECT_EQ(Flight(0)->targetMesh.Get(), view->cardsAtPos1->at(4).Get());
        for (int32_t j = 0; j < 4; ++j)
        {
            EXPECT_TRUE(Shown(view->cardsAtPos1->at(j))) << j;
            EXPECT_TRUE(Shown(view->cardsAtPos2->at(j))) << j;
            EXPECT_FALSE(Shown(view->cardsAtPos3->at(j))) << "a free seat gets no cards";
        }
        EXPECT_EQ(Cell(view->cardsAtPos2->at(0)), 54) << "a back";
        EXPECT_EQ(Cell(view->cardsAtPos1->at(1)), 0) << "a card already shown is left as it was";
        rules->DealStep();
        // Two seats and one round make two cards, so the second is already the last.
        EXPECT_TRUE(Flight(1)->lastCard);
        rules->DealStep();  // the round ends: the deal is over
        EXPECT_FALSE(rules->dealing);
        EXPECT_FALSE(rules->dealRoundPending);
    }

    TEST_F(ChipCardsTest, ASkippedTickDealsNothing)
    {
        rules->PrepareDeal(5);
        rules->dealSkipTick = true;
        rules->DealStep();
        // The step only uses up the flag: the index stays at 0 and no card starts.
        EXPECT_EQ(rules->dealIndex, 0);
        EXPECT_FALSE(Flight(0)->started);
        EXPECT_FALSE(rules->dealSkipTick);
    }

    TEST_F(ChipCardsTest, TheStakingHandsShowTheOwnCardsOnlyAfterLooking)
    {
        SetMySeat(2);
        for (int32_t j = 0; j < 5; ++j)
        {
            // The cards lie five to a seat in one flat array, so seat s begins at (s - 1) x 5.
            // Seat 2 gets values 1 to 5 and seat 3 gets 20 to 24.
            rules->table.state.cards->at(5 + j) = (uint8_t)(j + 1);   // seat 2
            rules->table.state.cards->at(10 + j) = (uint8_t)(j + 20);  // seat 3
        }
        // The own seat has not looked yet, so even its own cards must be backs.
        rules->ShowHands();
        EXPECT_EQ(Cell(view->cardsAtPos1->at(0)), 54);
        Seat(2).looked = 1;
        rules->ShowHands();
        EXPECT_EQ(Cell(view->cardsAtPos1->at(0)), 0);
        EXPECT_EQ(Cell(view->cardsAtPos1->at(4)), 4);
        EXPECT_EQ(Cell(view->cardsAtPos2->at(0)), 54) << "the next seat's cards stay backs";
        // The cover is put on by hand, so that its absence after ShowAllHands proves the method
        // took it off.
        view->seatCardCovers->at(1)->SetActive(true);
        rules->ShowAllHands();
        // Position 2 is seat 3 here, whose first card is 20 and so cell 19.
        EXPECT_EQ(Cell(view->cardsAtPos2->at(0)), 19);
        EXPECT_FALSE(Shown(view->seatCardCovers->at(1)));
        // Counted by the common prefix, so the test does not depend on which hand each seat holds.
        const int32_t voices = ClipCount("voice_");
        EXPECT_EQ(voices, 5);
        rules->ShowAllHands();
        EXPECT_EQ(ClipCount("voice_"), voices) << "each seat's hand voice plays once";
    }
}
}
