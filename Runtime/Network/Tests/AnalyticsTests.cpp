// The analytics module: custom events and their parameters, the "analytics" member, the
// scene-load event, the enable count and the manager's first-session start.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Network/Analytics/MorvaAnalyticsManager.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Connect/ConnectEvents.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"

namespace analytics_tests
{
    using namespace MorvaEngine::Analytics;
    using namespace MorvaEngine::CloudWebService;

    // Fixes the timestamp at 5 so that the JSON can be compared whole. The text is copied out
    // before Release, which gives up the record that Create returned.
    std::string RenderCustom(CloudServiceEvent& event)
    {
        event.SetTimestamp(5);
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(event, *record, 1, MorvaEngine::Connect::kConnectServiceName);
        std::string text = record->text.c_str();
        record->Release();
        return text;
    }

    TEST(AnalyticsTest, CustomParametersFollowTheirInsertionOrderAndANameIsTakenOnce)
    {
        // Without parameters the custom_params member is left out, not written empty.
        UserCustomEvent empty("plain");
        EXPECT_EQ(RenderCustom(empty), "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":5,\"name\":\"plain\"}}");

        UserCustomEvent event("e");
        EXPECT_TRUE(event.AddParameter("zeta", "z"));
        EXPECT_TRUE(event.AddParameter("level_num", (int32_t)-3));
        // Refused for its name alone: the first value, -3, stays in the output below and the 9 is
        // dropped.
        EXPECT_FALSE(event.AddParameter("level_num", (int32_t)9));
        EXPECT_TRUE(event.AddParameter("alpha", (uint32_t)7));
        EXPECT_EQ(RenderCustom(event), "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":5,\"name\":\"e\","
                                       "\"custom_params\":{\"zeta\":\"z\",\"level_num\":-3,\"alpha\":7}}}");
        // Name length plus value size per parameter: zeta 4 + 1, level_num 9 + 4, alpha 5 + 4, so
        // 27. Neither the event's name nor the refused parameter counts.
        EXPECT_EQ(event.GetTotalSize(), 5 + 13 + 9);
        EXPECT_EQ(event.GetDeliveryFlags(), kDeliverWhenBlockCloses);
    }

    TEST(AnalyticsTest, TheAnalyticsMemberReadsWhatItHolds)
    {
        AnalyticsConfig config;
        // An analytics member that is an array is passed over, and enabled keeps its default of
        // true.
        JsonReadTransfer notObject("{\"analytics\":[1]}");
        config.Read(notObject);
        EXPECT_TRUE(config.enabled);
        JsonReadTransfer reader("{\"analytics\":{\"enabled\":false,\"events\":{\"custom_event\":{\"max_num_of_items\":3}}}}");
        config.Read(reader);
        EXPECT_FALSE(config.enabled);
        EXPECT_EQ(config.customEvent.maxNumOfItems, 3);
        // Not in the JSON: a missing member keeps its value, here 100 and 500, while its neighbour
        // max_num_of_items becomes 3.
        EXPECT_EQ(config.customEvent.maxNameSize, 100);
        EXPECT_EQ(config.customEvent.maxTotalItemsSize, 500);
    }

    class AnalyticsModuleTest : public ::testing::Test
    {
    protected:
        // The module works on the shared client, so each test begins with none and leaves none to
        // the next.
        void SetUp() override { MorvaEngine::Connect::DestroyConnectClient(); }
        void TearDown() override { MorvaEngine::Connect::DestroyConnectClient(); }
    };

    TEST_F(AnalyticsModuleTest, SceneLoadsOfTheBuildListAreSentWhileEnabled)
    {
        MorvaEngine::Connect::MorvaConnectClient& client = MorvaEngine::Connect::GetConnectClient();
        MorvaAnalytics* module = MORVA_NEW(MorvaAnalytics, kMemCloudService)();
        // Read before Start, so the module's share of the count comes with its creation; disabling
        // it below leaves 1.
        EXPECT_EQ(client.GetEnableCount(), 2);
        module->Start();
        // Both are refused: index -1 is no scene of the build list, and index 0 comes without a
        // name.
        EXPECT_FALSE(module->SendSceneLoad(core::string("outside"), -1));
        EXPECT_FALSE(module->SendSceneLoad(core::string(), 0));
        EXPECT_EQ(client.GetPendingCount(), 0u);
        EXPECT_TRUE(module->SendSceneLoad(core::string("Lobby"), 1));
        EXPECT_EQ(client.GetPendingCount(), 1u);

        // The remote configuration turns scene events off.
        client.GetConfigHandler().ParseConfig("{\"analytics\":{\"enabled\":false}}");
        EXPECT_FALSE(module->IsActive());
        EXPECT_FALSE(module->SendSceneLoad(core::string("Lobby"), 1));
        EXPECT_EQ(client.GetPendingCount(), 1u);

        // The second call must not take the count down again: from 2 it ends at 1, not 0.
        module->SetEnabled(false);
        module->SetEnabled(false);
        EXPECT_EQ(client.GetEnableCount(), 1);
        module->Release();
    }

    TEST_F(AnalyticsModuleTest, TheManagerStartsTheModuleAtTheFirstSessionStartOnly)
    {
        // Made through the object system, so it goes away through DeleteObjectInternal at the end,
        // not through delete.
        MorvaAnalyticsManager* manager = static_cast<MorvaAnalyticsManager*>(Object::CreateInstanceOfType(
            TypeOf<MorvaAnalyticsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        EXPECT_EQ(manager->GetAnalytics(), nullptr);
        manager->OnSessionStateChanged(MorvaEngine::Connect::kSessionPaused);
        EXPECT_EQ(manager->GetAnalytics(), nullptr);
        manager->OnSessionStateChanged(MorvaEngine::Connect::kSessionStarted);
        MorvaAnalytics* module = manager->GetAnalytics();
        ASSERT_NE(module, nullptr);
        // A second start must keep the module: the same pointer shows that it was not replaced.
        manager->OnSessionStateChanged(MorvaEngine::Connect::kSessionStarted);
        EXPECT_EQ(manager->GetAnalytics(), module);
        EXPECT_TRUE(module->GetConfig().listenerRegistered);
        DeleteObjectInternal(manager);
    }
}
