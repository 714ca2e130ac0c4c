#pragma once
// [SECTION] The plain functions the game's platform bridge calls by platform invoke. Texts are
// NUL-terminated UTF-8, the caller's, valid during the call; a null text reads as "". Answers
// reach the managed object "G_instance" later as native messages. Main thread.

#include <stdint.h>

extern "C"
{
    void BridgeWxLogin();
    // mode "1": a picture (media: its path; blank: the default picture); other modes: a link
    // (media: the link; null or "": the default link). scene "1": a chat, else the timeline.
    void BridgeWxShare(const char* mode, const char* title, const char* description, const char* media, const char* scene,
                       const char* tag);
    int32_t BridgeWxIsInstalled();
    // mode "1": the alias with its type; other modes: the third text as tags.
    void BridgePushSetAlias(const char* mode, const char* alias, const char* typeOrTags);

    void BridgeStartLocation();
    // "<address>&&ipv4" or "<address>&&ipv6" for the host's first address, in memory the caller
    // frees with free(); null for a null host or a failed resolution.
    char* BridgeResolveHostAddress(const char* host, const char* unused);

    // The protected store (Platform/Host/HostCredentialStore.h) by item name: Get answers a copy
    // the caller frees with free(), or null when the item is absent; Put and Delete answer 1 on
    // success.
    char* BridgeCredentialGet(const char* item);
    int32_t BridgeCredentialPut(const char* item, const char* value);
    int32_t BridgeCredentialDelete(const char* item);

    // The platform host of the settings ("host:port"), in memory the caller frees with
    // free(); null when none is set.
    char* BridgePlatformHost();

    void BridgeNoOp();
    [[noreturn]] void BridgeExitProcess(const char* a, const char* b, const char* c);
    int32_t BridgeReturnTrue();
    int32_t BridgeReturnFalse(const char* unused);
    void BridgeIgnoreStringA(const char* unused);
    void BridgeIgnoreTwoStrings(const char* a, const char* b);
    void BridgeIgnoreStringB(const char* unused);
}
