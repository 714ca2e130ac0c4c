// The online services end to end in the headless player. The data folder's connect settings
// are in test mode and point at the loopback HTTP server this program starts before the
// build child writes them; the persistent, library and cache folders are fresh for every run
// of the program, and the preferences live in memory. The first run (in this process):
//   - the client posts the configuration request {"common": header} and becomes ready;
//   - a script's Update throws: the exception is posted to "<crash URL>/<cloud project id>";
//   - both scenes of the build list report their load ("morva.sceneLoad", perf.sceneLoadingTime.v1);
//   - the pause sends "appStart", "appInstall" and "deviceInfo" with the common header.
// A second run (a child over the same persistent folder) sends "appStart" and no
// "appInstall" or "deviceInfo". Every wait is bounded, and a watchdog ends a stuck run.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

// [SECTION] The test script: its Update throws once when asked.
std::atomic<bool> g_ConnectScriptThrows{false};

class ConnectScript : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ConnectScript, "", "ConnectScript", MorvaEngine::ManagedBehaviour)

public:
    void Update()
    {
        if (g_ConnectScriptThrows.exchange(false))
            quorax::Throw(quorax::New<System::InvalidOperationException>(QUORAX_STR("connect scenario failure")));
    }
};

QUORAX_REGISTER(ConnectScript, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Update);
}

namespace scenario_connect_services
{
    using namespace MorvaEngine::Connect;

    const char* const kServerVariable = "MORVA_CONNECT_SCENARIO_URL";
    const char* const kProjectId = "connect-scenario";
    const char* const kSecondRunSwitch = "--second-run";
    const double kWaitSeconds = 60.0;     // one wait; only a broken run comes near it
    const unsigned kWatchdogSeconds = 600;  // the whole program
    const char* const kEventsPath = "/events";
    const char* const kCrashPath = "/crash/connect-scenario";

    // [SECTION] The data folder
    void SetConnectManagers(Object& manager, void*)
    {
        const char* base = getenv(kServerVariable);
        if (base == nullptr)
            return;
        if (manager.Is<PlayerSettings>())
            static_cast<PlayerSettings&>(manager).cloudProjectId = kProjectId;
        if (!manager.Is<MorvaConnectSettings>())
            return;
        MorvaConnectSettings& settings = static_cast<MorvaConnectSettings&>(manager);
        settings.m_Enabled = true;
        settings.m_TestMode = true;  // automated runs are refused otherwise
        settings.m_TestConfigUrl = (std::string(base) + "/config").c_str();
        settings.m_TestEventUrl = (std::string(base) + kEventsPath).c_str();
        settings.GetCrashReportingSettings().m_Enabled = true;
        settings.GetCrashReportingSettings().m_EventUrl = (std::string(base) + "/crash").c_str();
        settings.GetAnalyticsSettings().m_Enabled = true;
    }

    DataFolderOptions Options()
    {
        DataFolderOptions options;
        options.setManagerFields = &SetConnectManagers;
        options.m_Scripts.push_back(DataFolderScript{"ConnectScript", "", "TestScripts.dll", 0});
        options.m_ScriptComponents.push_back(scenario::ScriptComponent("Thrower", 0));
        DataFolderScene second;
        second.path = "Assets/Scenes/Second.morva";
        options.m_Scenes.push_back(second);
        return options;
    }

    // [SECTION] The preferences: in memory, one store per process.
    std::mutex s_PreferencesLock;
    std::map<std::string, std::string> s_Preferences;

    void GetPreference(const char* key, core::string& out)
    {
        std::lock_guard<std::mutex> lock(s_PreferencesLock);
        const auto found = s_Preferences.find(key);
        out = found != s_Preferences.end() ? found->second.c_str() : "";
    }
    void SetPreference(const char* key, const char* value)
    {
        std::lock_guard<std::mutex> lock(s_PreferencesLock);
        s_Preferences[key] = value;
    }
    void SyncPreferences() {}

