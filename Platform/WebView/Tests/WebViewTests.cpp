// The web view stand-in: scripted loads, captured HTML, the button's action and the
// presenter's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/WebView/WebView.h"

namespace web_view_tests
{

namespace
{
    // Flattens the callbacks into one list of strings, so a single comparison checks their order,
    // their number and the failure text.
    struct Events : webview::WebViewDelegate
    {
        std::vector<std::string> seen;
        void WebViewDidStartLoad(webview::WebView&) override { seen.push_back("start"); }
        void WebViewDidFinishLoad(webview::WebView&) override { seen.push_back("finish"); }
        void WebViewDidFailLoad(webview::WebView&, const char* description) override { seen.push_back(std::string("fail:") + description); }
    };

    class WebViewTest : public ::testing::Test
    {
    protected:
        // The script is shared by all web views in the process, so it is cleared before as well as
        // after a test. The view gets a plain pointer to the recorder, which lives beside it in
        // the fixture.
        void SetUp() override { webview::StandInReset(); view.SetDelegate(&events); }
        void TearDown() override { webview::StandInReset(); }
        webview::WebView view;
        Events events;
    };

    TEST_F(WebViewTest, ScriptedPageLoadsAndIsShown)
    {
        webview::StandInAnswerPage("http://a.test/", "<p>a</p>");
        view.LoadRequest("http://a.test/");
        // Answers arrive inside LoadRequest, so the events can be compared without waiting.
        EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "finish"}));
        EXPECT_EQ(view.GetShownHTML(), "<p>a</p>");
        EXPECT_EQ(view.GetShownURL(), "http://a.test/");
        EXPECT_EQ(view.GetRequestCount(), 1u);
    }

    TEST_F(WebViewTest, FailuresCarryTheirDescriptionAndLeaveThePageAlone)
    {
        // Sets HTML text directly, which tells the delegate nothing; the expected list therefore
        // begins with the first request.
        view.LoadHTMLString("<p>before</p>", nullptr);
        webview::StandInAnswerFailure("http://b.test/", "The request timed out.");
        view.LoadRequest("http://b.test/");
        view.LoadRequest("http://unscripted.test/");
        EXPECT_EQ(events.seen, (std::vector<std::string>{"start", "fail:The request timed out.", "start",
                                                         std::string("fail:") + webview::kUnreachableHostDescription}));
        EXPECT_EQ(view.GetShownHTML(), "<p>before</p>");
        EXPECT_EQ(view.GetLastRequestedURL(), "http://unscripted.test/");
    }

    TEST_F(WebViewTest, LaterAnswerReplacesEarlier)
    {
        webview::StandInAnswerFailure("http://c.test/", "down");
        // Replaces the kind of answer along with its text, so the URL no longer fails.
        webview::StandInAnswerPage("http://c.test/", "up");
        view.LoadRequest("http://c.test/");
        EXPECT_EQ(view.GetShownHTML(), "up");
    }

    TEST_F(WebViewTest, HTMLTextIsCapturedWithItsBaseURL)
    {
        view.LoadHTMLString("<b>x</b>", "http://base.test/");
        EXPECT_EQ(view.GetShownHTML(), "<b>x</b>");
        EXPECT_EQ(view.GetShownURL(), "http://base.test/");
        // Null text shows an empty page and clears the URL, rather than keeping the previous page.
        view.LoadHTMLString(nullptr, nullptr);
        EXPECT_EQ(view.GetShownHTML(), "");
        EXPECT_EQ(view.GetShownURL(), "");
    }

    TEST(WebViewButton, TouchUpInsideRunsTheAction)
    {
        webview::Button button(webview::Button::kRoundedRect);
        button.SendTouchUpInside();  // no action yet
        int taps = 0;
        // Action is a plain function pointer, so the lambda cannot capture; the counter reaches it
        // through the target. The earlier tap is not made up for, which leaves two.
        button.SetTouchUpInsideAction([](void* target) { ++*static_cast<int*>(target); }, &taps);
        button.SendTouchUpInside();
        button.SendTouchUpInside();
        EXPECT_EQ(taps, 2);
    }
}

}  // namespace web_view_tests
