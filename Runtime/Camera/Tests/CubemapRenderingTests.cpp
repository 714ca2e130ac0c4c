// Cube rendering on the recording device: which textures a camera renders its faces into
// and the messages for the others, the camera put back after the faces, the face tables,
// the cube blend's clamped value and mips, the reflection filter's result codes and its
// final level remap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/Tests/ShadedCameraFixture.h"
#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace cubemap_rendering_tests
{

namespace
{
    // A cube map whose stored format can be left unset while it has a size.
    class UnsetFormatCubemap : public Cubemap
    {
    public:
        // Takes no arguments, so the memory label and creation mode are fixed here for MORVA_NEW.
        UnsetFormatCubemap() : Cubemap(kMemTexture, kCreateObjectDefault) {}
        void ForgetFormat()
        {
            // The pixel data was laid out for the old format, so it is released before that format
            // is forgotten. The width and height are not touched, which keeps the cube map's size.
            ReleasePixelData();
            m_TextureFormat = -1;
        }
    };

    // Nothing is read back here. The tests look at return values, log messages, recorded draws and
    // m_Renders, which goes up by one for each cube face the camera renders.
    class CubemapRenderingTest : public cameratest::ShadedCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadedCameraFixture::SetUp();
            // Both capabilities are switched on by hand, so the tests do not depend on what the
            // recording device reports. The refusal test turns this one off for a single call.
            GetGraphicsCaps().hasRenderToCubemap = true;
            GetGraphicsCaps().hasMipmappedRenderTextures = true;
            InitializeRenderBufferManager();
            ForgetCubeMaterials();
            m_Camera = MakeCamera();
            m_Camera->SetFov(60.0f);
            // The callback receives the address of m_Renders, so the counter must outlive the
            // camera's last render. As a fixture member it does.
            m_Camera->AddRenderEventCallback(&CountRender, &m_Renders, 20);
            MakeShader("Hidden/BlitCopy", 1);
        }
        void TearDown() override
        {
            // The active target is released before the textures and the pool behind it go.
            RenderTexture::SetActive(nullptr);
            DestroyGameObjects();
            CleanupRenderBufferManager();
            ForgetCubeMaterials();
            ShadedCameraFixture::TearDown();
        }

        // Static, because the camera takes a plain function pointer and hands the counter back as
        // an untyped one.
        static void CountRender(Camera&, void* count) { ++*static_cast<int*>(count); }

        RenderTexture* MakeCubeTexture(int size, bool mips = false)
        {
            // Create is not called here, so the functions under test receive a texture that has
            // only been described.
            RenderTexture* texture = Own(MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault));
            texture->SetWidth(size);
            texture->SetHeight(size);
            texture->SetDimension(kTexDimCube);
            texture->SetMipMap(mips);
            texture->SetGenerateMips(false);  // the filters write every level themselves
            return texture;
        }

        Cubemap* MakeCubemap(int format, bool readable = true)
        {
            Cubemap* cubemap = Own(NewCubemap(kMemTexture, 0));
            // A negative format skips the initialisation and leaves the cube map without size or
            // pixels.
            if (format >= 0)
                cubemap->InitTexture(16, 16, format, 0, 6, 1, 0);
            cubemap->SetIsReadable(readable);
            return cubemap;
        }

        Camera* m_Camera = nullptr;
        int m_Renders = 0;
    };
}

// [SECTION] RenderToCubemap
TEST_F(CubemapRenderingTest, TheMaskedFacesRenderAndTheCameraComesBackAsItWas)
{
    RenderTexture* cube = MakeCubeTexture(16);
    // The camera's own target differs from the cube in size and dimension, so a target or aspect
    // left over from the faces would show in the checks below.
    RenderTexture* own = MakeCubeTexture(8);
    own->SetDimension(2);
    m_Camera->SetTargetTexture(own);
    const float aspect = m_Camera->GetAspect();
    m_Camera->SetRenderingPath(-1);
    // Taken before any face is rendered, and later compared with a tolerance of zero.
    const Matrix4x4f view = m_Camera->GetWorldToCameraMatrix();
    // A mask of no face (none of the six bits) renders nothing and answers false.
    for (const auto& [mask, faces] : std::vector<std::pair<int, int>>{{0, 0}, {0x40, 0}, {0x3F, 6}, {0x05, 2}, {0x7F, 6}})
    {
        // Restarts the count for this mask. 0x05 has bits 0 and 2 set, so two faces render. In
        // 0x40 and 0x7F bit 6 stands for no face and is ignored, which leaves none and six.
        m_Renders = 0;
        EXPECT_EQ(m_Camera->RenderToCubemap(cube, mask, nullptr, ""), faces > 0) << mask;
        EXPECT_EQ(m_Renders, faces) << mask;
        EXPECT_EQ(m_Camera->GetFov(), 60.0f) << mask;
        EXPECT_EQ(m_Camera->GetAspect(), aspect) << mask;
        EXPECT_EQ(m_Camera->GetTargetTexture(), own) << mask;
        EXPECT_EQ(m_Camera->GetRenderingPathSetting(), -1) << mask;
        // Equal values are not enough: an aspect set explicitly to the same number would stop
        // following the target's size.
        EXPECT_TRUE(m_Camera->IsAspectImplicit()) << mask;
        EXPECT_TRUE(MatricesApproximatelyEqual(m_Camera->GetWorldToCameraMatrix(), view, 0.0f)) << "the implicit view again";
        // Culling left inverted would make later draws drop their front faces.
        EXPECT_FALSE(m_ProgramDevice.GetInvertCulling()) << mask;
    }
}

