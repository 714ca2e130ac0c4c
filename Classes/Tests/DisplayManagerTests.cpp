// The display manager over a started controller: screens joining and leaving, the engine's
// display list, surfaces made at the first size query, requested resolutions, re-creation
// of only what changed, and the screen scale.
#include <gtest/gtest.h>

#include <math.h>

#include "Classes/Morva/DisplayManager.h"
#include "Classes/Morva/MetalSurfaces.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Graphics/GLFunctions.h"

namespace display_manager_tests
{

namespace
{
    // Adds quiet starting and call counting to the controller fixture. Manager() dereferences the
    // instance without a check, so the tests start the controller before they use it.
    class DisplayManagerTest : public shell_test::ControllerTest
    {
    protected:
        // Start's output is captured and thrown away. The capture must be ended here, since gtest
        // allows one stdout capture at a time.
        void StartQuietly()
        {
            testing::internal::CaptureStdout();
            Start();
            testing::internal::GetCapturedStdout();
        }
        DisplayManager& Manager() { return *DisplayManager::Instance(); }
        // Counts recorded calls that begin with the prefix; rfind from position 0 can match
        // nowhere else. The record keeps growing, so tests that need the calls of one step clear
        // it first.
        int SurfaceCallCount(const std::string& prefix)
        {
            int count = 0;
            for (const std::string& call : PlayerRecordingSurfaceCalls())
                count += call.rfind(prefix, 0) == 0 ? 1 : 0;
            return count;
        }
    };
}

// Joining puts the screen in the engine's list at once, but its view and surface wait for the
// first size query. That query then answers in pixels: 640 x 360 points at scale 2 are 1280 x 720.
TEST_F(DisplayManagerTest, ASecondScreenIsListedAndGetsItsSurfaceAtTheFirstSizeQuery)
{
    StartQuietly();
    host::Screen* second = host::Screen::ConnectStandIn(640, 360, 2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(PlayerRecordingDisplayList().size(), 2u);
    EXPECT_EQ(PlayerRecordingDisplayList()[0], HostGetDisplayHandle(0));
    EXPECT_EQ(PlayerRecordingDisplayList()[1], second);
    DisplayConnection* connection = Manager().display(second);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->view(), nullptr);
    EXPECT_EQ(connection->surface(), nullptr);
    EXPECT_EQ(second->GetOverscanCompensation(), 2);

    // Remembered before the query, because making the second surface needs a context of its own
    // and the main one must be current again afterwards.
    host::GLContext* mainContext = Manager().mainDisplay()->surfaceGLES()->context;
    int32_t width = 0, height = 0;
    HostDisplayRenderingResolution(second, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    ASSERT_NE(connection->view(), nullptr);
    MorvaDisplaySurfaceGLES* surface = connection->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->sampleCount, 0);
    EXPECT_EQ(surface->srgb, 0);
    EXPECT_EQ(surface->systemWidth, 1280u);
    // Contexts of one share group can use each other's textures and renderbuffers, so what is
    // drawn in the main context can be shown on the second screen.
    EXPECT_EQ(host::GetGLContextShareGroup(surface->context), host::GetGLContextShareGroup(mainContext));
    EXPECT_EQ(host::GetCurrentGLContext(), mainContext) << "the main context is current again";
    HostDisplaySystemResolution(second, &width, &height);
    EXPECT_EQ(width, 1280);
}

TEST_F(DisplayManagerTest, TheEnginesDisplayFunctionsAreAnsweredByTheConnections)
{
    StartQuietly();
    host::Screen* second = host::Screen::ConnectStandIn(640, 360, 2);
    EXPECT_EQ(HostDisplayCount(), 2);
    EXPECT_EQ(HostGetDisplayHandle(0), &host::Screen::Main());
    EXPECT_EQ(HostGetDisplayHandle(1), second);
    EXPECT_EQ(HostGetDisplayHandle(2), nullptr);
    EXPECT_EQ(HostGetDisplayHandle(-1), nullptr);
    // The engine keeps the records the list gave it.
    DisplaySize* record = HostGetDisplaySize(second);
    // The same pointer matters, not just equal numbers: the sizes checked further down are read
    // through this record without asking for it again.
    ASSERT_EQ(record, Manager().display(second)->sizeRecord());
    EXPECT_EQ(record->width, 0) << "nothing asked yet";
    // The address of a plain int stands for a handle that no connection knows; the lookup must
    // give null and the creation must do nothing.
    int notAScreen = 0;
    EXPECT_EQ(HostGetDisplaySize(&notAScreen), nullptr);
    HostCreateDisplaySurface(&notAScreen);  // nothing to make
    EXPECT_EQ(Manager().display(second)->surface(), nullptr);

    HostCreateDisplaySurface(second);
    ASSERT_NE(Manager().display(second)->surfaceGLES(), nullptr);
    EXPECT_EQ(record->width, 1280) << "the native resolution: 640 x 360 points at scale 2";
    EXPECT_EQ(record->height, 720);

    MorvaDisplaySurfaceGLES* surface = Manager().display(second)->surfaceGLES();
    ASSERT_NE(surface->engineColorBuffer, nullptr);
    // Cleared so that the count below covers the shutdown alone. Both displays have surfaces by
    // now, hence at least two destroy calls. The surface objects outlive the shutdown and are
    // still read after it.
    PlayerRecordingSurfaceCalls().clear();
    HostShutdownDisplays();
    EXPECT_EQ(surface->engineColorBuffer, nullptr) << "the engine's handles go at shutdown";
    EXPECT_EQ(Manager().mainDisplay()->surface()->engineColorBuffer, nullptr);
    EXPECT_GE(SurfaceCallCount("DestroyRenderSurface"), 2);
}

// The device must be in place before the controller starts, because the rendering API is chosen
// during the start. One frame then runs in order: the start takes a drawable, present queues it on
// the command buffer, the end of the frame lets it go, and the commit brings it to the layer.
TEST_F(DisplayManagerTest, AMetalDisplayTakesADrawableEachFrameAndPresentsIt)
{
    mtl::Device* device = mtl::NewStandInDevice(mtl::DeviceProfile());
    host::StandInSetMetalDevice(device);
    PlayerRecordingAnswers().renderingApis = {4};
    {
        // Objects released by the pool are gone when this block closes. The retain count is read
        // after that, so it does not include references still waiting in the pool.
        objc::AutoreleasePool pool;
        StartQuietly();
        ASSERT_EQ(controller->selectedRenderingAPI(), apiMetal);
        DisplayConnection* main = Manager().mainDisplay();
        MorvaDisplaySurfaceMTL* surface = main->surfaceMTL();
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->layer, nullptr);
        EXPECT_EQ(surface->device, device);
        ASSERT_NE(surface->commandQueue, nullptr);
        EXPECT_EQ(HostGetMainCommandQueue(), surface->commandQueue);
        EXPECT_EQ(surface->layer->GetDevice(), device) << "the system step set the layer up";
        EXPECT_GT(surface->systemWidth, 0u);

        mtl::CommandBuffer* commandBuffer = surface->commandQueue->MakeCommandBuffer();
        // The recording player hands out this buffer as the frame's command buffer, so it has to
        // be set before the frame starts.
        PlayerRecordingAnswers().renderCommandBuffer = commandBuffer;
        HostStartFrameRendering();
        ASSERT_NE(surface->drawable, nullptr);
        EXPECT_EQ(PlayerRecordingSurface(surface->engineColorBuffer)->metalTexture, surface->systemColorTexture);
        Manager().present();
        HostEndFrameRendering();
        EXPECT_EQ(surface->drawable, nullptr);
        commandBuffer->Commit();
        // The layer's present count is read after this wait, because a drawable queued on a
        // command buffer is presented when the buffer is executed.
        commandBuffer->WaitUntilCompleted();
        EXPECT_EQ(surface->layer->GetPresentCount(), 1);
        PlayerRecordingAnswers().renderCommandBuffer = nullptr;
        device->WaitForIdle();  // the GPU thread has let go of the buffer and its drawable
    }
    // The surface keeps the device until its connection goes (the view's layer keeps one more).
    const int kept = device->GetRetainCount();
    DisplayManager::Destroy();
    EXPECT_EQ(device->GetRetainCount(), kept - 1);
    host::StandInSetMetalDevice(nullptr);
    device->Release();
}

