// LOD-group trees of a tree renderer: one LOD renderer per distinct mesh renderer with its
// level mask, the billboard of the last level, the instances' groups in the renderer's own
// LOD group manager, the wind asset search over the levels and the once-a-frame wind.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Renderers/Billboards/BillboardAsset.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tree/Tree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

namespace tree_lod_tree_tests
{
// Builds one LOD-group prototype and its instances for the tests. A test calls SetLevels and
// AddTree first and constructs the TreeRenderer afterwards, because nodes, LOD records and wind
// records are already expected right after construction. SetLevels appends a prepared prototype
// while AddTree refers to index 0, so it is meant to be called once per test.
class TreeLODTreeTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        data = MakeData(0, [](int, int) { return 0; }, Vector3f(8, 10, 8));
        trees = &data->GetTreeDatabase();
        mesh = Make<Mesh>();
        windMaterial = Make<Material>();
        // This entry is what separates the two materials: plainMaterial gets no _WindQuality, and
        // the last test relies on that to keep wind off a renderer.
        windMaterial->GetSavedProperties().FloatEntry(FastPropertyName(PropertyNameToIndex("_WindQuality"))) = 3.0f;
        plainMaterial = Make<Material>();
        asset = Make<SpeedTreeWindAsset>();
        asset->AwakeAfterLoad(0);
        group = MakeGameObject("lod tree", "LODGroup")->QueryComponent<LODGroup>();
        // With size 1 a tree's world size is simply its larger scale term, which keeps the
        // expected LOD records easy to read.
        group->SetSize(1.0f);
    }

    // Makes one mesh renderer for a LOD level. The wind asset sits on the Tree component, so it is
    // ignored when withTree is false; withTree with a null asset gives a level that has a Tree but
    // no wind.
    MeshRenderer* MakeMeshRenderer(Material* material, bool withTree, SpeedTreeWindAsset* wind)
    {
        GameObject* object = withTree ? MakeGameObject("level", "MeshFilter", "MeshRenderer", "Tree")
                                      : MakeGameObject("level", "MeshFilter", "MeshRenderer");
        // All levels share one mesh, so LOD renderers that come out separate were told apart by
        // their mesh renderer and not by the mesh.
        object->QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        MeshRenderer* renderer = object->QueryComponent<MeshRenderer>();
        // The slot has to exist before material 0 can be assigned to it.
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        if (withTree)
            object->QueryComponent<Tree>()->SetWindAsset(PPtr<SpeedTreeWindAsset>(wind));
        return renderer;
    }

    // The material goes on the billboard asset, not on the renderer, so that is where its wind
    // quality is found.
    BillboardRenderer* MakeBillboard(Material* material)
    {
        BillboardRenderer* renderer = MakeGameObject("billboard", "BillboardRenderer")->QueryComponent<BillboardRenderer>();
        BillboardAsset* billboard = Make<BillboardAsset>();
        billboard->SetMaterial(material);
        renderer->SetBillboard(billboard);
        return renderer;
    }

    // The outer index is the LOD level. Listing the same renderer under several levels is how a
    // test asks for a mask with several bits. The billboard is passed a second time because the
    // prepared prototype names it apart from the levels; null means the prototype has none.
    void SetLevels(const std::vector<std::vector<Renderer*>>& levels, BillboardRenderer* billboard)
    {
        group->GetLODs().resize(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
        {
            // Gives 0.5, 0.25, 0.167, 0.125 and so on, so each level's screen height is below that
            // of the level before it.
            group->GetLODs()[i].screenRelativeHeight = 0.5f / (float)(i + 1);
            for (Renderer* renderer : levels[i])
                group->GetLODs()[i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
        }
        trees->GetTreePrototypes().resize(1);
        TreeDatabase::PreparedPrototype prototype;
        prototype.kind = TreeDatabase::kPrototypeLODGroup;
        prototype.lodGroup = group->GetInstanceID();
        prototype.billboardRenderer = billboard != nullptr ? billboard->GetInstanceID() : kInstanceIDNone;
        // Centred 2 above the tree's foot; the wind record's bounds are later checked against this
        // centre.
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        trees->GetPreparedPrototypes().push_back(prototype);
    }

    // Takes x and z in world units and stores them as fractions of the 128 unit terrain: 20
    // becomes 0.15625 and is read back as 20 from the LOD record. Height stays 0 since the terrain
    // is flat.
    void AddTree(float x, float z, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x / 128.0f, 0.0f, z / 128.0f);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.index = 0;
        trees->GetInstances().push_back(tree);
    }

    // The downcast holds because the nodes in a tree renderer's LOD list point at tree instance
    // renderers. Callers cast further only where the kind is known from the level setup.
    static TreeInstanceRenderer& NodeRenderer(const TreeRenderer& renderer, size_t node)
    {
        return *static_cast<TreeInstanceRenderer*>(renderer.GetLODNodes()[node].renderer);
    }

    TerrainData* data = nullptr;
    TreeDatabase* trees = nullptr;
    Mesh* mesh = nullptr;
    Material* windMaterial = nullptr;
    Material* plainMaterial = nullptr;
    SpeedTreeWindAsset* asset = nullptr;
    LODGroup* group = nullptr;
};

