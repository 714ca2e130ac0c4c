// The skinned renderer manager: index reuse, bone hierarchy caches (which renderers get one,
// what frees it, shared keys), bounds from bone boxes on the main thread and from the cache,
// the bounds rules for a renderer whose bounds are still to be computed, and the frame pass
// that follows bones moving under a renderer that stays still.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererUpdater.h"

namespace skinned_mesh_renderer_manager_tests
{

namespace
{
    MinMaxAABB MinMax(const AABB& box)
    {
        return MinMaxAABB(box.GetMin(), box.GetMax());
    }

    // Corners are compared with a small tolerance because the boxes pass through matrices and
    // through conversions between box forms.
    void ExpectNear(const MinMaxAABB& actual, const MinMaxAABB& expected)
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(actual.m_Min[i], expected.m_Min[i], 1e-4f) << "min " << i;
            EXPECT_NEAR(actual.m_Max[i], expected.m_Max[i], 1e-4f) << "max " << i;
        }
    }

    // Character (10, 0, 0) holds the renderers and the skeleton Hips (0, 0, 0) > Spine (0, 0, 5)
    // > Hand (100, 0, 0). Vertices 0 and 1 follow Hips, 2 and 3 Spine; no vertex follows Hand,
    // so its bone box is open and must never widen the bounds.
    class SkinnedManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The device is in place before the mesh gets its data and before a renderer exists.
            SetGfxDevice(&m_Device);
            const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
            m_Mesh->SetVertices(p, 4);
            const int32_t triangles[6] = {0, 1, 2, 0, 2, 3};
            ASSERT_TRUE(m_Mesh->SetTriangles(triangles, 6, 0, true));
            SharedMeshData& data = m_Mesh->GetWritableSharedMeshData();
            data.m_Skin.resize(4, BoneInfluence());
            // v / 2 gives bones 0, 0, 1, 1, and the first influence carries the whole weight, so a
            // vertex simply follows one bone.
            for (int v = 0; v < 4; ++v)
                data.m_Skin[(size_t)v] = BoneInfluence{{1, 0, 0, 0}, {v / 2, 0, 0, 0}};
            // With identity bind poses a vertex's mesh position is also its position relative to
            // its bone, so expected results are plain sums of offsets.
            data.m_BindPose.resize(3, Matrix4x4f::identity);
            // Weights and bind poses were written straight into the mesh data, so whatever was
            // derived from them before has to be dropped by hand.
            m_Mesh->ClearSkinCaches();

            m_Character = MakeObject("Character", nullptr, Vector3f(10, 0, 0));
            m_Bones[0] = MakeObject("Hips", m_Character, Vector3f(0, 0, 0));
            m_Bones[1] = MakeObject("Spine", m_Bones[0], Vector3f(0, 0, 5));
            m_Bones[2] = MakeObject("Hand", m_Bones[1], Vector3f(100, 0, 0));
        }

        void TearDown() override
        {
            // Only parentless objects are recorded in m_Roots. Their children go with them, so no
            // object is destroyed twice.
            for (GameObject* root : m_Roots)
                DestroyObjectImmediate(root);
            // The removals queued by the destruction are applied while the device is still set.
            GetRendererScene().ApplyPendingAddRemove();
            SetGfxDevice(nullptr);
        }

        GameObject* MakeObject(const char* name, GameObject* parent, const Vector3f& position)
        {
            GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
            // Parenting does not preserve the world position, and the position set afterwards is
            // local. Spine at (0, 0, 5) under Hips therefore stands at (10, 0, 5) in the world.
            if (parent != nullptr)
                object->QueryTransform()->SetParent(parent->QueryTransform(), false);
            else
                m_Roots.push_back(object);
            object->QueryTransform()->SetLocalPosition(position);
            return object;
        }

        // A renderer on a child of parent over the skeleton, updating while off screen, its
        // bounds settled as a loaded renderer's are.
        SkinnedMeshRenderer* AddRenderer(GameObject* parent, size_t boneCount = 3)
        {
            GameObject* body = MakeObject("Body", parent, Vector3f(0, 0, 0));
            auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(*body, ::TypeOf<SkinnedMeshRenderer>()));
            renderer->SetMesh(m_Mesh->GetInstanceID());
            std::vector<InstanceID> bones;
            // Bones past the third repeat Hand. A count of 4 gives a renderer with more bones than
            // the mesh has bind poses.
            for (size_t b = 0; b < boneCount; ++b)
                bones.push_back(m_Bones[b < 3 ? b : 2]->QueryTransform()->GetInstanceID());
            renderer->SetBones(bones.data(), bones.size());
            renderer->SetUpdateWhenOffscreen(true);
            renderer->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
            // Renderers join the scene through a queue, so it is applied here for the next Frame
            // to find this one.
            GetRendererScene().ApplyPendingAddRemove();
            return renderer;
        }

        static void Frame()
        {
            // The hooks run before the update of all renderers, and the tests rely on both: caches
            // are rebuilt and world bounds refreshed once this returns.
            GetRendererUpdater().InvokeFrameHooks(GetRendererScene());
            GetRendererUpdater().UpdateAll(GetRendererScene());
        }

        static const BoneHierarchyCache* Cache(const SkinnedMeshRenderer& renderer)
        {
            return GetSkinnedMeshRendererManager().GetCache(renderer);
        }

        // This reads the stored bounds and computes nothing, so a Frame has to run after a change
        // before the result means anything.
        static MinMaxAABB WorldBounds(SkinnedMeshRenderer& renderer)
        {
            return MinMax(renderer.GetTransformCache().worldAABB);
        }

        // Hips and Spine's boxes under the character at (10, 0, 0).
        static MinMaxAABB SkeletonBounds(float spineZ = 5)
        {
            // Hips' vertices span x 10 to 11 at z 0. Spine's span y 0 to 1 and z from spineZ to
            // spineZ + 1. With the default 5 the union is (10, 0, 0) to (11, 1, 6); a box at Hand
            // would reach past x = 110.
            return MinMaxAABB(Vector3f(10, 0, 0), Vector3f(11, 1, spineZ + 1));
        }

        // Members are destroyed in reverse order, so the device declared here outlives the mesh
        // below it.
        RecordingGfxDevice m_Device;
        meshtest::ScopedMesh m_Mesh;
        GameObject* m_Character = nullptr;
        GameObject* m_Bones[3] = {};
        std::vector<GameObject*> m_Roots;  // destroyed with their children
    };
}

