// The OpenGL ES surface steps, as call sequences on the GL recorder and surface records on
// the engine stand-in; one case on Mesa's real GL.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <GLES3/gl3.h>

#include <string>

#include "Classes/Morva/GlesHelper.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Graphics/TextureCache.h"

namespace gles_surface_tests
{

namespace
{
    struct SurfaceCase
    {
        const char* name;
        int api;
        GlesSurfaceSupport support;
        uint32_t targetWidth, targetHeight;  // the system size is 64 × 32
        int32_t samples;
        bool disableDepth;
    };

    // Holds one surface on a 64 × 32 layer. Make builds it, Present runs one prepare and present
    // pair, and the tests then read the GL recorder, the engine's surface records or the surface's
    // own fields.
    class GlesSurface : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            shell_test::ResetShellWorld();
            layer.SetBounds(64, 32);
        }
        void TearDown() override
        {
            DestroyAll();
            host::MakeGLContextCurrent(nullptr);
            host::DestroyGLContext(surface.context);
            host::StandInTextureCacheCreateStatus(0);
            host::StandInTextureCacheTextureStatus(0);
            shell_test::ResetShellWorld();
        }

        // The surface is overwritten without being released, so a test that calls this twice must
        // first call DestroyAll and destroy the context. The assertion inside leaves only this
        // function, not the calling test.
        void Make(int api, const GlesSurfaceSupport& support, uint32_t targetWidth, uint32_t targetHeight,
                  int32_t samples, bool disableDepth, bool useCache = false)
        {
            SetGlesSurfaceSupport(support);
            surface = MorvaDisplaySurfaceGLES{};
            surface.api = api;
            surface.layer = &layer;
            surface.context = host::CreateGLContext(api);
            ASSERT_NE(surface.context, nullptr);
            surface.systemWidth = 64;
            surface.systemHeight = 32;
            surface.targetWidth = targetWidth;
            surface.targetHeight = targetHeight;
            // Without multisampling support the requested count is dropped: samples 4 becomes 0
            // and the surface is built as a plain one.
            surface.sampleCount = support.supportsMSAA ? samples : 0;
            surface.disableDepthAndStencil = disableDepth ? 1 : 0;
            surface.useCVTextureCache = useCache ? 1 : 0;
            // The engine buffers come last because they wrap renderbuffers, framebuffers and
            // textures that the earlier steps make.
            CreateSystemSurfaceGLES(&surface);
            CreateTargetSurfaceGLES(&surface);
            CreateDepthBufferGLES(&surface);
            CreateEngineBuffersGLES(&surface);
        }

        // A null context means nothing was made. The context itself is left to the caller. Some
        // tests destroy a part by hand and TearDown then comes through here again, so the destroy
        // steps must accept parts that are already gone.
        void DestroyAll()
        {
            if (surface.context == nullptr)
                return;
            DestroySystemSurfaceGLES(&surface);
            DestroyTargetSurfaceGLES(&surface);
            DestroyDepthBufferGLES(&surface);
            DestroyEngineBuffersGLES(&surface);
        }

        // Prepare and present; the GL calls they made.
        std::vector<std::string> Present()
        {
            // The GL record is not cleared, only read from this index on, so calls made while
            // building stay searchable. The engine's surface calls are cleared instead. Index 0 of
            // the result is thus the first GL call of PreparePresentGLES.
            const int from = host::RecordingGLCallCount();
            PlayerRecordingSurfaceCalls().clear();
            PreparePresentGLES(&surface);
            PresentSurfaceGLES(&surface);
            std::vector<std::string> calls;
            for (int i = from; i < host::RecordingGLCallCount(); ++i)
                calls.push_back(host::RecordingGLCallAt(i));
            return calls;
        }

        // Matches the start of a call, so a caller may leave out trailing arguments or give just
        // the function name to rule out every use of it.
        static bool Has(const std::vector<std::string>& calls, const std::string& prefix)
        {
            for (const std::string& call : calls)
                if (call.compare(0, prefix.size(), prefix) == 0)
                    return true;
            return false;
        }

        // Looks at the engine's surface calls, which Present clears first, so the answer concerns
        // the latest Present only.
        static bool Blitted()
        {
            for (const std::string& call : PlayerRecordingSurfaceCalls())
                if (call.rfind("BlitTargetToSystemSurface", 0) == 0)
                    return true;
            return false;
        }

