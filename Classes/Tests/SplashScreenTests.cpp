// The splash's choices: which launch image file it asks for, whether it rotates, where it
// is held, and the activity indicator; then the splash itself in a window.
#include <gtest/gtest.h>

#include "Classes/Tests/ShellTestSupport.h"

#include <string>
#include <vector>

#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/HostPropertyList.h"

namespace splash_screen_tests
{

namespace
{
    // Builds the parsed form of the orientation list, in the order given, for tests that compute a
    // config without any Info.plist file.
    host::PropertyList Orientations(const std::vector<const char*>& names)
    {
        host::PropertyList list = host::PropertyList::Array();
        for (const char* name : names)
            list.Append(host::PropertyList::String(name));
        return list;
    }

    // SplashScreenEnvironment keeps a pointer to its list, so these live at namespace scope and
    // outlast the environments and parameter sets that refer to them.
    const host::PropertyList kAll = Orientations({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                                  "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});
    const host::PropertyList kLandscape = Orientations({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});
    const host::PropertyList kLandscapeLeft = Orientations({"UIInterfaceOrientationLandscapeLeft"});

    struct ImageCase
    {
        // Printed when an expectation fails, to tell the cases apart.
        const char* what;
        SplashScreenEnvironment environment;
        // Interface orientation by number: 1 is portrait, 3 landscape right and 4 landscape left.
        int32_t orientation;
        // Expected asset name without an extension; empty in the cases whose two version flags are
        // false.
        const char* asset;
        const char* file;
    };
    class LaunchImages : public ::testing::TestWithParam<ImageCase> {};
}

// The asset name follows from the environment alone, while the file name also needs the config and
// the orientation, because a splash that rotates gets an orientation suffix.
TEST_P(LaunchImages, AreNamedByTheSystemsRules)
{
    const ImageCase& c = GetParam();
    const SplashScreenConfig config = ComputeSplashScreenConfig(c.environment);
    EXPECT_EQ(std::string(LaunchImageAssetName(c.environment).c_str()), c.asset) << c.what;
    EXPECT_EQ(std::string(LaunchImageFileName(c.environment, config, c.orientation).c_str()), c.file) << c.what;
}

// Sizes are in points and stay in portrait order: the landscape iPad still passes 768 by 1024, and
// orientation 3 alone brings in -Landscape. The 375 by 667 phone asks for @2x even at scale 3,
// while the 414 by 736 one asks for @3x and carries -Portrait. A 480-high phone gets no height
// part at all.
INSTANTIATE_TEST_SUITE_P(
    Screens, LaunchImages,
    ::testing::Values(
        ImageCase{"iPhone 6, iOS 9", {kIdiomPhone, 375, 667, 2, true, true, nullptr, &kAll}, 1, "LaunchImage~667h",
                  "LaunchImage-800-667h@2x"},
        ImageCase{"iPhone 5, iOS 6", {kIdiomPhone, 320, 568, 2, false, false, nullptr, &kAll}, 1, "",
                  "LaunchImage-568h@2x"},
        ImageCase{"iPad landscape, iOS 8", {kIdiomPad, 768, 1024, 2, true, true, nullptr, &kAll}, 3, "LaunchImage~iPad",
                  "LaunchImage-700-Landscape@2x~ipad"},
        ImageCase{"iPhone 6 Plus", {kIdiomPhone, 414, 736, 3, true, true, nullptr, &kAll}, 1, "LaunchImage~736h",
                  "LaunchImage-800-Portrait-736h@3x"},
        ImageCase{"iPhone 4", {kIdiomPhone, 320, 480, 2, true, true, nullptr, &kAll}, 1, "LaunchImage",
                  "LaunchImage-700@2x"},
        ImageCase{"iPhone 6 at scale 3", {kIdiomPhone, 375, 667, 3, true, true, nullptr, &kAll}, 1, "LaunchImage~667h",
                  "LaunchImage-800-667h@2x"},
        ImageCase{"old iPad portrait", {kIdiomPad, 768, 1024, 1, false, false, nullptr, &kAll}, 1, "",
                  "LaunchImage-Portrait~ipad"}));

// With a usable storyboard and only landscape orientations listed, the config settles on one side:
// 3 when right is listed, 4 when left stands alone. The flag of the side not chosen is cleared
// too, though the list named it.
TEST(SplashScreenConfig, APhoneWithALandscapeStoryboardIsHeldInLandscape)
{
    SplashScreenEnvironment e = {kIdiomPhone, 375, 667, 2, true, true, "LaunchScreen-iPhone", &kLandscape};
    SplashScreenConfig config = ComputeSplashScreenConfig(e);
    EXPECT_FALSE(config.orientable);
    EXPECT_TRUE(config.useLaunchStoryboardNib);
    EXPECT_EQ(config.fixedOrientation, 3);
    EXPECT_FALSE(config.landscapeLeft) << "right wins when both are listed";

    // The environment only points at the list, so changing the pointer is enough, but the config
    // is a computed value and has to be computed again.
    e.supportedOrientations = &kLandscapeLeft;
    config = ComputeSplashScreenConfig(e);
    EXPECT_EQ(config.fixedOrientation, 4);
    EXPECT_TRUE(config.landscapeLeft);
}

// Conditions are broken one at a time: a name for the other idiom, then the right name with
// atLeast8_0 false, and last a pad where everything fits.
TEST(SplashScreenConfig, TheStoryboardNeedsItsIdiomsNameAndEight)
{
    SplashScreenEnvironment e = {kIdiomPhone, 375, 667, 2, true, true, "LaunchScreen-iPad", &kLandscape};
    EXPECT_FALSE(ComputeSplashScreenConfig(e).useLaunchStoryboardNib);
    // Without its storyboard the phone is held in portrait, although the list names only landscape
    // orientations.
    EXPECT_EQ(ComputeSplashScreenConfig(e).fixedOrientation, 1);
    e.launchStoryboardName = "LaunchScreen-iPhone";
    e.atLeast8_0 = false;
    EXPECT_FALSE(ComputeSplashScreenConfig(e).useLaunchStoryboardNib);
    e = {kIdiomPad, 768, 1024, 2, true, true, "LaunchScreen-iPad", &kAll};
    const SplashScreenConfig pad = ComputeSplashScreenConfig(e);
    EXPECT_TRUE(pad.useLaunchStoryboardNib);
    EXPECT_TRUE(pad.orientable);
    EXPECT_TRUE(pad.landscapeLeft && pad.landscapeRight) << "a rotating splash keeps every orientation";
}

// All four orientations are listed, but this phone's splash does not rotate and has no storyboard,
// so the config keeps portrait and clears both landscape flags.
TEST(SplashScreenConfig, APortraitPhoneDropsItsLandscapeOrientations)
{
    const SplashScreenEnvironment e = {kIdiomPhone, 375, 667, 2, true, true, nullptr, &kAll};
    const SplashScreenConfig config = ComputeSplashScreenConfig(e);
    EXPECT_TRUE(config.portrait);
    EXPECT_FALSE(config.landscapeRight);
    EXPECT_FALSE(config.landscapeLeft);
    // Orientation 3 gives -Landscape on the rotating iPad in the cases above; here the same number
    // must add nothing.
    EXPECT_STREQ(LaunchImageOrientationSuffix(config, 3), "") << "a splash that does not rotate has no suffix";
}

TEST(ActivityIndicator, StyleMinusOneShowsNoneAndZeroCentresOne)
{
    host::View parent(host::MakeRect(0, 0, 375, 667));
    ShowActivityIndicator(&parent, -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent.GetSubviews().empty());

    ShowActivityIndicator(&parent, 0);
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    // The second call asks for style 2 while an indicator exists: it neither adds another nor
    // restyles the first, so the style read below is still 0.
    ShowActivityIndicator(&parent, 2);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator) << "only one indicator";
    EXPECT_EQ(indicator->style(), 0);
    EXPECT_TRUE(indicator->isAnimating());
    ASSERT_EQ(parent.GetSubviews().size(), 1u);
    // Placed at the origin with a size of its own, so only the parent's layout can bring it to the
    // middle: 375 / 2 = 187.5 and 667 / 2 = 333.5. Both halves are exact in binary, which allows
    // an exact comparison.
    indicator->SetFrame(host::MakeRect(0, 0, 20, 20));
    parent.LayoutIfNeeded();
    EXPECT_EQ(indicator->GetCenter().x, 187.5);
    EXPECT_EQ(indicator->GetCenter().y, 333.5);

    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent.GetSubviews().empty());
}

// [SECTION] The splash in a window
namespace
{
    // Adds a window to the controller fixture. A test calls Device() before ShowSplashScreen,
    // because Device() deletes the window and builds another; a splash already on show would lose
    // the window it sits in.
    class SplashInWindow : public shell_test::ControllerTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first, since its reset clears the host state that the window is then
            // built on.
            shell_test::ControllerTest::SetUp();
            m_Window = new host::Window(host::Screen::Main().GetBounds());
        }
        void TearDown() override
        {
            // Tests may end with a splash on show. It sits in m_Window, so it is hidden before the
            // window is deleted, and the window goes before the base class resets the host.
            HideSplashScreen();
            delete m_Window;
            shell_test::ControllerTest::TearDown();
        }
        // A phone or pad screen, the system version, and Info.plist's entries.
        void Device(const char* model, double width, double height, double scale, const char* version, const std::string& plist)
        {
            // Starts from the current profile, so the fields not set here keep their values.
            host::DeviceProfile profile = host::GetDeviceProfile();
            profile.model = core::string(model);
            profile.systemVersion = core::string(version);
            host::SetDeviceProfile(profile);
            // The shell's version flags are separate from the device profile, so both are set from
            // the same string and agree.
            SetShellVersionFlags(version);
            host::Screen::Main().SetStandIn(width, height, scale);
            // The old window took its size from the screen as it was before SetStandIn, so one of
            // the new size replaces it.
            delete m_Window;
            m_Window = new host::Window(host::Screen::Main().GetBounds());
            m_Window->MakeKeyAndVisible();
            // The plist argument is raw XML placed inside the dict, so it has to be whole key and
            // value pairs, such as Orientations() returns.
            WriteBundleFile("Info.plist", "<plist version=\"1.0\"><dict>" + plist + "</dict></plist>");
            // Forgotten after the file is written, so that the next read finds the new entries and
            // not those of an earlier Device() call.
            host::ForgetInfoDictionary();
            ForgetLaunchStoryboardName();
        }
        // Gives the list as Info.plist text. Inside the fixture's tests this member hides the free
        // function of the same name.
        static std::string Orientations(const std::vector<const char*>& names)
        {
            std::string text = "<key>UISupportedInterfaceOrientations</key><array>";
            for (const char* name : names)
                text += std::string("<string>") + name + "</string>";
            return text + "</array>";
        }
        // Needs a splash on show, as Instance() is used without a check. Both a missing image view
        // and a view without a picture give an empty string, so tests that must tell them apart
        // look at imageView() as well.
        std::string ShownImage() const
        {
            const host::ImageView* view = SplashScreen::Instance()->imageView();
            if (view == nullptr || view->GetImage() == nullptr)
                return "";
            const std::string path = view->GetImage()->path.c_str();
            // With no slash in the path, rfind gives npos, npos + 1 wraps to 0 and the whole path
            // is returned.
            return path.substr(path.rfind('/') + 1);
        }
        host::Window* m_Window = nullptr;
    };
}

