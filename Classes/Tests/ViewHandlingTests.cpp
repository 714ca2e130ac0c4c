// The main view, the root view controllers and the controller's orientation steps, over the
// host's view layer and the engine's own screen state and manager.
#include "Classes/Tests/ShellTestSupport.h"

#include <algorithm>

#include "Classes/UI/MorvaView.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace view_handling_tests
{

namespace
{
    using shell_test::ControllerTest;

    // Follows an orientation through the places that hold it: the root controller's slot, the
    // view's content orientation, the status bar and the engine's screen state. A change comes
    // either as a request to the screen manager, applied by the next repaint, or as
    // SimulateRotation on the root controller, standing for the system. A turn of the view's
    // bounds marks its surface, and didRotate then recreates it. Many checks compare a counter
    // with its value before the step, because starting the controller moves the counters too.
    const AffineTransform kPlusQuarter = {0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
    // The opposite turn to kPlusQuarter. In the a, b, c, d order of CGAffineTransform, the first
    // sends (1, 0) to (0, 1) and this one sends it to (0, -1).
    const AffineTransform kMinusQuarter = {0.0, -1.0, 1.0, 0.0, 0.0, 0.0};

    // Collects notifications for one test. Both lists grow together, so the same index in each
    // belongs to one notification. The centre is given this object's address, so it must stay
    // where it is while it observes.
    struct Observed
    {
        std::vector<std::string> names;
        std::vector<void*> senders;
        static void Handle(void* observer, const host::Notification& notification)
        {
            Observed* self = static_cast<Observed*>(observer);
            self->names.push_back(notification.name);
            self->senders.push_back(notification.object);
        }
        void Observe(const char* name) { host::NotificationCenter::Default().AddObserver(this, &Handle, name); }
        // Without this the centre would go on calling into an object whose test has ended.
        ~Observed() { host::NotificationCenter::Default().RemoveObserver(this); }
    };

    class ViewHandling : public ControllerTest
    {
    protected:
        // The script must be filled before Start, because the launch makes the screen manager from
        // it. 1 to 4 start in that fixed orientation, 5 starts with automatic rotation.
        void StartQuietly(int32_t defaultOrientation)
        {
            PlayerRecordingAnswers().defaultOrientation = defaultOrientation;
            testing::internal::CaptureStdout();
            Start();
            testing::internal::GetCapturedStdout();
        }
        // The version is held in two places, the shell's flags and the host's profile, and both
        // are set so that they agree. The rest of the profile is kept. Call it before the start.
        void SetSystemVersion(const char* version)
        {
            SetShellVersionFlags(version);
            host::DeviceProfile profile = host::GetDeviceProfile();
            profile.systemVersion = core::string(version);
            host::SetDeviceProfile(profile);
        }
        // Replaces the bundle's Info.plist and forgets the parsed dictionary and the two settings
        // kept from it. If one were left out, the old answer could be given after the file has
        // changed.
        void WriteInfoPlist(const std::string& entries)
        {
            WriteBundleFile("Info.plist", "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>");
            host::ForgetInfoDictionary();
            ForgetLaunchStoryboardName();
            ForgetStatusBarSettings();
        }
        static const IPhoneScreenState& Screen() { return GetIPhoneScreenState(); }
    };
}

// [SECTION] Controllers
TEST_F(ViewHandling, LockedControllersHaveTheirMaskAndHandTheirOrientationOnAsTheyAppear)
{
    struct Case
    {
        int32_t orientation;
        uint32_t mask;
    };
    // The mask has the bit of the orientation's number: 1 gives 2, 2 gives 4, 3 gives 8 and 4
    // gives 16.
    const Case cases[] = {{1, 2}, {2, 4}, {4, 16}, {3, 8}};
    testing::internal::CaptureStdout();
    Launch();
    testing::internal::GetCapturedStdout();
    for (const Case& c : cases)
    {
        // This factory hands over a controller that the test deletes itself, unlike
        // createRootViewControllerForOrientation, which keeps its controllers in slots.
        MorvaViewControllerBase* locked = controller->createMorvaViewControllerForOrientation(c.orientation);
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(locked->SupportedInterfaceOrientations(), c.mask) << c.orientation;
        EXPECT_TRUE(locked->ShouldAutorotate());
        host::Window window(host::Screen::Main().GetBounds());
        host::View view;
        locked->SetView(&view);
        window.SetRootViewController(locked);
        // Showing the window makes the controller appear, and appearing is what passes its
        // orientation on to the main controller and the view.
        window.MakeKeyAndVisible();
        EXPECT_EQ(controller->interfaceOrientation(), c.orientation) << "updateAppOrientation: " << c.orientation;
        EXPECT_EQ(controller->morvaView()->contentOrientation(), c.orientation);
        // The window lets go of the controller before it is deleted, since the window itself lives
        // to the end of the loop body.
        window.SetRootViewController(nullptr);
        delete locked;
    }
}

TEST_F(ViewHandling, FactoriesReportBadOrientationsAndKeepTheirControllers)
{
    // 0 and 5 lie just outside the range 1 to 4. Each gives null and one recorded assertion.
    EXPECT_EQ(controller->createMorvaViewControllerForOrientation(0), nullptr);
    EXPECT_EQ(controller->createMorvaViewControllerForOrientation(5), nullptr);
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"bad UIInterfaceOrientation provided", "bad UIInterfaceOrientation provided"}));
    // The checks compare the whole list, so the messages of the first factory are cleared before
    // the second is tried.
    HostClearAssertionFailures();

    EXPECT_EQ(controller->createRootViewControllerForOrientation(0), nullptr);
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"Bad UIInterfaceOrientation provided"}));
    MorvaViewControllerBase* first = controller->createRootViewControllerForOrientation(4);
    ASSERT_NE(first, nullptr);
    // The same pointer comes back because the controller keeps it in slot 4; the test must not
    // delete it.
    EXPECT_EQ(controller->createRootViewControllerForOrientation(4), first) << "kept in its slot";
    EXPECT_EQ(controller->viewControllerInSlot(4), first);
    EXPECT_NE(dynamic_cast<MorvaLandscapeLeftOnlyViewController*>(first), nullptr);
}

