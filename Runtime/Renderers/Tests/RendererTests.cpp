// Renderers: scene registration (locked and unlocked), visibility reports, the hierarchy
// system, sorting keys, the material list, the property block, the serialized block and
// the class's start-up objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace renderer_tests
{

using namespace renderertest;

namespace
{
    using RendererTest = RendererFixture;

    // Checks the link from both ends: the renderer's handle must be in range and the node there
    // must point back to the renderer. The range test comes first because GetNode is called with
    // the handle.
    bool IsListedAt(const Renderer& renderer)
    {
        const RendererScene& scene = GetRendererScene();
        return renderer.GetSceneHandle() >= 0 && renderer.GetSceneHandle() < scene.GetNodeCount() &&
               scene.GetNode(renderer.GetSceneHandle()).renderer == static_cast<const BaseRenderer*>(&renderer);
    }

    // Scans the whole scene instead of relying on the handle, so it also finds a node left behind
    // after the handle became -1 and a renderer registered twice.
    int CountNodesOf(const Renderer& renderer)
    {
        const RendererScene& scene = GetRendererScene();
        int count = 0;
        for (int i = 0; i < scene.GetNodeCount(); ++i)
            count += scene.GetNode(i).renderer == static_cast<const BaseRenderer*>(&renderer) ? 1 : 0;
        return count;
    }

    // Each transform has a bit mask of the hierarchy systems interested in it, found through its
    // index in the hierarchy. System 3, for example, would be bit 1u << 3 = 8. A negative system
    // number must be ruled out before the shift.
    bool HierarchyObserved(GameObject& go)
    {
        const TransformHierarchyHandle handle = go.QueryTransform()->GetHierarchyHandle();
        const int system = Renderer::GetHierarchySystem();
        return system >= 0 && (handle.hierarchy->hierarchySystemInterested[handle.index] & (1u << system)) != 0;
    }

    // Kept at namespace scope because the evaluator callback receives the renderer and no other
    // context. Tests reset it before they count.
    int s_Evaluations = 0;
    void CountEvaluation(Renderer&)
    {
        ++s_Evaluations;
    }
}

// [SECTION] Registration
TEST_F(RendererTest, ARendererIsInTheSceneExactlyWhileEnabledOnAnActiveGameObject)
{
    TestRenderer* renderer = MakeRenderer();
    EXPECT_TRUE(IsListedAt(*renderer));
    EXPECT_EQ(renderer->addedCalls, 1);
    EXPECT_EQ(renderer->GetUpdateTag(), -1) << "a renderer entering the scene is refreshed before its next use";

    // Disabling outside a lock takes effect at once: the handle is cleared, the node is gone and
    // the renderer is told.
    renderer->SetEnabled(false);
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    EXPECT_EQ(CountNodesOf(*renderer), 0);
    EXPECT_EQ(renderer->removedCalls, 1);

    GameObject& go = renderer->GetGameObject();
    // An enabled renderer and an active game object are both needed. Here the renderer is enabled
    // while its object is inactive, so the later activation has to do the adding.
    go.SetActive(false);
    renderer->SetEnabled(true);
    EXPECT_EQ(renderer->GetSceneHandle(), -1) << "an inactive game object keeps it out";
    go.SetActive(true);
    EXPECT_TRUE(IsListedAt(*renderer));

    go.SetActive(false);
    EXPECT_EQ(CountNodesOf(*renderer), 0);
}

TEST_F(RendererTest, EnablingWhileTheSceneIsLockedWaitsForThePendingList)
{
    TestRenderer* renderer = MakeRenderer();
    renderer->SetEnabled(false);
    {
        // The lock lasts for this block. The node list must not gain entries meanwhile, so
        // enabling just queues the renderer and its handle stays -1.
        SceneLock lock;
        renderer->SetEnabled(true);
        EXPECT_EQ(renderer->GetSceneHandle(), -1);
        EXPECT_TRUE(GetRendererScene().HasPendingAddition(*renderer));
        // An attempt to apply the list under the lock must leave the queue as it is; otherwise the
        // call after the block would have nothing left to add.
        GetRendererScene().ApplyPendingAddRemove();
        EXPECT_EQ(renderer->GetSceneHandle(), -1) << "nothing is applied while locked";
    }
    GetRendererScene().ApplyPendingAddRemove();
    EXPECT_TRUE(IsListedAt(*renderer));
    EXPECT_FALSE(GetRendererScene().HasPendingAddition(*renderer));
}

TEST_F(RendererTest, APendingRendererDisabledOrDeactivatedBeforeTheListIsAppliedIsNotAdded)
{
    TestRenderer* disabled = MakeRenderer("Disabled");
    TestRenderer* deactivated = MakeRenderer("Deactivated");
    disabled->SetEnabled(false);
    deactivated->SetEnabled(false);
    {
        SceneLock lock;
        disabled->SetEnabled(true);
        deactivated->SetEnabled(true);
        // The two ways of backing out differ. Disabling leaves the entry queued, and it is sorted
        // out when the list is applied; deactivating the game object takes the entry out
        // immediately. Neither may end with a node.
        disabled->SetEnabled(false);
        EXPECT_TRUE(GetRendererScene().HasPendingAddition(*disabled)) << "re-evaluated when applied";
        deactivated->GetGameObject().SetActive(false);
        EXPECT_FALSE(GetRendererScene().HasPendingAddition(*deactivated)) << "dropped at once";
    }
    GetRendererScene().ApplyPendingAddRemove();
    EXPECT_EQ(disabled->GetSceneHandle(), -1);
    EXPECT_EQ(CountNodesOf(*disabled), 0);
    EXPECT_EQ(deactivated->GetSceneHandle(), -1);
    EXPECT_EQ(CountNodesOf(*deactivated), 0);
}

TEST_F(RendererTest, RemovedAndAddedAgainWhileLockedEndsRegisteredOnce)
{
    TestRenderer* renderer = MakeRenderer();
    // Added second, so its node lies behind the first renderer's and can be the one that fills the
    // gap.
    TestRenderer* after = MakeRenderer("After");
    {
        // Under the lock the old node cannot be taken out yet, while the handle is already -1 and
        // the renderer is enabled again. Applying the list has to settle both requests and leave
        // one node, not two or none.
        SceneLock lock;
        renderer->SetEnabled(false);
        const int oldHandle = renderer->GetSceneHandle();
        EXPECT_EQ(oldHandle, -1);
        renderer->SetEnabled(true);
        EXPECT_EQ(renderer->GetSceneHandle(), -1);
    }
    GetRendererScene().ApplyPendingAddRemove();
    EXPECT_EQ(CountNodesOf(*renderer), 1);
    EXPECT_TRUE(IsListedAt(*renderer));
    EXPECT_TRUE(IsListedAt(*after)) << "the node moved into the hole knows its new handle";
}

TEST_F(RendererTest, PendingRemovalsRunFromTheHighestHandleDown)
{
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
        renderers.push_back(MakeRenderer());
    {
        SceneLock lock;
        // The last node and one in the middle: removing the low one first would move the
        // last node, still to be removed, into its hole.
        renderers[5]->SetEnabled(false);
        renderers[2]->SetEnabled(false);
        renderers[0]->SetEnabled(false);
        // A node removed under the lock stays in the array and is merely flagged. The renderer
        // disabled first was created last, so its node is the one at the end.
        EXPECT_NE(GetRendererScene().GetNode(GetRendererScene().GetNodeCount() - 1).flags & kSceneNodeRemovalPending, 0u);
    }
    // Counting handles from the first of the six, 5 goes without a move, then node 4 fills hole 2
    // and node 3 fills hole 0, leaving 3, 1, 4. Going upwards, removing 0 would put node 5 at
    // handle 0, and the recorded handle 5 would point past the end.
    GetRendererScene().ApplyPendingAddRemove();
    for (int i : {0, 2, 5})
        EXPECT_EQ(CountNodesOf(*renderers[(size_t)i]), 0) << i;
    for (int i : {1, 3, 4})
        EXPECT_TRUE(IsListedAt(*renderers[(size_t)i])) << i;
}

TEST_F(RendererTest, AHandleOutsideTheNodesIsReportedAndChangesNothing)
{
    MakeRenderer();
    RendererScene& scene = GetRendererScene();
    const int count = scene.GetNodeCount();
    // These are the nearest values outside the valid range on both sides. The capture is created
    // anew for each handle, so the message for -1 cannot pass for the one expected for count.
    for (int handle : {-1, count})
    {
        threads_test::LogCapture log;
        EXPECT_EQ(scene.RemoveRenderer(handle), nullptr);
        EXPECT_TRUE(log.Contains("Invalid SceneHandle")) << handle;
        EXPECT_EQ(scene.GetNodeCount(), count);
    }
}

TEST_F(RendererTest, ARendererDestroyedWithoutDeactivationLeavesTheScene)
{
    // Shutdown deletes objects outright: no deactivation comes first.
    TestRenderer* renderer = MakeRenderer();
    TestRenderer* other = MakeRenderer("Other");
    // Called directly, with the renderer still enabled and its game object active. The node must
    // go now, since the scene refers to the renderer by pointer.
    renderer->CleanupBeforeDestroy();
    EXPECT_EQ(CountNodesOf(*renderer), 0);
    EXPECT_EQ(renderer->GetSceneHandle(), -1);
    EXPECT_TRUE(IsListedAt(*other));

    TestRenderer* pending = MakeRenderer("Pending");
    pending->SetEnabled(false);
    {
        SceneLock lock;
        pending->SetEnabled(true);
        // The same for a renderer that is queued and has no node yet: its entry has to leave the
        // pending list, or the list would keep a pointer to a destroyed object.
        pending->CleanupBeforeDestroy();
        EXPECT_FALSE(GetRendererScene().HasPendingAddition(*pending));
    }
}

TEST_F(RendererTest, TheNodeCarriesLayerShadowModeAndTheWillRenderBit)
{
    GameObject* go = MakeGameObject("Node");
    // Layer and message interest are set before the renderer is added, so the first checks cover
    // what a node takes over on creation. The shadow mode is set afterwards and must reach the
    // existing node.
    go->SetLayer(9);
    auto* log = static_cast<RendererMessageLog*>(AddComponentUnchecked(*go, ::TypeOf<RendererMessageLog>()));
    log->wantsWillRender = true;
    go->UpdateSupportedMessages();
    TestRenderer* renderer = AddRenderer(*go);
    renderer->SetShadowCastingMode(2);
    const SceneNode& node = GetRendererScene().GetNode(renderer->GetSceneHandle());
    EXPECT_EQ(node.layer, 9);
    EXPECT_EQ(node.occlusionIndex, -1);
    // The shadow mode occupies the topmost bits, so a shift without a mask isolates it.
    EXPECT_EQ(node.flags >> kSceneNodeShadowCastingShift, 2u);
    EXPECT_NE(node.flags & kSceneNodeWantsWillRenderObject, 0u);

    go->SetLayer(4);
    EXPECT_EQ(GetRendererScene().GetNode(renderer->GetSceneHandle()).layer, 4) << "OnLayersChanged";
    log->wantsWillRender = false;
    go->UpdateSupportedMessages();
    EXPECT_EQ(GetRendererScene().GetNode(renderer->GetSceneHandle()).flags & kSceneNodeWantsWillRenderObject, 0u);
}

// [SECTION] Visibility
TEST_F(RendererTest, BecameVisibleAndInvisibleTellListenersAndTheGameObjectInOrder)
{
    TestRenderer* renderer = MakeRenderer("Order", true);
    // event0 and event1 come from the listener, visible+ and invisible- from the game object's
    // side. The two orders mirror each other: the listener hears first on appearing and last on
    // disappearing.
    LogRendererEvents(*renderer);
    renderer->BecameVisible();
    EXPECT_EQ(Log(), (std::vector<std::string>{"event0", "visible+"}));
    Log().clear();
    renderer->BecameInvisible();
    EXPECT_EQ(Log(), (std::vector<std::string>{"invisible-", "event1"}));
}

TEST_F(RendererTest, CullingReportsANewlyVisibleNodeOnce)
{
    TestRenderer* renderer = MakeRenderer("Seen", true);
    ReportVisible({renderer->GetSceneHandle()});
    ReportVisible({renderer->GetSceneHandle()});  // a second camera in the same frame
    EXPECT_EQ(Log(), (std::vector<std::string>{"visible+"}));
    EXPECT_TRUE(renderer->IsVisibleInScene());
    // Ends the frame. The node was reported in it, so no invisible message is sent and the
    // renderer still counts as visible when the next frame reports it.
    GetRendererScene().NotifyInvisible();
    ReportVisible({renderer->GetSceneHandle()});  // the next frame
    EXPECT_EQ(Log().size(), 1u) << "visible in both frames: no new report";
}

TEST_F(RendererTest, AVisibleRendererGetsOnBecameInvisibleExactlyOnce)
{
    struct Case
    {
        const char* name;
        bool visible;
        int leave;  // 0 disabled, 1 disabled while locked, 2 no longer listed, 3 game object deactivated
    };
    // The last two cases check the opposite: a renderer that was not reported visible must leave
    // without a message.
    const Case cases[] = {
        {"disabled", true, 0},          {"disabled while locked", true, 1}, {"no longer listed", true, 2},
        {"deactivated", true, 3},       {"invisible and disabled", false, 0},
        {"invisible and unlisted", false, 2},
    };
    for (const Case& c : cases)
    {
        TestRenderer* renderer = MakeRenderer(c.name, true);
        if (c.visible)
            ReportVisible({renderer->GetSceneHandle()});
        // A renderer reported above stays visible past the end of that frame. Clearing the log
        // then drops its visible+ entry, so that what follows shows the leaving alone.
        GetRendererScene().NotifyInvisible();  // end of the first frame
        Log().clear();
        // A leave value of 2 has no branch: the renderer stays enabled and is simply not reported
        // again.
        if (c.leave == 0)
        {
            renderer->SetEnabled(false);
        }
        else if (c.leave == 1)
        {
            SceneLock lock;
            renderer->SetEnabled(false);
        }
        else if (c.leave == 3)
        {
            renderer->GetGameObject().SetActive(false);
        }
        // Two more frames without the node being listed.
        GetRendererScene().NotifyInvisible();
        // The second call would repeat the message if the visible state were not cleared together
        // with the first one.
        GetRendererScene().NotifyInvisible();
        const std::vector<std::string> expected =
            c.visible ? std::vector<std::string>{"invisible-"} : std::vector<std::string>{};
        EXPECT_EQ(Log(), expected) << c.name;
        EXPECT_FALSE(renderer->IsVisibleFlagSet()) << c.name;
        DestroyObjectImmediate(&renderer->GetGameObject());
    }
}

// [SECTION] The hierarchy system
TEST_F(RendererTest, TwoRenderersOnOneGameObjectShareOneHierarchyRegistration)
{
    ASSERT_GE(Renderer::GetHierarchySystem(), 0);
    GameObject* parent = MakeGameObject("Parent");
    GameObject* go = MakeGameObject("Pair");
    // Both renderers share one transform and with it one interest bit, so the registration has to
    // outlive the first renderer that is disabled.
    TestRenderer* first = AddRenderer(*go);
    TestRenderer* second = AddRenderer(*go);
    EXPECT_TRUE(HierarchyObserved(*go));

    Renderer::SetSortingGroupEvaluator(&CountEvaluation);
    s_Evaluations = 0;
    go->QueryTransform()->SetParent(parent->QueryTransform());
    EXPECT_EQ(s_Evaluations, 2) << "one parent-change report, each renderer re-evaluated";

    first->SetEnabled(false);
    EXPECT_TRUE(HierarchyObserved(*go)) << "the second still needs it";
    second->SetEnabled(false);
    EXPECT_FALSE(HierarchyObserved(*go));
    // Reset so that the second reparenting is counted alone. With the interest bit cleared, it
    // must not lead to an evaluation of the disabled renderers.
    s_Evaluations = 0;
    go->QueryTransform()->SetParent(nullptr);
    EXPECT_EQ(s_Evaluations, 0);
    // The evaluator is global state and would otherwise stay installed for later tests.
    Renderer::SetSortingGroupEvaluator(nullptr);
}

TEST_F(RendererTest, WithoutSortingGroupsAReparentedRendererIsInNone)
{
    GameObject* parent = MakeGameObject("Parent");
    TestRenderer* renderer = MakeRenderer();
    // Planted so that the reset can be seen: with no evaluator installed, reparenting must replace
    // it by a value from the "none" range.
    renderer->GetTransformCache().sortingGroupKey = 5;
    renderer->GetGameObject().QueryTransform()->SetParent(parent->QueryTransform());
    // Every key from kSortingGroupNone up is "none" (the sorting groups' evaluator, when
    // installed, sets only the group bits).
    EXPECT_GE(renderer->GetTransformCache().sortingGroupKey, (uint32_t)kSortingGroupNone);
}

// [SECTION] Sorting keys
TEST(RendererSortingKeyTest, TheBiasedKeyOrdersByLayerThenOrderAndAgreesWithTheSum)
{
    const int values[] = {-32768, -32767, -2, -1, 0, 1, 2, 100, 32766, 32767};
    for (int layer : values)
        for (int order : values)
        {
            const uint32_t key = MakeSortingKey((short)layer, (short)order);
            // The key holds layer + 0x8000 in its upper half and order + 0x8000 in the lower, so
            // an unsigned comparison sorts signed values. The sum gives the same modulo 2^32: for
            // 0, 0 it is -0x7FFF8000, which wraps to 0x80008000. The 64-bit type keeps the
            // intermediate result from overflowing at layer -32768.
            const uint32_t sum = (uint32_t)((int64_t)layer * 65536 + order - 0x7FFF8000LL);
            EXPECT_EQ(key, sum) << layer << " " << order;
        }
    EXPECT_LT(MakeSortingKey(-1, -1), MakeSortingKey(0, 0));
    // The highest order of one layer stays below the lowest order of the next: 0x8000FFFF against
    // 0x80010000.
    EXPECT_LT(MakeSortingKey(0, 32767), MakeSortingKey(1, -32768));
}

TEST_F(RendererTest, TheSortingKeyFollowsTheSerializedLayerValueAndOrder)
{
    struct Case { int16_t layer, order; uint32_t key; };
    // With the bias added, -1 becomes 0x7FFF in both halves, while 2 and -3 become 0x8002 and
    // 0x7FFD.
    const Case cases[] = {{-1, -1, 0x7FFF7FFFu}, {0, 0, 0x80008000u}, {2, -3, 0x80027FFDu}};
    TestRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetTransformCache().sortingKey, 0x80008000u);
    for (const Case& c : cases)
    {
        renderer->SetSortingFields(0, c.layer, c.order);
        renderer->UpdateSortingKey();
        EXPECT_EQ(renderer->GetTransformCache().sortingKey, c.key) << c.layer << " " << c.order;
        EXPECT_EQ(renderer->GetSortingOrder(), c.order);
    }
}

