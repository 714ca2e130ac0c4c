// The panel base on the fake engine: panels made from prefabs served by the in-memory
// bundles (clones placed under the parent with the creator's data), what is not a prefab,
// prefabs without a panel, Run and Hide.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/Tests/Support/ServedAssets.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"

namespace panel_base_tests
{

using namespace game_test;
using game::PanelBase;
using MorvaEngine::Quaternion;
using MorvaEngine::Vector3;

namespace
{
    using fake_engine::Recorder;
    // The recorder is asked by these exact texts, both for setting the clone call's answer and for
    // counting calls. A text that differs in one character would name another call, so a count of
    // 0 would then prove nothing.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    // A panel that counts what the base calls.
    class CountingPanel final : public PanelBase
    {
        QUORAX_CLASS(CountingPanel, "", "PanelBaseTestsCountingPanel", PanelBase)

    public:
        CountingPanel() {}
        // The constructor leaves it alone, yet the Run test expects 1 after one call, so it relies
        // on a new object starting with its fields at zero.
        int32_t runs;

    protected:
        void RunPanel() override { ++runs; }
    };

    class PanelBaseTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Set after the base's setup and put back to 0 in TearDown. The mode, the loaded
            // bundles and the loader's state are static, so whatever is left there would reach the
            // next test.
            game::BundleManager::loadMode = 1;  // from the bundles
        }
        void TearDown() override
        {
            game::BundleManager::loadMode = 0;
            game::BundleManager::LoadedBundles()->Clear();
            game::AssetLoader::ResetForTests();
            GameTest::TearDown();
        }
        // The prefab at path and the clone the engine will answer for it, with a panel on it
        // and the prefab's own local transform.
        Ref<PanelBase> ServePrefab(const char* path, const char* cloneName, const Quaternion& rotation)
        {
            // Prefab and clone are separate objects. The first is only what the loader finds at
            // path, while the second is what the engine's clone call answers. The clone starts
            // away from the origin and at scale 3, so a test can see that Create resets both.
            ServeAsset(path, Engine().CreateGameObject(path));
            Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject(cloneName);
            Ref<MorvaEngine::Transform> t = clone->get_transform();
            t->set_localPosition(Vector3(5.0f, 6.0f, 7.0f));
            t->set_localRotation(rotation);
            t->set_localScale(Vector3(3.0f, 3.0f, 3.0f));
            // A later call replaces the earlier answer, which is how one test gets two different
            // clones from the same path.
            Recorder().SetObjectResult(kCloneSingle, clone.GetObject());
            return AddScriptTo<PanelBase>(clone);
        }
    };

    // The panel is requested as ui/pnl_shop but served as ui/aui_pnl_shop, so the lookup puts aui_
    // before the last part of the name. The rotation is a quarter turn about the y axis; it has to
    // survive while position (5, 6, 7) becomes the origin and scale 3 becomes 1.
    TEST_F(PanelBaseTest, ACloneSitsUnderTheParentAtTheOriginWithItsRotationAndTheCreatorsData)
    {
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("UiRoot");
        const Quaternion turned(0.0f, 0.70710678f, 0.0f, 0.70710678f);
        Ref<PanelBase> expected = ServePrefab("ui/aui_pnl_shop", "Shop(Clone)", turned);
        Ref<System::Object> data = New<System::Object>();
        Ref<PanelBase> panel = PanelBase::Create(S("ui/pnl_shop"), parent->get_transform(), data);
        ASSERT_EQ(panel.Get(), expected.Get());
        EXPECT_EQ(panel->data.Get(), data.Get());
        Ref<MorvaEngine::Transform> t = panel->get_transform();
        EXPECT_EQ(t->get_parent().Get(), parent->get_transform().Get());
        EXPECT_EQ(t->get_localPosition(), Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(t->get_localScale(), Vector3(1.0f, 1.0f, 1.0f));
        const Quaternion kept = t->get_localRotation();
        EXPECT_EQ(kept.y, turned.y);
        EXPECT_EQ(kept.w, turned.w);
        // A second one is a clone of its own; the base keeps no list of them.
        Ref<PanelBase> second = ServePrefab("ui/aui_pnl_shop", "Shop(Clone) 2", turned);
        // Null data is accepted and reaches the new panel only; the first one keeps its own
        // object.
        EXPECT_EQ(PanelBase::Create(S("ui/pnl_shop"), parent->get_transform(), nullptr).Get(), second.Get());
        EXPECT_EQ(panel->data.Get(), data.Get());
        EXPECT_EQ(second->data.Get(), nullptr);
    }

    TEST_F(PanelBaseTest, WhatIsNotAPrefabIsLoggedAsMissingAndGivesNull)
    {
        Ref<MorvaEngine::Object> texture = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewTexture(ClassOf<MorvaEngine::Texture2D>(), "card", 4, 4));
        ServeAsset("ui/ahd_tex_card", texture);
        // Loading the texture by itself first shows that the name does resolve. The null from
        // Create below therefore comes from its not being a prefab, not from a failed lookup.
        ASSERT_EQ(game::AssetLoader::Load(S("ui/tex_card"), nullptr, game::AssetLoader::kKindBySelector, false).Get(), texture.Get());
        Ref<MorvaEngine::GameObject> parent = Engine().CreateGameObject("UiRoot");
        const char* names[] = { "ui/tex_card", "ui/pnl_gone" };
        for (const char* name : names)
        {
            // A new capture for each name, so the size of 1 counts that name's message alone.
            GameLogCapture log;
            EXPECT_EQ(PanelBase::Create(S(name), parent->get_transform(), nullptr).Get(), nullptr) << name;
            EXPECT_EQ(log.Messages().size(), 1u) << name;
            EXPECT_TRUE(log.Contains(std::string(PanelBase::kMissingPrefabLog) + name)) << name;
        }
        EXPECT_EQ(Recorder().Count(kCloneSingle), 0u);
    }

    // The clone is made before Create can look for a panel on it, so a failed search has to take
    // the clone back out of the scene. The log gives the requested name, not the clone's, and the
    // 0 in the recorded arguments is the delay of the destruction.
    TEST_F(PanelBaseTest, ACloneWithoutAPanelIsDestroyedAgain)
    {
        ServeAsset("ui/aui_pnl_plain", Engine().CreateGameObject("ui/aui_pnl_plain"));
        Ref<MorvaEngine::GameObject> clone = Engine().CreateGameObject("Plain(Clone)");
        Recorder().SetObjectResult(kCloneSingle, clone.GetObject());
        GameLogCapture log;
        EXPECT_EQ(PanelBase::Create(S("ui/pnl_plain"), Engine().CreateGameObject("UiRoot")->get_transform(), nullptr).Get(), nullptr);
        EXPECT_TRUE(log.Contains(std::string(PanelBase::kNoPanelLog) + "ui/pnl_plain"));
        ASSERT_EQ(Recorder().Count(kDestroy), 1u);
        EXPECT_EQ(Recorder().Last(kDestroy)->args, "<GameObject>, 0");
    }

    // Run reaches the derived class through RunPanel and leaves the object active. Hide works on
    // the game object's own active flag, which is why activeSelf is read here.
    TEST_F(PanelBaseTest, RunIsThePanelsOwnOperationAndHideDeactivatesIt)
    {
        Ref<CountingPanel> panel = AddScript<CountingPanel>("Counting");
        panel->Run();
        EXPECT_EQ(panel->runs, 1);
        EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
        panel->Hide();
        EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    }
}

}  // namespace panel_base_tests

QUORAX_REGISTER(panel_base_tests::CountingPanel, "GameTests.dll")
{
    QUORAX_FIELD(runs);
    QUORAX_CONSTRUCTOR();
}
