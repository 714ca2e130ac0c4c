// The texture sheet, custom data, mesh particles, trails and particle lights together on Mesa
// through the OpenGL ES back end. One scene: the lit fixture's orthographic camera (4 units
// high, 16 pixels a unit, the origin at pixel (32, 32)), a lit slab behind everything at
// z 1, and four systems on fixed seeds, each one particle from a burst at time 0 and played
// to a fixed time by Simulate: sheet billboards at (-1, 1), cubes at (1, 1), a trail along
// y -1 on the left and lit particles at (1, -1). The expected pixels are worked out here
// from the settings, not taken from a run.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Tests/LitPixelTestSupport.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleShaderTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"

namespace particle_render_modules_gles_tests
{
    // Mesh particles of position, colour and custom stream 0 (four components, texcoord 0):
    // the vertex colour times the stream.
    const char kCustomProgram[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin mediump vec4 in_COLOR0;\nin highp vec4 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n{\n    vs_COLOR0 = in_COLOR0 * in_TEXCOORD0;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
        "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = vs_COLOR0;\n}\n#endif\n";

    // The 2 x 2 sheet's tiles in frame order (top row first, left to right).
    const uint8_t kTiles[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    // Custom stream 0 of the cubes and their start colour.
    const float kCustom[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    const ColorRGBA32 kCubeColor(255, 255, 255, 255);
    const ColorRGBA32 kTrailColor(255, 0, 255, 255);
    constexpr float kLifetime = 4.0f;
    constexpr float kCubeSize = 0.5f;
    constexpr float kTrailSpeed = 1.0f;
    constexpr float kTrailStartX = -1.75f;

    // World (x, y) to the pixel it falls in.
    int Px(float world) { return (int)floorf(32.0f + 16.0f * world); }

    class ParticleRenderModulesGLES : public lightingtest::LitGLESFixture
    {
    protected:
        ParticleRenderModulesGLES() : LitGLESFixture(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f)) {}

        void SetUp() override
        {
            LitGLESFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            StaticVertexFormat::InitializeAll();  // the trails' layout
            MakePlane();
            if (HasFatalFailure())
                return;
            m_Camera = MakeViewCamera();
        }
        void TearDown() override
        {
            for (ParticleSystem* s : m_Systems)
                s->GetModules().lights.ReleaseAll();
            LitGLESFixture::TearDown();
        }

        Material* MaterialOf(const char* name, const char* program, size_t length)
        {
            Shader* shader = cameratest::MakeProgramShader(name, program, length);
            EXPECT_NE(shader, nullptr);
            if (shader == nullptr)
                return nullptr;
            objects.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            return material;
        }

        // The lit shader's flat cube flattened to a 4 x 4 slab whose front face lies at z 0.95.
        void MakePlane()
        {
            Shader* lit = lightingtest::MakeLitShader();
            ASSERT_NE(lit, nullptr);
            objects.push_back(lit->GetInstanceID());
            Mesh* mesh = lightingtest::MakeFlatCube(1.0f);
            ASSERT_NE(mesh, nullptr);
            objects.push_back(mesh->GetInstanceID());
            Material* material = Material::CreateMaterial(lit, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents("Plane", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            Transform* transform = go->QueryComponent<Transform>();
            transform->SetPosition(Vector3f(0.0f, 0.0f, 1.0f));
            transform->SetLocalScale(Vector3f(2.0f, 2.0f, 0.05f));
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        // A world-space system at position on a fixed seed: one still particle of the start
        // colour and size from a burst at time 0, nothing else emitted, no shape.
        ParticleSystem* MakeSystem(const char* name, const Vector3f& position, Material* material, float size,
                                   ColorRGBA32 color)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            auto* system = static_cast<ParticleSystem*>(AddComponentUnchecked(*go, ::TypeOf<ParticleSystem>()));
            m_Systems.push_back(system);
            system->Stop(false);
            system->RemoveFromManager();
            ParticleSystemReadOnlyState& settings = system->GetReadOnlyState();
            settings.autoRandomSeed = false;
            settings.randomSeed = 235u;
            settings.moveWithTransform = kParticleSimulationWorld;
            settings.looping = false;
            ParticleSystemModules& m = system->GetModules();
            m.initial.startLifetime.SetConstant(kLifetime);
            m.initial.startSpeed.SetConstant(0.0f);
            m.initial.startSize.SetConstant(size);
            m.initial.startColor.SetColor(ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f));
            m.shape.enabled = false;
            m.emission.rateOverTime.SetConstant(0.0f);
            m.emission.burstCount = 1;
            m.emission.bursts[0] = ParticleSystemEmissionBurst{0.0f, 1u, 1u, 1u, 0.01f};
            ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
            renderer->SetMaterialCount(1);
            if (material != nullptr)
                renderer->SetMaterial(material->GetInstanceID(), 0);
            return system;
        }

        // Every system played from its start to t. Simulate leaves a system paused and off the
        // manager's list, where the light culling does not look: a lit one is listed again, as
        // a playing one would be.
        void PlayTo(float t)
        {
            for (ParticleSystem* s : m_Systems)
            {
                s->Simulate(kParticleSimulateRestart | kParticleSimulateFixedStep, t);
                if (s->GetModules().lights.enabled)
                    s->AddToManager();
            }
        }

        pixel_test::Image Draw() { return Frame({m_Camera}); }

        static bool Is(const pixel_test::Image& image, int x, int y, int r, int g, int b)
        {
            const uint8_t* c = image.At(x, y);
            return abs(c[0] - r) <= 2 && abs(c[1] - g) <= 2 && abs(c[2] - b) <= 2;
        }
        static int Brightness(const pixel_test::Image& image, int x, int y)
        {
            const uint8_t* c = image.At(x, y);
            return c[0] + c[1] + c[2];
        }

        // [SECTION] The four systems
        ParticleSystem* MakeSheetSystem()
        {
            // Depth written, so that the slab drawn after it stays behind.
            Material* material = MaterialOf("Test/ModulesSheet", particletest::SheetParticleProgram(false),
                                            strlen(particletest::SheetParticleProgram(false)));
            Texture2D* sheet = particletest::MakeSheetTexture(2, 2, kTiles);
            if (material == nullptr || sheet == nullptr)
                return nullptr;
            objects.push_back(sheet->GetInstanceID());
            material->SetTexture(PropertyNameToIndex("_MainTex"), sheet);
            ParticleSystem* system = MakeSystem("Sheet", Vector3f(-1, 1, 0), material, 1.0f, ColorRGBA32(255, 255, 255, 255));
            UVModule& uv = system->GetModules().uv;
            uv.enabled = true;
            uv.tilesX = 2;
            uv.tilesY = 2;
            // The default frame curve runs linearly over the lifetime: a tile a second.
            return system;
        }

        ParticleSystem* MakeCubeSystem()
        {
            Material* material = MaterialOf("Test/ModulesCustom", kCustomProgram, sizeof(kCustomProgram) - 1);
            Mesh* cube = lightingtest::MakeFlatCube(0.5f);
            if (material == nullptr || cube == nullptr)
                return nullptr;
            objects.push_back(cube->GetInstanceID());
            ParticleSystem* system = MakeSystem("Cubes", Vector3f(1, 1, 0), material, kCubeSize, kCubeColor);
            CustomDataModule& custom = system->GetModules().customData;
            custom.enabled = true;
            custom.mode[0] = CustomDataModule::kCustomDataVector;
            custom.vectorComponentCount[0] = 4;
            for (int c = 0; c < 4; ++c)
                custom.vectors[0][c].SetConstant(kCustom[c]);
            ParticleSystemRenderer* renderer = system->GetRenderer();
            renderer->m_RenderMode = kParticleRenderMesh;
            renderer->m_Mesh = cube;
            renderer->AwakeAfterLoad(0);
            const uint8_t streams[] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamCustom0_4};
            renderer->m_UseCustomVertexStreams = true;
            renderer->SetVertexStreams(streams, 3);
            return system;
        }

        // The particle moves along +x from (kTrailStartX, -1) and leaves its trail behind;
        // only the trail is drawn.
        ParticleSystem* MakeTrailSystem()
        {
            Material* material = MaterialOf("Test/ModulesTrail", particletest::TrailParticleProgram(),
                                            strlen(particletest::TrailParticleProgram()));
            if (material == nullptr)
                return nullptr;
            ParticleSystem* system = MakeSystem("Trail", Vector3f(kTrailStartX, -1, 0), nullptr, 0.1f, kTrailColor);
            // A quarter turn about y: the emitter's forward, the particles' direction, is +x.
            const float h = 0.70710678f;
            system->GetGameObjectPtr()->QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, h, 0.0f, h));
            system->GetModules().initial.startSpeed.SetConstant(kTrailSpeed);
            TrailModule& trail = system->GetModules().trail;
            trail.enabled = true;
            trail.minVertexDistance = 0.05f;
            trail.sizeAffectsWidth = false;
            trail.inheritParticleColor = true;
            trail.widthOverTrail.SetConstant(0.25f);
            ParticleSystemRenderer* renderer = system->GetRenderer();
            renderer->m_RenderMode = kParticleRenderNone;
            renderer->SetMaterialCount(2);
            renderer->SetMaterial(material->GetInstanceID(), 1);
            return system;
        }

        // Lit particles over a white point-light template of range 1 in front of the slab;
        // the particles themselves are not drawn.
        ParticleSystem* MakeLightSystem()
        {
            GameObject* go = CreateGameObjectWithComponents("Template", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -50));
            Light* light = static_cast<Light*>(AddComponentUnchecked(*go, ::TypeOf<Light>()));
            SharedLightData& data = light->EditLightData();
            data.m_Type = kLightPoint;
            data.m_Intensity = 1.0f;
            data.m_Range = 1.0f;
            data.m_Color = ColorRGBAf(1, 1, 1, 1);
            light->ApplySettings();
            light->SetEnabled(false);  // only its copies light the scene
            ParticleSystem* system = MakeSystem("Lights", Vector3f(1, -1, 0.5f), nullptr, 1.0f, ColorRGBA32(255, 255, 255, 255));
            system->GetRenderer()->m_RenderMode = kParticleRenderNone;
            LightsModule& lights = system->GetModules().lights;
            lights.enabled = true;
            lights.ratio = 1.0f;
            lights.light = light;
            return system;
        }

        Camera* m_Camera = nullptr;
        std::vector<ParticleSystem*> m_Systems;
    };

