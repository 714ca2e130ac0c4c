// Unloading unused assets with the bridge's liveness walk: an asset that only a script
// instance's field refers to stays while the field holds it, through the behaviour's strong
// holder and through a weak one, and goes once the field is cleared.
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

using namespace scripting_test;

namespace ScriptTest
{
    class Holder : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Holder, "ScriptTest", "Holder", MorvaEngine::ManagedBehaviour)
    public:
        Holder() {}
        Ref<ScriptingTestEngine::ScriptingTestWidget> m_Asset;
    };
}

QUORAX_REGISTER(ScriptTest::Holder, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(m_Asset);
}

namespace
{
    enum class HolderKind
    {
        kStrong,
        kWeak,
    };

    class ScriptInstanceUnload : public ScriptComponentTest, public ::testing::WithParamInterface<HolderKind>
    {
    };

    ScriptTest::Holder* HolderOf(ManagedBehaviour* behaviour)
    {
        return reinterpret_cast<ScriptTest::Holder*>(behaviour->GetInstance());
    }
}

TEST_P(ScriptInstanceUnload, AnAssetHeldOnlyByAScriptFieldStaysUntilTheFieldIsCleared)
{
    ManagedBehaviour* behaviour = AddScript(Script<ScriptTest::Holder>());
    ASSERT_NE(behaviour, nullptr);
    ScriptingTestWidget* asset = CreateTestObject<ScriptingTestWidget>();
    const InstanceID assetID = asset->GetInstanceID();
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    ScriptingObjectPtr instance = behaviour->GetInstance();
    HolderOf(behaviour)->m_Asset = quorax::Ref<ScriptingTestEngine::ScriptingTestWidget>(
        reinterpret_cast<ScriptingTestEngine::ScriptingTestWidget*>(wrapper));
    if (GetParam() == HolderKind::kWeak)
    {
        // The instance stays alive through this frame's reference; the walk reaches it
        // through the handle's target.
        const_cast<ScriptingGCHandle&>(behaviour->GetManagedWrapper()).Acquire(instance, ScriptingGCHandle::kWeak);
        ASSERT_EQ(behaviour->GetManagedWrapper().kind, ScriptingGCHandle::kWeak);
    }
    wrapper = nullptr;
    asset = nullptr;

    UnloadUnusedAssetsImmediate(true);
    EXPECT_NE(Object::IDToPointer(assetID), nullptr) << "reached from the script's field";

    reinterpret_cast<ScriptTest::Holder*>(instance)->m_Asset = nullptr;
    UnloadUnusedAssetsImmediate(true);
    EXPECT_EQ(Object::IDToPointer(assetID), nullptr) << "nothing holds it any more";
    if (GetParam() == HolderKind::kWeak)
        const_cast<ScriptingGCHandle&>(behaviour->GetManagedWrapper()).Acquire(instance, ScriptingGCHandle::kStrong);
}

INSTANTIATE_TEST_SUITE_P(Holders, ScriptInstanceUnload, ::testing::Values(HolderKind::kStrong, HolderKind::kWeak));
