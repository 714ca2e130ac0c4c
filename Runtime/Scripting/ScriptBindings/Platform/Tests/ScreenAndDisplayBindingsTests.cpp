// The screen, cursor and display calls over the phone's screen manager, the device facts
// and the shell's display manager.
#include <gtest/gtest.h>

#include "Classes/Morva/DisplayManager.h"
#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"
#include "Runtime/Scripting/ScriptBindings/Platform/CursorBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/DisplayBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/ScreenBindings.h"

namespace screen_and_display_bindings_tests
{

namespace
{
    // Installs its own phone screen manager as the global one and puts the previous one back in
    // TearDown. That must happen before the fixture is destroyed, or the global pointer would
    // outlive m_Screen.
    class ScreenBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ResetIPhoneScreenState();
            m_Previous = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            // The idle timer is process-wide, so it starts and ends enabled for every test of the
            // fixture.
            HostSetIdleTimerEnabled(true);
        }
        void TearDown() override
        {
            SetScreenManager(m_Previous);
            ResetIPhoneScreenState();
            HostSetIdleTimerEnabled(true);
            HostInstallDeviceFactHandlers(nullptr);
        }
        ScreenManagerIPhone m_Screen;
        ScreenManager* m_Previous = nullptr;
    };

    // Screen size and rendering size are set to different values, 750 by 1334 and 375 by 667, so
    // the test shows which one scripts see: the rendering size.
    TEST_F(ScreenBindingsTest, SizeIsTheScreenManagersAndDensityTheDevicesAnswer)
    {
        SetScreenSizeAndOrientation(750, 1334, ScreenManager::kPortrait);
        SetRenderingSize(375, 667);
        EXPECT_EQ(ScreenBindings::get_width(), 375);
        EXPECT_EQ(ScreenBindings::get_height(), 667);

        // Zero-initialised, so the density is the only fact with a handler.
        HostDeviceFactHandlers facts = {};
        facts.screenDpi = [] { return 326.0f; };
        HostInstallDeviceFactHandlers(&facts);
        EXPECT_EQ(ScreenBindings::get_dpi(), 326.0f);
        EXPECT_EQ(CursorBindings::get_lockState(), 0);
    }

    // Of the values tried, -1 alone turns the idle timer off; -2 and a positive time both turn it
    // on.
    TEST_F(ScreenBindingsTest, OnlyMinusOneKeepsTheDeviceAwake)
    {
        ScreenBindings::set_sleepTimeout(-1);
        EXPECT_FALSE(HostIsIdleTimerEnabled());
        ScreenBindings::set_sleepTimeout(-2);
        EXPECT_TRUE(HostIsIdleTimerEnabled()) << "-2 is the system setting: the idle timer stays on";
        // Turns the timer off again first, so the check after 30 sees a real change and not the
        // state left by -2.
        ScreenBindings::set_sleepTimeout(-1);
        ScreenBindings::set_sleepTimeout(30);
        EXPECT_TRUE(HostIsIdleTimerEnabled());
    }

    // A request goes through two stages: SetResolution only records it, in the manager and in the
    // shell's state, and ApplyPendingResolution takes it up later. Until then scripts keep reading
    // the old size.
    TEST_F(ScreenBindingsTest, AResolutionIsStoredAndAppliedLaterInTheFrame)
    {
        SetScreenSizeAndOrientation(1334, 750, ScreenManager::kLandscapeLeft);
        SetRenderingSize(1334, 750);
        ScreenBindings::SetResolution(667, 375, 1, 60);
        EXPECT_EQ(m_Screen.GetRequestedWidth(), 667);
        EXPECT_EQ(m_Screen.GetRequestedHeight(), 375);
        EXPECT_EQ(GetIPhoneScreenState().requestedWidth, 667) << "the shell's surface request";
        EXPECT_EQ(GetIPhoneScreenState().requestedHeight, 375);
        EXPECT_EQ(ScreenBindings::get_width(), 1334) << "nothing changes before the frame's resolution step";
        EXPECT_TRUE(m_Screen.ApplyPendingResolution());
        // After the request has been taken up, -1 marks that none is pending.
        EXPECT_EQ(m_Screen.GetRequestedWidth(), -1);
    }

    // Uses no fixture, since it needs the global manager to be null. Getters answer 0, and the two
    // setters only have to return without crashing.
    TEST(ScreenBindingsWithoutManager, AnswerZeroAndDropRequests)
    {
        ScreenManager* previous = GetScreenManagerPtr();
        SetScreenManager(nullptr);
        EXPECT_EQ(ScreenBindings::get_width(), 0);
        EXPECT_EQ(ScreenBindings::get_dpi(), 0.0f);
        ScreenBindings::SetResolution(10, 10, 0, 0);
        ScreenBindings::set_sleepTimeout(-1);
        EXPECT_EQ(CursorBindings::get_lockState(), 0);
        SetScreenManager(previous);
    }

    TEST(DisplayBindings, RelativeMouseIsNotSupported)
    {
        // Nonzero starting values, so the zeros below prove that the call writes its outputs even
        // when it reports failure.
        int32_t x = 7, y = 9;
        EXPECT_EQ(DisplayBindings::RelativeMouseAtImpl(100, 200, &x, &y), 0);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }

    TEST(DisplayBindings, AHandleTheShellDoesNotKnowHasNoSize)
    {
        int dummy = 0;
        // A null handle and the address of an unrelated variable. The second must be rejected
        // without being treated as a screen.
        for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&dummy)})
        {
            int32_t w = 5, h = 5;
            DisplayBindings::GetSystemExtImpl(handle, &w, &h);
            EXPECT_EQ(w, 0);
            EXPECT_EQ(h, 0);
            // Reset between the calls; otherwise the zeros from the first query would hide a
            // second one that writes nothing.
            w = h = 5;
            DisplayBindings::GetRenderingExtImpl(handle, &w, &h);
            EXPECT_EQ(w, 0);
            EXPECT_EQ(h, 0);
        }
    }
}