TEST_F(SplashInWindow, ALandscapeOnlyPhoneWithItsStoryboardIsHeldInOneLandscapeOrientation)
{
    struct Case
    {
        std::vector<const char*> orientations;
        int32_t held;
    };
    const Case cases[] = {
        {{"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"}, 3},
        {{"UIInterfaceOrientationLandscapeLeft"}, 4},
    };
    for (const Case& c : cases)
    {
        Device("iPhone6,1", 320, 568, 2, "10.3",
               Orientations(c.orientations) + "<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>");
        // An empty file is enough for the host to hand back a nib view.
        WriteBundleFile("LaunchScreen-iPhone.nib", "");
        ShowSplashScreen(m_Window);
        ASSERT_NE(SplashScreen::Instance(), nullptr);
        EXPECT_EQ(GetSplashScreenConfig().fixedOrientation, c.held);
        EXPECT_EQ(SplashScreenController::Instance()->GetInterfaceOrientation(), c.held);
        EXPECT_EQ(m_Window->GetRootViewController(), SplashScreenController::Instance());
        EXPECT_NE(SplashScreen::Instance()->xibView(), nullptr) << "the storyboard's nib";
        EXPECT_EQ(SplashScreen::Instance()->imageView(), nullptr);
        // The engine hears of the splash's size in pixels, wider than high.
        EXPECT_EQ(GetIPhoneScreenState().screenWidth, 1136);
        // 320 by 568 points at scale 2 make 640 by 1136 pixels; held in landscape, the longer side
        // is reported as the width.
        EXPECT_EQ(GetIPhoneScreenState().screenHeight, 640);
        EXPECT_EQ(GetIPhoneScreenState().orientation, c.held);
        // Hidden within the loop, because the next round's Device() call deletes this window.
        HideSplashScreen();
        EXPECT_EQ(SplashScreen::Instance(), nullptr);
        EXPECT_EQ(m_Window->GetRootViewController(), nullptr);
        EXPECT_TRUE(m_Window->GetSubviews().empty());
    }
}

