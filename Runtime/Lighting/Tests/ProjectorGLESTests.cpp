// Projector pixels on Mesa through the OpenGL ES 3 back end: an orthographic projector in
// front of a grey floor puts its decal (a pass reading "morva_Projector" and
// "morva_ProjectorClip") on the floor inside its frustum only, seen by the lit fixture's
// camera.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/Tests/LitPixelTestSupport.h"
#include "Runtime/Lighting/Tests/LitShaderTestSupport.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace projector_gles_tests
{

using lightingtest::TexelIs;

namespace
{
    const ColorRGBAf kSky(0.0f, 0.0f, 0.0f, 1.0f);
    const char kVertexHead[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\n";

    // The floor: one colour.
    const char kFloorProgram[] =
        "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(0.5, 0.5, 0.5, 1.0);\n}\n"
        "#endif\n";

    // The decal: green where the projector's texture space and depth range hold the point.
    const char kDecalProgram[] =
        "uniform highp mat4 morva_Projector;\nuniform highp mat4 morva_ProjectorClip;\n"
        "out highp vec4 v_Projected;\nout highp float v_Depth;\n"
        "void main()\n{\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n"
        "    v_Projected = morva_Projector * in_POSITION0;\n"
        "    v_Depth = (morva_ProjectorClip * in_POSITION0).x;\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "in highp vec4 v_Projected;\nin highp float v_Depth;\nout vec4 morva_FragColor;\n"
        "void main()\n{\n"
        "    vec2 uv = v_Projected.xy / v_Projected.w;\n"
        "    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))) || v_Depth < 0.0 || v_Depth > 1.0)\n"
        "        discard;\n"
        "    morva_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
        "}\n"
        "#endif\n";

    // One pass; the decal's draws over the floor without writing depth.
    Shader* MakeShader(const char* name, const char* body, bool overlay)
    {
        shaderkit::ShaderBuilder builder(name);
        builder.SubShader();
        builder.Pass("");
        SerializedShaderState& state = builder.State();
        state.culling = shaderkit::Constant(0);
        if (overlay)
        {
            state.zWrite = shaderkit::Constant(0);
            state.zTest = shaderkit::Constant(4);  // less or equal: on the floor's own depth
        }
        const std::string text = std::string(kVertexHead) + body;
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, std::vector<uint8_t>(text.begin(), text.end())});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    class ProjectorGLES : public lightingtest::LitGLESFixture
    {
    protected:
        ProjectorGLES() : LitGLESFixture(kSky) {}

        Material* MakeMaterial(const char* name, const char* body, bool overlay)
        {
            Shader* shader = MakeShader(name, body, overlay);
            EXPECT_NE(shader, nullptr);
            if (shader == nullptr)
                return nullptr;
            objects.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            return material;
        }

        // A flat box of that half size at position.
        void AddBox(Material& material, const Vector3f& position, float half)
        {
            Mesh* mesh = lightingtest::MakeFlatCube(half);
            ASSERT_NE(mesh, nullptr);
            objects.push_back(mesh->GetInstanceID());
            GameObject* go = MakeObjectAt("Floor", position);
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material.GetInstanceID(), 0);
        }
    };
}

TEST_F(ProjectorGLES, AnOrthographicProjectorPutsItsDecalOnTheFloorInsideItsFrustumOnly)
{
    const Vector3f grey(0.5f, 0.5f, 0.5f), green(0, 1, 0);
    Material* floor = MakeMaterial("Test/Floor", kFloorProgram, false);
    Material* decal = MakeMaterial("Test/Decal", kDecalProgram, true);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(decal, nullptr);
    // The floor's face towards the camera is the plane z = -1, pixels 0 .. 63 across.
    AddBox(*floor, Vector3f(0, 0, 3), 4.0f);

    // Looking down +z from z = -5, half a unit high and twice as wide: x -1 .. 1, y -0.5
    // .. 0.5 on the floor, pixels 16 .. 47 by 24 .. 39.
    GameObject* go = MakeObjectAt("Projector", Vector3f(0, 0, -5));
    go->SetActive(false);
    auto* projector = static_cast<Projector*>(AddComponentUnchecked(*go, ::TypeOf<Projector>()));
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(0.5f);
    projector->SetAspectRatio(2.0f);
    projector->SetNearClipPlane(1.0f);
    projector->SetFarClipPlane(10.0f);
    projector->SetMaterial(PPtr<Material>(decal));
    go->SetActive(true);

    Camera* camera = MakeViewCamera();
    const pixel_test::Image image = Frame({camera});
    for (int x : {18, 32, 45})
        for (int y : {26, 32, 37})
            EXPECT_TRUE(TexelIs(image, x, y, green)) << x << ", " << y;
    for (const auto& outside : {std::pair<int, int>{12, 32}, {51, 32}, {32, 20}, {32, 43}, {4, 4}})
        EXPECT_TRUE(TexelIs(image, outside.first, outside.second, grey)) << outside.first << ", " << outside.second;

    // The floor beyond its far plane: no decal.
    projector->SetFarClipPlane(3.0f);
    const pixel_test::Image beyond = Frame({camera});
    EXPECT_TRUE(TexelIs(beyond, 32, 32, grey));
}

}  // namespace projector_gles_tests
