// The avatar picture cache: its service loop on a runner stepped by the fake engine's
// coroutine driver (one frame is one of the loop's seconds, with the wall clock moved on by a
// second), downloads answered through the fake engine's legacy download records (a picture is
// a PNG header, whose size the fake texture takes), the defaults served by the bundle
// manager's resource hook.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Game/Common/GameDefaults.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/AvatarCache.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"

namespace avatar_cache_tests
{

using namespace game_test;
using game::AvatarCache;

namespace avatar_test
{
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "AvatarTestRunner", MorvaEngine::ManagedBehaviour)

    public:
        Runner() {}
    };
}

QUORAX_REGISTER(avatar_test::Runner, "AvatarCacheTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::CoroutineDriver;
    using fake_engine::FakeWWW;
    using fake_engine::NetworkFakes;
    using fake_engine::Recorder;
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";
    Ref<System::String> S(const std::string& utf8) { return Ref<System::String>(QuoraxStringNew(utf8.c_str())); }

    // The first bytes of a PNG of the given size (all the fake texture reads).
    std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> b = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
        for (uint32_t v : { width, height })
            for (int shift = 24; shift >= 0; shift -= 8)
                b.push_back((uint8_t)(v >> shift));
        b.insert(b.end(), { 8, 6, 0, 0, 0, 0, 0, 0, 0 });
        return b;
    }

    // The default pictures of kinds 0 to 2 (kind 3 has none).
    Ref<Array<Ref<MorvaEngine::Sprite>>> s_Defaults;

    class AvatarCacheTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            CoroutineDriver::Install();
            s_Defaults = Array<Ref<MorvaEngine::Sprite>>::New(3);
            for (int32_t k = 0; k < 3; ++k)
                s_Defaults->at(k) = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "head"));
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> inner) -> Ref<MorvaEngine::Object> {
                    for (int32_t k = 0; k < 3; ++k)
                        if (inner.Get() != nullptr && Utf8(inner) == AvatarCache::kDefaultNames[k])
                            return s_Defaults->at(k);
                    return nullptr;
                });
            game::BaseFun::coroutineRunner = AddScript<avatar_test::Runner>("runner");
        }
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            game::BaseFun::coroutineRunner = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            s_Defaults = nullptr;
            GameTest::TearDown();
        }

        // One second: the wall clock moves on, then the running routines take a step.
        void Second()
        {
            clock.Advance(1.0);
            CoroutineDriver::Frame(1.0f);
            ++seconds;
        }
        // Answers every download made since the last call: a picture for addresses under
        // "http://pics/ok/", an error for any other.
        int32_t AnswerDownloads()
        {
            int32_t answered = 0;
            FakeWWW* last = NetworkFakes::Get().LastWWW();
            if (last != nullptr && last != answeredLast)
            {
                answeredLast = last;
                last->done = true;
                if (last->url.rfind("http://pics/ok/", 0) == 0)
                    last->bytes = PngHeader(48, 32);
                else
                    last->error = "Couldn't resolve host";
                ++answered;
            }
            return answered;
        }

        GameLogCapture log;
        TestClock clock;
        int seconds = 0;
        FakeWWW* answeredLast = nullptr;
    };

    TEST_F(AvatarCacheTest, DefaultsAndQueueing)
    {
        FakeWWW* before = NetworkFakes::Get().LastWWW();
        Ref<AvatarCache> cache = New<AvatarCache>();
        // Defaults under keys 0 to 3; kind 3 has none.
        EXPECT_EQ(s_Defaults->at(2).Get(), cache->GetPicture(500, S(""), 2).Get());
        EXPECT_EQ(nullptr, cache->GetPicture(500, nullptr, 3).Get());
        EXPECT_EQ(0, cache->get_PendingCount());  // no address, no download
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(s_Defaults->at(1).Get(), cache->GetPicture(501, S("http://pics/ok/501"), 1).Get());
        EXPECT_EQ(1, cache->get_PendingCount());
        EXPECT_EQ(nullptr, cache->GetPicture(502, S("http://pics/ok/502"), 3).Get());
        EXPECT_EQ(2, cache->get_PendingCount());
        // A cached id answers without queueing, whatever the address.
        EXPECT_EQ(s_Defaults->at(0).Get(), cache->GetPicture(0, S("http://pics/ok/x"), 2).Get());
        EXPECT_EQ(2, cache->get_PendingCount());
        EXPECT_EQ(before, NetworkFakes::Get().LastWWW());  // nothing downloads before the loop's first second
    }

    TEST_F(AvatarCacheTest, ADownloadedPictureIsCachedAndAnnounced)
    {
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "pic"));
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        Ref<AvatarCache> cache = New<AvatarCache>();
        std::vector<int32_t> ready;
        cache->add_PictureReady(AvatarCache::ReadyHandler::Create([&](int32_t id) { ready.push_back(id); }));
        cache->GetPicture(777, S("http://pics/ok/777"), 1);
        FakeWWW* before = NetworkFakes::Get().LastWWW();
        Second();  // the loop starts the download
        ASSERT_NE(before, NetworkFakes::Get().LastWWW());
        EXPECT_EQ("http://pics/ok/777", NetworkFakes::Get().LastWWW()->url);
        EXPECT_TRUE(ready.empty());
        AnswerDownloads();
        Second();
        EXPECT_EQ(std::vector<int32_t>{ 777 }, ready);
        Ref<MorvaEngine::Sprite> picture = cache->GetPicture(777, S("http://elsewhere"), 1);
        EXPECT_EQ(made.Get(), picture.Get());
        EXPECT_EQ(0, cache->get_PendingCount());
        // The whole texture, which took the picture's size; pivot at the centre, 100 pixels a unit.
        EXPECT_EQ("<Texture2D>, 0, 0, 48, 32, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0", Recorder().Last(kCreateSprite)->args);
    }

    TEST_F(AvatarCacheTest, AFailingAddressIsTriedSevenTimesThenKeepsItsFallback)
    {
        Ref<AvatarCache> cache = New<AvatarCache>();
        cache->GetPicture(900, S("http://pics/missing/900"), 0);
        std::vector<int> tries;
        while (!cache->HasPicture(900) && seconds < 200)
        {
            Second();
            if (AnswerDownloads() > 0)
                tries.push_back(seconds);
        }
        ASSERT_EQ(7u, tries.size());
        for (size_t i = 1; i < tries.size(); ++i)
            EXPECT_GE(tries[i] - tries[i - 1], 3 * (int)i + 3) << "try " << i;
        EXPECT_EQ(s_Defaults->at(0).Get(), cache->GetPicture(900, S("http://pics/missing/900"), 2).Get());
        EXPECT_EQ(0, cache->get_PendingCount());
    }

    TEST_F(AvatarCacheTest, OneDownloadStartsASecondAndRequestsNotDueGoToTheBack)
    {
        Ref<AvatarCache> cache = New<AvatarCache>();
        cache->GetPicture(10100, S("http://pics/missing/a"), 0);
        Second();
        ASSERT_EQ(1, AnswerDownloads());
        Second();  // the failure re-queues it, due in 6 s
        for (int32_t id = 10200; id < 10203; ++id)
            cache->GetPicture(id, S("http://pics/ok/" + std::to_string(id)), 0);
        std::vector<std::string> started;
        for (int i = 0; i < 5; ++i)
        {
            FakeWWW* before = NetworkFakes::Get().LastWWW();
            Second();
            FakeWWW* now = NetworkFakes::Get().LastWWW();
            if (now != before)
                started.push_back(now->url);
            AnswerDownloads();
        }
        // The waiting request went to the back each second; the three due ones started one a second.
        const std::vector<std::string> expected = { "http://pics/ok/10200", "http://pics/ok/10201", "http://pics/ok/10202" };
        EXPECT_EQ(expected, started);
        EXPECT_EQ(1, cache->get_PendingCount());
    }

    // Runs a download to its end by hand (no runner).
    void DownloadByHand(Ref<AvatarCache> cache, int32_t id)
    {
        Ref<AvatarCache::AvatarRequest> request = New<AvatarCache::AvatarRequest>();
        request->userId = id;
        request->url = S("http://pics/ok/" + std::to_string(id));
        Ref<System::Collections::IEnumerator> download = cache->Download(request);
        while (download->MoveNext())
        {
            FakeWWW* www = NetworkFakes::Get().LastWWW();
            www->done = true;
            www->bytes = PngHeader(8, 8);
        }
    }

    std::set<int32_t> EvictedWith(int32_t seed)
    {
        Ref<AvatarCache> cache = New<AvatarCache>();
        for (int32_t id = 100; id < 121; ++id)
            DownloadByHand(cache, id);
        EXPECT_EQ(25, cache->get_PictureCount());
        game::BaseFun::SeedRandom(seed);
        cache->Evict();
        std::set<int32_t> gone;
        for (int32_t key = 0; key < 121; ++key)
            if (!cache->HasPicture(key))
                gone.insert(key);
        return gone;
    }

    TEST_F(AvatarCacheTest, EvictionRemovesAtMostFiveUserPictures)
    {
        game::BaseFun::coroutineRunner = nullptr;
        size_t removedSomewhere = 0;
        for (int32_t seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
        {
            const std::set<int32_t> gone = EvictedWith(seed);
            std::set<int32_t> userGone;
            for (int32_t key : gone)
                if (key >= 4 && key < 100)
                    continue;  // never cached
                else
                    userGone.insert(key);
            EXPECT_LE(userGone.size(), 5u) << "seed " << seed;
            EXPECT_TRUE(std::none_of(userGone.begin(), userGone.end(), [](int32_t k) { return k < 100; })) << "seed " << seed;
            EXPECT_EQ(gone, EvictedWith(seed));  // the draw decides, seeded
            removedSomewhere += userGone.size();
        }
        EXPECT_GT(removedSomewhere, 0u);
    }

    TEST_F(AvatarCacheTest, WithoutARunnerNothingDownloads)
    {
        game::BaseFun::coroutineRunner = nullptr;
        Ref<AvatarCache> cache = New<AvatarCache>();
        FakeWWW* before = NetworkFakes::Get().LastWWW();
        for (int i = 0; i < 10; ++i)
        {
            cache->GetPicture(42000, S("http://pics/ok/42000"), 1);
            cache->GetPicture(42001, S("http://pics/ok/42001"), 1);
            Second();
        }
        EXPECT_EQ(2, cache->get_PendingCount());
        EXPECT_EQ(before, NetworkFakes::Get().LastWWW());
        EXPECT_EQ(s_Defaults->at(1).Get(), cache->GetPicture(42000, S("http://pics/ok/42000"), 1).Get());
    }
}

}  // namespace avatar_cache_tests
