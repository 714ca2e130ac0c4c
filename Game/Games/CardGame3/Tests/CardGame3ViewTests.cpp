// The game-3 table view as the engine creates it: its own starting values and the table view
// base's.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Managed/Api/Animation/Animator.h"

namespace card_game3_view_tests
{
using namespace game_test;
using game::CardGame3View;

namespace
{
    class CardGame3ViewTest : public GameTest
    {
    };

    TEST_F(CardGame3ViewTest, ANewViewHoldsItsStartingValuesAndTheBasesOnes)
    {
        Ref<CardGame3View> view = AddScript<CardGame3View>("Table");
        ASSERT_NE(view->resultSignAnims.Get(), nullptr);
        ASSERT_EQ(view->resultSignAnims->get_Length(), 5);
        ASSERT_NE(view->handValues.Get(), nullptr);
        ASSERT_EQ(view->handValues->get_Length(), 5);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(view->resultSignAnims->at(i).Get(), nullptr) << i;
            EXPECT_EQ(view->handValues->at(i), 0) << i;
        }
        EXPECT_EQ(view->menuShowTo.x, 11.2f);
        EXPECT_EQ(view->menuShowTo.y, -37.8f);
        EXPECT_EQ(view->menuShowTo.z, 0.0f);
        EXPECT_NE(view->diceParamHash, view->signParamHash);
        EXPECT_EQ(view->signParamHash, MorvaEngine::Animator::StringToHash(Str(CardGame3View::kSignParameter)));
        EXPECT_EQ(view->seatAnimHash, MorvaEngine::Animator::StringToHash(Str(game::TableViewBase::kSeatAnimParameter)));
        EXPECT_EQ(view->get_CardDepth(), 3.5f);
        ASSERT_NE(view->settings.Get(), nullptr);
        EXPECT_EQ(view->settings->Count(), 0);
        EXPECT_EQ(view->seatGroup.Get(), nullptr);  // nothing loaded
        EXPECT_EQ(view->seatArrayA.Get(), nullptr);
    }
}
}
