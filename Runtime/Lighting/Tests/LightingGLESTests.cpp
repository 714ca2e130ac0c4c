// Lit pixels on Mesa through the OpenGL ES back end: a cube drawn by the forward loop with
// a lit shader of the authoring kit, lit by light components through the lighting module
// (culling, forward lights, shader values) and the render settings (ambient light, fog).
// Each texel is compared with the lighting formulas evaluated here, within 2/255.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace lighting_gles_tests
{

namespace
{
    // The lit shader. Both passes light in world space per fragment: the base pass the
    // ambient harmonics, the main directional light, the four vertex lights (VERTEXLIGHT_ON)
    // and linear fog (FOG_LINEAR); the additive pass its light's colour times
    // (0.25 + 0.75 attenuation), the attenuation from morva_WorldToLight, so that its
    // scissor rectangle shows.
    const char kVertexStage[] =
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin highp vec3 in_NORMAL0;\n"
        "out highp vec3 v_World;\nout highp vec3 v_Normal;\n"
        "void main()\n{\n"
        "    highp vec4 world = morva_ObjectToWorld * in_POSITION0;\n"
        "    v_World = world.xyz;\n"
        "    v_Normal = mat3(morva_ObjectToWorld) * in_NORMAL0;\n"
        "    gl_Position = morva_MatrixVP * world;\n}\n"
        "#endif\n";

    const char kBaseFragment[] =
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform vec4 morva_SHAr;\nuniform vec4 morva_SHAg;\nuniform vec4 morva_SHAb;\n"
        "uniform vec4 morva_SHBr;\nuniform vec4 morva_SHBg;\nuniform vec4 morva_SHBb;\nuniform vec4 morva_SHC;\n"
        "uniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\n"
        "uniform vec4 morva_4LightPosX0;\nuniform vec4 morva_4LightPosY0;\nuniform vec4 morva_4LightPosZ0;\n"
        "uniform vec4 morva_4LightAtten0;\n"
        "uniform vec4 morva_LightColor0;\nuniform vec4 morva_LightColor1;\n"
        "uniform vec4 morva_LightColor2;\nuniform vec4 morva_LightColor3;\n"
        "uniform vec4 morva_FogParams;\nuniform vec4 morva_FogColor;\nuniform vec3 _WorldSpaceCameraPos;\n"
        "in highp vec3 v_World;\nin highp vec3 v_Normal;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec3 n = normalize(v_Normal);\n"
        "    vec4 n1 = vec4(n, 1.0);\n"
        "    vec3 light = vec3(dot(morva_SHAr, n1), dot(morva_SHAg, n1), dot(morva_SHAb, n1));\n"
        "    vec4 b = n.xyzz * n.yzzx;\n"
        "    light += vec3(dot(morva_SHBr, b), dot(morva_SHBg, b), dot(morva_SHBb, b));\n"
        "    light += morva_SHC.rgb * (n.x * n.x - n.y * n.y);\n"
        "    light += max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * _LightColor0.rgb;\n"
        "#ifdef TEST_VERTEX_LIGHTS\n"
        "    vec4 dx = morva_4LightPosX0 - v_World.x;\n    vec4 dy = morva_4LightPosY0 - v_World.y;\n"
        "    vec4 dz = morva_4LightPosZ0 - v_World.z;\n"
        "    vec4 lengthSq = dx * dx + dy * dy + dz * dz;\n"
        "    vec4 ndotl = max(vec4(0.0), (dx * n.x + dy * n.y + dz * n.z) * inversesqrt(lengthSq));\n"
        "    vec4 diffuse = ndotl / (1.0 + lengthSq * morva_4LightAtten0);\n"
        "    light += morva_LightColor0.rgb * diffuse.x + morva_LightColor1.rgb * diffuse.y\n"
        "           + morva_LightColor2.rgb * diffuse.z + morva_LightColor3.rgb * diffuse.w;\n"
        "#endif\n"
        "    vec3 color = light;\n"
        "#ifdef TEST_FOG\n"
        "    float f = clamp(length(v_World - _WorldSpaceCameraPos) * morva_FogParams.z + morva_FogParams.w, 0.0, 1.0);\n"
        "    color = mix(morva_FogColor.rgb, color, f);\n"
        "#endif\n"
        "    morva_FragColor = vec4(color, 1.0);\n}\n"
        "#endif\n";

    const char kAddFragment[] =
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "uniform vec4 _LightColor0;\nuniform mat4 morva_WorldToLight;\n"
        "in highp vec3 v_World;\nin highp vec3 v_Normal;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec3 p = (morva_WorldToLight * vec4(v_World, 1.0)).xyz;\n"
        "    float d = dot(p, p);\n"
        "    float a = 1.0 / (1.0 + 25.0 * d);\n"
        "    if (d >= 0.64000005)\n        a = d > 1.0 ? 0.0 : a * (1.0 - (d - 0.64000005) / 0.35999995);\n"
        "    morva_FragColor = vec4(_LightColor0.rgb * (0.25 + 0.75 * a), 1.0);\n}\n"
        "#endif\n";

    std::vector<uint8_t> Program(const std::vector<std::string>& defines, const char* fragment)
    {
        std::string text = "#version 300 es\n";
        for (const std::string& define : defines)
            text += "#define " + define + " 1\n";
        text += kVertexStage;
        text += fragment;
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The forward base pass in a variant per keyword set, and the additive forward add pass.
    Shader* MakeLitShader()
    {
        shaderkit::ShaderBuilder builder("Test/LitByLights");
        builder.SubShader();
        builder.Pass("").Tag("LightMode", "ForwardBase");
        builder.State().culling = shaderkit::Constant(0);
        for (int vertexLights = 0; vertexLights < 2; ++vertexLights)
            for (int fog = 0; fog < 2; ++fog)
            {
                std::vector<std::string> keywords, defines;
                if (vertexLights != 0)
                {
                    keywords.push_back("VERTEXLIGHT_ON");
                    defines.push_back("TEST_VERTEX_LIGHTS");
                }
                if (fog != 0)
                {
                    keywords.push_back("FOG_LINEAR");
                    defines.push_back("TEST_FOG");
                }
                builder.Variant(kProgramVertex, shaderkit::VariantSpec{keywords, 3, 4, Program(defines, kBaseFragment)});
                builder.Variant(kProgramFragment, shaderkit::VariantSpec{keywords, 3, 4, {}});
            }
        builder.Pass("").Tag("LightMode", "ForwardAdd");
        SerializedShaderState& state = builder.State();
        state.culling = shaderkit::Constant(0);
        state.zWrite = shaderkit::Constant(0);
        state.zTest = shaderkit::Constant(4);  // less or equal: over the base pass
        state.rtBlend[0].srcBlend = shaderkit::Constant(1);
        state.rtBlend[0].destBlend = shaderkit::Constant(1);
        state.rtBlend[0].srcBlendAlpha = shaderkit::Constant(1);
        state.rtBlend[0].destBlendAlpha = shaderkit::Constant(1);
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Program({}, kAddFragment)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    const ColorRGBAf kSky(0.2f, 0.15f, 0.1f, 1.0f);

    class LightingGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                m_Graphics->GetTierSettingsForEditing(tier).renderingPath = 1;
            m_Settings->SetAmbientMode(kAmbientFlat);
            m_Settings->SetAmbientColors(kSky, kSky, kSky);
            m_Settings->Apply();
            m_Shader = MakeLitShader();
            ASSERT_NE(m_Shader, nullptr);
            objects.push_back(m_Shader->GetInstanceID());
            SetPixelLights(0);
        }

        void SetPixelLights(int count)
        {
            m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].pixelLightCount = count;
        }

        // An orthographic camera 10 before the origin looking down +z, 4 units high, black.
        Camera* MakeViewCamera()
        {
            Camera* camera = MakeCamera("Camera");
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(2.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(kEye);
            return camera;
        }

        // A unit-half-size cube at the origin turned by angle degrees about y, white.
        void AddCube(float angle)
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            std::vector<Vector3f> points, normals;
            std::vector<int32_t> indices;
            const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
            for (int a = 0; a < 3; ++a)
                for (float sign : {-1.0f, 1.0f})
                {
                    const Vector3f n = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
                    const int32_t first = (int32_t)points.size();
                    for (int k = 0; k < 4; ++k)
                    {
                        points.push_back(n + u * ((k & 1) ? 1.0f : -1.0f) + v * ((k & 2) ? 1.0f : -1.0f));
                        normals.push_back(n);
                    }
                    for (int32_t i : {0, 1, 3, 3, 2, 0})
                        indices.push_back(first + i);
                }
            mesh->SetVertices(points.data(), (int)points.size());
            mesh->SetNormals(normals.data(), (uint32_t)normals.size());
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), (int)indices.size(), 0, true));
            Material* material = Material::CreateMaterial(m_Shader, 0);
            objects.push_back(material->GetInstanceID());
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            const float half = angle * 0.5f * 3.14159265f / 180.0f;
            go->QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, sinf(half), 0.0f, cosf(half)));
            m_CubeToWorld = go->QueryComponent<Transform>()->GetLocalToWorldMatrix();
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        Light* AddLight(int type, const Vector3f& position, const Vector3f& forward, const ColorRGBAf& color,
                        float range = 10.0f)
        {
            GameObject* go = CreateGameObjectWithComponents("Light", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            lightingtest::Aim(*go, position, forward);
            Light* light = static_cast<Light*>(AddComponentUnchecked(*go, ::TypeOf<Light>()));
            SharedLightData& d = light->EditLightData();
            d.m_Type = type;
            d.m_Color = color;
            d.m_Range = range;
            light->ApplySettings();
            return light;
        }

        // Where the view ray of pixel (x, y) enters the cube, with the face's normal; false
        // for the background.
        bool Surface(int x, int y, Vector3f& point, Vector3f& normal) const
        {
            const float wx = ((float)x + 0.5f - 32.0f) / 16.0f, wy = ((float)y + 0.5f - 32.0f) / 16.0f;
            float entry = -INFINITY;
            for (int a = 0; a < 3; ++a)
                for (float sign : {-1.0f, 1.0f})
                {
                    const Vector3f n(m_CubeToWorld.Get(0, a) * sign, m_CubeToWorld.Get(1, a) * sign,
                                     m_CubeToWorld.Get(2, a) * sign);
                    if (fabsf(n.z) < 1e-6f)
                    {
                        if (n.x * wx + n.y * wy > 1.0f)
                            return false;  // beside a face parallel to the view
                        continue;
                    }
                    const float z = (1.0f - n.x * wx - n.y * wy) / n.z;
                    if (n.z < 0.0f && z > entry)
                    {
                        entry = z;
                        normal = n;
                    }
                }
            point = Vector3f(wx, wy, entry);
            // Inside every face's half-space.
            for (int a = 0; a < 3; ++a)
                for (float sign : {-1.0f, 1.0f})
                {
                    const Vector3f n(m_CubeToWorld.Get(0, a) * sign, m_CubeToWorld.Get(1, a) * sign,
                                     m_CubeToWorld.Get(2, a) * sign);
                    if (Dot(n, point) > 1.0f + 1e-4f)
                        return false;
                }
            return true;
        }

        // The base pass's ambient term for the normal: the render settings' probe as the
        // shader evaluates its seven vectors.
        Vector3f Ambient(const Vector3f& n) const
        {
            Vector4f v[SphericalHarmonicsL2::kShaderConstantCount];
            m_Settings->GetAmbientProbeInUse().GetShaderConstants(v);
            const Vector4f n1(n.x, n.y, n.z, 1.0f), b(n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x);
            auto dot4 = [](const Vector4f& a, const Vector4f& c) { return a.x * c.x + a.y * c.y + a.z * c.z + a.w * c.w; };
            const float c = n.x * n.x - n.y * n.y;
            return Vector3f(dot4(v[0], n1) + dot4(v[3], b) + v[6].x * c, dot4(v[1], n1) + dot4(v[4], b) + v[6].y * c,
                            dot4(v[2], n1) + dot4(v[5], b) + v[6].z * c);
        }

        static Vector3f Rgb(const ColorRGBAf& c) { return Vector3f(c.r, c.g, c.b); }
        // The light's colour as the passes get it (its source record's).
        static Vector3f SourceColor(const Light& light)
        {
            const Vector4f& c = light.GetLightData()->m_LightSourceData.color;
            return Vector3f(c.x, c.y, c.z);
        }

        ::testing::AssertionResult TexelIs(const pixel_test::Image& image, int x, int y, const Vector3f& expected) const
        {
            const uint8_t* p = image.At(x, y);
            const float e[3] = {expected.x, expected.y, expected.z};
            for (int c = 0; c < 3; ++c)
            {
                const float clamped = e[c] < 0.0f ? 0.0f : (e[c] > 1.0f ? 1.0f : e[c]);
                if (fabsf((float)p[c] - clamped * 255.0f) > 2.0f)
                    return ::testing::AssertionFailure() << "texel (" << x << ", " << y << ") is (" << (int)p[0] << ", "
                                                         << (int)p[1] << ", " << (int)p[2] << "), expected ("
                                                         << e[0] * 255.0f << ", " << e[1] * 255.0f << ", "
                                                         << e[2] * 255.0f << ")";
            }
            return ::testing::AssertionSuccess();
        }

        const Vector3f kEye = Vector3f(0.0f, 0.0f, -10.0f);
        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        cameratest::ScopedGameManager<RenderSettings> m_Settings{kRenderSettingsSlot};
        ColorSpaceScope m_Gamma{0};
        Shader* m_Shader = nullptr;
        Matrix4x4f m_CubeToWorld;
    };
}

