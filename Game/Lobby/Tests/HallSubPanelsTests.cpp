// The hall's sub-panels on the code-built hall scene: each closes (from the hall's close
// action or its own close item) by hiding, so its opening action shows the same panel again,
// and the mail box hands a tapped link to the hall's commands.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/UI/HallPanels.h"
#include "Game/Common/InlineImageText.h"
#include "Game/UI/RecordPanel.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/UI/StatusPanel.h"
#include "Managed/UI/Widgets/Text.h"

namespace hall_sub_panels_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    class HallSubPanelsTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            api->previousScene = 4;  // no first-entry requests
            // Loaded in this order: 1 and 8 by the entry, then the rest.
            ServePanel<game::ChildPanel>(1);
            ServePanel<game::GamePanel8>(8);
            Open();
            for (int32_t k : { 0, 2, 3, 4 })
            {
                ServePanel<game::ChildPanel>(k);
                screen->PanelAt(k);
            }
            ServePanel<game::StatusPanel>(5);
            ServePanel<game::RecordPanel>(6);
            ServePanel<game::NoticeListPanel>(7);
            ServePanel<game::MailBoxPanel>(9);
            for (int32_t k : { 5, 6, 7, 9 })
                screen->PanelAt(k);
            Ref<game::GamePanel8> games = As<game::GamePanel8>(screen->PanelAt(8));
            games->listView = NewList(Child("Games", games->get_gameObject()));
            Ref<game::MailBoxPanel> mail = screen->get_Panel9();
            mail->listWidget = NewList(Child("Mails", mail->get_gameObject()));
            mail->mailList = mail->listWidget;
            mail->emptyHint = AddScriptTo<MorvaEngine::UI::Text>(Child("Empty", mail->get_gameObject()));
            mail->bodyText = AddScriptTo<game::InlineImageText>(Child("itemSelectedText", mail->get_gameObject()));
            for (int32_t k = 0; k < hall::kPanelCount; ++k)
                screen->PanelAt(k)->get_gameObject()->SetActive(false);
        }
        bool Click(const char* action, Ref<game::UiItem> item = nullptr)
        {
            if (item.Get() == nullptr)
                item = Item("item");
            item->actionName = action != nullptr ? S(action) : nullptr;
            return screen->OnClick(item, nullptr);
        }
        bool Shown(int32_t k)
        {
            Ref<game::PanelBase> panel = screen->PanelAt(k);
            return MorvaEngine::Object::op_Implicit(panel) && panel->get_gameObject()->get_activeSelf();
        }
        // Alive and never handed to Destroy.
        bool Alive(int32_t k)
        {
            return MorvaEngine::Object::op_Implicit(screen->PanelAt(k)) && fake_engine::Recorder().Count(kDestroy) == 0;
        }
        static constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
    };

    // The hall's actions that show a sub-panel and close it again, by binding name.
    TEST_F(HallSubPanelsTest, AClosedSubPanelIsHiddenAndItsActionShowsItAgain)
    {
        struct Case
        {
            int32_t panel;
            int32_t open;
            int32_t close;
        };
        // btnStatus/btnCloseStatus, btnMail/btnCloseMail, btnPanel2/btnClosePanel2,
        // btnPanel4/btnClosePanel4, btnGames/btnCloseGames.
        const Case cases[] = { { 5, 2, 1 }, { 9, 3, 4 }, { 2, 6, 7 }, { 4, 11, 12 }, { 8, 17, 25 } };
        for (const Case& c : cases)
        {
            for (int round = 0; round < 2; ++round)
            {
                EXPECT_TRUE(Click(hall::kActionNames[c.open])) << c.panel;
                EXPECT_TRUE(Shown(c.panel)) << "panel " << c.panel << " round " << round;
                EXPECT_TRUE(Click(hall::kActionNames[c.close])) << c.panel;
                EXPECT_TRUE(Alive(c.panel)) << "panel " << c.panel << " is kept";
                EXPECT_FALSE(Shown(c.panel)) << c.panel;
            }
        }
        // Showing the mail box opened it: it is the current one.
        EXPECT_TRUE(Click(hall::kActionNames[3]));
        EXPECT_EQ(game::MailBoxPanel::get_Current().Get(), screen->get_Panel9().Get());
        EXPECT_TRUE(Click(hall::kActionNames[4]));
        // The records panel (6) opens from a command and closes by its action.
        screen->PanelAt(6)->get_gameObject()->SetActive(true);
        EXPECT_TRUE(Click(hall::kActionNames[0]));
        EXPECT_TRUE(Alive(6));
        EXPECT_FALSE(Shown(6));
    }

    // Sub-panels 0, 1 and 3 have no close action of the hall: their own close item closes them.
    TEST_F(HallSubPanelsTest, SubPanelsZeroOneAndThreeCloseFromTheirOwnCloseItem)
    {
        const int32_t panels[] = { 0, 1, 3 };
        const int32_t opens[] = { 5, 31, 8 };  // btnPanel0, btnPanel1, btnPanel3
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t k = panels[i];
            Ref<game::ChildPanel> panel = As<game::ChildPanel>(screen->PanelAt(k));
            ASSERT_NE(panel.Get(), nullptr);
            Ref<game::UiItem> close = AddScriptTo<game::UiItem>(Child("btnClose", panel->get_gameObject()));
            panel->closeItem = close;
            for (int round = 0; round < 2; ++round)
            {
                EXPECT_TRUE(Click(hall::kActionNames[opens[i]])) << k;
                EXPECT_TRUE(Shown(k)) << "panel " << k << " round " << round;
                EXPECT_TRUE(Click(nullptr, close)) << "the panel takes its own close item";
                EXPECT_TRUE(Alive(k));
                EXPECT_FALSE(Shown(k)) << k;
            }
            // Another item of the panel is not its close item: not taken by it.
            EXPECT_FALSE(panel->ClickItem(Item("other"), nullptr));
        }
    }

    // A link in the selected mail's text runs the hall's command of that name: the command
    // closes the mail box and shows the panel it names.
    TEST_F(HallSubPanelsTest, AMailLinkRunsTheHallsCommand)
    {
        Ref<game::MailBoxPanel> mail = screen->get_Panel9();
        mail->get_gameObject()->SetActive(true);
        mail->OnEnable();
        mail->bodyText->get_onLinkClick()->Invoke(S("panel4_from_mail"));
        EXPECT_TRUE(Shown(4));
        EXPECT_TRUE(Alive(9));
        EXPECT_FALSE(Shown(9)) << "the command closes the mail box";
        // Once the mail box is gone from view its link no longer reaches the hall.
        mail->OnDisable();
        screen->PanelAt(4)->get_gameObject()->SetActive(false);
        mail->bodyText->get_onLinkClick()->Invoke(S("panel4"));
        EXPECT_FALSE(Shown(4));
        // Without a live hall a link is an error line, no command.
        mail->OnEnable();
        game::HallScreen::Instance = nullptr;
        mail->OnLink(S("panel4"));
        EXPECT_FALSE(Shown(4));
        mail->OnDisable();
    }

    // A made sub-panel has the hall as its screen and covers the hall's pages: its parent goes
    // to the front of its siblings (a panel asked again, or one whose prefab is missing, moves
    // nothing).
    using HallPanelOrderTest = HallTest;
    TEST_F(HallPanelOrderTest, MakingASubPanelBringsThePanelRootToTheFront)
    {
        constexpr const char* kLast = "MorvaEngine.Transform::SetAsLastSibling()";
        api->previousScene = 4;
        ServePanel<game::ChildPanel>(1);
        ServePanel<game::GamePanel8>(8);
        Open();
        const size_t before = fake_engine::Recorder().Count(kLast);
        ServePanel<game::ChildPanel>(0);
        ASSERT_NE(screen->PanelAt(0).Get(), nullptr);
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), before + 1);
        EXPECT_EQ(screen->PanelAt(0)->Screen.Get(), screen.Get()) << "the hall hears its items";
        screen->PanelAt(0);
        CaptureErrors();
        EXPECT_EQ(screen->PanelAt(3).Get(), nullptr);
        EXPECT_EQ(fake_engine::Recorder().Count(kLast), before + 1);
    }
}
