// The terrain component and the terrain manager: defaults and the old material type, camera
// sets (unused frames, destroyed cameras, moves), change notification, the user list, the
// neighbour check, the height query, lightmap indices and the patch meshes.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Terrain/Details/DetailRenderer.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace terrain_component_tests
{
// Culls terrains with cameras and checks what the components and the terrain manager hold
// afterwards. Time comes from s_Clock through a time manager of the fixture's own, so Frames can
// step it without waiting. In most camera tests a first cull creates the renderer set for a
// camera, then the data, the transform or a setting changes, and a later cull or query shows
// whether the set was kept, dropped or rebuilt. The remaining tests need no camera and read stored
// fields, heights, lightmap indices or patch meshes. The clock value runs on from test to test, so
// SetUp resets the manager's clocks against it.
double s_Clock = 0.0;
double ReadClock() { return s_Clock; }

class TerrainComponentTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        // Installed before the manager is made and reset, so that its clocks start from s_Clock
        // and not from real time.
        TimeManager::SetRealTimeFunction(&ReadClock);
        m_Time = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_Time->ResetClocks(true);
        SetGameManager(kTimeManagerSlot, m_Time);
        m_Parameters = CameraCullingParameters{};
        // All 32 layers pass. The culling mask test narrows this for itself.
        m_Parameters.cullingMask = ~0u;
    }
    void TearDown() override
    {
        // The base teardown runs while the time manager is still in its slot. The slot is then
        // emptied before the manager is destroyed, so that nothing can reach a dead manager
        // through it.
        TerrainFixture::TearDown();
        SetGameManager(kTimeManagerSlot, nullptr);
        DestroyObjectImmediate(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    // Each step moves the clock by 20 ms and runs one Update, which is what counts as a frame when
    // the age of a camera set is measured.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            s_Clock += 0.02;
            m_Time->Update();
        }
    }

    // A terrain game object at the position drawing the data.
    Terrain* MakeTerrain(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = MakeGameObject("terrain", "Terrain");
        gameObject->QueryTransform()->SetPosition(position);
        Terrain* terrain = gameObject->QueryComponent<Terrain>();
        // Without data the terrain is still a valid component, which the tests of defaults, stored
        // fields and lightmap values use.
        terrain->SetTerrainData(data != nullptr ? data->GetInstanceID() : kInstanceIDNone);
        return terrain;
    }

    Camera* MakeCamera(const Vector3f& position = Vector3f(0, 100, 0))
    {
        GameObject* gameObject = MakeGameObject("camera", "Camera");
        gameObject->QueryTransform()->SetPosition(position);
        return gameObject->QueryComponent<Camera>();
    }

    // One level means 33 by 33 samples, that is 2 by 2 patches of 17 by 17 with shared edges.
    // Level 0 is a single patch.
    TerrainData* FlatData(int levels = 1) { return MakeData(levels, [](int, int) { return 0; }); }

    void Cull(const Camera& camera) { GetTerrainManager()->CullAllTerrains(camera, m_Parameters); }

    TimeManager* m_Time = nullptr;
    CameraCullingParameters m_Parameters;
};

TEST_F(TerrainComponentTest, ANewTerrainHoldsTheDefaults)
{
    Terrain* terrain = MakeTerrain(nullptr);
    EXPECT_EQ(terrain->GetHeightmapPixelError(), 5.0f);
    EXPECT_EQ(terrain->GetSplatMapDistance(), 1000.0f);
    EXPECT_EQ(terrain->GetTreeDistance(), 5000.0f);
    EXPECT_EQ(terrain->GetTreeBillboardDistance(), 50.0f);
    EXPECT_EQ(terrain->GetTreeCrossFadeLength(), 5.0f);
    EXPECT_EQ(terrain->GetTreeMaximumFullLODCount(), 50);
    EXPECT_EQ(terrain->GetDetailObjectDistance(), 80.0f);
    EXPECT_EQ(terrain->GetDetailObjectDensity(), 1.0f);
    // Both 16-bit halves, static in the low one and dynamic in the high one, hold 65535, one of
    // the two reserved indices.
    EXPECT_EQ(terrain->GetLightmapIndices(), 0xFFFFFFFFu);
    for (int i = 0; i < 2; ++i)
    {
        // Scale 1 and offset 0, which leaves the coordinates as they are, for both the static and
        // the dynamic lightmap.
        const Vector4f s = terrain->GetLightmapScaleOffset(i);
        EXPECT_TRUE(s.x == 1 && s.y == 1 && s.z == 0 && s.w == 0) << i;
    }
    EXPECT_EQ(terrain->GetRenderFlags(), 7);
    EXPECT_EQ(terrain->GetLegacySpecular(), ColorRGBA32(127, 127, 127, 255));
    EXPECT_EQ(terrain->GetMaterialType(), Terrain::kMaterialBuiltInStandard);
    EXPECT_EQ(terrain->GetWorldBounds(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))) << "no data: an empty box at the position";
}