TEST(SkinnedMeshBounds, OpenBoneBoxesAreSkippedAndNoneLeftIsNoBounds)
{
    const float inf = INFINITY;
    const MinMaxAABB valid(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // Both open boxes have one finite corner far outside the valid box. Testing the wrong corner,
    // or merging the box anyway, would visibly widen the result.
    const MinMaxAABB openMin(Vector3f(inf, inf, inf), Vector3f(50, 50, 50));
    const MinMaxAABB openMax(Vector3f(-50, -50, -50), Vector3f(-inf, -inf, -inf));
    Matrix4x4f matrices[3];
    for (Matrix4x4f& m : matrices)
        m.SetTranslate(Vector3f(0, 0, 10));
    const MinMaxAABB boxes[3] = {openMin, valid, openMax};
    MinMaxAABB out;
    ASSERT_TRUE(ComputeBoundsFromBoneBoxes(boxes, 3, matrices, out));
    ExpectNear(out, MinMaxAABB(Vector3f(0, 0, 10), Vector3f(1, 2, 13)));

    const MinMaxAABB open[2] = {openMin, openMax};
    // out still holds the valid result from the call above, so finding infinity in it afterwards
    // shows that a failing call resets it.
    EXPECT_FALSE(ComputeBoundsFromBoneBoxes(open, 2, matrices, out));
    EXPECT_TRUE(isinf(out.m_Min.x) && out.m_Min.x > 0) << "left open";
}

TEST_F(SkinnedManagerTest, FreedIndicesAreTakenMostRecentFirst)
{
    SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    // The manager is shared by the whole process, so counts are compared with the value before the
    // test.
    const size_t before = manager.GetRendererCount();
    SkinnedMeshRenderer* renderers[3] = {AddRenderer(m_Character), AddRenderer(m_Character), AddRenderer(m_Character)};
    EXPECT_EQ(manager.GetRendererCount(), before + 3);
    const int first = renderers[0]->GetManagerIndex(), second = renderers[1]->GetManagerIndex();
    EXPECT_TRUE(manager.IsDirty(*renderers[0])) << "new renderers start dirty";

    // The second renderer goes first, so the first one's index is the last to be freed. Indices
    // come back like a stack: the next renderer takes first, the one after it second.
    DestroyObjectImmediate(renderers[1]->GetGameObjectPtr());
    DestroyObjectImmediate(renderers[0]->GetGameObjectPtr());
    GetRendererScene().ApplyPendingAddRemove();
    EXPECT_EQ(manager.GetRendererCount(), before + 1);
    EXPECT_EQ(AddRenderer(m_Character)->GetManagerIndex(), first);
    EXPECT_EQ(AddRenderer(m_Character)->GetManagerIndex(), second);
}

TEST_F(SkinnedManagerTest, ASkeletonCacheNumbersParentsFirstAndIsKeyedByTheCommonAncestor)
{
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character);
    Frame();
    const BoneHierarchyCache* cache = Cache(*renderer);
    ASSERT_NE(cache, nullptr);
    EXPECT_FALSE(GetSkinnedMeshRendererManager().IsDirty(*renderer));
    // The renderer sits on Body and the bones start at Hips. Both are children of Character, which
    // makes it the nearest transform above all of them.
    EXPECT_EQ(cache->key, m_Character->QueryTransform()->GetInstanceID());
    // The root slot, then Character, Hips, Spine, Hand.
    ASSERT_EQ(cache->entryCount, 5);
    // Slot 0 is the root and is left out of the check. Since a parent's number is smaller than its
    // child's, one forward pass can build every matrix from a parent that is already done.
    for (int k = 1; k < cache->entryCount; ++k)
        EXPECT_LT(cache->entryParents[k], k);
    EXPECT_EQ(cache->boneCount, 3);
    EXPECT_EQ(cache->boxCount, 2) << "Hand moves no vertex";
    // Bounds come from the bones because AddRenderer turns on updating while off screen. The
    // skinned renderer also works with a matrix free of the root's scale.
    EXPECT_TRUE(cache->boundsFromBones);
    EXPECT_TRUE(cache->usesUnscaledMatrix);
}

