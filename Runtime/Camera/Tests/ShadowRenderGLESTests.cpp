// Shadow maps on Mesa through the OpenGL ES back end: a camera 10 above the origin looking
// straight down (fov 60: world x, z in [-5.77, 5.77] cover the 64 x 64 target, +z up the
// image) over a plane at y 0 and a cube at y [0.75, 2.25]. The plane's pass shows the shadow
// attenuation it reads from the light's map through "morva_WorldToShadow0" (white lit, black
// shadowed); the cube draws blue and casts through its shadow-caster pass. A light shining
// down along +x throws the cube's shadow onto the plane at x in about [0, 3].
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace shadow_render_gles_tests
{

using pixel_test::PixelIs;

namespace
{
#define MORVA_TEST_WORLD_VERTEX_STAGE(extra)                                                         \
    "#version 300 es\n"                                                                            \
    "#ifdef VERTEX\n"                                                                              \
    "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n" extra            \
    "in highp vec4 in_POSITION0;\n"

    // The attenuation of the map at the fragment: lit where the map's depth is not nearer
    // to the light than the fragment. The map is a shadow map the device compares while
    // sampling; the shadow coordinate is projected for spot lights.
    const char kReceiverProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("uniform highp mat4 morva_WorldToShadow0;\nout highp vec4 v_Shadow;\n")
        "void main()\n{\n"
        "    highp vec4 world = morva_ObjectToWorld * in_POSITION0;\n"
        "    v_Shadow = morva_WorldToShadow0 * world;\n"
        "    gl_Position = morva_MatrixVP * world;\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
        "in highp vec4 v_Shadow;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    highp vec3 s = v_Shadow.xyz / v_Shadow.w;\n"
        "    float lit = texture(_ShadowMapTexture, vec3(s.xy, s.z - 0.002));\n"
        "    morva_FragColor = vec4(lit, lit, lit, 1.0);\n}\n#endif\n";

    // Two cascades side by side, chosen by the fragment's view depth against the far end of
    // the first.
    const char kTwoCascadeReceiverProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("uniform highp mat4 morva_WorldToShadow0;\nuniform highp mat4 morva_WorldToShadow1;\n"
                                      "uniform highp mat4 morva_MatrixV;\n"
                                      "out highp vec4 v_Shadow0;\nout highp vec4 v_Shadow1;\nout highp float v_Depth;\n")
        "void main()\n{\n"
        "    highp vec4 world = morva_ObjectToWorld * in_POSITION0;\n"
        "    v_Shadow0 = morva_WorldToShadow0 * world;\n    v_Shadow1 = morva_WorldToShadow1 * world;\n"
        "    v_Depth = -(morva_MatrixV * world).z;\n"
        "    gl_Position = morva_MatrixVP * world;\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
        "uniform highp vec4 _LightSplitsFar;\n"
        "in highp vec4 v_Shadow0;\nin highp vec4 v_Shadow1;\nin highp float v_Depth;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    highp vec3 s = v_Depth < _LightSplitsFar.x ? v_Shadow0.xyz : v_Shadow1.xyz;\n"
        "    float lit = texture(_ShadowMapTexture, vec3(s.xy, s.z - 0.002));\n"
        "    morva_FragColor = vec4(lit, lit, lit, 1.0);\n}\n#endif\n";

    // The screen-space pass: each pixel's world point from the camera's depth texture and its
    // frustum ray (view space, z forward, at the far plane), then the map's attenuation there;
    // pixels without geometry are left alone.
    const char kScreenSpaceProgram[] =
        "#version 300 es\n#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin highp vec4 in_TEXCOORD0;\nin highp vec4 in_TEXCOORD1;\n"
        "out highp vec2 v_UV;\nout highp vec3 v_Ray;\n"
        "void main()\n{\n    v_UV = in_TEXCOORD0.xy;\n    v_Ray = in_TEXCOORD1.xyz;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2DShadow _ShadowMapTexture;\n"
        "uniform highp mat4 morva_CameraToWorld;\nuniform highp mat4 morva_WorldToShadow0;\n"
        "uniform highp vec4 _ProjectionParams;\n"
        "in highp vec2 v_UV;\nin highp vec3 v_Ray;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    highp float d = texture(_CameraDepthTexture, v_UV).r;\n"
        "    if (d >= 1.0) discard;\n"
        "    highp float n = _ProjectionParams.y, f = _ProjectionParams.z;\n"
        "    highp float eye = 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));\n"
        "    highp vec4 world = morva_CameraToWorld * vec4(v_Ray * (eye / v_Ray.z), 1.0);\n"
        "    highp vec4 s = morva_WorldToShadow0 * world;\n"
        "    float lit = texture(_ShadowMapTexture, vec3(s.xy, s.z - 0.002));\n"
        "    morva_FragColor = vec4(lit, lit, lit, 1.0);\n}\n#endif\n";

    // A point light's map: each fragment's distance to the light over its range, in a cube of
    // colour; the receiver compares its own.
    const char kPointReceiverProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("out highp vec3 v_World;\n")
        "void main()\n{\n"
        "    highp vec4 world = morva_ObjectToWorld * in_POSITION0;\n"
        "    v_World = world.xyz;\n"
        "    gl_Position = morva_MatrixVP * world;\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp samplerCube _ShadowMapTexture;\n"
        "uniform highp vec4 _LightPositionRange;\n"
        "in highp vec3 v_World;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    highp vec3 d = v_World - _LightPositionRange.xyz;\n"
        "    highp float stored = texture(_ShadowMapTexture, d).r;\n"
        "    float lit = length(d) * _LightPositionRange.w <= stored + 0.01 ? 1.0 : 0.0;\n"
        "    morva_FragColor = vec4(lit, lit, lit, 1.0);\n}\n#endif\n";

    const char kPointCasterProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("out highp vec3 v_World;\n")
        "void main()\n{\n"
        "    highp vec4 world = morva_ObjectToWorld * in_POSITION0;\n"
        "    v_World = world.xyz;\n"
        "    gl_Position = morva_MatrixVP * world;\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp vec4 _LightPositionRange;\n"
        "in highp vec3 v_World;\nout highp vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    morva_FragColor = vec4(length(v_World - _LightPositionRange.xyz) * _LightPositionRange.w);\n}\n#endif\n";

    const char kWhiteProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("")
        "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(1.0);\n}\n#endif\n";

    const char kFadeProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("")
        "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _TestFade;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(_TestFade.xxx, 1.0);\n}\n#endif\n";

    const char kCasterProgram[] =
        MORVA_TEST_WORLD_VERTEX_STAGE("")
        "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(0.0, 0.0, 1.0, 1.0);\n}\n#endif\n";

    std::vector<uint8_t> Code(const char* program) { return std::vector<uint8_t>(program, program + strlen(program)); }

    // Depth tested (less or equal) and written, both sides drawn.
    void SetDepthState(SerializedShaderState& state)
    {
        state.culling = shaderkit::Constant(0);
        state.zTest = shaderkit::Constant(4);
        state.zWrite = shaderkit::Constant(1);
    }

    // One forward base pass of the program; with caster, a shadow-caster pass after it (of
    // casterProgram, else the blue one).
    Shader* MakeShader(const char* name, const char* program, bool caster, const char* casterProgram = nullptr)
    {
        shaderkit::ShaderBuilder builder(name);
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        SetDepthState(builder.State());
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(program)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        if (caster)
        {
            builder.Pass("").Tag("LightMode", "ShadowCaster");
            SetDepthState(builder.State());
            builder.Variant(kProgramVertex,
                            shaderkit::VariantSpec{{}, 3, 4, Code(casterProgram != nullptr ? casterProgram : kCasterProgram)});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // A frame for a light looking down its z axis.
    Matrix4x4f LightFrame(const Vector3f& position, const Vector3f& forward)
    {
        const Vector3f z = forward / sqrtf(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
        Vector3f x(0.0f, 0.0f, 1.0f);  // every test light shines in the x-y plane
        const Vector3f y(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x);
        return cameratest::FrameFromAxes(x, y, z, position);
    }

    // One shadowed light of hard shadows, range 30 and a 100-degree cone, listed with a
    // shadowed-light entry; every object takes it as its main light.
    struct ShadowedLighting : public cameratest::ShadowedLightLighting
    {
        ShadowedLighting(int type, const Vector3f& position, const Vector3f& forward)
            : ShadowedLightLighting(ActiveLight{})
        {
            data = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
            data->Reset();
            data->m_Type = type;
            data->m_Range = 30.0f;
            data->m_SpotAngle = 100.0f;
            data->m_Shadows.m_Type = kShadowHard;
            const Matrix4x4f frame = LightFrame(position, forward);
            Matrix4x4f inverse;
            Matrix4x4f::InvertGeneral3D(frame, inverse);
            data->SetMatrices(frame, inverse);
            data->Precalc();
            record = cameratest::DescribeActiveLight(*data);
        }
        ~ShadowedLighting() override { data->Release(); }

        SharedLightData* data;
    };

    const Vector3f kSunDirection(1.0f, -1.0f, 0.0f);
    const uint8_t kWhite[3] = {255, 255, 255};
    const uint8_t kBlack[3] = {0, 0, 0};
    const uint8_t kBlue[3] = {0, 0, 255};

    class ShadowRenderGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            InitializeRenderBufferManager();
            QualitySetting& level = m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()];
            level.shadows = 1;
            level.shadowDistance = 40.0f;
            level.shadowCascades = 1;
            level.shadowResolution = 2;
            level.pixelLightCount = 4;
            MakeCameraAndShaders();
        }

        // The shaders the scenes draw with and the camera 10 above the origin looking down.
        void MakeCameraAndShaders()
        {
            m_Receiver = Keep(MakeShader("Test/ShadowReceiver", kReceiverProgram, false));
            m_Caster = Keep(MakeShader("Test/ShadowCaster", kCasterProgram, true));
            ASSERT_NE(m_Receiver, nullptr);
            ASSERT_NE(m_Caster, nullptr);
            m_Camera = MakeCamera("Camera");
            cameratest::PlaceAboveLookingDown(*m_Camera);
        }

        // Everything the test made so far, and the pool's free textures, gone.
        void ReleaseScene()
        {
            DestroyGameObjects();
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                if (Object* o = Object::IDToPointer(*it))
                    DeleteObjectInternal(o);
            objects.clear();
            ProcessQueuedShaderChanges();
            GetRenderBufferManager().ReleaseTemporaryBuffers(0);
        }

        void TearDown() override
        {
            if (device != nullptr)
            {
                DestroyGameObjects();
                RenderTexture::SetActive(nullptr);
                CleanupRenderBufferManager();
            }
            GLESCameraFixture::TearDown();
        }

        Shader* Keep(Shader* shader)
        {
            if (shader != nullptr)
                objects.push_back(shader->GetInstanceID());
            return shader;
        }

        MeshRenderer* AddMesh(const std::vector<Vector3f>& points, const std::vector<int32_t>& indices, Shader* shader)
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            mesh->SetVertices(points.data(), (int)points.size());
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), (int)indices.size(), 0, true));
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents("Mesh", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            return renderer;
        }

        void AddPlane(float z0, float z1, Shader* receiver)
        {
            AddMesh({Vector3f(-6, 0, z0), Vector3f(-6, 0, z1), Vector3f(6, 0, z1), Vector3f(6, 0, z0)}, {0, 1, 2, 2, 3, 0},
                    receiver);
        }

        // Over x in [-0.75, 0.75], z within 0.75 of z, y [0.75, 2.25].
        void AddCube(float z, Shader* caster = nullptr)
        {
            std::vector<Vector3f> corners;
            for (int i = 0; i < 8; ++i)
                corners.push_back(Vector3f((i & 1) ? 0.75f : -0.75f, (i & 2) ? 2.25f : 0.75f, z + ((i & 4) ? 0.75f : -0.75f)));
            AddMesh(corners, {0, 1, 3, 3, 2, 0, 4, 6, 7, 7, 5, 4, 0, 4, 5, 5, 1, 0,
                              2, 3, 7, 7, 6, 2, 0, 2, 6, 6, 4, 0, 1, 5, 7, 7, 3, 1},
                    caster != nullptr ? caster : m_Caster);
        }

        // The plane over x, z in [-6, 6] and the cube at the origin.
        void AddScene(Shader* receiver)
        {
            AddPlane(-6.0f, 6.0f, receiver);
            AddCube(0.0f);
        }

        static int PixelOf(float world) { return (int)lroundf(32.0f + world / (10.0f * tanf(30.0f * 3.14159265f / 180.0f)) * 32.0f); }

        pixel_test::Image FrameWith(ILighting& lighting)
        {
            ILighting* previous = GetILighting();
            SetILighting(&lighting);
            pixel_test::Image image = Frame({m_Camera});
            SetILighting(previous);
            return image;
        }

        // The light's map as a render draws it, the lighting area in place for the camera's
        // cull; use(job, map) then takes the map. False without a job or a map.
        template<class Use>
        bool DrawShadowMap(ILighting& lighting, const MinMaxAABB& receivers, Use use)
        {
            ILighting* previous = GetILighting();
            SetILighting(&lighting);
            // What a render does before it culls: the new renderers join the scene.
            GetRenderManager().UpdateRenderersBeforeRendering();
            m_Camera->ResetAspect();
            bool drawn = false;
            {
                CullResults results;
                m_Camera->Cull(nullptr, "", results);
                if (ShadowMapJobHeader* job = StartShadowMapJob(results, 0, receivers))
                {
                    if (RenderTexture* map = RenderShadowMap(*job, *GetGlobalShaderState(), 0))
                    {
                        drawn = true;
                        use(*job, map);
                    }
                    DestroyShadowMapJob(job);
                }
            }
            SetILighting(previous);
            return drawn;
        }

        // Shadowed where the cube blocks the light, lit around, the cube itself blue.
        void ExpectCubeShadow(const pixel_test::Image& image, float shadowX)
        {
            EXPECT_TRUE(PixelIs(image, PixelOf(shadowX), 32, kBlack)) << "in the cube's shadow";
            EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), 32, kWhite)) << "up-light of the cube";
            EXPECT_TRUE(PixelIs(image, PixelOf(5.0f), 32, kWhite)) << "past the shadow";
            EXPECT_TRUE(PixelIs(image, PixelOf(shadowX), PixelOf(2.5f), kWhite)) << "beside the shadow";
            EXPECT_TRUE(PixelIs(image, 32, 32, kBlue)) << "the cube";
        }

        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        Shader* m_Receiver = nullptr;
        Shader* m_Caster = nullptr;
        Camera* m_Camera = nullptr;
    };
}