// The stored form's field tree, written out from its table.
std::string Line(int depth, const std::string& type, const std::string& name, int size, unsigned flags, const char* extra = "")
{
    // Long enough for every line of the table. snprintf would cut a longer one short, and the
    // comparison would then fail.
    char text[256];
    // The indent is an empty string padded to twice the depth, so depth 2 starts with four spaces.
    // The extra text, used for versions, sits between the size and the flags.
    snprintf(text, sizeof(text), "%*s%s %s size=%d%s flags=0x%x\n", depth * 2, "", type.c_str(), name.c_str(), size, extra, flags);
    return text;
}

// A reference takes 12 bytes, a 4-byte file ID and an 8-byte path ID, and both children carry the
// flags of the reference itself.
std::string Ref(const char* type, const char* name, unsigned flags = 0)
{
    return Line(1, type, name, 12, flags) + Line(2, "int", "m_FileID", 4, flags) + Line(2, "SInt64", "m_PathID", 8, flags);
}

// Four floats make 16 bytes. The components repeat the flags of the vector.
std::string Vec4(const char* name, unsigned flags)
{
    std::string out = Line(1, "Vector4f", name, 16, flags);
    for (const char* c : {"x", "y", "z", "w"})
        out += Line(2, "float", c, 4, flags);
    return out;
}

// The whole tree is compared as one text, so a field that is renamed, moved, resized or flagged
// differently fails here. Such a change affects how stored terrains are read.
TEST_F(TerrainComponentTest, TheTreeIsTheStoredFormsFieldTree)
{
    const unsigned kAligned = 0x4000, kLightmap = 0x800001;
    // 161 is the plain sum of the field sizes without alignment padding: 129 bytes up to
    // m_BakeLightProbesForTrees and 32 for the last two vectors. A new field changes this number
    // as well as adding its own line.
    std::string expected = Line(0, "Terrain", "Base", 161, 0x8000, " version=3") + Ref("PPtr<GameObject>", "m_GameObject", 0x41) +
                           Line(1, "UInt8", "m_Enabled", 1, 0x4101) + Ref("PPtr<TerrainData>", "m_TerrainData");
    for (const char* name : {"m_TreeDistance", "m_TreeBillboardDistance", "m_TreeCrossFadeLength"})
        expected += Line(1, "float", name, 4, 0);
    expected += Line(1, "int", "m_TreeMaximumFullLODCount", 4, 0);
    for (const char* name : {"m_DetailObjectDistance", "m_DetailObjectDensity", "m_HeightmapPixelError", "m_SplatMapDistance"})
        expected += Line(1, "float", name, 4, 0);
    expected += Line(1, "int", "m_HeightmapMaximumLOD", 4, 0) + Line(1, "bool", "m_CastShadows", 1, 0) +
                Line(1, "bool", "m_DrawHeightmap", 1, 0) + Line(1, "bool", "m_DrawTreesAndFoliage", 1, kAligned) +
                Line(1, "int", "m_ReflectionProbeUsage", 4, 0) + Line(1, "int", "m_MaterialType", 4, 0) +
                Line(1, "ColorRGBA", "m_LegacySpecular", 4, 0, " version=2") + Line(2, "unsigned int", "rgba", 4, 1) +
                Line(1, "float", "m_LegacyShininess", 4, 0) + Ref("PPtr<Material>", "m_MaterialTemplate") +
                Line(1, "UInt16", "m_LightmapIndex", 2, kLightmap) + Line(1, "UInt16", "m_LightmapIndexDynamic", 2, kLightmap) +
                Vec4("m_LightmapTilingOffset", kLightmap) + Vec4("m_LightmapTilingOffsetDynamic", kLightmap) +
                Line(1, "bool", "m_BakeLightProbesForTrees", 1, kAligned) + Vec4("m_DynamicUVST", kLightmap) +
                Vec4("m_ChunkDynamicUVST", kLightmap);
    Terrain* terrain = MakeTerrain(nullptr);
    EXPECT_EQ(std::string(DumpTypeTree(serializetest::TreeOf(*terrain)).c_str()), expected);
}

