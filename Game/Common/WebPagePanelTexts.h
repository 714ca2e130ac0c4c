#pragma once
// The web page panel's fixed texts: the loading animation, the error and notice texts, the
// four button arguments and the log lines.

namespace game::web_page_texts
{
    inline constexpr const char* kLoading = "Loading";
    inline constexpr const char* kDot = ".";
    inline constexpr const char* kLoadError = "The page could not be loaded.";
    inline constexpr const char* kNotice = "页面已刷新。";
    inline constexpr const char* kClosedNotice = "页面已关闭。";
    inline constexpr const char* kLeftNotice = "您已离开页面。";
    inline constexpr const char* kBack = "back";
    inline constexpr const char* kForward = "forward";
    inline constexpr const char* kRefresh = "refresh";
    inline constexpr const char* kClose = "close";
    inline constexpr const char* kLoadedLog = "WebPagePanel: page loaded";
    inline constexpr const char* kFailedLog = "WebPagePanel: page failed: ";
    inline constexpr const char* kErrorLog = "WebPagePanel: ";
    inline constexpr const char* kInsetsLog[] = { "WebPagePanel: page area height ", ", design height ", ", screen height ", ", screen width " };
}
