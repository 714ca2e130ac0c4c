#pragma once
// [SECTION] The messaging service's SDK, as the shell calls it: application registration,
// the content it supports, and the hand-off of URLs that the messaging app opens the
// application with. This machine has no messaging app: the stand-in records every call
// and answers what a test scripted (WXApiStandIn.h). Main thread.

#include <stdint.h>

#include <string>
#include <vector>

// A response the messaging app sends back through an opened URL (sign-in, sharing, cards).
struct WXResponse
{
    int32_t type;         // kWXResponse...
    int32_t errorCode;    // 0 success, -2 the user cancelled, other values failures
    const char* code;     // sign-in: the authorisation code; null otherwise
    const char* state;    // sign-in: the state text the request carried; null otherwise
};

enum { kWXResponseSignIn = 1, kWXResponseShare = 2, kWXResponseAddCard = 3, kWXResponseChooseCard = 4, kWXResponseOther = 5 };

// The content of a media message, by kind; only the kind's own fields are used.
enum WXMediaKind
{
    kWXMediaNone, kWXMediaText, kWXMediaImage, kWXMediaWebpage, kWXMediaMusic, kWXMediaVideo, kWXMediaEmoticon,
    kWXMediaFile, kWXMediaAppExtend, kWXMediaLocation,
};

struct WXMediaObject
{
    WXMediaKind kind = kWXMediaNone;
    std::vector<uint8_t> data;  // image, emoticon, file and app-extend data
    std::string url;            // webpage, music, video and app-extend URL
    std::string dataUrl;        // music data URL
    std::string extInfo;        // app extend
    std::string fileExtension;  // file
    std::string contentText;    // text
    double lng = 0, lat = 0;    // location
};

struct WXMediaMessage
{
    std::string title, description, messageExt, messageAction, mediaTagName;
    std::vector<uint8_t> thumbData;  // JPEG
    WXMediaObject mediaObject;
};

struct WXCardItem
{
    std::string cardId, appID, extMsg;
};

// A request, sent to the messaging app or received from it; only the kind's own fields are used.
enum WXRequestKind
{
    kWXRequestSendMessage, kWXRequestSendAuth, kWXRequestAddCard, kWXRequestChooseCard, kWXRequestJumpToBizProfile,
    kWXRequestJumpToBizWebview, kWXRequestOpenWebview, kWXRequestHB,
    // received from the messaging app
    kWXRequestGetMessageFromWX, kWXRequestShowMessageFromWX, kWXRequestLaunchFromWX,
};

struct WXRequest
{
    WXRequestKind kind = kWXRequestSendMessage;
    // send message
    bool bText = false;
    int32_t scene = 0;  // 0 a chat, 1 the timeline
    std::string text;
    WXMediaMessage message;  // also what a show-message request carries
    // sign-in
    std::string scope, state, openID;
    // cards
    std::vector<WXCardItem> cardAry;
    std::string appID, cardSign, nonceStr, signType, timeStamp;
    // profile, web view and the red packet
    int32_t profileType = 0, webType = 0;
    std::string username, extMsg, tousrname, url, package, sign;
};

// What receives the responses and requests a URL carries (the shell's messaging bridge).
class WXApiDelegate
{
public:
    virtual ~WXApiDelegate() {}
    virtual void OnResponse(const WXResponse& response) = 0;
    virtual void OnRequest(const WXRequest&) {}
};

class WXApi
{
public:
    // appId: "wx" and 16 hexadecimal digits. Answers the scripted result (true by default).
    static bool RegisterApp(const char* appId, bool enableMTA);
    static bool RegisterAppSupportContentFlag(uint64_t flag);
    // A URL from the messaging app: the scripted response (if any) goes to the delegate;
    // answers the scripted result (false by default: not the service's URL).
    static bool HandleOpenURL(const char* url, WXApiDelegate* delegate);
    static bool IsWXAppInstalled();
    // Sends a request to the messaging app; answers the scripted result (true by default).
    static bool SendReq(const WXRequest& request);
    // The sign-in request, presented over viewController; its response goes to delegate.
    static bool SendAuthReq(const WXRequest& request, const void* viewController, WXApiDelegate* delegate);
};