TEST_F(SkinnedManagerTest, BoneBoundsAgreeFromTheCacheAndTheMainThreadAndIgnoreABoneThatMovesNothing)
{
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character);
    Frame();
    ASSERT_NE(Cache(*renderer), nullptr);
    ExpectNear(WorldBounds(*renderer), SkeletonBounds());

    // Both ways of computing the info are called directly on the same unchanged skeleton, so a
    // difference can only come from the computation. The worker path and the main-thread path must
    // stay interchangeable.
    SkinnedTransformInfo fromCache, onMain;
    SkinnedMeshRendererManager::UpdateTransformInfoFromCache(*Cache(*renderer), fromCache);
    SkinnedMeshRendererManager::UpdateTransformInfo(*renderer, onMain);
    ExpectNear(MinMax(fromCache.worldBounds), SkeletonBounds());
    ExpectNear(MinMax(onMain.worldBounds), SkeletonBounds());
    ExpectNear(MinMax(onMain.localBounds), MinMax(fromCache.localBounds));
    EXPECT_EQ(fromCache.transformType, onMain.transformType);
}

TEST_F(SkinnedManagerTest, BonesUnderAnotherRootAreNeverCachedAndFollowedOnTheMainThread)
{
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character);
    GameObject* elsewhere = MakeObject("Elsewhere", nullptr, Vector3f(10, 0, 0));
    // Elsewhere stands at the same place as Character and the local position is kept, so the
    // expected bounds do not change. What changes is that renderer and bones no longer share an
    // ancestor to key a cache by.
    m_Bones[0]->QueryTransform()->SetParent(elsewhere->QueryTransform(), false);
    Frame();
    EXPECT_EQ(Cache(*renderer), nullptr);
    // The renderer stays dirty since there is no cache to settle it, yet its bounds are still
    // right after the frame.
    EXPECT_TRUE(GetSkinnedMeshRendererManager().IsDirty(*renderer));
    ExpectNear(WorldBounds(*renderer), SkeletonBounds());

    // Moving Spine to z = 7 raises the upper z from 6 to 8. A stale result would still show 6.
    m_Bones[1]->QueryTransform()->SetLocalPosition(Vector3f(0, 0, 7));
    Frame();
    EXPECT_EQ(Cache(*renderer), nullptr);
    ExpectNear(WorldBounds(*renderer), SkeletonBounds(7));
}

