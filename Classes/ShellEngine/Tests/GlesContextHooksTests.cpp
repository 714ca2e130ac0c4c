// The OpenGL ES device's hooks into the shell, over a stand-in shell whose main display
// surface gets a real EGL context in the master context's share group: the context
// arrangement, the present step's statistics, and on Mesa the device drawing with the
// shell's context and the shell's blit of a target onto the screen's renderbuffer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Classes/ShellEngine/GlesContextHooks.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace gles_context_hooks_tests
{

namespace
{
    // The shell's side: the master context made at the API choice, the main display's
    // surface context made by its initRendering, and what reached the present callback.
    struct StandInShell
    {
        // Made in SetUp and destroyed in TearDown. Null when no context could be made, in which
        // case the test is skipped, or after a test has destroyed it itself.
        host::GLContext* master = nullptr;
        // Null until the initRendering handler runs or a test makes it directly. It is created
        // against master, so the two can use each other's GL objects.
        host::GLContext* surface = nullptr;
        int initRenderingCalls = 0;
        int presents = 0;
        // Copied out of the callback's argument, so a test can read it after PresentFrame has
        // returned whatever became of the record it was handed.
        MorvaFrameStats lastStats = {};
    };
    // The handler lambdas capture nothing and reach the running test's record through this
    // pointer. It is set before the handlers are installed and cleared after they are removed.
    StandInShell* s_Shell = nullptr;

    class GlesContextHooksTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Mesa reads this variable when it chooses a driver, so it has to be set before the
            // first context is made. The last argument replaces a value already in the
            // environment.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            s_Shell = &shell;
            shell.master = host::CreateGLContext(3);
            // GTEST_SKIP returns from this function only. The test body is not run, but TearDown
            // still is, and so is the rest of a derived SetUp unless that checks for the skip.
            if (shell.master == nullptr)
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            HostShellHandlers handlers = {};
            handlers.getEAGLContext = [] { return (void*)s_Shell->master; };
            // Counts each call but makes the context only on the first, so a repeated
            // initRendering shows up in the count while the surface keeps its context.
            handlers.initMainDisplayRendering = [] {
                ++s_Shell->initRenderingCalls;
                if (s_Shell->surface == nullptr)
                    s_Shell->surface = host::CreateGLContext(3, s_Shell->master);
            };
            handlers.mainContextGLES = [] { return (void*)s_Shell->surface; };
            handlers.present = [](const MorvaFrameStats* stats) {
                ++s_Shell->presents;
                s_Shell->lastStats = *stats;
            };
            HostInstallShellHandlers(&handlers);
            // The hooks remember the context they found outside the fixture. Forgetting it gives
            // each test an empty cache, which the test that takes the context before it was cached
            // depends on.
            ForgetGLESContextHooksState();
        }
        void TearDown() override
        {
            // Users go before what they use: first the hooks and handlers that could still ask for
            // a context, then the cached one, then the current binding, and only then the
            // contexts, the sharing one before the master.
            GLESSetContextHooks(nullptr);
            GfxDeviceNull::SetPresentHook(nullptr);
            HostInstallShellHandlers(nullptr);
            ForgetGLESContextHooksState();
            host::MakeGLContextCurrent(nullptr);
            host::DestroyGLContext(shell.surface);
            host::DestroyGLContext(shell.master);
            s_Shell = nullptr;
        }

        StandInShell shell;
    };
}

