// The HTTP request service on the fake engine's web requests, stepped by hand: probing and the
// fallback host, retries, slow and unreadable replies, the timing batch, stamped texts, Unix
// times and the AES helpers.
#include "Game/Tests/GameTestSupport.h"

#include <functional>

#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/TextLabel.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/PostedFrames.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

using namespace game_test;
using fake_engine::FakeRequest;
using game::HttpApi;
using game::MsgHead;
using game::PackHead;
using game::RequestApi;

namespace
{
    struct Answer
    {
        Answer(int64_t c, std::string b, std::string e = std::string()) : code(c), body(std::move(b)), error(std::move(e)) {}
        int64_t code;
        std::string body;
        std::string error;
    };

    std::string ReplyFrame(int32_t id, const std::string& body) { return loopback::Base64(loopback::BuildTextFrame({ id, body }, "")); }

    int32_t PostedId(FakeRequest* r)
    {
        Ref<MsgHead> header;
        PostedFrame(r, &header);
        return header->MsgId;
    }

    class HttpApiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
            http = HttpApi::get_Instance();
            http->urlPrefix = Str("http://");
            for (int32_t i = 0; i < 3; ++i)
                http->hosts->at(i) = Str(("127.0.0." + std::to_string(i + 1)).c_str());
            http->fallbackHosts->at(0) = Str("127.0.0.9");
            http->goodUrls->Clear();
            HttpApi::timings->Clear();
            HttpApi::lastFlush = 0.0f;
            Engine().time = 10.0f;
            replies.clear();
            callback = HttpApi::ReplyCallback::Create([](Ref<PackHead> header, Ref<System::String> body) {
                replies.push_back(std::to_string(header->MsgId) + ":" + (body.Get() != nullptr ? Utf8(body) : "null"));
            });
        }
        void TearDown() override
        {
            http->goodUrls->Clear();
            HttpApi::timings->Clear();
            game::BaseFun::coroutineRunner = nullptr;
            callback = nullptr;
            GameTest::TearDown();
        }

        // Runs the last started routine to its end, answering each request it sends; the
        // URLs asked, in order.
        std::vector<std::string> Drive(StartedRoutines& started, const std::function<Answer(FakeRequest*)>& answer)
        {
            std::vector<std::string> urls;
            fake_engine::NetworkFakes& net = fake_engine::NetworkFakes::Get();
            Ref<System::Collections::IEnumerator> routine = started.routine;
            for (int guard = 0; routine->MoveNext() && guard < 100; ++guard)
            {
                FakeRequest* r = net.LastRequest();
                if (r != nullptr && r->state == FakeRequest::State::Running)
                {
                    urls.push_back(r->url);
                    const Answer a = answer(r);
                    net.Complete(r, a.code, a.body, a.error);
                }
            }
            return urls;
        }
        void UseGoodUrl() { http->goodUrls->Add(http->BaseUrlOf(Str("127.0.0.1"))); }

        static inline Ref<HttpApi> http;
        static inline Ref<HttpApi::ReplyCallback> callback;
        static inline std::vector<std::string> replies;
    };

    TEST_F(HttpApiTest, WithoutAnAnsweringHostPostsGoToTheFallbackAfterTimedProbes)
    {
        StartedRoutines started;
        http->Send(New<MsgHead>(60001), nullptr, callback, false);
        std::vector<int64_t> timeouts;
        const std::vector<std::string> urls = Drive(started, [&](FakeRequest* r) {
            timeouts.push_back(r->timeoutMilliseconds);
            if (PostedId(r) == 40003)
                return Answer{ 0, "", "Cannot connect to destination host" };
            return Answer{ 200, ReplyFrame(60001, "{}") };
        });
        EXPECT_EQ(urls, (std::vector<std::string>{ "http://127.0.0.1:19666/service/gate", "http://127.0.0.2:19666/service/gate",
                                                   "http://127.0.0.3:19666/service/gate", "http://127.0.0.9:19666/service/gate",
                                                   "http://127.0.0.9:19666/service/gate" }));
        EXPECT_EQ(timeouts, std::vector<int64_t>(5, 3000));  // the probes time out as the posts do
        EXPECT_EQ(replies, (std::vector<std::string>{ "60001:{}" }));
        // A host answering the probe is kept and used.
        started.routine = nullptr;
        http->Send(New<MsgHead>(60001), nullptr, callback, false);
        Drive(started, [&](FakeRequest* r) {
            if (PostedId(r) == 40003)
                return r->url.find("127.0.0.2") != std::string::npos ? Answer{ 200, HttpApi::kProbeReply } : Answer{ 0, "", "refused" };
            return Answer{ 200, ReplyFrame(60001, "{}") };
        });
        ASSERT_EQ(http->goodUrls->get_Count(), 1);
        EXPECT_EQ(Utf8(http->get_BaseUrl()), "http://127.0.0.2:19666/service/gate");
    }

    TEST_F(HttpApiTest, ADeadHostIsTriedFourTimesWithRetryAndOnceWithoutThenCallsBackOnce)
    {
        for (bool retry : { true, false })
        {
            replies.clear();
            HttpApi::timings->Clear();
            http->goodUrls->Clear();
            UseGoodUrl();
            StartedRoutines started;
            http->Send(New<MsgHead>(60005), nullptr, callback, retry);
            const std::vector<std::string> urls = Drive(started, [](FakeRequest*) { return Answer{ 0, "", "timed out" }; });
            EXPECT_EQ(urls.size(), retry ? 4u : 1u);
            EXPECT_EQ(replies, (std::vector<std::string>{ std::string("60005:") + HttpApi::kFailureText }));
            ASSERT_EQ(HttpApi::timings->get_Count(), 1);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->kind, 2);
            EXPECT_EQ(http->goodUrls->get_Count(), 0);  // the failing URL is dropped
        }
    }

    TEST_F(HttpApiTest, SlowRepliesAddOneTimingAndAnEqualOneCountsTwo)
    {
        UseGoodUrl();
        for (int round = 1; round <= 2; ++round)
        {
            StartedRoutines started;
            Engine().time = 10.0f;
            http->Send(New<MsgHead>(60006), nullptr, callback, false);
            Drive(started, [&](FakeRequest*) {
                Engine().time = 13.5f;  // seen 3.5 s after the start
                return Answer{ 200, ReplyFrame(60006, "{\"a\":1}") };
            });
            ASSERT_EQ(HttpApi::timings->get_Count(), 1) << round;
            EXPECT_EQ(HttpApi::timings->get_Item(0)->kind, 0);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->count, round);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->id, 60006);
        }
        EXPECT_EQ(replies.size(), 2u);
        // Another kind of the same request is a record of its own, starting at 1.
        HttpApi::AddTiming(60006, HttpApi::timings->get_Item(0)->text, 1);
        ASSERT_EQ(HttpApi::timings->get_Count(), 2);
        EXPECT_EQ(HttpApi::timings->get_Item(1)->count, 1);
    }

    TEST_F(HttpApiTest, EmptyRepliesCallNothingAndUnreadableOnesAddAKindOneTiming)
    {
        UseGoodUrl();
        {
            StartedRoutines started;
            http->Send(New<MsgHead>(60007), nullptr, callback, false);
            Drive(started, [](FakeRequest*) { return Answer{ 200, "" }; });
            EXPECT_TRUE(replies.empty());
            EXPECT_EQ(HttpApi::timings->get_Count(), 0);
        }
        {
            StartedRoutines started;
            http->Send(New<MsgHead>(60008), nullptr, callback, false);
            Drive(started, [](FakeRequest*) { return Answer{ 200, "not a frame" }; });
            EXPECT_TRUE(replies.empty());
            ASSERT_EQ(HttpApi::timings->get_Count(), 1);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->kind, 1);
            EXPECT_EQ(HttpApi::timings->get_Item(0)->count, 1);
        }
    }

    TEST_F(HttpApiTest, TheTimingBatchGoesAtMostEveryThreeHundredSecondsWithEveryRecord)
    {
        UseGoodUrl();
        HttpApi::AddTiming(1, Str("a"), 0);
        HttpApi::AddTiming(2, Str("b"), 2);
        StartedRoutines started;
        Engine().time = 299.0f;
        EXPECT_EQ(HttpApi::FlushTimings().Get(), nullptr);
        EXPECT_EQ(started.count, 0);
        Engine().time = 300.0f;
        Ref<Array<Ref<game::TimingRecord>>> batch = HttpApi::FlushTimings();
        ASSERT_NE(batch.Get(), nullptr);
        EXPECT_EQ(batch->get_Length(), 2);
        EXPECT_EQ(HttpApi::timings->get_Count(), 0);
        ASSERT_EQ(started.count, 1);
        std::vector<int32_t> ids;
        Drive(started, [&](FakeRequest* r) {
            ids.push_back(PostedId(r));
            return Answer{ 200, "" };
        });
        EXPECT_EQ(ids, std::vector<int32_t>{ 60042 });
        Engine().time = 301.0f;
        HttpApi::AddTiming(3, Str("c"), 0);
        EXPECT_EQ(HttpApi::FlushTimings().Get(), nullptr);  // 1 s after the last batch
    }

    TEST_F(HttpApiTest, StampedTextsTakeTheSecondSeparatorAfterAQuestionMark)
    {
        std::vector<std::string> texts;
        Ref<HttpApi::TextCallback> got = HttpApi::TextCallback::Create([&texts](Ref<System::String> t) {
            texts.push_back(t.Get() != nullptr ? Utf8(t) : "null");
        });
        for (const char* url : { "http://127.0.0.1/c.json", "http://127.0.0.1/c.json?v=2" })
        {
            StartedRoutines started;
            http->GetText(Str(url), true, got);
            const std::vector<std::string> urls = Drive(started, [](FakeRequest* r) {
                EXPECT_EQ(r->timeoutMilliseconds, 5000);
                return Answer{ 200, "text" };
            });
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0].rfind(std::string(url) + (urls[0].find("?v=2") != std::string::npos ? "&t=" : "?t="), 0), 0u) << urls[0];
        }
        StartedRoutines started;
        http->GetText(Str("http://127.0.0.1/none"), false, got);
        Drive(started, [](FakeRequest*) { return Answer{ 404, "", "HTTP/1.1 404 Not Found" }; });
        EXPECT_EQ(texts, (std::vector<std::string>{ "text", "text", "null" }));
    }

    TEST_F(HttpApiTest, TheConfigurationDocumentIsFetchedStampedFromTheBaseUrl)
    {
        UseGoodUrl();
        StartedRoutines started;
        game::ClientConfig::configText = nullptr;
        game::ClientConfig::FetchConfig();
        const std::vector<std::string> urls = Drive(started, [](FakeRequest*) { return Answer{ 200, "{\"name\":\"x\"}" }; });
        ASSERT_EQ(urls.size(), 1u);
        const std::string expected = "http://127.0.0.1:19666/service/gate/config/" + Utf8(RequestApi::get_Instance()->configName) + "?t=";
        EXPECT_EQ(urls[0].rfind(expected, 0), 0u) << urls[0];
        EXPECT_EQ(Utf8(game::ClientConfig::configText), "{\"name\":\"x\"}");
    }

    TEST_F(HttpApiTest, UnixTimesCountFromTheEpochInUtc)
    {
        const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
        EXPECT_EQ(HttpApi::ToUnixTime(epoch, true), 0);
        EXPECT_EQ(HttpApi::ToUnixTime(epoch.AddSeconds(1.0), true), 1);
        EXPECT_EQ(HttpApi::ToUnixTime(epoch.AddSeconds(1.0), false), 1000);
        // A local time means the same instant as its UTC form.
        const System::DateTime utc(2026, 6, 1, 12, 0, 0, System::DateTimeKind::Utc);
        EXPECT_EQ(HttpApi::ToUnixTime(utc.ToLocalTime(), true), HttpApi::ToUnixTime(utc, true));
        EXPECT_EQ(HttpApi::ToUnixTime(utc, true), 1780315200);
    }

    TEST_F(HttpApiTest, TheAesHelpersRoundTripAndGiveNullOnErrors)
    {
        Ref<System::String> key = HttpApi::GenerateKey();
        EXPECT_EQ(Utf8(key).size(), 24u);  // 16 bytes as Base64
        EXPECT_NE(Utf8(HttpApi::GenerateKey()), Utf8(key));
        Ref<System::String> plain = Str("你好，世界 — hello");
        Ref<System::String> sealed = HttpApi::EncryptText(plain, key);
        ASSERT_NE(sealed.Get(), nullptr);
        EXPECT_NE(Utf8(sealed), Utf8(plain));
        EXPECT_EQ(Utf8(HttpApi::DecryptText(sealed, key)), Utf8(plain));
        EXPECT_EQ(HttpApi::EncryptText(plain, Str("bad key")).Get(), nullptr);
        EXPECT_EQ(HttpApi::EncryptText(plain, Str("AAAA")).Get(), nullptr);  // 3 bytes: no AES key
        EXPECT_EQ(HttpApi::DecryptText(Str("not base64!"), key).Get(), nullptr);
        EXPECT_EQ(HttpApi::DecryptText(sealed, HttpApi::GenerateKey()).Get(), nullptr);  // bad padding
        EXPECT_EQ(HttpApi::EncryptText(nullptr, key).Get(), nullptr);
        EXPECT_EQ(Utf8(HttpApi::EncryptText(Str(""), key)), "");
        EXPECT_EQ(Utf8(HttpApi::DecryptText(Str(""), key)), "");
    }
}