// [SECTION] Materials
TEST_F(RendererTest, MaterialIndicesMapThroughTheStaticBatchInfo)
{
    TestRenderer* renderer = MakeRenderer();
    // The result is first + min(i, count - 1): with first 2 and count 4, material 3 maps to
    // submesh 5, and materials 4 and 5 reuse that last submesh.
    renderer->SetStaticBatchInfo(2, 4);
    const int expected[] = {2, 3, 4, 5, 5, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(renderer->GetSubMeshIndex(i), expected[i]) << i;
    // A count of 0 means there is no range to clamp to, so the first submesh is simply added.
    renderer->SetStaticBatchInfo(2, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(renderer->GetSubMeshIndex(i), i + 2) << i;
}

TEST_F(RendererTest, TheMaterialCountCutsTheStaticBatchRange)
{
    TestRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetMaterialCount(), 1) << "a new renderer has one empty slot";
    EXPECT_EQ(renderer->GetMaterialID(0), 0);
    renderer->SetMaterialCount(8);
    renderer->SetStaticBatchInfo(1, 6);
    // Shrinking the list to 4 cuts the batch count from 6 to 4 and leaves the first submesh at 1.
    renderer->SetMaterialCount(4);
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 4);
    EXPECT_EQ(renderer->GetStaticBatchInfo().firstSubMesh, 1);
    // 9 exceeds the 4 slots. CheckConsistency applies the same limit to a range that was set after
    // the material count.
    renderer->SetStaticBatchInfo(0, 9);
    renderer->CheckConsistency();
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 4);
    renderer->ClearStaticBatchInfo();
    EXPECT_EQ(renderer->GetStaticBatchInfo().subMeshCount, 0);
}