TEST_F(ShadowRenderGLES, ADirectionalLightShadowsThePlaneWhereTheCubeBlocksIt)
{
    AddScene(m_Receiver);
    for (int projection : {1, 0})
    {
        m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].shadowProjection = projection;
        ShadowedLighting lighting(kLightDirectional, Vector3f(0, 0, 0), kSunDirection);
        const pixel_test::Image image = FrameWith(lighting);
        SCOPED_TRACE(projection == 1 ? "stable fit" : "close fit");
        ExpectCubeShadow(image, 2.0f);
    }
    EXPECT_EQ(m_Camera->GetShadowMapCache().GetCount(), 0) << "given back after the render";
}

TEST_F(ShadowRenderGLES, ASpotLightShadowsThePlaneWhereTheCubeBlocksIt)
{
    AddScene(m_Receiver);
    ShadowedLighting lighting(kLightSpot, Vector3f(-4, 6, 0), Vector3f(5.5f, -6, 0));
    const pixel_test::Image image = FrameWith(lighting);
    ExpectCubeShadow(image, 2.0f);
}


// A point light's map is a cube of distances the OpenGL ES device renders face by face; its
// receivers' passes take "SHADOWS_CUBE" and compare their own distance.
TEST_F(ShadowRenderGLES, APointLightShadowsThePlaneThroughItsCubeMap)
{
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToCubemap);
    Shader* receiver;
    {
        shaderkit::ShaderBuilder builder("Test/PointReceiver");
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        SetDepthState(builder.State());
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(kWhiteProgram)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{"SHADOWS_CUBE"}, 3, 4, Code(kPointReceiverProgram)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{"SHADOWS_CUBE"}, 3, 4, {}});
        builder.Platform(9);
        receiver = Keep(shaderkit::ReadBackShader(builder.Build()));
    }
    Shader* caster = Keep(MakeShader("Test/PointCaster", kCasterProgram, true, kPointCasterProgram));
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(caster, nullptr);
    AddPlane(-6.0f, 6.0f, receiver);
    AddCube(0.0f, caster);
    ShadowedLighting lighting(kLightPoint, Vector3f(-3, 5, 0), Vector3f(0, -1, 0));
    const pixel_test::Image image = FrameWith(lighting);
    EXPECT_TRUE(PixelIs(image, PixelOf(2.0f), 32, kBlack)) << "the cube's shadow";
    EXPECT_TRUE(PixelIs(image, PixelOf(-3.0f), 32, kWhite)) << "below the light";
    EXPECT_TRUE(PixelIs(image, 32, 32, kBlue)) << "the cube";
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0) << "the map was given back";
}

