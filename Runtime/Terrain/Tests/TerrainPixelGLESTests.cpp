// Terrains drawn by a camera on Mesa through the OpenGL ES back end, ES 3 and ES 2, with the
// authoring kit's terrain shaders: two flat neighbouring terrains of one splat layer each,
// seen from above, against an analytic image of their layer colours; beyond the splat
// distance the base map is drawn instead. And the terrain's detail objects: billboard grass
// within the detail distance only, and a detail mesh in its vertex colour.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tests/TerrainSceneSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"

namespace terrain_pixel_gles_tests
{

namespace
{
    typedef uint8_t Rgba[4];
    const Rgba kBackground = {0, 0, 255, 255};

    // Only an ambient probe of constant term 1: the lit shaders show their colours as they are.
    class WhiteAmbient : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        void GetAmbientProbe(float coefficients[27]) const override
        {
            memset(coefficients, 0, sizeof(float) * 27);
            coefficients[0] = coefficients[9] = coefficients[18] = 1.0f;
        }
    };

    class TerrainPixelGLES : public particletest::LevelDeviceGLESFixture
    {
    protected:
        void SetUp() override
        {
            LevelDeviceGLESFixture::SetUp();
            if (IsSkipped())
                return;
            m_SavedLighting = GetILighting();
            SetILighting(&m_Lighting);
            m_Mapper = cameratest::InstallScriptMapper(objects, m_SavedMapper);
            for (int kind = shaderkit::kBuiltinErrorShader; kind < shaderkit::kBuiltinShaderCount; ++kind)
                if (kind == shaderkit::kBuiltinErrorShader || kind >= shaderkit::kBuiltinTerrainStandard)
                    ASSERT_NE(cameratest::AddBuiltinShader(*m_Mapper, kind, objects), nullptr) << kind;
        }
        void TearDown() override
        {
            if (m_Mapper != nullptr)
            {
                DestroyGameObjects();
                SetGameManager(kScriptMapperSlot, m_SavedMapper);
                SetILighting(m_SavedLighting);
            }
            LevelDeviceGLESFixture::TearDown();
        }

        // A solid layer texture, uploaded.
        Texture2D* SolidTexture(const Rgba color)
        {
            Texture2D* texture = terrainscene::MakeSolidTexture(color);
            EXPECT_NE(texture, nullptr);
            if (texture == nullptr)
                return nullptr;
            texture->Apply(false, false);
            objects.push_back(texture->GetInstanceID());
            return texture;
        }

        // Flat data of one layer of that colour at x0 along x (32 world units a side), its
        // alpha map and base map made.
        Terrain* FlatTerrain(float x0, const Rgba color)
        {
            TerrainData* data = terrainscene::MakeFlatData(SolidTexture(color));
            objects.push_back(data->GetInstanceID());
            data->AwakeAfterLoad(0);
            for (const PPtr<Texture2D>& alpha : data->GetSplatDatabase().GetAlphaTextures())
                objects.push_back(alpha.GetInstanceID());
            GameObject* go = MakeObjectAt("Terrain", Vector3f(x0, 0, 0));
            Terrain* terrain = static_cast<Terrain*>(AddComponentUnchecked(*go, TypeOf<Terrain>()));
            terrain->SetTerrainData(data->GetInstanceID());
            return terrain;
        }

        // Orthographic, straight down from above (32, 50, 16): x in [0, 64] left to right and
        // z in [-16, 48] bottom to top, one world unit a pixel; blue background.
        Camera* TopView()
        {
            Camera* camera = MakeCamera("View");
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(kSize / 2);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->SetFar(200);
            Transform* transform = camera->GetGameObjectPtr()->QueryComponent<Transform>();
            transform->SetPosition(Vector3f(32, 50, 16));
            transform->SetRotation(Quaternionf(0.70710678f, 0, 0, 0.70710678f));
            return camera;
        }

        pixel_test::Image Frame(Camera& camera)
        {
            camera.StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
            RenderTexture::SetActive(nullptr);
            return cameratest::ReadActiveTarget(*device, kSize, kSize);
        }

        // The left terrain's colour where x < 32, the right one's beyond, in z [0, 32].
        static pixel_test::Image Expected(const Rgba left, const Rgba right)
        {
            pixel_test::Image image(kSize, kSize);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const float wz = y + 0.5f - 16.0f;
                    const bool inside = wz > 0 && wz < 32;
                    memcpy(image.At(x, y), !inside ? kBackground : x < 32 ? left : right, 4);
                }
            return image;
        }