// A version-2 terrain as an old file stores it: the template without the material type.
struct OldTerrain
{
    PPtr<Material> materialTemplate;
    // Written in both cases of the test, which expect two different types. The result therefore
    // has to come from the template and not from this number.
    int32_t materialType = 2;
    // The generated tree gets this as its root type, so the old form passes for a stored Terrain.
    static const char* GetTypeString() { return "Terrain"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version marks the data as older than the current 3, which makes the reader derive
        // the material type.
        transfer.SetVersion(2);
        transfer.Transfer(materialType, "m_MaterialType");
        transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    }
};

TEST_F(TerrainComponentTest, Version2TerrainsTakeTheirMaterialTypeFromTheTemplate)
{
    // Only the reference counts, not what it points to, so the ID of any object serves as the
    // template.
    Object* material = Make<ObjectsTestNamed>();
    for (bool withTemplate : {true, false})
    {
        OldTerrain old;
        if (withTemplate)
            old.materialTemplate = PPtr<Material>::FromInstanceID(material->GetInstanceID());
        // The tree describes the old layout and goes to the reader together with the bytes. The
        // tree of a current Terrain would not match them.
        TypeTree tree;
        GenerateTypeTree(old, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(old, bytes);
        Terrain* terrain = MakeTerrain(nullptr);
        serializetest::ConvertingRead(*terrain, tree, serializetest::ToVector(bytes));
        EXPECT_EQ(terrain->GetMaterialType(), withTemplate ? Terrain::kMaterialCustom : Terrain::kMaterialBuiltInLegacyDiffuse);
    }
    Terrain* current = MakeTerrain(nullptr);
    std::vector<uint8_t> bytes = serializetest::WriteObject(*current);
    Terrain* back = MakeTerrain(nullptr);
    serializetest::ConvertingRead(*back, serializetest::TreeOf(*current), bytes);
    EXPECT_EQ(back->GetMaterialType(), Terrain::kMaterialBuiltInStandard) << "version 3 keeps its type";
}

// The limit is exclusive: a set unused for 100 frames stays and one unused for 101 goes.
TEST_F(TerrainComponentTest, CameraSetsUnusedForMoreThan100FramesAreDropped)
{
    for (int unused : {100, 101})
    {
        Terrain* terrain = MakeTerrain(FlatData());
        Camera* camera = MakeCamera();
        Cull(*camera);
        ASSERT_EQ(terrain->GetCameraRendererSets().size(), 1u);
        Frames(unused);
        // Called directly, because another cull with this camera would use the set again and start
        // its age afresh.
        terrain->CollectUnusedCameraRenderers();
        EXPECT_EQ(terrain->GetCameraRendererSets().size(), unused == 100 ? 1u : 0u) << unused;
    }
}

TEST_F(TerrainComponentTest, ADestroyedCamerasSetGoes)
{
    Terrain* terrain = MakeTerrain(FlatData());
    Camera* gone = MakeCamera();
    Camera* kept = MakeCamera();
    Cull(*gone);
    Cull(*kept);
    ASSERT_EQ(terrain->GetCameraRendererSets().size(), 2u);
    // Destroying the game object takes its camera with it. The set is looked for only after the
    // next cull by the other camera, so the test leaves open at which of the two moments it goes.
    DestroyObjectImmediate(gone->GetGameObjectPtr(), true);
    Cull(*kept);
    ASSERT_EQ(terrain->GetCameraRendererSets().size(), 1u);
    EXPECT_EQ(terrain->GetCameraRendererSets()[0].camera, kept->GetInstanceID());
}

TEST_F(TerrainComponentTest, MovingFlushesAndTheSetsAreRebuiltAtTheNewPlace)
{
    Terrain* terrain = MakeTerrain(FlatData());
    Camera* camera = MakeCamera();
    Cull(*camera);
    const TerrainPatchRenderer* before = terrain->GetCameraRendererSets()[0].patchRenderer;
    Cull(*camera);
    EXPECT_EQ(terrain->GetCameraRendererSets()[0].patchRenderer, before) << "not moved: kept";
    // A thousandth of a unit is enough to count as a move, so the position check must not have a
    // tolerance as large as that.
    terrain->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.001f, 0, 0));
    Cull(*camera);
    ASSERT_EQ(terrain->GetCameraRendererSets().size(), 1u);
    // Compares the position and not the pointer: the new renderer may lie at the address of the
    // old one, so an equal address would prove nothing. The old pointer must not be followed after
    // the flush.
    EXPECT_EQ(terrain->GetCameraRendererSets()[0].patchRenderer->GetPosition(), Vector3f(0.001f, 0, 0));
}

