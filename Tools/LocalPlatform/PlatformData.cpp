/*
 * Loads two JSON files into one PlatformData and builds from it the texts the client is given.
 * LoadPlatformData empties the record, then runs ReadPlatformFile and ReadConfigFile; each stops
 * at its first fault and leaves the reason in "why", to which the loader adds the path. The
 * readers fill the record while they check it, so after a failed load it may be half filled and
 * must not be used. PictureIndex and ConfigDocument rely on what the readers checked: plain
 * picture names, and a template that is an object with well-formed server records.
 */
#include "Tools/LocalPlatform/PlatformData.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace localplatform
{
    namespace
    {
        // Upper bound for each side separately: 2048 x 2048 is accepted, 2049 x 1 is refused.
        constexpr int kLargestPicture = 2048;
        constexpr const char kGameHost[] = "127.0.0.1";

        // Exact, case-sensitive search of a fixed table of names. Null slots are passed over
        // because strcmp must not be given a null pointer.
        template<size_t N>
        bool IsMember(const char* const (&members)[N], const char* name)
        {
            for (const char* member : members)
                if (member != nullptr && strcmp(member, name) == 0)
                    return true;
            return false;
        }

        // Every element an object whose members the record has.
        template<size_t N>
        bool CheckRecords(const JsonValue& document, const char* list, const char* const (&members)[N], std::string* why)
        {
            // The list may be absent, which counts as correct; a list that is present but null or
            // of another kind is refused.
            const auto found = document.FindMember(list);
            if (found == document.MemberEnd())
                return true;
            if (!found->value.IsArray())
            {
                *why = std::string("\"") + list + "\" is not a list";
                return false;
            }
            for (const auto& record : found->value.GetArray())
            {
                if (!record.IsObject())
                {
                    *why = std::string("an element of \"") + list + "\" is not an object";
                    return false;
                }
                // Only unknown names are refused. A record may leave members out, and the kinds of
                // their values are not looked at here.
                for (const auto& member : record.GetObject())
                    if (!IsMember(members, member.name.GetString()))
                    {
                        *why = std::string("\"") + list + "\": the record has no member \"" + member.name.GetString() + "\"";
                        return false;
                    }
            }
            return true;
        }

        // Tests one part of a catalogue entry. PictureIndex joins the parts with '_', '*' and '^',
        // so one of these inside a part would shift the fields for whoever splits the index. The
        // slashes and the leading dot are refused so that the text stays a single file name. The
        // limit of 128 counts bytes, not characters.
        bool PlainFileName(const std::string& name)
        {
            return !name.empty() && name[0] != '.' && name.find_first_of("/\\_^*") == std::string::npos && name.size() <= 128;
        }

        // Reads the web host's values, then the pictures one by one. Each picture is appended only
        // after all its checks pass, but pictures before a faulty one stay in data when this
        // returns false.
        bool ReadPlatformFile(const std::string& path, PlatformData* data, std::string* why)
        {
            std::string text;
            if (!ReadTextFile(path, &text))
            {
                *why = strerror(errno);
                return false;
            }
            JsonDocument d;
            d.Parse(text.c_str(), text.size());
            if (d.HasParseError() || !d.IsObject())
            {
                *why = "not a JSON object";
                return false;
            }
            // Copies one text member, from the document itself or from a picture entry, and sets
            // the reason if it is absent or not a string. An empty text is accepted here; for the
            // three picture fields PlainFileName refuses it later.
            auto text_of = [&](const JsonValue& object, const char* key, std::string* out) {
                const auto m = object.FindMember(key);
                if (m == object.MemberEnd() || !m->value.IsString())
                {
                    *why = std::string("\"") + key + "\" is not a text";
                    return false;
                }
                // The length is passed along so that a text holding a zero character is not cut
                // short.
                out->assign(m->value.GetString(), m->value.GetStringLength());
                return true;
            };
            if (!text_of(d, "clientNumber", &data->clientNumber) || !text_of(d, "bannerAddress", &data->bannerAddress) ||
                !text_of(d, "publicAddress", &data->publicAddress) || !text_of(d, "pictureVersion", &data->pictureVersion))
                return false;
            const auto coins = d.FindMember("newAccountCoins");
            // Zero is allowed. A number written with a fraction, such as 100.0, is not an Int64 to
            // RapidJson and is refused, as is a quoted number.
            if (coins == d.MemberEnd() || !coins->value.IsInt64() || coins->value.GetInt64() < 0)
            {
                *why = "\"newAccountCoins\" is not a count of coins";
                return false;
            }
            data->newAccountCoins = coins->value.GetInt64();
            const auto pictures = d.FindMember("pictures");
            if (pictures == d.MemberEnd() || !pictures->value.IsArray() || pictures->value.Empty())
            {
                // The catalogue refuses an index without an entry.
                *why = "\"pictures\" is not a list of at least one picture";
                return false;
            }
            for (const auto& p : pictures->value.GetArray())
            {
                PictureEntry entry;
                if (!p.IsObject() || !text_of(p, "name", &entry.name) || !text_of(p, "file", &entry.file) ||
                    !text_of(p, "revision", &entry.revision))
                    return false;
                const auto w = p.FindMember("width"), h = p.FindMember("height");
                // The order of the tests matters: the iterators may be dereferenced only once they
                // are known not to be the end, and GetInt may be called only on a value that IsInt
                // accepts.
                if (w == p.MemberEnd() || h == p.MemberEnd() || !w->value.IsInt() || !h->value.IsInt() || w->value.GetInt() < 1 ||
                    h->value.GetInt() < 1 || w->value.GetInt() > kLargestPicture || h->value.GetInt() > kLargestPicture)
                {
                    *why = entry.file + ": the size is not 1 to " + std::to_string(kLargestPicture) + " pixels a side";
                    return false;
                }
                entry.width = w->value.GetInt();
                entry.height = h->value.GetInt();
                // Name, file and revision pass the same test because all three become fields of
                // the index; width and height are numbers and cannot hold a separator.
                for (const std::string* field : {&entry.name, &entry.file, &entry.revision})
                    if (!PlainFileName(*field))
                    {
                        *why = "\"" + *field + "\" is not a plain name (no '/', '\\', '_', '^', '*' or leading '.')";
                        return false;
                    }
                data->pictures.push_back(entry);
            }
            return true;
        }

        // Checks the client's configuration and keeps it whole as text. Beyond a non-empty
        // configName, the lists are optional; servers and rooms are checked record by record,
        // gameEntries only for being a list.
        bool ReadConfigFile(const std::string& path, PlatformData* data, std::string* why)
        {
            std::string text;
            if (!ReadTextFile(path, &text))
            {
                *why = strerror(errno);
                return false;
            }
            JsonDocument d;
            d.Parse(text.c_str(), text.size());
            if (d.HasParseError() || !d.IsObject())
            {
                *why = "not a JSON object";
                return false;
            }
            const auto name = d.FindMember("configName");
            if (name == d.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
            {
                *why = "\"configName\" is not a text";
                return false;
            }
            data->configName.assign(name->value.GetString(), name->value.GetStringLength());
            // ConfigDocument later calls FindMember on each server entry, which RapidJson allows
            // only on objects, so this check has to come before the template is stored.
            if (!CheckRecords(d, "servers", packnames::ServerEntry::kMembers, why) || !CheckRecords(d, "rooms", packnames::RoomEntry::kMembers, why))
                return false;
            const auto entries = d.FindMember("gameEntries");
            if (entries != d.MemberEnd() && !entries->value.IsArray())
            {
                *why = "\"gameEntries\" is not a list";
                return false;
            }
            // Writing the parsed document out again drops the file's spacing but keeps its other
            // members, including those not checked here.
            JsonStringBuffer buffer;
            JsonCompactWriter writer(buffer);
            d.Accept(writer);
            data->configTemplate.assign(buffer.GetString(), buffer.GetSize());
            return true;
        }
    }

    // Reads a whole file in blocks of 8192 bytes, in binary mode so that line ends arrive
    // unchanged. If the file does not open, text keeps its old content; if reading breaks off, it
    // holds the part read so far. An empty file is a success with an empty text.
    bool ReadTextFile(const std::string& path, std::string* text)
    {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        char buffer[8192];
        size_t n;
        text->clear();
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text->append(buffer, n);
        // fread returns 0 both at the end of the file and on an error; ferror tells them apart and
        // must be asked before the file is closed.
        const bool ok = ferror(file) == 0;
        fclose(file);
        return ok;
    }

    // The record is reset first because the pictures are appended: without that, a second load
    // into the same object would list them twice. error is written only on failure.
    bool LoadPlatformData(const std::string& folder, PlatformData* data, std::string* error)
    {
        *data = PlatformData();
        std::string why;
        const std::string platform = folder + "/platform.json", config = folder + "/config.json";
        if (!ReadPlatformFile(platform, data, &why))
        {
            *error = platform + ": " + why;
            return false;
        }
        if (!ReadConfigFile(config, data, &why))
        {
            *error = config + ": " + why;
            return false;
        }
        return true;
    }

    // With version "3" and two pictures the result is "3^hat_hat.png_1_64_64*cap_cap.png_2_32_32":
    // '^' ends the version, '*' stands only between entries, '_' separates the five fields.
    std::string PlatformData::PictureIndex() const
    {
        std::string index = pictureVersion + "^";
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const PictureEntry& p = pictures[i];
            index += (i > 0 ? "*" : "") + p.name + "_" + p.file + "_" + p.revision + "_" + std::to_string(p.width) + "_" + std::to_string(p.height);
        }
        return index;
    }

    // Compares the file field, not the name. If two entries share a file, the first one listed is
    // found. The pointer leads into the pictures vector, so it holds only while that vector is
    // unchanged; null means no such picture.
    const PictureEntry* PlatformData::FindPicture(const std::string& file) const
    {
        for (const PictureEntry& p : pictures)
            if (p.file == file)
                return &p;
        return nullptr;
    }

    // Parses the template anew on each call, so the stored text is never altered and calls with
    // different ports do not affect each other. It needs a template from a successful load, since
    // the parse result is not tested and FindMember requires an object.
    std::string PlatformData::ConfigDocument(int gamePort) const
    {
        namespace server_names = packnames::ServerEntry;
        JsonDocument d;
        d.Parse(configTemplate.c_str(), configTemplate.size());
        const auto servers = d.FindMember("servers");
        if (servers != d.MemberEnd() && servers->value.IsArray())
            for (auto& entry : servers->value.GetArray())
            {
                // Replaces the member if the entry has it and adds it otherwise, so a server
                // record may leave out host and ports. An added key is copied into the document's
                // allocator and so lives as long as the document.
                auto set = [&](const char* key, JsonValue value) {
                    const auto m = entry.FindMember(key);
                    if (m != entry.MemberEnd())
                        m->value = value;
                    else
                        entry.AddMember(JsonValue(key, d.GetAllocator()), value, d.GetAllocator());
                };
                set(server_names::host, JsonValue(kGameHost, d.GetAllocator()));
                set(server_names::port, JsonValue(gamePort));
                set(server_names::binaryPort, JsonValue(gamePort));
            }
        JsonStringBuffer buffer;
        JsonCompactWriter writer(buffer);
        d.Accept(writer);
        return std::string(buffer.GetString(), buffer.GetSize());
    }
}
