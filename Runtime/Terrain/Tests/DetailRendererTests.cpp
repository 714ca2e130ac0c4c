// The detail renderer on the recording device: its three materials, the patch window and the
// caches it keeps, the draw-once renderers with the waving-grass properties, collection,
// reloads and reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Terrain/Details/DetailRenderer.h"
#include "Runtime/Terrain/Tests/TerrainShaderSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace detail_renderer_tests
{
// Looked up in the captured log, so it has to match the renderer's message.
const char* const kMissingShaders =
    "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
// The index is the render mode: 0 for billboards, 1 for vertex-lit meshes and 2 for grass.
const char* const kModeShaders[3] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                     "Hidden/TerrainEngine/Details/Vertexlit",
                                     "Hidden/TerrainEngine/Details/WavingDoublePass"};

// Puts a recording device and an own script mapper in the global slots for the length of a test
// and gives the old ones back afterwards. Detail renderers made through MakeRenderer belong to the
// fixture.
class DetailRendererTest : public terraintest::TerrainFixture
{
protected:
    void SetUp() override
    {
        m_Previous = GetUncheckedGraphicsDevice();
        SetGfxDevice(&m_Device);
        // Read before the new mapper goes into the slot, or the old one could not be put back.
        m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
        m_Mapper = Make<ScriptMapper>();
        SetGameManager(kScriptMapperSlot, m_Mapper);
        MakeShader("Hidden/InternalErrorShader");
        m_Camera = MakeGameObject("camera", "Camera")->QueryComponent<Camera>();
    }
    void TearDown() override
    {
        // The camera's list refers to meshes and materials owned by the detail renderers, so it is
        // emptied before those are deleted.
        m_Camera->GetIntermediateRenderers().Clear();
        // Deleted before the base fixture takes down the terrain data they were made for.
        for (DetailRenderer* renderer : m_Renderers)
            delete renderer;
        TerrainFixture::TearDown();
        SetGameManager(kScriptMapperSlot, m_SavedMapper);
        // The device is changed back last, after the objects made while the recording device was
        // set have been torn down.
        SetGfxDevice(m_Previous);
    }

    Shader* MakeShader(const char* name, bool supported = true)
    {
        Shader* shader = terraintest::MakeMappedShader(*m_Mapper, name, supported);
        // Noted in the base fixture's list of made objects by ID.
        m_Made.push_back(shader->GetInstanceID());
        return shader;
    }

    // Terrain data of 16 x 16 units with count x count patches of 8 x 8 samples; every patch
    // holds one vertex-lit and one grass quad layer, one object per sample.
    TerrainData* DetailData(int patchCount)
    {
        TerrainData* data = MakeData(0, [](int, int) { return 0; });
        DetailDatabase& details = data->GetDetailDatabase();
        // The order matters: vertex-lit becomes layer 0 and grass layer 1, the indices the patches
        // use below. There is no billboard layer.
        for (int mode : {DetailPrototype::kVertexLit, DetailPrototype::kGrass})
        {
            DetailPrototype layer;
            layer.renderMode = mode;
            const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                           Vector3f(0.5f, 0, 0)};
            const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
            for (const Vector3f& p : positions)
            {
                layer.vertices.push_back(p);
                layer.normals.push_back(Vector3f(0, 0, 1));
                layer.uvs.push_back(Vector2f(0.5f, 0.5f));
                layer.colors.push_back(ColorRGBA32(255, 255, 255, 255));
            }
            for (uint16_t t : triangles)
                layer.triangles.push_back(t);
            details.GetDetailPrototypes().push_back(layer);
        }
        // Marks the layers as prepared. These prototypes name neither a texture nor a game object,
        // so a refresh would have nothing to rebuild the hand-made quads from.
        details.SetDirty(false);
        details.SetPatchLayout(patchCount, 8);
        details.GetPatches().resize((size_t)patchCount * patchCount);
        for (DetailPatch& patch : details.GetPatches())
        {
            patch.layerIndices.push_back(0);
            patch.layerIndices.push_back(1);
            // Two blocks of 64 counts, one for each layer index. At density 1 each layer gives a
            // patch 64 quads, or 256 vertices.
            patch.numberOfObjects.resize(2 * 64, 1);
        }
        return data;
    }

    DetailRenderer& MakeRenderer(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The list holds pointers, so a reference returned earlier stays valid when another
        // renderer is added.
        m_Renderers.push_back(new DetailRenderer(data->GetInstanceID(), position));
        return *m_Renderers.back();
    }

    void PlaceCamera(const Vector3f& position) { m_Camera->GetGameObject().QueryTransform()->SetPosition(position); }

    std::vector<MeshIntermediateRenderer*> Emitted()
    {
        std::vector<MeshIntermediateRenderer*> out;
        const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
        // The cast is right only while detail renderers are the sole source of entries in this
        // camera's list. The pointers are good until the list is cleared.
        for (size_t i = 0; i < list.GetCount(); ++i)
            out.push_back(static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer));
        return out;
    }

    static std::vector<int32_t> Keys(const DetailRenderer::PatchCache& cache)
    {
        std::vector<int32_t> keys;
        // Keys come in the cache's own order, and the tests compare them with ascending lists. A
        // key is row x patches per side + column: with 4 per side, 6 is row 1, column 2.
        for (const auto& entry : cache)
            keys.push_back(entry.first);
        return keys;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    GameManager* m_SavedMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<DetailRenderer*> m_Renderers;
};