TEST_F(GlesContextHooksTest, TheMasterArrangementMakesTheMainSurfacesSharedContextCurrent)
{
    // With nothing current beforehand, the later check on the current context can only pass if the
    // arrangement itself made the surface's context current.
    host::MakeGLContextCurrent(nullptr);
    // Read first, so the test asks for exactly one more refresh whatever the manager had counted
    // before.
    const int refreshes = GetRenderManager().GetCallCount(RenderManager::kRefreshCameraAspects);
    EXPECT_TRUE(CreateMasterGraphicsContext());
    EXPECT_EQ(shell.initRenderingCalls, 1);
    ASSERT_NE(shell.surface, nullptr);
    EXPECT_NE(shell.surface, shell.master);
    EXPECT_EQ(host::GetGLContextShareGroup(shell.surface), host::GetGLContextShareGroup(shell.master));
    EXPECT_EQ(host::GetCurrentGLContext(), shell.surface);
    EXPECT_EQ(GetRenderManager().GetCallCount(RenderManager::kRefreshCameraAspects), refreshes + 1);

    // Given up and taken again: the cached context.
    ClearCurrentGraphicsContext();
    EXPECT_EQ(host::GetCurrentGLContext(), nullptr);
    EXPECT_TRUE(MakeMasterContextCurrent());
    EXPECT_EQ(host::GetCurrentGLContext(), shell.surface);

    // Starts as true, so the expectation of false also shows that the call wrote its result.
    bool lost = true;
    EXPECT_TRUE(CheckGraphicsContextLost(&lost));
    EXPECT_FALSE(lost);
    EXPECT_TRUE(IsGraphicsContextValid());
}

TEST_F(GlesContextHooksTest, WithoutAMasterContextThereIsNoArrangement)
{
    // Nulling the pointer as well makes the getEAGLContext handler answer null, and keeps TearDown
    // from destroying the same context twice.
    host::DestroyGLContext(shell.master);
    shell.master = nullptr;
    EXPECT_FALSE(CreateMasterGraphicsContext());
}

TEST_F(GlesContextHooksTest, TheContextIsLookedUpWhenTakenBeforeItWasCached)
{
    host::MakeGLContextCurrent(nullptr);
    // The surface's context is put in place without CreateMasterGraphicsContext, so nothing is
    // cached and the hook has to get it from the shell's mainContextGLES handler.
    shell.surface = host::CreateGLContext(3, shell.master);
    EXPECT_TRUE(MakeMasterContextCurrent());
    EXPECT_EQ(host::GetCurrentGLContext(), shell.surface);
}

TEST_F(GlesContextHooksTest, ThePresentHandsTheDevicesCountersInTheRecordsOrder)
{
    InstallGLESContextHooks();
    GfxDeviceNull device;
    SetGfxDevice(&device);
    // Every counter gets a different value, so two fields exchanged on the way to the shell's
    // record cannot cancel out: 11 to 14 for the named ones, 100 to 111 for the rest.
    GfxFrameCounters& c = device.GetFrameStats().GetCounters();
    c.triangles = 11;
    c.secondTriangles = 12;
    c.vertices = 13;
    c.batchingTicks = 14;
    // Fills the twelve 32-bit counters as one array starting at batches. This relies on their
    // being declared one after the other; a field put between them moves every expected number
    // after it.
    uint32_t* counters32 = &c.batches;
    for (int i = 0; i < 12; ++i)
        counters32[i] = (uint32_t)(100 + i);  // batches 100 ... dynamic buffer allocations 111
    device.PresentFrame(-1);
    // The device is a local, so the global pointer is cleared before it goes out of scope, and
    // before the first ASSERT, which could leave the function early.
    SetGfxDevice(nullptr);

    ASSERT_EQ(shell.presents, 1) << "the null device presents through the shell too";
    const MorvaFrameStats& s = shell.lastStats;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.counters64[i], 0u) << "the timing part, word " << i;
    EXPECT_EQ(s.counters32a[0], 0) << "the timing part's 32-bit value";
    // From here the device's order is spread over the record: the two triangle counts land in
    // words 7 and 8, batches (100) in the second 32-bit slot, vertices in a 64-bit field of their
    // own, 101 to 103 in the next group, then the batching ticks.
    EXPECT_EQ(s.counters64[7], 11u);
    EXPECT_EQ(s.counters64[8], 12u);
    EXPECT_EQ(s.counters32a[1], 100);
    EXPECT_EQ(s.counter64b, 13u);
    EXPECT_EQ((std::vector<int32_t>{s.counters32b[0], s.counters32b[1], s.counters32b[2]}),
              (std::vector<int32_t>{101, 102, 103}));
    EXPECT_EQ(s.counter64c, 14u);
    // The last eight counters: i = 0 expects 104 and i = 7 expects 111. With the one and the three
    // checked above, that accounts for all twelve.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.counters32c[i], 104 + i) << "32-bit counter " << 4 + i;
}