        host::EAGLLayer layer;
        MorvaDisplaySurfaceGLES surface = {};
    };

    // The order is discard, multisampling, packed depth-stencil.
    const GlesSurfaceSupport kAll = {true, true, true};
}

// When the target has the system size and there are no samples, no intermediate target is needed:
// the engine's colour buffer wraps the system renderbuffer itself, and there is no separate system
// pair to copy into.
TEST_F(GlesSurface, EqualSizesWithoutMultisamplingRenderStraightIntoTheLayer)
{
    Make(3, kAll, 64, 32, 0, false);
    EXPECT_EQ(surface.targetFramebuffer, 0u);
    EXPECT_EQ(surface.targetColorRT, 0u);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.systemDepthBuffer, nullptr);
    EXPECT_GE(host::RecordingGLFind("glRenderbufferStorage(0x8D41, 0x8058, 64, 32)"), 0) << "GL_RGBA8 from the layer";
    EXPECT_EQ(surface.colorFormat, 0x8058u);
    const RecordedSurface* color = PlayerRecordingSurface(surface.engineColorBuffer);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->renderbuffer, surface.systemColorRenderbuffer);
    EXPECT_EQ(color->framebuffer, surface.systemFramebuffer);
    const std::vector<std::string> calls = Present();
    // Two kinds of copy are ruled out: the engine's blit from target to system surface, and a GL
    // resolve.
    EXPECT_FALSE(Blitted());
    EXPECT_FALSE(Has(calls, "glBlitFramebuffer"));
    EXPECT_EQ(layer.PresentCount(), 1);
}

// Equal sizes need no target texture even with samples. The multisampled framebuffer resolves
// directly into the system one, so there is no resolve buffer and no engine blit.
TEST_F(GlesSurface, MultisamplingAtEqualSizesResolvesIntoTheSystemFramebuffer)
{
    Make(3, kAll, 64, 32, 4, false);
    EXPECT_EQ(surface.targetColorRT, 0u);
    ASSERT_NE(surface.msaaFramebuffer, 0u);
    EXPECT_GE(host::RecordingGLFind("glRenderbufferStorageMultisample(0x8D41, 4, 0x8058, 64, 32)"), 0);
    EXPECT_EQ(surface.resolveColorBuffer, nullptr);
    const std::vector<std::string> calls = Present();
    // GL object names are handed out at run time, so the expected calls are put together from the
    // surface's fields.
    const std::string readMsaa = "glBindFramebuffer(0x8CA8, " + std::to_string(surface.msaaFramebuffer) + ")";
    const std::string drawSystem = "glBindFramebuffer(0x8CA9, " + std::to_string(surface.systemFramebuffer) + ")";
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], readMsaa);
    EXPECT_EQ(calls[1], drawSystem);
    // The invalidation names the same binding point as calls[0], so it applies to the multisampled
    // framebuffer. The first three calls are pinned by position, while the resolve is accepted
    // anywhere in the list.
    EXPECT_EQ(calls[2], "glInvalidateFramebuffer(0x8CA8, 0x8D00, 0x8D20)");
    EXPECT_TRUE(Has(calls, "glBlitFramebuffer(0, 0, 64, 32, 0, 0, 64, 32, 0x4000, 0x2600)"));
    EXPECT_FALSE(Blitted());
}

