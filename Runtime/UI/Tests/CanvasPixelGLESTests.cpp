// Canvases drawing real pixels on Mesa, OpenGL ES 3 and ES 2 with the default UI materials
// and 2 x 2 point-filtered textures: elements drawn by the frame's canvas steps and the
// overlay pass, or by cameras through their batch renderers, then read back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Tests/CanvasPixelTestSupportGLES.h"

namespace canvas_pixel_gles_tests
{

namespace
{
    using uitest::Rgba;
    const int kSize = uitest::kCanvasPixelSize;
    const Rgba kClear = {10, 20, 30, 255};  // the fixture's clear colour
    const Rgba kRed = {200, 30, 40, 255}, kGreen = {20, 180, 60, 255}, kBlue = {30, 40, 220, 255},
               kYellow = {250, 240, 10, 255};

    // Runs each test once for each context level given at the end of the file. What the helpers
    // create on the device goes into the base class's id lists, because ReleaseScene destroys by
    // those lists while the device is still current.
    class CanvasPixelGLES : public uitest::GLESCanvasFixture, public ::testing::WithParamInterface<uint32_t>
    {
    protected:
        // SetUp of the base class asks for this before it starts the device, so the test parameter
        // decides which context is made.
        uint32_t ContextLevel() const override { return GetParam(); }

        // An element of the default UI material.
        UI::CanvasRenderer* AddQuad(const char* name, GameObject& parent, const Rectf& r, Texture* texture)
        {
            return AddElement(name, parent, r, UI::GetDefaultCanvasMaterial(), texture);
        }

        // A camera at the origin looking down +z, clearing to the clear colour: perspective
        // (60 degrees), or orthographic with one world unit a pixel.
        Camera* MakeViewCamera(bool orthographic)
        {
            Camera* camera = MakeCamera("View");
            camera->SetClearFlags(2);
            // The bytes are divided by 255 so that the cleared pixels read back as exactly kClear,
            // which the tests compare with a tolerance of 0 outside the elements.
            camera->SetBackgroundColor(ColorRGBAf(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f));
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            if (orthographic)
            {
                camera->SetOrthographic(true);
                // The size is half the view's height: 32 units up and 32 down over 64 pixels gives
                // one unit a pixel.
                camera->SetOrthographicSize(kSize / 2);
            }
            return camera;
        }

        // The camera rendered on request (it brings the canvases up to date and takes their
        // batches first), then the back buffer read.
        pixel_test::Image CameraFrame(Camera& camera)
        {
            // Same first step as in Frame, so canvas rects are current before the camera renders.
            UI::UpdateCanvasRectTransforms();
            camera.StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
            return ReadBackBuffer();
        }
        // The player's order: the canvas hooks of the frame, then the on-screen cameras.
        pixel_test::Image FramePathFrame()
        {
            UI::UpdateCanvasRectTransforms();
            // The list order is the call order, with 114 ahead of 113. Each slot is called without
            // a check, so all four have to be filled by then.
            for (int hook : {111, 112, 114, 113})
                GetPlayerLoopSlots().slots[hook]();
            // Takes no camera: the render manager goes through its own on-screen cameras, so a
            // test only has to have made one.
            GetRenderManager().RenderOnscreenCameras(0);
            return ReadBackBuffer();
        }