TEST_F(RendererTest, SettingOneMaterialKeepsTheOtherSlots)
{
    TestRenderer* renderer = MakeRenderer();
    renderer->SetMaterialCount(3);
    for (int i = 0; i < 3; ++i)
        renderer->SetMaterial(100 + i, i);
    // The managed material setter: at least one slot, then slot 0.
    renderer->SetMaterialCount(std::max(1, renderer->GetMaterialCount()));
    // The count stayed at 3, since max(1, 3) is 3. An empty list would have been given the one
    // slot this call writes to.
    renderer->SetMaterial(7, 0);
    ASSERT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(renderer->GetMaterialID(0), 7);
    EXPECT_EQ(renderer->GetMaterialID(1), 101);
    EXPECT_EQ(renderer->GetMaterialID(2), 102);
    renderer->SetMaterialCount(0);
    EXPECT_EQ(renderer->GetMaterialCount(), 0) << "an empty array leaves no slots";
}

// [SECTION] Property block
TEST_F(RendererTest, ThePropertyBlockIsCopiedOnlyForNewContentAndNeverUnderANode)
{
    TestRenderer* renderer = MakeRenderer();
    const int32_t color = PropertyNameToIndex("_Color");
    ShaderPropertySheet block(kMemShader);
    block.SetVector(color, Vector4f(1, 0, 0, 1), 0);
    // The hash describes the content, so it is computed again after the block is written and
    // before the block is handed to the renderer.
    block.ComputeHash();

    renderer->SetPropertyBlock(block);
    ShaderPropertySheet* sheet = renderer->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetHash(), block.GetHash());
    // Equal content: the sheet is not written (a marker added behind its back stays).
    sheet->SetFloat(PropertyNameToIndex("_Marker"), 0, 1.0f);
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(renderer->GetPropertySheet(), sheet);
    EXPECT_GE(sheet->FindProperty(PropertyNameToIndex("_Marker"), kShaderPropFloat), 0);

    // A render node holds the sheet: new content goes into a new one.
    sheet->Retain();
    block.SetVector(color, Vector4f(0, 1, 0, 1), 0);
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    ShaderPropertySheet* fresh = renderer->GetPropertySheet();
    EXPECT_NE(fresh, sheet);
    // The renderer and the retained reference made two, and the renderer gave up its own on
    // changing to the fresh sheet. The old sheet still has x = 1 and the new one y = 1.
    EXPECT_EQ(sheet->GetReferenceCount(), 1) << "left to the node";
    EXPECT_EQ(sheet->GetVector(sheet->FindProperty(color, kShaderPropVector)).x, 1.0f);
    EXPECT_EQ(fresh->GetVector(fresh->FindProperty(color, kShaderPropVector)).y, 1.0f);
    // Gives up the last reference, so sheet must not be used after this line.
    sheet->Release();

    renderer->ClearPropertyBlock();
    EXPECT_EQ(renderer->GetPropertySheet(), nullptr);
}

