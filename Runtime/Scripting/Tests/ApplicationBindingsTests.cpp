// The internal calls of MorvaEngine.Application, SystemInfo, AsyncOperation and
// System.Diagnostics.Process, and the
// forwarder of engine log entries to Application.CallLogCallback (the managed API's, which
// hands them to the subscribed handlers).
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostProcess.h"
#include "Platform/Host/HostURLOpener.h"
#include "Platform/ClassLibrary/Diagnostics/Process.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/ScriptBindings/ApplicationBindings.h"
#include "Runtime/Core/ScriptBindings/AsyncOperationBindings.h"
#include "Runtime/Core/ScriptBindings/ProcessBindings.h"
#include "Runtime/Core/ScriptBindings/SystemInfoBindings.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace application_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace AB = ApplicationBindings;
    namespace AOB = AsyncOperationBindings;

    TEST(ApplicationBindings, FixedFactsOfThePlayer)
    {
        EXPECT_EQ(AB::get_platform(), 8);
        EXPECT_EQ(AB::get_isEditor(), 0);
        EXPECT_EQ(SystemInfoBindings::get_operatingSystemFamily(), 0);
        EXPECT_EQ(Text(AB::get_morvaVersion()), "5.8.2f4");
    }

    TEST(ApplicationBindings, DataAndStreamingAssetsPaths)
    {
        const std::string data = AppendPathName(GetApplicationContentsPath(), core::string("Data")).c_str();
        EXPECT_EQ(Text(AB::get_dataPath()), data);
        EXPECT_EQ(Text(AB::get_streamingAssetsPath()), data + "/Raw");
    }

    TEST(ApplicationBindings, QuitSetsBothQuitRequests)
    {
        ScopedGlobalManager<InputManager> input(kInputManagerSlot);
        AB::Quit();
        EXPECT_TRUE(input->IsQuitRequested());
        EXPECT_TRUE(input->IsStopPlayerRequested());
    }

    TEST(ApplicationBindings, RunInBackgroundNeedsThePlayerSettingsFlag)
    {
        ScopedGlobalManager<PlayerSettings> settings(kPlayerSettingsSlot);
        settings->runInBackground = true;
        EXPECT_EQ(AB::get_runInBackground(), 1);
        SetGameManager(kPlayerSettingsSlot, nullptr);
        EXPECT_EQ(AB::get_runInBackground(), 0) << "no settings";
        SetGameManager(kPlayerSettingsSlot, &*settings);
        settings->runInBackground = false;
        EXPECT_EQ(AB::get_runInBackground(), 0);
    }

    TEST(ApplicationBindings, TargetFrameRateRoundTrips)
    {
        const int32_t saved = AB::get_targetFrameRate();
        AB::set_targetFrameRate(30);
        EXPECT_EQ(AB::get_targetFrameRate(), 30);
        AB::set_targetFrameRate(saved);
    }

    TEST(ApplicationBindings, OpenURLHandsTheExactTextToTheSystem)
    {
        host::ResetOpenedURLs();
        const char kURL[] = "https://example.test/p?q=1&r=%C3%A4#frag";
        AB::OpenURL(SStr(kURL));
        ASSERT_EQ(host::GetOpenedURLCount(), 1u);
        EXPECT_STREQ(host::GetOpenedURL(0), kURL);
        AB::OpenURL(SStr("not a url"));
        EXPECT_EQ(host::GetOpenedURLCount(), 1u) << "the system refuses what is no URL";
        host::ResetOpenedURLs();
    }

    TEST(ProcessBindings, TheFileNameReachesThePlatformsRecordAndNothingRuns)
    {
        host::ResetStartedProcesses();
        EXPECT_TRUE(ScriptingBoolToNative(ProcessBindings::StartWithSystem(SStr("/data/client-update.pkg"))));
        EXPECT_FALSE(ScriptingBoolToNative(ProcessBindings::StartWithSystem(SStr(""))));
        host::SetProcessStartRefused(true);
        EXPECT_FALSE(ScriptingBoolToNative(ProcessBindings::StartWithSystem(SStr("/data/second.pkg"))));
        ASSERT_EQ(host::GetStartedProcessCount(), 2u);
        EXPECT_STREQ(host::GetStartedProcess(0), "/data/client-update.pkg");
        EXPECT_STREQ(host::GetStartedProcess(1), "/data/second.pkg");
        EXPECT_EQ(host::GetStartedProcess(2), nullptr);
        host::ResetStartedProcesses();
    }

    TEST(ProcessBindings, ManagedStartAnswersAProcessOnlyWhenThePlatformStartedOne)
    {
        using System::Diagnostics::Process;
        using quorax::Ref;
        host::ResetStartedProcesses();
        Ref<Process> started = Process::Start(Ref<System::String>(QuoraxStringNew("/data/a.pkg")));
        ASSERT_NE(started.Get(), nullptr);
        EXPECT_EQ(Utf8(started->get_StartFileName()), "/data/a.pkg");
        host::SetProcessStartRefused(true);
        EXPECT_EQ(Process::Start(Ref<System::String>(QuoraxStringNew("/data/b.pkg"))).Get(), nullptr);
        EXPECT_EQ(host::GetStartedProcessCount(), 2u);
        EXPECT_TRUE(RaisedMessage<System::InvalidOperationException>([] { Process::Start(quorax::Ref<System::String>(QuoraxStringNew(""))); }).size() > 0);
        EXPECT_TRUE(RaisedMessage<System::ArgumentNullException>([] { Process::Start(quorax::Ref<System::String>()); }).size() > 0);
        host::ResetStartedProcesses();
    }

    // What the player's request received; the clamp is the player's own.
    std::vector<std::pair<std::string, int>> s_ScreenshotRequests;
    void RecordScreenshotRequest(const char* fileName, int superSize) { s_ScreenshotRequests.emplace_back(fileName, superSize); }

    TEST(ApplicationBindings, CaptureScreenshotReachesThePlayersRequestOrNothing)
    {
        const ScreenshotRequestFunction saved = GetScreenshotRequestFunction();
        s_ScreenshotRequests.clear();
        SetScreenshotRequestFunction(nullptr);
        AB::CaptureScreenshot(SStr("dropped.png"), 1);
        SetScreenshotRequestFunction(&RecordScreenshotRequest);
        AB::CaptureScreenshot(SStr("shot.png"), 40);
        AB::CaptureScreenshot(nullptr, -3);
        SetScreenshotRequestFunction(saved);
        const std::vector<std::pair<std::string, int>> expected = {{"shot.png", 40}, {"", -3}};
        EXPECT_EQ(s_ScreenshotRequests, expected);
    }

    TEST(SystemInfoBindings, TheDeviceIdentifierIsTheShells)
    {
        HostDeviceFactHandlers facts = {};
        facts.uniqueIdentifier = [] { return "a1b2c3"; };
        HostInstallDeviceFactHandlers(&facts);
        EXPECT_EQ(Text(SystemInfoBindings::get_deviceUniqueIdentifier()), "a1b2c3");
        facts.uniqueIdentifier = [] { return static_cast<const char*>(nullptr); };
        HostInstallDeviceFactHandlers(&facts);
        EXPECT_EQ(Text(SystemInfoBindings::get_deviceUniqueIdentifier()), "");
        HostInstallDeviceFactHandlers(nullptr);
    }

    // [SECTION] The log forwarder
    // What the subscribed handler saw: "message|stack trace|type" of the last entry. It
    // throws for the next failures entries.
    struct HandledLogs
    {
        int calls;
        int failures;
        std::string last;
    };
    HandledLogs s_HandledLogs;
    quorax::Ref<MorvaEngine::Application::LogCallback> s_LogHandler;  // static storage: a root

    void HandleLog(quorax::Ref<System::String> message, quorax::Ref<System::String> stackTrace, MorvaEngine::LogType type)
    {
        ++s_HandledLogs.calls;
        s_HandledLogs.last = Utf8(message) + "|" + Utf8(stackTrace) + "|" + std::to_string((int)type);
        if (s_HandledLogs.failures > 0)
        {
            --s_HandledLogs.failures;
            quorax::Throw(quorax::New<System::InvalidOperationException>(QUORAX_STR("log handler failed")));
        }
    }

    class LogForwarderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_HandledLogs = HandledLogs();
            s_LogHandler = MorvaEngine::Application::LogCallback::Create(&HandleLog);
            MorvaEngine::Application::add_logMessageAnyThread(s_LogHandler);
            AB::SetLogCallbackDefined(0);  // subscribing defined it: each test starts without the hook
        }
        void TearDown() override
        {
            AB::SetLogCallbackDefined(0);
            MorvaEngine::Application::remove_logMessageAnyThread(s_LogHandler);
            s_LogHandler = nullptr;
        }
        static int Forwarded() { return s_HandledLogs.calls; }
        static std::string Last() { return s_HandledLogs.last; }
        static bool Registered() { return GetEngineCallbacks().logCallbacks.IsRegistered(&AB::ForwardLogToManaged); }
    };

    TEST_F(LogForwarderTest, DefiningTwiceRegistersOnceAndUndefiningTwiceIsHarmless)
    {
        ManagedManagerScope manager;
        manager.Start();
        AB::SetLogCallbackDefined(1);
        AB::SetLogCallbackDefined(7);  // any non-zero value is true
        EXPECT_TRUE(Registered());
        LogCapture log;
        LogString("once");
        EXPECT_EQ(Forwarded(), 1);
        EXPECT_EQ(Last(), "once||3");
        AB::SetLogCallbackDefined(0);
        EXPECT_FALSE(Registered());
        AB::SetLogCallbackDefined(0);
        EXPECT_FALSE(Registered());
        LogString("gone");
        EXPECT_EQ(Forwarded(), 1);
    }

    TEST_F(LogForwarderTest, NothingWithoutAScriptingManagerOrOnAnUnattachedThread)
    {
        ASSERT_EQ(GetGameManagerIfExists(kManagedManagerSlot), nullptr);
        AB::ForwardLogToManaged(core::string("no manager"), core::string(), 3, true);
        EXPECT_EQ(Forwarded(), 0);

        ManagedManagerScope manager;
        manager.Start();
        std::thread worker([] { AB::ForwardLogToManaged(core::string("worker"), core::string(), 3, false); });
        worker.join();
        EXPECT_EQ(Forwarded(), 0);
        AB::ForwardLogToManaged(core::string("main"), core::string("at Main()"), 2, true);
        EXPECT_EQ(Forwarded(), 1);
        EXPECT_EQ(Last(), "main|at Main()|2");
    }

    TEST_F(LogForwarderTest, AThrowingCallbackNeverReachesTheLogger)
    {
        ManagedManagerScope manager;
        manager.Start();
        AB::SetLogCallbackDefined(1);
        s_HandledLogs.failures = 1;
        LogCapture log;
        ErrorString("first");
        ErrorString("second");
        EXPECT_EQ(Forwarded(), 2);
        EXPECT_EQ(Last(), "second||0");
        ASSERT_EQ(log.entries.size(), 2u);
        EXPECT_EQ(log.entries[0].message, "first");
        EXPECT_EQ(log.entries[1].message, "second");
    }

    // [SECTION] AsyncOperation
    class TestOperation final : public AsyncOperation
    {
    public:
        explicit TestOperation(bool* deleted) : m_Deleted(deleted) {}
        ~TestOperation() override { *m_Deleted = true; }
        bool IsDone() override { return done; }
        float GetProgress() override { return 0.25f; }
        int GetPriority() override { return priority; }
        void SetPriority(int value) override { priority = value; }
        bool GetAllowSceneActivation() override { return allow; }
        void SetAllowSceneActivation(bool value) override { allow = value; }

        bool done = false;
        int priority = 3;
        bool allow = true;

    private:
        bool* m_Deleted;
    };

    class AsyncOperationBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            m_Operation = new TestOperation(&m_Deleted);
            m_Wrapper = ScriptingAsyncOperationNew(m_Operation);
            m_Keep.Reset(m_Wrapper);
        }
        void TearDown() override { AOB::InternalDestroy(m_Wrapper); }

        ManagedManagerScope m_Manager;
        bool m_Deleted = false;
        TestOperation* m_Operation = nullptr;
        ScriptingObjectPtr m_Wrapper = nullptr;
        StrongHandle m_Keep;
    };

    TEST_F(AsyncOperationBindingsTest, ForwardsToTheOperation)
    {
        ASSERT_NE(m_Wrapper, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(m_Wrapper), ManagedClassOf<MorvaEngine::AsyncOperation>());
        EXPECT_EQ(AOB::get_isDone(m_Wrapper), 0);
        m_Operation->done = true;
        EXPECT_EQ(AOB::get_isDone(m_Wrapper), 1);
        EXPECT_EQ(AOB::get_progress(m_Wrapper), 0.25f);
        AOB::set_priority(m_Wrapper, 9);
        EXPECT_EQ(AOB::get_priority(m_Wrapper), 9);
        AOB::set_allowSceneActivation(m_Wrapper, 0);
        EXPECT_EQ(AOB::get_allowSceneActivation(m_Wrapper), 0);
    }

    TEST_F(AsyncOperationBindingsTest, ANegativePriorityIsLoggedOnceAndStoredAsZero)
    {
        LogCapture log;
        AOB::set_priority(m_Wrapper, -5);
        EXPECT_EQ(log.Count("Priority can't be set to negative value"), 1);
        EXPECT_EQ(m_Operation->priority, 0);
    }

    TEST_F(AsyncOperationBindingsTest, DestroyGivesTheReferenceBackOnce)
    {
        m_Operation->Retain();  // the test's own
        AOB::InternalDestroy(m_Wrapper);
        AOB::InternalDestroy(m_Wrapper);
        EXPECT_FALSE(m_Deleted);
        EXPECT_EQ(m_Operation->GetReferenceCount(), 1);
        m_Operation->Release();
        EXPECT_TRUE(m_Deleted);
    }

    TEST_F(AsyncOperationBindingsTest, AWrapperWithoutItsOperationRaisesGetRef)
    {
        AOB::InternalDestroy(m_Wrapper);
        EXPECT_TRUE(m_Deleted);
        using NRE = System::NullReferenceException;
        EXPECT_EQ(RaisedMessage<NRE>([&] { AOB::get_isDone(m_Wrapper); }), "GetRef");
        EXPECT_EQ(RaisedMessage<NRE>([&] { AOB::get_progress(nullptr); }), "GetRef");
        EXPECT_EQ(RaisedMessage<NRE>([&] { AOB::set_allowSceneActivation(m_Wrapper, 1); }), "GetRef");
        // The negative priority is reported before the receiver is looked at.
        LogCapture log;
        EXPECT_EQ(RaisedMessage<NRE>([&] { AOB::set_priority(nullptr, -1); }), "GetRef");
        EXPECT_EQ(log.Count("Priority can't be set to negative value"), 1);
        AOB::InternalDestroy(nullptr);
    }
}

}  // namespace application_bindings_tests
