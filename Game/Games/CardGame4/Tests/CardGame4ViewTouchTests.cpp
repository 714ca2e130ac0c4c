// The climbing table view's touch selection: a group fans out when touched, a touched selected
// card lowers alone (small groups) or with its group (four and more), another group's touch
// folds the selected one back, and auto-play leaves the hand alone.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

namespace card_game4_view_touch_tests
{
    using namespace card_game4_rig;
    using MorvaEngine::Vector3;

    class CardGame4ViewTouchTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            Bind();
            rules->groupSpacing = 40;
            // Group 0: ids 1..3, group 1: ids 4..8, group 2: id 9; the rest empty.
            const int32_t groups[] = { 0, 0, 0, 1, 1, 1, 1, 1, 2 };
            const int32_t counts[] = { 3, 3, 3, 5, 5, 5, 5, 5, 1 };
            for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            {
                Ref<CardGame4HandCard> card = rules->handCards->at(i);
                card->cardId = i < 9 ? i + 1 : 0;
                card->groupIndex = i < 9 ? groups[i] : 0;
                card->groupCount = i < 9 ? counts[i] : 0;
                card->selected = 0;
                card->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
            }
        }
        Ref<CardGame4HandCard> Card(int32_t i) { return rules->handCards->at(i); }
        Vector3 At(int32_t i) { return Card(i)->get_transform()->get_localPosition(); }
        void ExpectAt(int32_t i, float x, float y)
        {
            EXPECT_FLOAT_EQ(x, At(i).x) << "card " << i;
            EXPECT_FLOAT_EQ(y, At(i).y) << "card " << i;
        }
    };

    TEST_F(CardGame4ViewTouchTest, AGroupOfThreeFansOutAndItsSecondCardLowersAloneAndComesBack)
    {
        view->OnCardTouched(Card(0));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(1, Card(i)->selected) << i;
            ExpectAt(i, 40.0f * (float)i, 35.0f);
        }
        EXPECT_EQ(0, Card(3)->selected);
        view->OnCardTouched(Card(1));  // selected: only it lowers and folds its step back
        EXPECT_EQ(0, Card(1)->selected);
        ExpectAt(1, 0.0f, 0.0f);
        ExpectAt(2, 80.0f, 35.0f);
        view->OnCardTouched(Card(2));
        ExpectAt(2, 0.0f, 0.0f);  // the third card is two steps into the fan: it folds two back
        view->OnCardTouched(Card(1));  // unselected again: the missing cards are re-selected in the fan
        ExpectAt(1, 40.0f, 35.0f);
        ExpectAt(2, 80.0f, 35.0f);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(1, Card(i)->selected) << i;
    }

    TEST_F(CardGame4ViewTouchTest, AnotherGroupFoldsASelectedGroupOfFiveBack)
    {
        view->OnCardTouched(Card(5));
        for (int32_t i = 3; i < 8; ++i)
            ExpectAt(i, 40.0f * (float)(i - 3), 35.0f);
        view->OnCardTouched(Card(8));  // group 2
        for (int32_t i = 3; i < 8; ++i)
        {
            EXPECT_EQ(0, Card(i)->selected) << i;
            ExpectAt(i, 0.0f, 0.0f);
        }
        EXPECT_EQ(1, Card(8)->selected);
        ExpectAt(8, 0.0f, 35.0f);
        view->OnCardTouched(Card(8));  // a single card lowers
        ExpectAt(8, 0.0f, 0.0f);
        // A selected group of five lowers as a whole from any of its cards.
        view->OnCardTouched(Card(4));
        view->OnCardTouched(Card(7));
        for (int32_t i = 3; i < 8; ++i)
        {
            EXPECT_EQ(0, Card(i)->selected) << i;
            ExpectAt(i, 0.0f, 0.0f);
        }
    }

    TEST_F(CardGame4ViewTouchTest, APartlySelectedSmallGroupIsCompletedThenFoldedBack)
    {
        view->OnCardTouched(Card(0));
        view->OnCardTouched(Card(2));  // group 0 now partly selected
        view->OnCardTouched(Card(8));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(0, Card(i)->selected) << i;
            ExpectAt(i, 0.0f, 0.0f);
        }
        EXPECT_EQ(1, Card(8)->selected);
    }

    TEST_F(CardGame4ViewTouchTest, AutoPlayAnEmptySlotOrAnOddFlagChangesNothing)
    {
        rules->autoPlaying = true;
        view->OnCardTouched(Card(0));
        EXPECT_EQ(0, Card(0)->selected);
        rules->autoPlaying = false;
        view->OnCardTouched(Card(20));  // id 0
        EXPECT_EQ(0, Card(20)->selected);
        Card(0)->selected = 2;
        view->OnCardTouched(Card(0));
        EXPECT_EQ(2, Card(0)->selected);
        ExpectAt(0, 0.0f, 0.0f);
    }
}