// The map of a directional light with two cascades drawn alone, then sampled by the plane's
// pass through both cascades' matrices: a cube near the camera shadows through the first
// cascade, one far from it through the second.
TEST_F(ShadowRenderGLES, TwoCascadesSideBySideEachShadowTheirSliceOfTheView)
{
    QualitySetting& level = m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()];
    level.shadowCascades = 2;
    level.shadowCascade2Split = 0.35f;  // the first cascade ends 14.2 along the view
    level.shadowProjection = 0;
    cameratest::ScopedGameManager<GraphicsSettings> graphics{kGraphicsSettingsSlot};
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
    {
        graphics->GetTierSettingsForEditing(tier).renderingPath = 1;  // forward
        graphics->GetTierSettingsForEditing(tier).useCascadedShadowMaps = true;
    }
    // Looking down and ahead along +z from (0, 8, -12) at (0, 0, 2).
    Transform* transform = m_Camera->GetGameObjectPtr()->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(0.0f, 8.0f, -12.0f));
    const float angle = atan2f(8.0f, 14.0f);
    transform->SetRotation(Quaternionf(sinf(angle * 0.5f), 0.0f, 0.0f, cosf(angle * 0.5f)));
    Shader* receiver = Keep(MakeShader("Test/TwoCascadeReceiver", kTwoCascadeReceiverProgram, false));
    ASSERT_NE(receiver, nullptr);
    AddPlane(-8.0f, 12.0f, receiver);
    AddCube(-4.0f);  // about 10 along the view
    AddCube(6.0f);   // about 19

    ShadowedLighting lighting(kLightDirectional, Vector3f(0, 0, 0), kSunDirection);
    RenderTexture* map = nullptr;
    const MinMaxAABB receivers(Vector3f(-6, 0, -8), Vector3f(6, 0, 12));
    ASSERT_TRUE(DrawShadowMap(lighting, receivers, [&](ShadowMapJobHeader& job, RenderTexture* drawn) {
        map = drawn;
        EXPECT_EQ(job.cascadeCount, 2);
        EXPECT_EQ(map->GetWidth(), 2 * map->GetHeight());
        // Each cascade's matrix lands in its own half of the map.
        const Vector3f nearShadow(2.0f, 0.0f, -4.0f), farShadow(2.0f, 0.0f, 6.0f);
        auto mapX = [](const Matrix4x4f& m, const Vector3f& p) { return m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]; };
        EXPECT_GT(mapX(job.worldToShadow[0], nearShadow), 0.0f);
        EXPECT_LT(mapX(job.worldToShadow[0], nearShadow), 0.5f);
        EXPECT_GT(mapX(job.worldToShadow[1], farShadow), 0.5f);
        EXPECT_LT(mapX(job.worldToShadow[1], farShadow), 1.0f);
        GetGlobalShaderState()->properties.SetTexture(GetShadowMapTexturePropertyID(), map);
        device->GetBuiltinParamValues().GetMatrix(kShaderMatWorldToShadow0) = job.worldToShadow[0];
        SetCascadeShaderParams(job.worldToShadow, job.cascadeCount, job.splitDistances, job.splitSpheres,
                               *GetGlobalShaderState());
    }));
    const pixel_test::Image image = Frame({m_Camera});
    GetGlobalShaderState()->properties.SetTexture(GetShadowMapTexturePropertyID(), nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(map);

    auto pixel = [&](float x, float z, const uint8_t expected[3]) {
        const Vector3f screen = m_Camera->WorldToScreenPoint(Vector3f(x, 0.0f, z));
        return PixelIs(image, (int)screen.x, (int)screen.y, expected);
    };
    EXPECT_TRUE(pixel(2.0f, -4.0f, kBlack)) << "the near cube's shadow, first cascade";
    EXPECT_TRUE(pixel(2.0f, 6.0f, kBlack)) << "the far cube's shadow, second cascade";
    EXPECT_TRUE(pixel(-3.0f, -4.0f, kWhite));
    EXPECT_TRUE(pixel(-3.0f, 6.0f, kWhite));
    EXPECT_TRUE(pixel(2.0f, 1.0f, kWhite)) << "between the shadows";
}