// A request just marks the surface: the target stays 1920 wide until the next present, which
// recreates it once at 1280 x 720. The system size stays 1920 and the sample count stays 2, so the
// smaller picture needs a separate target.
TEST_F(DisplayManagerTest, ARequestedResolutionIsMadeAtTheNextPresent)
{
    // The extension, the sample count and the screen size come before the start, because the main
    // surface is made from them there.
    host::RecordingGLSetExtensions("GL_APPLE_framebuffer_multisample");
    PlayerRecordingAnswers().antiAliasingSamples = 2;
    host::Screen::Main().SetStandIn(1920, 1080, 1);
    StartQuietly();
    DisplayConnection* main = Manager().mainDisplay();
    MorvaDisplaySurfaceGLES* surface = main->surfaceGLES();
    ASSERT_EQ(surface->sampleCount, 2);
    main->requestRenderingResolution(host::Size{1280, 720});
    EXPECT_TRUE(main->needRecreateSurface());
    ASSERT_EQ(surface->targetWidth, 1920u);
    const int recreations = main->recreateSurfaceCount();
    main->present();
    EXPECT_EQ(main->recreateSurfaceCount(), recreations + 1);
    EXPECT_EQ(surface->targetWidth, 1280u);
    EXPECT_EQ(surface->targetHeight, 720u);
    EXPECT_EQ(surface->sampleCount, 2);
    EXPECT_EQ(surface->systemWidth, 1920u);
    EXPECT_NE(surface->targetColorRT, 0u) << "a smaller target";
    EXPECT_FALSE(main->needRecreateSurface());
    EXPECT_EQ(main->requestedRenderingSize().width, 1280);
    EXPECT_EQ(main->requestedRenderingSize().height, 720);
}

