#include "Classes/WebViewController.h"

#include <string.h>

#include "Platform/Host/HostURLOpener.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

// [SECTION] URL opening
void PlatformOpenURL(const core::string& url)
{
    if (host::IsValidURL(url.c_str()))
        host::OpenURLWithSystem(url.c_str());
}

// [SECTION] Web view controller
const char WebViewController::kErrorPageFormat[] =
    "<html><center><font size=+5 color='red'>An error occurred:<br>%@</font></center></html>";

core::string EscapeHTMLText(const char* text)
{
    core::string escaped;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c)
    {
        switch (*c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += *c; break;
        }
    }
    return escaped;
}

namespace
{
    void OnClose(void* controller)
    {
        static_cast<WebViewController*>(controller)->Action();
    }
}

WebViewController::WebViewController()
    : m_webView(new webview::WebView), m_closeButton(new webview::Button(webview::Button::kRoundedRect))
{
    m_webView->SetFrame(host::MakeRect(0, 16, 320, 432));
    m_webView->SetBackgroundColor(0xffffffffu);
    m_webView->SetScalesPageToFit(true);
    m_webView->SetDelegate(this);

    m_closeButton->SetFrame(host::MakeRect(0, 448, 320, 32));
    m_closeButton->SetTitle("Close");
    m_closeButton->SetBackgroundColor(0);
    m_closeButton->SetTouchUpInsideAction(OnClose, this);
}

WebViewController::~WebViewController()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    m_webView->SetDelegate(nullptr);
    delete m_webView;
    delete m_closeButton;
}

void WebViewController::Load(const char* url)
{
    if (host::Window* window = host::Window::GetKeyWindow())
    {
        window->AddSubview(m_webView);
        window->AddSubview(m_closeButton);
    }
    else
        WarningString("WebViewController: no key window to show the page in");
    host::SetStatusBarHidden(false);
    m_webView->LoadRequest(url);
}

void WebViewController::Action()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    host::SetStatusBarHidden(true);
    SetPlayerPause(0, true);
}

void WebViewController::WebViewDidFailLoad(webview::WebView& view, const char* localizedDescription)
{
    // The description can carry a URL from outside: it goes into the page escaped.
    const char* at = strstr(kErrorPageFormat, "%@");
    core::string page(kErrorPageFormat, (size_t)(at - kErrorPageFormat));
    page.append(EscapeHTMLText(localizedDescription));
    page.append(at + 2);
    view.LoadHTMLString(page.c_str(), nullptr);
}
