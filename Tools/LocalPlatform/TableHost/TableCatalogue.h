#pragma once
// [SECTION] The table host's catalogue (Data/tables.json): one row per table game of the hall's
// game list, each naming the rules that judge it. Later games add rows.
//
//   { "tables": [ { "entry": 1, "messageGame": 1, "rules": "shed", "name": "三人", "seats": 3,
//                   "turnSeconds": 24, "bots": ["..", ".."],
//                   "levels": [ { "stake": 10, "minCoins": 0, "maxCoins": 100000 }, ... ] } ] }
//
//   entry        the hall entry's game id: the variant a join (5001) names
//   messageGame  the message game id: messages are messageGame * 10000 + code
//   rules        the rules kind (TableRules.h) that deals, judges and settles the table
//   seats        seats at a table; bots fill those no player takes
//   turnSeconds  the turn clock the client shows; the host plays for the seat at its end
//   bots         the names bots sit under (at least seats - 1 of them)
//   levels       per level (the join's level index from 0): the base stake, the unit every
//                score is paid in, and the coins a player needs to sit there; whole rows of
//                three, as the hall shows them
// A file that does not read, or a row that breaks these rules, fails the load with the row
// and the fault.

#include <stdint.h>

#include <string>
#include <vector>

namespace tablehost
{
    struct TableLevel
    {
        int64_t stake = 0;
        int64_t minCoins = 0;
        int64_t maxCoins = 0;
    };

    struct TableGame
    {
        int32_t entry = 0;
        int32_t messageGame = 0;
        std::string rules;
        std::string name;
        int seats = 0;
        double turnSeconds = 0.0;
        std::vector<std::string> bots;
        std::vector<TableLevel> levels;
        // A room's table only: the room's option text (one character per option), which the
        // rules kind's factory may read; empty for the hall's tables (the catalogue has none).
        std::string optionText;
    };

    struct TableCatalogue
    {
        std::vector<TableGame> games;

        const TableGame* Find(int32_t messageGame, int32_t entry) const;
        // The rows of one message game, in catalogue order.
        std::vector<const TableGame*> OfMessageGame(int32_t messageGame) const;
    };

    inline constexpr int kMostSeats = 8;
    inline constexpr size_t kLevelsPerRow = 3;  // the hall shows a game's levels in rows of three
    inline constexpr double kLongestTurnSeconds = 600.0;

    bool ReadTableCatalogue(const std::string& text, TableCatalogue* catalogue, std::string* error);
    bool LoadTableCatalogue(const std::string& path, TableCatalogue* catalogue, std::string* error);
}
