/*
 * Runs game tables on the loopback game server: it takes frames from connections, seats players
 * and bots, drives each hand by timers and sends out the results. OnFrame ties a connection to a
 * user through the login, then hands later frames to joining, leaving, the rooms or the table's
 * rules. A table goes from waiting to playing, round end, settling and back; the rules object
 * judges the moves, while the host keeps seats, clocks and coins. Hall tables settle with the
 * accounts after each hand, a room's table once at the room's end. Timers find tables by id, since
 * a table may have closed meanwhile.
 */
#include "Tools/LocalPlatform/TableHost/TableHost.h"

#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "Game/Session/Pack/PackMemberNames.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/PackBodies.h"

namespace tablehost
{
    namespace
    {
        // Game codes (message id = message game * 10000 + code) and plain message ids.
        constexpr int32_t kGameLoginCode = 5000;
        constexpr int32_t kJoinCode = 5001;
        constexpr int32_t kTableEntryCode = 5002;
        constexpr int32_t kLeaveCode = 5003;
        constexpr int32_t kSeatListCode = 5005;
        constexpr int32_t kRoundEndCode = 5008;
        constexpr int32_t kSeatsWaitingCode = 5009;
        constexpr int32_t kPlayerStateCode = 5010;
        constexpr int32_t kSignInReplyId = 3;
        constexpr int32_t kServerNoticeId = 1;

        // The type in a sign-in reply says where the client goes: to the table, with the player's
        // seated record attached, to the hall after a leave, or to the room list after a login to
        // a list hall without a seat.
        constexpr int32_t kSignInToTable = 2;
        constexpr int32_t kSignInToHall = 0;
        constexpr int32_t kSignInToRoomList = 1;
        constexpr int32_t kLayoutLevelRows = 0;
        constexpr int32_t kLayoutSeatRows = 1;  // the list hall: a row per seat of its table
        constexpr int32_t kSessionRefused = -1;
        constexpr int32_t kAnySeat = -1;       // 5001's extra from the hall's level rows
        // Entry 0 alone is not a seat pick: together with an extra of -1 it goes through the
        // catalogue lookup like any other entry.
        constexpr int32_t kSeatPickEntry = 0;  // 5001's entry in the list hall's seat pick
        constexpr int32_t kSeatListWhole = 2;
        constexpr int32_t kSeatListAllSeats = -1;
        constexpr int32_t kTableSwitchEnter = 1;  // the first table message puts the user at the table
        constexpr int32_t kPlayerAway = 3;        // 5010: the seat's player is gone, the bot plays
        constexpr int32_t kPlayerBack = 2;        // 5010: the player plays again
        constexpr int32_t kSeatedState = 2;
        constexpr int kPlayerSlots = 6;
        constexpr int kKeySlot = 4;  // the slot 5010 finds a player by
        constexpr int32_t kLevelOpen = 1;
        constexpr int32_t kNoTitleValue = 0;  // a title part's first and third values, which no table reads
        // A bot's user id is this base plus the table's id times 10 plus its seat from 1: seat 3
        // of table 7 is 900073. Ten ids a table are enough for the 8 seats a catalogue row may
        // have at most, so the bots of two such tables do not share an id.
        constexpr int32_t kBotUserIdBase = 900000;
        constexpr int32_t kBotIdsPerTable = 10;
        constexpr int64_t kBotCoins = 100000;
        constexpr int kTimeOutsToAutoPlay = 2;

        // Rooms: opened (5011), joined by number (5013), asked for their record (5012, 5014,
        // 5015 false), started by the owner (5015 true), queried (5020); the host sends the
        // record (5016; at the room's end, however it ends, 5025, on which a table that waits for
        // it asks for the room's result), the membership (5017) and each round's result (5018).
        constexpr int32_t kOpenRoomCode = 5011;
        constexpr int32_t kRoomRequestCode = 5012;
        constexpr int32_t kJoinRoomCode = 5013;
        constexpr int32_t kRoomRequest2Code = 5014;
        constexpr int32_t kRoomFlagCode = 5015;
        constexpr int32_t kRoomUpdateCode = 5016;
        constexpr int32_t kRoomEndCode = 5025;
        constexpr int32_t kRoomMembersCode = 5017;
        constexpr int32_t kRoundsCode = 5018;
        constexpr int32_t kRoomQueryCode = 5020;
        constexpr int32_t kMembersWhole = 0;  // 5017's modes
        constexpr int32_t kMemberJoined = 1;
        constexpr int32_t kMemberLeft = 2;
        constexpr int32_t kRoundOne = 1;         // 5018's mode: one round, added or replaced
        constexpr int32_t kRoomAwaitsStart = 5;  // the room's state until its owner starts it
        constexpr int32_t kRoomRunning = 0;
        // A draw from 0 to 899999 on top of the first number covers 100000 to 999999, which keeps
        // the text at six digits without padding.
        constexpr uint32_t kRoomNumberFirst = 100000;  // six digits
        constexpr uint32_t kRoomNumberCount = 900000;
        constexpr int kRoomNumberTries = 64;
        constexpr uint64_t kRoomNumberStream = ~0ull;  // no hand has this number
        constexpr size_t kEndedRoomsKept = 64;         // for the room query after a room's end

        namespace notices
        {
            constexpr const char kJoinUnreadable[] = "无法加入牌桌";
            constexpr const char kNoSuchGame[] = "没有这个游戏";
            constexpr const char kNoSuchLevel[] = "没有这个场次";
            constexpr const char kTooFewCoins[] = "金币不足，不能进入此场";
            constexpr const char kTooManyCoins[] = "金币超出此场上限";
            constexpr const char kNoSuchSeat[] = "没有这个座位";
            constexpr const char kSeatTaken[] = "这个座位已有人";
            constexpr const char kLeaveInHand[] = "牌局进行中，不能离开";
            constexpr const char kNotSaved[] = "结算保存失败，金币未变";
            constexpr const char kRoomUnreadable[] = "房间请求无法识别";
            constexpr const char kBadRoundCount[] = "房间局数不正确";
            constexpr const char kNoSuchRoom[] = "房间不存在";
            constexpr const char kRoomFull[] = "房间已满";
            constexpr const char kRoomStarted[] = "房间已开始";
            constexpr const char kInARoom[] = "你已在房间中";
            constexpr const char kAtATable[] = "牌局进行中，不能进入房间";
            constexpr const char kNotInARoom[] = "你不在房间中";
            constexpr const char kOnlyOwnerStarts[] = "只有房主可以开始";
            constexpr const char kRoomNotOver[] = "房间未结束，不能离开";
            constexpr const char kNoRooms[] = "房间无法建立";
        }

        // The local time as the client's date records read it ("o" text, no zone).
        std::string LocalTimeText()
        {
            const time_t now = time(nullptr);
            tm local;
            localtime_r(&now, &local);
            char text[40];
            // The fraction is seven fixed zeros, as the clock is read in whole seconds.
            strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S.0000000", &local);
            return text;
        }

