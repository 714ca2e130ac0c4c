// The first rendered frame on Mesa through the OpenGL ES back end: cameras clearing to their
// background and drawing mesh renderers with a one-pass untagged shader written by the
// authoring kit ("_Color" out, alpha-blended when asked), read back from a 64 x 64 back
// buffer. Orthographic cameras of size 1 at z = -10 looking down +z: world (x, y) in
// [-1, 1] covers the target.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ImageEffects.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace forward_render_gles_tests
{

using pixel_test::PixelIs;

namespace
{
// Both programs' vertex stage: the quad through the object and camera matrices.
#define MORVA_TEST_QUAD_VERTEX_STAGE                                                             \
    "#version 300 es\n"                                                                        \
    "#ifdef VERTEX\n"                                                                          \
    "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"             \
    "in highp vec4 in_POSITION0;\n"                                                            \
    "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n" \
    "#endif\n"
    // One string carries both stages between #ifdef VERTEX and #ifdef FRAGMENT, so the same text
    // can be compiled once per stage. GLSL wants #version ahead of everything else, which is why
    // the shared vertex macro has to come first in the concatenation.
    const char kProgram[] =
        MORVA_TEST_QUAD_VERTEX_STAGE
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _Color;\n"
        "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = _Color;\n}\n#endif\n";

    // The ambient probe's constant term per channel: what an unlit pass sees of the lighting.
    const char kAmbientProgram[] =
        MORVA_TEST_QUAD_VERTEX_STAGE
        "#ifdef FRAGMENT\nprecision mediump float;\n"
        "uniform mediump vec4 morva_SHAr;\nuniform mediump vec4 morva_SHAg;\nuniform mediump vec4 morva_SHAb;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(morva_SHAr.w, morva_SHAg.w, morva_SHAb.w, 1.0);\n}\n#endif\n";

    // The first reflection probe's decode values: what a pass sees of the object's probes.
    const char kReflectionProgram[] =
        MORVA_TEST_QUAD_VERTEX_STAGE
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 morva_SpecCube0_HDR;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(morva_SpecCube0_HDR.xyz, 1.0);\n}\n#endif\n";

    // The light colour the lighting area set for the pass (under a name of the test's own:
    // the built-in light values are the lighting area's business).
    const char kLightProgram[] =
        MORVA_TEST_QUAD_VERTEX_STAGE
        "#ifdef FRAGMENT\nprecision mediump float;\nuniform mediump vec4 _TestLightColor;\n"
        "out mediump vec4 morva_FragColor;\n"
        "void main()\n{\n    morva_FragColor = vec4(_TestLightColor.rgb, 1.0);\n}\n#endif\n";

    // A forward base pass and an additive forward add pass, both showing their light's colour.
    Shader* MakeLitShader()
    {
        shaderkit::ShaderBuilder builder("Test/Lit");
        builder.SubShader();
        // strlen leaves the terminating zero out, so the variant holds the bare source text.
        const std::vector<uint8_t> code(kLightProgram, kLightProgram + strlen(kLightProgram));
        // Both passes share one program and differ only in their LightMode tag and fixed state.
        // What makes them show different colours is the _TestLightColor that SetForwardLights sets
        // for each pass.
        for (const char* mode : {"ForwardBase", "ForwardAdd"})
        {
            builder.Pass("").Tag("LightMode", mode);
            SerializedShaderState& state = builder.State();
            state.culling = shaderkit::Constant(0);
            if (strcmp(mode, "ForwardAdd") == 0)
            {
                state.zWrite = shaderkit::Constant(0);
                // The add pass redraws the same quad at exactly the depth the base pass wrote. A
                // strict less-than test would reject every one of its fragments and the second
                // light would never show.
                state.zTest = shaderkit::Constant(4);  // less or equal: over the base pass
                // Equal factors for source and destination make the result a plain sum: a red base
                // of (255, 0, 0) plus a blue light of (0, 0, 255) gives (255, 0, 255).
                state.rtBlend[0].srcBlend = shaderkit::Constant(1);
                state.rtBlend[0].destBlend = shaderkit::Constant(1);
                state.rtBlend[0].srcBlendAlpha = shaderkit::Constant(1);
                state.rtBlend[0].destBlendAlpha = shaderkit::Constant(1);
            }
            // The vertex variant brings the source of both stages; the fragment variant after it
            // is declared with the same numbers but no code of its own.
            builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, code});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // Builds a one-pass shader around the given source. The pass gets no LightMode tag, which is
    // what the vertex-lit test depends on. The result can be checked for null, and callers record
    // its instance ID in objects themselves, as nothing here does it for them.
    Shader* MakeColorShader(const char* name, bool blended, const char* program = kProgram)
    {
        shaderkit::ShaderBuilder builder(name);
        const float white[4] = {1, 1, 1, 1};
        // Declared whatever the program is, because AddQuad sets _Color on each material it makes.
        // The ambient and reflection programs simply do not read it.
        builder.Property("_Color", "Color", 0, white);
        builder.SubShader();
        // Set while only the sub-shader is open, before the pass exists. It moves the material
        // from queue 2000 to queue 3000, behind the opaque objects and the projector's 2500.
        if (blended)
            builder.Tag("Queue", "Transparent");
        builder.Pass("");
        SerializedShaderState& state = builder.State();
        state.culling = shaderkit::Constant(0);
        if (blended)
        {
            // A blended quad leaves no depth behind, so overlapping blended quads are settled by
            // draw order alone. The two sorting tests rely on that.
            state.zWrite = shaderkit::Constant(0);
            // The incoming colour is weighted by its alpha and the stored one by the remainder:
            // blue at alpha 0.5 over a red of 0.5 leaves 0.25 red and 0.5 blue. At alpha 1 the new
            // colour replaces the old one entirely.
            state.rtBlend[0].srcBlend = shaderkit::Constant(5);
            state.rtBlend[0].destBlend = shaderkit::Constant(10);
            state.rtBlend[0].srcBlendAlpha = shaderkit::Constant(5);
            state.rtBlend[0].destBlendAlpha = shaderkit::Constant(10);
        }
        const std::vector<uint8_t> code(program, program + strlen(program));
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, code});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // The byte form of kGrey below: 0.2 x 255 = 51. The two must change together, since one is
    // what cameras clear to and the other is what the pixels are compared with.
    const uint8_t kGreyRGB[3] = {51, 51, 51};
    const uint8_t kRedRGB[3] = {255, 0, 0};
    const uint8_t kBlueRGB[3] = {0, 0, 255};
    const ColorRGBAf kGrey(0.2f, 0.2f, 0.2f, 1.0f);

    // Adds two ready shaders and scene-building helpers to the camera fixture. The helpers record
    // the meshes, materials and game objects they create by instance ID in objects or
    // m_GameObjects, and a test that creates something by hand has to do the same.
    class ForwardRenderGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skip or a fatal failure in the base SetUp returns only from that function, not
            // from this one. Without the check the shaders would be built with no usable device
            // behind them.
            if (IsSkipped() || HasFatalFailure())
                return;
            opaque = MakeColorShader("Test/Color", false);
            blended = MakeColorShader("Test/Blended", true);
            ASSERT_NE(opaque, nullptr);
            ASSERT_NE(blended, nullptr);
            // Recorded before the support check below, so that a failure there does not leave the
            // two shaders out of the list.
            objects.push_back(opaque->GetInstanceID());
            objects.push_back(blended->GetInstanceID());
            ASSERT_TRUE(opaque->IsSupported());
        }

        // The camera sets no rendering path of its own, so it follows the graphics tier's. Cameras
        // with a higher depth draw later; with several in one frame, depth decides whose image
        // ends up on top.
        Camera* MakeOrthoCamera(const char* name, float depth, const ColorRGBAf& background)
        {
            Camera* camera = MakeCamera(name);
            camera->SetOrthographic(true);
            // The size is half the view's height and the target is square, so a world coordinate w
            // lands on pixel (w + 1) x 32. For example -0.5 gives 16 and 0.75 gives 56. The pixel
            // ranges noted in the tests all come from this.
            camera->SetOrthographicSize(1.0f);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(background);
            camera->SetDepth(depth);
            // Left on, HDR or multisampling could send the image through another target or average
            // samples along the quads' edges, while the tests compare plain bytes.
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            // Quads are placed at z from -1 to 5, that is 9 to 15 units in front of the camera.
            // The smaller z is the nearer one.
            camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
            return camera;
        }

        // A quad over [x0, x1] x [y0, y1] at depth z drawn with a new material of the colour.
        MeshRenderer* AddQuad(float x0, float y0, float x1, float y1, float z, const ColorRGBAf& color, Shader* shader)
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            // The depth goes into the vertices and the object's transform is left alone. A sort by
            // distance can therefore tell two quads apart only by their geometry's bounds, not by
            // their transforms' positions.
            const Vector3f points[4] = {Vector3f(x0, y0, z), Vector3f(x0, y1, z), Vector3f(x1, y1, z),
                                        Vector3f(x1, y0, z)};
            mesh->SetVertices(points, 4);
            // Two triangles that share the diagonal from corner 0 to corner 2.
            const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
            // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this
            // one returns the renderer.
            EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, true));
            Material* material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
            material->SetColor(PropertyNameToIndex("_Color"), color);
            GameObject* go = CreateGameObjectWithComponents("Quad", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            // The unchecked call returns a base pointer, so the cast holds only while the type
            // argument and the cast name the same class.
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            // The count goes first so that slot 0 exists when the material is put into it.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
            return renderer;
        }

        // Three sub-meshes side by side over y [-0.5, 0.5]: x [-1, -0.34], [-0.33, 0.33] and
        // [0.34, 1], and a material of the colour.
        Mesh* MakeThreeColumnMesh()
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            // Each column stops 0.01 before the next entry, which is 0.32 of a pixel. The columns
            // are thus [-1, -0.34], [-0.33, 0.33] and [0.34, 0.99], and they share no vertices.
            const float columns[4] = {-1.0f, -0.33f, 0.34f, 1.0f};
            Vector3f points[12];
            for (int c = 0; c < 3; ++c)
            {
                const float x0 = columns[c], x1 = columns[c + 1] - 0.01f;
                points[4 * c + 0] = Vector3f(x0, -0.5f, 0);
                points[4 * c + 1] = Vector3f(x0, 0.5f, 0);
                points[4 * c + 2] = Vector3f(x1, 0.5f, 0);
                points[4 * c + 3] = Vector3f(x1, -0.5f, 0);
            }
            mesh->SetVertices(points, 12);
            // The sub-meshes must exist before SetTriangles addresses them by index in the loop
            // below.
            mesh->SetSubMeshCount(3, false);
            for (int c = 0; c < 3; ++c)
            {
                // Indices count from the start of the common vertex array, not from the sub-mesh's
                // own first vertex. Column 2 starts at 8 and uses 8, 9, 10 and 10, 11, 8.
                const int32_t k = 4 * c;
                const int32_t indices[6] = {k, k + 1, k + 2, k + 2, k + 3, k};
                EXPECT_TRUE(mesh->SetTriangles(indices, 6, c, true));
            }
            return mesh;
        }

        // Returns the instance ID and not the pointer because draw-once renderers take their
        // material by ID. It uses the fixture's opaque shader, so it works only after SetUp has
        // succeeded.
        InstanceID MakeColorMaterial(const ColorRGBAf& color)
        {
            Material* material = Material::CreateMaterial(opaque, 0);
            objects.push_back(material->GetInstanceID());
            material->SetColor(PropertyNameToIndex("_Color"), color);
            return material->GetInstanceID();
        }

        // A frame of one white quad over [-0.5, 0.5]^2 drawn with a shader of the program,
        // while lighting is the lighting area.
        pixel_test::Image FrameWithLighting(ILighting& lighting, const char* shaderName, const char* program)
        {
            // The lighting area is one global pointer. It is swapped in for this call and put back
            // on both ways out, so the caller's object need only live as long as the call.
            ILighting* previous = GetILighting();
            SetILighting(&lighting);
            Shader* shader = MakeColorShader(shaderName, false, program);
            EXPECT_NE(shader, nullptr);
            // The helper cannot stop the test from here, so it hands back an empty image of the
            // full size. The caller's pixel checks then still read inside the image, and the test
            // is already marked as failed.
            if (shader == nullptr)
            {
                SetILighting(previous);
                return pixel_test::Image(kSize, kSize);
            }
            objects.push_back(shader->GetInstanceID());
            Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
            AddQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, ColorRGBAf(1, 1, 1, 1), shader);
            // The frame has to be finished before the previous area is restored, since the
            // renderer asks the area for probes while it draws.
            pixel_test::Image image = Frame({camera});
            SetILighting(previous);
            return image;
        }

        // Both are null until SetUp has built them.
        Shader* opaque = nullptr;
        Shader* blended = nullptr;
    };

}