TEST_F(LightingGLES, ADirectionalMainLightAmbientLightAndFogOnTwoFacesOfACube)
{
    m_Settings->SetFog(kFogLinear, ColorRGBAf(0.3f, 0.3f, 0.5f, 1.0f), 0.01f, 5.0f, 25.0f);
    m_Settings->Apply();
    AddCube(45.0f);
    const Vector3f forward = Vector3f(-0.3f, -0.4f, 0.866f);
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 5, 0), forward, ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    const Vector3f toLight = forward * (-1.0f / sqrtf(Dot(forward, forward)));
    int checked = 0;
    for (int x : {4, 12, 18, 24, 28, 36, 40, 46, 52, 60})
        for (int y : {8, 20, 32, 44})
        {
            Vector3f p, n;
            if (!Surface(x, y, p, n))
            {
                EXPECT_TRUE(TexelIs(image, x, y, Vector3f(0, 0, 0))) << "background";
                continue;
            }
            if (fabsf(p.x) < 0.1f)
                continue;  // the edge between the faces
            const Vector3f lit = Ambient(n) + SourceColor(*sun) * fmaxf(0.0f, Dot(n, toLight));
            const float d = sqrtf(Dot(p - kEye, p - kEye));
            const float f = fminf(fmaxf((25.0f - d) / 20.0f, 0.0f), 1.0f);
            const Vector3f fog(0.3f, 0.3f, 0.5f);
            EXPECT_TRUE(TexelIs(image, x, y, fog + (lit - fog) * f));
            ++checked;
        }
    EXPECT_GE(checked, 12) << "both faces seen";
    // The faces differ: the light falls more on the right one.
    EXPECT_GT((int)image.At(48, 32)[0], (int)image.At(16, 32)[0]);
}

