/*
 * Answers page loads from a process-wide table of scripted results. The StandIn functions write
 * the table through SetAnswer, and LoadRequest searches it and reports to the delegate before it
 * returns. HTML text bypasses both the table and the delegate.
 */
#include "Platform/WebView/WebView.h"

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"

namespace webview
{
    const char kUnreachableHostDescription[] = "A server with the specified hostname could not be found.";

    namespace
    {
        struct Answer
        {
            core::string url;
            core::string text;  // the page, or the failure's description
            bool fails;
        };

        std::vector<Answer>& Answers()
        {
            static std::vector<Answer> s_Answers;
            return s_Answers;
        }

        // Updates an existing answer in place, so a URL has at most one entry. A null URL is
        // ignored, and null text is stored as empty.
        void SetAnswer(const char* url, const char* text, bool fails)
        {
            if (url == nullptr)
                return;
            for (Answer& answer : Answers())
            {
                if (answer.url == url)
                {
                    answer.text = text != nullptr ? text : "";
                    answer.fails = fails;
                    return;
                }
            }
            Answers().push_back(Answer{url, text != nullptr ? text : "", fails});
        }
    }

    void WebView::LoadRequest(const char* url)
    {
        m_LastRequest = url != nullptr ? url : "";
        ++m_RequestCount;
        // Comes before the search: an answer scripted in this callback counts for the load, and no
        // pointer into the table is held while it may grow.
        if (m_Delegate != nullptr)
            m_Delegate->WebViewDidStartLoad(*this);
        const Answer* found = nullptr;
        for (const Answer& answer : Answers())
            if (answer.url == m_LastRequest)
                found = &answer;
        if (found != nullptr && !found->fails)
        {
            // The page is stored before the finish is announced, so the delegate already reads the
            // new page from the view. A failure skips this and keeps the old one.
            m_ShownHTML = found->text;
            m_ShownURL = m_LastRequest;
            if (m_Delegate != nullptr)
                m_Delegate->WebViewDidFinishLoad(*this);
            return;
        }
        // The description is copied: the delegate may script a new answer or load again.
        const core::string description = found != nullptr ? found->text : core::string(kUnreachableHostDescription);
        if (m_Delegate != nullptr)
            m_Delegate->WebViewDidFailLoad(*this, description.c_str());
    }

    void WebView::LoadHTMLString(const char* html, const char* baseURL)
    {
        m_ShownHTML = html != nullptr ? html : "";
        m_ShownURL = baseURL != nullptr ? baseURL : "";
    }

    void Button::SendTouchUpInside()
    {
        if (m_Action != nullptr)
            m_Action(m_Target);
    }

    void StandInAnswerPage(const char* url, const char* html) { SetAnswer(url, html, false); }
    void StandInAnswerFailure(const char* url, const char* description) { SetAnswer(url, description, true); }
    void StandInReset() { Answers().clear(); }
}