// [SECTION] Serialized block
namespace
{
    dynamic_array<uint8_t> WriteRenderer(Renderer& renderer)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(renderer, bytes);
        return bytes;
    }

    // Reads under the guidance of the given type tree instead of relying on the object's own
    // layout. End closes the transfer once the object has taken its fields.
    void ConvertingRead(Object& object, const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(tree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        object.TransferConvertingRead(transfer);
        transfer.End();
    }

    // Releases the renderers made without a game object.
    struct DetachedRenderers
    {
        // Runs even when an ASSERT leaves the test early. The vector holds pointers, so a renderer
        // made first stays valid while later calls of Make let the vector grow.
        ~DetachedRenderers()
        {
            for (TestRenderer* renderer : renderers)
                DeleteObjectInternal(renderer);
        }
        TestRenderer* Make()
        {
            renderers.push_back(CreateTestObject<TestRenderer>());
            return renderers.back();
        }
        std::vector<TestRenderer*> renderers;
    };
}

TEST_F(RendererTest, TheSerializedBlockRoundTripsInEveryReadKind)
{
    DetachedRenderers made;
    TestRenderer* source = made.Make();
    // Related fields get different values, such as 7 and 9 for the two lightmap indices, so that
    // fields exchanged in a read would be noticed.
    source->SetEnabled(false);
    source->SetShadowCastingMode(3);
    source->SetReceiveShadows(false);
    source->SetRendererFlagField(kRendererMotionVectorsMask, kRendererMotionVectorsShift, 2);
    source->SetLightProbeUsage(2);
    source->SetReflectionProbeUsage(3);
    RendererTransformCache& cache = source->GetTransformCache();
    cache.lightmapIndex = 7;
    cache.lightmapIndexDynamic = 9;
    cache.lightmapTilingOffset = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    cache.lightmapTilingOffsetDynamic = Vector4f(2, 3, 4, 5);
    // Slot 0 is left empty: a null reference has to survive the round trip as well as a set one.
    source->SetMaterialCount(2);
    source->SetMaterial(source->GetInstanceID(), 1);  // any live object stands for a material
    source->SetStaticBatchInfo(3, 2);
    source->SetSortingFields(0, -2, 17);

    const dynamic_array<uint8_t> bytes = WriteRenderer(*source);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // The swapped copy stands for data of the other byte order. The type tree is needed because
    // the raw bytes do not show how wide each value is.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

    // Pass 0 reads the native bytes, pass 1 the swapped copy with the swap flag set, and pass 2
    // goes through the type tree. A new target per pass keeps one result from covering for
    // another.
    for (int kind = 0; kind < 3; ++kind)
    {
        TestRenderer* target = made.Make();
        if (kind == 0)
            EXPECT_TRUE(ReadObjectFromMemory(*target, bytes, kNoTransferFlags, nullptr, false));
        else if (kind == 1)
            EXPECT_TRUE(ReadObjectFromMemory(*target, swapped, kNoTransferFlags, nullptr, true));
        else
            ConvertingRead(*target, tree, bytes);
        EXPECT_FALSE(target->GetEnabled()) << kind;
        EXPECT_EQ(target->GetShadowCastingMode(), 3) << kind;
        EXPECT_FALSE(target->GetReceiveShadows()) << kind;
        EXPECT_EQ(target->GetMotionVectorMode(), 2) << kind;
        EXPECT_EQ(target->GetLightProbeUsage(), 2) << kind;
        EXPECT_EQ(target->GetReflectionProbeUsage(), 3) << kind;
        EXPECT_EQ(target->GetRendererType(), kRendererUnknown) << "the type is not stored";
        const RendererTransformCache& read = target->GetTransformCache();
        EXPECT_EQ(read.lightmapIndex, 7) << kind;
        EXPECT_EQ(read.lightmapIndexDynamic, 9) << kind;
        EXPECT_EQ(read.lightmapTilingOffset.y, 0.25f) << kind;
        EXPECT_EQ(read.lightmapTilingOffsetDynamic.w, 5.0f) << kind;
        ASSERT_EQ(target->GetMaterialCount(), 2) << kind;
        EXPECT_EQ(target->GetMaterialID(0), 0) << kind;
        EXPECT_EQ(target->GetMaterialID(1), source->GetInstanceID()) << kind;
        EXPECT_EQ(target->GetStaticBatchInfo().firstSubMesh, 3) << kind;
        EXPECT_EQ(target->GetStaticBatchInfo().subMeshCount, 2) << kind;
        EXPECT_EQ(target->GetSortingLayerValue(), -2) << kind;
        EXPECT_EQ(target->GetSortingOrder(), 17) << kind;
    }
}

