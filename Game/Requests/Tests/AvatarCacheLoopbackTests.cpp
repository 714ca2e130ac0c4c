// The avatar picture cache against the loopback HTTP server over the test web binding: real
// PNG pictures (written with libpng) and one address that answers 404; the loop runs on a
// runner stepped by the fake engine's coroutine driver, each step one second of the wall
// clock, while the downloads travel on the transport's threads.
#include "Game/Tests/GameTestSupport.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Requests/Tests/Support/PngPicture.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/WebTransport/WebTransport.h"
#include "Tools/HttpTestServer/HttpTestServer.h"

namespace avatar_cache_loopback_tests
{

using namespace game_test;
using game::AvatarCache;

namespace avatar_loopback_test
{
    // Carries the cache's loop and adds no behaviour of its own. SetUp puts an instance in
    // BaseFun::coroutineRunner before a test makes its cache, and without a runner there no
    // download would start.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "AvatarLoopbackTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(avatar_loopback_test::Runner, "AvatarCacheLoopbackTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::Recorder;
    // The recorder looks calls up by this exact text. The same key presets the sprite that
    // creation returns and later fetches the recorded arguments, so both uses have to go through
    // this constant.
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

    class AvatarCacheLoopbackTest : public GameTest
    {
    protected:
        // The server has to be running before a test asks for its BaseUrl, and the loader and the
        // runner have to be in place before a cache is made, so all of it happens here and the
        // tests create their own cache.
        void SetUp() override
        {
            GameTest::SetUp();
            CoroutineDriver::Install();
            // The only route there is, so the other test's missing.png gets a 404. Width and
            // height differ so that swapping them would show in the recorded rectangle.
            server.AddRoute(httptest::MakeRoute("/pics/777.png", 200, PngPicture(48, 32), { { "Content-Type", "image/png" } }));
            // A fatal failure here leaves SetUp at once and the test body is not run, but TearDown
            // still is; it then resets an empty transport pointer, which does nothing.
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>(true);  // the pictures come through WWW
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String>) -> Ref<MorvaEngine::Object> {
                    // Any resource name is answered with a new sprite, so these tests can't tell
                    // the default pictures apart and don't compare them.
                    return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "head"));
                });
            game::BaseFun::coroutineRunner = AddScript<avatar_loopback_test::Runner>("runner");
        }
        // The routines stop first, so the loop takes no further step while the transport goes
        // away. The runner and the loader are static fields and are cleared so that the next test
        // doesn't inherit them.
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            transport.reset();
            game::BaseFun::coroutineRunner = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            GameTest::TearDown();
        }
        // One second of the loop; the transport gets a moment of real time for what runs.
        void Second()
        {
            // 5 ms of real time, in which the transport's threads can move on; the simulated
            // second itself takes no time.
            usleep(5000);
            // The clock moves before the frame, so the loop's step already sees the new time when
            // it decides what is due.
            clock.Advance(1.0);
            CoroutineDriver::Frame(1.0f);
            ++seconds;
        }
        // Counts what reached the server, not what the cache believes it sent. The target has to
        // match exactly and only GET requests count.
        size_t RequestsFor(const std::string& target)
        {
            size_t n = 0;
            for (const httptest::Request& r : server.Requests())
                n += r.method == "GET" && r.target == target ? 1 : 0;
            return n;
        }

        GameLogCapture log;
        TestClock clock;
        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
        // Simulated seconds so far; both the time stamp of a try and the limit that ends a waiting
        // loop.
        int seconds = 0;
    };

    TEST_F(AvatarCacheLoopbackTest, APictureIsDownloadedCachedAndAnnounced)
    {
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "pic"));
        // Creation returns this very sprite, so the test can later check by identity that the
        // cache hands out the downloaded picture and not a default.
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        Ref<AvatarCache> cache = New<AvatarCache>();
        std::vector<int32_t> ready;
        cache->add_PictureReady(AvatarCache::ReadyHandler::Create([&](int32_t id) { ready.push_back(id); }));
        cache->GetPicture(777, S(server.BaseUrl() + "/pics/777.png"), 1);
        // Ends with the first announcement or after 2000 steps, which is at least 10 s of real
        // time at 5 ms each.
        while (ready.empty() && seconds < 2000)
            Second();
        ASSERT_EQ(std::vector<int32_t>{ 777 }, ready);
        EXPECT_EQ(1u, RequestsFor("/pics/777.png"));
        // The id alone decides once a picture is cached: the other address is ignored.
        EXPECT_EQ(made.Get(), cache->GetPicture(777, S("http://elsewhere"), 1).Get());
        // The whole picture as it came, 100 pixels a unit.
        EXPECT_EQ("<Texture2D>, 0, 0, 48, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0", Recorder().Last(kCreateSprite)->args);
        ASSERT_EQ(1u, transport->Transfers().size());
        EXPECT_EQ(200, transport->Transfers()[0].status);
    }

    TEST_F(AvatarCacheLoopbackTest, AMissingPictureIsAskedSevenTimesThenTheFallbackStays)
    {
        Ref<AvatarCache> cache = New<AvatarCache>();
        cache->GetPicture(900, S(server.BaseUrl() + "/pics/missing.png"), 0);
        std::vector<int> tries;
        size_t seen = 0;
        // The fallback is stored under the id after the last try, so HasPicture turning true marks
        // the end of the retries. The limit only stops a loop that never gives up.
        while (!cache->HasPicture(900) && seconds < 20000)
        {
            Second();
            const size_t now = RequestsFor("/pics/missing.png");
            // A try is noted in the second in which the server's count is seen to grow, which may
            // be later than the second the loop started it.
            if (now > seen)
            {
                seen = now;
                tries.push_back(seconds);
            }
        }
        ASSERT_TRUE(cache->HasPicture(900));
        ASSERT_EQ(7u, tries.size());
        // The wait grows by 3 s a try: at least 6 s before the second request (i = 1) and 21 s
        // before the seventh (i = 6), 81 s in all. Only a lower bound is checked, as real
        // transfers may add seconds.
        for (size_t i = 1; i < tries.size(); ++i)
            EXPECT_GE(tries[i] - tries[i - 1], 3 * (int)i + 3) << "try " << i;
        EXPECT_EQ(0, cache->get_PendingCount());
        for (const fake_engine::TransferRecord& t : transport->Transfers())
            EXPECT_EQ(404, t.status);
    }
}

}  // namespace avatar_cache_loopback_tests
