// Cube faces, halos and lens flares on Mesa through the OpenGL ES back end, read back: a
// camera inside a cube of six coloured quads renders each face of a cube render texture in
// that face's colour; halos and a flare drawn with a vertex-colour shader show at their
// projected points of a 64 x 64 back buffer.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace cube_and_glow_gles_tests
{

using pixel_test::PixelIs;

namespace
{
    // One string holds both stages, and the VERTEX and FRAGMENT defines pick the half to compile.
    // The "#version" line has to stay first, as GLSL ES requires. The program samples no texture,
    // so a halo or flare sprite shows its vertex colour flat across its whole shape, with no soft
    // edge, and pixels can be compared with plain colours.
    const char kGlowProgram[] =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin mediump vec4 in_COLOR0;\n"
        "out mediump vec4 vs_COLOR0;\n"
        "void main()\n{\n    vs_COLOR0 = in_COLOR0;\n"
        "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
        "#endif\n"
        "#ifdef FRAGMENT\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
        "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = vs_COLOR0;\n}\n#endif\n";

    // The tests share the state SetUp builds: a script mapper holding the blit copy shader, the
    // glow shader and a render buffer pool. Assets made here put their instance IDs in the base
    // fixture's objects list, and the quads' game objects go into m_GameObjects.
    class CubeAndGlowGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skip or a failed assertion in the base SetUp returns from that function alone, so
            // without this check the lines below would run with no usable device.
            if (IsSkipped() || HasFatalFailure())
                return;
            StaticVertexFormat::InitializeAll();
            // A pool that already exists belongs to someone else. The flag makes TearDown destroy
            // the pool only when this fixture created it.
            m_OwnPool = GetRenderBufferManagerPtr() == nullptr;
            if (m_OwnPool)
                InitializeRenderBufferManager();
            m_Mapper = cameratest::InstallScriptMapper(objects, m_SavedMapper);
            m_Copy = cameratest::AddBuiltinShader(*m_Mapper, shaderkit::kBuiltinBlitCopy, objects);
            ASSERT_NE(m_Copy, nullptr);
            // The length leaves out the terminating zero that sizeof counts for a string literal.
            m_Glow = cameratest::MakeProgramShader("Test/Glow", kGlowProgram, sizeof(kGlowProgram) - 1);
            ASSERT_NE(m_Glow, nullptr);
            objects.push_back(m_Glow->GetInstanceID());
            // The copy shader installed above belongs to this test, so a blit material kept from
            // an earlier one would refer to a different shader. TearDown repeats the call for the
            // same reason.
            Camera::ForgetBlitCopyMaterials();
        }
        void TearDown() override
        {
            // The device is null when the base SetUp stopped before making one, and then there is
            // nothing of this fixture's to undo.
            if (device != nullptr)
            {
                // The active target is released first, so that no texture or pooled buffer is
                // destroyed while still bound. The scene then applies its pending removals, so it
                // keeps no entry for a destroyed renderer, and the pool goes after that.
                RenderTexture::SetActive(nullptr);
                DestroyGameObjects();
                GetRendererScene().ApplyPendingAddRemove();
                if (m_OwnPool)
                    CleanupRenderBufferManager();
                Camera::ForgetBlitCopyMaterials();
                SetGameManager(kScriptMapperSlot, m_SavedMapper);
            }
            // The base goes last because the steps above still need the device it owns.
            GLESCameraFixture::TearDown();
        }

        // A 4 x 4 white texture.
        Texture2D* MakeWhiteTexture()
        {
            Texture2D* white = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            // The ID has to be assigned before the next line, which records the object by that ID.
            white->AssignNewInstanceID();
            objects.push_back(white->GetInstanceID());
            EXPECT_TRUE(white->InitTexture(4, 4, 4, 0, 1, 1, 0));
            // Sixteen pixels for 4 x 4 texels. White is the neutral factor: multiplied by a quad's
            // _Color it leaves that colour unchanged.
            std::vector<ColorRGBAf> pixels(16, ColorRGBAf(1, 1, 1, 1));
            white->SetPixels(0, 0, 4, 4, 16, pixels.data(), 0, 0);
            white->Apply(false, false);
            return white;
        }

        // A quad through the four corners in the colour, drawn by the blit copy (white x _Color).
        void AddQuad(const Vector3f (&corners)[4], const ColorRGBAf& color, Texture2D* white)
        {
            Mesh* mesh = NewMesh();
            objects.push_back(mesh->GetInstanceID());
            // Positions are enough. The texture the tests pass has the same white in each texel,
            // so texture coordinates make no difference.
            mesh->SetVertices(corners, 4);
            // The two triangles share the diagonal from corner 0 to corner 2, so the corners must
            // be given in order around the edge. In a crossed order the triangles would overlap
            // and leave part of the quad open.
            const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
            EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, true));
            // Each quad needs a material of its own, because the colour is a material property:
            // with one shared material, the last colour set would show on every quad.
            Material* material = Material::CreateMaterial(m_Copy, 0);
            objects.push_back(material->GetInstanceID());
            material->SetColor(PropertyNameToIndex("_Color"), color);
            material->SetTexture(PropertyNameToIndex("_MainTex"), white);
            GameObject* go = CreateGameObjectWithComponents("Quad", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            auto* filter = static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()));
            filter->SetSharedMesh(mesh->GetInstanceID());
            // The count comes first, so that slot 0 exists when the material is put into it.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        // A perspective camera at the origin looking along +z, clearing to grey.
        Camera* MakeViewCamera()
        {
            Camera* camera = MakeCamera("View");
            // The glow test's pixel positions rest on this angle. At depth 10 half the view is 10
            // x tan 30 deg = 5.77 units high and covers 32 pixels, so one unit is about 5.5
            // pixels.
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(2);
            // 0.2 x 255 = 51, the grey the glow test expects where nothing is drawn.
            camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
            camera->SetHDR(false);
            // Without multisampling no pixel is an average of a shape and its background.
            camera->SetAllowMSAA(false);
            return camera;
        }

        bool m_OwnPool = false;
        // What was in the script mapper slot before SetUp; TearDown puts it back.
        GameManager* m_SavedMapper = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        Shader* m_Copy = nullptr;
        Shader* m_Glow = nullptr;
        // Members are constructed before SetUp and destroyed after TearDown, so the settings and
        // the test time cover both.
        cameratest::ScopedGameManager<GraphicsSettings> m_Settings{kGraphicsSettingsSlot};
        cameratest::ScopedTestTime m_Time;
    };

    // Indexed by cube face in the order +x, -x, +y, -y, +z, -z. Channels are 0 or 255, so dividing
    // by 255 and storing as bytes again gives the same numbers.
    const uint8_t kFaceRGB[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
}

