// The application controller on the recording player: launch, the start turn, the life
// cycle, notifications and URLs, quit.
#include "Classes/Tests/ShellTestSupport.h"

#include <algorithm>

#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/MorvaView.h"
#include "Classes/PlatformBridge/WXApiManager.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Classes/iPhone_Sensors.h"

namespace morva_app_controller_tests
{

using shell_test::ControllerTest;

namespace
{
    std::vector<std::string> WXCalls()
    {
        // Copied into a vector in the order of the calls, so one comparison covers content, order
        // and number, and a failure prints the whole list.
        std::vector<std::string> calls;
        for (size_t i = 0; i < WXStandInGetCallCount(); ++i)
            calls.push_back(WXStandInGetCall(i));
        return calls;
    }

    std::vector<std::string> PushCalls()
    {
        std::vector<std::string> calls;
        for (size_t i = 0; i < PushStandInGetCallCount(); ++i)
            calls.push_back(PushStandInGetCall(i));
        return calls;
    }

    // Keeps the user information of every notification of the given name.
    struct PostedNotifications
    {
        // Copies, because the notification hands over only a pointer to its user information.
        std::vector<host::PropertyList> userInfos;
        // Posts without user information are counted apart, so they are not mistaken for posts
        // with an empty dictionary.
        int nullUserInfos = 0;
        explicit PostedNotifications(const char* name)
        {
            // The centre holds the address of this object until the destructor removes it, so the
            // object must stay where it was made and must not be copied.
            host::NotificationCenter::Default().AddObserver(this, &Observe, name);
        }
        ~PostedNotifications() { host::NotificationCenter::Default().RemoveObserver(this); }
        static void Observe(void* observer, const host::Notification& notification)
        {
            PostedNotifications& self = *static_cast<PostedNotifications*>(observer);
            if (notification.userInfo != nullptr)
                self.userInfos.push_back(*notification.userInfo);
            else
                ++self.nullUserInfos;
        }
    };

    // Queues one touch and tells whether the touch pump handled it (inside the display
    // link's callback, while the link is paused) or the run loop after the callback.
    struct TouchProbe
    {
        // A paused display link is the sign used to tell the two moments apart.
        MorvaAppController* controller;
        int pumped = 0;
        int afterwards = 0;
        // The observer lambda captures nothing, so it reaches the armed probe through this
        // pointer. Only one probe can be armed at a time.
        static TouchProbe* s_Armed;
        explicit TouchProbe(MorvaAppController* c) : controller(c) {}
        // The touch arrives while the next frame runs.
        void ArmForNextFrame()
        {
            s_Armed = this;
            SetPlayerRecordingObserver([](const std::string& call) {
                // Queues the touch while the frame is running and disarms at once, so later frames
                // add no more touches and the two counters together reach 1.
                if (call == "PlayerFrame" && s_Armed != nullptr)
                {
                    host::RunLoop::Main().QueueInput(&Handle, s_Armed);
                    s_Armed = nullptr;
                }
            });
        }
        static void Handle(void* data)
        {
            TouchProbe& probe = *static_cast<TouchProbe*>(data);
            host::DisplayLink* link = probe.controller->displayLink();
            // Without a display link there is no pump either, so a touch that comes after the link
            // is gone counts as handled afterwards.
            if (link != nullptr && link->IsPaused())
                ++probe.pumped;
            else
                ++probe.afterwards;
        }
    };
    TouchProbe* TouchProbe::s_Armed = nullptr;

