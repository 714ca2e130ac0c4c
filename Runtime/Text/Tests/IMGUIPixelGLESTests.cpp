// The immediate-mode GUI drawing real pixels on Mesa, OpenGL ES 3 and ES 2: a label, a
// button and a clipped scroll-view content through the two clip materials (their shaders
// written by the authoring kit and read back under the device), and a GUIText through the
// built-in font shader, into a 64 x 64 target read back. Glyphs are compared with
// FreeType's own bitmaps of the same face and size.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIControls.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/Tests/FreeTypeReference.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace imgui_pixel_gles_tests
{

namespace
{
    using TextRenderingPrivate::GUIText;

    // Draws through the GUI code into a small target and judges the pixels, once for each context
    // level given as the test parameter. SetUp starts a device, installs it with a screen and a
    // script mapper as globals, then loads the shaders and the font; TearDown takes them down in
    // dependency order. Repaint wraps a draw callback in a complete repaint event and returns the
    // image, LitBox finds what was lit, and CoverageMismatches compares it with FreeType's bitmap.
    // Image rows run from the bottom up while GUI coordinates run down, and At converts between
    // them.
    const int kSize = 64;
    const int kFontSize = 16;
    // An array type, so as a parameter it decays to a pointer and loses its size; SolidTexture
    // therefore copies a literal 4 bytes.
    typedef uint8_t Rgba[4];
    // Blue exceeds 100 only in channel 2 and green only in channel 1, so a LitBox threshold of 100
    // on that channel separates them from the black clear colour.
    const Rgba kBlue = {40, 80, 200, 255}, kGreen = {20, 180, 60, 255};

    // FreeType's coverage of one glyph at the font size, unhinted as the glyph cache renders it.
    texttest::Reference FreeTypeGlyph(char16_t character)
    {
        return texttest::RenderWithFreeType(texttest::kDejaVuSans, 0, character, kFontSize, FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL);
    }

    // The box of pixels whose channel passes the test, in GUI coordinates (y down).
    struct Box
    {
        // Both ends are inclusive and start inverted, so the first lit pixel sets all four through
        // min and max. One pixel at x 5 gives width 5 - 5 + 1 = 1. An untouched box has width -1 -
        // 64 + 1 = -64, so test Empty() before using the sizes.
        int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
        bool Empty() const { return x1 < x0; }
        int Width() const { return x1 - x0 + 1; }
        int Height() const { return y1 - y0 + 1; }
    };

    class IMGUIPixelGLES : public ::testing::TestWithParam<uint32_t>
    {
    protected:
        void SetUp() override
        {
            // Mesa reads this when the context is created, so it has to be set before Start. The
            // last argument replaces a value that is already there.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            // The skip returns from SetUp with device still null, and TearDown uses that to tell
            // that nothing was set up.
            if (!holder.Start(GetParam(), true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            backBuffer.Attach(*device, kSize);
            device->InvalidateState();
            device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
            // Installed before the shader, vertex format and font work below, and cleared in
            // TearDown only after the objects are gone.
            SetGfxDevice(device);
            m_Screen.UpdateOrientationAndSize(1, kSize, kSize);
            m_SavedScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            CreateGlobalShaderState();
            StaticVertexFormat::InitializeAll();  // the GUI quads' layout
            // This may be null; TearDown puts back whatever was in the slot.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Mapper->AssignNewInstanceID();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            // Clip materials and mask cached under an earlier device must not carry over, as each
            // test has its own device and mapper.
            ForgetGUIClipResources();
            for (int kind : {shaderkit::kBuiltinGUITextureClip, shaderkit::kBuiltinGUITextureClipText, shaderkit::kBuiltinFont})
            {
                Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
                // A failed assertion leaves SetUp early. The test body is then not run but
                // TearDown is, so TearDown has to cope with a half-built fixture, such as a null
                // m_Font.
                ASSERT_NE(shader, nullptr);
                ASSERT_TRUE(shader->IsSupported()) << shader->GetName();
                Keep(shader);
                // Registered under its own name in the mapper installed above, where a lookup by
                // name can find it.
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), shader->GetName());
                // Remembered separately because the GUIText test builds its material from this
                // shader directly.
                if (kind == shaderkit::kBuiltinFont)
                    m_FontShader = shader;
            }
            // Held by pointer and made here, since plain members are constructed before SetUp has
            // a device.
            m_Font = std::make_unique<texttest::DynamicFont>(texttest::kDejaVuSans, kFontSize, "DejaVu Sans");
            m_Font->Awake();
            style.m_Font = m_Font->font().GetInstanceID();
            // White text on black puts the glyph's coverage straight into the colour channels, so
            // pixels can be compared with FreeType's bytes without conversion.
            style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
        }
        void TearDown() override
        {
            if (device == nullptr)
                return;
            // Game objects go first, as their components refer to the font and material released
            // below. An ID whose object is already gone gives null and is skipped.
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            m_Font.reset();
            // The mask and the materials were made for this device: they go with it.
            Object* clipResources[] = {GetGUIClipMaterial(), GetGUIClipTextMaterial(), GetGUIClipTexture()};
            // The pointers are copied above before the cache lets go of them, and the cache lets
            // go before the objects are deleted, so it never refers to a deleted one.
            ForgetGUIClipResources();
            for (Object* object : clipResources)
                if (object != nullptr)
                    DeleteObjectInternal(object);
            // Newest first, so a material goes before the shader it was made from.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            // The slot gets its old manager back before m_Mapper is deleted and so never holds a
            // dead pointer.
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            DeleteObjectInternal(m_Mapper);
            CleanupGUIStates();
            SetScreenManager(m_SavedScreen);
            SetGfxDevice(nullptr);
            // The back buffer is released through the device, so this has to come before the
            // holder stops it.
            backBuffer.Release(*device);
            holder.Stop();
        }

        // Hands the object to TearDown for deletion. Storing the ID instead of the pointer lets
        // TearDown notice an object that has been deleted meanwhile.
        void Keep(Object* object) { m_Objects.push_back(object->GetInstanceID()); }

        // The fixture owns the returned texture through Keep, so callers must not delete it.
        Texture2D* SolidTexture(const Rgba c)
        {
            Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            Keep(texture);
            // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do
            // not compile in a function that returns one.
            EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
            ImageView level;
            EXPECT_TRUE(texture->GetWritableImage(level, 0, 0));
            // Fetching each row's pointer keeps the copy independent of the row pitch; within a
            // row a pixel takes 4 bytes.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    memcpy(level.GetRowPtr(y) + 4 * x, c, 4);
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);
            texture->Apply(false, false);
            return texture;
        }

        // One repaint of an OnGUI: the clip stack's root, the draw, the end; then read back.
        template<class Draw>
        pixel_test::Image Repaint(Draw&& draw)
        {
            device->SetViewport(RectInt{0, 0, kSize, kSize});
            // Opaque black, so that with a threshold of 0 every pixel LitBox finds comes from the
            // draw.
            device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            GUIState& state = GetGUIState(0);
            state.event->Init(0);
            // Set after Init, so that initialising the event cannot undo it.
            state.event->type = kGUIEventRepaint;
            // The clip stack encloses the OnGUI pair, and the two are closed in the opposite
            // order.
            GUIClip::Begin(state.clip, *state.event);
            BeginOnGUI(state, &m_ObjectState);
            // The callback runs before Repaint returns, so lambdas may capture the test's locals
            // by reference.
            draw(state);
            EndOnGUI(state);
            GUIClip::End(state.clip, *state.event);
            return Read();
        }
        pixel_test::Image Read()
        {
            pixel_test::Image image(kSize, kSize);
            // The view wraps the image's own buffer with a pitch of 64 * 4 = 256 bytes, so the
            // readback writes straight into the result.
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            EXPECT_TRUE(device->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            return image;
        }
        // The pixel at GUI coordinates (y down from the top).
        static const uint8_t* At(const pixel_test::Image& image, int x, int y) { return image.At(x, kSize - 1 - y); }
        // Scans in GUI coordinates and counts a pixel only when it is strictly above the
        // threshold. Nothing lit returns the inverted, empty box.
        static Box LitBox(const pixel_test::Image& image, int channel, int threshold)
        {
            Box box;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if (At(image, x, y)[channel] > threshold)
                    {
                        box.x0 = std::min(box.x0, x);
                        box.y0 = std::min(box.y0, y);
                        box.x1 = std::max(box.x1, x);
                        box.y1 = std::max(box.y1, y);
                    }
            return box;
        }
        // The glyph's coverage in the image against FreeType's, placed at the box's corner;
        // the number of pixels off by more than the tolerance.
        static int CoverageMismatches(const pixel_test::Image& image, const Box& box, const texttest::Reference& glyph, int channel,
                                      int tolerance)
        {
            // Walks the reference bitmap, not the box, and uses only the box's top left corner.
            // Light outside the bitmap goes unnoticed, which is why the callers compare width and
            // height as well.
            int mismatches = 0;
            for (int r = 0; r < glyph.rows; ++r)
                for (int c = 0; c < glyph.width; ++c)
                {
                    const int actual = At(image, box.x0 + c, box.y0 + r)[channel];
                    if (abs(actual - (int)glyph.bytes[r * glyph.width + c]) > tolerance)
                        ++mismatches;
                }
            return mismatches;
        }

        gles_test::DeviceHolder holder;
        gles_test::OffscreenBackBuffer backBuffer;
        // Borrowed from holder; null means that SetUp never got a context.
        GfxDeviceGLES* device = nullptr;
        ScreenManagerHeadless m_Screen;
        ScreenManager* m_SavedScreen = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        Shader* m_FontShader = nullptr;
        texttest::TextModuleScope m_Module;
        std::unique_ptr<texttest::DynamicFont> m_Font;
        ObjectGUIState m_ObjectState;
        GUIStyle style;
        std::vector<InstanceID> m_Objects;
        std::vector<InstanceID> m_GameObjects;
    };

    TEST_P(IMGUIPixelGLES, ALabelDrawsFreeTypesGlyphInsideItsRect)
    {
        const texttest::Reference glyph = FreeTypeGlyph(u'H');
        ASSERT_GT(glyph.width, 0);
        const std::u16string text = u"H";
        GUIContent content;
        // The content is given a pointer and a length, so the string has to stay alive until
        // Repaint returns.
        content.text = text.data();
        content.textLength = (int)text.size();
        const Rectf rect(8, 8, 40, 24);
        const pixel_test::Image image = Repaint([&](GUIState& state) { IMGUI::DoLabel(state, rect, content, style); });
        // Threshold 0 counts the faintest edge pixel too, so the box should be exactly as large as
        // FreeType's bitmap.
        const Box box = LitBox(image, 0, 0);
        ASSERT_FALSE(box.Empty()) << "nothing drawn";
        EXPECT_EQ(box.Width(), glyph.width);
        EXPECT_EQ(box.Height(), glyph.rows);
        // Upper left: the glyph starts at its bearing from the rect's left edge, inside the rect.
        EXPECT_NEAR(box.x0, rect.x + glyph.left, 1);
        EXPECT_GE(box.y0, rect.y);
        EXPECT_LE(box.y1, rect.y + rect.height);
        // A difference of 2 steps in 255 leaves room for rounding; not one pixel may exceed it.
        EXPECT_EQ(CoverageMismatches(image, box, glyph, 0, 2), 0);
    }

    TEST_P(IMGUIPixelGLES, AButtonDrawsItsBackgroundAtItsRectAndItsTextOverIt)
    {
        style.m_Normal.m_Background = SolidTexture(kBlue)->GetInstanceID();
        style.m_Alignment = 4;  // middle centre
        const std::u16string text = u"H";
        GUIContent content;
        content.text = text.data();
        content.textLength = (int)text.size();
        const Rectf rect(10, 20, 40, 24);
        const pixel_test::Image image = Repaint([&](GUIState& state) { IMGUI::DoButton(state, rect, content, style); });
        // The background fills the button's pixels and nothing else.
        const Box background = LitBox(image, 2, 100);
        // The white glyph exceeds the threshold in this channel as well, so text over the
        // background leaves the box unchanged. Columns 10 to 49 make the width of 40.
        EXPECT_EQ(background.x0, 10);
        EXPECT_EQ(background.y0, 20);
        EXPECT_EQ(background.Width(), 40);
        EXPECT_EQ(background.Height(), 24);
        const uint8_t blue[3] = {kBlue[0], kBlue[1], kBlue[2]};
        // One pixel in from the corner, away from the centred glyph. PixelIs takes image rows, so
        // GUI row 21 becomes 64 - 1 - 21 = 42.
        EXPECT_TRUE(pixel_test::PixelIs(image, 11, kSize - 1 - 21, blue));
        // The white glyph, centred, is brighter than the background in red.
        const texttest::Reference glyph = FreeTypeGlyph(u'H');
        // The background's red is 40, and the extra 4 absorbs rounding.
        const Box glyphBox = LitBox(image, 0, kBlue[0] + 4);
        ASSERT_FALSE(glyphBox.Empty());
        // At most, not equal: white over red 40 adds 215 times the coverage, so edge pixels under
        // about 2 percent stay below the threshold and drop out of the box.
        EXPECT_LE(glyphBox.Width(), glyph.width);
        // The box's ends are inclusive, hence the + 1. The button's centre is 10 + 20 = 30.
        EXPECT_NEAR((glyphBox.x0 + glyphBox.x1 + 1) * 0.5f, rect.x + rect.width * 0.5f, 2.0f);
        EXPECT_GT(glyphBox.y0, rect.y);
        EXPECT_LT(glyphBox.y1, rect.y + rect.height);
    }

    TEST_P(IMGUIPixelGLES, AScrollViewsMaskCutsWiderContentAtTheViewsEdge)
    {
        GUIStyle box;
        box.m_Normal.m_Background = SolidTexture(kGreen)->GetInstanceID();
        // A white label of a dozen glyphs, far wider than the view.
        const std::u16string text = u"HHHHHHHHHHHH";
        GUIContent label;
        label.text = text.data();
        label.textLength = (int)text.size();
        // Draws inside a pushed clip covering columns 10 to 59 and rows 10 to 29, with no
        // scrolling. The callback's coordinates count from the clip's corner, and Push and Pop
        // stay paired within the one repaint.
        auto inView = [&](auto&& draw) {
            return Repaint([&](GUIState& state) {
                Vector2f scroll(0, 0);
                GUIClip::Push(state.clip, *state.event, Rectf(10, 10, 50, 20), scroll, Vector2f(0, 0), false);
                draw(state);
                GUIClip::Pop(state.clip, *state.event);
            });
        };
        const pixel_test::Image labelImage = inView([&](GUIState& state) { IMGUI::DoLabel(state, Rectf(0, 0, 200, 20), label, style); });
        const Box glyphs = LitBox(labelImage, 0, 100);
        ASSERT_FALSE(glyphs.Empty());
        EXPECT_EQ(glyphs.x0, 10 + FreeTypeGlyph(u'H').left) << "the first glyph at its bearing inside the view";
        // The last column of the view is 59, but the edge may fall in a gap between stems, so a
        // few columns of slack are allowed.
        EXPECT_GE(glyphs.x1, 55) << "glyphs up to the edge";
        EXPECT_LE(glyphs.x1, 59) << "and none past it";
        EXPECT_GE(glyphs.y0, 10);
        EXPECT_LE(glyphs.y1, 29);

        // Local coordinates: starts left of the view and ends far right of it.
        const pixel_test::Image image =
            inView([&](GUIState& state) { box.Draw(state, Rectf(-5, 2, 100, 10), GUIContent(), false, false, false, false); });
        // On screen the box would span columns 5 to 104 and is cut to 10 to 59. Its rows, 10 + 2 =
        // 12 to 21, lie inside the view and stay whole.
        const Box drawn = LitBox(image, 1, 100);
        EXPECT_EQ(drawn.x0, 10) << "cut at the view's left edge";
        EXPECT_EQ(drawn.x1, 59) << "cut at the view's right edge";
        EXPECT_EQ(drawn.y0, 12);
        EXPECT_EQ(drawn.y1, 21);
        const uint8_t green[3] = {kGreen[0], kGreen[1], kGreen[2]};
        EXPECT_TRUE(pixel_test::PixelIs(image, 30, kSize - 1 - 15, green));
    }

    TEST_P(IMGUIPixelGLES, AGUITextDrawsInsideItsScreenRect)
    {
        // As the built-in font's: the font shader over the font's texture.
        Material* material = Material::CreateMaterial(m_FontShader, 0);
        // Kept after the shaders, so the reverse deletion in TearDown removes it before its
        // shader.
        Keep(material);
        material->SetTexture(PropertyNameToIndex("_MainTex"), &m_Font->texture());
        // The text gets no material of its own, so it draws with this one through the font.
        m_Font->font().m_DefaultMaterial = PPtr<Material>(material);
        GameObject* go = CreateGameObjectWithComponents("Text", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        GUIText* text = static_cast<GUIText*>(AddComponentUnchecked(*go, ::TypeOf<GUIText>()));
        text->m_Font = PPtr<TextRendering::Font>(&m_Font->font());
        text->m_Text = "H";
        text->m_Anchor = 4;
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0.5f, 0.5f, 0));
        const Rectf camera(0, 0, kSize, kSize);
        const Rectf screen = text->GetScreenRect(camera);
        ASSERT_GT(screen.width, 0);

        // This element is drawn outside an OnGUI event, so the viewport and clear that Repaint
        // would do are done here.
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        ShaderPassContext context;
        GetGlobalShaderState()->CopyTo(context);
        text->RenderGUIElement(camera, context);
        const pixel_test::Image image = Read();
        // Screen rects are y up from the bottom, as the image's rows.
        Box box;
        // LitBox would turn the rows over, so the image is scanned directly to match the screen
        // rect's upward y.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (image.At(x, y)[0] > 0)
                {
                    box.x0 = std::min(box.x0, x);
                    box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x);
                    box.y1 = std::max(box.y1, y);
                }
        ASSERT_FALSE(box.Empty()) << "nothing drawn";
        // The rect is rounded outwards and given one more pixel of slack; the + 1 on the far sides
        // turns an inclusive end into an edge.
        EXPECT_GE(box.x0, (int)floorf(screen.x) - 1);
        EXPECT_LE(box.x1 + 1, (int)ceilf(screen.x + screen.width) + 1);
        EXPECT_GE(box.y0, (int)floorf(screen.y) - 1);
        EXPECT_LE(box.y1 + 1, (int)ceilf(screen.y + screen.height) + 1);
        // Centred on the screen.
        EXPECT_NEAR((box.x0 + box.x1 + 1) * 0.5f, kSize * 0.5f, 2.0f);
        const texttest::Reference glyph = FreeTypeGlyph(u'H');
        EXPECT_EQ(box.Width(), glyph.width);
        EXPECT_EQ(box.Height(), glyph.rows);
        Box top;  // the same box in GUI coordinates, for the coverage check
        top.x0 = box.x0;
        // The highest lit row becomes the top one: a y1 of 38 gives 63 - 38 = 25. The far corner
        // stays unset, since CoverageMismatches does not read it.
        top.y0 = kSize - 1 - box.y1;
        EXPECT_EQ(CoverageMismatches(image, top, glyph, 0, 2), 0);
    }

    // Every TEST_P above runs once per value, each time with a fresh fixture and device.
    INSTANTIATE_TEST_SUITE_P(ES3AndES2, IMGUIPixelGLES,
                             ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));
}

}  // namespace imgui_pixel_gles_tests
