#pragma once
// Helpers of the game's player scenarios: objects (plain or with rect transforms), quad
// meshes and card atlases built from code, the request API pointed at one loopback game server, HttpApi at the
// HTTP test server's frame gate, player frames pumped with the socket client's main-thread
// work until a condition holds (for a time or a number of virtual-clock frames), and the
// filter of the error lines a run makes on purpose; a kept table script served by the loopback
// game server after the table entry's scripts; frames of 1/30 s until a condition holds
// (thirty seconds of play for any one wait) and the run's error lines captured with those it
// makes on purpose left out; a table's data folder (the game root, script groups, the table
// root stored inactive), its seated players and the run's end.
//   - Stand-ins for the animator's internal calls (not bound in the player yet): StringToHash
//     is FNV-1a over the name's UTF-8; an animator set to a non-zero integer plays one unit of
//     normalized time a second of game time from then (0 stops it), and its current state
//     reports that time. Install them before the data folder's build makes a view.

#include <stddef.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Common/CardMesh.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/GameImages.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace game_scenario
{
    using quorax::Ref;
    using GameObjectRef = Ref<MorvaEngine::GameObject>;

    // A new object with a rect transform of that size, under parent when given.
    inline GameObjectRef RectObject(const char* name, Ref<MorvaEngine::Transform> parent, MorvaEngine::Vector2 size)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew(name)));
        go->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        Ref<MorvaEngine::RectTransform> rect = quorax::Cast<MorvaEngine::RectTransform>(go->get_transform());
        if (parent.Get() != nullptr)
            rect->SetParent(parent, false);
        rect->set_sizeDelta(size);
        return go;
    }

    // A new object of that name, under parent when given, active or not.
    inline GameObjectRef NamedObject(const std::string& name, const GameObjectRef& parent = GameObjectRef(), bool active = false)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew(name.c_str())));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        go->SetActive(active);
        return go;
    }

    // A quad of four corners; its UVs are the corners (atlasUvs) or all 0.
    inline Ref<MorvaEngine::Mesh> QuadMesh(bool atlasUvs)
    {
        Ref<MorvaEngine::Mesh> mesh = quorax::New<MorvaEngine::Mesh>();
        auto vertices = quorax::New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
        auto uvs = quorax::New<game::MeshUVGrid::UVList>();
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
        for (const auto& c : corners)
        {
            vertices->Add(MorvaEngine::Vector3(c[0], c[1], 0));
            uvs->Add(MorvaEngine::Vector2(atlasUvs ? c[0] : 0.0f, atlasUvs ? c[1] : 0.0f));
        }
        mesh->SetVertices(vertices);
        mesh->SetUVs(0, uvs);
        return mesh;
    }

    // A card atlas of columns x rows cells of cellPixels, thirteen faces a row, initialised.
    inline Ref<game::MeshUVGrid> CardAtlas(int32_t columns, int32_t rows, int32_t cellPixels)
    {
        Ref<game::MeshUVGridSettings> settings = quorax::New<game::MeshUVGridSettings>();
        settings->textureWidth = columns * cellPixels;
        settings->textureHeight = rows * cellPixels;
        settings->cellWidth = cellPixels;
        settings->cellHeight = cellPixels;
        settings->mesh = QuadMesh(true);
        Ref<game::MeshUVGrid> atlas = NamedObject("Atlas", GameObjectRef(), true)->AddComponent<game::MeshUVGrid>();
        atlas->settings = settings;
        atlas->mode = game::CardMesh::kThirteenColumns;
        atlas->Init();
        return atlas;
    }

    // Whether line holds one of the texts (the error lines a run makes on purpose).
    template<size_t N>
    bool HoldsAny(const std::string& line, const char* const (&texts)[N])
    {
        for (const char* text : texts)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The request API's one server: the loopback game server at 127.0.0.1:port, for game gameId.
    inline void UseLoopbackGameServer(int port, int32_t gameId)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::ServerEntry> entry = quorax::New<game::ServerEntry>();
        entry->id = 41;
        entry->host = QUORAX_STR("127.0.0.1");
        entry->port = port;
        entry->binaryPort = port;
        api->servers = quorax::Array<Ref<game::ServerEntry>>::New(1);
        api->servers->at(0) = entry;
        api->serverIndex = 0;
        api->currentServer = nullptr;
        api->gameId = gameId;
    }

    // HttpApi's one good host: the started gate, over plain http.
    inline void UseWebGate(const httptest::HttpTestServer& gate)
    {
        Ref<game::HttpApi> http = game::HttpApi::get_Instance();
        const std::string port = std::to_string(gate.Port());
        http->urlPrefix = QUORAX_STR("http://");
        http->port = gate.Port();
        http->goodUrls->Clear();
        http->goodUrls->Add(Ref<System::String>(QuoraxStringNew(("http://127.0.0.1:" + port + game::HttpApi::kPath).c_str())));
    }

    // [SECTION] A kept table script at the loopback game server
    // Reads the script at path into script; the read's error is printed.
    inline bool ReadKeptScript(const std::string& path, loopback::TableScript* script)
    {
        std::string error;
        const bool read = loopback::ReadTableScriptFile(path, script, &error);
        if (!error.empty())
            scenario::Print("table script", { error });
        return read;
    }
    // The table entry's scripts (session text session), then the script's; started and made the
    // request API's one server for gameId. The public address counts as just fetched, so the
    // request API's periodic refresh starts no fetch.
    inline bool ServeTableScript(loopback::LoopbackGameServer& server, const loopback::TableScript& script, const std::string& session,
                                 int32_t gameId)
    {
        server.AddScripts(loopback::TableEntryScripts(0, session));
        server.AddScripts(script.scripts);
        if (!server.Start())
            return false;
        UseLoopbackGameServer(server.Port(), gameId);
        game::PlatformBridge::get_Instance()->locationStamp = System::DateTime::get_UtcNow();
        return true;
    }
    // The frames of that id the client has sent.
    inline size_t SentCount(const loopback::LoopbackGameServer& server, int32_t msgId)
    {
        size_t n = 0;
        for (const loopback::Frame& f : server.Frames())
            n += f.msgId == msgId ? 1 : 0;
        return n;
    }

    inline int64_t NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    // Frames of frameSeconds on the virtual clock with the socket client's main-thread work
    // until done; false past budget frames.
    template<class F>
    bool PumpFrames(F done, double frameSeconds, int budget)
    {
        for (int frame = 0; !done(); ++frame)
        {
            if (frame > budget)
                return false;
            scenario::Frame(frameSeconds);
            game::SocketClient::get_Instance()->DispatchReceived();
            ::Thread::Sleep(0.001);
        }
        return true;
    }

    // Player frames with the socket client's main-thread work until done or 5 s passed.
    template<class F>
    bool Pump(F done)
    {
        const int64_t end = NowMs() + 5000;
        while (!done())
        {
            if (NowMs() > end)
                return false;
            scenario::Frame();
            game::SocketClient::get_Instance()->DispatchReceived();
            ::Thread::Sleep(0.001);
        }
        return true;
    }

    // [SECTION] Frames of 1/30 s and the run's error lines
    inline constexpr double kFrame = 1.0 / 30.0;
    inline constexpr int kFrameBudget = 30 * 30;

    inline Ref<System::String> Text(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Frames until done; false past the frame budget.
    template<class F>
    bool Until(F done)
    {
        return PumpFrames(done, kFrame, kFrameBudget);
    }
    inline void Frames(float seconds)
    {
        int left = (int)(seconds * 30.0f + 0.5f);
        Until([&] { return left-- <= 0; });
    }

    inline std::vector<std::string>& ErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    // From now on every error, exception and assert line of the log goes to ErrorLines.
    inline void CaptureErrorLines()
    {
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](Ref<System::String> text, Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                    ErrorLines().push_back(scenario::Utf8(text));
            }));
    }
    // The captured lines that hold none of the expected texts.
    template<size_t N>
    std::vector<std::string> Unexpected(const char* const (&expected)[N])
    {
        std::vector<std::string> out;
        for (const std::string& line : ErrorLines())
            if (!HoldsAny(line, expected))
                out.push_back(line);
        return out;
    }

    // [SECTION] Animator stand-ins
    inline std::map<int32_t, float>& AnimationStarts()
    {
        static std::map<int32_t, float> starts;  // by the animator's instance id
        return starts;
    }
    inline int32_t AnimatorStringToHash(QuoraxObject* name)
    {
        uint32_t hash = 2166136261u;
        for (char c : name != nullptr ? scenario::Utf8(Ref<System::String>::FromObject(name)) : std::string())
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    inline int32_t AnimatorInstanceId(QuoraxObject* animator) { return Ref<MorvaEngine::Object>::FromObject(animator)->GetInstanceID(); }
    inline void AnimatorSetInteger(QuoraxObject* animator, int32_t, int32_t value)
    {
        if (value != 0)
            AnimationStarts()[AnimatorInstanceId(animator)] = MorvaEngine::Time::get_time();
        else
            AnimationStarts().erase(AnimatorInstanceId(animator));
    }
    inline MorvaEngine::AnimatorStateInfo AnimatorStateInfo(QuoraxObject* animator, int32_t)
    {
        MorvaEngine::AnimatorStateInfo info{};
        auto found = AnimationStarts().find(AnimatorInstanceId(animator));
        if (found != AnimationStarts().end())
            info.m_NormalizedTime = MorvaEngine::Time::get_time() - found->second;
        return info;
    }
    inline void InstallAnimatorStandIns()
    {
        QuoraxAddInternalCall("MorvaEngine.Animator::StringToHash(System.String)", reinterpret_cast<const void*>(&AnimatorStringToHash));
        QuoraxAddInternalCall("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)", reinterpret_cast<const void*>(&AnimatorSetInteger));
        QuoraxAddInternalCall("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", reinterpret_cast<const void*>(&AnimatorStateInfo));
    }

    // [SECTION] The table's players
    // The request API's player list: count players at places 0..count-1 with user ids 100 +
    // place, each given its own fields by fill(player, place); mine is the one at myPlace, at
    // the table in tableState with level 1.
    template<class F>
    Ref<game::PlayerInfo> SeatPlayers(int32_t count, int32_t myPlace, int32_t tableState, F fill)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = quorax::New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<game::PlayerInfo> p = quorax::New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 100 + i;
            fill(p, i);
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(myPlace);
        api->myPlayer->State = tableState;
        api->myPlayer->Experience = 1;
        return api->myPlayer;
    }

    // [SECTION] A table run's data folder and its end
    // One namespace's classes of one image, for a table's data folder.
    struct ScriptGroup
    {
        const char* nameSpace;
        const char* image;
        std::vector<const char*> names;
    };

    // The game root's script first (the "Root" object gets it), then the groups' in order, so
    // the scripts' indices count on from 1.
    inline DataFolderOptions TableFolder(const std::vector<ScriptGroup>& groups)
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        for (const ScriptGroup& group : groups)
            for (const char* name : group.names)
                options.m_Scripts.push_back(DataFolderScript{ name, group.nameSpace, group.image, 0 });
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", 0));
        return options;
    }

    // The table's root stored inactive with the view's script: the run wires its scene and
    // wakes it. The animator stand-ins go in first: the build makes the view, whose
    // constructor asks for hashes.
    inline void AddInactiveTable(DataFolderOptions& options, const char* root, int viewScript)
    {
        InstallAnimatorStandIns();
        options.m_ScriptComponents.push_back(scenario::ScriptComponent(root, viewScript));
        options.m_InactiveGameObjects.push_back(root);
    }

    // The run's end: the connection closed, the server stopped, one more frame; no error line
    // but the expected ones; the session controller and the level log's sink let go.
    template<size_t N>
    void EndTableRun(const Ref<game::SocketClient>& client, loopback::LoopbackGameServer& server, const char* const (&expected)[N])
    {
        client->Close(false);
        server.Stop();
        scenario::Frame(kFrame);
        const std::vector<std::string> unexpected = Unexpected(expected);
        CHECK(unexpected.empty());
        if (!unexpected.empty())
            scenario::Print("unexpected error lines", unexpected);
        game::SessionController::Instance = nullptr;
        game::LevelLog::sink = nullptr;
    }
}
