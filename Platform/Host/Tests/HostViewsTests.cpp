#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Host/HostViews.h"

namespace host_views_tests
{

namespace
{
    // Shared by the recording classes and the tests. Tests clear it again after their set-up
    // steps, so that only the events of the action under test remain.
    std::vector<std::string> s_Events;

    // Logs the width of its bounds, so views of different widths can be told apart in the event
    // list.
    class RecordingView : public host::View
    {
    public:
        using host::View::View;
        void LayoutSubviews() override { s_Events.push_back("layout " + std::to_string((int)GetBounds().size.width)); }
    };

    // Logs each hook it overrides with the value that matters there. The mask given at
    // construction is its answer to which orientations it supports, and this is how a test locks a
    // controller to portrait.
    class RecordingController : public host::ViewController
    {
    public:
        explicit RecordingController(uint32_t mask = host::kOrientationMaskAll) : m_Mask(mask) {}
        uint32_t SupportedInterfaceOrientations() override { return m_Mask; }
        // The orientation is read inside the hook, so the logged number shows that it was already
        // settled before the view appeared.
        void ViewWillAppear(bool) override { s_Events.push_back("will appear " + std::to_string(GetInterfaceOrientation())); }
        void ViewDidAppear(bool) override { s_Events.push_back("did appear"); }
        void ViewWillDisappear(bool) override { s_Events.push_back("will disappear"); }
        void ViewDidDisappear(bool) override { s_Events.push_back("did disappear"); }
        void ViewWillLayoutSubviews() override { s_Events.push_back("will layout"); }
        void ViewDidLayoutSubviews() override { s_Events.push_back("did layout"); }
        void WillRotateToInterfaceOrientation(int32_t o, double) override { s_Events.push_back("will rotate " + std::to_string(o)); }
        void DidRotateFromInterfaceOrientation(int32_t o) override { s_Events.push_back("did rotate from " + std::to_string(o)); }
        // Logs the target size and the b term of the transform. A quarter turn has b = 1 or -1 and
        // an unturned transform has 0, so "b=1" shows that the rotation's transform reached the
        // hook. It also registers a completion without an animation.
        void ViewWillTransitionToSize(host::Size size, host::TransitionCoordinator* coordinator) override
        {
            s_Events.push_back("transition " + std::to_string((int)size.width) + "x" + std::to_string((int)size.height) +
                               " b=" + std::to_string((int)coordinator->TargetTransform().b));
            coordinator->AnimateAlongsideTransition(nullptr, &Done, this);
        }
        // Static because the coordinator takes a plain function and a context pointer; the
        // controller travels as that pointer. The orientation is read when the completion runs,
        // not when it is registered.
        static void Done(void* controller)
        {
            s_Events.push_back("completion " + std::to_string(static_cast<RecordingController*>(controller)->GetInterfaceOrientation()));
        }

    private:
        uint32_t m_Mask;
    };

    // The screen, status bar, transactions and device profile are global, so they are reset before
    // each test and again after it. The second reset keeps a changed profile from reaching the
    // tests outside this fixture.
    class ViewLayer : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Events.clear();
            host::ResetViewLayer();
            host::ResetDeviceProfile();
        }
        void TearDown() override
        {
            host::ResetViewLayer();
            host::ResetDeviceProfile();
        }
        // Copies the current profile and replaces only the version, leaving the other settings as
        // they were. The rotation tests call it before rotating, because the version decides which
        // callbacks run.
        static void SetSystemVersion(const char* version)
        {
            host::DeviceProfile profile = host::GetDeviceProfile();
            profile.systemVersion = core::string(version);
            host::SetDeviceProfile(profile);
        }
    };

    // The second term is b, the value that the transition event prints as "b=1".
    const AffineTransform kQuarterTurn = {0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
}

