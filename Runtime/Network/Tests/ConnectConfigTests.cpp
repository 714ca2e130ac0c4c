// The remote configuration: the listener registry, the "connect" member and its list rule,
// and the "prefs" member kept as remote settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Network/Connect/ConnectConfig.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/Serialize/JsonReadTransfer.h"

namespace connect_config_tests
{
    using namespace MorvaEngine::Connect;

    std::vector<int32_t> List(const dynamic_array<int32_t>& list)
    {
        return std::vector<int32_t>(list.begin(), list.end());
    }

    void ReadConnect(ConnectConfig& config, const char* text)
    {
        JsonReadTransfer reader(text);
        config.Read(reader);
    }

    TEST(ConnectConfigTest, DefaultsHoldUntilTheDocumentSaysOtherwise)
    {
        ConnectConfig config;
        EXPECT_TRUE(config.enabled);
        EXPECT_EQ(config.protocolVersion, -1);
        EXPECT_EQ(List(config.appRunningTimeoutInSec), (std::vector<int32_t>{60, 120, 120, 300, 600, 900}));
        EXPECT_EQ(List(config.session.dispatchRetryInSec), (std::vector<int32_t>{1, 2, 30, 60, 120, 300}));
        EXPECT_EQ(config.session.grouping.maxNumInQueue, 300);
        EXPECT_EQ(config.session.grouping.archivedSessionExpiryTimeInSec, 2592000);

        ReadConnect(config, "{\"analytics\":{}}");
        EXPECT_EQ(config.protocolVersion, -1);
        ReadConnect(config, "{\"connect\":[1,2]}");
        ReadConnect(config, "{\"connect\":5}");
        EXPECT_TRUE(config.enabled);

        ReadConnect(config, "{\"connect\":{\"enabled\":false,\"events_end_point\":\"https://e/v1\",\"protocol_version\":\"2\","
                            "\"session\":{\"resume_timeout_in_sec\":0,\"grouping\":{\"max_num_in_group\":7.9}}}}");
        EXPECT_FALSE(config.enabled);
        EXPECT_STREQ(config.eventsEndPoint.c_str(), "https://e/v1");
        EXPECT_EQ(config.protocolVersion, 2);
        EXPECT_EQ(config.session.resumeTimeoutInSec, 1800);
        EXPECT_EQ(config.session.grouping.maxNumInGroup, 7);
        EXPECT_EQ(config.session.grouping.maxNumInQueue, 300);
    }

    // The events hosts a remote document names are taken only over https (the scheme in any
    // case); any other leaves the host as it was.
    TEST(ConnectConfigTest, RemoteEventsHostsMustBeHttps)
    {
        const struct
        {
            const char* url;
            const char* kept;
        } cases[] = {
            {"https://events.example/v1", "https://events.example/v1"},
            {"HTTPS://Events.Example/v2", "HTTPS://Events.Example/v2"},
            {"http://events.example/v1", "https://start/e"},
            {"HTTP://events.example/v1", "https://start/e"},
            {"ftp://events.example/v1", "https://start/e"},
            {"https:/events.example", "https://start/e"},
            {"https://", "https://start/e"},
            {"", "https://start/e"},
            {"file:///etc/passwd", "https://start/e"},
        };
        for (const auto& c : cases)
        {
            ConnectConfig config;
            config.eventsEndPoint = "https://start/e";
            config.eventsNewEndPoint = "https://start/e";
            ReadConnect(config, ("{\"connect\":{\"events_end_point\":\"" + std::string(c.url) + "\",\"events_new_end_point\":\"" +
                                 c.url + "\"}}").c_str());
            EXPECT_STREQ(config.eventsEndPoint.c_str(), c.kept) << c.url;
            EXPECT_STREQ(config.eventsNewEndPoint.c_str(), c.kept) << c.url;
        }
    }

    struct ListCase
    {
        const char* json;
        std::vector<int32_t> expected;
    };