TEST_F(ForwardRenderGLES, ARedQuadInsideTheClearColourAndTheSameAgainNextFrame)
{
    cameratest::ScopedGameManager<GraphicsSettings> graphics{kGraphicsSettingsSlot};
    // The same path is written to each tier, so the test does not depend on which tier is active
    // on the machine.
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        graphics->GetTierSettingsForEditing(tier).renderingPath = 1;
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);  // the tier's path
    // World [-0.5, 0.5] x [-0.25, 0.75]: pixels [16, 48) x [24, 56).
    AddQuad(-0.5f, -0.25f, 0.5f, 0.75f, 0.0f, ColorRGBAf(1, 0, 0, 1), opaque);
    const pixel_test::Image first = Frame({camera});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The quad's edges lie at 16, 48, 24 and 56. The pixels on both sides of each edge are
            // passed over, because rasterization may round either way there.
            if (x == 15 || x == 16 || x == 47 || x == 48 || y == 23 || y == 24 || y == 55 || y == 56)
                continue;  // one pixel of leeway at the edges
            const bool inside = x > 16 && x < 47 && y > 24 && y < 55;
            // A fatal check ends the test at the first wrong pixel; a wrong frame could otherwise
            // report up to 4096 of them.
            ASSERT_TRUE(PixelIs(first, x, y, inside ? kRedRGB : kGreyRGB));
        }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // Counted after the first frame, which may create what it needs. The pool may not exist at
    // all, and then both counts are 0 and agree.
    const int pooled = pool != nullptr ? pool->GetCreatedCount() : 0;
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<RenderTexture>(), textures);
    const size_t textureCount = textures.size();
    const pixel_test::Image second = Frame({camera});
    // Compares the whole buffer, alpha and the skipped edge pixels included, so it is stricter
    // than the per-pixel check on the first frame.
    EXPECT_EQ(first.rgba, second.rgba) << "frame 2 is identical";
    EXPECT_EQ(pool != nullptr ? pool->GetCreatedCount() : 0, pooled) << "no temporary render texture after warm-up";
    // Emptied first so that the second count cannot contain the results of the first search.
    textures.clear();
    Object::FindObjectsOfType(::TypeOf<RenderTexture>(), textures);
    EXPECT_EQ(textures.size(), textureCount) << "no render texture after warm-up";
}