TEST_F(TreeLODTreeTest, ADistinctMeshRendererIsOneLODRendererWithTheMaskOfItsLevels)
{
    MeshRenderer* shared = MakeMeshRenderer(windMaterial, false, nullptr);
    MeshRenderer* last = MakeMeshRenderer(windMaterial, false, nullptr);
    BillboardRenderer* billboard = MakeBillboard(windMaterial);
    // The shared renderer fills levels 0 and 1, so its mask is 1 + 2 = 0b011; the last one has
    // level 2, 0b100, and the billboard level 3, 0b1000.
    SetLevels({{shared}, {shared}, {last}, {billboard}}, billboard);
    AddTree(10, 10);
    AddTree(20, 20, 2.0f, 1.0f);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));

    ASSERT_EQ(renderer.GetPrototypeRenderData().size(), 1u);
    const auto& entries = renderer.GetPrototypeRenderData()[0].lodRenderers;
    // The billboard is not among these entries; it is added to the nodes separately, after an
    // instance's mesh renderers.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].lodMask, 0b011);
    EXPECT_EQ(entries[1].lodMask, 0b100);

    ASSERT_EQ(renderer.GetLODNodes().size(), 6u) << "two mesh renderers and a billboard per instance";
    EXPECT_EQ(renderer.GetInstanceNode(0), 0);
    EXPECT_EQ(renderer.GetInstanceNode(1), 3);
    const int slot = renderer.GetLODGroupManager().GetRegistrySlot();
    EXPECT_GT(slot, 0) << "registered beside the scene's manager";
    const uint8_t masks[3] = {0b011, 0b100, 0b1000};
    const TreeInstanceRenderer::Kind kinds[3] = {TreeInstanceRenderer::kLOD, TreeInstanceRenderer::kLOD,
                                                 TreeInstanceRenderer::kBillboard};
    // Nodes lie instance by instance, three apiece. Node 4, for example, is 4 % 3 = 1, the second
    // mesh renderer, of instance 4 / 3 = 1, whose LOD group is 2.
    for (size_t i = 0; i < 6; ++i)
    {
        const SceneNode& node = renderer.GetLODNodes()[i];
        EXPECT_EQ(node.lodLevelMask, masks[i % 3]) << i;
        EXPECT_EQ(NodeRenderer(renderer, i).GetKind(), kinds[i % 3]) << i;
        EXPECT_EQ(node.lodManagerIndex, (uint16_t)slot);
        EXPECT_EQ(node.flags & kSceneNodeLODGroupMask, (uint32_t)(i / 3 + 1)) << "slot 0 is the placeholder";
    }
    EXPECT_EQ(static_cast<LODTreeInstanceRenderer&>(NodeRenderer(renderer, 0)).GetMesh(), mesh);
    EXPECT_EQ(static_cast<BillboardTreeInstanceRenderer&>(NodeRenderer(renderer, 2)).GetAsset(), billboard->GetBillboard());

    // Group size 1, unit prototype scale: width term 2 beats height term 1.
    const LODGroupManager& manager = renderer.GetLODGroupManager();
    // One placeholder at index 0 plus one record per instance, so instance i has record i + 1.
    ASSERT_EQ(manager.GetRecordCount(), 3);
    EXPECT_FLOAT_EQ(manager.GetRecord(1).worldSize, 1.0f);
    EXPECT_FLOAT_EQ(manager.GetRecord(2).worldSize, 2.0f);
    const Vector3f& point = manager.GetRecord(2).worldReferencePoint;
    EXPECT_FLOAT_EQ(point.x, 20.0f);
    EXPECT_FLOAT_EQ(point.z, 20.0f);

    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    renderer.CollectSceneNodes(nodes, bounds);
    EXPECT_EQ(nodes.size(), 6u) << "LOD-group trees are always handed to culling";

    EXPECT_TRUE(renderer.GetWindRecords().empty()) << "no wind asset";
}