TEST_F(SkinnedManagerTest, AChangeBelowTheKeyFreesTheCacheAndTheNextFrameRebuildsIt)
{
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character);
    Frame();
    ASSERT_NE(Cache(*renderer), nullptr);

    // Prop is no bone of the renderer, but it changes the hierarchy below the key. The cache's
    // numbering describes that hierarchy, so the cache is freed at once, before a frame runs.
    GameObject* prop = MakeObject("Prop", m_Bones[1], Vector3f(0, 0, 0));
    EXPECT_EQ(Cache(*renderer), nullptr);
    EXPECT_TRUE(GetSkinnedMeshRendererManager().IsDirty(*renderer));
    Frame();
    ASSERT_NE(Cache(*renderer), nullptr);

    // Removing an object counts as a change as much as adding one does.
    DestroyObjectImmediate(prop);
    EXPECT_EQ(Cache(*renderer), nullptr);
    Frame();
    EXPECT_NE(Cache(*renderer), nullptr);
}

TEST_F(SkinnedManagerTest, TwoRenderersOnOneSkeletonShareAKeyAndOnesDropKeepsTheOthersInterest)
{
    SkinnedMeshRenderer* first = AddRenderer(m_Character);
    SkinnedMeshRenderer* second = AddRenderer(m_Character);
    Frame();
    ASSERT_NE(Cache(*first), nullptr);
    ASSERT_NE(Cache(*second), nullptr);
    // The key is shared but the caches are not: dropping the first renderer's cache below leaves
    // the second one's in place.
    EXPECT_EQ(Cache(*first)->key, Cache(*second)->key);

    first->SetQuality(2);  // a change that frees its cache
    EXPECT_EQ(Cache(*first), nullptr);
    ASSERT_NE(Cache(*second), nullptr);
    // Interest in changes below a key has to last until its last user is gone. If the first
    // renderer's drop had ended it, this new child would go unnoticed and the second cache would
    // describe an outdated hierarchy.
    MakeObject("Prop", m_Bones[0], Vector3f(0, 0, 0));
    EXPECT_EQ(Cache(*second), nullptr) << "the key still reports changes below it";
}

TEST_F(SkinnedManagerTest, AnOffscreenUpdatingRendererWithoutABoxForEveryBoneGetsNoCache)
{
    // The fourth bone has no bind pose and so no box, which means bounds taken from the bones
    // could not be computed from a cache.
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character, 4);  // four bones, three bind poses
    Frame();
    EXPECT_EQ(Cache(*renderer), nullptr);
    EXPECT_TRUE(GetSkinnedMeshRendererManager().IsDirty(*renderer));

    // With this off the bounds come from the stored local box, so the missing bone box no longer
    // stands in the way.
    renderer->SetUpdateWhenOffscreen(false);
    Frame();
    EXPECT_NE(Cache(*renderer), nullptr) << "bounds no longer come from the bones";
}