TEST_F(ForwardRenderGLES, AQuadDrawsWhereItsTransformPutsIt)
{
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    // Object [-0.5, 0.5] x [-0.25, 0.75], scaled 0.5 and moved by (0.5, -0.5): world
    // [0.25, 0.75] x [-0.625, -0.125], pixels [40, 56) x [12, 28).
    MeshRenderer* quad = AddQuad(-0.5f, -0.25f, 0.5f, 0.75f, 0.0f, ColorRGBAf(1, 0, 0, 1), opaque);
    // The scale has to be applied before the move: x = -0.5 becomes -0.25 and then 0.25, which is
    // pixel 40. Moving first would put that edge at 0 and pixel 32, outside the leeway.
    Transform& transform = *quad->GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(0.5f, -0.5f, 0));
    transform.SetLocalScale(Vector3f(0.5f, 0.5f, 1));
    const pixel_test::Image image = Frame({camera});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            if (x == 39 || x == 40 || x == 55 || x == 56 || y == 11 || y == 12 || y == 27 || y == 28)
                continue;  // one pixel of leeway at the edges
            // Rows count upwards with world y, so the quad below the centre is found at rows 12 to
            // 27. An upside-down image would fail here, since the quad is not centred vertically.
            const bool inside = x > 40 && x < 55 && y > 12 && y < 27;
            ASSERT_TRUE(PixelIs(image, x, y, inside ? kRedRGB : kGreyRGB)) << x << "," << y;
        }
}

TEST_F(ForwardRenderGLES, AHigherCameraDrawsItsBlueQuadOver)
{
    Camera* low = MakeOrthoCamera("Low", 0, kGrey);
    // The higher depth makes this camera render after the low one, into the same back buffer.
    Camera* high = MakeOrthoCamera("High", 1, kGrey);
    // Keeping the colour preserves the low camera's red quad and grey background. Clearing the
    // depth frees the blue quad from the red one, which lies at the same z.
    high->SetClearFlags(3);  // depth only
    // The masks split the scene: bit 8 matches the layer given to the blue quad below, bit 0 the
    // default layer on which the red one stays. Each camera thus sees exactly one quad.
    high->SetCullingMask(1u << 8);
    low->SetCullingMask(1u);
    AddQuad(-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, ColorRGBAf(1, 0, 0, 1), opaque);
    MeshRenderer* blue = AddQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, ColorRGBAf(0, 0, 1, 1), opaque);
    blue->GetGameObject().SetLayer(8);
    const pixel_test::Image image = Frame({low, high});
    // Red covers pixels 0 to 31 and blue 16 to 47 on both axes. So (4, 4) is red alone, (30, 30)
    // lies in both and (60, 60) in neither.
    EXPECT_TRUE(PixelIs(image, 4, 4, kRedRGB));
    EXPECT_TRUE(PixelIs(image, 30, 30, kBlueRGB)) << "the blue quad covers the red one";
    EXPECT_TRUE(PixelIs(image, 60, 60, kGreyRGB));
}

TEST_F(ForwardRenderGLES, HalfTransparentQuadsBlendTheFartherFirst)
{
    // A black background adds nothing to the blend, so the expected bytes come from the two quads
    // alone.
    Camera* camera = MakeOrthoCamera("Camera", 0, ColorRGBAf(0, 0, 0, 1));
    // Added near first: the sort must put the far (red) one first.
    AddQuad(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, ColorRGBAf(0, 0, 1, 0.5f), blended);
    AddQuad(-1.0f, -1.0f, 1.0f, 1.0f, 5.0f, ColorRGBAf(1, 0, 0, 0.5f), blended);
    // The red quad is 15 units away and the blue one 11. Drawn in the order they were added, they
    // would give (128, 0, 64), so the expected value tells the two orders apart.
    const pixel_test::Image image = Frame({camera});
    // Red over black: 0.5 red; blue over that: 0.25 red, 0.5 blue.
    const uint8_t expected[3] = {64, 0, 128};
    EXPECT_TRUE(PixelIs(image, 32, 32, expected));
}