TEST_F(TreeLODTreeTest, TheOwnManagerFollowsTheSceneBiasTimesTheTerrainFactorAndNodesTheLayer)
{
    SetLevels({{MakeMeshRenderer(windMaterial, false, nullptr)}}, nullptr);
    AddTree(10, 10);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    renderer.SetLODBiasFactor(0.5f);
    LODGroupManager& scene = GetLODGroupManager();
    // The scene's manager is global, so its values are saved here and written back at the end. The
    // checks between are EXPECTs, which carry on after a failure and let the restore run.
    const float bias = scene.GetLODBias();
    const int level = scene.GetMaximumLODLevel();
    scene.SetLODBias(3.0f);
    scene.SetMaximumLODLevel(1);
    Camera* camera = MakeGameObject("camera", "Camera")->QueryComponent<Camera>();
    dynamic_array<Light*> lights(kMemTempAlloc);
    {
        threads_test::LogCapture quiet;
        renderer.Render(*camera, lights, 7, 100, 50, 10);
    }
    // The scene bias of 3 times the factor 0.5. The maximum level is taken over unscaled, and the
    // layer on the node is the 7 passed to Render.
    EXPECT_FLOAT_EQ(renderer.GetLODGroupManager().GetLODBias(), 1.5f);
    EXPECT_EQ(renderer.GetLODGroupManager().GetMaximumLODLevel(), 1);
    EXPECT_EQ(renderer.GetLODNodes()[0].layer, 7);
    scene.SetLODBias(bias);
    scene.SetMaximumLODLevel(level);
}

TEST_F(TreeLODTreeTest, TheWindAssetComesFromTheFirstLevelWhoseTreeHasOne)
{
    // Has a Tree component without an asset, so the search must go on to the second level instead
    // of stopping at the first Tree it meets.
    MeshRenderer* first = MakeMeshRenderer(windMaterial, true, nullptr);
    MeshRenderer* second = MakeMeshRenderer(windMaterial, true, asset);
    SetLevels({{first}, {second}}, nullptr);
    AddTree(10, 10);
    AddTree(30, 30);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    ASSERT_EQ(renderer.GetPrototypeRenderData().size(), 1u);
    EXPECT_EQ(renderer.GetPrototypeRenderData()[0].windAsset, asset);
    ASSERT_EQ(renderer.GetWindRecords().size(), 2u);
    // The second tree's record, at x = 30, so that a mix-up between instances would show in the
    // bounds.
    const TreeRenderer::TreeWindData& record = renderer.GetWindRecords()[1];
    EXPECT_EQ(record.asset, asset);
    // Fatal on purpose, since the sheet is dereferenced two lines further on.
    ASSERT_NE(record.meshSheet, nullptr);
    EXPECT_EQ(record.billboardSheet, nullptr) << "no billboard level";
    EXPECT_FALSE(record.meshSheet->IsEmpty()) << "set up after creation";
    // The prototype's centre (0, 2, 0) moved to the tree at (30, 0, 30).
    EXPECT_FLOAT_EQ(record.bounds.GetCenter().x, 30.0f);
    EXPECT_FLOAT_EQ(record.bounds.GetCenter().y, 2.0f);
}