TEST_F(CubemapRenderingTest, EachFaceLooksAlongItsAxisFromTheCamerasPosition)
{
    // Three different non-zero coordinates, so that a swapped axis or a missing translation
    // changes the result.
    m_Camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    // +X: the point one unit along +x in front (camera space -z), centred.
    const Vector3f ahead[6] = {{2, 2, 3}, {0, 2, 3}, {1, 3, 3}, {1, 1, 3}, {1, 2, 4}, {1, 2, 2}};
    for (int face = 0; face < 6; ++face)
    {
        // The translation is applied to a point first and the rotation second. For face 0 the
        // point (2, 2, 3) becomes (1, 0, 0), which the rotation turns to (0, 0, -1).
        Matrix4x4f view = GetCubeFaceRotation(face);
        Matrix4x4f translation;
        translation.SetTranslate(Vector3f(-1, -2, -3));
        view *= translation;
        const Vector3f& p = ahead[face];
        // The matrix times the point, one row at a time with w = 1; the fourth column adds the
        // translation.
        const float x = view.Get(0, 0) * p.x + view.Get(0, 1) * p.y + view.Get(0, 2) * p.z + view.Get(0, 3);
        const float y = view.Get(1, 0) * p.x + view.Get(1, 1) * p.y + view.Get(1, 2) * p.z + view.Get(1, 3);
        const float z = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
        EXPECT_EQ(Vector3f(x, y, z), Vector3f(0, 0, -1)) << face;
        // The face quad's centre direction points the same way.
        const Vector3f* d = GetCubeFaceDirections(face);
        // Corners 0 and 2 lie opposite each other, so their midpoint is the centre of the face.
        const Vector3f centre = (d[0] + d[2]) * 0.5f;
        EXPECT_EQ(centre, ahead[face] - Vector3f(1, 2, 3)) << face;
    }
}

TEST_F(CubemapRenderingTest, TexturesThatCannotTakeTheFacesAreRefusedWithTheirReason)
{
    RenderTexture* flat = MakeCubeTexture(16);
    flat->SetDimension(2);
    Texture2D* plain = Own(MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault));
    // Switched on so that the half-float cube map below can be created with its format.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBAHalf] = true;
    UnsetFormatCubemap* unset = Own(MORVA_NEW(UnsetFormatCubemap, kMemTexture)());
    // Starts in Alpha8, which the table below shows refused. Only forgetting the format lets this
    // cube map through.
    unset->InitTexture(16, 16, kTexFormatAlpha8, 0, 6, 1, 0);
    unset->ForgetFormat();
    struct Case
    {
        Texture* texture;
        const char* message;  // null: rendered
    };
    const Case cases[] = {
        {MakeCubemap(kTexFormatRGBA32, false), "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {MakeCubemap(kTexFormatAlpha8),
         "Unsupported texture format to render to cubemap - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf"},
        {unset, nullptr},  // an unset format is read as ARGB32
        {MakeCubemap(kTexFormatRGBAHalf), nullptr},
        {flat, "Render texture must be a cubemap"},
        {plain, "A valid Cubemap texture or render texture must be provided"},
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
    };
    for (const Case& c : cases)
    {
        threads_test::LogCapture log;
        // Both the counter and the log capture start afresh for each case, so a refused texture
        // must leave exactly one message and no render.
        m_Renders = 0;
        EXPECT_EQ(m_Camera->RenderToCubemap(c.texture, 0x3F, nullptr, ""), c.message == nullptr);
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
        }
        EXPECT_EQ(m_Renders, c.message == nullptr ? 6 : 0) << (c.message ? c.message : "rendered");
    }

    {
        GetGraphicsCaps().hasRenderToCubemap = false;
        threads_test::LogCapture quiet;
        EXPECT_FALSE(m_Camera->RenderToCubemap(MakeCubeTexture(16), 0x3F, nullptr, ""));
        EXPECT_TRUE(quiet.Messages().empty()) << "no cube targets: refused without a message";
        GetGraphicsCaps().hasRenderToCubemap = true;
    }
    {
        // With the pool gone, no temporary target can be had, which forces this failure.
        CleanupRenderBufferManager();
        threads_test::LogCapture log;
        EXPECT_FALSE(m_Camera->RenderToCubemap(MakeCubeTexture(16), 0x3F, nullptr, ""));
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Error while rendering to cubemap - failed to get temporary render texture"});
        // Brought back because TearDown cleans the pool up again.
        InitializeRenderBufferManager();
    }
}

