#pragma once
// [SECTION] WebViewComponent: the game's embedded web view, a component over the platform's
// web view (Platform/WebView). Load asks the platform view for the address; its answer (a page
// or a failure with the platform's description) reaches the load-complete listeners once per
// load, in the first Update at least LoadDelay seconds of game time later, as a real view
// answers after the page came. The view keeps a history: a successful load of a new address
// puts the shown one on the back list and empties the forward list; GoBack and GoForward load
// from those lists. Insets are applied only when they differ from the current ones; Show and
// Hide, and the cache and cookie cleaning, are recorded. The platform view goes with the
// component (OnDestroy). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    struct NativeWebView;

    class WebViewComponent final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(WebViewComponent, "", "WebViewComponent", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using LoadCompleteHandler = System::Action<Ref<WebViewComponent>, bool, StringRef>;
        using TextList = System::Collections::Generic::List<StringRef>;

        WebViewComponent();
        void set_url(StringRef value) { Url = value; }
        StringRef get_url() { return Url; }
        void add_OnLoadComplete(Ref<LoadCompleteHandler> handler) { LoadComplete.Add(handler); }
        void remove_OnLoadComplete(Ref<LoadCompleteHandler> handler) { LoadComplete.Remove(handler); }
        // Top, left, bottom, right in points.
        void SetEdgeInsets(int32_t top, int32_t left, int32_t bottom, int32_t right);
        void Load();
        void Reload();
        void GoBack();
        void GoForward();
        bool CanGoBack();
        bool CanGoForward();
        void Show(bool fade, int32_t edge, float duration, Ref<System::Action<>> completed);
        void Hide(bool fade, int32_t edge, float duration, Ref<System::Action<>> completed);
        void CleanCache() { ++CacheCleanings; }
        void CleanCookies() { ++CookieCleanings; }
        void Update();
        void OnDestroy();

        StringRef Url;
        StringRef ShownUrl;  // the page shown after the last successful load
        quorax::Event<LoadCompleteHandler> LoadComplete;
        Ref<Array<int32_t>> Insets;  // top, left, bottom, right
        int32_t InsetChanges;        // how often the insets were applied
        bool Shown;
        float ShowDuration;
        int32_t CacheCleanings;
        int32_t CookieCleanings;
        int32_t Loads;  // loads asked of the platform view
        Ref<TextList> BackList;
        Ref<TextList> ForwardList;

        static inline float LoadDelay;  // game seconds until an answer is told (0: the next frame)

    private:
        void Navigate(StringRef address, int32_t step);
        void Deliver();

        NativeWebView* m_Native = nullptr;
        bool m_Pending = false;
        bool m_PendingSuccess = false;
        StringRef m_PendingError;
        StringRef m_PendingUrl;
        int32_t m_PendingStep = 0;  // 0 a new address, -1 back, +1 forward, 2 reload
        float m_AnswerAt = 0.0f;
    };
}