        // A cube of the error shader's solid magenta, opaque and writing depth.
        void AddCube(const Vector3f& center, float half)
        {
            Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinErrorShader));
            // A fatal assertion leaves only this function, and only a void function may use one;
            // the calling test carries on without the cube.
            ASSERT_NE(shader, nullptr);
            m_Shaders.push_back(shader->GetInstanceID());
            Material* material = Material::CreateMaterial(shader, 0);
            // Materials belong in m_Assets and shaders in m_Shaders, since ReleaseScene empties
            // the first list before the second and so deletes a material ahead of the shader it
            // uses.
            m_Assets.push_back(material->GetInstanceID());
            Mesh* mesh = NewMesh();
            m_Meshes.push_back(mesh->GetInstanceID());
            Vector3f corners[8];
            // The bits of i pick the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z.
            // Corner 5 is thus at +x, -y, +z. The index list below depends on this numbering.
            for (int i = 0; i < 8; ++i)
                corners[i] = Vector3f(center.x + ((i & 1) ? half : -half), center.y + ((i & 2) ? half : -half),
                                      center.z + ((i & 4) ? half : -half));
            mesh->SetVertices(corners, 8);
            // Two triangles a face, in the order -z, +z, -y, +y, -x, +x.
            const int32_t indices[36] = {0, 1, 3, 3, 2, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                                         2, 3, 7, 7, 6, 2, 0, 2, 6, 6, 4, 0, 1, 3, 7, 7, 5, 1};
            ASSERT_TRUE(mesh->SetTriangles(indices, 36, 0, true));
            GameObject* go = CreateGameObjectWithComponents("Cube", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponentUnchecked(*go, ::TypeOf<MeshRenderer>()));
            static_cast<MeshFilter*>(AddComponentUnchecked(*go, ::TypeOf<MeshFilter>()))->SetSharedMesh(mesh->GetInstanceID());
            // The count comes first so that slot 0 exists when the material is put in it.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material->GetInstanceID(), 0);
        }

        // Per pixel centre in canvas units, the colour expected there.
        static pixel_test::Image Expected(const std::function<void(float, float, uint8_t*)>& colorAt)
        {
            pixel_test::Image image(kSize, kSize);
            // Pixel 0 maps to -31.5 and pixel 63 to 31.5. Row 0 is the bottom row, as in
            // ReadBackBuffer, so y grows upwards in both images.
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    colorAt(x + 0.5f - kSize / 2, y + 0.5f - kSize / 2, image.At(x, y));
            return image;
        }
        static bool Inside(const Rectf& r, float x, float y)
        {
            // Edges count as outside, but no sample can land on one while rects use whole numbers,
            // because pixel centres lie at halves. A rect from -16 to 16 takes the centres -15.5
            // to 15.5, which is 32 pixels.
            return x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height;
        }
        void ExpectImage(const pixel_test::Image& actual, const pixel_test::Image& expected, const std::string& name,
                         int tolerance)
        {
            std::string message;
            // The context level is part of the image name, so the ES 3 and ES 2 runs of one test
            // stay apart.
            EXPECT_TRUE(pixel_test::Compare(actual, expected, tolerance, "ui-" + name + "-" + std::to_string(GetParam()),
                                            message))
                << message;
        }

    };

    // Src-alpha over what is below (the clear colour unless given), as bytes.
    void Blend(const Rgba src, float alpha, uint8_t* out, const Rgba under = kClear)
    {
        // Alpha is first brought to a byte, as a vertex colour would be, so the expected value
        // uses one of 256 steps and not the exact fraction.
        const float a = ColorRGBA32::FromFloatColor(ColorRGBAf(0, 0, 0, alpha)).a / 255.0f;
        // Rgba parameters are really pointers, so the lower colour is copied before out is
        // written; the result holds even when both name the same pixel.
        const uint8_t below[4] = {under[0], under[1], under[2], under[3]};
        for (int i = 0; i < 3; ++i)
            out[i] = (uint8_t)(src[i] * a + below[i] * (1.0f - a) + 0.5f);
        // The alpha channel is blended with the same factors as the colour, so source alpha is
        // multiplied by itself. Half alpha over an opaque pixel gives about 64 + 127 = 191, not
        // 255.
        out[3] = (uint8_t)(255.0f * a * a + below[3] * (1.0f - a) + 0.5f);
    }

    // Covers pixels 16 to 47 on both axes, so each texel of a 2 x 2 texture fills 16 x 16 pixels.
    const Rectf kQuad(-16, -16, 32, 32);
}

