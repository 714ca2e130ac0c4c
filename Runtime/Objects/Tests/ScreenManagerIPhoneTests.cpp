// The phone's screen manager over the shared screen state: the shell's size reports, script
// requests for a size and an orientation, the sleep timeout, and the refused direct change.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "Platform/Host/HostDeviceFacts.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"

namespace screen_manager_i_phone_tests
{

namespace
{
    // The phone's screen state is reached through free functions and not held by the manager, so a
    // new m_Screen for each test does not bring a new state. It is reset before a test so that
    // nothing carries in, and after it so that nothing leaks into other suites.
    class ScreenManagerIPhoneTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ResetIPhoneScreenState(); }
        void TearDown() override
        {
            ResetIPhoneScreenState();
            // SetSleepTimeout(-1) turns the host's idle timer off, so it is turned back on here
            // for whichever test runs next.
            HostSetIdleTimerEnabled(true);
        }

        const IPhoneScreenState& State() const { return GetIPhoneScreenState(); }

        ScreenManagerIPhone m_Screen;
    };

    // One report from the shell, with the orientation that must come back both as the return value
    // and in the state.
    struct SizeReport
    {
        int width, height, orientation;
        int expectedOrientation;
    };

    class ScreenSizeReports : public ::testing::TestWithParam<SizeReport>
    {
    protected:
        void SetUp() override { ResetIPhoneScreenState(); }
        void TearDown() override { ResetIPhoneScreenState(); }
    };

    // The console hook is a plain function with no user pointer, so the captured text has to live
    // outside the test. It only grows; a test clears it before installing the hook.
    std::string s_Console;
    bool CaptureConsole(int, const char* format, va_list args)
    {
        char line[256];
        // Bounded by the buffer: a line longer than 255 characters is cut, which the short message
        // expected below never reaches.
        vsnprintf(line, sizeof(line), format, args);
        s_Console += line;
        return true;
    }
}

// A wide view cannot keep a portrait code, nor a tall one a landscape code. At 1334x750, code 1
// becomes 3 and 2 becomes 4; at 750x1334, 4 becomes 1 and 3 becomes 2. The two turns are not
// inverses: 1 goes to 3, but 3 goes back to 2. A square view keeps its code, and so does code 5
// even in a tall view. With no size requested, the rendering size equals the view's.
TEST_P(ScreenSizeReports, TheOrientationFollowsTheViewsAspect)
{
    const SizeReport& c = GetParam();
    EXPECT_EQ(SetScreenSizeAndOrientation(c.width, c.height, c.orientation), c.expectedOrientation);
    const IPhoneScreenState& state = GetIPhoneScreenState();
    EXPECT_EQ(state.orientation, c.expectedOrientation);
    EXPECT_EQ(state.screenWidth, c.width);
    EXPECT_EQ(state.screenHeight, c.height);
    EXPECT_EQ(state.renderingWidth, c.width);
    EXPECT_EQ(state.renderingHeight, c.height);
}

INSTANTIATE_TEST_SUITE_P(Codes, ScreenSizeReports,
                         ::testing::Values(SizeReport{1334, 750, 1, 3}, SizeReport{1334, 750, 2, 4},
                                           SizeReport{1334, 750, 3, 3}, SizeReport{750, 1334, 4, 1},
                                           SizeReport{750, 1334, 3, 2}, SizeReport{750, 1334, 1, 1},
                                           SizeReport{800, 800, 3, 3}, SizeReport{750, 1334, 5, 5}));

// The size is requested while portrait is the requested orientation, so 640x1136 stands as given.
// The wide report then settles on landscape left and swaps it to 1136x640. Because a request is
// pending, rendering takes that size and not the view's 1334x750.
TEST_F(ScreenManagerIPhoneTest, AWideViewTurnsAPendingRequestedSize)
{
    m_Screen.RequestOrientation(ScreenManager::kPortrait);
    m_Screen.RequestResolution(640, 1136, -1, -1);
    EXPECT_EQ(SetScreenSizeAndOrientation(1334, 750, ScreenManager::kPortrait), ScreenManager::kLandscapeLeft);
    EXPECT_EQ(State().requestedWidth, 1136);
    EXPECT_EQ(State().requestedHeight, 640);
    EXPECT_EQ(m_Screen.GetWidth(), 1136);
    EXPECT_EQ(m_Screen.GetHeight(), 640);
}

TEST_F(ScreenManagerIPhoneTest, ARequestedSizeIsTurnedToTheOrientationAndRenderedAtTheNextReport)
{
    SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
    // Wide values under a portrait screen are swapped at once, 800x600 to 600x800, but only in the
    // requested fields.
    m_Screen.RequestResolution(800, 600, -1, -1);
    EXPECT_EQ(State().requestedWidth, 600);
    EXPECT_EQ(State().requestedHeight, 800);
    EXPECT_EQ(m_Screen.GetWidth(), 750) << "rendered at the view's size until the shell reports again";

    // The same report again: nothing about the view has changed, yet this call is what moves the
    // requested size into the rendering size.
    SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
    const ScreenResolution resolution = m_Screen.GetCurrentResolution();
    EXPECT_EQ(resolution.width, 600);
    EXPECT_EQ(resolution.height, 800);
    EXPECT_EQ(resolution.refreshRate, 60);
}