// [SECTION] On Mesa: the device drawing with the shell's context
namespace
{
    class GlesContextHooksDeviceTest : public GlesContextHooksTest
    {
    protected:
        // Edge of the square screen. It is larger than the 4 x 4 target, so a blit has to stretch
        // the target over 16 x 16 pixels to pass the uniformity check in ScreenPixel.
        static constexpr int kSize = 16;

        void SetUp() override
        {
            GlesContextHooksTest::SetUp();
            // The base SetUp's skip does not stop this function; without the check a device would
            // be created with no context behind it.
            if (IsSkipped())
                return;
            host::MakeGLContextCurrent(nullptr);
            // Installed before the device is created, so creation already takes its context
            // through the shell. The first device test sees this as one initRendering call.
            InstallGLESContextHooks();
            TextureIdMap::Initialize();
            previousAPI = GetSelectedRenderingAPI();
            SetSelectedRenderingAPI(3);  // OpenGL ES 3
            device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
            // A failure here leaves settings null, which is why TearDown tests device and settings
            // separately.
            ASSERT_NE(device, nullptr);
            SetGfxDevice(device);
            settings = static_cast<PlayerSettings*>(Object::CreateInstanceOfType(
                ::TypeOf<PlayerSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            settings->Reset();
            // The manager slot is shared beyond this test, so its former occupant is kept and put
            // back in TearDown. Tests can then change the colour space on their own settings
            // object.
            previousSettings = GetGameManagerIfExists(kPlayerSettingsSlot);
            SetGameManager(kPlayerSettingsSlot, settings);
        }
        void TearDown() override
        {
            // Null after a skip, and also when a test has deleted the device itself.
            if (device != nullptr)
            {
                auto& gl = device->GetGL().gl;
                for (void* surface : surfaces)
                    DestroyRenderSurface(surface);
                // The GL entry points belong to the device, so the names are deleted while it
                // still exists. A name never generated is 0, which the GL delete calls ignore.
                gl.glDeleteFramebuffers(1, &framebuffer);
                gl.glDeleteRenderbuffers(1, &renderbuffer);
                gl.glDeleteTextures(1, &texture);
                SetGfxDevice(nullptr);
                MORVA_DELETE(device, kMemGfxDevice);
                TextureIdMap::Uninitialize();
                ReleaseGraphicsCaps();
                g_GraphicsCapsGL = nullptr;
            }
            if (settings != nullptr)
            {
                // The former settings go back into the slot before this object is destroyed, so
                // the slot does not name a dead object in between.
                SetGameManager(kPlayerSettingsSlot, previousSettings);
                DestroyObjectImmediate(settings, true);
            }
            SetSelectedRenderingAPI(previousAPI);
            // Runs last because it destroys the contexts, and the device's GL objects had to be
            // deleted with one of them current.
            GlesContextHooksTest::TearDown();
        }

        // A 4 x 4 texture of one colour, wrapped as the target surface the engine rendered.
        void* MakeTarget(uint8_t value, uint8_t alpha)
        {
            auto& gl = device->GetGL().gl;
            uint8_t texels[4 * 4 * 4];
            for (int i = 0; i < 16; ++i)
            {
                texels[i * 4 + 0] = texels[i * 4 + 1] = texels[i * 4 + 2] = value;
                texels[i * 4 + 3] = alpha;
            }
            // The fixture keeps a single texture name for TearDown, so a test calls this once.
            gl.glGenTextures(1, &texture);
            gl.glBindTexture(GL_TEXTURE_2D, texture);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            // Only level 0 is uploaded. GL's default minifying filter reads mipmaps, and with it
            // the texture would be incomplete and could not be sampled properly.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            device->InvalidateState();  // the texture was bound behind the device's back
            const RenderBufferDesc desc = {4, 4, 1, 1, true};
            void* target = CreateRenderSurfaceGLES(nullptr, true, texture, 0, GL_RGBA8, desc);
            surfaces.push_back(target);
            return target;
        }

        // The screen's renderbuffer with its framebuffer, as the shell's system surface pair.
        void MakeScreen(void*& color, void*& depth)
        {
            auto& gl = device->GetGL().gl;
            gl.glGenRenderbuffers(1, &renderbuffer);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
            device->InvalidateState();
            const RenderBufferDesc desc = {kSize, kSize, 1, 1, true};
            color = CreateRenderSurfaceGLES(nullptr, true, 0, renderbuffer, GL_RGBA8, desc);
            // The framebuffer has a colour attachment only, so the depth half of the pair has no
            // storage. Both halves are tied to the same framebuffer.
            depth = CreateStoragelessSurface(nullptr, false, desc);
            AttachFramebufferToBuffers(color, depth, framebuffer);
            surfaces.push_back(color);
            surfaces.push_back(depth);
        }

        // Every pixel of the screen, as (r, g, b, a) tuples that differ from the first.
        std::vector<uint8_t> ScreenPixel()
        {
            // Returns the first pixel's four bytes. The other pixels are compared with it, and a
            // difference fails the test without ending it, so the result stands for the whole
            // screen.
            auto& gl = device->GetGL().gl;
            std::vector<uint8_t> pixels((size_t)kSize * kSize * 4);
            device->GetGL().BindFramebuffer(1, framebuffer, device->GetGL().GetContextHandle());
            gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // i % 4 picks the same channel of the first pixel: byte 4 is compared with byte 0
            // (red) and byte 7 with byte 3 (alpha).
            for (size_t i = 4; i < pixels.size(); ++i)
                EXPECT_EQ(pixels[i], pixels[i % 4]) << "pixel " << i / 4 << " differs";
            return std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4);
        }

        GfxDeviceGLES* device = nullptr;
        PlayerSettings* settings = nullptr;
        GameManager* previousSettings = nullptr;
        int32_t previousAPI = 0;
        // Surfaces made by the helpers, owned by the fixture and destroyed before the device.
        std::vector<void*> surfaces;
        uint32_t texture = 0, renderbuffer = 0, framebuffer = 0;
    };

