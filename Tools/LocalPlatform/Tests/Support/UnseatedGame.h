#pragma once
// For tests of the hall's levels of a game whose tables the table host does not seat: every
// game the repository's hall lists is seated by the host now, so the tests make one. The bull
// table's message game 5 is taken off the host's catalogue and given hall levels in the
// hall's games file (three levels at stakes 10, 50 and 200, one five-seat variant). Header-only.

#include <string>

namespace unseated_game
{
    inline constexpr int32_t kMessageGame = 5;

    inline constexpr const char* kLevels = R"("levels": [
    {
      "messageGame": 5,
      "gameId": 5,
      "variants": [
        {
          "name": "五人",
          "seats": 5
        }
      ],
      "levels": [
        {
          "stake": 10,
          "minCoins": 0,
          "maxCoins": 100000
        },
        {
          "stake": 50,
          "minCoins": 5000,
          "maxCoins": 500000
        },
        {
          "stake": 200,
          "minCoins": 20000,
          "maxCoins": 5000000
        }
      ]
    }
  ])";

    // The hall's games file with those levels in place of its empty list ("" when it has none).
    inline std::string GamesText(const std::string& games)
    {
        const std::string empty = "\"levels\": []";
        const size_t at = games.find(empty);
        if (at == std::string::npos)
            return "";
        return games.substr(0, at) + kLevels + games.substr(at + empty.size());
    }

    // The host's catalogue without the row of entry 5 ("" when it has none).
    inline std::string TablesText(const std::string& tables)
    {
        const size_t entry = tables.find("\"entry\": 5,");
        if (entry == std::string::npos)
            return "";
        const size_t open = tables.rfind('{', entry);
        const size_t close = tables.find("\n    }", entry);
        if (open == std::string::npos || close == std::string::npos)
            return "";
        size_t from = open, to = close + 6;
        // The comma that joins the row to its neighbour goes with it.
        const size_t before = tables.find_last_not_of(" \n", open - 1);
        if (before != std::string::npos && tables[before] == ',')
            from = before;
        else if (to < tables.size() && tables[to] == ',')
            ++to;
        return tables.substr(0, from) + tables.substr(to);
    }
}
