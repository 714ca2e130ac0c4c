// The cloud web services manager and the service handler: kinds, folders, the update list,
// file downloads with entity tags, file reads and writes, and a restart that posts what the
// previous run left on disk.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Network/Cloud/CloudServiceEvent.h"
#include "Runtime/Network/Cloud/CloudServiceHandler.h"
#include "Runtime/Network/Cloud/CloudWebServicesManager.h"
#include "Runtime/Network/Tests/CloudTestSupport.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace cloud_handler_tests
{
    using namespace MorvaEngine::CloudWebService;
    using namespace cloud_test;

    std::string g_Persistent;
    std::string g_Cache;
    core::string Persistent() { return core::string(g_Persistent.c_str()); }
    core::string Cache() { return core::string(g_Cache.c_str()); }

    struct Listener : ICloudServiceHandlerListener
    {
        struct Download
        {
            std::string file, tag;
            bool changed;
            int status;
        };
        void OnFileDownloaded(const core::string& fileName, const core::string& tag, bool changed, int status) override
        {
            downloads.push_back({fileName.c_str(), tag.c_str(), changed, status});
            if (server != nullptr && downloads.size() == 1)
                requestsAtFirstReport = server->RequestCount();  // the next download starts after this
        }
        const httptest::HttpTestServer* server = nullptr;
        size_t requestsAtFirstReport = 0;
        void OnFileRead(const CloudFileReadRequest& request, const core::string& content, bool success) override
        {
            readFile = request.fileName.c_str();
            readContent = content.c_str();
            readSuccess = success;
            readOnMainThread = Thread::CurrentThreadIsMainThread();
            reads++;
        }
        std::vector<Download> downloads;
        std::string readFile, readContent;
        bool readSuccess = false;
        bool readOnMainThread = true;
        std::atomic<int> reads{0};
    };

    class CloudHandlerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Persistent = m_Folder.Path() + "/documents";
            g_Cache = m_Folder.Path() + "/caches";
            CloudServiceHandler::SetFolderSources(&Persistent, &Cache);
            m_Manager = static_cast<CloudWebServicesManager*>(Object::CreateInstanceOfType(
                TypeOf<CloudWebServicesManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kCloudWebServicesManagerSlot, m_Manager);
        }
        void TearDown() override
        {
            DeleteObjectInternal(m_Manager);
            SetGameManager(kCloudWebServicesManagerSlot, nullptr);
            CloudServiceHandler::SetFolderSources(nullptr, nullptr);
        }
        static void Frame() { GetPlayerLoopSlots().slots[CloudWebServicesManager::kCloudPlayerLoopSlot](); }

        ScratchFolder m_Folder;
        CloudWebServicesManager* m_Manager = nullptr;
    };

    TEST_F(CloudHandlerTest, OnlyTheTwoServiceKindsGetAHandlerEach)
    {
        EXPECT_NE(GetPlayerLoopSlots().slots[CloudWebServicesManager::kCloudPlayerLoopSlot], nullptr);
        EXPECT_EQ(m_Manager->GetService(kCloudServiceUnknown), nullptr);
        EXPECT_EQ(m_Manager->GetService(3), nullptr);
        EXPECT_EQ(m_Manager->GetService(-1), nullptr);
        CloudServiceHandler* analytics = m_Manager->GetService(kCloudServiceAnalytics);
        ASSERT_NE(analytics, nullptr);
        EXPECT_EQ(m_Manager->GetService(kCloudServiceAnalytics), analytics);
        EXPECT_EQ(analytics->GetReferenceCount(), 1);
        CloudServiceHandler* editor = m_Manager->GetService(kCloudServiceEditor);
        ASSERT_NE(editor, nullptr);
        EXPECT_NE(editor, analytics);
    }

    TEST_F(CloudHandlerTest, InitialisingMakesTheFoldersOnceAndTheFlagsEmptyThem)
    {
        CloudServiceHandler* handler = m_Manager->GetService(kCloudServiceAnalytics);
        ASSERT_TRUE(handler->Initialize("project-1", 0));
        EXPECT_FALSE(handler->Initialize("other", 0));
        const std::string service = g_Persistent + "/Morva/project-1/Analytics";
        EXPECT_STREQ(handler->GetServiceFolder().c_str(), service.c_str());
        EXPECT_STREQ(handler->GetArchiveFolder().c_str(), (service + "/ArchivedEvents").c_str());
        EXPECT_TRUE(PathExists(service + "/ArchivedEvents"));
        ASSERT_TRUE(handler->WriteFile("values", "12", 2));
        WriteFileText(service + "/ArchivedEvents/1.a/e", "{}\n");
        EXPECT_EQ(m_Manager->GetUpdateListSize(), 1u);

        ASSERT_TRUE(handler->Shutdown());
        EXPECT_FALSE(handler->Shutdown());
        EXPECT_EQ(m_Manager->GetUpdateListSize(), 0u);
        ASSERT_TRUE(handler->Initialize("project-1", kCloudInitDeleteArchive));
        EXPECT_TRUE(ListNames(service + "/ArchivedEvents").empty());
        EXPECT_EQ(ReadFileText(service + "/values"), "12");
        ASSERT_TRUE(handler->Shutdown());
        WriteFileText(service + "/ArchivedEvents/1.a/e", "{}\n");
        ASSERT_TRUE(handler->Initialize("project-1", kCloudInitDeleteArchive | kCloudInitDeleteServiceFolder));
        EXPECT_EQ(ListNames(service), std::vector<std::string>{"ArchivedEvents"});
        EXPECT_TRUE(ListNames(service + "/ArchivedEvents").empty());
    }

    TEST_F(CloudHandlerTest, WithoutAPersistentFolderTheCacheFolderIsUsed)
    {
        g_Persistent.clear();
        CloudServiceHandler* handler = m_Manager->GetService(kCloudServiceAnalytics);
        ASSERT_TRUE(handler->Initialize("p", 0));
        EXPECT_STREQ(handler->GetServiceFolder().c_str(), (g_Cache + "/Morva/p/Analytics").c_str());
        EXPECT_TRUE(PathExists(g_Cache + "/Morva/p/Analytics/ArchivedEvents"));
    }

    TEST_F(CloudHandlerTest, AnEditorHandlerLeavesTheUpdateListOnItsFirstFrame)
    {
        CloudServiceHandler* editor = m_Manager->GetService(kCloudServiceEditor);
        CloudServiceHandler* analytics = m_Manager->GetService(kCloudServiceAnalytics);
        ASSERT_TRUE(editor->Initialize("p", 0));
        ASSERT_TRUE(analytics->Initialize("p", 0));
        EXPECT_EQ(m_Manager->GetUpdateListSize(), 2u);
        Frame();
        EXPECT_EQ(m_Manager->GetUpdateListSize(), 1u);
        Frame();
        EXPECT_EQ(m_Manager->GetUpdateListSize(), 1u);
    }

    TEST_F(CloudHandlerTest, FilesAreWrittenReadAndReadOnTheWorker)
    {
        CloudServiceHandler* handler = m_Manager->GetService(kCloudServiceAnalytics);
        Listener listener;
        handler->SetListener(&listener);
        EXPECT_FALSE(handler->WriteFile("config", "x", 1));  // not initialised
        ASSERT_TRUE(handler->Initialize("p", 0));
        ASSERT_TRUE(handler->WriteFile("config", "{\"a\":1}", 7));
        core::string text;
        ASSERT_TRUE(handler->ReadFile("config", text));
        EXPECT_STREQ(text.c_str(), "{\"a\":1}");
        ASSERT_TRUE(handler->WriteFile("config", "", 0));
        EXPECT_EQ(ReadFileText(handler->GetServiceFolder().c_str() + std::string("/config")), "");
        EXPECT_FALSE(handler->ReadFile("config", text));  // an empty file reads as nothing
        EXPECT_FALSE(handler->ReadFile("missing", text));

        ASSERT_TRUE(handler->WriteFile("values", "v", 1));
        ASSERT_TRUE(handler->ReadFileAsync("values"));
        ASSERT_TRUE(network_test::PumpUntil([&] { return listener.reads.load() == 1; }, 10.0));
        EXPECT_EQ(listener.readFile, "values");
        EXPECT_EQ(listener.readContent, "v");
        EXPECT_TRUE(listener.readSuccess);
        EXPECT_FALSE(listener.readOnMainThread);
    }

    TEST_F(CloudHandlerTest, DownloadsRunOneAfterAnotherAndCompareEntityTags)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/config", 200, "{\"c\":1}", {{"ETag", "\"v1\""}}));
        server.AddRoute(httptest::MakeRoute("/values", 200, "{\"v\":2}", {{"ETag", "\"v2\""}}));
        ASSERT_TRUE(server.Start());
        CloudServiceHandler* handler = m_Manager->GetService(kCloudServiceAnalytics);
        Listener listener;
        handler->SetListener(&listener);
        ASSERT_TRUE(handler->Initialize("p", 0));

        WWWRestHeaderMap same;
        same[core::string("If-None-Match")] = core::string("\"v1\"");
        ASSERT_TRUE(handler->DownloadFile("config", (server.BaseUrl() + "/config").c_str(), &same, ""));
        ASSERT_TRUE(handler->DownloadFile("values", (server.BaseUrl() + "/values").c_str(), nullptr, "{\"post\":1}"));
        EXPECT_EQ(handler->GetPendingDownloadCount(), 2u);
        listener.server = &server;
        ASSERT_TRUE(network_test::PumpUntil([&] {
            Frame();
            return listener.downloads.size() == 2;
        }));
        EXPECT_EQ(listener.requestsAtFirstReport, 1u);  // the second waited for the first's report
        EXPECT_EQ(listener.downloads[0].file, "config");
        EXPECT_EQ(listener.downloads[0].tag, "\"v1\"");
        EXPECT_FALSE(listener.downloads[0].changed);
        EXPECT_EQ(listener.downloads[0].status, 200);
        EXPECT_EQ(listener.downloads[1].file, "values");
        EXPECT_TRUE(listener.downloads[1].changed);
        const std::string folder = handler->GetServiceFolder().c_str();
        EXPECT_EQ(ReadFileText(folder + "/config"), "{\"c\":1}");
        EXPECT_EQ(ReadFileText(folder + "/values"), "{\"v\":2}");
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[1].method, "POST");
        EXPECT_EQ(requests[1].body, "{\"post\":1}");
        EXPECT_EQ(handler->GetPendingDownloadCount(), 0u);
    }

    class Tick : public CloudServiceEvent
    {
    public:
        explicit Tick(int32_t n) : CloudServiceEvent("tick", kDeliverWhenBlockCloses), number(n) {}
        void WriteFields(JsonWriteTransfer& writer) override
        {
            CloudServiceEvent::WriteFields(writer);
            writer.Transfer(number, "n");
        }
        int32_t number;
    };

    void QueueTick(CloudServiceHandler& handler, int32_t n)
    {
        Tick tick(n);
        tick.SetTimestamp(1000 + (uint64_t)n);
        CloudEventRecord* record = CloudEventRecord::Create();
        CloudServiceEvent::WriteRecord(tick, *record, 1, "analytics");
        EXPECT_TRUE(handler.QueueEvent(record));
        record->Release();
    }

    TEST_F(CloudHandlerTest, ANewRunPostsTheBlocksThePreviousRunLeftOnDisk)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/collect", 200, ""));
        ASSERT_TRUE(server.Start());
        {
            CloudServiceHandler* first = m_Manager->GetService(kCloudServiceAnalytics);
            ASSERT_TRUE(first->Initialize("p", 0));
            ASSERT_TRUE(first->StartEventSession("{\"session\":7}", 2, 600));
            for (int32_t n = 1; n <= 3; ++n)
                QueueTick(*first, n);
            ASSERT_TRUE(first->StopEvents());  // no dispatcher: the blocks stay on disk
            ASSERT_TRUE(first->Shutdown());
            EXPECT_EQ(ListNames(first->GetArchiveFolder().c_str()).size(), 2u);
        }
        CloudServiceHandler* second = MORVA_NEW(CloudServiceHandler, kMemCloudService)(kCloudServiceAnalytics);
        ASSERT_TRUE(second->Initialize("p", 0));
        DispatcherConfig config;
        config.maxEventsPerRequest = 0;
        config.format1Url = (server.BaseUrl() + "/collect").c_str();
        WWWRestHeaderMap headers;
        headers[core::string("debug_device")] = core::string("true");
        ASSERT_TRUE(second->ConfigureDispatcher(config, headers));
        ASSERT_TRUE(network_test::PumpUntil([&] {
            Frame();
            return server.RequestCount() == 2 && second->GetDispatcher().IsIdle() && !second->GetRestClient().HasRequest();
        }));
        const std::vector<httptest::Request> requests = server.Requests();
        std::string bodies = requests[0].body + requests[1].body;
        for (int n = 1; n <= 3; ++n)
            EXPECT_NE(bodies.find("{\"type\":\"analytics.tick.v1\",\"msg\":{\"ts\":100" + std::to_string(n) + ",\"n\":" +
                                  std::to_string(n) + "}}"),
                      std::string::npos)
                << bodies;
        EXPECT_EQ(requests[0].Header("debug_device"), "true");
        EXPECT_EQ(requests[0].body.rfind("{\"header\":{\"session\":7},\"events\":[", 0), 0u);
        EXPECT_TRUE(ListNames(second->GetArchiveFolder().c_str()).empty());
        second->Release();
    }

    // A new session hands the dispatcher a different configuration on every resume while its
    // worker builds and sends requests; the worker takes each one before a request, so every
    // event arrives at one of the two addresses with that address's headers (and the thread
    // sanitizer sees the worker and the main thread share nothing unlocked).
    TEST_F(CloudHandlerTest, ADifferentConfigurationGivenWhileTheWorkerSendsTakesEffectBetweenRequests)
    {
        httptest::HttpTestServer server;
        server.AddRoute(httptest::MakeRoute("/a", 200, ""));
        server.AddRoute(httptest::MakeRoute("/b", 200, ""));
        ASSERT_TRUE(server.Start());
        CloudServiceHandler* handler = MORVA_NEW(CloudServiceHandler, kMemCloudService)(kCloudServiceAnalytics);
        ASSERT_TRUE(handler->Initialize("p", 0));
        ASSERT_TRUE(handler->StartEventSession("{\"session\":8}", 1, 600));
        DispatcherConfig configs[2];
        WWWRestHeaderMap headers[2];
        const char* const paths[2] = { "/a", "/b" };
        for (int which = 0; which < 2; ++which)
        {
            configs[which].maxEventsPerRequest = 1;
            configs[which].maxContinuousRequests = 0;
            configs[which].format1Url = (server.BaseUrl() + paths[which]).c_str();
            headers[which][core::string("config")] = core::string(paths[which] + 1);
        }
        constexpr int32_t kEvents = 40;
        ASSERT_TRUE(handler->ConfigureDispatcher(configs[0], headers[0]));
        int32_t queued = 0;
        int turn = 0;
        ASSERT_TRUE(network_test::PumpUntil([&] {
            if (queued < kEvents)
                QueueTick(*handler, ++queued);
            turn ^= 1;
            handler->ConfigureDispatcher(configs[turn], headers[turn]);
            Frame();
            return server.RequestCount() >= (size_t)kEvents && handler->GetDispatcher().IsIdle() && !handler->GetRestClient().HasRequest();
        }));
        const std::vector<httptest::Request> requests = server.Requests();
        std::string bodies;
        for (const httptest::Request& request : requests)
        {
            ASSERT_TRUE(request.target == "/a" || request.target == "/b") << request.target;
            EXPECT_EQ(request.Header("config"), request.target.substr(1));
            bodies += request.body;
        }
        for (int32_t n = 1; n <= kEvents; ++n)
            EXPECT_NE(bodies.find("\"n\":" + std::to_string(n) + "}"), std::string::npos) << n;
        handler->Release();
    }
}