TEST_F(ViewHandling, TheAutorotatingControllerAllowsTheEnabledOrientationsAndWarnsWhenNotAutorotating)
{
    PlayerRecordingAnswers().defaultOrientation = 5;
    // Bits 1 and 3, so orientations 1 and 3 are enabled, and the controller must answer with the
    // same mask, 10.
    PlayerRecordingAnswers().autorotationMask = 2 | 8;
    testing::internal::CaptureStdout();
    Launch();
    testing::internal::GetCapturedStdout();
    MorvaDefaultViewController autorotating;
    HostClearAssertionFailures();
    EXPECT_EQ(autorotating.SupportedInterfaceOrientations(), 2u | 8u);
    EXPECT_TRUE(Assertions().empty());

    // A request for a fixed orientation ends automatic rotation. The controller still answers with
    // the enabled mask, but now records an assertion.
    PlayerRecordingScreenManager()->RequestOrientation(1);
    EXPECT_EQ(autorotating.SupportedInterfaceOrientations(), 2u | 8u);
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"MorvaDefaultViewController should be used only if morva is set to autorotate"}));
}

TEST_F(ViewHandling, CreateUIReportsWhatIsMissing)
{
    // Nothing was launched, so the view, window, root view and root controller are all absent.
    // Each message is searched for by itself, so their order and further messages do not matter.
    controller->createUI();
    const std::vector<std::string> messages = Assertions();
    for (const char* expected : {"_morvaView should be inited at this point", "_window should be inited at this point",
                                 "_rootView  should be inited at this point", "_rootController should be inited at this point"})
        EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end()) << expected;
    EXPECT_EQ(SplashScreen::Instance(), nullptr) << "nothing is shown";
}

