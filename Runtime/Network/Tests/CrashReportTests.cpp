// Crash reports against the loopback HTTP server: first posts and counted repeats, the key's
// prefixes, the stop after too many distinct exceptions, log types that are never posted,
// reports from a worker thread, the cut on a character boundary and the report's members,
// and the manager's session hooks.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Network/Connect/ConnectEvents.h"
#include "Runtime/Network/Connect/MorvaConnectClient.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"
#include "Runtime/Network/Connect/MorvaConnectSettings.h"
#include "Runtime/Network/CrashReports/CrashReportManager.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace crash_report_tests
{
    using namespace MorvaEngine::CrashReports;

    // Each test runs against its own server, since the framework builds a fresh fixture per test,
    // so request counts start from zero. The reporter is a local of the test body and is destroyed
    // before this fixture and its server are.
    class CrashReportTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The route is the event URL with the project id appended: EventUrl() stops at
            // "/crash", and a reporter given "proj" posts to "/crash/proj".
            m_Server.AddRoute(httptest::MakeRoute("/crash/proj", 200, ""));
            ASSERT_TRUE(m_Server.Start());
        }

        core::string EventUrl() const { return core::string((m_Server.BaseUrl() + "/crash").c_str()); }
        // Goes through the engine's log callbacks and not through the reporter, so a reporter has
        // to be constructed before the call to hear it.
        static void Exception(const std::string& message, const std::string& stack, int type = kLogTypeException)
        {
            GetEngineCallbacks().logCallbacks.Invoke(core::string(message.c_str()), core::string(stack.c_str()), type, true);
        }
        // Succeeds at count or more, so a surplus post does not fail here; a test that needs the
        // exact number compares it afterwards.
        bool WaitForPosts(size_t count)
        {
            return network_test::PumpUntil([&] { return m_Server.RequestCount() >= count; });
        }
        // Sorted: requests run on the background worker and may arrive in any order.
        std::vector<int> Counters()
        {
            std::vector<int> out;
            for (const httptest::Request& request : m_Server.Requests())
            {
                // A body that is no JSON object or has no counter is listed as -1, which sorts to
                // the front and fails the comparison instead of reading a missing member.
                JsonDocument document;
                document.Parse(request.body.c_str());
                out.push_back(document.IsObject() && document.HasMember("counter") ? document["counter"].GetInt() : -1);
            }
            std::sort(out.begin(), out.end());
            return out;
        }

        httptest::HttpTestServer m_Server;
    };

    // Five calls make two reports. Each is posted at once with counter 1, and the flush posts the
    // repeats: 2 for the "boom" report and 1 for the other, hence {1, 1, 1, 2} once sorted. The
    // second flush returns 0 because the first one used up the counts.
    TEST_F(CrashReportTest, RepeatsAreCountedAndPostedAtTheFlush)
    {
        ExceptionReporter reporter(EventUrl(), core::string("proj"), 42);
        const std::string longStack(5000, 's');
        Exception("boom", longStack);
        Exception("boom", longStack);
        // The first 4096 characters equal those of longStack, so this falls into the same report
        // although the rest of the stack differs.
        Exception("boom", longStack.substr(0, 4096) + "different tail");
        // Differences only after the key's prefixes count as one report.
        Exception(std::string(255, 'm') + "x", "t");
        // The two messages differ first at their 256th character, one past the 255 that the key
        // takes.
        Exception(std::string(255, 'm') + "y", "t");
        ASSERT_TRUE(WaitForPosts(2));
        EXPECT_EQ(reporter.GetReportCount(), 2u);
        EXPECT_EQ(reporter.Flush(), 2);
        ASSERT_TRUE(WaitForPosts(4));
        EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 1, 2}));
        EXPECT_EQ(reporter.Flush(), 0);
        // Either report may arrive first, so the checks read the method, target and content type
        // and leave the body alone.
        const httptest::Request first = m_Server.Requests()[0];
        EXPECT_EQ(first.method, "POST");
        EXPECT_EQ(first.target, "/crash/proj");
        EXPECT_EQ(first.Header("Content-Type"), "application/json");
    }

    // Nothing is waited for, as no post is due. The zero from Flush shows that these types are not
    // kept as pending repeats either.
    TEST_F(CrashReportTest, OnlyExceptionsArePosted)
    {
        ExceptionReporter reporter(EventUrl(), core::string("proj"), 1);
        Exception("error", "s", kLogTypeError);
        Exception("warning", "s", kLogTypeWarning);
        Exception("log", "s", kLogTypeLog);
        Exception("assert", "s", kLogTypeAssert);
        EXPECT_EQ(reporter.GetReportCount(), 0u);
        EXPECT_EQ(reporter.Flush(), 0);
    }

    // The names e0 to e100 are 101 distinct exceptions, and the repeat of e0 adds one more, which
    // makes the 102 expected posts. A change to the limit has to change the loop's end and this
    // sum together.
    TEST_F(CrashReportTest, TheHundredAndFirstDistinctExceptionStopsTheReporter)
    {
        ExceptionReporter reporter(EventUrl(), core::string("proj"), 1);
        Exception("e0", "s");
        Exception("e0", "s");  // pending count 1, flushed by the stop
        // Starts at 1 because e0 is already known; i = 100 brings the 101st distinct exception.
        for (int i = 1; i <= 100; ++i)
            Exception("e" + std::to_string(i), "s");
        EXPECT_FALSE(reporter.IsActive());
        Exception("late", "s");
        ASSERT_TRUE(WaitForPosts(102));
        // The wait accepts 102 or more, so the exact number is compared here; a post for "late"
        // would raise it to 103.
        EXPECT_EQ(m_Server.RequestCount(), 102u);
        EXPECT_EQ(reporter.GetReportCount(), 0u);
    }

    // The join shows only that the log callback has returned. The post is made on the background
    // worker, so its arrival still has to be waited for.
    TEST_F(CrashReportTest, AReportLoggedFromAWorkerThreadArrives)
    {
        ExceptionReporter reporter(EventUrl(), core::string("proj"), 1);
        std::thread worker([] { Exception("from worker", "w"); });
        worker.join();
        ASSERT_TRUE(WaitForPosts(1));
        EXPECT_NE(m_Server.Requests()[0].body.find("from worker"), std::string::npos);
    }

    // ToJson is called directly on a hand-made report, so this test posts nothing and depends on
    // no request order.
    TEST_F(CrashReportTest, TheDocumentHoldsItsMembersInOrderAndCutsOnACharacter)
    {
        ExceptionReporter reporter(EventUrl(), core::string("proj"), 77);
        std::string message;
        while (message.size() < 300)
            message += "\xE4\xB8\xAD";  // three bytes each: 255 is a boundary, so use an offset
        message = "a" + message;
        ExceptionReport report;
        report.message = message.c_str();
        report.stackTrace = "trace";
        report.counter = 1;
        const std::string text = reporter.ToJson(report).c_str();
        JsonDocument document;
        ASSERT_FALSE(document.Parse(text.c_str()).HasParseError()) << text;
        const std::string cut = document["message"].GetString();
        // Character boundaries lie at 1 + 3k bytes: 253 is the last one within the limit of 255,
        // and the next is 256.
        EXPECT_EQ(cut.size(), 253u);  // "a" and 84 whole characters
        EXPECT_EQ(cut, message.substr(0, 253));
        const char* const order[] = {"project_id", "deviceid", "clouduserid", "sdk_ver", "platformid", "sessionid", "message",
                                     "stack_trace", "version", "build_guid", "os", "cpu", "gfx", "counter"};
        size_t i = 0;
        for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it, ++i)
        {
            // Stops before order[] is read past its end if the document has gained a member; the
            // check of i after the loop catches a missing one.
            ASSERT_LT(i, 14u);
            EXPECT_STREQ(it->name.GetString(), order[i]);
        }
        EXPECT_EQ(i, 14u);
        EXPECT_EQ(document["sdk_ver"].GetString(), std::string(MorvaEngine::Connect::GetSdkVersionText().c_str()));
        EXPECT_EQ(document["platformid"].GetInt(), 8);
        EXPECT_EQ(document["sessionid"].GetUint64(), 77u);

        // A text exactly as long as the limit comes back whole. In the next line byte 3 would
        // split the two-byte character at offset 2, so the cut moves back to 2 bytes.
        EXPECT_STREQ(ExceptionReporter::CutOnCharacter(core::string("abc"), 3).c_str(), "abc");
        EXPECT_STREQ(ExceptionReporter::CutOnCharacter(core::string("ab\xC3\xA9"), 3).c_str(), "ab");
    }

    // Adds the manager and the two settings objects it depends on, each placed in its manager
    // slot. Tests drive the manager through the session callback alone and look at the reporter it
    // holds.
    class CrashReportManagerTest : public CrashReportTest
    {
    protected:
        void SetUp() override
        {
            CrashReportTest::SetUp();
            // Destroyed here and again in TearDown, so that a connect client made in one test is
            // not carried into the next.
            MorvaEngine::Connect::DestroyConnectClient();
            m_Player = static_cast<PlayerSettings*>(Object::CreateInstanceOfType(TypeOf<PlayerSettings>(), kInstanceIDNone,
                                                                                  kMemBaseObject, kCreateObjectDefault));
            m_Player->cloudProjectId = "proj";
            SetGameManager(kPlayerSettingsSlot, m_Player);
            m_Settings = static_cast<MorvaConnectSettings*>(Object::CreateInstanceOfType(
                TypeOf<MorvaConnectSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Settings->Reset();
            m_Settings->GetCrashReportingSettings().m_Enabled = true;
            m_Settings->GetCrashReportingSettings().m_EventUrl = EventUrl();
            SetGameManager(kMorvaConnectSettingsSlot, m_Settings);
            m_Manager = static_cast<CrashReportManager*>(Object::CreateInstanceOfType(
                TypeOf<CrashReportManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        }
        void TearDown() override
        {
            // The manager goes first, while both settings objects are still in their slots. Each
            // slot is then cleared before its object is deleted, so no slot is left pointing at a
            // deleted object.
            DeleteObjectInternal(m_Manager);
            SetGameManager(kMorvaConnectSettingsSlot, nullptr);
            DeleteObjectInternal(m_Settings);
            SetGameManager(kPlayerSettingsSlot, nullptr);
            DeleteObjectInternal(m_Player);
            MorvaEngine::Connect::DestroyConnectClient();
        }
        // Raises the session change the way the player does, through the engine callbacks, so the
        // manager's registration for them is tested too.
        static void Session(int state, uint64_t id) { GetEngineCallbacks().playerSessionStateChanged.Invoke(state, id, 0); }

        PlayerSettings* m_Player = nullptr;
        MorvaConnectSettings* m_Settings = nullptr;
        CrashReportManager* m_Manager = nullptr;
    };

    // Walks one manager through a whole session, so the steps depend on their order: start, a
    // second start that changes nothing, pause, stop, then two starts that are refused.
    TEST_F(CrashReportManagerTest, TheSessionMakesFlushesAndEndsTheReporter)
    {
        using namespace MorvaEngine::Connect;
        EXPECT_EQ(m_Manager->GetReporter(), nullptr);
        Session(kSessionStarted, 5);
        ASSERT_NE(m_Manager->GetReporter(), nullptr);
        EXPECT_EQ(m_Manager->GetReporter()->GetSessionId(), 5u);
        Session(kSessionStarted, 6);  // kept, with its session id
        EXPECT_EQ(m_Manager->GetReporter()->GetSessionId(), 5u);
        Exception("x", "s");
        Exception("x", "s");
        ASSERT_TRUE(WaitForPosts(1));
        // The second "x" was only counted, and the pause flushes it as a post with counter 1; that
        // is why both counters are 1 and not 1 and 2.
        Session(kSessionPaused, 5);
        ASSERT_TRUE(WaitForPosts(2));
        EXPECT_EQ(Counters(), (std::vector<int>{1, 1}));
        Session(kSessionStopped, 5);
        EXPECT_EQ(m_Manager->GetReporter(), nullptr);

        // Each refusal is tested with one setting changed. Reporting is switched off first, then
        // back on before the project id is changed, so that the second refusal can come only from
        // the id.
        m_Settings->GetCrashReportingSettings().m_Enabled = false;
        Session(kSessionStarted, 7);
        EXPECT_EQ(m_Manager->GetReporter(), nullptr);
        m_Settings->GetCrashReportingSettings().m_Enabled = true;
        m_Player->cloudProjectId = "";
        Session(kSessionStarted, 7);
        EXPECT_EQ(m_Manager->GetReporter(), nullptr);
    }
}
