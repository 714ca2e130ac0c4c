// The render-loop context: the object lists built from hand-made render nodes, the sort
// distances of each mode, the sort settings taken from the camera, and the context's life
// through a camera's render.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Shaders/Material.h"

namespace render_loop_tests
{

namespace
{
    // Fixture for building object lists without a camera: nodes are appended to a real scene's
    // queue, and BuildRenderObjectLists turns each material slot into one entry of the opaque or
    // transparent list. A test may change a node until that call.
    class RenderObjectLists : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
            context = MORVA_NEW(RenderLoopContext, kMemTempJobAlloc)();
            // No Retain here: the creation reference passes to the context, so TearDown releases
            // the context and not the scene.
            context->scene = scene;  // the context's reference
            context->renderNodes = &scene->renderNodeQueue;
            // Mode 1 sorts by negative squared distance, which the sorting group test relies on
            // for its -100 and -4.
            context->sortMode = 1;
            // Gives the batch keys a known upper part, and all slots share this one material.
            material.owner = 0x123;
            // The material arrays come from the same page allocator the queue uses, so they have
            // to be allocated after this call.
            buffer.Attach(scene->renderNodeQueue.GetPageAllocator());
        }
        void TearDown() override
        {
            // Clearing comes first, while the scene is still held: it gives back the material
            // references taken in AddNode, and after the context's release the scene pointer can
            // no longer be used.
            scene->renderNodeQueue.Clear();
            context->Release();
        }

        // A node at centre with count material slots of the given custom queues.
        RenderNode& AddNode(const Vector3f& center, std::initializer_list<int> queues)
        {
            RenderNode& node = scene->renderNodeQueue.AppendNode();
            node.worldAABB = AABB(center, Vector3f(1, 1, 1));
            // The group index sits above the low 12 bits. Leaving the field at 0 would name group
            // 0 instead of no group.
            node.sortingGroupKey = (int32_t)(kNoSortingGroup << 12);
            node.meshHandle = 0xABCDE;
            node.materialCount = (int)queues.size();
            node.materials = static_cast<RenderNodeMaterial*>(
                AllocateFromRenderNodeBuffer(buffer, sizeof(RenderNodeMaterial) * queues.size()));
            int j = 0;
            for (int queue : queues)
            {
                material.Retain();  // the queue releases each slot's reference
                node.materials[j++] = RenderNodeMaterial{&material, queue};
            }
            return node;
        }

        SharedRendererScene* scene = nullptr;
        RenderLoopContext* context = nullptr;
        SharedMaterialData material;
        PagedLinearBuffer buffer{};
    };
}

TEST_F(RenderObjectLists, Queue2500IsOpaqueAnd2501Transparent)
{
    // The limit is inclusive on the opaque side. The entries keep slot order, 2500 before 1000, so
    // building the lists does not sort them.
    AddNode(Vector3f(0, 0, 5), {2500, 2501, 1000});
    BuildRenderObjectLists(*context, nullptr, 0);
    ASSERT_EQ(context->opaqueObjects.size(), 2u);
    ASSERT_EQ(context->transparentObjects.size(), 1u);
    EXPECT_EQ(context->opaqueObjects[0].queue, 2500);
    EXPECT_EQ(context->opaqueObjects[1].queue, 1000);
    EXPECT_EQ(context->transparentObjects[0].queue, 2501);
    // The index is the slot within the node and not the place in the list: the single transparent
    // entry comes from slot 1.
    EXPECT_EQ(context->transparentObjects[0].materialIndex, 1);
    EXPECT_EQ(context->transparentObjects[0].subShaderIndex, -1);
    // The material's owner lies above the 20 bits of the mesh handle, so this key is 0x123ABCDE.
    EXPECT_EQ(context->opaqueObjects[0].batchKey, (0x123u << 20) | 0xABCDEu);
    // This key keeps the low 16 bits of the mesh handle, 0xBCDE out of 0xABCDE, above the 16 bits
    // of the sub-mesh index.
    EXPECT_EQ(context->opaqueObjects[0].meshSortKey, (0xBCDEu << 16) | 0u);
}