TEST_F(SkinnedManagerTest, BonesMovingUnderStillRenderersAreFollowedByTheFramePassOnWorkers)
{
    spritetest::JobSystemScope jobs;
    std::vector<SkinnedMeshRenderer*> renderers;
    // Many renderers on one skeleton give the pass enough work to be split into jobs.
    for (int i = 0; i < 24; ++i)
        renderers.push_back(AddRenderer(m_Character));
    Frame();
    for (SkinnedMeshRenderer* renderer : renderers)
        ASSERT_NE(Cache(*renderer), nullptr);

    // Only a bone moves: no renderer's own transform changed.
    m_Bones[1]->QueryTransform()->SetLocalPosition(Vector3f(0, 0, 9));
    Frame();
    // The pass has finished its jobs by the time the frame is over, so the bounds can be read
    // without waiting.
    EXPECT_EQ(GetSkinnedMeshRendererManager().GetPendingCount(), 0);
    // Spine at z = 9 puts the upper z at 10. These renderers' own transforms never changed, so the
    // new bounds must come from the pass that watches the bones.
    for (SkinnedMeshRenderer* renderer : renderers)
        ExpectNear(WorldBounds(*renderer), SkeletonBounds(9));
}

TEST_F(SkinnedManagerTest, UnsettledBoundsComeFromTheBonesInTheRootsSpaceOrFromTheMesh)
{
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character);
    renderer->SetUpdateWhenOffscreen(false);
    GameObject* body = renderer->GetGameObjectPtr();
    body->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));

    // A renderer made at run time has bounds still to be computed.
    SkinnedMeshRenderer* fresh = static_cast<SkinnedMeshRenderer*>(
        AddComponentUnchecked(*MakeObject("Fresh", m_Character, Vector3f(0, 0, 0)), ::TypeOf<SkinnedMeshRenderer>()));
    // No SetLocalAABB follows here, unlike in AddRenderer, which is why the bounds are still
    // marked dirty below.
    fresh->SetMesh(m_Mesh->GetInstanceID());
    const InstanceID bones[3] = {m_Bones[0]->QueryTransform()->GetInstanceID(),
                                 m_Bones[1]->QueryTransform()->GetInstanceID(),
                                 m_Bones[2]->QueryTransform()->GetInstanceID()};
    fresh->SetBones(bones, 3);
    // The scale is on the renderer's own object. The bones hang under Character, so their world
    // positions and the world bounds are unaffected by it.
    fresh->GetGameObjectPtr()->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    GetRendererScene().ApplyPendingAddRemove();
    ASSERT_TRUE(fresh->IsAABBDirty());
    SkinnedTransformInfo info;
    // Computing the info also settles the bounds: they are stored on the renderer and the dirty
    // mark is cleared.
    SkinnedMeshRendererManager::UpdateTransformInfo(*fresh, info);
    EXPECT_FALSE(fresh->IsAABBDirty());
    // In the scaled root's space: the skeleton bounds less the character's offset, halved.
    ExpectNear(MinMax(fresh->GetLocalAABB()), MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 3)));
    ExpectNear(MinMax(info.worldBounds), SkeletonBounds());
    // The world matrix leaves the root's scale out; the local bounds carry it.
    EXPECT_NEAR(info.world.GetXAxisLength(), 1.0f, 1e-5f);
    // The settled box (0.5, 0.5, 3) times the scale of 2 gives (1, 1, 6). World matrix and local
    // bounds therefore have to be used together, or the scale is lost or applied twice.
    ExpectNear(MinMax(info.localBounds), MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 6)));

    // Without bone weights the mesh's bounds hold, under the root's full matrix.
    m_Mesh->GetWritableSharedMeshData().m_Skin.clear();
    m_Mesh->ClearSkinCaches();
    fresh->SetMesh(m_Mesh->GetInstanceID());
    DestroyObjectImmediate(renderer->GetGameObjectPtr());
    SkinnedMeshRenderer* plain = static_cast<SkinnedMeshRenderer*>(
        AddComponentUnchecked(*MakeObject("Plain", m_Character, Vector3f(0, 0, 0)), ::TypeOf<SkinnedMeshRenderer>()));
    plain->SetMesh(m_Mesh->GetInstanceID());
    plain->GetGameObjectPtr()->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    SkinnedMeshRendererManager::UpdateTransformInfo(*plain, info);
    // No bones and no weights remain to derive bounds from, so the mesh's unit box is taken over
    // as it is.
    EXPECT_EQ(plain->GetLocalAABB(), m_Mesh->GetBounds());
    EXPECT_NEAR(info.world.GetXAxisLength(), 2.0f, 1e-5f);
    // The unit box scaled by 2 and moved to x = 10 ends at (12, 2, 2).
    ExpectNear(MinMax(info.worldBounds), MinMaxAABB(Vector3f(10, 0, 0), Vector3f(12, 2, 2)));

    // With a cloth the matrix is unscaled again, from the cache as on the main thread.
    int token = 0;
    // The test needs just a non-null pointer, and no cloth object lies behind it. It is taken off
    // again at the end, before TearDown destroys the renderer.
    plain->SetCloth(reinterpret_cast<Morva::Cloth*>(&token));
    SkinnedMeshRendererManager::UpdateTransformInfo(*plain, info);
    EXPECT_NEAR(info.world.GetXAxisLength(), 1.0f, 1e-5f);
    // The world bounds equal those without a cloth, because the scale has moved from the matrix
    // into the local bounds.
    ExpectNear(MinMax(info.worldBounds), MinMaxAABB(Vector3f(10, 0, 0), Vector3f(12, 2, 2)));
    GetRendererScene().ApplyPendingAddRemove();
    Frame();
    const BoneHierarchyCache* cache = Cache(*plain);
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->usesUnscaledMatrix);
    plain->SetCloth(nullptr);
}

