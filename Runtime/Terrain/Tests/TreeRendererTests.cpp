// The tree renderer's instance renderers and per-camera pass: a renderer per resolvable mesh
// tree, the cross-fade's mesh list with its properties and shadows, the nodes for culling,
// the baked light-probe rule, the light globals, colour-space changes and rebuilds.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Core/Memory/PagedLinearBuffer.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Terrain/Tests/TerrainShaderSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Trees/TreeImposterAtlas.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace tree_renderer_tests
{
// Sets up a flat terrain with one mesh prototype and a camera, with helpers to place trees, render
// them and look up a tree's renderer. Camera and trees share x 32, so a tree's d less the camera's
// z is its horizontal distance, and a test can pick fade values by hand.
class TreeRendererTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        // 16 x 16 cells of 8 units: 128 a side.
        data = MakeData(0, [](int, int) { return 0; }, Vector3f(8, 10, 8));
        trees = &data->GetTreeDatabase();
        mesh = Make<Mesh>();
        // This is prototype 0, the default in AddTree. The mesh has no geometry yet; a test that
        // needs draw data fills it before rendering.
        AddPrototype(mesh->GetInstanceID());
        m_Camera = MakeGameObject("camera", "Camera")->QueryComponent<Camera>();
        PlaceCamera(Vector3f(32, 1, 0));
    }
    // Both prototype arrays grow by one entry together, so an index means the same prototype in
    // each. An ID that resolves to no mesh is allowed, and is how a test gets a tree without a
    // renderer.
    void AddPrototype(InstanceID meshID)
    {
        trees->GetTreePrototypes().resize(trees->GetTreePrototypes().size() + 1);
        TreeDatabase::PreparedPrototype prototype;
        prototype.kind = TreeDatabase::kPrototypeMesh;
        prototype.mesh = meshID;
        // Before scaling the tree spans y 0 to 4 and x -1 to 1; the ratio below is 1.9 / 4 =
        // 0.475.
        prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        prototype.billboardWidth = 1.9f;
        prototype.widthToHeightRatio = 0.475f;
        trees->GetPreparedPrototypes().push_back(prototype);
    }
    // A tree d units ahead of the camera along +z.
    void AddTree(float d, int prototype = 0, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        // Positions are fractions of the terrain's side: 32 / 128 = 0.25 comes back as world x 32.
        // As 128 is a power of two, whole units survive the division exactly and can be compared
        // with EXPECT_EQ.
        tree.position = Vector3f(32.0f / 128.0f, 0.0f, d / 128.0f);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = prototype;
        trees->GetInstances().push_back(tree);
    }
    void PlaceCamera(const Vector3f& position) { m_Camera->GetGameObject().QueryTransform()->SetPosition(position); }
    // The distances are the tree distance, the billboard distance and the fade length, in that
    // order.
    void Render(TreeRenderer& renderer, float t, float b, float f, int layer = 5)
    {
        renderer.Render(*m_Camera, m_Lights, layer, t, b, f);
    }
    // Goes from instance index to node index to renderer. The instance must have a node:
    // GetInstanceNode gives -1 for one without, which the cast would turn into a huge index. Look
    // the renderer up again after trees are invalidated and rendered, since the renderers are made
    // anew.
    static LegacyTreeInstanceRenderer& LegacyOf(const TreeRenderer& renderer, size_t instance)
    {
        return *static_cast<LegacyTreeInstanceRenderer*>(renderer.GetLegacyNodes()[(size_t)renderer.GetInstanceNode(instance)].renderer);
    }
    // Gives -1 when the sheet lacks the property. The squash amounts read through it run from 0.04
    // to 1, so a missing value can't pass for a real one.
    static float SheetFloat(LegacyTreeInstanceRenderer& renderer, const char* name)
    {
        ShaderPropertySheet& sheet = renderer.GetInstanceSheet();
        const int index = sheet.FindProperty(PropertyNameToIndex(name), kShaderPropFloat);
        return index >= 0 ? sheet.GetFloat(index) : -1.0f;
    }

    TerrainData* data = nullptr;
    TreeDatabase* trees = nullptr;
    Mesh* mesh = nullptr;
    Camera* m_Camera = nullptr;
    // Stays empty: the renders in these tests run without lights.
    dynamic_array<Light*> m_Lights{kMemTempAlloc};
};