    struct RecordingPlugin : RenderPluginDelegate
    {
        int inited = 0;
        void mainDisplayInited(MorvaDisplaySurfaceBase* surface) override
        {
            // Counts and then passes the call on, because the base class is what keeps the surface
            // that mainDisplaySurface gives back in the start test.
            ++inited;
            RenderPluginDelegate::mainDisplayInited(surface);
        }
    };
}

// [SECTION] Launch
TEST_F(ControllerTest, FinishingTheLaunchRunsItsStepsInOrder)
{
    // Launch options that carry a local notification, as when the user opens the application from
    // one.
    host::PropertyList options = host::PropertyList::Dictionary();
    options.Set(host::kLaunchOptionsLocalNotificationKey, host::PropertyList::Dictionary());
    App().SetLaunchOptions(options);

    testing::internal::CaptureStdout();
    Launch();
    const std::string printed = testing::internal::GetCapturedStdout();

    // The whole output is compared, so a new print anywhere in the launch fails here.
    EXPECT_EQ(printed, "-> applicationDidFinishLaunching()\n");
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 1u) << "the launching notification is handed on";
    EXPECT_TRUE(App().IsGeneratingDeviceOrientationNotifications());
    // The complete list in order. No PlayerStartGraphics is in it, as the launch makes the window
    // and the view but leaves the engine alone. The size is reported twice, with orientation 0
    // first and then 3.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlayerLaunch(" + m_Bundle + ")", "SelectRenderingApis(3)",
                                                 "SetCurrentRenderingApi(2)",
                                                 // the new main view, before it has an orientation
                                                 "UpdateScreenOrientationAndSize(0, 1280, 720)",
                                                 // the splash in the orientation it is shown in
                                                 "UpdateScreenOrientationAndSize(3, 1280, 720)"}));
    EXPECT_STREQ(MorvaRenderingView::layerClass(), "CAEAGLLayer");
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_TRUE(controller->window()->IsKeyWindow() && !controller->window()->IsHidden()) << "createUI shows the window";
    EXPECT_EQ(controller->window()->GetBounds().size.width, kHostDefaultDisplayWidth);
    ASSERT_NE(controller->morvaView(), nullptr);
    ASSERT_NE(controller->mainDisplay(), nullptr);
    EXPECT_EQ(controller->mainDisplay(), DisplayManager::Instance()->mainDisplay());
    EXPECT_EQ(controller->mainDisplay()->screen(), &host::Screen::Main());
    EXPECT_NE(controller->rootViewController(), nullptr);
    EXPECT_NE(KeyboardDelegate::Instance(), nullptr);

    // With no settings file the built-in identities are used, for the messaging service here and
    // for the push service below.
    EXPECT_EQ(WXCalls(), (std::vector<std::string>{"registerApp:wx7d03bc59e12fa640 enableMTA:1",
                                                  "registerAppSupportContentFlag:8191"}));
    EXPECT_EQ(App().GetUserNotificationTypes(), 7u);
    EXPECT_EQ(App().GetRemoteNotificationRegistrations(), 1);
    EXPECT_EQ(PushCalls(), (std::vector<std::string>{"setLogEnabled:1",
                                                    "setup:93c1f0e6b2d84a07c5be7f21 channel:APP Store production:0",
                                                    "registerForRemoteNotificationConfig:7", "addAlias:111 type:hhhh"}));
    EXPECT_EQ(host::UserNotificationCenter::Current().GetDelegate(), controller);
    EXPECT_TRUE(Assertions().empty());
    // The engine waits for the first activation, which the start test below follows.
    EXPECT_FALSE(engineStarted);
    EXPECT_EQ(controller->displayLink(), nullptr) << "no frames before the first activation";
}

TEST_F(ControllerTest, ASettingsFileChangesTheRegisteredIdentities)
{
    // The file has to be in the bundle before Launch, since the registrations happen during it.
    // Every value differs from its default, so a key that is not read shows up.
    WriteBundleFile("ShellSettings.json", "{\"messagingAppId\": \"wx0123456789abcdef\", \"pushAppKey\": \"000000000000000000000001\","
                                          " \"pushChannel\": \"Test\", \"pushAlias\": \"player-7\", \"pushAliasType\": \"uid\"}");
    testing::internal::CaptureStdout();
    Launch();
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(WXStandInGetRegisteredAppId(), "wx0123456789abcdef");
    EXPECT_STREQ(PushStandInGetAppKey(), "000000000000000000000001");
    EXPECT_STREQ(PushStandInGetChannel(), "Test");
    EXPECT_STREQ(PushStandInGetAlias(), "player-7");
    EXPECT_STREQ(PushStandInGetAliasType(), "uid");
}

TEST_F(ControllerTest, ABadSettingsFileKeepsTheDefaults)
{
    // The first text cannot be parsed at all. The second is valid JSON with a number where a
    // string belongs.
    const char* const files[] = {"not json", "{\"pushAlias\": 111}"};
    for (const char* text : files)
    {
        WXStandInReset();
        PushStandInReset();
        DisplayManager::Destroy();
        KeyboardDelegate::Destroy();
        delete controller;
        controller = new MorvaAppController();
        App().SetDelegate(controller);
        WriteBundleFile("ShellSettings.json", text);
        testing::internal::CaptureStdout();
        App().Launch();
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(WXStandInGetRegisteredAppId(), "wx7d03bc59e12fa640") << text;
        EXPECT_STREQ(PushStandInGetAlias(), "111") << text;
    }
}

