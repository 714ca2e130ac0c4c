// The splash's choices: which launch image file it asks for, whether it rotates, where it
// is held, and the activity indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/HostPropertyList.h"

namespace
{
    host::PropertyList Orientations(const std::vector<const char*>& names)
    {
        host::PropertyList list = host::PropertyList::Array();
        for (const char* name : names)
            list.Append(host::PropertyList::String(name));
        return list;
    }

    const host::PropertyList kAll = Orientations({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                                  "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});
    const host::PropertyList kLandscape = Orientations({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"});
    const host::PropertyList kLandscapeLeft = Orientations({"UIInterfaceOrientationLandscapeLeft"});

    struct ImageCase
    {
        const char* what;
        SplashScreenEnvironment environment;
        int32_t orientation;
        const char* asset;
        const char* file;
    };
    class LaunchImages : public ::testing::TestWithParam<ImageCase> {};
}

TEST_P(LaunchImages, AreNamedByTheSystemsRules)
{
    const ImageCase& c = GetParam();
    const SplashScreenConfig config = ComputeSplashScreenConfig(c.environment);
    EXPECT_EQ(std::string(LaunchImageAssetName(c.environment).c_str()), c.asset) << c.what;
    EXPECT_EQ(std::string(LaunchImageFileName(c.environment, config, c.orientation).c_str()), c.file) << c.what;
}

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

TEST(SplashScreenConfig, APhoneWithALandscapeStoryboardIsHeldInLandscape)
{
    SplashScreenEnvironment e = {kIdiomPhone, 375, 667, 2, true, true, "LaunchScreen-iPhone", &kLandscape};
    SplashScreenConfig config = ComputeSplashScreenConfig(e);
    EXPECT_FALSE(config.orientable);
    EXPECT_TRUE(config.useLaunchStoryboardNib);
    EXPECT_EQ(config.fixedOrientation, 3);
    EXPECT_FALSE(config.landscapeLeft) << "right wins when both are listed";

    e.supportedOrientations = &kLandscapeLeft;
    config = ComputeSplashScreenConfig(e);
    EXPECT_EQ(config.fixedOrientation, 4);
    EXPECT_TRUE(config.landscapeLeft);
}

TEST(SplashScreenConfig, TheStoryboardNeedsItsIdiomsNameAndEight)
{
    SplashScreenEnvironment e = {kIdiomPhone, 375, 667, 2, true, true, "LaunchScreen-iPad", &kLandscape};
    EXPECT_FALSE(ComputeSplashScreenConfig(e).useLaunchStoryboardNib);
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

TEST(SplashScreenConfig, APortraitPhoneDropsItsLandscapeOrientations)
{
    const SplashScreenEnvironment e = {kIdiomPhone, 375, 667, 2, true, true, nullptr, &kAll};
    const SplashScreenConfig config = ComputeSplashScreenConfig(e);
    EXPECT_TRUE(config.portrait);
    EXPECT_FALSE(config.landscapeRight);
    EXPECT_FALSE(config.landscapeLeft);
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
    ShowActivityIndicator(&parent, 2);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator) << "only one indicator";
    EXPECT_EQ(indicator->style(), 0);
    EXPECT_TRUE(indicator->isAnimating());
    ASSERT_EQ(parent.GetSubviews().size(), 1u);
    indicator->SetFrame(host::MakeRect(0, 0, 20, 20));
    parent.LayoutIfNeeded();
    EXPECT_EQ(indicator->GetCenter().x, 187.5);
    EXPECT_EQ(indicator->GetCenter().y, 333.5);

    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent.GetSubviews().empty());
}
