// The data dispatcher against the loopback HTTP server: request formats and headers, invalid
// events, retries, pacing, expiry, and folders that cannot be deleted.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Network/Cloud/CloudClock.h"
#include "Runtime/Network/Cloud/DataDispatcher.h"
#include "Runtime/Network/Tests/CloudTestSupport.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace cloud_dispatcher_tests
{
    using namespace MorvaEngine::CloudWebService;
    using namespace cloud_test;

    // Serves the paths below its prefix like the local file system but deletes nothing.
    class RefusingDeletes : public LocalFileSystemPosix
    {
    public:
        explicit RefusingDeletes(std::string prefix) : m_Prefix(std::move(prefix)) {}
        // Compares the start of the path only, so the scratch folder and what lies in it come
        // here, while paths with another start are left to other file systems.
        bool IsPathHandled(const char* path) const override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
        bool Delete(FileSystemEntry& entry, bool) override
        {
            entry.m_ErrorCode = kFileErrorAccessDenied;
            return false;
        }

    private:
        std::string m_Prefix;
    };

    // The id a request must carry: the 128-bit Spooky hash of the body as the server received it,
    // as hex text. Equal bodies thus have equal ids, which the retry test relies on.
    std::string BlockId(const httptest::Request& request)
    {
        Hash128 hash;
        Hash128Spooky(request.body.data(), request.body.size(), &hash.u64[0], &hash.u64[1]);
        return Hash128ToString(hash.u64).c_str();
    }

    class DispatcherTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Server.AddRoute(httptest::MakeRoute("/events", 200, ""));
            m_Server.AddRoute(httptest::MakeRoute("/lines", 200, ""));
            m_Server.AddRoute(httptest::MakeRoute("/raw", 200, ""));
            m_Server.AddRoute(httptest::MakeRoute("/reject", 404, ""));
            ASSERT_TRUE(m_Server.Start());
            m_Config.format1Url = Url("/events").c_str();
            m_Config.otherFormatsUrl = Url("/lines").c_str();
            // With 0 a block is not split by number: two events share one request in the tests
            // that leave it so.
            m_Config.maxEventsPerRequest = 0;
            ASSERT_TRUE(m_Dispatcher.Initialize(m_Folder.Path().c_str(), m_Buffer, sizeof(m_Buffer), &m_Jobs));
        }
        // Stops the dispatcher while its client, job list and buffer still exist; they are members
        // too and go away after this.
        void TearDown() override { m_Dispatcher.Shutdown(); }

        std::string Url(const char* path) const { return m_Server.BaseUrl() + path; }
        // A block folder as the producer saves it, created secondsAgo.
        std::string Archive(uint64_t secondsAgo, uint32_t counter, const std::string& events, const std::string& session = "{\"s\":1}",
                            const std::string& group = "")
        {
            // The name starts with the creation time, from which the dispatcher tells the age of a
            // block; the counter keeps blocks of one second apart. With secondsAgo 10 and counter
            // 1 at second 1000, the id is 990 * kBlockIdTimeFactor + 1.
            const uint64_t id = (GetWholeSecondsSince1970() - secondsAgo) * kBlockIdTimeFactor + counter;
            const std::string name = std::to_string(id) + ".0000abcd";
            const std::string folder = m_Folder.Path() + "/" + name;
            if (!events.empty())
                WriteFileText(folder + "/e", events);
            if (!session.empty())
                WriteFileText(folder + "/s", session);
            // No g file means format 1, sent to format1Url; 2 means JSON lines for
            // otherFormatsUrl; 3| and an address means a raw block for that address.
            if (!group.empty())
                WriteFileText(folder + "/g", group);
            return name;
        }
        // Runs jobs, frames and the posted callbacks until count requests were answered and
        // the dispatcher rests (or waits out a delay).
        bool RunUntil(size_t count)
        {
            return network_test::PumpUntil(
                [&] {
                    // Jobs run on both sides of Update: before it for what is already queued,
                    // after it for what Update itself queued, so that one pass carries the work as
                    // far as it can go.
                    m_Jobs.RunAll();
                    m_Dispatcher.Update();
                    m_Jobs.RunAll();
                    // At least count requests, not exactly: tests that must rule out an extra one
                    // compare the total afterwards. A delay ends the run because the tests move
                    // the clock only after it returns.
                    return m_Server.RequestCount() >= count && !m_Client.HasRequest() && m_Jobs.Pending() == 0 &&
                           (m_Dispatcher.IsIdle() || m_Dispatcher.GetRetryDelay() != 0);
                },
                30.0);
        }
        std::vector<httptest::Request> Requests() const { return m_Server.Requests(); }

        VirtualClock m_Clock;
        ScratchFolder m_Folder;
        ManualScheduler m_Jobs;
        httptest::HttpTestServer m_Server;
        WWWRestClient m_Client;
        DataDispatcher m_Dispatcher{&m_Client};
        DispatcherConfig m_Config;
        char m_Buffer[2048];
    };

    TEST_F(DispatcherTest, PostsAnArchivedBlockAsOneObjectWithItsHeadersAndDeletesIt)
    {
        // The (1) is a prefix of the second stored line; the line still counts as one event and
        // goes out without it.
        const std::string name = Archive(10, 1, "{\"a\":1}\n(1){\"b\":2}\n");
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(1));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        const httptest::Request& r = requests[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/events");
        EXPECT_EQ(r.body, "{\"header\":{\"s\":1},\"events\":[{\"a\":1},{\"b\":2}]}");
        EXPECT_EQ(r.Header("Accept"), "*/*");
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        EXPECT_EQ(r.Header("event_count"), "2");
        EXPECT_EQ(r.Header("data_block_id"), BlockId(r));
        EXPECT_EQ(r.Header("data_block_id").size(), 32u);
        EXPECT_EQ(r.Header("expired_session_dropped"), "0");
        EXPECT_EQ(r.Header("data_retry_count"), "1");
        EXPECT_EQ(r.Header("continuous_request"), "1");
        EXPECT_FALSE(PathExists(m_Folder.Path() + "/" + name));
        EXPECT_TRUE(m_Dispatcher.IsIdle());
    }

    // A running dispatcher given another configuration keeps the request in flight as it was
    // and sends the next one by the new configuration, with the new headers.
    TEST_F(DispatcherTest, ANewConfigurationForARunningDispatcherTakesEffectAtItsNextRequest)
    {
        // Three events at one per request make three requests, so two are left when the
        // configuration changes.
        Archive(10, 1, "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n");
        m_Config.maxEventsPerRequest = 1;
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(network_test::PumpUntil(
            [&] {
                // Stops right after the first answer and before RunAll, so jobs still queued wait
                // for the new Start. RunUntil would go on while the dispatcher is not at rest and
                // could send the other events by the old configuration.
                m_Dispatcher.Update();
                if (m_Server.RequestCount() >= 1 && !m_Client.HasRequest())
                    return true;
                m_Jobs.RunAll();
                return false;
            },
            30.0));
        DispatcherConfig next;
        next.CopyFrom(m_Config);
        next.format1Url = Url("/raw").c_str();
        WWWRestHeaderMap headers;
        headers[core::string("second")] = core::string("yes");
        ASSERT_TRUE(m_Dispatcher.Start(next, &headers));
        ASSERT_TRUE(RunUntil(3));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].target, "/events");
        EXPECT_EQ(requests[0].Header("second"), "");
        for (size_t i = 1; i < 3; ++i)
        {
            EXPECT_EQ(requests[i].target, "/raw");
            EXPECT_EQ(requests[i].Header("second"), "yes");
        }
        EXPECT_EQ(requests[2].body, "{\"header\":{\"s\":1},\"events\":[{\"c\":3}]}");
    }

    TEST_F(DispatcherTest, JsonLinesAndRawBlocksGoToTheirUrls)
    {
        Archive(20, 1, "{\"a\":1}\n{\"b\":2}\n", "{\"s\":1}", "2");
        Archive(10, 2, "{\"r\":1}\n", "{\"s\":1}", "3|" + Url("/raw"));
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(2));
        std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 2u);
        if (requests[0].target != "/lines")
            std::swap(requests[0], requests[1]);  // taken in listing order
        EXPECT_EQ(requests[0].target, "/lines");
        // Format 2 sends the session as a first line under common, then a line for each event,
        // with the newline after the last one kept.
        EXPECT_EQ(requests[0].body, "{\"common\":{\"s\":1}}\n{\"a\":1}\n{\"b\":2}\n");
        EXPECT_EQ(requests[1].target, "/raw");
        // A raw block goes without its session, though the s file is there, and without the final
        // newline.
        EXPECT_EQ(requests[1].body, "{\"r\":1}");
        EXPECT_EQ(requests[1].Header("event_count"), "1");
        EXPECT_TRUE(ListNames(m_Folder.Path()).empty());
    }

    TEST_F(DispatcherTest, EventsThatAreNoObjectsAreSkippedAndRemovedWithTheirRange)
    {
        m_Config.maxEventsPerRequest = 10;
        // No s file, and two lines that are no objects, oops and [1]: five lines give three events
        // and a body without the header member.
        Archive(10, 1, "{\"a\":1}\noops\n{\"b\":2}\n[1]\n{\"c\":3}\n", "");
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(1));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Header("event_count"), "3");
        EXPECT_EQ(requests[0].body, "{\"events\":[{\"a\":1},{\"b\":2},{\"c\":3}]}");
        // The range of the request covers the skipped lines too; if they stayed behind, the folder
        // would not be gone.
        EXPECT_TRUE(ListNames(m_Folder.Path()).empty());
    }

    TEST_F(DispatcherTest, ABlockGoesOutInRequestsOfTheMaximumSize)
    {
        m_Config.maxEventsPerRequest = 2;
        Archive(10, 1, "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(2));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 2u);
        // Three events at two per request go out as 2, then 1, and each request repeats the
        // session header.
        EXPECT_EQ(requests[0].body, "{\"header\":{\"s\":1},\"events\":[{\"n\":1},{\"n\":2}]}");
        EXPECT_EQ(requests[1].body, "{\"header\":{\"s\":1},\"events\":[{\"n\":3}]}");
        EXPECT_EQ(requests[1].Header("continuous_request"), "2");
    }

    TEST_F(DispatcherTest, FailuresWaitThroughTheDelayTableAndA404DropsAtOnce)
    {
        m_Config.retryDelays.push_back(5);
        m_Config.retryDelays.push_back(10);
        m_Config.retryDelays.push_back(30);
        m_Server.SetMisbehaviour("/events", httptest::Misbehaviour::Status(503).Times(3));
        const std::string name = Archive(10, 1, "{\"a\":1}\n");
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        // The first failure already moves to the second entry: from 5, 10, 30 come 10, then 30,
        // and the last entry repeats. The 5 does not show up as a delay here.
        const uint32_t expected[] = {10, 30, 30};
        for (size_t attempt = 0; attempt < 3; ++attempt)
        {
            ASSERT_TRUE(RunUntil(attempt + 1));
            EXPECT_EQ(m_Dispatcher.GetRetryDelay(), expected[attempt]) << attempt;
            // One second short of the delay, for example 9 of 10, Update must queue no job; the
            // second added afterwards completes the wait.
            VirtualClock::Advance(expected[attempt] - 1);
            m_Dispatcher.Update();
            EXPECT_EQ(m_Jobs.Pending(), 0u);  // not yet
            VirtualClock::Advance(1);
        }
        ASSERT_TRUE(RunUntil(4));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(requests[i].Header("data_retry_count"), std::to_string(i + 1));
            EXPECT_EQ(requests[i].Header("data_block_id"), BlockId(requests[0]));  // equal bodies, equal ids
        }
        EXPECT_FALSE(PathExists(m_Folder.Path() + "/" + name));

        m_Config.format1Url = Url("/reject").c_str();
        Archive(5, 2, "{\"b\":1}\n");
        m_Dispatcher.Kick();
        ASSERT_TRUE(RunUntil(5));
        EXPECT_EQ(m_Dispatcher.GetRetryDelay(), 0u);
        EXPECT_TRUE(ListNames(m_Folder.Path()).empty());
    }

    TEST_F(DispatcherTest, ALongRunPausesAndGoesOnAsAFreshRun)
    {
        // Two requests of one event each use up the run, so the third event waits out the 60
        // seconds.
        m_Config.maxEventsPerRequest = 1;
        m_Config.maxContinuousRequests = 2;
        m_Config.continuousRequestPause = 60;
        Archive(10, 1, "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(2));
        // The pause shows as a retry delay, though no request failed; this is also what lets
        // RunUntil return with an event left.
        EXPECT_EQ(m_Dispatcher.GetRetryDelay(), 60u);
        VirtualClock::Advance(60);
        ASSERT_TRUE(RunUntil(3));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].Header("continuous_request"), "2");
        EXPECT_EQ(requests[2].Header("continuous_request"), "1");
        EXPECT_EQ(requests[2].body, "{\"header\":{\"s\":1},\"events\":[{\"n\":3}]}");
    }

    TEST_F(DispatcherTest, AnExpiredBlockIsDeletedUnsentAndCountedInTheNextRequest)
    {
        // 31 days are 2,678,400 seconds, past the limit of the default configuration, which the
        // fixture leaves alone. Only the folder name carries this age: the files are written now.
        const std::string old = Archive(31 * 86400, 1, "{\"old\":1}\n");
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(0));
        EXPECT_FALSE(PathExists(m_Folder.Path() + "/" + old));
        EXPECT_EQ(m_Server.RequestCount(), 0u);
        Archive(10, 2, "{\"new\":1}\n");
        m_Dispatcher.Kick();
        ASSERT_TRUE(RunUntil(1));
        const std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The count waits in the dispatcher until a request goes out to carry it.
        EXPECT_EQ(requests[0].Header("expired_session_dropped"), "1");
        EXPECT_EQ(requests[0].body, "{\"header\":{\"s\":1},\"events\":[{\"new\":1}]}");
    }

    TEST_F(DispatcherTest, AFolderThatCannotBeDeletedIsMarkedReportedOnceAndNeverTakenAgain)
    {
        // Three ways to a deletion: a block sent in format 1, a folder without events, and a raw
        // block.
        const std::string sent = Archive(30, 1, "{\"a\":1}\n");
        const std::string empty = Archive(20, 2, "");
        const std::string raw = Archive(10, 3, "{\"r\":1}\n", "{\"s\":1}", "3|" + Url("/raw"));
        RefusingDeletes refusing(m_Folder.Path());
        ASSERT_TRUE(GetFileSystem()->Mount(&refusing));
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(RunUntil(3));  // the block, its error request, the raw block
        // Further scans find the same folders still there; a block taken again would make a fourth
        // request, which the size check below would show.
        m_Dispatcher.Kick();
        m_Dispatcher.Kick();
        ASSERT_TRUE(RunUntil(3));
        // refusing is a local object, so it must leave the file system before the test returns.
        GetFileSystem()->Unmount(&refusing);

        std::vector<httptest::Request> requests = Requests();
        ASSERT_EQ(requests.size(), 3u);
        int errors = 0, blocks = 0, raws = 0;
        for (const httptest::Request& r : requests)
        {
            if (r.target == "/raw")
                ++raws;
            else if (r.body.find("delete_failed") != std::string::npos)
            {
                ++errors;
                EXPECT_EQ(r.Header("event_count"), "1");
                // The report is an event of its own, sent with the session of the block; of the
                // three folders that stay, only the one sent in format 1 is named.
                EXPECT_NE(r.body.find("\"folder\":\"" + sent + "\""), std::string::npos) << r.body;
                EXPECT_NE(r.body.find("\"files\":[{\"name\":\"e\",\"result\":0,\"locked\":"), std::string::npos) << r.body;
                // rfind from 0 tests the start of the body and stops before the ts value, which
                // depends on the clock.
                EXPECT_EQ(r.body.rfind("{\"header\":{\"s\":1},\"events\":[{\"type\":\"error\",\"ts\":", 0), 0u) << r.body;
            }
            else
                ++blocks;
        }
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(blocks, 1);
        EXPECT_EQ(raws, 1);
        for (const std::string& name : {sent, empty, raw})
        {
            // The file d marks a folder that could not be deleted; the empty and the raw one get
            // it too.
            EXPECT_TRUE(PathExists(m_Folder.Path() + "/" + name + "/d")) << name;
            ASSERT_EQ(m_Dispatcher.GetFailureMap().count(core::string(name.c_str())), 1u) << name;
            EXPECT_GE(m_Dispatcher.GetFailureMap().at(core::string(name.c_str())), 2) << name;  // later scans count visits
        }
        EXPECT_TRUE(m_Dispatcher.IsIdle());
    }
}
