/*
 * Turns the platform view's immediate answer into a delayed one. Load, Reload, GoBack and
 * GoForward go through Navigate, which asks the platform view, records the outcome as pending and
 * sets the time it is due. Update polls that time and calls Deliver, which moves the history and
 * then tells the listeners. There is one pending slot, so a navigation started before delivery
 * replaces the earlier answer.
 */
#include "Game/Common/WebView/WebViewComponent.h"

#include "Game/Common/NativeText.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/WebView/WebView.h"

namespace game
{
    namespace
    {
        // What the platform view told about the last load.
        struct WebViewOutcome final : webview::WebViewDelegate
        {
            void WebViewDidFinishLoad(webview::WebView&) override
            {
                done = true;
                success = true;
                error.clear();
            }
            void WebViewDidFailLoad(webview::WebView&, const char* localizedDescription) override
            {
                done = true;
                success = false;
                // A null description becomes an empty text, since a string must not be assigned
                // from a null pointer.
                error = localizedDescription != nullptr ? localizedDescription : "";
            }
            bool done = false;
            bool success = false;
            core::string error;
        };

        enum WebViewStep : int32_t { kWebStepNewAddress = 0, kWebStepBack = -1, kWebStepForward = 1, kWebStepReload = 2 };
    }

    struct NativeWebView
    {
        // The view keeps the address of outcome, so this struct has to stay where it was made; it
        // lives on the heap and is not copied.
        NativeWebView() { view.SetDelegate(&outcome); }
        webview::WebView view;
        WebViewOutcome outcome;
    };

    WebViewComponent::WebViewComponent()
    {
        Insets = Array<int32_t>::New(4);
        BackList = New<TextList>();
        ForwardList = New<TextList>();
    }

    void WebViewComponent::SetEdgeInsets(int32_t top, int32_t left, int32_t bottom, int32_t right)
    {
        const int32_t given[4] = { top, left, bottom, right };
        bool same = true;
        for (int32_t i = 0; i < 4; ++i)
            same = same && Insets->at(i) == given[i];
        if (same)
            return;
        for (int32_t i = 0; i < 4; ++i)
            Insets->at(i) = given[i];
        ++InsetChanges;
    }

    void WebViewComponent::Navigate(StringRef address, int32_t step)
    {
        if (m_Native == nullptr)
            m_Native = new NativeWebView();
        // Cleared in place, so the delegate address the view holds stays valid and an earlier
        // answer cannot pass for this one.
        m_Native->outcome = WebViewOutcome();
        const NativeText url(address);
        m_Native->view.LoadRequest(url.get() != nullptr ? url.get() : "");
        ++Loads;
        m_Pending = true;
        // The outcome is read as soon as LoadRequest returns: a view that has not called back by
        // then counts as failed, with an empty error.
        m_PendingSuccess = m_Native->outcome.done && m_Native->outcome.success;
        m_PendingError = m_PendingSuccess ? Ref<System::String>() : Ref<System::String>::FromObject(QuoraxStringNew(m_Native->outcome.error.c_str()));
        m_PendingUrl = address;
        m_PendingStep = step;
        m_AnswerAt = MorvaEngine::Time::get_time() + LoadDelay;
    }

    void WebViewComponent::Load() { Navigate(Url, kWebStepNewAddress); }

    void WebViewComponent::Reload() { Navigate(ShownUrl.Get() != nullptr ? ShownUrl : Url, kWebStepReload); }

    void WebViewComponent::GoBack()
    {
        if (!CanGoBack())
            return;
        // The entry stays on the back list until Deliver sees success, so a failed load leaves the
        // history as it was.
        Navigate(BackList->get_Item(BackList->get_Count() - 1), kWebStepBack);
    }

    void WebViewComponent::GoForward()
    {
        if (!CanGoForward())
            return;
        Navigate(ForwardList->get_Item(ForwardList->get_Count() - 1), kWebStepForward);
    }