    // [SECTION] The player
    template<class Condition>
    bool FramesUntil(Condition&& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            scenario::Frame();
        }
        return true;
    }

    bool ClientIsReady()
    {
        const MorvaConnectClient* client = GetConnectClientIfExists();
        return client != nullptr && client->GetState() == kClientReady;
    }

    // No saved block is left to send (one posted but not yet answered stays, and a later run
    // would send it again).
    bool ArchiveIsEmpty()
    {
        MorvaConnectClient* client = GetConnectClientIfExists();
        MorvaEngine::CloudWebService::CloudServiceHandler* handler = client != nullptr ? client->GetServiceHandler() : nullptr;
        if (handler == nullptr || !handler->GetDispatcher().IsIdle())
            return false;
        std::error_code error;
        std::filesystem::directory_iterator blocks(handler->GetArchiveFolder().c_str(), error);
        return !error && blocks == std::filesystem::directory_iterator();
    }

    void StartServices(const std::string& bundle, int argc, char** argv)
    {
        const ConnectPreferenceStore store = {&GetPreference, &SetPreference, &SyncPreferences};
        SetConnectPreferenceStore(&store);
        InstallShellWebInterface();
        scenario::StartPlayer(bundle, argc, argv);
    }

    void QuitPlayer()
    {
        GetInputManager().RequestQuit();
        scenario::Frame();
        UninstallShellWebInterface();
        SetConnectPreferenceStore(nullptr);
    }

    bool LoadSecondScene()
    {
        LoadSceneOperation* load = GetSceneManager().LoadSceneByNameOrIndex("", 1, kSceneLoadSingle, false);
        if (load == nullptr)
            return false;
        FramesUntil([&] { return load->IsDone(); });  // the loading thread runs in real time
        const bool done = load->IsDone();
        load->Release();
        scenario::Frame();
        return done;
    }

    // [SECTION] The server's records
    struct Posts
    {
        std::vector<httptest::Request> config, events, crash;
        std::string eventBodies;
    };

    Posts PostsSince(const httptest::HttpTestServer& server, size_t first)
    {
        Posts posts;
        const std::vector<httptest::Request> requests = server.Requests();
        for (size_t i = first; i < requests.size(); ++i)
        {
            const httptest::Request& request = requests[i];
            if (request.method != "POST")
                continue;
            if (request.target == "/config")
                posts.config.push_back(request);
            else if (request.target == kEventsPath)
            {
                posts.events.push_back(request);
                posts.eventBodies += request.body;
            }
            else if (request.target == kCrashPath)
                posts.crash.push_back(request);
        }
        return posts;
    }

    bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    std::string EventName(const char* name) { return std::string("analytics.") + name + ".v1"; }

    bool WaitUntil(const httptest::HttpTestServer& server, size_t first, bool (*done)(const Posts&))
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWaitSeconds);
        while (!done(PostsSince(server, first)))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    bool FirstEventsArrived(const Posts& posts)
    {
        for (const char* name : {"appStart", "appInstall", "deviceInfo"})
            if (!Has(posts.eventBodies, EventName(name).c_str()))
                return false;
        // Both scenes of the build list report their load, to analytics and performance
        // reporting, and the start-up is timed.
        return Has(posts.eventBodies, "\"level_name\":\"Main\",\"level_num\":0,\"total_levels\":2") &&
               Has(posts.eventBodies, "\"level_name\":\"Second\",\"level_num\":1,\"total_levels\":2") &&
               Has(posts.eventBodies, "\"scene_name\":\"Second\",\"scene_index\":1") &&
               Has(posts.eventBodies, "\"type\":\"perf.startupTime.v1\"");
    }

    bool AppStartArrived(const Posts& posts) { return Has(posts.eventBodies, EventName("appStart").c_str()); }

    // [SECTION] The second run, in a child: it plays until the parent leaves a quit file.
    int SecondRun(int argc, char** argv)
    {
        const std::string bundle = argv[2];
        const std::string quitFile = argv[3];
        StartServices(bundle, argc, argv);
        const bool ready = FramesUntil(&ClientIsReady);
        if (!ready)
            fprintf(stderr, "the second run's client never became ready\n");
        PlayerPause(1);
        const bool told = FramesUntil([&] { return access(quitFile.c_str(), F_OK) == 0; });
        if (!told)
            fprintf(stderr, "the parent never said the second run may end\n");
        PlayerPause(0);
        QuitPlayer();
        return ready && told ? 0 : 1;
    }

    // [SECTION] The checks
    httptest::HttpTestServer* s_Server = nullptr;

    void CheckFirstRun(const std::string& bundle, int argc, char** argv)
    {
        httptest::HttpTestServer& server = *s_Server;
        StartServices(bundle, argc, argv);
        CHECK(FramesUntil(&ClientIsReady));

        Posts posts = PostsSince(server, 0);
        CHECK(posts.config.size() == 1);
        if (!posts.config.empty())
        {
            const std::string& body = posts.config[0].body;
            printf("configuration request: %.120s...\n", body.c_str());
            CHECK(body.rfind("{\"common\":{\"appid\":\"connect-scenario\"", 0) == 0);
            CHECK(posts.config[0].Header("Content-Type") == "application/json");
        }

        g_ConnectScriptThrows = true;
        CHECK(FramesUntil([&] { return !PostsSince(server, 0).crash.empty(); }));
        posts = PostsSince(server, 0);
        if (!posts.crash.empty())
        {
            const std::string& report = posts.crash[0].body;
            printf("crash report: %.160s...\n", report.c_str());
            CHECK(report.rfind("{\"project_id\":\"connect-scenario\"", 0) == 0);
            CHECK(Has(report, "connect scenario failure"));
            CHECK(Has(report, "\"counter\":1"));
        }

        CHECK(LoadSecondScene());
        // The pause saves the open block; the resume's dispatcher sends it.
        PlayerPause(1);
        scenario::Frame();
        PlayerPause(0);
        CHECK(FramesUntil([&] { return FirstEventsArrived(PostsSince(server, 0)); }));
        posts = PostsSince(server, 0);
        printf("first run: %zu event posts\n", posts.events.size());
        CHECK(FirstEventsArrived(posts));
        CHECK(Has(posts.eventBodies, "\"common\":{\"appid\":\"connect-scenario\""));
        CHECK(FramesUntil(&ArchiveIsEmpty));
        QuitPlayer();

        // The second run, over the same persistent folder.
        const size_t before = server.RequestCount();
        const std::string quitFile = bundle + "/../second-run-may-end";
        std::string log;
        bool childPassed = false;
        std::thread child([&] {
            childPassed = scenario::RunSelf(std::string(kSecondRunSwitch) + " '" + bundle + "' '" + quitFile + "'", quitFile, log,
                                            "the second run");
        });
        const bool arrived = WaitUntil(server, before, &AppStartArrived);
        std::ofstream(quitFile) << "end\n";
        child.join();
        CHECK(childPassed);
        CHECK(arrived);
        posts = PostsSince(server, before);
        printf("second run: %zu event posts\n", posts.events.size());
        CHECK(posts.config.size() == 1);
        CHECK(!Has(posts.eventBodies, EventName("deviceInfo").c_str()));
        CHECK(!Has(posts.eventBodies, EventName("appInstall").c_str()));
    }

    // Ends the program when it outlives every bounded wait together.
    void StartWatchdog()
    {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(kWatchdogSeconds));
            fprintf(stdout, "FAILED: the scenario ran longer than %u s\n", kWatchdogSeconds);
            fflush(stdout);
            _exit(1);
        }).detach();
    }

    // Fresh persistent, library and cache folders for this program and its children.
    std::string MakeHomeFolders()
    {
        std::string home = "/tmp/morva_connect_home_XXXXXX";
        if (mkdtemp(home.data()) == nullptr)
            return std::string();
        setenv("MORVA_DOCUMENTS_PATH", (home + "/Documents").c_str(), 1);
        setenv("MORVA_LIBRARY_PATH", (home + "/Library").c_str(), 1);
        setenv("MORVA_CACHES_PATH", (home + "/Caches").c_str(), 1);
        return home;
    }

    int RunParent(int argc, char** argv)
    {
        StartWatchdog();
        const std::string home = MakeHomeFolders();
        if (home.empty())
        {
            printf("FAILED: no temporary folder\n");
            return 1;
        }
        httptest::ServerOptions serverOptions;
        serverOptions.maxSeconds = kWatchdogSeconds;
        httptest::HttpTestServer server(serverOptions);
        server.AddRoute(httptest::MakeRoute("/config", 200, "{\"connect\":{\"enabled\":true}}", {{"ETag", "\"scenario\""}}));
        server.AddRoute(httptest::MakeRoute(kEventsPath, 200, ""));
        server.AddRoute(httptest::MakeRoute(kCrashPath, 200, ""));
        int result = 1;
        if (server.Start())
        {
            setenv(kServerVariable, server.BaseUrl().c_str(), 1);
            s_Server = &server;
            result = scenario::Run(argc, argv,
                                   {"morva_connect_services", &Options, &CheckFirstRun, "connect services scenario passed"});
            s_Server = nullptr;
        }
        else
            printf("FAILED: the test server did not start\n");
        server.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        return result;
    }
}

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], scenario_connect_services::kSecondRunSwitch) == 0)
        return scenario_connect_services::SecondRun(argc, argv);
    if (argc >= 3 && strcmp(argv[1], "--build") == 0)
        return scenario::Run(argc, argv, {"morva_connect_services", &scenario_connect_services::Options, nullptr, ""});
    return scenario_connect_services::RunParent(argc, argv);
}
