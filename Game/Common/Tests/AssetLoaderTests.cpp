// The asset loader over the bundle manager and the fake engine's in-memory bundles: the names
// of the asset kinds and their prefixes, the kind-3 retry and its logging, failing loads,
// asynchronous requests, prefab clones under a parent, the start-up configuration, the
// bundle folders and version, the manifest failure and the loader's events.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/AssetNames.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/Tests/Support/ServedAssets.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/LocalVersionStore.h"
#include "Game/Common/ConfigLoader.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"

namespace asset_loader_tests
{

using namespace game_test;
using game::AssetLoader;
using game::BundleManager;
using Lines = std::vector<std::pair<int32_t, std::string>>;

namespace
{
    using fake_engine::Recorder;
    // The recorder files engine calls under their full signature text. A test sets a call's answer
    // under one of these keys and reads its count and arguments back under the same key, so the
    // text must match the engine's signature exactly.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kResourcesLoad = "MorvaEngine.Resources::Load(System.String,System.Type)";
    constexpr const char* kIsPlaying = "MorvaEngine.Application::get_isPlaying()";
    constexpr const char* kPersistent = "MorvaEngine.Application::get_persistentDataPath()";
    constexpr const char* kDataPath = "MorvaEngine.Application::get_dataPath()";
    constexpr const char* kPlatform = "MorvaEngine.Application::get_platform()";
    constexpr const char* kQuit = "MorvaEngine.Application::Quit()";

    // A null pointer becomes a null reference and not an empty string. The platform table below
    // needs that difference for its row without a platform.
    Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }
    Ref<System::String> S(const std::string& text) { return S(text.c_str()); }