    TEST_F(ParticleRenderModulesGLES, EachSheetTileShowsAtItsFrame)
    {
        ASSERT_NE(nullptr, MakeSheetSystem());
        for (int tile = 0; tile < 4; ++tile)
        {
            // Midway through the tile's second of the four.
            PlayTo((float)tile + 0.5f);
            ASSERT_EQ(1u, m_Systems[0]->GetParticleCount());
            const pixel_test::Image image = Draw();
            // The unit quad around (-1, 1): pixels 8..23 by 40..55.
            for (int dx : {-6, 0, 6})
                for (int dy : {-6, 0, 6})
                    EXPECT_TRUE(Is(image, 16 + dx, 48 + dy, kTiles[tile][0], kTiles[tile][1], kTiles[tile][2]))
                        << "tile " << tile << " at " << dx << ", " << dy;
        }
    }

    TEST_F(ParticleRenderModulesGLES, CubesTakeTheCustomStreamOverTheirFootprint)
    {
        ParticleSystem* system = MakeCubeSystem();
        ASSERT_NE(nullptr, system);
        const float other[4] = {0.0f, 1.0f, 0.5f, 1.0f};
        for (const float* stream : {kCustom, other})
        {
            for (int c = 0; c < 4; ++c)
                system->GetModules().customData.vectors[0][c].SetConstant(stream[c]);
            PlayTo(1.0f);
            ASSERT_EQ(1u, system->GetParticleCount());
            const pixel_test::Image image = Draw();
            // The reference: the cube of side kCubeSize seen face-on covers [1 - s/2, 1 + s/2]
            // on both axes, coloured start colour x stream; around it lies the slab.
            const int r = (int)lroundf(kCubeColor.r * stream[0]), g = (int)lroundf(kCubeColor.g * stream[1]),
                      b = (int)lroundf(kCubeColor.b * stream[2]);
            const int first = Px(1.0f - kCubeSize * 0.5f), last = Px(1.0f + kCubeSize * 0.5f) - 1;
            int inside = 0, outside = 0;
            for (int y = first - 3; y <= last + 3; ++y)
                for (int x = first - 3; x <= last + 3; ++x)
                {
                    const bool in = x >= first && x <= last && y >= first && y <= last;
                    if (in)
                        inside += Is(image, x, y, r, g, b);
                    else
                        outside += !Is(image, x, y, r, g, b);
                }
            const int side = last - first + 1, around = side + 6;
            EXPECT_EQ(8, side) << "0.5 at 16 pixels a unit";
            EXPECT_EQ(side * side, inside) << "every pixel of the footprint, stream " << stream[0];
            EXPECT_EQ(around * around - side * side, outside) << "nothing of the cube colour outside it";
        }
    }