// Flag 8 drops the sets at once and leaves nothing pending, even together with 16. The other flags
// listed keep the set and wait. In every case the next cull ends with one set and no pending
// change.
TEST_F(TerrainComponentTest, ChangeFlagsActAtOnceOrAtTheNextCull)
{
    struct Case
    {
        int flags;
        size_t setsAfter;
        int pendingAfter;
    } cases[] = {{8, 0, 0}, {256, 1, 256}, {16, 1, 16}, {8 | 16, 0, 0}, {4, 1, 4}};
    for (const Case& c : cases)
    {
        TerrainData* data = FlatData();
        Terrain* terrain = MakeTerrain(data);
        Camera* camera = MakeCamera();
        Cull(*camera);
        // Reaches the terrain through the user list of the data, so the terrain must have been
        // given this data first.
        data->UpdateUsers(c.flags);
        EXPECT_EQ(terrain->GetCameraRendererSets().size(), c.setsAfter) << c.flags;
        EXPECT_EQ(terrain->GetPendingChanges(), c.pendingAfter) << c.flags;
        Cull(*camera);
        EXPECT_EQ(terrain->GetPendingChanges(), 0) << c.flags;
        EXPECT_EQ(terrain->GetCameraRendererSets().size(), 1u) << c.flags;
    }
}

TEST_F(TerrainComponentTest, SettingTheSameDataAgainDoesNotFlush)
{
    TerrainData* data = FlatData();
    Terrain* terrain = MakeTerrain(data);
    Camera* camera = MakeCamera();
    Cull(*camera);
    // An unchanged ID must not cost the camera sets, which would all have to be built again.
    terrain->SetTerrainData(data->GetInstanceID());
    EXPECT_EQ(terrain->GetCameraRendererSets().size(), 1u);
    // Other data drops the sets at once, without waiting for a cull.
    terrain->SetTerrainData(FlatData()->GetInstanceID());
    EXPECT_EQ(terrain->GetCameraRendererSets().size(), 0u);
    EXPECT_EQ(data->GetUsers().size(), 0u) << "the old data lost its user";
}

TEST_F(TerrainComponentTest, TwoTerrainsOnOneAssetAreListedOnceInIDOrder)
{
    TerrainData* data = FlatData();
    Terrain* first = MakeTerrain(data);
    Terrain* second = MakeTerrain(data);
    // Switching the first terrain off and on registers it again after the second. A list that only
    // appended would now have it last or twice, so this shows that users are kept sorted and
    // unique.
    first->GetGameObject().SetActive(false);
    first->GetGameObject().SetActive(true);
    ASSERT_EQ(data->GetUsers().size(), 2u);
    EXPECT_LT(data->GetUsers()[0].GetInstanceID(), data->GetUsers()[1].GetInstanceID());
    // IDs of objects made at run time count downwards, so sorting by ID puts the newer object in
    // front.
    EXPECT_EQ(data->GetUsers()[0].Get(), second->GetGameObjectPtr()) << "the newer run-time object has the lower ID";
    EXPECT_EQ(GetTerrainManager()->GetTerrainCount(), 2);
    // An inactive terrain leaves both lists, the manager's terrains and the users of the data.
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(GetTerrainManager()->GetTerrainCount(), 1);
    EXPECT_EQ(GetTerrainManager()->GetFirstTerrain(), first);
    EXPECT_EQ(data->GetUsers().size(), 1u);
}

