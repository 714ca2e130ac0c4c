// Reflection-probe pixels on Mesa through the OpenGL ES 3 back end: a cube between two
// overlapping baked probes, drawn by a pass that mixes "morva_SpecCube0" and
// "morva_SpecCube1" by the blend weight the render loop binds, seen by the lit fixture's
// camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbeData.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Lighting/Tests/LitPixelTestSupport.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace reflection_probes_gles_tests
{

using lightingtest::TexelIs;

namespace
{
    const ColorRGBAf kSky(0.0f, 0.0f, 0.0f, 1.0f);

    // The base pass shows the two bound probes mixed by the first one's weight
    // (the w of its box minimum), sampled towards the camera.
    const char kBlendProgram[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\n"
        "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform samplerCube morva_SpecCube0;\nuniform samplerCube morva_SpecCube1;\n"
        "uniform highp vec4 morva_SpecCube0_BoxMin;\n"
        "out vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec3 d = vec3(0.0, 0.0, -1.0);\n"
        "    vec3 first = texture(morva_SpecCube0, d).rgb;\n"
        "    vec3 second = texture(morva_SpecCube1, d).rgb;\n"
        "    morva_FragColor = vec4(mix(second, first, morva_SpecCube0_BoxMin.w), 1.0);\n"
        "}\n"
        "#endif\n";

    Shader* MakeBlendShader()
    {
        shaderkit::ShaderBuilder builder("Test/ProbeBlend");
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        builder.State().culling = shaderkit::Constant(0);
        const std::string text = kBlendProgram;
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, std::vector<uint8_t>(text.begin(), text.end())});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    class ReflectionProbesGLES : public lightingtest::LitGLESFixture
    {
    protected:
        ReflectionProbesGLES() : LitGLESFixture(kSky) {}

        void SetUp() override
        {
            LitGLESFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_OwnManager = GetReflectionProbeManagerPtr() == nullptr;
            if (m_OwnManager)
                InitializeReflectionProbeManager();
        }
        void TearDown() override
        {
            DestroyGameObjects();  // the probes leave the manager first
            if (m_OwnManager)
                CleanupReflectionProbeManager();
            LitGLESFixture::TearDown();
        }

        // A 4 x 4 cube map of one colour on every face.
        Cubemap* MakeSolidCube(const ColorRGBAf& color)
        {
            Cubemap* cube = NewCubemap(kMemTexture, 0);
            objects.push_back(cube->GetInstanceID());
            EXPECT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 1, 0));
            const std::vector<ColorRGBAf> pixels(16, color);
            for (int face = 0; face < 6; ++face)
                cube->SetPixels(0, 0, 4, 4, 16, pixels.data(), 0, face);
            cube->Apply(false, false);
            return cube;
        }

        ReflectionProbe* AddBakedProbe(const Vector3f& position, const Vector3f& size, Cubemap* texture)
        {
            GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            auto* probe = static_cast<ReflectionProbe*>(AddComponentUnchecked(*go, ::TypeOf<ReflectionProbe>()));
            probe->SetMode(ReflectionProbe::kModeBaked);
            probe->SetBoxSize(size);
            probe->SetBakedTexture(PPtr<Texture>(texture));
            return probe;
        }

        MeshRenderer* AddCube(Shader* shader, const Vector3f& position)
        {
            Mesh* mesh = lightingtest::MakeFlatCube(0.5f);
            EXPECT_NE(mesh, nullptr);
            if (mesh == nullptr)
                return nullptr;
            objects.push_back(mesh->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->SetReflectionProbeUsage(kReflectionProbeUsageBlend);
            return renderer;
        }

        bool m_OwnManager = false;
    };
}

TEST_F(ReflectionProbesGLES, ACubeInsideTwoOverlappingProbesShowsTheirBlendByWeight)
{
    const Vector3f red(1, 0, 0), blue(0, 0, 1);
    Cubemap* redCube = MakeSolidCube(ColorRGBAf(1, 0, 0, 1));
    Cubemap* blueCube = MakeSolidCube(ColorRGBAf(0, 0, 1, 1));
    // The red probe holds the whole cube, the blue one a quarter of it.
    AddBakedProbe(Vector3f(-1, 0, 0), Vector3f(4, 4, 4), redCube);
    AddBakedProbe(Vector3f(1, 0, 0), Vector3f(2, 4, 4), blueCube);
    Shader* shader = MakeBlendShader();
    ASSERT_NE(shader, nullptr);
    objects.push_back(shader->GetInstanceID());
    MeshRenderer* renderer = AddCube(shader, Vector3f(-0.25f, 0, 0));
    ASSERT_NE(renderer, nullptr);
    ReflectionProbeManager& manager = *GetReflectionProbeManagerPtr();
    manager.RebuildProbeData();

    ReflectionProbeBlendData blend;
    BlendReflectionProbes(manager.GetProbeData(), AABB(Vector3f(-0.25f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), -1, -1,
                          kReflectionProbeUsageBlend, blend);
    ASSERT_GT(blend.blendWeight, 0.0f);
    ASSERT_LT(blend.blendWeight, 1.0f) << "both probes take part";
    ASSERT_EQ(blend.entries[0].textureID, redCube->GetTextureID()) << "the probe holding more of the cube first";
    ASSERT_EQ(blend.entries[1].textureID, blueCube->GetTextureID());
    const Vector3f expected = red * blend.blendWeight + blue * (1.0f - blend.blendWeight);

    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    // The cube's face spans x -0.75 .. 0.25: pixels 20 .. 35.
    for (int x : {22, 28, 33})
        EXPECT_TRUE(TexelIs(image, x, 32, expected)) << x;
    EXPECT_TRUE(TexelIs(image, 44, 32, Vector3f(0, 0, 0))) << "beside the cube";

    // Moved into the red probe alone, the cube shows red only.
    renderer->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(-1.5f, 0, 0));
    const pixel_test::Image alone = Frame({camera});
    EXPECT_TRUE(TexelIs(alone, 8, 32, red));
}

}  // namespace reflection_probes_gles_tests
