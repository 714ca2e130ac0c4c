// The account sign-in against a hostile web host in the headless player: HttpApi's one host is
// an https server (the HTTP test server over TLS, its authority trusted through the shell's
// setting) that answers the login post (50001) with a 307 to a plain-http gate on loopback.
// The engine's web request refuses the hop off https: the plain gate never hears of the post,
// the engine logs the refusal once, and the sign-in ends as a failed request.
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace
{
    using quorax::Ref;
    using scenario::Frame;

    constexpr int32_t kLoginId = 50001;
    constexpr const char* kPassword = "hunter2-secret";
    constexpr const char* kRefusalPrefix = "MorvaWebRequest: the redirect from ";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", 0));
        return options;
    }

    // [SECTION] The engine log while the play runs
    std::mutex s_LogMutex;
    std::vector<std::string> s_Log;
    void OnLog(const core::string& message, const core::string&, int, bool)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_Log.emplace_back(message.c_str(), message.size());
    }
    std::vector<std::string> LogLines()
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        return s_Log;
    }

    // The sign-in's failure as HttpApi records it: a kind-2 timing of the login.
    Ref<game::TimingRecord> LoginFailure()
    {
        for (int32_t i = 0; i < game::HttpApi::timings->get_Count(); ++i)
        {
            Ref<game::TimingRecord> record = game::HttpApi::timings->get_Item(i);
            if (record->id == kLoginId && record->kind == 2)
                return record;
        }
        return Ref<game::TimingRecord>();
    }

    template<class F>
    bool Until(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Frame();
            usleep(2000);
        }
        return true;
    }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        GetEngineCallbacks().logCallbacks.Register(OnLog);
        // The engine's web requests run over the shell's HTTP connections, as in the program.
        InstallShellWebInterface();
        scenario::StartPlayer(bundle, argc, argv);
        Frame();
        CHECK(game::GameRoot::get_Instance().Get() != nullptr && game::BaseFun::coroutineRunner.Get() != nullptr);

        // The plain listener: a gate that would take the post.
        httptest::HttpTestServer plain;
        plain.SetGate({ game::HttpApi::kPath });
        CHECK(plain.Start());
        // The hostile host: every post to the gate's path moves, keeping its body, to plain http.
        httptest::ServerOptions secure;
        secure.tls = true;
        httptest::HttpTestServer host(secure);
        host.AddRoute(httptest::MakeRoute(game::HttpApi::kPath, 307, "moved",
                                          { { "Location", plain.BaseUrl() + game::HttpApi::kPath } }));
        CHECK(host.Start());
        WWWConnectionSettings settings = GetWWWConnectionSettings();
        settings.caFile = host.CaFile();
        SetWWWConnectionSettings(settings);

        Ref<game::HttpApi> http = game::HttpApi::get_Instance();
        http->urlPrefix = S("https://");
        http->port = host.Port();
        http->goodUrls->Clear();
        http->goodUrls->Add(S(host.BaseUrl() + game::HttpApi::kPath));
        game::HttpApi::timings->Clear();

        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->accountName = S("player1");
        api->password = S(kPassword);
        api->externalKind = 0;
        CHECK(api->LoginByAccount() == 1);
        CHECK(Until([&] { return LoginFailure().Get() != nullptr || plain.RequestCount() > 0; }));
        // A hop wrongly followed would land shortly after the refusal's time.
        for (int i = 0; i < 10; ++i)
        {
            Frame();
            usleep(20000);
        }

        CHECK(plain.RequestCount() == 0);
        CHECK(plain.GateFrames().empty());
        CHECK(host.RequestCount() == 1);
        const std::vector<httptest::Request> posts = host.Requests();
        CHECK(!posts.empty() && posts[0].method == "POST");
        Ref<game::TimingRecord> failure = LoginFailure();
        CHECK(failure.Get() != nullptr);
        if (failure.Get() != nullptr)
            CHECK(scenario::Utf8(failure->text).find("Encountered invalid redirect") != std::string::npos);
        int refusals = 0;
        bool passwordLogged = false;
        for (const std::string& line : LogLines())
        {
            if (line.rfind(kRefusalPrefix, 0) == 0)
            {
                ++refusals;
                CHECK(line == kRefusalPrefix + host.BaseUrl() + " to " + plain.BaseUrl() +
                                  " was refused: a request made over https stays on https");
            }
            passwordLogged = passwordLogged || line.find(kPassword) != std::string::npos;
        }
        CHECK(refusals == 1);
        CHECK(!passwordLogged);

        GetEngineCallbacks().logCallbacks.Unregister(OnLog);
        host.Stop();
        plain.Stop();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_sign_in_redirect", &ScenarioOptions, &Play, "sign-in redirect scenario passed" });
}
