#pragma once
// The game connection of a test to a loopback game server: the socket client's connection
// from before closed, binary frames, the request API's one server the loopback one, and a
// connection made; Close ends it and lets the pool's receives finish before the test does.

#include <memory>
#include <vector>

#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace game_test
{
    class LoopbackConnection
    {
    public:
        explicit LoopbackConnection(Ref<game::GameRoot> root) : m_Root(root)
        {
            client = game::SocketClient::get_Instance();
            client->Close(false);
            DrainRoot(m_Root);
            client->BinaryFrames = true;
        }
        ~LoopbackConnection()
        {
            Close();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            server.reset();
            System::Threading::ThreadPool::Shutdown();
        }
        // A new server with the scripts, then the connection to it; false when either fails.
        bool Connect(const std::vector<loopback::Script>& scripts = {})
        {
            Close();
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            server->AddScripts(scripts);
            if (!server->Start())
                return false;
            UseLoopbackServers(server->Port(), 1);
            client->Connect();
            return client->get_IsConnected();
        }
        void Close()
        {
            client->Close(false);
            DrainRoot(m_Root);
        }
        // The frames of that id the server holds once it has count of them, or waitMs passed.
        std::vector<loopback::Frame> FramesOf(int32_t msgId, size_t count, int waitMs)
        {
            const int64_t end = MonotonicMs() + waitMs;
            for (;;)
            {
                std::vector<loopback::Frame> out;
                for (const loopback::Frame& f : server->Frames())
                    if (f.msgId == msgId)
                        out.push_back(f);
                const int64_t left = end - MonotonicMs();
                if (out.size() >= count || left <= 0)
                    return out;
                server->WaitForFrames(server->Frames().size() + 1, (int)left);
            }
        }

        Ref<game::SocketClient> client;
        std::unique_ptr<loopback::LoopbackGameServer> server;

    private:
        Ref<game::GameRoot> m_Root;
    };
}