    TEST_F(ParticleRenderModulesGLES, TheTrailCoversTheEmittersPath)
    {
        ASSERT_NE(nullptr, MakeTrailSystem());
        const float t = 1.5f;
        PlayTo(t);
        ASSERT_EQ(1u, m_Systems[0]->GetParticleCount());
        const pixel_test::Image image = Draw();
        // From kTrailStartX to where the particle is now, 0.25 wide about y -1 (row 16).
        const float end = kTrailStartX + kTrailSpeed * t;
        const int y = Px(-1.0f);
        for (int x = Px(kTrailStartX) + 2; x <= Px(end) - 2; ++x)
            EXPECT_TRUE(Is(image, x, y, kTrailColor.r, kTrailColor.g, kTrailColor.b)) << "on the path at " << x;
        for (int x : {Px(kTrailStartX) + 4, Px(end) - 4})
            EXPECT_FALSE(Is(image, x, y + 4, kTrailColor.r, kTrailColor.g, kTrailColor.b)) << "beyond the width";
        EXPECT_FALSE(Is(image, Px(end) + 4, y, kTrailColor.r, kTrailColor.g, kTrailColor.b)) << "not ahead of the particle";
        EXPECT_FALSE(Is(image, Px(kTrailStartX) - 4, y, kTrailColor.r, kTrailColor.g, kTrailColor.b)) << "not behind the start";
    }

