// The client's package table (Game/Content/Tables/185.txt) against the local platform's game
// lists (Tools/LocalPlatform/Data/*.json, their "gameEntries"): every game the platform lists
// has a package, named by its game id, whose parts each have a row of their own (part +
// 10000). A game without one cannot be entered ("no part list").
// The region games table (184.txt) against the pack data's region rows
// (Game/Session/Pack/Data/PackData.json): a region without a row lists none of the card games.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/DataFolderBuilder/ContentJson.h"

namespace package_table_tests
{
    namespace fs = std::filesystem;
    // A part's own row is keyed by its number plus this offset, so part 12 is looked up under
    // 10012 in the same table that holds the packages.
    constexpr int kPartRowOffset = 10000;

    // A file that cannot be opened reads as an empty string, not as an error. The callers see that
    // as a table without rows or as text to parse.
    std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> Split(const std::string& text, char separator)
    {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream in(text);
        while (std::getline(in, part, separator))
            parts.push_back(part);
        // std::getline yields nothing after a final separator, so the empty last piece is added
        // here: "3_" gives "3" and "". An empty text gives no pieces at all.
        if (!text.empty() && text.back() == separator)
            parts.push_back("");
        return parts;
    }

    // The table's rows by key: the cells after the key.
    std::map<std::string, std::vector<std::string>> TableRows(const fs::path& path)
    {
        std::map<std::string, std::vector<std::string>> rows;
        bool columns = false;
        for (const std::string& line : Split(ReadText(path), '\n'))
        {
            if (line.empty() || line[0] == '#')
                continue;
            // The first line that is neither empty nor a '#' comment holds the column names and is
            // skipped, so it never becomes a row.
            if (!columns)
            {
                columns = true;
                continue;
            }
            // The line is not empty here, so Split returns at least one cell and front() exists.
            std::vector<std::string> cells = Split(line, '\t');
            const std::string key = cells.front();
            // With the key gone, index 0 is the first cell after it: "5\t3_12" is stored as key
            // "5" with the single cell "3_12". A repeated key keeps its last row.
            cells.erase(cells.begin());
            rows[key] = cells;
        }
        return rows;
    }

    // Every game id of the platform's "gameEntries" lists.
    std::set<int> ListedGames(const fs::path& dataFolder)
    {
        std::set<int> ids;
        // Only the folder itself is walked, not its subfolders. The set makes the files' order
        // irrelevant and merges ids listed in more than one file.
        for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder))
        {
            if (entry.path().extension() != ".json")
                continue;
            ContentNode root;
            std::string error;
            // EXPECT is needed because gtest's ASSERT macros return without a value and do not
            // compile in a function that returns one. A parse failure is recorded and the walk
            // goes on.
            EXPECT_TRUE(ParseContentJson(ReadText(entry.path()), entry.path().filename().string(), root, error)) << error;
            const ContentNode* games = root.Find("gameEntries");
            if (games == nullptr || !games->IsArray())
                continue;
            for (const ContentNode& game : games->items)
                if (const ContentNode* id = game.Find("GameId"); id != nullptr && id->IsNumber())
                    ids.insert((int)id->number);
        }
        return ids;
    }

    TEST(PackageTable, EveryGameThePlatformListsHasAPackageWithItsParts)
    {
        const fs::path source = MORVA_SOURCE_DIR;
        const std::set<int> games = ListedGames(source / "Tools/LocalPlatform/Data");
        // Without this check an empty list would skip the loop below and the test would pass
        // having compared nothing.
        ASSERT_FALSE(games.empty()) << "the platform lists games";
        const auto rows = TableRows(source / "Game/Content/Tables/185.txt");
        for (int game : games)
        {
            const auto package = rows.find(std::to_string(game));
            // ASSERT ends the test at the first game without a package, because the next lines
            // dereference the iterator. The checks on single parts use EXPECT, so one run reports
            // all the bad parts it reaches.
            ASSERT_NE(package, rows.end()) << "no package for game " << game;
            ASSERT_FALSE(package->second.empty() || package->second[0].empty()) << "game " << game << " has no parts";
            // The first cell after the key lists the parts joined by '_': "3_12" needs rows 10003
            // and 10012.
            for (const std::string& part : Split(package->second[0], '_'))
            {
                // std::stoi throws on a piece that does not start with a number, such as an empty
                // one, and gtest reports that as a failure of the test.
                const int number = std::stoi(part);
                EXPECT_GE(number, 0) << game;
                EXPECT_LT(number, 1000) << game;
                EXPECT_NE(number, 6) << "part 6 is never current";
                EXPECT_NE(number, 99) << "part 99 is the update package's";
                EXPECT_NE(rows.find(std::to_string(number + kPartRowOffset)), rows.end()) << "game " << game << " part " << part << " has no row";
            }
        }
    }

    // The "Id" of every room of the platform's "rooms" lists.
    std::set<int> ListedRooms(const fs::path& dataFolder)
    {
        // Collected as in ListedGames, but from another list and another field: a file without a
        // "rooms" array adds nothing.
        std::set<int> ids;
        for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder))
        {
            if (entry.path().extension() != ".json")
                continue;
            ContentNode root;
            std::string error;
            EXPECT_TRUE(ParseContentJson(ReadText(entry.path()), entry.path().filename().string(), root, error)) << error;
            const ContentNode* rooms = root.Find("rooms");
            if (rooms == nullptr || !rooms->IsArray())
                continue;
            for (const ContentNode& room : rooms->items)
                if (const ContentNode* id = room.Find("Id"); id != nullptr && id->IsNumber())
                    ids.insert((int)id->number);
        }
        return ids;
    }

    TEST(RegionGamesTable, EveryRegionRowNamesGamesThePlatformLists)
    {
        const fs::path source = MORVA_SOURCE_DIR;
        ContentNode pack;
        std::string error;
        ASSERT_TRUE(ParseContentJson(ReadText(source / "Game/Session/Pack/Data/PackData.json"), "PackData.json", pack, error)) << error;
        const ContentNode* regions = pack.Find("regionRows");
        ASSERT_TRUE(regions != nullptr && regions->IsArray() && !regions->items.empty());
        // The ids in the region table are compared with the rooms' "Id" values, not with the game
        // ids the other test uses.
        const std::set<int> rooms = ListedRooms(source / "Tools/LocalPlatform/Data");
        ASSERT_FALSE(rooms.empty()) << "the platform lists rooms";
        const auto rows = TableRows(source / "Game/Content/Tables/184.txt");
        // A region is known by its position in "regionRows", counted from 0, so the first one
        // needs a table row with key "0".
        for (size_t row = 0; row < regions->items.size(); ++row)
        {
            const auto found = rows.find(std::to_string(row));
            ASSERT_NE(found, rows.end()) << "region row " << row << " has no games row";
            // The ids are read from index 1, the second cell after the key, so two cells must
            // exist before the loop below.
            ASSERT_GE(found->second.size(), 2u) << "region row " << row;
            int listed = 0;
            // One match is enough: "4_9" passes when only 9 is listed. An empty cell splits into
            // nothing, leaves the count at 0 and fails the check below.
            for (const std::string& id : Split(found->second[1], '_'))
                listed += rooms.count(std::stoi(id)) != 0 ? 1 : 0;
            EXPECT_GT(listed, 0) << "region row " << row << " names no game the platform lists";
        }
    }
}
