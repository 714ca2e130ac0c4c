// The HTTP request service over real loopback HTTP (the fake engine's web requests carried by
// the web transport binding to the test server's frame gate): probing and the fallback host,
// retries, slow and unreadable replies, the timing batch, stamped texts; Unix times and the
// AES helpers.
#include "Game/Tests/GameTestSupport.h"

#include <functional>

#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace http_api_tests
{

using namespace game_test;
using httptest::GateAnswer;
using game::HttpApi;
using game::MsgHead;
using game::PackHead;
using game::RequestApi;

namespace
{
    using Routine = Ref<System::Collections::IEnumerator>;

    // Fixture for the HTTP service. Send and its relatives start a coroutine, StartedRoutines
    // catches it, Run drives it against the loopback server, and the callback notes each reply.
    // The service, its timing list and the engine clock are shared state, so SetUp gives them
    // known values.
    class HttpApiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ASSERT_TRUE(host.Start());
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
            http = HttpApi::get_Instance();
            HttpApi::timings->Clear();
            // The clock starts at 10 s and the last flush at 0, so the 300 s between timing
            // batches counts from zero, and a reply's duration is measured from 10 unless a test
            // moves the clock.
            HttpApi::lastFlush = 0.0f;
            Engine().time = 10.0f;
            replies.clear();
            // Each reply becomes one string, such as "60001:{}", with "null" for a missing body.
            // Comparing the whole list therefore checks the id, the text, the order and the number
            // of calls together.
            callback = HttpApi::ReplyCallback::Create([](Ref<PackHead> header, Ref<System::String> body) {
                replies.push_back(std::to_string(header->MsgId) + ":" + (body.Get() != nullptr ? Utf8(body) : "null"));
            });
        }
        void TearDown() override
        {
            host.Stop();
            // The timing list and the runner are static, so what a test leaves in them would reach
            // the next one.
            HttpApi::timings->Clear();
            game::BaseFun::coroutineRunner = nullptr;
            callback = nullptr;
            GameTest::TearDown();
        }

        bool Run(const Routine& routine, const std::function<void(int)>& beforeStep = nullptr) { return LoopbackWebHost::Run(routine, beforeStep); }
        std::string ServerUrl() { return host.ServerUrl(); }
        // An address at which the test server does not answer: requests to it end in an error and
        // leave no frame on the server.
        std::string DeadUrl() { return host.UrlAt("127.0.0.2"); }
        void UseServer() { host.UseServer(); }
        // The message ids in the order in which the server received them. Probes are included, so
        // a test can tell from this list whether a send probed first.
        std::vector<int32_t> PostedIds()
        {
            std::vector<int32_t> ids;
            for (const loopback::Frame& f : server.GateFrames())
                ids.push_back(f.msgId);
            return ids;
        }

        // The host has to be declared before the two references below, since members are
        // initialised in order and the references bind to parts of it.
        LoopbackWebHost host;
        httptest::HttpTestServer& server = host.server;
        std::unique_ptr<fake_engine::WebTransport>& transport = host.transport;
        static inline Ref<HttpApi> http;
        static inline Ref<HttpApi::ReplyCallback> callback;
        static inline std::vector<std::string> replies;
    };

    // Follows a first send through the search for a host: no probe is accepted, so the post goes
    // to the fallback address. A second send then finds a host that answers properly and keeps it.
    TEST_F(HttpApiTest, WithoutAnAnsweringHostPostsGoToTheFallbackAfterTimedProbes)
    {
        // The gate answers the probe with the wrong text, so the server is reachable and still not
        // accepted. A reply alone does not make a host usable; its text has to match.
        server.SetGate({ HttpApi::kPath, "data", wire::kDefaultSalt, HttpApi::kProbeId, "not the probe's text" });
        server.ScriptGate(60001, { GateAnswer::Reply(60001, "{}") });
        StartedRoutines started;
        http->Send(New<MsgHead>(60001), nullptr, callback, false);
        ASSERT_TRUE(Run(started.routine));
        std::vector<std::string> urls;
        for (const fake_engine::TransferRecord& t : transport->Transfers())
        {
            urls.push_back(t.url);
            EXPECT_EQ(t.timeoutSeconds, 3u) << t.url;  // the probes time out as the posts do
            EXPECT_EQ(t.method, "POST");
        }
        // Four probes in host order and then the post, which goes to the server's address although
        // its probe was rejected. The first three addresses reach no server, so just one probe
        // frame and the post show up there.
        EXPECT_EQ(urls, (std::vector<std::string>{ host.UrlAt("127.0.0.2"), host.UrlAt("127.0.0.3"), host.UrlAt("127.0.0.4"), ServerUrl(),
                                                   ServerUrl() }));
        EXPECT_EQ(PostedIds(), (std::vector<int32_t>{ 40003, 60001 }));
        for (const loopback::Frame& f : server.GateFrames())
            EXPECT_TRUE(f.checksumValid);
        EXPECT_EQ(replies, (std::vector<std::string>{ "60001:{}" }));
        // A fallback address is not remembered as good, so the next send has to probe again.
        EXPECT_EQ(http->goodUrls->get_Count(), 0);
        // A host answering the probe is kept and used.
        server.SetGate({ HttpApi::kPath });
        // The second host now points at the loopback server, whose gate has been reset to the
        // accepted probe text.
        http->hosts->at(1) = Str("127.0.0.1");
        // Dropped so that the next Run can use only the routine that the second send starts.
        started.routine = nullptr;
        http->Send(New<MsgHead>(60001), nullptr, callback, false);
        ASSERT_TRUE(Run(started.routine));
        ASSERT_EQ(http->goodUrls->get_Count(), 1);
        EXPECT_EQ(Utf8(http->get_BaseUrl()), ServerUrl());
        // The second send adds one probe and one post. Probing stopped at the first host that
        // answered; going on to the server's own address further down the list would have added
        // another 40003.
        EXPECT_EQ(PostedIds(), (std::vector<int32_t>{ 40003, 60001, 40003, 60001 }));
        EXPECT_EQ(replies.size(), 2u);
    }

    // Three kinds of failure, each with and without retry: an address with no server, an HTTP
    // error and a dropped connection. In all six runs the caller hears of it once, however many
    // attempts were made.
    TEST_F(HttpApiTest, AFailingHostIsTriedFourTimesWithRetryAndOnceWithoutThenCallsBackOnce)
    {
        // One scripted answer is enough for four attempts, as it is given again for each further
        // post with that id.
        server.ScriptGate(60005, { GateAnswer::Error(503) });
        server.ScriptGate(60015, { GateAnswer::Drop() });
        // The loop variable hides the fixture's host inside the loop; DeadUrl and ServerUrl still
        // work on the fixture's member.
        for (const char* host : { "dead", "503", "drop" })
            for (bool retry : { true, false })
            {
                SCOPED_TRACE(std::string(host) + (retry ? " with retry" : " without"));
                replies.clear();
                HttpApi::timings->Clear();
                http->goodUrls->Clear();
                // With a known good URL in the list no probing takes place, so the number of
                // transfers is exactly the number of attempts.
                http->goodUrls->Add(Str((std::string(host) == "dead" ? DeadUrl() : ServerUrl()).c_str()));
                // Transport and server keep their records for the whole test, so each run is
                // measured as the growth since this point.
                const size_t transfersBefore = transport->Transfers().size(), postsBefore = server.GateFrames().size();
                const int32_t id = std::string(host) == "drop" ? 60015 : 60005;
                StartedRoutines started;
                http->Send(New<MsgHead>(id), nullptr, callback, retry);
                ASSERT_TRUE(Run(started.routine));
                const std::vector<fake_engine::TransferRecord> transfers = transport->Transfers();
                EXPECT_EQ(transfers.size() - transfersBefore, retry ? 4u : 1u);
                for (size_t i = transfersBefore; i < transfers.size(); ++i)
                    EXPECT_FALSE(transfers[i].error.empty());
                // Attempts at the dead address count as transfers but never reach the server,
                // hence 0 frames there; the other two kinds show 4 frames with retry and 1
                // without.
                EXPECT_EQ(server.GateFrames().size() - postsBefore, std::string(host) == "dead" ? 0u : retry ? 4u : 1u);
                // The callback still gets the request's own id, with the fixed failure text as its
                // body.
                EXPECT_EQ(replies, (std::vector<std::string>{ std::to_string(id) + ":" + HttpApi::kFailureText }));
                ASSERT_EQ(HttpApi::timings->get_Count(), 1);
                // A failed send is recorded as kind 2, and four attempts still make one record
                // with count 1.
                EXPECT_EQ(HttpApi::timings->get_Item(0)->kind, 2);
                EXPECT_EQ(HttpApi::timings->get_Item(0)->count, 1);
                EXPECT_EQ(http->goodUrls->get_Count(), 0);  // the failing URL is dropped
            }
    }

    // A reply is slow when it takes more than 3 s on the engine clock, which the test moves
    // itself. Two slow replies to the same request share one record whose count rises, and a
    // different kind gets a record of its own.
    TEST_F(HttpApiTest, SlowRepliesAddOneTimingAndAnEqualOneCountsTwo)
    {
        UseServer();
        // The clock moves once the server has the post, which it answers a while later, so
        // the reply is always seen after the move however the threads run.
        server.ScriptGate(60006, { GateAnswer::Reply(60006, "{\"a\":1}").After(300) });
        // Round 1 creates the record with count 1; round 2 finds the same id, text and kind and
        // raises it to 2, so the count equals the round while the list stays at one entry.
        for (int round = 1; round <= 2; ++round)
        {
            StartedRoutines started;
            // The clock goes back to 10 in each round, since the previous round left it at 13.5.
            Engine().time = 10.0f;
            // Frames from earlier rounds remain listed, so the step function waits for the number
            // to grow beyond this value before it moves the clock.
            const size_t posted = server.GateFrames().size();
            http->Send(New<MsgHead>(60006), nullptr, callback, false);
            ASSERT_TRUE(Run(started.routine, [&](int) {
                if (server.GateFrames().size() > posted)
                    Engine().time = 13.5f;  // the reply is seen 3.5 s after the start
            }));
            ASSERT_EQ(HttpApi::timings->get_Count(), 1) << round;
            EXPECT_EQ(HttpApi::timings->get_Item(0)->kind, 0);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->count, round);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->id, 60006);
        }
        EXPECT_EQ(replies, (std::vector<std::string>{ "60006:{\"a\":1}", "60006:{\"a\":1}" }));
        // Another kind of the same request is a record of its own, starting at 1.
        HttpApi::AddTiming(60006, HttpApi::timings->get_Item(0)->text, 1);
        ASSERT_EQ(HttpApi::timings->get_Count(), 2);
        EXPECT_EQ(HttpApi::timings->get_Item(1)->count, 1);
        // A reply within 3 s adds none.
        HttpApi::timings->Clear();
        StartedRoutines started;
        // Here the clock moves from 10 to 13, exactly 3 s. That adds no record, so the limit
        // itself still counts as in time, while the 3.5 s above was over it.
        Engine().time = 10.0f;
        const size_t posted = server.GateFrames().size();
        http->Send(New<MsgHead>(60006), nullptr, callback, false);
        ASSERT_TRUE(Run(started.routine, [&](int) {
            if (server.GateFrames().size() > posted)
                Engine().time = 13.0f;
        }));
        EXPECT_EQ(HttpApi::timings->get_Count(), 0);
    }

    // Two replies that give the caller nothing, handled differently: an empty one is only logged
    // and leaves the panels open, while one that is no valid frame closes them and is recorded as
    // kind 1. The callback runs in neither case.
    TEST_F(HttpApiTest, EmptyRepliesCallNothingAndUnreadableOnesAddAKindOneTiming)
    {
        UseServer();
        server.ScriptGate(60007, { GateAnswer::Empty() });
        server.ScriptGate(60008, { GateAnswer::Body("not a frame") });
        {
            // Each half has its own probes, so the panels closed by the second reply cannot be
            // mistaken for an effect of the first.
            PanelProbe panels;
            GameLogCapture log;
            StartedRoutines started;
            http->Send(New<MsgHead>(60007), nullptr, callback, false);
            ASSERT_TRUE(Run(started.routine));
            EXPECT_TRUE(replies.empty());
            EXPECT_EQ(HttpApi::timings->get_Count(), 0);
            EXPECT_FALSE(panels.Closed());
            EXPECT_TRUE(log.Contains("The reply to 60007 was empty"));  // said, not silent
        }
        {
            PanelProbe panels;
            StartedRoutines started;
            http->Send(New<MsgHead>(60008), nullptr, callback, false);
            ASSERT_TRUE(Run(started.routine));
            EXPECT_TRUE(replies.empty());
            EXPECT_TRUE(panels.Closed());  // a handled reply, readable or not, closes the panels
            ASSERT_EQ(HttpApi::timings->get_Count(), 1);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->kind, 1);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->count, 1);
        }
        EXPECT_EQ(PostedIds(), (std::vector<int32_t>{ 60007, 60008 }));
    }

    // FlushTimings returns null while the interval has not passed and otherwise returns the batch
    // it is sending. With the last flush at 0, a clock of 299 is too early and 300 is just enough.
    TEST_F(HttpApiTest, TheTimingBatchGoesAtMostEveryThreeHundredSecondsWithEveryRecord)
    {
        UseServer();
        HttpApi::AddTiming(1, Str("a"), 0);
        HttpApi::AddTiming(2, Str("b"), 2);
        StartedRoutines started;
        Engine().time = 299.0f;
        // Nothing is sent and nothing is lost: both records are still there for the batch one
        // second later.
        EXPECT_EQ(HttpApi::FlushTimings().Get(), nullptr);
        EXPECT_EQ(started.count, 0);
        Engine().time = 300.0f;
        Ref<Array<Ref<game::TimingRecord>>> batch = HttpApi::FlushTimings();
        ASSERT_NE(batch.Get(), nullptr);
        EXPECT_EQ(batch->get_Length(), 2);
        // The list is emptied as soon as the batch is taken, before the post has run. Records
        // added from then on belong to the next batch.
        EXPECT_EQ(HttpApi::timings->get_Count(), 0);
        ASSERT_EQ(started.count, 1);
        ASSERT_TRUE(Run(started.routine));
        const std::vector<loopback::Frame> posted = server.GateFrames();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].msgId, 60042);
        // The posted body is read back through the game's own JSON reader, which checks that the
        // records survive the trip with their order, id, text and kind.
        Ref<Array<Ref<game::TimingRecord>>> sent = game::PackUtil::FromJson<Array<Ref<game::TimingRecord>>>(Str(posted[0].body.c_str()));
        ASSERT_NE(sent.Get(), nullptr) << posted[0].body;
        ASSERT_EQ(sent->get_Length(), 2) << posted[0].body;
        EXPECT_EQ(sent->at(0)->id, 1);
        EXPECT_EQ(Utf8(sent->at(1)->text), "b");
        EXPECT_EQ(sent->at(1)->kind, 2);
        Engine().time = 301.0f;
        // A record is waiting, so the null that follows is due to the interval and not to an empty
        // list.
        HttpApi::AddTiming(3, Str("c"), 0);
        EXPECT_EQ(HttpApi::FlushTimings().Get(), nullptr);  // 1 s after the last batch
    }

    // GetText can add a time stamp t to the address. Without a query it becomes ?t=..., and an
    // address that already ends in ?v=2 gets &t=... instead.
    TEST_F(HttpApiTest, StampedTextsTakeTheSecondSeparatorAfterAQuestionMark)
    {
        server.AddRoute(httptest::MakeRoute("/c.json", 200, "text"));
        std::vector<std::string> texts;
        Ref<HttpApi::TextCallback> got = HttpApi::TextCallback::Create([&texts](Ref<System::String> t) {
            texts.push_back(t.Get() != nullptr ? Utf8(t) : "null");
        });
        const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
        for (const std::string& url : { base + "/c.json", base + "/c.json?v=2", base + "/none" })
        {
            StartedRoutines started;
            // The second argument asks for the stamp. It is false just for the /none address,
            // which has no route and so also serves as the failing fetch that calls back with
            // null.
            http->GetText(Str(url.c_str()), url.find("none") == std::string::npos, got);
            ASSERT_TRUE(Run(started.routine));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{ "text", "text", "null" }));
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        std::string stamp, version;
        ASSERT_TRUE(requests[0].QueryValue("t", &stamp)) << requests[0].target;
        // The stamp changes with the clock, so it is read from the request and put into the
        // expected query. Comparing the whole query shows that nothing else was added.
        EXPECT_EQ(requests[0].query, "t=" + stamp);
        EXPECT_GT(std::stoll(stamp), 0);
        ASSERT_TRUE(requests[1].QueryValue("t", &stamp)) << requests[1].target;
        EXPECT_EQ(requests[1].query, "v=2&t=" + stamp);
        EXPECT_EQ(requests[2].query, "");  // unstamped
        for (const fake_engine::TransferRecord& t : transport->Transfers())
            EXPECT_EQ(t.timeoutSeconds, 5u);
        EXPECT_EQ(transport->Transfers().back().error, "HTTP/1.1 404 Not Found");
    }

    // The address is made of the base URL, the service's path, /config/ and the configuration name
    // held by the API object, so the route has to be built from the same parts.
    TEST_F(HttpApiTest, TheConfigurationDocumentIsFetchedStampedFromTheBaseUrl)
    {
        UseServer();
        const std::string path = std::string(HttpApi::kPath) + "/config/" + Utf8(RequestApi::get_Instance()->configName);
        server.AddRoute(httptest::MakeRoute(path, 200, "{\"name\":\"x\"}"));
        StartedRoutines started;
        // The text is static; clearing it first makes sure that the value compared below came from
        // this fetch.
        game::ClientConfig::configText = nullptr;
        game::ClientConfig::FetchConfig();
        ASSERT_TRUE(Run(started.routine));
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        // rfind with position 0 tests for a prefix. The stamp after ?t= differs from run to run,
        // so only the part before it can be compared.
        EXPECT_EQ(requests[0].target.rfind(path + "?t=", 0), 0u) << requests[0].target;
        EXPECT_EQ(Utf8(game::ClientConfig::configText), "{\"name\":\"x\"}");
    }

    // A document that reads but gives no usable name sets the default one and logs that. Text that
    // does not read as a document leaves the current name alone, without that log line.
    TEST_F(HttpApiTest, TheDocumentNamesTheConfigurationOrTheDefaultNameIsUsed)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        const std::string fallback = RequestApi::kDefaultConfigName;
        // A document that does not read changes nothing: the name stays.
        struct Case { const char* text; std::string name; bool logged; };
        const Case cases[] = {
            { R"({"configName":"client_b.json"})", "client_b.json", false },
            { R"({"configName":""})", fallback, true },
            { R"({"name":"x"})", fallback, true },
            { "not json", "before.json", false },
        };
        for (const Case& c : cases)
        {
            // Set again for each case to a name that differs from both the document's and the
            // default, so that kept, replaced and defaulted can be told apart.
            api->configName = Str("before.json");
            // A capture for each case; a longer-lived one would still hold the line logged by an
            // earlier document when the last case expects none.
            GameLogCapture log;
            game::ClientConfig::OnConfigText(Str(c.text));
            EXPECT_EQ(Utf8(api->configName), c.name) << c.text;
            EXPECT_EQ(log.Contains("names no configuration"), c.logged) << c.text;
        }
        // A failed fetch reads nothing: the name stays.
        api->configName = Str("kept.json");
        game::ClientConfig::OnConfigText(nullptr);
        EXPECT_EQ(Utf8(api->configName), "kept.json");
        // The configuration name and text are shared state, and both are put back for the tests
        // that follow.
        api->configName = Str(RequestApi::kDefaultConfigName);
        game::ClientConfig::configText = nullptr;
    }

    // The flag selects the unit: true gives seconds and false milliseconds, so one second after
    // the epoch is 1 or 1000.
    TEST_F(HttpApiTest, UnixTimesCountFromTheEpochInUtc)
    {
        const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
        EXPECT_EQ(HttpApi::ToUnixTime(epoch, true), 0);
        EXPECT_EQ(HttpApi::ToUnixTime(epoch.AddSeconds(1.0), true), 1);
        EXPECT_EQ(HttpApi::ToUnixTime(epoch.AddSeconds(1.0), false), 1000);
        // A local time means the same instant as its UTC form.
        const System::DateTime utc(2026, 6, 1, 12, 0, 0, System::DateTimeKind::Utc);
        // Compares two conversions instead of fixed numbers, so the check holds in whatever time
        // zone the test runs.
        EXPECT_EQ(HttpApi::ToUnixTime(utc.ToLocalTime(), true), HttpApi::ToUnixTime(utc, true));
        // Worked out by hand: 20605 days from the epoch to 1 June 2026, times 86400, is
        // 1780272000, and 12 hours add 43200.
        EXPECT_EQ(HttpApi::ToUnixTime(utc, true), 1780315200);
    }

    // The helpers report bad input by returning null instead of throwing, so callers have to check
    // the result. The test covers a round trip, unusable keys, unusable sealed text, a wrong key
    // and a null text.
    TEST_F(HttpApiTest, TheAesHelpersRoundTripAndGiveNullOnErrors)
    {
        Ref<System::String> key = HttpApi::GenerateKey();
        // Base64 turns each started group of 3 bytes into 4 characters: 16 bytes make 6 groups,
        // and so 24 characters.
        EXPECT_EQ(Utf8(key).size(), 24u);  // 16 bytes as Base64
        EXPECT_NE(Utf8(HttpApi::GenerateKey()), Utf8(key));
        // Text with characters outside ASCII, so that the round trip also depends on both
        // directions using the same text encoding.
        Ref<System::String> plain = Str("你好，世界 — hello");
        Ref<System::String> sealed = HttpApi::EncryptText(plain, key);
        ASSERT_NE(sealed.Get(), nullptr);
        EXPECT_NE(Utf8(sealed), Utf8(plain));
        EXPECT_EQ(Utf8(HttpApi::DecryptText(sealed, key)), Utf8(plain));
        // The key has to be Base64; this text is no whole number of 4-character groups, so it
        // fails before any encryption.
        EXPECT_EQ(HttpApi::EncryptText(plain, Str("bad key")).Get(), nullptr);
        EXPECT_EQ(HttpApi::EncryptText(plain, Str("AAAA")).Get(), nullptr);  // 3 bytes: no AES key
        // The key is good here and the sealed text is at fault, as it contains characters that are
        // not in the Base64 alphabet.
        EXPECT_EQ(HttpApi::DecryptText(Str("not base64!"), key).Get(), nullptr);
        // Bad padding: fixed keys, since a random wrong key gives valid padding now and then.
        Ref<System::String> fixedSealed = HttpApi::EncryptText(plain, Str("AAECAwQFBgcICQoLDA0ODw=="));
        ASSERT_NE(fixedSealed.Get(), nullptr);
        EXPECT_EQ(HttpApi::DecryptText(fixedSealed, Str("EBESExQVFhcYGRobHB0eHw==")).Get(), nullptr);
        // A null text gives null even with a valid key, so a null result does not by itself point
        // to the key.
        EXPECT_EQ(HttpApi::EncryptText(nullptr, key).Get(), nullptr);
        EXPECT_EQ(Utf8(HttpApi::EncryptText(Str(""), key)), "");
        EXPECT_EQ(Utf8(HttpApi::DecryptText(Str(""), key)), "");
    }
}

}  // namespace http_api_tests