TEST_F(ForwardRenderGLES, AHigherSortingLayerCoversALowerOneAtEqualDepth)
{
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    // Same area, same depth and same shader, so neither distance nor queue can order the two. With
    // alpha 1 the one drawn last hides the other completely, and the one meant to win is added
    // first.
    MeshRenderer* top = AddQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, ColorRGBAf(0, 0, 1, 1), blended);
    MeshRenderer* bottom = AddQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, ColorRGBAf(1, 0, 0, 1), blended);
    // Only the second value differs between the two calls, and the larger one has to be drawn
    // later.
    top->SetSortingFields(0, 2, 0);
    bottom->SetSortingFields(0, 1, 0);
    const pixel_test::Image image = Frame({camera});
    EXPECT_TRUE(PixelIs(image, 32, 32, kBlueRGB));
}

// The depth test decides what is seen, not the draw order: the near red quad and the far
// blue one overlap in [-0.5, 0.5]^2, drawn near first and then far first (by queue).
TEST_F(ForwardRenderGLES, OverlappingOpaqueQuadsShowTheNearerOneInEitherDrawOrder)
{
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    // Red is 9 units from the camera and covers pixels 0 to 47; blue is 11 units away and covers
    // 16 to 63. Both write and test depth, being opaque.
    MeshRenderer* nearQuad = AddQuad(-1.0f, -1.0f, 0.5f, 0.5f, -1.0f, ColorRGBAf(1, 0, 0, 1), opaque);
    MeshRenderer* farQuad = AddQuad(-0.5f, -0.5f, 1.0f, 1.0f, 1.0f, ColorRGBAf(0, 0, 1, 1), opaque);
    Material* nearMaterial = static_cast<Material*>(Object::IDToPointer(nearQuad->GetMaterialID(0)));
    Material* farMaterial = static_cast<Material*>(Object::IDToPointer(farQuad->GetMaterialID(0)));
    // The materials are looked up by instance ID, which can give null, and the loop below uses
    // them without another check.
    ASSERT_TRUE(nearMaterial != nullptr && farMaterial != nullptr);
    std::vector<pixel_test::Image> pictures;
    for (const bool nearFirst : {true, false})
    {
        // An explicit queue outranks any sorting by distance within a queue, so it fixes which
        // quad is drawn first. Both values stay in the opaque range, well below the blended quads'
        // 3000.
        nearMaterial->SetCustomRenderQueue(nearFirst ? 2000 : 2001);
        farMaterial->SetCustomRenderQueue(nearFirst ? 2001 : 2000);
        pictures.push_back(Frame({camera}));
        // The reference is good only until the next push_back, which may move the images, so it
        // stays within one round of the loop.
        const pixel_test::Image& image = pictures.back();
        EXPECT_TRUE(PixelIs(image, 32, 32, kRedRGB)) << "the overlap, near first: " << nearFirst;
        EXPECT_TRUE(PixelIs(image, 8, 8, kRedRGB));
        EXPECT_TRUE(PixelIs(image, 56, 56, kBlueRGB));
    }
    EXPECT_EQ(pictures[0].rgba, pictures[1].rgba) << "the same picture in both orders";
}

TEST_F(ForwardRenderGLES, VertexLitRenderingLeavesTheUnlitQuadOut)
{
    cameratest::ScopedGameManager<GraphicsSettings> graphics{kGraphicsSettingsSlot};
    // The first test sets the same field to 1 and sees the quad. With 0 the camera still clears to
    // grey but finds no pass it can draw in this shader.
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        graphics->GetTierSettingsForEditing(tier).renderingPath = 0;
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);  // the tier's path
    AddQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, ColorRGBAf(1, 0, 0, 1), opaque);
    const pixel_test::Image image = Frame({camera});
    EXPECT_TRUE(PixelIs(image, 32, 32, kGreyRGB)) << "an untagged pass is not a vertex-lit pass";
}


namespace
{
    // Only an ambient probe: red, green and blue constant terms 0.5, 0.25 and 1.
    class AmbientOnlyLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        void GetAmbientProbe(float coefficients[27]) const override
        {
            // An array parameter is really a pointer, so sizeof(coefficients) would give the size
            // of a pointer. The length has to be spelled out as 27 floats, nine for each of three
            // channels.
            memset(coefficients, 0, sizeof(float) * 27);
            // Each channel's constant term opens its block of nine, hence indices 0, 9 and 18.
            // With everything else zero the probe is the same in all directions.
            coefficients[0] = 0.5f;
            coefficients[9] = 0.25f;
            coefficients[18] = 1.0f;
        }
    };
}

TEST_F(ForwardRenderGLES, AnUnlitPassReadsTheAmbientProbe)
{
    AmbientOnlyLighting lighting;
    const pixel_test::Image image = FrameWithLighting(lighting, "Test/Ambient", kAmbientProgram);
    // The probe's terms as bytes: 0.5 x 255 = 127.5 gives 128, 0.25 x 255 = 63.75 gives 64, and 1
    // gives 255. The quad's white _Color plays no part.
    const uint8_t expected[3] = {128, 64, 255};
    EXPECT_TRUE(PixelIs(image, 32, 32, expected));
    EXPECT_TRUE(PixelIs(image, 4, 4, kGreyRGB));
}

// [SECTION] Draw-once renderers
namespace
{
    // Pixel columns of the three sub-meshes at row 32.
    const int kColumnX[3] = {10, 32, 54};
}

TEST_F(ForwardRenderGLES, ADrawOnceMeshRendererDrawsItsSubMeshClampedIntoRange)
{
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    Mesh* mesh = MakeThreeColumnMesh();
    const InstanceID red = MakeColorMaterial(ColorRGBAf(1, 0, 0, 1));
    struct Case
    {
        int subMesh;
        int drawnColumn;
    };
    // An index out of range on either side falls back to sub-mesh 0 and not to the nearest valid
    // one: 5 gives column 0, not column 2.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{5, 0}, Case{-1, 0}})
    {
        // A fresh renderer is needed in each round, as the camera's render uses up the previous
        // one. Passing the camera puts it in that camera's own list.
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(Matrix4x4f::identity, mesh, red, 0, 0, false, c.subMesh, camera);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSubMeshIndex(0), c.drawnColumn);
        // The renderer pointer is not used after this line: rendering empties the camera's list,
        // so the object may be gone.
        const pixel_test::Image image = Frame({camera});
        // The other two columns must stay grey, which also catches a renderer that draws the whole
        // mesh or one left over from the round before.
        for (int column = 0; column < 3; ++column)
            EXPECT_TRUE(PixelIs(image, kColumnX[column], 32, column == c.drawnColumn ? kRedRGB : kGreyRGB))
                << "sub-mesh " << c.subMesh << ", column " << column;
        EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 0u) << "gone with the camera's render";
    }
}