TEST_F(SkinnedManagerTest, TheSkinningPhaseSkinsEveryRendererIntoItsOwnBufferOnWorkers)
{
    spritetest::JobSystemScope jobs;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 16; ++i)
    {
        renderers.push_back(AddRenderer(m_Character));
        // A different offset for each renderer makes all sixteen results distinct, so a job
        // writing into another renderer's buffer would be caught.
        renderers.back()->GetGameObjectPtr()->QueryTransform()->SetLocalPosition(Vector3f((float)i, 0, 0));
        renderers.back()->BecameVisible();
    }
    UpdateSkinnedMeshes();

    const uint32_t stride = m_Mesh->GetVertexData().GetStream(0).stride;
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_NE(renderers[(size_t)i]->GetSkinnedBuffer(), nullptr) << i;
        const std::vector<uint8_t>* bytes = m_Device.GetBufferBytes(renderers[(size_t)i]->GetSkinnedBuffer()->GetBuffer());
        ASSERT_NE(bytes, nullptr);
        // The buffer holds the mesh's four vertices at the stride of stream 0, with the position
        // at the start of the vertex.
        ASSERT_EQ(bytes->size(), (size_t)stride * 4);
        // In the renderer's space: the bones' world positions less its own.
        const Vector3f expected[4] = {Vector3f(-(float)i, 0, 0), Vector3f(1 - (float)i, 0, 0),
                                      Vector3f(-(float)i, 1, 5), Vector3f(-(float)i, 0, 6)};
        for (int v = 0; v < 4; ++v)
        {
            Vector3f p;
            memcpy(&p, bytes->data() + (size_t)v * stride, sizeof(p));
            EXPECT_NEAR(p.x, expected[v].x, 1e-5f) << i << " " << v;
            EXPECT_NEAR(p.y, expected[v].y, 1e-5f) << i << " " << v;
            EXPECT_NEAR(p.z, expected[v].z, 1e-5f) << i << " " << v;
        }
    }
}

TEST_F(SkinnedManagerTest, TheFirstRefreshOfAMotionFrameKeepsLastFramesVerticesAsThePreviousOnes)
{
    SkinnedMeshRenderer* renderer = AddRenderer(m_Character);
    renderer->BecameVisible();
    Frame();
    UpdateSkinnedMeshes();
    // The pointer is kept to recognise the buffer after it has moved to the previous slot.
    SharedGfxBuffer* lastFrame = renderer->GetSkinnedBuffer();
    ASSERT_NE(lastFrame, nullptr);

    GetRendererUpdater().AdvanceMotionFrame();
    // The swap happens in the first refresh after the motion frame advances, before any new
    // skinning, so last frame's vertices are set aside before they could be overwritten.
    Frame();
    EXPECT_EQ(renderer->GetPreviousSkinnedBuffer(), lastFrame);
    UpdateSkinnedMeshes();
    ASSERT_NE(renderer->GetSkinnedBuffer(), nullptr);
    // Skinning must write into a different buffer, or current and previous positions would be the
    // same and the motion would vanish.
    EXPECT_NE(renderer->GetSkinnedBuffer(), lastFrame);

    // A second pass in the same motion frame swaps nothing.
    SharedGfxBuffer* current = renderer->GetSkinnedBuffer();
    Frame();
    EXPECT_EQ(renderer->GetSkinnedBuffer(), current);
    EXPECT_EQ(renderer->GetPreviousSkinnedBuffer(), lastFrame);
}

