// The connect pieces without the client: the player session service, the analytics user id,
// the persistent values, the common header, the connect events and the device check.
#include <stdlib.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Connect/AnalyticsUserId.h"
#include "Runtime/Network/Connect/ConnectEvents.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/PersistentValues.h"
#include "Runtime/Network/Tests/CloudTestSupport.h"
#include "Runtime/Scripting/Bindings/PlayerPrefsResetHooks.h"

namespace connect_session_tests
{
    using namespace MorvaEngine::Connect;
    using namespace MorvaEngine::CloudWebService;

    std::map<std::string, std::string> g_Prefs;
    int g_Syncs = 0;
    uint64_t g_NowMs = 0;

    void GetPref(const char* key, core::string& out)
    {
        auto found = g_Prefs.find(key);
        out = found != g_Prefs.end() ? found->second.c_str() : "";
    }
    void SetPref(const char* key, const char* value) { g_Prefs[key] = value; }
    void SyncPrefs() { ++g_Syncs; }
    uint64_t Now() { return g_NowMs; }

    struct Announcement
    {
        int state;
        unsigned long long id, elapsed;
    };
    std::vector<Announcement> g_Announced;
    void OnSession(int state, unsigned long long id, unsigned long long elapsed) { g_Announced.push_back({state, id, elapsed}); }