TEST_F(TreeLODTreeTest, VisibleRenderersOfOneInstanceEvaluateItsWindOnce)
{
    MeshRenderer* level = MakeMeshRenderer(windMaterial, true, asset);
    BillboardRenderer* billboard = MakeBillboard(windMaterial);
    SetLevels({{level}, {billboard}}, billboard);
    AddTree(10, 10);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    ASSERT_EQ(renderer.GetLODNodes().size(), 2u);
    ASSERT_EQ(renderer.GetWindRecords().size(), 1u);

    MakeGameObject("zone", "WindZone");  // directional
    SpeedTreeWindManager& winds = SpeedTreeWindManager::GetInstance();
    // Moves the wind clock on, so that the time stored by an evaluation can be told from an
    // earlier one.
    winds.Update(winds.GetTime() + 1.0f);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    renderer.CollectSceneNodes(nodes, bounds);
    uint8_t handled[2] = {0, 0};
    // Indices into the collected nodes: 0 is the mesh level, 1 the billboard of the same instance.
    const int32_t lod = 0, board = 1;
    // Handled flags belong to the caller, one per node. They start at 0 and the call sets them for
    // the nodes it deals with.
    TreeRenderer::UpdateVisibleTreeWind(&lod, 1, nodes.data(), handled);
    // A copy, not a reference, so the later checks compare against the first evaluation.
    const float evaluatedAt = renderer.GetWindRecords()[0].state.time;
    EXPECT_EQ(evaluatedAt, winds.GetTime());
    EXPECT_EQ(renderer.GetWindRecords()[0].flags, TreeRenderer::kWindEvaluated | TreeRenderer::kWindActive);
    EXPECT_EQ(renderer.GetWindRecords()[0].flags & TreeRenderer::kWindEvaluated, TreeRenderer::kWindEvaluated);
    // The clock moves again without a new collection. If the billboard evaluated the wind itself,
    // the stored time would become half a second later.
    winds.Update(winds.GetTime() + 0.5f);
    TreeRenderer::UpdateVisibleTreeWind(&board, 1, nodes.data(), handled);
    EXPECT_EQ(renderer.GetWindRecords()[0].state.time, evaluatedAt) << "the billboard reuses this frame's evaluation";
    EXPECT_EQ(handled[0], 1);
    EXPECT_EQ(handled[1], 1);

    // Hides the fixture's mesh member for the rest of the test.
    auto& mesh = static_cast<LODTreeInstanceRenderer&>(NodeRenderer(renderer, 0));
    auto& board2 = static_cast<BillboardTreeInstanceRenderer&>(NodeRenderer(renderer, 1));
    // One evaluation serves both renderers, yet each binds its own sheet: the mesh takes meshSheet
    // and the billboard billboardSheet.
    EXPECT_EQ(mesh.GetTransformCache().propertySheet, renderer.GetWindRecords()[0].meshSheet);
    EXPECT_TRUE(mesh.windActive);
    EXPECT_FALSE(board2.noWind) << "its material has a wind quality";
    EXPECT_EQ(board2.GetTransformCache().propertySheet, renderer.GetWindRecords()[0].billboardSheet);
    EXPECT_EQ(board2.windPhase, renderer.GetWindRecords()[0].state.phases[0]);

    // A handled node is skipped; the next collection starts a new frame.
    TreeRenderer::UpdateVisibleTreeWind(&lod, 1, nodes.data(), handled);
    EXPECT_EQ(renderer.GetWindRecords()[0].state.time, evaluatedAt);
    // Collecting is what begins a frame for wind: the current flags move to previousFlags and are
    // cleared, which lets the record be evaluated again.
    renderer.CollectSceneNodes(nodes, bounds);
    EXPECT_EQ(renderer.GetWindRecords()[0].flags, 0);
    EXPECT_EQ(renderer.GetWindRecords()[0].previousFlags & TreeRenderer::kWindEvaluated, TreeRenderer::kWindEvaluated);
    // Clearing the record's flags isn't enough. A node still marked as handled would be skipped,
    // so the caller resets its own array too.
    handled[0] = handled[1] = 0;
    TreeRenderer::UpdateVisibleTreeWind(&lod, 1, nodes.data(), handled);
    EXPECT_EQ(renderer.GetWindRecords()[0].state.time, winds.GetTime());
}

