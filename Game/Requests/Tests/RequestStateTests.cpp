// The request API without a server: seats by view position, the tick, back navigation and
// leaving, widths, rule digits, scene names, scores, level choice, the account login's cuts
// (the posted frame read back from the fake web request) and the saved credentials.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Tests/SceneProbe.h"

#include <sys/stat.h>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubRecords.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Common/ClientStatics.h"
#include "Game/Requests/PlatformNatives.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/IO/File.h"

namespace request_state_tests
{

using namespace game_test;
using game::GameBase;
using game::LevelRecord;
using game::PlayerInfo;
using game::RequestApi;
using game::TableConfig;

namespace request_test
{
    // A table object that counts its expiries.
    class ExpiryTable final : public GameBase
    {
        QUORAX_CLASS(ExpiryTable, "", "ExpiryTable", GameBase)

    public:
        // The API's tick calls this with the seat whose countdown ran out. The count shows that it
        // happens once, the index for which seat.
        void OnCountdownExpired(int32_t index) override
        {
            ++expired;
            lastIndex = index;
        }
        int32_t expired = 0;
        // Starts at -1, which is no seat, so that an expiry of seat 0 could be told from none.
        int32_t lastIndex = -1;
    };
}

QUORAX_REGISTER(request_test::ExpiryTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    // A level takes coins from minCoins up to, but not including, maxCoins, as the level choice
    // cases show. The fee is the same for all.
    Ref<LevelRecord> Level(int32_t minCoins, int32_t maxCoins, int32_t rate)
    {
        Ref<LevelRecord> level = New<LevelRecord>();
        level->minCoins = minCoins;
        level->maxCoins = maxCoins;
        level->rate = rate;
        level->fee = 10;
        return level;
    }

    Ref<PlayerInfo> Seated(int32_t userId, int32_t seat)
    {
        Ref<PlayerInfo> p = New<PlayerInfo>();
        p->UserId = userId;
        p->Place = seat;
        return p;
    }

    // Taken from the API, so that the test without a bridge follows the real period.
    constexpr int32_t kPeriodicTicksForTest = RequestApi::kPeriodicTicks;

    // Seats four players, with the user at seat 2, and offers three coin levels. The API is a
    // singleton, so TearDown clears what the tests put into it.
    class RequestStateTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            api = RequestApi::get_Instance();
            api->myPlayer = Seated(500, 2);
            api->players = New<RequestApi::PlayerList>();
            for (int32_t i = 0; i < 4; ++i)
                api->players->Add(Seated(500 + i, i));
            // The user's own record takes the place of the one made for seat 2, so a change
            // through myPlayer is seen in the list as well.
            api->players->set_Item(2, api->myPlayer);
            api->tableConfig = New<TableConfig>();
            api->tableConfig->levelRecords = Array<Ref<LevelRecord>>::New(3);
            // The ranges adjoin, so 1000 and 5000 test the borders, and the rates 1, 2 and 5
            // differ, so a score shows which level was used.
            api->tableConfig->levelRecords->at(0) = Level(0, 1000, 1);
            api->tableConfig->levelRecords->at(1) = Level(1000, 5000, 2);
            api->tableConfig->levelRecords->at(2) = Level(5000, 20000, 5);
            api->tableConfig->ruleText = Str("0125");
            api->sceneIndex = 0;
            api->tickCount = 0;
            api->currentTable = nullptr;
            api->gameId = 0;
            // The list of shown notices is shared and the tests count its entries, so it starts
            // empty.
            game::NoticeService::get_ShownTexts()->Clear();
        }
        void TearDown() override
        {
            api->myPlayer = nullptr;
            api->players = New<RequestApi::PlayerList>();
            api->tableConfig = nullptr;
            api->currentTable = nullptr;
            api->accountName = nullptr;
            api->password = nullptr;
            api->externalKind = 0;
            api->externalId = nullptr;
            api->externalName = nullptr;
            // The controller and the current room are shared statics. Left set, they would change
            // what LeaveTable does in a later test.
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            GameTest::TearDown();
        }
        static inline Ref<RequestApi> api;
    };

    TEST_F(RequestStateTest, ViewPositionsCountOnFromTheUsersOwnSeat)
    {
        // The seat is the user's seat plus the position, wrapped at four: position 3 gives (2 + 3)
        // % 4 = 1, and -1 gives 1 too. Positions 4 and -2 are out of range and find nobody.
        const struct
        {
            int32_t position;
            int32_t seat;  // -1: none
        } cases[] = { { 0, 2 }, { 3, 1 }, { -1, 1 }, { 1, 3 }, { 4, -1 }, { -2, -1 } };
        for (const auto& c : cases)
        {
            Ref<PlayerInfo> found = api->GetPlayerAtView(c.position, 4, false);
            if (c.seat < 0)
                EXPECT_EQ(found.Get(), nullptr) << c.position;
            else
                EXPECT_EQ(found.Get(), api->players->get_Item(c.seat).Get()) << c.position;
        }
        GameLogCapture log;
        EXPECT_FALSE(api->HasPlayerAtView(4, 4));
        EXPECT_TRUE(log.Contains("view position 4"));
        api->players = nullptr;
        // Without a player list the answer is null, even for the user's own position.
        EXPECT_EQ(api->GetPlayerAtView(0, 4, true).Get(), nullptr);
    }

    TEST_F(RequestStateTest, TheTurnMarkFollowsTheSeatAndMinusOneClearsEveryRecord)
    {
        Ref<PlayerInfo> seatless = New<PlayerInfo>();  // Place -1: a record with no seat yet
        api->players->Add(seatless);
        api->MarkPlayerAtSeat(2);
        for (int32_t i = 0; i < api->players->get_Count(); ++i)
            if (Ref<PlayerInfo> p = api->players->get_Item(i); p.Get() != nullptr)
                EXPECT_EQ(p->IsCurrentSeat, p->Place == 2) << i;
        // This record's place is -1 as well, so simply comparing places with the argument would
        // keep its mark. The mark is set by hand to show that -1 means no seat at all.
        seatless->IsCurrentSeat = true;
        api->MarkPlayerAtSeat(-1);
        for (int32_t i = 0; i < api->players->get_Count(); ++i)
            if (Ref<PlayerInfo> p = api->players->get_Item(i); p.Get() != nullptr)
                EXPECT_FALSE(p->IsCurrentSeat) << i;
        // The round-end refresh clears the marks too.
        api->MarkPlayerAtSeat(1);
        api->RefreshTable();
        for (int32_t i = 0; i < api->players->get_Count(); ++i)
            if (Ref<PlayerInfo> p = api->players->get_Item(i); p.Get() != nullptr)
                EXPECT_FALSE(p->IsCurrentSeat) << i;
    }

    TEST_F(RequestStateTest, TheTickExpiresACountdownOnceAndEveryEleventhRefreshesTheLocation)
    {
        Ref<request_test::ExpiryTable> table = New<request_test::ExpiryTable>();
        api->currentTable = table;
        // A countdown of 0 runs out on the next tick. The seats not named get -1, which stands for
        // no countdown.
        api->SetSeatCountdown(3, 0);
        EXPECT_EQ(api->players->get_Item(0)->Countdown, -1);
        // The refresh asks the shell for a location while the bridge's switch is on.
        static int32_t locations = 0;
        // Only the location start is supplied, and the other entries stay null. The counter is
        // static so that the function can reach it without a capture.
        game::PlatformNatives natives = {};
        natives.startLocation = [] { ++locations; };
        game::InstallPlatformNatives(natives);
        game::PlatformBridge::Instance = AddScript<game::PlatformBridge>("Bridge");  // as its Awake makes it
        game::PlatformBridge::get_Instance()->locationEnabled = true;
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();
        // Taken after the setup, so that the comparisons count only what the ticks ask for.
        const int32_t checks = locations;
        api->Tick();
        EXPECT_EQ(table->expired, 1);
        EXPECT_EQ(table->lastIndex, 3);
        // Expiry sets the countdown to -1, which is what keeps the following ticks from reporting
        // it again.
        EXPECT_EQ(api->players->get_Item(3)->Countdown, -1);
        // With the tick above this makes ten, one short of the period, so no location may be asked
        // for yet.
        for (int32_t i = 0; i < 9; ++i)
            api->Tick();
        EXPECT_EQ(table->expired, 1);
        EXPECT_EQ(locations, checks);
        api->Tick();  // the 11th
        EXPECT_EQ(locations, checks + 1);
        EXPECT_EQ(api->tickCount, 0);
        // Both the bridge and the natives are program-wide, so they are taken out again before
        // other tests tick.
        game::PlatformBridge::Instance = nullptr;
        game::InstallPlatformNatives(game::PlatformNatives{});
    }

    // Before a bridge woke in the scene get_Instance answers a detached one, which cannot start
    // the address fetch: the periodic refresh is skipped with a log line, and the countdowns
    // of the same tick still run.
    TEST_F(RequestStateTest, TheTickWithoutABridgeInTheSceneSkipsTheLocationAndKeepsCounting)
    {
        Ref<request_test::ExpiryTable> table = New<request_test::ExpiryTable>();
        api->currentTable = table;
        game::PlatformBridge::Instance = nullptr;
        // With a period of 11 the countdown starts at 10, reaches 0 on the tenth tick and expires
        // on the eleventh, the tick that also tries the refresh.
        api->SetSeatCountdown(1, kPeriodicTicksForTest - 1);
        game::LevelLog::sink = game::LevelLogSink::Create(&game::LevelLog::EngineSink);  // levelled lines to the engine log
        GameLogCapture log;
        for (int32_t i = 0; i < kPeriodicTicksForTest; ++i)
            api->Tick();
        EXPECT_TRUE(log.Contains(RequestApi::kNoBridgeForLocation));
        EXPECT_EQ(table->expired, 1) << "the countdown ran out on the same tick";
        EXPECT_EQ(table->lastIndex, 1);
        // The count restarts although the refresh was skipped, so the log line comes once a period
        // and not on every later tick.
        EXPECT_EQ(api->tickCount, 0);
        game::PlatformBridge::Instance = nullptr;
        game::LevelLog::sink = nullptr;
    }

    TEST_F(RequestStateTest, GoingBackFollowsTheStateAndTheScene)
    {
        // Each case gives the scene and player state before going back and the scenes entered by
        // it. State -1 leads nowhere, and scene 2 with state 0 leads to the start, scene 0.
        const struct
        {
            int32_t scene, state;
            std::vector<int32_t> entered;  // the scene changes
        } cases[] = {
            { 4, 1, { 2 } }, { 5, 2, { 1 } }, { 7, 2, { 2 } }, { 5, 0, { 1 } },
            { 6, 0, { 1 } }, { 7, 0, { 1 } }, { 2, 0, { 0 } }, { 4, -1, {} },
        };
        for (const auto& c : cases)
        {
            // A new probe for each case, so that only this case's scene changes are compared.
            SceneProbe scenes;
            api->sceneIndex = c.scene;
            api->myPlayer->State = c.state;
            // Set again for each case. The last case goes nowhere and leaves it at 2, so the 0
            // expected further down shows the reset made by the later call.
            api->serverIndex = 2;
            api->GoBack();
            EXPECT_EQ(scenes.Entered(), c.entered) << c.scene << "/" << c.state;
        }
        // Back to the start: signed out of the table, the server choice starts again at 0, and
        // the next user finds no club of this one, nor the game this one chose.
        EXPECT_EQ(api->myPlayer->State, -1);
        Ref<game::GameEntry> chosen = New<game::GameEntry>();
        chosen->GameId = 1;
        chosen->MessageGameId = 1;
        api->SelectGameEntry(chosen);
        ASSERT_EQ(api->currentEntry.Get(), chosen.Get());
        Ref<game::ClubListModel> clubs = game::ClubService::get_Instance()->clubModel;
        clubs->clubs = New<game::ClubListModel::ClubList>();
        clubs->clubs->Add(New<game::ClubEntry>());
        clubs->ownerUserId = 7;
        clubs->selectedIndex = 0;
        // Static because the handler has no capture, and set to 0 for a repeated run in one
        // process.
        static int32_t selectionChanges = 0;
        selectionChanges = 0;
        clubs->changed = System::Action<>::Create([] { ++selectionChanges; });
        api->sceneIndex = 2;
        api->myPlayer->State = 0;
        api->GoBack();
        EXPECT_EQ(api->serverIndex, 0);
        EXPECT_EQ(api->currentEntry.Get(), nullptr);
        EXPECT_EQ(game::PendingRoom::get_Instance()->Index, -1);
        EXPECT_EQ(clubs->clubs.Get(), nullptr);
        EXPECT_EQ(clubs->ownerUserId, -1);
        EXPECT_EQ(clubs->get_SelectedIndex(), -1);
        // The club list, owner and selection are all reset, yet listeners hear of it once.
        EXPECT_EQ(selectionChanges, 1);
        // The club model is shared, so the test's handler must not stay on it.
        clubs->changed = nullptr;
    }

    // The request API names no lobby class: with the lobby's hooks taken away, the sign-in
    // error, the back-to-the-start reset and the home scene's switch are logged and skipped.
    TEST_F(RequestStateTest, WithoutTheLobbysHooksItLogsAndSkips)
    {
        // The hooks are static, so they are kept for putting back. The asserts make sure the lobby
        // had registered them, as otherwise taking them away would prove nothing.
        const RequestApi::LobbyHooks saved = RequestApi::lobbyHooks;
        ASSERT_NE(saved.reportError, nullptr);
        ASSERT_NE(saved.forgetLobbyState, nullptr);
        ASSERT_NE(saved.hallIsHome, nullptr);
        ASSERT_NE(saved.refreshLocation, nullptr);
        RequestApi::lobbyHooks = RequestApi::LobbyHooks{};
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        Ref<game::LevelLogSink> before = game::LevelLog::sink;
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            // This test's fixture has no screen loader either: only the missing hooks count here.
            if (level == 2 && Utf8(text).rfind("Nothing registered", 0) == 0)
                s_Errors.push_back(Utf8(text));
        });
        game::PendingRoom::get_Instance()->Index = 3;
        game::ClientStatics::buildSetting = 0;  // the hall, were the switch registered
        api->ReportError(5);
        // Without the hook that tells the home scene, scene 1 falls back to the room list, scene
        // 2, although the build setting would give the hall.
        EXPECT_EQ(Utf8(api->GetSceneName(1)), Utf8(api->GetSceneName(2)));
        SceneProbe scenes;
        api->sceneIndex = 2;
        api->myPlayer->State = 0;
        api->GoBack();
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 0 }));
        // The chosen room survives the way back to the start, because the hook that forgets the
        // lobby's state is missing.
        EXPECT_EQ(game::PendingRoom::get_Instance()->Index, 3);
        game::LevelLog::sink = before;
        // Put back before the last comparison, which expects scene 1 to be the hall again.
        RequestApi::lobbyHooks = saved;
        // The lines follow the order of the calls: ReportError, GetSceneName(1), then GoBack.
        const std::vector<std::string> expected = {
            "Nothing registered hears the sign-in error 5",
            "Nothing registered tells the lobby's home scene: the room list.",
            "Nothing registered forgets the lobby's state.",
        };
        EXPECT_EQ(s_Errors, expected);
        EXPECT_EQ(Utf8(api->GetSceneName(1)), Utf8(api->GetSceneName(8)));
        // No hook cleared the index of 3 set above, so the test does it.
        game::PendingRoom::get_Instance()->Reset();
    }

    TEST_F(RequestStateTest, LeavingATableRoomShowsTheBoxOfItsCase)
    {
        game::SessionController::Instance = nullptr;
        // Not seated in a room, a game running: the refusal, nothing sent.
        api->myPlayer->State = 3;
        api->LeaveTable();
        ASSERT_EQ(ShownBoxes().size(), 1u);
        // rfind with position 0 matches only at the start, so the rest of the box's text may vary.
        EXPECT_EQ(ShownBoxes()[0].rfind("2,0,A game is running", 0), 0u);

        Ref<game::SessionController> controller = AddScript<game::SessionController>("Session");
        game::SessionController::Instance = controller;
        // From here on the user is seated in a room, so LeaveTable decides by the room's rounds,
        // state, owner and vote.
        controller->set_IsSeated(true);
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Rules = New<game::RoomRule>();
        room->Rules->TotalRounds = 8;
        room->OwnerId = 77;
        game::RoomSession::get_Instance()->CurrentRoom = room;
        // After 3 of 8 rounds leaving is refused, after all 8 it goes to the lobby. Before the
        // first round an open vote, a closed room and ownership (user 500) each have their own
        // box, and otherwise the user is asked.
        const struct
        {
            int32_t finished, state, owner;
            bool vote;
            const char* shown;  // the box's start, or "" for the lobby
        } cases[] = {
            { 3, 0, 77, false, "2,0,The room cannot be left now." },
            { 8, 0, 77, false, "" },
            { 0, 0, 77, true, "2,0,The room cannot be left now." },
            { 0, 1, 77, false, "2,0,The room is closed." },
            { 0, 0, 500, false, "2,0,You own the room" },
            { 0, 0, 77, false, "2,0,Leaving asks" },
        };
        for (const auto& c : cases)
        {
            // Boxes add up across cases, so they are forgotten first and exactly one can be
            // expected.
            ForgetPanels();
            SceneProbe scenes;
            room->FinishedRounds = c.finished;
            room->State = c.state;
            room->OwnerId = c.owner;
            room->VoteOpen = c.vote;
            // Set for each case, because the case that reaches the lobby puts it to 0.
            api->myPlayer->State = 2;
            api->LeaveTable();
            if (*c.shown == '\0')
            {
                EXPECT_TRUE(ShownBoxes().empty());
                EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 1 }));
                EXPECT_EQ(api->myPlayer->State, 0);
            }
            else
            {
                ASSERT_EQ(ShownBoxes().size(), 1u) << c.shown;
                EXPECT_EQ(ShownBoxes()[0].rfind(c.shown, 0), 0u) << ShownBoxes()[0];
            }
        }
    }

    TEST_F(RequestStateTest, WidthsCountWideUnitsTwiceAndCutsKeepWholeUnits)
    {
        Ref<System::String> wide = Str("一二三四五六七八九十");
        // Ten wide characters count two columns each, which gives 20.
        EXPECT_EQ(RequestApi::DisplayWidth(wide), 20);
        EXPECT_EQ(Utf8(RequestApi::CutToWidth(wide, 16)), "一二三四五六七八");
        // Seven characters fill 14 columns and an eighth would need 16, so it is left out whole
        // and one column stays unused.
        EXPECT_EQ(Utf8(RequestApi::CutToWidth(wide, 15)), "一二三四五六七");
        EXPECT_EQ(Utf8(RequestApi::CutToWidth(Str("abcde"), 5)), "abcde");
        // Null is handled like an empty text, with nothing to cut and width 0.
        EXPECT_EQ(Utf8(RequestApi::CutToWidth(nullptr, 5)), "");
        EXPECT_EQ(RequestApi::DisplayWidth(nullptr), 0);
    }

    TEST_F(RequestStateTest, RuleDigitsSceneNamesScoresAndLevels)
    {
        auto code = [](std::initializer_list<int32_t> values) {
            Ref<Array<int32_t>> a = Array<int32_t>::New((int32_t)values.size());
            int32_t i = 0;
            for (int32_t v : values)
                a->at(i++) = v;
            return a;
        };
        // The second number is an index into the rule text: place 3 of 0125 is 5. A 9 in first
        // place or a missing second number gives -1.
        EXPECT_EQ(api->GetRuleDigit(code({ 10, 3 })), 5);
        EXPECT_EQ(api->GetRuleDigit(code({ 9, 0 })), -1);
        EXPECT_EQ(api->GetRuleDigit(code({ 10 })), -1);
        {
            GameLogCapture log;
            EXPECT_EQ(api->GetRuleDigit(nullptr), -1);
            EXPECT_FALSE(log.Messages().empty());
        }

        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        room->kind = 12;
        api->EnterRoom(room);
        game::ClientStatics::buildSetting = 0;
        // The build setting picks the home scene: 0 makes scene 1 the hall, the same as scene 8,
        // and -1 makes it the room list, the same as scene 2.
        EXPECT_EQ(Utf8(api->GetSceneName(1)), Utf8(api->GetSceneName(8)));
        game::ClientStatics::buildSetting = -1;
        EXPECT_EQ(Utf8(api->GetSceneName(1)), Utf8(api->GetSceneName(2)));
        game::ClientStatics::buildSetting = 0;
        EXPECT_EQ(Utf8(api->GetSceneName(2)), Utf8(api->GetSceneName(3)));
        // The table scene is named after the entered room's kind: 10000 + 12.
        EXPECT_EQ(Utf8(api->GetSceneName(4)), "10012");
        // The club list's return (5) and the hall's club command (7) open one screen.
        EXPECT_EQ(Utf8(api->GetSceneName(5)), "Clubs");
        EXPECT_EQ(Utf8(api->GetSceneName(7)), "Clubs");
        EXPECT_EQ(Utf8(api->GetSceneName(6)), "Records");
        // A number without a scene gives an empty name.
        EXPECT_EQ(Utf8(api->GetSceneName(9)), "");
        api->ClearRoom();

        // Kinds 2 and 3 multiply by the player's level rate (level 2: 5).
        Ref<PlayerInfo> p = api->players->get_Item(1);
        p->LevelIndex = 2;
        p->Coins = 100;
        // From 100 coins a score of 7 gives 107 for kinds 0 and 1, and 100 + 7 * 5 = 135 for kinds
        // 2 and 3.
        const struct
        {
            int32_t kind;
            int64_t coins;
        } scores[] = { { 0, 107 }, { 1, 107 }, { 2, 135 }, { 3, 135 } };
        for (const auto& s : scores)
        {
            // Put back to 100 each time, since AddScore adds to what is there.
            p->Coins = 100;
            api->AddScore(1, 7, s.kind);
            EXPECT_EQ(p->Coins, s.coins) << s.kind;
        }
        p->LevelIndex = 9;
        p->Coins = 100;
        api->AddScore(1, 7, 2);
        EXPECT_EQ(p->Coins, 100);  // an invalid level changes nothing

        // A level's lower limit belongs to it and its upper limit to the next: 999 gives level 0,
        // 1000 gives level 1. Too many coins give -2 and too few -1. With level mode 1 even 5000
        // coins, which fit level 2 in mode 0, give -2.
        const struct
        {
            int64_t coins;
            int32_t levelMode, level;
        } levels[] = { { 999, 0, 0 }, { 1000, 0, 1 }, { 4999, 0, 1 }, { 5000, 0, 2 }, { 20000, 0, -2 }, { 5000, 1, -2 }, { -1, 0, -1 } };
        for (const auto& l : levels)
        {
            api->myPlayer->Coins = l.coins;
            api->tableConfig->levelMode = l.levelMode;
            EXPECT_EQ(api->ChooseRoomLevel(), l.level) << l.coins << "/" << l.levelMode;
        }
        api->tableConfig = nullptr;
        // Without a table configuration the answer is the same -1 as for too few coins.
        EXPECT_EQ(api->ChooseRoomLevel(), -1);
    }

    TEST_F(RequestStateTest, QuickJoinWithoutAFittingLevelGoesToTheLobbyWithANoticeOrABox)
    {
        SceneProbe scenes;
        // 20000 is the top level's excluded upper limit, so the level choice answers -2 and
        // QuickJoin shows a notice. The -5 below gives -1 and a box instead.
        api->myPlayer->Coins = 20000;
        api->QuickJoin();
        EXPECT_EQ(scenes.Count(1), 1);
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        api->myPlayer->Coins = -5;
        api->QuickJoin();
        // The probe covers both calls, so the second trip to the lobby makes it two.
        EXPECT_EQ(scenes.Count(1), 2);
        ASSERT_EQ(ShownBoxes().size(), 1u);
        EXPECT_EQ(ShownBoxes()[0].rfind("1,0,", 0), 0u);
    }

    // [SECTION] The account login
    class LoginTest : public RequestStateTest
    {
    protected:
        void SetUp() override
        {
            RequestStateTest::SetUp();
            // The login's request runs as a coroutine, which needs a script object to run on. A
            // plain label serves.
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
            ASSERT_TRUE(host.Start());
            host.UseServer();
            // Every login here uses this password, and the log test searches the lines for it.
            api->password = Str("secret-pass");
        }
        void TearDown() override
        {
            host.Stop();
            game::BaseFun::coroutineRunner = nullptr;
            RequestStateTest::TearDown();
        }
        // Logs in and gives the login body the web host decoded (its checksum checked), or
        // null when nothing was posted.
        Ref<game::Req50001> LoggedInBody(int32_t* result)
        {
            // Catches the routine that LoginByAccount starts. None started means that the login
            // was turned down before any request.
            StartedRoutines started;
            // The host keeps the frames of earlier logins in the same test, so only growth beyond
            // this count belongs to this one.
            const size_t before = host.server.GateFrames().size();
            *result = api->LoginByAccount();
            if (started.routine.Get() == nullptr)
                return Ref<game::Req50001>();
            // The caught routine is run to its end here, and the request reaches the host during
            // that run.
            EXPECT_TRUE(LoopbackWebHost::Run(started.routine));
            const std::vector<loopback::Frame> posted = host.server.GateFrames();
            if (posted.size() == before)
                return Ref<game::Req50001>();
            EXPECT_EQ(posted.size(), before + 1);
            EXPECT_EQ(posted.back().msgId, 50001);
            EXPECT_TRUE(posted.back().checksumValid);
            return game::PackUtil::FromJson<game::Req50001>(Str(posted.back().body.c_str()));
        }
        LoopbackWebHost host;
    };

    TEST_F(LoginTest, NamesAreCutByWidthOnlyWhenEveryCharacterFitsTheCodePage)
    {
        const struct
        {
            const char* account;
            const char* sent;
        } cases[] = {
            { "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnop" },        // 25 one-byte: width cut to 16
            { "一二三四五六七八九十一二", "一二三四五六七八" },          // 12 in code page 936: 8
            { "ꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮ", "ꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮꙮ" },  // outside it: 20 characters
            { "short", "short" },
        };
        for (const auto& c : cases)
        {
            api->accountName = Str(c.account);
            // Starts at a value that the login does not give in these tests, so the 1 must come
            // from the call.
            int32_t result = -1;
            Ref<game::Req50001> body = LoggedInBody(&result);
            EXPECT_EQ(result, 1) << c.account;
            ASSERT_NE(body.Get(), nullptr) << c.account;
            EXPECT_EQ(Utf8(body->account), c.sent);
            // The name is kept in its cut form too, so the API's login name agrees with what was
            // sent.
            EXPECT_EQ(Utf8(api->get_LoginName()), c.sent);
            EXPECT_EQ(Utf8(body->password), "secret-pass");
        }
    }

    TEST_F(LoginTest, AnExternalIdOverFiftyBytesSendsNothingAndFiftyAreSent)
    {
        api->accountName = Str("player");
        api->externalKind = 2;
        api->externalName = Str("Ext");
        // The limit itself is allowed: 51 bytes are refused with result 0, and 50 go out with
        // result 1. The refused call comes first, which shows that it does not block the next
        // login.
        for (int32_t bytes : { 51, 50 })
        {
            api->externalId = Str(std::string((size_t)bytes, 'x').c_str());
            int32_t result = -1;
            Ref<game::Req50001> body = LoggedInBody(&result);
            if (bytes == 51)
            {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(body.Get(), nullptr);
            }
            else
            {
                EXPECT_EQ(result, 1);
                ASSERT_NE(body.Get(), nullptr);
                EXPECT_EQ(Utf8(body->externalId).size(), 50u);
                // The external name travels as the first entry of the names.
                EXPECT_EQ(Utf8(body->names->at(0)), "Ext");
                EXPECT_EQ(body->externalKind, 2);
            }
        }
    }

    TEST_F(LoginTest, ANullAccountShowsTheFirstNoticeAndThePasswordIsNeverLogged)
    {
        api->accountName = nullptr;
        int32_t result = -1;
        EXPECT_EQ(LoggedInBody(&result).Get(), nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_NE(Utf8(game::NoticeService::get_ShownTexts()->get_Item(0)).find("account"), std::string::npos);
        GameLogCapture log;
        api->accountName = Str("player");
        // The login must really go out, or the search of the log below would prove nothing.
        ASSERT_NE(LoggedInBody(&result).Get(), nullptr);
        for (const std::string& line : log.Messages())
            EXPECT_EQ(line.find("secret-pass"), std::string::npos) << line;
    }

    TEST_F(LoginTest, TheSavedSignInsIdAndKeyAreLoggedOnlyByTheirLengths)
    {
        api->accountName = Str("player");
        api->externalKind = 2;
        api->externalId = Str("id-0123456789");
        api->externalName = Str("key-secret");
        const Ref<game::LevelLogSink> savedSink = game::LevelLog::sink;
        // Set before the login, so that levelled lines land in the log that the capture reads and
        // are searched too.
        game::LevelLog::sink = game::LevelLogSink::Create(&game::LevelLog::EngineSink);  // the levelled lines to the engine log
        GameLogCapture log;
        int32_t result = -1;
        Ref<game::Req50001> body = LoggedInBody(&result);
        ASSERT_NE(body.Get(), nullptr);
        EXPECT_EQ(Utf8(body->externalId), "id-0123456789");  // still sent
        for (const std::string& line : log.Messages())
        {
            EXPECT_EQ(line.find("id-0123456789"), std::string::npos) << line;
            EXPECT_EQ(line.find("key-secret"), std::string::npos) << line;
        }
        // The id has 13 characters and the key 10. Finding this line also shows that the sign-in
        // was logged, so the loop above had something to search.
        EXPECT_TRUE(log.Contains("id of 13 characters, key of 10 characters"));
        game::LevelLog::sink = savedSink;
        api->externalKind = 0;
        api->externalId = nullptr;
        api->externalName = nullptr;
    }

    TEST_F(RequestStateTest, TheSavedPasswordGoesToTheCredentialStoreAndTheAccountToAPrivateFile)
    {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/morva_credentials_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        // The API builds its file paths from the application's data path, so this answer sends
        // them to the temporary folder.
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(pattern).Get());
        game::BaseFun::hostHandler = game::HostHandler::Bind<&game::ResourceService::HandleHostRequest>();
        lobby_test::ShellStandIn shell;
        // A file of the old form is never written again, and one left over goes.
        System::IO::File::WriteAllText(Str((folder + RequestApi::kPasswordFile).c_str()), Str("old-cipher-text"));
        // Two rounds, without a key and with one, must end the same way.
        for (const char* key : { (const char*)nullptr, "k3y!" })  // the cipher key no longer matters
        {
            game::GameUtil::SetCipherKeyText(key != nullptr ? Str(key) : Ref<System::String>());
            api->accountName = Str("player");
            api->password = Str("secret-pass");
            api->SaveCredentials(true);
            core::string kept;
            ASSERT_TRUE(shell.Credentials().Get(RequestApi::kPasswordItem, kept));
            EXPECT_STREQ(kept.c_str(), "secret-pass");
            struct stat info;
            EXPECT_NE(stat((folder + RequestApi::kPasswordFile).c_str(), &info), 0) << "nothing of the password in the data folder";
            ASSERT_EQ(stat((folder + RequestApi::kAccountFile).c_str(), &info), 0);
            // The mask drops the file type bits and leaves the permissions: read and write for the
            // owner and nothing for others.
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            EXPECT_EQ(Utf8(System::IO::File::ReadAllText(Str((folder + RequestApi::kAccountFile).c_str()))), "player");
            // Cleared first, so that the password loaded next has to come from the store and not
            // from the field.
            api->password = nullptr;
            EXPECT_EQ(Utf8(api->LoadSavedPassword()), "secret-pass");
        }
        api->ForgetSavedPassword();
        core::string kept;
        EXPECT_FALSE(shell.Credentials().Get(RequestApi::kPasswordItem, kept));
        // With nothing saved the password reads as empty text.
        EXPECT_EQ(Utf8(api->LoadSavedPassword()), "");
        game::GameUtil::SetCipherKeyText(nullptr);
        game::BaseFun::hostHandler = nullptr;
        // The array holds the folder's name by now. The account file is still inside, so the
        // delete must be recursive.
        System::IO::Directory::Delete(Str(pattern), true);
    }
}

}  // namespace request_state_tests