// [SECTION] Start
TEST_F(ControllerTest, TheFirstActivationStartsTheEngineOnceAtTheNextTurn)
{
    // A local object that the controller knows only by pointer, which is why it is taken out again
    // in the last line of the test.
    RecordingPlugin plugin;
    controller->setRenderDelegate(&plugin);
    testing::internal::CaptureStdout();
    Launch();
    App().BecomeActive();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("-> applicationDidBecomeActive()\n"), std::string::npos);
    // The activation only schedules the start. It runs in the next turn of the run loop, after the
    // system's callback has returned.
    EXPECT_EQ(PlayerRecordingCount("PlayerStartGraphics"), 0) << "not inside the activation";
    EXPECT_TRUE(controller->isStartMorvaScheduled());

    // Drops the calls of the launch, so that the list below begins with the start turn itself.
    ClearCalls();
    // Set before the turn because the surface set-up reads the string during it. Only the discard
    // extension is named, so discarding is supported and multisampling is not.
    host::RecordingGLSetExtensions("GL_EXT_discard_framebuffer");
    host::RunLoop::Main().RunTurn();
    // The OpenGL ES surface set-up read the context's extensions.
    EXPECT_TRUE(GetGlesSurfaceSupport().supportsDiscard);
    EXPECT_FALSE(GetGlesSurfaceSupport().supportsMSAA);
    const std::vector<std::string> expected = {
        "PlayerStartGraphics(0)",  // graphics ready: no display is listed yet
        "SetBackBufferSurfaces(surface, surface)",  // the main surface made, its engine buffers handed over
        "UpdateDisplayList(1)",
        "PlayerStartFirstScene",
        // showGameUI: the start's orientation request is the orientation shown; the game view
        // laid out in the window; the frame that presents nothing, then a repaint
        "ClearOrientationRequest",
        "SetBackBufferSurfaces(surface, surface)",
        "UpdateScreenOrientationAndSize(3, 1280, 720)",
        "PlayerPreFrame",
        "PlayerFrame",
        "ApplyPendingKeyboardUpdate",
        "PlayerPreFrame",
        "PlayerFrame",
        "PlayerSetFocus(1)",
    };
    // Everything from the graphics start to the focus happens within one turn. PlayerFrame appears
    // twice: the frame that is not to be shown and the repaint after it.
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(HostGetCallCount("HostNotifyGfxInited"), 1);
    EXPECT_TRUE(graphicsReady);
    EXPECT_TRUE(engineStarted);
    EXPECT_EQ(plugin.inited, 1);
    EXPECT_EQ(plugin.mainDisplaySurface(), controller->mainDisplay()->surface());
    EXPECT_EQ(controller->mainDisplay()->surface()->screenshotEnabled, 1);
    // HostPresent is reached by both frames, but the display presents only for the second. Hence 2
    // here and 1 below.
    EXPECT_EQ(HostGetCallCount("HostPresent"), 2);
    EXPECT_EQ(controller->mainDisplay()->presentCount(), 1) << "the skip-present frame presents nothing";
    ASSERT_NE(controller->displayLink(), nullptr);
    // An interval of 2 on a display with 60 refreshes per second gives 30 frames.
    EXPECT_EQ(controller->displayLink()->GetFrameInterval(), 2) << "30 frames per second without a rate";

    // Later activations never start again.
    testing::internal::CaptureStdout();
    App().ResignActive();
    App().BecomeActive();
    testing::internal::GetCapturedStdout();
    // The turn is needed for the check to mean anything: a start scheduled by the second
    // activation would run only now.
    host::RunLoop::Main().RunTurn();
    EXPECT_EQ(PlayerRecordingCount("PlayerStartGraphics"), 1);

    // Calling it directly after the start is recorded as an assertion failure and does nothing
    // else.
    controller->startMorva();
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"[MorvaAppController startMorva:] called after Morva has been initialized"}));
    EXPECT_EQ(PlayerRecordingCount("PlayerStartGraphics"), 1) << "reported, not started twice";
    controller->setRenderDelegate(nullptr);
}

// [SECTION] Life cycle
struct ResignCase
{
    // What the player answers when the shell asks how to behave in the background. Of the values
    // tested, 0 and 1 pause the engine and -1 does not.
    int32_t backgroundBehavior;
    bool pauses;
};