TEST_F(TreeLODTreeTest, OutsidePlayVisibleTreesEvaluateNoWind)
{
    MeshRenderer* level = MakeMeshRenderer(windMaterial, true, asset);
    SetLevels({{level}}, nullptr);
    AddTree(10, 10);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    ASSERT_EQ(renderer.GetWindRecords().size(), 1u);
    MakeGameObject("zone", "WindZone");
    SpeedTreeWindManager& winds = SpeedTreeWindManager::GetInstance();
    // Advances the clock past the stored time, so that an evaluation outside play would be
    // noticed.
    winds.Update(winds.GetTime() + 1.0f);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    renderer.CollectSceneNodes(nodes, bounds);
    uint8_t handled = 0;
    const int32_t index = 0;
    const float before = renderer.GetWindRecords()[0].state.time;
    // A global switch, set back right after the one call under test and before any check.
    SetWorldPlayingForTests(false);
    TreeRenderer::UpdateVisibleTreeWind(&index, 1, nodes.data(), &handled);
    SetWorldPlayingForTests(true);
    // Leaving the node unmarked matters: the repeat call below reuses this array and would
    // otherwise skip the node.
    EXPECT_EQ(handled, 0) << "not even marked";
    EXPECT_EQ(renderer.GetWindRecords()[0].flags, 0);
    EXPECT_EQ(renderer.GetWindRecords()[0].state.time, before);
    // Playing again, the same call evaluates it.
    TreeRenderer::UpdateVisibleTreeWind(&index, 1, nodes.data(), &handled);
    EXPECT_EQ(renderer.GetWindRecords()[0].state.time, winds.GetTime());
}

// The level's Tree does have a wind asset, so a wind record exists; the material alone keeps the
// renderer from using it.
TEST_F(TreeLODTreeTest, AFirstMaterialWithoutWindQualityNeverBindsAWindSheet)
{
    MeshRenderer* level = MakeMeshRenderer(plainMaterial, true, asset);
    SetLevels({{level}}, nullptr);
    AddTree(10, 10);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    ASSERT_EQ(renderer.GetLODNodes().size(), 1u);
    auto& lod = static_cast<LODTreeInstanceRenderer&>(NodeRenderer(renderer, 0));
    // Already decided at construction, before any node is collected or wind updated.
    EXPECT_TRUE(lod.noWind);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    renderer.CollectSceneNodes(nodes, bounds);
    uint8_t handled = 0;
    const int32_t index = 0;
    TreeRenderer::UpdateVisibleTreeWind(&index, 1, nodes.data(), &handled);
    // The call above names this node as visible, yet no sheet is bound and the record's flags stay
    // at 0.
    EXPECT_EQ(lod.GetTransformCache().propertySheet, nullptr);
    EXPECT_FALSE(lod.windActive) << "keeps batch key 3";
    EXPECT_EQ(renderer.GetWindRecords()[0].flags, 0) << "never evaluated";
}
}  // namespace tree_lod_tree_tests