// [SECTION] View
TEST_F(ViewLayer, AFrameChangeResizesAutoresizingSubviewsAndMarksLayout)
{
    host::View parent(host::MakeRect(0, 0, 320, 568));
    host::View flexible(host::MakeRect(0, 0, 320, 568));
    host::View fixed(host::MakeRect(10, 10, 50, 50));
    flexible.SetAutoresizingMask(host::kAutoresizingFlexibleWidth | host::kAutoresizingFlexibleHeight);
    parent.AddSubview(&flexible);
    parent.AddSubview(&fixed);
    // Clears the marks left by building the tree; otherwise the check after SetFrame could pass
    // without SetFrame marking anything.
    parent.LayoutIfNeeded();
    EXPECT_FALSE(parent.NeedsLayout());

    // The parent gets 248 wider and 248 lower. The flexible view began at the parent's size and
    // takes both changes, ending at 568 by 320, while the fixed one stays 50 wide.
    parent.SetFrame(host::MakeRect(0, 0, 568, 320));
    EXPECT_TRUE(parent.NeedsLayout());
    EXPECT_EQ(parent.GetBounds().size.width, 568);
    EXPECT_EQ(flexible.GetFrame().size.width, 568);
    EXPECT_EQ(flexible.GetFrame().size.height, 320);
    EXPECT_EQ(fixed.GetFrame().size.width, 50) << "no autoresizing flags";

    // With resizing switched off on the parent, the child's own flexible mask has no effect: the
    // parent goes back to 320 while the child stays at 568.
    parent.SetAutoresizesSubviews(false);
    parent.SetFrame(host::MakeRect(0, 0, 320, 568));
    EXPECT_EQ(flexible.GetFrame().size.width, 568) << "the superview resizes none of its subviews";
}

TEST_F(ViewLayer, SubviewsMoveBetweenSuperviewsAndLeaveWhenDeleted)
{
    host::View a, b;
    // Allocated on the heap so that it can be deleted while it is still a subview.
    host::View* child = new host::View();
    a.AddSubview(child);
    // Adding a view that already has a superview moves it: it leaves the old list, so it is never
    // in two lists at once.
    b.AddSubview(child);
    EXPECT_TRUE(a.GetSubviews().empty());
    ASSERT_EQ(b.GetSubviews().size(), 1u);
    EXPECT_EQ(child->GetSuperview(), &b);

    host::View other;
    b.AddSubview(&other);
    // The list runs from back to front. The other view was added last and is in front until this
    // call moves the child to the end.
    b.BringSubviewToFront(child);
    EXPECT_EQ(b.GetSubviews().back(), child);
    // Deleting a view takes it out of its superview's list, so the parent keeps no dangling entry.
    delete child;
    ASSERT_EQ(b.GetSubviews().size(), 1u);
    EXPECT_EQ(b.GetSubviews()[0], &other);
}

TEST_F(ViewLayer, LayoutRunsBetweenTheControllersHooksTopDownOnlyWhenMarked)
{
    RecordingView root(host::MakeRect(0, 0, 100, 50));
    RecordingView child(host::MakeRect(0, 0, 10, 10));
    root.AddSubview(&child);
    RecordingController controller;
    controller.SetView(&root);
    root.LayoutIfNeeded();
    // The controller's two hooks enclose only the layout of its own view. The child, 10 wide, is
    // laid out after "did layout", so that hook must not count on the subviews having laid out
    // their own content.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"will layout", "layout 100", "did layout", "layout 10"}));
    s_Events.clear();
    root.LayoutIfNeeded();
    EXPECT_TRUE(s_Events.empty()) << "nothing was marked";
    // Detaching clears the link in both directions; the view no longer names the controller.
    controller.SetView(nullptr);
    EXPECT_EQ(root.GetViewController(), nullptr);
}

// Setting the bounds resizes around the centre and not around the origin. The frame 0, 0, 320, 568
// has its centre at 160, 284, and after the swap to 568 by 320 the centre is the same, which puts
// the frame's origin at -124, 124.
TEST_F(ViewLayer, BoundsKeepTheFrameCentre)
{
    host::View view(host::MakeRect(0, 0, 320, 568));
    view.SetBounds(host::MakeRect(0, 0, 568, 320));
    EXPECT_EQ(view.GetCenter().x, 160);
    EXPECT_EQ(view.GetCenter().y, 284);
    EXPECT_EQ(view.GetFrame().size.width, 568);
}

