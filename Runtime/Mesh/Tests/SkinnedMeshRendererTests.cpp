// Skinned mesh renderers: the cached mesh and its channel count, blend-shape weights and
// their bounds errors, bones per vertex from the quality level, the bind-pose check of the
// animator binding, a destroyed mesh, the stored form with its former mesh field name, and
// the blend-shape animation binding.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Mesh/Tests/FakeAnimationModule.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Mesh/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"

namespace skinned_mesh_renderer_tests
{

namespace
{
    using meshtest::ScopedMesh;
    using serializetest::LogCapture;

    // A triangle with channelCount blend-shape channels of one frame each.
    void MakeShapedMesh(Mesh& mesh, int channelCount)
    {
        const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh.SetVertices(p, 3);
        BlendShapeData& shapes = mesh.GetWritableBlendShapes();
        // The index cycles through 0, 1 and 2, so a fourth channel uses 0 again and stays within
        // the triangle's three vertices. A count of zero leaves a plain triangle without channels.
        for (int c = 0; c < channelCount; ++c)
            meshtest::AddOneFrameChannel(shapes, {(uint32_t)c % 3}, Vector3f(0, 0, 1));
    }

    // Hashes the characters without the terminating null. The result has to equal the attribute
    // that the binding derives from the part of the path after "blendShape.", so an extra byte
    // here would break the comparisons.
    uint32_t Crc(const char* text)
    {
        return CRC32End(CRC32Update(CRC32Begin(), text, strlen(text)));
    }

    // Names channel c of the mesh and gives it the hash of hashName.
    void NameChannel(Mesh& mesh, int c, const char* name, const char* hashName)
    {
        // The channel must already exist, because the index is not checked. Name and hash are set
        // separately, which lets a test give two differently named channels the same hash.
        MeshBlendShapeChannel& channel = mesh.GetWritableBlendShapes().channels[(size_t)c];
        channel.name.AssignText(name, kMemDefault);
        channel.nameHash = Crc(hashName);
    }

    // Stands in for the animation module during registration. It checks which type the binding is
    // registered for, then lets the base class record it so that the test can fetch the binding
    // and call it directly.
    class FakeAnimation : public meshtest::FakeAnimationModule
    {
    public:
        void RegisterBinding(const TypeRecord& type, int index, IAnimationBinding& binding) override
        {
            // Type records are compared by address. A mismatch fails the test but does not stop
            // the call, so the binding is still recorded.
            EXPECT_EQ(&type, ::TypeOf<SkinnedMeshRenderer>());
            FakeAnimationModule::RegisterBinding(type, index, binding);
        }
    };

    // A renderer stored with its mesh under the former name "m_LodMesh".
    struct StoredOldSkinnedRenderer
    {
        PPtr<Mesh> lodMesh;
        // The type tree generated from this struct carries the real class's type name, so the
        // converting read sees a skinned mesh renderer that has a single field, under its older
        // name.
        static const char* GetTypeString() { return "SkinnedMeshRenderer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(lodMesh, "m_LodMesh");
        }
    };

    // Gives each test renderers on game objects of their own and destroys those objects
    // afterwards. The renderers need no separate cleanup, since they are components of the
    // recorded objects.
    class SkinnedMeshRendererTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // IDs are kept instead of pointers, so an object that is already gone resolves to null
            // here and is skipped rather than destroyed twice.
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
        }
        // Puts a renderer on a new game object that has a transform, and records the object for
        // TearDown. The caller must not delete the returned renderer. The mesh stays the caller's,
        // and null gives a renderer without one.
        SkinnedMeshRenderer* MakeRenderer(Mesh* mesh)
        {
            GameObject* go = CreateGameObjectWithComponents("Body", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            SkinnedMeshRenderer* renderer =
                static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<SkinnedMeshRenderer>()));
            // The renderer refers to its mesh by instance ID, and 0 is the ID for no mesh.
            renderer->SetMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
            return renderer;
        }
        std::vector<InstanceID> m_GameObjects;
    };
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelCountAndRefuseIndicesPastIt)
{
    ScopedMesh mesh;
    MakeShapedMesh(*mesh, 3);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh.get());
    ASSERT_EQ(renderer->GetBlendShapeCount(), 3);
    // Only the last of the three weights is written. The array must grow to the full channel count
    // in that one call, with the skipped entries 0 and 1 filled with zero.
    renderer->SetBlendShapeWeight(2, 50);
    // This reference is kept for the whole test, so the size check in the loop below sees the
    // renderer's live array and would notice growth caused by a refused index.
    const dynamic_array<float>& weights = renderer->GetBlendShapeWeights();
    ASSERT_EQ(weights.size(), 3u);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_EQ(weights[2], 50.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 50.0f);
    // Reading past the end gives 0, while writing past the end is refused with a logged message,
    // as the cases below check.
    EXPECT_EQ(renderer->GetBlendShapeWeight(5), 0.0f);

    struct Case { int index; const char* message; };
    for (const Case c : {Case{3, "Array index (3) is out of bounds (size=3)"}, Case{-1, "Array index (-1) is out of bounds (size=3)"}})
    {
        LogCapture log;
        // The cast turns -1 into 4294967295, which is past the end like 3 is. The expected message
        // still prints -1, so the index has to be shown as a signed number.
        renderer->SetBlendShapeWeight((uint32_t)c.index, 10);
        EXPECT_EQ(log.Count(c.message), 1) << c.index;
        EXPECT_EQ(weights.size(), 3u);
    }
}

