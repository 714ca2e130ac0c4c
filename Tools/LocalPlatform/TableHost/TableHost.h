#pragma once
// [SECTION] The local platform's table host: the tables of every table game in its catalogue
// (TableCatalogue.h), on the game server's thread, with each game's rules plugged in
// (TableRules.h). The host does seats, the turn clock, bots, accounts and refusals; the rules
// do the game. Message ids are messageGame * 10000 + code.
//   - 5000 (game login): the header's user id must have signed in at the web host, else the
//     session is refused (30001 {"Type":-1}) and the connection closed. The answer is 5002:
//     the message game's levels (from the catalogue's first row of it, offering every row's
//     entry as a variant, named at the entry's place in the variant list) with table switch 1
//     and, where every row seats alike, a title part per level whose second value is that
//     seat count (no text: the hall's title stays empty). A user whose seat is in a hand is seated back
//     on this connection (below). The user's other connections no longer play (a seat they
//     held moves to this one); the platform ends them (TableHostOptions::loggedIn).
//   - 5001 {level, mode: the entry, extra}: the player sits at the level's first table that
//     waits between hands with a seat no player holds (else a new table); bots take the
//     empty seats; the host sends the seat list (5005 kind 2), the deal, then the sign-in
//     reply 3 of type 2 with the player's record. A player between hands who joins again
//     changes tables; one in a hand is sent the whole table again.
//   - A message game named in the options' list halls shows the seats of its table instead:
//     its 5002 lays them out as seat rows (layout 1; variant 0 is the first row's table with
//     its seats) and the login is followed by the sign-in reply of type 1 (to the room list),
//     unless the user holds a seat (seated back, above).
//   - 5001 {level, mode 0, extra: a seat from 0} (the list hall's seat pick): the player sits
//     in that seat at the message game's first row's first waiting table of the level (else a
//     new table), in place of its bot; a seat past the table's or one another player holds is
//     refused with a notice and changes nothing.
//   - The rules' codes (5004): judged by the rules first; a refused message changes nothing,
//     is answered to its sender only in the game's form and counted in the log.
//   - The turn clock runs for a seat a player holds; at its end the host plays the bot's move
//     for the seat, and after two time-outs in a row puts it in automatic play (told to every
//     seat). Bots and seats in automatic play move after the think time (--bot-delay).
//   - A game's own clock (TableRules::TableClock, a betting time): its full time whoever holds
//     the turn's seat, every seat's moves within it leave it running, and its end (the rules'
//     time-out move) is no seat's time-out. The rules are told each seat's coins before a deal.
//   - A hand's end: the score times the level's stake goes to the accounts in one write, then
//     (after a pause for the last play) the round's end as the rules write it, 5008, and the
//     seat list with the new coins; after the settlement's time the table waits (5009, then
//     each player's record in the sign-in reply of type 2: seated between hands, which the
//     client's leave needs after table switch 1), and after a pause the next hand is dealt,
//     led by the last winner.
//   - A game whose clients tell they are ready (TableRules::ReadyWaitSeconds) deals each hand
//     once every connected player's client has (a table message the rules take), or when the
//     wait ends.
//   - 5003 between hands: the sign-in reply of type 0 (the hall), the seat freed. In a hand it
//     is refused with a server notice. A connection that closes in a hand leaves its seat to
//     automatic play (5010 kind 3 to the others); the bot plays it to the end and the
//     settlement reaches the account. The same user's game login while the hand runs seats
//     it back: 5002, the seat list, the whole table, the sign-in reply of type 2, out of
//     automatic play (5010 kind 2).
//   - Every deal is logged with the platform's seed and the hand's number, from which its
//     shuffle is drawn (DealRandom.h), so any hand can be dealt again.
//   - Rooms. 5011 {Room: {Rules: {TotalRounds, GameId: the entry (0: the message game's first
//     row), OptionText, ...}}} opens a room for 1 to 99 rounds under a six-digit number drawn
//     from the seed; its owner is the first member and gets the room (5016, state 5 until the
//     start) and its membership (5017 mode 0). 5013 {Text1: the number} joins it: the joiner
//     gets 5016 and 5017 mode 0, the others 5017 (mode 1). 5012, 5014 and 5015 false answer 5016; 5015 true from the owner starts it: bots take
//     the free seats (5017 mode 0 with every member) and the members are seated as at a join
//     (their player records carry the room in `TableValue`).
//     Each hand's score times the row's first level's stake goes into the room's rounds (5018
//     mode 1, then 5016), not to the accounts; after the last round every player's total is
//     paid in one write and the room ends (the room-end update 5025, with its end time, as
//     at an owner's leaving before the start) and its table closes. 5020
//     {Kind, GameId} answers the user's open or latest room (none: no Room). The room's option
//     text reaches its rules through TableGame::optionText. A refused room request (a body that
//     does not read, an unknown or ended number, a full or started room, a second room, a
//     start by another than the owner or a second start) changes nothing and is answered with
//     a server notice. A member's connection that closes before the start leaves the room (the
//     owner's ends it); after the start the seat plays on in automatic play to the room's end,
//     and a leave (5003) is refused until then.
// Frames with a bad checksum, from a connection before its game login, or naming another user
// than its login are dropped and counted. Not thread-safe: every call comes on the game
// server's thread (Refusals may be read from any).

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace loopback
{
    class ServerControl;
    struct Frame;
}

