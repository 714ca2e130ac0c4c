#pragma once
// [SECTION] The web view stand-in: a view that loads URLs and HTML text and tells its
// delegate how loading went, and a button with a touch-up-inside target. Both are views of
// the host's view layer (Platform/Host/HostViews.h), laid over its key window. Loads are
// answered from a script: a page for a URL, or a failure with the platform's description;
// an unscripted URL fails as an unreachable host does. Answers are given at once, on the
// calling thread. Main thread.
//
// Index: [SECTION] Views, Web views, Buttons, Script.

#include <stddef.h>

#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace webview
{
    // [SECTION] Views
    // A host view with a background colour.
    class View : public host::View
    {
    public:
        using host::View::View;
        // Colours as 0xRRGGBBAA; 0 is clear.
        unsigned GetBackgroundColor() const { return m_Background; }
        void SetBackgroundColor(unsigned rgba) { m_Background = rgba; }

    private:
        unsigned m_Background = 0;
    };

    // [SECTION] Web views
    class WebView;

    class WebViewDelegate
    {
    public:
        virtual ~WebViewDelegate() {}
        virtual void WebViewDidStartLoad(WebView&) {}
        virtual void WebViewDidFinishLoad(WebView&) {}
        virtual void WebViewDidFailLoad(WebView&, const char* localizedDescription) { (void)localizedDescription; }
    };

    class WebView : public View
    {
    public:
        void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
        WebViewDelegate* GetDelegate() const { return m_Delegate; }
        void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
        bool GetScalesPageToFit() const { return m_ScalesPageToFit; }

        // Starts loading; the delegate hears the start, then the finish or the failure.
        void LoadRequest(const char* url);
        // Shows the text as the page (baseURL may be null).
        void LoadHTMLString(const char* html, const char* baseURL);

        // What the view shows: the last page loaded or HTML text given; its URL ("" for
        // HTML text without a base URL).
        const core::string& GetShownHTML() const { return m_ShownHTML; }
        const core::string& GetShownURL() const { return m_ShownURL; }
        // The URLs requested, in order.
        size_t GetRequestCount() const { return m_RequestCount; }
        const core::string& GetLastRequestedURL() const { return m_LastRequest; }

    private:
        WebViewDelegate* m_Delegate = nullptr;
        bool m_ScalesPageToFit = false;
        core::string m_ShownHTML;
        core::string m_ShownURL;
        core::string m_LastRequest;
        size_t m_RequestCount = 0;
    };

    // [SECTION] Buttons
    class Button : public View
    {
    public:
        enum Type { kCustom, kRoundedRect };
        typedef void (*Action)(void* target);

        explicit Button(Type type) : m_Type(type) {}
        Type GetType() const { return m_Type; }
        void SetTitle(const char* title) { m_Title = title != nullptr ? title : ""; }
        const core::string& GetTitle() const { return m_Title; }
        void SetTouchUpInsideAction(Action action, void* target) { m_Action = action; m_Target = target; }
        // A tap: runs the action when there is one.
        void SendTouchUpInside();

    private:
        Type m_Type;
        core::string m_Title;
        Action m_Action = nullptr;
        void* m_Target = nullptr;
    };

    // [SECTION] Script
    // The page a URL loads, or the description its failure carries. Later answers for a URL
    // replace earlier ones.
    void StandInAnswerPage(const char* url, const char* html);
    void StandInAnswerFailure(const char* url, const char* localizedDescription);
    // What an unscripted URL fails with.
    extern const char kUnreachableHostDescription[];
    void StandInReset();
}
