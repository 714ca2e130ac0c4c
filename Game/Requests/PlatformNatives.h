#pragma once
// [SECTION] The application shell's C functions that the platform bridge calls: one table the
// program fills at start-up with the shell's entries (Classes/PlatformBridge/BridgeEntries.h,
// HostRequestQuit), so the game never links the shell; tests install a stand-in. Texts are
// NUL-terminated UTF-8 copies the bridge makes for the call and frees after it; a null text
// is passed as null. An entry left null does nothing and answers false or null. Main thread.
// The credential entries reach the protected store (Platform/Host/HostCredentialStore.h): item
// names are the game's fixed ones; credentialGet answers a copy the caller gives back to
// freeText, or null when the item is absent. platformHost answers the platform the shell's
// settings name ("host:port", a copy for freeText), or null for the game's built-in hosts.

#include <stdint.h>

#include <string>

namespace game
{
    struct PlatformNatives
    {
        void (*wxLogin)();
        int32_t (*wxIsInstalled)();
        void (*wxShare)(const char* kind, const char* title, const char* description, const char* link, const char* scene,
                        const char* tag);
        void (*pushSetAlias)(const char* mode, const char* alias, const char* typeOrTags);
        void (*startLocation)();
        // "<address>&&ipv4" or "&&ipv6", or null; the bridge gives the text back to freeText.
        char* (*resolveHostAddress)(const char* host, const char* port);
        void (*freeText)(char* text);
        void (*requestQuit)();
        void (*exitProcess)(const char* a, const char* b, const char* c);
        void (*secondLogin)();
        int32_t (*isAvailable)();
        int32_t (*returnFalse)(const char* text);
        void (*ignoreTextA)(const char* text);
        void (*ignoreTwoTexts)(const char* a, const char* b);
        void (*ignoreTextB)(const char* text);
        char* (*credentialGet)(const char* item);
        int32_t (*credentialPut)(const char* item, const char* value);
        int32_t (*credentialDelete)(const char* item);
        char* (*platformHost)();
    };

    // Copies the table; every later call goes to its entries.
    void InstallPlatformNatives(const PlatformNatives& natives);
    const PlatformNatives& GetPlatformNatives();

    // The platform host through its entry ("host:port"), or "" when there is none.
    std::string PlatformHost();
    // A fixed web address of the build on the platform the settings name: its path (and
    // query) on "https://host:port"; the address itself when there is no platform.
    std::string OnPlatform(const std::string& builtInAddress);
    // Its host and its port; false (both untouched) when there is none.
    bool SplitPlatformHost(const std::string& hostAndPort, std::string* host, int32_t* port);
}
