#pragma once
// [SECTION] The web view stand-in: a view that loads URLs and HTML text and tells its
// delegate how loading went, a button with a touch-up-inside target, and the presenter the
// views are laid over (the key window and the status bar), which records what it was
// asked. Loads are answered from a script: a page for a URL, or a failure with the
// platform's description; an unscripted URL fails as an unreachable host does. Answers
// are given at once, on the calling thread. Main thread.
//
// Index: [SECTION] Geometry, Web views, Buttons, Presenter, Script.

#include <stddef.h>

#include "Runtime/Core/Utilities/CoreString.h"

namespace webview
{
    // [SECTION] Geometry
    struct Rect
    {
        float x, y, width, height;
        bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    };

    class View
    {
    public:
        virtual ~View() {}
        Rect GetFrame() const { return m_Frame; }
        void SetFrame(const Rect& frame) { m_Frame = frame; }
        // Colours as 0xRRGGBBAA; 0 is clear.
        unsigned GetBackgroundColor() const { return m_Background; }
        void SetBackgroundColor(unsigned rgba) { m_Background = rgba; }

    private:
        Rect m_Frame = {0, 0, 0, 0};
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

    // [SECTION] Presenter
    // The key window the views are laid over and the status bar. Views are kept in the
    // order they were added; adding one already shown moves it to the top.
    class Presenter
    {
    public:
        static Presenter& Shared();

        void AddSubview(View* view);
        void RemoveFromSuperview(View* view);  // nothing when not shown
        bool IsShown(const View* view) const;
        size_t GetSubviewCount() const { return m_Count; }
        const View* GetSubview(size_t index) const { return index < m_Count ? m_Views[index] : nullptr; }
        void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; ++m_StatusBarChanges; }
        bool IsStatusBarHidden() const { return m_StatusBarHidden; }
        int GetStatusBarChanges() const { return m_StatusBarChanges; }
        // Tests: nothing shown, the status bar hidden, no changes counted.
        void Reset();

    private:
        enum { kCapacity = 16 };
        View* m_Views[kCapacity] = {};
        size_t m_Count = 0;
        bool m_StatusBarHidden = true;
        int m_StatusBarChanges = 0;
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