// The directional light's map collected into screen space from the camera's depth gives the
// attenuation the plane's own pass reads from the map; where the camera sees nothing the
// mask keeps its clear colour.
TEST_F(ShadowRenderGLES, ScreenSpaceCollectionGivesTheSameMaskAndKeepsItsClearColourWhereNothingIsDrawn)
{
    cameratest::ScopedGameManager<GraphicsSettings> graphics{kGraphicsSettingsSlot};
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        graphics->GetTierSettingsForEditing(tier).renderingPath = 1;  // forward
    Shader* screenShader;
    {
        shaderkit::ShaderBuilder builder("Test/ScreenSpaceShadows");
        builder.SubShader();
        builder.Pass("");
        builder.State().culling = shaderkit::Constant(0);
        builder.State().zTest = shaderkit::Constant(8);  // always
        builder.State().zWrite = shaderkit::Constant(0);
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(kScreenSpaceProgram)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        screenShader = Keep(shaderkit::ReadBackShader(builder.Build()));
    }
    ASSERT_NE(screenShader, nullptr);
    BuiltinShaderSettings& setting = graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderScreenSpaceShadows);
    setting.m_Mode = 1;
    setting.m_Shader = PPtr<Shader>(screenShader);
    ForgetScreenSpaceShadowMaterial();

    AddPlane(-4.0f, 4.0f, m_Receiver);  // the rows above z 4 and below z -4 see nothing
    AddCube(0.0f);
    ShadowedLighting lighting(kLightDirectional, Vector3f(0, 0, 0), kSunDirection);
    const pixel_test::Image direct = FrameWith(lighting);
    ExpectCubeShadow(direct, 2.0f);

    // The camera's depth, drawn by the same camera into a depth texture.
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* depth = pool.GetTempBuffer(kSize, kSize, 2, 1, 0, 1, 0, 1);
    ASSERT_NE(depth, nullptr);
    m_Camera->SetTargetTexture(depth);
    Frame({m_Camera});
    m_Camera->SetTargetTexture(nullptr);

    RenderTexture* mask = nullptr;
    const MinMaxAABB receivers(Vector3f(-6, 0, -4), Vector3f(6, 0, 4));
    ASSERT_TRUE(DrawShadowMap(lighting, receivers, [&](ShadowMapJobHeader& job, RenderTexture* map) {
        // What the camera's set-up leaves for its passes: its matrices and depth texture.
        CameraRenderingParams params;
        m_Camera->CalculateRenderingParams(params);
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Camera->SetupRender(*GetGlobalShaderState(), params, kCameraRenderSetTargets);
        GetGlobalShaderState()->properties.SetTexture(PropertyNameToIndex("_CameraDepthTexture"), depth);
        device->GetBuiltinParamValues().GetMatrix(kShaderMatWorldToShadow0) = job.worldToShadow[0];
        mask = CollectScreenSpaceShadows(*m_Camera, *lighting.data, map, kShadowHard, 1, *GetGlobalShaderState(), 0,
                                         *job.casterQueue);
        GetRenderManager().SetCurrentCamera(nullptr);
    }));
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(GetGlobalShaderState()->keywords.IsEnabled(kShadowKeywordScreen));
    ClearShadowKeywords(*GetGlobalShaderState());
    RenderTexture::SetActive(mask);
    const pixel_test::Image collected = cameratest::ReadActiveTarget(*device, kSize, kSize);
    RenderTexture::SetActive(nullptr);
    GetGlobalShaderState()->properties.SetTexture(PropertyNameToIndex("_CameraDepthTexture"), nullptr);
    pool.ReleaseTempBuffer(mask);
    pool.ReleaseTempBuffer(depth);

    // Every plane pixel of the direct frame (not the cube, not the background) against the mask.
    int compared = 0, differing = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* d = direct.At(x, y);
            if (d[2] == 255 && d[0] == 0)
                continue;  // the cube
            if (d[0] != 0 && d[0] != 255)
                continue;  // the background
            ++compared;
            differing += collected.At(x, y)[0] != d[0] ? 1 : 0;
        }
    EXPECT_GT(compared, kSize * kSize / 2);
    EXPECT_LE(differing, compared / 50) << "a few pixels along the shadow's edge at most";
    const uint8_t* background = collected.At(32, 62);
    EXPECT_EQ((int)background[0], 255);
    EXPECT_EQ((int)background[1], 0);
    EXPECT_EQ((int)background[2], 255);
    EXPECT_EQ((int)background[3], 0) << "the clear colour (1, 0, 1, 0)";
    const uint8_t* shadowed = collected.At(PixelOf(2.0f), 32);
    EXPECT_EQ((int)shadowed[0], 0) << "the cube's shadow";
}