TEST_F(ViewHandling, StatusBarAnswersComeFromInfoPlist)
{
    struct Case
    {
        const char* entries;
        bool hidden;
        int32_t style;
    };
    const Case cases[] = {
        {"", true, 0},
        {"<key>UIStatusBarHidden</key><false/>", false, 0},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>", true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackTranslucent</string>", true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleDefault</string>", true, 0},
    };
    for (const Case& c : cases)
    {
        WriteInfoPlist(c.entries);
        MorvaPortraitOnlyViewController locked;
        EXPECT_EQ(locked.PrefersStatusBarHidden(), c.hidden) << c.entries;
        EXPECT_EQ(locked.PreferredStatusBarStyle(), c.style) << c.entries;
    }
    // Read once: a changed file is not seen until forgotten.
    WriteBundleFile("Info.plist", "<plist version=\"1.0\"><dict><key>UIStatusBarHidden</key><false/></dict></plist>");
    // Only the host's dictionary is forgotten, not the shell's status bar settings, so the answer
    // stays true from the last case although the file now says false.
    host::ForgetInfoDictionary();
    EXPECT_TRUE(MorvaPortraitOnlyViewController().PrefersStatusBarHidden());
}

// [SECTION] Launch and game start
TEST_F(ViewHandling, TheSplashCoversTheWindowUntilTheGameStarts)
{
    // The key has to be in place before the launch, which makes the indicator along with the
    // splash screen.
    WriteInfoPlist("<key>Morva_LoadingActivityIndicatorStyle</key><integer>0</integer>");
    Observed observed;
    observed.Observe(kMorvaViewWillAppear);
    observed.Observe(kMorvaViewDidAppear);
    testing::internal::CaptureStdout();
    Launch();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(SplashScreenController::Instance(), nullptr);
    EXPECT_EQ(controller->window()->GetRootViewController(), SplashScreenController::Instance());
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance()->GetSuperview(), SplashScreen::Instance());
    EXPECT_FALSE(host::View::AreAnimationsEnabled()) << "no animations until the game shows";
    EXPECT_NE(controller->rootViewController(), nullptr);
    EXPECT_EQ(controller->interfaceOrientation(), 3) << "the wide headless screen";

    // Drops what the launch posted, so that the lists hold only what activation and the run loop
    // turn bring.
    observed.names.clear();
    observed.senders.clear();
    App().BecomeActive();
    host::RunLoop::Main().RunTurn();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(controller->window()->GetRootViewController(), controller->rootViewController());
    EXPECT_EQ(controller->rootView()->GetSuperview(), controller->window());
    EXPECT_EQ(controller->topMostController(), controller->rootViewController());
    EXPECT_TRUE(host::View::AreAnimationsEnabled());
    // Exactly one pair is expected, will before did, and the loop below checks that the game's
    // root controller sent both, not the splash's.
    EXPECT_EQ(observed.names, (std::vector<std::string>{kMorvaViewWillAppear, kMorvaViewDidAppear}));
    for (void* sender : observed.senders)
        EXPECT_EQ(sender, controller->rootViewController());
}

TEST_F(ViewHandling, NoIndicatorWithoutTheKey)
{
    testing::internal::CaptureStdout();
    Launch();
    testing::internal::GetCapturedStdout();
    // The splash does not depend on the key; only the indicator is left out.
    EXPECT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
}

