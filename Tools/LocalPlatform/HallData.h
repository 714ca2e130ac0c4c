#pragma once
// [SECTION] The hall's data of the local platform (Data/games.json), read once at start. It is
// the one source of the configuration document's game lists (config.json leaves them out):
//
//   { "rooms": [ {RoomEntry}, ... ],          the hall's game list: per table game its id, the
//                                             message game (gameId), a Chinese name, category,
//                                             inMode0 / inMode1 (the two list modes), state;
//                                             one in neither list is a variant's own entry
//                                             (its table scene), reached by the level's
//                                             variant chooser
//     "gameEntries": [ {GameEntry}, ... ],    per listed game its entry (GameId = the room's
//                                             Id, MessageGameId = the room's gameId)
//     "levels": [ { "messageGame": 2, "gameId": 3, "variants": [ {"name": "..", "seats": 4} ],
//                   "levels": [ {"stake": 10, "minCoins": 0, "maxCoins": 100000}, ... ] } ],
//                                             the level rows (5002) of every message game the
//                                             table host does not seat, whole rows of three
//     "hall": { "joinStatus": {"account": 1, ...}, "otherJoinStatus": 110,   50011's status (1 accepted, 0 refused: the hall opens its join form)
//               "dailyOff": ["account", ...],    optional: 60025 answers these accounts switched off (the hall opens its records page)
//               "mails": [ {"id", "title", "body", "date", "attachments": [{"kind", "amount"}]} ],
//               "clubForms": {"<club number>": code, ...}, "clubReply": "..",  60041's codes
//               "dayRecords": [ {"title", "amount", "timeText"} ],  each day's entries (60050)
//               "relief": {"amount": 2000, "below": 1000, "perDay": 3} } }
//
// A room's host and ports are the platform's game server (WithGameLists puts them there). A
// file that does not read, a record member the client's record does not have, a listed game
// without its entry or its levels, levels of a message game the table host seats (it keeps
// its own), a table entry of the host that is no room of its message game, or a value
// outside its range fails the start with the file and the fault.

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tablehost
{
    struct TableCatalogue;
}

namespace localplatform
{
    struct HallLevel
    {
        int64_t stake = 0;
        int64_t minCoins = 0;
        int64_t maxCoins = 0;
    };

    struct HallVariant
    {
        std::string name;
        int seats = 0;
    };

    // The level rows of one message game the table host does not seat.
    struct HallLevelGame
    {
        int32_t messageGame = 0;
        int32_t gameId = 0;  // the listed game whose entry this is
        std::vector<HallVariant> variants;  // a level offers each; a join names one by its place from 1
        std::vector<HallLevel> levels;
    };

    struct HallAttachment
    {
        int32_t kind = 0;  // 0 coins, 1 the card balance, 2 the bank balance
        int64_t amount = 0;
    };

    struct HallMail
    {
        std::string id;
        std::string title;
        std::string body;  // may carry links: <a href=COMMAND>TEXT</a>
        std::string date;
        std::vector<HallAttachment> attachments;
    };

    struct HallDayEntry
    {
        std::string title;
        int64_t amount = 0;
        std::string timeText;
    };

    struct HallGames
    {
        std::string roomsJson;        // the document's "rooms", compact
        std::string gameEntriesJson;  // the document's "gameEntries", compact
        std::vector<int32_t> gameIds;       // the listed games' ids
        std::vector<int32_t> messageGames;  // their message games, in the same order
        std::vector<int32_t> queryValues;   // the game entries' query values (the list login's)
        std::vector<HallLevelGame> levelGames;

        std::map<std::string, int32_t> joinStatus;  // by account
        int32_t otherJoinStatus = 0;
        std::set<std::string> dailyOff;  // accounts whose daily information is switched off
        std::vector<HallMail> mails;
        std::map<std::string, int32_t> clubForms;  // club number -> form code
        std::string clubReply;                     // the text of code 5
        std::vector<HallDayEntry> dayRecords;
        int64_t reliefAmount = 0;
        int64_t reliefBelow = 0;
        int reliefPerDay = 0;

        const HallLevelGame* FindLevels(int32_t messageGame) const;
        bool IsListed(int32_t gameId) const;
        bool HasQueryValue(int32_t value) const;
    };

    // The form codes 60041 answers, as the client's hall tells them apart.
    inline constexpr int32_t kFormCodes[] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5, -6};
    inline constexpr int32_t kFormReplyCode = 5;  // carries the club's reply text
    inline constexpr size_t kLevelsPerRow = 3;
    inline constexpr int kMostVariantSeats = 8;

    bool ReadHallGames(const std::string& text, const tablehost::TableCatalogue& tables, HallGames* games, std::string* error);
    bool LoadHallGames(const std::string& path, const tablehost::TableCatalogue& tables, HallGames* games, std::string* error);
    // False with the fault when the configuration document holds a game list of its own.
    bool ConfigLeavesGameLists(const std::string& configDocument, std::string* error);
    // The configuration document with the hall's game lists, every room pointed at
    // 127.0.0.1:gamePort.
    std::string WithGameLists(const std::string& configDocument, const HallGames& games, int gamePort);
}