// Nodes are packed, so node and instance indices part as soon as one tree has no mesh. Here
// instances 0, 1 and 2 get nodes 0, none and 1.
TEST_F(TreeRendererTest, EveryResolvableMeshTreeGetsATranslatedRendererWithItsScaledBounds)
{
    AddPrototype(kInstanceIDNone);  // its mesh never resolves
    AddTree(10, 0, 2.0f, 3.0f);
    AddTree(20, 1);
    // A width of 0 still gets a renderer; the tree is marked as zero scale instead of being left
    // out.
    AddTree(30, 0, 0.0f, 1.0f);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    EXPECT_EQ(renderer.GetInstanceNode(0), 0);
    EXPECT_EQ(renderer.GetInstanceNode(1), -1);
    EXPECT_EQ(renderer.GetInstanceNode(2), 1);
    ASSERT_EQ(renderer.GetLegacyNodes().size(), 2u);

    LegacyTreeInstanceRenderer& first = LegacyOf(renderer, 0);
    EXPECT_EQ(first.GetMesh(), mesh);
    const Matrix4x4f& world = first.GetTransformCache().worldMatrix;
    EXPECT_EQ(world.Get(0, 0), 1.0f) << "the scale reaches the shader, not the matrix";
    EXPECT_EQ(world.Get(0, 3), 32.0f);
    EXPECT_EQ(world.Get(2, 3), 10.0f);
    // The prototype's bounds times width 2 and height 3: the centre's y is 2 x 3 = 6, the extents
    // are 1 x 2 = 2 and 2 x 3 = 6. The matrix holds no scale, so the bounds must carry it for
    // culling to fit what is drawn.
    const AABB& bounds = renderer.GetLegacyBounds()[0];
    EXPECT_EQ(bounds.GetCenter().y, 6.0f);
    EXPECT_EQ(bounds.GetExtent().x, 2.0f);
    EXPECT_EQ(bounds.GetExtent().y, 6.0f);
    EXPECT_EQ(first.GetShadowCastingMode(), 1);
    EXPECT_TRUE(first.GetReceiveShadows());
    EXPECT_EQ(first.GetLightProbeUsage(), 1);
    EXPECT_EQ(first.GetReflectionProbeUsage(), 1);
    // Compared whole, so a stray flag fails as well: the node holds shadow casting mode 1 and
    // nothing else.
    EXPECT_EQ(renderer.GetLegacyNodes()[0].flags, 1u << kSceneNodeShadowCastingShift);

    // IsZeroScale takes a node index: 1 is the third tree, as the second has no node.
    EXPECT_FALSE(renderer.IsZeroScale(0));
    EXPECT_TRUE(renderer.IsZeroScale(1));
    EXPECT_EQ(renderer.GetLegacyNodes()[1].flags & kSceneNodeRemovalPending, 0u) << "not the removal bit";
    EXPECT_EQ(renderer.GetRendererPool().GetBlockCount(), 1u);
}

