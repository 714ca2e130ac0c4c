/*
 * Puts the process-wide shell and host state back to a known start around each test and drives a
 * MorvaAppController through the host's shared application. SetUp resets that state, points the
 * host at a new temporary folder and installs the handlers before the controller exists; TearDown
 * lets go of them in roughly the opposite order. Recorded calls and assertion failures pile up in
 * global lists, which the helpers read or clear. Because all of this is shared, two of these tests
 * cannot run at once in one process.
 */
#pragma once
// The controller's test fixture: a fresh host, run loop, application and stand-ins on the
// virtual clock, the shell's handlers installed, a bundle folder of its own, and a
// controller as the application's delegate. Helpers drive it through launch, the first
// activation and the start turn.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/Morva/DisplayManager.h"
#include "Classes/Morva/SystemServices.h"
#include "Classes/MorvaAppController.h"
#include "Classes/Notifications.h"
#include "Classes/Tests/Support/PlayerRecording.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/MorvaViewControllerBaseiOS.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostLocalNotification.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Platform/MessagingService/WXApiStandIn.h"
#include "Platform/Host/HostViews.h"
#include "Platform/PushService/PushServiceStandIn.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"

namespace shell_test
{
    // Runs at both ends of a test, so whatever a body leaves behind when an ASSERT ends it early
    // does not reach the next test.
    inline void ResetShellWorld()
    {
        PlayerRecordingReset();
        HostResetRecord();
        HostUseVirtualClock(true);
        host::RunLoop::Main().Reset();
        host::Application::Shared().Reset();
        host::NotificationCenter::Default().Reset();
        host::UserNotificationCenter::Current().SetDelegate(nullptr);
        host::ResetDeviceProfile();
        host::StandInSetMetalDevice(nullptr);
        host::StandInRefuseGLContexts(false);
        ForgetDeviceFacts();
        ResetShellFlags();
        // Tests see 10.3 unless they set another version; it follows ResetShellFlags so that it is
        // set on cleared flags.
        SetShellVersionFlags("10.3");
        WXStandInReset();
        PushStandInReset();
        ClearReceivedNotifications();
        host::ResetClassPresence();
        DisplayManager::Destroy();
        host::UseRecordingGL();
        host::RecordingGLReset();
        host::RecordingGLSetExtensions("");
        SetGlesSurfaceSupport({});
        KeyboardDelegate::Destroy();
        HostClearAssertionFailures();
        host::ForgetInfoDictionary();
        ForgetLaunchStoryboardName();
        HideActivityIndicator();
        HideSplashScreen();
        host::ResetViewLayer();
        ForgetStatusBarSettings();
    }

    class ControllerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ResetShellWorld();
            // mkdtemp writes the folder's name over the six X's, so this has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/morva_shell_XXXXXX";
            m_Bundle = mkdtemp(pattern);
            HostStandInSetFolders(m_Bundle.c_str(), nullptr, nullptr);
            InstallMorvaShellHandlers();
            controller = new MorvaAppController();
            host::Application::Shared().SetDelegate(controller);
        }
        void TearDown() override
        {
            // Cleared before the delete, so the application is not left with a pointer to a freed
            // controller.
            host::Application::Shared().SetDelegate(nullptr);
            delete controller;
            HostInstallShellHandlers(nullptr);
            ResetShellWorld();
            // ResetShellWorld turns the virtual clock on, so turning it off has to come after that
            // call.
            HostUseVirtualClock(false);
            HostStandInResetFolders();
            (void)system(("rm -rf '" + m_Bundle + "'").c_str());
        }

        host::Application& App() { return host::Application::Shared(); }
        void Launch() { App().Launch(); }
        // Launch, first activation and the turn that starts the engine.
        void Start()
        {
            Launch();
            App().BecomeActive();
            host::RunLoop::Main().RunTurn();
        }
        // Calls recorded from now on.
        void ClearCalls()
        {
            // Empties only the player's main list; surface calls have a list of their own that
            // this line leaves alone.
            PlayerRecordingCalls().clear();
            HostResetRecord();
        }
        // A copy, so a test can hold it across later calls or ClearCalls() without it changing.
        static std::vector<std::string> Calls() { return PlayerRecordingCalls(); }
        // Messages come in index order; an index the host cannot fill is skipped, so the result
        // can be shorter than the count.
        static std::vector<std::string> Assertions()
        {
            std::vector<std::string> messages;
            HostAssertionFailure failure;
            for (size_t i = 0; i < HostGetAssertionFailureCount(); ++i)
                if (HostGetAssertionFailure(i, failure))
                    messages.push_back(failure.message);
            return messages;
        }
        // Runs the loop for that many seconds of the virtual clock.
        void RunFor(double seconds) { host::RunLoop::Main().RunUntil(HostGetTime() + seconds); }
        // An existing file of that name is replaced. A folder within the name, as in Assets/x.png,
        // must exist already, since fopen creates none.
        void WriteBundleFile(const char* name, const std::string& text)
        {
            FILE* file = fopen((m_Bundle + "/" + name).c_str(), "wb");
            fwrite(text.data(), 1, text.size(), file);
            fclose(file);
        }

        // Owned by the fixture: made in SetUp and deleted in TearDown, so tests must not delete
        // it.
        MorvaAppController* controller = nullptr;
        std::string m_Bundle;
    };
}
