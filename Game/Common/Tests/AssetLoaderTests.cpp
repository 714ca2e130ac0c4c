// The asset loader over the bundle manager's resource loader: the bundle paths of the asset
// kinds, the kind-3 retry and its logging, asynchronous requests, prefab clones under a
// parent, and the resource loader the launch set-up registers.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/PanelBase.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace asset_loader_tests
{

using namespace game_test;
using game::AssetLoader;
using game::BundleManager;
using Strings = std::vector<std::string>;

namespace
{
    using fake_engine::Recorder;
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kResourcesLoad = "MorvaEngine.Resources::Load(System.String,System.Type)";

    Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }

    Strings s_Asked;
    std::vector<std::pair<int32_t, std::string>> s_Lines;
    Ref<MorvaEngine::Object> s_Served;  // what the loader answers for s_ServedName
    std::string s_ServedName;
    bool s_Raise = false;

    class AssetLoaderTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SpatialFakes::Get().Install();
            s_Asked.clear();
            s_Lines.clear();
            s_ServedName.clear();
            s_Raise = false;
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
            BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t mode, Ref<System::String> name, Ref<System::String>,
                                                                           Ref<System::String> inner) {
                if (s_Raise)
                    Throw(New<System::InvalidOperationException>(QUORAX_STR("broken")));
                s_Asked.push_back(std::to_string(mode) + " " + Utf8(name) + (inner.Get() != nullptr ? " " + Utf8(inner) : std::string()));
                return Utf8(name) == s_ServedName ? s_Served : Ref<MorvaEngine::Object>();
            });
        }
        void TearDown() override
        {
            BundleManager::resourceLoader = nullptr;
            BundleManager::useResourceLoader = true;
            BundleManager::loadMode = 0;
            BundleManager::logLevel = 0;
            BundleManager::offlineMode = true;
            BundleManager::launchTag = nullptr;
            AssetLoader::launchForm = nullptr;
            AssetLoader::launchCallback = nullptr;
            game::LevelLog::sink = nullptr;
            s_Served = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
    };

    TEST_F(AssetLoaderTest, EachKindHasItsBundlePath)
    {
        struct Case
        {
            const char* name;
            int32_t kind;
            const char* path;
        };
        const Case cases[] = {
            { "ui/icons/star", 0, "ui/icons/star" },         { "ui/icons/star", 1, "ui/icons/hd_star" },
            { "ui/icons/star", 2, "ui/icons/ui_s_star" },    { "star", 2, "ui_s_star" },
            { "ui/tex_wood", 3, "ui/hd_tex_wood" },          { "ui/pnl_shop", 3, "ui/ui_s_pnl_shop" },
            { "ui/shop", 3, "ui/shop" },                     { "ui/te", 3, "ui/te" },  // shorter than the lead
            { "ui/icons/star", 4, "ui/icons/star" },         { "ui/icons/star", -1, "ui/icons/star" },
        };
        for (const Case& c : cases)
        {
            Ref<System::String> name = S(c.name);
            AssetLoader::ToBundlePath(name, c.kind);
            EXPECT_EQ(Utf8(name), c.path) << c.name << " kind " << c.kind;
        }
        Ref<System::String> none;
        AssetLoader::ToBundlePath(none, 1);
        EXPECT_EQ(none.Get(), nullptr);
    }

    TEST_F(AssetLoaderTest, AKindThreeMissIsTriedAsKindTwoAndLoggedOnceWhenAsked)
    {
        EXPECT_EQ(AssetLoader::Load(S("ui/Shop"), S("icon"), 3, true).Get(), nullptr);
        EXPECT_EQ(s_Asked, (Strings{ "1 ui/shop icon", "1 ui/ui_s_shop icon" }));
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_NE(s_Lines[0].second.find("ui/Shop"), std::string::npos);
        // Found on the retry: nothing logged; other kinds are tried once.
        s_Asked.clear();
        s_Lines.clear();
        s_Served = Engine().CreateGameObject("Shop");
        s_ServedName = "ui/ui_s_shop";
        EXPECT_EQ(AssetLoader::Load(S("ui/shop"), nullptr, 3, true).Get(), s_Served.Get());
        EXPECT_EQ(AssetLoader::Load(S("ui/shop"), nullptr, 1, false).Get(), nullptr);
        EXPECT_EQ(s_Asked, (Strings{ "1 ui/shop", "1 ui/ui_s_shop", "1 ui/hd_shop" }));
        EXPECT_TRUE(s_Lines.empty());
    }

    TEST_F(AssetLoaderTest, AFailingLoadIsLoggedAndAnswersNothing)
    {
        s_Raise = true;
        EXPECT_EQ(AssetLoader::Load(S("ui/shop"), nullptr, 0, false).Get(), nullptr);
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_NE(s_Lines[0].second.find("ui/shop"), std::string::npos);
    }

    TEST_F(AssetLoaderTest, AnAsynchronousRequestIsMarkedAndLeftToTheBundleManager)
    {
        StartedRoutines started;
        BundleManager::loadMode = 1;  // from bundles: none is loaded
        Ref<game::AssetRequest> request = New<game::AssetRequest>();
        AssetLoader::LoadAsync(S("ui/tex_wood"), request, 3);
        EXPECT_TRUE(request->async);
        EXPECT_TRUE(request->done);  // an unloaded bundle ends the request at once
        EXPECT_EQ(request->asset.Get(), nullptr);
        EXPECT_EQ(started.count, 0);
        EXPECT_TRUE(s_Asked.empty());
    }

    TEST_F(AssetLoaderTest, APrefabIsClonedUnderItsParentWithTheOwnerInItsPanel)
    {
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("UiRoot");
        EXPECT_EQ(AssetLoader::InstantiateChild(S("ui/shop"), parent->get_transform(), nullptr).Get(), nullptr);
        ASSERT_EQ(s_Lines.size(), 1u);  // the missing prefab, once
        EXPECT_EQ(s_Lines[0].first, 2);

        s_Served = Engine().CreateGameObject("Shop");
        s_ServedName = "ui/shop";
        Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Shop(Clone)");
        Ref<game::PanelBase> panel = AddScriptTo<game::PanelBase>(clone);
        Recorder().SetObjectResult(kCloneSingle, clone.GetObject());
        Ref<System::Object> owner = New<System::Object>();
        EXPECT_EQ(AssetLoader::InstantiateChild(S("ui/shop"), parent->get_transform(), owner).Get(), panel.Get());
        EXPECT_EQ(panel->owner.Get(), owner.Get());
        EXPECT_EQ(Recorder().Last("MorvaEngine.Transform::SetParent(MorvaEngine.Transform,System.Boolean)")->args, "<Transform>, <Transform>, 0");
        // (The values themselves are not recorded: the scenario on the engine checks them.)
        EXPECT_EQ(Recorder().Count("MorvaEngine.Transform::INTERNAL_set_localScale(MorvaEngine.Vector3&)"), 1u);
        EXPECT_EQ(Recorder().Count("MorvaEngine.Transform::INTERNAL_set_localPosition(MorvaEngine.Vector3&)"), 1u);
        // A clone without a panel component: null, nothing logged.
        Ref<MorvaEngine::GameObject> plain = Engine().CreateGameObject("Plain(Clone)");
        Recorder().SetObjectResult(kCloneSingle, plain.GetObject());
        EXPECT_EQ(AssetLoader::InstantiateChild(S("ui/shop"), parent->get_transform(), owner).Get(), nullptr);
        EXPECT_EQ(s_Lines.size(), 1u);
    }

    TEST_F(AssetLoaderTest, TheLaunchSetUpStoresItsValuesAndRegistersTheResourceLoaderOnlyWhenAllowed)
    {
        fake_engine::SettingsFakes::Get().Install();  // Resources
        BundleManager::resourceLoader = nullptr;
        AssetLoader::Configure(false, 1, 3, S("night"), false, nullptr, nullptr);
        EXPECT_FALSE(BundleManager::offlineMode);
        EXPECT_EQ(BundleManager::loadMode, 1);
        EXPECT_EQ(BundleManager::logLevel, 3);
        EXPECT_EQ(Utf8(BundleManager::launchTag), "night");
        EXPECT_FALSE(BundleManager::useResourceLoader);
        EXPECT_EQ(BundleManager::resourceLoader.Get(), nullptr);
        AssetLoader::Configure(true, 0, 0, S("day"), true, nullptr, nullptr);
        ASSERT_NE(BundleManager::resourceLoader.Get(), nullptr);
        // Resources.Load by the name (mode 1) or the asset name (mode 2); nothing for an empty one.
        Ref<MorvaEngine::Object> served = Engine().CreateGameObject("Served");
        Recorder().SetObjectResult(kResourcesLoad, served.GetObject());
        EXPECT_EQ(BundleManager::resourceLoader->Invoke(1, S("ui/shop"), S(""), nullptr).Get(), served.Get());
        EXPECT_EQ(Recorder().Last(kResourcesLoad)->args, "\"ui/shop\", typeof(MorvaEngine.Object)");
        BundleManager::resourceLoader->Invoke(2, S("cards.bundle"), S("deck"), nullptr);
        EXPECT_EQ(Recorder().Last(kResourcesLoad)->args, "\"deck\", typeof(MorvaEngine.Object)");
        EXPECT_EQ(AssetLoader::LoadResource(2, S("cards.bundle"), S(""), nullptr).Get(), nullptr);
        EXPECT_EQ(Recorder().Count(kResourcesLoad), 2u);
        // A loader already registered stays.
        Ref<game::ResourceLoader> mine = game::ResourceLoader::Create([](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String>) {
            return Ref<MorvaEngine::Object>();
        });
        BundleManager::resourceLoader = mine;
        AssetLoader::Configure(true, 0, 0, S("day"), true, nullptr, nullptr);
        EXPECT_EQ(BundleManager::resourceLoader.Get(), mine.Get());
    }
}

}  // namespace asset_loader_tests