        // One detail layer on every sample of the terrain's data: 4 x 4 patches of 8 x 8
        // samples (one world unit a sample), perSample objects each, colour tint white.
        static void FillDetails(Terrain& terrain, const DetailPrototype& layer, uint8_t perSample)
        {
            DetailDatabase& details = terrain.GetTerrainData()->GetDetailDatabase();
            details.GetDetailPrototypes().push_back(layer);
            details.SetPatchLayout(4, 8);
            details.GetPatches().resize(16);
            for (DetailPatch& patch : details.GetPatches())
            {
                patch.layerIndices.push_back(0);
                patch.numberOfObjects.resize(64, perSample);
            }
            details.SetDirty(true);
        }
        static DetailPrototype WhiteLayer(int mode, float width, float height)
        {
            DetailPrototype layer;
            layer.renderMode = mode;
            layer.minWidth = layer.maxWidth = width;
            layer.minHeight = layer.maxHeight = height;
            layer.healthyColor = layer.dryColor = ColorRGBAf(1, 1, 1, 1);
            return layer;
        }

        WhiteAmbient m_Lighting;
        ILighting* m_SavedLighting = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
    };
}

TEST_P(TerrainPixelGLES, TwoNeighbouringTerrainsShowTheirLayerColoursWithoutSeams)
{
    const Rgba red = {200, 40, 0, 255}, green = {20, 180, 60, 255};
    Terrain* left = FlatTerrain(0, red);
    Terrain* right = FlatTerrain(32, green);
    left->SetNeighbors(nullptr, nullptr, right, nullptr);
    right->SetNeighbors(left, nullptr, nullptr, nullptr);
    Camera* camera = TopView();
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(red, green), 3, "terrain-neighbours-" + std::to_string(GetParam()),
                                    message))
        << message;
}

// Beyond the splat distance (the camera is 50 units above) the base map is drawn: painted
// yellow here so that it differs from the layers.
TEST_P(TerrainPixelGLES, BeyondTheSplatDistanceTheBaseMapIsDrawn)
{
    const Rgba red = {200, 40, 0, 255}, green = {20, 180, 60, 255}, yellow = {230, 210, 20, 255};
    Terrain* left = FlatTerrain(0, red);
    Terrain* right = FlatTerrain(32, green);
    Camera* camera = TopView();
    std::string message;
    for (Terrain* terrain : {left, right})
    {
        Texture2D* baseMap = terrain->GetTerrainData()->GetSplatDatabase().GetBaseMap();
        ASSERT_NE(baseMap, nullptr);
        ASSERT_TRUE(terrainscene::FillTexture(*baseMap, yellow));
        baseMap->Apply(false, false);
    }
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(red, green), 3, "terrain-near-" + std::to_string(GetParam()), message))
        << message;
    left->SetSplatMapDistance(10);
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(yellow, green), 3, "terrain-far-" + std::to_string(GetParam()), message))
        << message;
}