namespace
{
    // A device with GPU skinning: pose buffers of its own, the poses and skinning jobs it was
    // given kept for the test.
    class GPUSkinningDevice : public RecordingGfxDevice
    {
    public:
        struct PoseBuffer : GPUSkinPoseBuffer
        {
        };
        GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override { return new PoseBuffer(); }
        void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override
        {
            ++deletedPoseBuffers;
            delete buffer;
        }
        void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones) override
        {
            poseUpdates.push_back(buffer);
            // The matrices are copied, so a test can read them after the call. Each upload
            // replaces the ones before it, while poseUpdates keeps growing.
            poses.assign(bones->boneMatrices, bones->boneMatrices + bones->boneCount);
        }
        void SkinOnGPU(const GPUSkinningInfo& info) override { jobs.push_back(info); }

        std::vector<GPUSkinPoseBuffer*> poseUpdates;
        std::vector<Matrix4x4f> poses;
        std::vector<GPUSkinningInfo> jobs;
        int deletedPoseBuffers = 0;
    };

    class GPUSkinningTest : public SkinnedManagerTest
    {
    protected:
        void SetUp() override
        {
            SkinnedManagerTest::SetUp();
            // The base SetUp has installed the recording device. It is replaced before the
            // renderer is created, so the renderer's pose buffer comes from the device with GPU
            // skinning, and the setting below is on by then as well.
            SetGfxDevice(&m_GPU);
            m_Settings.Get().gpuSkinning = true;
            // Three blend-shape channels: their weights decide the path.
            for (uint32_t c = 0; c < 3; ++c)
                meshtest::AddOneFrameChannel(m_Mesh->GetWritableBlendShapes(), {c}, Vector3f(0, 0, 1));
            m_Renderer = AddRenderer(m_Character);
            m_Renderer->AwakeAfterLoad(0);
            // Two bones per vertex is the count that the job and the mesh's influence buffer are
            // checked against later.
            m_Renderer->SetQuality(2);
        }

        gfxtest::PlayerSettingsScope m_Settings;
        // TearDown runs before the fixture's members are destroyed, so renderers can still hand
        // their pose buffers back to this device.
        GPUSkinningDevice m_GPU;
        SkinnedMeshRenderer* m_Renderer = nullptr;
    };
}