// [SECTION] Window
TEST_F(ViewLayer, TheWindowShowsItsRootForTheOrientationItTakes)
{
    // One row gives the controller's mask, the status bar orientation set beforehand, and the
    // orientation and view size expected once the window is visible.
    struct Case
    {
        uint32_t mask;
        int32_t statusBar;  // 0: the screen's
        int32_t expected;
        double width, height;
    };
    // The status bar's orientation is taken if the mask allows it, otherwise one from the mask. In
    // the third row the status bar says 1 but the mask allows only landscape left, so the result
    // is 4 and the view is 1280 by 720.
    const Case cases[] = {
        {host::kOrientationMaskAll, 0, 3, 1280, 720},              // the wide screen's own
        {host::kOrientationMaskPortrait, 0, 1, 720, 1280},         // locked: its first orientation
        {host::kOrientationMaskLandscapeLeft, 1, 4, 1280, 720},
        {host::kOrientationMaskAll, 2, 2, 720, 1280},              // the status bar's, allowed
    };
    for (const Case& c : cases)
    {
        // A status bar orientation set by an earlier row would otherwise carry over into the next
        // one.
        host::ResetViewLayer();
        if (c.statusBar != 0)
            host::SetStatusBarOrientation(c.statusBar);
        host::Window window(host::Screen::Main().GetBounds());
        RecordingView view(window.GetBounds());
        RecordingController controller(c.mask);
        controller.SetView(&view);
        window.SetRootViewController(&controller);
        EXPECT_FALSE(controller.IsAppeared()) << "a hidden window shows nothing";
        window.MakeKeyAndVisible();
        EXPECT_TRUE(controller.IsAppeared());
        EXPECT_EQ(controller.GetInterfaceOrientation(), c.expected) << c.mask;
        EXPECT_EQ(view.GetFrame().size.width, c.width) << c.mask;
        EXPECT_EQ(view.GetFrame().size.height, c.height) << c.mask;
        EXPECT_EQ(view.GetSuperview(), &window);
        // The window is declared first and so destroyed last. Taking the root away here means it
        // no longer refers to a controller that has already been destroyed.
        window.SetRootViewController(nullptr);
    }
}

TEST_F(ViewLayer, ReplacingTheRootDisappearsTheOldOneFirst)
{
    host::Window window(host::Screen::Main().GetBounds());
    host::View firstView, secondView;
    RecordingController first, second(host::kOrientationMaskPortrait);
    first.SetView(&firstView);
    second.SetView(&secondView);
    window.MakeKeyAndVisible();
    EXPECT_TRUE(window.IsKeyWindow());
    window.SetRootViewController(&first);
    s_Events.clear();
    window.SetRootViewController(&second);
    // Layout hooks may run between appearing and having appeared, so only the first three events
    // and the last one are pinned down.
    ASSERT_GE(s_Events.size(), 4u);
    EXPECT_EQ(s_Events[0], "will disappear");
    EXPECT_EQ(s_Events[1], "did disappear");
    EXPECT_EQ(s_Events[2], "will appear 1");
    EXPECT_EQ(s_Events.back(), "did appear");
    EXPECT_EQ(firstView.GetSuperview(), nullptr);
    EXPECT_EQ(secondView.GetSuperview(), &window);

    s_Events.clear();
    // Hiding the window sends the same pair of disappear events as replacing the root, though the
    // controller stays the root.
    window.SetWindowHidden(true);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"will disappear", "did disappear"}));
    window.SetRootViewController(nullptr);
}