TEST_F(LightingGLES, FourVertexLightsAddUpInTheBasePass)
{
    AddCube(0.0f);
    const Vector3f positions[4] = {Vector3f(-1.5f, 1.0f, -2.0f), Vector3f(1.5f, 1.0f, -2.0f),
                                   Vector3f(-1.5f, -1.0f, -2.0f), Vector3f(1.5f, -1.0f, -2.0f)};
    const ColorRGBAf colors[4] = {ColorRGBAf(0.9f, 0.1f, 0.1f, 1), ColorRGBAf(0.1f, 0.9f, 0.1f, 1),
                                  ColorRGBAf(0.1f, 0.1f, 0.9f, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1)};
    std::vector<Light*> lights;
    for (int i = 0; i < 4; ++i)
        lights.push_back(AddLight(kLightPoint, positions[i], Vector3f(0, 0, 1), colors[i], 4.0f));
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    for (int x : {18, 24, 32, 40, 46})
        for (int y : {18, 24, 32, 40, 46})
        {
            Vector3f p, n;
            ASSERT_TRUE(Surface(x, y, p, n));
            Vector3f lit = Ambient(n);
            for (int i = 0; i < 4; ++i)
            {
                const Vector3f to = positions[i] - p;
                const float lengthSq = Dot(to, to);
                const float ndotl = fmaxf(0.0f, Dot(n, to) / sqrtf(lengthSq));
                lit = lit + SourceColor(*lights[(size_t)i]) * (ndotl / (1.0f + lengthSq * 25.0f / 16.0f));
            }
            EXPECT_TRUE(TexelIs(image, x, y, lit));
        }
}

