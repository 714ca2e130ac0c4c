// The in-app browser over the web view stand-in, and URL opening.
#include "Classes/Tests/ShellTestSupport.h"

#include "Classes/WebViewController.h"
#include "Platform/Host/HostURLOpener.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace web_view_controller_tests
{

namespace
{
    // The fixture puts a 320 by 480 key window with a root controller in place, because the tests
    // look for the browser's views among that window's subviews. The resets run on both sides of a
    // test, so page answers and recorded player calls do not carry over.
    class WebViewControllerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            webview::StandInReset();
            host::ResetViewLayer();
            window.SetRootViewController(&root);
            window.MakeKeyAndVisible();
            // Starts hidden so that a test can see Load bring the status bar back and closing hide
            // it again.
            host::SetStatusBarHidden(true);
            PlayerRecordingReset();
        }
        void TearDown() override
        {
            webview::StandInReset();
            // The window must let go of the root controller here: root is declared after window,
            // so it is destroyed first.
            window.SetRootViewController(nullptr);
            host::ResetViewLayer();
            PlayerRecordingReset();
            host::ResetOpenedURLs();
        }
        // The views over the key window, above the root controller's view.
        std::vector<const host::View*> Shown() const
        {
            // Keeps the order of the window's subviews, so tests can use the index to tell which
            // view was added first.
            std::vector<const host::View*> shown;
            for (const host::View* view : window.GetSubviews())
                if (view != root.GetView())
                    shown.push_back(view);
            return shown;
        }
        static bool SameFrame(const host::Rect& a, const host::Rect& b)
        {
            // Exact comparison works because the expected frames are whole numbers, which floating
            // point holds without rounding.
            return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
                   a.size.height == b.size.height;
        }
        host::Window window{host::MakeRect(0, 0, 320, 480)};
        host::ViewController root;
        // Puts its argument into the page unchanged, so the caller has to pass text that is
        // already escaped.
        static std::string ErrorPage(const std::string& escaped)
        {
            return "<html><center><font size=+5 color='red'>An error occurred:<br>" + escaped + "</font></center></html>";
        }
    };

    TEST_F(WebViewControllerTest, ViewsAreMadeWithTheirFrames)
    {
        WebViewController controller;
        // The two frames tile the lower part of the window: the web view spans 16 to 448 (16 +
        // 432), and the button takes 448 to 480 (448 + 32).
        EXPECT_TRUE(SameFrame(controller.GetWebView()->GetFrame(), host::MakeRect(0, 16, 320, 432)));
        EXPECT_TRUE(controller.GetWebView()->GetScalesPageToFit());
        EXPECT_EQ(controller.GetWebView()->GetBackgroundColor(), 0xffffffffu);
        EXPECT_EQ(controller.GetWebView()->GetDelegate(), &controller);
        EXPECT_TRUE(SameFrame(controller.GetCloseButton()->GetFrame(), host::MakeRect(0, 448, 320, 32)));
        EXPECT_EQ(controller.GetCloseButton()->GetType(), webview::Button::kRoundedRect);
        EXPECT_EQ(controller.GetCloseButton()->GetTitle(), "Close");
        EXPECT_EQ(controller.GetCloseButton()->GetBackgroundColor(), 0u);
        EXPECT_TRUE(Shown().empty()) << "nothing shown before Load";
    }

    TEST_F(WebViewControllerTest, LoadShowsBothViewsAndTheStatusBar)
    {
        // The answer has to be registered before Load, since the page is checked straight after
        // that call.
        webview::StandInAnswerPage("http://ok.test/", "<p>ok</p>");
        WebViewController controller;
        controller.Load("http://ok.test/");
        ASSERT_EQ(Shown().size(), 2u);
        // The web view comes first and the button second, so the button lies on top should they
        // ever overlap.
        EXPECT_EQ(Shown()[0], controller.GetWebView());
        EXPECT_EQ(Shown()[1], controller.GetCloseButton());
        EXPECT_EQ(controller.GetWebView()->GetSuperview(), &window);
        EXPECT_FALSE(host::IsStatusBarHidden());
        EXPECT_EQ(controller.GetWebView()->GetShownHTML(), "<p>ok</p>");
    }

    // Pairs a raw failure description with the form expected inside the error page.
    struct FailureCase { const char* description; const char* escaped; };
    class WebViewFailure : public WebViewControllerTest, public ::testing::WithParamInterface<FailureCase> {};

    TEST_P(WebViewFailure, ShowsTheEscapedDescriptionOnTheRedPage)
    {
        webview::StandInAnswerFailure("http://down.test/", GetParam().description);
        WebViewController controller;
        controller.Load("http://down.test/");
        EXPECT_EQ(controller.GetWebView()->GetShownHTML(), ErrorPage(GetParam().escaped).c_str());
        EXPECT_EQ(controller.GetWebView()->GetShownURL(), "");
        EXPECT_EQ(controller.GetCloseButton()->GetSuperview(), &window) << "the close button stays usable";
    }

    // The second case holds all of the awkward characters but the angle brackets. A quote must
    // come out as &quot; and not &amp;quot;, so an ampersand produced by escaping must not be
    // escaped again.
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
        // Drops whatever was recorded up to here, because the check below compares the whole list
        // and allows exactly one call.
        PlayerRecordingCalls().clear();
        controller.GetCloseButton()->SendTouchUpInside();
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(host::IsStatusBarHidden());
        EXPECT_EQ(PlayerRecordingCalls(), (std::vector<std::string>{"SetPlayerPause(0, 1)"}));
    }

    TEST_F(WebViewControllerTest, DestroyingTakesTheViewsOffTheWindow)
    {
        // A view the controller does not own. It shows that the destructor removes the
        // controller's two views and leaves others in place: three before, one after.
        webview::View other;
        window.AddSubview(&other);
        {
            WebViewController controller;
            controller.Load("http://nowhere.test/");
            EXPECT_EQ(Shown().size(), 3u);
        }
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0], &other);
        // The window outlives this local view, so it must be detached before it goes out of scope.
        other.RemoveFromSuperview();
    }

    TEST_F(WebViewControllerTest, WithoutAKeyWindowTheViewsAreNotShownButThePageLoads)
    {
        // Undoes the key window that SetUp made, so Load finds no window to add its views to.
        host::ResetViewLayer();
        webview::StandInAnswerPage("http://ok.test/", "<p>ok</p>");
        WebViewController controller;
        controller.Load("http://ok.test/");
        EXPECT_EQ(controller.GetWebView()->GetSuperview(), nullptr);
        EXPECT_EQ(controller.GetWebView()->GetShownHTML(), "<p>ok</p>");
        controller.Action();
        // Looks at the last call alone, as the record was not cleared after Load.
        EXPECT_EQ(PlayerRecordingCalls().back(), "SetPlayerPause(0, 1)");
    }

    TEST_F(WebViewControllerTest, OpenURLOpensOnlyValidURLs)
    {
        // Starts the count from zero, so the rejected strings must leave it at 0 and the valid
        // address must bring it to exactly 1.
        host::ResetOpenedURLs();
        PlatformOpenURL(core::string("not a url"));
        PlatformOpenURL(core::string(""));
        EXPECT_EQ(host::GetOpenedURLCount(), 0u);
        PlatformOpenURL(core::string("https://store.test/app?id=1"));
        ASSERT_EQ(host::GetOpenedURLCount(), 1u);
        EXPECT_STREQ(host::GetOpenedURL(0), "https://store.test/app?id=1");
    }
}

}  // namespace web_view_controller_tests
