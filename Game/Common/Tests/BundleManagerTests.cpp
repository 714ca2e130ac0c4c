// The bundle manager's statics: bundle names and variants, asset requests through the
// resource loader and from bundles that are not loaded, scene loads and their reports,
// unloading, readiness, progress; and the instance's address, name suffix and folder.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/TextLineList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace bundle_manager_tests
{

using namespace game_test;
using game::AssetRequest;
using game::BundleManager;

namespace bundle_test
{
    // An empty behaviour that gives the manager a live runner for its coroutines.
    class Runner final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Runner, "", "BundleTestRunner", MorvaEngine::ManagedBehaviour)
    };
}

QUORAX_REGISTER(bundle_test::Runner, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using fake_engine::Recorder;
    // The recorder finds calls by these exact signatures. With a wrong key a count would be 0,
    // which the checks for "no unload" could not tell from success.
    constexpr const char* kResourcesLoad = "MorvaEngine.Resources::Load(System.String,System.Type)";
    constexpr const char* kUnloadUnused = "MorvaEngine.Resources::UnloadUnusedAssets()";

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    // What is tested here is mostly static state of the manager. SetUp collects log lines and
    // events in static lists, because the callbacks capture nothing, and TearDown puts the
    // switches back.
    class BundleManagerTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // Resources
            s_Lines.clear();
            s_Events.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            game::BaseFun::coroutineRunner = AddScript<bundle_test::Runner>("Runner");
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            game::BaseFun::coroutineRunner = nullptr;
            // The tests take the values set from here on for granted. The mode-zero test, for
            // example, sets no mode, and the last test expects to begin offline.
            BundleManager::loadMode = 0;
            BundleManager::useResourceLoader = true;
            BundleManager::resourceLoader = nullptr;
            BundleManager::readyCheck = nullptr;
            BundleManager::statusCallback = nullptr;
            BundleManager::busyState = 0;
            BundleManager::autoUnload = false;
            BundleManager::logLevel = 0;
            BundleManager::offlineMode = true;
            GameTest::TearDown();
        }
        // A request whose callback notes "callback(done=<0|1>)".
        static Ref<AssetRequest> Request(bool async)
        {
            Ref<AssetRequest> request = New<AssetRequest>();
            request->async = async;
            request->callback = game::AssetRequestCallback::Create([](Ref<AssetRequest> r) {
                // done is read at the moment of the call, so "done=1" also shows that the request
                // was marked finished before its callback ran.
                s_Events.push_back(std::string("callback(done=") + (r->done ? "1" : "0") + ")");
            });
            return request;
        }
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
        static inline std::vector<std::string> s_Events;
        GameLogCapture m_Log;
    };

    TEST_F(BundleManagerTest, BundleNamesDeriveTheirFolderOnlyWhenAsked)
    {
        // When deriving, the folder below "assets" names the bundle and deeper folders are
        // dropped. Otherwise the whole path does: "/" becomes "$", the last piece gets "b_" in
        // front, and ".bundle" follows. The fourth row asks for deriving but gets the whole path,
        // and "Lone" has no folder to use. Names come out in lower case.
        const struct
        {
            const char* path;
            bool derive;
            const char* name;
        } cases[] = {
            { "assets/ui/hall/panel", true, "assets$b_ui.bundle" },
            { "assets/ui/hall/panel", false, "assets$ui$hall$b_panel.bundle" },
            { "assets/res/Cards/ace", true, "assets$b_res.bundle" },
            { "assets/single/ui/x", true, "assets$single$ui$b_x.bundle" },  // the no-derive marker
            { "Lone", true, "b_lone.bundle" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(Utf8(BundleManager::BundleNameForPath(S(c.path), c.derive)), c.name) << c.path << " " << c.derive;
        // Normalizing turns backslashes into slashes and lowers the case, so one asset has one
        // spelling whoever asks for it.
        EXPECT_EQ(Utf8(BundleManager::NormalizeAssetPath(S("UI\\Hall\\Panel"))), "ui/hall/panel");
    }

    TEST_F(BundleManagerTest, VariantsParseAfterTheFirstUnderscoreAndOnlyRealOnesDiffer)
    {
        // The variant is the piece before "$", read from behind the first underscore or, without
        // one, from the start: both "cards_12$" and "12$" give 12. No "$" gives -1, and the word
        // "shared" gives -2.
        const struct
        {
            const char* name;
            int32_t variant;
        } cases[] = {
            { "cards_12$hall.bundle", 12 },
            { "12$hall.bundle", 12 },
            { "cards_hall.bundle", -1 },
            { "cards_shared$hall.bundle", -2 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(BundleManager::ParseBundleVariant(S(c.name)), c.variant) << c.name;
        EXPECT_TRUE(s_Lines.empty());
        // A piece that is neither a number nor "shared" gives 0 and one line at level 2 that names
        // the bundle. The four names above must log nothing.
        EXPECT_EQ(BundleManager::ParseBundleVariant(S("cards_x1$hall")), 0);
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_NE(s_Lines[0].second.find("cards_x1$hall"), std::string::npos);
        // A bundle counts as another variant when its number differs from the wanted one. The -1
        // and -2 cases belong to no particular variant, so they do not count.
        EXPECT_TRUE(BundleManager::IsOtherVariant(S("cards_12$hall"), 3));
        EXPECT_FALSE(BundleManager::IsOtherVariant(S("cards_12$hall"), 12));
        EXPECT_FALSE(BundleManager::IsOtherVariant(S("cards_hall"), 3));
        EXPECT_FALSE(BundleManager::IsOtherVariant(S("cards_shared$hall"), 3));
    }

    TEST_F(BundleManagerTest, ModeZeroServesThroughTheResourceLoaderByPathOrByBundleAndAsset)
    {
        Ref<MorvaEngine::Object> served = Engine().CreateGameObject("Served");
        // The faked engine call answers with this object, so finding it in the request shows that
        // the loader's result was passed through.
        Recorder().SetObjectResult(kResourcesLoad, served.GetObject());
        BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t mode, Ref<System::String> a, Ref<System::String> b, Ref<System::String> sub) {
            s_Events.push_back("loader(" + std::to_string(mode) + "," + Utf8(a) + "," + Utf8(b) + "," + Utf8(sub) + ")");
            // In mode 1 the first text is the whole path. Otherwise bundle and asset are joined,
            // so "cards.bundle" and "deck" become "cards.bundle/deck".
            return MorvaEngine::Resources::Load(mode == 1 ? a : System::String::Concat(a, QUORAX_STR("/"), b), TypeOf<MorvaEngine::Object>());
        });
        Ref<AssetRequest> byPath = Request(false);
        BundleManager::LoadAsset(S("UI\\Hall"), byPath);
        EXPECT_TRUE(byPath->done);
        EXPECT_EQ(byPath->asset.Get(), served.Get());
        // The loader sees the normalized path, an empty second text and no sub-asset name. The
        // list also fixes the order: load first, callback after.
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "loader(1,ui/hall,,<null>)", "callback(done=1)" }));
        s_Events.clear();
        Ref<AssetRequest> byBundle = Request(false);
        byBundle->subAssetName = S("ace");
        BundleManager::LoadAssetFrom(S(""), S("cards.bundle"), S("deck"), byBundle);
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "loader(2,cards.bundle,deck,ace)", "callback(done=1)" }));
        EXPECT_EQ(Recorder().Last(kResourcesLoad)->args, "\"cards.bundle/deck\", typeof(MorvaEngine.Object)");
        // The resource loader switched off: nothing served, still done.
        s_Events.clear();
        // The loader delegate is still set, so the missing loader event shows that the switch is
        // checked before the delegate is used.
        BundleManager::useResourceLoader = false;
        Ref<AssetRequest> off = Request(false);
        BundleManager::LoadAsset(S("ui/hall"), off);
        EXPECT_EQ(off->asset.Get(), nullptr);
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "callback(done=1)" }));
    }

    TEST_F(BundleManagerTest, AnUnloadedBundleEndsTheRequestWithoutAnAssetAndOtherModesLoadNothing)
    {
        // It catches routines that are started, so the count of 0 below shows that even the
        // asynchronous request began none.
        StartedRoutines started;
        BundleManager::loadMode = 1;
        BundleManager::logLevel = 4;
        Ref<AssetRequest> sync = Request(false);
        BundleManager::LoadAsset(S("ui/hall/panel"), sync);
        EXPECT_TRUE(sync->done);
        EXPECT_EQ(sync->asset.Get(), nullptr);
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "callback(done=1)" }));
        Ref<AssetRequest> async = Request(true);
        BundleManager::LoadAsset(S("ui/hall/panel"), async);
        // When the bundle is not loaded, an asynchronous request is finished on return but its
        // callback does not run. The caller has to look at done after the call and not just wait
        // for the callback.
        EXPECT_TRUE(async->done);
        EXPECT_EQ(s_Events.size(), 1u);  // no callback for the asynchronous one
        EXPECT_EQ(started.count, 0);
        // One line for each of the two requests, written because the log level is 4.
        ASSERT_EQ(s_Lines.size(), 2u);
        EXPECT_EQ(s_Lines[0].first, 2);
        // Below level 4 nothing is logged.
        BundleManager::logLevel = 3;
        BundleManager::LoadAsset(S("ui/hall/panel"), Request(true));
        EXPECT_EQ(s_Lines.size(), 2u);

        s_Events.clear();
        // A mode that is neither 0 nor 1 must not fall through to the loader, although one is set.
        // The request still ends with its callback.
        BundleManager::loadMode = 7;
        BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String>) {
            s_Events.push_back("loader");
            return Ref<MorvaEngine::Object>();
        });
        Ref<AssetRequest> other = Request(false);
        BundleManager::LoadAsset(S("ui/hall/panel"), other);
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "callback(done=1)" }));
    }

    TEST_F(BundleManagerTest, WithASubAssetNameTheLastSpriteOfThatNameWins)
    {
        // The bundle's objects come from the recorded engine call (the engine's own bundles are
        // loaded in the headless player's bundle scenario, which has no sprites to pick).
        BundleManager::loadMode = 1;
        Ref<game::BundleEntry> entry = New<game::BundleEntry>();
        entry->bundle = Ref<MorvaEngine::AssetBundle>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::AssetBundle>(), "cards"));
        // An entry in this table is what makes a bundle count as loaded. Without it the request
        // would end with no asset, as in the test before.
        BundleManager::LoadedBundles()->set_Item(S("cards.bundle"), entry);
        auto made = [](const QuoraxClass* klass, const char* name) {
            return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(klass, name));
        };
        // Index 2 has to win: it is the last sprite named "ace". Index 1 has the name but is a
        // texture, index 3 is another sprite, and the null at the end has to be passed over.
        Ref<Array<Ref<MorvaEngine::Object>>> all = Array<Ref<MorvaEngine::Object>>::New(5);
        all->at(0) = made(ClassOf<MorvaEngine::Sprite>(), "ace");
        all->at(1) = made(ClassOf<MorvaEngine::Texture2D>(), "ace");  // not a sprite
        all->at(2) = made(ClassOf<MorvaEngine::Sprite>(), "ace");
        all->at(3) = made(ClassOf<MorvaEngine::Sprite>(), "king");
        all->at(4) = nullptr;
        Recorder().SetObjectResult("MorvaEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)", all.GetObject());
        Ref<AssetRequest> request = Request(false);
        request->subAssetName = S("ace");
        // Here the asset comes in the first argument and the last one is empty, the reverse of the
        // call in the mode-zero test. The assetName check below confirms that "deck" was taken.
        BundleManager::LoadAssetFrom(S("deck"), S("cards.bundle"), S(""), request);
        EXPECT_EQ(request->asset.Get(), all->at(2).Get());
        EXPECT_EQ(request->bundle.Get(), entry->bundle.Get());
        EXPECT_EQ(Utf8(request->assetName), "deck");
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "callback(done=1)" }));
        Ref<AssetRequest> none = Request(false);
        none->subAssetName = S("queen");
        BundleManager::LoadAssetFrom(S("deck"), S("cards.bundle"), S(""), none);
        // A sub-asset name that matches nothing leaves the asset null. The request does not fall
        // back to one of the other sprites.
        EXPECT_EQ(none->asset.Get(), nullptr);
        // The table is static and TearDown does not empty it, so the faked bundle is taken out
        // here.
        BundleManager::LoadedBundles()->Clear();
    }

    TEST_F(BundleManagerTest, SceneLoadsReportTheirOutcomeToTheHolderAndTheStatusCallback)
    {
        BundleManager::statusCallback = game::BundleStatusCallback::Create([](Ref<BundleManager> m, int32_t code, Ref<System::String> text, bool ok) {
            s_Events.push_back("status(" + std::string(m.Get() == nullptr ? "none" : "manager") + "," + std::to_string(code) + "," + Utf8(text) + "," +
                               (ok ? "1" : "0") + ")");
        });
        // Mode 1 fails because the scene's bundle is not loaded, and mode 0 succeeds. Both have to
        // report once, with the manager argument null.
        for (int32_t mode : { 1, 0 })
        {
            // Created anew in each pass, so the count of started routines begins at 0 again.
            StartedRoutines started;
            s_Events.clear();
            BundleManager::loadMode = mode;
            Ref<game::LoadResult> holder = New<game::LoadResult>();
            // 7 is neither of the two outcomes, so a load that forgot to write the status would be
            // noticed.
            holder->status = 7;
            // The extension is dropped and the variant is added behind an underscore: "hall.unity"
            // and "night" become "hall_night".
            BundleManager::LoadScene(S("hall.unity"), S("night"), holder);
            ASSERT_EQ(started.count, 1);
            Ref<System::Collections::IEnumerator> routine = started.routine;
            routine->MoveNext();
            if (mode == 0)
            {
                // The load itself is waited for.
                EXPECT_EQ(BundleManager::busyState, BundleManager::kLoadingScene);
                // Even a forced unload is skipped while a scene is loading, so the count stays 0.
                BundleManager::UnloadUnused(true);
                EXPECT_EQ(Recorder().Count(kUnloadUnused), 0u);
                EXPECT_EQ(Recorder().Last("MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)")->args.rfind("\"hall_night\"", 0), 0u);
                EXPECT_FALSE(routine->MoveNext());
            }
            EXPECT_EQ(holder->status, mode == 1 ? 0 : 1);
            EXPECT_EQ(s_Events, (std::vector<std::string>{ std::string("status(none,1,hall_night,") + (mode == 1 ? "0" : "1") + ")" }));
            // The busy state has to be cleared after a failed load too. If it stayed set, later
            // unloads would be skipped.
            EXPECT_EQ(BundleManager::busyState, 0);
        }
    }

    TEST_F(BundleManagerTest, UnloadingReadinessAndProgress)
    {
        // An unload runs when it is forced or when autoUnload is on. The counts add up over the
        // test: 0, then 1 by force, then 2 by autoUnload with false passed.
        BundleManager::UnloadUnused(false);
        EXPECT_EQ(Recorder().Count(kUnloadUnused), 0u);
        BundleManager::UnloadUnused(true);
        EXPECT_EQ(Recorder().Count(kUnloadUnused), 1u);
        BundleManager::autoUnload = true;
        BundleManager::UnloadUnused(false);
        EXPECT_EQ(Recorder().Count(kUnloadUnused), 2u);

        // In mode 0 readiness follows the resource loader switch. In mode 1 that switch does not
        // help, and without a ready check the answer is no.
        EXPECT_TRUE(BundleManager::IsLoaderReady());
        BundleManager::useResourceLoader = false;
        EXPECT_FALSE(BundleManager::IsLoaderReady());
        BundleManager::loadMode = 1;
        BundleManager::useResourceLoader = true;
        EXPECT_FALSE(BundleManager::IsLoaderReady());
        static bool s_Ready = false;
        BundleManager::readyCheck = game::ReadyCheck::Create([] { return s_Ready; });
        EXPECT_FALSE(BundleManager::IsLoaderReady());
        // The answer changes without setting the check again, so it is asked on each call and not
        // remembered.
        s_Ready = true;
        EXPECT_TRUE(BundleManager::IsLoaderReady());

        BundleManager::statusCallback = game::BundleStatusCallback::Create([](Ref<BundleManager>, int32_t code, Ref<System::String> text, bool ok) {
            s_Events.push_back(std::to_string(code) + "," + Utf8(text) + "," + (ok ? "1" : "0"));
        });
        BundleManager::ReportProgress(S("http://host/a"), 0.25f);
        // 0.25 has an exact binary form and is stored unchanged, so comparing for equality is
        // sound.
        EXPECT_EQ(BundleManager::downloadProgress, 0.25f);
        EXPECT_EQ(s_Events, (std::vector<std::string>{ "14,http://host/a,0" }));
        // The flag is static and not part of TearDown, so the test clears it before and after use.
        BundleManager::downloadErrorFlag = false;
        BundleManager::FlagDownloadError();
        EXPECT_TRUE(BundleManager::downloadErrorFlag);
        BundleManager::downloadErrorFlag = false;
    }

    TEST_F(BundleManagerTest, TheInstanceBuildsAddressesReadsItsNameSuffixAndClearsItsFolderOnline)
    {
        Ref<BundleManager> manager = New<BundleManager>();
        EXPECT_EQ(manager->variant, -1);
        EXPECT_EQ(manager->textLines->get_Capacity(), 128);
        EXPECT_EQ(Utf8(manager->manifestName), "");
        // GetUrl simply puts the name behind the base, so both bases have to end with a slash.
        // useLocal chooses which of the two is used.
        manager->remoteBase = S("http://cdn/");
        manager->localFolder = S("/data/b/");
        EXPECT_EQ(Utf8(manager->GetUrl(S("x.bundle"))), "http://cdn/x.bundle");
        manager->useLocal = true;
        EXPECT_EQ(Utf8(manager->GetUrl(S("x.bundle"))), "/data/b/x.bundle");
        // The manifest name is still empty here, and a name without a suffix gives -1.
        EXPECT_EQ(manager->ParseNameSuffix(u'_'), -1);
        manager->manifestName = S("main_2_14");
        // The number is taken from behind the last separator: "main_2_14" gives 14 and not 2.
        EXPECT_EQ(manager->ParseNameSuffix(u'_'), 14);

        // The host counts the operations that reach it, so clearing the folder can be checked
        // without touching a real one.
        TestHost host;
        manager->ClearLocalFolder();  // offline: the folder stays
        EXPECT_EQ(host.Calls(), 0);
        BundleManager::offlineMode = false;
        // Online, clearing takes exactly one host call. The count is still the total, so it also
        // confirms that the offline call added nothing.
        manager->ClearLocalFolder();
        EXPECT_EQ(host.Calls(), 1);
    }
}

}  // namespace bundle_manager_tests