TEST_F(ForwardRenderGLES, ADrawOnceRendererWithACameraIsDrawnByThatCameraOnlyWithoutOneByEvery)
{
    Camera* first = MakeOrthoCamera("First", 0, kGrey);
    Camera* second = MakeOrthoCamera("Second", 1, kGrey);
    Mesh* mesh = MakeThreeColumnMesh();
    const InstanceID red = MakeColorMaterial(ColorRGBAf(1, 0, 0, 1));
    const InstanceID blue = MakeColorMaterial(ColorRGBAf(0, 0, 1, 1));
    const Matrix4x4f world = Matrix4x4f::identity;
    // Red goes to column 0 and to the first camera alone. Blue, on the next line, goes to column 2
    // and has no camera, so it lands in the scene's list. The separate columns let one image show
    // both answers.
    MeshIntermediateRenderer::Create(world, mesh, red, 0, 0, false, 0, first);
    MeshIntermediateRenderer::Create(world, mesh, blue, 0, 0, false, 2, nullptr);
    // Only the second camera renders here. That must neither draw the first camera's renderer nor
    // use it up, as the next frame still expects the red column.
    pixel_test::Image image = Frame({second});
    EXPECT_TRUE(PixelIs(image, kColumnX[0], 32, kGreyRGB)) << "the first camera's renderer";
    EXPECT_TRUE(PixelIs(image, kColumnX[2], 32, kBlueRGB)) << "the scene's renderer";
    image = Frame({first});
    EXPECT_TRUE(PixelIs(image, kColumnX[0], 32, kRedRGB));
    EXPECT_TRUE(PixelIs(image, kColumnX[2], 32, kBlueRGB));
    // Unlike a camera's list, the scene's list outlives the frames above: blue was drawn in both
    // of them. It goes only when cleared here.
    GetRendererScene().ClearIntermediateRenderers();
    image = Frame({first});
    EXPECT_TRUE(PixelIs(image, kColumnX[2], 32, kGreyRGB)) << "the scene's list emptied";
}

TEST_F(ForwardRenderGLES, AMeshDestroyedBeforeTheFrameLeavesItsDrawOnceRendererDrawingNothing)
{
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    Mesh* mesh = MakeThreeColumnMesh();
    const InstanceID red = MakeColorMaterial(ColorRGBAf(1, 0, 0, 1));
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(Matrix4x4f::identity, mesh, red, 0, 0, false, 1, camera);
    // A second renderer on the same mesh, so that destroying the mesh has to reach each renderer
    // that refers to it and not just one.
    MeshIntermediateRenderer::Create(Matrix4x4f::identity, mesh, red, 0, 0, false, 1, camera);
    DestroyObjectImmediate(mesh);
    // The renderer itself lives on after its mesh and must report null. The frame then has to pass
    // over it, although its red material is still there to draw with.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    const pixel_test::Image image = Frame({camera});
    EXPECT_TRUE(PixelIs(image, kColumnX[1], 32, kGreyRGB));
}

// [SECTION] The legacy GUI layer
TEST_F(ForwardRenderGLES, AGUITextureDrawsItsNineSliceAtItsPixelRectangle)
{
    // May be null when no mapper is installed; whatever was there is put back after the frame.
    GameManager* savedMapper = GetGameManagerIfExists(kScriptMapperSlot);
    ScriptMapper* mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
    // The object is built by hand, so it needs an instance ID before its ID can be recorded or
    // anything can refer to it.
    mapper->AssignNewInstanceID();
    objects.push_back(mapper->GetInstanceID());
    SetGameManager(kScriptMapperSlot, mapper);
    Shader* gui = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinGUITexture));
    ASSERT_NE(gui, nullptr);
    objects.push_back(gui->GetInstanceID());
    // The mapper finds shaders by name, so the string has to match the name the GUI drawing code
    // asks for exactly.
    mapper->GetShaders().Add(PPtr<Shader>(gui), "Hidden/Internal-GUITexture");
    // Drops a material cached by an earlier draw, which would belong to another shader. The same
    // call after the frame keeps this test's shader from lingering in the cache.
    ForgetGUITextureMaterial();
    StaticVertexFormat::InitializeAll();

    // 16 x 16: a red ring four texels wide around blue.
    Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    texture->AssignNewInstanceID();
    objects.push_back(texture->GetInstanceID());
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, 0));
    ImageView level;
    ASSERT_TRUE(texture->GetWritableImage(level, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Texels 4 to 11 on both axes are blue, which leaves an 8 x 8 centre inside the ring.
            const bool ring = x < 4 || x >= 12 || y < 4 || y >= 12;
            // Four bytes to a texel. The row's start is asked for each time, so the code does not
            // assume that rows follow each other without padding.
            uint8_t* p = level.GetRowPtr(y) + 4 * x;
            p[0] = ring ? 255 : 0;
            p[1] = 0;
            p[2] = ring ? 0 : 255;
            p[3] = 255;
        }
    // The loop wrote to the texture's CPU-side image; this passes the texels on to the device
    // texture that the draw samples.
    texture->Apply(false, false);

    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    // The camera draws GUI elements through this component, so the element below appears only
    // because it is here.
    AddComponentUnchecked(camera->GetGameObject(), ::TypeOf<GUILayer>());
    GameObject* go = CreateGameObjectWithComponents("Element", "Transform", nullptr);
    m_GameObjects.push_back(go->GetInstanceID());
    // Viewport (0.5, 0.5) with size 0.75: pixels [8, 56) on both axes.
    go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    // A position of 0.5 gives the centre, 32, and a size of 0.75 gives 48 pixels, so the rectangle
    // runs from 32 - 24 = 8 to 32 + 24 = 56.
    go->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.75f, 0.75f, 1));
    auto* element = static_cast<GUITexture*>(AddComponentUnchecked(*go, ::TypeOf<GUITexture>()));
    element->SetTexture(texture);
    // Four on each side matches the width of the ring, so the slices are cut exactly where red
    // meets blue.
    element->SetBorders(4, 4, 4, 4);
    const pixel_test::Image image = Frame({camera});
    ApplyPendingGUIElementChanges();
    ForgetGUITextureMaterial();
    // The image is already a copy in memory, so the global state can be restored before the
    // checks, whatever they find.
    SetGameManager(kScriptMapperSlot, savedMapper);

    // The borders keep their four pixels; stretched whole, the ring would be 12 wide.
    struct Case
    {
        int x, y;
        const uint8_t* rgb;
    };
    // The red borders take up pixels 8 to 11 and 52 to 55. Columns 14 and 49 are the telling ones:
    // with the texture stretched whole, red would reach from 8 to 19 and from 44 to 55 and cover
    // both.
    for (const Case& c : {Case{4, 32, kGreyRGB}, Case{9, 32, kRedRGB}, Case{14, 32, kBlueRGB}, Case{32, 32, kBlueRGB},
                          Case{49, 32, kBlueRGB}, Case{54, 32, kRedRGB}, Case{60, 32, kGreyRGB}, Case{32, 9, kRedRGB},
                          Case{32, 14, kBlueRGB}, Case{32, 54, kRedRGB}, Case{32, 60, kGreyRGB}})
        EXPECT_TRUE(PixelIs(image, c.x, c.y, c.rgb));
}