// [SECTION] Rotation
TEST_F(ViewLayer, FromIOS8OnARotationIsATransitionWhoseCompletionsRunAfterIt)
{
    SetSystemVersion("9.3");
    // A tall screen gives orientation 1 as the starting point; the default screen is wide and
    // would start at 3.
    host::Screen::Main().SetStandIn(320, 568, 2);
    host::Window window(host::MakeRect(0, 0, 320, 568));
    host::View view;
    RecordingController controller;
    controller.SetView(&view);
    window.SetRootViewController(&controller);
    window.MakeKeyAndVisible();
    ASSERT_EQ(controller.GetInterfaceOrientation(), 1);
    s_Events.clear();

    EXPECT_TRUE(controller.SimulateRotation(3, kQuarterTurn));
    ASSERT_FALSE(s_Events.empty());
    // The hook runs before the turn and already gets the swapped size, 568 by 320 for a view that
    // is still 320 by 568.
    EXPECT_EQ(s_Events.front(), "transition 568x320 b=1");
    EXPECT_EQ(s_Events.back(), "completion 3") << "the completion sees the new orientation";
    EXPECT_EQ(controller.GetInterfaceOrientation(), 3);
    EXPECT_EQ(host::GetStatusBarOrientation(), 3);
    EXPECT_EQ(view.GetBounds().size.width, 568);
    window.SetRootViewController(nullptr);
}

// The first hook gets the orientation being turned to and the last one the orientation being left,
// hence 4 and then 1.
TEST_F(ViewLayer, BeforeIOS8ARotationIsTheWillDidPair)
{
    SetSystemVersion("7.1");
    host::Screen::Main().SetStandIn(320, 568, 2);
    host::Window window(host::MakeRect(0, 0, 320, 568));
    host::View view;
    RecordingController controller;
    controller.SetView(&view);
    window.SetRootViewController(&controller);
    window.MakeKeyAndVisible();
    s_Events.clear();

    EXPECT_TRUE(controller.SimulateRotation(4, kQuarterTurn));
    ASSERT_GE(s_Events.size(), 2u);
    EXPECT_EQ(s_Events.front(), "will rotate 4");
    EXPECT_EQ(s_Events.back(), "did rotate from 1");
    EXPECT_EQ(controller.GetInterfaceOrientation(), 4);
    window.SetRootViewController(nullptr);
}

TEST_F(ViewLayer, ARotationTheMaskRefusesRunsTheHooksButKeepsTheOrientation)
{
    SetSystemVersion("10.3");
    host::Window window(host::MakeRect(0, 0, 320, 568));
    host::View view;
    RecordingController controller(host::kOrientationMaskPortrait);
    controller.SetView(&view);
    window.SetRootViewController(&controller);
    window.MakeKeyAndVisible();
    s_Events.clear();

    EXPECT_FALSE(controller.SimulateRotation(3, kQuarterTurn));
    // A refused turn still announces a transition with the turned transform, but with the
    // unchanged size, 320 by 568. Code that reacts to the hook alone can therefore not assume that
    // the orientation will change.
    EXPECT_EQ(s_Events.front(), "transition 320x568 b=1");
    EXPECT_EQ(controller.GetInterfaceOrientation(), 1);
    EXPECT_EQ(view.GetBounds().size.width, 320);
    window.SetRootViewController(nullptr);
}

// [SECTION] Screen, status bar and transactions
TEST_F(ViewLayer, ScreenStatusBarAndTransactions)
{
    EXPECT_EQ(host::Screen::Main().GetBounds().size.width, 1280);
    EXPECT_EQ(host::GetStatusBarOrientation(), 3) << "the headless screen is wide";
    // The status bar's orientation follows the screen's shape when none has been set: 375 by 667
    // is tall, so it reads 1.
    host::Screen::Main().SetStandIn(375, 667, 2);
    EXPECT_EQ(host::GetStatusBarOrientation(), 1);
    host::Screen::Main().SetStandIn(0, 667, 2);
    EXPECT_EQ(host::Screen::Main().GetBounds().size.width, 375) << "a zero size is refused";
    EXPECT_EQ(host::Screen::Main().GetScale(), 2);

    // The depth goes 1, 2, 1, 0 and the unmatched commit leaves it at 0. Both matched commits are
    // counted, the inner one included, which gives 2.
    host::BeginTransaction();
    host::BeginTransaction();
    host::CommitTransaction();
    EXPECT_EQ(host::GetTransactionDepth(), 1);
    host::CommitTransaction();
    host::CommitTransaction();  // unmatched: refused
    EXPECT_EQ(host::GetTransactionDepth(), 0);
    EXPECT_EQ(host::GetCommittedTransactionCount(), 2);

    host::DeviceProfile profile = host::GetDeviceProfile();
    // The interface idiom is derived from the model name; an iPad model gives 1.
    profile.model = core::string("iPad4,7");
    host::SetDeviceProfile(profile);
    EXPECT_EQ(host::GetUserInterfaceIdiom(), 1);
}

