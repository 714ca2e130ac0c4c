// The connect settings manager and its records, and the connect client against the loopback
// HTTP server: configuration request, ready step with the pending queue, pause and resume,
// the app-running schedule, the enable count, a failed configuration download, and which
// thread runs the ready step.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Cloud/CloudServiceHandler.h"
#include "Runtime/Network/Cloud/CloudWebServicesManager.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Network/Connect/PersistentValues.h"
#include "Runtime/Network/Tests/CloudTestSupport.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace connect_client_tests
{
    using namespace MorvaEngine::Connect;
    using namespace MorvaEngine::CloudWebService;
    using namespace cloud_test;

    // SetFolderSources takes plain functions, which cannot capture the fixture, so the path goes
    // through this global. It must be set before the handler asks for its folder.
    std::string g_Persistent;
    core::string Persistent() { return core::string(g_Persistent.c_str()); }

    // Reset gives the new object its default values. The caller owns the result and deletes it
    // with DeleteObjectInternal.
    MorvaConnectSettings* MakeSettings()
    {
        MorvaConnectSettings* settings = static_cast<MorvaConnectSettings*>(Object::CreateInstanceOfType(
            TypeOf<MorvaConnectSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        return settings;
    }

    // [SECTION] Settings
    TEST(ConnectSettingsTest, RecordsAreStoredInOrderWithTheirResetValues)
    {
        MorvaConnectSettings* settings = MakeSettings();
        const std::string tree = DumpTypeTree(serializetest::TreeOf(*settings)).c_str();
        const char* const order[] = {"m_Enabled", "m_TestMode", "m_TestEventUrl", "m_TestConfigUrl", "m_TestInitMode",
                                     "CrashReportingSettings", "m_EventUrl", "MorvaPurchasingSettings",
                                     "MorvaAnalyticsSettings", "m_InitializeOnStartup", "MorvaAdsSettings",
                                     "m_EnabledPlatforms", "m_IosGameId", "m_AndroidGameId", "PerformanceReportingSettings"};
        size_t at = 0;
        for (const char* name : order)
        {
            // Each search starts at the previous hit, so a field stored earlier than its place in
            // the list is not found and the test fails with the tree printed.
            const size_t found = tree.find(name, at);
            ASSERT_NE(found, std::string::npos) << name << "\n" << tree;
            at = found;
        }
        EXPECT_NE(tree.find("unsigned int m_EnabledPlatforms"), std::string::npos) << tree;

        EXPECT_FALSE(settings->GetAnalyticsSettings().m_Enabled);
        EXPECT_TRUE(settings->GetAnalyticsSettings().m_InitializeOnStartup);
        EXPECT_EQ(settings->GetAdsSettings().m_EnabledPlatforms, 0xFFFFFFFFu);
        EXPECT_TRUE(settings->GetAdsSettings().m_InitializeOnStartup);
        // Each record must point back to the settings object that holds it.
        for (int i = 0; i < MorvaConnectSettings::kRecordCount; ++i)
            EXPECT_EQ(settings->GetRecord(i)->GetOwner(), settings);

        // Every value set here differs from its reset value, so finding it in the second object
        // proves that it went through the bytes.
        settings->m_TestMode = true;
        settings->m_TestInitMode = 2;
        settings->m_TestConfigUrl = "http://c";
        settings->GetCrashReportingSettings().m_EventUrl = "http://crash";
        settings->GetCrashReportingSettings().m_Enabled = true;
        settings->GetAdsSettings().m_EnabledPlatforms = 5;
        settings->GetAdsSettings().m_IosGameId = "ios";
        settings->GetAnalyticsSettings().m_TestEventUrl = "http://e";
        settings->GetPerformanceReportingSettings().m_Enabled = true;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*settings);
        // The stream is padded to four bytes; a string such as "ios", with three characters, would
        // otherwise leave it uneven.
        EXPECT_EQ(bytes.size() % 4, 0u);

        MorvaConnectSettings* read = MakeSettings();
        ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
        EXPECT_TRUE(read->m_TestMode);
        EXPECT_EQ(read->m_TestInitMode, 2);
        EXPECT_STREQ(read->m_TestConfigUrl.c_str(), "http://c");
        EXPECT_STREQ(read->GetCrashReportingSettings().m_EventUrl.c_str(), "http://crash");
        EXPECT_TRUE(read->GetCrashReportingSettings().m_Enabled);
        EXPECT_EQ(read->GetAdsSettings().m_EnabledPlatforms, 5u);
        EXPECT_STREQ(read->GetAdsSettings().m_IosGameId.c_str(), "ios");
        EXPECT_STREQ(read->GetAnalyticsSettings().m_TestEventUrl.c_str(), "http://e");
        EXPECT_TRUE(read->GetPerformanceReportingSettings().m_Enabled);

        // Reset keeps the test URLs.
        read->Reset();
        EXPECT_FALSE(read->m_TestMode);
        EXPECT_EQ(read->m_TestInitMode, 0);
        EXPECT_STREQ(read->m_TestConfigUrl.c_str(), "http://c");
        EXPECT_STREQ(read->GetAnalyticsSettings().m_TestEventUrl.c_str(), "http://e");
        EXPECT_EQ(read->GetAdsSettings().m_EnabledPlatforms, 0xFFFFFFFFu);
        EXPECT_TRUE(read->GetAdsSettings().m_IosGameId.empty());
        EXPECT_FALSE(read->GetPerformanceReportingSettings().m_Enabled);

        DeleteObjectInternal(read);
        DeleteObjectInternal(settings);
        DestroyConnectClient();
    }

    TEST(ConnectServiceUrlTest, OnlyHttpsHostsAreTaken)
    {
        // The hosts are kept for the whole process and picked up when a ConnectConfig is
        // constructed, so the config has to be created after this call. The plain http host and
        // the null one both leave their end points empty.
        SetConnectServiceUrls("https://config.example", "http://plain", nullptr);
        ConnectConfig config;
        EXPECT_STREQ(config.configUrl.c_str(), "https://config.example");
        EXPECT_TRUE(config.eventsEndPoint.empty());
        EXPECT_TRUE(config.eventsNewEndPoint.empty());
        // The same check as the remote document's: the scheme in any case.
        SetConnectServiceUrls("HTTPS://Config.Example", "Https://events.example/v1", "ftp://events.example");
        ConnectConfig mixed;
        EXPECT_STREQ(mixed.configUrl.c_str(), "HTTPS://Config.Example");
        EXPECT_STREQ(mixed.eventsEndPoint.c_str(), "Https://events.example/v1");
        EXPECT_TRUE(mixed.eventsNewEndPoint.empty());
        // Clears the hosts again, so that no later test builds a configuration with the example
        // ones.
        SetConnectServiceUrls("", "", "");
        EXPECT_TRUE(ConnectConfig().configUrl.empty());
    }

    // [SECTION] The client
    class Marker : public CloudServiceEvent
    {
    public:
        // An event the tests can recognise on the server: the name "first" is posted as the type
        // "analytics.first.v1".
        explicit Marker(const char* name) : CloudServiceEvent(name, kDeliverWhenBlockCloses) {}
    };

    // Runs the whole client against a local server. A test reports a session change, runs frames
    // until the client reaches a state, then looks at the requests the server recorded. Time comes
    // from the virtual clock, and files go to the scratch folder.
    class ConnectClientTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            DestroyConnectClient();  // one left by the session tests' announcements
            // The path and the folder sources are in place before the test first uses the client,
            // so its values and archive land in the scratch folder.
            g_Persistent = m_Folder.Path() + "/documents";
            CloudServiceHandler::SetFolderSources(&Persistent, &Persistent);
            m_Server.AddRoute(httptest::MakeRoute("/config", 200, m_ConfigAnswer, {{"ETag", "\"c1\""}}));
            m_Server.AddRoute(httptest::MakeRoute("/events", 200, ""));
            ASSERT_TRUE(m_Server.Start());
            m_Cloud = static_cast<CloudWebServicesManager*>(Object::CreateInstanceOfType(
                TypeOf<CloudWebServicesManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kCloudWebServicesManagerSlot, m_Cloud);
            m_Settings = MakeSettings();
            // Test mode makes the client use the two loopback addresses set below in place of the
            // service hosts.
            m_Settings->m_TestMode = true;
            m_Settings->m_TestConfigUrl = (m_Server.BaseUrl() + "/config").c_str();
            m_Settings->m_TestEventUrl = (m_Server.BaseUrl() + "/events").c_str();
            SetGameManager(kMorvaConnectSettingsSlot, m_Settings);
        }
        void TearDown() override
        {
            // The client goes first because it works with the settings and the cloud manager. Each
            // slot is then cleared before its object is deleted, so a lookup cannot return a
            // deleted object.
            DestroyConnectClient();
            SetGameManager(kMorvaConnectSettingsSlot, nullptr);
            DeleteObjectInternal(m_Settings);
            SetGameManager(kCloudWebServicesManagerSlot, nullptr);
            DeleteObjectInternal(m_Cloud);
            CloudServiceHandler::SetFolderSources(nullptr, nullptr);
        }

        static MorvaConnectClient& Client() { return GetConnectClient(); }
        // Goes through the engine's session callback, the way the player reports a change, instead
        // of calling the client directly.
        static void Session(int state, uint64_t id) { GetEngineCallbacks().playerSessionStateChanged.Invoke(state, id, 0); }
        // Runs only the cloud manager's slot. The app-running schedule has a slot of its own,
        // which its test calls separately.
        static void Frame() { GetPlayerLoopSlots().slots[CloudWebServicesManager::kCloudPlayerLoopSlot](); }
        // Frames have to run during the wait, since the state changes only as they carry the work
        // forward. The result is false if the state never came, so callers assert on it.
        bool PumpUntilState(int32_t state)
        {
            return network_test::PumpUntil([&] {
                Frame();
                return Client().GetState() == state;
            });
        }
        // Compares the whole target, and adds each comparison as 0 or 1.
        size_t RequestsTo(const std::string& path)
        {
            size_t n = 0;
            for (const httptest::Request& request : m_Server.Requests())
                n += request.target == path;
            return n;
        }
        // Joins the bodies in the order the server recorded them, so a position in the text tells
        // order only within one request.
        std::string EventBodies()
        {
            std::string all;
            for (const httptest::Request& request : m_Server.Requests())
                if (request.target == "/events")
                    all += request.body;
            return all;
        }
        size_t EventsPosted(const char* name)
        {
            const std::string bodies = EventBodies();
            // The quotes and the version suffix make this match a whole type: looking for
            // "appStart" cannot hit a longer name that begins the same way.
            const std::string type = std::string("\"analytics.") + name + ".v1\"";
            size_t n = 0;
            for (size_t at = bodies.find(type); at != std::string::npos; at = bodies.find(type, at + 1))
                ++n;
            return n;
        }
        // Until the event was posted and nothing is left to send. Blocks close in queueing
        // order and a closed block the dispatcher could not take waits in the archive, so every
        // event queued before it has been posted too.
        bool PumpUntilDelivered(const char* name)
        {
            return network_test::PumpUntil([&] {
                Frame();
                CloudServiceHandler* handler = Client().GetServiceHandler();
                // The event being posted is not enough: the dispatcher may still be sending, or
                // closed blocks may wait on disk. The null check comes before the handler is used,
                // as the client may have none yet.
                return EventsPosted(name) > 0 && handler != nullptr && handler->GetDispatcher().IsIdle() &&
                       ListNames(handler->GetArchiveFolder().c_str()).empty();
            });
        }

        // Declared first and so destroyed last: the server stops and the folder is removed while
        // the virtual clock is still installed.
        VirtualClock m_Clock;
        ScratchFolder m_Folder;
        // SetUp puts this in the /config route. The protocol version of -1 stands for no change.
        std::string m_ConfigAnswer = "{\"connect\":{\"protocol_version\":-1}}";
        httptest::HttpTestServer m_Server;
        CloudWebServicesManager* m_Cloud = nullptr;
        MorvaConnectSettings* m_Settings = nullptr;
    };

    // Events queued before any session wait in the client. The session start sends the
    // configuration request, the answer leads to the ready step, and that step hands the waiting
    // events to the service handler.
    TEST_F(ConnectClientTest, AFirstSessionPostsTheHeaderAndHandsThePendingEventsOverInOrder)
    {
        Marker first("first"), second("second");
        EXPECT_TRUE(Client().QueueEvent(first, 0));
        EXPECT_TRUE(Client().QueueEvent(second, 0));
        EXPECT_EQ(Client().GetPendingCount(), 2u);

        Session(kSessionStarted, 77);
        EXPECT_EQ(Client().GetState(), kClientConfiguring);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        EXPECT_EQ(Client().GetPendingCount(), 0u);
        EXPECT_EQ(Client().GetEventProtocolVersion(), 1);  // -1 keeps it

        const std::vector<httptest::Request> requests = m_Server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/config");
        EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // body begins with the common header.
        EXPECT_EQ(requests[0].body.rfind("{\"common\":{\"appid\":\"local.", 0), 0u) << requests[0].body;
        EXPECT_NE(requests[0].body.find("\"sessionid\":77"), std::string::npos);

        Session(kSessionPaused, 77);  // pausing flushes
        EXPECT_EQ(Client().GetState(), kClientPaused);
        // Frames keep running while the client is paused, because the flushed blocks still have to
        // be sent. The wait ends when the three events the client adds itself and both markers
        // have arrived.
        ASSERT_TRUE(network_test::PumpUntil([&] {
            Frame();
            const std::string bodies = EventBodies();
            for (const char* name : {"appStart", "appInstall", "deviceInfo", "first", "second"})
                if (bodies.find(std::string("analytics.") + name + ".v1") == std::string::npos)
                    return false;
            return true;
        }));
        // Read again after the wait, since the copies inside the lambda are gone.
        const std::string bodies = EventBodies();
        // Blocks may go out in any order; the pending events share one block, in order.
        const size_t a = bodies.find("analytics.first.v1");
        const size_t b = bodies.find("analytics.second.v1");
        EXPECT_LT(a, b) << bodies;
        // The ready step marks the installation as reported and the ETag of the configuration
        // answer is kept, both in the persistent values.
        EXPECT_TRUE(Client().GetPersistentValues().appInstalled);
        EXPECT_EQ(Client().GetPersistentValues().configEtag, "\"c1\"");
    }

    // The session id decides. Resuming with 5 after pausing 5 leaves one request to /config, while
    // resuming with 6 makes it two.
    TEST_F(ConnectClientTest, ResumeInTheSameSessionSkipsTheFetchAndANewSessionFetchesAgain)
    {
        Session(kSessionStarted, 5);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        EXPECT_EQ(RequestsTo("/config"), 1u);
        Session(kSessionPaused, 5);
        EXPECT_EQ(Client().GetState(), kClientPaused);
        Session(kSessionResumed, 5);
        // Checked without running a frame: resuming the same session makes the client ready within
        // the callback itself.
        EXPECT_EQ(Client().GetState(), kClientReady);
        EXPECT_EQ(RequestsTo("/config"), 1u);

        Session(kSessionPaused, 5);
        Session(kSessionResumed, 6);
        EXPECT_EQ(Client().GetState(), kClientConfiguring);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        EXPECT_EQ(RequestsTo("/config"), 2u);

        Session(kSessionStopped, 6);
        EXPECT_EQ(Client().GetState(), kClientStopped);
    }

    // Session 5 is started, paused and resumed, which gives one appStart; session 6 gives the
    // second. appInstall stays at one, because the first session already recorded the
    // installation.
    TEST_F(ConnectClientTest, OnlyANewSessionSendsAppStart)
    {
        Session(kSessionStarted, 5);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        Session(kSessionPaused, 5);
        Session(kSessionResumed, 5);
        ASSERT_EQ(Client().GetState(), kClientReady);
        // The marker serves as a fence. Once it is delivered, everything queued before it is too,
        // so an extra appStart from the resume would already be in the count.
        Marker resumed("resumed");
        Client().QueueEvent(resumed, 0);
        Session(kSessionPaused, 5);  // flushes
        ASSERT_TRUE(PumpUntilDelivered("resumed"));
        EXPECT_EQ(EventsPosted("appStart"), 1u) << EventBodies();

        Session(kSessionResumed, 6);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        Marker renewed("renewed");
        Client().QueueEvent(renewed, 0);
        Session(kSessionPaused, 6);
        ASSERT_TRUE(PumpUntilDelivered("renewed"));
        EXPECT_EQ(EventsPosted("appStart"), 2u) << EventBodies();
        EXPECT_EQ(EventsPosted("appInstall"), 1u);
    }

    // Which thread touched what: the preferences and the "connect" listeners.
    struct Access
    {
        std::string what;
        std::thread::id thread;
    };
    // Record is called from the handler's worker as well as from the main thread, so the list is
    // touched only under this lock.
    std::mutex g_AccessLock;
    std::vector<Access> g_Accesses;
    void Record(std::string what)
    {
        std::lock_guard<std::mutex> lock(g_AccessLock);
        g_Accesses.push_back({std::move(what), std::this_thread::get_id()});
    }
    // Returns copies, so the caller can go through them without holding the lock.
    std::vector<Access> Recorded(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(g_AccessLock);
        std::vector<Access> found;
        for (const Access& access : g_Accesses)
            if (access.what == what)
                found.push_back(access);
        return found;
    }
    // Finds no stored value, so the client starts as on a first run; the access itself is what the
    // test wants.
    void GetRecordedPref(const char* key, core::string& out)
    {
        Record(std::string("get ") + key);
        out = "";
    }
    void SetRecordedPref(const char* key, const char*) { Record(std::string("set ") + key); }
    void SyncRecordedPrefs() {}
    void RecordConnectListener(void*, const core::string&, JsonReadTransfer&) { Record("connect listener"); }
    core::string NoFolder() { return core::string(); }

    // Installs the recording store for one test. The destructor takes it out even when a failed
    // assertion leaves the test early.
    struct RecordedPrefsScope
    {
        RecordedPrefsScope()
        {
            {
                // The inner block releases the lock before the store is installed; from then on
                // the recording functions may be called, and they take the same lock.
                std::lock_guard<std::mutex> lock(g_AccessLock);
                g_Accesses.clear();
            }
            const ConnectPreferenceStore store = {&GetRecordedPref, &SetRecordedPref, &SyncRecordedPrefs};
            SetConnectPreferenceStore(&store);
        }
        ~RecordedPrefsScope() { SetConnectPreferenceStore(nullptr); }
    };

    TEST_F(ConnectClientTest, TheApplyAndReadyStepsRunOnTheMainThread)
    {
        // Without a persistent folder the values go to the preferences, whose accesses show the
        // thread: the load after the first configuration read, and the save of the ready step
        // that the apply step starts.
        CloudServiceHandler::SetFolderSources(&NoFolder, &Persistent);
        RecordedPrefsScope prefs;
        // Registered before the session starts, so the first document parsed is already recorded.
        // The address of g_Accesses is only a key that pairs this call with the Unregister below.
        ConfigListenerArray& listeners = Client().GetConfigHandler().GetListeners("connect");
        listeners.Register(nullptr, &RecordConnectListener, &g_Accesses);
        const std::thread::id mainThread = std::this_thread::get_id();

        Session(kSessionStarted, 4);
        const bool ready = PumpUntilState(kClientReady);
        // Done before the assertion on ready, because a failed ASSERT returns at once and would
        // leave the listener registered.
        listeners.Unregister(&RecordConnectListener, &g_Accesses);
        ASSERT_TRUE(ready);

        // The documents are parsed on the handler's worker, so the steps after it were posted.
        const std::vector<Access> parsed = Recorded("connect listener");
        ASSERT_FALSE(parsed.empty());
        // Proves that the main-thread accesses checked below did not come about simply because
        // everything ran on one thread.
        for (const Access& access : parsed)
            EXPECT_NE(access.thread, mainThread);

        const std::vector<Access> loads = Recorded(std::string("get ") + kAnalyticsValuesKey);
        const std::vector<Access> saves = Recorded(std::string("set ") + kAnalyticsValuesKey);
        // The exact counts matter as well: with empty lists the loop below would check nothing and
        // still pass.
        EXPECT_EQ(loads.size(), 1u);
        EXPECT_EQ(saves.size(), 1u);
        for (const std::vector<Access>* list : {&loads, &saves})
            for (const Access& access : *list)
                EXPECT_EQ(access.thread, mainThread);
    }

    // While the configuration is on its way, a normal event waits in the client. One with
    // kQueueImmediately goes straight to the handler, so the pending count stays at 0 for the
    // first event and becomes 1 for the second.
    TEST_F(ConnectClientTest, ImmediateEventsBypassTheQueueWhileConfiguring)
    {
        Session(kSessionStarted, 9);
        ASSERT_EQ(Client().GetState(), kClientConfiguring);
        Marker now("now"), later("later");
        Client().QueueEvent(now, kQueueImmediately);  // the handler's answer: no session yet
        EXPECT_EQ(Client().GetPendingCount(), 0u);
        EXPECT_TRUE(Client().QueueEvent(later, 0));
        EXPECT_EQ(Client().GetPendingCount(), 1u);
        // The ready step hands over the one event that waited.
        ASSERT_TRUE(PumpUntilState(kClientReady));
        EXPECT_EQ(Client().GetPendingCount(), 0u);
    }

    TEST_F(ConnectClientTest, AtEnableCountZeroEveryEventIsDropped)
    {
        // Two decrements bring the count to zero. From there QueueEvent returns false and keeps
        // nothing, and a single increment is enough for events to be accepted again.
        Client().ChangeEnableCount(false);
        Client().ChangeEnableCount(false);
        EXPECT_EQ(Client().GetEnableCount(), 0);
        Marker dropped("dropped");
        EXPECT_FALSE(Client().QueueEvent(dropped, 0));
        EXPECT_EQ(Client().GetPendingCount(), 0u);
        Client().ChangeEnableCount(true);
        EXPECT_TRUE(Client().QueueEvent(dropped, 0));
    }

    // The server answers /config with status 500. The client must not stay in the configuring
    // state for that: it applies the configuration it has and carries on to ready.
    TEST_F(ConnectClientTest, AFailedDownloadStillBecomesReadyWithTheStoredConfiguration)
    {
        m_Server.SetMisbehaviour("/config", httptest::Misbehaviour::Status(500));
        Session(kSessionStarted, 3);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        EXPECT_TRUE(Client().IsConfigurationApplied());
    }

    TEST_F(ConnectClientTest, ADisabledConfigurationPausesAndDropsThePendingEvents)
    {
        // Takes the place of the answer from SetUp. It has to be there before the session starts,
        // as the start sends the request.
        m_Server.AddRoute(httptest::MakeRoute("/config", 200, "{\"connect\":{\"enabled\":false,\"protocol_version\":3}}"));
        Marker waiting("waiting");
        Client().QueueEvent(waiting, 0);
        Session(kSessionStarted, 3);
        // A disabled configuration ends in the paused state, never in ready, so this is the state
        // to wait for. The waiting marker is dropped on the way.
        ASSERT_TRUE(PumpUntilState(kClientPaused));
        EXPECT_EQ(Client().GetPendingCount(), 1u);  // only the pause's own app-running event
        // The rest of the document still applies: the version changes to 3 although the service is
        // disabled.
        EXPECT_EQ(Client().GetEventProtocolVersion(), 3);
    }

    struct ScheduleCase
    {
        const char* config;
        std::vector<uint32_t> intervals;  // after each app-running event
    };

    // Combines the client fixture with a parameter, so each case gets its own server, folder and
    // client.
    class AppRunningScheduleTest : public ConnectClientTest, public ::testing::WithParamInterface<ScheduleCase>
    {
    };

    // Every round reads the current interval, stops one second short of it and expects no change,
    // then adds that second and expects the next interval. With a current interval of 7, nothing
    // happens at 6 seconds, and at 7 the event fires and the interval becomes 9.
    TEST_P(AppRunningScheduleTest, FollowsTheListThenRepeatsItsLastEntry)
    {
        // The route is replaced before the session starts, so the client reads the case's schedule
        // in its first configuration.
        m_Server.AddRoute(httptest::MakeRoute("/config", 200, GetParam().config));
        Session(kSessionStarted, 1);
        ASSERT_TRUE(PumpUntilState(kClientReady));
        Client().SetAppRunningEnabled(true);
        GetPlayerLoopSlots().slots[kConnectPlayerLoopSlot]();  // the first frame only notes the time
        const std::vector<uint32_t>& expected = GetParam().intervals;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Read again in each round, because the wait has to match the interval in force and
            // not the one expected after the event.
            const uint32_t interval = Client().GetAppRunningInterval();
            VirtualClock::Advance(interval - 1.0);
            GetPlayerLoopSlots().slots[kConnectPlayerLoopSlot]();
            EXPECT_EQ(Client().GetAppRunningInterval(), interval) << i;
            VirtualClock::Advance(1.0);
            GetPlayerLoopSlots().slots[kConnectPlayerLoopSlot]();
            EXPECT_EQ(Client().GetAppRunningInterval(), expected[i]) << i;
        }
    }

    // The first case gives no list, so the built-in schedule applies: it climbs to 900 and stays
    // there. In the second the 0 is skipped, so 9 follows the first event and then repeats as the
    // last entry.
    INSTANTIATE_TEST_SUITE_P(
        Lists, AppRunningScheduleTest,
        ::testing::Values(ScheduleCase{"{}", {120, 120, 300, 600, 900, 900, 900}},
                          ScheduleCase{"{\"connect\":{\"app_running_timeout_in_sec\":[7, 0, 9]}}", {9, 9}}));
}
