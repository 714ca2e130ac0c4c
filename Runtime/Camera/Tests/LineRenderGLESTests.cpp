// Line, trail and billboard renderers drawn by cameras on Mesa through the OpenGL ES back end, with a shader that
// outputs the vertex colour, read back from a 64 x 64 back buffer. The shader reads all
// three channels the geometry holds: the back end takes a stream's stride from the channels
// of the declaration it is given. The orthographic camera
// of size 1 looks along +y from (0, -10, 0.5) with -z up: world x in [-1, 1] and z in
// [-0.5, 1.5] cover the target, 32 pixels per unit.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Renderers/Billboards/BillboardAsset.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/Lines/LineParameters.h"
#include "Runtime/Renderers/Lines/LineRenderer.h"
#include "Runtime/Renderers/Lines/TrailRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace line_render_gles_tests
{

namespace
{
    // step(-1.0, x) is 1 for every x from -1 upwards, so the colour passes through unchanged for
    // such texture coordinates. The factor is there to make the program use in_TEXCOORD0, since a
    // compiler may drop an attribute that has no effect.
    const char kProgram[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin mediump vec4 in_COLOR0;\nin highp vec2 in_TEXCOORD0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n{\n    vs_COLOR0 = in_COLOR0 * step(-1.0, in_TEXCOORD0.x);\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
        "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = vs_COLOR0;\n}\n#endif\n";

    // Billboards: the outline (first texture coordinate) spread around the position by the
    // width and height scales (second), 0.04 units a side; red, green by the width scale.
    const char kBillboardProgram[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD0;\nin highp vec4 in_TEXCOORD1;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n{\n    vs_COLOR0 = vec4(1.0, in_TEXCOORD1.x * 0.5, 0.0, 1.0);\n"
        "    highp vec3 p = in_POSITION0.xyz + vec3((in_TEXCOORD0.x - 0.5) * in_TEXCOORD1.x, 0.0,\n"
        "                                          in_TEXCOORD0.y * in_TEXCOORD1.y) * 0.04;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * vec4(p, 1.0));\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
        "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = vs_COLOR0;\n}\n#endif\n";

    // The length leaves out the terminating zero that sizeof counts.
    Shader* MakeVertexColorShader()
    {
        return cameratest::MakeProgramShader("Test/VertexColor", kProgram, sizeof(kProgram) - 1);
    }

    // Adds a vertex-colour shader, its material and a side camera to the base fixture. Pixels
    // follow from the camera: column = 32 + 32x and row = 48 - 32z, with row 0 at z = 1.5.
    class LineRenderGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skip or a fatal failure inside the base SetUp returns only from that function, so
            // it has to be checked here before the device is used.
            if (IsSkipped() || HasFatalFailure())
                return;
            StaticVertexFormat::InitializeAll();  // the line geometry's layout
            shader = MakeVertexColorShader();
            ASSERT_NE(shader, nullptr);
            // The ids go into the base fixture's list. The billboard test does not add its own
            // shader and material to it, and so deletes them itself.
            objects.push_back(shader->GetInstanceID());
            ASSERT_TRUE(shader->IsSupported());
            material = Material::CreateMaterial(shader, 0);
            objects.push_back(material->GetInstanceID());
        }

        Camera* MakeSideCamera()
        {
            Camera* camera = MakeCamera("Side");
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(1.0f);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            // Without HDR and with one sample per pixel, a pixel is either covered or not, and a
            // full channel reads back as exactly 255. The exact counts below depend on that.
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            // A quarter turn about x: forward +y, up -z.
            const float h = 0.70710678f;
            // (-h, 0, 0, h) is a turn of -90 degrees about x, as h is the sine and cosine of 45.
            // It takes forward +z to +y and up +y to -z, so larger z lands on lower rows.
            camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPositionAndRotation(
                Vector3f(0, -10, 0.5f), Quaternionf(-h, 0, 0, h));
            return camera;
        }

        template<class R>
        R* AddRibbon(const char* name)
        {
            // Created with a Transform only; the ribbon component is added by type afterwards,
            // which lets lines and trails share this code.
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            auto* ribbon = static_cast<R*>(AddComponentUnchecked(*go, ::TypeOf<R>()));
            // The slot count comes first, so that slot 0 exists when the material is put into it.
            ribbon->SetMaterialCount(1);
            ribbon->SetMaterial(material->GetInstanceID(), 0);
            return ribbon;
        }
        LineRenderer* AddLine() { return AddRibbon<LineRenderer>("Line"); }

        // Looks at red alone, which serves for white and red geometry. The trail turns blue
        // towards its end, so its test compares the channels itself.
        static bool IsLit(const pixel_test::Image& image, int x, int y) { return image.At(x, y)[0] > 127; }

        Shader* shader = nullptr;
        Material* material = nullptr;
    };

    TEST_F(LineRenderGLES, TheResetLineCoversItsProjectedRibbonOneUnitWide)
    {
        Camera* camera = MakeSideCamera();
        // Neither points nor width are set, so the picture shows the defaults of a new line: one
        // unit wide, white, from z = 0 to z = 1.
        AddLine();
        const pixel_test::Image image = Frame({camera});
        // The ribbon: x in [-0.5, 0.5] -> columns 16..47, z in [0, 1] -> rows 16..47.
        int lit = 0, outside = 0;
        // Counts inside and outside separately: spilling over the edge and leaving a hole are
        // different failures, and a single total could let them cancel out.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
                if (IsLit(image, x, y))
                    inside ? ++lit : ++outside;
            }
        EXPECT_EQ(outside, 0);
        // One unit is 32 pixels, so the square ribbon has to fill 32 x 32 = 1024 pixels with no
        // gap along its edges.
        EXPECT_EQ(lit, 32 * 32);
        EXPECT_EQ(image.At(32, 32)[0], 255);
        EXPECT_EQ(image.At(32, 32)[1], 255);
        EXPECT_EQ(image.At(32, 32)[2], 255);
    }

    TEST_F(LineRenderGLES, TwoLinesOfOneCameraDrawFromTheSharedChunk)
    {
        Camera* camera = MakeSideCamera();
        LineRenderer* left = AddLine();
        LineRenderer* right = AddLine();
        const Vector3f leftPoints[2] = {Vector3f(-0.75f, 0, 0), Vector3f(-0.75f, 0, 1)};
        // Three points against the other line's two, so the two lines take up different amounts of
        // the shared chunk. The middle point lies at z = 0.5, on the row that is sampled.
        const Vector3f rightPoints[3] = {Vector3f(0.75f, 0, 0), Vector3f(0.75f, 0, 0.5f), Vector3f(0.75f, 0, 1)};
        left->SetPositions(leftPoints, 2);
        right->SetPositions(rightPoints, 3);
        // A width of 0.25 is 8 pixels, so the lines cover columns 4 to 11 and 52 to 59 and leave
        // the middle column black.
        for (LineRenderer* line : {left, right})
            line->GetParametersForWrite().widthMultiplier = 0.25f;
        // Two keys of the same colour make the gradient constant, so the sampled pixel is red
        // wherever it lies along the line.
        const GradientColorKey red[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
        right->GetParametersForWrite().colorGradient.SetColorKeys(red, 2);
        const pixel_test::Image image = Frame({camera});
        // x = -0.75 -> column 8, x = 0.75 -> column 56; z = 0.5 -> row 32.
        EXPECT_EQ(image.At(8, 32)[1], 255) << "white";
        EXPECT_EQ(image.At(56, 32)[0], 255);
        // The left line is still white and this one has no green, so each line was drawn with its
        // own vertices and colours although the chunk is shared.
        EXPECT_EQ(image.At(56, 32)[1], 0) << "red";
        EXPECT_EQ(image.At(32, 32)[0], 0) << "nothing between them";
        EXPECT_EQ(left->GetGeometry().chunk.chunkID, right->GetGeometry().chunk.chunkID);
    }

    TEST_F(LineRenderGLES, ATrailCoversThePathItsTransformMovedColouredByItsGradient)
    {
        Camera* camera = MakeSideCamera();
        TrailRenderer* trail = AddRibbon<TrailRenderer>("Trail");
        LineParameters& parameters = trail->GetParametersForWrite();
        parameters.widthMultiplier = 0.25f;
        // Red at the transform, blue at the oldest point.
        const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        parameters.colorGradient.SetColorKeys(colors, 2);
        // Five frames up the z axis, from z = 0.2 to z = 1.
        Transform* transform = trail->GetGameObject().QueryComponent<Transform>();
        // The transform moves first and the update then records where it is. The points are
        // therefore 0.2, 0.4 and so on up to 1.0, and the starting position z = 0 is not among
        // them.
        for (int frame = 1; frame <= 5; ++frame)
        {
            transform->SetLocalPosition(Vector3f(0, 0, 0.2f * (float)frame));
            GetRendererUpdater().UpdateAll(GetRendererScene());
        }
        // One point per update. With fewer, the path checked below would be shorter or cut its
        // corners.
        ASSERT_EQ(trail->GetPointCount(), 5);
        const pixel_test::Image image = Frame({camera});
        // x in [-0.125, 0.125] -> columns 28..35; z in [0.2, 1] -> rows 41..16 (-z is up).
        int outside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // Uses a low threshold on either channel, because halfway along the gradient red
                // and blue are each only about half bright. Green is 0 throughout.
                const bool lit = image.At(x, y)[0] > 8 || image.At(x, y)[2] > 8;
                const bool inside = x >= 28 && x < 36 && y >= 16 && y < 42;
                outside += lit && !inside ? 1 : 0;
                // Shrinks the box by one pixel on each side. The border pixels may be lit or not,
                // since the end at z = 0.2 falls at 41.6, inside row 41; what lies beyond the box
                // must stay dark.
                if (inside && x >= 29 && x < 35 && y >= 17 && y < 41)
                {
                    EXPECT_TRUE(lit) << x << ", " << y;
                }
            }
        EXPECT_EQ(outside, 0);
        // The centre of row 17 is z = 0.953, about 6 percent of the way from the transform to the
        // oldest point, so red is near 240 and blue near 15. Row 40 is about 96 percent along,
        // with the two swapped.
        EXPECT_GT(image.At(32, 17)[0], 200) << "red next to the transform";
        EXPECT_LT(image.At(32, 17)[2], 55);
        EXPECT_GT(image.At(32, 40)[2], 200) << "blue at the oldest point";
        EXPECT_LT(image.At(32, 40)[0], 55);
    }

    TEST_F(LineRenderGLES, TwoThousandBillboardsOfOneAssetAreOneDrawCall)
    {
        Camera* camera = MakeSideCamera();
        Shader* billboardShader =
            cameratest::MakeProgramShader("Test/Billboard", kBillboardProgram, sizeof(kBillboardProgram) - 1);
        ASSERT_NE(billboardShader, nullptr);
        ASSERT_TRUE(billboardShader->IsSupported());
        Material* billboardMaterial = Material::CreateMaterial(billboardShader, 0);
        BillboardRenderer::InitializeGraphics();
        BillboardAsset* asset = static_cast<BillboardAsset*>(Object::CreateInstanceOfType(
            ::TypeOf<BillboardAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Reset puts in the defaults, so it has to come before the size, outline and material are
        // set.
        asset->Reset();
        asset->SetSize(0.04f, 0.04f, 0.0f);
        // The four corners of the unit square. The two triangles share the edge between corners 1
        // and 2.
        const Vector2f outline[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
        asset->SetVertices(outline, 4);
        asset->SetIndices(triangles, 6);
        asset->SetMaterial(billboardMaterial);
        // A 50 x 40 grid over x in [-0.98, 0.98], z in [0, 0.975].
        for (int i = 0; i < 2000; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Billboard", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            // The remainder picks the column and the integer division the row: i = 1999 gives 49
            // and 39, which is x = 0.98 and z = 0.975.
            go->QueryComponent<Transform>()->SetLocalPosition(
                Vector3f(-0.98f + 0.04f * (float)(i % 50), 0, 0.025f * (float)(i / 50)));
            static_cast<BillboardRenderer*>(AddComponentUnchecked(*go, ::TypeOf<BillboardRenderer>()))
                ->SetBillboard(asset);
        }
        // Zeroed right before the frame, so that only what the frame itself draws is counted.
        device->GetFrameStats().GetCounters() = GfxFrameCounters{};
        const pixel_test::Image image = Frame({camera});
        // The 2000 renderers share one asset and so one material, which lets them go out in a
        // single call. The camera's clear does not add to this counter.
        EXPECT_EQ(device->GetFrameStats().GetCounters().drawCalls, 1u);
        // Each billboard covers about a pixel and a third a side: every grid cell is lit.
        int lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                lit += IsLit(image, x, y) ? 1 : 0;
        // The grid spans about 64 columns and 32 rows, roughly 2000 pixels. The limit of 1500
        // leaves room for how the edges fall on pixel centres and still fails if a large part of
        // the batch is lost.
        EXPECT_GT(lit, 1500);
        EXPECT_EQ(image.At(32, 8)[0], 0) << "nothing below the grid";
        // Goes from user to used: the renderers refer to the asset, the asset to the material and
        // the material to the shader.
        DestroyGameObjects();
        DestroyObjectImmediate(asset);
        DeleteObjectInternal(billboardMaterial);
        DeleteObjectInternal(billboardShader);
    }
}

}  // namespace line_render_gles_tests