TEST_F(DetailRendererTest, EachModeHasItsShaderOrDiffuseWithOneError)
{
    // Billboards get no shader of their own here, so mode 0 has to fall back to this one.
    Shader* diffuse = MakeShader("Diffuse");
    Shader* vertexLit = MakeShader(kModeShaders[1]);
    Shader* grass = MakeShader(kModeShaders[2]);
    // Has to exist before the renderer, whose constructor looks up the shaders and logs the error.
    serializetest::LogCapture log;
    DetailRenderer& renderer = MakeRenderer(DetailData(1));
    EXPECT_EQ(log.Count(kMissingShaders), 1) << "the billboard shader is missing";
    const Shader* expected[3] = {diffuse, vertexLit, grass};
    for (int mode = 0; mode < 3; ++mode)
    {
        Material* material = renderer.GetMaterial(mode);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->GetShader(), expected[mode]) << mode;
        EXPECT_EQ(material->GetHideFlags(), 61);
        EXPECT_FLOAT_EQ(material->GetFloat(PropertyNameToIndex("_Cutoff")), 0.375f);
    }

    // Now all three names resolve. A second renderer is needed, since the first has already chosen
    // its materials.
    MakeShader(kModeShaders[0]);
    serializetest::LogCapture none;
    MakeRenderer(DetailData(1));
    EXPECT_EQ(none.Count(kMissingShaders), 0);
}

TEST_F(DetailRendererTest, NoPatchesOnlyAdvancesTheCounter)
{
    TerrainData* data = DetailData(1);
    data->GetDetailDatabase().SetPatchLayout(0, 8);
    DetailRenderer& renderer = MakeRenderer(data);
    renderer.Render(*m_Camera, 0, true, 50.0f, 1.0f);
    renderer.Render(*m_Camera, 0, true, 50.0f, 1.0f);
    // The counter follows the calls, not what was drawn.
    EXPECT_EQ(renderer.GetRenderCounter(), 2);
    EXPECT_EQ(renderer.GetWavePhase(), 0.0f) << "the world is not playing";
    EXPECT_TRUE(Emitted().empty());
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_TRUE(renderer.GetCache(mode).empty());
}