TEST_P(CanvasPixelGLES, EachTexelCoversItsQuarterAndTheClearColourStaysOutside)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
    AddQuad("Quad", ObjectOf(*canvas), kQuad, MakeTexture(kRed, kGreen, kBlue, kYellow));
    const pixel_test::Image expected = Expected([](float x, float y, uint8_t* out) {
        if (!Inside(kQuad, x, y))
            return (void)memcpy(out, kClear, 4);
        const uint8_t* texels[4] = {kRed, kGreen, kBlue, kYellow};
        // The index follows MakeTexture's argument order: add 1 for the right half and 2 for the
        // upper half. The point (-0.5, 0.5) gives 2, the top-left texel, blue.
        memcpy(out, texels[(y > 0 ? 2 : 0) + (x > 0 ? 1 : 0)], 4);
    });
    ExpectImage(Frame(), expected, "texels", 0);
}

TEST_P(CanvasPixelGLES, GroupAlphaBlendsTheElementOverWhatIsBehind)
{
    struct Case
    {
        const char* name;
        float canvasGroup, elementGroup;  // < 0: no group there
        float colorAlpha;
        float alpha;  // what the pixels are blended with
    };
    // Alphas multiply down the hierarchy and with the element's colour: 0.5 * 0.5 * 0.5 = 0.125 in
    // the nested case. Zero is a real group alpha here and must leave the clear colour, unlike -1,
    // which adds no group at all.
    const Case cases[] = {
        {"on the element", -1, 0.5f, 1, 0.5f},
        {"on the canvas", 0.5f, -1, 1, 0.5f},
        {"nested, times the colour", 0.5f, 0.5f, 0.5f, 0.125f},
        {"zero", -1, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        UI::CanvasRenderer* element = AddQuad("Quad", ObjectOf(*canvas), kQuad, SolidTexture(kYellow));
        element->SetColor(ColorRGBAf(1, 1, 1, c.colorAlpha));
        if (c.canvasGroup >= 0)
            static_cast<UI::CanvasGroup*>(AddComponentUnchecked(ObjectOf(*canvas), ::TypeOf<UI::CanvasGroup>()))
                ->SetAlpha(c.canvasGroup);
        if (c.elementGroup >= 0)
            static_cast<UI::CanvasGroup*>(AddComponentUnchecked(element->GetGameObject(), ::TypeOf<UI::CanvasGroup>()))
                ->SetAlpha(c.elementGroup);
        const float alpha = c.alpha;
        const pixel_test::Image expected = Expected([alpha](float x, float y, uint8_t* out) {
            if (Inside(kQuad, x, y))
                Blend(kYellow, alpha, out);
            else
                memcpy(out, kClear, 4);
        });
        // One step of tolerance allows for the device rounding a blended value differently from
        // Blend.
        ExpectImage(Frame(), expected, std::string("group-alpha-") + c.name, 1);
        // Without this the canvas would still be drawn in the next case's frame, under or over the
        // new one.
        DestroyObjectImmediate(&ObjectOf(*canvas));
    }
}

TEST_P(CanvasPixelGLES, LaterSiblingsAndHigherSortingOrdersDrawOnTop)
{
    // Red and green share the square from -8 to 8, and the blue band crosses it at y -4 to 4, so
    // each change of order alters pixels in the middle.
    const Rectf lower(-24, -24, 32, 32), upper(-8, -8, 32, 32), back(-32, -4, 64, 8);
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
    AddQuad("Red", ObjectOf(*canvas), lower, SolidTexture(kRed));
    UI::CanvasRenderer* green = AddQuad("Green", ObjectOf(*canvas), upper, SolidTexture(kGreen));
    // Made later but ordered below.
    UI::Canvas* below = MakeCanvas("Below", UI::kRenderModeScreenOverlay);
    below->SetSortingOrder(-1);
    AddQuad("Blue", ObjectOf(*below), back, SolidTexture(kBlue));

    // first, second: the elements in drawing order; blueOnTop: the other canvas last.
    auto expect = [&](const uint8_t* first, const Rectf& firstRect, const uint8_t* second, const Rectf& secondRect,
                      bool blueOnTop, const char* name) {
        // Expected colours are painted in drawing order, a later memcpy covering an earlier one.
        // Each call draws the scene as the preceding lines left it, so the calls below can't be
        // reordered.
        ExpectImage(Frame(),
                    Expected([&](float x, float y, uint8_t* out) {
                        memcpy(out, kClear, 4);
                        if (!blueOnTop && Inside(back, x, y))
                            memcpy(out, kBlue, 4);
                        if (Inside(firstRect, x, y))
                            memcpy(out, first, 4);
                        if (Inside(secondRect, x, y))
                            memcpy(out, second, 4);
                        if (blueOnTop && Inside(back, x, y))
                            memcpy(out, kBlue, 4);
                    }),
                    name, 0);
    };
    expect(kRed, lower, kGreen, upper, false, "order-siblings");
    // Index 0 makes green the first sibling, which leaves red to be drawn last and to own the
    // shared square.
    TransformOf(green->GetGameObject()).SetSiblingIndex(0);
    expect(kGreen, upper, kRed, lower, false, "order-siblings-swapped");
    below->SetSortingOrder(1);
    expect(kGreen, upper, kRed, lower, true, "order-canvases");
}

TEST_P(CanvasPixelGLES, RectClippingKeepsOnlyTheClipRect)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
    UI::CanvasRenderer* element = AddQuad("Quad", ObjectOf(*canvas), kQuad, SolidTexture(kGreen));
    // Cuts the quad on the left and at the bottom but reaches past it on the right and at the top.
    // What stays is x 0 to 16 and y -8 to 16, so the clip must neither stretch the quad nor miss a
    // side.
    const Rectf clip(0, -8, 24, 32);
    element->EnableRectClipping(clip);
    ExpectImage(Frame(),
                Expected([&](float x, float y, uint8_t* out) {
                    memcpy(out, Inside(kQuad, x, y) && Inside(clip, x, y) ? kGreen : kClear, 4);
                }),
                "clip-rect", 0);
    // The same element is drawn again to show that no clipping lingers once it is turned off.
    element->DisableRectClipping();
    ExpectImage(Frame(),
                Expected([&](float x, float y, uint8_t* out) { memcpy(out, Inside(kQuad, x, y) ? kGreen : kClear, 4); }),
                "clip-rect-off", 0);
}