    bool Near(const std::vector<uint8_t>& pixel, std::vector<uint8_t> expected)
    {
        // Allows one step per channel for rounding in the shader and the framebuffer: 187 passes
        // for 188, 186 does not. Both vectors must hold at least four bytes.
        for (size_t i = 0; i < 4; ++i)
            if (abs((int)pixel[i] - (int)expected[i]) > 1)
                return false;
        return true;
    }
}

TEST_F(GlesContextHooksDeviceTest, TheDeviceDrawsWithTheMainSurfacesContextAndPresentsThroughTheShell)
{
    EXPECT_EQ(shell.initRenderingCalls, 1);
    EXPECT_EQ(host::GetCurrentGLContext(), shell.surface);
    device->PresentFrame(-1);
    EXPECT_EQ(shell.presents, 1);
    device->ReleaseThreadOwnership();
    EXPECT_EQ(host::GetCurrentGLContext(), nullptr);
    device->AcquireThreadOwnership();
    EXPECT_EQ(host::GetCurrentGLContext(), shell.surface);
}

TEST_F(GlesContextHooksDeviceTest, TheScreenBlitIsBuiltOnceInTheColourSpaceOfItsFirstUse)
{
    ASSERT_TRUE(GetGraphicsCaps().hasSRGBReadWrite) << "Mesa's ES 3.2 writes sRGB";
    // The alpha of 64 is there to be lost: a result of 255 can then only come from the blit
    // writing opaque alpha.
    void* target = MakeTarget(128, 64);
    void* color = nullptr;
    void* depth = nullptr;
    MakeScreen(color, depth);

    settings->m_ActiveColorSpace = 1;  // linear: the blit encodes
    BlitTargetToSystemSurface(target, color, depth);
    // 128 / 255 is about 0.502; the sRGB curve gives 1.055 * 0.502^(1/2.4) - 0.055, about 0.737,
    // and times 255 that is 188.
    EXPECT_TRUE(Near(ScreenPixel(), {188, 188, 188, 255})) << "linear 0.5 encoded, alpha opaque";
    const BlitProgramGLES* built = GetBackBufferBlitProgram();
    ASSERT_NE(built, nullptr);
    const uint32_t program = built->GetProgram();

    // Changing the colour space alone has no effect. The variant was chosen at the first use, so
    // the same program stays and 128 still comes out as 188.
    settings->m_ActiveColorSpace = 0;
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    BlitTargetToSystemSurface(target, color, depth);
    EXPECT_EQ(GetBackBufferBlitProgram()->GetProgram(), program) << "not built again";
    EXPECT_TRUE(Near(ScreenPixel(), {188, 188, 188, 255})) << "still the encoding variant";

    // A device going releases the program with it; a later first use builds for the colour
    // space then in force.
    ReleaseBackBufferBlitProgram();
    BlitTargetToSystemSurface(target, color, depth);
    EXPECT_TRUE(Near(ScreenPixel(), {128, 128, 128, 255})) << "gamma space copies unchanged";
}

TEST_F(GlesContextHooksDeviceTest, TheBlitLeavesTheEnginesTargetsAsTheyWere)
{
    void* target = MakeTarget(200, 255);
    void* color = nullptr;
    void* depth = nullptr;
    MakeScreen(color, depth);
    // Taken after MakeScreen, so the comparison covers the blit alone.
    RenderSurfaceBase* before = device->GetActiveRenderColorSurface(0);
    BlitTargetToSystemSurface(target, color, depth);
    EXPECT_TRUE(Near(ScreenPixel(), {200, 200, 200, 255}));
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), before);
}