TEST_F(RendererTest, TheTypeTreeNamesTheBlockInOrderWithItsFlags)
{
    DetachedRenderers made;
    TestRenderer* renderer = made.Make();
    TypeTree tree;
    GenerateTypeTree(*renderer, tree);
    // meta is compared as the complete flag word, so an added or missing alignment flag fails too.
    struct Field { const char* name; const char* type; uint32_t meta; };
    const Field expected[] = {
        {"m_GameObject", "PPtr<GameObject>", 0x41},
        {"m_Enabled", "bool", 0x1},
        {"m_CastShadows", "UInt8", 0},
        {"m_ReceiveShadows", "UInt8", 0x100},
        {"m_MotionVectors", "UInt8", 0},
        {"m_LightProbeUsage", "UInt8", 0},
        {"m_ReflectionProbeUsage", "UInt8", kAlignBytesFlag},
        {"m_LightmapIndex", "UInt16", 0x800001},
        {"m_LightmapIndexDynamic", "UInt16", 0x800001},
        {"m_LightmapTilingOffset", "Vector4f", 0x800001},
        {"m_LightmapTilingOffsetDynamic", "Vector4f", 0x800001},
        {"m_Materials", "vector", 0},
        {"m_StaticBatchInfo", "StaticBatchInfo", 0x1},
        {"m_StaticBatchRoot", "PPtr<Transform>", 0x1},
        {"m_ProbeAnchor", "PPtr<Transform>", 0},
        {"m_LightProbeVolumeOverride", "PPtr<GameObject>", kAlignBytesFlag},
        {"m_SortingLayerID", "int", 0x800001},
        {"m_SortingLayer", "SInt16", 0x1},
        {"m_SortingOrder", "SInt16", kAlignBytesFlag | 0x1},
    };
    size_t i = 0;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling(), ++i)
    {
        // Stops before the table is indexed past its end if the tree has extra fields; the
        // comparison after the loop catches a tree with too few.
        ASSERT_LT(i, std::size(expected));
        EXPECT_EQ(std::string(child.GetName()), expected[i].name);
        EXPECT_EQ(std::string(child.GetType()), expected[i].type) << expected[i].name;
        EXPECT_EQ(child.GetNode().metaFlags, expected[i].meta) << expected[i].name;
    }
    EXPECT_EQ(i, std::size(expected));
    EXPECT_EQ(std::string(tree.Root().GetName()), "Base");
    EXPECT_EQ(std::string(tree.Root().GetType()), "TestRenderer");
}