    TEST_F(ParticleRenderModulesGLES, TheSlabIsBrighterUnderTheLitParticles)
    {
        ParticleSystem* system = MakeLightSystem();
        LightsModule& lights = system->GetModules().lights;
        PlayTo(1.0f);
        const pixel_test::Image lit = Draw();
        ASSERT_EQ(1u, lights.GetActiveLights().count);
        const SharedLightData& node = *ParticleLightData(lights.GetActiveLights().first);
        const Vector3f at = node.GetPosition();
        EXPECT_EQ(Vector3f(1, -1, 0.5f), at);
        const Vector4f& c = node.m_LightSourceData.color;
        const Vector3f color(c.x, c.y, c.z);
        const float range = node.m_Range;
        lights.enabled = false;
        PlayTo(1.0f);
        lights.ClearLights();
        const pixel_test::Image unlit = Draw();

        // The reference: the base pass's vertex light on the slab's front face (z 0.95,
        // facing the camera) over the flat ambient light, along the row under the light.
        const Vector3f n(0, 0, -1);
        const Vector3f ambient = lightingtest::EvaluateAmbient(m_Settings->GetAmbientProbeInUse(), n);
        const int y = Px(-1.0f);
        for (int x = 4; x < kSize; x += 4)
        {
            const Vector3f p(((float)x + 0.5f - 32.0f) / 16.0f, ((float)y + 0.5f - 32.0f) / 16.0f, 0.95f);
            const Vector3f to = at - p;
            const float lengthSq = Dot(to, to);
            const float ndotl = fmaxf(0.0f, Dot(n, to) / sqrtf(lengthSq));
            EXPECT_TRUE(lightingtest::TexelIs(lit, x, y, ambient + color * (ndotl / (1.0f + lengthSq * 25.0f / (range * range)))));
            EXPECT_TRUE(lightingtest::TexelIs(unlit, x, y, ambient)) << "the module off";
        }
        // Under the light at (1, -1): pixel (48, 16); far from it (16, 48) stays as it was.
        EXPECT_GT(Brightness(lit, 48, 16), Brightness(unlit, 48, 16) + 30);
        EXPECT_GT(Brightness(lit, 48, 16), Brightness(lit, 16, 48) + 30);
        EXPECT_NEAR(Brightness(lit, 16, 48), Brightness(unlit, 16, 48), 3) << "far from the light";
    }

    // All four in one frame: each keeps its own pixels.
    TEST_F(ParticleRenderModulesGLES, TheFourSystemsTogether)
    {
        ASSERT_NE(nullptr, MakeSheetSystem());
        ASSERT_NE(nullptr, MakeCubeSystem());
        ASSERT_NE(nullptr, MakeTrailSystem());
        ParticleSystem* lights = MakeLightSystem();
        PlayTo(2.5f);
        const pixel_test::Image image = Draw();
        EXPECT_TRUE(Is(image, 16, 48, kTiles[2][0], kTiles[2][1], kTiles[2][2])) << "tile 2";
        EXPECT_TRUE(Is(image, 48, 48, (int)lroundf(255 * kCustom[0]), (int)lroundf(255 * kCustom[1]),
                       (int)lroundf(255 * kCustom[2])))
            << "the cube";
        EXPECT_TRUE(Is(image, Px(-1.0f), Px(-1.0f), kTrailColor.r, kTrailColor.g, kTrailColor.b)) << "the trail";
        EXPECT_EQ(1u, lights->GetModules().lights.GetActiveLights().count);
        EXPECT_GT(Brightness(image, 48, 16), Brightness(image, 16, 32) + 30) << "under the light";
    }
}
