/*
 * Sets up and clears the players' side that chip table tests share, much of it static state: the
 * request API's instance, the session controller's instance, GameBase's current object and count,
 * and the log sink. SetUp fills the player list first and then picks the own player out of it;
 * TearDown unhooks these and leaves the API an empty list. A derived fixture runs this SetUp
 * before its own steps and this TearDown after them. Log lines pass through the sink into s_Lines,
 * where LinesWith counts them.
 */
#pragma once
// The players' side of the chip-betting tables' fixtures (both variants): the settings fakes
// (a table's release unloads assets), the sound player reset, the game log's lines kept, five
// players in seats 1-5 (user ids 300-304, waiting) with the own seat 1, a session controller
// and no current game object; all undone at the end.

#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace chip_players_fixture
{
    using namespace game_test;

    class ChipPlayersFixture : public CardRigTest
    {
    protected:
        static constexpr int32_t kPlayers = 5;
        // Player states as the server keeps them: 2 waiting, 3 ready, 4 playing.
        static constexpr int32_t kWaiting = 2, kReady = 3, kPlaying = 4;

        void SetUp() override
        {
            CardRigTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            game::GameSound::ResetForTests();
            s_Lines.clear();
            // The lambda captures nothing and writes to the static s_Lines, so the sink holds no
            // pointer to the fixture object.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Lines.push_back(Utf8(text)); });
            api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < kPlayers; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                // Place counts from 0 while seats count from 1: seat 3 is list index 2, with Place
                // 2 and user id 302.
                p->Place = i;
                p->UserId = 300 + i;
                p->State = kWaiting;
                api->players->Add(p);
            }
            // Needs the filled list, because it takes the entry at index 0 from it.
            SetMySeat(1);
            session = AddScript<game::SessionController>("Session");
            game::SessionController::Instance = session;
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            game::SessionController::Instance = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            api->myPlayer = nullptr;
            api->tableView = nullptr;
            // A new empty list keeps these five players from showing up in the next test.
            api->players = New<game::RequestApi::PlayerList>();
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game::GameSound::ResetForTests();
            s_Lines.clear();
            CardRigTest::TearDown();
        }

        void SetMySeat(int32_t seat) { api->myPlayer = api->players->get_Item(seat - 1); }
        Ref<MorvaEngine::GameObject> Hidden(const char* name)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            go->SetActive(false);
            return go;
        }
        // Makes n separate inactive objects that share one name; without n there is one per
        // player.
        Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(const char* name, int32_t n = kPlayers)
        {
            Ref<Array<Ref<MorvaEngine::GameObject>>> a = Array<Ref<MorvaEngine::GameObject>>::New(n);
            for (int32_t i = 0; i < n; ++i)
                a->at(i) = Hidden(name);
            return a;
        }
        // Counts lines, not occurrences: a line that holds the part twice still adds 1.
        static int32_t LinesWith(const std::string& part)
        {
            int32_t n = 0;
            for (const std::string& line : s_Lines)
                n += line.find(part) != std::string::npos ? 1 : 0;
            return n;
        }

        // Static, so the lines outlive a single test; SetUp and TearDown both clear them.
        static inline std::vector<std::string> s_Lines;
        GameLogCapture log;
        Ref<game::RequestApi> api;
        Ref<game::SessionController> session;
    };
}