TEST_F(DetailRendererTest, TheWindowPatchesAreBuiltAndTheNearOnesDrawnWithTheGrassProperties)
{
    // 4 x 4 patches on 16 units make each patch 4 units wide.
    TerrainData* data = DetailData(4);
    // Away from the origin, so that a mix-up of terrain space and world space shows in the
    // results.
    const Vector3f terrainPosition(100, 0, 200);
    DetailRenderer& renderer = MakeRenderer(data, terrainPosition);
    // Two indices packed in one number: the low 16 bits hold the static index 3, the high 16 bits
    // the dynamic one, where 0xFFFF stands for none.
    renderer.SetLightmapIndices(3u | (0xFFFFu << 16));
    renderer.SetLightmapScaleOffset(0, Vector4f(2, 2, 0.5f, 0.5f));
    PlaceCamera(terrainPosition + Vector3f(1, 0.5f, -1));
    renderer.Render(*m_Camera, 5, true, 2.0f, 1.0f);

    // Window: centre patch 0, reach ceil(4 x 2 / 16) + 1 = 2, so patches 0..2 on both axes.
    const std::vector<int32_t> window{0, 1, 2, 4, 5, 6, 8, 9, 10};
    // Building and drawing use different tests: the window decides which patches get a cache
    // entry, the distance which of them are visible.
    EXPECT_EQ(Keys(renderer.GetCache(DetailPrototype::kVertexLit)), window);
    EXPECT_EQ(Keys(renderer.GetCache(DetailPrototype::kGrass)), window);
    EXPECT_EQ(Keys(renderer.GetCache(DetailPrototype::kGrassBillboard)), window);
    for (const auto& item : renderer.GetCache(DetailPrototype::kGrassBillboard))
    {
        EXPECT_TRUE(item.second.isMeshNull) << "no billboard layer: the entry stays, without mesh";
        EXPECT_FALSE(item.second.isVisible);
    }
    for (int mode : {DetailPrototype::kVertexLit, DetailPrototype::kGrass})
        for (const auto& item : renderer.GetCache(mode))
        {
            EXPECT_TRUE(item.second.isBuilt);
            EXPECT_NE(item.second.mesh, nullptr);
            // The camera is at x 1, z -1 in terrain space. Patch 0 begins 1 unit away in z, patch
            // 1 begins at x 4, 3 units away, and patch 4 at z 4, 5 units away.
            EXPECT_EQ(item.second.isVisible, item.first == 0) << "only patch 0 lies within 2 units: " << item.first;
        }

    const std::vector<MeshIntermediateRenderer*> drawn = Emitted();
    ASSERT_EQ(drawn.size(), 2u) << "patch 0 once per mesh mode";
    const int32_t waveName = PropertyNameToIndex("_WaveAndDistance");
    const int32_t positionName = PropertyNameToIndex("_CameraPosition");
    const float amount = data->GetDetailDatabase().GetWavingGrassAmount() * 6.0f;
    // Vertex-lit details do not wave, so their amount is 0; only the grass gets the database's
    // value.
    const float expectedAmount[2] = {0.0f, amount};
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        // The list is in mode order, vertex-lit first and then grass, so the position gives the
        // mode.
        const int mode = DetailPrototype::kVertexLit + (int)i;
        MeshIntermediateRenderer& r = *drawn[i];
        EXPECT_EQ(r.GetMesh(), renderer.GetCache(mode).at(0).mesh);
        EXPECT_EQ(r.GetMaterialID(0), renderer.GetMaterial(mode)->GetInstanceID());
        EXPECT_EQ(r.GetLayer(), 5);
        EXPECT_EQ(r.GetShadowCastingMode(), 0);
        // The mesh is built in terrain space, and the terrain's position is added only when it is
        // drawn.
        EXPECT_EQ(r.GetTransformCache().worldAABB.GetCenter(), r.GetMesh()->GetBounds().GetCenter() + terrainPosition);
        EXPECT_EQ(r.GetTransformCache().lightmapIndex, 3);
        EXPECT_EQ(r.GetTransformCache().lightmapIndexDynamic, 0xFFFF) << "none stays none";
        EXPECT_EQ(r.GetTransformCache().lightmapTilingOffset, Vector4f(2, 2, 0.5f, 0.5f));
        const ShaderPropertySheet* sheet = r.GetPropertySheet();
        ASSERT_NE(sheet, nullptr);
        const int wave = sheet->FindProperty(waveName, kShaderPropVector);
        // The index has to be checked before it is used to read the value.
        ASSERT_GE(wave, 0);
        const Vector4f waveValue = sheet->GetVector(wave);
        EXPECT_FLOAT_EQ(waveValue.y, data->GetDetailDatabase().GetWavingGrassSpeed() * 0.4f);
        EXPECT_FLOAT_EQ(waveValue.z, expectedAmount[i]) << "mode " << mode;
        // The square of the detail distance: 2 x 2 = 4.
        EXPECT_FLOAT_EQ(waveValue.w, 4.0f);
        const Vector4f cameraValue = sheet->GetVector(sheet->FindProperty(positionName, kShaderPropVector));
        // The camera's position relative to the terrain, not its world position (101, 0.5, 199).
        // The last part is one over the squared distance, 1 / 4.
        EXPECT_EQ(cameraValue, Vector4f(1, 0.5f, -1, 0.25f));
    }
}

TEST_F(DetailRendererTest, AnUnsupportedBillboardShaderBuildsNoBillboardPatches)
{
    // Made before the renderer, which picks its shaders when constructed. A shader that is found
    // but unsupported is kept and not replaced by Diffuse.
    MakeShader(kModeShaders[0], false);
    DetailRenderer& renderer = MakeRenderer(DetailData(2));
    ASSERT_FALSE(renderer.GetMaterial(DetailPrototype::kGrassBillboard)->GetShader()->IsSupported());
    PlaceCamera(Vector3f(1, 0.5f, -1));
    renderer.Render(*m_Camera, 0, true, 100.0f, 1.0f);
    // No entries at all, unlike a supported billboard shader without layers, which leaves entries
    // marked as having no mesh.
    EXPECT_TRUE(renderer.GetCache(DetailPrototype::kGrassBillboard).empty());
    EXPECT_EQ(renderer.GetCache(DetailPrototype::kGrass).size(), 4u) << "mesh layers still draw";
    EXPECT_FALSE(Emitted().empty());
}