// A multisample resolve in OpenGL ES 3 cannot scale, so going from 32 × 16 to 64 × 32 takes two
// steps: a resolve at 32 × 16 into the target texture, then the engine's blit from that texture to
// the system surface.
TEST_F(GlesSurface, MultisamplingWithASmallerTargetResolvesIntoTheTargetThenBlits)
{
    Make(3, kAll, 32, 16, 4, false);
    ASSERT_NE(surface.targetColorRT, 0u);
    const RecordedSurface* resolve = PlayerRecordingSurface(surface.resolveColorBuffer);
    ASSERT_NE(resolve, nullptr);
    EXPECT_EQ(resolve->texture, surface.targetColorRT);
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    // The system depth buffer exists only to accompany the colour buffer in the blit, so it is a
    // record without storage.
    EXPECT_TRUE(PlayerRecordingSurface(surface.systemDepthBuffer)->storageless);
    const std::vector<std::string> calls = Present();
    EXPECT_EQ(calls[1], "glBindFramebuffer(0x8CA9, " + std::to_string(surface.targetFramebuffer) + ")");
    EXPECT_TRUE(Has(calls, "glBlitFramebuffer(0, 0, 32, 16, 0, 0, 32, 16"));
    const std::vector<std::string> expected = {"BlitTargetToSystemSurface(texture " +
                                               std::to_string(surface.targetColorRT) + ", color, depth)"};
    // Other surface calls may be recorded as well. Filtering first and comparing the whole list
    // then shows that there was exactly one blit and that it read the target texture.
    std::vector<std::string> blits;
    for (const std::string& call : PlayerRecordingSurfaceCalls())
        if (call.rfind("BlitTargetToSystemSurface", 0) == 0)
            blits.push_back(call);
    EXPECT_EQ(blits, expected);
}

TEST_F(GlesSurface, WithoutDepthTheEngineDepthIsAPlaceholder)
{
    Make(3, kAll, 64, 32, 0, true);
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    // The engine still gets a depth buffer, never null, when no depth renderbuffer was made; the
    // record just has no storage behind it.
    const RecordedSurface* depth = PlayerRecordingSurface(surface.engineDepthBuffer);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->storageless);
    EXPECT_FALSE(depth->isColor);
}

TEST_F(GlesSurface, OpenGLES2WithoutTheDiscardExtensionInvalidatesNothing)
{
    // Multisampling without the discard extension still gets its storage.
    Make(2, {false, true, false}, 64, 32, 4, false);
    EXPECT_GE(host::RecordingGLFind("glRenderbufferStorageMultisampleAPPLE(0x8D41, 4, 0x8058, 64, 32)"), 0);
    // The format here is the one depthFormat holds when packed depth-stencil is not supported, so
    // this is the depth storage, with the same 4 samples as the colour storage above.
    EXPECT_GE(host::RecordingGLFind("glRenderbufferStorageMultisampleAPPLE(0x8D41, 4, 0x81A6, 64, 32)"), 0);
    const std::vector<std::string> calls = Present();
    // OpenGL ES 2 has no glBlitFramebuffer in its core, so the resolve goes through the
    // extension's own call, which takes its source and destination from the bound framebuffers.
    EXPECT_TRUE(Has(calls, "glResolveMultisampleFramebufferAPPLE()"));
    EXPECT_FALSE(Has(calls, "glDiscardFramebufferEXT"));
    EXPECT_FALSE(Has(calls, "glInvalidateFramebuffer"));
}

TEST_F(GlesSurface, OpenGLES2WithDiscardDiscardsInsteadOfInvalidating)
{
    Make(2, {true, false, false}, 64, 32, 0, false);
    const std::vector<std::string> calls = Present();
    EXPECT_TRUE(Has(calls, "glDiscardFramebufferEXT(0x8CA9, 0x8D00, 0x8D20)"));
    EXPECT_FALSE(Has(calls, "glInvalidateFramebuffer"));
}

TEST_F(GlesSurface, DepthFormatFollowsPackedDepthStencil)
{
    Make(3, kAll, 64, 32, 0, false);
    EXPECT_EQ(surface.depthFormat, 0x88F0u);
    EXPECT_GE(host::RecordingGLFind("glFramebufferRenderbuffer(0x8CA9, 0x8D20, 0x8D41"), 0) << "stencil attachment";
    // The second Make overwrites the surface, so the first one and its context have to go before
    // it. The recorder is emptied too: otherwise the stencil attachment of the first half would
    // still be found, and the last check, which expects -1, would fail.
    DestroyAll();
    host::DestroyGLContext(surface.context);
    host::RecordingGLReset();
    Make(2, {true, false, false}, 64, 32, 0, false);
    EXPECT_EQ(surface.depthFormat, 0x81A6u);
    EXPECT_EQ(host::RecordingGLFind("glFramebufferRenderbuffer(0x8CA9, 0x8D20"), -1);
}

