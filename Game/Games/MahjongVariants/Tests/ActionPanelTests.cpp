// The action panel: the claim buttons laid out right to left with the pass button, the
// commands and their action arrays, the continue countdown and the two-digit display.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame1/ResumeState.h"
#include "Game/Games/Mahjong136/Board/TileBoard.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/Mahjong136/Table/TableController.h"
#include "Game/Games/MahjongVariants/ActionPanel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/SeatUtil.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/UI/MahjongRoundState.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace action_panel_tests
{
    using namespace game_test;

    // A table that notes what it sends and when it is told to continue.
    class ActionTable final : public game::MahjongTable
    {
        QUORAX_CLASS(ActionTable, "", "ActionPanelTestTable", game::MahjongTable)

    public:
        ActionTable() {}
        Ref<game::TableScene> GetScene() override { return scene; }
        void SendAction(Ref<Array<int32_t>> action) override
        {
            std::string text;
            for (int32_t i = 0; i < action->get_Length(); ++i)
                text += (i ? "," : "") + std::to_string(action->at(i));
            sent.push_back(text);
        }
        void Continue() override { ++continues; }
        Ref<game::TableScene> scene;
        std::vector<std::string> sent;
        int32_t continues = 0;
    };
}

QUORAX_REGISTER(action_panel_tests::ActionTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace action_panel_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::ActionPanel;
    using MorvaEngine::Vector3;
    using Strings = std::vector<std::string>;

    class ActionPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            game::SeatUtil::set_playerCount(4);
            game::ResumeState::get_Instance()->isPlayback = false;
            table = AddScript<ActionTable>("Table");
            table->view = AddScript<game::TableController>("Controller");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            Round()->set_Entries(New<System::Collections::Generic::List<Ref<game::RoundEntry>>>());
            table->viewSeat = 3;
            panel = AddScript<ActionPanel>("Actions");
            panel->table = table;
            for (int32_t i = 0; i < ActionPanel::kButtonCount; ++i)
            {
                panel->items->at(i) = Engine().CreateGameObject("Button");
                panel->items->at(i)->SetActive(false);
            }
            panel->options = Engine().CreateGameObject("Options");
            panel->declareButton = Engine().CreateGameObject("Declare");
            panel->countdownBox = Engine().CreateGameObject("Continue");
            panel->countdownBox->SetActive(false);
            panel->countdownText = AddScript<MorvaEngine::UI::Text>("Seconds");
        }
        void TearDown() override
        {
            game::ResumeState::get_Instance()->isPlayback = false;
            game::SeatUtil::set_playerCount(4);
            GameTest::TearDown();
        }
        Ref<game::MahjongRoundState> Round() { return table->scene->board->round; }
        void Offer(std::vector<uint8_t> kinds)
        {
            Round()->get_Entries()->Clear();
            for (uint8_t kind : kinds)
            {
                Ref<game::RoundEntry> entry = New<game::RoundEntry>();
                entry->first = kind;
                Round()->get_Entries()->Add(entry);
            }
            Round()->set_EntryCount((int32_t)kinds.size());
        }
        // The shown buttons as "button@x", right to left.
        Strings Shown()
        {
            Strings shown;
            for (int32_t i = 0; i < ActionPanel::kButtonCount; ++i)
                if (panel->items->at(i)->get_activeSelf())
                    shown.push_back(std::to_string(i) + "@" + std::to_string((int)panel->items->at(i)->get_transform()->get_localPosition().x));
            return shown;
        }
        bool Click(const char* name)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            return panel->OnClick(item);
        }
        std::string Seconds() { return Utf8(panel->countdownText->get_text()); }

        Ref<ActionTable> table;
        Ref<ActionPanel> panel;
    };

    TEST_F(ActionPanelTest, ShownButtonsLineUpLeftwardsFromTheStartAndThePassButtonComesWithAnyClaim)
    {
        const struct
        {
            std::vector<uint8_t> kinds;
            Strings shown;
        } cases[] = {
            { { 1, 3 }, { "1@141", "3@56", "5@-29" } },       // win and triplet, then pass
            { { 0 }, { "0@141", "5@56" } },                  // the hint button alone brings pass too
            { { 4, 2, 1 }, { "1@141", "2@56", "4@-29", "5@-114" } },
            { {}, {} },
        };
        for (const auto& c : cases)
        {
            Offer(c.kinds);
            table->passSource = 7;
            table->passValue = 0;
            EXPECT_EQ(!c.shown.empty(), panel->Refresh()) << c.shown.size();
            EXPECT_EQ(c.shown, Shown()) << c.shown.size();
            EXPECT_EQ(!c.shown.empty(), panel->claimShown);
            EXPECT_EQ(c.shown.empty() ? 0 : 7, table->passValue) << c.shown.size();
            EXPECT_EQ(0, panel->items->at(1)->get_transform()->get_localPosition().z);
        }
    }

    TEST_F(ActionPanelTest, PassAndDeclareSendTheirArraysWithTheScaledSeatUnlessARecordingPlays)
    {
        Offer({ 1 });
        panel->Refresh();
        table->passValue = 9;
        EXPECT_TRUE(Click("pass"));
        EXPECT_EQ(Strings{ "13,3,9" }, table->sent);
        EXPECT_TRUE(Shown().empty());  // all hidden
        EXPECT_FALSE(panel->options->get_activeSelf());
        EXPECT_TRUE(Click("declare"));
        EXPECT_EQ("27,3", table->sent.back());
        EXPECT_FALSE(panel->declareButton->get_activeSelf());

        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 2;
        EXPECT_TRUE(Click("declare"));
        EXPECT_EQ("27,1", table->sent.back());  // halved with two players

        table->sent.clear();
        game::ResumeState::get_Instance()->isPlayback = true;
        EXPECT_TRUE(Click("pass"));
        EXPECT_TRUE(Click("declare"));
        EXPECT_TRUE(table->sent.empty());
    }

    TEST_F(ActionPanelTest, AnItemWithoutACommandNameIsNotHandled)
    {
        for (const char* name : { "", "#pass", "unknown", "pas" })
            EXPECT_FALSE(Click(name)) << name;
        EXPECT_FALSE(panel->OnClick(nullptr));
        EXPECT_TRUE(table->sent.empty());
        EXPECT_TRUE(Click("pass#extra"));  // the argument part does not change the command
    }

    TEST_F(ActionPanelTest, TheContinueCountdownShowsWholeSecondsAndContinuesOnce)
    {
        table->StartCoroutine(panel->Countdown());
        EXPECT_TRUE(panel->countdownBox->get_activeSelf());
        EXPECT_EQ("3s", Seconds());
        ScriptRunner::Frame(0.01f);
        ScriptRunner::Frame(0.05f);
        EXPECT_EQ("2s", Seconds());  // 2.99 s left, truncated
        for (int32_t i = 0; i < 20; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ("1s", Seconds());
        for (int32_t i = 0; i < 40; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(1, table->continues);
        EXPECT_FALSE(panel->countdownBox->get_activeSelf());
        EXPECT_FALSE(panel->countdownRunning);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
    }

    TEST_F(ActionPanelTest, ContinuingNowEndsTheCountdownOnceAndHidingItNeverContinues)
    {
        table->StartCoroutine(panel->Countdown());
        ScriptRunner::Frame(0.5f);
        EXPECT_TRUE(Click("continueNow"));
        EXPECT_EQ(1, table->continues);
        for (int32_t i = 0; i < 80; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(1, table->continues);
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());

        table->StartCoroutine(panel->Countdown());
        ScriptRunner::Frame(0.5f);
        panel->HideCountdown();
        for (int32_t i = 0; i < 80; ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(1, table->continues);
        EXPECT_FALSE(panel->countdownBox->get_activeSelf());
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
    }

    TEST_F(ActionPanelTest, TheDigitsShowTensAndUnitsOfANumberClampedToNinetyNine)
    {
        panel->digitSprites = Array<Ref<MorvaEngine::Sprite>>::New(10);
        for (int32_t d = 0; d < 10; ++d)
            panel->digitSprites->at(d) = New<MorvaEngine::Sprite>();
        panel->tensDigit = AddScript<MorvaEngine::UI::Image>("Tens");
        panel->unitsDigit = AddScript<MorvaEngine::UI::Image>("Units");
        const struct
        {
            int32_t n, tens, units;
        } cases[] = { { 42, 4, 2 }, { 7, 0, 7 }, { 99, 9, 9 }, { 123, 9, 9 }, { -5, 0, 0 } };
        for (const auto& c : cases)
        {
            panel->ShowDigits(c.n);
            EXPECT_EQ(panel->digitSprites->at(c.tens).Get(), panel->tensDigit->get_sprite().Get()) << c.n;
            EXPECT_EQ(panel->digitSprites->at(c.units).Get(), panel->unitsDigit->get_sprite().Get()) << c.n;
        }
    }

    TEST_F(ActionPanelTest, TheSeatFlagSwitchAsksForTheFlagTheMarkerDoesNotShow)
    {
        Ref<game::GameRoot> root = game::GameRoot::get_Instance();
        if (root.Get() == nullptr)
        {
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
        }
        LoopbackConnection connection(root);
        game::RequestApi::get_Instance()->gameId = 0;
        ASSERT_TRUE(connection.Connect());

        panel->seatFlagMarker = Engine().CreateGameObject("SeatFlag");
        panel->seatFlagMarker->SetActive(false);
        EXPECT_TRUE(Click("seatFlag"));
        panel->seatFlagMarker->SetActive(true);
        EXPECT_TRUE(Click("seatFlag"));
        const std::vector<loopback::Frame> frames = connection.FramesOf(5041, 2, 5000);
        ASSERT_EQ(2u, frames.size());
        EXPECT_NE(std::string::npos, frames[0].headerJson.find(R"("Args":[1])")) << frames[0].headerJson;
        EXPECT_NE(std::string::npos, frames[1].headerJson.find(R"("Args":[0])")) << frames[1].headerJson;
        EXPECT_TRUE(table->sent.empty());  // not a table action
    }
}