TEST_F(DetailRendererTest, AFarCameraGetsTheEdgeRowAndPatchesLeavingTheWindowAreReleased)
{
    DetailRenderer& renderer = MakeRenderer(DetailData(4));
    PlaceCamera(Vector3f(1, 0.5f, -1));
    renderer.Render(*m_Camera, 0, true, 2.0f, 1.0f);
    // The starting point for the release: columns 0 to 2 of rows 0 to 2.
    ASSERT_EQ(renderer.GetCache(DetailPrototype::kGrass).size(), 9u);

    // With patches of 4 units, z 8 is row 2, and a reach of 2 gives rows 0 to 4, cut to 3. None of
    // the nine cached patches is in column 3, so all of them have to go.
    PlaceCamera(Vector3f(1000, 0.5f, 8));
    renderer.Render(*m_Camera, 0, true, 2.0f, 1.0f);
    // Centre x far beyond the last column: the window is column 3 only; centre row 2, rows 0..3.
    EXPECT_EQ(Keys(renderer.GetCache(DetailPrototype::kGrass)), (std::vector<int32_t>{3, 7, 11, 15}));
    EXPECT_EQ(Keys(renderer.GetCache(DetailPrototype::kVertexLit)), (std::vector<int32_t>{3, 7, 11, 15}));

    // Without collecting every patch is visited and nothing is released.
    m_Camera->GetIntermediateRenderers().Clear();
    renderer.Render(*m_Camera, 0, false, 2.0f, 1.0f);
    // All 4 x 4 patches now have an entry, including those far outside the detail distance.
    EXPECT_EQ(renderer.GetCache(DetailPrototype::kGrass).size(), 16u);
    for (const auto& item : renderer.GetCache(DetailPrototype::kGrass))
        if (item.first % 4 != 3)
            EXPECT_FALSE(item.second.isVisible) << "outside the window: " << item.first;
}

TEST_F(DetailRendererTest, CachedMeshesKeepTheirDensityUntilReloadedAndResetKeepsTheEntries)
{
    TerrainData* data = DetailData(2);
    DetailRenderer& renderer = MakeRenderer(data);
    PlaceCamera(Vector3f(1, 0.5f, -1));
    renderer.Render(*m_Camera, 0, true, 100.0f, 1.0f);
    const Mesh* full = renderer.GetCache(DetailPrototype::kGrass).at(0).mesh;
    ASSERT_NE(full, nullptr);
    // Saved as a number because the mesh is gone after Cleanup, when the pointer must no longer be
    // followed.
    const uint32_t fullVertices = full->GetVertexCount();
    renderer.Render(*m_Camera, 0, true, 100.0f, 0.0f);
    // The density is no part of the cache key, so asking for 0 does not rebuild a patch that is
    // already there.
    EXPECT_EQ(renderer.GetCache(DetailPrototype::kGrass).at(0).mesh, full) << "the cached mesh stays";

    // Patch 1 is column 1 of row 0, key 1 in the cache.
    data->GetDetailDatabase().GetPatches()[1].dirty = true;
    renderer.ReloadDirtyDetails();
    // The dirty patch's entry is dropped at once and only comes back with a later request; the
    // other three stay.
    EXPECT_EQ(Keys(renderer.GetCache(DetailPrototype::kGrass)), (std::vector<int32_t>{0, 2, 3}));

    // Frees the materials and meshes but leaves the cache entries, which are marked as not built
    // and so can be filled again.
    renderer.Cleanup();
    EXPECT_EQ(renderer.GetMaterial(DetailPrototype::kGrass), nullptr);
    for (const auto& item : renderer.GetCache(DetailPrototype::kGrass))
    {
        EXPECT_EQ(item.second.mesh, nullptr);
        EXPECT_FALSE(item.second.isBuilt);
    }
    // Rebuilt at the next request with the density asked for then: nothing at density 0.
    DetailPatchRender& entry = renderer.GetPatchRender(0, 0, DetailPrototype::kGrass, 0.0f);
    // Built and without a mesh at the same time: the build ran and found nothing, which is
    // different from not having run.
    EXPECT_TRUE(entry.isBuilt);
    EXPECT_TRUE(entry.isMeshNull);
    // Shows that the same patch had geometry at density 1, so the missing mesh comes from the
    // density alone.
    EXPECT_GT(fullVertices, 0u);

    // Unlike Cleanup, this removes the entries themselves, for all three modes.
    renderer.ReloadAllDetails();
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_TRUE(renderer.GetCache(mode).empty());
}
}