TEST_F(GlesSurface, DestroyingTheSystemSurfaceAloneAlsoDeletesTheDepthBuffer)
{
    Make(3, kAll, 64, 32, 0, false);
    // The name is kept because destroying sets the field to 0, and the delete call is looked up by
    // that name.
    const uint32_t depth = surface.depthRenderbuffer;
    ASSERT_NE(depth, 0u);
    DestroySystemSurfaceGLES(&surface);
    EXPECT_EQ(surface.depthRenderbuffer, 0u);
    EXPECT_GE(host::RecordingGLFind(("glDeleteRenderbuffers(" + std::to_string(depth) + ")").c_str()), 0);
}

// Covers who owns the target texture. From the cache, its name belongs to the cache object; after
// a failure in either cache call, the surface makes a texture itself and has to delete it.
TEST_F(GlesSurface, TheCacheTargetUsesBGRAAndAFailingCacheFallsBackToAnOrdinaryTexture)
{
    // The last argument asks for the cache. That alone brings a target texture into being: the
    // same sizes and samples without it leave targetColorRT at 0.
    Make(3, kAll, 64, 32, 0, false, true);
    ASSERT_NE(surface.cvTextureCacheTexture, nullptr);
    EXPECT_EQ(surface.targetColorRT, host::TextureCacheTextureName(surface.cvTextureCacheTexture));
    EXPECT_GE(host::RecordingGLFind("glTexImage2D(0xDE1, 0, 0x1908, 64, 32, 0, 0x80E1, 0x1401"), 0);
    DestroyAll();
    host::DestroyGLContext(surface.context);
    EXPECT_EQ(host::GetLiveTextureCacheObjectCount(), 0);

    struct Failure
    {
        // True makes the creation of the cache fail, false lets that succeed and makes the texture
        // from the image fail.
        bool cache;
        const char* printed;
    };
    const Failure failures[] = {{true, "Error at CVOpenGLESTextureCacheCreate: -6660\n"},
                                {false, "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6660\n"}};
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.printed);
        host::StandInTextureCacheCreateStatus(failure.cache ? -6660 : 0);
        host::StandInTextureCacheTextureStatus(failure.cache ? 0 : -6660);
        host::RecordingGLReset();
        testing::internal::CaptureStdout();
        Make(3, kAll, 64, 32, 0, false, true);
        // The whole output is compared, so the failure is printed once and nothing else is.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), failure.printed);
        // Holds for both failures. In the second the cache had already been created, so the
        // fallback has to release it, which the live count at the end of the loop confirms.
        EXPECT_EQ(surface.cvTextureCache, nullptr);
        ASSERT_NE(surface.targetColorRT, 0u);
        EXPECT_GE(host::RecordingGLFind("glTexImage2D(0xDE1, 0, 0x1908, 64, 32, 0, 0x1908, 0x1401, null)"), 0);
        const uint32_t texture = surface.targetColorRT;
        // Destroyed on its own so that the delete can be tied to this step. DestroyAll then runs
        // the same step on an already emptied target.
        DestroyTargetSurfaceGLES(&surface);
        EXPECT_GE(host::RecordingGLFind(("glDeleteTextures(" + std::to_string(texture) + ")").c_str()), 0)
            << "the ordinary texture is the surface's to delete";
        DestroyAll();
        host::DestroyGLContext(surface.context);
        // TearDown still looks at this field after the loop. Null makes its DestroyAll return
        // early instead of working on a context that is gone.
        surface.context = nullptr;
        EXPECT_EQ(host::GetLiveTextureCacheObjectCount(), 0);
    }
}

TEST_F(GlesSurface, PresentingCreatesNoGLObject)
{
    // Multisampling with a smaller target takes the longest way to the screen, a resolve and then
    // a blit, so any object created per frame would show here. Presenting twice also catches one
    // made only on a later frame.
    Make(3, kAll, 32, 16, 4, false);
    const int created = host::RecordingGLCreatedObjectCount();
    const int surfaces = PlayerRecordingLiveSurfaceCount();
    Present();
    Present();
    EXPECT_EQ(host::RecordingGLCreatedObjectCount(), created);
    EXPECT_EQ(PlayerRecordingLiveSurfaceCount(), surfaces);
}