TEST_F(RendererTest, AStoredReceiveShadowsOfThreeReadsAsOn)
{
    DetachedRenderers made;
    TestRenderer* source = made.Make();
    source->SetReceiveShadows(false);
    dynamic_array<uint8_t> bytes = WriteRenderer(*source);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    // m_ReceiveShadows follows m_GameObject (12 bytes), m_Enabled and m_CastShadows.
    ASSERT_EQ(bytes[13], 1);
    // Offset 12 is m_Enabled and 13 is m_CastShadows, so 14 is the byte to patch. Checking the old
    // values first guards the test against a changed layout.
    ASSERT_EQ(bytes[14], 0);
    // 3 has two bits set. It must be reduced to plain "on" before it enters the packed flags, or
    // the second bit could land in a neighbouring field.
    bytes[14] = 3;
    TestRenderer* target = made.Make();
    // Starting from off, the "on" found afterwards must come from the read.
    target->SetReceiveShadows(false);
    ASSERT_TRUE(ReadObjectFromMemory(*target, bytes, kNoTransferFlags, nullptr, false));
    EXPECT_TRUE(target->GetReceiveShadows());
    EXPECT_EQ(target->GetShadowCastingMode(), 1) << "the neighbouring bits keep their values";
    EXPECT_EQ(target->GetMotionVectorMode(), 1);
}

