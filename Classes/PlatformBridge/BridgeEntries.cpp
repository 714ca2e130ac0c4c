/*
 * Exported functions that take C strings and plain integers and pass each request on to the
 * sharing, push, location, credential or settings code. Text arguments often act as switches, with
 * "1" choosing one branch and anything else the other. Strings that are returned are strdup copies
 * which the caller must free, and null means there is no result. A last group gives fixed answers
 * and ignores its arguments.
 */
#include "Classes/PlatformBridge/BridgeEntries.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include "Classes/PlatformBridge/BridgeImages.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Classes/PlatformBridge/MyIAPMorvaManager.h"
#include "Classes/PlatformBridge/WXApiRequestHandler.h"
#include "Platform/Host/HostAlertView.h"
#include "Platform/Host/HostBundle.h"
#include "Platform/Host/HostCredentialStore.h"
#include "Platform/PushService/PushService.h"

// Default visibility exports the symbol, and "used" keeps the function in the object file even
// when nothing there calls it.
#define BRIDGE_EXPORT __attribute__((visibility("default"), used))

namespace
{
    // Turns null into an empty string, since building a std::string from a null pointer is
    // undefined; null and empty then look alike to the callers.
    std::string Arg(const char* text)
    {
        return text != nullptr ? std::string(text) : std::string();
    }

    // Stands in as the push service's result callback, so the outcome of an alias or tag request
    // is not reported to the caller.
    void IgnorePushResult(void*, int32_t, const char*)
    {
    }

    const int kThumbnailSize = 200;
    const float kThumbnailQuality = 0.8f;
}

// [SECTION] Sign-in and sharing
BRIDGE_EXPORT void BridgeWxLogin()
{
    if (WXApi::IsWXAppInstalled())
    {
        MyWxForMorva::sendWXdenglu();
        return;
    }
    host::AlertView alert("提示", "请安装微信后再使用该功能！", nullptr, "关闭");
    alert.Show();
}

BRIDGE_EXPORT void BridgeWxShare(const char* mode, const char* title, const char* description, const char* media, const char* scene,
                                 const char* tag)
{
    const std::string modeText = Arg(mode), mediaText = Arg(media);
    // Stored on the shared manager before the mode is examined, so both kinds of share set it; a
    // null tag stores an empty string.
    MyIAPMorvaManager::sharedManager().biaojifu = Arg(tag);
    // The text and the number run opposite ways: "1" becomes 0, and everything else, null
    // included, becomes 1.
    const int32_t sceneNumber = Arg(scene) == "1" ? 0 : 1;
    if (modeText == "1")
    {
        // In picture mode media is a file path, with a bundled image in its place when it is
        // blank; title and description are not used in this mode.
        const std::string path = MyIAPMorvaManager::isBlankString(mediaText.c_str())
                                     ? std::string(host::Bundle::Main().PathForResource("qvzotubiao", "jpg").c_str())
                                     : mediaText;
        const WXBytes picture = ReadBridgeFile(path);
        WXBytes thumbnail;
        MakeBridgeThumbnail(picture, kThumbnailSize, kThumbnailSize, kThumbnailQuality, thumbnail);
        WXApiRequestHandler::sendImageData(picture, kWXImageTagName, kWXImageMessageExt, kWXImageMessageAction, thumbnail, sceneNumber);
        return;
    }
    // Any mode but "1" shares a link, with media as its address, and the thumbnail is the bundled
    // image read as it is, without scaling.
    const std::string link = media == nullptr || mediaText.empty() ? BridgeDefaultLink() : mediaText;
    const std::string thumbPath = host::Bundle::Main().PathForResource("qvzotubiao.jpg", nullptr).c_str();
    WXApiRequestHandler::sendLinkURL(link, kWXLinkTagName, Arg(title), Arg(description), ReadBridgeFile(thumbPath), sceneNumber);
}