TEST_F(GlesContextHooksDeviceTest, DestroyingTheDeviceReleasesTheScreenBlit)
{
    void* target = MakeTarget(200, 255);
    void* color = nullptr;
    void* depth = nullptr;
    MakeScreen(color, depth);
    BlitTargetToSystemSurface(target, color, depth);
    // Shows that a program existed before the device went, so the null at the end means it was
    // released and not that it was never built.
    ASSERT_NE(GetBackBufferBlitProgram(), nullptr);
    // Repeats the device part of TearDown by hand and in its order, because the test has to look
    // at the state after the device is gone.
    for (void* surface : surfaces)
        DestroyRenderSurface(surface);
    surfaces.clear();
    auto& gl = device->GetGL().gl;
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
    gl.glDeleteTextures(1, &texture);
    // With the names zeroed, the list emptied and device set to null below, TearDown passes over
    // its device block and only restores the settings, the API choice and the shell.
    framebuffer = renderbuffer = texture = 0;
    SetGfxDevice(nullptr);
    MORVA_DELETE(device, kMemGfxDevice);
    device = nullptr;
    TextureIdMap::Uninitialize();
    ReleaseGraphicsCaps();
    g_GraphicsCapsGL = nullptr;
    // The record is empty: the accessor would build again, which needs a device.
    EXPECT_EQ(GetBackBufferBlitProgram(), nullptr);
}

}  // namespace gles_context_hooks_tests