class ControllerResign : public ControllerTest, public testing::WithParamInterface<ResignCase>
{
};

TEST_P(ControllerResign, FocusGoesAndFramesStop)
{
    // Set before the start so that the answer is in place at the resign.
    PlayerRecordingAnswers().backgroundBehavior = GetParam().backgroundBehavior;
    testing::internal::CaptureStdout();
    Start();
    ClearCalls();
    App().ResignActive();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("-> applicationWillResignActive()\n"), std::string::npos);

    std::vector<std::string> expected = {"PlayerSetFocus(0)"};
    if (GetParam().pauses)
    {
        // One more frame runs between the announcement of the pause and the pause itself, so the
        // engine can still react to it on screen. Focus has already gone by then.
        const std::vector<std::string> pause = {"PlayerWillPause", "ApplyPendingKeyboardUpdate", "PlayerPreFrame",
                                                "PlayerFrame", "PlayerPause(1)"};
        expected.insert(expected.end(), pause.begin(), pause.end());
    }
    EXPECT_EQ(Calls(), expected);
    EXPECT_TRUE(didResignActive);
    // The game had not paused itself. The flag tells the next activation that it may resume the
    // engine.
    EXPECT_FALSE(wasPausedAtResign);

    ClearCalls();
    // Half a second is enough for about 15 frames at the default rate, so a display link that
    // still ran them would be noticed.
    RunFor(0.5);
    EXPECT_TRUE(Calls().empty()) << "the display link fires but runs nothing";
    // The snapshot is made in a later turn, so it can only be looked for after the run above, and
    // it exists only where the engine was paused.
    EXPECT_EQ(controller->snapshotView() != nullptr, GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(Behaviours, ControllerResign,
                         testing::Values(ResignCase{0, true}, ResignCase{1, true}, ResignCase{-1, false}));

TEST_F(ControllerTest, ActivationResumesOnlyWhatTheShellPaused)
{
    testing::internal::CaptureStdout();
    Start();
    // The shell paused the engine at resign: activation resumes it.
    App().ResignActive();
    // Gives the snapshot block its turn, so there is a snapshot for the activation to remove.
    RunFor(0.1);
    ClearCalls();
    App().BecomeActive();
    // The reverse of the resign: the engine is told it will resume, then it resumes, and focus
    // comes last.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlayerWillResume", "PlayerPause(0)", "PlayerSetFocus(1)"}));
    RunFor(0.1);
    EXPECT_EQ(controller->snapshotView(), nullptr) << "the snapshot is removed";
    EXPECT_GT(PlayerRecordingCount("PlayerFrame"), 0) << "frames again";

    // The game paused itself: it stays paused.
    controller->setPaused(true);
    App().ResignActive();
    EXPECT_TRUE(wasPausedAtResign);
    ClearCalls();
    App().BecomeActive();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlayerSetFocus(1)"}));
    EXPECT_TRUE(controller->paused());
}

TEST_F(ControllerTest, AnActivationBeforeTheSnapshotBlockLeavesNoSnapshot)
{
    testing::internal::CaptureStdout();
    Start();
    // The resign only queues the snapshot. When its block runs, the application is active again
    // and it must add nothing, or a still picture would cover the running game.
    App().ResignActive();
    App().BecomeActive();  // before the snapshot block's turn
    testing::internal::GetCapturedStdout();
    RunFor(0.1);
    EXPECT_EQ(controller->snapshotView(), nullptr);
}

TEST_F(ControllerTest, ForegroundMemoryWarningAndTermination)
{
    testing::internal::CaptureStdout();
    Start();
    testing::internal::GetCapturedStdout();
    // A badge other than zero, so that its clearing on the way to the foreground can be seen.
    App().SetIconBadgeNumber(5);
    // A second capture, because the first one took the launch and start output. The comparison
    // below can then be exact.
    testing::internal::CaptureStdout();
    ClearCalls();
    // Entering the background resigns first, as the first printed line shows. The way back stops
    // at the foreground, so no activation is printed.
    App().EnterBackground();
    App().EnterForeground();
    EXPECT_EQ(App().GetIconBadgeNumber(), 0);
    App().ReceiveMemoryWarning();
    // The counter is global and may already have moved, so the termination is checked as a
    // difference of one.
    const int stops = GetSensorsStopMotionCount();
    App().Terminate();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "-> applicationWillResignActive()\n-> applicationDidEnterBackground()\n"
                       "-> applicationWillEnterForeground()\nWARNING -> applicationDidReceiveMemoryWarning()\n"
                       "-> applicationWillTerminate()\n");
    EXPECT_EQ(PlayerRecordingCount("PlayerLowMemory"), 1);
    EXPECT_EQ(Calls().back(), "PlayerQuit");
    EXPECT_EQ(GetSensorsStopMotionCount(), stops + 1);
    // 30 is 2 + 4 + 8 + 16, the bits of all four interface orientations in UIKit's mask.
    EXPECT_EQ(controller->SupportedInterfaceOrientations(App()), 30u);
}