    bool WebViewComponent::CanGoBack() { return BackList->get_Count() > 0; }

    bool WebViewComponent::CanGoForward() { return ForwardList->get_Count() > 0; }

    // The first two arguments are ignored and completed runs before Show returns; Shown is set
    // first so that the callback sees the new state.
    void WebViewComponent::Show(bool, int32_t, float duration, Ref<System::Action<>> completed)
    {
        Shown = true;
        ShowDuration = duration;
        if (completed.Get() != nullptr)
            completed->Invoke();
    }

    void WebViewComponent::Hide(bool, int32_t, float duration, Ref<System::Action<>> completed)
    {
        Shown = false;
        ShowDuration = duration;
        if (completed.Get() != nullptr)
            completed->Invoke();
    }

    void WebViewComponent::Update()
    {
        if (m_Pending && MorvaEngine::Time::get_time() >= m_AnswerAt)
            Deliver();
    }

    // The history moves only with a page that came.
    void WebViewComponent::Deliver()
    {
        // Cleared before the listeners run, so a listener may start a new load without its pending
        // answer being wiped.
        m_Pending = false;
        if (m_PendingSuccess)
        {
            const int32_t last = m_PendingStep == kWebStepBack ? BackList->get_Count() - 1 : ForwardList->get_Count() - 1;
            if (m_PendingStep == kWebStepBack)
            {
                // With A and B on the back list and C shown, a step back loads B; afterwards the
                // back list holds A, the forward list has gained C, and B is shown.
                BackList->RemoveAt(last);
                ForwardList->Add(ShownUrl);
            }
            else if (m_PendingStep == kWebStepForward)
            {
                ForwardList->RemoveAt(last);
                BackList->Add(ShownUrl);
            }
            else if (m_PendingStep == kWebStepNewAddress && ShownUrl.Get() != nullptr && !System::String::op_Equality(ShownUrl, m_PendingUrl))
            {
                // Reached only when a different page was shown: the first page, a reload and a
                // repeat of the shown address leave both lists alone.
                BackList->Add(ShownUrl);
                ForwardList->Clear();
            }
            ShownUrl = m_PendingUrl;
        }
        if (Ref<LoadCompleteHandler> handlers = LoadComplete.Get())
            handlers->Invoke(Ref<WebViewComponent>(this), m_PendingSuccess, m_PendingError);
    }

    void WebViewComponent::OnDestroy()
    {
        delete m_Native;
        // Cleared so that a second call deletes nothing.
        m_Native = nullptr;
    }
}

// Update and OnDestroy are public in C++ but registered as private; Navigate, Deliver and the
// pending fields are not registered.
QUORAX_REGISTER(game::WebViewComponent, game::kGameImage)
{
    QUORAX_FIELD(Url);
    QUORAX_FIELD(ShownUrl);
    QUORAX_FIELD(LoadComplete, QUORAX_PRIVATE);
    QUORAX_FIELD(Insets);
    QUORAX_FIELD(InsetChanges);
    QUORAX_FIELD(Shown);
    QUORAX_FIELD(ShowDuration);
    QUORAX_FIELD(CacheCleanings);
    QUORAX_FIELD(CookieCleanings);
    QUORAX_FIELD(Loads);
    QUORAX_FIELD(BackList);
    QUORAX_FIELD(ForwardList);
    QUORAX_FIELD(LoadDelay);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(set_url);
    QUORAX_METHOD(get_url);
    QUORAX_METHOD(add_OnLoadComplete);
    QUORAX_METHOD(remove_OnLoadComplete);
    QUORAX_METHOD(SetEdgeInsets);
    QUORAX_METHOD(Load);
    QUORAX_METHOD(Reload);
    QUORAX_METHOD(GoBack);
    QUORAX_METHOD(GoForward);
    QUORAX_METHOD(CanGoBack);
    QUORAX_METHOD(CanGoForward);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(CleanCache);
    QUORAX_METHOD(CleanCookies);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
}