TEST_P(CanvasPixelGLES, TheETC1MaterialTakesAlphaFromTheAlphaTexturesRedChannel)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
    UI::CanvasRenderer* element =
        AddElement("Quad", ObjectOf(*canvas), kQuad, UI::GetETC1SupportedCanvasMaterial(), SolidTexture(kRed));
    // The other channels say the opposite of red: opaque has alpha 0 and clear has alpha 255.
    // Reading the mask from any channel but red would therefore change the picture.
    const Rgba opaque = {255, 0, 0, 0}, clear = {0, 255, 255, 255}, half = {128, 0, 0, 0};
    element->SetAlphaTexture(MakeTexture(opaque, clear, half, opaque));
    const pixel_test::Image expected = Expected([](float x, float y, uint8_t* out) {
        if (!Inside(kQuad, x, y))
            return (void)memcpy(out, kClear, 4);
        // The red channels of the four texels in MakeTexture's order. At the top left, red 200
        // over 10 with alpha 128 / 255 comes to about 105.
        const float alphas[4] = {1.0f, 0.0f, 128 / 255.0f, 1.0f};
        Blend(kRed, alphas[(y > 0 ? 2 : 0) + (x > 0 ? 1 : 0)], out);
    });
    ExpectImage(Frame(), expected, "etc1-alpha", 1);
}

