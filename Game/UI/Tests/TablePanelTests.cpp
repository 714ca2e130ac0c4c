// The card tables' table panel: the click and binding entries are the chat panel's dispatch
// (auto play on and off, the leave item), answering false so that the view
// dispatches further, and the chat-log line (nothing without a log).
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/UiItem.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/TablePanel.h"
#include "Game/UI/Tests/Support/TextListBuilder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace table_panel_tests
{
    using namespace game_test;
    using game::TablePanel;
    namespace texts = game::dialog_texts;

    class TablePanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            TablePanel::ResetForTests();
            panel = AddScript<TablePanel>("table");
            panel->statusPanel = Engine().CreateGameObject("status");
        }
        void TearDown() override
        {
            TablePanel::ResetForTests();
            panel = nullptr;
            GameTest::TearDown();
        }
        Ref<game::UiItem> Item(const char* name) { return AddScript<game::UiItem>(name); }
        static Ref<System::String> TablePanelText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        Ref<TablePanel> panel;
    };

    TEST_F(TablePanelTest, ClicksGoThroughTheChatPanelsDispatchAndLeaveTheRestToTheView)
    {
        EXPECT_FALSE(panel->statusFlag);
        EXPECT_FALSE(panel->OnClick(Item(texts::kTableClickNames[6])));  // auto play on
        EXPECT_TRUE(panel->statusFlag);
        EXPECT_TRUE(panel->statusPanel->get_activeSelf());
        EXPECT_FALSE(panel->OnClick(Item(texts::kTableClickNames[7])));  // and off
        EXPECT_FALSE(panel->statusFlag);

        int left = 0;
        EXPECT_FALSE(panel->OnClick(Item(texts::kTableClickNames[16])));  // no leave delegate yet
        panel->exitAction = System::Action<>::Create([&left] { ++left; });
        EXPECT_FALSE(panel->OnClick(Item(texts::kTableClickNames[16])));
        EXPECT_EQ(left, 1);
        EXPECT_FALSE(panel->OnClick(Item("restart")));  // a view's name: nothing here
        EXPECT_EQ(left, 1);
        EXPECT_FALSE(panel->statusFlag);
    }

    TEST_F(TablePanelTest, TheChatLineNeedsALog)
    {
        panel->AddChatLine(TablePanelText("nobody listens"));  // no chat log: nothing
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        panel->chatLog = TextListBuilder::List(300.0f, 100.0f, 10, false);
        TextListBuilder::NextClone(30.0f, 10.0f, false);
        panel->AddChatLine(TablePanelText("Player A: hello"));
        ASSERT_EQ(panel->chatLog->get_Count(), 1);
        EXPECT_EQ(Utf8(panel->chatLog->GetRecord(0)->secondText), "Player A: hello");
        Engine().transformClass = nullptr;
        fake_engine::SpatialFakes::Get().Reset();
    }
}
