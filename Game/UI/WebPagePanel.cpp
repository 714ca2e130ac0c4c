#include "Game/UI/WebPagePanel.h"
#include "Game/Common/GameText.h"
#include "Game/Common/WebPagePanelTexts.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/WebView/WebViewComponent.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/GameDiagnostics.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Object;
    using System::String;
    namespace page_texts = web_page_texts;

    Ref<WebPageView> WebPagePanel::get_View()
    {
        if (ViewCache.Get() == nullptr)
            ViewCache = As<WebPageView>(screen);
        return ViewCache;
    }

    void WebPagePanel::AttachView() { ControllerBase::AttachView(TypeOf<WebPageView>()); }

    void WebPagePanel::OpenDefault()
    {
        Address = DefaultAddress;
        Open();
    }

    void WebPagePanel::Open()
    {
        Ref<MorvaEngine::GameObject> holder = New<MorvaEngine::GameObject>();
        holder->get_transform()->SetParent(get_transform());
        Web = holder->AddComponent<WebViewComponent>();
        Web->set_url(Address);
        Web->add_OnLoadComplete(WebViewComponent::LoadCompleteHandler::Bind<&WebPagePanel::OnLoadComplete>(Ref<WebPagePanel>(this)));

        const float h = get_PageArea()->get_rect().get_height();
        const int32_t bottom = (int32_t)(h / BaseFun::designHeight * 0.5f * (float)MorvaEngine::Screen::get_height());
        Web->SetEdgeInsets(0, 0, bottom, 0);
        Ref<GameDiagnostics> diagnostics = GameDiagnostics::Instance;
        if (Object::op_Implicit(diagnostics) && diagnostics->verbose)
        {
            Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(8);
            const float values[4] = { h, BaseFun::designHeight, (float)MorvaEngine::Screen::get_height(), (float)MorvaEngine::Screen::get_width() };
            for (int32_t i = 0; i < 4; ++i)
            {
                parts->at(2 * i) = game::Text(page_texts::kInsetsLog[i]);
                parts->at(2 * i + 1) = System::ToString(values[i]);
            }
            LevelLog::Error(String::Concat(parts));
        }
        get_LoadingText()->get_gameObject()->SetActive(true);
        StartCoroutine(LoadingAnimation());
        Web->Load();
    }

    WebPagePanel::Routine WebPagePanel::LoadingAnimation()
    {
        const StringRef prefix = game::Text(page_texts::kLoading);
        StringRef dots = String::Empty();
        for (bool first = true;; first = false)
        {
            if (!first)
            {
                dots = String::Concat(dots, game::Text(page_texts::kDot));
                if (dots->get_Length() > kMaxDots)
                    dots = String::Empty();
                get_LoadingText()->set_text(String::Concat(prefix, dots));
            }
            if (!get_LoadingText()->get_gameObject()->get_activeSelf())
                co_return;
            co_yield New<MorvaEngine::WaitForSeconds>(kStepSeconds);
        }
    }

    WebPagePanel::Routine WebPagePanel::RefreshLater()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kStepSeconds);
        RefreshNavigation();
    }

    void WebPagePanel::OnLoadComplete(Ref<WebViewComponent> webView, bool success, StringRef error)
    {
        if (success)
        {
            LevelLog::Error(game::Text(page_texts::kLoadedLog));
            get_LoadingText()->get_gameObject()->SetActive(false);
            webView->Show(false, 0, kShowSeconds, nullptr);
            StartCoroutine(RefreshLater());
            return;
        }
        StopAllCoroutines();
        get_LoadingText()->set_text(game::Text(page_texts::kLoadError));
        LevelLog::Error(String::Concat(game::Text(page_texts::kFailedLog), error));
    }

    void WebPagePanel::RefreshNavigation()
    {
        get_BackButton()->set_interactable(Web->CanGoBack());
        get_ForwardButton()->set_interactable(Web->CanGoForward());
    }

    void WebPagePanel::ShowNoticeAndRefresh()
    {
        NoticeService::get_Instance()->Show(game::Text(page_texts::kNotice));
        RefreshNavigation();
    }

    void WebPagePanel::SetHidden(bool hidden)
    {
        if (hidden)
            Web->Hide(false, 0, kShowSeconds, nullptr);
        else
            Web->Show(false, 0, kShowSeconds, nullptr);
    }

    void WebPagePanel::OnClick(Ref<UiItem> item)
    {
        Ref<Array<StringRef>> arguments = item->parameters;
        if (arguments.Get() == nullptr || arguments->get_Length() == 0 || arguments->at(0).Get() == nullptr)
            return;
        const StringRef argument = arguments->at(0);
        if (String::op_Equality(argument, game::Text(page_texts::kBack)))
            Web->GoBack();
        else if (String::op_Equality(argument, game::Text(page_texts::kForward)))
            Web->GoForward();
        else if (String::op_Equality(argument, game::Text(page_texts::kRefresh)))
            Web->Reload();
        else if (String::op_Equality(argument, game::Text(page_texts::kClose)))
            PanelRegistry::Close(Record, -1);
    }

    void WebPagePanel::Close()
    {
        Web->remove_OnLoadComplete(WebViewComponent::LoadCompleteHandler::Bind<&WebPagePanel::OnLoadComplete>(Ref<WebPagePanel>(this)));
        Object::Destroy(Web->get_gameObject());
        Web = nullptr;
    }

    void WebPagePanel::CleanUpAndClose()
    {
        Web->CleanCache();
        Web->CleanCookies();
        Close();
    }

    WebPagePanel::StringRef WebPagePanel::NoticeClosed(Ref<WebViewComponent> webView, bool left)
    {
        NoticeService::get_Instance()->Show(game::Text(left ? page_texts::kLeftNotice : page_texts::kClosedNotice));
        return webView->get_url();
    }

    void WebPagePanel::LogError(StringRef text) { LevelLog::Error(String::Concat(game::Text(page_texts::kErrorLog), text)); }
}

QUORAX_REGISTER(game::WebPageView, game::kGameImage)
{
    QUORAX_FIELD(BackButton);
    QUORAX_FIELD(ForwardButton);
    QUORAX_FIELD(PageArea);
    QUORAX_FIELD(LoadingText);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(game::WebPagePanel, game::kGameImage)
{
    QUORAX_FIELD(DefaultAddress);
    QUORAX_FIELD(Record);
    QUORAX_FIELD(ViewCache);
    QUORAX_FIELD(Web);
    QUORAX_FIELD(Address);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_View);
    QUORAX_METHOD(get_LoadingText);
    QUORAX_METHOD(get_BackButton);
    QUORAX_METHOD(get_ForwardButton);
    QUORAX_METHOD(get_PageArea);
    QUORAX_METHOD(AttachView);
    QUORAX_METHOD(OpenDefault);
    QUORAX_METHOD(Open);
    QUORAX_METHOD(OnLoadComplete);
    QUORAX_METHOD(RefreshNavigation);
    QUORAX_METHOD(ShowNoticeAndRefresh);
    QUORAX_METHOD(SetHidden);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(CleanUpAndClose);
    QUORAX_METHOD(NoticeClosed);
    QUORAX_METHOD(LogError);
}