namespace
{
    // Each object's shadowmask fade, as the forward loop hands it to the lighting area, shown.
    struct FadeLighting : public ShadowedLighting
    {
        using ShadowedLighting::ShadowedLighting;
        // The fade the loop hands over rides in the block's main light occlusion.
        size_t AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights& lights, const ForwardLightEntry* list,
                                   int count, const RenderNode& node, bool filter, const ForwardLightsParams& params,
                                   float shadowFade) const override
        {
            const size_t offset =
                ShadowedLighting::AssignForwardLights(out, lights, list, count, node, filter, params, shadowFade);
            reinterpret_cast<ForwardLightsBlock*>(out.data() + offset)->mainLightOcclusion = shadowFade;
            return offset;
        }
        void SetForwardLights(ShaderPassContext& context, int, const ForwardLightsBlock& block, int) const override
        {
            const float fade = block.mainLightOcclusion;
            context.properties.SetVector(PropertyNameToIndex("_TestFade"), Vector4f(fade, fade, fade, 1.0f), 0);
        }
    };
}

// In shadowmask mode 2 objects fade from 0 near the camera to 1 past the shadow distance: with
// close fit and a shadow distance of 8, over the last 1.6 before it.
TEST_F(ShadowRenderGLES, InShadowmaskMode2ObjectsFadeOutTowardsTheShadowDistance)
{
    cameratest::ScopedGameManager<LightmapSettings> lightmaps{kLightmapSettingsSlot};
    QualitySetting& level = m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()];
    level.shadowDistance = 8.0f;
    level.shadowProjection = 0;
    Shader* shader = Keep(MakeShader("Test/Fade", kFadeProgram, false));
    ASSERT_NE(shader, nullptr);
    AddPlane(-6.0f, 6.0f, shader);                                             // 10 from the camera
    AddMesh({Vector3f(-0.5f, 7, -0.5f), Vector3f(-0.5f, 7, 0.5f), Vector3f(0.5f, 7, 0.5f), Vector3f(0.5f, 7, -0.5f)},
            {0, 1, 2, 2, 3, 0}, shader);                                       // 3 from it
    FadeLighting lighting(kLightDirectional, Vector3f(0, 0, 0), kSunDirection);
    const uint8_t zero[3] = {0, 0, 0};
    for (int mode : {2, 0})
    {
        lightmaps->SetShadowMaskMode(mode);
        const pixel_test::Image image = FrameWith(lighting);
        SCOPED_TRACE(mode);
        EXPECT_TRUE(PixelIs(image, 32, 32, zero)) << "near: no fade";
        EXPECT_TRUE(PixelIs(image, 8, 8, mode == 2 ? kWhite : zero)) << "past the shadow distance, in mode 2 only";
    }
}