// A hilly terrain seen from just above one side splits its near patches finer than the far
// ones; straight down, its outline is still the square, and no background shows through
// the stitched edges between the levels (ambient light alone: one colour whatever the slope).
TEST_P(TerrainPixelGLES, NoBackgroundShowsBetweenPatchesOfDifferentLevels)
{
    const Rgba red = {200, 40, 0, 255};
    TerrainData* data = terrainscene::MakeFlatData(SolidTexture(red));
    objects.push_back(data->GetInstanceID());
    Heightmap& map = data->GetHeightmap();
    map.SetStoredSize(65, 65, 2);
    map.SetScale(Vector3f(0.5f, 10, 0.5f));
    dynamic_array<int16_t>& heights = map.GetHeightsForWriting();
    heights.resize(65 * 65, 0, true);
    for (int x = 0; x < 65; ++x)
        for (int z = 0; z < 65; ++z)
            heights[(size_t)x * 65 + z] = (int16_t)(16000 + 15000 * sinf(x * 0.7f) * cosf(z * 0.45f));
    map.CheckConsistency();
    data->AwakeAfterLoad(0);
    for (const PPtr<Texture2D>& alpha : data->GetSplatDatabase().GetAlphaTextures())
        objects.push_back(alpha.GetInstanceID());
    GameObject* go = MakeObjectAt("Terrain", Vector3f(16, 0, 16));
    Terrain* terrain = static_cast<Terrain*>(AddComponentUnchecked(*go, TypeOf<Terrain>()));
    terrain->SetTerrainData(data->GetInstanceID());
    terrain->SetHeightmapPixelError(5);
    // Straight down from (48, 14, 16): the terrain's x [16, 48], z [16, 48] against
    // the view's x [16, 80], z [-16, 48]; its near side (x = 48) is right below the camera.
    Camera* camera = TopView();
    camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(48, 14, 16));
    const pixel_test::Image frame = Frame(*camera);

    TerrainCameraRenderers* set = terrain->GetCameraRenderers(*camera, false);
    ASSERT_TRUE(set != nullptr && set->patchRenderer != nullptr);
    int drawnLevels = 0;
    for (int level = 0; level <= 2; ++level)
    {
        bool drawn = false;
        for (int x = 0; x < (1 << (2 - level)); ++x)
            for (int y = 0; y < (1 << (2 - level)); ++y)
            {
                const TerrainPatchNode* node = set->patchRenderer->NodeAt(x, y, level);
                drawn |= node != nullptr && node->state == TerrainPatchNode::kDrawn;
            }
        drawnLevels += drawn ? 1 : 0;
    }
    EXPECT_GE(drawnLevels, 2) << "patches of at least two levels";

    pixel_test::Image expected(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The view's x runs from 16 to 80 here, z from -16 to 48.
            const float wx = x + 0.5f + 16.0f, wz = y + 0.5f - 16.0f;
            const bool inside = wx > 16 && wx < 48 && wz > 16 && wz < 48;
            memcpy(expected.At(x, y), inside ? red : kBackground, 4);
        }
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(frame, expected, 3, "terrain-levels-" + std::to_string(GetParam()), message)) << message;
}

namespace
{
    bool IsGrass(const uint8_t* p) { return p[1] > 60 && p[1] > 2 * p[0] && p[1] > 2 * p[2]; }
}

// Billboard grass seen from above at a slant (billboards face the camera): every ground
// point of the terrain is classed by its distance to the camera, and its pixel found on the
// orthographic view (one unit a pixel along the camera's right and up). Within the detail
// distance the grass covers the ground; well beyond it, no grass pixel, which a far detail
// distance then fills.
TEST_P(TerrainPixelGLES, BillboardGrassShowsWithinTheDetailDistanceOnly)
{
    const Rgba red = {200, 40, 0, 255}, green = {20, 200, 40, 255};
    Terrain* terrain = FlatTerrain(0, red);
    DetailPrototype layer = WhiteLayer(DetailPrototype::kGrassBillboard, 1.0f, 2.0f);
    layer.prototypeTexture = PPtr<Texture2D>(SolidTexture(green));
    FillDetails(*terrain, layer, 3);
    const float distance = 20.0f;
    terrain->SetDetailObjectDistance(distance);

    // Turned 80 degrees down about x: up is mostly +z, so the billboards stand up on screen.
    const Vector3f eye(4, 10, 4);
    Camera* camera = TopView();
    Transform* transform = camera->GetGameObjectPtr()->QueryComponent<Transform>();
    transform->SetPosition(eye);
    const float half = 40.0f * 3.14159265f / 180.0f;
    transform->SetRotation(Quaternionf(sinf(half), 0, 0, cosf(half)));
    const Vector3f up(0, cosf(2 * half), sinf(2 * half));

    for (const float far : {distance, 200.0f})
    {
        terrain->SetDetailObjectDistance(far);
        const pixel_test::Image frame = Frame(*camera);
        int near = 0, nearGrass = 0, beyond = 0, beyondGrass = 0;
        for (float z = 0.25f; z < 32; z += 0.5f)
            for (float x = 0.25f; x < 32; x += 0.5f)
            {
                const Vector3f ground(x, 0, z), rel = ground - eye;
                const int px = (int)floorf(rel.x + kSize / 2), py = (int)floorf(Dot(rel, up) + kSize / 2);
                if (px < 0 || py < 0 || px >= kSize || py >= kSize)
                    continue;
                const float d = sqrtf(SqrMagnitude(rel));
                const bool grass = IsGrass(frame.At(px, py));
                if (d < 0.6f * distance)
                {
                    ++near;
                    nearGrass += grass ? 1 : 0;
                }
                else if (d > distance + 2.0f)
                {
                    ++beyond;
                    beyondGrass += grass ? 1 : 0;
                }
            }
        ASSERT_GT(near, 100);
        ASSERT_GT(beyond, 100);
        EXPECT_GT(nearGrass, near * 6 / 10) << "grass near the camera, distance " << far;
        if (far == distance)
            EXPECT_EQ(beyondGrass, 0) << "no grass beyond the detail distance";
        else
            EXPECT_GT(beyondGrass, beyond * 6 / 10) << "grass everywhere within a far detail distance";
    }
}