TEST_F(SkinnedMeshRendererTest, ADestroyedMeshIsForgottenWithItsChannels)
{
    // The mesh is made without ScopedMesh because the test destroys it itself halfway through.
    Mesh* mesh = NewMesh();
    MakeShapedMesh(*mesh, 2);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh);
    // This fills the cached pointer while the mesh is alive. Without it, the null check after the
    // destruction would not show that a cached mesh is dropped.
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    DestroyObjectImmediate(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetBlendShapeCount(), 0);
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
    // With no mesh left, the bounds must come back as an empty box instead of being read from the
    // destroyed object.
    const AABB bounds = renderer->GetMeshLocalBounds();
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0));
}

TEST_F(SkinnedMeshRendererTest, QualityZeroTakesTheQualityLevelsBlendWeights)
{
    ScopedMesh mesh;
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh.get());
    QualitySettings* quality = static_cast<QualitySettings*>(Object::CreateInstanceOfType(
        ::TypeOf<QualitySettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    // The manager slot is global, so its former occupant, which may be null, is kept and put back
    // at the end of the test.
    GameManager* previous = GetGameManagerIfExists(kQualitySettingsSlot);
    SetGameManager(kQualitySettingsSlot, quality);
    // Only the current level is changed. Its value of 2 is what quality 0 must resolve to below,
    // while the nonzero qualities must not depend on it.
    quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].blendWeights = 2;

    struct Case { int quality; int bones; };
    // Quality 0 defers to the quality level and gives 2. The others stand for themselves, except
    // that 3 becomes 4: the resulting counts are 1, 2 or 4 bones.
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{4, 4}})
    {
        renderer->SetQuality(c.quality);
        EXPECT_EQ(renderer->GetBonesPerVertex(), c.bones) << c.quality;
    }
    // The slot is restored before the settings object is deleted, so that it does not point at a
    // deleted manager in between.
    SetGameManager(kQualitySettingsSlot, previous);
    DeleteObjectInternal(quality);
}

TEST_F(SkinnedMeshRendererTest, BoneHashesThatDoNotMatchTheBindPosesAreReportedOnEachAttempt)
{
    ScopedMesh mesh;
    MakeShapedMesh(*mesh, 0);
    // Two bind poses against the single bone hash pushed next: the counts 2 and 1 differ, which is
    // the mismatch to be reported.
    mesh->GetWritableSharedMeshData().m_BindPose.resize(2, Matrix4x4f::identity);
    mesh->m_BoneNameHashes.push_back(7);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh.get());
    {
        LogCapture log;
        renderer->CreateAnimatorBinding();
        // The second call must log again, which brings the count to 2. A failed attempt is
        // therefore not remembered as already reported.
        renderer->CreateAnimatorBinding();
        EXPECT_EQ(log.Count("Bones do not match bindpose."), 2);
        EXPECT_FALSE(renderer->HasAnimatorBinding());
    }
    // Matching hashes and no animator: nothing binds and nothing is said.
    mesh->m_BoneNameHashes.push_back(8);
    LogCapture log;
    renderer->CreateAnimatorBinding();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(renderer->HasAnimatorBinding());
}