// [SECTION] Notifications and URLs
TEST_F(ControllerTest, OpenURLPostsOnlyThePresentKeysAndAnswersTheServicesResult)
{
    // Must exist before the first URL is opened, as it sees only what is posted while it is
    // registered.
    PostedNotifications posted("kMorvaOnOpenURL");
    // The scripted result is what OpenURL gives back. It changes between the calls while the
    // posting goes on regardless.
    WXStandInSetHandleOpenURLResult(true);
    EXPECT_TRUE(App().OpenURL("wx7d03bc59e12fa640://oauth?code=9", "com.messaging.app", host::PropertyList::Integer(4)));
    WXStandInSetHandleOpenURLResult(false);
    EXPECT_FALSE(App().OpenURL("orlavo://x", nullptr, host::PropertyList::String("note")));
    // A default property list counts as no annotation. With the null source application as well,
    // the URL is the only key left.
    EXPECT_FALSE(App().OpenURL("orlavo://y", nullptr, host::PropertyList()));

    // Asserted before the entries are indexed below, because reading past the end would be
    // undefined.
    ASSERT_EQ(posted.userInfos.size(), 3u);
    const char* const first[] = {"url", "sourceApplication", "annotation"};
    ASSERT_EQ(posted.userInfos[0].GetCount(), 3u);
    // The keys are compared by position, so the order in which they were set counts as well.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(posted.userInfos[0].KeyAt(i), first[i]);
    EXPECT_STREQ(posted.userInfos[0].Find("sourceApplication")->GetString(), "com.messaging.app");
    ASSERT_EQ(posted.userInfos[1].GetCount(), 2u);
    EXPECT_EQ(posted.userInfos[1].Find("sourceApplication"), nullptr);
    EXPECT_STREQ(posted.userInfos[1].Find("annotation")->GetString(), "note");
    ASSERT_EQ(posted.userInfos[2].GetCount(), 1u);
    EXPECT_STREQ(posted.userInfos[2].Find("url")->GetString(), "orlavo://y");

    WXStandInSetHandleOpenURLResult(true);
    // The older entry point passes the URL to the service too, but without a notification, so the
    // number must not change.
    const int before = (int)posted.userInfos.size();
    EXPECT_TRUE(App().HandleOpenURL("wx://z"));
    EXPECT_EQ((int)posted.userInfos.size(), before) << "handleOpenURL posts nothing";
    EXPECT_STREQ(WXStandInGetCall(WXStandInGetCallCount() - 1), "handleOpenURL:wx://z");

    // The service's response reaches the messaging bridge's manager: a refused sign-in
    // answers "G_instance".
    GetNativeMessageQueue().Clear();
    // The response is only put in place here and arrives with the next opened URL. Its code of -2
    // becomes the value "0" in the message, sent as text.
    WXStandInScriptResponse(WXResponse{kWXResponseSignIn, -2, "CODE", "s"});
    App().OpenURL("wx://again", nullptr, host::PropertyList());
    NativeMessage message;
    ASSERT_TRUE(GetNativeMessageQueue().Pop(message));
    EXPECT_STREQ(message.objectName.c_str(), "G_instance");
    EXPECT_STREQ(message.methodName.c_str(), "wx_login_state");
    EXPECT_STREQ(message.value.text.c_str(), "0");
}

