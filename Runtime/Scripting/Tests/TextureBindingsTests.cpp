// The internal calls of MorvaEngine.Texture, Texture2D and RenderTexture against real textures
// on the recording device: creation from script and its refusal, the readable rule of the
// pixel calls, read-back flags, encoding quality, loading, atlas packing, and the render
// texture's settings and active target.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Rendering/RenderTexture.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScriptBindings/RenderTextureBindings.h"
#include "Runtime/Textures/ScriptBindings/Texture2DBindings.h"
#include "Runtime/Textures/ScriptBindings/TextureBindings.h"
#include "Runtime/Textures/Texture2D.h"

namespace texture_bindings_tests
{

using namespace scripting_test;
using namespace quorax;
using quorax_test::RaisedMessage;

namespace
{
    // Runs the bindings with a managed runtime, a device and graphics capabilities of its own. The
    // device and the capabilities are process-wide, so the fixture puts them in place for each
    // test and takes them back afterwards.
    class TextureBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            // A copy of the whole structure, taken before any change. Tests may therefore alter
            // capabilities freely, as the flip and DXT5 cases do, and teardown restores them all
            // at once.
            m_Saved = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = 4096;
            caps.npotSupport = 2;
            AllowRenderTexturesForTests(caps);
            SetGfxDevice(&m_Device);
            // The render buffer manager starts after the device is set and is cleaned up before
            // the device is removed, so it has a device for its whole life.
            InitializeRenderBufferManager();
        }
        void TearDown() override
        {
            // The active target is released first, so that no render texture is deleted below
            // while it is still selected.
            RenderTexture::SetActive(nullptr);
            for (InstanceID id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    DeleteObjectInternal(object);
            CleanupRenderBufferManager();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Saved;
        }

        // Notes the native object behind a wrapper for teardown and returns it, or null when the
        // wrapper has none. The cast is unchecked, so T must match the wrapper's native type.
        template<class T>
        T* Track(ScriptingObjectPtr wrapper)
        {
            T* native = static_cast<T*>(GetCachedNativePointer(wrapper));
            if (native != nullptr)
                m_Objects.push_back(native->GetInstanceID());
            return native;
        }
        // A texture made by the managed constructor (RGBA32, mipmaps, not linear).
        ScriptingObjectPtr NewTexture(int w, int h, const char* name = "Avatar")
        {
            ScriptingObjectPtr self = Obj(New<MorvaEngine::Texture2D>(w, h));
            Texture2D* texture = Track<Texture2D>(self);
            // EXPECT is used because the fatal ASSERT form needs a function that returns void; the
            // null test that follows keeps a failed creation from crashing the helper.
            EXPECT_NE(texture, nullptr);
            if (texture != nullptr)
                texture->SetName(name);
            return self;
        }
        // Looks the pointer up on each call and dereferences it unchecked, so the texture must
        // still exist.
        static Texture2D& Native(ScriptingObjectPtr self) { return *static_cast<Texture2D*>(GetCachedNativePointer(self)); }

        ManagedManagerScope m_Manager;
        GraphicsCaps m_Saved;
        GradientReadbackGfxDevice m_Device;
        std::vector<InstanceID> m_Objects;
    };

    template<class T>
    ScriptingArrayPtr Arr(const Ref<Array<T>>& array) { return reinterpret_cast<ScriptingArrayPtr>(array.GetObject()); }
    // Copies a managed byte array into a vector so that results can be compared by value. The
    // array must not be null; an element size of 1 makes the length equal to the number of bytes.
    std::vector<uint8_t> Bytes(ScriptingArrayPtr array)
    {
        const uint8_t* data = static_cast<const uint8_t*>(ScriptingArrayElementAddress(array, 1, 0));
        return std::vector<uint8_t>(data, data + ScriptingArrayLength(array));
    }

    // [SECTION] Texture2D creation
    TEST_F(TextureBindingsTest, TheWhiteTextureIsTheEnginesBuiltInOne)
    {
        // Graphics start-up may have made them already.
        const bool made = GetBuiltinWhiteTexture() == nullptr;
        if (made)
            CreateBuiltinTextures();
        ScriptingObjectPtr white = Obj(MorvaEngine::Texture2D::get_whiteTexture());
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(GetCachedNativePointer(white), GetBuiltinWhiteTexture());
        // A second request gives the same managed object, not a new wrapper around the same
        // texture.
        EXPECT_EQ(Obj(MorvaEngine::Texture2D::get_whiteTexture()), white);
        if (made)
            DestroyBuiltinTextures();
    }