TEST_P(CanvasPixelGLES, TheSameFrameIsBitIdenticalTwiceAndAfterTheBatchesAreRebuilt)
{
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
    AddQuad("Quad", ObjectOf(*canvas), kQuad, MakeTexture(kRed, kGreen, kBlue, kYellow));
    UI::CanvasRenderer* over = AddQuad("Over", ObjectOf(*canvas), Rectf(-4, -20, 8, 40), SolidTexture(kYellow));
    over->SetColor(ColorRGBAf(1, 1, 1, 0.6f));
    // The first frame is itself the reference, so this test says nothing about which colours are
    // right, only that they repeat.
    const pixel_test::Image first = Frame();
    ExpectImage(Frame(), first, "same-frame", 0);
    // Drops the built batches, so the next Frame has to make them again from the same elements.
    UI::ReleaseAllCanvasBatches();
    ExpectImage(Frame(), first, "same-frame-rebuilt", 0);
}

TEST_P(CanvasPixelGLES, TheThreadedDeviceDrawsTheSameBits)
{
    auto scene = [this] {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        AddQuad("Quad", ObjectOf(*canvas), kQuad, MakeTexture(kRed, kGreen, kBlue, kYellow));
        UI::CanvasRenderer* over = AddQuad("Over", ObjectOf(*canvas), Rectf(-4, -20, 8, 40), SolidTexture(kYellow));
        static_cast<UI::CanvasGroup*>(AddComponentUnchecked(over->GetGameObject(), ::TypeOf<UI::CanvasGroup>()))
            ->SetAlpha(0.6f);
        UI::Canvas* other = MakeCanvas("Other", UI::kRenderModeScreenOverlay);
        AddQuad("Band", ObjectOf(*other), Rectf(-32, 8, 64, 4), SolidTexture(kBlue));
        return Frame();
    };
    const pixel_test::Image direct = scene();
    // Must come before the switch, so that the objects go while the device that made them is
    // current. It deletes the UI shaders and clears the mapper too, hence LoadShaders again before
    // the second scene.
    ReleaseScene();
    UseThreadedDevice();
    LoadShaders();
    ExpectImage(scene(), direct, "threaded", 0);
}

TEST_P(CanvasPixelGLES, ACameraModeCanvasShowsTheOverlaysImageThroughItsCamera)
{
    Camera* camera = MakeViewCamera(false);
    UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenCamera);
    canvas->SetCamera(camera);
    // At 100 units a 60 degree view is about 115.5 units high, so the canvas has to be scaled by
    // roughly 1.8 for its 64 units to fill the 64 pixels.
    canvas->SetPlaneDistance(100);
    AddQuad("Quad", ObjectOf(*canvas), kQuad, MakeTexture(kRed, kGreen, kBlue, kYellow));
    UI::CanvasRenderer* over = AddQuad("Over", ObjectOf(*canvas), Rectf(-4, -20, 8, 40), SolidTexture(kYellow));
    static_cast<UI::CanvasGroup*>(AddComponentUnchecked(over->GetGameObject(), ::TypeOf<UI::CanvasGroup>()))
        ->SetAlpha(0.5f);
    const pixel_test::Image expected = Expected([](float x, float y, uint8_t* out) {
        if (!Inside(kQuad, x, y))
            memcpy(out, kClear, 4);
        else
        {
            const uint8_t* texels[4] = {kRed, kGreen, kBlue, kYellow};
            memcpy(out, texels[(y > 0 ? 2 : 0) + (x > 0 ? 1 : 0)], 4);
        }
        // The strip runs to y -20 and 20, past the quad's 16, so it is blended over both the
        // texels and the bare clear colour.
        if (Inside(Rectf(-4, -20, 8, 40), x, y))
        {
            Rgba under;
            memcpy(under, out, 4);
            Blend(kYellow, 0.5f, out, under);
        }
    });
    const pixel_test::Image first = CameraFrame(*camera);
    ExpectImage(first, expected, "camera-mode", 1);
    EXPECT_FLOAT_EQ(TransformOf(ObjectOf(*canvas)).GetPosition().z, 100) << "placed at its plane distance";
    ExpectImage(CameraFrame(*camera), first, "camera-mode-again", 0);
    // The hooks and the on-screen pass must give the very bits that the requested render gave.
    ExpectImage(FramePathFrame(), first, "camera-mode-frame", 0);

    // Through the camera the overlay pass draws nothing of it.
    target->SetViewport(RectInt{0, 0, kSize, kSize});
    // Wipes the camera's picture first; anything but the clear colour afterwards could only come
    // from the overlay pass.
    target->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
                  ColorRGBAf(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, kClear[3] / 255.0f), 1.0f, 0);
    UI::DrawOverlayCanvases(0);
    ExpectImage(ReadBackBuffer(), Expected([](float, float, uint8_t* out) { memcpy(out, kClear, 4); }),
                "camera-mode-no-overlay", 0);
}

