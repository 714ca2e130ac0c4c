/*
 * Checks contexts, layers, the texture cache and screen outputs in two ways: against the recorder,
 * where GL calls are compared as logged text, and against real OpenGL ES 3, where drawn pixels are
 * read back. The function table is process-wide, so the recorder fixture installs it and puts the
 * real one back, while the tests that draw choose the real table themselves. Tests on real GL skip
 * when no context can be created, so a green run may have compared no pixels. Forced statuses and
 * registered outputs also outlive a test unless it undoes them.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <thread>

#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostGraphics.h"

namespace graphics_layer_tests
{

namespace
{
    class RecordingGL : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The table is switched before the context exists, and the log is emptied so that
            // names start at 1 and a test's first GL call has index 0. The index checks below
            // therefore also rely on creating a context and making it current logging nothing.
            host::UseRecordingGL();
            host::RecordingGLReset();
            context = host::CreateGLContext(3);
            ASSERT_NE(context, nullptr);
            ASSERT_TRUE(host::MakeGLContextCurrent(context));
        }
        // GoogleTest runs this even when an assertion in SetUp failed, so the context may be null
        // here. The real table comes back last, so GL calls made while the context goes away still
        // reach the recorder.
        void TearDown() override
        {
            host::MakeGLContextCurrent(nullptr);
            host::DestroyGLContext(context);
            host::UseRealGL();
        }
        host::GLContext* context = nullptr;
    };
}

TEST_F(RecordingGL, LogsCallsAndHandsOutNamesPerKind)
{
    uint32_t names[2] = {};
    host::GL().GenFramebuffers(2, names);
    uint32_t texture = 0;
    host::GL().GenTextures(1, &texture);
    host::GL().BindTexture(GL_TEXTURE_2D, texture);
    int32_t bound = -1;
    // The query is logged too and takes index 3, which is why the invalidate call is looked up at
    // 4. Starting from -1 shows that the recorder wrote the answer.
    host::GL().GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const uint32_t attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    host::GL().InvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, attachments);

    EXPECT_STREQ(host::RecordingGLCallAt(0), "glGenFramebuffers(2) = 1, 2");
    EXPECT_STREQ(host::RecordingGLCallAt(1), "glGenTextures(1) = 1");
    EXPECT_STREQ(host::RecordingGLCallAt(2), "glBindTexture(0xDE1, 1)");
    EXPECT_EQ(bound, 1);
    // The attachments are written out one by one, and their count, 2, is not printed.
    EXPECT_STREQ(host::RecordingGLCallAt(4), "glInvalidateFramebuffer(0x8CA8, 0x8D00, 0x8D20)");
    // Two framebuffers and one texture make 3: names are counted, not the two Gen calls.
    EXPECT_EQ(host::RecordingGLCreatedObjectCount(), 3);
    EXPECT_EQ(host::RecordingGLFind("glBindTexture"), 2);
    // The only match is at index 2, so a search from 3 finds nothing.
    EXPECT_EQ(host::RecordingGLFind("glBindTexture", 3), -1);
    EXPECT_EQ(host::RecordingGLCallAt(99), nullptr);
}

TEST_F(RecordingGL, AnswersTheExtensionsItWasGiven)
{
    host::RecordingGLSetExtensions("GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil");
    EXPECT_STREQ(reinterpret_cast<const char*>(host::GL().GetString(GL_EXTENSIONS)),
                 "GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil");
    // Null stands for no extensions, and GetString must still answer readable text instead of
    // null.
    host::RecordingGLSetExtensions(nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(host::GL().GetString(GL_EXTENSIONS)), "");
}

TEST_F(RecordingGL, LayerStorageFollowsTheBoundRenderbufferAndPresentsCount)
{
    host::EAGLLayer layer;
    layer.SetBounds(100, 50);
    // Storage is sized in pixels: 100 x 50 at scale 2 gives the 200 x 100 in the logged call, and
    // 200 * 100 * 4 = 80000 bytes in the presented image.
    layer.SetContentsScale(2);
    uint32_t renderbuffer = 0;
    host::GL().GenRenderbuffers(1, &renderbuffer);
    // Generating a name does not bind it, and presenting works on the bound renderbuffer, so this
    // must fail.
    EXPECT_FALSE(host::PresentRenderbuffer(context, GL_RENDERBUFFER)) << "nothing bound";
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(host::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, &layer));
    EXPECT_GE(host::RecordingGLFind("glRenderbufferStorage(0x8D41, 0x8058, 200, 100)"), 0);
    EXPECT_EQ(layer.StorageRenderbuffer(), renderbuffer);
    EXPECT_TRUE(host::PresentRenderbuffer(context, GL_RENDERBUFFER));
    EXPECT_EQ(layer.PresentCount(), 1);
    EXPECT_EQ(layer.PresentedImage().size(), 200u * 100u * 4u);

    // Storage from no layer detaches it: the renderbuffer shows nothing any more.
    ASSERT_TRUE(host::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, nullptr));
    EXPECT_EQ(layer.StorageRenderbuffer(), 0u);
    EXPECT_FALSE(host::PresentRenderbuffer(context, GL_RENDERBUFFER));
    // A refused present is not counted.
    EXPECT_EQ(layer.PresentCount(), 1);
}

TEST_F(RecordingGL, LayerWithoutPixelsOrContextNotCurrentGivesNoStorage)
{
    // No bounds are set, so there is no pixel to give storage to.
    host::EAGLLayer empty;
    uint32_t renderbuffer = 0;
    host::GL().GenRenderbuffers(1, &renderbuffer);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    EXPECT_FALSE(host::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, &empty));
    host::EAGLLayer layer;
    layer.SetBounds(4, 4);
    // The layer now has 4 x 4 pixels, so the refusal can only come from this context: it shares
    // objects with the current one but is not current itself.
    host::GLContext* other = host::CreateGLContext(3, context);
    EXPECT_FALSE(host::RenderbufferStorageFromDrawable(other, GL_RENDERBUFFER, &layer));
    EXPECT_EQ(host::GetGLContextShareGroup(other), host::GetGLContextShareGroup(context));
    host::DestroyGLContext(other);
}

TEST_F(RecordingGL, TextureCacheFailsOnDemandAndItsTexturesOwnTheirNames)
{
    host::TextureCache* cache = nullptr;
    // The forced status is a process-wide value that stays until it is set back to 0; left in
    // place, it would fail every later cache creation.
    host::StandInTextureCacheCreateStatus(-6660);
    EXPECT_EQ(host::TextureCacheCreate(context, &cache), -6660);
    EXPECT_EQ(cache, nullptr);
    host::StandInTextureCacheCreateStatus(0);
    ASSERT_EQ(host::TextureCacheCreate(context, &cache), 0);

    const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 8, 8, true, false, true};
    // The width argument decides, not the 8 in the attributes.
    EXPECT_EQ(host::CreatePixelBuffer(0, 8, host::kPixelFormatBGRA, attributes), nullptr);
    host::PixelBuffer* image = host::CreatePixelBuffer(8, 8, host::kPixelFormatBGRA, attributes);
    ASSERT_NE(image, nullptr);

    host::TextureCacheTexture* texture = nullptr;
    host::StandInTextureCacheTextureStatus(-6683);
    EXPECT_EQ(host::TextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, 8, 8, 0x80E1,
                                                       GL_UNSIGNED_BYTE, 0, &texture), -6683);
    EXPECT_EQ(texture, nullptr);
    host::StandInTextureCacheTextureStatus(0);
    // Half the height is refused, since the size must equal the image's 8 x 8. The forced status
    // is already 0, so -6661 comes from the argument check.
    EXPECT_EQ(host::TextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, 8, 4, 0x80E1, GL_UNSIGNED_BYTE, 0,
                                                       &texture), -6661) << "not the image's size";
    ASSERT_EQ(host::TextureCacheCreateTextureFromImage(cache, image, GL_TEXTURE_2D, GL_RGBA, 8, 8, 0x80E1,
                                                       GL_UNSIGNED_BYTE, 0, &texture), 0);
    const uint32_t name = host::TextureCacheTextureName(texture);
    EXPECT_NE(name, 0u);
    // The recorder writes "data" where a pixel pointer was passed, so the match shows that the
    // upload had a source.
    EXPECT_GE(host::RecordingGLFind("glTexImage2D(0xDE1, 0, 0x1908, 8, 8, 0, 0x80E1, 0x1401, data)"), 0) << "the image's bytes";
    host::TextureCacheTextureRelease(texture);
    EXPECT_GE(host::RecordingGLFind(("glDeleteTextures(" + std::to_string(name) + ")").c_str()), 0);
    host::ReleasePixelBuffer(image);
    host::TextureCacheRelease(cache);
    // One counter covers pixel buffers, caches and textures, so 0 also shows that the failed
    // creations above left nothing counted.
    EXPECT_EQ(host::GetLiveTextureCacheObjectCount(), 0);
}

// On Mesa: the presented image holds what was drawn into the layer's renderbuffer.
TEST(RealGL, PresentReadsTheLayersRenderbufferBack)
{
    host::UseRealGL();
    host::GLContext* context = host::CreateGLContext(3);
    if (context == nullptr)
        GTEST_SKIP() << "no OpenGL ES 3 on this machine";
    ASSERT_TRUE(host::MakeGLContextCurrent(context));
    host::EAGLLayer layer;
    // No scale is set, and the image size checked below expects one pixel per unit: 16 * 8 * 4 =
    // 512 bytes.
    layer.SetBounds(16, 8);
    uint32_t renderbuffer = 0, framebuffer = 0;
    host::GL().GenRenderbuffers(1, &renderbuffer);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(host::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, &layer));
    host::GL().GenFramebuffers(1, &framebuffer);
    host::GL().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    host::GL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    host::GL().Viewport(0, 0, 16, 8);
    host::GL().ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    host::GL().Clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(host::PresentRenderbuffer(context, GL_RENDERBUFFER));
    ASSERT_EQ(layer.PresentedImage().size(), 16u * 8u * 4u);
    // The last pixel starts at byte 127 * 4 = 508 of 512, so a readback that stopped early would
    // show here. The clear is uniform, so row order is not tested.
    const uint8_t* last = &layer.PresentedImage()[(16 * 8 - 1) * 4];
    // Bytes are in red, green, blue, alpha order. 0.25 * 255 = 63.75 and 0.75 * 255 = 191.25 round
    // to 64 and 191; 0.5 * 255 = 127.5 may go either way, hence the tolerance of 1.
    EXPECT_NEAR(last[0], 64, 1);
    EXPECT_NEAR(last[1], 128, 1);
    EXPECT_NEAR(last[2], 191, 1);
    EXPECT_EQ(last[3], 255);
    // Names are deleted while their context is still current, as GL needs one to act on.
    host::GL().DeleteFramebuffers(1, &framebuffer);
    host::GL().DeleteRenderbuffers(1, &renderbuffer);
    host::MakeGLContextCurrent(nullptr);
    host::DestroyGLContext(context);
}

TEST(RealGL, ContextsAreCurrentPerThread)
{
    host::GLContext* context = host::CreateGLContext(3);
    if (context == nullptr)
        GTEST_SKIP() << "no OpenGL ES 3 on this machine";
    ASSERT_TRUE(host::MakeGLContextCurrent(context));
    // Starts as the context, so a null afterwards must have been written by the thread. The join
    // comes before the read, so the two never race.
    host::GLContext* seenElsewhere = context;
    std::thread([&] { seenElsewhere = host::GetCurrentGLContext(); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_EQ(host::GetCurrentGLContext(), context);
    host::MakeGLContextCurrent(nullptr);
    host::DestroyGLContext(context);
}

namespace
{
    // Keeps what it was shown.
    class RecordingOutput : public host::ScreenOutput
    {
    public:
        void ShowPresented(const host::PresentedFrame& frame) override
        {
            ++shown;
            width = frame.width;
            height = frame.height;
            readFramebuffer = frame.readFramebuffer;
            // Copies the first pixel, so the test can check it after the call without relying on
            // how long the frame's pixels last. The frame must hold at least one pixel.
            firstPixel.assign(frame.pixels, frame.pixels + 4);
        }
        int shown = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t readFramebuffer = 0;
        std::vector<uint8_t> firstPixel;
    };
}

// A layer's presents reach the outputs of the screen it is shown on, and only those.
TEST(RealGL, PresentsReachTheOutputsOfTheLayersScreen)
{
    host::UseRealGL();
    host::GLContext* context = host::CreateGLContext(3);
    if (context == nullptr)
        GTEST_SKIP() << "no OpenGL ES 3 on this machine";
    ASSERT_TRUE(host::MakeGLContextCurrent(context));
    // Two screens are two addresses: the outputs only compare them.
    static char screens[2];
    const host::Screen* mainScreen = reinterpret_cast<const host::Screen*>(&screens[0]);
    const host::Screen* otherScreen = reinterpret_cast<const host::Screen*>(&screens[1]);
    RecordingOutput onMain, onOther, second;
    ASSERT_TRUE(host::AddScreenOutput(mainScreen, &onMain));
    ASSERT_TRUE(host::AddScreenOutput(otherScreen, &onOther));
    ASSERT_TRUE(host::AddScreenOutput(mainScreen, &second));
    EXPECT_FALSE(host::AddScreenOutput(mainScreen, &onMain)) << "an output is added once";

    host::EAGLLayer layer;
    layer.SetBounds(6, 3);
    uint32_t renderbuffer = 0, framebuffer = 0;
    host::GL().GenRenderbuffers(1, &renderbuffer);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(host::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, &layer));
    host::GL().GenFramebuffers(1, &framebuffer);
    host::GL().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    host::GL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    host::GL().Viewport(0, 0, 6, 3);
    host::GL().ClearColor(1.0f, 0.0f, 0.5f, 1.0f);
    host::GL().Clear(GL_COLOR_BUFFER_BIT);

    // Not on a screen: nothing goes out.
    ASSERT_TRUE(host::PresentRenderbuffer(context, GL_RENDERBUFFER));
    EXPECT_EQ(onMain.shown + onOther.shown + second.shown, 0);

    // The screen is set after storage was made, and the next present must already follow it.
    layer.SetScreen(mainScreen);
    // Presenting takes whichever renderbuffer is bound, so the binding is set afresh instead of
    // relying on what the previous present left.
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(host::PresentRenderbuffer(context, GL_RENDERBUFFER));
    EXPECT_EQ(onMain.shown, 1);
    EXPECT_EQ(second.shown, 1);
    EXPECT_EQ(onOther.shown, 0);
    EXPECT_EQ(onMain.width, 6);
    EXPECT_EQ(onMain.height, 3);
    EXPECT_NE(onMain.readFramebuffer, 0u) << "an output can blit from the layer's storage";
    ASSERT_EQ(onMain.firstPixel.size(), 4u);
    EXPECT_EQ(onMain.firstPixel[0], 255);
    EXPECT_EQ(onMain.firstPixel[1], 0);
    // 0.5 * 255 = 127.5, so 127 and 128 are both right.
    EXPECT_NEAR(onMain.firstPixel[2], 128, 1);

    host::RemoveScreenOutput(&onMain);
    host::GL().BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(host::PresentRenderbuffer(context, GL_RENDERBUFFER));
    EXPECT_EQ(onMain.shown, 1) << "a removed output hears nothing more";
    EXPECT_EQ(second.shown, 2);
    // Outputs are registered by address and these are locals, so they must be removed before the
    // test returns.
    host::RemoveScreenOutput(&onOther);
    host::RemoveScreenOutput(&second);

    host::GL().DeleteFramebuffers(1, &framebuffer);
    host::GL().DeleteRenderbuffers(1, &renderbuffer);
    host::MakeGLContextCurrent(nullptr);
    host::DestroyGLContext(context);
}

TEST(ScreenOutputs, AtMostFourOverAllScreens)
{
    RecordingOutput outputs[5];
    // The address serves only as a distinct, non-null key; no screen is read through it.
    const host::Screen* screen = reinterpret_cast<const host::Screen*>(&outputs);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(host::AddScreenOutput(screen, &outputs[i]));
    EXPECT_FALSE(host::AddScreenOutput(screen, &outputs[4]));
    // Frees a place in the middle, so reuse must not depend on removing the newest output.
    host::RemoveScreenOutput(&outputs[1]);
    EXPECT_TRUE(host::AddScreenOutput(screen, &outputs[4])) << "a removed output's place is free again";
    // Includes outputs[1], which is already gone, so removing an unregistered output must do no
    // harm. The limit spans all screens, and leftovers would take places from other tests.
    for (RecordingOutput& output : outputs)
        host::RemoveScreenOutput(&output);
    // Every place is free by now, so only the null screen can cause the refusal.
    EXPECT_FALSE(host::AddScreenOutput(nullptr, &outputs[0]));
}

}  // namespace graphics_layer_tests