TEST_F(GPUSkinningTest, BonesAloneGoToTheDeviceWithThePoseAndTheMeshsInfluences)
{
    ASSERT_NE(m_Renderer->GetPoseBuffer(), nullptr);
    struct Case
    {
        std::vector<float> weights;
        bool gpu;
    };
    // A weight of 0.00005 is small enough to count as inactive, so exact zero is not required for
    // the GPU path. A weight of 50 forces the CPU.
    for (const Case& c : {Case{{0, 0.00005f, 0}, true}, Case{{0, 50, 0}, false}})
    {
        for (size_t i = 0; i < c.weights.size(); ++i)
            m_Renderer->SetBlendShapeWeight((uint32_t)i, c.weights[i]);
        SkinMeshInfo* info = PrepareSkin(*m_Renderer, kSkinAllowGPU);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->gpuSkinning, c.gpu) << c.weights[1];
        // The info returned by PrepareSkin belongs to the caller and has to be released even when
        // no skinning follows.
        ReleaseSkinMeshInfo(info);
    }

    // The loop above ends with this weight at 50, which would keep the mesh off the GPU.
    m_Renderer->SetBlendShapeWeight(1, 0);
    m_GPU.jobs.clear();
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    ASSERT_EQ(m_GPU.jobs.size(), 1u);
    const GPUSkinningInfo& job = m_GPU.jobs[0];
    EXPECT_EQ(job.poseBuffer, m_Renderer->GetPoseBuffer());
    // Influence buffers are fetched by bones per vertex, so the one for 2 has to match the job's
    // bonesPerVertex.
    EXPECT_EQ(job.skinData, m_Mesh->GetBoneWeightBuffer(2));
    EXPECT_EQ(job.destination, m_Renderer->GetSkinnedBuffer()->GetBuffer());
    EXPECT_EQ(job.destination->GetDesc().usage, (uint32_t)kSkinnedBufferGPU);
    EXPECT_EQ(job.vertexCount, 4u);
    EXPECT_EQ(job.bonesPerVertex, 2u);
    // Only the position bit is required; the mask leaves other channel bits free to be set or not.
    EXPECT_EQ(job.channelFlags & (1u << kShaderChannelVertex), 1u << kShaderChannelVertex);
    EXPECT_TRUE(job.flushNow) << "the only record is the last";
    ASSERT_EQ(m_GPU.poses.size(), 3u);
    // Hips under the character at (10, 0, 0), the renderer's own transform there too.
    EXPECT_NEAR(m_GPU.poses[0].Get(0, 3), 0.0f, 1e-5f);
    // Column 3 holds the translation. The matrices are relative to the renderer, so Hips comes to
    // 10 - 10 = 0 along x and Spine keeps its 5 along z.
    EXPECT_NEAR(m_GPU.poses[1].Get(2, 3), 5.0f, 1e-5f);

    // An active blend shape skins on the CPU into a CPU-written buffer.
    m_Renderer->SetBlendShapeWeight(1, 50);
    m_GPU.jobs.clear();
    ASSERT_TRUE(SkinImmediately(*m_Renderer));
    EXPECT_TRUE(m_GPU.jobs.empty());
    // The usage differs from the GPU case above, so the renderer must change buffers when the path
    // changes and cannot keep writing into the old one.
    EXPECT_EQ(m_Renderer->GetSkinnedBuffer()->GetBuffer()->GetDesc().usage, (uint32_t)kSkinnedBufferCPU);
}

TEST_F(GPUSkinningTest, OnlyTheLastGPURecordOfAPhaseFlushesAndTheSettingsCanTurnItOff)
{
    SkinnedMeshRenderer* second = AddRenderer(m_Character);
    // Like the fixture's own renderer, this one is woken after loading so that it can take the GPU
    // path.
    second->AwakeAfterLoad(0);
    m_Renderer->BecameVisible();
    second->BecameVisible();
    UpdateSkinnedMeshes();
    ASSERT_EQ(m_GPU.jobs.size(), 2u);
    // Flushing with the last job alone submits the whole phase together; a flush with each job
    // would split the batch.
    EXPECT_FALSE(m_GPU.jobs[0].flushNow);
    EXPECT_TRUE(m_GPU.jobs[1].flushNow);

    // The setting is looked at in each skinning phase, so renderers that already own a pose buffer
    // fall back to the CPU without being made again.
    m_Settings.Get().gpuSkinning = false;
    m_GPU.jobs.clear();
    UpdateSkinnedMeshes();
    EXPECT_TRUE(m_GPU.jobs.empty());
    EXPECT_EQ(second->GetSkinnedBuffer()->GetBuffer()->GetDesc().usage, (uint32_t)kSkinnedBufferCPU);

    // The count is taken as a difference, as pose buffers may have been deleted earlier. The
    // second renderer gives back exactly one, although GPU skinning is off by now.
    const int deleted = m_GPU.deletedPoseBuffers;
    DestroyObjectImmediate(second->GetGameObjectPtr());
    EXPECT_EQ(m_GPU.deletedPoseBuffers, deleted + 1);
}

}  // namespace skinned_mesh_renderer_manager_tests
