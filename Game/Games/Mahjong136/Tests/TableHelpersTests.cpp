// The small table helpers: the wild tile display hidden by a negative code, the state button's
// style handlers by visual state, and the player state panel's locked state.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/MaterialList.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace table_helpers_tests
{
    using namespace game_test;
    using game::MahjongTable;

    class TableHelpersTest : public GameTest
    {
    protected:
        void TearDown() override
        {
            // The handlers are static and hold lambdas that write to a vector local to one test.
            // They are cleared before the base teardown, so no later transition can call into a
            // vector that is gone.
            MahjongTable::s_StyleHandlerA = MahjongTable::s_StyleHandlerB = MahjongTable::s_StyleHandlerC = nullptr;
            GameTest::TearDown();
        }
        // Builds a number with a single digit image. Both objects are put in by hand, so the
        // caller can read images->at(0) directly.
        Ref<game::SpriteNumber> Number()
        {
            Ref<game::SpriteNumber> number = AddScript<game::SpriteNumber>("Number");
            number->images = Array<Ref<MorvaEngine::UI::Image>>::New(1);
            number->images->at(0) = AddScript<MorvaEngine::UI::Image>("Digit");
            return number;
        }
    };

    TEST_F(TableHelpersTest, ANegativeCodeHidesTheWildTileDisplayAndBothNumbers)
    {
        Ref<game::WildTileDisplay> display = AddScript<game::WildTileDisplay>("Wild");
        display->numbers = Array<Ref<game::SpriteNumber>>::New(2);
        display->numbers->at(0) = Number();
        display->numbers->at(1) = Number();
        display->Show(-1);
        EXPECT_FALSE(display->get_gameObject()->get_activeSelf());
        // An inactive display object does not by itself disable its images, so the digit of each
        // number is checked separately.
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_FALSE(display->numbers->at(i)->images->at(0)->get_enabled()) << i;
    }

    TEST_F(TableHelpersTest, EachVisualStateHandsTheGraphicToItsStyleHandlerAndDisabledToNone)
    {
        std::vector<std::string> calls;
        auto Handler = [&calls](const char* name) {
            // The lambda takes the vector by reference and notes a letter when called. It ignores
            // the graphic, so the test sees which handler ran and in what order, not what it was
            // given.
            return MahjongTable::StyleHandler::Create([&calls, name](Ref<MorvaEngine::UI::Graphic>) { calls.push_back(name); });
        };
        MahjongTable::s_StyleHandlerA = Handler("A");
        MahjongTable::s_StyleHandlerB = Handler("B");
        MahjongTable::s_StyleHandlerC = Handler("C");
        Ref<game::TableStateButton> button = AddScript<game::TableStateButton>("Button");
        using State = MorvaEngine::UI::Selectable::SelectionState;
        // Four transitions give three letters: Normal calls C, Highlighted calls A, Pressed calls
        // B, and Disabled adds nothing.
        for (State state : { State::Normal, State::Highlighted, State::Pressed, State::Disabled })
            button->DoStateTransition(state, true);
        EXPECT_EQ(calls, (std::vector<std::string>{ "C", "A", "B" }));
    }

    TEST_F(TableHelpersTest, ALockedAccountMakesTheActionButtonNotInteractable)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // RequestApi is a shared instance, so its player is kept here and put back at the end;
        // otherwise later tests would find the locked one.
        Ref<game::PlayerInfo> kept = api->myPlayer;
        api->myPlayer = New<game::PlayerInfo>();
        Ref<game::PlayerStatePanel> panel = AddScript<game::PlayerStatePanel>("State");
        panel->actionButton = AddScript<MorvaEngine::UI::Button>("Action");
        api->myPlayer->State = 7;  // no state of its own: nothing changes
        panel->Refresh();
        EXPECT_TRUE(panel->actionButton->get_interactable());
        api->myPlayer->State = game::PlayerStatePanel::kStateLocked;
        panel->Refresh();
        EXPECT_FALSE(panel->actionButton->get_interactable());
        api->myPlayer = kept;
    }

    TEST_F(TableHelpersTest, TheFirstAwakeMaterialListIsTheSharedOneWhileItLives)
    {
        // Clears an instance that an earlier test may have left, since the first Awake would then
        // not take the place.
        game::MaterialList::Instance = nullptr;
        Ref<game::MaterialList> first = AddScript<game::MaterialList>("First");
        Ref<game::MaterialList> second = AddScript<game::MaterialList>("Second");
        first->Awake();
        second->Awake();
        EXPECT_EQ(first.Get(), game::MaterialList::get_Instance().Get());
        Engine().Destroy(first);
        // While first lived, second's Awake left the instance alone. Once first is destroyed, the
        // same call makes second the shared one.
        second->Awake();
        EXPECT_EQ(second.Get(), game::MaterialList::get_Instance().Get());
        game::MaterialList::Instance = nullptr;
    }
}