namespace
{
    // A screen of 640 by 360 points at scale 2 reports pixels: 1280 by 720.
    TEST(DisplayBindings, AConnectedScreenGetsItsSurfaceAtTheFirstSizeQuery)
    {
        // Called for its effect: the manager has to exist before the screen connects.
        DisplayManager::Instance();
        host::Screen* second = host::Screen::ConnectStandIn(640, 360, 2);
        ASSERT_NE(second, nullptr);
        int32_t w = 0, h = 0;
        DisplayBindings::GetRenderingExtImpl(second, &w, &h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        w = h = 0;
        DisplayBindings::GetSystemExtImpl(second, &w, &h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);

        host::Screen::DisconnectStandIn(second);
        // The outputs still hold 1280 and 720 here, so a 0 shows that the old handle is now
        // treated as unknown. The handle is only passed as a key and never dereferenced by the
        // test.
        DisplayBindings::GetSystemExtImpl(second, &w, &h);
        EXPECT_EQ(w, 0) << "a screen that left";
        DisplayManager::Destroy();
    }

    TEST(DisplayBindings, TheHostsFirstDisplayIsTheMainScreen)
    {
        // 375 by 667 points at scale 2 gives the 750 by 1334 pixels expected below.
        host::Screen::Main().SetStandIn(375, 667, 2);
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        ASSERT_NE(main, nullptr);
        // As the controller gives it the application's window and view.
        host::Window window(host::MakeRect(0, 0, 375, 667));
        host::View view(host::MakeRect(0, 0, 375, 667));
        view.SetContentScaleFactor(2);
        main->createWithWindow(&window, &view);
        int32_t w = 0, h = 0;
        DisplayBindings::GetSystemExtImpl(HostGetDisplayHandle(0), &w, &h);
        EXPECT_EQ(w, 750);
        EXPECT_EQ(h, 1334);
        // Detaches the window and view before they go out of scope, as both are locals of this
        // test.
        main->createWithWindow(nullptr, nullptr);
        DisplayManager::Destroy();
        // The main screen is shared by the process, so its default size and scale are put back for
        // later tests.
        host::Screen::Main().SetStandIn(kHostDefaultDisplayWidth, kHostDefaultDisplayHeight, 1);
    }
}

}  // namespace screen_and_display_bindings_tests