TEST_F(ControllerTest, NotificationsArePostedThenHandedOn)
{
    PostedNotifications local("kMorvaDidReceiveLocalNotification");
    PostedNotifications remote("kMorvaDidReceiveRemoteNotification");
    PostedNotifications failed("kMorvaDidFailToRegisterForRemoteNotificationsWithError");
    // Each payload below is both posted to observers and kept by the receiving side, so both ends
    // are checked for one call.
    host::PropertyList payload = host::PropertyList::Dictionary();
    payload.Set("aps", host::PropertyList::Dictionary());
    App().ReceiveLocalNotification(payload);
    App().ReceiveRemoteNotification(payload);
    App().FailToRegisterForRemoteNotifications("no network");
    EXPECT_EQ(local.userInfos.size(), 1u);
    EXPECT_EQ(remote.userInfos.size(), 1u);
    ASSERT_EQ(failed.userInfos.size(), 1u);
    // For a failed registration the user information is the error text itself and not a
    // dictionary, so it is read directly as a string.
    EXPECT_STREQ(failed.userInfos[0].GetString(), "no network");
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotificationCount(), 1u);
    EXPECT_EQ(GetRemoteRegistrationError(), "no network");
}

TEST_F(ControllerTest, TheDeviceTokenGoesToThePushServiceAndNeverToTheLog)
{
    // Four recognisable bytes. If they were logged as hex or in any other form, the exact
    // comparison with the logged line would fail.
    const uint8_t token[] = {0xab, 0xcd, 0xef, 0x12};
    testing::internal::CaptureStderr();
    App().RegisterForRemoteNotificationsWithDeviceToken(token, sizeof(token));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged, "=======<token, 4 bytes>\n");
    uint8_t kept[4] = {};
    // The whole token still reaches the push service, and only its length is written to the log.
    EXPECT_EQ(PushStandInGetDeviceToken(kept, sizeof(kept)), 4u);
    EXPECT_EQ(kept[0], 0xab);
}

TEST_F(ControllerTest, BackgroundPayloadsByTheSystemVersion)
{
    // Static functions cannot see the test's variables, so the count and the result travel through
    // the context pointer. The -1 shows whether the completion wrote a result.
    struct Fetch { int calls = 0; int32_t result = -1; } fetch;
    auto handler = [](void* context, int32_t result) {
        Fetch& f = *static_cast<Fetch*>(context);
        ++f.calls;
        f.result = result;
    };
    const host::PropertyList payload = host::PropertyList::Dictionary();
    // Before version 10 the payload goes to the push service and the fetch ends with 0. From 10 on
    // it is left alone and ends with 1. The pair also catches a comparison of versions as text,
    // where "10.0" would sort before "9.3".
    const struct { const char* version; int payloads; int32_t result; } cases[] = {{"9.3", 1, 0}, {"10.0", 0, 1}};
    for (const auto& c : cases)
    {
        PushStandInReset();
        host::DeviceProfile profile;
        profile.systemVersion = core::string(c.version);
        host::SetDeviceProfile(profile);
        // Device facts are remembered after the first reading. Without this the second case would
        // still see 9.3.
        ForgetDeviceFacts();
        // Starts the count again, so the check for one completion holds for each case by itself.
        fetch = Fetch();
        App().ReceiveRemoteNotificationWithFetch(payload, handler, &fetch);
        EXPECT_FALSE(PushStandInIsAutoAlertEnabled()) << c.version;
        EXPECT_EQ(PushStandInGetHandledPayloadCount(), c.payloads) << c.version;
        EXPECT_EQ(fetch.calls, 1) << c.version << ": the completion runs once";
        EXPECT_EQ(fetch.result, c.result) << c.version;
    }
}

TEST_F(ControllerTest, PresentedPushNotificationsGoToThePushService)
{
    // The launch makes the controller the notification centre's delegate. Without it the calls
    // below would not reach it.
    testing::internal::CaptureStdout();
    Launch();
    testing::internal::GetCapturedStdout();
    host::PropertyList info = host::PropertyList::Dictionary();
    info.Set("room", host::PropertyList::Integer(3));
    // Zero until the completion writes it, so the 7 proves that the completion ran.
    uint32_t options = 0;
    auto present = [](void* context, uint32_t o) { *static_cast<uint32_t*>(context) = o; };
    host::UserNotificationCenter& center = host::UserNotificationCenter::Current();

    // The second member tells whether the notification came from push. Both kinds are presented
    // with the same options, but only the pushed one goes on to the service.
    center.PresentNotification({&info, false}, present, &options);
    EXPECT_EQ(options, 7u);
    EXPECT_EQ(PushStandInGetHandledPayloadCount(), 0) << "a local notification is not the service's";
    center.PresentNotification({&info, true}, present, &options);
    EXPECT_EQ(PushStandInGetHandledPayloadCount(), 1);
    EXPECT_STREQ(PushStandInGetLastPayloadKeys(), "room");
    EXPECT_FALSE(PushStandInIsAutoAlertEnabled());

    int completions = 0;
    center.ReceiveResponse({&info, true}, [](void* c) { ++*static_cast<int*>(c); }, &completions);
    center.ReceiveResponse({&info, false}, [](void* c) { ++*static_cast<int*>(c); }, &completions);
    // One from the presentation and one from the pushed response. The local response adds nothing
    // here, though its completion still has to run.
    EXPECT_EQ(PushStandInGetHandledPayloadCount(), 2);
    EXPECT_EQ(completions, 2) << "each completion runs once";
}