TEST_F(CubeAndGlowGLES, EachFaceOfACubeTargetShowsTheQuadItLooksAt)
{
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToCubemap) << "the OpenGL ES back end renders into cube faces";
    // A closed cube of side 4 around the camera; face i's quad lies across axis i.
    Texture2D* white = MakeWhiteTexture();
    for (int face = 0; face < 6; ++face)
    {
        // Faces come in pairs per axis, the positive side first. Face 3, for example, has axis 1
        // and side -2, so its quad lies in the plane y = -2, with u = 2 (z) and v = 0 (x).
        const int axis = face / 2;
        const float side = face % 2 == 0 ? 2.0f : -2.0f;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        Vector3f corners[4];
        // The corners run around the edge, as AddQuad's indices need. Both faces of an axis use
        // the same order, so seen from the centre they wind in opposite directions, and a shader
        // that culled back faces would lose one of each pair.
        const float us[4] = {-2, -2, 2, 2}, vs[4] = {-2, 2, 2, -2};
        for (int c = 0; c < 4; ++c)
        {
            float p[3];
            p[axis] = side;
            p[u] = us[c];
            p[v] = vs[c];
            corners[c] = Vector3f(p[0], p[1], p[2]);
        }
        AddQuad(corners, ColorRGBAf(kFaceRGB[face][0] / 255.0f, kFaceRGB[face][1] / 255.0f, kFaceRGB[face][2] / 255.0f, 1),
                white);
    }
    // The camera sits at the centre of the cube. The quads are 2 units away and their corners
    // about 3.5, which is well inside the near and far planes of 0.3 and 100.
    Camera* camera = MakeViewCamera();
    RenderTexture* cube = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    cube->AssignNewInstanceID();
    objects.push_back(cube->GetInstanceID());
    cube->SetWidth(16);
    cube->SetHeight(16);
    cube->SetDimension(kTexDimCube);
    ASSERT_TRUE(cube->Create());

    // 0x3F sets bits 0 to 5, one for each face.
    ASSERT_TRUE(camera->RenderToCubemap(cube, 0x3F, nullptr, ""));
    // A cube face spans 90 degrees, so the faces cannot be rendered at the camera's own 60. This
    // checks that the angle was put back.
    EXPECT_EQ(camera->GetFov(), 60.0f);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(cube, 0, face, 0);
        const pixel_test::Image image = cameratest::ReadActiveTarget(*device, 16, 16);
        // From the centre, each quad exactly fills its face's 90 degree view, so points away from
        // the middle must show the same colour. A wrong field of view or a shifted view would
        // bring in a neighbour's colour.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{8, 8}, {3, 3}, {12, 4}, {4, 12}})
            EXPECT_TRUE(PixelIs(image, x, y, kFaceRGB[face])) << "face " << face << " at " << x << ", " << y;
    }
    RenderTexture::SetActive(nullptr);

    // A readable cube map gets the same faces in its pixels.
    Cubemap* cubemap = NewCubemap(kMemTexture, 0);
    objects.push_back(cubemap->GetInstanceID());
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatRGBA32, 0, 6, 1, 0));
    ASSERT_TRUE(camera->RenderToCubemap(cubemap, 0x3F, nullptr, ""));
    for (int face = 0; face < 6; ++face)
    {
        ColorRGBA32 pixel;
        // Reads one pixel at (8, 8) of mip 0 from the cube map's own pixel data, so the rendered
        // faces must have been copied back from the target.
        ASSERT_TRUE(cubemap->GetPixels(8, 8, 1, 1, 0, face, &pixel));
        EXPECT_EQ(pixel, ColorRGBA32(kFaceRGB[face][0], kFaceRGB[face][1], kFaceRGB[face][2], 255)) << face;
    }
}

