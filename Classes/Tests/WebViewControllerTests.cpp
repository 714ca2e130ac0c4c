// The in-app browser over the web view stand-in, and URL opening.
#include "Classes/Tests/ShellTestSupport.h"

#include "Classes/WebViewController.h"
#include "Platform/Host/HostURLOpener.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    class WebViewControllerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            webview::StandInReset();
            webview::Presenter::Shared().Reset();
            PlayerRecordingReset();
        }
        void TearDown() override
        {
            webview::StandInReset();
            webview::Presenter::Shared().Reset();
            PlayerRecordingReset();
            host::ResetOpenedURLs();
        }
        static std::string ErrorPage(const std::string& escaped)
        {
            return "<html><center><font size=+5 color='red'>An error occurred:<br>" + escaped + "</font></center></html>";
        }
    };

    TEST_F(WebViewControllerTest, ViewsAreMadeWithTheirFrames)
    {
        WebViewController controller;
        EXPECT_EQ(controller.GetWebView()->GetFrame(), (webview::Rect{0, 16, 320, 432}));
        EXPECT_TRUE(controller.GetWebView()->GetScalesPageToFit());
        EXPECT_EQ(controller.GetWebView()->GetBackgroundColor(), 0xffffffffu);
        EXPECT_EQ(controller.GetWebView()->GetDelegate(), &controller);
        EXPECT_EQ(controller.GetCloseButton()->GetFrame(), (webview::Rect{0, 448, 320, 32}));
        EXPECT_EQ(controller.GetCloseButton()->GetType(), webview::Button::kRoundedRect);
        EXPECT_EQ(controller.GetCloseButton()->GetTitle(), "Close");
        EXPECT_EQ(controller.GetCloseButton()->GetBackgroundColor(), 0u);
        EXPECT_EQ(webview::Presenter::Shared().GetSubviewCount(), 0u) << "nothing shown before Load";
    }

    TEST_F(WebViewControllerTest, LoadShowsBothViewsAndTheStatusBar)
    {
        webview::StandInAnswerPage("http://ok.test/", "<p>ok</p>");
        WebViewController controller;
        controller.Load("http://ok.test/");
        webview::Presenter& window = webview::Presenter::Shared();
        ASSERT_EQ(window.GetSubviewCount(), 2u);
        EXPECT_EQ(window.GetSubview(0), controller.GetWebView());
        EXPECT_EQ(window.GetSubview(1), controller.GetCloseButton());
        EXPECT_FALSE(window.IsStatusBarHidden());
        EXPECT_EQ(controller.GetWebView()->GetShownHTML(), "<p>ok</p>");
    }

    struct FailureCase { const char* description; const char* escaped; };
    class WebViewFailure : public WebViewControllerTest, public ::testing::WithParamInterface<FailureCase> {};

    TEST_P(WebViewFailure, ShowsTheEscapedDescriptionOnTheRedPage)
    {
        webview::StandInAnswerFailure("http://down.test/", GetParam().description);
        WebViewController controller;
        controller.Load("http://down.test/");
        EXPECT_EQ(controller.GetWebView()->GetShownHTML(), ErrorPage(GetParam().escaped).c_str());
        EXPECT_EQ(controller.GetWebView()->GetShownURL(), "");
        EXPECT_TRUE(webview::Presenter::Shared().IsShown(controller.GetCloseButton())) << "the close button stays usable";
    }

    INSTANTIATE_TEST_SUITE_P(Descriptions, WebViewFailure, ::testing::Values(
        FailureCase{"a<b", "a&lt;b"},
        FailureCase{"Could not open \"http://x.test/?a=1&b='2'\"", "Could not open &quot;http://x.test/?a=1&amp;b=&#39;2&#39;&quot;"},
        FailureCase{"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        FailureCase{"", ""}));

    TEST_F(WebViewControllerTest, UnreachableAddressShowsThePlatformsDescription)
    {
        WebViewController controller;
        controller.Load("http://nowhere.test/");
        EXPECT_EQ(controller.GetWebView()->GetShownHTML(), ErrorPage(webview::kUnreachableHostDescription).c_str());
    }

    TEST_F(WebViewControllerTest, CloseRemovesBothViewsHidesTheStatusBarAndResumes)
    {
        WebViewController controller;
        controller.Load("http://nowhere.test/");
        PlayerRecordingCalls().clear();
        controller.GetCloseButton()->SendTouchUpInside();
        webview::Presenter& window = webview::Presenter::Shared();
        EXPECT_EQ(window.GetSubviewCount(), 0u);
        EXPECT_TRUE(window.IsStatusBarHidden());
        EXPECT_EQ(PlayerRecordingCalls(), (std::vector<std::string>{"SetPlayerPause(0, 1)"}));
    }

    TEST_F(WebViewControllerTest, DestroyingTakesTheViewsOffTheWindow)
    {
        webview::View other;
        webview::Presenter::Shared().AddSubview(&other);
        {
            WebViewController controller;
            controller.Load("http://nowhere.test/");
            EXPECT_EQ(webview::Presenter::Shared().GetSubviewCount(), 3u);
        }
        ASSERT_EQ(webview::Presenter::Shared().GetSubviewCount(), 1u);
        EXPECT_EQ(webview::Presenter::Shared().GetSubview(0), &other);
    }

    TEST_F(WebViewControllerTest, OpenURLOpensOnlyValidURLs)
    {
        host::ResetOpenedURLs();
        PlatformOpenURL(core::string("not a url"));
        PlatformOpenURL(core::string(""));
        EXPECT_EQ(host::GetOpenedURLCount(), 0u);
        PlatformOpenURL(core::string("https://store.test/app?id=1"));
        ASSERT_EQ(host::GetOpenedURLCount(), 1u);
        EXPECT_STREQ(host::GetOpenedURL(0), "https://store.test/app?id=1");
    }
}