    class ConnectTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Prefs.clear();
            g_Syncs = 0;
            g_NowMs = 1700000000000ull;
            g_Announced.clear();
            const ConnectPreferenceStore store = {&GetPref, &SetPref, &SyncPrefs};
            SetConnectPreferenceStore(&store);
            MorvaConnectService::SetClock(&Now);
            GetEngineCallbacks().playerSessionStateChanged.Register(&OnSession);
            ForgetAnalyticsUserId();
        }
        void TearDown() override
        {
            GetEngineCallbacks().playerSessionStateChanged.Unregister(&OnSession);
            MorvaConnectService::SetClock(nullptr);
            SetConnectPreferenceStore(nullptr);
            ForgetAnalyticsUserId();
        }
        static const uint64_t kMinute = 60000;
    };

    TEST_F(ConnectTest, ASessionContinuesWithinThirtyMinutesOfItsLastPause)
    {
        uint64_t firstId = 0;
        {
            MorvaConnectService run;
            run.SetSessionState(kSessionStarted);
            firstId = run.GetSessionId();
            ASSERT_NE(firstId, 0u);
            EXPECT_EQ(g_Prefs[kSessionIdKey], std::to_string(firstId));
            g_NowMs += 10 * kMinute;
            EXPECT_EQ(run.GetCurrentElapsedTime(), 10 * kMinute);
            run.SetSessionState(kSessionPaused);
            run.SetSessionState(kSessionPaused);  // a second pause changes nothing
            ASSERT_EQ(g_Announced.size(), 2u);
            EXPECT_EQ(g_Announced[1].state, kSessionPaused);
            EXPECT_EQ(g_Announced[1].elapsed, 10 * kMinute);
            EXPECT_EQ(g_Prefs[kSessionBackgroundKey], std::to_string(g_NowMs));
        }
        {
            g_NowMs += 29 * kMinute;
            MorvaConnectService next;
            next.SetSessionState(kSessionStarted);
            EXPECT_EQ(next.GetSessionId(), firstId);
            EXPECT_EQ(next.GetCurrentElapsedTime(), 10 * kMinute);
            g_NowMs += kMinute;
            next.SetSessionState(kSessionStopped);
        }
        {
            g_NowMs += 31 * kMinute;
            MorvaConnectService later;
            later.SetSessionState(kSessionStarted);
            EXPECT_NE(later.GetSessionId(), firstId);
            EXPECT_EQ(g_Announced.back().elapsed, 0u);
            EXPECT_EQ(g_Prefs[kSessionElapsedKey], "0");
        }
    }

    TEST_F(ConnectTest, OnlyAStartLeavesTheStoppedState)
    {
        MorvaConnectService service;
        service.SetSessionState(kSessionPaused);
        service.SetSessionState(kSessionResumed);
        EXPECT_EQ(service.GetSessionState(), kSessionStopped);
        EXPECT_TRUE(g_Announced.empty());
        EXPECT_TRUE(g_Prefs.empty());
    }

    TEST_F(ConnectTest, TheSessionIdIsTheFirstXorshiftOutputWidened)
    {
        EXPECT_EQ(MorvaConnectService::MakeSessionId(1), 6629287290696889770ull);
        EXPECT_EQ(MorvaConnectService::MakeSessionId(0x12345678), 4858668569181648210ull);
        EXPECT_EQ(MorvaConnectService::MakeSessionId(7) >> 63, 0u);  // positive as a signed number
    }

    TEST_F(ConnectTest, TheResetHooksKeepTheIdentityAcrossADeleteAll)
    {
        g_Prefs[kCloudUserIdKey] = "abc";
        g_Prefs[kSessionIdKey] = "42";
        g_Prefs[kSessionElapsedKey] = "0";
        g_Prefs["other"] = "x";
        ASSERT_NE(MorvaConnectService::Get(), nullptr) << "the engine's initialisation made the service";
        PlayerPrefsResetHooks().Invoke(kPlayerPrefsBeforeReset);
        g_Prefs.clear();
        PlayerPrefsResetHooks().Invoke(kPlayerPrefsAfterReset);
        EXPECT_EQ(g_Prefs, (std::map<std::string, std::string>{{kCloudUserIdKey, "abc"}, {kSessionIdKey, "42"}}));
    }

    TEST_F(ConnectTest, TheUserIdComesFromThePreferenceALegacyFileOrIsMade)
    {
        cloud_test::ScratchFolder folder;
        g_Prefs[kCloudUserIdKey] = "0123456789abcdef0123456789abcdef";
        EXPECT_STREQ(GetAnalyticsUserId(folder.Path().c_str(), "proj").c_str(), "0123456789abcdef0123456789abcdef");

        ForgetAnalyticsUserId();
        g_Prefs[kCloudUserIdKey] = "00000000000000000000000000000000";
        cloud_test::WriteFileText(folder.Path() + "/Morva/proj/Cloud/Analytics/values", "{\"a\":1,\"userid\":\"legacy-id\",\"b\":2}");
        EXPECT_STREQ(GetAnalyticsUserId(folder.Path().c_str(), "proj").c_str(), "legacy-id");
        EXPECT_EQ(g_Prefs[kCloudUserIdKey], "legacy-id");

        ForgetAnalyticsUserId();
        g_Prefs.clear();
        SetGUIDSourceForTests([](uint8_t bytes[16]) {
            for (int i = 0; i < 16; ++i)
                bytes[i] = (uint8_t)(0x10 * i + 1);
        });
        const std::string made = GetAnalyticsUserId("/nonexistent-folder", "proj").c_str();
        SetGUIDSourceForTests(nullptr);
        EXPECT_EQ(made, "101112131415161718191a1b1c1d1e1f");  // each byte, its low digit first
        EXPECT_EQ(g_Prefs[kCloudUserIdKey], made);
        EXPECT_EQ(g_Syncs, 1);
        EXPECT_STREQ(GetAnalyticsUserId("/elsewhere", "p").c_str(), made.c_str());  // cached
    }

    TEST_F(ConnectTest, PersistentValuesRoundTripAndResetKeepsTheVersions)
    {
        PersistentValues values;
        values.configEtag = "\"e1\"";
        values.appInfoHash = 77;
        values.appInstalled = true;
        values.engineVersion = "1.2";
        values.appVersion = "3.4";
        values.customEventCount = 5;
        const core::string text = values.ToJson();
        EXPECT_STREQ(text.c_str(),
                     "{\"config_etag\":\"\\\"e1\\\"\",\"app_info_hash\":77,\"app_installed\":true,\"engine_ver\":\"1.2\","
                     "\"app_ver\":\"3.4\",\"custom_event_time\":0,\"custom_event_count\":5}");
        PersistentValues read;
        read.FromJson(text);
        EXPECT_STREQ(read.configEtag.c_str(), "\"e1\"");
        EXPECT_EQ(read.appInfoHash, 77u);
        EXPECT_TRUE(read.appInstalled);
        EXPECT_EQ(read.customEventCount, 5u);
        read.FromJson(core::string("{\"app_ver\":\"9\"}"));  // absent keys stay
        EXPECT_STREQ(read.appVersion.c_str(), "9");
        EXPECT_STREQ(read.engineVersion.c_str(), "1.2");
        read.FromJson(core::string("not json"));
        EXPECT_STREQ(read.appVersion.c_str(), "9");
        read.Reset();
        EXPECT_EQ(read.appInfoHash, 0u);
        EXPECT_FALSE(read.appInstalled);
        EXPECT_TRUE(read.configEtag.empty());
        EXPECT_EQ(read.customEventCount, 0u);
        EXPECT_STREQ(read.appVersion.c_str(), "9");
    }

    // [SECTION] Header and events
    std::string Render(CloudServiceEvent& event)
    {
        CloudEventRecord* record = CloudEventRecord::Create();
        event.SetTimestamp(5);
        CloudServiceEvent::WriteRecord(event, *record, 1, kConnectServiceName);
        std::string text = record->text.c_str();
        record->Release();
        return text;
    }

    TEST_F(ConnectTest, TheHeaderLeavesOutWhatIsNotSet)
    {
        CommonHeader header;
        header.appId = "app";
        header.userId = "user";
        header.sessionId = 9;
        const std::string sdk = GetSdkVersionText().c_str();
        EXPECT_EQ(std::string(header.ToJson().c_str()),
                  "{\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":9,\"platform\":\"iPhonePlayer\",\"platformid\":8,"
                  "\"sdk_ver\":\"" + sdk + "\"}");
        EXPECT_EQ(sdk, "m" + std::string(GetEngineVersionText().c_str()));
        header.debugDevice = true;
        header.buildGuid = "00ff";
        header.deviceId = "dev";
        EXPECT_EQ(std::string(header.ToJson().c_str()),
                  "{\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":9,\"platform\":\"iPhonePlayer\",\"platformid\":8,"
                  "\"sdk_ver\":\"" + sdk + "\",\"debug_device\":true,\"build_guid\":\"00ff\",\"deviceid\":\"dev\"}");
    }

    TEST_F(ConnectTest, EventsWriteTheirOwnKeys)
    {
        AppStartEvent start;
        EXPECT_EQ(Render(start), "{\"type\":\"analytics.appStart.v1\",\"msg\":{\"ts\":5}}");
        EXPECT_EQ(start.GetDeliveryFlags(), kDeliverCloseBlock);
        AppUpdateEvent update;
        update.appVersion = "2.0";
        EXPECT_EQ(Render(update), "{\"type\":\"analytics.appUpdate.v1\",\"msg\":{\"ts\":5,\"app_ver\":\"2.0\"}}");
        AppUpdateEvent engineUpdate;  // an engine update alone
        engineUpdate.engineVersion = "5.8.3f1";
        EXPECT_EQ(Render(engineUpdate), "{\"type\":\"analytics.appUpdate.v1\",\"msg\":{\"ts\":5,\"morva_ver\":\"5.8.3f1\"}}");
        EXPECT_EQ(engineUpdate.GetDeliveryFlags(), kDeliverCloseBlock);
        AppRunningEvent running;
        running.duration = 61;
        running.localTimeOffset = -28800000;
        EXPECT_EQ(Render(running), "{\"type\":\"analytics.appRunning.v1\",\"msg\":{\"ts\":5,\"duration\":61,\"local_time_offset\":-28800000}}");
        EXPECT_EQ(running.GetDeliveryFlags(), kDeliverWhenBlockCloses);
        DeviceInfoEvent ads;
        ads.advertisingForm = true;
        ads.advertisingId = "ad-1";
        EXPECT_EQ(Render(ads), "{\"type\":\"analytics.deviceInfo.v1\",\"msg\":{\"ts\":5,\"adsid\":\"ad-1\",\"ads_tracking\":false}}");
        EXPECT_EQ(ads.GetDeliveryFlags(), kDeliverSaveBlock);
    }

    TEST_F(ConnectTest, TheDeviceHashCoversTheLightFactsInOrder)
    {
        DeviceLightFacts facts;
        facts.osVersion = "os1";
        facts.appVersion = "a1";
        facts.engineVersion = "e1";
        facts.debugBuild = true;
        facts.vrDeviceModel = "vm";
        const std::string text = "os1a1e101vm";
        EXPECT_EQ(facts.ComputeHash(), ComputeXXHash32(text.data(), text.size(), 0x8F37154Bu));
        DeviceLightFacts other = facts;
        other.rooted = true;
        EXPECT_NE(other.ComputeHash(), facts.ComputeHash());
    }

    TEST_F(ConnectTest, TheDeviceCheckSendsOnChangeAndReportsChangedVersions)
    {
        PersistentValues values;
        DeviceLightFacts cache;
        bool cacheValid = false;
        DeviceLightFacts facts;
        facts.osVersion = "os";
        facts.appVersion = "1.0";
        facts.engineVersion = "E1";

        DeviceCheckResult first = RunDeviceCheck(facts, cache, cacheValid, values, false);
        EXPECT_TRUE(first.sendDeviceInfo);
        EXPECT_FALSE(first.sendUpdate);
        EXPECT_EQ(values.appInfoHash, first.hash);
        EXPECT_STREQ(values.appVersion.c_str(), "1.0");

        bool freshCache = false;  // a later run: nothing cached, the stored hash matches
        EXPECT_FALSE(RunDeviceCheck(facts, cache, freshCache, values, true).sendDeviceInfo);

        facts.appVersion = "1.1";
        DeviceCheckResult update = RunDeviceCheck(facts, cache, cacheValid, values, true);
        EXPECT_TRUE(update.sendDeviceInfo);
        EXPECT_TRUE(update.sendUpdate);
        EXPECT_STREQ(update.updatedAppVersion.c_str(), "1.1");
        EXPECT_TRUE(update.updatedEngineVersion.empty());
        EXPECT_STREQ(values.appVersion.c_str(), "1.1");

        facts.engineVersion = "E2";
        DeviceCheckResult engine = RunDeviceCheck(facts, cache, cacheValid, values, true);
        EXPECT_TRUE(engine.sendUpdate);
        EXPECT_STREQ(engine.updatedEngineVersion.c_str(), "E2");
        EXPECT_TRUE(engine.updatedAppVersion.empty());
        EXPECT_FALSE(RunDeviceCheck(facts, cache, cacheValid, values, true).sendDeviceInfo);  // cached copy equal
    }

    TEST_F(ConnectTest, TheLocalTimeOffsetIsNegativeEastOfUtc)
    {
        const char* saved = getenv("TZ");
        const std::string kept = saved != nullptr ? saved : "";
        setenv("TZ", "UTC-8", 1);  // eight hours east
        tzset();
        EXPECT_EQ(ComputeLocalTimeOffsetMilliseconds(1700000000), -8 * 3600 * 1000);
        setenv("TZ", "UTC+5", 1);
        tzset();
        EXPECT_EQ(ComputeLocalTimeOffsetMilliseconds(1700000000), 5 * 3600 * 1000);
        if (saved != nullptr)
            setenv("TZ", kept.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
}
