// The sprite-card view's construction and count queries, and the table view base's empty hook.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Games/CardGame4/SpriteCardView.h"
#include "Managed/Api/Animation/Animator.h"

namespace sprite_card_view_tests
{
    using namespace game_test;
    using game::cardgame4::SpriteCardView;

    // Adds nothing to GameTest; it only gives the test its own suite name.
    class SpriteCardViewTest : public GameTest
    {
    };

    TEST_F(SpriteCardViewTest, ANewViewHasFiveEmptySeatAnimatorsItsDepthAndBothHashes)
    {
        Ref<SpriteCardView> view = AddScript<SpriteCardView>("Table");
        // Hashes the names at run time, so the expected values follow the parameter constants
        // instead of being copied numbers.
        auto hash = [](const char* name) { return MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(name))); };
        EXPECT_EQ(view->playAnimHash, hash(game::TableViewBase::kPlayAnimParameter));
        EXPECT_EQ(view->seatStateHash, hash(SpriteCardView::kSeatStateParameter));
        // Two parameters given the same name would still pass both checks above; this one catches
        // it.
        EXPECT_NE(view->playAnimHash, view->seatStateHash);
        // ASSERT stops the test on a wrong length, so the loop below cannot index past the end of
        // a shorter array.
        ASSERT_EQ(view->seatAnimators->get_Length(), SpriteCardView::kSeats);
        for (int32_t i = 0; i < SpriteCardView::kSeats; ++i)
            EXPECT_EQ(view->seatAnimators->at(i).Get(), nullptr);
        EXPECT_FLOAT_EQ(view->get_CardDepth(), 7.5f);
        // Literals, so these two checks do not follow a change of kSeats.
        EXPECT_EQ(view->PlayerCount(), 5);
        EXPECT_EQ(view->SeatCount(), 5);
        // The base's empty hook leaves the view as it was.
        const float depth = view->cardDepth;
        view->EmptyHook();
        EXPECT_EQ(view->cardDepth, depth);
    }
}