// A vertex-lit detail mesh, a level square with yellow vertex colours on a white texture,
// seen straight down: every terrain pixel is either the terrain's layer or the mesh colour,
// and the meshes cover much of it.
TEST_P(TerrainPixelGLES, AMeshDetailLayerDrawsItsMeshColour)
{
    const Rgba red = {200, 40, 0, 255}, white = {255, 255, 255, 255};
    const ColorRGBA32 yellow(230, 210, 20, 255);
    Terrain* terrain = FlatTerrain(0, red);

    Mesh* square = static_cast<Mesh*>(
        Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    square->Reset();
    square->AwakeAfterLoad(0);
    objects.push_back(square->GetInstanceID());
    const Vector3f positions[4] = {Vector3f(-0.5f, 0.5f, -0.5f), Vector3f(-0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f),
                                   Vector3f(0.5f, 0.5f, -0.5f)};
    const Vector3f normals[4] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    const ColorRGBA32 colors[4] = {yellow, yellow, yellow, yellow};
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    // Both windings: seen from either side.
    const uint16_t triangles[12] = {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3};
    square->SetVertices(positions, 4);
    square->SetNormals(normals, 4);
    square->SetColors32(colors, 4);
    square->SetUv(0, uvs, 2, 4);
    square->SetIndices(triangles, 12, 0, kMeshTopologyTriangles, kSetIndices16Bit);

    // A shader that declares "_MainTex": the layer's texture is read through it.
    Material* material = Material::CreateMaterial(m_Mapper->FindShader("Diffuse"), 0);
    objects.push_back(material->GetInstanceID());
    material->SetTexture(PropertyNameToIndex("_MainTex"), SolidTexture(white));
    GameObject* rock = MakeObjectAt("Rock", Vector3f(0, -100, 0));
    static_cast<MeshFilter*>(AddComponentUnchecked(*rock, TypeOf<MeshFilter>()))->SetSharedMesh(square->GetInstanceID());
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*rock, TypeOf<MeshRenderer>()));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetEnabled(false);  // the prototype itself stays out of the picture

    DetailPrototype layer = WhiteLayer(DetailPrototype::kVertexLit, 1.0f, 1.0f);
    layer.prototype = PPtr<GameObject>(rock);
    layer.usePrototypeMesh = 1;
    FillDetails(*terrain, layer, 2);
    terrain->SetDetailObjectDistance(200);

    const pixel_test::Image frame = Frame(*TopView());
    int inside = 0, mesh = 0, other = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The top view: x in [0, 64], z in [-16, 48]; the terrain's inner pixels only.
            const float wx = x + 0.5f, wz = y + 0.5f - 16.0f;
            if (!(wx > 1 && wx < 31 && wz > 1 && wz < 31))
                continue;
            ++inside;
            const uint8_t* p = frame.At(x, y);
            const auto close = [p](const uint8_t* c) {
                return abs(p[0] - c[0]) <= 3 && abs(p[1] - c[1]) <= 3 && abs(p[2] - c[2]) <= 3;
            };
            const uint8_t mine[3] = {yellow.r, yellow.g, yellow.b};
            if (close(mine))
                ++mesh;
            else if (!close(red))
                ++other;
        }
    EXPECT_EQ(other, 0) << "every pixel is the layer or the mesh colour";
    EXPECT_GT(mesh, inside / 2) << "the detail meshes cover much of the terrain";
}

INSTANTIATE_TEST_SUITE_P(ES3AndES2, TerrainPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace terrain_pixel_gles_tests