TEST_F(GlesSurface, RecreatingReplacesTheScreenWrappersWithoutLeakingThem)
{
    Make(3, kAll, 32, 16, 4, false);
    const int surfaces = PlayerRecordingLiveSurfaceCount();
    // Called again with no destroy in between. The live count stays the same because the old
    // wrappers are released as the new ones replace them.
    CreateEngineBuffersGLES(&surface);
    EXPECT_EQ(PlayerRecordingLiveSurfaceCount(), surfaces);
    DestroyEngineBuffersGLES(&surface);
    EXPECT_EQ(surface.engineColorBuffer, nullptr);
    EXPECT_EQ(surface.resolveColorBuffer, nullptr);
    // This configuration has five wrappers: the engine's colour and depth, the resolve colour, and
    // the system colour and depth.
    EXPECT_EQ(PlayerRecordingLiveSurfaceCount(), surfaces - 5);
}

TEST_F(GlesSurface, ScopesSwitchToTheSurfaceContextAndBack)
{
    host::GLContext* outer = host::CreateGLContext(3);
    host::GLContext* inner = host::CreateGLContext(3, outer);
    ASSERT_TRUE(host::MakeGLContextCurrent(outer));
    PlayerRecordingSurfaceCalls().clear();
    {
        EAGLContextScope scope(inner);
        EXPECT_EQ(host::GetCurrentGLContext(), inner);
        // Entering the outer scope and leaving it give the two notifications expected below. The
        // inner scope finds its context already current, so it adds none, neither on entry nor on
        // exit.
        EAGLContextScope same(inner);  // already current: nothing to switch
    }
    EXPECT_EQ(host::GetCurrentGLContext(), outer);
    const std::vector<std::string> expected = {"NotifyCurrentContextGLES(context)", "NotifyCurrentContextGLES(context)"};
    EXPECT_EQ(PlayerRecordingSurfaceCalls(), expected);
    MorvaDisplaySurfaceMTL metal = {};
    metal.api = 4;
    {
        // A surface whose api is 4 has no GL context to switch to, so the scope leaves the current
        // one alone.
        EAGLContextScope scope(&metal);
        EXPECT_EQ(host::GetCurrentGLContext(), outer);
    }
    host::GLContext* shared = CreateSharedContextGLES(inner);
    // Sharing carries over: the new context is made from inner, which shares with outer, so all
    // three are in one group.
    EXPECT_EQ(host::GetGLContextShareGroup(shared), host::GetGLContextShareGroup(outer));
    EXPECT_EQ(host::GetGLContextAPI(shared), 3);
    EXPECT_EQ(CreateSharedContextGLES(nullptr), nullptr);
    host::MakeGLContextCurrent(nullptr);
    host::DestroyGLContext(shared);
    host::DestroyGLContext(inner);
    host::DestroyGLContext(outer);
}

TEST(GlesSurfaceDeath, InitRenderingRequiresAnOpenGLESInterface)
{
    // The statement runs in a child process, so the abort does not end the test run. The expected
    // text is a regular expression, hence the escaped bars.
    EXPECT_DEATH(InitRenderingGLESForAPI(4), "api == apiOpenGLES2 \\|\\| api == apiOpenGLES3");
}

TEST(GlesSurfaceSupportFlags, OpenGLES2ReadsTheExtensionsAndOpenGLES3HasThemAll)
{
    // This test does not use the fixture, so it picks the recording GL itself before setting the
    // extensions.
    host::UseRecordingGL();
    host::RecordingGLSetExtensions("GL_APPLE_framebuffer_multisample GL_OES_packed_depth_stencil");
    InitRenderingGLESForAPI(2);
    EXPECT_FALSE(GetGlesSurfaceSupport().supportsDiscard);
    EXPECT_TRUE(GetGlesSurfaceSupport().supportsMSAA);
    EXPECT_TRUE(GetGlesSurfaceSupport().supportsPackedDepthStencil);
    host::RecordingGLSetExtensions("");
    InitRenderingGLESForAPI(3);
    EXPECT_TRUE(GetGlesSurfaceSupport().supportsDiscard && GetGlesSurfaceSupport().supportsMSAA &&
                GetGlesSurfaceSupport().supportsPackedDepthStencil);
    // The flags are global, so they are cleared for whichever test runs next.
    SetGlesSurfaceSupport({});
}