    // The loader, the bundle manager and the configuration loader keep their state in statics, so
    // whatever one test sets would reach the next. This fixture puts known values in place before
    // a test and takes them away again afterwards; a test that sets another static has to undo it
    // itself or add it to TearDown.
    class AssetLoaderTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            AssetLoader::ResetForTests();
            game::ConfigLoader::ResetForTests();
            // The prefixes follow the platform folder, which the resource service's set-up
            // leaves behind.
            game::BaseFun::platformTag = nullptr;
            // Emptied before the sink is set, so the counts in a test start from nothing.
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            BundleManager::loadMode = 1;
            // Level 0 keeps the bundle manager's lines about absent bundles out of s_Lines. Tests
            // that expect exactly one line from the loader depend on it; the retry test raises the
            // level to see those lines.
            BundleManager::logLevel = 0;
        }
        void TearDown() override
        {
            // One test leaves an entry with a null record here, which would make later lookups of
            // that bundle raise.
            BundleManager::LoadedBundles()->Clear();
            BundleManager::resourceLoader = nullptr;
            BundleManager::statusCallback = nullptr;
            BundleManager::useResourceLoader = true;
            BundleManager::loadMode = 0;
            BundleManager::logLevel = 0;
            BundleManager::SharedPackageName = nullptr;
            BundleManager::bundleVersion = -1;
            game::BaseFun::platformTag = nullptr;
            game::BaseFun::platformValue = -1;
            game::BaseFun::coroutineRunner = nullptr;
            game::ScreenSnapshot::Instance = nullptr;
            AssetLoader::ResetForTests();
            game::ConfigLoader::ResetForTests();
            game::LevelLog::sink = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            // The base fixture goes down last, in the reverse of SetUp, after the statics have let
            // go of the objects made during the test.
            GameTest::TearDown();
        }

        // Makes a game object and serves it under the path. The path is the resolved name with its
        // prefix, as the bundles know it, and not the name a caller asks for. The object is
        // returned so that a test can compare identity and not just check for null.
        Ref<MorvaEngine::Object> Served(const char* path)
        {
            Ref<MorvaEngine::Object> asset = Engine().CreateGameObject(path);
            ServeAsset(path, asset);
            return asset;
        }
        // ResolveName rewrites the reference it is given, so the name goes in as a local and is
        // read back from the same variable.
        static std::string Resolved(const char* name, int32_t kind)
        {
            Ref<System::String> text = S(name);
            AssetLoader::ResolveName(text, kind);
            return Utf8(text);
        }

        // Static, so the sink's lambda can add to it without a capture.
        static inline Lines s_Lines;
    };

    // [SECTION] Names
    TEST_F(AssetLoaderTest, EachKindNamesTheAssetInTheBundles)
    {
        struct Case
        {
            const char* name;
            int32_t kind;
            const char* resolved;
        };
        // The prefix goes in front of the file part, after the last slash: "a/b/name" as kind 1
        // gives "a/b/ahd_name". Kind 2 puts "s_" between prefix and name. Kind 3 looks at how the
        // file part starts: "tex_" takes the kind-1 prefix, "pnl_" the kind-2 prefix, and a name
        // with neither is left alone. Kinds outside 1 to 3, here 0, 4 and -1, change nothing.
        const Case cases[] = {
            { "a/b/name", 0, "a/b/name" },
            { "a/b/name", 1, "a/b/ahd_name" },
            { "name", 1, "ahd_name" },
            { "a/b/name", 2, "a/b/aui_s_name" },
            { "name", 2, "aui_s_name" },
            { "ui/tex_wood", 3, "ui/ahd_tex_wood" },
            { "ui/pnl_shop", 3, "ui/aui_pnl_shop" },  // the prefix alone: no marker
            { "ui/shop", 3, "ui/shop" },
            { "ui/tex", 3, "ui/tex" },  // shorter than a selector
            { "ui/", 3, "ui/" },
            { "ab", 3, "ab" },
            { "a/b/name", 4, "a/b/name" },
            { "a/b/name", -1, "a/b/name" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Resolved(c.name, c.kind), c.resolved) << c.name << " kind " << c.kind;
        // A null name stays null even for a kind that would add a prefix.
        Ref<System::String> none;
        AssetLoader::ResolveName(none, 1);
        EXPECT_EQ(none.Get(), nullptr);
    }

    TEST_F(AssetLoaderTest, ThePrefixesFollowThePlatformFolderAndHoldWhilePlaying)
    {
        struct Case
        {
            const char* platform;
            const char* one;
            const char* two;
        };
        // Only the second and third platforms have prefixes of their own, and they share "auim_"
        // while their kind-1 prefixes differ. A null or unknown folder gets the same pair as the
        // first platform.
        const Case cases[] = {
            { nullptr, "ahd_", "aui_" },
            { game::asset_names::kFirstPlatform, "ahd_", "aui_" },
            { game::asset_names::kSecondPlatform, "ahdi_", "auim_" },
            { game::asset_names::kThirdPlatform, "ahda_", "auim_" },
            { "other", "ahd_", "aui_" },
        };
        // Not playing: every ask reads the platform again.
        for (const Case& c : cases)
        {
            game::BaseFun::platformTag = S(c.platform);
            EXPECT_EQ(Utf8(AssetLoader::get_KindOnePrefix()), c.one) << (c.platform != nullptr ? c.platform : "null");
            EXPECT_EQ(Utf8(AssetLoader::get_KindTwoPrefix()), c.two) << (c.platform != nullptr ? c.platform : "null");
        }
        // Playing: the first answer stays.
        Recorder().SetResult(kIsPlaying, true);
        // The reset comes after playing is switched on, so that the next ask counts as the first
        // one and its answer is the one that stays.
        AssetLoader::ResetForTests();
        game::BaseFun::platformTag = S(game::asset_names::kSecondPlatform);
        EXPECT_EQ(Utf8(AssetLoader::get_KindOnePrefix()), "ahdi_");
        EXPECT_EQ(Utf8(AssetLoader::get_KindTwoPrefix()), "auim_");
        // The platform changes under a running game, yet the prefixes remain those of the second
        // platform. The name resolved as kind 3 shows that ResolveName uses the held prefix too,
        // and does not read the platform on its own.
        game::BaseFun::platformTag = S(game::asset_names::kThirdPlatform);
        EXPECT_EQ(Utf8(AssetLoader::get_KindOnePrefix()), "ahdi_");
        EXPECT_EQ(Resolved("tex_x", 3), "ahdi_tex_x");
        // Once play ends the held answer no longer counts: the folder is still the third
        // platform's, so the prefix turns from "ahdi_" to "ahda_".
        Recorder().SetResult(kIsPlaying, false);
        EXPECT_EQ(Utf8(AssetLoader::get_KindOnePrefix()), "ahda_");
    }

    // [SECTION] Loads
    TEST_F(AssetLoaderTest, KindThreeFindsItsNameOrRetriesOnceAsKindTwo)
    {
        // The bundle manager logs the bundles it does not have: a retry shows as a second line.
        BundleManager::logLevel = 4;
        // One asked name, the single name that is served for it, and how many bundles the manager
        // reports as absent on the way there.
        struct Case
        {
            const char* asked;
            const char* served;  // the bundle name the asset sits under
            size_t bundleMisses;
        };
        // "ui/desk" has no selector, so it is tried as it stands, missed, and then found as
        // "ui/aui_s_desk". "ui/tex_oak" first becomes "ui/ahd_tex_oak"; the retry resolves that
        // name and not the asked one, which stacks the prefixes into "ui/aui_s_ahd_tex_oak".
        const Case cases[] = {
            { "ui/tex_wood", "ui/ahd_tex_wood", 0 },  // first selector: found, no retry
            { "ui/pnl_shop", "ui/aui_pnl_shop", 0 },  // second selector
            { "ui/shop", "ui/shop", 0 },  // unmatched: tried unchanged first
            { "ui/sea", "ui/sea", 0 },  // a short file part loads unchanged
            { "ui/desk", "ui/aui_s_desk", 1 },  // unmatched and missing: the kind-2 retry finds it
            { "ui/tex_oak", "ui/aui_s_ahd_tex_oak", 1 },  // the retry keeps the kind-3 prefix
        };
        for (const Case& c : cases)
        {
            s_Lines.clear();
            Ref<MorvaEngine::Object> asset = Served(c.served);
            // The loader is asked to log misses, but a retry that succeeds is no miss. The lines
            // counted next are therefore the bundle manager's alone.
            EXPECT_EQ(AssetLoader::Load(S(c.asked), nullptr, 3, true).Get(), asset.Get()) << c.asked;
            EXPECT_EQ(s_Lines.size(), c.bundleMisses) << c.asked;
        }
    }

    // The last argument of Load decides whether a miss is logged. The answer is null either way,
    // so a caller that passes false has to check for it.
    TEST_F(AssetLoaderTest, AMissIsNullAndLoggedOnceOnlyWhenAsked)
    {
        EXPECT_EQ(AssetLoader::Load(S("ui/pnl_gone"), nullptr, 3, false).Get(), nullptr);
        EXPECT_TRUE(s_Lines.empty());
        EXPECT_EQ(AssetLoader::Load(S("ui/pnl_gone"), nullptr, 3, true).Get(), nullptr);
        // Kind 3 makes two attempts here and still writes a single line. It carries the name of
        // the first attempt, "ui/aui_pnl_gone", and not the name built for the retry.
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_EQ(s_Lines[0].second, std::string(AssetLoader::kMissingLog) + "ui/aui_pnl_gone");
        // Other kinds are tried once.
        s_Lines.clear();
        EXPECT_EQ(AssetLoader::Load(S("icons/star"), nullptr, 1, true).Get(), nullptr);
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].second, std::string(AssetLoader::kMissingLog) + "icons/ahd_star");
    }

    TEST_F(AssetLoaderTest, ALoadThatRaisesIsLoggedAndAnswersNull)
    {
        // A bundle entry without its record makes the bundle manager's lookup fail.
        BundleManager::LoadedBundles()->set_Item(BundleManager::BundleNameForPath(S("ui/shop"), true), nullptr);
        // Logging of misses is off, yet a line is expected: a load that raises is reported
        // whatever the flag says. The exception does not reach the caller. The line keeps the
        // asker's spelling, "ui/Shop", although the entry was filed under the lower-case path.
        EXPECT_EQ(AssetLoader::Load(S("ui/Shop"), nullptr, 0, false).Get(), nullptr);
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_EQ(s_Lines[0].second, std::string(AssetLoader::kLoadFailedLog) + "ui/Shop");
    }

    // Covers both ways a request can go. Without the bundle it is finished before LoadAsync
    // returns, with a null asset, so done alone does not mean that there is an asset. With the
    // bundle it is still open on return, and one coroutine has been started for it.
    TEST_F(AssetLoaderTest, AnAsynchronousRequestIsMarkedAndLeftToTheBundleManager)
    {
        StartedRoutines started;
        Ref<game::AssetRequest> request = New<game::AssetRequest>();
        AssetLoader::LoadAsync(S("ui/tex_wood"), request, 3);
        EXPECT_TRUE(request->async);
        EXPECT_TRUE(request->done);  // an unloaded bundle ends the request at once
        EXPECT_EQ(request->asset.Get(), nullptr);
        EXPECT_EQ(started.count, 0);
        // A loaded bundle: the manager's coroutine fills it later.
        game::BaseFun::coroutineRunner = AddScript<game::PanelBase>("Runner");
        Served("ui/ahd_tex_wood");
        // A fresh request, because the first one is already marked done and could not show that
        // this one is still waiting.
        Ref<game::AssetRequest> later = New<game::AssetRequest>();
        AssetLoader::LoadAsync(S("ui/tex_wood"), later, 3);
        EXPECT_FALSE(later->done);
        EXPECT_EQ(started.count, 1);
    }

    TEST_F(AssetLoaderTest, APrefabIsClonedUnderItsParentWithTheOwnerAsItsData)
    {
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("UiRoot");
        // Nothing is served under the name yet, so this is the missing prefab. The asset is served
        // only after this check.
        EXPECT_EQ(AssetLoader::InstantiateChild(S("ui/shop"), parent->get_transform(), nullptr).Get(), nullptr);
        ASSERT_EQ(s_Lines.size(), 1u);  // the missing prefab, once
        EXPECT_EQ(s_Lines[0].second, std::string(AssetLoader::kNoPrefabLog) + "ui/shop");

        Served("ui/shop");
        Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Shop(Clone)");
        Ref<game::PanelBase> panel = AddScriptTo<game::PanelBase>(clone);
        // The fake engine does not copy anything: it answers the clone call with this object. The
        // panel has to be on it beforehand, since that is the component InstantiateChild looks for
        // and returns.
        Recorder().SetObjectResult(kCloneSingle, clone.GetObject());
        Ref<System::Object> owner = New<System::Object>();
        EXPECT_EQ(AssetLoader::InstantiateChild(S("ui/shop"), parent->get_transform(), owner).Get(), panel.Get());
        EXPECT_EQ(panel->data.Get(), owner.Get());
        // The recorded arguments are the clone's transform, the parent's transform and the
        // Boolean, where 0 stands for false.
        EXPECT_EQ(Recorder().Last("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)")->args, "<Transform>, <Transform>, 0");
        // A clone without a panel component: null, nothing logged.
        s_Lines.clear();
        // An object with no panel script takes the place of the clone. The null answer here means
        // that the clone has no panel, while the null further up meant that there was no prefab;
        // only the latter is logged.
        Ref<MorvaEngine::GameObject> plain = Engine().CreateGameObject("Plain(Clone)");
        Recorder().SetObjectResult(kCloneSingle, plain.GetObject());
        EXPECT_EQ(AssetLoader::InstantiateChild(S("ui/shop"), parent->get_transform(), owner).Get(), nullptr);
        EXPECT_TRUE(s_Lines.empty());
    }

    // [SECTION] Start-up
    TEST_F(AssetLoaderTest, ConfigureSetsTheBundleManagerUpAndStartsTheFirstConfiguration)
    {
        fake_engine::SettingsFakes::Get().Install();  // Resources
        // The connection limit belongs to the whole process and may already hold the loader's
        // value from an earlier call. Setting it to 2 first makes the later check prove that
        // Configure changed it.
        System::Net::ServicePointManager::set_DefaultConnectionLimit(2);
        Ref<game::LoaderEventCallback> callback = game::LoaderEventCallback::Create([](Ref<System::Object>, int32_t, Ref<System::String>, bool) { return true; });
        EXPECT_TRUE(AssetLoader::Configure(1, 1, 3, S("lobby"), false, nullptr, callback));
        EXPECT_EQ(BundleManager::loadMode, 1);
        EXPECT_EQ(BundleManager::logLevel, 3);
        EXPECT_EQ(Utf8(BundleManager::SharedPackageName), "lobby");
        EXPECT_FALSE(BundleManager::useResourceLoader);
        EXPECT_EQ(AssetLoader::loaderEventCallback.Get(), callback.Get());
        ASSERT_NE(BundleManager::statusCallback.Get(), nullptr);
        EXPECT_EQ(System::Net::ServicePointManager::get_DefaultConnectionLimit(), AssetLoader::kConnectionLimit);
        // Configure starts the first configuration but does not finish it: its name is still
        // pending on return. The loader event of type 3 moves it on.
        EXPECT_EQ(Utf8(game::ConfigLoader::get_PendingName()), AssetLoader::kFirstConfiguration);
        // Not playing: the mode-0 loader is installed whatever the flag, once.
        ASSERT_NE(BundleManager::resourceLoader.Get(), nullptr);
        // Both objects are kept to compare identity further down, where Configure has to reuse
        // them and not make new ones.
        Ref<game::ResourceLoader> first = BundleManager::resourceLoader;
        Ref<game::BundleStatusCallback> hook = BundleManager::statusCallback;
        // Playing without the flag: the loader stays as it is; with it, the one made before.
        Recorder().SetResult(kIsPlaying, true);
        // Cleared by hand, so that a null after the next call shows that Configure installed
        // nothing.
        BundleManager::resourceLoader = nullptr;
        AssetLoader::Configure(1, 1, 3, S("lobby"), false, nullptr, nullptr);
        EXPECT_EQ(BundleManager::resourceLoader.Get(), nullptr);
        AssetLoader::Configure(1, 0, 5, S("lobby"), true, nullptr, nullptr);
        EXPECT_EQ(BundleManager::resourceLoader.Get(), first.Get());
        EXPECT_EQ(BundleManager::statusCallback.Get(), hook.Get());
        Recorder().SetResult(kIsPlaying, false);
        // The loader reads Resources by the name (mode 1) or the asset name (mode 2).
        Ref<MorvaEngine::Object> served = Engine().CreateGameObject("Served");
        // Each Resources load now answers the same object, so the result cannot tell which path
        // was asked. The recorded arguments do that in the checks below.
        Recorder().SetObjectResult(kResourcesLoad, served.GetObject());
        EXPECT_EQ(first->Invoke(1, S("ui/shop"), S(""), nullptr).Get(), served.Get());
        EXPECT_EQ(Recorder().Last(kResourcesLoad)->args, "\"ui/shop\", typeof(MorvaEngine.Object)");
        first->Invoke(2, S("cards.bundle"), S("deck"), nullptr);
        EXPECT_EQ(Recorder().Last(kResourcesLoad)->args, "\"deck\", typeof(MorvaEngine.Object)");
        // Mode 2 loads by the asset name, so an empty one leaves nothing to ask for and the answer
        // is null, even though the fake would have served an object.
        EXPECT_EQ(AssetLoader::LoadResource(2, S("cards.bundle"), S(""), nullptr).Get(), nullptr);
        // A sprite named inside an atlas path: its own resource below the path first; when
        // there is none there, the path's own asset.
        const size_t before = Recorder().Count(kResourcesLoad);
        // The sprite "19" in "ui/numbers" is asked for as "ui/numbers/19". It is found at once, so
        // the count grows by one and the atlas path itself is not loaded.
        EXPECT_EQ(first->Invoke(1, S("ui/numbers"), S(""), S("19")).Get(), served.Get());
        EXPECT_EQ(Recorder().Count(kResourcesLoad), before + 1);
        EXPECT_EQ(Recorder().Last(kResourcesLoad)->args, "\"ui/numbers/19\", typeof(MorvaEngine.Object)");
        // The queued null answers just the next load, and the one after it gets the served object
        // again. The sprite's own path therefore misses and the atlas path answers, which makes
        // two calls and, with the one before, three in all.
        Recorder().QueueObjectResult(kResourcesLoad, nullptr);
        EXPECT_EQ(first->Invoke(1, S("ui/page/record_3.png"), S(""), S("record_3")).Get(), served.Get());
        std::vector<fake_engine::RecordedCall> loads = Recorder().Of(kResourcesLoad);
        ASSERT_EQ(loads.size(), before + 3);
        EXPECT_EQ(loads[before + 1].args, "\"ui/page/record_3.png/record_3\", typeof(MorvaEngine.Object)");
        EXPECT_EQ(loads[before + 2].args, "\"ui/page/record_3.png\", typeof(MorvaEngine.Object)");
    }

    // Adds a real temporary folder as the persistent data path and points the shared version store
    // at it. The store is a single instance that outlives the test, so its file path and table are
    // set aside and put back.
    class BundleFolderTest : public AssetLoaderTest
    {
    protected:
        void SetUp() override
        {
            AssetLoaderTest::SetUp();
            // mkdtemp replaces the six X characters in place, which is why this is a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/morva-asset-loader-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            Recorder().SetObjectResult(kPersistent, S(m_Folder).GetObject());
            // The local folders are expected beside this folder and not in it: from "/app/Data"
            // they come out under "/app/bundles/".
            Recorder().SetObjectResult(kDataPath, S("/app/Data").GetObject());
            Ref<game::LocalVersionStore> store = game::LocalVersionStore::get_Instance();
            m_SavedPath = store->filePath;
            m_SavedTable = store->table;
            store->filePath = S(m_Folder + game::LocalVersionStore::kFileName);
            // An empty table, so a version found in it later was written by the test itself.
            store->table = New<game::ConfigTable>();
        }
        void TearDown() override
        {
            Ref<game::LocalVersionStore> store = game::LocalVersionStore::get_Instance();
            store->filePath = m_SavedPath;
            store->table = m_SavedTable;
            // These two are static and would otherwise hold on to the store's objects after the
            // test.
            m_SavedPath = nullptr;
            m_SavedTable = nullptr;
            system(("rm -rf '" + m_Folder + "'").c_str());
            AssetLoaderTest::TearDown();
        }
        std::string m_Folder;
        static inline Ref<System::String> m_SavedPath;
        static inline Ref<game::ConfigTable> m_SavedTable;
    };

    TEST_F(BundleFolderTest, TheFoldersAndTheVersionComeFromTheVersionFolder)
    {
        game::BaseFun::platformTag = S("ios");
        struct Case
        {
            bool flag;
            int32_t platform;
            const char* version;
            const char* local;
            const char* remote;
            const char* localFolder;  // after the data folder's parent or the persistent path
            int32_t number;
        };
        // Version "v_3" with the local name "mine" reads its number, 3, and the remote folder from
        // the version, while the local folder ends in "mine". "plain" has no number to read and
        // gives -1. An empty version, or one that is more than a single path component, falls back
        // to "v_0". A local name with a slash in it is dropped in favour of the version. With the
        // resource flag set the remote folder is relative and leaves out the base address.
        const Case cases[] = {
            { false, 0, "v_12", "", "http://cdn/bundles/ios/v_12/", "/app/bundles/ios/v_12/", 12 },
            { true, 7, "v_3", "mine", "bundles/ios/v_3/", "/app/bundles/ios/mine/", 3 },
            { false, 0, "plain", "", "http://cdn/bundles/ios/plain/", "/app/bundles/ios/plain/", -1 },
            { false, 0, "", "", "http://cdn/bundles/ios/v_0/", "/app/bundles/ios/v_0/", 0 },
            { false, 0, "../up_1", "", "http://cdn/bundles/ios/v_0/", "/app/bundles/ios/v_0/", 0 },  // not one component
            { false, 0, "v_5", "a/b", "http://cdn/bundles/ios/v_5/", "/app/bundles/ios/v_5/", 5 },
            { false, 8, "v_9", "", "http://cdn/bundles/ios/v_9/", nullptr, 9 },  // the device: under the persistent path
        };
        for (const Case& c : cases)
        {
            BundleManager::useResourceLoader = c.flag;
            Recorder().SetResult(kPlatform, c.platform);
            Ref<BundleManager> manager = New<BundleManager>();
            EXPECT_TRUE(AssetLoader::SetupPaths(manager, S("http://cdn"), S(c.version), S(c.local)));
            EXPECT_EQ(Utf8(manager->remoteBase), c.remote) << c.version;
            // A null localFolder marks the device row, whose path is known only at run time
            // because it lies in the temporary folder. It has no platform part: "/bundles/v_9/"
            // and not "/bundles/ios/v_9/".
            const std::string local = c.localFolder != nullptr ? c.localFolder : m_Folder + "/bundles/" + c.version + "/";
            EXPECT_EQ(Utf8(manager->localFolder), local) << c.version;
            EXPECT_EQ(manager->variant, c.number) << c.version;
            // The number goes both to the manager instance and to the static version, and the two
            // have to agree.
            EXPECT_EQ(BundleManager::bundleVersion, c.number) << c.version;
        }
    }

    TEST_F(BundleFolderTest, AManifestFailureIsRecordedAndToldWithThePendingName)
    {
        static std::vector<std::string> s_Told;
        s_Told.clear();
        // Kept in a variable because the same listener has to be passed to the removal at the end;
        // the event is static and would go on calling it in later tests.
        Ref<System::Action<Ref<System::String>>> listener =
            System::Action<Ref<System::String>>::Create([](Ref<System::String> name) { s_Told.push_back(Utf8(name)); });
        AssetLoader::add_manifestFailed(listener);
        // The pending name is what the listeners are told, so a configuration has to be under way
        // before the manifest fails.
        game::ConfigLoader::Start(S("config/client"));
        Ref<BundleManager> manager = New<BundleManager>();
        // The version number, which comes back as the key "7" in the version table and at the end
        // of the log line.
        manager->variant = 7;
        // No runner: the manifest load never starts, so it does not succeed.
        Ref<System::Collections::IEnumerator> routine = AssetLoader::LoadManifest(manager, true);
        // The routine is stepped by hand, so no time passes: the first stop is the delay, a second
        // stop follows, and the third step runs the failure handling and ends it.
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(routine->get_Current())->seconds, AssetLoader::kManifestDelaySeconds);
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_EQ(s_Told, (std::vector<std::string>{ "config/client" }));
        // The name was handed to the listener and then cleared, so the failed configuration is no
        // longer pending.
        EXPECT_EQ(game::ConfigLoader::get_PendingName().Get(), nullptr);
        EXPECT_EQ(Utf8(game::LocalVersionStore::get_Instance()->table->GetValue(S("7"))), AssetLoader::kManifestFailureText);
        bool logged = false;
        // Looks through all the lines, since the failure line need not be the only one or the
        // last.
        for (const auto& line : s_Lines)
            logged |= line.first == 2 && line.second == std::string(AssetLoader::kManifestFailedLog) + "7";
        EXPECT_TRUE(logged);
        AssetLoader::remove_manifestFailed(listener);
    }

    // The loader names no request-layer class: with the versions' store's hooks taken away, a
    // manifest failure is still told and logged, and its version is logged as not kept.
    TEST_F(BundleFolderTest, WithoutTheVersionStoresHooksAManifestFailureIsLoggedAndNotKept)
    {
        const AssetLoader::VersionHooks saved = AssetLoader::versionHooks;
        // The hooks must be there to begin with, or taking them away would prove nothing. Both
        // assertions come before the change, so leaving the test here needs no restoring.
        ASSERT_NE(saved.setVersion, nullptr);
        ASSERT_NE(saved.settings, nullptr);
        AssetLoader::versionHooks = AssetLoader::VersionHooks{};
        int32_t told = 0;
        Ref<System::Action<Ref<System::String>>> listener = System::Action<Ref<System::String>>::Create([&told](Ref<System::String>) { ++told; });
        AssetLoader::add_manifestFailed(listener);
        Ref<BundleManager> manager = New<BundleManager>();
        manager->variant = 7;
        Ref<System::Collections::IEnumerator> routine = AssetLoader::LoadManifest(manager, true);
        // Runs the routine to its end; where it stops on the way is checked in the test above.
        while (routine->MoveNext())
        {
        }
        AssetLoader::remove_manifestFailed(listener);
        // Put back before the expectations, as the hooks are static and the other tests need them.
        AssetLoader::versionHooks = saved;
        EXPECT_EQ(told, 1);
        // The table has no entry for this version, which reads as empty text; with the hooks in
        // place the same failure stores its text under "7".
        EXPECT_EQ(Utf8(game::LocalVersionStore::get_Instance()->table->GetValue(S("7"))), "");
        int32_t notKept = 0;
        for (const auto& line : s_Lines)
            notKept += line.first == 2 && line.second == AssetLoader::kNoVersionStoreLog;
        EXPECT_EQ(notKept, 1);
    }

    // [SECTION] Events
    TEST_F(AssetLoaderTest, TheConfigurationStepsHandTheFirstConfigurationOverThenLoadTheSecond)
    {
        static std::vector<int32_t> s_Forwarded;
        s_Forwarded.clear();
        AssetLoader::loaderEventCallback = game::LoaderEventCallback::Create([](Ref<System::Object> sender, int32_t type, Ref<System::String>, bool) {
            // A sender that is not null would be recorded as -100, so the expected lists check the
            // null sender along with the event type.
            s_Forwarded.push_back(sender.Get() == nullptr ? type : -100);
            return true;
        });
        game::ConfigLoader::Start(S(AssetLoader::kFirstConfiguration));
        // The first configuration is pending, so this event moves on to the second. The step
        // answers true on its own and the callback is not asked.
        EXPECT_TRUE(AssetLoader::OnLoaderEvent(nullptr, 3, S(""), true));
        EXPECT_EQ(Utf8(game::ConfigLoader::get_PendingName()), AssetLoader::kSecondConfiguration);
        EXPECT_TRUE(s_Forwarded.empty());
        // The second configuration is no asset: the step fails, the callback answers.
        EXPECT_TRUE(AssetLoader::OnLoaderEvent(nullptr, 3, S(""), true));
        EXPECT_EQ(s_Forwarded, (std::vector<int32_t>{ 3 }));
        EXPECT_EQ(Recorder().Count(kQuit), 0u);
        // On platform 1 the failure box opens and the application ends; nothing else starts.
        game::BaseFun::platformValue = AssetLoader::kFailureBoxPlatform;
        AssetLoader::OnLoaderEvent(nullptr, 3, S(""), true);
        EXPECT_EQ(Recorder().Count(kQuit), 1u);
        ASSERT_NE(game::PanelRegistry::Find(S(game::GameUi::kBoxPanel)).Get(), nullptr);
        // Progress events are the callback's alone.
        s_Forwarded.clear();
        // The pending configuration plays no part in type 14: the callback gets the event and its
        // answer is returned. Without a callback the answer is false, as the last check shows.
        EXPECT_TRUE(AssetLoader::OnLoaderEvent(nullptr, 14, S("x"), false));
        EXPECT_EQ(s_Forwarded, (std::vector<int32_t>{ 14 }));
        AssetLoader::loaderEventCallback = nullptr;
        EXPECT_FALSE(AssetLoader::OnLoaderEvent(nullptr, 14, S("x"), false));
    }

    TEST_F(AssetLoaderTest, AFailedLoadClosesThePanelNamedBeforeTheBar)
    {
        // A panel is opened by a name with a star in it and found by the part before the star. Two
        // are opened, so that closing one can be seen to spare the other.
        ASSERT_NE(game::PanelRegistry::Open(S("shop*shopscene")).Get(), nullptr);
        ASSERT_NE(game::PanelRegistry::Open(S("bank*bankscene")).Get(), nullptr);
        // Loading ended well: the panels stay; the snapshot's preview goes off either way.
        Ref<MorvaEngine::Camera> preview =
            Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("Preview"), ClassOf<MorvaEngine::Camera>()));
        Ref<game::ScreenSnapshot> snapshot = AddScript<game::ScreenSnapshot>("Snapshot");
        snapshot->PreviewCamera = preview;
        game::ScreenSnapshot::Instance = snapshot;
        // Switched on first, so that finding it off afterwards is the event's doing.
        preview->set_enabled(true);
        AssetLoader::OnLoaderEvent(nullptr, 1, S("shop|scene"), true);
        EXPECT_NE(game::PanelRegistry::Find(S("shop")).Get(), nullptr);
        EXPECT_FALSE(preview->get_enabled());
        // The same text with the flag false, meaning that the load failed. "shop|scene" is cut at
        // the bar and the panel "shop" is closed.
        AssetLoader::OnLoaderEvent(nullptr, 1, S("shop|scene"), false);
        EXPECT_EQ(game::PanelRegistry::Find(S("shop")).Get(), nullptr);
        EXPECT_NE(game::PanelRegistry::Find(S("bank")).Get(), nullptr);
        // An unknown name closes nothing.
        AssetLoader::OnLoaderEvent(nullptr, 1, S("nothing|scene"), false);
        EXPECT_NE(game::PanelRegistry::Find(S("bank")).Get(), nullptr);
    }

    // Two conditions have to hold together: the text carries the marker and the view's KeepMode is
    // set. Each is tried without the other before both are given.
    TEST_F(AssetLoaderTest, AKeptPanelNamedWithTheMarkerIsShownAgainAMomentAfterLoading)
    {
        RecordingHost::Install(RecordingHost::kSameCall);
        Ref<game::PanelRecord> record = game::PanelRegistry::Open(S("Keep*SceneKeep"));
        ASSERT_NE(record->get_View().Get(), nullptr);
        Ref<game::PanelView> view = record->get_View();
        Ref<game::AppMain> app = AddScript<game::AppMain>("App");
        game::AppMain::SetInstance(app);
        StartedRoutines started;
        // Without the marker, or with a panel that is not kept, nothing moves.
        AssetLoader::OnLoaderEvent(nullptr, 1, S("Keep|scene"), true);
        // The marker is there this time but the panel is not kept, so no routine starts and the
        // view stays active.
        view->KeepMode = 0;
        AssetLoader::OnLoaderEvent(nullptr, 1, S(std::string("Keep") + AssetLoader::kKeepMarker), true);
        EXPECT_EQ(started.count, 0);
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
        // Kept: off now, on again after the delay.
        view->KeepMode = 1;
        AssetLoader::OnLoaderEvent(nullptr, 1, S(std::string("Keep") + AssetLoader::kKeepMarker), true);
        // The view goes off within the event call itself. It comes on again only when the routine
        // is stepped past its delay, so it would stay hidden if the routine were not run.
        EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
        ASSERT_EQ(started.count, 1);
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(started.routine->get_Current())->seconds, AssetLoader::kKeptPanelDelaySeconds);
        EXPECT_FALSE(started.routine->MoveNext());
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
        // Hiding is not closing: the registry still finds the panel.
        EXPECT_NE(game::PanelRegistry::Find(S("Keep")).Get(), nullptr);
        // The instance is static and is not covered by the fixture's TearDown.
        game::AppMain::ResetForTests();
    }

    TEST_F(AssetLoaderTest, AnEventThatFailsIsToldToTheCallbackAndRaisedAgain)
    {
        static int s_Told = 0;
        s_Told = 0;
        AssetLoader::loaderEventCallback = game::LoaderEventCallback::Create([](Ref<System::Object>, int32_t type, Ref<System::String>, bool) {
            // Type 4 adds 1 and another type adds 100, so a total of 1 means a single call with
            // the right type.
            s_Told += type == 4 ? 1 : 100;
            return false;
        });
        // The progress text's object without its text mesh.
        Engine().CreateGameObject(AssetLoader::kProgressTextObject);
        // The object is found but its text component is not, which raises a null reference. The
        // callback is told first and answers false, and the exception still reaches the caller of
        // OnLoaderEvent.
        EXPECT_TRUE(Raises<System::NullReferenceException>([] { AssetLoader::OnLoaderEvent(nullptr, 4, S("50%"), false); }));
        EXPECT_EQ(s_Told, 1);
    }
}

}  // namespace asset_loader_tests
