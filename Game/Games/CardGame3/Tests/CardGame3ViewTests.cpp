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
        ASSERT_NE(view->positionAnimators.Get(), nullptr);
        ASSERT_EQ(view->positionAnimators->get_Length(), 5);
        ASSERT_NE(view->positionValues.Get(), nullptr);
        ASSERT_EQ(view->positionValues->get_Length(), 5);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(view->positionAnimators->at(i).Get(), nullptr) << i;
            EXPECT_EQ(view->positionValues->at(i), 0) << i;
        }
        EXPECT_EQ(view->panelHiddenPosition.x, 11.2f);
        EXPECT_EQ(view->panelHiddenPosition.y, -37.8f);
        EXPECT_EQ(view->panelHiddenPosition.z, 0.0f);
        EXPECT_NE(view->extraParamHash, view->positionParamHash);
        EXPECT_EQ(view->positionParamHash, MorvaEngine::Animator::StringToHash(Str(CardGame3View::kPositionParameter)));
        EXPECT_EQ(view->seatAnimHash, MorvaEngine::Animator::StringToHash(Str(game::TableViewBase::kSeatAnimParameter)));
        EXPECT_EQ(view->get_CardDepth(), 3.5f);
        ASSERT_NE(view->settings.Get(), nullptr);
        EXPECT_EQ(view->settings->Count(), 0);
        EXPECT_EQ(view->seatGroup.Get(), nullptr);  // nothing loaded
        EXPECT_EQ(view->seatArrayA.Get(), nullptr);
    }
}
}