TEST_F(DisplayManagerTest, AChangeOfSRGBAloneRunsNoStep)
{
    StartQuietly();
    DisplayConnection* main = Manager().mainDisplay();
    MorvaDisplaySurfaceBase* surface = main->surface();
    // The sample count and the depth switch are copied from the surface, so the first call finds
    // neither of them changed and just stores the new srgb value.
    RenderingSurfaceParams params = {surface->sampleCount, -1, -1, 1, surface->disableDepthAndStencil, 0};
    // Marks the end of the calls recorded so far; the searches below begin here and give -1 when
    // nothing matches.
    const int gl = host::RecordingGLCallCount();
    main->recreateSurface(params);
    EXPECT_EQ(surface->srgb, 1);
    EXPECT_EQ(host::RecordingGLFind("glGen", gl), -1) << "no surface step ran";
    // Flips the switch between 0 and 1, whichever it was, so the second call differs from the
    // surface in depth alone.
    params.disableDepthAndStencil = 1 - surface->disableDepthAndStencil;
    main->recreateSurface(params);
    EXPECT_GE(host::RecordingGLFind("glDeleteRenderbuffers", gl), 0) << "the depth step runs for the depth switch";
    EXPECT_EQ(host::RecordingGLFind("glGenFramebuffers", gl), -1) << "but not the system step";
}