namespace tablehost
{
    // The accounts the host seats and pays; the platform's account store behind it.
    class TableAccounts
    {
    public:
        struct CoinChange
        {
            int32_t userId = 0;
            int64_t delta = 0;
            int64_t after = 0;  // filled by ApplyCoins
        };

        virtual ~TableAccounts() = default;
        // The account and its player record (JSON) of a user id that signed in.
        virtual bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const = 0;
        // Every change in one write; coins never go below 0. False, with nothing changed, when
        // it cannot be saved.
        virtual bool ApplyCoins(std::vector<CoinChange>* changes) = 0;
    };

    inline constexpr int32_t kMostRoomRounds = 99;  // the most rounds a room may be opened for

    struct TableHostOptions
    {
        uint64_t seed = 0;
        double botDelay = 0.6;         // a bot's think time
        double roundEndSeconds = 2.0;  // the last play shown before the settlement
        double settleSeconds = 10.0;   // the settlement's countdown, to the waiting table
        double nextHandSeconds = 3.0;  // the waiting table, to the next deal
        double turnSeconds = 0.0;      // above 0: every turn's clock (scripted runs on slow machines); else the rules'
        int32_t roomRounds = 0;        // above 0: every room's round count (scripted rooms to their end); else the owner's
        std::vector<int32_t> listHalls;  // message games whose hall lists their table's seats
        std::function<void(const std::string& line)> log;  // empty: standard error
        // After each game login the host accepts (the user's older connections forgotten):
        // where the platform ends the user's game connections elsewhere.
        std::function<void(loopback::ServerControl& server, int connection, int32_t userId)> loggedIn;
    };

    class TableHost
    {
    public:
        TableHost(const TableCatalogue& catalogue, const std::vector<RulesKind>& kinds, TableAccounts& accounts,
                  const TableHostOptions& options);
        ~TableHost();
        TableHost(const TableHost&) = delete;
        TableHost& operator=(const TableHost&) = delete;

        // False with the row and the fault when a row names no kind, or its kind refuses it.
        static bool CheckCatalogue(const TableCatalogue& catalogue, const std::vector<RulesKind>& kinds, std::string* error);

        // The message ids the host answers.
        std::vector<int32_t> MessageIds() const;
        void OnFrame(loopback::ServerControl& server, const loopback::Frame& frame);
        void OnClose(loopback::ServerControl& server, int connection);

        // Client messages refused or dropped so far.
        int64_t Refusals() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> m_Impl;
    };
}
