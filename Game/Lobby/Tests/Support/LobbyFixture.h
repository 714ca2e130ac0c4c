#pragma once
// The lobby's test fixture: the fake engine with its preference store, a persistent data
// folder of its own (files through the resource service, as the game writes them), the
// shell's stand-in as the bridge's natives, a fresh platform bridge on "G_instance" and the
// request API's lobby state back at its start.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

namespace lobby_test
{
    using namespace game_test;

    // The text is passed as a C string, so it ends at the first zero byte.
    inline Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

    class LobbyTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            // mkdtemp writes the unique name over the X characters in place, so this has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/morva-lobby-XXXXXX";
            folder = mkdtemp(pattern);
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(folder).Get());
            game::BaseFun::noHost = false;
            game::BaseFun::hostHandler = game::HostHandler::Bind<&game::ResourceService::HandleHostRequest>();
            shell.emplace();
            game::PlatformBridge::Instance = nullptr;
            bridge = AddScript<game::PlatformBridge>("G_instance");
            bridge->Awake();
            api = game::RequestApi::get_Instance();
            api->sceneIndex = 0;
            api->previousScene = 0;
            api->sceneName = nullptr;
            api->currentEntry = nullptr;
            api->gameId = 0;
            api->currentRoomKind = 0;
            api->gameEntries->Clear();
            api->myPlayer = New<game::PlayerInfo>();
            api->locationSentAt = System::DateTime();
            game::SavedLogin::get_Instance()->resultCallback = nullptr;
            game::SavedLogin::get_Instance()->useCallback = false;
            game::SavedLogin::markerExists = false;
            game::SavedLogin::markerPath = S(folder + "/test_mode.flag");
            game::SignInSettings::get_TestAccount();  // the build's settings first, the tests' over them
        }
        void TearDown() override
        {
            game::PlatformBridge::Instance = nullptr;
            game::BaseFun::hostHandler = nullptr;
            api->myPlayer = nullptr;
            api->currentEntry = nullptr;
            shell.reset();
            fake_engine::SettingsFakes::Get().Reset();
            // The error_code overload reports a failed removal through its argument instead of
            // throwing, so the rest of the cleanup still runs.
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }

        std::string ReadFile(const std::string& name) const
        {
            // folder has no trailing slash, so name must begin with one: "/a.txt" gives
            // "<folder>/a.txt". A missing file reads as "", just like an empty one; use Exists to
            // tell them apart.
            std::ifstream in(folder + name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        void WriteFile(const std::string& name, const std::string& text) const
        {
            // Replaces an existing file but creates no directories; if the parent directory is
            // missing, nothing is written and no error is raised.
            std::ofstream out(folder + name, std::ios::binary);
            out << text;
        }
        bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }

        // A game entry the request API lists.
        Ref<game::GameEntry> AddEntry(int32_t id, int32_t messageGameId, int32_t queryValue)
        {
            // Entries are appended in call order with no check for an id already listed.
            Ref<game::GameEntry> entry = New<game::GameEntry>();
            entry->GameId = id;
            entry->MessageGameId = messageGameId;
            entry->QueryValue = queryValue;
            api->gameEntries->Add(entry);
            return entry;
        }

        std::string folder;
        // Optional so that the natives are installed and removed by SetUp and TearDown, not by the
        // fixture object's own lifetime.
        std::optional<ShellStandIn> shell;
        Ref<game::PlatformBridge> bridge;
        Ref<game::RequestApi> api;
    };
}