TEST_F(RenderObjectLists, AStaticBatchOfThreeSubMeshesDrawsItsLastForTheExtraSlots)
{
    RenderNode& node = AddNode(Vector3f(0, 0, 5), {2000, 2000, 2000, 2000, 2000});
    // First sub-mesh 10, three in number. Slot j draws 10 + min(j, 2), so slots 3 and 4 repeat
    // sub-mesh 12 rather than run into the sub-meshes of another renderer in the batch.
    node.staticBatchInfo = {10, 3};
    BuildRenderObjectLists(*context, nullptr, 0);
    ASSERT_EQ(context->opaqueObjects.size(), 5u);
    const int expected[] = {10, 11, 12, 12, 12};
    for (int j = 0; j < 5; ++j)
    {
        EXPECT_EQ(context->opaqueObjects[(size_t)j].subMeshIndex, expected[j]) << j;
        EXPECT_EQ(context->opaqueObjects[(size_t)j].meshSortKey & 0xFFFFu, (uint32_t)expected[j]) << j;
    }
}

TEST_F(RenderObjectLists, ShadowOnlyRenderersAreInNeitherList)
{
    RenderNode& node = AddNode(Vector3f(0, 0, 5), {2000, 3000});
    // The shadow mode is a field starting at bit 6: 3 keeps the node out of both lists, 1 leaves
    // it in. The first node has an opaque and a transparent slot so that both lists are checked.
    node.rendererFlags = 3u << 6;
    AddNode(Vector3f(0, 0, 5), {2000}).rendererFlags = 1u << 6;
    BuildRenderObjectLists(*context, nullptr, 0);
    EXPECT_EQ(context->opaqueObjects.size(), 1u);
    // The entry refers to the node's place in the queue, and the skipped node still occupies place
    // 0.
    EXPECT_EQ(context->opaqueObjects[0].nodeIndex, 1u);
    EXPECT_TRUE(context->transparentObjects.empty());
}

TEST_F(RenderObjectLists, ASortingGroupsCentreAndKeyReplaceTheNodes)
{
    RenderNode& grouped = AddNode(Vector3f(0, 0, 1), {3000});
    grouped.sortingKey = 11;
    // Group 1 is the second entry pushed below. The entry takes key 200 and the distance -(10 x
    // 10) from it; the node's own values would be 11 and -1.
    grouped.sortingGroupKey = (int32_t)(1u << 12);
    RenderNode& outOfRange = AddNode(Vector3f(0, 0, 2), {3000});
    outOfRange.sortingKey = 22;
    // Group 7 does not exist among two groups, so the node keeps its own key 22 and its own
    // distance -(2 x 2) = -4.
    outOfRange.sortingGroupKey = (int32_t)(7u << 12);
    scene->sortingGroups.push_back(SortingGroupEntry{AABB(Vector3f(0, 0, 0), Vector3f()), 100});
    scene->sortingGroups.push_back(SortingGroupEntry{AABB(Vector3f(0, 0, 10), Vector3f()), 200});
    BuildRenderObjectLists(*context, nullptr, 0);
    ASSERT_EQ(context->transparentObjects.size(), 2u);
    EXPECT_EQ(context->transparentObjects[0].sortingKey, 200);
    EXPECT_FLOAT_EQ(context->transparentObjects[0].sortDistance, -100.0f) << "the group's centre at 10";
    EXPECT_EQ(context->transparentObjects[0].sortingGroupKey, 1u << 12);
    EXPECT_EQ(context->transparentObjects[1].sortingKey, 22) << "a group index past the scene's groups is ignored";
    EXPECT_FLOAT_EQ(context->transparentObjects[1].sortDistance, -4.0f);
}

namespace
{
    // Fog on; records every switch.
    class FogLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        bool GetFog() const override { return fog; }
        // Stores the new state as well as logging it, so the test can check both the order of the
        // switches and that fog ends up on.
        void SetFog(bool enabled) override
        {
            fog = enabled;
            switches.push_back(enabled);
        }
        bool fog = true;
        std::vector<bool> switches;
    };
}

TEST_F(RenderObjectLists, DeferredShadingsLeftoversDrawWithoutFog)
{
    AddNode(Vector3f(0, 0, 0), {2000});
    BuildRenderObjectLists(*context, nullptr, 0);
    ASSERT_EQ(context->opaqueObjects.size(), 1u);
    FogLighting lighting;
    // The lighting is a local object, so the previous one has to return before the test ends. The
    // checks in between are EXPECTs, which do not leave the function early.
    ILighting* previous = GetILighting();
    SetILighting(&lighting);
    CullResults results;
    struct Case
    {
        int path;
        std::vector<bool> switches;
    };
    // Path 3 turns fog off for the draw and on again afterwards; path 2 must not touch it, not
    // even to set the value it already has.
    const Case cases[] = {{3, {false, true}}, {2, {}}};
    for (const Case& c : cases)
    {
        lighting.switches.clear();
        RenderForwardLeftovers(c.path, *context, results, false, nullptr, nullptr, context->opaqueObjects);
        EXPECT_EQ(lighting.switches, c.switches) << "path " << c.path;
        EXPECT_TRUE(lighting.fog) << "path " << c.path << ": fog is back on";
    }
    SetILighting(previous);
}