namespace
{
    // Every node's first reflection probe decodes with (0.25, 0.5, 1); the second is absent.
    class ReflectionProbeLighting : public AmbientOnlyLighting
    {
    public:
        void GetReflectionProbeRecord(const dynamic_array<uint8_t>&, const int16_t*, const AABB&, int,
                                      ReflectionProbeBlendData& out) const override
        {
            // Zeroing the record first is what makes the second entry absent; only the first is
            // filled in below.
            memset(&out, 0, sizeof(out));
            out.entries[0].hdrDecode[0] = 0.25f;
            out.entries[0].hdrDecode[1] = 0.5f;
            out.entries[0].hdrDecode[2] = 1.0f;
            out.entries[0].hdrDecode[3] = 1.0f;
            // Full weight on the first probe, so the zeroed second one has no share.
            out.blendWeight = 1.0f;
        }
    };
}

TEST_F(ForwardRenderGLES, APassReadsTheReflectionProbesTheLightingAreaGivesTheNode)
{
    ReflectionProbeLighting lighting;
    const pixel_test::Image image = FrameWithLighting(lighting, "Test/Reflection", kReflectionProgram);
    // 0.25 and 0.5 become 64 and 128. Three different values also show up channels that have been
    // swapped.
    const uint8_t expected[3] = {64, 128, 255};
    EXPECT_TRUE(PixelIs(image, 32, 32, expected));
}

namespace
{
    // Two directional lights, red the more important: the red one is every object's main
    // light, the blue one its additional pixel light when the quality level allows one.
    class TwoLightsLighting : public AmbientOnlyLighting
    {
    public:
        // Takes one reference to each light, which the destructor gives back. The object therefore
        // has to outlive any frame whose light lists point at these lights.
        TwoLightsLighting()
        {
            const ColorRGBAf colors[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
            for (int i = 0; i < 2; ++i)
            {
                lights[i] = cameratest::NewLightData(kLightDirectional);
                lights[i]->m_Color = colors[i];
                // Runs after the colour is set, so that whatever it derives is based on the final
                // colour.
                lights[i]->Precalc();
            }
        }
        ~TwoLightsLighting() override
        {
            for (SharedLightData* light : lights)
                light->Release();
        }

        int GetActiveLightCount() const override { return 2; }
        // Reports no gathered lights, which leaves the whole list to CullLights.
        int GatherLights(LightCullingContext& context, ActiveLights&) override
        {
            context.lightCount = 0;
            return 0;
        }
        // Adds both lights without any test, red before blue.
        void CullLights(LightCullingContext&, ActiveLights& out) override
        {
            for (int i = 0; i < 2; ++i)
                cameratest::AppendActiveLight(out, cameratest::DescribeActiveLight(*lights[i]));
        }
        // The first light of the list the main light, the others pixel lights up to the
        // quality level's count.
        size_t AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights& active, const ForwardLightEntry* list,
                                   int count, const RenderNode&, bool, const ForwardLightsParams& params,
                                   float) const override
        {
            // One light is always set aside as the main one, and the rest are capped by the
            // quality level. With two lights a limit of 4 gives 1 and a limit of 0 gives 0; an
            // empty list gives 0 and not -1.
            const int pixel = count <= 1 ? 0 : (count - 1 < params.maxPixelLights ? count - 1 : params.maxPixelLights);
            // The block is appended to a shared byte array and identified by its offset. A pointer
            // would go stale as soon as a later object's block made the array grow.
            const size_t offset = out.size();
            // The size depends on the number of pixel lights stored behind the block. The new
            // bytes are zero, so the main light is null and the counts are 0 until set.
            out.resize(offset + ForwardLightsBlock::GetSize(pixel), 0);
            ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(out.data() + offset);
            block.mainLightOcclusion = block.lastPixelLightFade = block.lastVertexLightFade = 1.0f;
            // An object without lights still gets a valid block. Its null main light makes
            // SetForwardLights fall back to black.
            if (count == 0)
                return offset;
            // The block points into the active light array and does not copy from it, so that
            // array must stay unchanged while blocks are in use.
            block.mainLight = &active.lights[list[0].lightIndex];
            block.pixelLightCount = pixel;
            for (int k = 0; k < pixel; ++k)
            {
                // Entry 0 is the main light, so the additional ones start at k + 1. Including it
                // here would add its colour a second time.
                block.GetLights()[k] = &active.lights[list[k + 1].lightIndex];
                block.GetLightOcclusion()[k] = 1.0f;
            }
            return offset;
        }
        void SetForwardLights(ShaderPassContext& context, int passType, const ForwardLightsBlock& block,
                              int additionalIndex) const override
        {
            // Pass type 5 takes the additional light chosen by the index; any other pass type
            // takes the main light, and the index is ignored.
            const ActiveLight* light = passType == 5 ? block.GetLights()[additionalIndex] : block.mainLight;
            const ColorRGBAf c = light != nullptr ? light->light->m_Color : ColorRGBAf(0, 0, 0, 1);
            // The name has to match the uniform in kLightProgram, as nothing else connects the
            // two.
            context.properties.SetVector(PropertyNameToIndex("_TestLightColor"), Vector4f(c.r, c.g, c.b, c.a), 0);
        }

        // One owned reference each, from the constructor to the destructor.
        SharedLightData* lights[2];
    };
}

