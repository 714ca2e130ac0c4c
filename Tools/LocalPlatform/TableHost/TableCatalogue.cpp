/*
 * Turns the JSON text of the table catalogue into TableGame rows and looks them up.
 * LoadTableCatalogue reads a file whole and hands the text to ReadTableCatalogue, which checks
 * each row with ReadCatalogueRow and appends it only when it holds. The first fault stops the
 * read, and each layer puts its own place in front of the message: the path, the table's number,
 * then the fault. The lookups return pointers into the catalogue's vector, so rows must not be
 * added or cleared while such a pointer is in use.
 */
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

#include <errno.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "Runtime/Objects/Serialize/RapidJson.h"

namespace tablehost
{
    namespace
    {
        // Reads one row; false with the fault (the caller names the row).
        bool ReadCatalogueRow(const JsonValue& row, TableGame* game, std::string* why)
        {
            auto fail = [&](const std::string& text) {
                *why = text;
                return false;
            };
            if (!row.IsObject())
                return fail("is not an object");
            // Takes integers only: 3.0 or "3" in the JSON fails just as a missing member does.
            auto integer = [&](const char* key, int64_t* out) {
                const auto m = row.FindMember(key);
                if (m == row.MemberEnd() || !m->value.IsInt64())
                    return false;
                *out = m->value.GetInt64();
                return true;
            };
            // The length goes along so that a NUL inside the text does not cut it, and an empty
            // text counts as missing.
            auto text = [&](const char* key, std::string* out) {
                const auto m = row.FindMember(key);
                if (m == row.MemberEnd() || !m->value.IsString())
                    return false;
                out->assign(m->value.GetString(), m->value.GetStringLength());
                return !out->empty();
            };
            int64_t entry = 0, messageGame = 0, seats = 0;
            if (!integer("entry", &entry) || entry <= 0 || entry > INT32_MAX)
                return fail("\"entry\" is not a positive game id");
            if (!integer("messageGame", &messageGame) || messageGame <= 0 || messageGame > INT32_MAX / 10000)
                return fail("\"messageGame\" is not a message game id");
            if (!text("rules", &game->rules))
                return fail("names no \"rules\"");
            if (!text("name", &game->name))
                return fail("has no \"name\"");
            if (!integer("seats", &seats) || seats < 2 || seats > kMostSeats)
                return fail("\"seats\" is not 2 to " + std::to_string(kMostSeats));
            const auto turn = row.FindMember("turnSeconds");
            // The negated test also refuses a value that does not compare at all, such as NaN.
            if (turn == row.MemberEnd() || !turn->value.IsNumber() || !(turn->value.GetDouble() > 0.0) ||
                turn->value.GetDouble() > kLongestTurnSeconds)
                return fail("\"turnSeconds\" is not a clock above 0 and up to " + std::to_string((int)kLongestTurnSeconds));
            game->entry = (int32_t)entry;
            game->messageGame = (int32_t)messageGame;
            game->seats = (int)seats;
            game->turnSeconds = turn->value.GetDouble();
            const auto bots = row.FindMember("bots");
            if (bots == row.MemberEnd() || !bots->value.IsArray())
                return fail("has no \"bots\" list");
            for (const auto& name : bots->value.GetArray())
            {
                if (!name.IsString() || name.GetStringLength() == 0)
                    return fail("has a bot without a name");
                game->bots.emplace_back(name.GetString(), name.GetStringLength());
            }
            // One seat is left for a player, so a table of 3 seats needs 2 names and a list of 1
            // fails.
            if ((int)game->bots.size() < game->seats - 1)
                return fail("names fewer bots than a table has seats besides a player's");
            const auto levels = row.FindMember("levels");
            if (levels == row.MemberEnd() || !levels->value.IsArray() || levels->value.Empty())
                return fail("has no \"levels\"");
            for (const auto& level : levels->value.GetArray())
            {
                // Counted from 0, as a join names levels: a fault in the third level reads "level
                // 2", while tables are counted from 1.
                const std::string at = "level " + std::to_string(game->levels.size());
                if (!level.IsObject())
                    return fail(at + " is not an object");
                TableLevel read;
                auto number = [&](const char* key, int64_t* out) {
                    const auto m = level.FindMember(key);
                    if (m == level.MemberEnd() || !m->value.IsInt64() || m->value.GetInt64() < 0)
                        return false;
                    *out = m->value.GetInt64();
                    return true;
                };
                if (!number("stake", &read.stake) || read.stake <= 0)
                    return fail(at + ": \"stake\" is not a positive number of coins");
                // Equal bounds pass, as a range of one value.
                if (!number("minCoins", &read.minCoins) || !number("maxCoins", &read.maxCoins) || read.maxCoins < read.minCoins)
                    return fail(at + ": \"minCoins\" and \"maxCoins\" are not a range of coins");
                game->levels.push_back(read);
            }
            // 3 or 6 levels pass; 4 leave a remainder of 1 and fail. An empty list was refused
            // above, as its remainder of 0 would pass here.
            if (game->levels.size() % kLevelsPerRow != 0)
                return fail("has levels that do not fill the hall's rows of " + std::to_string(kLevelsPerRow));
            return true;
        }
    }

    // Gives nullptr when no row has the pair. The reader lets a pair in once, so the first match
    // is the only one.
    const TableGame* TableCatalogue::Find(int32_t messageGame, int32_t entry) const
    {
        for (const TableGame& game : games)
            if (game.messageGame == messageGame && game.entry == entry)
                return &game;
        return nullptr;
    }

    // An unknown message game gives an empty vector, so a caller that takes front() has to know
    // that the game has rows.
    std::vector<const TableGame*> TableCatalogue::OfMessageGame(int32_t messageGame) const
    {
        std::vector<const TableGame*> rows;
        for (const TableGame& game : games)
            if (game.messageGame == messageGame)
                rows.push_back(&game);
        return rows;
    }

    // The catalogue is emptied first, and after a failure in a row it holds the rows before that
    // one: use it only when the result is true.
    bool ReadTableCatalogue(const std::string& text, TableCatalogue* catalogue, std::string* error)
    {
        catalogue->games.clear();
        JsonDocument document;
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError() || !document.IsObject())
        {
            *error = "not a JSON object";
            return false;
        }
        const auto rows = document.FindMember("tables");
        if (rows == document.MemberEnd() || !rows->value.IsArray())
        {
            *error = "no \"tables\" list";
            return false;
        }
        for (const auto& row : rows->value.GetArray())
        {
            TableGame game;
            std::string why;
            const std::string at = "table " + std::to_string(catalogue->games.size() + 1);
            if (!ReadCatalogueRow(row, &game, &why))
            {
                *error = at + " " + why;
                return false;
            }
            // An entry may recur under another message game; only the pair has to be unique, since
            // Find looks rows up by both.
            if (catalogue->Find(game.messageGame, game.entry) != nullptr)
            {
                *error = at + ": entry " + std::to_string(game.entry) + " of message game " + std::to_string(game.messageGame) + " is there twice";
                return false;
            }
            catalogue->games.push_back(game);
        }
        return true;
    }

    bool LoadTableCatalogue(const std::string& path, TableCatalogue* catalogue, std::string* error)
    {
        // Binary, so that the parser gets the file's bytes unchanged.
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            *error = path + ": " + strerror(errno);
            return false;
        }
        std::ostringstream text;
        // An empty file gives an empty text here, which the reader then refuses as not a JSON
        // object.
        text << in.rdbuf();
        if (!ReadTableCatalogue(text.str(), catalogue, error))
        {
            *error = path + ": " + *error;
            return false;
        }
        return true;
    }
}