// [SECTION] CubeBlend
TEST_F(CubemapRenderingTest, TheBlendValueIsClampedAndEveryMipAndFaceIsDrawn)
{
    // Has to run before the shader is made on the next line.
    EXPECT_FALSE(CubeBlend(nullptr, nullptr, MakeCubeTexture(16), 0.5f)) << "no blend shader";
    MakeShader("Hidden/CubeBlend", 1);
    RenderTexture* a = MakeCubeTexture(16);
    RenderTexture* b = MakeCubeTexture(16);
    for (const auto& [t, expected] : std::vector<std::pair<float, float>>{{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}})
    {
        // The fixed value ends up in the shared blend material: 1.7 becomes 1, -0.2 becomes 0, and
        // 0.25 is inside the range and stays.
        EXPECT_TRUE(CubeBlend(a, b, MakeCubeTexture(16), t));
        EXPECT_EQ(GetCubeBlendMaterial()->GetFloat(PropertyNameToIndex("_value")), expected) << t;
    }
    // Throws away what the three blends above recorded, so the counts below start from zero. Each
    // TakeDrawRanges then empties the record for the next blend.
    m_ProgramDevice.TakeLog();
    ASSERT_TRUE(CubeBlend(a, b, MakeCubeTexture(16, true), 0.5f));
    EXPECT_EQ(TakeDrawRanges().size(), 5u * 6u) << "mips 16, 8, 4, 2 and 1, six faces each";
    ASSERT_TRUE(CubeBlend(a, b, MakeCubeTexture(16, false), 0.5f));
    EXPECT_EQ(TakeDrawRanges().size(), 6u) << "mip 0 only";
    RenderTexture* generated = MakeCubeTexture(16, true);
    generated->SetGenerateMips(true);
    ASSERT_TRUE(CubeBlend(a, b, generated, 0.5f));
    EXPECT_EQ(TakeDrawRanges().size(), 6u) << "the device makes the other mips";
    // The material exists only after a blend has needed it, so it is handed to the fixture at the
    // end.
    Own(GetCubeBlendMaterial());
}

// [SECTION] ConvolveReflectionCube
TEST_F(CubemapRenderingTest, TheFilterNeedsBothShadersAndReportsWhenFaceFiveIsDone)
{
    RenderTexture* a = MakeCubeTexture(16, true);
    RenderTexture* b = MakeCubeTexture(16, true);
    EXPECT_EQ(ConvolveReflectionCube(a, b, 0, 0x3F, 1, 7, true), -1);
    // With one of the two shaders present the answer must still be -1, so they are added one at a
    // time.
    MakeShader("Hidden/CubeCopy", 1);
    EXPECT_EQ(ConvolveReflectionCube(a, b, 0, 0x3F, 1, 7, true), -1) << "the blur shader is missing";
    MakeShader("Hidden/CubeBlur", 1);
    Own(GetCubeCopyMaterial());
    Own(GetCubeBlurMaterial());

    struct Case
    {
        int width;
        uint32_t mask;
        int first, last;
        bool finalStep;
        int result;
    };
    // A cube 16 wide has levels 0 to 4, so a range ending at 7 reaches past the last one and
    // finishes the chain, while 1..2 stops short. The result is 1 only if the chain is finished
    // and the mask has bit 5, which 0x1F lacks.
    const Case cases[] = {
        {16, 0x3F, 1, 7, true, 1},   // the whole chain, face 5 included
        {16, 0x1F, 1, 7, true, 0},   // without face 5
        {16, 0x3F, 1, 2, false, 0},  // the chain not finished
        {16, 0x3F, 3, 7, false, 1},  // finished, not final
        {1, 0x3F, 1, 7, true, 0},    // a 1 x 1 cube has nothing to blur
    };
    for (const Case& c : cases)
    {
        // New cubes for each case, because a finished run changes the filter mode of the first
        // one.
        RenderTexture* ca = MakeCubeTexture(c.width, true);
        RenderTexture* cb = MakeCubeTexture(c.width, true);
        EXPECT_EQ(ConvolveReflectionCube(ca, cb, 0, c.mask, c.first, c.last, c.finalStep), c.result)
            << c.width << " " << c.mask << " " << c.first << ".." << c.last;
        if (c.result == 1)
        {
            EXPECT_EQ(ca->GetFilterMode(), 2) << "trilinear once done";
        }
    }
}

TEST(ReflectionLevelRemap, TheFinalCopyReadsTheBlurredLevelOfTheRoughness)
{
    // Plain numbers in and out, so no fixture is needed. The tolerance of 0.005 matches an
    // expected value rounded to two decimals.
    EXPECT_NEAR(RemapReflectionLevel(3, 128, 16), 5.07f, 0.005f);
    EXPECT_EQ(RemapReflectionLevel(6, 128, 1), 7.0f) << "the last levels read level 7";
    // k = 6 of a 128-wide cube: p = 256, level 8 exactly.
    EXPECT_FLOAT_EQ(RemapReflectionLevel(6, 128, 2), 7.0f);
}

}  // namespace cubemap_rendering_tests