TEST_F(ForwardRenderGLES, TheMainLightLightsTheBasePassAndEachAdditionalLightAddsItsOwn)
{
    cameratest::ScopedGameManager<QualitySettings> quality{kQualitySettingsSlot};
    TwoLightsLighting lighting;
    ILighting* previous = GetILighting();
    SetILighting(&lighting);
    Shader* lit = MakeLitShader();
    ASSERT_NE(lit, nullptr);
    objects.push_back(lit->GetInstanceID());
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    AddQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f, ColorRGBAf(1, 1, 1, 1), lit);

    struct Case
    {
        int pixelLights;
        uint8_t expected[3];
    };
    // A limit of 4 lets the blue light add its pass to the red base, giving magenta. With 0 only
    // the base pass draws and the quad stays red.
    const Case cases[] = {{4, {255, 0, 255}}, {0, {255, 0, 0}}};
    for (const Case& c : cases)
    {
        // Changes the current quality level in place before each frame, so both cases can use the
        // same camera, quad and shader.
        quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()].pixelLightCount = c.pixelLights;
        const pixel_test::Image image = Frame({camera});
        EXPECT_TRUE(PixelIs(image, 32, 32, c.expected)) << c.pixelLights << " pixel lights";
        EXPECT_TRUE(PixelIs(image, 4, 4, kGreyRGB));
    }
    SetILighting(previous);
}

namespace
{
    // A projector at queue 2500 whose node paints the whole target green when drawn.
    void PaintGreen(const void*, const RenderNode*, uint32_t, uint32_t, int)
    {
        // Clears colour only. The depth stays as the opaque quads left it, and the transparent
        // quad drawn afterwards is still tested against that.
        GetGraphicsDevice().Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    }

    class ProjectorLighting : public AmbientOnlyLighting
    {
    public:
        int AddProjectorRenderNode(Object&, int, RenderNodeQueue& queue, int nodeIndex, const CullResults&) override
        {
            RenderNode& node = queue.GetNode(nodeIndex);
            // The slot may hold old data, so everything not set below has to be zeroed first.
            memset(&node, 0, sizeof(node));
            node.nodeKind = kRenderNodeExtraNode;
            // In this node the layer field carries the render queue, and that is what places it
            // between 2000 and 3000.
            node.layer = 2500;
            // The node is drawn by calling this function, so it needs neither mesh nor material.
            node.draw = &PaintGreen;
            return nodeIndex;
        }
    };
}

TEST_F(ForwardRenderGLES, AProjectorAtQueue2500DrawsAfterTheOpaqueObjectsAndBeforeTheTransparentOnes)
{
    ProjectorLighting lighting;
    ILighting* previous = GetILighting();
    SetILighting(&lighting);
    GameObject* projector = CreateGameObjectWithComponents("Projector", "Transform", nullptr);
    m_GameObjects.push_back(projector->GetInstanceID());
    // The object has just a Transform. It stands for the projector, and the node that gets drawn
    // comes from the lighting area's AddProjectorRenderNode.
    GetRenderManager().AddProjector(*projector, 2500);
    Camera* camera = MakeOrthoCamera("Camera", 0, kGrey);
    AddQuad(-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, ColorRGBAf(1, 0, 0, 1), opaque);    // queue 2000
    AddQuad(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ColorRGBAf(0, 0, 1, 1), blended);     // queue 3000
    const pixel_test::Image image = Frame({camera});
    // The render manager is global, so the entry must be taken out again before the test's object
    // goes away.
    GetRenderManager().RemoveProjector(*projector);
    SetILighting(previous);
    const uint8_t green[3] = {0, 255, 0};
    // The red quad covers pixels 0 to 31 on both axes, so green at (8, 8) means it was painted
    // over. The blue quad covers 32 to 63, and blue at (56, 56) means it came after the green.
    EXPECT_TRUE(PixelIs(image, 8, 8, green)) << "the projector drew over the opaque quad";
    EXPECT_TRUE(PixelIs(image, 56, 56, kBlueRGB)) << "the transparent quad drew over the projector";
}

// [SECTION] Blits
TEST_F(ForwardRenderGLES, AMaterialBlitFillsTheWholeRenderTextureWithThePassesColour)
{
    RenderTexture* target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    target->AssignNewInstanceID();
    objects.push_back(target->GetInstanceID());
    // The size must be settled before AwakeAfterLoad, which sets the texture up from these fields.
    target->SetWidth(32);
    target->SetHeight(16);
    target->AwakeAfterLoad(0);
    RenderTexture::SetActive(target);
    // Grey marks any pixel the blit fails to reach, and a depth of 1 is the farthest value, so the
    // pass is not rejected.
    device->Clear(kGfxClearColor | kGfxClearDepth, kGrey, 1.0f, 0);  // the pass tests depth
    RenderTexture::SetActive(nullptr);

    Material* material = Material::CreateMaterial(opaque, 0);
    objects.push_back(material->GetInstanceID());
    material->SetColor(PropertyNameToIndex("_Color"), ColorRGBAf(1, 0, 0, 1));
    // There is no source texture because the program only writes _Color; the target is bound by
    // the blit itself.
    Camera::BlitWithMaterial(*GetGlobalShaderState(), nullptr, target, 0, material, 0, kBlitSetRenderTarget, -1,
                             Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));

    // The read takes whatever target is active, so the texture has to be made active again first.
    RenderTexture::SetActive(target);
    const pixel_test::Image image = cameratest::ReadActiveTarget(*device, 32, 16);
    RenderTexture::SetActive(nullptr);
    // The four corners and the middle of a 32 x 16 target. The corners would show a fill that used
    // the wrong viewport or only part of the target.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 15}, std::pair{31, 15}, std::pair{16, 8}})
        EXPECT_TRUE(PixelIs(image, x, y, kRedRGB));
}