    TEST(ConnectConfigTest, ListsTakeTheNonZeroEntriesOfTheFirstTwenty)
    {
        std::string twentyFive = "[";
        for (int i = 1; i <= 25; ++i)
            twentyFive += std::to_string(i % 4 == 0 ? 0 : i) + (i < 25 ? "," : "]");
        const ListCase cases[] = {
            {"[0,0]", {60, 120, 120, 300, 600, 900}},
            {"[5,0,10]", {5, 10}},
            {twentyFive.c_str(), {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19}},
        };
        for (const ListCase& c : cases)
        {
            ConnectConfig config;
            ReadConnect(config, ("{\"connect\":{\"app_running_timeout_in_sec\":" + std::string(c.json) +
                                 ",\"session\":{\"dispatch_retry_in_sec\":" + c.json + "}}}").c_str());
            EXPECT_EQ(List(config.appRunningTimeoutInSec), c.expected) << c.json;
            if (c.expected.size() != 6)
                EXPECT_EQ(List(config.session.dispatchRetryInSec), c.expected) << c.json;
            else
                EXPECT_EQ(List(config.session.dispatchRetryInSec), (std::vector<int32_t>{1, 2, 30, 60, 120, 300}));
        }
    }

    struct Heard
    {
        std::vector<std::string> names;
        int32_t value = 0;
    };

    struct EnabledMember
    {
        int32_t enabled = 0;
        static const char* GetTypeString() { return "EnabledMember"; }
        template<class T>
        void Transfer(T& t)
        {
            t.Transfer(enabled, "enabled");
        }
    };

    void OnMember(void* data, const core::string& name, JsonReadTransfer& reader)
    {
        Heard* heard = static_cast<Heard*>(data);
        heard->names.push_back(name.c_str());
        if (name == "performance")
        {
            EnabledMember member;
            reader.Transfer(member, "performance");
            heard->value = member.enabled;
        }
    }

    TEST(ConfigHandlerTest, ListenersHearOnlyTheMembersTheDocumentHolds)
    {
        ConfigHandler* handler = ConfigHandler::Create();
        Heard heard;
        handler->GetListeners("performance").Register(nullptr, &OnMember, &heard);
        handler->GetListeners("analytics").Register(nullptr, &OnMember, &heard);
        handler->GetListeners("missing").Register(nullptr, &OnMember, &heard);
        handler->ParseConfig("{\"performance\":{\"enabled\":3},\"analytics\":{},\"other\":1}");
        EXPECT_EQ(heard.names, (std::vector<std::string>{"analytics", "performance"}));  // in name order
        EXPECT_EQ(heard.value, 3);
        heard.names.clear();
        handler->ParseConfig("{not json");
        handler->ParseConfig("[1]");
        EXPECT_TRUE(heard.names.empty());
        handler->AddRef();
        handler->Release();
        handler->Release();
    }

    int g_Notified = 0;
    void CountNotification() { ++g_Notified; }

    TEST(RemoteSettingsTest, APrefsObjectReplacesTheSettingsAndNotifiesOnTheMainThread)
    {
        RemoteSettingsStore::SetNotifier(&CountNotification);
        g_Notified = 0;
        RemoteSettingsStore store;
        {
            JsonReadTransfer reader("{\"prefs\":{\"i\":7,\"d\":1.5,\"b\":true,\"t\":\"x\",\"n\":null,\"big\":5000000000}}");
            store.Read(reader);
        }
        ASSERT_TRUE(network_test::PumpUntil([] { return g_Notified == 1; }, 10.0));
        EXPECT_EQ(store.GetCount(), 4u);
        RemoteSettingsStore::Value value;
        ASSERT_TRUE(store.Get("i", value));
        EXPECT_EQ(value.kind, RemoteSettingsStore::kInteger);
        EXPECT_EQ(value.integer, 7);
        ASSERT_TRUE(store.Get("d", value));
        EXPECT_EQ(value.kind, RemoteSettingsStore::kDouble);
        EXPECT_DOUBLE_EQ(value.real, 1.5);
        ASSERT_TRUE(store.Get("b", value));
        EXPECT_TRUE(value.boolean);
        ASSERT_TRUE(store.Get("t", value));
        EXPECT_STREQ(value.text.c_str(), "x");
        EXPECT_FALSE(store.Get("n", value));

        {
            JsonReadTransfer reader("{\"prefs\":{}}");
            store.Read(reader);
        }
        ASSERT_TRUE(network_test::PumpUntil([] { return g_Notified == 2; }, 10.0));
        EXPECT_EQ(store.GetCount(), 0u);
        {
            JsonReadTransfer reader("{\"prefs\":3}");
            store.Read(reader);
        }
        RemoteSettingsStore::SetNotifier(nullptr);
    }
}