    TEST_F(TextureBindingsTest, ScriptsCreateBoundTexturesInTheirColourSpace)
    {
        ScriptingObjectPtr self = Obj(New<MorvaEngine::Texture2D>(100, 50));
        Texture2D* texture = Track<Texture2D>(self);
        ASSERT_NE(texture, nullptr);
        // The link works in both directions: the wrapper leads to the native texture, and the
        // native texture leads back to this same wrapper.
        EXPECT_EQ(GetOrCreateManagedWrapper(texture), self);
        EXPECT_EQ(texture->GetActiveFormat(), kTexFormatRGBA32);
        // The larger side decides the chain: 100, 50, 25, 12, 6, 3 and 1 make seven levels.
        EXPECT_EQ(texture->GetMipmapCount(), 7);
        EXPECT_EQ(texture->GetStoredColorSpace(), 1) << "sRGB data unless linear";
        EXPECT_TRUE(texture->IsUploaded()) << "completed with the after-load step";
        EXPECT_EQ(TextureBindings::Internal_GetWidth(self), 100);
        EXPECT_EQ(TextureBindings::Internal_GetHeight(self), 50);

        ScriptingObjectPtr linear =
            Obj(New<MorvaEngine::Texture2D>(8, 8, (MorvaEngine::TextureFormat)kTexFormatRGB24, false, true));
        Texture2D* flat = Track<Texture2D>(linear);
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(flat->GetActiveFormat(), kTexFormatRGB24);
        EXPECT_EQ(flat->GetMipmapCount(), 1);
        EXPECT_EQ(flat->GetStoredColorSpace(), 0);
    }