TEST_F(CubeAndGlowGLES, HalosAndAFlareShowWhereTheirPointsProject)
{
    // Halos and flares take their shader from these settings, so both are replaced before the
    // frame is rendered.
    m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(m_Glow);
    m_Settings->GetBuiltinShaderSettingsForEditing(kBuiltinShaderLensFlare).m_Shader = PPtr<Shader>(m_Glow);
    Camera* camera = MakeViewCamera();
    // The flare below is drawn by the flare layer, which has to sit on the camera that views it.
    AddComponentUnchecked(camera->GetGameObject(), ::TypeOf<FlareLayer>());

    // Halos at the centre and to the right, 10 ahead, size 1:
    // about 5.5 pixels of radius. 3 units right at depth 10 lands 3 / 10 / tan 30 deg x 32 =
    // 16.6 pixels right of the centre.
    for (const auto& [x, color] : std::vector<std::pair<float, ColorRGBA32>>{{0.0f, ColorRGBA32(255, 0, 0, 255)},
                                                                             {3.0f, ColorRGBA32(0, 0, 255, 255)}})
    {
        Halo* halo = static_cast<Halo*>(AddComponentUnchecked(*MakeObjectAt("Halo", Vector3f(x, 0, 10)), ::TypeOf<Halo>()));
        halo->SetColor(color);
        halo->SetSize(1.0f);
    }

    // A flare of one green sprite of half size 2 at its point, down and left.
    Texture2D* white = MakeWhiteTexture();
    Flare* asset = MORVA_NEW(Flare, kMemRenderer)(kMemRenderer, kCreateObjectDefault);
    asset->AssignNewInstanceID();
    objects.push_back(asset->GetInstanceID());
    asset->Reset();
    // Relies on Reset having left the asset with at least one element.
    FlareElement& element = asset->GetElements()[0];
    // With the light's colour left out, the sprite's green comes from m_Color alone.
    element.m_UseLightColor = false;
    element.m_Zoom = false;
    element.m_Size = 20.0f;
    element.m_Color = ColorRGBAf(0, 1, 0, 1);
    asset->SetTexture(white);
    LensFlare* flare =
        static_cast<LensFlare*>(AddComponentUnchecked(*MakeObjectAt("Flare", Vector3f(-3, -3, 10)), ::TypeOf<LensFlare>()));
    flare->SetFlare(asset);
    flare->SetFadeSpeed(100.0f);  // fully faded in after one frame

    const pixel_test::Image image = Frame({camera});
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, green[3] = {0, 255, 0}, grey[3] = {51, 51, 51};
    EXPECT_TRUE(PixelIs(image, 32, 32, red)) << "the centre halo";
    // Two pixels right and two below the centre is about 2.8 pixels away, still inside the radius
    // of 5.5.
    EXPECT_TRUE(PixelIs(image, 34, 30, red));
    // 32 + 16.6 = 48.6, so the right halo's centre falls in pixel 48.
    EXPECT_TRUE(PixelIs(image, 48, 32, blue)) << "the right halo";
    // The flare is 3 units left and 3 down at the same depth: 32 - 16.6 = 15.4, pixel 15 on both
    // axes, with rows counted from the bottom.
    EXPECT_TRUE(PixelIs(image, 15, 15, green)) << "the flare";
    EXPECT_TRUE(PixelIs(image, 32, 50, grey)) << "nothing above the halos";
    // The centre halo ends near 37.5 and the right one starts near 43, so pixel 40 belongs to
    // neither.
    EXPECT_TRUE(PixelIs(image, 40, 32, grey)) << "between the halos";
    EXPECT_TRUE(PixelIs(image, 56, 10, grey));
}