// One device is shown three times while files are added, so each step shows what wins over the
// step before: nothing, the bundle file, then the asset.
TEST_F(SplashInWindow, TheLaunchImageIsTheAssetOrElseTheBundleFile)
{
    Device("iPhone7,2", 375, 667, 2, "9.0", Orientations({"UIInterfaceOrientationPortrait"}));
    ShowSplashScreen(m_Window);
    ASSERT_NE(SplashScreen::Instance()->imageView(), nullptr);
    EXPECT_EQ(ShownImage(), "") << "no picture: an empty image view";
    HideSplashScreen();

    WriteBundleFile("LaunchImage-800-667h@2x.png", "");
    ShowSplashScreen(m_Window);
    EXPECT_EQ(ShownImage(), "LaunchImage-800-667h@2x.png");
    EXPECT_EQ(SplashScreen::Instance()->imageView()->GetFrame().size.width, 375) << "the image covers the splash";
    HideSplashScreen();

    (void)system(("mkdir -p '" + m_Bundle + "/Assets'").c_str());
    // The bundle file from the previous step is still in place, so seeing this picture shows that
    // the asset is tried first.
    WriteBundleFile("Assets/LaunchImage~667h.png", "");
    ShowSplashScreen(m_Window);
    EXPECT_EQ(ShownImage(), "LaunchImage~667h.png");
}