TEST_P(CanvasPixelGLES, AWorldCanvasBehindAnOpaqueCubeIsHiddenWhereTheCubeIsNearer)
{
    // One world unit a pixel; the cube covers [-12, 12]^2 at depths 38 to 62.
    MakeViewCamera(true);
    AddCube(Vector3f(0, 0, 50), 12);
    // Each rect lies partly over the cube's square: green shares x -12 to 0 with it and red x 4 to
    // 12. The rest shows beside the cube, proving that both canvases were drawn.
    const Rectf behind(-28, -6, 28, 12), before(4, -6, 24, 12);
    UI::Canvas* back = MakeCanvas("Behind", UI::kRenderModeWorld);
    TransformOf(ObjectOf(*back)).SetPosition(Vector3f(0, 0, 80));
    AddQuad("Green", ObjectOf(*back), behind, SolidTexture(kGreen));
    UI::Canvas* front = MakeCanvas("Before", UI::kRenderModeWorld);
    TransformOf(ObjectOf(*front)).SetPosition(Vector3f(0, 0, 30));
    AddQuad("Red", ObjectOf(*front), before, SolidTexture(kRed));
    const Rgba kMagenta = {255, 0, 255, 255};
    const Rectf cube(-12, -12, 24, 24);
    // Painted from far to near: green at depth 80, the cube from 38, red at 30. The device has to
    // reach the same result by depth testing.
    const pixel_test::Image expected = Expected([&](float x, float y, uint8_t* out) {
        memcpy(out, kClear, 4);
        if (Inside(behind, x, y))
            memcpy(out, kGreen, 4);
        if (Inside(cube, x, y))
            memcpy(out, kMagenta, 4);
        if (Inside(before, x, y))
            memcpy(out, kRed, 4);
    });
    ExpectImage(FramePathFrame(), expected, "world-behind-cube", 0);
}

TEST_P(CanvasPixelGLES, ACameraFrameIsTheSameWithTheThreadedDevice)
{
    // Puts an opaque mesh, a camera canvas and a world canvas into one frame. Only equality
    // between the two runs is checked, so no expected picture is worked out for their overlaps.
    auto scene = [this] {
        Camera* camera = MakeViewCamera(false);
        AddCube(Vector3f(20, 0, 60), 10);
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenCamera);
        canvas->SetCamera(camera);
        canvas->SetPlaneDistance(100);
        AddQuad("Quad", ObjectOf(*canvas), kQuad, MakeTexture(kRed, kGreen, kBlue, kYellow));
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        TransformOf(ObjectOf(*world)).SetPosition(Vector3f(0, 0, 50));
        AddQuad("Band", ObjectOf(*world), Rectf(-30, 8, 60, 4), SolidTexture(kBlue));
        return CameraFrame(*camera);
    };
    const pixel_test::Image direct = scene();
    // The release, switch and reload follow the same order as in the overlay test, for the same
    // reasons.
    ReleaseScene();
    UseThreadedDevice();
    LoadShaders();
    ExpectImage(scene(), direct, "camera-threaded", 0);
}

// The casts match the fixture's uint32_t parameter type.
INSTANTIATE_TEST_SUITE_P(ES3AndES2, CanvasPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace canvas_pixel_gles_tests
