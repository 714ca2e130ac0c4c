/*
 * Keeps the shell's function table and answers from it where the platform is. PlatformHost fetches
 * the host text, OnPlatform uses it to move a built-in address to that host, and SplitPlatformHost
 * takes such a text apart. Until a table is installed the host is empty and addresses stay as
 * built in.
 */
#include "Game/Requests/PlatformNatives.h"

#include <string.h>

namespace game
{
    namespace
    {
        // Constant-initialised: empty until the program installs the shell's entries.
        PlatformNatives s_PlatformNatives = {};
    }

    void InstallPlatformNatives(const PlatformNatives& natives) { s_PlatformNatives = natives; }
    const PlatformNatives& GetPlatformNatives() { return s_PlatformNatives; }

    std::string PlatformHost()
    {
        if (s_PlatformNatives.platformHost == nullptr)
            return std::string();
        char* text = s_PlatformNatives.platformHost();
        // Copied before freeText runs, as the entry's text must not be read after that.
        const std::string host = text != nullptr ? text : "";
        if (text != nullptr && s_PlatformNatives.freeText != nullptr)
            s_PlatformNatives.freeText(text);
        return host;
    }

    std::string OnPlatform(const std::string& builtInAddress)
    {
        const std::string platform = PlatformHost();
        if (platform.empty())
            return builtInAddress;
        constexpr const char* kSchemeMark = "://";
        const size_t scheme = builtInAddress.find(kSchemeMark);
        // The path search starts behind the scheme mark, whose own slashes would otherwise be
        // taken for the path.
        const size_t hostStart = scheme == std::string::npos ? 0 : scheme + strlen(kSchemeMark);
        const size_t pathStart = builtInAddress.find('/', hostStart);
        const std::string path = pathStart == std::string::npos ? std::string("/") : builtInAddress.substr(pathStart);
        return "https://" + platform + path;
    }

    bool SplitPlatformHost(const std::string& hostAndPort, std::string* host, int32_t* port)
    {
        const size_t colon = hostAndPort.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 >= hostAndPort.size())
            return false;
        int32_t value = 0;
        for (size_t i = colon + 1; i < hostAndPort.size(); ++i)
        {
            const char c = hostAndPort[i];
            // Refusing another digit above 6553 keeps the value at 65539 or less, so a long run of
            // digits cannot overflow; the range test below catches 65536 to 65539.
            if (c < '0' || c > '9' || value > 6553)
                return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535)
            return false;
        *host = hostAndPort.substr(0, colon);
        *port = value;
        return true;
    }
}
