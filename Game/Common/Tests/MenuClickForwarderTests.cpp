// The table's menu forwarder: nothing without a live settings menu, the menu's own handling
// with one, and the leave callback reaching the owning table's LeaveTable.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Games/Common/Mahjong/MenuClickForwarder.h"
#include "Game/Common/SettingsMenu.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Platform/ClassLibrary/Action.h"

namespace menu_click_forwarder_tests
{
    using namespace game_test;

    namespace menu_forwarder_test
    {
        // Stands in for a real table and counts the calls to LeaveTable, so a test can tell one
        // call from none or two.
        class Table final : public game::MahjongTable
        {
            QUORAX_CLASS(Table, "", "MenuForwarderTestTable", game::MahjongTable)

        public:
            Table() {}
            void LeaveTable() override { ++leaves; }
            int32_t leaves;
        };
    }

    QUORAX_REGISTER(menu_forwarder_test::Table, "MenuClickForwarderTests.dll")
    {
        QUORAX_CONSTRUCTOR();
    }

    class MenuClickForwarderTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The settings menu keeps static state, so it is reset both before and after a test; a
            // menu left by another test would otherwise answer the clicks.
            game::SettingsMenu::ResetForTests();
            forwarder = AddScript<game::MenuClickForwarder>("Forwarder");
            table = AddScript<menu_forwarder_test::Table>("Table");
            // The leave callback reaches the table through this field.
            forwarder->owner = table;
        }
        void TearDown() override
        {
            game::SettingsMenu::ResetForTests();
            GameTest::TearDown();
        }
        // Takes an index into kActions but stores the action's name, which is what the item
        // carries.
        Ref<game::UiItem> MenuItem(int32_t action)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->actionName = Str(game::SettingsMenu::kActions[action]);
            return item;
        }

        Ref<game::MenuClickForwarder> forwarder;
        Ref<menu_forwarder_test::Table> table;
    };

    TEST_F(MenuClickForwarderTest, TheMenuTakesTheItemsWhileItLives)
    {
        Ref<game::UiItem> item = MenuItem(game::SettingsMenu::kShowHide);
        EXPECT_FALSE(forwarder->OnClick(item, nullptr));  // no menu
        EXPECT_FALSE(forwarder->UpdateItemVisual(item));
        forwarder->settingsMenu = AddScript<game::SettingsMenu>("Menu");
        // The panel starts active, so the show/hide click below has to hide it. That proves the
        // menu handled the click, which the returned true alone would not.
        forwarder->settingsMenu->panel = Engine().CreateGameObject("MenuPanel");
        EXPECT_TRUE(forwarder->OnClick(item, nullptr));
        EXPECT_FALSE(forwarder->settingsMenu->panel->get_activeSelf());
        EXPECT_FALSE(forwarder->UpdateItemVisual(item));  // not an item the menu draws
        // A destroyed menu is no menu.
        Engine().Destroy(forwarder->settingsMenu);
        // The field still refers to the destroyed menu, so the forwarder has to ask whether the
        // object is alive and not merely whether the reference is null.
        EXPECT_FALSE(forwarder->OnClick(item, nullptr));
    }

    TEST_F(MenuClickForwarderTest, TheLeaveCallbackIsTheTablesLeave)
    {
        // No settings menu is set here: the callback depends on the owner alone.
        forwarder->LeaveCallback()->Invoke();
        EXPECT_EQ(table->leaves, 1);
    }
}
