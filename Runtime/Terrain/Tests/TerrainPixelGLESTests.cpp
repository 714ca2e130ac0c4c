// Terrains drawn by a camera on Mesa through the OpenGL ES back end, ES 3 and ES 2, with the
// authoring kit's terrain shaders: two flat neighbouring terrains of one splat layer each,
// seen from above, against an analytic image of their layer colours; beyond the splat
// distance the base map is drawn instead.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"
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

        // A 4 x 4 texture of one colour.
        Texture2D* SolidTexture(const Rgba color)
        {
            Texture2D* texture = static_cast<Texture2D*>(
                Object::CreateInstanceOfType(TypeOf<Texture2D>(), kInstanceIDNone, kMemTexture, kCreateObjectDefault));
            texture->Reset();
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
            Fill(*texture, color);
            objects.push_back(texture->GetInstanceID());
            return texture;
        }
        // Every pixel of every mip level of the texture in that colour, uploaded.
        static void Fill(Texture2D& texture, const Rgba color)
        {
            for (int mip = 0; mip < texture.GetMipmapCount(); ++mip)
            {
                ImageView image;
                ASSERT_TRUE(texture.GetWritableImage(image, 0, mip));
                for (int y = 0; y < image.GetHeight(); ++y)
                    for (int x = 0; x < image.GetWidth(); ++x)
                        memcpy(image.GetRowPtr(y) + 4 * x, color, 4);
            }
            texture.Apply(false, false);
        }

        // A flat 17 x 17 terrain at scale 2 (32 world units a side) at x0 along x, of one
        // layer of that colour, its alpha map and base map made.
        Terrain* FlatTerrain(float x0, const Rgba color)
        {
            TerrainData* data = static_cast<TerrainData*>(
                Object::CreateInstanceOfType(TypeOf<TerrainData>(), kInstanceIDNone, kMemTerrain, kCreateObjectDefault));
            data->Reset();
            objects.push_back(data->GetInstanceID());
            Heightmap& map = data->GetHeightmap();
            map.SetStoredSize(17, 17, 0);
            map.SetScale(Vector3f(2, 1, 2));
            map.GetHeightsForWriting().resize(17 * 17, 0, true);
            map.CheckConsistency();
            SplatDatabase& splats = data->GetSplatDatabase();
            SplatPrototype layer;
            layer.texture = PPtr<Texture2D>(SolidTexture(color));
            layer.tileSize = Vector2f(32, 32);
            splats.GetSplatPrototypes().push_back(layer);
            data->AwakeAfterLoad(0);
            for (const PPtr<Texture2D>& alpha : splats.GetAlphaTextures())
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
        Fill(*baseMap, yellow);
    }
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(red, green), 3, "terrain-near-" + std::to_string(GetParam()), message))
        << message;
    left->SetSplatMapDistance(10);
    EXPECT_TRUE(pixel_test::Compare(Frame(*camera), Expected(yellow, green), 3, "terrain-far-" + std::to_string(GetParam()), message))
        << message;
}

INSTANTIATE_TEST_SUITE_P(ES3AndES2, TerrainPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace terrain_pixel_gles_tests
