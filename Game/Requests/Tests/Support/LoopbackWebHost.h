#pragma once
// The web host on loopback for the request tests: the HTTP test server's frame gate, reached
// over real HTTP by the fake engine's web requests through the web transport binding.
// Start points HttpApi at it: plain http, the server's port, three hosts on loopback
// addresses where nothing listens (their connections are refused) and the server as the
// fallback host.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/Requests/HttpApi.h"
#include "Game/Requests/Tests/Support/GateRequests.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace game_test
{
    class LoopbackWebHost
    {
    public:
        bool Start()
        {
            server.SetGate({ game::HttpApi::kPath });
            if (!server.Start())
                return false;
            transport = std::make_unique<fake_engine::WebTransport>();
            Ref<game::HttpApi> http = game::HttpApi::get_Instance();
            http->urlPrefix = Str("http://");
            http->port = server.Port();
            for (int32_t i = 0; i < 3; ++i)
                http->hosts->at(i) = Str(("127.0.0." + std::to_string(i + 2)).c_str());
            http->fallbackHosts->at(0) = Str("127.0.0.1");
            http->goodUrls->Clear();
            return true;
        }
        void Stop()
        {
            transport.reset();
            server.Stop();
            Ref<game::HttpApi> http = game::HttpApi::get_Instance();
            http->goodUrls->Clear();
            http->port = game::HttpApi::kPort;
        }

        std::string UrlAt(const char* host) const { return std::string("http://") + host + ":" + std::to_string(server.Port()) + game::HttpApi::kPath; }
        std::string ServerUrl() const { return UrlAt("127.0.0.1"); }
        void UseServer() { game::HttpApi::get_Instance()->goodUrls->Add(Str(ServerUrl().c_str())); }

        // Runs a started routine to its end while its requests travel; before each step the
        // hook sees how many steps ran. False when it did not end within 20 s.
        static bool Run(const Ref<System::Collections::IEnumerator>& routine, const std::function<void(int)>& beforeStep = nullptr)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (int step = 0;; ++step)
            {
                if (beforeStep)
                    beforeStep(step);
                if (!routine->MoveNext())
                    return true;
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }

        // Frames of the coroutine driver's clock until done holds (the transport gets a moment of
        // real time between them); false after 20 s. Settle: until every started coroutine ended.
        static bool Pump(const std::function<bool()>& done, float frame = 0.02f)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                fake_engine::CoroutineDriver::Frame(frame);
            }
            return true;
        }
        static bool Settle()
        {
            return Pump([] { return fake_engine::CoroutineDriver::Running() == 0; });
        }

        // "id:[args]" of every frame the gate received, in order (the header's integer arguments).
        std::vector<std::string> RequestArgs() const { return GateRequestArgs(server); }

        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
    };
}
