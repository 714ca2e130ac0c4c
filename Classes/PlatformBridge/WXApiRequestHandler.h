#pragma once
// [SECTION] The requests of the messaging service: the two message builders, the request
// builders (each builds one request, sends it and answers the service's result) and the
// fixed requests of the game (MyWxForMorva). Main thread.

#include <stdint.h>

#include <string>
#include <vector>

#include "Platform/MessagingService/WXApi.h"

typedef std::vector<uint8_t> WXBytes;

// A send-message request: the text when bText, else the media message.
WXRequest SendMessageRequestWithText(const std::string& text, const WXMediaMessage* message, bool bText, int32_t scene);
WXMediaMessage MediaMessageWithTitle(const std::string& title, const std::string& description, const WXMediaObject& object,
                                     const std::string& messageExt, const std::string& messageAction, const WXBytes& thumbImage,
                                     const std::string& mediaTag);

class WXApiRequestHandler
{
public:
    static bool sendText(const std::string& text, int32_t scene);
    static bool sendImageData(const WXBytes& imageData, const std::string& tagName, const std::string& messageExt,
                              const std::string& action, const WXBytes& thumbImage, int32_t scene);
    static bool sendLinkURL(const std::string& url, const std::string& tagName, const std::string& title,
                            const std::string& description, const WXBytes& thumbImage, int32_t scene);
    static bool sendMusicURL(const std::string& musicUrl, const std::string& dataUrl, const std::string& title,
                             const std::string& description, const WXBytes& thumbImage, int32_t scene);
    static bool sendVideoURL(const std::string& videoUrl, const std::string& title, const std::string& description,
                             const WXBytes& thumbImage, int32_t scene);
    static bool sendEmotionData(const WXBytes& emoticonData, const WXBytes& thumbImage, int32_t scene);
    // The extension argument is not used: the file goes as "pdf".
    static bool sendFileData(const WXBytes& fileData, const std::string& extension, const std::string& title,
                             const std::string& description, const WXBytes& thumbImage, int32_t scene);
    static bool sendAppContentData(const WXBytes& data, const std::string& extInfo, const std::string& extURL,
                                   const std::string& title, const std::string& description, const std::string& messageExt,
                                   const std::string& messageAction, const WXBytes& thumbImage, int32_t scene);
    static bool addCardsToCardPackage(const std::vector<std::string>& cardIds, const std::vector<std::string>& cardExts);
    static bool chooseCard(const std::string& appID, const std::string& cardSign, const std::string& nonceStr,
                           const std::string& signType, const std::string& timestamp);
    static bool sendAuthRequestScope(const std::string& scope, const std::string& state, const std::string& openID,
                                     const void* viewController);
    static bool openProfileWithAppID(const std::string& appID, const std::string& description, const std::string& userName,
                                     const std::string& extMsg);
    static bool jumpToBizWebviewWithAppID(const std::string& appID, const std::string& description, const std::string& tousrname,
                                          const std::string& extMsg);
    static bool openUrl(const std::string& url);
    static bool openHBWithAppid(const std::string& appID, const std::string& package, const std::string& sign);
};

class MyWxForMorva
{
public:
    static void sendWXdenglu();  // the sign-in request with the settings' scope, state and OpenID
    static void sendText();
    static void sendUrl();
    static void sendImg();
};

// Fixed values of sharing.
extern const char kWXImageTagName[];     // "WECHAT_TAG_JUMP_APP"
extern const char kWXImageMessageExt[];
extern const char kWXImageMessageAction[];
extern const char kWXLinkTagName[];      // "WECHAT_TAG_JUMP_SHOWRANK"
// The bundle file's bytes; empty (logged) when it cannot be read.
WXBytes ReadBridgeFile(const std::string& path);
