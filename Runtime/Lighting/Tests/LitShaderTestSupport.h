#pragma once
// The lit shader of the lighting pixel tests and the lit-scene scenario, written with the
// shader authoring kit, and what its passes compute, evaluated on the CPU: the base pass's
// ambient term from the harmonics' seven shader vectors, and the additive pass's term; the
// cube both draw (a face normal a vertex), a sphere, and a probe of one constant colour.

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace lightingtest
{
    // The lit shader. Both passes light in world space per fragment: the base pass the
    // ambient harmonics, the main directional light, the four vertex lights (VERTEXLIGHT_ON)
    // and linear fog (FOG_LINEAR); the additive pass its light's colour times
    // (0.25 + 0.75 attenuation), the attenuation from morva_WorldToLight, so that its
    // scissor rectangle shows.
    inline constexpr char kVertexStage[] =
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

    inline constexpr char kBaseFragment[] =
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

    inline constexpr char kAddFragment[] =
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

    inline std::vector<uint8_t> LitProgram(const std::vector<std::string>& defines, const char* fragment)
    {
        std::string text = "#version 300 es\n";
        for (const std::string& define : defines)
            text += "#define " + define + " 1\n";
        text += kVertexStage;
        text += fragment;
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The forward base pass in a variant per keyword set, and the additive forward add pass.
    // The shader as written into data (the build's form, not yet read by a device).
    inline Shader* BuildLitShader()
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
                builder.Variant(kProgramVertex, shaderkit::VariantSpec{keywords, 3, 4, LitProgram(defines, kBaseFragment)});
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
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, LitProgram({}, kAddFragment)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return builder.Build();
    }

    // The shader as the player gets it under the current device.
    inline Shader* MakeLitShader() { return shaderkit::ReadBackShader(BuildLitShader()); }


    // The base pass's ambient term for the unit normal n: the probe as the shader evaluates
    // its seven vectors.
    inline Vector3f EvaluateAmbient(const SphericalHarmonicsL2& probe, const Vector3f& n)
    {
        Vector4f v[SphericalHarmonicsL2::kShaderConstantCount];
        probe.GetShaderConstants(v);
        const Vector4f n1(n.x, n.y, n.z, 1.0f), b(n.x * n.y, n.y * n.z, n.z * n.z, n.z * n.x);
        auto dot4 = [](const Vector4f& a, const Vector4f& c) { return a.x * c.x + a.y * c.y + a.z * c.z + a.w * c.w; };
        const float c = n.x * n.x - n.y * n.y;
        return Vector3f(dot4(v[0], n1) + dot4(v[3], b) + v[6].x * c, dot4(v[1], n1) + dot4(v[4], b) + v[6].y * c,
                        dot4(v[2], n1) + dot4(v[5], b) + v[6].z * c);
    }

    // The additive pass's term at p for a point light at its position with its range and
    // colour: the colour times (0.25 + 0.75 attenuation).
    inline Vector3f AddPassTerm(const Vector3f& p, const Vector3f& light, float range, const Vector3f& color)
    {
        const Vector3f d = (p - light) * (1.0f / range);
        return color * (0.25f + 0.75f * LightAttenuateNormalized(Dot(d, d)));
    }

    // A cube at the origin of half size `half`, each face its own four vertices with the
    // face's normal; null when the triangles are refused.
    inline Mesh* MakeFlatCube(float half)
    {
        Mesh* mesh = NewMesh();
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
                    points.push_back((n + u * ((k & 1) ? 1.0f : -1.0f) + v * ((k & 2) ? 1.0f : -1.0f)) * half);
                    normals.push_back(n);
                }
                for (int32_t i : {0, 1, 3, 3, 2, 0})
                    indices.push_back(first + i);
            }
        mesh->SetVertices(points.data(), (int)points.size());
        mesh->SetNormals(normals.data(), (uint32_t)normals.size());
        if (!mesh->SetTriangles(indices.data(), (int)indices.size(), 0, true))
        {
            DestroyObjectImmediate(mesh);
            return nullptr;
        }
        return mesh;
    }
    // A UV sphere at the origin of that radius, outward normals; null when refused.
    inline Mesh* MakeSphere(float radius)
    {
        const int rings = 12, segments = 16;
        std::vector<Vector3f> points, normals;
        std::vector<int32_t> indices;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s)
            {
                const float theta = 3.14159265f * (float)r / (float)rings;
                const float phi = 2.0f * 3.14159265f * (float)s / (float)segments;
                const Vector3f n(sinf(theta) * cosf(phi), cosf(theta), sinf(theta) * sinf(phi));
                normals.push_back(n);
                points.push_back(n * radius);
            }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s)
            {
                const int32_t a = r * (segments + 1) + s, b = a + segments + 1;
                for (int32_t i : {a, b, a + 1, a + 1, b, b + 1})
                    indices.push_back(i);
            }
        Mesh* mesh = NewMesh();
        mesh->SetVertices(points.data(), (int)points.size());
        mesh->SetNormals(normals.data(), (uint32_t)normals.size());
        if (!mesh->SetTriangles(indices.data(), (int)indices.size(), 0, true))
        {
            DestroyObjectImmediate(mesh);
            return nullptr;
        }
        return mesh;
    }

    // A probe of constant colour c (its band 0 alone).
    inline SphericalHarmonicsL2 ConstantProbe(const Vector3f& c)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddConstantColor(ColorRGBAf(c.x, c.y, c.z, 1.0f));
        return sh;
    }

    // The base pass's colour facing n for probes a and b blended (1 - x) : x.
    inline Vector3f BlendedProbeColor(const Vector3f& a, const Vector3f& b, float x, const Vector3f& n)
    {
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        sh.AddWeighted(ConstantProbe(a), 1.0f - x);
        sh.AddWeighted(ConstantProbe(b), x);
        return EvaluateAmbient(sh, n);
    }
}