// Code 0 takes a shorter path: the view's size and the code are stored, but neither the rendering
// size nor the request is touched. The request of 1136x640 was already turned to 640x1136 by the
// portrait report and stays so, though the view is now wide.
TEST_F(ScreenManagerIPhoneTest, AnUnknownOrientationStoresOnlyTheSizeAndTheCode)
{
    SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
    m_Screen.RequestResolution(1136, 640, -1, -1);
    EXPECT_EQ(SetScreenSizeAndOrientation(1334, 750, ScreenManager::kOrientationUnknown), 0);
    EXPECT_EQ(State().orientation, 0);
    EXPECT_EQ(State().screenWidth, 1334);
    EXPECT_EQ(State().renderingWidth, 750) << "the rendering size is left alone";
    EXPECT_EQ(State().requestedWidth, 640) << "the request keeps the portrait turn";
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequestsWaitForTheShell)
{
    SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
    m_Screen.RequestResolution(640, 1136, -1, -1);
    // A pending request wins in GetEffectiveOrientation(), and the requested size is turned by
    // that effective orientation, so 640x1136 becomes 1136x640 before the shell has rotated
    // anything.
    m_Screen.RequestOrientation(ScreenManager::kLandscapeRight);
    EXPECT_TRUE(State().orientationRequestPending);
    EXPECT_FALSE(State().autorotate);
    EXPECT_EQ(GetEffectiveOrientation(), ScreenManager::kLandscapeRight);
    EXPECT_EQ(m_Screen.GetScreenOrientation(), ScreenManager::kPortrait) << "the current one until applied";
    EXPECT_EQ(State().requestedWidth, 1136) << "the requested size follows the requested orientation";

    // With the request gone, the effective orientation falls back to the current one, still
    // portrait from the first report.
    m_Screen.ClearOrientationRequest();
    EXPECT_FALSE(State().orientationRequestPending);
    EXPECT_FALSE(m_Screen.IsOrientationChangeRequested());
    EXPECT_EQ(State().requestedOrientation, 0);
    EXPECT_EQ(GetEffectiveOrientation(), ScreenManager::kPortrait);

    m_Screen.RequestOrientation(ScreenManager::kAutoRotation);
    EXPECT_TRUE(State().autorotate);
    EXPECT_TRUE(m_Screen.IsAutorotating());
}

// Only on or off survives the trip through the host's timer: -1 switches it off and reads back as
// -1, while 30 switches it on and reads back as 15, not 30.
TEST_F(ScreenManagerIPhoneTest, TheSleepTimeoutIsTheIdleTimer)
{
    m_Screen.SetSleepTimeout(-1);
    EXPECT_FALSE(HostIsIdleTimerEnabled());
    EXPECT_EQ(m_Screen.GetSleepTimeout(), -1);
    m_Screen.SetSleepTimeout(30);
    EXPECT_TRUE(HostIsIdleTimerEnabled());
    EXPECT_EQ(m_Screen.GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerIPhoneTest, TheOrientationCannotBeSetDirectly)
{
    SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
    s_Console.clear();
    SetPrintfConsoleHook(&CaptureConsole);
    m_Screen.SetScreenOrientation(ScreenManager::kLandscapeLeft);
    // The hook is removed straight after the one call under test, so later output cannot reach
    // s_Console.
    SetPrintfConsoleHook(nullptr);
    EXPECT_EQ(s_Console, "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(m_Screen.GetScreenOrientation(), ScreenManager::kPortrait);
    EXPECT_EQ(State().screenWidth, 750);
}

// GetWidth() and GetHeight() read the rendering size, not the view's. A surface recreated at half
// size, 375x667, changes what scripts see while screenWidth stays 750.
TEST_F(ScreenManagerIPhoneTest, TheRenderingSizeIsTheRecreatedSurfaces)
{
    SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
    SetRenderingSize(375, 667);
    EXPECT_EQ(m_Screen.GetWidth(), 375);
    EXPECT_EQ(m_Screen.GetHeight(), 667);
    EXPECT_EQ(State().screenWidth, 750);
}

TEST_F(ScreenManagerIPhoneTest, TheDensityIsTheDevices)
{
    EXPECT_EQ(m_Screen.GetDPI(), 0.0f) << "headless: unknown";
    HostDeviceFactHandlers handlers = {};
    handlers.screenDpi = [] { return 326.0f; };
    HostInstallDeviceFactHandlers(&handlers);
    EXPECT_EQ(m_Screen.GetDPI(), 326.0f);
    // The handlers are taken out before the local table goes out of scope. The checks above are
    // non-fatal, so this line runs even when one of them fails.
    HostInstallDeviceFactHandlers(nullptr);
}

}  // namespace screen_manager_i_phone_tests
