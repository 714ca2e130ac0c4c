/*
 * Turns the games document into a HallGames and later writes its two game lists into a
 * configuration document. LoadHallGames reads the file and hands the text to ReadHallGames, which
 * runs one reader per section, each adding to the same HallGames. The order counts: the level rows
 * come first because the room check looks them up, and the cross checks after both need the
 * finished room lists. The first fault ends the reading, and each caller puts its own place in
 * front of the fault text on the way out. WithGameLists then works from the compact JSON texts
 * that the room reader kept.
 */
#include "Tools/LocalPlatform/HallData.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/PlatformData.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace localplatform
{
    namespace hall_data
    {
        // The loopback address, so a client can reach these rooms only on the machine it runs on.
        constexpr const char kHallHost[] = "127.0.0.1";
        // These two names are shared: ReadRooms reads them, ConfigLeavesGameLists refuses them in
        // the configuration, and WithGameLists writes them there.
        constexpr const char kRoomsList[] = "rooms";
        constexpr const char kEntriesList[] = "gameEntries";
        // The members of the client's game entry (a record of its own, not a message record).
        constexpr const char* kGameEntryMembers[] = {"QueryValue", "GameId", "Name", "Mode", "ScoreUnit", "RoundAction", "OptionText", "CostValue", "MessageGameId"};
        constexpr int64_t kMostCoins = 2147483647;  // the client keeps level bounds in 32 bits
        // With this bound the largest composed id is 99999 * 10000 + 9999 = 999999999, which still
        // fits an int32_t.
        constexpr int32_t kLargestId = 99999;       // game and message ids are id * 10000 + code
        constexpr int kMostMails = 50;
        constexpr int kMostReliefsADay = 10;
        // Counted in bytes, not characters: a Chinese character takes three bytes in UTF-8, so
        // about 666 of them fit.
        constexpr size_t kLongestText = 2000;

        std::string CompactHallJson(const JsonValue& value)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter writer(buffer);
            value.Accept(writer);
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        // Returns false so that a caller can set the fault and leave in one statement. The text
        // may be built from *why itself, as in "relief: " + *why, because the new string is
        // complete before the assignment overwrites the old one.
        bool Fail(std::string* why, const std::string& text)
        {
            *why = text;
            return false;
        }

        // N is deduced from the array, so the name tables need neither a count nor an end marker.
        // The comparison is exact, including case.
        template<size_t N>
        bool HasMember(const char* const (&members)[N], const char* name)
        {
            for (const char* member : members)
                if (strcmp(member, name) == 0)
                    return true;
            return false;
        }

        // Both bounds are inclusive, and *out is written only on success, so a caller's starting
        // value survives a failure. The object must really be a JSON object, which callers check
        // first.
        bool IntOf(const JsonValue& object, const char* key, int64_t lowest, int64_t highest, int64_t* out, std::string* why)
        {
            const auto m = object.FindMember(key);
            // The tests run from left to right: the member must exist before its value is looked
            // at, and be an integer before GetInt64 is allowed. A number written as 3.0 is a
            // double to RapidJSON and is refused.
            if (m == object.MemberEnd() || !m->value.IsInt64() || m->value.GetInt64() < lowest || m->value.GetInt64() > highest)
                return Fail(why, std::string("\"") + key + "\" is not a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest));
            *out = m->value.GetInt64();
            return true;
        }

        // The member has to be present even where mayBeEmpty is true; that flag only admits "".
        // The text is copied out, so it outlives the JSON document.
        bool TextOf(const JsonValue& object, const char* key, bool mayBeEmpty, std::string* out, std::string* why)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || !m->value.IsString() || (!mayBeEmpty && m->value.GetStringLength() == 0) ||
                m->value.GetStringLength() > kLongestText)
                return Fail(why, std::string("\"") + key + "\" is not a text" + (mayBeEmpty ? "" : " of at least one character"));
            out->assign(m->value.GetString(), m->value.GetStringLength());
            return true;
        }

        // The pointer leads into the parsed document and is good only while that document lives
        // and is not changed. On null, *why already holds the fault.
        const JsonValue* ListOf(const JsonValue& object, const char* key, std::string* why)
        {
            const auto m = object.FindMember(key);
            if (m == object.MemberEnd() || !m->value.IsArray())
            {
                *why = std::string("\"") + key + "\" is not a list";
                return nullptr;
            }
            return &m->value;
        }

        // The records of a list: objects whose members the record has.
        template<size_t N>
        bool CheckMembers(const JsonValue& list, const char* name, const char* const (&members)[N], std::string* why)
        {
            // Only unknown names are caught here, so a misspelt member stops the start instead of
            // being ignored. Missing members are left to the readers, and an empty list passes.
            for (const auto& record : list.GetArray())
            {
                if (!record.IsObject())
                    return Fail(why, std::string("an element of \"") + name + "\" is not an object");
                for (const auto& member : record.GetObject())
                    if (!HasMember(members, member.name.GetString()))
                        return Fail(why, std::string("\"") + name + "\": the record has no member \"" + member.name.GetString() + "\"");
            }
            return true;
        }

        // Works in two passes: the first collects and checks the rooms, the second pairs each with
        // its game entry. gameIds, messageGames and queryValues grow in step, so one index means
        // the same room in all three.
        bool ReadRooms(const JsonValue& d, const tablehost::TableCatalogue& tables, HallGames* games, std::string* why)
        {
            namespace room = packnames::RoomEntry;
            const JsonValue* rooms = ListOf(d, kRoomsList, why);
            // The second list is looked up only if the first was found, so *why keeps the first
            // fault and a null entries covers both cases.
            const JsonValue* entries = rooms != nullptr ? ListOf(d, kEntriesList, why) : nullptr;
            // Beyond the names, this proves that each element is an object, which the loops below
            // rely on when they call FindMember without asking again.
            if (entries == nullptr || !CheckMembers(*rooms, kRoomsList, room::kMembers, why) ||
                !CheckMembers(*entries, kEntriesList, kGameEntryMembers, why))
                return false;
            if (rooms->Empty())
                return Fail(why, "\"rooms\" lists no game");
            for (const auto& r : rooms->GetArray())
            {
                // IntOf leaves id alone when it fails, so a room whose own Id is bad is reported
                // as "room 0". flag is a throwaway target: category and the two modes are only
                // checked for range and reach the client through roomsJson.
                int64_t id = 0, messageGame = 0, flag = 0;
                std::string name;
                if (!IntOf(r, room::Id, 1, kLargestId, &id, why) || !IntOf(r, room::gameId, 1, kLargestId, &messageGame, why) ||
                    !TextOf(r, room::Name, false, &name, why) || !IntOf(r, room::category, 1, 9, &flag, why) ||
                    !IntOf(r, room::inMode0, 0, 1, &flag, why) || !IntOf(r, room::inMode1, 0, 1, &flag, why))
                    return Fail(why, "room " + std::to_string(id) + ": " + *why);
                // Asked before the id is added, otherwise each room would find itself.
                if (games->IsListed((int32_t)id))
                    return Fail(why, "room " + std::to_string(id) + " is listed twice");
                games->gameIds.push_back((int32_t)id);
                games->messageGames.push_back((int32_t)messageGame);
            }
            for (size_t i = 0; i < games->gameIds.size(); ++i)
            {
                const std::string room = "room " + std::to_string(games->gameIds[i]);
                const JsonValue* entry = nullptr;
                // The search runs to the end of the list, so if several entries carry the same
                // GameId the last one is used.
                for (const auto& e : entries->GetArray())
                {
                    const auto gameId = e.FindMember("GameId");
                    if (gameId != e.MemberEnd() && gameId->value.IsInt() && gameId->value.GetInt() == games->gameIds[i])
                        entry = &e;
                }
                if (entry == nullptr)
                    return Fail(why, room + " has no game entry of its GameId");
                const auto query = entry->FindMember("QueryValue");
                if (query == entry->MemberEnd() || !query->value.IsInt())
                    return Fail(why, room + ": its game entry has no QueryValue");
                games->queryValues.push_back(query->value.GetInt());
                const auto messageGame = entry->FindMember("MessageGameId");
                // Ties the two lists together: a room with Id 3 and gameId 2 needs an entry with
                // GameId 3 and MessageGameId 2.
                if (messageGame == entry->MemberEnd() || !messageGame->value.IsInt() || messageGame->value.GetInt() != games->messageGames[i])
                    return Fail(why, room + ": its game entry's MessageGameId is not the room's gameId");
                // A room's levels come either from the table host or from the levels read here.
                // FindLevels can answer only because ReadLevels has already filled levelGames.
                const bool seated = !tables.OfMessageGame(games->messageGames[i]).empty();
                if (!seated && games->FindLevels(games->messageGames[i]) == nullptr)
                    return Fail(why, room + ": message game " + std::to_string(games->messageGames[i]) + " has no levels here nor tables at the table host");
            }
            // Kept as text because the parsed document ends with ReadHallGames, while
            // WithGameLists needs the full records later, including members not stored in
            // HallGames.
            games->roomsJson = CompactHallJson(*rooms);
            games->gameEntriesJson = CompactHallJson(*entries);
            return true;
        }

        // Reads the level rows of message games that the table host does not seat. Whether each
        // game's gameId is a listed room is left to ReadHallGames, as the rooms are not known yet.
        bool ReadLevels(const JsonValue& d, const tablehost::TableCatalogue& tables, HallGames* games, std::string* why)
        {
            const JsonValue* list = ListOf(d, "levels", why);
            if (list == nullptr)
                return false;
            for (const auto& g : list->GetArray())
            {
                HallLevelGame game;
                int64_t value = 0;
                // IsObject has to come first, since IntOf may not search anything else. The
                // message asks again because *why holds no fault of this element when it was no
                // object at all.
                if (!g.IsObject() || !IntOf(g, "messageGame", 1, kLargestId, &value, why))
                    return Fail(why, "levels: " + (g.IsObject() ? *why : std::string("an element is not an object")));
                game.messageGame = (int32_t)value;
                const std::string where = "levels of message game " + std::to_string(game.messageGame) + ": ";
                if (!tables.OfMessageGame(game.messageGame).empty())
                    return Fail(why, where + "the table host seats it and answers with its own levels");
                // The current game is added only at the end of the loop, so a match here is an
                // earlier element with the same message game.
                if (games->FindLevels(game.messageGame) != nullptr)
                    return Fail(why, where + "listed twice");
                if (!IntOf(g, "gameId", 1, kLargestId, &value, why))
                    return Fail(why, where + *why);
                game.gameId = (int32_t)value;
                const JsonValue* variants = ListOf(g, "variants", why);
                if (variants == nullptr || variants->Empty())
                    return Fail(why, where + "\"variants\" is not a list of at least one variant");
                // The order of the file is kept, and it matters: a join names a variant by its
                // place, so moving one in the file changes what a number means.
                for (const auto& v : variants->GetArray())
                {
                    HallVariant variant;
                    if (!v.IsObject() || !TextOf(v, "name", false, &variant.name, why) || !IntOf(v, "seats", 2, kMostVariantSeats, &value, why))
                        return Fail(why, where + "a variant: " + (v.IsObject() ? *why : std::string("not an object")));
                    variant.seats = (int)value;
                    game.variants.push_back(variant);
                }
                const JsonValue* levels = ListOf(g, "levels", why);
                // Emptiness needs its own test because 0 % 3 is 0 and would pass as whole rows.
                // Six levels make two rows; four are refused.
                if (levels == nullptr || levels->Empty() || levels->Size() % kLevelsPerRow != 0)
                    return Fail(why, where + "\"levels\" is not whole rows of three levels");
                for (const auto& l : levels->GetArray())
                {
                    HallLevel level;
                    if (!l.IsObject() || !IntOf(l, "stake", 1, kMostCoins, &level.stake, why) || !IntOf(l, "minCoins", 0, kMostCoins, &level.minCoins, why) ||
                        !IntOf(l, "maxCoins", 1, kMostCoins, &level.maxCoins, why))
                        return Fail(why, where + "a level: " + (l.IsObject() ? *why : std::string("not an object")));
                    // Equal bounds are refused too: 0 to 1 passes, 100 to 100 does not.
                    if (level.maxCoins <= level.minCoins)
                        return Fail(why, where + "a level's maxCoins is not above its minCoins");
                    game.levels.push_back(level);
                }
                games->levelGames.push_back(game);
            }
            return true;
        }

        // Account names are the keys of joinStatus, and an account not named there is covered by
        // otherJoinStatus, which is therefore required.
        bool ReadStatusTable(const JsonValue& hall, HallGames* games, std::string* why)
        {
            const auto status = hall.FindMember("joinStatus");
            if (status == hall.MemberEnd() || !status->value.IsObject())
                return Fail(why, "\"joinStatus\" is not an object of accounts");
            for (const auto& s : status->value.GetObject())
            {
                if (!s.value.IsInt())
                    return Fail(why, std::string("joinStatus of \"") + s.name.GetString() + "\" is not a whole number");
                // An account written twice keeps its last status, as the assignment replaces the
                // earlier one.
                games->joinStatus[s.name.GetString()] = s.value.GetInt();
            }
            int64_t other = 0;
            if (!IntOf(hall, "otherJoinStatus", -9999, 9999, &other, why))
                return false;
            games->otherJoinStatus = (int32_t)other;
            // Optional: the accounts whose daily information comes switched off.
            const auto off = hall.FindMember("dailyOff");
            // Leaving the member out gives an empty set, but a member that is present must be a
            // list; even null is refused.
            if (off == hall.MemberEnd())
                return true;
            if (!off->value.IsArray())
                return Fail(why, "\"dailyOff\" is not a list of accounts");
            for (const auto& account : off->value.GetArray())
            {
                if (!account.IsString())
                    return Fail(why, "\"dailyOff\" holds a value that is not an account name");
                games->dailyOff.insert(account.GetString());
            }
            return true;
        }

        bool ReadMails(const JsonValue& hall, HallGames* games, std::string* why)
        {
            const JsonValue* mails = ListOf(hall, "mails", why);
            if (mails == nullptr)
                return false;
            // Exactly fifty mails still pass.
            if ((int)mails->Size() > kMostMails)
                return Fail(why, "more than " + std::to_string(kMostMails) + " mails");
            for (const auto& m : mails->GetArray())
            {
                HallMail mail;
                // id and title need at least one character; body and date may be empty but must be
                // there.
                if (!m.IsObject() || !TextOf(m, "id", false, &mail.id, why) || !TextOf(m, "title", false, &mail.title, why) ||
                    !TextOf(m, "body", true, &mail.body, why) || !TextOf(m, "date", true, &mail.date, why))
                    return Fail(why, "a mail: " + (m.IsObject() ? *why : std::string("not an object")));
                for (const HallMail& other : games->mails)
                    if (other.id == mail.id)
                        return Fail(why, "mail \"" + mail.id + "\" is listed twice");
                // The list is required but may be empty, which is how a mail without attachments
                // is written.
                const JsonValue* attachments = ListOf(m, "attachments", why);
                if (attachments == nullptr)
                    return Fail(why, "mail \"" + mail.id + "\": " + *why);
                for (const auto& a : attachments->GetArray())
                {
                    HallAttachment attachment;
                    int64_t kind = 0;
                    // kind goes through a 64-bit local because IntOf writes that type; the range 0
                    // to 2 makes the narrowing below lossless.
                    if (!a.IsObject() || !IntOf(a, "kind", 0, 2, &kind, why) || !IntOf(a, "amount", 1, kMostCoins, &attachment.amount, why))
                        return Fail(why, "mail \"" + mail.id + "\": an attachment: " + (a.IsObject() ? *why : std::string("not an object")));
                    attachment.kind = (int32_t)kind;
                    mail.attachments.push_back(attachment);
                }
                games->mails.push_back(mail);
            }
            return true;
        }

        bool ReadForms(const JsonValue& hall, HallGames* games, std::string* why)
        {
            const auto forms = hall.FindMember("clubForms");
            if (forms == hall.MemberEnd() || !forms->value.IsObject())
                return Fail(why, "\"clubForms\" is not an object of club numbers");
            for (const auto& f : forms->value.GetObject())
            {
                const std::string number = f.name.GetString();
                // Numbers stay text and are compared as text, so "007" and "7" are two different
                // clubs.
                if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
                    return Fail(why, "clubForms: \"" + number + "\" is not a club number");
                // Membership in kFormCodes decides, not a range: 0 lies between the known codes
                // and is still refused.
                if (!f.value.IsInt() || std::find(std::begin(kFormCodes), std::end(kFormCodes), f.value.GetInt()) == std::end(kFormCodes))
                    return Fail(why, "clubForms: the code of \"" + number + "\" is not one the hall knows (1 to 5, -1 to -6)");
                games->clubForms[number] = f.value.GetInt();
            }
            // The reply text is required even if no club in the table has the code that carries
            // it.
            return TextOf(hall, "clubReply", false, &games->clubReply, why);
        }

        bool ReadRecords(const JsonValue& hall, HallGames* games, std::string* why)
        {
            const JsonValue* records = ListOf(hall, "dayRecords", why);
            if (records == nullptr)
                return false;
            for (const auto& r : records->GetArray())
            {
                HallDayEntry entry;
                // The amount may be negative, down to -2147483647, so an entry can show a loss as
                // well as a gain.
                if (!r.IsObject() || !TextOf(r, "title", false, &entry.title, why) || !IntOf(r, "amount", -kMostCoins, kMostCoins, &entry.amount, why) ||
                    !TextOf(r, "timeText", true, &entry.timeText, why))
                    return Fail(why, "a day record: " + (r.IsObject() ? *why : std::string("not an object")));
                games->dayRecords.push_back(entry);
            }
            const auto relief = hall.FindMember("relief");
            if (relief == hall.MemberEnd() || !relief->value.IsObject())
                return Fail(why, "\"relief\" is not an object");
            int64_t perDay = 0;
            // The two amounts go straight into games, while perDay passes through a 64-bit local
            // and is narrowed after its check against ten a day.
            if (!IntOf(relief->value, "amount", 1, kMostCoins, &games->reliefAmount, why) || !IntOf(relief->value, "below", 1, kMostCoins, &games->reliefBelow, why) ||
                !IntOf(relief->value, "perDay", 1, kMostReliefsADay, &perDay, why))
                return Fail(why, "relief: " + *why);
            games->reliefPerDay = (int)perDay;
            return true;
        }
    }

    // Returns a pointer into levelGames, or null when there is none. Adding to that vector may
    // move its elements and leave the pointer dangling.
    const HallLevelGame* HallGames::FindLevels(int32_t messageGame) const
    {
        for (const HallLevelGame& g : levelGames)
            if (g.messageGame == messageGame)
                return &g;
        return nullptr;
    }

    bool HallGames::IsListed(int32_t gameId) const { return std::find(gameIds.begin(), gameIds.end(), gameId) != gameIds.end(); }

    bool HallGames::HasQueryValue(int32_t value) const { return std::find(queryValues.begin(), queryValues.end(), value) != queryValues.end(); }

    // Starts from a fresh HallGames because the readers append, so an object can be used again
    // without keeping old data. After a failure *games may be partly filled; use it only when the
    // result is true.
    bool ReadHallGames(const std::string& text, const tablehost::TableCatalogue& tables, HallGames* games, std::string* error)
    {
        using namespace hall_data;
        *games = HallGames();
        JsonDocument d;
        d.Parse(text.c_str(), text.size());
        if (d.HasParseError() || !d.IsObject())
            return Fail(error, "not a JSON object");
        // The levels first: the rooms check that each listed game has its levels somewhere.
        if (!ReadLevels(d, tables, games, error) || !ReadRooms(d, tables, games, error))
            return false;
        // The position found in gameIds is used as the index into messageGames. With ids {1, 3}
        // and message games {5, 2}, levels for message game 2 and game 3 match at position 1. The
        // end test must stay first, or the index would run past the vector.
        for (const HallLevelGame& g : games->levelGames)
        {
            const auto listed = std::find(games->gameIds.begin(), games->gameIds.end(), g.gameId);
            if (listed == games->gameIds.end() || games->messageGames[listed - games->gameIds.begin()] != g.messageGame)
                return Fail(error, "levels of message game " + std::to_string(g.messageGame) + ": game " + std::to_string(g.gameId) +
                                       " is not a listed room of that message game");
        }
        // A table the host seats opens the scene of its entry's id, which the client takes from
        // the game entry of that id: every entry is a listed room of its message game.
        for (const tablehost::TableGame& t : tables.games)
        {
            const auto listed = std::find(games->gameIds.begin(), games->gameIds.end(), t.entry);
            if (listed == games->gameIds.end() || games->messageGames[listed - games->gameIds.begin()] != t.messageGame)
                return Fail(error, "table entry " + std::to_string(t.entry) + " of message game " + std::to_string(t.messageGame) +
                                       " is not a listed room of that message game");
        }
        const auto hall = d.FindMember("hall");
        if (hall == d.MemberEnd() || !hall->value.IsObject())
            return Fail(error, "\"hall\" is not an object");
        std::string why;
        // The section faults gather prefixes as they return: a bad relief amount ends up as path,
        // then "hall: ", then "relief: ", then the member's own message.
        if (!ReadStatusTable(hall->value, games, &why) || !ReadMails(hall->value, games, &why) || !ReadForms(hall->value, games, &why) ||
            !ReadRecords(hall->value, games, &why))
            return Fail(error, "hall: " + why);
        return true;
    }

    bool LoadHallGames(const std::string& path, const tablehost::TableCatalogue& tables, HallGames* games, std::string* error)
    {
        using namespace hall_data;
        std::string text;
        // errno belongs to the read that just failed; a call placed in between could replace it.
        if (!ReadTextFile(path, &text))
            return Fail(error, path + ": " + strerror(errno));
        if (!ReadHallGames(text, tables, games, error))
            return Fail(error, path + ": " + *error);
        return true;
    }

    bool ConfigLeavesGameLists(const std::string& configDocument, std::string* error)
    {
        using namespace hall_data;
        JsonDocument d;
        d.Parse(configDocument.c_str(), configDocument.size());
        // Looks at top-level members only. A document that does not parse to an object passes
        // here, and WithGameLists hands such a document back unchanged.
        for (const char* list : {kRoomsList, kEntriesList})
            if (d.IsObject() && d.HasMember(list))
                return Fail(error, std::string("\"") + list + "\" comes from games.json: the configuration leaves it out");
        return true;
    }

    std::string WithGameLists(const std::string& configDocument, const HallGames& games, int gamePort)
    {
        using namespace hall_data;
        namespace room = packnames::RoomEntry;
        JsonDocument d;
        d.Parse(configDocument.c_str(), configDocument.size());
        if (d.HasParseError() || !d.IsObject())
            return configDocument;
        auto& allocator = d.GetAllocator();
        // Replaces the member if it exists and adds it otherwise; AddMember does not look for an
        // existing name, so adding blindly could leave the key twice. Assigning or adding a
        // RapidJSON value moves it, leaving the source null, and the key is copied into the
        // document's own memory.
        auto put = [&](JsonValue& object, const char* key, JsonValue value) {
            const auto m = object.FindMember(key);
            if (m != object.MemberEnd())
                m->value = value;
            else
                object.AddMember(JsonValue(key, allocator), value, allocator);
        };
        JsonDocument roomsText, entriesText;
        roomsText.Parse(games.roomsJson.c_str(), games.roomsJson.size());
        entriesText.Parse(games.gameEntriesJson.c_str(), games.gameEntriesJson.size());
        // Deep copies made with d's allocator, because values placed in d must live in d's memory
        // and not in that of the two helper documents.
        JsonValue rooms(roomsText, allocator), entries(entriesText, allocator);
        if (rooms.IsArray())
            for (auto& r : rooms.GetArray())
            {
                // Any host or port already in the games document is overwritten, and both port
                // members get the same number.
                put(r, room::host, JsonValue(kHallHost, allocator));
                put(r, room::port, JsonValue(gamePort));
                put(r, room::binaryPort, JsonValue(gamePort));
            }
        put(d, kRoomsList, std::move(rooms));
        put(d, kEntriesList, std::move(entries));
        return CompactHallJson(d);
    }
}
