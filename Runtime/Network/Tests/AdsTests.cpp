// The advertising identifier requester and the connect client's advertising form of the
// device event.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Network/Connect/MorvaAdsManager.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"

namespace ads_tests
{
    using namespace MorvaEngine::Connect;

    int g_Reads = 0;
    const char* g_Identifier = nullptr;
    // Plays the platform: null until a test sets g_Identifier, with a count of how often it was
    // asked.
    const char* CountingIdentifier()
    {
        ++g_Reads;
        return g_Identifier;
    }
    bool TrackingOn() { return true; }

    // Keeps the ids in call order, so a listener answered twice shows as two entries.
    struct Recorder : IAdsIdListener
    {
        void OnAdsIdReceived(const core::string& id, bool tracking, const core::string& error) override
        {
            ids.push_back(id.c_str());
            lastTracking = tracking;
            lastError = error.c_str();
        }
        std::vector<std::string> ids;
        bool lastTracking = false;
        // Not empty, so a listener that was never answered differs from one answered without an
        // error.
        std::string lastError = "unset";
    };

    class AdsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            DestroyConnectClient();
            HostDeviceFactHandlers handlers = {};
            handlers.advertisingIdentifier = &CountingIdentifier;
            handlers.advertisingTrackingEnabled = &TrackingOn;
            HostInstallDeviceFactHandlers(&handlers);
            // Reset after the installation, so a read made while installing does not count.
            g_Reads = 0;
            g_Identifier = nullptr;
        }
        void TearDown() override
        {
            HostInstallDeviceFactHandlers(nullptr);
            DestroyConnectClient();
        }
    };

    TEST_F(AdsTest, EachRequestReadsThePlatformAndAnswersItsListenerOnce)
    {
        Recorder first, second;
        EXPECT_TRUE(GetAdsIdRequester().Request(&first));
        // Set between the requests: the second must read the platform again to get ad-7, where a
        // cached answer would give the empty string and one read.
        g_Identifier = "ad-7";
        EXPECT_TRUE(GetAdsIdRequester().Request(&second));
        EXPECT_EQ(g_Reads, 2);
        EXPECT_EQ(first.ids, (std::vector<std::string>{""}));
        EXPECT_EQ(second.ids, (std::vector<std::string>{"ad-7"}));
        EXPECT_TRUE(second.lastTracking);
        EXPECT_EQ(second.lastError, "");
    }

    TEST_F(AdsTest, TheClientQueuesTheAdvertisingFormOnlyForAnIdentifier)
    {
        MorvaConnectClient& client = GetConnectClient();
        // The identifier is still null, so the client gets an empty id and queues nothing.
        GetAdsIdRequester().Request(&client);
        EXPECT_EQ(client.GetPendingCount(), 0u);
        // Called directly to pass an error: it blocks the event even with an id and tracking on.
        client.OnAdsIdReceived(core::string("ad-1"), true, core::string("failed"));
        EXPECT_EQ(client.GetPendingCount(), 0u);
        g_Identifier = "ad-1";
        GetAdsIdRequester().Request(&client);
        EXPECT_EQ(client.GetPendingCount(), 1u);
    }
}