TEST_F(SplashInWindow, AMissingNibFallsBackToTheLaunchImage)
{
    Device("iPhone6,1", 320, 568, 2, "10.3",
           Orientations({"UIInterfaceOrientationPortrait"}) + "<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>");
    // A 568-high phone asks for the -700- name even on 10.3; in the cases above, -800- goes with
    // the 667h and 736h screens.
    WriteBundleFile("LaunchImage-700-568h@2x.png", "");
    ShowSplashScreen(m_Window);
    // The config still says that a nib is wanted. That the nib is absent only comes out when the
    // splash is built, and the picture takes its place there.
    EXPECT_TRUE(GetSplashScreenConfig().useLaunchStoryboardNib);
    EXPECT_EQ(SplashScreen::Instance()->xibView(), nullptr);
    EXPECT_EQ(ShownImage(), "LaunchImage-700-568h@2x.png");
}

TEST_F(SplashInWindow, APadSplashFollowsTheRotation)
{
    Device("iPad4,1", 768, 1024, 2, "8.0", Orientations({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"}));
    WriteBundleFile("LaunchImage-700-Portrait@2x~ipad.png", "");
    WriteBundleFile("LaunchImage-700-Landscape@2x~ipad.png", "");
    ShowSplashScreen(m_Window);
    EXPECT_TRUE(GetSplashScreenConfig().orientable);
    // In UIKit's mask, 18 is flexible width (2) plus flexible height (16), so the splash resizes
    // with its window.
    EXPECT_EQ(SplashScreen::Instance()->GetAutoresizingMask(), 18u);
    EXPECT_EQ(ShownImage(), "LaunchImage-700-Portrait@2x~ipad.png");

    // In the order a, b, c, d, tx, ty this sends (x, y) to (-y, x), a turn of 90 degrees.
    const AffineTransform quarterTurn = {0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
    EXPECT_TRUE(SplashScreenController::Instance()->SimulateRotation(3, quarterTurn));
    EXPECT_EQ(ShownImage(), "LaunchImage-700-Landscape@2x~ipad.png");
    EXPECT_EQ(GetIPhoneScreenState().orientation, 2) << "reported before the bounds turn; the engine keeps to the aspect";
}

TEST_F(SplashInWindow, OrientViewTurnsTheTransformAndTheBounds)
{
    Device("iPhone6,1", 320, 568, 2, "10.3", Orientations({"UIInterfaceOrientationPortrait"}));
    ShowSplashScreen(m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_EQ(SplashScreenController::Instance()->GetInterfaceOrientation(), 1);
    OrientView(SplashScreenController::Instance(), splash, 3);
    // b is the sine of the turn and a its cosine, so b = 1 means 90 degrees and a = 1 means no
    // turn.
    EXPECT_NEAR(splash->GetTransform().b, 1.0, 1e-12) << "a quarter turn from portrait";
    // Width and height swap along with the turn, so the rotated splash still covers a window 320
    // wide and 568 high.
    EXPECT_NEAR(splash->GetBounds().size.width, 568, 1e-9);
    EXPECT_NEAR(splash->GetBounds().size.height, 320, 1e-9);
    // Asking for the controller's own orientation brings the view back upright, so successive
    // calls do not add up.
    OrientView(SplashScreenController::Instance(), splash, 1);
    EXPECT_NEAR(splash->GetTransform().a, 1.0, 1e-12);
    EXPECT_NEAR(splash->GetBounds().size.width, 320, 1e-9);
}

}  // namespace splash_screen_tests