namespace
{
    // A cube render texture of that size, every face of mip 0 cleared to the colour, of the
    // other mips to black.
    RenderTexture* MakeFilledCube(GfxDeviceGLES& device, std::vector<InstanceID>& objects, int size, bool mips,
                                  const ColorRGBAf& color)
    {
        RenderTexture* cube = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        cube->AssignNewInstanceID();
        objects.push_back(cube->GetInstanceID());
        cube->SetWidth(size);
        cube->SetHeight(size);
        cube->SetDimension(kTexDimCube);
        cube->SetMipMap(mips);
        // With generated mips the device could replace the black lower levels by reductions of mip
        // 0, and a level the filter failed to write would go unnoticed.
        cube->SetGenerateMips(false);
        EXPECT_TRUE(cube->Create());
        // Stops when the size shifts down to nothing: 16 with mips gives levels 0 to 4 (16, 8, 4,
        // 2, 1). Without mips only level 0 is cleared.
        for (int mip = 0; (size >> mip) > 0 && (mip == 0 || mips); ++mip)
            for (int face = 0; face < 6; ++face)
            {
                // Clear works on the active target, so each face of each level has to be bound in
                // turn.
                RenderTexture::SetActive(cube, mip, face, 0);
                device.Clear(kGfxClearColor, mip == 0 ? color : ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            }
        RenderTexture::SetActive(nullptr);
        return cube;
    }
}

TEST_F(CubeAndGlowGLES, TheCubeShadersBlendTwoCubesAndBlurAUniformChainIntoItself)
{
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToCubemap);
    GetGraphicsCaps().hasMipmappedRenderTextures = true;
    for (int kind : {shaderkit::kBuiltinCubeBlend, shaderkit::kBuiltinCubeCopy, shaderkit::kBuiltinCubeBlur})
    {
        Shader* shader = cameratest::AddBuiltinShader(*m_Mapper, kind, objects);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->IsSupported()) << shaderkit::GetBuiltinShaderInfo(kind).parsedName;
    }
    // Any cube material kept from before would not use the shaders just installed. The call at the
    // end drops the new ones before those shaders go.
    ForgetCubeMaterials();

    RenderTexture* red = MakeFilledCube(*device, objects, 16, false, ColorRGBAf(1, 0, 0, 1));
    RenderTexture* blue = MakeFilledCube(*device, objects, 16, false, ColorRGBAf(0, 0, 1, 1));
    RenderTexture* blend = MakeFilledCube(*device, objects, 16, false, ColorRGBAf(0, 0, 0, 1));
    ASSERT_TRUE(CubeBlend(red, blue, blend, 0.25f));
    // A quarter of the way from red to blue: 0.75 x 255 = 191.25 gives 191, and 0.25 x 255 = 63.75
    // gives 64.
    const uint8_t mixed[3] = {191, 0, 64};
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(blend, 0, face, 0);
        EXPECT_TRUE(PixelIs(cameratest::ReadActiveTarget(*device, 16, 16), 8, 8, mixed)) << "face " << face;
    }

    // A uniform top level spreads unchanged down the chain through the blur, the copies and
    // the final remap.
    const ColorRGBAf green(0, 0.5f, 0, 1);
    RenderTexture* a = MakeFilledCube(*device, objects, 16, true, green);
    RenderTexture* b = MakeFilledCube(*device, objects, 16, true, ColorRGBAf(0, 0, 0, 1));
    // The second cube is the filter's working space and the result ends up in the first. The
    // answer 1 means that the chain is finished with face 5 included.
    EXPECT_EQ(ConvolveReflectionCube(a, b, 0, 0x3F, 1, 7, true), 1);
    // 0.5 x 255 = 127.5, which rounds to 128.
    const uint8_t half[3] = {0, 128, 0};
    // Level 0 is the source, 1 the first blurred level and 4 the last, of 1 x 1. Levels below 0
    // began black, so this green there proves they were written.
    for (int mip : {0, 1, 3, 4})
        for (int face : {0, 5})
        {
            RenderTexture::SetActive(a, mip, face, 0);
            const int size = 16 >> mip;
            // For the 1 x 1 level, size / 2 is 0, the only pixel there is.
            EXPECT_TRUE(PixelIs(cameratest::ReadActiveTarget(*device, size, size), size / 2, size / 2, half))
                << "mip " << mip << " face " << face;
        }
    RenderTexture::SetActive(nullptr);
    ForgetCubeMaterials();
}

}  // namespace cube_and_glow_gles_tests
