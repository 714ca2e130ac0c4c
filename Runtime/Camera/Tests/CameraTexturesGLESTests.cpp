// The camera's depth, depth-normals and motion-vector textures on Mesa through the OpenGL ES
// back end. A camera 10 above the origin looks straight down (fov 60, near 0.3, far 100:
// world x, z in [-5.77, 5.77] at y 0 cover the 64 x 64 back buffer, +z up the image). The
// textures cannot be read back as they are (depth, half floats): a transparent quad over the
// whole view samples the texture and shows what it holds.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace camera_textures_gles_tests
{

using pixel_test::PixelIs;

namespace
{
// The start of every program here: the version line, which GLSL ES wants first, and the vertex
// stage. Being a string literal, it joins with the fragment text that follows it at compile time,
// so it must come first in each array.
#define MORVA_TEXTURES_TEST_VERTEX                                                                 \
    "#version 300 es\n"                                                                          \
    "#ifdef VERTEX\n"                                                                            \
    "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"              \
    "in highp vec4 in_POSITION0;\n"                                                              \
    "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n#endif\n"

    // Draws in the material's _Color, which AddQuad sets.
    const char kColorProgram[] = MORVA_TEXTURES_TEST_VERTEX
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _Color;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = _Color;\n}\n#endif\n";

    // What the depth and replacement passes write (the depth-normals replacement: green).
    const char kGreenProgram[] = MORVA_TEXTURES_TEST_VERTEX
        "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n#endif\n";

    // The depth texture shown in bands: red the near quad's depth (0.9654), green the far
    // quad's (0.9729), blue the clear value 1.
    const char kShowDepthProgram[] = MORVA_TEXTURES_TEST_VERTEX
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    highp float d = texture(_CameraDepthTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
        "    morva_FragColor = vec4(abs(d - 0.9654) < 0.002 ? 1.0 : 0.0, abs(d - 0.9729) < 0.002 ? 1.0 : 0.0,\n"
        "                           d > 0.999 ? 1.0 : 0.0, 1.0);\n}\n#endif\n";

    // Shows the stored bytes as they are, without decoding a normal or depth, and sets alpha to 1.
    const char kShowDepthNormalsProgram[] = MORVA_TEXTURES_TEST_VERTEX
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform mediump sampler2D _CameraDepthNormalsTexture;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(texture(_CameraDepthNormalsTexture, gl_FragCoord.xy / "
        "_ScreenParams.xy).rgb, 1.0);\n}\n#endif\n";

    // Motion is signed and small, so the sign is shown instead of the amount: red for x above 0,
    // green for y above 0. Zero and negative motion both come out black.
    const char kShowMotionProgram[] = MORVA_TEXTURES_TEST_VERTEX
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp vec4 _ScreenParams;\n"
        "uniform highp sampler2D _CameraMotionVectorsTexture;\nout mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    highp vec2 m = texture(_CameraMotionVectorsTexture, gl_FragCoord.xy / _ScreenParams.xy).rg;\n"
        "    morva_FragColor = vec4(m.x > 0.0 ? 1.0 : 0.0, m.y > 0.0 ? 1.0 : 0.0, 0.0, 1.0);\n}\n#endif\n";

    // The camera's motion: how far the view-projection moved since the last frame, per row.
    const char kCameraMotionProgram[] = MORVA_TEXTURES_TEST_VERTEX
        "#ifdef FRAGMENT\nprecision highp float;\nuniform highp mat4 _PreviousVP;\nuniform highp mat4 _NonJitteredVP;\n"
        "out highp vec4 morva_FragColor;\n"
        "void main()\n{\n    highp mat4 d = _NonJitteredVP - _PreviousVP;\n"
        "    highp float m = dot(abs(d[0]), vec4(1.0)) + dot(abs(d[1]), vec4(1.0)) + dot(abs(d[2]), vec4(1.0));\n"
        "    morva_FragColor = vec4(m, m, 0.0, 1.0);\n}\n#endif\n";

    // Goes by strlen, so the terminating zero is not part of the code.
    std::vector<uint8_t> Code(const char* program) { return std::vector<uint8_t>(program, program + strlen(program)); }

    // Adds both stages to the pass opened last. The vertex variant carries the whole combined text
    // and the fragment variant is empty, since the text already contains both stages.
    void Program(shaderkit::ShaderBuilder& builder, const char* program)
    {
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, Code(program)});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
    }

    // State for passes that have to fill the depth buffer, hence zWrite 1. With culling 0 the
    // winding of the quads does not matter.
    void Opaque(shaderkit::ShaderBuilder& builder)
    {
        builder.State().zTest = shaderkit::Constant(4);
        builder.State().zWrite = shaderkit::Constant(1);
        builder.State().culling = shaderkit::Constant(0);
    }

    // State for passes drawn over the whole view. With zWrite 0 they leave the depth beneath them
    // as it was.
    void Overlay(shaderkit::ShaderBuilder& builder)
    {
        builder.State().zTest = shaderkit::Constant(8);
        builder.State().zWrite = shaderkit::Constant(0);
        builder.State().culling = shaderkit::Constant(0);
    }

    const float kWhite4[4] = {1, 1, 1, 1};

    // A colour pass and a shadow-caster pass; its sub-shader tagged "RenderType" when given.
    Shader* MakeObjectShader(const char* name, const char* renderType)
    {
        shaderkit::ShaderBuilder builder(name);
        builder.Property("_Color", "Color", 0, kWhite4);
        builder.SubShader();
        // The tag belongs to the sub-shader, so it has to be added before the first pass is
        // opened; after that, Tag would apply to the pass.
        if (renderType != nullptr)
            builder.Tag("RenderType", renderType);
        builder.Pass("FORWARD").Tag("LightMode", "ForwardBase");
        Opaque(builder);
        Program(builder, kColorProgram);
        // The pass that objects are drawn with into the depth texture. Its green is irrelevant
        // there, as depth alone is kept.
        builder.Pass("CASTER").Tag("LightMode", "ShadowCaster");
        Opaque(builder);
        Program(builder, kGreenProgram);
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // A transparent pass over everything, drawn after the opaque objects and the textures.
    Shader* MakeOverlayShader(const char* name, const char* program)
    {
        shaderkit::ShaderBuilder builder(name);
        builder.SubShader().Tag("Queue", "Transparent");
        // The shader has no ShadowCaster pass. The overlay lies in front of all the other quads,
        // so its own depth in the texture would hide theirs.
        builder.Pass("SHOW");
        Overlay(builder);
        Program(builder, program);
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // The depth-normals replacement: "RenderType" "Opaque" objects drawn green.
    Shader* MakeDepthNormalsShader()
    {
        shaderkit::ShaderBuilder builder("Test/DepthNormals");
        // The replacement picks a sub-shader by comparing this tag with the one on the object's
        // own shader; an object without a matching tag is not drawn.
        builder.SubShader().Tag("RenderType", "Opaque");
        builder.Pass("NORMALS");
        Opaque(builder);
        Program(builder, kGreenProgram);
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Passes 0-2 the camera's motion (1 over a shared depth, 2 over its own), 3 the objects'.
    Shader* MakeMotionVectorShader()
    {
        shaderkit::ShaderBuilder builder("Test/MotionVectors");
        builder.SubShader();
        // The motion-vector loop picks passes by index, so these three must come first and OBJECTS
        // must stay number 3. All three run the same program, so the image does not depend on
        // which of them is used.
        for (const char* name : {"CAMERA0", "CAMERA1", "CAMERA2"})
        {
            builder.Pass(name);
            Overlay(builder);
            Program(builder, kCameraMotionProgram);
        }
        builder.Pass("OBJECTS").Tag("LightMode", "MotionVectors");
        Opaque(builder);
        Program(builder, kGreenProgram);
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    const uint8_t kRed[3] = {255, 0, 0};
    const uint8_t kGreen[3] = {0, 255, 0};
    const uint8_t kBlue[3] = {0, 0, 255};
    // Both motion components above zero, as kShowMotionProgram shows them.
    const uint8_t kYellow[3] = {255, 255, 0};
    const uint8_t kBlack[3] = {0, 0, 0};

    class CameraTexturesGLES : public cameratest::GLESCameraFixture
    {
    protected:
        // Builds the common scene on top of the base fixture: the render buffers, one rendering
        // path for all tiers, and the camera looking down. The tests add their quads and overlay
        // afterwards.
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skip or failed ASSERT in the base SetUp returns from that function alone, so this
            // one has to check and stop too; the device may be null here.
            if (IsSkipped() || HasFatalFailure())
                return;
            InitializeRenderBufferManager();
            GetGraphicsCaps().hasPartialViewportClear = true;
            // All tiers get the same path, so the result does not depend on which tier is in use.
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                m_Graphics->GetTierSettingsForEditing(tier).renderingPath = 1;
            m_Camera = MakeCamera("Camera");
            // The lens values are part of the arithmetic: PixelAt assumes the 60 degree view, and
            // the depth bands in kShowDepthProgram assume near 0.3 and far 100. Change them
            // together.
            m_Camera->SetFov(60.0f);
            m_Camera->SetNear(0.3f);
            m_Camera->SetFar(100.0f);
            m_Camera->SetClearFlags(2);
            // A grey of 51 in each channel, which matches none of the expected colours, so a pixel
            // the overlay missed fails its check.
            m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
            m_Camera->SetHDR(false);
            m_Camera->SetAllowMSAA(false);
            Transform* transform = m_Camera->GetGameObjectPtr()->QueryComponent<Transform>();
            transform->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
            // A quarter turn about x: the quaternion holds the sine and cosine of half the angle,
            // and both are sqrt(0.5) at 45 degrees. It turns forward from +z to -y and up from +y
            // to +z.
            const float half = sqrtf(0.5f);
            transform->SetRotation(Quaternionf(half, 0.0f, 0.0f, half));  // looking down -y, +z up
        }
        // Takes down what SetUp and the frames made, users before the things they use, and leaves
        // the listed objects to the base fixture.
        void TearDown() override
        {
            // The device is null when the base SetUp skipped the test; nothing below was made
            // then.
            if (device != nullptr)
            {
                // The camera and the renderers go first, so nothing still refers to the material
                // and the render buffers released next.
                DestroyGameObjects();
                // No pooled texture may still be the active target when the render buffer manager
                // is cleaned up.
                RenderTexture::SetActive(nullptr);
                // This material does not come from AddQuad and so is not in the objects list. It
                // is null when no motion vectors were drawn.
                if (Material* material = GetMotionVectorMaterial())
                    DeleteObjectInternal(material);
                CleanupRenderBufferManager();
            }
            // Comes last, because it deletes the listed meshes, materials and shaders, which needs
            // the device and must follow their users.
            GLESCameraFixture::TearDown();
        }

        // Lists the shader for deletion and hands it back, so calls can be nested. The list is
        // emptied newest first, so a shader kept before its material was made outlives that
        // material. A null shader fails the test but is still returned.
        Shader* Keep(Shader* shader)
        {
            EXPECT_NE(shader, nullptr);
            if (shader != nullptr)
                objects.push_back(shader->GetInstanceID());
            return shader;
        }

        // A quad over x, z in [x0, x1] x [-4, 4] at height y with the shader and colour.
        void AddQuad(float x0, float x1, float y, Shader* shader, const ColorRGBAf& color)
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            // The height is in the vertices themselves, so the game object's transform can stay as
            // it was created.
            const Vector3f points[4] = {Vector3f(x0, y, -4), Vector3f(x0, y, 4), Vector3f(x1, y, 4), Vector3f(x1, y, -4)};
            // Two triangles sharing the diagonal from point 0 to point 2.
            const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
            // The vertices go in before the triangles, whose indices 0 to 3 refer to them.
            mesh->SetVertices(points, 4);
            EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, true));
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            // The overlay shader declares no _Color, so the colour passed for it does not affect
            // what it shows.
            material->SetColor(PropertyNameToIndex("_Color"), color);
            // The null pointer ends the list of component names.
            GameObject* go = CreateGameObjectWithComponents("Quad", "Transform", nullptr);
            // Game objects go in their own list, which DestroyGameObjects empties before the
            // objects list is deleted.
            m_GameObjects.push_back(go->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            // Slot 0 has to exist before a material can be put in it.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        // The overlay that shows a texture over the whole view (at height 5, beyond it).
        void AddOverlay(const char* program)
        {
            // At height 5 the camera is 5 away and sees 5 * tan(30) = 2.89 to each side, so a quad
            // reaching 8 in x and 4 in z covers the whole view.
            AddQuad(-8.0f, 8.0f, 5.0f, Keep(MakeOverlayShader("Test/Show", program)), ColorRGBAf(1, 1, 1, 1));
        }

        // The pixel of world x (and z) at view distance d.
        static int PixelAt(float world, float distance)
        {
            // Half the view at distance d is d * tan(30), which maps to 32 pixels from the centre.
            // World 2 at distance 8: 32 + 2 / 4.62 * 32 = 45.9, so pixel 46. World -5 at distance
            // 10: 32 - 5 / 5.77 * 32 = 4.3, so pixel 4. A point outside the view gives an index
            // outside the image.
            return (int)lroundf(32.0f + world / (distance * tanf(30.0f * 3.14159265f / 180.0f)) * 32.0f);
        }

        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        // Belongs to its game object, which the fixture destroys; it stays null when SetUp stops
        // early.
        Camera* m_Camera = nullptr;
    };
}

// Two overlapping opaque quads: the far one over x in [-4, 4] at y 0 (distance 10), the near
// one over x in [0, 4] at y 2 (distance 8).
TEST_F(CameraTexturesGLES, TheDepthTextureHoldsTheNearerDepthAndTheClearValueOutside)
{
    // Depth at distance d is 100 / 99.7 * (1 - 0.3 / d): 0.9654 at 8 and 0.9729 at 10. The two are
    // 0.0075 apart, so the 0.002 tolerance in the shader keeps the bands separate.
    Shader* object = Keep(MakeObjectShader("Test/Caster", "Opaque"));
    AddQuad(-4.0f, 4.0f, 0.0f, object, ColorRGBAf(1, 0, 0, 1));
    AddQuad(0.0f, 4.0f, 2.0f, object, ColorRGBAf(0, 0, 1, 1));
    AddOverlay(kShowDepthProgram);
    // Has to be set before the frame, as the camera draws the depth texture during its render.
    m_Camera->SetDepthTextureMode(1);
    const pixel_test::Image image = Frame({m_Camera});
    const int row = 32;
    // The near quad spans pixels 32 to 60 and the far one 10 to 54, so pixel 46 lies in both. Red
    // without green means the nearer depth won, although the far quad was added first.
    EXPECT_TRUE(PixelIs(image, PixelAt(2.0f, 8.0f), row, kRed)) << "where they overlap: the near quad's depth";
    // Pixel 21, left of the near quad's edge at 32.
    EXPECT_TRUE(PixelIs(image, PixelAt(-2.0f, 10.0f), row, kGreen)) << "the far quad alone";
    EXPECT_TRUE(PixelIs(image, PixelAt(-5.0f, 10.0f), row, kBlue)) << "nothing drawn: the clear value";
}

TEST_F(CameraTexturesGLES, TheDepthNormalsTextureShowsOnlyTheTaggedQuad)
{
    // Mode 1 goes with the shader assigned next: the test's own replacement is used for the
    // depth-normals texture.
    m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDepthNormals).m_Mode = 1;
    m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderDepthNormals).m_Shader =
        PPtr<Shader>(Keep(MakeDepthNormalsShader()));
    // Both quads have the same height, size and colour and differ in the tag alone, so a
    // difference in the texture comes from the tag.
    AddQuad(-4.0f, -1.0f, 0.0f, Keep(MakeObjectShader("Test/Tagged", "Opaque")), ColorRGBAf(1, 0, 0, 1));
    AddQuad(1.0f, 4.0f, 0.0f, Keep(MakeObjectShader("Test/Untagged", nullptr)), ColorRGBAf(1, 0, 0, 1));
    AddOverlay(kShowDepthNormalsProgram);
    m_Camera->SetDepthTextureMode(2);
    const pixel_test::Image image = Frame({m_Camera});
    // What the texture holds where nothing was drawn. It differs from both the replacement's green
    // and the view's grey background.
    const uint8_t cleared[3] = {128, 128, 255};
    EXPECT_TRUE(PixelIs(image, PixelAt(-2.5f, 10.0f), 32, kGreen)) << "the replacement drew the tagged quad";
    // Pixel 46 is inside the second quad, yet it shows the same value as pixel 4, where there is
    // no quad at all.
    EXPECT_TRUE(PixelIs(image, PixelAt(2.5f, 10.0f), 32, cleared)) << "no sub-shader for the untagged one";
    EXPECT_TRUE(PixelIs(image, PixelAt(-5.0f, 10.0f), 32, cleared)) << "the clear colour";
}

TEST_F(CameraTexturesGLES, ARotatingCameraShowsCameraMotionAStaticOneNone)
{
    // Without this format there is no motion texture to sample and the checks below would mean
    // nothing, so the test ends here.
    ASSERT_TRUE(GetGraphicsCaps().supportsRenderTextureFormat[13]) << "motion vectors render on Mesa's ES 3";
    BuiltinShaderSettings& setting = m_Graphics->GetBuiltinShaderSettingsForEditing(kBuiltinShaderMotionVectors);
    setting.m_Mode = 1;
    setting.m_Shader = PPtr<Shader>(Keep(MakeMotionVectorShader()));
    AddQuad(-4.0f, 4.0f, 0.0f, Keep(MakeObjectShader("Test/Static", "Opaque")), ColorRGBAf(1, 0, 0, 1));
    AddOverlay(kShowMotionProgram);
    // Asks for the depth texture (1) and the motion vectors (4) together.
    m_Camera->SetDepthTextureMode(1u | 4u);

    // Stores the current view-projection as the previous one. It has to follow the camera's setup:
    // with both matrices equal, the shader's sum of differences is exactly 0 and the image is
    // black.
    m_Camera->UpdatePreviousViewProjection();
    const pixel_test::Image still = Frame({m_Camera});
    EXPECT_TRUE(PixelIs(still, 32, 32, kBlack)) << "no motion";
    // Pixel 5 lies outside the quad, which starts at pixel 10, so the two checks cover the quad
    // and the empty background.
    EXPECT_TRUE(PixelIs(still, 5, 5, kBlack));

    // Must come before the rotation, so that the previous matrix keeps the old direction. Called
    // after it, both matrices would be equal again and the image black.
    m_Camera->UpdatePreviousViewProjection();
    Transform* transform = m_Camera->GetGameObjectPtr()->QueryComponent<Transform>();
    // Sine and cosine of 47.5 degrees, that is a turn of 95 degrees about x, 5 more than in SetUp.
    transform->SetRotation(Quaternionf(0.7372773f, 0.0f, 0.0f, 0.6755902f));  // a few degrees more
    const pixel_test::Image turned = Frame({m_Camera});
    // The camera program writes the same sum of absolute differences to x and y, so any change
    // gives yellow. The objects' pass would show as green, so yellow at the centre also says that
    // the unmoved quad was not drawn with it.
    EXPECT_TRUE(PixelIs(turned, 32, 32, kYellow)) << "the camera's motion everywhere";
    EXPECT_TRUE(PixelIs(turned, 5, 5, kYellow));
}

}  // namespace camera_textures_gles_tests
