// Performance reporting: the two events' forms, the session's enable and disable, the
// start-up event once per run, scene-load times, and the "performance" member.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Network/Analytics/PerformanceReportingManager.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"

namespace performance_reporting_tests
{
    using namespace MorvaEngine::Analytics;
    using namespace MorvaEngine::CloudWebService;
    using namespace MorvaEngine::Connect;

    // Fixes the timestamp at 5 so that the whole text can be compared, which is where "ts":5 in
    // the expected strings comes from. The text is copied out before Release, after which the
    // record must not be used.
    std::string RenderPerf(CloudServiceEvent& event)
    {
        event.SetTimestamp(5);
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(event, *record, 1, kPerformanceServiceName);
        std::string text = record->text.c_str();
        record->Release();
        return text;
    }

    // The two events treat unset values differently. The start-up event writes only the two
    // milestones set here, while the scene event writes its three unset times as 0.
    TEST(PerformanceEventsTest, StartupLeavesOutUnfiredMilestonesAndSceneTimesWriteEverything)
    {
        StartupTimeEvent startup;
        startup.gfxDone = 10;
        startup.sceneDone = 99;
        EXPECT_EQ(RenderPerf(startup), "{\"type\":\"perf.startupTime.v1\",\"msg\":{\"ts\":5,\"gfx_done\":10,\"scene_done\":99}}");
        EXPECT_EQ(startup.GetDeliveryFlags(), kDeliverCloseBlock);
        SceneLoadTimeEvent scene;
        scene.sceneName = "Lobby";
        scene.sceneIndex = 2;
        scene.totalTime = 7;
        EXPECT_EQ(RenderPerf(scene), "{\"type\":\"perf.sceneLoadingTime.v1\",\"msg\":{\"ts\":5,\"scene_name\":\"Lobby\","
                                     "\"scene_index\":2,\"background_time\":0,\"integrate_time\":0,"
                                     "\"ts_integrate_time\":0,\"total_time\":7}}");
    }

    // Gives each test its own settings object in the manager slot and its own reporting manager,
    // with no session started. Tests drive the manager directly through OnSessionStateChanged, and
    // performance reporting is on by its own setting alone.
    class PerformanceReportingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Drops a client left by an earlier test, whose pending events and parsed
            // configuration would otherwise affect the counts and the remote switch checked here.
            DestroyConnectClient();
            m_Settings = static_cast<MorvaConnectSettings*>(Object::CreateInstanceOfType(
                TypeOf<MorvaConnectSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            m_Settings->GetPerformanceReportingSettings().m_Enabled = true;  // analytics stays off
            SetGameManager(kMorvaConnectSettingsSlot, m_Settings);
            m_Manager = static_cast<PerformanceReportingManager*>(Object::CreateInstanceOfType(
                TypeOf<PerformanceReportingManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        }
        // Undoes SetUp from the last step back: the manager goes while its settings still exist,
        // and the slot is emptied before the settings are deleted so that it never points to a
        // deleted object.
        void TearDown() override
        {
            DeleteObjectInternal(m_Manager);
            SetGameManager(kMorvaConnectSettingsSlot, nullptr);
            DeleteObjectInternal(m_Settings);
            DestroyConnectClient();
        }

        MorvaConnectSettings* m_Settings = nullptr;
        PerformanceReportingManager* m_Manager = nullptr;
    };

    TEST_F(PerformanceReportingTest, TheStartupEventGoesOutOnceWhileEnabled)
    {
        EXPECT_EQ(GetConnectClient().GetEnableCount(), 2);
        // This refused call does not use up the single send, as the call with the same time
        // succeeds once the session has started.
        EXPECT_FALSE(m_Manager->OnSceneDone(3.0));  // not enabled yet
        m_Manager->OnSessionStateChanged(kSessionStarted);
        ASSERT_TRUE(m_Manager->IsEnabled());
        EXPECT_TRUE(m_Manager->IsSubscribed());
        m_Manager->MarkMilestone(PerformanceReportingManager::kGraphicsReady, 1.5);
        // Counted after the session start and the milestone, so the difference of 1 can only come
        // from the two OnSceneDone calls.
        const size_t before = GetConnectClient().GetPendingCount();
        EXPECT_TRUE(m_Manager->OnSceneDone(3.0));
        EXPECT_FALSE(m_Manager->OnSceneDone(4.0));
        EXPECT_EQ(GetConnectClient().GetPendingCount(), before + 1);
    }

    TEST_F(PerformanceReportingTest, SceneTimesNeedABuildIndexAndTheRemoteSwitch)
    {
        m_Manager->OnSessionStateChanged(kSessionStarted);
        SceneLoadTimes times = {3, 1.5f, 2.0f, 0.5f, 4.0f};
        EXPECT_TRUE(m_Manager->OnSceneLoadTimes(times, "Lobby"));
        // A build index of -1 is refused although the manager is enabled.
        times.buildIndex = -1;
        EXPECT_FALSE(m_Manager->OnSceneLoadTimes(times, "outside"));
        // A valid index again, so the refusal further down can only come from the remote switch.
        times.buildIndex = 0;
        GetConnectClient().GetConfigHandler().ParseConfig("{\"connect\":{}}");
        EXPECT_TRUE(m_Manager->IsRemoteEnabled());  // no member keeps it
        // Only an explicit false turns the switch off, and it then stops both the scene times and
        // the start-up event.
        GetConnectClient().GetConfigHandler().ParseConfig("{\"performance\":{\"enabled\":false}}");
        EXPECT_FALSE(m_Manager->IsRemoteEnabled());
        EXPECT_FALSE(m_Manager->OnSceneLoadTimes(times, "Lobby"));
        // The first OnSceneDone of this test, so the once-only rule cannot be what refuses it.
        EXPECT_FALSE(m_Manager->OnSceneDone(5.0));
    }

    TEST_F(PerformanceReportingTest, DisablingAndEnablingRegistersTheSceneListenerOnce)
    {
        // Compared against a base because other listeners may already be registered. The count
        // then goes base + 1 after two starts, base after the stop and base + 1 after the next
        // start.
        const unsigned base = GetSceneLoadTimeCallbacks().GetNumRegistered();
        m_Manager->OnSessionStateChanged(kSessionStarted);
        m_Manager->OnSessionStateChanged(kSessionStarted);
        EXPECT_EQ(GetSceneLoadTimeCallbacks().GetNumRegistered(), base + 1);
        m_Manager->OnSessionStateChanged(kSessionStopped);
        EXPECT_FALSE(m_Manager->IsEnabled());
        EXPECT_FALSE(m_Manager->IsSubscribed());
        EXPECT_EQ(GetSceneLoadTimeCallbacks().GetNumRegistered(), base);
        m_Manager->OnSessionStateChanged(kSessionStarted);
        EXPECT_EQ(GetSceneLoadTimeCallbacks().GetNumRegistered(), base + 1);

        // Stopped first, so that the checks below show what a new session start decides from the
        // changed settings, not a state kept from the previous session.
        m_Manager->OnSessionStateChanged(kSessionStopped);
        m_Settings->GetPerformanceReportingSettings().m_Enabled = false;
        m_Manager->OnSessionStateChanged(kSessionStarted);
        EXPECT_FALSE(m_Manager->IsEnabled());
        // Performance reporting's own setting is still off here, so analytics alone is enough to
        // enable the manager.
        m_Settings->GetAnalyticsSettings().m_Enabled = true;
        m_Manager->OnSessionStateChanged(kSessionStarted);
        EXPECT_TRUE(m_Manager->IsEnabled());
    }
}