TEST_F(SkinnedMeshRendererTest, TheRootBoneIsTheRenderersOwnTransformUntilOneIsLoaded)
{
    SkinnedMeshRenderer* renderer = MakeRenderer(nullptr);
    // The game object's own transform is the fallback expected whenever the root bone reference
    // does not resolve, both when it was not set and when its object cannot be found.
    Transform* own = renderer->GetGameObject().QueryTransform();
    EXPECT_EQ(renderer->GetActualRootBone(), own);
    GameObject* bone = CreateGameObjectWithComponents("Hips", "Transform", nullptr);
    m_GameObjects.push_back(bone->GetInstanceID());
    // The root bone is identified by the ID of the transform, not by that of its game object.
    renderer->SetRootBone(bone->QueryTransform()->GetInstanceID());
    EXPECT_EQ(renderer->GetActualRootBone(), bone->QueryTransform());
    renderer->SetRootBone(-777);  // names nothing loaded
    EXPECT_EQ(renderer->GetActualRootBone(), own);
}

TEST_F(SkinnedMeshRendererTest, TheStoredFormRoundTripsAndAFormerMeshFieldReadsIntoTheMesh)
{
    ScopedMesh mesh;
    MakeShapedMesh(*mesh, 2);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh.get());
    renderer->SetQuality(2);
    renderer->SetUpdateWhenOffscreen(true);
    renderer->SetBlendShapeWeight(1, 25);
    // Neither entry names a loaded bone: -11 is an unresolved ID and 0 a null reference. Both must
    // survive, so the list read back still has two entries and the first keeps -11.
    const InstanceID bones[2] = {-11, 0};
    renderer->SetBones(bones, 2);
    renderer->SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Both sides skip the game-object reference: the copy stays on its own game object.
    WriteObjectToMemory(*renderer, bytes, kSkipGameObjectReference);

    SkinnedMeshRenderer* read = MakeRenderer(nullptr);
    ASSERT_TRUE(ReadObjectFromMemory(*read, bytes, kSkipGameObjectReference));
    EXPECT_EQ(read->GetQuality(), 2);
    EXPECT_TRUE(read->GetUpdateWhenOffscreen());
    // The test does not set this option before writing, so true is the value a new renderer starts
    // with, and it must come through the round trip.
    EXPECT_TRUE(read->GetSkinnedMotionVectors());
    ASSERT_EQ(read->GetBones().size(), 2u);
    EXPECT_EQ(read->GetBones()[0].GetInstanceID(), -11);
    ASSERT_EQ(read->GetBlendShapeWeights().size(), 2u);
    EXPECT_EQ(read->GetBlendShapeWeights()[1], 25.0f);
    EXPECT_EQ(read->GetLocalAABB().m_Extent, Vector3f(4, 5, 6));
    // A box that was set explicitly must still count as valid after loading. If it were dirty, it
    // would be open to being recomputed over the stored values.
    EXPECT_FALSE(read->IsAABBDirty());
    // Reading fills in the stored fields, and the cached mesh is checked only after this call,
    // which completes the load.
    read->AwakeAfterLoad(0);
    EXPECT_EQ(read->GetCachedMesh(), mesh.get());

    StoredOldSkinnedRenderer stored;
    stored.lodMesh = PPtr<Mesh>::FromInstanceID(mesh->GetInstanceID());
    TypeTree tree;
    // The tree describes the layout of the bytes written below. The converting read uses it to
    // find fields by name, which is how "m_LodMesh" can be matched to the renderer's present mesh
    // field.
    GenerateTypeTree(stored, "Base", tree);
    dynamic_array<uint8_t> old(kMemTempAlloc);
    WriteValueToMemory(stored, old);
    SkinnedMeshRenderer* converted = MakeRenderer(nullptr);
    MemoryCacheReader cacher(old);
    ConvertingReadTransfer transfer(tree.Root(), cacher, 0, old.size(), kNoTransferFlags, kMemDefault);
    converted->TransferConvertingRead(transfer);
    transfer.End();
    converted->AwakeAfterLoad(0);
    EXPECT_EQ(converted->GetCachedMesh(), mesh.get());
}

TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindToTheFirstChannelOfTheirNameHash)
{
    FakeAnimation animation;
    // The module has to be installed before the registration call, which reaches the fake through
    // this global interface.
    SetIAnimation(&animation);
    RegisterBlendshapePropertyBinding();
    // This must stop the test if nothing was registered, because indexing the map with a missing
    // key would insert a null entry that the next line dereferences.
    ASSERT_EQ(animation.bindings.count(kBlendShapeBinding), 1u);
    IAnimationBinding& binding = *animation.bindings[kBlendShapeBinding];

    ScopedMesh mesh;
    MakeShapedMesh(*mesh, 3);
    NameChannel(*mesh, 0, "blink", "blink");
    NameChannel(*mesh, 1, "smile", "smile");
    NameChannel(*mesh, 2, "smile copy", "smile");  // the same hash as channel 1
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh.get());

    GenericBinding generic;
    // The same path is refused with true as the second argument and accepted with false further
    // down, so the refusal comes from that flag and not from the name.
    EXPECT_FALSE(binding.GenerateBinding(core::string("blendShape.smile"), true, generic));
    EXPECT_FALSE(binding.GenerateBinding(core::string("material.smile"), false, generic));
    // The bare prefix is still a valid path and gets attribute 0. A path with another prefix, such
    // as the one above, is refused.
    ASSERT_TRUE(binding.GenerateBinding(core::string("blendShape."), false, generic));
    EXPECT_EQ(generic.attribute, 0u);
    ASSERT_TRUE(binding.GenerateBinding(core::string("blendShape.smile"), false, generic));
    EXPECT_EQ(generic.attribute, Crc("smile"));

    BoundCurve bound;
    bound.target = renderer;
    EXPECT_EQ(binding.BindValue(renderer, generic, bound), ::TypeOf<float>());
    // Channels 1 and 2 share the hash of "smile". The search must settle on the lower index, so
    // the bound data is 1, and the value set next lands in weight 1.
    EXPECT_EQ(bound.bindingData, 1u);
    binding.SetFloatValue(bound, 40);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 40.0f);
    EXPECT_EQ(binding.GetFloatValue(bound), 40.0f);

    GenericBinding missing;
    ASSERT_TRUE(binding.GenerateBinding(core::string("blendShape.frown"), false, missing));
    BoundCurve unbound;
    // A null type means that nothing was bound. Here no channel has the hash of "frown"; below,
    // the attribute is good but the renderer has no mesh to search.
    EXPECT_EQ(binding.BindValue(renderer, missing, unbound), nullptr);
    SkinnedMeshRenderer* bare = MakeRenderer(nullptr);
    EXPECT_EQ(binding.BindValue(bare, generic, unbound), nullptr);

    // The binding is cleaned up while the fake module is still installed. The global pointer is
    // cleared afterwards because the module is a local of this test.
    CleanupBlendshapePropertyBinding();
    SetIAnimation(nullptr);
}

TEST_F(SkinnedMeshRendererTest, WeightPathsNameTheirChannelWhenTheMeshHasIt)
{
    // The path conversions are called on a binding made here, so no animation module or
    // registration is needed.
    BlendshapePropertyBinding binding;
    ScopedMesh three, four;
    MakeShapedMesh(*three, 3);
    MakeShapedMesh(*four, 4);
    NameChannel(*four, 3, "jaw", "jaw");
    SkinnedMeshRenderer* renderer = MakeRenderer(three.get());
    const core::string path("m_BlendShapeWeights.Array.data[3]");
    // Index 3 is one past the end of a mesh with three channels, so no name results. The same path
    // resolves to "jaw" once the four-channel mesh is set.
    EXPECT_EQ(binding.PropertyPathToAttributeName(renderer, path), core::string(""));
    renderer->SetMesh(four->GetInstanceID());
    EXPECT_EQ(binding.PropertyPathToAttributeName(renderer, path), core::string("blendShape.jaw"));
    // A negative index is treated differently from one past the end: it gives the prefix with no
    // channel name instead of an empty string.
    EXPECT_EQ(binding.PropertyPathToAttributeName(renderer, core::string("m_BlendShapeWeights.Array.data[-1]")),
              core::string("blendShape."));
    EXPECT_EQ(binding.PropertyPathToAttributeName(renderer, core::string("m_Materials.Array.data[0]")), core::string(""));
    // The path is valid, but the object is a mesh and not a skinned mesh renderer, so the result
    // is empty.
    EXPECT_EQ(binding.PropertyPathToAttributeName(four.get(), path), core::string(""));

    GenericBinding generic;
    generic.attribute = 7;
    // In this direction the attribute is written out as the array index as it stands: 7 gives
    // data[7], although the mesh has only four channels.
    EXPECT_EQ(binding.AttributeToPropertyPath(renderer, generic), core::string("m_BlendShapeWeights.Array.data[7]"));
}

}  // namespace skinned_mesh_renderer_tests