// [SECTION] Bundles
TEST(HostBundle, ResourcesImagesAndNibsByNameAndType)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/morva_bundle_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    ASSERT_EQ(mkdir((folder + "/Assets").c_str(), 0700), 0);
    // Empty files are enough, as these lookups go by name and type. One image lies in the Assets
    // folder to show that named images are searched for there too.
    for (const char* name : {"embedded.mobileprovision", "LaunchImage-568h@2x.png", "Assets/LaunchImage~568h.png",
                             "LaunchScreen-iPhone.nib"})
    {
        FILE* file = fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fclose(file);
    }
    HostStandInSetFolders(folder.c_str(), nullptr, nullptr);
    const host::Bundle& bundle = host::Bundle::Main();

    EXPECT_EQ(std::string(bundle.PathForResource("embedded", "mobileprovision").c_str()), folder + "/embedded.mobileprovision");
    EXPECT_TRUE(bundle.PathForResource("embedded", "plist").empty());
    EXPECT_TRUE(bundle.PathForResource("../embedded", "mobileprovision").empty()) << "no path steps";
    EXPECT_TRUE(bundle.PathForResource("Assets", nullptr).empty()) << "a folder is no resource";

    host::Image image;
    EXPECT_TRUE(bundle.ImageForResource("LaunchImage-568h@2x", image));
    EXPECT_EQ(std::string(image.path.c_str()), folder + "/LaunchImage-568h@2x.png");
    EXPECT_TRUE(bundle.ImageNamed("LaunchImage~568h", image));
    // The name must match in full: "LaunchImage" is only the beginning of both image names and
    // finds neither.
    EXPECT_FALSE(bundle.ImageNamed("LaunchImage", image));

    host::View* nib = bundle.LoadNibNamed("LaunchScreen-iPhone");
    EXPECT_NE(nib, nullptr);
    // The caller owns the view that a loaded nib returns.
    delete nib;
    EXPECT_EQ(bundle.LoadNibNamed("LaunchScreen-iPad"), nullptr);

    HostStandInResetFolders();
    (void)system(("rm -rf '" + folder + "'").c_str());
}

TEST(HostBundle, QuartzCoreOffersTheMetalLayerOnlyWithMetal)
{
    host::Bundle* quartz = host::BundleWithPath(host::kQuartzCoreFrameworkPath);
    ASSERT_NE(quartz, nullptr);
    EXPECT_STREQ(host::BundleClassNamed(quartz, "CAEAGLLayer"), "CAEAGLLayer");
    EXPECT_STREQ(host::BundleClassNamed(quartz, "CAMetalLayer"), "CAMetalLayer");
    host::DeviceProfile profile = host::GetDeviceProfile();
    // The Metal layer's class is looked up against the profile at each call, so the same bundle
    // pointer stops offering it once the flag is off.
    profile.metalFramework = false;
    host::SetDeviceProfile(profile);
    EXPECT_EQ(host::BundleClassNamed(quartz, "CAMetalLayer"), nullptr);
    EXPECT_EQ(host::BundleClassNamed(quartz, "NSObject"), nullptr);
    // This test has no fixture, so it puts the profile back itself.
    host::ResetDeviceProfile();
}

}  // namespace host_views_tests