TEST_F(LightingGLES, APointPixelLightsAddPassIsScissoredToItsRectangle)
{
    SetPixelLights(4);
    AddCube(0.0f);
    const Vector3f at(0.5f, 0.25f, -1.25f);
    Light* point = AddLight(kLightPoint, at, Vector3f(0, 0, 1), ColorRGBAf(0.4f, 0.8f, 0.2f, 1.0f), 0.75f);
    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    const Vector3f light = SourceColor(*point);
    // The rectangle is the light's range box: x 0.5 +- 0.75, y 0.25 +- 0.75 in the view,
    // pixels [28, 52) x [24, 48).
    struct Case
    {
        int x, y;
        bool inRectangle;
    };
    const Case cases[] = {{40, 36, true},  {44, 40, true},  {36, 32, true},  // within the range
                          {47, 47, true},  {29, 25, true},                   // corners: beyond the range
                          {20, 36, false}, {40, 20, false}, {18, 18, false}};
    for (const Case& c : cases)
    {
        Vector3f p, n;
        ASSERT_TRUE(Surface(c.x, c.y, p, n));
        Vector3f expected = Ambient(n);
        if (c.inRectangle)
        {
            const Vector3f d = (p - at) * (1.0f / 0.75f);
            expected = expected + light * (0.25f + 0.75f * LightAttenuateNormalized(Dot(d, d)));
        }
        EXPECT_TRUE(TexelIs(image, c.x, c.y, expected)) << c.x << ", " << c.y;
    }
}

}  // namespace lighting_gles_tests
