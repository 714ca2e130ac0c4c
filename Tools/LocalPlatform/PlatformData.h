#pragma once
// [SECTION] The local platform's data, read once at start from its data folder:
//   platform.json  the web host's values: the client number its configuration answers,
//                  the banner address ("none"), the public address /ip answers, the coins
//                  of a new account, and the picture catalogue (version and entries; each
//                  picture is drawn at start, of the entry's size);
//   config.json    the client's configuration document, {"configName", "servers", "rooms",
//                  "gameEntries"}, whose server entries the platform points at its game
//                  server (host 127.0.0.1, port and binary port its port);
//   accounts.json  the accounts (Accounts.h).
// A file that does not read, or a record member the client's record does not have, fails
// the start with the file and the fault.

#include <stdint.h>

#include <string>
#include <vector>

namespace localplatform
{
    struct PictureEntry
    {
        std::string name;
        std::string file;  // one plain file name
        std::string revision;
        int width = 0;
        int height = 0;
    };

    struct PlatformData
    {
        std::string clientNumber;
        std::string bannerAddress;
        std::string publicAddress;
        int64_t newAccountCoins = 0;
        std::string pictureVersion;
        std::vector<PictureEntry> pictures;
        std::string configName;      // the document's own name, as the client asks for it
        std::string configTemplate;  // config.json, compact

        // "version^name_file_revision_width_height*..." as the catalogue reads it.
        std::string PictureIndex() const;
        // The document with every server entry pointed at 127.0.0.1:gamePort.
        std::string ConfigDocument(int gamePort) const;
        const PictureEntry* FindPicture(const std::string& file) const;
    };

    bool LoadPlatformData(const std::string& dataFolder, PlatformData* data, std::string* error);
    bool ReadTextFile(const std::string& path, std::string* text);
}
