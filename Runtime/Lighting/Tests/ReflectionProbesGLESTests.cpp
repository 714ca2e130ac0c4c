// Reflection-probe pixels on Mesa through the OpenGL ES 3 back end, seen by the lit
// fixture's camera: a cube between two overlapping baked probes, drawn by a pass that
// mixes "morva_SpecCube0" and "morva_SpecCube1" by the blend weight the render loop binds;
// and a realtime probe updated through the manager from the coloured walls around it,
// shown by a mirror sphere sampling "morva_SpecCube0". The probe update blits its faces
// and copies its result with the built-in blit and cube shaders, which the test process
// has only when the test registers them.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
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

    const char kPositionVertex[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nout highp vec3 v_Local;\n"
        "void main()\n{\n    v_Local = in_POSITION0.xyz;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n";

    // One constant colour.
    Shader* MakeColorShader(const Vector3f& c)
    {
        char body[256];
        snprintf(body, sizeof(body),
                 "#ifdef FRAGMENT\nprecision highp float;\nin highp vec3 v_Local;\nout vec4 morva_FragColor;\n"
                 "void main()\n{\n    morva_FragColor = vec4(%.3f, %.3f, %.3f, 1.0);\n}\n#endif\n",
                 c.x, c.y, c.z);
        const std::string text = std::string(kPositionVertex) + body;
        return cameratest::MakeProgramShader("Test/Wall", text.c_str(), text.size());
    }

    // A mirror sphere centred on its origin under the fixture's camera, which looks down +z:
    // the view direction reflected about the normal, sampled at the top level.
    const char kMirrorFragment[] =
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform samplerCube morva_SpecCube0;\n"
        "in highp vec3 v_Local;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec3 r = reflect(vec3(0.0, 0.0, 1.0), normalize(v_Local));\n"
        "    morva_FragColor = vec4(textureLod(morva_SpecCube0, r, 0.0).rgb, 1.0);\n"
        "}\n#endif\n";

    Shader* MakeMirrorShader()
    {
        const std::string text = std::string(kPositionVertex) + kMirrorFragment;
        shaderkit::ShaderBuilder builder("Test/Mirror");
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        builder.State().culling = shaderkit::Constant(0);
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
            RenderTexture::SetActive(nullptr);
            DestroyGameObjects();  // the probes leave the manager first
            if (ReflectionProbeManager* manager = GetReflectionProbeManagerPtr())
                manager->PurgeFreeRenderData(true);
            if (m_OwnManager)
                CleanupReflectionProbeManager();
            if (m_Mapper != nullptr)
            {
                GetRendererScene().ApplyPendingAddRemove();
                if (m_OwnPool)
                    CleanupRenderBufferManager();
                Camera::ForgetBlitCopyMaterials();
                ForgetCubeMaterials();
                SetGameManager(kScriptMapperSlot, m_SavedMapper);
            }
            LitGLESFixture::TearDown();
        }

        // What a realtime probe update draws with: the temporary-buffer pool its faces render
        // into, and the built-in blit and cube shaders under their names.
        void InstallProbeRenderingShaders()
        {
            m_OwnPool = GetRenderBufferManagerPtr() == nullptr;
            if (m_OwnPool)
                InitializeRenderBufferManager();
            m_Mapper = cameratest::InstallScriptMapper(objects, m_SavedMapper);
            for (int kind : {shaderkit::kBuiltinBlitCopy, shaderkit::kBuiltinCubeBlend, shaderkit::kBuiltinCubeCopy,
                             shaderkit::kBuiltinCubeBlur})
                ASSERT_NE(cameratest::AddBuiltinShader(*m_Mapper, kind, objects), nullptr)
                    << shaderkit::GetBuiltinShaderInfo(kind).parsedName;
            Camera::ForgetBlitCopyMaterials();
            ForgetCubeMaterials();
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

        // The mesh (null: a failed test) at position on layer, drawn by shader, taking its
        // probes' blend.
        MeshRenderer* AddRenderer(Mesh* mesh, Shader* shader, const Vector3f& position, int layer = 0)
        {
            EXPECT_NE(mesh, nullptr);
            if (mesh == nullptr)
                return nullptr;
            objects.push_back(mesh->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents("Renderer", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            go->SetLayer((uint32_t)layer);
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            renderer->SetReflectionProbeUsage(kReflectionProbeUsageBlend);
            return renderer;
        }
        MeshRenderer* AddCube(Shader* shader, const Vector3f& position, float half = 0.5f, int layer = 0)
        {
            return AddRenderer(lightingtest::MakeFlatCube(half), shader, position, layer);
        }

        bool m_OwnManager = false;
        bool m_OwnPool = false;
        GameManager* m_SavedMapper = nullptr;
        ScriptMapper* m_Mapper = nullptr;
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

TEST_F(ReflectionProbesGLES, ARealtimeProbeRendersTheWallsAroundItAndAMirrorSphereShowsThemOnTheirSides)
{
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToCubemap);
    InstallProbeRenderingShaders();
    ASSERT_FALSE(HasFatalFailure());
    // Walls on layer 8 on five sides of the origin, each filling its face of the probe's
    // view; the side towards the camera stays open (the probe's clear colour).
    enum { kWallLayer = 8, kSphereLayer = 9 };
    struct Wall
    {
        Vector3f position;
        Vector3f color;
    };
    const Wall walls[5] = {{Vector3f(6, 0, 0), Vector3f(1, 0, 0)}, {Vector3f(-6, 0, 0), Vector3f(0, 1, 0)},
                           {Vector3f(0, 6, 0), Vector3f(0, 0, 1)}, {Vector3f(0, -6, 0), Vector3f(1, 1, 0)},
                           {Vector3f(0, 0, 6), Vector3f(1, 0, 1)}};
    for (const Wall& wall : walls)
    {
        Shader* shader = MakeColorShader(wall.color);
        ASSERT_NE(shader, nullptr);
        objects.push_back(shader->GetInstanceID());
        ASSERT_NE(AddCube(shader, wall.position, 4.0f, kWallLayer), nullptr);
    }
    Shader* mirror = MakeMirrorShader();
    ASSERT_NE(mirror, nullptr);
    objects.push_back(mirror->GetInstanceID());
    ASSERT_NE(AddRenderer(lightingtest::MakeSphere(1.5f), mirror, Vector3f(0, 0, 0), kSphereLayer), nullptr);

    GameObject* go = CreateGameObjectWithComponents("Probe", "Transform", nullptr);
    m_GameObjects.push_back(go->GetInstanceID());
    go->SetActive(false);
    auto* probe = static_cast<ReflectionProbe*>(AddComponentUnchecked(*go, ::TypeOf<ReflectionProbe>()));
    probe->SetMode(ReflectionProbe::kModeRealtime);
    probe->SetRefreshMode(ReflectionProbe::kRefreshOnRequest);
    probe->SetResolution(32);
    probe->SetHDR(false);
    probe->SetBoxSize(Vector3f(8, 8, 8));
    probe->SetClearFlags(2);
    probe->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    probe->SetCullingMask(~(1u << kSphereLayer));  // the sphere would hide the walls from its centre
    go->SetActive(true);

    m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].realtimeReflectionProbes = true;
    ReflectionProbeManager& manager = *GetReflectionProbeManagerPtr();
    manager.RequestProbeUpdate(*probe, ReflectionProbe::kSliceNone, kInstanceIDNone, ReflectionProbeManager::kRequestForce);
    manager.ProcessRefreshRequests();
    ASSERT_TRUE(probe->IsRealtimeTextureValid()) << "the update ran to its end";
    ASSERT_NE(probe->GetRealtimeTexture(), nullptr);
    manager.RebuildProbeData();

    Camera* camera = MakeViewCamera();
    camera->SetCullingMask(1u << kSphereLayer);
    const pixel_test::Image image = Frame({camera});
    // The sphere's radius is 24 pixels. At 45 degrees off the view axis towards a side the
    // view reflects straight at that side's wall: 17 pixels from the centre.
    EXPECT_TRUE(TexelIs(image, 49, 32, walls[0].color)) << "the right side shows the +x wall";
    EXPECT_TRUE(TexelIs(image, 15, 32, walls[1].color)) << "the left side the -x wall";
    EXPECT_TRUE(TexelIs(image, 32, 49, walls[2].color)) << "the top the +y wall";
    EXPECT_TRUE(TexelIs(image, 32, 15, walls[3].color)) << "the bottom the -y wall";
    EXPECT_TRUE(TexelIs(image, 32, 32, Vector3f(0.5f, 0.5f, 0.5f))) << "the middle looks back at the open side";
    EXPECT_TRUE(TexelIs(image, 3, 3, Vector3f(0, 0, 0))) << "beside the sphere: the camera's clear";
}

}  // namespace reflection_probes_gles_tests