// [SECTION] Orientation requests
TEST_F(ViewHandling, ARequestIsAppliedAtTheNextRepaint)
{
    struct Case
    {
        int32_t request;
        int32_t slot;        // the root controller's slot afterwards
        int32_t statusBar;
        int transactions;    // 0: the request only cleared
    };
    const Case cases[] = {
        {3, 3, 3, 1},
        {4, 4, 4, 1},
        {2, 2, 2, 1},
        {1, 1, 1, 0},  // the orientation shown already
    };
    for (const Case& c : cases)
    {
        // Each case needs a fresh controller in orientation 1, so the fixture is torn down and set
        // up again inside the test. The last case is left standing for GoogleTest's own teardown.
        TearDown();
        SetUp();
        StartQuietly(1);
        ASSERT_EQ(controller->rootViewController(), controller->viewControllerInSlot(1));
        ASSERT_LT(Screen().screenWidth, Screen().screenHeight) << "portrait at start";
        const int transactions = host::GetCommittedTransactionCount();
        const int reorientations = KeyboardDelegate::Instance()->reorientationCount();

        PlayerRecordingScreenManager()->RequestOrientation(c.request);
        // Cleared after the request, so that the counts below cover the repaint alone.
        ClearCalls();
        controller->repaint();

        EXPECT_EQ(controller->rootViewController(), controller->viewControllerInSlot(c.slot)) << c.request;
        EXPECT_EQ(controller->window()->GetRootViewController(), controller->rootViewController());
        EXPECT_EQ(controller->interfaceOrientation(), c.request);
        EXPECT_EQ(controller->morvaView()->contentOrientation(), c.request);
        EXPECT_EQ(host::GetStatusBarOrientation(), c.statusBar) << c.request;
        EXPECT_FALSE(IsOrientationChangeRequested());
        // One clear in each case, also for orientation 1 where nothing else happens.
        EXPECT_EQ(PlayerRecordingCount("ClearOrientationRequest"), 1);
        // One number serves three checks: for request 3 there is one committed transaction, one
        // FinishRenderingForOrientation and one keyboard reorientation, and for request 1 none of
        // them.
        EXPECT_EQ(host::GetCommittedTransactionCount() - transactions, c.transactions);
        // A depth of 0 means that no transaction was left open, and below the keyboard must be out
        // of its rotating state too.
        EXPECT_EQ(host::GetTransactionDepth(), 0);
        EXPECT_EQ(PlayerRecordingCount("FinishRenderingForOrientation"), c.transactions);
        EXPECT_EQ(KeyboardDelegate::Instance()->reorientationCount() - reorientations, c.transactions);
        EXPECT_FALSE(KeyboardDelegate::Instance()->rotating());
        // Only 3 and 4 make the screen wider than high; 2 is portrait upside down and keeps the
        // portrait shape.
        const bool landscape = c.request == 3 || c.request == 4;
        EXPECT_EQ(Screen().screenWidth > Screen().screenHeight, landscape) << c.request;
        EXPECT_EQ(Screen().orientation, c.request);
    }
}

TEST_F(ViewHandling, AnAutorotationRequestSwitchesToTheAutorotatingController)
{
    StartQuietly(1);
    const int attempts = host::ViewController::GetAttemptRotationCount();
    PlayerRecordingScreenManager()->RequestOrientation(5);
    controller->repaint();
    // Slot 0 holds the autorotating controller, while slots 1 to 4 hold the locked ones.
    ASSERT_NE(controller->viewControllerInSlot(0), nullptr);
    EXPECT_EQ(controller->rootViewController(), controller->viewControllerInSlot(0));
    EXPECT_NE(dynamic_cast<MorvaDefaultViewController*>(controller->rootViewController()), nullptr);
    // The shell does not turn anything itself here: it changes the controller and asks the system
    // once to try a rotation.
    EXPECT_EQ(host::ViewController::GetAttemptRotationCount(), attempts + 1);
    EXPECT_FALSE(IsOrientationChangeRequested());
    EXPECT_TRUE(IsAutorotating());
}

// [SECTION] Rotations the system drives
TEST_F(ViewHandling, ARotationOfTheAutorotatingControllerTurnsTheViewAndRecreatesTheSurface)
{
    StartQuietly(5);
    host::ViewController* root = controller->rootViewController();
    ASSERT_EQ(root, controller->viewControllerInSlot(0));
    ASSERT_EQ(controller->interfaceOrientation(), 3);
    const int recreations = controller->mainDisplay()->recreateSurfaceCount();
    const int presents = controller->mainDisplay()->presentCount();
    ClearCalls();

    // From 3 to 1, so the screen of 1280 by 720 becomes 720 by 1280. The turn is accepted because
    // the script's mask of 30 has bits 1 to 4 set.
    EXPECT_TRUE(root->SimulateRotation(1, kMinusQuarter));
    EXPECT_EQ(controller->interfaceOrientation(), 1);
    EXPECT_EQ(controller->morvaView()->contentOrientation(), 1);
    EXPECT_EQ(Screen().screenWidth, 720);
    EXPECT_EQ(Screen().screenHeight, 1280);
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations + 1);
    // One frame into the new surface, not shown; then the frame of the turned view.
    EXPECT_EQ(PlayerRecordingCount("PlayerFrame"), 2);
    EXPECT_EQ(controller->mainDisplay()->presentCount(), presents + 1);
    // The mark is gone once the surface is new; if it stayed, the next didRotate would recreate
    // the surface again.
    EXPECT_FALSE(controller->morvaView()->recreateView());
}