BRIDGE_EXPORT int32_t BridgeWxIsInstalled()
{
    return WXApi::IsWXAppInstalled() ? 1 : 0;
}

BRIDGE_EXPORT void BridgePushSetAlias(const char* mode, const char* alias, const char* typeOrTags)
{
    if (Arg(mode) == "1")
    {
        PushService::AddAlias(Arg(alias).c_str(), Arg(typeOrTags).c_str(), &IgnorePushResult, nullptr);
        return;
    }
    // In this branch alias is ignored and the whole third string is sent as a single tag. The
    // named local keeps the characters alive while list points at them.
    const std::string tags = Arg(typeOrTags);
    const char* list[] = {tags.c_str()};
    PushService::SetTags(list, 1, &IgnorePushResult, nullptr);
}

// [SECTION] Location and addresses
BRIDGE_EXPORT void BridgeStartLocation()
{
    MyIAPMorvaManager::sharedManager().startdiwei();
}

// Blocks during the name lookup and reports just the first result, as the numeric address followed
// by "&&ipv6" or "&&ipv4", so a caller can split at "&&" to learn the family.
BRIDGE_EXPORT char* BridgeResolveHostAddress(const char* host, const char*)
{
    if (host == nullptr)
        return nullptr;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;
    addrinfo* results = nullptr;
    const int error = getaddrinfo(host, "http", &hints, &results);
    if (error != 0)
    {
        printf("getaddrinfo error: %s\n", gai_strerror(error));
        return nullptr;
    }
    if (results == nullptr)
        return nullptr;
    char address[INET6_ADDRSTRLEN] = {};
    std::string text;
    if (results->ai_family == AF_INET6)
    {
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(results->ai_addr)->sin6_addr, address, sizeof(address));
        text = std::string(address) + "&&ipv6";
        printf("ipv6--%s\n", text.c_str());
    }
    else
    {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(results->ai_addr)->sin_addr, address, sizeof(address));
        text = std::string(address) + "&&ipv4";
        printf("ipv4--%s\n", text.c_str());
    }
    // The address has been copied into text by now, so the result list can be released before
    // returning.
    freeaddrinfo(results);
    printf("getaddrinfo OK");
    // The caller frees it with the system allocator.
    return strdup(text.c_str());
}

BRIDGE_EXPORT char* BridgePlatformHost()
{
    const std::string& host = GetBridgeSettings().platformHost;
    return host.empty() ? nullptr : strdup(host.c_str());
}

// [SECTION] The protected store
BRIDGE_EXPORT char* BridgeCredentialGet(const char* item)
{
    // The value is a local, so the caller gets a heap copy; a stored empty value comes back as an
    // empty string, while a failed lookup gives null.
    core::string value;
    return host::GetCredentialStore().Get(item, value) ? strdup(value.c_str()) : nullptr;
}
BRIDGE_EXPORT int32_t BridgeCredentialPut(const char* item, const char* value) { return host::GetCredentialStore().Put(item, value) ? 1 : 0; }
BRIDGE_EXPORT int32_t BridgeCredentialDelete(const char* item) { return host::GetCredentialStore().Delete(item) ? 1 : 0; }

// [SECTION] Fixed answers
BRIDGE_EXPORT void BridgeNoOp() {}
// exit runs the static destructors, among them those of lists kept in function-local statics, and
// reports success whatever the arguments say.
BRIDGE_EXPORT void BridgeExitProcess(const char*, const char*, const char*) { exit(0); }
BRIDGE_EXPORT int32_t BridgeReturnTrue() { return 1; }
BRIDGE_EXPORT int32_t BridgeReturnFalse(const char*) { return 0; }
BRIDGE_EXPORT void BridgeIgnoreStringA(const char*) {}
BRIDGE_EXPORT void BridgeIgnoreTwoStrings(const char*, const char*) {}
BRIDGE_EXPORT void BridgeIgnoreStringB(const char*) {}