// On Mesa's OpenGL ES 3: what the engine clears its colour buffer to reaches the layer (or,
// with a smaller target, the target texture; the copy to the screen is the back end's).
namespace
{
    struct RealCase
    {
        const char* name;
        uint32_t targetWidth, targetHeight;
        int32_t samples;
        bool disableDepth;
    };

    // Repeats the build and present steps of the base fixture on a real GL. Call sequences no
    // longer matter here; the test judges by the pixels that come out.
    class RealGlesSurface : public GlesSurface, public ::testing::WithParamInterface<RealCase>
    {
    protected:
        void SetUp() override
        {
            GlesSurface::SetUp();
            // Comes after the base SetUp, which resets the shared state, so that the choice of GL
            // is the last word.
            host::UseRealGL();
        }
        void TearDown() override
        {
            GlesSurface::TearDown();
            host::UseRealGL();
        }
    };

    // The clear colour scaled to bytes: 0.25 × 255 = 63.75, 0.5 × 255 = 127.5 and 0.75 × 255 =
    // 191.25. The tolerance of 1 allows for either way of rounding the half.
    void ExpectColor(const uint8_t* pixel)
    {
        EXPECT_NEAR(pixel[0], 64, 1);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_NEAR(pixel[2], 191, 1);
        EXPECT_NEAR(pixel[3], 255, 1);
    }
}

TEST_P(RealGlesSurface, TheEngineColourReachesTheScreen)
{
    const RealCase& c = GetParam();
    // Tried before Make, whose assertion would otherwise turn a machine without OpenGL ES 3 into a
    // failure instead of a skip.
    host::GLContext* probe = host::CreateGLContext(3);
    if (probe == nullptr)
        GTEST_SKIP() << "no OpenGL ES 3 here";
    host::DestroyGLContext(probe);
    Make(3, kAll, c.targetWidth, c.targetHeight, c.samples, c.disableDepth);
    ASSERT_TRUE(host::MakeGLContextCurrent(surface.context));
    const RecordedSurface* color = PlayerRecordingSurface(surface.engineColorBuffer);
    ASSERT_NE(color, nullptr);
    // This is the framebuffer the engine would draw into, taken from its own colour record, so the
    // same code serves the plain and the multisampled cases.
    host::GL().BindFramebuffer(GL_FRAMEBUFFER, color->framebuffer);
    host::GL().Viewport(0, 0, (int32_t)c.targetWidth, (int32_t)c.targetHeight);
    host::GL().ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    host::GL().Clear(GL_COLOR_BUFFER_BIT);
    PreparePresentGLES(&surface);
    PresentSurfaceGLES(&surface);
    // Without a target texture the picture must have reached the layer; of the cases below only
    // SmallerTarget takes the other branch.
    if (surface.targetColorRT == 0)
    {
        ASSERT_EQ(layer.PresentCount(), 1);
        ASSERT_EQ(layer.PresentedImage().size(), 64u * 32u * 4u);
        ExpectColor(&layer.PresentedImage()[0]);
        // The first and last pixels stand for the whole picture: the last starts at byte (2048 -
        // 1) × 4 = 8188 of 8192.
        ExpectColor(&layer.PresentedImage()[(64 * 32 - 1) * 4]);
    }
    else
    {
        uint8_t pixel[4] = {};
        host::GL().BindFramebuffer(GL_READ_FRAMEBUFFER, surface.targetFramebuffer);
        // Reads the far corner, (31, 15) for a 32 × 16 target, which shows that the colour filled
        // the target up to its edge.
        host::GL().ReadPixels((int32_t)c.targetWidth - 1, (int32_t)c.targetHeight - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                              pixel);
        ExpectColor(pixel);
    }
}

INSTANTIATE_TEST_SUITE_P(Mesa, RealGlesSurface,
                         ::testing::Values(RealCase{"EqualSizes", 64, 32, 0, false},
                                           RealCase{"Multisampled", 64, 32, 4, false},
                                           RealCase{"NoDepth", 64, 32, 0, true},
                                           RealCase{"SmallerTarget", 32, 16, 0, false}),
                         [](const ::testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

}  // namespace gles_surface_tests
