// The lobby's small components: the relief panel's claim rule, request and reply; the club
// table detail's every-fifth-frame check, best markers and number prefix; the row pool's
// reuse and trimming; the two-state marker; the seat's four-second chat bubble.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/LobbyTexts.h"
#include "Game/Session/Room/RoomRuleRecords.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Lobby/LobbySmallComponents.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/Tests/Support/RewardCall.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/DailyState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace lobby_small_components_tests
{
using namespace game_test;
using fake_engine::CoroutineDriver;
using game::ClubTableDetail;
using game::ClubTablePlayer;
using game::DailyState;
using System::DateTime;
namespace small = game::lobby_texts::small;

namespace
{
    class SmallLobbyTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            clock.SetLocal(DateTime(2024, 3, 10, 9, 30, 0));
            DailyState::ResetForTests();
            api = game::RequestApi::get_Instance();
            kept = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->Coins = 100;
            api->myPlayer->UserId = 7;
            keptRooms = api->rooms;
            api->rooms = New<game::RequestApi::RoomEntryList>();
            game::NoticeService::get_ShownTexts()->Clear();
            CoroutineDriver::Install();
        }
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            if (hostStarted)
                host.Stop();
            game::BaseFun::coroutineRunner = nullptr;
            game::SessionController::Instance = nullptr;
            api->myPlayer = kept;
            api->rooms = keptRooms;
            api = nullptr;
            kept = nullptr;
            keptRooms = nullptr;
            GameTest::TearDown();
        }
        Ref<game::UiItem> Item(const char* name)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            return item;
        }
        static Ref<game::PackHead> Reply(std::vector<int32_t> args)
        {
            Ref<game::PackHead> head = New<game::MsgHead>(small::kReliefId);
            head->Args = Array<int32_t>::New((int32_t)args.size());
            for (size_t i = 0; i < args.size(); ++i)
                head->Args->at((int32_t)i) = args[i];
            return head;
        }
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(Utf8(t));
            return out;
        }
        void StartHost()
        {
            game::BaseFun::coroutineRunner = AddScript<game::VoiceButton>("runner");
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            host.UseServer();
        }

        TestClock clock;
        LoopbackWebHost host;
        bool hostStarted = false;
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> kept;
        static inline Ref<game::RequestApi::RoomEntryList> keptRooms;
    };

    // [SECTION] The relief panel
    TEST_F(SmallLobbyTest, TheReliefButtonIsInteractableUpTo1000CoinsAndTheUsedCountShows)
    {
        Ref<game::ReliefPanel> panel = AddScript<game::ReliefPanel>("relief");
        Ref<game::UiItem> button = Item(small::kReliefButton);
        Ref<MorvaEngine::UI::Button> selectable = AddScriptTo<MorvaEngine::UI::Button>(button->get_gameObject());
        for (auto [coins, interactable] : { std::pair{ 1000, true }, std::pair{ 1001, false }, std::pair{ 0, true } })
        {
            api->myPlayer->Coins = coins;
            EXPECT_TRUE(panel->DisplayItem(button));
            EXPECT_EQ(selectable->get_interactable(), interactable) << coins;
        }
        DailyState::get_Instance()->RecordRelief(10, 3, 2024, 2);
        Ref<game::UiItem> used = Item(small::kReliefUsedLabel);
        EXPECT_TRUE(panel->DisplayItem(used));
        EXPECT_EQ(Utf8(used->label->get_text()), "2");
        EXPECT_FALSE(panel->DisplayItem(Item("other")));
        panel->get_gameObject()->SetActive(false);
        EXPECT_FALSE(panel->DisplayItem(used)) << "an inactive panel takes nothing";
    }

    TEST_F(SmallLobbyTest, RepliesOfAnotherLengthChangeNothingAndTheRefusalsShowTheirBoxes)
    {
        Ref<game::ReliefPanel> panel = AddScript<game::ReliefPanel>("relief");
        struct Case
        {
            const char* name;
            std::vector<int32_t> args;
            const char* box;  // the box's text, or null for none
            bool claimable;   // after the reply
        } cases[] = {
            { "four values", { 2024, 3, 10, 1 }, nullptr, true },
            { "six values", { 2024, 3, 10, 1, 500, 0 }, nullptr, true },
            { "-3", { -3, 0, 0, 0, 0 }, small::kReliefBoxTexts[0], true },
            { "-1", { -1, 0, 0, 0, 0 }, small::kReliefBoxTexts[1], true },
            { "-2 ends the day's claims", { -2, 0, 0, 0, 0 }, small::kReliefBoxTexts[2], false },
            { "0", { 0, 0, 0, 0, 0 }, nullptr, true },
            { "-4", { -4, 0, 0, 0, 0 }, nullptr, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            DailyState::ResetForTests();
            game::PanelRegistry::ResetForTests();
            RecordingHost::Install(RecordingHost::kNever);
            panel->OnReliefReply(Reply(c.args), QUORAX_STR("{}"));
            EXPECT_EQ(api->myPlayer->get_Coins(), 100);
            Ref<game::MessageBoxArgs> box = LastBox();
            if (c.box == nullptr)
                EXPECT_EQ(box.Get(), nullptr);
            else
            {
                ASSERT_NE(box.Get(), nullptr);
                EXPECT_EQ(Utf8(box->text), c.box);
                EXPECT_EQ(box->mode, small::kReliefBoxMode);
            }
            EXPECT_EQ(DailyState::get_Instance()->CanClaimRelief(), c.claimable);
        }
        EXPECT_TRUE(Notices().empty());
        panel->OnReliefReply(nullptr, Str(game::HttpApi::kFailureText));
        EXPECT_EQ(Notices(), (std::vector<std::string>{ small::kReliefFailed }));
    }

    TEST_F(SmallLobbyTest, ASuccessAddsTheAmountOnceStoresTheServersCountAndCallsTheRewardPanel)
    {
        PanelProbe probe;
        Ref<game::ReliefPanel> panel = AddScript<game::ReliefPanel>("relief");
        panel->reliefTarget = Engine().CreateGameObject("Hall");
        Ref<game::PanelRecord> reward = game::PanelRegistry::Open(QUORAX_STR("Hall*HallScene"));
        panel->OnReliefReply(Reply({ 2024, 3, 10, 2, 500 }), QUORAX_STR("{}"));
        EXPECT_EQ(api->myPlayer->get_Coins(), 600);
        EXPECT_EQ(DailyState::get_Instance()->GetReliefCountToday(), 2);
        EXPECT_TRUE(probe.Closed()) << "every panel is hidden";
        EXPECT_EQ(RewardCallText(reward), std::string(game::ClientUi::kRewardCall) + "|0|" + small::kReliefEffect + "|0,2000;");
    }

    // A granted relief whose screen is gone (or which arrives without a player record) keeps
    // the coins and the day's count together; only what cannot be shown is left out.
    TEST_F(SmallLobbyTest, AGrantedReliefWithoutItsScreenStillKeepsTheCoinsAndTheCount)
    {
        PanelProbe probe;
        game::LevelLog::sink = game::LevelLogSink::Create(&game::LevelLog::EngineSink);  // levelled lines to the engine log
        Ref<game::ReliefPanel> panel = AddScript<game::ReliefPanel>("relief");
        GameLogCapture log;
        panel->OnReliefReply(Reply({ 2024, 3, 10, 2, 500 }), QUORAX_STR("{}"));
        EXPECT_EQ(api->myPlayer->get_Coins(), 600);
        EXPECT_EQ(DailyState::get_Instance()->GetReliefCountToday(), 2);
        EXPECT_TRUE(probe.Closed()) << "every panel is hidden";
        EXPECT_TRUE(log.Contains(small::kReliefNoTarget));

        Ref<game::PlayerInfo> kept = api->myPlayer;
        api->myPlayer = nullptr;
        panel->reliefTarget = Engine().CreateGameObject("Hall");
        panel->OnReliefReply(Reply({ 2024, 3, 10, 3, 500 }), QUORAX_STR("{}"));
        EXPECT_EQ(DailyState::get_Instance()->GetReliefCountToday(), 3);
        EXPECT_TRUE(log.Contains(small::kReliefNoPlayer));
        api->myPlayer = kept;
        game::LevelLog::sink = nullptr;
    }

    TEST_F(SmallLobbyTest, TheReliefIsAskedOverHttpOnlyWhileItMayBeClaimed)
    {
        StartHost();
        Ref<game::ReliefPanel> panel = AddScript<game::ReliefPanel>("relief");
        panel->reliefTarget = Engine().CreateGameObject("Hall");
        host.server.ScriptGate(small::kReliefId, { httptest::GateAnswer::Reply(small::kReliefId, "", ",\"Args\":[2024,3,10,1,300]") });
        api->myPlayer->Coins = 1001;
        panel->RequestRelief();
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_TRUE(host.RequestArgs().empty());
        api->myPlayer->Coins = 1000;
        EXPECT_TRUE(panel->OnClick(Item(small::kReliefButton)));
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(host.RequestArgs(), (std::vector<std::string>{ std::to_string(small::kReliefId) + ":[]" }));
        EXPECT_EQ(api->myPlayer->get_Coins(), 1300);
        EXPECT_EQ(DailyState::get_Instance()->GetReliefCountToday(), 1);
    }

    // [SECTION] The club table detail and the row pool
    class ClubTableDetailTest : public SmallLobbyTest
    {
    protected:
        void SetUp() override
        {
            SmallLobbyTest::SetUp();
            session = AddScript<game::SessionController>("session");
            game::SessionController::Instance = session;
            session->rowTemplates = AddScript<game::RowTemplates>("templates");
            session->rowTemplates->tableRow = MakeRow();
            panel = AddScript<game::ClubTableDetailPanel>("detail");
            panel->memberMarker = Engine().CreateGameObject("member");
            panel->valueTextA = AddScript<MorvaEngine::UI::Text>("valueA");
            panel->valueTextB = AddScript<MorvaEngine::UI::Text>("valueB");
            panel->gameNameText = AddScript<MorvaEngine::UI::Text>("game");
            panel->rowPool = AddScript<game::RowPool>("pool");
            panel->source = AddScript<game::ParamNode>("source");
            Ref<game::RoomEntry> room = New<game::RoomEntry>();
            room->Id = 12;
            room->Name = Str("Game twelve");
            api->rooms->Add(room);
        }
        void TearDown() override
        {
            session = nullptr;
            panel = nullptr;
            SmallLobbyTest::TearDown();
        }
        // A row as the template's clone: the engine's clone answers the next of these.
        Ref<MorvaEngine::GameObject> MakeRow()
        {
            Ref<MorvaEngine::GameObject> row = Engine().CreateGameObject("row");
            Ref<game::ClubTableRow> view = AddScriptTo<game::ClubTableRow>(row);
            view->nameText = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("name", row));
            view->numberText = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("number", row));
            view->bestMarker = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("best", row));
            row->SetActive(false);
            return row;
        }
        void QueueRows(int n)
        {
            for (int i = 0; i < n; ++i)
                fake_engine::Recorder().QueueObjectResult("MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)", MakeRow().GetObject());
        }
        static Ref<ClubTableDetail> Detail(std::vector<std::pair<int32_t, int32_t>> players)  // (id, number)
        {
            Ref<ClubTableDetail> detail = New<ClubTableDetail>();
            detail->roomId = 12;
            detail->value = 2.5;
            detail->players = Array<Ref<ClubTablePlayer>>::New((int32_t)players.size());
            for (size_t i = 0; i < players.size(); ++i)
            {
                Ref<ClubTablePlayer> p = New<ClubTablePlayer>();
                p->playerId = players[i].first;
                p->name = Str(("player " + std::to_string(players[i].first)).c_str());
                p->number = players[i].second;
                detail->players->at((int32_t)i) = p;
            }
            return detail;
        }
        // Each row's "name|number|best".
        std::vector<std::string> Rows()
        {
            std::vector<std::string> out;
            Ref<game::RowPool::RowList> rows = panel->rowPool->rows;
            for (int32_t i = 0; i < rows->get_Count(); ++i)
            {
                Ref<game::ClubTableRow> row = rows->get_Item(i);
                out.push_back(Utf8(row->nameText->get_text()) + "|" + Utf8(row->numberText->get_text()) + "|" +
                              (row->bestMarker->get_enabled() ? "best" : "-"));
            }
            return out;
        }
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                panel->Update();
        }
        static inline Ref<game::SessionController> session;
        static inline Ref<game::ClubTableDetailPanel> panel;
    };

    TEST_F(ClubTableDetailTest, TheSourceIsCheckedEveryFifthFrameAndPlayersSharingTheTopAreBothBest)
    {
        QueueRows(4);
        panel->source->value = Detail({ { 3, 40 }, { 7, 0 }, { 9, 40 }, { 4, -5 } });
        Frames(4);
        EXPECT_TRUE(Rows().empty()) << "not before the fifth frame";
        Frames(1);
        EXPECT_EQ(Rows(), (std::vector<std::string>{ "player 3|+40|best", "player 7|0|-", "player 9|+40|best", "player 4|-5|-" }));
        EXPECT_TRUE(panel->memberMarker->get_activeSelf()) << "player 7 is the user";
        EXPECT_EQ(Utf8(panel->gameNameText->get_text()), "Game twelve");
        EXPECT_EQ(Utf8(panel->valueTextA->get_text()), "2.50");
        EXPECT_EQ(Utf8(panel->valueTextB->get_text()), "3");
        // The same record again: nothing is shown anew until it changes.
        panel->rowPool->rows->get_Item(0)->nameText->set_text(Str("kept"));
        Frames(5);
        EXPECT_EQ(Utf8(panel->rowPool->rows->get_Item(0)->nameText->get_text()), "kept");
        // Numbers all below 0: the best is 0, so nobody reaches it; the user is not at the table.
        panel->source->value = Detail({ { 1, -3 }, { 2, -1 } });
        Frames(5);
        EXPECT_EQ(Rows(), (std::vector<std::string>{ "player 1|-3|-", "player 2|-1|-" }));
        EXPECT_FALSE(panel->memberMarker->get_activeSelf());
    }

    TEST_F(ClubTableDetailTest, ATableWithoutARoomStopsBeforeTheRowsWithAnErrorLine)
    {
        GameLogCapture log;
        Ref<ClubTableDetail> detail = Detail({ { 1, 5 } });
        detail->roomId = 0;
        panel->shown = detail;
        panel->Refresh();
        EXPECT_TRUE(log.Contains(small::kDetailNoRoomLog));
        EXPECT_TRUE(Rows().empty());
    }

    TEST_F(ClubTableDetailTest, ThePoolReusesRowsBeforeMakingNewOnesAndTrimsToTheRowsUsed)
    {
        Ref<game::RowPool> pool = panel->rowPool;
        QueueRows(3);
        pool->Reset();
        Ref<game::ClubTableRow> a = pool->GetNext();
        Ref<game::ClubTableRow> b = pool->GetNext();
        Ref<game::ClubTableRow> c = pool->GetNext();
        ASSERT_NE(a.Get(), nullptr);
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(a->get_transform()->get_parent().Get(), pool->get_transform().Get());
        EXPECT_TRUE(a->get_gameObject()->get_activeSelf());
        pool->Reset();
        EXPECT_EQ(pool->GetNext().Get(), a.Get());
        EXPECT_EQ(pool->rows->get_Count(), 3);
        pool->Trim();
        ASSERT_EQ(pool->rows->get_Count(), 1);
        EXPECT_EQ(pool->rows->get_Item(0).Get(), a.Get());
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)"), 2u) << "trimmed rows are destroyed";
        (void)c;
        // Without a club screen or a session controller the pool does nothing.
        game::SessionController::Instance = nullptr;
        EXPECT_EQ(pool->GetNext().Get(), nullptr);
        pool->used = 0;
        pool->Trim();
        EXPECT_EQ(pool->rows->get_Count(), 1);
    }

    // [SECTION] The club table's cached texts
    TEST_F(SmallLobbyTest, AClubTableKeepsItsGameNameAndRulesTextOnceFound)
    {
        Ref<game::ClubTable> table = New<game::ClubTable>();
        table->RoomId = 30;
        table->Rules = New<game::RoomRule>();
        table->Rules->OptionText = Str(std::string((size_t)game::RoomRuleRecord::kTextLength, '0').c_str());
        table->Rules->Settings = Array<Ref<System::String>>::New(2);
        table->Rules->Settings->at(0) = Str("0");
        table->Rules->Settings->at(1) = Str("");
        EXPECT_EQ(table->get_GameName().Get(), nullptr) << "no room of the table yet";
        EXPECT_EQ(table->get_RulesText().Get(), nullptr);
        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        room->Id = 30;
        room->gameId = 22;
        room->Name = Str("Game thirty");
        api->rooms->Add(room);
        EXPECT_EQ(Utf8(table->get_GameName()), "Game thirty");
        Ref<System::String> rules = table->get_RulesText();
        ASSERT_NE(rules.Get(), nullptr);
        EXPECT_FALSE(Utf8(rules).empty());
        room->Name = Str("renamed");
        table->Rules->OptionText = Str("");
        EXPECT_EQ(Utf8(table->get_GameName()), "Game thirty") << "kept";
        EXPECT_EQ(table->get_RulesText().Get(), rules.Get()) << "kept";
        // Options that do not read give no text and an error line, not a failing display.
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level == 2)
                s_Errors.push_back(Utf8(text));
        });
        Ref<game::ClubTable> other = New<game::ClubTable>();
        other->RoomId = 30;
        other->Rules = table->Rules;
        EXPECT_EQ(other->get_RulesText().Get(), nullptr);
        game::LevelLog::sink = nullptr;
        ASSERT_EQ(s_Errors.size(), 1u);
        EXPECT_EQ(s_Errors[0].rfind(game::lobby_texts::club::kRulesUnreadable, 0), 0u);
    }

    // [SECTION] The marker and the bubble
    TEST_F(SmallLobbyTest, TheMarkerShowsOneObjectByItsState)
    {
        Ref<game::TwoStateMarker> marker = AddScript<game::TwoStateMarker>("marker");
        marker->stateZeroObject = Engine().CreateGameObject("zero");
        marker->stateOneObject = Engine().CreateGameObject("one");
        for (auto [state, zero, one] : { std::tuple{ 0, true, false }, std::tuple{ 1, false, true }, std::tuple{ 2, false, false } })
        {
            marker->get_gameObject()->SetActive(false);
            marker->Show(state);
            EXPECT_TRUE(marker->get_gameObject()->get_activeSelf());
            EXPECT_EQ(marker->stateZeroObject->get_activeSelf(), zero) << state;
            EXPECT_EQ(marker->stateOneObject->get_activeSelf(), one) << state;
        }
        marker->Hide();
        EXPECT_FALSE(marker->get_gameObject()->get_activeSelf());
    }

    TEST_F(SmallLobbyTest, TheSeatsBubbleShowsItsTextForFourSeconds)
    {
        Ref<game::SeatPlayerView> seat = AddScript<game::SeatPlayerView>("seat");
        seat->bubble = Engine().CreateGameObject("bubble");
        seat->bubble->SetActive(false);
        seat->bubbleText = AddScriptTo<MorvaEngine::UI::Text>(seat->bubble);
        Ref<System::Collections::IEnumerator> routine = seat->BubbleRoutine(Str("hello"));
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_TRUE(seat->bubble->get_activeSelf());
        EXPECT_EQ(Utf8(seat->bubbleText->get_text()), "hello");
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        ASSERT_NE(wait.Get(), nullptr);
        EXPECT_EQ(wait->seconds, 4.0f);
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_FALSE(seat->bubble->get_activeSelf());
        // ShowBubble starts it on the seat.
        seat->ShowBubble(Str("again"));
        EXPECT_TRUE(seat->bubble->get_activeSelf());
        EXPECT_EQ(CoroutineDriver::Running(), 1);
    }
}
}
