#pragma once
// [SECTION] The web page panel: a web view over the panel's page area with back, forward,
// refresh and close buttons.
//   - WebPagePanel (the controller) opens a WebViewComponent on a new child object: the
//     address, its load listener, the insets (bottom: the page area's height over the design
//     height, times half the screen height, truncated) and the load, with the loading text
//     animating (prefix, then one more dot each 0.5 s up to three, then the bare prefix again)
//     while its object is active. A page that came hides the text, shows the view and 0.5 s
//     later refreshes the buttons by the view's history; a failure stops the animation and
//     shows the error text. A second Open without Close leaves the first view behind.
//   - WebPageView (the paired view) holds the buttons, the page area and the loading text.
// Operations that need the web view raise the null-reference error without one. Main thread.

#include "Game/Common/ControllerBase.h"
#include "Game/Common/PanelBase.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine::UI
{
    class Selectable;
    class Text;
}

namespace game
{
    class PanelRecord;
    class UiItem;
    class WebViewComponent;

    class WebPageView final : public ScreenBase
    {
        QUORAX_CLASS(WebPageView, "", "WebPageView", ScreenBase)

    public:
        WebPageView() {}

        Ref<MorvaEngine::UI::Selectable> BackButton;
        Ref<MorvaEngine::UI::Selectable> ForwardButton;
        Ref<MorvaEngine::RectTransform> PageArea;
        Ref<MorvaEngine::UI::Text> LoadingText;
    };

    class WebPagePanel final : public ControllerBase
    {
        QUORAX_CLASS(WebPagePanel, "", "WebPagePanel", ControllerBase)

    public:
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr float kStepSeconds = 0.5f;
        static constexpr int32_t kMaxDots = 3;
        static constexpr float kShowSeconds = 0.4f;

        WebPagePanel() {}
        Ref<WebPageView> get_View();
        Ref<MorvaEngine::UI::Text> get_LoadingText() { return get_View()->LoadingText; }
        Ref<MorvaEngine::UI::Selectable> get_BackButton() { return get_View()->BackButton; }
        Ref<MorvaEngine::UI::Selectable> get_ForwardButton() { return get_View()->ForwardButton; }
        Ref<MorvaEngine::RectTransform> get_PageArea() { return get_View()->PageArea; }
        void AttachView();
        void OpenDefault();
        void Open();
        void OnLoadComplete(Ref<WebViewComponent> webView, bool success, StringRef error);
        void RefreshNavigation();
        void ShowNoticeAndRefresh();
        void SetHidden(bool hidden);
        void OnClick(Ref<UiItem> item);
        void Close();
        void CleanUpAndClose();
        // One of the two closing notices by flag; answers the view's address.
        static StringRef NoticeClosed(Ref<WebViewComponent> webView, bool left);
        static void LogError(StringRef text);

        StringRef DefaultAddress;
        Ref<PanelRecord> Record;
        Ref<WebPageView> ViewCache;
        Ref<WebViewComponent> Web;
        StringRef Address;

    private:
        Routine LoadingAnimation();
        Routine RefreshLater();
    };
}
