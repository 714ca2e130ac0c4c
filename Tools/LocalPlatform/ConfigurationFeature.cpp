// The web host's start-up configuration, the client's document, the public address and the
// catalogue's pictures.
#include <map>
#include <memory>

#include "Tools/LocalPlatform/Features.h"
#include "Tools/LocalPlatform/HallData.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/PlatformTexts.h"
#include "Tools/LocalPlatform/Registry.h"

namespace localplatform
{
    namespace
    {
        constexpr const char kConfigPrefix[] = "/service/gate/config/";
        constexpr const char kPublicAddressPath[] = "/ip";
        constexpr const char kPicturePrefix[] = "/pictures/";

        // Gives 0 to 15 for a hex digit in either case and -1 for any other character, so callers
        // test the sign.
        int HexValue(char c)
        {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        }

        // A path part's %XX escapes; a malformed one stays as it is.
        std::string PercentDecode(const std::string& text)
        {
            std::string out;
            for (size_t i = 0; i < text.size(); ++i)
            {
                // Both digits must lie inside the text, so a "%4" at the very end is copied as it
                // stands.
                const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
                // The second digit is read only after the first proved valid, which also keeps the
                // index in range.
                const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
                if (low >= 0)
                {
                    // For "%2F" high is 2 and low is 15, giving 47, the character '/'. The loop's
                    // own step then passes the third character of the escape.
                    out += (char)(high * 16 + low);
                    i += 2;
                }
                else
                    out += text[i];
            }
            return out;
        }

        // Without a '?' find gives npos and substr keeps the whole target.
        std::string PathOf(const httptest::Request& request) { return request.target.substr(0, request.target.find('?')); }

        void Answer(httptest::Route* answer, int status, const std::string& type, const std::string& body)
        {
            answer->status = status;
            answer->headers = {{"Content-Type", type}};
            answer->body = body;
        }

        httptest::GateAnswer ConfigReply(const std::string& text) { return httptest::GateAnswer::Reply(ids::kConfig, text); }
    }

    void RegisterConfiguration(Registry& registry, const PlatformContext& context)
    {
        // The handlers keep this reference, so context.data must be set and must outlive them.
        const PlatformData& data = *context.data;
        registry.OnGateArgument(ids::kConfig, ids::kVersionKey, [&data](const GateRequest&) { return ConfigReply(data.clientNumber); });
        // Built once here and copied into the handler, unlike the client number and banner
        // address, which are read from data at each request.
        const std::string index = data.PictureIndex();
        registry.OnGateArgument(ids::kConfig, ids::kPictureIndexKey, [index](const GateRequest&) { return ConfigReply(index); });
        registry.OnGateArgument(ids::kConfig, ids::kBannerKey, [&data](const GateRequest&) { return ConfigReply(data.bannerAddress); });

        // The game lists are the hall's (games.json), the rest the configuration's.
        const std::string base = data.ConfigDocument(context.gamePort);
        // Without hall games the base document is served unchanged.
        const std::string document = context.games != nullptr ? WithGameLists(base, *context.games, context.gamePort) : base;
        registry.OnPage(kConfigPrefix, [&data, document](const httptest::Request& request, httptest::Route* answer) {
            // sizeof counts the terminating zero, hence the - 1. substr throws if the path is
            // shorter than the prefix, so this handler relies on being called only for paths that
            // begin with it.
            const std::string name = PercentDecode(PathOf(request).substr(sizeof(kConfigPrefix) - 1));
            if (request.method != "GET" || name != data.configName)
                return false;
            Answer(answer, 200, "application/json; charset=utf-8", document);
            return true;
        });
        registry.OnPage(kPublicAddressPath, [&data](const httptest::Request& request, httptest::Route* answer) {
            // The full comparison turns down longer paths such as "/ipx", while "/ip?a=1" still
            // matches because the query is cut off first.
            if (request.method != "GET" || PathOf(request) != kPublicAddressPath)
                return false;
            Answer(answer, 200, "text/plain", data.publicAddress);
            return true;
        });
        // Drawn once: each picture is a flat square of its size.
        auto pictures = std::make_shared<std::map<std::string, std::string>>();
        // Keyed by file name, so of two entries with the same name the later one's size wins.
        for (const PictureEntry& p : data.pictures)
            (*pictures)[p.file] = httptest::MakePng(p.width, p.height);
        // The captured shared pointer keeps the pictures alive after registration returns. Names
        // are decoded before the lookup, and returning false leaves the answer untouched.
        registry.OnPage(kPicturePrefix, [pictures](const httptest::Request& request, httptest::Route* answer) {
            const auto found = pictures->find(PercentDecode(PathOf(request).substr(sizeof(kPicturePrefix) - 1)));
            if (request.method != "GET" || found == pictures->end())
                return false;
            Answer(answer, 200, "image/png", found->second);
            return true;
        });
    }
}
