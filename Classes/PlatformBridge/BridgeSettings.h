#pragma once
// [SECTION] Settings of the game's platform glue: the platform web host, the sign-in request's
// fixed values and the demo values of the requests nothing calls. Main thread.

#include <string>

struct BridgeSettings
{
    // The platform web host; the sign-in's code exchange asks "<base>/php/a.php?code=<code>"
    // and the default shared link is "<base>/". The reply is the player's login state, so it
    // must come over https; plain http only with allowPlainHttp.
    std::string webHostBase;
    bool allowPlainHttp = false;
    int exchangeTimeoutSeconds = 500;
    std::string signInScope = "snsapi_message,snsapi_userinfo,snsapi_friend,snsapi_contact";
    std::string signInState = "xxx";
    std::string signInOpenId = "0f3a9c2e7b1d4856a0c9e3f71";
    std::string demoCardAppId = "wx4c1f0b8e92d7a365";
    std::string demoNonce = "1437028901_qvzabc";  // ten digits, "_", six letters; the digits are the time stamp
    // The test picture MyWxForMorva::sendImg fetches over HTTP as its thumbnail; empty:
    // the picture goes without one.
    std::string testThumbnailUrl;
    // Wi-Fi facts are written to the log only with this on.
    bool debugLog = false;
    // The platform the game talks to ("127.0.0.1:PORT"): its web host over https (the
    // webHostBase when the settings name none), its default game server host; empty: the
    // game's built-in hosts.
    std::string platformHost;
};

// Whether the sign-in may use the web host base: https, or http with allowPlainHttp. A plain-http
// base without allowPlainHttp is refused with one log line (once for each such base in the
// process, however often it is asked); an empty base or another scheme is refused unreported.
bool BridgeWebHostUsable(const BridgeSettings& settings);

const BridgeSettings& GetBridgeSettings();
void SetBridgeSettings(const BridgeSettings& settings);
// "<webHostBase>/", or "" without a base.
std::string BridgeDefaultLink();