namespace
{
    // The chain's filters: the first fills its destination with its material's pass, the
    // second copies what it reads on.
    std::vector<std::pair<RenderTexture*, RenderTexture*>> s_ChainCalls;
    // Does not read its source. The blue therefore comes only from the material, and the red
    // source image must not survive the chain.
    void FillFilter(Object& material, RenderTexture* source, RenderTexture* destination)
    {
        s_ChainCalls.emplace_back(source, destination);
        Camera::BlitWithMaterial(*GetGlobalShaderState(), nullptr, destination, 0, static_cast<Material*>(&material), 0,
                                 kBlitSetRenderTarget, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    // Ignores the material and copies its source as it is. A null destination means the back
    // buffer.
    void CopyFilter(Object&, RenderTexture* source, RenderTexture* destination)
    {
        s_ChainCalls.emplace_back(source, destination);
        Camera::BlitCopy(*GetGlobalShaderState(), source, destination, 0, false);
    }
}

TEST_F(ForwardRenderGLES, ATwoFilterChainEndsInTheBackBufferWithTheSecondFiltersCopyOfTheFirsts)
{
    GameManager* savedMapper = GetGameManagerIfExists(kScriptMapperSlot);
    ScriptMapper* mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
    mapper->AssignNewInstanceID();
    objects.push_back(mapper->GetInstanceID());
    SetGameManager(kScriptMapperSlot, mapper);
    Shader* copy = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinBlitCopy));
    ASSERT_NE(copy, nullptr);
    objects.push_back(copy->GetInstanceID());
    mapper->GetShaders().Add(PPtr<Shader>(copy), "Hidden/BlitCopy");
    // Copy materials cached by earlier blits would refer to another shader, so the cache is
    // emptied here and again after the chain.
    Camera::ForgetBlitCopyMaterials();
    // The temporary between the two filters comes from this manager. It exists for this test only
    // and is shut down after the image has been read.
    InitializeRenderBufferManager();
    // The list is static and would otherwise keep the calls of an earlier run in the same process.
    s_ChainCalls.clear();

    RenderTexture* source = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    source->AssignNewInstanceID();
    objects.push_back(source->GetInstanceID());
    source->SetWidth(kSize);
    source->SetHeight(kSize);
    source->AwakeAfterLoad(0);
    RenderTexture::SetActive(source);
    // The source is red and the back buffer is cleared to grey below, so blue can appear only if
    // both filters did their work.
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    device->SetViewport(RectInt{0, 0, kSize, kSize});
    device->Clear(kGfxClearColor, kGrey, 1.0f, 0);

    Material* blue = Material::CreateMaterial(opaque, 0);
    objects.push_back(blue->GetInstanceID());
    blue->SetColor(PropertyNameToIndex("_Color"), ColorRGBAf(0, 0, 1, 1));
    // The chain holds plain void pointers and so cannot check the signature. A filter has to take
    // exactly an Object reference, a source and a destination.
    const ImageFilter filters[] = {{blue, reinterpret_cast<void*>(&FillFilter), false, false},
                                   {blue, reinterpret_cast<void*>(&CopyFilter), false, false}};
    ImageEffects::RenderChain(*GetGlobalShaderState(), source, nullptr, filters, 2);

    RenderTexture::SetActive(nullptr);
    const pixel_test::Image image = cameratest::ReadActiveTarget(*device, kSize, kSize);
    Camera::ForgetBlitCopyMaterials();
    CleanupRenderBufferManager();
    SetGameManager(kScriptMapperSlot, savedMapper);

    // Fatal, because the lines below index both entries. The recorded textures are only compared
    // from here on, as the manager that owned the temporary is already shut down.
    ASSERT_EQ(s_ChainCalls.size(), 2u);
    EXPECT_EQ(s_ChainCalls[0].first, source);
    ASSERT_NE(s_ChainCalls[0].second, nullptr) << "a temporary between the filters";
    // What the first filter wrote is exactly what the second one reads.
    EXPECT_EQ(s_ChainCalls[1].first, s_ChainCalls[0].second);
    EXPECT_EQ(s_ChainCalls[1].second, nullptr) << "the back buffer";
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSize - 1, 0}, std::pair{0, kSize - 1},
                               std::pair{kSize - 1, kSize - 1}, std::pair{kSize / 2, kSize / 2}})
        EXPECT_TRUE(PixelIs(image, x, y, kBlueRGB));
}

// [SECTION] The skybox
namespace
{
    // Six passes, pass i a solid colour of its own: the cube's faces told apart.
    const uint8_t kFaceRGB[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

    Shader* MakeSixFaceSkyShader()
    {
        shaderkit::ShaderBuilder builder("Test/SixFaces");
        builder.SubShader();
        std::vector<std::string> programs;
        for (int face = 0; face < 6; ++face)
        {
            // The longest text has about 150 characters, so 256 leaves room. A longer program
            // would be cut off by snprintf without an error.
            char fragment[256];
            // Whole-number division turns 255 into 1 and 0 into 0. Only those two byte values work
            // in kFaceRGB: 128 would come out as 0.
            snprintf(fragment, sizeof(fragment),
                     "#ifdef FRAGMENT\nprecision mediump float;\nout mediump vec4 morva_FragColor;\n"
                     "void main()\n{\n    morva_FragColor = vec4(%d.0, %d.0, %d.0, 1.0);\n}\n#endif\n",
                     kFaceRGB[face][0] / 255, kFaceRGB[face][1] / 255, kFaceRGB[face][2] / 255);
            const std::string program = std::string(MORVA_TEST_QUAD_VERTEX_STAGE) + fragment;
            builder.Pass("");
            builder.State().culling = shaderkit::Constant(0);
            builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, std::vector<uint8_t>(program.begin(), program.end())});
            builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        }
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }
}

TEST_F(ForwardRenderGLES, ASixPassSkyShowsThePlusZFacesColourAtTheCentreOfACameraLookingAlongPlusZ)
{
    Shader* sky = MakeSixFaceSkyShader();
    ASSERT_NE(sky, nullptr);
    objects.push_back(sky->GetInstanceID());
    Material* material = Material::CreateMaterial(sky, 0);
    objects.push_back(material->GetInstanceID());
    // The sky takes one pass per cube face, so the material has to offer all six for the faces to
    // be told apart.
    ASSERT_EQ(material->GetPassCount(), 6);

    // Made without MakeOrthoCamera, so the camera keeps the position, direction and projection
    // that MakeCamera gives it.
    Camera* camera = MakeCamera("Sky");
    // With this value the camera fills its background with the sky and not with a plain colour.
    camera->SetClearFlags(1);
    camera->SetHDR(false);
    camera->SetAllowMSAA(false);
    auto* skybox = static_cast<Skybox*>(AddComponentUnchecked(camera->GetGameObject(), ::TypeOf<Skybox>()));
    skybox->SetMaterial(material);
    const pixel_test::Image image = Frame({camera});
    // The view direction passes through the middle of the +z face, which pass 0 draws, so the
    // centre pixel is red. Any other face there would show one of the other five colours.
    EXPECT_TRUE(PixelIs(image, kSize / 2, kSize / 2, kFaceRGB[0]));
}

}  // namespace forward_render_gles_tests
