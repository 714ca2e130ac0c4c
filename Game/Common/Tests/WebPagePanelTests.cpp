// The web page panel over the web-view component and the platform view's scripted answers,
// on the script runner's clock: the loading animation, a fast load, the buttons refreshed
// half a second after each page, a failed load, the buttons' actions and the clean-up.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/UiItem.h"
#include "Game/UI/WebPagePanel.h"
#include "Game/Common/WebPagePanelTexts.h"
#include "Game/Common/WebView/WebViewComponent.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/WebView/WebView.h"

namespace web_page_panel_tests
{
    using namespace game_test;
    namespace texts = game::web_page_texts;
    using game::WebViewComponent;

    constexpr const char* kPageA = "https://pages.test/a";
    constexpr const char* kPageB = "https://pages.test/b";

    class WebPagePanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            Engine().screenHeight = 1200;
            Engine().screenWidth = 800;
            webview::StandInReset();
            webview::StandInAnswerPage(kPageA, "<p>a</p>");
            webview::StandInAnswerPage(kPageB, "<p>b</p>");
            WebViewComponent::LoadDelay = 0.0f;
            panel = AddScript<game::WebPagePanel>("WebPage");
            panel->AttachView();
            Ref<game::WebPageView> view = panel->get_View();
            view->BackButton = AddScript<MorvaEngine::UI::Button>("Back");
            view->ForwardButton = AddScript<MorvaEngine::UI::Button>("Forward");
            view->PageArea = Cast<MorvaEngine::RectTransform>(Engine().CreateGameObject("Page")->get_transform());
            fake_engine::SpatialFakes::Get().SetRect(view->PageArea, MorvaEngine::Rect(0, 0, 400, 300));
            view->LoadingText = AddScript<MorvaEngine::UI::Text>("Loading");
            view->LoadingText->get_gameObject()->SetActive(false);
            panel->DefaultAddress = Str(kPageA);
        }
        void TearDown() override
        {
            // The platform view goes in the component's OnDestroy, which the fake engine's
            // reset never sends.
            if (panel.Get() != nullptr && panel->Web.Get() != nullptr)
            {
                MorvaEngine::Object::Destroy(panel->Web->get_gameObject());
                Run(0.1f, 0.1f);
            }
            WebViewComponent::LoadDelay = 0.0f;
            webview::StandInReset();
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        static void Run(float seconds, float frame)
        {
            for (float t = 0.0f; t < seconds - frame * 0.5f; t += frame)
                fake_engine::ScriptRunner::Frame(frame);
        }
        // A button item with its one argument (none for null).
        Ref<game::UiItem> Button(const char* argument)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Button");
            item->parameters = Array<Ref<System::String>>::New(argument != nullptr ? 1 : 0);
            if (argument != nullptr)
                item->parameters->at(0) = Str(argument);
            return item;
        }
        std::string Loading() { return Utf8(panel->get_LoadingText()->get_text()); }
        bool LoadingShown() { return panel->get_LoadingText()->get_gameObject()->get_activeSelf(); }
        bool Back() { return panel->get_BackButton()->get_interactable(); }
        bool Forward() { return panel->get_ForwardButton()->get_interactable(); }

        Ref<game::WebPagePanel> panel;
    };

    TEST_F(WebPagePanelTest, TheLoadingTextCyclesItsDotsEveryHalfSecond)
    {
        WebViewComponent::LoadDelay = 100.0f;  // the page does not come
        panel->OpenDefault();
        Ref<WebViewComponent> web = panel->Web;
        EXPECT_EQ(Utf8(web->get_url()), kPageA);
        // Bottom inset: 300 / 600 design height x 0.5 x 1200 screen pixels.
        EXPECT_EQ(web->Insets->at(2), 300);
        EXPECT_EQ(web->Insets->at(0) + web->Insets->at(1) + web->Insets->at(3), 0);
        EXPECT_EQ(web->InsetChanges, 1);
        web->SetEdgeInsets(0, 0, 300, 0);  // the same again: not applied
        EXPECT_EQ(web->InsetChanges, 1);
        EXPECT_TRUE(LoadingShown());
        EXPECT_EQ(Loading(), "");  // the first state leaves the text
        const std::string prefix = texts::kLoading;
        for (const std::string& expected : { prefix + ".", prefix + "..", prefix + "...", prefix, prefix + "." })
        {
            Run(0.5f, 0.25f);
            EXPECT_EQ(Loading(), expected);
        }
    }

    TEST_F(WebPagePanelTest, APageWithinHalfASecondShowsOnlyTheFirstState)
    {
        WebViewComponent::LoadDelay = 0.2f;
        panel->OpenDefault();
        Run(0.3f, 0.1f);
        EXPECT_FALSE(LoadingShown());
        EXPECT_EQ(Loading(), "");
        EXPECT_TRUE(panel->Web->Shown);
        EXPECT_FLOAT_EQ(panel->Web->ShowDuration, 0.4f);
    }

    TEST_F(WebPagePanelTest, TheButtonsFollowTheHistoryHalfASecondAfterEachPage)
    {
        panel->OpenDefault();
        Run(0.3f, 0.1f);
        EXPECT_TRUE(Back());  // not refreshed yet
        Run(0.3f, 0.1f);
        EXPECT_FALSE(Back());
        EXPECT_FALSE(Forward());
        // A second page: back becomes possible.
        panel->Web->set_url(Str(kPageB));
        panel->Web->Load();
        Run(0.3f, 0.1f);
        EXPECT_FALSE(Back());
        Run(0.3f, 0.1f);
        EXPECT_TRUE(Back());
        EXPECT_FALSE(Forward());
        // The back button: page a again, forward possible.
        panel->OnClick(Button("back"));
        Run(0.8f, 0.1f);
        EXPECT_EQ(Utf8(panel->Web->ShownUrl), kPageA);
        EXPECT_FALSE(Back());
        EXPECT_TRUE(Forward());
        panel->OnClick(Button("forward"));
        Run(0.8f, 0.1f);
        EXPECT_EQ(Utf8(panel->Web->ShownUrl), kPageB);
        EXPECT_TRUE(Back());
        EXPECT_FALSE(Forward());
        // Refresh loads the shown page again; an item without an argument or with another does nothing.
        const int32_t loads = panel->Web->Loads;
        panel->OnClick(Button("refresh"));
        panel->OnClick(Button(nullptr));
        panel->OnClick(Button("other"));
        EXPECT_EQ(panel->Web->Loads, loads + 1);
        Run(0.8f, 0.1f);
        EXPECT_TRUE(Back());
        EXPECT_EQ(Utf8(panel->Web->ShownUrl), kPageB);
    }

    TEST_F(WebPagePanelTest, AFailedLoadShowsTheErrorAndStopsTheAnimation)
    {
        webview::StandInAnswerFailure(kPageA, "offline");
        panel->OpenDefault();
        Run(0.1f, 0.1f);
        EXPECT_EQ(Loading(), texts::kLoadError);
        EXPECT_TRUE(LoadingShown());
        EXPECT_FALSE(panel->Web->Shown);
        Run(2.0f, 0.25f);
        EXPECT_EQ(Loading(), texts::kLoadError);  // no animation step any more
        EXPECT_TRUE(Back());                      // and no refresh of the buttons
    }

    TEST_F(WebPagePanelTest, CleanUpAndCloseCleansTheViewAndDestroysIt)
    {
        panel->OpenDefault();
        Run(0.1f, 0.1f);
        Ref<WebViewComponent> web = panel->Web;
        Ref<MorvaEngine::GameObject> holder = web->get_gameObject();
        panel->CleanUpAndClose();
        EXPECT_EQ(web->CacheCleanings, 1);
        EXPECT_EQ(web->CookieCleanings, 1);
        EXPECT_EQ(panel->Web.Get(), nullptr);
        Run(0.1f, 0.1f);
        EXPECT_FALSE(MorvaEngine::Object::op_Implicit(holder));
        // Without a view the operations that need one raise.
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { panel->RefreshNavigation(); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { panel->Close(); }));
    }
}