// With distances 100, 50 and 10 the fade starts at 50 and ends at 60. The tree at 40 is whole, the
// one at 55 is half faded and the one at 70 is past the end.
TEST_F(TreeRendererTest, TheCrossFadeKeepsNearTreesAsMeshesWithTheirSquashAndShadows)
{
    AddTree(40);
    AddTree(55);
    AddTree(70);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    Render(renderer, 100, 50, 10);
    ASSERT_EQ(renderer.GetMeshList().size(), 2u) << "the tree at 70 is a billboard";
    EXPECT_EQ(renderer.GetMeshList()[0], 0u);
    EXPECT_EQ(renderer.GetMeshList()[1], 1u);
    EXPECT_FLOAT_EQ(SheetFloat(LegacyOf(renderer, 0), "_SquashAmount"), 1.0f);
    // Fade 0.5 keeps half of the full size and adds 0.04 for the faded half: 0.5 + 0.02 = 0.52.
    // The exact 0.5 also shows that the camera's height of 1 doesn't count in the distance.
    EXPECT_FLOAT_EQ(SheetFloat(LegacyOf(renderer, 1), "_SquashAmount"), 0.5f + 0.5f * 0.04f);
    EXPECT_EQ(LegacyOf(renderer, 0).GetShadowCastingMode(), 1);
    EXPECT_EQ(LegacyOf(renderer, 1).GetShadowCastingMode(), 0) << "fading trees cast no shadows";
    EXPECT_FALSE(LegacyOf(renderer, 1).GetReceiveShadows());
    // The shadow mode is stored twice, on the renderer and in the node's flags, and both must
    // change together when a tree starts to fade.
    EXPECT_EQ(renderer.GetLegacyNodes()[1].flags & kSceneNodeShadowCastingMask, 0u);
    EXPECT_EQ(renderer.GetLayer(), 5);
    EXPECT_EQ(renderer.GetLegacyNodes()[0].layer, 5);
    EXPECT_EQ(LegacyOf(renderer, 0).GetLayer(), 5);
    EXPECT_NE(LegacyOf(renderer, 0).GetInstanceSheet().GetHash(), 0u);

    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    // The two arrays are parallel: entry i of the bounds belongs to entry i of the nodes. They
    // follow the mesh list, so the tree at 70 isn't handed to culling although its renderer
    // exists.
    renderer.CollectSceneNodes(nodes, bounds);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(nodes[0].renderer, &LegacyOf(renderer, 0));
    EXPECT_EQ(nodes[1].renderer, &LegacyOf(renderer, 1));
    EXPECT_EQ(bounds[1].GetCenter().z, renderer.GetLegacyBounds()[1].GetCenter().z);

    // Billboards beyond the trees: no cross-fade, nothing drawn as a mesh beyond T.
    Render(renderer, 50, 100, 10);
    // The start is now the tree distance of 50 and the fade length is 0. The tree at 40 stays,
    // whole, while the one at 55, a mesh in the render before, drops out.
    ASSERT_EQ(renderer.GetMeshList().size(), 1u);
    EXPECT_FLOAT_EQ(SheetFloat(LegacyOf(renderer, 0), "_SquashAmount"), 1.0f);
    // The camera moving away takes the trees out of the list.
    PlaceCamera(Vector3f(32, 1, -500));
    // The nearest tree is now 540 away, beyond both the fade end of 60 and the tree distance of
    // 100. The list is filled afresh by each render, so it ends up empty.
    Render(renderer, 100, 50, 10);
    EXPECT_TRUE(renderer.GetMeshList().empty());
}

// The range is a first probe index and a count, applied by instance index. An instance inside it
// gets first + instance; the others keep index -1 and no fixed flag.
TEST_F(TreeRendererTest, TheBakedRangeFixesTheProbesOfTheInstancesItCovers)
{
    for (int i = 0; i < 6; ++i)
        AddTree(10.0f + (float)i);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    renderer.SetBakedLightProbeRange(10, 5);
    EXPECT_NE(LegacyOf(renderer, 4).GetRendererFlags() & kRendererFixedLightProbeIndex, 0u);
    // 10 + 4 = 14. Instance 4 is the last of the five covered, so instance 5 below checks the edge
    // of the range.
    EXPECT_EQ(LegacyOf(renderer, 4).GetLightProbeIndex(), 14);
    EXPECT_EQ(LegacyOf(renderer, 4).GetTransformCache().lightProbeSearchHint, 14);
    EXPECT_EQ(LegacyOf(renderer, 5).GetRendererFlags() & kRendererFixedLightProbeIndex, 0u) << "interpolates";
    EXPECT_EQ(LegacyOf(renderer, 5).GetLightProbeIndex(), -1);

    // An empty range takes back the flag and index that an earlier range set, so the renderers
    // don't hold on to stale probes.
    renderer.SetBakedLightProbeRange(-1, 0);
    EXPECT_EQ(LegacyOf(renderer, 4).GetRendererFlags() & kRendererFixedLightProbeIndex, 0u);
    EXPECT_EQ(LegacyOf(renderer, 4).GetLightProbeIndex(), -1);

    // Renderers made again keep the current range.
    renderer.SetBakedLightProbeRange(0, 6);
    // The renderers are replaced in the render below, so the range has to live in the tree
    // renderer and be applied again: 0 + 5 = 5 for the last tree.
    renderer.InvalidateTrees(TreeRenderer::kBillboardLeafSize);
    Render(renderer, 100, 50, 10);
    EXPECT_EQ(LegacyOf(renderer, 5).GetLightProbeIndex(), 5);
}