    TEST_F(TextureBindingsTest, InvalidParametersRaiseAndLeaveNoTexture)
    {
        dynamic_array<Object*> before(kMemTempAlloc);
        // The textures that exist beforehand are counted, because a failed constructor leaves no
        // wrapper through which a leftover native texture could be found.
        Object::FindObjectsOfType(::TypeOf<Texture2D>(), before);
        LogEntryRecorder log;
        // Each triple differs from 4, 4, 4 in one value, so the refusal can be traced to the
        // width, the height or the format alone.
        for (auto [w, h, format] : {std::tuple{-1, 4, 4}, std::tuple{4, 16385, 4}, std::tuple{4, 4, 28}})
        {
            // The values are captured by copies with the same names, because C++17 does not let a
            // lambda capture a structured binding directly.
            EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&, w = w, h = h, format = format] {
                          New<MorvaEngine::Texture2D>(w, h, (MorvaEngine::TextureFormat)format, false);
                      }),
                      "Failed to create texture because of invalid parameters.");
        }
        dynamic_array<Object*> after(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Texture2D>(), after);
        EXPECT_EQ(after.size(), before.size());
    }

    // [SECTION] The readable rule
    struct PixelCall
    {
        const char* name;
        std::function<void(ScriptingObjectPtr)> call;
    };

    TEST_F(TextureBindingsTest, EveryPixelCallNeedsAReadableTexture)
    {
        // Four colours fill the 2 by 2 block that SetPixels writes, so the array length is not a
        // reason to fail.
        Ref<Array<MorvaEngine::Color>> colors = Array<MorvaEngine::Color>::New(4);
        const Rectf rect(0, 0, 2, 2);
        const PixelCall calls[] = {
            {"GetPixelBilinear", [](ScriptingObjectPtr s) { ColorRGBAf c; Texture2DBindings::INTERNAL_CALL_GetPixelBilinear(s, 0.5f, 0.5f, &c); }},
            {"SetPixels", [&](ScriptingObjectPtr s) { Texture2DBindings::SetPixels(s, 0, 0, 2, 2, Arr(colors), 0); }},
            {"Apply", [](ScriptingObjectPtr s) { Texture2DBindings::Apply(s, 1, 0); }},
            {"ReadPixels", [&](ScriptingObjectPtr s) { Texture2DBindings::INTERNAL_CALL_ReadPixels(s, &rect, 0, 0, 1); }},
            {"EncodeToPNG", [](ScriptingObjectPtr s) { Texture2DBindings::EncodeToPNG(s); }},
            {"EncodeToJPG", [](ScriptingObjectPtr s) { Texture2DBindings::EncodeToJPG(s, 75); }},
        };
        ScriptingObjectPtr self = NewTexture(4, 4);
        {
            LogEntryRecorder quiet;  // read-back outside a frame
            // The calls first run on the readable texture, which shows that their arguments are
            // good and that the exceptions below come from the flag.
            for (const PixelCall& c : calls)
                c.call(self);  // no raise while readable
        }
        // From here the flag is the one thing that changed. The message carries the name given by
        // NewTexture.
        Native(self).SetIsReadable(false);
        for (const PixelCall& c : calls)
            EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { c.call(self); }),
                      "Texture 'Avatar' is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                      "readable in the Texture Import Settings.")
                << c.name;
    }

    // [SECTION] Pixels, read-back and encoding
    TEST_F(TextureBindingsTest, PixelsWrittenAreReadBack)
    {
        ScriptingObjectPtr self = NewTexture(2, 2);
        Ref<Array<MorvaEngine::Color>> colors = Array<MorvaEngine::Color>::New(4);
        // All four texels are the same red, so the bilinear sample at the centre is exactly red
        // whatever weight each texel gets.
        for (int i = 0; i < 4; ++i)
            colors->at(i) = MorvaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
        Texture2DBindings::SetPixels(self, 0, 0, 2, 2, Arr(colors), 0);
        ColorRGBAf read;
        Texture2DBindings::INTERNAL_CALL_GetPixelBilinear(self, 0.5f, 0.5f, &read);
        EXPECT_EQ(read, ColorRGBAf(1, 0, 0, 1));
    }

    TEST_F(TextureBindingsTest, ReadPixelsTruncatesTheRectangleAndFlipsWhenTheDeviceNeedsIt)
    {
        ScriptingObjectPtr self = NewTexture(8, 8);
        Texture2D& texture = Native(self);
        // The fractions are cut from each value separately: x 1, y 2, width 2 and height 2.
        // Cutting the bottom edge instead, 2.9 + 2.9 = 5.8 to 5, would give 5 - 2 = 3 rows.
        const Rectf rect(1.9f, 2.9f, 2.9f, 2.9f);
        LogEntryRecorder quiet;  // read-back outside a frame
        Texture2DBindings::INTERNAL_CALL_ReadPixels(self, &rect, 3, 4, 0);
        std::vector<ColorRGBA32> pixels(64);
        ASSERT_TRUE(texture.GetPixels32(0, pixels.data(), 64));
        // The device answers with the source position in the colours, x in red and y in green. The
        // destination starts at column 3, row 4, so index 4 * 8 + 3 must hold source pixel 1, 2.
        EXPECT_EQ(pixels[4 * 8 + 3].r, 1);
        EXPECT_EQ(pixels[4 * 8 + 3].g, 2);
        EXPECT_EQ(pixels[5 * 8 + 4].g, 3) << "two rows and columns";
        EXPECT_EQ(pixels[6 * 8 + 3].b, 0xCD) << "the third row was not read";

        // Teardown restores this capability with the others.
        GetGraphicsCaps().readbackNeedsFlip = true;
        Texture2DBindings::INTERNAL_CALL_ReadPixels(self, &rect, 3, 4, 0);
        ASSERT_TRUE(texture.GetPixels32(0, pixels.data(), 64));
        // The same two source rows land in the same place but in reverse order: row 4 now holds
        // source row 3, and row 5 holds source row 2.
        EXPECT_EQ(pixels[4 * 8 + 3].g, 3) << "rows flipped";
        EXPECT_EQ(pixels[5 * 8 + 3].g, 2);
    }

    TEST_F(TextureBindingsTest, JpegQualityIsClampedToZeroToHundred)
    {
        ScriptingObjectPtr self = NewTexture(16, 16);
        Texture2D& texture = Native(self);
        // The test writes through a view of level 0, with RowPtr for the row start so that it
        // needs no assumption about the distance between rows.
        ImageView level;
        ASSERT_TRUE(texture.GetWritableImage(level, 0, 0));
        // A gradient instead of one flat colour, because detail makes the encoded bytes depend on
        // the quality. The largest value is 15 * 16 = 240, which fits a byte.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                memcpy(level.GetRowPtr(y) + x * 4, std::vector<uint8_t>{(uint8_t)(x * 16), (uint8_t)(y * 16), 90, 255}.data(), 4);
        // Each pair holds the quality a script asks for and the one that must be used. The native
        // encoder runs with the second and the binding with the first, and equal bytes show the
        // clamping.
        for (auto [asked, used] : {std::pair{150, 100}, std::pair{-5, 0}, std::pair{60, 60}})
        {
            dynamic_array<uint8_t> expected(kMemDefault);
            ASSERT_TRUE(texture.EncodeToJPG(expected, used));
            const std::vector<uint8_t> bytes = Bytes(Texture2DBindings::EncodeToJPG(self, asked));
            EXPECT_EQ(bytes, std::vector<uint8_t>(expected.begin(), expected.end())) << asked;
        }
        const std::vector<uint8_t> png = Bytes(Texture2DBindings::EncodeToPNG(self));
        // A PNG file opens with an eight-byte signature whose first byte is 0x89; the size is
        // checked before that byte is read.
        ASSERT_GE(png.size(), 8u);
        EXPECT_EQ(png[0], 0x89);
    }

    TEST_F(TextureBindingsTest, AFailedEncodingGivesNull)
    {
        // The block-compressed format is what makes the encoding fail. The texture is still
        // readable, so the readable check does not raise and the binding returns null.
        ScriptingObjectPtr self = Obj(New<MorvaEngine::Texture2D>(4, 4, (MorvaEngine::TextureFormat)kTexFormatDXT1, false));
        Track<Texture2D>(self);
        LogEntryRecorder log;
        EXPECT_EQ(Texture2DBindings::EncodeToPNG(self), nullptr);
    }

    // [SECTION] Loading
    TEST_F(TextureBindingsTest, LoadImageDecodesIntoTheTexture)
    {
        std::vector<uint8_t> pixels(4 * 4 * 4, 0x40);
        dynamic_array<uint8_t> file(kMemDefault);
        // Makes a real PNG in memory: 4 by 4 pixels of 4 bytes, so a row takes 16 bytes and the
        // picture 64.
        ASSERT_TRUE(EncodeImageToPNG(ImageView(4, 4, 16, kTexFormatRGBA32, pixels.data()), file));
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)file.size());
        memcpy(&bytes->at(0), file.data(), file.size());

        ScriptingObjectPtr self = NewTexture(2, 2);
        EXPECT_TRUE(Texture2DBindings::LoadImage(self, Arr(bytes), 0));
        // The texture began as 2 by 2 RGBA32; loading replaces both its size and its format with
        // those of the decoded picture.
        EXPECT_EQ(Native(self).GetDataWidth(), 4);
        EXPECT_EQ(Native(self).GetActiveFormat(), kTexFormatARGB32);

        // A DXT texture asks for a compressed result; the picture still loads uncompressed.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = true;
        ScriptingObjectPtr dxt = Obj(New<MorvaEngine::Texture2D>(4, 4, (MorvaEngine::TextureFormat)kTexFormatDXT5, false));
        Track<Texture2D>(dxt);
        EXPECT_TRUE(Texture2DBindings::LoadImage(dxt, Arr(bytes), 1));
        EXPECT_EQ(Native(dxt).GetActiveFormat(), kTexFormatARGB32);
        // The last argument was 1 this time, and the texture gives up its readable copy after the
        // upload.
        EXPECT_FALSE(Native(dxt).IsReadable());

        // No bytes: the error image, and still loaded.
        EXPECT_TRUE(Texture2DBindings::LoadImage(self, nullptr, 0));
        // The placeholder is 8 by 8 in RGB24, which differs from the 4 by 4 picture loaded before,
        // so a texture left unchanged would be noticed.
        EXPECT_EQ(Native(self).GetDataWidth(), 8);
        EXPECT_EQ(Native(self).GetActiveFormat(), kTexFormatRGB24);
    }

    // [SECTION] Atlas packing
    TEST_F(TextureBindingsTest, PackTexturesLeavesOutUnreadableTexturesOnce)
    {
        ScriptingObjectPtr atlas = NewTexture(4, 4, "Atlas");
        ScriptingObjectPtr red = NewTexture(32, 32, "Red");
        ScriptingObjectPtr hidden = NewTexture(32, 32, "Hidden");
        Native(hidden).SetIsReadable(false);
        // The unreadable texture comes first, the readable one second, and slot 2 stays null.
        // Rectangles returned in packing order instead of input order would then end up in the
        // wrong slots.
        Ref<Array<Ref<MorvaEngine::Texture2D>>> inputs = Array<Ref<MorvaEngine::Texture2D>>::New(3);
        inputs->at(0) = Ref<MorvaEngine::Texture2D>::FromObject(reinterpret_cast<QuoraxObject*>(hidden));
        inputs->at(1) = Ref<MorvaEngine::Texture2D>::FromObject(reinterpret_cast<QuoraxObject*>(red));

        // Recording starts after the textures are made, so the entries below come from packing.
        LogEntryRecorder log;
        ScriptingArrayPtr rects = Texture2DBindings::PackTextures(atlas, Arr(inputs), 0, 2048, 0);
        const auto entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "Texture atlas needs textures to have Readable flag set!");
        // Inputs that were left out keep their slot as an empty rectangle, so the result can be
        // indexed like the input array.
        ASSERT_EQ(ScriptingArrayLength(rects), 3);
        const Rectf* r = static_cast<const Rectf*>(ScriptingArrayElementAddress(rects, sizeof(Rectf), 0));
        EXPECT_EQ(r[0], Rectf(0, 0, 0, 0));
        // Without padding a single 32 by 32 texture needs an atlas of exactly its own size, and
        // its rectangle spans 0 to 1 both ways.
        EXPECT_EQ(r[1], Rectf(0, 0, 1, 1)) << "the one readable texture fills the atlas";
        EXPECT_EQ(r[2], Rectf(0, 0, 0, 0)) << "a null entry";
        EXPECT_EQ(Native(atlas).GetDataWidth(), 32);
        EXPECT_TRUE(Native(atlas).IsReadable());
    }

    TEST_F(TextureBindingsTest, PackTexturesGivesNullWhenNothingFits)
    {
        ScriptingObjectPtr atlas = NewTexture(4, 4, "Atlas");
        Ref<Array<Ref<MorvaEngine::Texture2D>>> inputs = Array<Ref<MorvaEngine::Texture2D>>::New(5);
        for (int i = 0; i < 5; ++i)
            inputs->at(i) = Ref<MorvaEngine::Texture2D>::FromObject(reinterpret_cast<QuoraxObject*>(NewTexture(4, 4)));
        // The atlas may be 8 by 8 at most, which holds four textures of 4 by 4; the fifth does not
        // fit. The last argument asks for an unreadable atlas, so a texture that is still readable
        // shows that packing stopped before that step.
        EXPECT_EQ(Texture2DBindings::PackTextures(atlas, Arr(inputs), 0, 8, 1), nullptr);
        EXPECT_TRUE(Native(atlas).IsReadable()) << "nothing applied";
    }

    // [SECTION] Texture
    TEST_F(TextureBindingsTest, TheSharedTextureProperties)
    {
        // The sides differ, so a texel size with width and height swapped would be caught.
        ScriptingObjectPtr self = NewTexture(64, 16);
        Native(self).SetWrapMode(1);
        EXPECT_EQ(TextureBindings::get_wrapMode(self), 1);
        TextureBindings::set_mipMapBias(self, -0.5f);
        EXPECT_EQ(Native(self).GetMipMapBias(), -0.5f);
        Vector2f texel;
        TextureBindings::INTERNAL_get_texelSize(self, &texel);
        EXPECT_EQ(texel, Vector2f(1.0f / 64, 1.0f / 16));
    }

    // [SECTION] RenderTexture
    class RenderTextureBindingsTest : public TextureBindingsTest
    {
    protected:
        ScriptingObjectPtr NewRenderTexture(int w, int h, int depth)
        {
            ScriptingObjectPtr self = Obj(New<MorvaEngine::RenderTexture>(w, h, depth));
            EXPECT_NE(Track<RenderTexture>(self), nullptr);
            return self;
        }
        static RenderTexture& RT(ScriptingObjectPtr self) { return *static_cast<RenderTexture*>(GetCachedNativePointer(self)); }
    };

    TEST_F(RenderTextureBindingsTest, ScriptsCreateMarkedRenderTextures)
    {
        ScriptingObjectPtr self = NewRenderTexture(320, 200, 24);
        EXPECT_EQ(GetOrCreateManagedWrapper(&RT(self)), self);
        EXPECT_NE(RT(self).GetFlags() & RenderTexture::kFlagCreatedFromScript, 0u);
        EXPECT_EQ(RenderTextureBindings::Internal_GetWidth(self), 320);
        EXPECT_EQ(RenderTextureBindings::Internal_GetHeight(self), 200);
        // The size can still change here because the surface has not been created yet, as the last
        // check confirms. The test for created textures below covers the refusal.
        RenderTextureBindings::Internal_SetWidth(self, 64);
        RenderTextureBindings::Internal_SetHeight(self, 32);
        EXPECT_EQ(RT(self).GetWidth(), 64);
        EXPECT_EQ(RT(self).GetHeight(), 32);
        RenderTextureBindings::set_format(self, 2);
        EXPECT_EQ(RT(self).GetColorFormat(), 2);
        EXPECT_FALSE(RT(self).IsCreated());
    }

    TEST_F(RenderTextureBindingsTest, DepthBitsChooseTheDepthFormat)
    {
        ScriptingObjectPtr self = NewRenderTexture(16, 16, 0);
        // 1 to 16 bits give format 1, more than 16 give format 2, and zero or less gives none. The
        // pairs 17 and 1 sit off the usual values, so they show that ranges are used, not exact
        // matches.
        for (auto [bits, format] : {std::pair{24, 2}, std::pair{16, 1}, std::pair{17, 2}, std::pair{1, 1}, std::pair{0, 0},
                                    std::pair{-8, 0}})
        {
            RenderTextureBindings::set_depth(self, bits);
            EXPECT_EQ(RT(self).GetDepthFormat(), format) << bits;
        }
    }

    TEST_F(RenderTextureBindingsTest, SizeAndSRGBAreRefusedOnceCreated)
    {
        ScriptingObjectPtr self = NewRenderTexture(16, 16, 0);
        // The flag is set before creation so that the refused attempt to clear it has something to
        // leave behind.
        RT(self).SetFlags(RT(self).GetFlags() | RenderTexture::kFlagSRGB);
        ASSERT_TRUE(RT(self).Create());
        LogEntryRecorder log;
        RenderTextureBindings::Internal_SetWidth(self, 32);
        RenderTextureBindings::Internal_SetHeight(self, 32);
        RenderTextureBindings::Internal_SetSRGBReadWrite(self, 0);
        const auto entries = log.Entries();
        // The three refusals are logged instead of raised, so the calls return normally and the
        // old values must be checked as well.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].message, "Setting width of already created render texture is not supported!");
        EXPECT_EQ(entries[1].message, "Setting height of already created render texture is not supported!");
        EXPECT_EQ(entries[2].message, "Setting sRGB mode of already created render texture is not supported!");
        EXPECT_EQ(RT(self).GetWidth(), 16);
        EXPECT_NE(RT(self).GetFlags() & RenderTexture::kFlagSRGB, 0u);
    }

    TEST_F(RenderTextureBindingsTest, TheActiveTargetAndTheBackBuffer)
    {
        ScriptingObjectPtr self = NewRenderTexture(16, 16, 0);
        RenderTextureBindings::set_active(self);
        EXPECT_EQ(RenderTextureBindings::get_active(), self);
        EXPECT_TRUE(RT(self).IsCreated()) << "activation creates it";
        EXPECT_FALSE(m_Device.IsActiveRenderTargetBackBuffer());
        // Null is a valid argument and stands for the back buffer, so the device's own state is
        // checked next to the value the binding reports.
        RenderTextureBindings::set_active(nullptr);
        EXPECT_EQ(RenderTextureBindings::get_active(), nullptr);
        EXPECT_TRUE(m_Device.IsActiveRenderTargetBackBuffer());

        // Deletes the native texture while the managed wrapper lives on, which is the state a
        // script is in when it keeps a reference to a destroyed texture. Teardown finds no object
        // for its ID and skips it.
        DeleteObjectInternal(&RT(self));
        RenderTextureBindings::set_active(self);
        EXPECT_EQ(RenderTextureBindings::get_active(), nullptr) << "a destroyed texture selects the back buffer";
    }
}

}  // namespace texture_bindings_tests
