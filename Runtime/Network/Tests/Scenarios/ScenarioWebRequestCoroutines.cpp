// Web requests waited for by script coroutines, end to end in the headless player: a data
// folder whose "level0" holds two script components of this program's test script, the
// player started on it as the shell starts it (the shell's web functions installed), and the
// loopback HTTP server answering:
//   - a coroutine yields MorvaWebRequest.Send() and goes on, on the main thread, with the body;
//   - a coroutine yields a WWW and goes on, on the main thread, with its text;
//   - a WWW whose waiting script component is destroyed is cancelled.
#include <stdio.h>

#include <string>

#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Networking/WebRequest.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

using quorax::Ref;
using Enumerator = Ref<System::Collections::IEnumerator>;

// [SECTION] The test script. Plain values only in statics: no managed reference is kept there.
class WebScript : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(WebScript, "", "WebScript", MorvaEngine::ManagedBehaviour)

public:
    Enumerator FetchWithRequest(Ref<System::String> url)
    {
        Ref<MorvaEngine::Networking::MorvaWebRequest> request = MorvaEngine::Networking::MorvaWebRequest::Get(url);
        co_yield request->Send();
        s_RequestBody = scenario::Utf8(request->get_downloadHandler()->get_text());
        s_RequestDone = request->get_isDone();
        s_RequestOnMainThread = Thread::CurrentThreadIsMainThread();
        request->Dispose();
    }
    Enumerator FetchWithWWW(Ref<System::String> url)
    {
        Ref<MorvaEngine::WWW> www = quorax::New<MorvaEngine::WWW>(url);
        co_yield www;
        s_WWWText = scenario::Utf8(www->get_text());
        s_WWWOnMainThread = Thread::CurrentThreadIsMainThread();
        www->Dispose();
    }
    Enumerator WaitOn(Ref<MorvaEngine::WWW> www)
    {
        co_yield www;
        s_WaitEnded = true;
    }

    static inline std::string s_RequestBody;
    static inline bool s_RequestDone = false;
    static inline bool s_RequestOnMainThread = false;
    static inline std::string s_WWWText;
    static inline bool s_WWWOnMainThread = false;
    static inline bool s_WaitEnded = false;
};

QUORAX_REGISTER(WebScript, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(FetchWithRequest);
    QUORAX_METHOD(FetchWithWWW);
    QUORAX_METHOD(WaitOn);
}

namespace scenario_web_request_coroutines
{
    using scenario::Frame;

    const double kLimitSeconds = 60.0;  // real time; only a broken run comes near it

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"WebScript", "", "TestScripts.dll", 0});
        for (const char* name : {"Table", "Spare"})
        {
            DataFolderScriptComponent entry;
            entry.gameObject = name;
            entry.script = 0;
            options.m_ScriptComponents.push_back(entry);
        }
        return options;
    }

    Ref<WebScript> ScriptOn(const char* name)
    {
        GameObject* gameObject = scenario::FindGameObject(name);
        ManagedBehaviour* behaviour = gameObject != nullptr ? gameObject->QueryComponent<ManagedBehaviour>() : nullptr;
        if (behaviour == nullptr)
            return Ref<WebScript>();
        return quorax::As<WebScript>(Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(behaviour->GetInstance())));
    }

    // Frames until the condition holds or the real-time limit passes; false then.
    template<class Condition>
    bool FramesUntil(Condition&& condition)
    {
        const double start = GetTimeSinceStartup();
        while (!condition())
        {
            if (GetTimeSinceStartup() - start > kLimitSeconds)
                return false;
            Frame();
        }
        return true;
    }

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    void CheckWebRequestCoroutines(const std::string& bundle, int argc, char** argv)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/request", 200, "body of the request", {{"Content-Type", "text/plain"}}));
        server.AddRoute(httptest::MakeRoute("/www", 200, "text of the download", {{"Content-Type", "text/plain; charset=utf-8"}}));
        httptest::Route stalled = httptest::MakeRoute("/stalled", 200, std::string(4000, 's'));
        stalled.stallAfterBytes = 100;
        stalled.stallMs = 30000;  // longer than the run; the server's stop ends it
        server.AddRoute(stalled);
        CHECK(server.Start());

        InstallShellWebInterface();
        scenario::StartPlayer(bundle, argc, argv);
        Ref<WebScript> script = ScriptOn("Table");
        Ref<WebScript> spare = ScriptOn("Spare");
        CHECK(script.Get() != nullptr && spare.Get() != nullptr);
        if (script.Get() != nullptr && spare.Get() != nullptr)
        {
            Frame();
            CHECK(script->StartCoroutine(script->FetchWithRequest(S(server.BaseUrl() + "/request"))).Get() != nullptr);
            CHECK(script->StartCoroutine(script->FetchWithWWW(S(server.BaseUrl() + "/www"))).Get() != nullptr);
            CHECK(FramesUntil([] { return !WebScript::s_RequestBody.empty() && !WebScript::s_WWWText.empty(); }));
            printf("request: \"%s\", download: \"%s\"\n", WebScript::s_RequestBody.c_str(), WebScript::s_WWWText.c_str());
            CHECK(WebScript::s_RequestBody == "body of the request");
            CHECK(WebScript::s_RequestDone);
            CHECK(WebScript::s_RequestOnMainThread);
            CHECK(WebScript::s_WWWText == "text of the download");
            CHECK(WebScript::s_WWWOnMainThread);

            // The waiting script component goes away: nobody will read the download.
            Ref<MorvaEngine::WWW> stalledDownload = quorax::New<MorvaEngine::WWW>(S(server.BaseUrl() + "/stalled"));
            CHECK(spare->StartCoroutine(spare->WaitOn(stalledDownload)).Get() != nullptr);
            CHECK(server.WaitForRequests(3, 10000));
            Frame();
            CHECK(!stalledDownload->get_isDone());
            MorvaEngine::Object::Destroy(spare);
            CHECK(FramesUntil([&] { return stalledDownload->get_isDone(); }));
            CHECK(!WebScript::s_WaitEnded);
            stalledDownload->Dispose();
        }
        script = nullptr;
        spare = nullptr;
        GetInputManager().RequestQuit();
        Frame();
        UninstallShellWebInterface();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv,
                         {"morva_web_request_coroutines", &scenario_web_request_coroutines::ScenarioOptions,
                          &scenario_web_request_coroutines::CheckWebRequestCoroutines, "web request coroutines scenario passed"});
}