TEST(RenderSortDistances, EveryModeGivesNearerObjectsLargerValues)
{
    RenderLoopContext* context = MORVA_NEW(RenderLoopContext, kMemTempJobAlloc)();
    context->worldToCamera.SetIdentity();
    // Element 10 is the z scale of the matrix, so the expected view z is the negated z of the
    // centre.
    context->worldToCamera.m_Data[10] = -1.0f;  // looking down -z: view z of (0, 0, -d) is d
    context->cameraPosition = Vector3f(0, 0, 0);
    context->sortAxis = Vector3f(0, 1, 0);
    struct Case
    {
        int mode;
        Vector3f center;
        float fudge;
        float expected;
    };
    // Mode 1 is a signed square: 3 gives -9, 3 + 1 gives -16, and 3 - 5 = -2 turns positive as 4,
    // so a large negative fudge still brings an object nearer. Mode 2 is -(4 + 0.5) along the
    // view, mode 3 is -(2 + 1) along the sort axis.
    const Case cases[] = {
        {1, Vector3f(0, 3, 0), 0.0f, -9.0f},
        {1, Vector3f(0, 3, 0), -5.0f, 4.0f},  // s = -2: -(4 x -1)
        {1, Vector3f(0, 3, 0), 1.0f, -16.0f},
        {2, Vector3f(0, 0, 4), 0.5f, -4.5f},
        {3, Vector3f(0, 2, 0), 1.0f, -3.0f},
    };
    for (const Case& c : cases)
    {
        context->sortMode = c.mode;
        float distance = 0.0f;
        float viewZ = 0.0f;
        CalculateSortDistances(*context, c.center, c.fudge, distance, viewZ);
        EXPECT_FLOAT_EQ(distance, c.expected) << "mode " << c.mode << " fudge " << c.fudge;
        // The view z comes without the fudge and does not depend on the mode.
        EXPECT_FLOAT_EQ(viewZ, -c.center.z);
    }
    context->Release();
}

namespace
{
    class RenderLoopCamera : public cameratest::CameraFixture
    {
    };
}

TEST_F(RenderLoopCamera, SortSettingsComeFromTheCameraAndModeZeroFollowsItsProjection)
{
    Camera* camera = MakeCamera();
    SharedRendererScene* scene = MORVA_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc);
    RenderLoop& loop = *camera->GetRenderLoop();
    PrepareRenderLoop(*camera, *scene, loop);
    ASSERT_NE(loop.context, nullptr);
    // One reference is the test's own from creation, the other was taken by the context while
    // preparing.
    EXPECT_EQ(scene->GetReferenceCount(), 2);
    EXPECT_EQ(loop.context->renderNodes, &scene->renderNodeQueue);
    EXPECT_EQ(loop.context->secondaryNodes, &scene->commandBufferNodeQueue);
    EXPECT_EQ(loop.context->owner, &loop);
    EXPECT_EQ(loop.context->stereoMode, 2);

    // The two flags land in nodesComplete and hasReplacementShader. The second call passes them
    // the other way round, so each is seen true when its own argument is.
    SetupRenderLoopSortParameters(*loop.context, true, false);
    EXPECT_EQ(loop.context->sortMode, 1) << "perspective";
    EXPECT_TRUE(loop.context->nodesComplete);
    camera->SetOrthographic(true);
    // The projection is read at this call, so changing the camera afterwards has no effect on the
    // context until the parameters are set up again.
    SetupRenderLoopSortParameters(*loop.context, false, true);
    EXPECT_EQ(loop.context->sortMode, 2) << "orthographic";
    EXPECT_TRUE(loop.context->hasReplacementShader);
    const Rectf rect = camera->GetRenderRectangle();
    EXPECT_EQ(loop.context->renderRect.width, rect.width);

    // Releases the context and clears the loop's pointer, so the scene is left with the test's
    // reference, released last.
    CleanupAfterRenderLoop(loop);
    EXPECT_EQ(loop.context, nullptr);
    EXPECT_EQ(scene->GetReferenceCount(), 1) << "the context gave its scene reference back";
    scene->Release();
}

}  // namespace render_loop_tests
