#pragma once
// [SECTION] The minimal in-app browser and URL opening. WebViewController, a view
// controller of the host's view layer, lays a web view and a close button over the key
// window and resumes the player when it is closed; a failed load shows an error page with
// the platform's description. PlatformOpenURL asks the system to open a URL. Main thread.
//
// Index: [SECTION] URL opening, Web view controller.

#include "Platform/Host/HostViews.h"
#include "Platform/WebView/WebView.h"
#include "Runtime/Core/Utilities/CoreStringFwd.h"

// [SECTION] URL opening
// A text that is not a valid URL opens nothing.
void PlatformOpenURL(const core::string& url);

// [SECTION] Web view controller
class WebViewController : public host::ViewController, public webview::WebViewDelegate
{
public:
    // The page shown when a load fails; the description stands for "%@", HTML-escaped.
    static const char kErrorPageFormat[];

    // Makes both views (web view x 0, y 16, 320 × 432, white, pages scaled to fit; a
    // rounded-rectangle "Close" button x 0, y 448, 320 × 32, clear).
    WebViewController();
    // Takes both views off the window and frees them.
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Shows the views over the key window (none: they are not shown) and the status bar,
    // and starts loading.
    void Load(const char* url);
    // The close button's handler: takes the views off, hides the status bar and resumes the
    // player (its pause-change callbacks notified).
    void Action();

    webview::WebView* GetWebView() { return m_webView; }
    webview::Button* GetCloseButton() { return m_closeButton; }

    void WebViewDidStartLoad(webview::WebView&) override {}
    void WebViewDidFinishLoad(webview::WebView&) override {}
    void WebViewDidFailLoad(webview::WebView& view, const char* localizedDescription) override;

private:
    webview::WebView* m_webView;
    webview::Button* m_closeButton;
};

// The text with "&", "<", ">", '"' and "'" as character references.
core::string EscapeHTMLText(const char* text);