TEST_F(TerrainComponentTest, ANeighbourOfAnotherResolutionIsWarnedAboutOncePerSide)
{
    Terrain* terrain = MakeTerrain(FlatData(1));
    // Twice the resolution and so 64 units wide, which makes it end at x = 0 where the first
    // terrain begins. The third one starts at z = 32, the far edge of the first.
    Terrain* coarse = MakeTerrain(FlatData(2), Vector3f(-64, 0, 0));
    Terrain* same = MakeTerrain(FlatData(1), Vector3f(0, 0, 32));
    // The order of the arguments is left, top, right and then the remaining side.
    terrain->SetNeighbors(coarse, same, nullptr, nullptr);
    coarse->SetNeighbors(nullptr, nullptr, terrain, nullptr);
    Camera* camera = MakeCamera();
    serializetest::LogCapture log;
    // Several culls show that the warning does not come back each frame.
    for (int frame = 0; frame < 3; ++frame)
        Cull(*camera);
    EXPECT_EQ(log.Count("Left neighbor of the terrain has a different heightmap resolution. Stop neighboring."), 1);
    EXPECT_EQ(log.Count("Right neighbor of the terrain has a different heightmap resolution. Stop neighboring."), 1)
        << "the coarse one warns for its own side";
    // Each camera set's detail renderer reports the detail shaders this test has not got.
    const int missingShaders = log.Count(
        "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
    // Apart from the shader messages nothing but the two warnings may have been logged.
    EXPECT_EQ(log.entries.size(), 2u + (size_t)missingShaders);
    const TerrainPatchRenderer* patches = terrain->GetCameraRenderers(*camera, false)->patchRenderer;
    EXPECT_EQ(patches->GetNeighbor(TerrainPatchRenderer::kDirectionLeft), nullptr);
    // Neighbours are linked between patch renderers of the same camera. The mismatch on the left
    // leaves the link at the top alone.
    EXPECT_EQ(patches->GetNeighbor(TerrainPatchRenderer::kDirectionTop), same->GetCameraRenderers(*camera, false)->patchRenderer);
}

TEST_F(TerrainComponentTest, ATerrainOutsideTheCullingMaskGetsNoSet)
{
    Terrain* terrain = MakeTerrain(FlatData());
    terrain->GetGameObject().SetLayer(5);
    Camera* camera = MakeCamera();
    // Clears just the bit of layer 5. This is the mask in the culling parameters; the camera's own
    // mask still lets the terrain through.
    m_Parameters.cullingMask = ~(1u << 5);
    Cull(*camera);
    EXPECT_TRUE(terrain->GetCameraRendererSets().empty());
    // Now the camera's own mask excludes the layer, and asking for the set directly gives null as
    // well.
    camera->SetCullingMask(~(1u << 5));
    EXPECT_EQ(terrain->GetCameraRenderers(*camera, true), nullptr);
}

TEST_F(TerrainComponentTest, OnlyTheHeightMapDrawnUsesTheSplatsAtAnyDistance)
{
    for (int flags : {Terrain::kRenderHeightmap, Terrain::kRenderAll})
    {
        Terrain* terrain = MakeTerrain(FlatData());
        // With distance 0 and a camera thousands of units away no patch is near enough for the
        // splats. The flag can then come only from the rule for drawing the height map alone.
        terrain->SetSplatMapDistance(0.0f);
        terrain->SetRenderFlags(flags);
        Camera* camera = MakeCamera(Vector3f(5000, 100, 5000));
        Cull(*camera);
        const TerrainPatchRenderer* patches = terrain->GetCameraRenderers(*camera, false)->patchRenderer;
        int drawn = 0, withSplats = 0;
        for (const TerrainPatchNode& node : const_cast<TerrainPatchRenderer*>(patches)->GetNodes())
            if (node.state == TerrainPatchNode::kDrawn)
            {
                ++drawn;
                withSplats += (node.flags & TerrainPatchNode::kWithinSplatDistance) != 0;
            }
        // Without this check the second comparison, 0 with 0, would also pass if nothing were
        // drawn.
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(withSplats, flags == Terrain::kRenderHeightmap ? drawn : 0) << flags;
        EXPECT_GT(camera->GetIntermediateRenderers().GetCount(), 0u) << "the patches were emitted";
        // Nothing is rendered in the test, so the emitted renderers are taken off the camera by
        // hand.
        camera->GetIntermediateRenderers().Clear();
    }
}

TEST_F(TerrainComponentTest, SampleHeightReachesTheFarCornerAndNoFurther)
{
    // Level 0 has 17 by 17 samples, so the terrain measures 16 * 2 = 32 by 16 * 3 = 48 units. The
    // vertical scale makes one step of a stored height one world unit.
    TerrainData* data = MakeData(0, [](int x, int z) { return x * 100 + z; }, Vector3f(2, 32766, 3));
    const Vector3f origin(10, 5, 20);
    float height = 0;
    ITerrainManager& manager = *GetITerrainManager();
    EXPECT_TRUE(manager.SampleHeight(data, origin, Vector3f(10 + 32, 0, 20 + 48), height));
    // The far corner is sample (16, 16) with 16 * 100 + 16 = 1616, and the height of the origin is
    // added. The y of the queried point plays no part.
    EXPECT_FLOAT_EQ(height, 5 + 1616);
    EXPECT_TRUE(manager.SampleHeight(data, origin, Vector3f(10, 0, 20), height));
    EXPECT_FLOAT_EQ(height, 5);
    // The far edge itself still counts, but a hundredth of a unit past it is outside, just as
    // before the near edge.
    EXPECT_FALSE(manager.SampleHeight(data, origin, Vector3f(10 + 32.01f, 0, 20), height));
    EXPECT_FALSE(manager.SampleHeight(data, origin, Vector3f(9.99f, 0, 20), height));
    // Null and an object of another type are both answered with false, so callers may pass any
    // object.
    EXPECT_FALSE(manager.SampleHeight(nullptr, origin, origin, height));
    EXPECT_FALSE(manager.SampleHeight(Make<ObjectsTestNamed>(), origin, origin, height));
}

TEST_F(TerrainComponentTest, LightmapReindexingLeavesTheReservedIndices)
{
    // The offsets are 10 for static and 20 for dynamic: 3 becomes 13 and 4 becomes 24. 65534 and
    // 65535 are reserved and stay. 65533 is an ordinary index, and its sum 65553 wraps in 16 bits
    // to 17.
    struct Case
    {
        uint16_t staticIndex, dynamicIndex, staticAfterOffset, dynamicAfterOffset;
    } cases[] = {{3, 4, 13, 24}, {65534, 65535, 65534, 65535}, {65535, 65533, 65535, 17}};
    for (const Case& c : cases)
    {
        Terrain* terrain = MakeTerrain(nullptr);
        // The static index sits in the low 16 bits and the dynamic one in the high 16 bits.
        terrain->SetLightmapIndices((uint32_t)c.staticIndex | ((uint32_t)c.dynamicIndex << 16));
        const InstanceID id = terrain->GetInstanceID();
        GetITerrainManager()->OffsetLightmapIndices(&id, 1, 10, 20);
        EXPECT_EQ(terrain->GetLightmapIndices() & 0xFFFFu, c.staticAfterOffset);
        EXPECT_EQ(terrain->GetLightmapIndices() >> 16, c.dynamicAfterOffset);
        DestroyObjectImmediate(terrain->GetGameObjectPtr(), true);
    }
    Terrain* terrain = MakeTerrain(nullptr);
    terrain->SetLightmapIndices(5u | (65534u << 16));
    // The arguments are a start and a change for the static index, then the same for the dynamic
    // one. Index 5 is below the start 6, and 65534 is past its start 0 but reserved.
    GetITerrainManager()->ShiftLightmapIndicesAfterRemoval(6, -1, 0, -1);
    EXPECT_EQ(terrain->GetLightmapIndices(), 5u | (65534u << 16)) << "below the start, and reserved";
    // The start is inclusive: index 5 is moved by -2 to 3.
    GetITerrainManager()->ShiftLightmapIndicesAfterRemoval(5, -2, 0, -1);
    EXPECT_EQ(terrain->GetLightmapIndices(), 3u | (65534u << 16));
}

TEST_F(TerrainComponentTest, TheDynamicScaleOffsetCombinesWithTheUVTransform)
{
    Terrain* terrain = MakeTerrain(nullptr);
    terrain->SetLightmapScaleOffset(Vector4f(2, 2, 0.5f, 0.5f), 1);
    terrain->SetDynamicUVST(Vector4f(0.5f, 0.5f, 0.25f, 0.25f));
    // The UV transform is applied first and the scale and offset afterwards: the scale is 0.5 * 2
    // = 1 and the offset 0.25 * 2 + 0.5 = 1. The other order would give an offset of 0.5.
    const Vector4f s = terrain->GetLightmapScaleOffset(1);
    EXPECT_TRUE(s.x == 1 && s.y == 1 && s.z == 1 && s.w == 1);
}

TEST_F(TerrainComponentTest, DistancesCompareInDoublePrecision)
{
    // Measured against a double limit, the float 0.001f is just above it and still draws. With a
    // float limit and a strict comparison the two would be equal and nothing would be drawn.
    EXPECT_TRUE(TerrainManager::DrawsAtDistance(0.001f)) << "the float nearest 0.001 lies above it";
    EXPECT_FALSE(TerrainManager::DrawsAtDistance(0.0009999f));
    EXPECT_FALSE(TerrainManager::DrawsAtDistance(0.0f));
}

TEST_F(TerrainComponentTest, PatchMeshesAreNamedByTheirPlace)
{
    TerrainData* data = MakeData(1, [](int x, int z) { return x + z; });
    data->SetName("hill");
    dynamic_array<Mesh*> meshes(kMemTempAlloc);
    ASSERT_TRUE(GetITerrainManager()->CreatePatchMeshes(data, Vector3f(0, 0, 0), meshes));
    // One level gives 2 by 2 patches. The first number in the name runs fastest, so patch (0, 1)
    // is at index 2.
    ASSERT_EQ(meshes.size(), 4u);
    EXPECT_STREQ(meshes[0]->GetName(), "hill[0][0]");
    EXPECT_STREQ(meshes[1]->GetName(), "hill[1][0]");
    EXPECT_STREQ(meshes[2]->GetName(), "hill[0][1]");
    // A patch has 17 by 17 vertices, 289 in all. Edge samples belong to both neighbours, as 2 * 16
    // + 1 = 33.
    EXPECT_EQ(meshes[3]->GetVertexCount(), 289u);
    // The caller owns the meshes and has to delete them.
    for (Mesh* mesh : meshes)
        DeleteObjectInternal(mesh);
    EXPECT_FALSE(GetITerrainManager()->CreatePatchMeshes(Make<ObjectsTestNamed>(), Vector3f(0, 0, 0), meshes));
}

TEST_F(TerrainComponentTest, PatchGeometryIsCollectedWhereItOverlapsTheBox)
{
    TerrainData* data = MakeData(1, [](int, int) { return 0; });
    dynamic_array<SharedMeshData*> geometry(kMemTempAlloc);
    // The box touches patch (1, 0) only: x 16..32 and z 0..16 at the origin 100, 0, 0.
    ASSERT_TRUE(GetITerrainManager()->CollectPatchGeometry(data, Vector3f(100, 0, 0), geometry,
                                                           AABB(Vector3f(124, 0, 4), Vector3f(1, 1, 1))));
    // Less the origin, the box covers x 23 to 25 and z 3 to 5, well inside patch (1, 0). The
    // origin has to be taken into account, as at the untranslated place the box would miss every
    // patch.
    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_EQ(geometry[0]->GetVertexData().GetVertexCount(), 289u);
    ASSERT_EQ(geometry[0]->m_SubMeshes.size(), 1u);
    EXPECT_EQ(geometry[0]->m_SubMeshes[0].topology, kMeshTopologyTriangleStrip);
    EXPECT_GT(geometry[0]->GetIndexCount(), 0u);
    // Each entry comes with a reference that the caller has to release.
    for (SharedMeshData* g : geometry)
        g->Release();
}
TEST_F(TerrainComponentTest, EachCameraSetHasADetailRendererThatTheCullDrawsWhenDetailsAreOn)
{
    Terrain* terrain = MakeTerrain(FlatData());
    // Set before the first cull, so the new detail renderer has to take the indices over when it
    // is made: 4 for static, 5 for dynamic.
    terrain->SetLightmapIndices(4u | (5u << 16));
    Camera* camera = MakeCamera();
    serializetest::LogCapture quiet;  // no detail shaders here
    Cull(*camera);
    const DetailRenderer* details = terrain->GetCameraRenderers(*camera, false)->detailRenderer;
    ASSERT_NE(details, nullptr);
    // The counter goes up by one each time the cull draws the details, so it shows whether that
    // call was made.
    EXPECT_EQ(details->GetRenderCounter(), 1);
    EXPECT_EQ(details->GetLightmapIndex(0), 4);
    EXPECT_EQ(details->GetLightmapIndex(1), 5);
    terrain->SetLightmapIndices(6u | (0xFFFFu << 16));
    EXPECT_EQ(details->GetLightmapIndex(0), 6) << "handed on to existing sets";

    // All cases share one set and its counter runs on, so their order matters. The first two leave
    // it at the 1 from the cull above, and the third raises it to 2. Details are drawn even when
    // the height map and the trees are off.
    struct Case
    {
        const char* name;
        float distance;
        int flags;
        int counter;
    } cases[] = {
        {"distance below 0.001 draws nothing", 0.0009f, Terrain::kRenderAll, 1},
        {"details off", 80.0f, Terrain::kRenderHeightmap | Terrain::kRenderTrees, 1},
        {"details on", 80.0f, Terrain::kRenderDetails, 2},
    };
    for (const Case& c : cases)
    {
        terrain->SetDetailObjectDistance(c.distance);
        terrain->SetRenderFlags(c.flags);
        Cull(*camera);
        EXPECT_EQ(terrain->GetCameraRenderers(*camera, false)->detailRenderer->GetRenderCounter(), c.counter) << c.name;
    }
}
}  // namespace terrain_component_tests

