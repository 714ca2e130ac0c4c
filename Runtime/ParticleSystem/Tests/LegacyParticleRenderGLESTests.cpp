// Legacy particles drawn by a camera on Mesa through the OpenGL ES 3 and 2 back ends, read back
// from a 64 x 64 back buffer: camera-facing, stretched and horizontal quads of known colours
// and the frame of a 4 x 2 texture sheet. The orthographic camera of size 1 at (0, 0, -10)
// looks along +z: world x and y in [-1, 1] cover the target, 32 pixels a unit, row 0 at the
// bottom.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/ParticleSystem/Tests/ParticleShaderTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"

namespace legacy_particle_render_gles_tests
{
    Shader* BuildSheetShader(bool es2)
    {
        return particletest::BuildParticleShader("Test/LegacySheet", particletest::SheetParticleProgram(es2), es2, true);
    }

    // The sheet's texels, left to right in each row, top row first (the frames' order).
    const uint8_t kSheet[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                                  {255, 0, 255}, {0, 255, 255}, {128, 128, 128}, {255, 255, 255}};

    class LegacyParticleRenderGLES : public particletest::LevelDeviceGLESFixture
    {
    protected:
        void SetUp() override
        {
            LevelDeviceGLESFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            StaticVertexFormat::InitializeAll();  // the legacy quads' layout
        }

        Material* MakeMaterial(Shader* written)
        {
            Shader* shader = shaderkit::ReadBackShader(written);
            EXPECT_NE(shader, nullptr);
            if (shader == nullptr)
                return nullptr;
            objects.push_back(shader->GetInstanceID());
            EXPECT_TRUE(shader->IsSupported());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            return material;
        }

        Camera* MakeFrontCamera() { return &particletest::SetFrontView(*MakeCamera("Front")); }

        // A world-space ellipsoid emitter that emits nothing by itself, with a renderer drawing
        // with material; its particles are the test's.
        ParticleRenderer* MakeSystem(Material* material)
        {
            GameObject* go = MakeObjectAt("Legacy", Vector3f(0, 0, 0));
            auto* emitter = static_cast<ParticleEmitter*>(AddComponentUnchecked(*go, ::TypeOf<EllipsoidParticleEmitter>()));
            emitter->SetEmit(false);
            emitter->useWorldSpace = true;
            auto* renderer = static_cast<ParticleRenderer*>(AddComponentUnchecked(*go, ::TypeOf<ParticleRenderer>()));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->m_MaxParticleSize = 10.0f;  // no limit in these views
            m_Emitter = emitter;
            m_Renderer = renderer;
            return renderer;
        }

        void Add(const Vector3f& position, float size, ColorRGBA32 color, const Vector3f& velocity = Vector3f(0, 0, 0),
                 float energy = 1.0f)
        {
            Particle p{};
            p.position = position;
            p.velocity = velocity;
            p.size = size;
            p.energy = energy;
            p.startEnergy = 1.0f;
            p.color = color;
            m_Emitter->GetParticles().push_back(p);
        }

        // The emitter's update would mark the bounds; the test's particles are set by hand.
        pixel_test::Image Frame(Camera& camera)
        {
            MarkLegacyParticleBoundsChanged(*m_Renderer);
            camera.StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
            RenderTexture::SetActive(nullptr);
            return cameratest::ReadActiveTarget(*device, kSize, kSize);
        }

        static ::testing::AssertionResult Is(const pixel_test::Image& image, int x, int y, int r, int g, int b)
        {
            const uint8_t* c = image.At(x, y);
            if (abs(c[0] - r) <= 2 && abs(c[1] - g) <= 2 && abs(c[2] - b) <= 2)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << (int)c[0] << ", "
                                                 << (int)c[1] << ", " << (int)c[2] << "), expected (" << r << ", " << g
                                                 << ", " << b << ")";
        }

        ParticleEmitter* m_Emitter = nullptr;
        ParticleRenderer* m_Renderer = nullptr;
    };

    TEST_P(LegacyParticleRenderGLES, CameraFacingQuadsOfKnownColoursCoverTheirPixels)
    {
        Material* material = MakeMaterial(particletest::BuildVertexColorParticleShader("Test/LegacyColor", IsES2()));
        ASSERT_NE(material, nullptr);
        Camera* camera = MakeFrontCamera();
        MakeSystem(material);
        Add(Vector3f(-0.5f, 0.5f, 0), 0.5f, ColorRGBA32(255, 0, 0, 255));
        Add(Vector3f(0.5f, -0.5f, 0), 0.5f, ColorRGBA32(0, 0, 255, 255));
        const pixel_test::Image image = Frame(*camera);
        // (-0.5, 0.5) half 0.25: columns 8..23, rows 40..55.
        EXPECT_TRUE(Is(image, 16, 48, 255, 0, 0));
        EXPECT_TRUE(Is(image, 9, 41, 255, 0, 0));
        EXPECT_TRUE(Is(image, 22, 54, 255, 0, 0));
        EXPECT_TRUE(Is(image, 6, 48, 0, 0, 0)) << "outside the quad";
        EXPECT_TRUE(Is(image, 16, 57, 0, 0, 0));
        EXPECT_TRUE(Is(image, 48, 16, 0, 0, 255));
        EXPECT_TRUE(Is(image, 32, 32, 0, 0, 0));
    }

