#include "Classes/PlatformBridge/WXApiRequestHandler.h"

#include <stdio.h>

#include "Classes/Morva/WWWConnection.h"
#include "Classes/MorvaAppController.h"
#include "Classes/PlatformBridge/BridgeImages.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Classes/PlatformBridge/WXApiManager.h"
#include "Platform/Host/HostBundle.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

const char kWXImageTagName[] = "WECHAT_TAG_JUMP_APP";
const char kWXImageMessageExt[] = "这是第三方带的测试字段";
const char kWXImageMessageAction[] = "<action>dotalist</action>";
const char kWXLinkTagName[] = "WECHAT_TAG_JUMP_SHOWRANK";

namespace
{
    // [SECTION] The test thumbnail: one blocking GET, its body kept when the answer is 2xx and
    // a picture.
    struct PictureFetch
    {
        Mutex lock;
        WXBytes bytes;
        int64_t status = 0;
        std::string failure;
    };

    void PictureError(void* udata, int64_t code, const char* message)
    {
        PictureFetch& f = *static_cast<PictureFetch*>(udata);
        Mutex::AutoLock lock(f.lock);
        if (code < 0)
            f.failure = message != nullptr && message[0] != 0 ? message : "failed";
    }
    void PictureResponse(void* udata, int64_t status, uint64_t, const char*)
    {
        PictureFetch& f = *static_cast<PictureFetch*>(udata);
        Mutex::AutoLock lock(f.lock);
        f.status = status;
    }
    void PictureData(void* udata, const void* bytes, uint64_t length, uint64_t)
    {
        PictureFetch& f = *static_cast<PictureFetch*>(udata);
        Mutex::AutoLock lock(f.lock);
        f.bytes.insert(f.bytes.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
    }
    void PictureFinished(void*) {}

    const WebRequestReportSink kPictureSink = {&PictureError, &PictureResponse, &PictureData, &PictureFinished, nullptr};
    // The URL-loading default of a request without its own.
    const uint32_t kPictureTimeoutSeconds = 60;

    WXBytes FetchTestThumbnail(const std::string& url)
    {
        if (url.empty())
            return WXBytes();
        PictureFetch fetch;
        MorvaWWWConnectionDelegate* connection =
            WebRequestConnectionCreateWithSink(&fetch, &kPictureSink, "GET", nullptr, url.c_str());
        if (connection == nullptr)
            return WXBytes();
        WebRequestConnectionStart(connection, nullptr, 0, false, kPictureTimeoutSeconds);
        WebRequestConnectionWait(connection);  // every report has been made once it returns
        WebRequestConnectionDestroy(connection);
        Mutex::AutoLock lock(fetch.lock);
        if (!fetch.failure.empty() || fetch.status < 200 || fetch.status > 299)
        {
            WarningString(Format("The test thumbnail could not be fetched (%s); the picture goes without one",
                                 fetch.failure.empty() ? Format("status %d", (int)fetch.status).c_str() : fetch.failure.c_str())
                              .c_str());
            return WXBytes();
        }
        // The body becomes the thumbnail only as a picture; anything else leaves none.
        BridgePicture picture;
        if (!DecodeBridgePicture(fetch.bytes, picture))
        {
            WarningString("The test thumbnail is not a JPEG or PNG picture; the picture goes without one");
            return WXBytes();
        }
        return fetch.bytes;
    }
}

WXBytes ReadBridgeFile(const std::string& path)
{
    WXBytes bytes;
    FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        ErrorString(Format("Cannot read the share file %s", path.c_str()).c_str());
        return bytes;
    }
    uint8_t buffer[16384];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

WXRequest SendMessageRequestWithText(const std::string& text, const WXMediaMessage* message, bool bText, int32_t scene)
{
    WXRequest request;
    request.kind = kWXRequestSendMessage;
    request.bText = bText;
    request.scene = scene;
    if (bText)
        request.text = text;
    else if (message != nullptr)
        request.message = *message;
    return request;
}

WXMediaMessage MediaMessageWithTitle(const std::string& title, const std::string& description, const WXMediaObject& object,
                                     const std::string& messageExt, const std::string& messageAction, const WXBytes& thumbImage,
                                     const std::string& mediaTag)
{
    WXMediaMessage message;
    message.title = title;
    message.description = description;
    message.mediaObject = object;
    message.messageExt = messageExt;
    message.messageAction = messageAction;
    message.mediaTagName = mediaTag;
    message.thumbData = thumbImage;
    return message;
}

namespace
{
    bool SendMedia(const WXMediaMessage& message, int32_t scene)
    {
        return WXApi::SendReq(SendMessageRequestWithText(std::string(), &message, false, scene));
    }
}

bool WXApiRequestHandler::sendText(const std::string& text, int32_t scene)
{
    LogString("WXApiRequestHandler sendText");
    return WXApi::SendReq(SendMessageRequestWithText(text, nullptr, true, scene));
}

bool WXApiRequestHandler::sendImageData(const WXBytes& imageData, const std::string& tagName, const std::string& messageExt,
                                        const std::string& action, const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaImage;
    object.data = imageData;
    return SendMedia(MediaMessageWithTitle(std::string(), std::string(), object, messageExt, action, thumbImage, tagName), scene);
}

bool WXApiRequestHandler::sendLinkURL(const std::string& url, const std::string& tagName, const std::string& title,
                                      const std::string& description, const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaWebpage;
    object.url = url;
    return SendMedia(MediaMessageWithTitle(title, description, object, std::string(), std::string(), thumbImage, tagName), scene);
}

bool WXApiRequestHandler::sendMusicURL(const std::string& musicUrl, const std::string& dataUrl, const std::string& title,
                                       const std::string& description, const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaMusic;
    object.url = musicUrl;
    object.dataUrl = dataUrl;
    return SendMedia(MediaMessageWithTitle(title, description, object, std::string(), std::string(), thumbImage, std::string()), scene);
}

bool WXApiRequestHandler::sendVideoURL(const std::string& videoUrl, const std::string& title, const std::string& description,
                                       const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaVideo;
    object.url = videoUrl;
    return SendMedia(MediaMessageWithTitle(title, description, object, std::string(), std::string(), thumbImage, std::string()), scene);
}

bool WXApiRequestHandler::sendEmotionData(const WXBytes& emoticonData, const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaEmoticon;
    object.data = emoticonData;
    return SendMedia(MediaMessageWithTitle(std::string(), std::string(), object, std::string(), std::string(), thumbImage, std::string()), scene);
}

bool WXApiRequestHandler::sendFileData(const WXBytes& fileData, const std::string&, const std::string& title,
                                       const std::string& description, const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaFile;
    object.data = fileData;
    object.fileExtension = "pdf";
    return SendMedia(MediaMessageWithTitle(title, description, object, std::string(), std::string(), thumbImage, std::string()), scene);
}

bool WXApiRequestHandler::sendAppContentData(const WXBytes& data, const std::string& extInfo, const std::string& extURL,
                                             const std::string& title, const std::string& description, const std::string& messageExt,
                                             const std::string& messageAction, const WXBytes& thumbImage, int32_t scene)
{
    WXMediaObject object;
    object.kind = kWXMediaAppExtend;
    object.extInfo = extInfo;
    object.url = extURL;
    object.data = data;
    return SendMedia(MediaMessageWithTitle(title, description, object, messageExt, messageAction, thumbImage, std::string()), scene);
}

bool WXApiRequestHandler::addCardsToCardPackage(const std::vector<std::string>& cardIds, const std::vector<std::string>& cardExts)
{
    WXRequest request;
    request.kind = kWXRequestAddCard;
    for (size_t i = 0; i < cardIds.size(); ++i)
    {
        WXCardItem item;
        item.cardId = cardIds[i];
        item.appID = GetBridgeSettings().demoCardAppId;
        // A shorter list of extensions leaves the remaining cards without one.
        if (i < cardExts.size())
            item.extMsg = cardExts[i];
        request.cardAry.push_back(item);
    }
    return WXApi::SendReq(request);
}

bool WXApiRequestHandler::chooseCard(const std::string& appID, const std::string& cardSign, const std::string& nonceStr,
                                     const std::string& signType, const std::string& timestamp)
{
    WXRequest request;
    request.kind = kWXRequestChooseCard;
    request.appID = appID;
    request.cardSign = cardSign;
    request.nonceStr = nonceStr;
    request.signType = signType;
    request.timeStamp = timestamp;
    return WXApi::SendReq(request);
}

bool WXApiRequestHandler::sendAuthRequestScope(const std::string& scope, const std::string& state, const std::string& openID,
                                               const void* viewController)
{
    WXRequest request;
    request.kind = kWXRequestSendAuth;
    request.scope = scope;
    request.state = state;
    request.openID = openID;
    return WXApi::SendAuthReq(request, viewController, &WXApiManager::sharedManager());
}

bool WXApiRequestHandler::openProfileWithAppID(const std::string& appID, const std::string&, const std::string& userName,
                                               const std::string& extMsg)
{
    WXApi::RegisterApp(appID.c_str(), false);
    WXRequest request;
    request.kind = kWXRequestJumpToBizProfile;
    request.profileType = 1;
    request.username = userName;
    request.extMsg = extMsg;
    return WXApi::SendReq(request);
}

bool WXApiRequestHandler::jumpToBizWebviewWithAppID(const std::string& appID, const std::string&, const std::string& tousrname,
                                                    const std::string& extMsg)
{
    WXApi::RegisterApp(appID.c_str(), false);
    WXRequest request;
    request.kind = kWXRequestJumpToBizWebview;
    request.tousrname = tousrname;
    request.extMsg = extMsg;
    request.webType = 0;
    return WXApi::SendReq(request);
}

bool WXApiRequestHandler::openUrl(const std::string& url)
{
    WXRequest request;
    request.kind = kWXRequestOpenWebview;
    request.url = url;
    return WXApi::SendReq(request);
}

bool WXApiRequestHandler::openHBWithAppid(const std::string& appID, const std::string& package, const std::string& sign)
{
    WXApi::RegisterApp(appID.c_str(), false);
    const std::string& nonce = GetBridgeSettings().demoNonce;
    WXRequest request;
    request.kind = kWXRequestHB;
    request.nonceStr = nonce;
    request.timeStamp = nonce.substr(0, nonce.find('_'));
    request.package = package;
    request.sign = sign;
    return WXApi::SendReq(request);
}

// [SECTION] The game's fixed requests
void MyWxForMorva::sendWXdenglu()
{
    const BridgeSettings& settings = GetBridgeSettings();
    MorvaAppController* controller = MorvaAppController::Current();
    const void* view = controller != nullptr ? (const void*)controller->morvaView() : nullptr;
    WXApiRequestHandler::sendAuthRequestScope(settings.signInScope, settings.signInState, settings.signInOpenId, view);
}

void MyWxForMorva::sendText()
{
    WXApiRequestHandler::sendText("Orlavo test message", 0);
}

void MyWxForMorva::sendUrl()
{
    const std::string thumb = host::Bundle::Main().PathForResource("qvzotubiao.jpg", nullptr).c_str();
    WXApiRequestHandler::sendLinkURL(BridgeDefaultLink(), kWXLinkTagName, "Orlavo客户端下载",
                                     "Orlavo: the platform and its regional games", ReadBridgeFile(thumb), 0);
}

void MyWxForMorva::sendImg()
{
    const std::string picture = host::Bundle::Main().PathForResource("res1", "jpg").c_str();
    WXApiRequestHandler::sendImageData(ReadBridgeFile(picture), kWXImageTagName, kWXImageMessageExt, kWXImageMessageAction,
                                       FetchTestThumbnail(GetBridgeSettings().testThumbnailUrl), 0);
}