TEST_F(DisplayManagerTest, DisconnectingDetachesCamerasOnlyFromRenderedScreens)
{
    StartQuietly();
    host::Screen* idle = host::Screen::ConnectStandIn(320, 200, 1);
    host::Screen* rendered = host::Screen::ConnectStandIn(320, 200, 1);
    // Asked for its side effect, which is making the surface; null is accepted for sizes the
    // caller does not want. The idle screen is never asked and so has no targets to release.
    HostDisplayRenderingResolution(rendered, nullptr, nullptr);
    ASSERT_EQ(PlayerRecordingDisplayList().size(), 3u);
    PlayerRecordingSurfaceCalls().clear();
    host::Screen::DisconnectStandIn(idle);
    EXPECT_EQ(SurfaceCallCount("ReleaseSurfaceTargets"), 0);
    EXPECT_EQ(PlayerRecordingDisplayList().size(), 2u);
    EXPECT_FALSE(Manager().displayAvailable(idle));
    host::Screen::DisconnectStandIn(rendered);
    EXPECT_EQ(SurfaceCallCount("ReleaseSurfaceTargets(color, depth)"), 1);
    EXPECT_EQ(PlayerRecordingDisplayList().size(), 1u);
    EXPECT_EQ(Manager().displayCount(), 1);
}

// The list is compared as a whole, so the number and order of the messages count too. The valid
// subscript in between must therefore report nothing, and the refused one gives null besides its
// message.
TEST_F(DisplayManagerTest, ContractViolationsReportTheirMessages)
{
    StartQuietly();
    int notAScreen = 0;
    EXPECT_EQ(Manager().objectForKeyedSubscript(&notAScreen), nullptr);
    EXPECT_EQ(Manager().objectForKeyedSubscript(&host::Screen::Main()), Manager().mainDisplay());
    Manager().mainDisplay()->createView(true);
    DisplayManager::Initialize();
    const std::vector<std::string> expected = {
        "DisplayManager allows only UIScreen as subscript",
        "DisplayConnection for mainScreen should be created with createWithWindow:andView:",
        "[DisplayManager Initialize] called after creating handler"};
    EXPECT_EQ(Assertions(), expected);
}

// The main screen and eight more make nine connections. The manager keeps them all; the limit of
// eight applies to the list given to the engine.
TEST_F(DisplayManagerTest, NineScreensGiveTheEngineEight)
{
    StartQuietly();
    for (int i = 0; i < 8; ++i)
        host::Screen::ConnectStandIn(100, 100, 1);
    EXPECT_EQ(Manager().displayCount(), 9);
    EXPECT_EQ(PlayerRecordingDisplayList().size(), 8u);
}

TEST_F(DisplayManagerTest, PresentingWalksOnlyDisplaysWithSurfaces)
{
    StartQuietly();
    host::Screen* second = host::Screen::ConnectStandIn(100, 100, 1);
    // The start may already have presented, so the main display is measured against this count and
    // not against zero.
    const int mainPresents = Manager().mainDisplay()->presentCount();
    Manager().present();
    EXPECT_EQ(Manager().display(second)->presentCount(), 0);
    EXPECT_EQ(Manager().mainDisplay()->presentCount(), mainPresents + 1);
    HostDisplayRenderingResolution(second, nullptr, nullptr);
    Manager().present();
    EXPECT_EQ(Manager().display(second)->presentCount(), 1);
}

TEST_F(DisplayManagerTest, ScreenScalePrefersARealNativeScale)
{
    struct Case
    {
        bool hasNative;
        double native;
        double expected;
    };
    // A positive native scale is used as it is, while 0 and NaN give 1.0. Without a native scale
    // the plain scale counts. The screens have plain scale 2, so a result of 1.0 cannot be
    // mistaken for it.
    const Case cases[] = {{true, 3.0, 3.0}, {true, 0.0, 1.0}, {true, NAN, 1.0}, {false, 0.0, 2.0}};
    for (const Case& c : cases)
    {
        // A new screen for each case, so that a native scale set in one does not reach the case
        // that has none.
        host::Screen* screen = host::Screen::ConnectStandIn(100, 100, 2);
        if (c.hasNative)
            screen->SetNativeScaleStandIn(c.native);
        EXPECT_EQ(ScreenScale(screen), c.expected) << c.native;
    }
}

}  // namespace display_manager_tests
