// The picture loader on the game root's behaviour, its WWW downloads carried to the loopback
// test server: queue order and spacing, delays, cancelling, the pool of ten, the sprite made
// from a PNG and the null sprite of a failed download.
#include "Game/Tests/GameTestSupport.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/Services/SpriteLoader.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace sprite_loader_tests
{
using namespace game_test;
using fake_engine::Recorder;
using game::SpriteLoader;
using game::SpriteRequest;
using httptest::DownloadRoutes;

namespace
{
    const char* const kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                      "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    struct Loaded
    {
        std::string url;
        int32_t id;
        bool hasSprite;
        float time;
    };
    std::vector<Loaded> s_Loaded;

    class SpriteLoaderTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            server.AddDownloadRoutes();
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>(true);
            s_Loaded.clear();
            SpriteLoader::ResetForTests();
            game::GameRoot::SetInstanceForTests(AddScript<game::GameRoot>("Root"));
            fake_engine::ScriptRunner::Install();
            m_Sprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "picture"));
            Recorder().SetObjectResult(kCreateSprite, m_Sprite.GetObject());
            loader = SpriteLoader::get_Instance();
        }
        void TearDown() override
        {
            transport.reset();
            server.Stop();
            SpriteLoader::ResetForTests();
            game::GameRoot::SetInstanceForTests(nullptr);
            loader = nullptr;
            GameTest::TearDown();
        }

        Ref<SpriteRequest> Ask(const std::string& path, int32_t id, int32_t delay)
        {
            return loader->Request(S(server.BaseUrl() + path), id, delay, game::SpriteLoaded::Create([](Ref<System::String> url, int32_t id, Ref<MorvaEngine::Sprite> sprite) {
                s_Loaded.push_back({ Utf8(url), id, sprite.Get() != nullptr, FakeEngine::Get().time });
            }));
        }
        // Frames of 0.05 s (a little wall time each, for the transfers) until the game time
        // reaches until.
        void RunUntil(float until)
        {
            while (Engine().time < until)
            {
                fake_engine::ScriptRunner::Frame(0.05f);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        // Frames until count pictures arrived (false after a minute of game time).
        bool RunUntilLoaded(size_t count)
        {
            for (float end = Engine().time + 60.0f; s_Loaded.size() < count && Engine().time < end;)
                RunUntil(Engine().time + 0.05f);
            return s_Loaded.size() >= count;
        }
        size_t Downloads()
        {
            size_t n = 0;
            for (const httptest::Request& r : server.Requests())
                n += r.target.rfind(DownloadRoutes::kPng, 0) == 0 || r.target.rfind(DownloadRoutes::kError, 0) == 0;
            return n;
        }

        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
        Ref<SpriteLoader> loader;
        Ref<MorvaEngine::Sprite> m_Sprite;
    };

    TEST_F(SpriteLoaderTest, TwoDueRequestsLoadInQueueOrderHalfASecondApart)
    {
        const float start = Engine().time;
        Ask("/png?a", 1, 0);
        Ask("/png?b", 2, 0);
        ASSERT_TRUE(RunUntilLoaded(2));
        EXPECT_EQ(s_Loaded[0].id, 1);
        EXPECT_EQ(s_Loaded[1].id, 2);
        EXPECT_EQ(s_Loaded[0].url, server.BaseUrl() + "/png?a");
        EXPECT_GT(s_Loaded[0].time - start, 1.0f);  // due at the first tick
        EXPECT_GE(s_Loaded[1].time - s_Loaded[0].time, 0.5f - 1e-3f);
        EXPECT_LT(s_Loaded[1].time - s_Loaded[0].time, 1.0f);
        const std::vector<httptest::Request> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].target, "/png?a");
        EXPECT_EQ(requests[1].target, "/png?b");
        EXPECT_EQ(loader->poolCount, 0);
    }

    TEST_F(SpriteLoaderTest, ADelayOfThreeBecomesDueAtTheFourthTick)
    {
        const float start = Engine().time;
        Ref<SpriteRequest> r = Ask(DownloadRoutes::kPng, 7, 3);
        RunUntil(start + 3.9f);
        EXPECT_TRUE(loader->waiting->Contains(r));
        EXPECT_EQ(r->delay, 0);  // three ticks counted it down
        EXPECT_EQ(Downloads(), 0u);
        RunUntil(start + 4.2f);
        EXPECT_FALSE(loader->waiting->Contains(r));
        EXPECT_TRUE(loader->pending->Contains(r) || !s_Loaded.empty());
        ASSERT_TRUE(RunUntilLoaded(1));
        EXPECT_EQ(s_Loaded[0].id, 7);
    }

    TEST_F(SpriteLoaderTest, ACancelledRequestIsNeitherDownloadedNorCalledBackAndFreesItsSlot)
    {
        Ref<SpriteRequest> cancelled = Ask("/png?gone", 1, 0);
        Ask("/png?kept", 2, 0);
        EXPECT_EQ(loader->poolCount, 2);
        cancelled->Cancel();
        ASSERT_TRUE(RunUntilLoaded(1));
        RunUntil(Engine().time + 1.0f);
        ASSERT_EQ(s_Loaded.size(), 1u);
        EXPECT_EQ(s_Loaded[0].id, 2);
        EXPECT_EQ(Downloads(), 1u);
        EXPECT_EQ(server.Requests()[0].target, "/png?kept");
        EXPECT_EQ(loader->poolCount, 0);
        EXPECT_EQ(cancelled->sprite.Get(), nullptr);
    }

    TEST_F(SpriteLoaderTest, TheEleventhRequestIsOutsideThePool)
    {
        std::vector<Ref<SpriteRequest>> held;
        for (int32_t i = 0; i < SpriteLoader::kPoolSize; ++i)
            held.push_back(Ask(DownloadRoutes::kPng, i, 30));
        Ref<SpriteRequest> eleventh = Ask(DownloadRoutes::kPng, 10, 0);
        EXPECT_EQ(loader->poolCount, SpriteLoader::kPoolSize);
        for (int32_t i = 0; i < SpriteLoader::kPoolSize; ++i)
            EXPECT_NE(loader->pool->at(i).Get(), eleventh.Get());
        ASSERT_TRUE(RunUntilLoaded(1));
        EXPECT_EQ(s_Loaded[0].id, 10);
        EXPECT_EQ(loader->poolCount, SpriteLoader::kPoolSize);
        // A released slot is handed out again.
        for (const Ref<SpriteRequest>& r : held)
            r->Cancel();
        RunUntil(Engine().time + 40.0f);
        EXPECT_EQ(loader->poolCount, 0);
        EXPECT_EQ(Ask(DownloadRoutes::kPng, 11, 0).Get(), loader->pool->at(0).Get());
    }

    TEST_F(SpriteLoaderTest, APngBecomesASpriteOfItsSizeAndAFailureANullSprite)
    {
        Ask(DownloadRoutes::kPng, 1, 0);
        Ask(DownloadRoutes::kError, 2, 0);
        ASSERT_TRUE(RunUntilLoaded(2));
        EXPECT_TRUE(s_Loaded[0].hasSprite);
        EXPECT_FALSE(s_Loaded[1].hasSprite);
        ASSERT_EQ(Recorder().Count(kCreateSprite), 1u);
        // Texture, rect (0, 0, width, height), pivot, 100 pixels per unit.
        const std::string args = Recorder().Last(kCreateSprite)->args;
        char expected[128];
        snprintf(expected, sizeof expected, "<Texture2D>, 0, 0, %d, %d, 0.5, 0.5, 100,", DownloadRoutes::kPngWidth, DownloadRoutes::kPngHeight);
        EXPECT_EQ(args.rfind(expected, 0), 0u) << args;
    }
}
}