TEST_F(ViewHandling, ATransitionToAnOrientationTheControllerRefusesChangesNothing)
{
    StartQuietly(1);
    host::ViewController* root = controller->rootViewController();
    const int recreations = controller->mainDisplay()->recreateSurfaceCount();
    const int reorientations = KeyboardDelegate::Instance()->reorientationCount();
    // The root controller is locked to orientation 1, so its mask is 2, and orientation 3 would
    // need the bit 8. The refusal has to come before the view, the surface or the keyboard is
    // touched.
    EXPECT_FALSE(root->SimulateRotation(3, kPlusQuarter));
    EXPECT_EQ(controller->interfaceOrientation(), 1);
    EXPECT_EQ(controller->morvaView()->contentOrientation(), 1);
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations);
    EXPECT_EQ(KeyboardDelegate::Instance()->reorientationCount(), reorientations);
}

TEST_F(ViewHandling, BeforeIOS8TheWillDidPairPostsTheInterfaceNotifications)
{
    // Set before the start, so that the whole run goes by the older version.
    SetSystemVersion("7.1");
    StartQuietly(5);
    Observed observed;
    observed.Observe(kMorvaInterfaceWillChangeOrientation);
    observed.Observe(kMorvaInterfaceDidChangeOrientation);
    host::ViewController* root = controller->rootViewController();
    EXPECT_TRUE(root->SimulateRotation(1, kMinusQuarter));
    EXPECT_EQ(observed.names, (std::vector<std::string>{kMorvaInterfaceWillChangeOrientation, kMorvaInterfaceDidChangeOrientation}));
    // The observers look for the controller that turned, so it must be the sender of both.
    for (void* sender : observed.senders)
        EXPECT_EQ(sender, root);
    EXPECT_EQ(controller->interfaceOrientation(), 1);
    EXPECT_EQ(Screen().screenWidth, 720);
}

TEST_F(ViewHandling, FromIOS8OnRotationsPostNoInterfaceNotifications)
{
    StartQuietly(5);
    Observed observed;
    observed.Observe(kMorvaInterfaceWillChangeOrientation);
    observed.Observe(kMorvaInterfaceDidChangeOrientation);
    // The rotation itself must succeed; otherwise the empty list below would prove nothing.
    EXPECT_TRUE(controller->rootViewController()->SimulateRotation(1, kMinusQuarter));
    EXPECT_TRUE(observed.names.empty());
}

// [SECTION] The main view
TEST_F(ViewHandling, TurningTheBoundsMarksTheSurfaceAndTheNextDidRotateRendersUnshown)
{
    StartQuietly(3);
    MorvaView* view = controller->morvaView();
    // Brings the view to a known portrait size first and uses up the mark this may leave, so that
    // the counts below start from an unmarked view.
    view->SetFrame(host::MakeRect(0, 0, 320, 568));
    view->LayoutIfNeeded();
    view->didRotate();
    ASSERT_FALSE(view->recreateView());
    const int recreations = controller->mainDisplay()->recreateSurfaceCount();
    const int presents = controller->mainDisplay()->presentCount();
    ClearCalls();

    // Width and height change places, 320 by 568 to 568 by 320. Layout takes over the new size and
    // sets the mark, but leaves the surface alone.
    view->SetFrame(host::MakeRect(0, 0, 568, 320));
    view->LayoutIfNeeded();
    EXPECT_TRUE(view->recreateView());
    EXPECT_EQ(view->surfaceSize().width, 568);
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations) << "not before didRotate";

    view->didRotate();
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations + 1);
    // The frame rendered into the new surface is not shown; didRotate's own repaint is.
    EXPECT_EQ(PlayerRecordingCount("PlayerFrame"), 2);
    EXPECT_EQ(controller->mainDisplay()->presentCount(), presents + 1);
    EXPECT_FALSE(view->recreateView());
    // A second call finds no mark, so the count stays where the first one left it.
    view->didRotate();
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations + 1) << "nothing marked";
}