// The same frame behind the threaded device client: the passes, their clears, scissor and
// draw commands reach the real device through the render thread.
TEST_F(ShadowRenderGLES, BehindTheThreadedClientTheShadowIsTheSame)
{
    AddScene(m_Receiver);
    ShadowedLighting lighting(kLightDirectional, Vector3f(0, 0, 0), kSunDirection);
    const pixel_test::Image direct = FrameWith(lighting);
    ExpectCubeShadow(direct, 2.0f);
    // What was made on the device goes before the client stands in front of it.
    ReleaseScene();
    SetRealGfxDevice(device);
    GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x400000);
    client->AttachRealDevice(device, false);
    ASSERT_TRUE(client->StartWorkerThread());
    SetGfxDevice(client);
    {
        MakeCameraAndShaders();
        AddScene(m_Receiver);
        ILighting* previous = GetILighting();
        SetILighting(&lighting);
        m_Camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        SetILighting(previous);
        RenderTexture::SetActive(nullptr);
        const pixel_test::Image behind = cameratest::ReadActiveTarget(*client, kSize, kSize);
        EXPECT_EQ(memcmp(behind.rgba.data(), direct.rgba.data(), direct.rgba.size()), 0) << "the same pixels";
        ExpectCubeShadow(behind, 2.0f);
        ReleaseScene();
    }
    client->Finish();
    SetGfxDevice(device);
    MORVA_DELETE(client, kMemGfxDevice);
    SetRealGfxDevice(nullptr);
    device->AcquireThreadOwnership();
}

}  // namespace shadow_render_gles_tests