namespace terrain_component_tests
{
// The camera's set draws the trees at the cull and hands their nodes to culling; new tree
// instances (flag 2) are made at the next cull; no nodes without a tree distance.
TEST_F(TerrainComponentTest, TheSetsTreeRendererDrawsAtTheCullAndItsNodesAreCollected)
{
    TerrainData* data = FlatData();
    TreeDatabase& trees = data->GetTreeDatabase();
    Mesh* mesh = Make<Mesh>();
    // The plain and the prepared list both get one entry, so index 0 is valid in each of them.
    trees.GetTreePrototypes().resize(1);
    TreeDatabase::PreparedPrototype prototype;
    prototype.kind = TreeDatabase::kPrototypeMesh;
    prototype.mesh = mesh->GetInstanceID();
    prototype.bounds = AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));
    trees.GetPreparedPrototypes().push_back(prototype);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0, 0.5f);
    tree.widthScale = tree.heightScale = 1.0f;
    // The tree is in the data before the first cull, so the set made there already contains it.
    trees.GetInstances().push_back(tree);
    Terrain* terrain = MakeTerrain(data);
    Camera* camera = MakeCamera(Vector3f(8, 2, 0));
    Cull(*camera);
    const TerrainCameraRenderers* set = terrain->GetCameraRenderers(*camera, false);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->treeRenderer, nullptr);
    EXPECT_EQ(set->treeRenderer->GetMeshList().size(), 1u);

    // The same list goes into every collection and its count is set anew each time: 1, then 2,
    // then 0, not a running sum.
    RendererCullingList list{};
    GetTerrainManager()->CollectTreeSceneNodes(*camera, list);
    ASSERT_EQ(list.count, 1u);
    EXPECT_EQ(list.nodes[0].renderer, set->treeRenderer->GetLegacyNodes()[0].renderer);

    // The set's own LOD group manager goes into the table at its registry slot.
    LODGroupManager& own = set->treeRenderer->GetLODGroupManager();
    const int slot = own.GetRegistrySlot();
    // The slot is used as an index below. With slot 0 the call with the short size would pass an
    // empty table.
    ASSERT_GT(slot, 0);
    dynamic_array<LODGroupManager*> listed(kMemTempAlloc);
    CollectLODGroupManagers(camera, listed, 0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), &own), listed.end());
    // One entry more than the slot number, so that the slot itself is the last valid index.
    std::vector<LODGroupManager*> table((size_t)slot + 1, nullptr);
    // A size equal to the slot allows the indices 0 to slot - 1, so the manager must not be
    // written although the memory is there.
    GetTerrainManager()->CollectTreeLODData(*camera, table.data(), slot);
    EXPECT_EQ(table[(size_t)slot], nullptr) << "beyond the table's size";
    GetTerrainManager()->CollectTreeLODData(*camera, table.data(), (int)table.size());
    EXPECT_EQ(table[(size_t)slot], &own);

    trees.GetInstances().push_back(tree);
    // Adding to the instance list tells nobody. The terrain learns of the new tree through this
    // call and makes it at the next cull.
    data->UpdateUsers(kTerrainChangedTreeInstances);
    Cull(*camera);
    GetTerrainManager()->CollectTreeSceneNodes(*camera, list);
    EXPECT_EQ(list.count, 2u);

    // Takes effect without another cull: the distance is looked at when the nodes are collected,
    // although the set still holds both trees.
    terrain->SetTreeDistance(0.0f);
    GetTerrainManager()->CollectTreeSceneNodes(*camera, list);
    EXPECT_EQ(list.count, 0u);
}
}  // namespace terrain_component_tests