TEST_F(ViewHandling, TheSurfaceIsRecreatedWhenTheRequestOrSettingsChange)
{
    // Named before the start, so that graphics comes up with multisampling; the step from 0 to 4
    // samples below relies on it.
    host::RecordingGLSetExtensions("GL_APPLE_framebuffer_multisample");
    StartQuietly(3);
    MorvaView* view = controller->morvaView();
    const MorvaDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    EXPECT_EQ(surface->targetWidth, 1280u);
    EXPECT_EQ(surface->targetHeight, 720u);
    int recreations = controller->mainDisplay()->recreateSurfaceCount();
    view->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations) << "nothing changed";

    // The request alone does nothing to the surface; the next recreateGLESSurfaceIfNeeded sees the
    // difference from 1280 by 720 and makes it 800 by 600.
    PlayerRecordingScreenManager()->RequestResolution(800, 600, -1, -1);
    view->recreateGLESSurfaceIfNeeded();
    // The expected count is raised with each recreation, so each step is measured against the one
    // before it.
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), ++recreations);
    EXPECT_EQ(surface->targetWidth, 800u);
    EXPECT_EQ(surface->targetHeight, 600u);

    PlayerRecordingAnswers().antiAliasingSamples = 4;
    view->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), ++recreations);
    EXPECT_EQ(surface->sampleCount, 4);

    // 4 to 2 is a real change of the setting, but the support set next has no multisampling, so
    // the surface must stay as it is.
    PlayerRecordingAnswers().antiAliasingSamples = 2;
    SetGlesSurfaceSupport({true, false, true});
    view->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), recreations) << "samples do not count without multisampling";

    // Depth and stencil do not depend on multisampling, so this change counts even with the
    // support just set.
    PlayerRecordingAnswers().disableDepthAndStencil = true;
    view->recreateGLESSurfaceIfNeeded();
    EXPECT_EQ(controller->mainDisplay()->recreateSurfaceCount(), ++recreations);
    EXPECT_EQ(surface->disableDepthAndStencil, 1);
}

TEST_F(ViewHandling, BeforeGraphicsTheSurfaceIsOnlyUnmarked)
{
    // A view of its own in a test that never starts the controller. The turn still sets the mark,
    // and recreateGLESSurface clears it without counting a recreation.
    MorvaView view(host::MakeRect(0, 0, 320, 568));
    view.SetFrame(host::MakeRect(0, 0, 568, 320));
    view.LayoutIfNeeded();
    ASSERT_TRUE(view.recreateView());
    view.recreateGLESSurface();
    EXPECT_FALSE(view.recreateView());
    EXPECT_EQ(view.recreateCount(), 0);
}

TEST_F(ViewHandling, TheLayerClassFollowsTheRenderingInterface)
{
    struct Case
    {
        int32_t api;
        bool metalFramework;
        const char* layer;
    };
    // Metal needs both the interface and the framework on the device; without the framework there
    // is no layer class, just as with no interface at all.
    const Case cases[] = {
        {apiOpenGLES2, true, "CAEAGLLayer"}, {apiOpenGLES3, true, "CAEAGLLayer"}, {apiMetal, true, "CAMetalLayer"},
        {apiMetal, false, nullptr},          {apiNone, true, nullptr},
    };
    for (const Case& c : cases)
    {
        host::DeviceProfile profile = host::GetDeviceProfile();
        // The last case leaves the framework present, which the Metal view after the loop needs.
        profile.metalFramework = c.metalFramework;
        host::SetDeviceProfile(profile);
        MorvaRenderingView::InitializeForAPI(c.api);
        if (c.layer == nullptr)
            EXPECT_EQ(MorvaRenderingView::layerClass(), nullptr) << c.api;
        else
            EXPECT_STREQ(MorvaRenderingView::layerClass(), c.layer) << c.api;
    }
    MorvaRenderingView::InitializeForAPI(apiMetal);
    // 100 by 50 points at a scale of 2 give a drawable of 200 by 100 pixels.
    MorvaView metal(host::MakeRect(0, 0, 100, 50), 2.0);
    EXPECT_FALSE(metal.framebufferOnly());
    EXPECT_EQ(metal.drawableSize().width, 200);
    EXPECT_EQ(metal.drawableSize().height, 100);
    // The choice belongs to the class and outlives the test, so it is left on OpenGL ES 2 and not
    // on Metal for the tests that follow.
    MorvaRenderingView::InitializeForAPI(apiOpenGLES2);
}

}  // namespace view_handling_tests