        std::string Compact(const JsonValue& value)
        {
            JsonStringBuffer buffer;
            JsonCompactWriter writer(buffer);
            value.Accept(writer);
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        std::string TextBody(const char* member, const std::string& text)
        {
            // Written through the JSON writer, so that quotes and control characters in the text
            // are escaped.
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(member);
            w.String(text.data(), (rapidjson::SizeType)text.size());
            w.EndObject();
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        std::string NoticeBody(const std::string& text) { return TextBody(packnames::ServerText::Text, text); }

        // 0 when the record does not parse, has no coins member or has one that is not an integer;
        // Join then measures that 0 against the level's bounds.
        int64_t CoinsOf(const std::string& playerJson)
        {
            JsonDocument player;
            player.Parse(playerJson.c_str(), playerJson.size());
            if (player.HasParseError() || !player.IsObject())
                return 0;
            const auto coins = player.FindMember(packnames::PlayerInfoBase::Coins);
            return coins != player.MemberEnd() && coins->value.IsInt64() ? coins->value.GetInt64() : 0;
        }

        std::string NicknameOf(const std::string& playerJson)
        {
            JsonDocument player;
            player.Parse(playerJson.c_str(), playerJson.size());
            if (player.HasParseError() || !player.IsObject())
                return std::string();
            const auto name = player.FindMember(packnames::PlayerInfoBase::Nickname);
            return name != player.MemberEnd() && name->value.IsString() ? std::string(name->value.GetString(), name->value.GetStringLength())
                                                                         : std::string();
        }
    }

    // With plainId set, Route sends the code as the whole message id instead of working the
    // message game into it, so the notice has the same id at every table.
    Outgoing ServerNotice(int seat, const std::string& text)
    {
        Outgoing notice;
        notice.seat = seat;
        notice.code = kServerNoticeId;
        notice.plainId = true;
        notice.body = NoticeBody(text);
        return notice;
    }

    // The state behind TableHost and the handlers that change it. Apart from the refusal counter
    // nothing here is atomic or locked, so frames, closes and timers must arrive one at a time.
    // Timer callbacks keep a pointer to this object, so it has to outlive the timers it sets.
    struct TableHost::Impl
    {
        // kEmpty is a passing state: FillWithBots turns free seats into bots before the next seat
        // list goes out.
        enum class Holder { kEmpty, kBot, kPlayer };
        // The stages follow in this order and then start over. A player can change or leave a hall
        // table only in kWaiting; the timers of the round end, the settlement and the pause check
        // that the table is still in their stage before they act.
        enum class Stage { kWaiting, kPlaying, kRoundEnd, kSettling };

        // A seat is freed and refilled by assigning a fresh Seat, so a new field needs a default
        // that fits an empty seat.
        struct Seat
        {
            Holder holder = Holder::kEmpty;
            int32_t userId = 0;
            std::string account;
            // Taken when the player sits down; PlayerRecord lays the seat's own coins and name
            // over it rather than asking the accounts again.
            std::string record;  // the account's player record
            std::string nickname;
            int64_t coins = 0;
            int connection = 0;  // 0: the player's connection is gone
            bool autoPlay = false;
            // Turns in a row that the clock has ended for the player. A move, a switch of
            // automatic play, a return to the seat or a new deal sets it back to 0.
            int timeOuts = 0;
        };

        // One table, of the hall or of a room. Its game points at a row of the catalogue or at
        // Room::game, and tables of the same game are recognised by that address, so the row must
        // neither move nor go away before the table does.
        struct Table
        {
            int id = 0;
            const TableGame* game = nullptr;
            int level = 0;
            std::unique_ptr<TableRules> rules;
            std::vector<Seat> seats;
            Stage stage = Stage::kWaiting;
            // The hand's number, counted over all tables of the host; with the seed it picks the
            // random stream of the deal.
            uint64_t hand = 0;
            int clockTimer = 0;   // the turn clock or a bot's think time
            int stageTimer = 0;   // the round's end, the settlement, the next deal
            uint64_t moves = 0;   // a timer set before the latest move does nothing
            // What the last hand changed per seat, in coins: filled at the hand's end and handed
            // to the rules by ShowSettlement.
            std::vector<int64_t> deltas;
            int room = 0;  // the room whose table it is; 0 for the hall's tables
            bool dealPending = false;  // the next deal waits for the players' clients (stageTimer)
        };

        // A room: its catalogue row with the room's option text, a member per seat (the
        // owner first), the finished rounds' scores; coins move once, at its end.
        struct RoomMember
        {
            int32_t userId = 0;  // 0: a free seat
            std::string name;
            bool bot = false;
        };

        // The members' order is the seats' order: member i sits at seat i + 1, and each row of
        // roundScores uses the same index. Until it starts, a room takes members; once started it
        // has a table until it ends; after that it stays in the list for queries only.
        struct Room
        {
            int id = 0;
            std::string number;
            TableGame game;  // the catalogue row, with the room's option text
            loopback::CreateRoomRequest rules;
            int32_t ownerId = 0;
            std::vector<RoomMember> members;
            std::vector<std::vector<int32_t>> roundScores;  // coins per member slot
            // Counts from 1 while a round is played and is 0 between rounds.
            int currentRound = 0;
            bool started = false;
            bool ended = false;
            int table = 0;
            std::string startTime, endTime;
        };

        // Who signed in on a connection (its game login), and where it sits.
        struct Link
        {
            int32_t userId = 0;
            std::string account;
            // Table, seat and room are 0 for none, which works because the ids of tables and rooms
            // start at 1 and so do seat numbers.
            int table = 0;
            int seat = 0;
            int room = 0;  // the open room the user is in
        };

        // A reference, not a copy: the hall's tables keep pointers to its rows, so the catalogue
        // must outlive the host and stay unchanged.
        const TableCatalogue& catalogue;
        std::vector<RulesKind> kinds;
        TableAccounts& accounts;
        TableHostOptions options;
        std::map<int, Link> links;
        // Held by pointer so that a Table keeps its address when others are added or removed.
        std::vector<std::unique_ptr<Table>> tables;
        int nextTable = 1;
        uint64_t hands = 0;
        // Atomic, so that Refusals can read it while a handler counts on another thread.
        std::atomic<int64_t> refusals{0};
        // Held by pointer because the table of a started room points at that room's game row,
        // which must not move when the vector grows.
        std::vector<std::unique_ptr<Room>> rooms;  // open ones, and the last ended ones
        std::map<int32_t, int> lastRoomOf;         // a user's latest room, for the room query
        int nextRoom = 1;
        DealRandom roomNumbers;

        // Room numbers draw from a stream of their own, so opening a room does not shift any deal,
        // and the same seed gives the same numbers in the same order.
        Impl(const TableCatalogue& c, const std::vector<RulesKind>& k, TableAccounts& a, const TableHostOptions& o)
            : catalogue(c), kinds(k), accounts(a), options(o), roomNumbers(HandSeed(o.seed, kRoomNumberStream))
        {
        }

        // [SECTION] Logging and sending
        void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
        {
            // A line longer than 1023 characters is cut, not overrun.
            char line[1024];
            va_list args;
            va_start(args, format);
            vsnprintf(line, sizeof(line), format, args);
            va_end(args);
            if (options.log)
                options.log(line);
            else
                fprintf(stderr, "table host: %s\n", line);
        }

        // Message game 1 and code 5005 give 15005.
        static int32_t Id(int32_t messageGame, int32_t code) { return messageGame * wire::kGameIdFactor + code; }
        static int32_t Id(const Table& table, int32_t code) { return Id(table.game->messageGame, code); }

        void SendNotice(loopback::ServerControl& server, int connection, const char* text)
        {
            server.Send(connection, loopback::FrameSpec(kServerNoticeId, NoticeBody(text)));
        }

        // The rules address their messages by seat, counted from 1. A message for a number out of
        // range, for a bot or for a player without a connection is dropped; a player who returns
        // catches up through the rules' Snapshot instead.
        void Route(loopback::ServerControl& server, const Table& table, const Outbox& out)
        {
            for (const Outgoing& o : out)
            {
                if (o.seat < 1 || o.seat > (int)table.seats.size())
                    continue;
                const Seat& seat = table.seats[(size_t)o.seat - 1];
                if (seat.holder == Holder::kPlayer && seat.connection != 0)
                    server.Send(seat.connection, loopback::FrameSpec(o.plainId ? o.code : Id(table, o.code), o.body));
            }
        }

        // The exception is a seat number from 1, so its default of 0 leaves nobody out.
        void ToPlayers(loopback::ServerControl& server, const Table& table, int32_t code, const std::string& body, int except = 0)
        {
            for (size_t i = 0; i < table.seats.size(); ++i)
                if (table.seats[i].holder == Holder::kPlayer && table.seats[i].connection != 0 && (int)i + 1 != except)
                    server.Send(table.seats[i].connection, loopback::FrameSpec(Id(table, code), body));
        }

        // The seat a user holds (a user holds one at most), or nullptr.
        Table* FindSeatOf(int32_t userId, int* seatNumber)
        {
            // A player whose connection is gone still holds the seat, which is what lets a new
            // login find it. When nothing is found, seatNumber is left as it was.
            for (const auto& t : tables)
                for (size_t i = 0; i < t->seats.size(); ++i)
                    if (t->seats[i].holder == Holder::kPlayer && t->seats[i].userId == userId)
                    {
                        *seatNumber = (int)i + 1;
                        return t.get();
                    }
            return nullptr;
        }

        // Id 0, the value of a link at no table, matches none. Timers use this to learn whether
        // their table still exists.
        Table* FindTable(int id)
        {
            for (const auto& t : tables)
                if (t->id == id)
                    return t.get();
            return nullptr;
        }

        void Refused(const char* what, int connection)
        {
            const int64_t count = ++refusals;
            Log("refused %s from connection %d (%" PRId64 " refused in all)", what, connection, count);
        }

        // [SECTION] Records
        std::string PlayerRecord(const Table& table, int seatNumber) const
        {
            // The account's own record is the base, so members the host does not deal with reach
            // the client as they are; the values of the seat are then laid over it.
            const Seat& seat = table.seats[(size_t)seatNumber - 1];
            namespace names = packnames::PlayerInfoBase;
            JsonDocument player;
            // A bot has no account record and starts from an empty object.
            player.Parse(seat.record.empty() ? "{}" : seat.record.c_str());
            if (player.HasParseError() || !player.IsObject())
                player.SetObject();
            auto& a = player.GetAllocator();
            // Overwrites a member that is there and adds one that is not, so that a key does not
            // come twice. StringRef keeps only the pointer to the name, so names passed here must
            // outlive the document; the nickname below is copied through the allocator instead.
            auto set = [&](const char* name, JsonValue value) {
                const auto m = player.FindMember(name);
                if (m != player.MemberEnd())
                    m->value = value;
                else
                    player.AddMember(rapidjson::StringRef(name), value, a);
            };
            set(names::Place, JsonValue(seatNumber - 1));
            set(names::UserId, JsonValue(seat.userId));
            // The record's second id: the tile tables find a seat's player (and its name) by it.
            set(names::PlayerId, JsonValue(seat.userId));
            set(names::Nickname, JsonValue(seat.nickname.c_str(), (rapidjson::SizeType)seat.nickname.size(), a));
            set(names::Coins, JsonValue(seat.coins));
            set(names::State, JsonValue(kSeatedState));
            // A room's seat: the client knows by it that it sits at a room's table (its room
            // panel and its room-end query follow the room's rounds).
            if (table.room != 0)
                set(names::TableValue, JsonValue(table.room));
            // Six slots, all -1 but the one at index 4: user 1234 gives [-1,-1,-1,-1,1234,-1].
            JsonValue slots(rapidjson::kArrayType);
            for (int i = 0; i < kPlayerSlots; ++i)
                slots.PushBack(JsonValue(i == kKeySlot ? seat.userId : -1), a);
            set(names::Slots, std::move(slots));
            return Compact(player);
        }

        // The records are joined as finished JSON text, in seat order. Empty seats are skipped,
        // which shifts nobody, as each record tells its own place.
        std::string SeatList(const Table& table) const
        {
            namespace names = packnames::PlayerListChange;
            std::string players;
            for (int s = 1; s <= (int)table.seats.size(); ++s)
                if (table.seats[(size_t)s - 1].holder != Holder::kEmpty)
                    players += (players.empty() ? "" : ",") + PlayerRecord(table, s);
            return std::string("{\"") + names::Kind + "\":" + std::to_string(kSeatListWhole) + ",\"" + names::Seat + "\":" +
                   std::to_string(kSeatListAllSeats) + ",\"" + names::Players + "\":[" + players + "]}";
        }

        // The player goes in as raw JSON, so it must be a complete object; an empty text leaves
        // the member out.
        std::string SignInReply(int32_t type, const std::string& player) const
        {
            namespace names = packnames::SignInResult;
            return std::string("{\"") + names::Type + "\":" + std::to_string(type) + (player.empty() ? "" : std::string(",\"") + names::Player + "\":" + player) + "}";
        }

        std::string PlayerState(int32_t key, int32_t kind) const
        {
            namespace names = packnames::PlayerStateChange;
            return std::string("{\"") + names::Key + "\":" + std::to_string(key) + ",\"" + names::Kind + "\":" + std::to_string(kind) + "}";
        }

        bool IsListHall(int32_t messageGame) const
        {
            for (int32_t game : options.listHalls)
                if (game == messageGame)
                    return true;
            return false;
        }

        // The seat count every row of a message game shares, or 0 when they differ.
        static int32_t SharedSeatCount(const std::vector<const TableGame*>& rows)
        {
            // Taking front() needs at least one row. Rows of 3, 3 and 4 seats give 0; rows of 3
            // and 3 give 3.
            for (const TableGame* row : rows)
                if (row->seats != rows.front()->seats)
                    return 0;
            return rows.front()->seats;
        }

        // The message game's levels as the hall shows them, every entry a variant. A list
        // hall's variant 0 is the table its seat pick sits at (the first row's), so the hall
        // shows a row per seat of it.
        // seatedEntry: the entry of the table the user is seated at (0: none), which the reply
        // names so that a returning player's client opens that table's scene.
        std::string TableEntry(int32_t messageGame, int32_t seatedEntry = 0) const
        {
            // Needs a message game with at least one row, as front() is used throughout; OnFrame
            // drops the frames of any other before they reach the login.
            const bool listHall = IsListHall(messageGame);
            namespace names = packnames::TableConfig;
            namespace level_names = packnames::LevelRecord;
            namespace variant_names = packnames::VariantRecord;
            const std::vector<const TableGame*> rows = catalogue.OfMessageGame(messageGame);
            JsonStringBuffer buffer;
            JsonCompactWriter w(buffer);
            w.StartObject();
            w.Key(names::levelMode);
            w.Int(0);
            w.Key(names::levelRecords);
            w.StartArray();
            // The first row's levels stand for the whole message game; the other rows appear in
            // them only through their entries.
            for (const TableLevel& level : rows.front()->levels)
            {
                w.StartObject();
                // The rate is what the client multiplies a round's units by: the stake the
                // host settles them at.
                w.Key(level_names::rate);
                w.Int((int)level.stake);
                w.Key(level_names::fee);
                w.Int(0);
                w.Key(level_names::minCoins);
                w.Int64(level.minCoins);
                w.Key(level_names::maxCoins);
                w.Int64(level.maxCoins);
                w.Key(level_names::openCode);
                w.Int(kLevelOpen);
                w.Key(level_names::baseAmount);
                w.Int64(level.stake);
                w.Key(level_names::variantIds);
                w.StartArray();
                for (const TableGame* row : rows)
                    w.Int(row->entry);
                w.EndArray();
                w.EndObject();
            }
            w.EndArray();
            w.Key(names::roomCount);
            w.Int(0);
            // A title part per level, its second value the level's seat count (the 136-tile
            // table counts its seat players by it). A message game whose rows seat differently
            // has no one count a level could carry: it gets none, as its tables count by their
            // own rules or their room.
            if (const int32_t seats = SharedSeatCount(rows); seats > 0)
            {
                namespace part_names = packnames::TitlePart;
                w.Key(names::titleParts);
                w.StartArray();
                for (size_t level = 0; level < rows.front()->levels.size(); ++level)
                {
                    w.StartObject();
                    w.Key(part_names::part);
                    w.String("");
                    w.Key(part_names::valueA);
                    w.Int(kNoTitleValue);
                    w.Key(part_names::valueB);
                    w.Int(seats);
                    w.Key(part_names::valueC);
                    w.Int(kNoTitleValue);
                    w.EndObject();
                }
                w.EndArray();
            }
            w.Key(names::entryCount);
            w.Int(0);
            w.Key(names::tableValue);
            w.Int(0);
            w.Key(names::ruleText);
            w.String("");
            // The hall names a variant by its id's place in this list: ids no row has are
            // nameless.
            int32_t highest = 0;
            for (const TableGame* row : rows)
                highest = row->entry > highest ? row->entry : highest;
            w.Key(names::variants);
            w.StartArray();
            // Ids run from 0 to the highest entry, gaps included, because the place in the list is
            // the id: entries 1 and 3 give four records, of which 0 and 2 have no name and a count
            // of 0.
            for (int32_t id = 0; id <= highest; ++id)
            {
                const TableGame* row = nullptr;
                for (const TableGame* r : rows)
                    row = r->entry == id ? r : row;
                if (listHall && id == kSeatPickEntry)
                    row = rows.front();
                w.StartObject();
                w.Key(variant_names::count);
                w.Int(row != nullptr ? row->seats : 0);
                w.Key(variant_names::name);
                w.String(row != nullptr ? row->name.c_str() : "");
                w.EndObject();
            }
            w.EndArray();
            w.Key(names::layoutKind);
            w.Int(listHall ? kLayoutSeatRows : kLayoutLevelRows);
            w.Key(names::gameId);
            // Without a seated table the reply names the first row's entry.
            w.Int(seatedEntry != 0 ? seatedEntry : rows.front()->entry);
            w.Key(names::excludeLastLevel);
            w.Int(0);
            w.Key(names::tableSwitch);
            w.Int(kTableSwitchEnter);
            w.EndObject();
            return std::string(buffer.GetString(), buffer.GetSize());
        }

        // [SECTION] The game login
        void Login(loopback::ServerControl& server, const loopback::Frame& frame, int32_t messageGame)
        {
            // A repeated login on the same connection also starts from a blank link; its room and
            // seat are found again by user id further down. The link has to be stored before those
            // steps, which write the room, table and seat into it, and the table entry goes out
            // before the room's record or the seat.
            Link link;
            std::string record;
            // The accounts decide who is signed in: a user they do not know is told so first and
            // then loses the connection, and no link is made.
            if (!accounts.FindSignedIn(frame.userId, &link.account, &record))
            {
                Log("game login of user %d refused: not signed in at the web host", frame.userId);
                ++refusals;
                server.Send(frame.connection, loopback::FrameSpec(wire::kSessionStartId, std::string("{\"") + packnames::SessionReply::Type +
                                                                                            "\":" + std::to_string(kSessionRefused) + "}"));
                server.Close(frame.connection);
                return;
            }
            link.userId = frame.userId;
            links[frame.connection] = link;
            Log("\"%s\" logged in to message game %d on connection %d", link.account.c_str(), messageGame, frame.connection);
            ForgetOlderConnections(link.userId, frame.connection);
            if (options.loggedIn)
                options.loggedIn(server, frame.connection, link.userId);
            int seatNumber = 0;
            Table* seated = FindSeatOf(link.userId, &seatNumber);
            // A seat at a table of another message game is not named in the reply, as its entry
            // means nothing in this game's list. The player is still put back at that table below.
            const int32_t seatedEntry = seated != nullptr && seated->game->messageGame == messageGame ? seated->game->entry : 0;
            server.Send(frame.connection, loopback::FrameSpec(Id(messageGame, kTableEntryCode), TableEntry(messageGame, seatedEntry)));
            if (Room* room = OpenRoomOfUser(link.userId); room != nullptr && room->game.messageGame == messageGame)
            {
                // The new link names no room yet. Without this, ToMembers, which picks receivers
                // by the link's room, would pass the connection by.
                links[frame.connection].room = room->id;
                SendRoom(server, frame.connection, *room);
            }
            if (Table* table = seated; table != nullptr)
                SeatBack(server, *table, seatNumber, frame.connection);
            else if (IsListHall(messageGame))
                server.Send(frame.connection, loopback::FrameSpec(kSignInReplyId, SignInReply(kSignInToRoomList, "")));
        }

        // The user logged in again on another connection: the older ones no longer hold the
        // user or a seat (their close frees none; SeatBack moves the seat). Ending them is
        // the platform's (options.loggedIn), over every game of the game server.
        void ForgetOlderConnections(int32_t userId, int newer)
        {
            // erase gives the next element, so the loop steps on by itself only over the links it
            // keeps.
            for (auto it = links.begin(); it != links.end();)
            {
                if (it->first == newer || it->second.userId != userId)
                {
                    ++it;
                    continue;
                }
                Log("\"%s\" logged in again on connection %d: connection %d no longer plays", it->second.account.c_str(), newer, it->first);
                it = links.erase(it);
            }
        }

        // A seat's player on a connection again: it sees the whole table and plays on.
        void SeatBack(loopback::ServerControl& server, Table& table, int seatNumber, int connection)
        {
            // Serves a new login as well as a join sent while the player is held at a table. The
            // client gets the seat list, then the rules' snapshot of the hand, then its own seated
            // record. Missed turns are forgiven, and automatic play ends if a hand is on.
            Seat& seat = table.seats[(size_t)seatNumber - 1];
            const int old = seat.connection;
            seat.connection = connection;
            Link& link = links[connection];
            link.table = table.id;
            link.seat = seatNumber;
            // The connection the seat was on before must not act for it any more: once its link is
            // gone, its later close finds nothing and leaves the seat alone.
            if (old != 0 && old != connection)
                ForgetOlderConnections(seat.userId, connection);
            Log("\"%s\" is back at table %d seat %d", seat.account.c_str(), table.id, seatNumber);
            server.Send(connection, loopback::FrameSpec(Id(table, kSeatListCode), SeatList(table)));
            Outbox out;
            table.rules->Snapshot(seatNumber, out);
            Route(server, table, out);
            server.Send(connection, loopback::FrameSpec(kSignInReplyId, SignInReply(kSignInToTable, PlayerRecord(table, seatNumber))));
            seat.timeOuts = 0;
            // Outside kPlaying there is no turn to give back, and DealHand clears the flag for the
            // next hand anyway.
            if (seat.autoPlay && table.stage == Stage::kPlaying)
            {
                seat.autoPlay = false;
                Outbox autoOff;
                table.rules->SetAutoPlay(seatNumber, false, autoOff);
                Route(server, table, autoOff);
                ToPlayers(server, table, kPlayerStateCode, PlayerState(seat.userId, kPlayerBack), seatNumber);
                // The timer that is running may be the short one for automatic play; setting it
                // again gives the player a full turn. A clock of the whole table is not the seat's
                // to restart.
                if (table.rules->TurnSeat() == seatNumber && !table.rules->TableClock())
                    ScheduleTurn(server, table);
            }
        }

        // [SECTION] Joining, leaving, closing
        void Join(loopback::ServerControl& server, const loopback::Frame& frame, int32_t messageGame, Link& link)
        {
            namespace names = packnames::ReqG5001;
            // Checks come first and changes last: until the old seat is freed, a refusal leaves
            // the player where it was. After that the table is found or made, the seat is filled,
            // bots take the rest and the hand is started.
            JsonDocument body;
            body.Parse(frame.body.c_str(), frame.body.size());
            // Members at their default (0) are left out, as the client's records write them.
            auto integer = [&](const char* key, int32_t* out) {
                // An unreadable body fails at the first member asked for; a missing or null member
                // keeps the 0 its variable was given.
                if (body.HasParseError() || !body.IsObject())
                    return false;
                const auto m = body.FindMember(key);
                if (m == body.MemberEnd() || m->value.IsNull())
                    return true;
                if (!m->value.IsInt())
                    return false;
                *out = m->value.GetInt();
                return true;
            };
            int32_t level = 0, entry = 0, extra = 0;
            if (!integer(names::level, &level) || !integer(names::mode, &entry) || !integer(names::extra, &extra))
            {
                Refused("a join that does not read", frame.connection);
                return SendNotice(server, frame.connection, notices::kJoinUnreadable);
            }
            // The list hall's seat pick names no entry but a seat (from 0): it sits at the
            // message game's first row.
            const bool seatPick = entry == kSeatPickEntry && extra != kAnySeat;
            const TableGame* game = nullptr;
            if (seatPick)
            {
                const std::vector<const TableGame*> rows = catalogue.OfMessageGame(messageGame);
                game = rows.empty() ? nullptr : rows.front();
            }
            else
                game = catalogue.Find(messageGame, entry);
            if (game == nullptr)
            {
                Refused("a join of a game the catalogue does not have", frame.connection);
                return SendNotice(server, frame.connection, notices::kNoSuchGame);
            }
            if (level < 0 || level >= (int)game->levels.size())
            {
                Refused("a join of a level the game does not have", frame.connection);
                return SendNotice(server, frame.connection, notices::kNoSuchLevel);
            }
            // The extra counts seats from 0: at a table of 3 seats it may be 0, 1 or 2.
            if (seatPick && (extra < 0 || extra >= game->seats))
            {
                Refused("a seat pick of a seat the table does not have", frame.connection);
                return SendNotice(server, frame.connection, notices::kNoSuchSeat);
            }
            // The user's seat, on this connection or another: in a hand the player is seated
            // back there; between hands the player changes tables (once the new one is sure).
            int heldSeat = 0;
            Table* current = FindSeatOf(link.userId, &heldSeat);
            // A room's table keeps its players between hands too, until its last round is over.
            if (current != nullptr && (current->stage != Stage::kWaiting || current->room != 0))
                return SeatBack(server, *current, heldSeat, frame.connection);
            // A room that has not started has no table yet, so the seat check above does not catch
            // its members.
            if (OpenRoomOfUser(link.userId) != nullptr)
            {
                Refused("a join from a member of a room", frame.connection);
                return SendNotice(server, frame.connection, notices::kInARoom);
            }
            std::string account, record;
            if (!accounts.FindSignedIn(link.userId, &account, &record))
                return;
            const int64_t coins = CoinsOf(record);
            const TableLevel& bounds = game->levels[(size_t)level];
            // Both bounds are inclusive: a level of 0 to 100000 admits 100000 and refuses 100001.
            if (coins < bounds.minCoins || coins > bounds.maxCoins)
            {
                Refused("a join of a level outside the player's coins", frame.connection);
                return SendNotice(server, frame.connection, coins < bounds.minCoins ? notices::kTooFewCoins : notices::kTooManyCoins);
            }
            // Kept as a number, since FreeSeat may destroy the table that current points at.
            const int leftTable = current != nullptr ? current->id : 0;
            Table* table = nullptr;
            int seatNumber = 0;
            if (seatPick)
            {
                // The seat picked at the level's first waiting table (the one the list shows);
                // a seat another player holds is refused before anything changes.
                table = FirstWaiting(*game, level);
                // The picked seat may be the very one the player holds now; it is about to be
                // freed, so it is not taken.
                const bool mine = table != nullptr && table->id == leftTable && heldSeat == extra + 1;
                if (table != nullptr && table->seats[(size_t)extra].holder == Holder::kPlayer && !mine)
                {
                    Refused("a seat pick of a seat another player holds", frame.connection);
                    return SendNotice(server, frame.connection, notices::kSeatTaken);
                }
                seatNumber = extra + 1;
            }
            // The refusals are all behind at this point. If no other connected player sits there,
            // the table closes and current must not be used again.
            if (current != nullptr)
                FreeSeat(server, *current, heldSeat);
            if (seatPick)
                table = FirstWaiting(*game, level);  // freeing the old seat may have closed it
            // Without a pick, the player gets the first waiting table of this row and level that
            // has a seat no player holds. The table just left is passed over, so a join from a
            // waiting table moves the player to another one.
            for (const auto& t : tables)
            {
                // Comparing the row's address also keeps hall joins away from rooms' tables, which
                // point at their room's own copy of the row.
                if (seatPick || t->game != game || t->level != level || t->stage != Stage::kWaiting || t->id == leftTable)
                    continue;
                // A seat with a bot counts as free: the player takes its place.
                for (size_t i = 0; i < t->seats.size() && seatNumber == 0; ++i)
                    if (t->seats[i].holder != Holder::kPlayer)
                        seatNumber = (int)i + 1;
                if (seatNumber != 0)
                {
                    table = t.get();
                    break;
                }
            }
            if (table == nullptr)
            {
                table = NewTable(*game, level);
                seatNumber = seatPick ? extra + 1 : 1;
            }
            Seat& seat = table->seats[(size_t)seatNumber - 1];
            // Wipes the bot that sat here, its coins and flags included, before the player's
            // values go in.
            seat = Seat();
            seat.holder = Holder::kPlayer;
            seat.userId = link.userId;
            seat.account = account;
            seat.record = record;
            seat.nickname = NicknameOf(record);
            seat.coins = coins;
            seat.connection = frame.connection;
            link.table = table->id;
            link.seat = seatNumber;
            FillWithBots(*table);
            Log("\"%s\" sits at table %d seat %d (entry %d, level %d)", account.c_str(), table->id, seatNumber, game->entry, level);
            ToPlayers(server, *table, kSeatListCode, SeatList(*table));
            // The seat's reply (its record seated) before the deal: the deal's table messages
            // then put the client's own record in the table state, in which its table takes
            // the messages queued while its scene loaded; after them, the seated record would
            // leave them queued for good.
            server.Send(frame.connection, loopback::FrameSpec(kSignInReplyId, SignInReply(kSignInToTable, PlayerRecord(*table, seatNumber))));
            // Nobody else has to come first, as bots hold the other seats. At a table that pauses
            // between hands this cuts the pause short, since the pending timer is cancelled on the
            // way; a deal already waiting for its players is left to itself.
            StartHand(server, *table);
        }

        // Tables lie in the order they were opened, so calling this again gives the same table as
        // long as it waits and stays open. Gives nullptr when none does.
        Table* FirstWaiting(const TableGame& game, int level)
        {
            for (const auto& t : tables)
                if (t->game == &game && t->level == level && t->stage == Stage::kWaiting)
                    return t.get();
            return nullptr;
        }

        // The table keeps the row by address, so game must outlive it. The level serves as an
        // index later and is not checked here, so callers pass one that the row has.
        Table* NewTable(const TableGame& game, int level)
        {
            for (const RulesKind& kind : kinds)
                if (game.rules == kind.name)
                {
                    auto table = std::make_unique<Table>();
                    table->id = nextTable++;
                    table->game = &game;
                    table->level = level;
                    table->rules = kind.make(game);
                    table->seats.resize((size_t)game.seats);
                    table->deltas.assign((size_t)game.seats, 0);
                    tables.push_back(std::move(table));
                    return tables.back().get();
                }
            return nullptr;  // CheckCatalogue refused such a row at start
        }

        // Seats that already have a bot or a player stay as they are, so this can be called after
        // each change of seats.
        void FillWithBots(Table& table)
        {
            for (size_t i = 0; i < table.seats.size(); ++i)
            {
                Seat& seat = table.seats[i];
                if (seat.holder != Holder::kEmpty)
                    continue;
                // The first name no other seat of the table goes by.
                std::string name;
                // Players' nicknames are compared too, so a bot does not sit under the name of a
                // player at its table. When every candidate is taken the name stays empty.
                for (const std::string& candidate : table.game->bots)
                {
                    bool taken = false;
                    for (const Seat& other : table.seats)
                        taken = taken || (other.holder != Holder::kEmpty && other.nickname == candidate);
                    if (!taken)
                    {
                        name = candidate;
                        break;
                    }
                }
                seat = Seat();
                seat.holder = Holder::kBot;
                seat.userId = kBotUserIdBase + table.id * kBotIdsPerTable + (int32_t)i + 1;
                seat.nickname = name;
                seat.coins = kBotCoins;
            }
        }

        // The seat's player leaves a table that waits between hands: a bot takes the seat, or,
        // with no player left, the table goes.
        void FreeSeat(loopback::ServerControl& server, Table& table, int seatNumber)
        {
            // The table may be destroyed on return, so callers must not touch their reference
            // afterwards.
            Seat& seat = table.seats[(size_t)seatNumber - 1];
            // The link is cleared so that the connection's next message or its close does not
            // reach a seat that by then belongs to another.
            if (seat.connection != 0)
                if (auto link = links.find(seat.connection); link != links.end())
                    link->second.table = link->second.seat = 0;
            Log("\"%s\" leaves table %d seat %d", seat.account.c_str(), table.id, seatNumber);
            seat = Seat();
            // Only players with a connection keep a table open; bots alone do not.
            bool players = false;
            for (const Seat& s : table.seats)
                players = players || (s.holder == Holder::kPlayer && s.connection != 0);
            if (!players)
                return CloseTable(server, table);
            FillWithBots(table);
            ToPlayers(server, table, kSeatListCode, SeatList(table));
        }

        void CloseTable(loopback::ServerControl& server, Table& table)
        {
            // The timers go first; a callback that ran all the same would find no table of this id
            // and do nothing.
            server.CancelTimer(table.clockTimer);
            server.CancelTimer(table.stageTimer);
            for (auto& link : links)
                if (link.second.table == table.id)
                    link.second.table = link.second.seat = 0;
            Log("table %d closes", table.id);
            // Copied, because the table is destroyed in the course of the erase, while the id is
            // still being compared with the others.
            const int id = table.id;
            tables.erase(std::remove_if(tables.begin(), tables.end(), [id](const std::unique_ptr<Table>& t) { return t->id == id; }), tables.end());
        }

        void Leave(loopback::ServerControl& server, const loopback::Frame& frame, Link& link)
        {
            // A player at no table has link.table 0, so nothing is found and the answer is simply
            // the reply that leads to the hall.
            Table* table = FindTable(link.table);
            if (table != nullptr && table->stage != Stage::kWaiting)
            {
                Refused("a leave while the hand runs", frame.connection);
                return SendNotice(server, frame.connection, notices::kLeaveInHand);
            }
            if (table != nullptr && table->room != 0)
            {
                Refused("a leave while the room runs", frame.connection);
                return SendNotice(server, frame.connection, notices::kRoomNotOver);
            }
            if (table != nullptr)
                FreeSeat(server, *table, link.seat);
            server.Send(frame.connection, loopback::FrameSpec(kSignInReplyId, SignInReply(kSignInToHall, "")));
        }

        void Closed(loopback::ServerControl& server, int connection)
        {
            // Nothing is found for a connection that never logged in, or whose user has since
            // logged in on another one.
            const auto found = links.find(connection);
            if (found == links.end())
                return;
            // A copy, as the entry is erased before the room and the table are dealt with; that
            // also keeps the closed connection out of the messages they send.
            const Link link = found->second;
            links.erase(found);
            // Only a room that has not started loses its member this way; in a started one the
            // seat stays the member's and is played automatically.
            if (Room* room = OpenRoomOf(link); room != nullptr && !room->started)
            {
                bool stays = false;  // the same user on another connection
                for (const auto& other : links)
                    stays = stays || (other.second.userId == link.userId && other.second.room == room->id);
                if (!stays)
                    LeaveUnstartedRoom(server, *room, link.userId);
            }
            Table* table = FindTable(link.table);
            if (table == nullptr)
                return;
            Seat& seat = table->seats[(size_t)link.seat - 1];
            // The seat has moved to a newer connection, and its player must not be marked as gone.
            if (seat.connection != connection)
                return;
            // Between hands nothing is owed, so a hall seat goes at once. During a hand it stays
            // the player's, so that the score still reaches the account, and BackToWaiting frees
            // it afterwards.
            if (table->stage == Stage::kWaiting && table->room == 0)
            {
                seat.connection = 0;
                return FreeSeat(server, *table, link.seat);
            }
            seat.connection = 0;
            Log("\"%s\" at table %d seat %d is gone: the seat plays on in automatic play", seat.account.c_str(), table->id, link.seat);
            if (table->stage != Stage::kPlaying)
                return;
            ToPlayers(server, *table, kPlayerStateCode, PlayerState(seat.userId, kPlayerAway), link.seat);
            if (!seat.autoPlay)
            {
                seat.autoPlay = true;
                Outbox out;
                table->rules->SetAutoPlay(link.seat, true, out);
                Route(server, *table, out);
            }
            // The pending timer may be the player's long turn clock; this replaces it with the
            // bot's delay. A clock of the whole table is left running.
            if (table->rules->TurnSeat() == link.seat && !table->rules->TableClock())
                ScheduleTurn(server, *table);
        }

        // [SECTION] Hands, turns and the clock
        // Every player's client that is connected has told the rules it is ready.
        bool PlayersReady(const Table& table) const
        {
            // Bots and players without a connection are not waited for.
            for (size_t i = 0; i < table.seats.size(); ++i)
                if (table.seats[i].holder == Holder::kPlayer && table.seats[i].connection != 0 && !table.rules->Ready((int)i + 1))
                    return false;
            return true;
        }

        // The next hand: at once, or once the players' clients are ready (within the rules' wait).
        void StartHand(loopback::ServerControl& server, Table& table)
        {
            // A second join while the deal is pending must not start the wait over.
            if (table.dealPending)
                return;
            const double wait = table.rules->ReadyWaitSeconds();
            if (wait <= 0.0 || PlayersReady(table))
                return DealHand(server, table);
            server.CancelTimer(table.stageTimer);
            // TableMessage deals early once the last player reports ready, and DealHand then
            // clears the flag and cancels this timer. The stage stays kWaiting meanwhile, so
            // players can still sit down or leave.
            table.dealPending = true;
            const int id = table.id;
            Log("table %d waits up to %.1f s for its players to be ready", table.id, wait);
            table.stageTimer = server.SetTimer(wait, [this, id](loopback::ServerControl& s) {
                if (Table* t = FindTable(id); t != nullptr && t->dealPending)
                    DealHand(s, *t);
            });
        }

        void DealHand(loopback::ServerControl& server, Table& table)
        {
            // A deal may come from the pause's timer, from the wait for ready players, from a join
            // or from a message; cancelling here keeps a second one from following it.
            server.CancelTimer(table.stageTimer);
            table.stageTimer = 0;
            table.dealPending = false;
            table.hand = ++hands;
            for (Seat& seat : table.seats)
            {
                seat.autoPlay = false;
                seat.timeOuts = 0;
            }
            // With two finished rounds this one is round 3. The hall's tables have room 0, for
            // which FindRoom gives nullptr.
            if (Room* room = FindRoom(table.room); room != nullptr)
            {
                room->currentRound = (int)room->roundScores.size() + 1;
                ToMembers(server, *room, kRoomUpdateCode, loopback::RoomInfoBody(Sample(*room)));
            }
            // Told before the deal, so that the rules have each seat's coins when they deal.
            for (size_t i = 0; i < table.seats.size(); ++i)
                table.rules->SeatCoins((int)i + 1, table.seats[i].coins);
            // The stream depends only on the seed and the hand's number, both of which are in the
            // log line below, so the same stream can be drawn again from them.
            DealRandom random(HandSeed(options.seed, table.hand));
            Outbox out;
            table.rules->Deal(random, out);
            table.stage = Stage::kPlaying;
            // Makes any turn timer set before this deal stale.
            ++table.moves;
            Log("table %d deals hand %" PRIu64 " (seed %" PRIu64 ", hand %" PRIu64 "): %s", table.id, table.hand, options.seed, table.hand,
                table.rules->DealSummary().c_str());
            Route(server, table, out);
            // A room's member whose connection went plays on in automatic play.
            for (size_t i = 0; i < table.seats.size(); ++i)
                if (table.seats[i].holder == Holder::kPlayer && table.seats[i].connection == 0)
                {
                    // The loop at the top cleared the flag for each seat, so it is set again here,
                    // after the deal's messages have gone out.
                    table.seats[i].autoPlay = true;
                    Outbox autoOn;
                    table.rules->SetAutoPlay((int)i + 1, true, autoOn);
                    Route(server, table, autoOn);
                }
            ScheduleTurn(server, table);
        }

        // Replaces whatever the clock timer was set for. Without a running hand, or with a turn
        // number outside the seats, no timer is set, and the table then waits for a message.
        void ScheduleTurn(loopback::ServerControl& server, Table& table)
        {
            server.CancelTimer(table.clockTimer);
            table.clockTimer = 0;
            const int turn = table.rules->TurnSeat();
            if (table.stage != Stage::kPlaying || turn < 1 || turn > (int)table.seats.size())
                return;
            const Seat& seat = table.seats[(size_t)turn - 1];
            // True when the host moves for the seat: it is a bot's, in automatic play or without a
            // connection. The end of a clock for the whole table is treated as a timeout instead,
            // even when the seat on turn is a bot's.
            const bool forSeat = !table.rules->TableClock() && (seat.holder != Holder::kPlayer || seat.autoPlay || seat.connection == 0);
            const int id = table.id;
            const uint64_t moves = table.moves;
            // The delay is chosen in this order: the bot's delay when the host plays the seat, the
            // option's turn length if it is above 0, else what the rules make of the row's
            // turnSeconds. The callback looks the table up again and acts only if no counted move
            // has come since and the turn is still the same seat's.
            table.clockTimer = server.SetTimer(forSeat ? options.botDelay : options.turnSeconds > 0.0 ? options.turnSeconds : table.rules->TurnSeconds(table.game->turnSeconds), [this, id, turn, moves, forSeat](loopback::ServerControl& s) {
                Table* t = FindTable(id);
                if (t != nullptr && t->moves == moves && t->rules->TurnSeat() == turn)
                    PlayForSeat(s, *t, turn, !forSeat);
            });
        }

        // The bot's move for the seat: a bot's own, automatic play's, or the clock's at its end.
        void PlayForSeat(loopback::ServerControl& server, Table& table, int seatNumber, bool timedOut)
        {
            // The timer that led here has fired, so its number is dropped.
            table.clockTimer = 0;
            Seat& seat = table.seats[(size_t)seatNumber - 1];
            // Read before Apply, which may take the hand out of the phase that the clock belonged
            // to.
            const bool tableClock = table.rules->TableClock();
            Outbox out;
            // TimeoutMove is for a clock that ran out, BotMove for a seat the host is playing.
            if (!table.rules->Apply(seatNumber, timedOut ? table.rules->TimeoutMove(seatNumber) : table.rules->BotMove(seatNumber), out))
            {
                Log("table %d: the bot's move for seat %d was refused by the rules; the table's clock stops", table.id, seatNumber);
                return;
            }
            ++table.moves;
            Route(server, table, out);
            // The end of a clock for the whole table is not counted against a single seat.
            if (timedOut && !tableClock)
            {
                ++seat.timeOuts;
                Log("table %d seat %d ran out of time (%d in a row)", table.id, seatNumber, seat.timeOuts);
                // The second timeout in a row turns automatic play on, so that the table stops
                // waiting a full turn for this seat each time. After the last move of a hand it is
                // left off, as the next deal would clear it anyway.
                if (seat.timeOuts >= kTimeOutsToAutoPlay && !seat.autoPlay && !table.rules->HandOver())
                {
                    seat.autoPlay = true;
                    Outbox autoOn;
                    table.rules->SetAutoPlay(seatNumber, true, autoOn);
                    Route(server, table, autoOn);
                }
            }
            AfterMove(server, table);
        }

        void AfterMove(loopback::ServerControl& server, Table& table)
        {
            // The scene's pause holds the table's clock (a turn or the hand's end cancels it).
            if (const double scene = table.rules->SceneSecondsAfterMove(); scene > 0.0)
            {
                // Whatever comes next, a turn or the hand's end, waits for the pause. If another
                // counted move arrives first, the count no longer matches and this callback does
                // nothing, because that move goes through AfterMove itself.
                server.CancelTimer(table.clockTimer);
                const int id = table.id;
                const uint64_t moves = table.moves;
                table.clockTimer = server.SetTimer(scene, [this, id, moves](loopback::ServerControl& s) {
                    Table* t = FindTable(id);
                    if (t == nullptr || t->moves != moves || t->stage != Stage::kPlaying)
                        return;
                    t->clockTimer = 0;
                    ContinueAfterMove(s, *t);
                });
                return;
            }
            ContinueAfterMove(server, table);
        }

        // The end of the hand is asked about before the next turn, since a finished hand needs no
        // turn clock.
        void ContinueAfterMove(loopback::ServerControl& server, Table& table)
        {
            if (table.rules->HandOver())
                HandEnded(server, table);
            else
                ScheduleTurn(server, table);
        }

        // Judge gives the verdict on the message, and a kMove still has to pass Apply before it
        // counts. An accepted message leaves through one of the returns inside the switch, while a
        // break, from a refused verdict or a refused Apply, leads to the shared refusal at the
        // end.
        void TableMessage(loopback::ServerControl& server, const loopback::Frame& frame, int32_t code, Link& link)
        {
            Table* table = FindTable(link.table);
            if (table == nullptr)
                return Refused("a table message from a player at no table", frame.connection);
            const int seatNumber = link.seat;
            Seat& seat = table->seats[(size_t)seatNumber - 1];
            const Judgement judgement = table->rules->Judge(seatNumber, code, frame.body);
            // Clock and turn are read before Apply, to be compared with what the move leaves
            // behind.
            const bool clockRuns = table->rules->TableClock();
            const int turnBefore = table->rules->TurnSeat();
            Outbox out;
            switch (judgement.verdict)
            {
                case Verdict::kMove:
                {
                    if (!table->rules->Apply(seatNumber, judgement.move, out))
                        break;
                    if (!judgement.reason.empty())
                        Log("table %d seat %d: %s", table->id, seatNumber, judgement.reason.c_str());
                    // A move within the table's clock (a bet) leaves that clock running.
                    if (clockRuns && table->rules->TableClock())
                        return Route(server, *table, out);
                    // An acknowledgement neither restarts the turn's clock nor counts as the
                    // seat playing: a client that only acknowledges still times out.
                    if (judgement.noPlay)
                    {
                        Route(server, *table, out);
                        // This acknowledgement may be the one that the pending deal was waiting
                        // for.
                        if (table->dealPending && PlayersReady(*table))
                            DealHand(server, *table);
                        return;
                    }
                    // So does a move of another seat that leaves the turn where it was (a call,
                    // a look, an acknowledgement): starting the clock again would let one
                    // player hold another's turn open for as long as they keep sending.
                    const bool turnKept = seatNumber != turnBefore && table->rules->TurnSeat() == turnBefore;
                    // A seat that makes a move has shown that its player is there, whether or not
                    // the turn moved on.
                    seat.timeOuts = 0;
                    // With the count unchanged, the running timer of the seat on turn stays valid;
                    // raising it would make that timer do nothing when it fires.
                    if (!turnKept)
                        ++table->moves;
                    Route(server, *table, out);
                    if (table->dealPending && PlayersReady(*table))
                        return DealHand(server, *table);
                    // A move a game takes after its hand is over (a hand shown at the
                    // settlement) is told, and settles nothing again.
                    if (table->stage != Stage::kPlaying)
                        return;
                    // A move can end the hand and still leave the turn number as it was; that case
                    // has to go on to AfterMove.
                    if (turnKept && !table->rules->HandOver())
                        return;
                    return AfterMove(server, *table);
                }
                case Verdict::kAutoPlayOn:
                case Verdict::kAutoPlayOff:
                    // The player's own switch. Setting the clock again swaps the full turn for the
                    // bot's delay, or back, but only when it is this seat's turn and the clock is
                    // the seat's.
                    seat.autoPlay = judgement.verdict == Verdict::kAutoPlayOn;
                    seat.timeOuts = 0;
                    table->rules->SetAutoPlay(seatNumber, seat.autoPlay, out);
                    Route(server, *table, out);
                    if (table->rules->TurnSeat() == seatNumber && !table->rules->TableClock())
                        ScheduleTurn(server, *table);
                    return;
                case Verdict::kRefused: break;
            }
            // Counted here and not through Refused, so the line names the table, the seat and the
            // rules' reason in place of the connection.
            const int64_t count = ++refusals;
            Log("table %d seat %d: refused %s (%" PRId64 " refused in all)", table->id, seatNumber,
                judgement.reason.empty() ? "a move the rules would not apply" : judgement.reason.c_str(), count);
            // Apply may have written messages before it refused; they must not go out together
            // with the refusal.
            out.clear();
            table->rules->Refuse(seatNumber, judgement, out);
            Route(server, *table, out);
        }

        // [SECTION] Settlement
        void HandEnded(loopback::ServerControl& server, Table& table)
        {
            // The scores are settled at once but shown only after the round end's pause. The new
            // stage keeps a late message from ending the hand a second time, because TableMessage
            // stops short of AfterMove unless the stage is kPlaying.
            server.CancelTimer(table.clockTimer);
            table.clockTimer = 0;
            table.stage = Stage::kRoundEnd;
            // Units per seat, not coins: 4 units at a stake of 10 are 40 coins.
            const std::vector<int64_t> units = table.rules->Settle();
            const int64_t stake = table.game->levels[(size_t)table.level].stake;
            if (table.room != 0)
                RoomRoundEnded(table, units, stake);
            else
                SettleHand(server, table, units, stake);
            const int id = table.id;
            table.stageTimer = server.SetTimer(options.roundEndSeconds, [this, id](loopback::ServerControl& s) {
                if (Table* t = FindTable(id); t != nullptr && t->stage == Stage::kRoundEnd)
                    ShowSettlement(s, *t);
            });
        }

        // A hall table's hand: the score times the stake to the accounts, in one write.
        void SettleHand(loopback::ServerControl& server, Table& table, const std::vector<int64_t>& units, int64_t stake)
        {
            // Only players' seats go to the accounts, those without a connection included; a bot's
            // coins live in its seat alone.
            std::vector<TableAccounts::CoinChange> changes;
            for (size_t i = 0; i < table.seats.size(); ++i)
                if (table.seats[i].holder == Holder::kPlayer)
                {
                    TableAccounts::CoinChange change;
                    change.userId = table.seats[i].userId;
                    // A seat that the rules gave no units for counts as 0.
                    change.delta = (i < units.size() ? units[i] : 0) * stake;
                    changes.push_back(change);
                }
            // With no players there is nothing to write, which counts as saved. Otherwise the
            // accounts get the list by pointer, and each player's balance after the write is read
            // back from it below.
            const bool saved = changes.empty() || accounts.ApplyCoins(&changes);
            if (!saved)
                Log("table %d hand %" PRIu64 ": the accounts cannot be saved; no coins change", table.id, table.hand);
            std::string line;
            for (size_t i = 0; i < table.seats.size(); ++i)
            {
                Seat& seat = table.seats[i];
                const int64_t owed = (i < units.size() ? units[i] : 0) * stake;
                // This stays the value for a player whose write failed, so the change shown for
                // that seat is 0.
                int64_t after = seat.coins;
                // A bot does not go below 0: with 30 coins and a loss of 50 it ends at 0.
                if (seat.holder == Holder::kBot)
                    after = seat.coins + owed < 0 ? 0 : seat.coins + owed;
                for (const TableAccounts::CoinChange& change : changes)
                    if (saved && seat.holder == Holder::kPlayer && change.userId == seat.userId)
                        after = change.after;
                // Worked out from the balances and not from the units, so that bot's loss is shown
                // as 30, not 50.
                table.deltas[i] = after - seat.coins;
                seat.coins = after;
                line += (i ? " " : "") + std::to_string(table.deltas[i]);
            }
            Log("table %d hand %" PRIu64 " settled at stake %" PRId64 ": %s", table.id, table.hand, stake, line.c_str());
            if (!saved)
                for (const Seat& seat : table.seats)
                    if (seat.holder == Holder::kPlayer && seat.connection != 0)
                        SendNotice(server, seat.connection, notices::kNotSaved);
        }

        // The rules' own end of the hand goes out first, then the round-end message, then the seat
        // list, which carries the new coins of a hall table. For a room the round's result
        // follows.
        void ShowSettlement(loopback::ServerControl& server, Table& table)
        {
            table.stage = Stage::kSettling;
            Outbox out;
            table.rules->EndHand(table.deltas, table.game->levels[(size_t)table.level].stake, out);
            Route(server, table, out);
            ToPlayers(server, table, kRoundEndCode, "");
            ToPlayers(server, table, kSeatListCode, SeatList(table));
            if (table.room != 0)
                SendRoomRound(server, table);
            const int id = table.id;
            table.stageTimer = server.SetTimer(options.settleSeconds, [this, id](loopback::ServerControl& s) {
                if (Table* t = FindTable(id); t != nullptr && t->stage == Stage::kSettling)
                    BackToWaiting(s, *t);
            });
        }

        // The stage changes first, so that whatever follows sees a table between hands; then the
        // rules go back, the clients are told, and a hall table frees the seats of absent players.
        // A room's table skips that last step and either ends or goes on to its next round.
        void BackToWaiting(loopback::ServerControl& server, Table& table)
        {
            table.stage = Stage::kWaiting;
            Outbox out;
            table.rules->ToWaiting(out);
            Route(server, table, out);
            ToPlayers(server, table, kSeatsWaitingCode, "");
            // Table switch 1 keeps a client's own record in the table state while table
            // messages come; its record again (seated, between hands) lets it take its leave.
            for (size_t i = 0; i < table.seats.size(); ++i)
                if (table.seats[i].holder == Holder::kPlayer && table.seats[i].connection != 0)
                    server.Send(table.seats[i].connection,
                                loopback::FrameSpec(kSignInReplyId, SignInReply(kSignInToTable, PlayerRecord(table, (int)i + 1))));
            if (table.room != 0)
                return RoomOver(table) ? EndRoom(server, table) : ScheduleNextHand(server, table);
            // Seats whose player went during the hand go now.
            bool freed = false, players = false;
            // Here the count of players can go by seats alone, as the same pass has already
            // emptied those without a connection.
            for (Seat& seat : table.seats)
            {
                if (seat.holder == Holder::kPlayer && seat.connection == 0)
                {
                    Log("\"%s\" leaves table %d after the hand", seat.account.c_str(), table.id);
                    seat = Seat();
                    freed = true;
                }
                players = players || seat.holder == Holder::kPlayer;
            }
            // Without this the bots would go on playing among themselves.
            if (!players)
                return CloseTable(server, table);
            if (freed)
            {
                FillWithBots(table);
                ToPlayers(server, table, kSeatListCode, SeatList(table));
            }
            ScheduleNextHand(server, table);
        }

        // The next hand after the waiting table's pause.
        void ScheduleNextHand(loopback::ServerControl& server, Table& table)
        {
            // A join during the pause starts the hand itself and cancels this timer; the stage
            // check covers a callback that comes after the table has moved on.
            const int id = table.id;
            table.stageTimer = server.SetTimer(options.nextHandSeconds, [this, id](loopback::ServerControl& s) {
                if (Table* t = FindTable(id); t != nullptr && t->stage == Stage::kWaiting)
                    StartHand(s, *t);
            });
        }

        // [SECTION] Rooms
        Room* FindRoom(int id)
        {
            for (const auto& r : rooms)
                if (r->id == id)
                    return r.get();
            return nullptr;
        }

        Room* OpenRoomOf(const Link& link)
        {
            // A started room still counts as open; only an ended one does not.
            Room* room = FindRoom(link.room);
            return room != nullptr && !room->ended ? room : nullptr;
        }

        // The open room a user is a member of (on any connection), or nullptr.
        Room* OpenRoomOfUser(int32_t userId)
        {
            // Slots filled by bots are left out, so only people who opened or joined the room
            // match.
            for (const auto& r : rooms)
                if (!r->ended)
                    for (const RoomMember& m : r->members)
                        if (!m.bot && m.userId == userId)
                            return r.get();
            return nullptr;
        }

        // Turns the room into the record that the room messages are built from. Members keep their
        // slot even when it is free, with user id 0 and an empty name, so the indexes agree with
        // roundScores. Each finished round is listed with the same seats, as nobody changes seat
        // in a room.
        loopback::RoomSample Sample(const Room& room) const
        {
            loopback::RoomSample s;
            s.roomKey = "room-" + room.number;
            s.roomNumber = room.number;
            s.currentRound = room.currentRound;
            s.finishedRounds = (int32_t)room.roundScores.size();
            s.state = room.started ? kRoomRunning : kRoomAwaitsStart;
            s.ownerId = room.ownerId;
            s.ruleKey = room.rules.ruleKey;
            s.limitValue = room.rules.limitValue;
            s.totalRounds = room.rules.totalRounds;
            s.gameId = room.game.entry;
            s.modeFlag = room.rules.modeFlag;
            s.settings = room.rules.settings;
            s.optionText = room.rules.optionText;
            for (size_t i = 0; i < room.members.size(); ++i)
            {
                s.members.push_back({room.members[i].userId, room.members[i].name});
                s.memberSeats.push_back((int32_t)i);
                s.memberVotes.push_back(0);
                s.memberExtra.push_back(0);
            }
            s.roundScores = room.roundScores;
            for (size_t r = 0; r < room.roundScores.size(); ++r)
                s.roundSeats.push_back(s.memberSeats);
            s.startTime = room.startTime;
            s.endTime = room.endTime;
            return s;
        }

        // To every member on a live connection (but `except`).
        void ToMembers(loopback::ServerControl& server, const Room& room, int32_t code, const std::string& body, int32_t except = 0)
        {
            // Goes by links rather than by seats, so it reaches members before there is a table,
            // on any connection whose link names the room.
            for (const RoomMember& m : room.members)
            {
                if (m.bot || m.userId == 0 || m.userId == except)
                    continue;
                for (const auto& [connection, link] : links)
                    if (link.userId == m.userId && link.room == room.id)
                        server.Send(connection, loopback::FrameSpec(Id(room.game.messageGame, code), body));
            }
        }

        void SendRoom(loopback::ServerControl& server, int connection, const Room& room)
        {
            server.Send(connection, loopback::FrameSpec(Id(room.game.messageGame, kRoomUpdateCode), loopback::RoomInfoBody(Sample(room))));
        }

        // The whole membership (5017 mode 0) to a member who just entered: what brings the
        // client's room screen to the room's page.
        void SendMembership(loopback::ServerControl& server, int connection, const Room& room)
        {
            server.Send(connection, loopback::FrameSpec(Id(room.game.messageGame, kRoomMembersCode),
                                                        loopback::RoomMembersBody(kMembersWhole, 0, std::string(), Sample(room))));
        }

        void RoomRefused(loopback::ServerControl& server, const loopback::Frame& frame, const char* what, const char* notice)
        {
            Refused(what, frame.connection);
            SendNotice(server, frame.connection, notice);
        }

        // Whether the user may open or join a room: in no open room and at no table.
        bool MayEnterRoom(loopback::ServerControl& server, const loopback::Frame& frame, const Link& link)
        {
            // Sends the refusal itself, so on false the caller just returns.
            int seat = 0;
            if (OpenRoomOfUser(link.userId) != nullptr)
            {
                RoomRefused(server, frame, "a room request from a member of another room", notices::kInARoom);
                return false;
            }
            if (FindSeatOf(link.userId, &seat) != nullptr)
            {
                RoomRefused(server, frame, "a room request from a player at a table", notices::kAtATable);
                return false;
            }
            return true;
        }

        RoomMember MemberOf(const Link& link)
        {
            RoomMember member;
            member.userId = link.userId;
            std::string account, record;
            // A user who is no longer signed in still becomes a member, only with an empty name.
            member.name = accounts.FindSignedIn(link.userId, &account, &record) ? NicknameOf(record) : std::string();
            return member;
        }

        // A six-digit number no open room has, from the seeded stream.
        bool DrawRoomNumber(std::string* number)
        {
            // Up to 64 draws, each compared with the open rooms; the number of an ended room may
            // come up again. After the last draw fails, number is left unset.
            for (int attempt = 0; attempt < kRoomNumberTries; ++attempt)
            {
                const std::string candidate = std::to_string(kRoomNumberFirst + roomNumbers.Below(kRoomNumberCount));
                bool taken = false;
                for (const auto& r : rooms)
                    taken = taken || (!r->ended && r->number == candidate);
                if (!taken)
                {
                    *number = candidate;
                    return true;
                }
            }
            return false;
        }

        // The seats a room's options choose, when its rules kind reads them; false when the
        // kind has no table of that many seats.
        bool RoomSeats(TableGame* game)
        {
            // A rules kind without roomSeats leaves the row's own seat count in place, and the
            // room passes.
            for (const RulesKind& kind : kinds)
                if (game->rules == kind.name && kind.roomSeats != nullptr)
                {
                    // The new count is tried on a copy, so a refusal leaves the caller's row as it
                    // was.
                    TableGame asked = *game;
                    asked.seats = kind.roomSeats(*game);
                    std::string why;
                    if (!kind.suits(asked, &why))
                    {
                        Log("room options \"%s\" refused: %s", game->optionText.c_str(), why.c_str());
                        return false;
                    }
                    game->seats = asked.seats;
                }
            return true;
        }

        // Refusals come before any change to rooms or links, and the number is drawn after the
        // other checks, so a request that fails one of them uses up no draw.
        void OpenRoom(loopback::ServerControl& server, const loopback::Frame& frame, int32_t messageGame, Link& link)
        {
            loopback::CreateRoomRequest request;
            if (!loopback::ReadCreateRoom(frame.body, &request))
                return RoomRefused(server, frame, "a room opening that does not read", notices::kRoomUnreadable);
            if (request.totalRounds < 1 || request.totalRounds > kMostRoomRounds)
                return RoomRefused(server, frame, "a room opening for a round count out of range", notices::kBadRoundCount);
            // The rules name the hall entry the room plays; none: the message game's first row.
            const std::vector<const TableGame*> rows = catalogue.OfMessageGame(messageGame);
            // The list is not empty here, as OnFrame drops the frames of message games without
            // rows.
            const TableGame* row = request.gameId == 0 ? rows.front() : catalogue.Find(messageGame, request.gameId);
            if (row == nullptr)
                return RoomRefused(server, frame, "a room opening of a game the catalogue does not have", notices::kNoSuchGame);
            // A copy, since the option text and the seat count are this room's alone and must not
            // change the catalogue.
            TableGame game = *row;
            game.optionText = request.optionText;
            if (!RoomSeats(&game))
                return RoomRefused(server, frame, "a room opening whose options ask for seats the game has no table for", notices::kNoSuchGame);
            if (!MayEnterRoom(server, frame, link))
                return;
            // The option overrides what the owner asked for, once the request has passed its own
            // check.
            if (options.roomRounds > 0)
            {
                Log("room rounds %d in place of the owner's %d", options.roomRounds, request.totalRounds);
                request.totalRounds = options.roomRounds;
            }
            std::string number;
            if (!DrawRoomNumber(&number))
            {
                Log("no free room number after %d draws", kRoomNumberTries);
                return RoomRefused(server, frame, "a room opening with no free room number", notices::kNoRooms);
            }
            auto room = std::make_unique<Room>();
            room->id = nextRoom++;
            room->number = number;
            room->game = game;
            room->rules = request;
            room->ownerId = link.userId;
            // One slot per seat, the free ones with user id 0. The owner takes slot 0 and so sits
            // at seat 1.
            room->members.resize((size_t)room->game.seats);
            room->members[0] = MemberOf(link);
            link.room = room->id;
            lastRoomOf[link.userId] = room->id;
            Log("\"%s\" opens room %s (entry %d, %d rounds, options \"%s\")", link.account.c_str(), number.c_str(), row->entry,
                request.totalRounds, request.optionText.c_str());
            // The local pointer is empty after the move; from here on the room is rooms.back().
            rooms.push_back(std::move(room));
            SendRoom(server, frame.connection, *rooms.back());
            SendMembership(server, frame.connection, *rooms.back());
        }

        void JoinRoom(loopback::ServerControl& server, const loopback::Frame& frame, Link& link)
        {
            loopback::EnterRoomRequest request;
            if (!loopback::ReadEnterRoom(frame.body, &request))
                return RoomRefused(server, frame, "a room join that does not read", notices::kRoomUnreadable);
            Room* room = nullptr;
            // The message game has to fit too, so the number of another game's room is answered as
            // unknown.
            for (const auto& r : rooms)
                if (!r->ended && r->number == request.roomNumber && r->game.messageGame == frame.msgId / wire::kGameIdFactor)
                    room = r.get();
            if (room == nullptr)
                return RoomRefused(server, frame, "a room join of a number no open room has", notices::kNoSuchRoom);
            // Asked before the check for a started room, so that a member can fetch the record of
            // a room that is running.
            if (OpenRoomOf(link) == room)
                return SendRoom(server, frame.connection, *room);  // a member asking again
            if (room->started)
                return RoomRefused(server, frame, "a room join of a room that has started", notices::kRoomStarted);
            RoomMember* free = nullptr;
            // The first free slot in order: if the member in slot 1 has left while slot 2 is held,
            // the next to join gets slot 1.
            for (RoomMember& m : room->members)
                if (free == nullptr && m.userId == 0)
                    free = &m;
            if (free == nullptr)
                return RoomRefused(server, frame, "a room join of a full room", notices::kRoomFull);
            if (!MayEnterRoom(server, frame, link))
                return;
            *free = MemberOf(link);
            link.room = room->id;
            lastRoomOf[link.userId] = room->id;
            Log("\"%s\" joins room %s", link.account.c_str(), room->number.c_str());
            SendRoom(server, frame.connection, *room);
            SendMembership(server, frame.connection, *room);
            // The joiner has just been sent the whole membership, so only the others hear of the
            // change. The sample is taken after the slot is filled and shows the new member.
            ToMembers(server, *room, kRoomMembersCode, loopback::RoomMembersBody(kMemberJoined, free->userId, free->name, Sample(*room)), link.userId);
        }

        // 5012, 5014 and 5015: the room's record; 5015 true from the owner starts the room.
        void RoomRequest(loopback::ServerControl& server, const loopback::Frame& frame, int32_t code, Link& link)
        {
            Room* room = OpenRoomOf(link);
            if (room == nullptr)
                return RoomRefused(server, frame, "a room request from a user in no room", notices::kNotInARoom);
            // Only 5015 can start the room; for the other codes, or a body of false, the answer is
            // the record, whichever member asks.
            if (code != kRoomFlagCode || frame.body == "false")
                return SendRoom(server, frame.connection, *room);
            if (frame.body != "true")
                return RoomRefused(server, frame, "a room start that does not read", notices::kRoomUnreadable);
            if (link.userId != room->ownerId)
                return RoomRefused(server, frame, "a room start from a member who is not the owner", notices::kOnlyOwnerStarts);
            if (room->started)
                return RoomRefused(server, frame, "a second start of a room", notices::kRoomStarted);
            StartRoom(server, *room);
        }

        // The owner's start: bots in the free seats, the members seated, the first deal.
        void StartRoom(loopback::ServerControl& server, Room& room)
        {
            // A room plays at level 0 of its row, whose stake turns units into coins. The table
            // points at room.game, so the room must stay in the list for as long as the table
            // lives.
            Table* table = NewTable(room.game, 0);
            if (table == nullptr)
                return;
            table->room = room.id;
            room.table = table->id;
            room.started = true;
            room.startTime = LocalTimeText();
            for (size_t i = 0; i < room.members.size(); ++i)
            {
                RoomMember& member = room.members[i];
                // Free slots are left for FillWithBots.
                if (member.userId == 0)
                    continue;
                Seat& seat = table->seats[i];
                std::string record;
                accounts.FindSignedIn(member.userId, &seat.account, &record);
                seat.holder = Holder::kPlayer;
                seat.userId = member.userId;
                seat.record = record;
                seat.nickname = member.name;
                seat.coins = CoinsOf(record);
                // A member without a matching link keeps connection 0, and DealHand then puts the
                // seat in automatic play.
                for (auto& [connection, link] : links)
                    if (link.userId == member.userId && link.room == room.id)
                    {
                        seat.connection = connection;
                        link.table = table->id;
                        link.seat = (int)i + 1;
                    }
            }
            FillWithBots(*table);
            // Now the other way round: the bots given to the free seats are copied back into the
            // member slots, so that the records and scores have a user and a name for each seat.
            // The bot mark keeps them out of the room's messages and of the final write to the
            // accounts.
            for (size_t i = 0; i < room.members.size(); ++i)
                if (room.members[i].userId == 0)
                {
                    room.members[i].userId = table->seats[i].userId;
                    room.members[i].name = table->seats[i].nickname;
                    room.members[i].bot = true;
                }
            Log("room %s starts at table %d", room.number.c_str(), table->id);
            // Sent once the bots are in, so that the members see the full table.
            ToMembers(server, room, kRoomMembersCode, loopback::RoomMembersBody(kMembersWhole, 0, std::string(), Sample(room)));
            ToPlayers(server, *table, kSeatListCode, SeatList(*table));
            // Each member's reply before the deal, as at a coin table.
            for (size_t i = 0; i < table->seats.size(); ++i)
                if (table->seats[i].holder == Holder::kPlayer && table->seats[i].connection != 0)
                    server.Send(table->seats[i].connection,
                                loopback::FrameSpec(kSignInReplyId, SignInReply(kSignInToTable, PlayerRecord(*table, (int)i + 1))));
            StartHand(server, *table);
        }

        // A finished hand of a room's table: its coins go into the room's rounds, not yet to
        // the accounts.
        void RoomRoundEnded(Table& table, const std::vector<int64_t>& units, int64_t stake)
        {
            // Seat coins and accounts stay as they are; only the deltas, for the settlement's
            // display, and the room's scores change. As seat i + 1 belongs to member i, the scores
            // need no mapping between the two.
            Room* room = FindRoom(table.room);
            std::vector<int32_t> scores;
            std::string line;
            for (size_t i = 0; i < table.seats.size(); ++i)
            {
                table.deltas[i] = (i < units.size() ? units[i] : 0) * stake;
                scores.push_back((int32_t)table.deltas[i]);
                line += (i ? " " : "") + std::to_string(table.deltas[i]);
            }
            room->roundScores.push_back(scores);
            room->currentRound = 0;
            Log("room %s round %zu of %d: %s", room->number.c_str(), room->roundScores.size(), room->rules.totalRounds, line.c_str());
        }

        void SendRoomRound(loopback::ServerControl& server, const Table& table)
        {
            const Room* room = FindRoom(table.room);
            const loopback::RoomSample sample = Sample(*room);
            // The count of finished rounds is also the number of the one just added: the first is
            // sent as round 1.
            ToMembers(server, *room, kRoundsCode, loopback::RoundsBody(kRoundOne, sample, room->roundScores.size()));
            ToMembers(server, *room, kRoomUpdateCode, loopback::RoomInfoBody(sample));
        }

        bool RoomOver(const Table& table)
        {
            const Room* room = FindRoom(table.room);
            return room != nullptr && (int)room->roundScores.size() >= room->rules.totalRounds;
        }

        // After the last round: each player's total in one write, the room's last record, the
        // table closed.
        void EndRoom(loopback::ServerControl& server, Table& table)
        {
            // The totals add up over the rounds: scores of 40, -20 and 10 go to the account as one
            // change of 30. Members without a connection are settled too, because the loop goes
            // through members and not links.
            Room& room = *FindRoom(table.room);
            std::vector<TableAccounts::CoinChange> changes;
            std::string line;
            for (size_t i = 0; i < room.members.size(); ++i)
            {
                int64_t total = 0;
                for (const std::vector<int32_t>& round : room.roundScores)
                    total += i < round.size() ? round[i] : 0;
                line += (i ? " " : "") + std::to_string(total);
                if (room.members[i].bot || room.members[i].userId == 0)
                    continue;
                TableAccounts::CoinChange change;
                change.userId = room.members[i].userId;
                change.delta = total;
                changes.push_back(change);
            }
            const bool saved = changes.empty() || accounts.ApplyCoins(&changes);
            Log("room %s ends after %zu rounds; totals %s%s", room.number.c_str(), room.roundScores.size(), line.c_str(),
                saved ? "" : "; the accounts cannot be saved: no coins change");
            room.ended = true;
            room.currentRound = 0;
            room.endTime = LocalTimeText();
            // Must come before the links lose their room, because ToMembers finds its receivers by
            // it.
            ToMembers(server, room, kRoomEndCode, loopback::RoomInfoBody(Sample(room)));
            for (auto& [connection, link] : links)
                if (link.room == room.id)
                {
                    if (!saved)
                        SendNotice(server, connection, notices::kNotSaved);
                    link.room = 0;
                }
            // The table goes before ended rooms are forgotten, as its game pointer leads into the
            // room, and the next call may already drop that room.
            CloseTable(server, table);
            ForgetEndedRooms();
        }

        // Ended rooms are kept for the room query, the latest few.
        void ForgetEndedRooms()
        {
            size_t ended = 0;
            for (const auto& r : rooms)
                ended += r->ended;
            // Rooms lie in the order they were opened, so among the ended ones the earliest opened
            // goes first. Each pass erases one, and the break is needed because the iterator is no
            // longer valid after the erase.
            while (ended > kEndedRoomsKept)
                for (auto it = rooms.begin(); it != rooms.end(); ++it)
                    if ((*it)->ended)
                    {
                        const int id = (*it)->id;
                        // Entries for the dropped room go with it, so a later query by one of
                        // those users finds no room.
                        for (auto last = lastRoomOf.begin(); last != lastRoomOf.end();)
                            last = last->second == id ? lastRoomOf.erase(last) : std::next(last);
                        rooms.erase(it);
                        --ended;
                        break;
                    }
        }

        // A member's connection closes before the room starts: the member leaves; the owner's
        // leaving ends the room for everyone.
        void LeaveUnstartedRoom(loopback::ServerControl& server, Room& room, int32_t userId)
        {
            // A member who is not the owner leaves a free slot for the next to join, and the
            // method returns there. For the owner the loop runs to its end and the room is closed
            // below.
            for (RoomMember& m : room.members)
                if (m.userId == userId)
                {
                    // Copied before the slot is cleared, as the message to the others names who
                    // left.
                    const std::string name = m.name;
                    m = RoomMember();
                    Log("user %d leaves room %s before its start", userId, room.number.c_str());
                    if (userId != room.ownerId)
                        return ToMembers(server, room, kRoomMembersCode, loopback::RoomMembersBody(kMemberLeft, userId, name, Sample(room)));
                }
            room.ended = true;
            room.endTime = LocalTimeText();
            Log("room %s closes: its owner left before the start", room.number.c_str());
            ToMembers(server, room, kRoomEndCode, loopback::RoomInfoBody(Sample(room)));
            for (auto& [connection, link] : links)
                if (link.room == room.id)
                    link.room = 0;
            ForgetEndedRooms();
        }

        void RoomQuery(loopback::ServerControl& server, const loopback::Frame& frame, Link& link)
        {
            int32_t kind = 0, gameId = 0;
            if (!loopback::ReadRoomQuery(frame.body, &kind, &gameId))
                return RoomRefused(server, frame, "a room query that does not read", notices::kRoomUnreadable);
            // Goes by the user's latest room and not by the link, so it also finds a room that has
            // ended. Without one the reply is built from a null record.
            const auto last = lastRoomOf.find(link.userId);
            const Room* room = last != lastRoomOf.end() ? FindRoom(last->second) : nullptr;
            const loopback::RoomSample sample = room != nullptr ? Sample(*room) : loopback::RoomSample();
            server.Send(frame.connection, loopback::FrameSpec(frame.msgId, loopback::RoomQueryReplyBody(kind, gameId, room != nullptr ? &sample : nullptr)));
        }

        // The room messages; false for any other code.
        bool RoomMessage(loopback::ServerControl& server, const loopback::Frame& frame, int32_t code, int32_t messageGame, Link& link)
        {
            // True means the code was a room's, even if the request was refused, so OnFrame does
            // not pass the frame on to the table.
            switch (code)
            {
                case kOpenRoomCode: OpenRoom(server, frame, messageGame, link); return true;
                case kJoinRoomCode: JoinRoom(server, frame, link); return true;
                case kRoomRequestCode:
                case kRoomRequest2Code:
                case kRoomFlagCode: RoomRequest(server, frame, code, link); return true;
                case kRoomQueryCode: RoomQuery(server, frame, link); return true;
                default: return false;
            }
        }

        // [SECTION] Intake
        void OnFrame(loopback::ServerControl& server, const loopback::Frame& frame)
        {
            // 15001 splits into message game 1 and code 5001.
            const int32_t messageGame = frame.msgId / wire::kGameIdFactor;
            const int32_t code = frame.msgId % wire::kGameIdFactor;
            // Frames of message games without a row are ignored, with no reply and no count as a
            // refusal.
            if (catalogue.OfMessageGame(messageGame).empty())
                return;
            // Checked before the login, so that a damaged frame cannot tie a connection to a user.
            if (!frame.checksumValid)
                return Refused("a frame with a bad checksum", frame.connection);
            const auto found = links.find(frame.connection);
            // A connection signs in for one user: a login naming another is refused like any
            // frame that does (the seat stays with its connection).
            if (code == kGameLoginCode && (found == links.end() || found->second.userId == frame.userId))
                return Login(server, frame, messageGame);
            if (found == links.end())
                return Refused("a frame before the game login", frame.connection);
            // The reference stays valid while handlers add or erase other links, since a map does
            // not move its elements.
            Link& link = found->second;
            if (frame.userId != link.userId)
                return Refused("a frame naming another user than its login", frame.connection);
            if (code == kJoinCode)
                return Join(server, frame, messageGame, link);
            if (code == kLeaveCode)
                return Leave(server, frame, link);
            if (RoomMessage(server, frame, code, messageGame, link))
                return;
            // Joins, leaves and room codes have been taken by now; what is left is for the table's
            // rules, provided the table belongs to the frame's message game. A player at no table
            // is refused in TableMessage.
            Table* table = FindTable(link.table);
            if (table != nullptr && table->game->messageGame != messageGame)
                return Refused("a table message of another game than the player's table", frame.connection);
            TableMessage(server, frame, code, link);
        }
    };

    // The kinds and options are copied; the catalogue and the accounts are held by reference and
    // must outlive the host.
    TableHost::TableHost(const TableCatalogue& catalogue, const std::vector<RulesKind>& kinds, TableAccounts& accounts,
                         const TableHostOptions& options)
        : m_Impl(new Impl(catalogue, kinds, accounts, options))
    {
    }

    TableHost::~TableHost() = default;

    // To be run on the catalogue before the host takes joins, because they rely on NewTable
    // finding a rules kind for every row. It stops at the first row that fails and names its
    // entry.
    bool TableHost::CheckCatalogue(const TableCatalogue& catalogue, const std::vector<RulesKind>& kinds, std::string* error)
    {
        for (const TableGame& game : catalogue.games)
        {
            const RulesKind* kind = nullptr;
            for (const RulesKind& k : kinds)
                kind = game.rules == k.name ? &k : kind;
            std::string why;
            // A row that fits goes straight on to the next; the two kinds of fault share the
            // message below.
            if (kind == nullptr)
                why = "names rules \"" + game.rules + "\" the host does not have";
            else if (!kind->suits(game, &why))
                why = "does not suit its rules: " + why;
            else
                continue;
            *error = "entry " + std::to_string(game.entry) + " " + why;
            return false;
        }
        return true;
    }

    // Lists the message ids the host handles: its own codes for each row's message game, and the
    // codes that the row's rules take. Rows of the same message game give the same ids again,
    // which add drops, so each id is listed once.
    std::vector<int32_t> TableHost::MessageIds() const
    {
        std::vector<int32_t> ids;
        auto add = [&](int32_t id) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        };
        for (const TableGame& game : m_Impl->catalogue.games)
        {
            for (int32_t code : {kGameLoginCode, kJoinCode, kLeaveCode, kOpenRoomCode, kRoomRequestCode, kJoinRoomCode, kRoomRequest2Code,
                                 kRoomFlagCode, kRoomQueryCode})
                add(Impl::Id(game.messageGame, code));
            for (const RulesKind& kind : m_Impl->kinds)
                if (game.rules == kind.name)
                    for (int32_t code : kind.make(game)->Codes())
                        add(Impl::Id(game.messageGame, code));
        }
        return ids;
    }

    void TableHost::OnFrame(loopback::ServerControl& server, const loopback::Frame& frame) { m_Impl->OnFrame(server, frame); }

    void TableHost::OnClose(loopback::ServerControl& server, int connection) { m_Impl->Closed(server, connection); }

    int64_t TableHost::Refusals() const { return m_Impl->refusals.load(); }
}
