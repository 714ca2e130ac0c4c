// Terrains drawn by a camera on Mesa through the OpenGL ES back end, ES 3 and ES 2, with the
// authoring kit's terrain shaders: two flat neighbouring terrains of one splat layer each,
// seen from above, against an analytic image of their layer colours; beyond the splat
// distance the base map is drawn instead.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Objects/Transform/Transform.h"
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

INSTANTIATE_TEST_SUITE_P(ES3AndES2, TerrainPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace terrain_pixel_gles_tests