    TEST_P(LegacyParticleRenderGLES, StretchedQuadsRunBackAlongTheVelocity)
    {
        Material* material = MakeMaterial(particletest::BuildVertexColorParticleShader("Test/LegacyColor", IsES2()));
        ASSERT_NE(material, nullptr);
        Camera* camera = MakeFrontCamera();
        ParticleRenderer* renderer = MakeSystem(material);
        renderer->m_StretchParticles = ParticleRenderer::kBackwardStretch;
        renderer->m_LengthScale = 2.0f;
        renderer->m_VelocityScale = 0.0f;
        // Size 0.25 moving along +x: head at x 0.5, tail two sizes back at 0: columns 32..47.
        Add(Vector3f(0.5f, 0, 0), 0.25f, ColorRGBA32(0, 255, 0, 255), Vector3f(1, 0, 0));
        const pixel_test::Image image = Frame(*camera);
        EXPECT_TRUE(Is(image, 34, 32, 0, 255, 0));
        EXPECT_TRUE(Is(image, 46, 32, 0, 255, 0));
        EXPECT_TRUE(Is(image, 52, 32, 0, 0, 0)) << "nothing ahead of the head";
        EXPECT_TRUE(Is(image, 28, 32, 0, 0, 0)) << "nothing behind the tail";
        EXPECT_TRUE(Is(image, 40, 40, 0, 0, 0)) << "the width is the size";
    }

    TEST_P(LegacyParticleRenderGLES, HorizontalQuadsAreSeenFromAboveAndEdgeOnFromTheFront)
    {
        Material* material = MakeMaterial(particletest::BuildVertexColorParticleShader("Test/LegacyColor", IsES2()));
        ASSERT_NE(material, nullptr);
        ParticleRenderer* renderer = MakeSystem(material);
        renderer->m_StretchParticles = ParticleRenderer::kHorizontal;
        Add(Vector3f(0.5f, 0, 0.25f), 0.5f, ColorRGBA32(255, 255, 0, 255));

        // From above (y 10, looking down -y, up +z): the quad lies in x-z, columns 40..55,
        // rows 32..47 (z 0 .. 0.5).
        Camera* top = MakeFrontCamera();
        Transform* transform = top->GetGameObjectPtr()->QueryComponent<Transform>();
        transform->SetPosition(Vector3f(0, 10, 0));
        transform->SetRotation(Quaternionf(0.70710678f, 0.0f, 0.0f, 0.70710678f));  // 90 degrees about x
        const pixel_test::Image above = Frame(*top);
        EXPECT_TRUE(Is(above, 48, 40, 255, 255, 0));
        EXPECT_TRUE(Is(above, 41, 33, 255, 255, 0));
        EXPECT_TRUE(Is(above, 54, 46, 255, 255, 0));
        EXPECT_TRUE(Is(above, 48, 50, 0, 0, 0));
        EXPECT_TRUE(Is(above, 32, 40, 0, 0, 0));

        transform->SetPosition(Vector3f(0, 0, -10));
        transform->SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        const pixel_test::Image front = Frame(*top);
        int lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                lit += front.At(x, y)[0] > 100;
        EXPECT_LE(lit, 16) << "edge-on from the front: at most a line";
    }

    TEST_P(LegacyParticleRenderGLES, ASheetOfFourByTwoShowsTheFrameOfEachParticlesAge)
    {
        Material* material = MakeMaterial(BuildSheetShader(IsES2()));
        ASSERT_NE(material, nullptr);
        Texture2D* sheet = particletest::MakeSheetTexture(4, 2, kSheet);
        ASSERT_NE(sheet, nullptr);
        objects.push_back(sheet->GetInstanceID());
        material->SetTexture(PropertyNameToIndex("_MainTex"), sheet);

        Camera* camera = MakeFrontCamera();
        ParticleRenderer* renderer = MakeSystem(material);
        renderer->SetUVAnimation(4, 2, 1.0f);
        const ColorRGBA32 white(255, 255, 255, 255);
        Add(Vector3f(-0.5f, 0.5f, 0), 0.5f, white, Vector3f(0, 0, 0), 1.0f);     // at birth: frame 0
        Add(Vector3f(0.5f, 0.5f, 0), 0.5f, white, Vector3f(0, 0, 0), 0.5f);      // half its life: frame 4
        Add(Vector3f(-0.5f, -0.5f, 0), 0.5f, white, Vector3f(0, 0, 0), 0.01f);   // about to die: frame 7
        const pixel_test::Image image = Frame(*camera);
        for (int frame : {0, 4, 7})
        {
            const int x = frame == 4 ? 48 : 16, y = frame == 7 ? 16 : 48;
            // Every pixel of the quad shows the frame's one texel.
            for (int dx : {-6, 0, 6})
                for (int dy : {-6, 0, 6})
                    EXPECT_TRUE(Is(image, x + dx, y + dy, kSheet[frame][0], kSheet[frame][1], kSheet[frame][2]))
                        << "frame " << frame;
        }

        renderer->SetUVAnimation(1, 1, 1.0f);
        const pixel_test::Image whole = Frame(*camera);
        // 1 x 1: the whole texture; the quad at (0.5, 0.5) shows all eight texels in place.
        EXPECT_TRUE(Is(whole, 41, 54, kSheet[0][0], kSheet[0][1], kSheet[0][2]));
        EXPECT_TRUE(Is(whole, 54, 41, kSheet[7][0], kSheet[7][1], kSheet[7][2]));
        EXPECT_TRUE(Is(whole, 45, 45, kSheet[5][0], kSheet[5][1], kSheet[5][2]));
    }

    INSTANTIATE_TEST_SUITE_P(ES3AndES2, LegacyParticleRenderGLES,
                             ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));
}