// Passes one light and checks that the global arrays still have their full length, with the unused
// slots written as zero so that no values from earlier lights linger there.
TEST_F(TreeRendererTest, TheFirstFourLightsBecomeTheTreeLightGlobalsAndMissingOnesAreZero)
{
    GameObject* sun = MakeGameObject("sun", "Light");
    sun->QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0), kRotationOrderZXY));
    Light* light = sun->QueryComponent<Light>();
    dynamic_array<Light*> lights(kMemTempAlloc);
    lights.push_back(light);
    // Must be read before the state is created: it tells whether this test made the state and so
    // has to destroy it at the end, or found one that others use.
    const bool made = GetGlobalShaderState() == nullptr;
    CreateGlobalShaderState();
    SetTerrainTreeLightGlobals(lights);

    ShaderPropertySheet& globals = GetGlobalShaderState()->properties;
    const int directions = globals.FindProperty(PropertyNameToIndex("_TerrainTreeLightDirections"), kShaderPropVector);
    const int colors = globals.FindProperty(PropertyNameToIndex("_TerrainTreeLightColors"), kShaderPropVector);
    ASSERT_GE(directions, 0);
    ASSERT_GE(colors, 0);
    EXPECT_EQ(globals.GetArraySize(directions), kTreeLightCount);
    // The property is an array, so its values are read in place as consecutive Vector4f, which is
    // why the size is checked first.
    const Vector4f* d = reinterpret_cast<const Vector4f*>(globals.GetValuePointer(directions));
    const Vector4f* c = reinterpret_cast<const Vector4f*>(globals.GetValuePointer(colors));
    // Turned a quarter about +y the light looks along +x; the direction points back at it.
    EXPECT_NEAR(d[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(d[0].z, 0.0f, 1e-5f);
    EXPECT_EQ(d[0].w, 0.0f);
    EXPECT_EQ(c[0].x, light->GetLightData()->m_FinalColor.r);
    for (int i = 1; i < kTreeLightCount; ++i)
    {
        EXPECT_EQ(d[i].x, 0.0f);
        EXPECT_EQ(d[i].y, 0.0f);
        EXPECT_EQ(c[i].x, 0.0f);
        EXPECT_EQ(c[i].w, 0.0f);
    }
    if (made)
        DestroyGlobalShaderState();
}

// The camera is 400 to 419 units from the trees, well past the fade end of 60 and within the tree
// distance of 1000, so they are all drawn from one leaf's billboard mesh.
TEST_F(TreeRendererTest, AColourSpaceChangeDiscardsTheBillboardMeshes)
{
    for (int i = 0; i < 20; ++i)
        AddTree(200.0f + (float)i);
    GameManager* saved = GetGameManagerIfExists(kPlayerSettingsSlot);
    SetGameManager(kPlayerSettingsSlot, nullptr);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    PlaceCamera(Vector3f(32, 1, -200));
    Render(renderer, 1000, 50, 10);
    ASSERT_EQ(renderer.GetNodesInUse().size(), 1u);
    // The ID is kept, not the pointer: the mesh is destroyed later, and looking up its ID is the
    // way to see that it has gone.
    const InstanceID before = renderer.GetNodesInUse()[0]->billboardMesh->GetInstanceID();
    Render(renderer, 1000, 50, 10);
    EXPECT_EQ(renderer.GetNodesInUse()[0]->billboardMesh->GetInstanceID(), before) << "kept while nothing changes";

    PlayerSettings* settings = Make<PlayerSettings>();
    settings->Reset();
    SetGameManager(kPlayerSettingsSlot, settings);
    // No one tells the renderer of the change; the render itself has to notice that the colour
    // space differs from the one its billboards were built for.
    Render(renderer, 1000, 50, 10);
    SetGameManager(kPlayerSettingsSlot, saved);
    EXPECT_EQ(Object::IDToPointer(before), nullptr) << "the old mesh is gone";
    ASSERT_EQ(renderer.GetNodesInUse().size(), 1u);
    EXPECT_NE(renderer.GetNodesInUse()[0]->billboardMesh, nullptr) << "built again";
}

// InvalidateTrees only marks the trees. The next render makes the renderers before it builds the
// mesh list, so a tree added after construction is in that same frame's list.
TEST_F(TreeRendererTest, InvalidatedTreesAreMadeAgainAtTheNextRenderAndMeshesFollowTheirPrototype)
{
    AddTree(10);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    AddTree(20);
    renderer.InvalidateTrees(TreeRenderer::kBillboardLeafSize);
    EXPECT_EQ(renderer.GetInstanceNode(1), -1) << "not before the render";
    Render(renderer, 100, 50, 10);
    EXPECT_EQ(renderer.GetInstanceNode(1), 1);
    EXPECT_EQ(renderer.GetMeshList().size(), 2u);

    Mesh* other = Make<Mesh>();
    // Changed without InvalidateTrees: a render takes the mesh from the prepared prototype again,
    // so existing renderers pick up a swapped mesh.
    trees->GetPreparedPrototypes()[0].mesh = other->GetInstanceID();
    Render(renderer, 100, 50, 10);
    EXPECT_EQ(LegacyOf(renderer, 0).GetMesh(), other);
    EXPECT_EQ(LegacyOf(renderer, 1).GetMesh(), other);
}
// A near mesh tree's render node: the mesh's draw data, batching allowed, its own sheet, and
// the fixed probe from the baked range; without a mesh no node.
TEST_F(TreeRendererTest, AMeshTreesNodeCarriesItsMeshSheetAndFixedProbe)
{
    const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
    mesh->SetVertices(points, 3);
    const int32_t indices[3] = {0, 1, 2};
    mesh->SetSubMeshCount(1, false);
    ASSERT_TRUE(mesh->SetTriangles(indices, 3, 0, true));
    AddTree(10);
    AddTree(12);
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    // Covers one instance, starting at probe 3, so the first tree has a fixed probe and the second
    // doesn't.
    renderer.SetBakedLightProbeRange(3, 1);
    Render(renderer, 100, 50, 10);

    RenderNodeQueue queue(kMemTempJobAlloc);
    // Takes its pages from the queue's allocator, so it is declared after the queue and is
    // destroyed before it.
    PagedLinearBuffer buffer(queue.GetPageAllocator());
    // Appends an empty node and passes its index in the record for the renderer to fill. The
    // result is the node's index, or -1 when the renderer has nothing to draw.
    const auto flatten = [&](BaseRenderer& r) {
        queue.AppendNode();
        RenderNodeFlattenRecord record = {&r, 0.0f, (uint32_t)queue.GetNodeCount() - 1, &buffer, nullptr};
        return r.FlattenToRenderNode(queue, record);
    };
    LegacyTreeInstanceRenderer& fixed = LegacyOf(renderer, 0);
    // Something else moved the hint since the range was set: the node still gets the probe.
    fixed.GetTransformCache().lightProbeSearchHint = 99;
    const int node = flatten(fixed);
    ASSERT_GE(node, 0);
    const RenderNode& written = queue.GetNode(node);
    EXPECT_EQ(written.batchKeys[0], 3u);
    EXPECT_NE(written.rendererFlags & kRendererFixedLightProbeIndex, 0u);
    // 3 + 0 from the baked range and not the 99 left in the hint: the fixed index wins when the
    // node is written.
    EXPECT_EQ(written.lightProbeSample.tetrahedronIndex, 3);
    // The node points at the renderer's own sheet and holds no copy, so the renderer must live as
    // long as the node is in use.
    EXPECT_EQ(written.propertySheet, &fixed.GetInstanceSheet());
    EXPECT_EQ(written.layer, 5);

    LegacyTreeInstanceRenderer& other = LegacyOf(renderer, 1);
    other.SetMesh(nullptr);
    // The lambda has already appended a node by then, so -1, not the queue's node count, tells
    // that nothing was written.
    EXPECT_EQ(flatten(other), -1);
    queue.Clear();
}
// The far quads: the billboard shader (or "Diffuse" with the terrain shader error), each leaf
// in use and the near billboards queued for this camera with the billboard properties.
class TreeBillboardDrawTest : public TreeRendererTest
{
protected:
    // The base set-up has to come first, as it makes the camera whose list is cleared here. The
    // list starts empty so that the tests can count exactly what a render queues.
    void SetUp() override
    {
        TreeRendererTest::SetUp();
        m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
        m_Mapper = Make<ScriptMapper>();
        SetGameManager(kScriptMapperSlot, m_Mapper);
        m_Camera->GetIntermediateRenderers().Clear();
    }
    // Empties the camera's list while m_Camera is still there, and puts the saved mapper back
    // last, so the test's own mapper stays in its slot during the base tear-down.
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear();
        TreeRendererTest::TearDown();
        SetGameManager(kScriptMapperSlot, m_SavedMapper);
    }
    // Registers the shader by name in the test's mapper, where the tree renderer looks it up, and
    // notes its ID in m_Made with the fixture's other objects.
    Shader* MakeShader(const char* name)
    {
        Shader* shader = terraintest::MakeMappedShader(*m_Mapper, name);
        m_Made.push_back(shader->GetInstanceID());
        return shader;
    }
    static constexpr const char* kMissing =
        "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
    GameManager* m_SavedMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(TreeBillboardDrawTest, AMissingBillboardShaderGivesTheTerrainErrorAndDiffuse)
{
    AddTree(10);
    Shader* diffuse = MakeShader("Diffuse");
    {
        // The shader is looked up in the renderer's constructor, so the capture must already be
        // running. The block ends both before the second renderer is made with its own capture.
        serializetest::LogCapture log;
        TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
        EXPECT_EQ(log.Count(kMissing), 1);
        ASSERT_NE(renderer.GetBillboardMaterial(), nullptr);
        EXPECT_EQ(renderer.GetBillboardMaterial()->GetShader(), diffuse);
        EXPECT_EQ(renderer.GetBillboardMaterial()->GetHideFlags(), 61);
    }
    Shader* billboard = MakeShader("Hidden/TerrainEngine/BillboardTree");
    serializetest::LogCapture none;
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    EXPECT_EQ(none.Count(kMissing), 0);
    // "Diffuse" is still mapped, so this also shows that the billboard shader comes first when
    // both exist.
    EXPECT_EQ(renderer.GetBillboardMaterial()->GetShader(), billboard);
    EXPECT_EQ(renderer.GetBillboardMaterial()->GetTexture(PropertyNameToIndex("_MainTex")),
              (Texture*)renderer.GetImposterAtlas()->GetCurrentTexture());
}

TEST_F(TreeBillboardDrawTest, FarLeavesAndNearBillboardsAreQueuedForTheCameraWithTheBillboardProperties)
{
    MakeShader("Hidden/TerrainEngine/BillboardTree");
    for (int i = 0; i < 20; ++i)
        AddTree(80.0f + (float)i);  // the fade ends at 60: every tree is a billboard
    TreeRenderer renderer(*trees, Vector3f(0, 0, 0));
    Render(renderer, 1000, 50, 10);
    const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
    ASSERT_EQ(renderer.GetNodesInUse().size(), 1u);
    ASSERT_EQ(list.GetCount(), 1u) << "one far leaf";
    const MeshIntermediateRenderer* drawn = static_cast<const MeshIntermediateRenderer*>(list.GetNodes()[0].renderer);
    EXPECT_EQ(drawn->GetMesh(), renderer.GetNodesInUse()[0]->billboardMesh);
    EXPECT_EQ(drawn->GetMaterialID(0), renderer.GetBillboardMaterial()->GetInstanceID());
    EXPECT_EQ(drawn->GetLayer(), 5);
    EXPECT_EQ(drawn->GetTransformCache().worldMatrix.Get(0, 3), 0.0f) << "world-space quads";
    const ShaderPropertySheet* sheet = drawn->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    const int distances = sheet->FindProperty(PropertyNameToIndex("_TreeBillboardDistances"), kShaderPropVector);
    ASSERT_GE(distances, 0);
    // The shader gets the tree distance squared, so it can be compared with a squared distance
    // without a root.
    EXPECT_EQ(sheet->GetVector(distances).x, 1000.0f * 1000.0f);

    // From z 25 the leaf straddles the fade end: trees 55 to 59 away are meshes, the rest near
    // billboards in one mesh.
    m_Camera->GetIntermediateRenderers().Clear();
    // The trees at 80 to 99 are now 55 to 74 away. The one at exactly 60 has a fade of 0 and
    // counts as a billboard, which gives 5 meshes and 15 near billboards.
    PlaceCamera(Vector3f(32, 1, 25));
    Render(renderer, 1000, 50, 10);
    EXPECT_EQ(renderer.GetNodesInUse().size(), 0u);
    EXPECT_EQ(renderer.GetMeshList().size(), 5u);
    EXPECT_EQ(renderer.GetNearBillboards().size(), 15u);
    ASSERT_EQ(list.GetCount(), 1u) << "the near mesh";
    EXPECT_EQ(static_cast<const MeshIntermediateRenderer*>(list.GetNodes()[0].renderer)->GetMesh(),
              renderer.GetNearBillboardMeshes()[0]);
}
}  // namespace tree_renderer_tests