// [SECTION] Quit
TEST_F(ControllerTest, HostRequestQuitCallsTheQuitHandlerAndStopsTheFrames)
{
    int quits = 0;
    // A handler takes the place of ending the process, so the test can go on and look at the state
    // after the quit.
    controller->setQuitHandler([](void* context) { ++*static_cast<int*>(context); }, &quits);
    testing::internal::CaptureStdout();
    Start();
    testing::internal::GetCapturedStdout();
    HostRequestQuit();
    EXPECT_EQ(quits, 1);
    // The quit marks the application as inactive, which is what keeps the later display link
    // callbacks from running frames.
    EXPECT_TRUE(didResignActive);
    ClearCalls();
    RunFor(0.5);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ControllerTest, AScriptsQuitEndsTheFrameThenNoFrameOrTouchPumpRuns)
{
    int quits = 0;
    controller->setQuitHandler([](void* context) { ++*static_cast<int*>(context); }, &quits);
    testing::internal::CaptureStdout();
    Start();
    testing::internal::GetCapturedStdout();
    // The touch pump needs a processor count and a frame interval that allow it. The facts are
    // forgotten so that the new profile is read, and only then is the rate set.
    host::DeviceProfile profile;
    profile.processorCount = 4;
    host::SetDeviceProfile(profile);
    ForgetDeviceFacts();
    HostSetTargetFrameRate(60);  // interval 1: the touch pump runs
    // Without the pump enabled, the check for no pumped touches would pass for the wrong reason.
    ASSERT_TRUE(controller->touchPumpEnabled());
    TouchProbe touches(controller);

    ClearCalls();
    // Armed after the calls are cleared and just before the run, so that the touch falls into the
    // very frame that asks to quit.
    touches.ArmForNextFrame();
    PlayerRecordingAnswers().quitInNextFrame = true;
    // Half of a frame's time, about 8 milliseconds, so that no more than one display link callback
    // falls into it.
    RunFor(1.0 / 60.0 * 0.5);
    // The frame that asked to quit still runs to its end, and PlayerQuit follows it. No second
    // frame begins.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ApplyPendingKeyboardUpdate", "PlayerPreFrame", "PlayerFrame", "PlayerQuit"}));
    EXPECT_EQ(HostGetCallCount("HostRequestQuit"), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(touches.pumped, 0) << "no touch pump after the quit";
    // The touch is not lost: the run loop delivers it once the callback has returned.
    EXPECT_EQ(touches.afterwards, 1);
    // The observer is global and would otherwise stay set for later tests.
    SetPlayerRecordingObserver(nullptr);
    ClearCalls();
    RunFor(0.5);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ControllerTest, AStopRequestDestroysTheDisplayLink)
{
    testing::internal::CaptureStdout();
    Start();
    testing::internal::GetCapturedStdout();
    // Unlike the quit request, this one removes the display link altogether, so the pointer
    // becomes null and the engine is told to quit once.
    PlayerRecordingAnswers().stopInNextFrame = true;
    RunFor(0.1);
    EXPECT_EQ(controller->displayLink(), nullptr);
    EXPECT_EQ(PlayerRecordingCount("PlayerQuit"), 1);
    ClearCalls();
    RunFor(0.5);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ControllerTest, WithoutAQuitHandlerTheProcessExitsWithZero)
{
    // In this style the child process starts the test program anew and runs only this test, rather
    // than going on from a fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call ends the process, so it has to run in a child. Only the exit code, 0, is of
    // interest.
    EXPECT_EXIT(HostRequestQuit(), testing::ExitedWithCode(0), "");
}

}  // namespace morva_app_controller_tests
