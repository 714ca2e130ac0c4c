// The notice service's styled notice: exactly the asked style element enabled, the text
// shown as a plain notice.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace notice_service_tests
{

using namespace game_test;

namespace
{
    class NoticeServiceTest : public GameTest {};

    TEST_F(NoticeServiceTest, AStyledNoticeEnablesExactlyItsStyle)
    {
        Ref<game::NoticeService> notices = AddScript<game::NoticeService>("Notices");
        notices->styles = Array<Ref<MorvaEngine::GameObject>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            notices->styles->at(i) = Engine().CreateGameObject("Style");
        game::NoticeService::get_ShownTexts()->Clear();
        notices->ShowStyled(QUORAX_STR("Seat taken"), 1);
        EXPECT_FALSE(notices->styles->at(0)->get_activeSelf());
        EXPECT_TRUE(notices->styles->at(1)->get_activeSelf());
        EXPECT_FALSE(notices->styles->at(2)->get_activeSelf());
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_EQ(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)), "Seat taken");
        notices->ShowStyled(QUORAX_STR("Other"), 7);  // outside the styles: none enabled
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(notices->styles->at(i)->get_activeSelf());
        game::NoticeService::get_ShownTexts()->Clear();
    }
}

}  // namespace notice_service_tests