// [SECTION] Class start-up
TEST_F(RendererTest, TheIdentityTransformIsAHiddenObjectAtTheOrigin)
{
    Transform* identity = Renderer::GetIdentityTransform();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(std::string(identity->GetGameObject().GetName()), "InternalIdentityTransform");
    EXPECT_EQ(identity->GetGameObject().GetHideFlags(), 125);
    EXPECT_TRUE(MatricesApproximatelyEqual(identity->GetLocalToWorldMatrix(), Matrix4x4f::identity, 0.0f));

    // A statically batched renderer without a root is drawn relative to it.
    TestRenderer* renderer = MakeRenderer();
    EXPECT_EQ(renderer->GetTransformForRendering(), renderer->GetGameObject().QueryTransform());
    // The choice has three outcomes: without a static batch the renderer's own transform, with a
    // batch but no root the identity transform, and with a root that root.
    renderer->SetStaticBatchInfo(0, 1);
    EXPECT_EQ(renderer->GetTransformForRendering(), identity);
    GameObject* root = MakeGameObject("Root");
    renderer->SetStaticBatchRoot(root->QueryTransform()->GetInstanceID());
    EXPECT_EQ(renderer->GetTransformForRendering(), root->QueryTransform());

    // The quit callbacks clear a single bit of the hide flags: 125 - 64 = 61.
    GetEngineCallbacks().playerQuit.Invoke();
    EXPECT_EQ(identity->GetGameObject().GetHideFlags(), 61) << "destructible at shutdown";
    // The identity object belongs to the class and not to this test, so its flags are put back for
    // the tests that follow.
    identity->GetGameObject().SetHideFlags(125);
}

}  // namespace renderer_tests
