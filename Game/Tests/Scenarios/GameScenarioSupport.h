#pragma once
// Helpers of the game's player scenarios: objects with rect transforms built from code, the
// request API pointed at one loopback game server, HttpApi at the HTTP test server's frame
// gate, and player frames pumped with the socket client's main-thread work until a condition
// holds.

#include <time.h>

#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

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

    inline int64_t NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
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
}
