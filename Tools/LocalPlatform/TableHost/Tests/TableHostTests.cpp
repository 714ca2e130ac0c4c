// The table host over its wire, with clients on plain sockets that speak as the client does
// (and as a tampered client would): the game login, seating with bots, the deal, refusals
// that change nothing for anyone, the turn clock and automatic play, a connection that
// closes in a hand and the same account coming back, leaving, and the settlement reaching
// the accounts. What the clients expect is the and the game's rules, read from the
// records the clients receive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/HostRig.h"

namespace table_host_tests
{
    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int32_t kPlayer1 = 100001;
    constexpr int32_t kGuest = 100002;
    constexpr int32_t kLogin = 15000, kJoin = 15001, kEntry = 15002, kLeave = 15003, kTable = 15004, kSeats = 15005, kRoundEnd = 15008,
                      kWaiting = 15009, kPlayerState = 15010;
    constexpr int32_t kNotice = 1, kSignInReply = 3, kSignedInElsewhere = 8;
    constexpr double kWait = 10.0;  // for anything the host does at once, on a loaded machine
    constexpr double kQuiet = 0.3;  // nothing more is to come within this

    std::string Catalogue(double turnSeconds)
    {
        const std::string turn = std::to_string(turnSeconds);
        const std::string levels = "\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000000},{\"stake\":100,\"minCoins\":40000,"
                                   "\"maxCoins\":100000000},{\"stake\":1000,\"minCoins\":400000,\"maxCoins\":100000000}]";
        return "{\"tables\":[{\"entry\":1,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"three\",\"seats\":3,\"turnSeconds\":" + turn +
               ",\"bots\":[\"b1\",\"b2\",\"b3\"]," + levels + "},{\"entry\":2,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"two\",\"seats\":2,"
               "\"turnSeconds\":" + turn + ",\"bots\":[\"b1\"]," + levels + "}]}";
    }

    tablehost::TableHostOptions QuickOptions(uint64_t seed = 42)
    {
        tablehost::TableHostOptions options;
        options.seed = seed;
        options.botDelay = 0.0;
        options.roundEndSeconds = 0.05;
        options.settleSeconds = 0.2;
        options.nextHandSeconds = 60.0;  // a table waits until someone joins
        return options;
    }

    JsonDocument Json(const std::string& text)
    {
        JsonDocument d;
        d.Parse(text.c_str(), text.size());
        return d;
    }

    int64_t CoinsOf(localplatform::AccountStore& accounts, int32_t userId)
    {
        std::string account, player;
        if (!accounts.FindSignedIn(userId, &account, &player))
            return -1;
        const JsonDocument d = Json(player);
        return d.IsObject() && d.HasMember("Coins") ? d["Coins"].GetInt64() : -1;
    }

    // A player on a plain socket, following its table from the records it receives.
    struct Player
    {
        Player(int port, int32_t id, int seatCount) : client(port), userId(id), seats(seatCount), table(seatCount) {}

        host_rig::Client client;
        int32_t userId;
        int seats;
        int mySeat = 0;
        shedhost::TableState table;
        shedhost::CardSet cards;
        std::string lastTableBody;
        std::vector<loopback::Frame> frames;  // every frame received, in order
        bool acting = true;                   // plays its turns (the lowest card to lead, else a pass)
        uint64_t tablesSeen = 0, actedOn = 0;

        bool LogIn()
        {
            if (client.Next(kWait).msgId != wire::kSessionCheckId)
                return false;
            client.Send(wire::kSessionStartId, "", userId);
            if (client.Next(kWait).msgId != wire::kSessionStartId)
                return false;
            client.Send(kLogin, "{}", userId);
            return Take(client.Until(kEntry, kWait)).msgId == kEntry;
        }

        // The join: the seat list, the deal and the sign-in reply of type 2, in that order.
        // A level below 0 leaves the member out (the client's form of level 0).
        bool Join(int entry, int level)
        {
            return JoinWith((level >= 0 ? "{\"level\":" + std::to_string(level) + "," : std::string("{")) + "\"mode\":" + std::to_string(entry) +
                            ",\"extra\":-1}");
        }
        // The list hall's seat pick, 5001 {0, 0, seat}, as the client writes it (members at 0
        // left out).
        bool Pick(int seat) { return JoinWith(seat == 0 ? std::string("{}") : "{\"extra\":" + std::to_string(seat) + "}"); }
        bool JoinWith(const std::string& body)
        {
            client.Send(kJoin, body, userId);
            const size_t before = frames.size();
            const size_t dealsBefore = Count(kTable);
            for (double end = host_rig::Now() + kWait; host_rig::Now() < end && (mySeat == 0 || Count(kTable) == dealsBefore);)
                Take(client.Next(end - host_rig::Now()));
            std::vector<int32_t> ids;
            for (size_t i = before; i < frames.size(); ++i)
                ids.push_back(frames[i].msgId);
            // The seated reply comes before the deal: a client that takes its table messages
            // only while its own record is at the table must not get the seated record after them.
            return ids == std::vector<int32_t>{kSeats, kSignInReply, kTable};
        }

        loopback::Frame Take(const loopback::Frame& f)
        {
            if (f.msgId == 0)
                return f;
            frames.push_back(f);
            if (f.msgId == kTable)
            {
                std::string bytes;
                if (shedhost::DecodeRecordText(f.body, &bytes) && shedhost::ReadPlayMessage(bytes, seats, &table, &cards))
                {
                    lastTableBody = f.body;
                    ++tablesSeen;
                }
            }
            if (f.msgId == kSignInReply)
            {
                const JsonDocument reply = Json(f.body);
                if (reply.IsObject() && reply.HasMember("Player") && reply["Type"].GetInt() == 2)
                    mySeat = reply["Player"]["Place"].GetInt() + 1;
            }
            return f;
        }

        std::vector<int> Held() const
        {
            std::vector<int> held;
            for (const shedhost::CardRecord& c : cards.cards)
                if (c.owner == mySeat && c.used == 0 && c.value != 0 && c.value != shedhost::kFaceDown)
                    held.push_back(c.value);
            return held;
        }

        bool MyTurn() const { return mySeat != 0 && table.turnSeat == mySeat && (table.phase == 1 || table.phase == 2); }

        int LowestCard() const
        {
            std::vector<int> held = Held();
            std::sort(held.begin(), held.end(), [](int a, int b) {
                return shedhost::RankOf(a) != shedhost::RankOf(b) ? shedhost::RankOf(a) < shedhost::RankOf(b) : a < b;
            });
            return held.empty() ? 0 : held.front();
        }

        // A play message as the client sends it: its table with myPlay written in.
        std::string PlayBody(const std::string& cardsText) const
        {
            shedhost::TableState sent = table;
            sent.myPlay.seat = cardsText.empty() ? 0 : mySeat;
            sent.myPlay.cardsText = cardsText;
            if (table.cardsLeft[(size_t)mySeat - 1] == 16)
                sent.phase = 2;
            return shedhost::EncodeRecordText(shedhost::WritePlayMessage(sent, cards));
        }

        void Play(const std::string& cardsText) { client.Send(kTable, PlayBody(cardsText), userId); }

        // Its move for the table it last received, once per table.
        void Act()
        {
            if (!acting || !MyTurn() || actedOn == tablesSeen)
                return;
            actedOn = tablesSeen;
            Play(table.lastPlay.cardCount == 0 ? std::to_string(LowestCard()) : std::string());
        }

        size_t Count(int32_t msgId, size_t from = 0) const
        {
            size_t n = 0;
            for (size_t i = from; i < frames.size(); ++i)
                n += frames[i].msgId == msgId;
            return n;
        }
    };

    // Every player's frames taken and their turns played until done() (false past the time).
    template<class Done>
    bool PlayUntil(std::vector<Player*> players, Done done, double seconds = 30.0)
    {
        for (double end = host_rig::Now() + seconds; host_rig::Now() < end;)
        {
            if (done())
                return true;
            for (Player* p : players)
            {
                p->Take(p->client.Next(0.005));
                p->Act();
            }
        }
        return done();
    }

    // The phase-3 record a player received last, or a table of no seats when none came.
    shedhost::TableState RoundOver(const Player& p)
    {
        shedhost::TableState over(p.seats);
        shedhost::CardSet cards;
        for (const loopback::Frame& f : p.frames)
        {
            std::string bytes;
            shedhost::TableState t(p.seats);
            if (f.msgId == kTable && shedhost::DecodeRecordText(f.body, &bytes) && shedhost::ReadPlayMessage(bytes, p.seats, &t, &cards) && t.phase == 3)
                over = t;
        }
        return over;
    }

    class TableHostTest : public ::testing::Test
    {
    protected:
        void Start(double turnSeconds, tablehost::TableHostOptions options, bool guestToo = true)
        {
            std::vector<std::pair<std::string, std::string>> signIns = {{"player1", "secret99"}};
            if (guestToo)
                signIns.push_back({"guest", "guest"});
            std::string error;
            rig = std::make_unique<host_rig::Rig>(kData);
            ASSERT_TRUE(rig->Start(Catalogue(turnSeconds), options, signIns, &error)) << error;
        }

        // A player through its hand with bots and into the waiting table, a second player
        // sitting down there: both at one table of three seats, the second hand dealt.
        // Both then wait for the test to play (acting off).
        void TwoAtOneTable(Player& first, Player& second)
        {
            first.acting = true;
            ASSERT_TRUE(first.LogIn());
            ASSERT_TRUE(first.Join(1, 0));
            ASSERT_TRUE(PlayUntil({&first}, [&] { return first.Count(kWaiting) == 1; }));
            ASSERT_TRUE(second.LogIn());
            const size_t before = first.frames.size();
            ASSERT_TRUE(second.Join(1, 0));
            ASSERT_TRUE(PlayUntil({&first}, [&] { return first.Count(kTable, before) >= 1; }, kWait));
            ASSERT_NE(first.mySeat, second.mySeat);
            ASSERT_EQ(first.table.phase, 1);
            first.acting = second.acting = false;
        }

        // A third user: the messaging account (30,000 coins), signed in as its exchange does it.
        void SignInMessenger()
        {
            std::string loginState, record;
            ASSERT_TRUE(rig->Accounts().ExchangeMessagingCode(rig->Accounts().GrantMessagingCode(), &loginState));
            ASSERT_TRUE(rig->Accounts().SignInByMessaging("oM7k2QfX9dLr4TzW8bNc1VhY", &record));
        }

        std::unique_ptr<host_rig::Rig> rig;
    };

    // [SECTION] The catalogue
    TEST(TableCatalogueTest, TheRepositorysCatalogueReadsAndSuitsItsRules)
    {
        tablehost::TableCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(tablehost::LoadTableCatalogue(kData + "/tables.json", &catalogue, &error)) << error;
        ASSERT_TRUE(tablehost::TableHost::CheckCatalogue(catalogue, localplatform::TableRulesKinds(), &error)) << error;
        const tablehost::TableGame* three = catalogue.Find(1, 1);
        const tablehost::TableGame* two = catalogue.Find(1, 2);
        ASSERT_NE(three, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(three->seats, 3);
        EXPECT_EQ(three->turnSeconds, 24.0);  // the clocks the client shows
        EXPECT_EQ(two->seats, 2);
        EXPECT_EQ(two->turnSeconds, 14.0);
        EXPECT_EQ(catalogue.OfMessageGame(1).size(), 2u);
        EXPECT_TRUE(catalogue.OfMessageGame(2).empty());
    }

    TEST(TableCatalogueTest, RefusesRowsThatBreakItsRules)
    {
        const std::string row = "\"entry\":1,\"messageGame\":1,\"rules\":\"shed\",\"name\":\"n\",\"seats\":3,\"turnSeconds\":24,\"bots\":[\"a\",\"b\"]";
        const std::string level = "{\"stake\":10,\"minCoins\":0,\"maxCoins\":100}";
        const std::string levels = ",\"levels\":[" + level + "," + level + "," + level + "]";
        const struct
        {
            const char* what;
            std::string text;
            const char* fault;
        } cases[] = {
            {"not JSON", "{", "not a JSON object"},
            {"no list", "{}", "no \"tables\" list"},
            {"no entry", "{\"tables\":[{\"messageGame\":1}]}", "\"entry\""},
            {"a message game past the ids", "{\"tables\":[{\"entry\":1,\"messageGame\":300000}]}", "\"messageGame\""},
            {"one seat", "{\"tables\":[{" + row.substr(0, row.find("\"seats\"")) + "\"seats\":1,\"turnSeconds\":24,\"bots\":[\"a\"]" + levels + "}]}", "\"seats\""},
            {"no clock", "{\"tables\":[{" + row.substr(0, row.find("\"turnSeconds\"")) + "\"turnSeconds\":0,\"bots\":[\"a\",\"b\"]" + levels + "}]}", "\"turnSeconds\""},
            {"too few bots", "{\"tables\":[{" + row.substr(0, row.find("\"bots\"")) + "\"bots\":[\"a\"]" + levels + "}]}", "fewer bots"},
            {"no levels", "{\"tables\":[{" + row + ",\"levels\":[]}]}", "no \"levels\""},
            {"a stake of 0", "{\"tables\":[{" + row + ",\"levels\":[{\"stake\":0,\"minCoins\":0,\"maxCoins\":1}," + level + "," + level + "]}]}", "\"stake\""},
            {"a range upside down", "{\"tables\":[{" + row + ",\"levels\":[{\"stake\":1,\"minCoins\":5,\"maxCoins\":1}," + level + "," + level + "]}]}", "a range"},
            {"half a row of levels", "{\"tables\":[{" + row + ",\"levels\":[" + level + "]}]}", "rows of 3"},
            {"an entry twice", "{\"tables\":[{" + row + levels + "},{" + row + levels + "}]}", "twice"},
        };
        for (const auto& c : cases)
        {
            tablehost::TableCatalogue catalogue;
            std::string error;
            EXPECT_FALSE(tablehost::ReadTableCatalogue(c.text, &catalogue, &error)) << c.what;
            EXPECT_NE(error.find(c.fault), std::string::npos) << c.what << ": " << error;
        }
        // Rows that read but that no rules kind takes.
        tablehost::TableCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(tablehost::ReadTableCatalogue("{\"tables\":[{" + row.substr(0, row.find("\"seats\"")) + "\"seats\":4,\"turnSeconds\":24,"
                                                  "\"bots\":[\"a\",\"b\",\"c\"]" + levels + "}]}", &catalogue, &error)) << error;
        EXPECT_FALSE(tablehost::TableHost::CheckCatalogue(catalogue, localplatform::TableRulesKinds(), &error));
        EXPECT_NE(error.find("three or two seats"), std::string::npos) << error;
        catalogue.games[0].rules = "chess";
        EXPECT_FALSE(tablehost::TableHost::CheckCatalogue(catalogue, localplatform::TableRulesKinds(), &error));
        EXPECT_NE(error.find("\"chess\""), std::string::npos) << error;
    }

    // [SECTION] The game login and seating
    TEST_F(TableHostTest, TheGameLoginAnswersTheLevelsWithTableSwitchOne)
    {
        Start(30, QuickOptions());
        Player p(rig->Port(), kPlayer1, 3);
        ASSERT_TRUE(p.LogIn());
        const JsonDocument entry = Json(p.frames.back().body);
        ASSERT_TRUE(entry.IsObject());
        EXPECT_EQ(entry["tableSwitch"].GetInt(), 1);
        ASSERT_EQ(entry["levelRecords"].Size(), 3u);
        EXPECT_EQ(entry["levelRecords"][0]["baseAmount"].GetInt(), 10);
        EXPECT_EQ(entry["levelRecords"][1]["baseAmount"].GetInt(), 100);
        // The client multiplies a round's units by the rate: the stake they are settled at.
        EXPECT_EQ(entry["levelRecords"][0]["rate"].GetInt(), 10);
        EXPECT_EQ(entry["levelRecords"][1]["rate"].GetInt(), 100);
        EXPECT_EQ(entry["levelRecords"][1]["minCoins"].GetInt(), 40000);
        ASSERT_EQ(entry["levelRecords"][0]["variantIds"].Size(), 2u);
        EXPECT_EQ(entry["levelRecords"][0]["variantIds"][1].GetInt(), 2);
        // Each variant's name at its id's place.
        ASSERT_EQ(entry["variants"].Size(), 3u);
        EXPECT_STREQ(entry["variants"][1]["name"].GetString(), "three");
        EXPECT_STREQ(entry["variants"][2]["name"].GetString(), "two");
    }

    TEST_F(TableHostTest, SeatsThePlayerWithBotsAndDealsInEitherVariant)
    {
        for (const auto& variant : {std::pair<int, int>{1, 3}, std::pair<int, int>{2, 2}})
        {
            Start(30, QuickOptions());
            Player p(rig->Port(), kPlayer1, variant.second);
            ASSERT_TRUE(p.LogIn());
            ASSERT_TRUE(p.Join(variant.first, 0)) << variant.first;
            const size_t n = p.frames.size();
            // The seat list: the player and bots, each at its place, each found by its key slot.
            const JsonDocument seats = Json(p.frames[n - 3].body);
            EXPECT_EQ(seats["Kind"].GetInt(), 2);
            EXPECT_EQ(seats["Seat"].GetInt(), -1);
            ASSERT_EQ(seats["Players"].Size(), (rapidjson::SizeType)variant.second);
            for (rapidjson::SizeType i = 0; i < seats["Players"].Size(); ++i)
            {
                const JsonValue& player = seats["Players"][i];
                EXPECT_EQ(player["Place"].GetInt(), (int)i);
                EXPECT_EQ(player["Slots"][4].GetInt(), player["UserId"].GetInt());
                EXPECT_TRUE(player["Nickname"].IsString());
            }
            EXPECT_EQ(seats["Players"][0]["UserId"].GetInt(), kPlayer1);
            EXPECT_EQ(seats["Players"][0]["Coins"].GetInt64(), 50000);
            // The deal: phase 1, my 16 cards face up, the others' face down.
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(p.frames[n - 1].body, &bytes));
            EXPECT_EQ((int)bytes.size(), shedhost::MessageBytes(variant.second));
            EXPECT_EQ(p.table.phase, 1);
            EXPECT_EQ(p.Held().size(), 16u);
            EXPECT_GE(p.table.turnSeat, 1);
            int faceDown = 0;
            for (const shedhost::CardRecord& c : p.cards.cards)
                faceDown += c.value == shedhost::kFaceDown;
            EXPECT_EQ(faceDown, 16 * (variant.second - 1));
            // The sign-in reply: to the table, with my record (seated, the hand not yet dealt).
            const JsonDocument reply = Json(p.frames[n - 2].body);
            EXPECT_EQ(reply["Type"].GetInt(), 2);
            EXPECT_EQ(reply["Player"]["UserId"].GetInt(), kPlayer1);
            EXPECT_EQ(p.mySeat, 1);
        }
    }

    TEST_F(TableHostTest, ALoginOfAUserNotSignedInAndFramesBeforeALoginAreRefused)
    {
        Start(30, QuickOptions(), false);
        {
            Player stranger(rig->Port(), kGuest, 3);
            ASSERT_EQ(stranger.client.Next(kWait).msgId, wire::kSessionCheckId);
            stranger.client.Send(kJoin, "{\"level\":0,\"mode\":1,\"extra\":-1}", kGuest);
            stranger.client.Send(kLogin, "{}", kGuest);
            const loopback::Frame refused = stranger.client.Until(wire::kSessionStartId, kWait);
            EXPECT_EQ(refused.body, "{\"Type\":-1}");
            EXPECT_EQ(stranger.client.Next(kWait).msgId, 0);
            EXPECT_TRUE(stranger.client.Ended());
        }
        EXPECT_EQ(rig->Host().Refusals(), 2);
        // A frame that names another user than its login.
        Player p(rig->Port(), kPlayer1, 3);
        ASSERT_TRUE(p.LogIn());
        p.client.Send(kJoin, "{\"level\":0,\"mode\":1,\"extra\":-1}", kGuest);
        EXPECT_EQ(p.client.Next(kQuiet).msgId, 0);
        EXPECT_EQ(rig->Host().Refusals(), 3);
    }

    TEST_F(TableHostTest, ASecondLoginOnAConnectionNamingAnotherUserIsRefusedAndTheSeatStays)
    {
        Start(30, QuickOptions());
        Player p(rig->Port(), kPlayer1, 3);
        p.acting = false;
        ASSERT_TRUE(p.LogIn());
        ASSERT_TRUE(p.Join(1, 0));
        p.client.Send(kLogin, "{}", kGuest);
        EXPECT_EQ(p.client.Next(kQuiet).msgId, 0);
        EXPECT_EQ(rig->Host().Refusals(), 1);
        // Still the player's seat: its own login again is the whole table again.
        p.client.Send(kLogin, "{}", kPlayer1);
        EXPECT_EQ(p.Take(p.client.Next(kWait)).msgId, kEntry);
        EXPECT_EQ(p.Take(p.client.Next(kWait)).msgId, kSeats);
        EXPECT_EQ(p.Take(p.client.Next(kWait)).msgId, kTable);
        EXPECT_EQ(p.Take(p.client.Next(kWait)).msgId, kSignInReply);
        EXPECT_EQ(p.mySeat, 1);
    }

    // The same account's game login on a second connection, wherever the first one stands:
    // the first gets server message 8 and its end, the second holds what the first held, and
    // nobody else's connection is touched.
    TEST_F(TableHostTest, ALoginOfTheSameUserElsewhereEndsTheOlderConnectionWithMessage8)
    {
        enum class Where { kAtTheLevels, kInAHand, kBetweenHands };
        for (const Where where : {Where::kAtTheLevels, Where::kInAHand, Where::kBetweenHands})
        {
            SCOPED_TRACE(testing::Message() << "where " << (int)where);
            Start(30, QuickOptions());
            Player guest(rig->Port(), kGuest, 3);
            guest.acting = false;
            ASSERT_TRUE(guest.LogIn());
            Player older(rig->Port(), kPlayer1, 3);
            older.acting = where == Where::kBetweenHands;
            ASSERT_TRUE(older.LogIn());
            if (where != Where::kAtTheLevels)
            {
                ASSERT_TRUE(older.Join(1, 0));
            }
            if (where == Where::kBetweenHands)
            {
                ASSERT_TRUE(PlayUntil({&older}, [&] { return older.Count(kWaiting) == 1; }));
            }
            older.acting = false;
            const int seat = older.mySeat;

            Player newer(rig->Port(), kPlayer1, 3);
            newer.acting = false;
            ASSERT_TRUE(newer.LogIn());
            // Table frames sent before the second login may come first; then 8. What the
            // older connection still says is dropped, and the server closes it (the client
            // would have closed on 8 itself).
            const loopback::Frame ended = older.client.Until(kSignedInElsewhere, kWait);
            EXPECT_EQ(ended.msgId, kSignedInElsewhere);
            EXPECT_EQ(ended.body, "");
            older.client.Send(kJoin, "{\"level\":0,\"mode\":2,\"extra\":-1}", kPlayer1);
            EXPECT_EQ(older.client.Next(kWait).msgId, 0);
            EXPECT_TRUE(older.client.Ended());
            EXPECT_EQ(rig->Host().Refusals(), 1);

            if (where == Where::kAtTheLevels)
            {
                EXPECT_EQ(newer.client.Next(kQuiet).msgId, 0);
                EXPECT_TRUE(newer.Join(1, 0));
            }
            else
            {
                // The seat came along: the whole table again, the same seat, not left to the bot.
                ASSERT_TRUE(PlayUntil({&newer}, [&] { return newer.mySeat != 0; }, kWait));
                EXPECT_EQ(newer.mySeat, seat);
                PlayUntil({&newer}, [] { return false; }, kQuiet);
                EXPECT_EQ(newer.Count(kPlayerState), 0u);
                EXPECT_EQ(newer.table.seatFlags[(size_t)seat - 1].autoPlay, 0);
                EXPECT_FALSE(newer.client.Ended());
            }
            // Another account's connection goes on as before.
            EXPECT_EQ(guest.client.Next(kQuiet).msgId, 0);
            EXPECT_FALSE(guest.client.Ended());
        }
    }

    TEST_F(TableHostTest, JoinsOutsideTheCatalogueOrThePlayersCoinsAreRefusedWithANotice)
    {
        Start(30, QuickOptions());
        Player p(rig->Port(), kGuest, 3);  // 1,000 coins
        ASSERT_TRUE(p.LogIn());
        for (const char* body : {"{\"level\":0,\"mode\":7,\"extra\":-1}", "{\"level\":3,\"mode\":1,\"extra\":-1}",
                                 "{\"level\":1,\"mode\":1,\"extra\":-1}", "[1,2]", "{\"extra\":-1}", "{\"level\":\"0\",\"mode\":1}"})
        {
            p.client.Send(kJoin, body, kGuest);
            EXPECT_EQ(p.client.Next(kWait).msgId, kNotice) << body;
            EXPECT_EQ(p.client.Next(kQuiet).msgId, 0) << body;
        }
        EXPECT_EQ(rig->Host().Refusals(), 6);
        // Level 0 left out, as the client writes a member at its default: the first level.
        EXPECT_TRUE(p.Join(1, -1));
    }

    TEST_F(TableHostTest, TheListHallsSeatPickSitsInThatSeatAndRefusesOneTakenOrPastTheTable)
    {
        Start(30, QuickOptions());
        Player a(rig->Port(), kPlayer1, 3), b(rig->Port(), kGuest, 3);
        ASSERT_TRUE(a.LogIn());
        // The first row of message game 1 is the three-seat table: the pick of seat 2 (from 0)
        // puts the player third, with bots in the other two.
        ASSERT_TRUE(a.Pick(2));
        EXPECT_EQ(a.mySeat, 3);
        const JsonDocument seats = Json(a.frames[a.frames.size() - 3].body);
        ASSERT_EQ(seats["Players"].Size(), 3u);
        EXPECT_EQ(seats["Players"][2]["UserId"].GetInt(), kPlayer1);
        EXPECT_EQ(a.Held().size(), 16u);
        ASSERT_TRUE(PlayUntil({&a}, [&] { return a.Count(kWaiting) == 1; }));
        PlayUntil({&a}, [] { return false; }, kQuiet);  // the waiting table's sign-in reply

        // At the waiting table: a seat past the table's and the seat the first player holds are
        // refused with a notice, and nothing else comes to either player.
        ASSERT_TRUE(b.LogIn());
        const int refusedBefore = rig->Host().Refusals();
        for (const char* body : {"{\"extra\":3}", "{\"extra\":-2}", "{\"extra\":2}"})
        {
            const size_t aFrames = a.frames.size();
            b.client.Send(kJoin, body, kGuest);
            EXPECT_EQ(b.client.Next(kWait).msgId, kNotice) << body;
            EXPECT_EQ(b.client.Next(kQuiet).msgId, 0) << body;
            PlayUntil({&a}, [] { return false; }, kQuiet);
            EXPECT_EQ(a.frames.size(), aFrames) << body;
        }
        EXPECT_EQ(rig->Host().Refusals(), refusedBefore + 3);
        // A bot's seat at that table is the second player's: both see it in the seat list.
        const size_t before = a.frames.size();
        ASSERT_TRUE(b.Pick(0));
        EXPECT_EQ(b.mySeat, 1);
        ASSERT_TRUE(PlayUntil({&a}, [&] { return a.Count(kTable, before) >= 1; }, kWait));
        const JsonDocument together = Json(b.frames[b.frames.size() - 3].body);
        ASSERT_EQ(together["Players"].Size(), 3u);
        EXPECT_EQ(together["Players"][0]["UserId"].GetInt(), kGuest);
        EXPECT_EQ(together["Players"][2]["UserId"].GetInt(), kPlayer1);
        EXPECT_EQ(a.mySeat, 3);
    }

    TEST_F(TableHostTest, AListHallsLoginListsItsTablesSeatsAndSendsThePlayerToTheRoomList)
    {
        // Message game 1 as a list hall or not: the layout, variant 0 and what follows 5002.
        for (const bool listHall : {false, true})
        {
            tablehost::TableHostOptions options = QuickOptions();
            if (listHall)
                options.listHalls = {7, 1};
            Start(30, options);
            Player p(rig->Port(), kPlayer1, 3);
            ASSERT_TRUE(p.LogIn()) << listHall;
            const JsonDocument entry = Json(p.frames.back().body);
            ASSERT_TRUE(entry.IsObject()) << listHall;
            EXPECT_EQ(entry["layoutKind"].GetInt(), listHall ? 1 : 0);
            // The level rows stay as they were; variant 0 is the three-seat table of the
            // catalogue's first row when the hall lists its seats, nameless otherwise.
            ASSERT_EQ(entry["levelRecords"].Size(), 3u);
            ASSERT_EQ(entry["variants"].Size(), 3u);
            EXPECT_EQ(entry["variants"][0]["count"].GetInt(), listHall ? 3 : 0) << listHall;
            EXPECT_STREQ(entry["variants"][0]["name"].GetString(), listHall ? "three" : "");
            EXPECT_EQ(entry["variants"][2]["count"].GetInt(), 2);
            // Its rows seat three and two: no one seat count for a level, so no title parts.
            EXPECT_FALSE(entry.HasMember("titleParts")) << listHall;
            const loopback::Frame next = p.Take(p.client.Next(listHall ? kWait : kQuiet));
            if (!listHall)
            {
                EXPECT_EQ(next.msgId, 0);
                continue;
            }
            ASSERT_EQ(next.msgId, kSignInReply);
            EXPECT_EQ(next.body, "{\"Type\":1}");
            EXPECT_EQ(p.client.Next(kQuiet).msgId, 0);
            // A seat from the list; a login while seated is the table again, not the list.
            p.acting = false;
            ASSERT_TRUE(p.Pick(1));
            EXPECT_EQ(p.mySeat, 2);
            p.client.Send(kLogin, "{}", kPlayer1);
            // From the entry to the sign-in reply (the bots' plays before it left out).
            std::vector<int32_t> ids;
            int32_t replyType = -9;
            while (ids.empty() || ids.back() != kSignInReply)
            {
                const loopback::Frame f = p.Take(p.client.Next(kWait));
                if (f.msgId == 0)
                    break;
                if (f.msgId == kSignInReply)
                    replyType = Json(f.body)["Type"].GetInt();
                if (f.msgId == kEntry || (!ids.empty() && (f.msgId != kTable || ids.back() != kTable)))
                    ids.push_back(f.msgId);
            }
            EXPECT_EQ(ids, (std::vector<int32_t>{kEntry, kSeats, kTable, kSignInReply}));
            EXPECT_EQ(replyType, 2);
        }
    }

    // [SECTION] Refusals
    TEST_F(TableHostTest, ATamperedClientsMessagesAreRefusedAndChangeNothingForAnyone)
    {
        Start(30, QuickOptions());
        Player a(rig->Port(), kPlayer1, 3), b(rig->Port(), kGuest, 3);
        TwoAtOneTable(a, b);
        if (HasFatalFailure())
            return;
        // A bot may lead: its moves come at once, up to a player's turn.
        ASSERT_TRUE(PlayUntil({&a, &b}, [&] { return a.MyTurn() || b.MyTurn(); }, kWait));
        Player& turn = a.MyTurn() ? a : b;
        Player& idle = a.MyTurn() ? b : a;
        // A card nobody holds at this seat, and one that no lead of a single beats.
        const std::vector<int> held = turn.Held();
        int notHeld = 0;
        for (int v : shedhost::DeckValues())
            if (std::find(held.begin(), held.end(), v) == held.end())
                notHeld = v;
        std::vector<std::pair<const char*, std::function<void()>>> cases = {
            {"a card not held", [&] { turn.Play(std::to_string(notHeld)); }},
            {"out of turn", [&] { idle.Play(std::to_string(idle.LowestCard())); }},
            {"a wrong length", [&] { turn.client.Send(kTable, shedhost::EncodeRecordText(std::string(1176, '\0')), turn.userId); }},
            {"a short record", [&] { turn.client.Send(kTable, shedhost::EncodeRecordText(std::string(20, '\1')), turn.userId); }},
            {"not Base64", [&] { turn.client.Send(kTable, "%%%", turn.userId); }},
        };
        if (turn.table.lastPlay.cardCount != 0)
        {
            // Following: a single of the lowest card does not beat unless the play is a lower single.
            if (turn.table.lastPlay.cardCount != 1 || shedhost::RankOf(turn.LowestCard()) <= turn.table.lastPlay.keyRank)
                cases.push_back({"a play that does not beat", [&] { turn.Play(std::to_string(turn.LowestCard())); }});
        }
        else
            cases.push_back({"a pass on the lead", [&] { turn.Play(""); }});
        for (const auto& c : cases)
        {
            Player& sender = std::string(c.first) == "out of turn" ? idle : turn;
            Player& watcher = &sender == &a ? b : a;
            const std::string senderTable = sender.lastTableBody, watcherTable = watcher.lastTableBody;
            const int64_t refusals = rig->Host().Refusals();
            const size_t seen = sender.frames.size(), watched = watcher.frames.size();
            c.second();
            // The sender: its own table, unchanged, and a server notice with the reason.
            EXPECT_EQ(sender.Take(sender.client.Next(kWait)).msgId, kTable) << c.first;
            EXPECT_EQ(sender.lastTableBody, senderTable) << c.first;
            const loopback::Frame notice = sender.Take(sender.client.Next(kWait));
            EXPECT_EQ(notice.msgId, kNotice) << c.first;
            EXPECT_TRUE(Json(notice.body).HasMember("Text")) << c.first;
            // Nobody else hears of it; the count and the log do.
            EXPECT_EQ(watcher.Take(watcher.client.Next(kQuiet)).msgId, 0) << c.first;
            EXPECT_EQ(sender.Take(sender.client.Next(0.05)).msgId, 0) << c.first;
            EXPECT_EQ(watcher.lastTableBody, watcherTable) << c.first;
            EXPECT_EQ(rig->Host().Refusals(), refusals + 1) << c.first;
            EXPECT_EQ(sender.frames.size(), seen + 2) << c.first;
            EXPECT_EQ(watcher.frames.size(), watched) << c.first;
        }
        size_t refusedLines = 0;
        for (const std::string& line : rig->Log())
            refusedLines += line.find("refused") != std::string::npos;
        EXPECT_GE(refusedLines, cases.size());

        // Another seat's cards rewritten in the sent table: the play alone counts.
        const std::vector<int> idleCards = idle.Held();
        shedhost::TableState lie = turn.table;
        shedhost::CardSet cards = turn.cards;
        for (shedhost::CardRecord& c : cards.cards)
            if (c.owner == idle.mySeat)
                c.value = 0, c.used = 1;
        lie.cardsLeft[(size_t)idle.mySeat - 1] = 0;
        lie.seatHistograms[(size_t)idle.mySeat - 1] = "00000000000000000000";
        const bool leading = turn.table.lastPlay.cardCount == 0;
        lie.myPlay.seat = leading ? turn.mySeat : 0;
        lie.myPlay.cardsText = leading ? std::to_string(turn.LowestCard()) : std::string();
        const uint64_t turnTables = turn.tablesSeen, idleTables = idle.tablesSeen;
        turn.client.Send(kTable, shedhost::EncodeRecordText(shedhost::WritePlayMessage(lie, cards)), turn.userId);
        ASSERT_TRUE(PlayUntil({&a, &b}, [&] { return turn.tablesSeen > turnTables && idle.tablesSeen > idleTables; }, kWait));
        EXPECT_EQ(idle.Held(), idleCards);
        EXPECT_EQ(idle.table.cardsLeft[(size_t)idle.mySeat - 1], 16);
        EXPECT_EQ(turn.table.myPlay.seat, turn.mySeat);
    }

    TEST_F(TableHostTest, ALeaveWhileTheHandRunsIsRefusedAndBetweenHandsReturnsToTheHall)
    {
        Start(30, QuickOptions(), false);
        Player p(rig->Port(), kPlayer1, 3);
        ASSERT_TRUE(p.LogIn());
        ASSERT_TRUE(p.Join(1, 0));
        p.client.Send(kLeave, "", kPlayer1);
        EXPECT_EQ(p.Take(p.client.Until(kNotice, kWait)).msgId, kNotice);
        EXPECT_EQ(p.Count(kSignInReply), 1u);  // the join's only
        ASSERT_TRUE(PlayUntil({&p}, [&] { return p.Count(kWaiting) == 1; }));
        EXPECT_EQ(p.table.phase, 0);
        // Between hands the player's record comes again, seated (state 2), not in a hand.
        const loopback::Frame between = p.Take(p.client.Until(kSignInReply, kWait));
        const JsonDocument record = Json(between.body);
        ASSERT_TRUE(record.IsObject());
        EXPECT_EQ(record["Type"].GetInt(), 2);
        EXPECT_EQ(record["Player"]["State"].GetInt(), 2);
        p.client.Send(kLeave, "", kPlayer1);
        const loopback::Frame hall = p.Take(p.client.Until(kSignInReply, kWait));
        EXPECT_EQ(hall.body, "{\"Type\":0}");
        // The seat is free: the table has gone, and a new join deals at a new one.
        p.mySeat = 0;
        ASSERT_TRUE(p.Join(1, 0));
        EXPECT_EQ(p.table.phase, 1);
    }

    TEST_F(TableHostTest, AJoinBetweenHandsChangesTablesOnlyToALevelThePlayerMaySitAt)
    {
        Start(30, QuickOptions());
        Player p(rig->Port(), kGuest, 3);  // 1,000 coins: level 1 is out of reach
        ASSERT_TRUE(p.LogIn());
        ASSERT_TRUE(p.Join(1, 0));
        ASSERT_TRUE(PlayUntil({&p}, [&] { return p.Count(kWaiting) == 1; }));
        p.client.Send(kJoin, "{\"level\":1,\"mode\":1,\"extra\":-1}", kGuest);
        EXPECT_EQ(p.Take(p.client.Until(kNotice, kWait)).msgId, kNotice);
        auto said = [&](const std::string& text) {
            for (const std::string& line : rig->Log())
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        };
        EXPECT_FALSE(said("leaves table 1"));  // still seated where it was
        p.mySeat = 0;
        ASSERT_TRUE(p.Join(1, 0));
        EXPECT_TRUE(said("leaves table 1 seat 1"));
        EXPECT_TRUE(said("table 1 closes"));
        EXPECT_TRUE(said("sits at table 2 seat 1"));
        EXPECT_EQ(p.table.phase, 1);
    }

    // [SECTION] The clock and automatic play
    // The clock is the catalogue's, or the host's own turn clock when one is set (a scripted
    // run's long one; here a short one over a long catalogue clock).
    TEST_F(TableHostTest, TwoTimeOutsInARowPutTheSeatInAutomaticPlayToldToEveryone)
    {
        for (const std::pair<double, double>& clocks : {std::pair<double, double>{0.3, 0.0}, std::pair<double, double>{30.0, 0.3}})
        {
        SCOPED_TRACE(clocks.second);
        tablehost::TableHostOptions options = QuickOptions();
        options.botDelay = 0.05;
        options.turnSeconds = clocks.second;
        Start(clocks.first, options, false);
        Player p(rig->Port(), kPlayer1, 3);
        p.acting = false;
        ASSERT_TRUE(p.LogIn());
        ASSERT_TRUE(p.Join(1, 0));
        // The clock plays my turns for me; after the second, my seat's notice and flags.
        size_t notice = 0;
        ASSERT_TRUE(PlayUntil({&p}, [&] {
            for (size_t i = 0; i < p.frames.size() && notice == 0; ++i)
            {
                std::string bytes;
                shedhost::AutoPlayNotice n;
                if (p.frames[i].msgId == kTable && shedhost::DecodeRecordText(p.frames[i].body, &bytes) && shedhost::ReadNotice(bytes, &n) && n.on == 1)
                    notice = i;
            }
            return notice != 0 || p.Count(kRoundEnd) > 0;
        }));
        ASSERT_NE(notice, 0u) << "the hand ended before two of my turns";
        int myMoves = 0;
        for (size_t i = 0; i < notice; ++i)
        {
            std::string bytes;
            shedhost::TableState t(3);
            shedhost::CardSet c;
            if (p.frames[i].msgId == kTable && shedhost::DecodeRecordText(p.frames[i].body, &bytes) && shedhost::ReadPlayMessage(bytes, 3, &t, &c))
                myMoves += t.myPlay.seat == p.mySeat && t.turnSeat != p.mySeat;
        }
        EXPECT_EQ(myMoves, 2);
        shedhost::AutoPlayNotice n;
        std::string bytes;
        ASSERT_TRUE(shedhost::DecodeRecordText(p.frames[notice].body, &bytes) && shedhost::ReadNotice(bytes, &n));
        EXPECT_EQ(n.seat, p.mySeat);
        ASSERT_TRUE(PlayUntil({&p}, [&] { return p.tablesSeen > 0 && p.frames.size() > notice + 1; }, kWait));
        std::string after;
        shedhost::TableState flagged(3);
        shedhost::CardSet c;
        ASSERT_TRUE(shedhost::DecodeRecordText(p.frames[notice + 1].body, &after) && shedhost::ReadPlayMessage(after, 3, &flagged, &c));
        EXPECT_EQ(flagged.seatFlags[(size_t)p.mySeat - 1].autoPlay, 1);
        // The hand plays out for me and the account pays or takes.
        ASSERT_TRUE(PlayUntil({&p}, [&] { return p.Count(kRoundEnd) == 1; }));
        EXPECT_EQ(CoinsOf(rig->Accounts(), kPlayer1), 50000 + RoundOver(p).scoreDelta[0]);
        }
    }

    TEST_F(TableHostTest, TheClientsOwnAutomaticPlaySwitchIsHonouredBothWays)
    {
        tablehost::TableHostOptions options = QuickOptions();
        options.botDelay = 0.1;
        Start(30, options, false);
        Player p(rig->Port(), kPlayer1, 3);
        p.acting = false;
        ASSERT_TRUE(p.LogIn());
        ASSERT_TRUE(p.Join(1, 0));
        shedhost::AutoPlayNotice on;
        on.on = on.onShown = 1;
        on.seat = p.mySeat;
        on.phase = p.table.phase;
        p.client.Send(kTable, shedhost::EncodeRecordText(shedhost::WriteNotice(on)), kPlayer1);
        ASSERT_TRUE(PlayUntil({&p}, [&] { return p.table.seatFlags[0].autoPlay == 1; }, kWait));
        // The bots play my seat: the hand goes on without me.
        const uint64_t tables = p.tablesSeen;
        ASSERT_TRUE(PlayUntil({&p}, [&] { return p.tablesSeen > tables + 3 || p.Count(kRoundEnd) > 0; }, kWait));
        if (p.Count(kRoundEnd) == 0)
        {
            shedhost::AutoPlayNotice off;
            off.seat = p.mySeat;
            p.client.Send(kTable, shedhost::EncodeRecordText(shedhost::WriteNotice(off)), kPlayer1);
            ASSERT_TRUE(PlayUntil({&p}, [&] { return p.table.seatFlags[0].autoPlay == 0 || p.Count(kRoundEnd) > 0; }, kWait));
        }
    }

    // [SECTION] A connection that closes, and the account that comes back
    TEST_F(TableHostTest, ASeatWhoseConnectionClosesIsPlayedOutSettledAndTakenBackBeforeTheEnd)
    {
        tablehost::TableHostOptions options = QuickOptions();
        Start(30, options);
        Player a(rig->Port(), kPlayer1, 3);
        auto b = std::make_unique<Player>(rig->Port(), kGuest, 3);
        TwoAtOneTable(a, *b);
        if (HasFatalFailure())
            return;
        const int bSeat = b->mySeat;
        const int64_t guestBefore = CoinsOf(rig->Accounts(), kGuest);
        // The guest's connection goes: at the other client its seat is away and in automatic play.
        b->client.Close();
        b.reset();
        ASSERT_TRUE(PlayUntil({&a}, [&] { return a.Count(kPlayerState) == 1 && a.table.seatFlags[(size_t)bSeat - 1].autoPlay == 1; }, kWait));
        for (const loopback::Frame& f : a.frames)
            if (f.msgId == kPlayerState)
            {
                const JsonDocument change = Json(f.body);
                EXPECT_EQ(change["Key"].GetInt(), kGuest);
                EXPECT_EQ(change["Kind"].GetInt(), 3);
            }
        // The guest signs in again while the hand runs: seated back, the whole table, its turns.
        Player back(rig->Port(), kGuest, 3);
        back.acting = false;
        ASSERT_TRUE(back.LogIn());
        ASSERT_TRUE(PlayUntil({&back}, [&] { return back.mySeat != 0; }, kWait));
        std::vector<int32_t> ids;
        for (const loopback::Frame& f : back.frames)
            ids.push_back(f.msgId);
        ASSERT_GE(ids.size(), 4u);
        EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 4), (std::vector<int32_t>{kEntry, kSeats, kTable, kSignInReply}));
        EXPECT_EQ(back.mySeat, bSeat);
        EXPECT_GE(back.table.phase, 1);
        EXPECT_LE(back.table.phase, 2);
        EXPECT_EQ((int)back.Held().size(), back.table.cardsLeft[(size_t)bSeat - 1]);
        ASSERT_TRUE(PlayUntil({&a, &back}, [&] { return back.table.seatFlags[(size_t)bSeat - 1].autoPlay == 0 && a.Count(kPlayerState) == 2; }, kWait));
        const JsonDocument again = Json([&] {
            std::string body;
            for (const loopback::Frame& f : a.frames)
                if (f.msgId == kPlayerState)
                    body = f.body;
            return body;
        }());
        EXPECT_EQ(again["Kind"].GetInt(), 2);
        // Both play on to the settlement; each account changes by its seat's delta.
        const int64_t playerBefore = CoinsOf(rig->Accounts(), kPlayer1);
        a.acting = back.acting = true;
        ASSERT_TRUE(PlayUntil({&a, &back}, [&] { return a.Count(kRoundEnd) == 2 && back.Count(kRoundEnd) == 1; }));
        const shedhost::TableState over = RoundOver(back);
        EXPECT_EQ(over.scoreDelta, RoundOver(a).scoreDelta);
        EXPECT_EQ(CoinsOf(rig->Accounts(), kGuest), guestBefore + over.scoreDelta[(size_t)bSeat - 1]);
        EXPECT_EQ(CoinsOf(rig->Accounts(), kPlayer1), playerBefore + over.scoreDelta[(size_t)a.mySeat - 1]);
    }

    // The table entry reply names the entry of the table a returning player sits at, so its
    // client opens that table's scene (the two seats' though the hall's tile is the three's).
    TEST_F(TableHostTest, TheTableEntryReplyOfAReturningPlayerNamesItsTablesEntry)
    {
        Start(30, QuickOptions());
        auto first = std::make_unique<Player>(rig->Port(), kPlayer1, 2);
        ASSERT_TRUE(first->LogIn());
        ASSERT_FALSE(first->frames.empty());
        ASSERT_EQ(first->frames[0].msgId, kEntry);
        EXPECT_EQ(Json(first->frames[0].body)["gameId"].GetInt(), 1);  // not seated: the first row's
        ASSERT_TRUE(first->Join(2, 0));
        ASSERT_EQ(first->mySeat, 1);
        first->client.Close();
        first.reset();
        Player back(rig->Port(), kPlayer1, 2);
        back.acting = false;
        ASSERT_TRUE(back.LogIn());
        ASSERT_TRUE(PlayUntil({&back}, [&] { return back.mySeat != 0; }, kWait));
        ASSERT_EQ(back.frames[0].msgId, kEntry);
        EXPECT_EQ(Json(back.frames[0].body)["gameId"].GetInt(), 2);
    }

    TEST_F(TableHostTest, AHandWhosePlayerHasGoneIsPlayedToTheEndAndTheAccountPays)
    {
        tablehost::TableHostOptions options = QuickOptions();
        Start(30, options);
        Player a(rig->Port(), kPlayer1, 3);
        auto b = std::make_unique<Player>(rig->Port(), kGuest, 3);
        TwoAtOneTable(a, *b);
        if (HasFatalFailure())
            return;
        const int bSeat = b->mySeat;
        const int64_t guestBefore = CoinsOf(rig->Accounts(), kGuest);
        b.reset();
        a.acting = true;
        ASSERT_TRUE(PlayUntil({&a}, [&] { return a.Count(kRoundEnd) == 2; }));
        const shedhost::TableState over = RoundOver(a);
        EXPECT_NE(over.scoreDelta[(size_t)bSeat - 1], 0);
        EXPECT_EQ(CoinsOf(rig->Accounts(), kGuest), guestBefore + over.scoreDelta[(size_t)bSeat - 1]);
        // The run folder keeps it: a store loaded afresh sees the coins.
        localplatform::AccountStore reloaded;
        std::string error;
        ASSERT_TRUE(reloaded.Load(kData + "/accounts.json", rig->RunFile(), &error)) << error;
        std::string player;
        ASSERT_TRUE(reloaded.SignIn("guest", "guest", &player));
        EXPECT_EQ(CoinsOf(reloaded, kGuest), CoinsOf(rig->Accounts(), kGuest));
        // After the hand the seat is a bot's: the seat list names no guest.
        ASSERT_TRUE(PlayUntil({&a}, [&] { return a.Count(kWaiting) == 2; }));
        const loopback::Frame last = a.client.Until(kSeats, kWait);
        ASSERT_EQ(last.msgId, kSeats);
        EXPECT_EQ(last.body.find(std::to_string(kGuest)), std::string::npos);
    }

    // [SECTION] Settlement and determinism
    struct HandResult
    {
        std::vector<int32_t> deltas;
        int64_t coinsAfter = 0;
    };

    HandResult PlayOneHand(uint64_t seed, double botDelay)
    {
        tablehost::TableHostOptions options = QuickOptions(seed);
        options.botDelay = botDelay;
        host_rig::Rig rig(kData);
        std::string error;
        HandResult result;
        EXPECT_TRUE(rig.Start(Catalogue(30), options, {{"player1", "secret99"}}, &error)) << error;
        Player p(rig.Port(), kPlayer1, 3);
        EXPECT_TRUE(p.LogIn());
        EXPECT_TRUE(p.Join(1, 0));
        EXPECT_TRUE(PlayUntil({&p}, [&] { return p.Count(kRoundEnd) == 1; }));
        result.deltas = RoundOver(p).scoreDelta;
        result.coinsAfter = CoinsOf(rig.Accounts(), kPlayer1);
        return result;
    }

    TEST(TableHostSettlementTest, AHandFromAFixedSeedEndsWithTheSameDeltasEveryRun)
    {
        const HandResult first = PlayOneHand(777, 0.0), second = PlayOneHand(777, 0.01);
        ASSERT_EQ(first.deltas.size(), 3u);
        EXPECT_EQ(first.deltas, second.deltas);
        EXPECT_EQ(first.coinsAfter, 50000 + first.deltas[0]);
        EXPECT_EQ(first.deltas[0] + first.deltas[1] + first.deltas[2], 0);
        EXPECT_EQ(first.deltas[0] % 10, 0);  // units of the level's stake
    }

    // The account store behind a counter: one write per hand, every player in it.
    class CountingAccounts final : public tablehost::TableAccounts
    {
    public:
        explicit CountingAccounts(localplatform::AccountStore& store) : m_Store(store) {}
        bool FindSignedIn(int32_t userId, std::string* account, std::string* player) const override
        {
            return m_Store.FindSignedIn(userId, account, player);
        }
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            ++writes;
            players = changes->size();
            if (fail)
                return false;
            std::vector<localplatform::CoinChange> store;
            for (const CoinChange& c : *changes)
                store.push_back({c.userId, c.delta, 0});
            if (!m_Store.ApplyCoins(&store))
                return false;
            for (size_t i = 0; i < store.size(); ++i)
                (*changes)[i].after = store[i].after;
            return true;
        }
        int Writes()
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            return writes;
        }
        std::mutex m_Lock;
        int writes = 0;
        size_t players = 0;
        bool fail = false;

    private:
        localplatform::AccountStore& m_Store;
    };

    TEST(TableHostSettlementTest, OneWritePerHandAndAFailedWriteChangesNoCoins)
    {
        for (bool fail : {false, true})
        {
            const std::string run = host_rig::MakeFolder();
            localplatform::AccountStore store;
            std::string error, player;
            ASSERT_TRUE(store.Load(kData + "/accounts.json", run + "/accounts.json", &error)) << error;
            ASSERT_TRUE(store.SignIn("player1", "secret99", &player));
            CountingAccounts accounts(store);
            accounts.fail = fail;
            tablehost::TableCatalogue catalogue;
            ASSERT_TRUE(tablehost::ReadTableCatalogue(Catalogue(30), &catalogue, &error)) << error;
            tablehost::TableHostOptions options = QuickOptions(5);
            options.log = [](const std::string&) {};
            auto host = std::make_shared<tablehost::TableHost>(catalogue, localplatform::TableRulesKinds(), accounts, options);
            localplatform::Registry registry;
            localplatform::RegisterSession(registry, localplatform::PlatformContext());
            localplatform::AttachTableHost(registry, host);
            loopback::ServerOptions serverOptions;
            serverOptions.playMode = true;
            loopback::LoopbackGameServer server(serverOptions);
            server.SetFrameHandler(&registry.GameHandler());
            ASSERT_TRUE(server.Start());
            Player p(server.Port(), kPlayer1, 3);
            ASSERT_TRUE(p.LogIn());
            ASSERT_TRUE(p.Join(1, 0));
            ASSERT_TRUE(PlayUntil({&p}, [&] { return p.Count(kRoundEnd) == 1; }));
            EXPECT_EQ(accounts.Writes(), 1);
            EXPECT_EQ(accounts.players, 1u);
            const shedhost::TableState over = RoundOver(p);
            if (fail)
            {
                EXPECT_EQ(CoinsOf(store, kPlayer1), 50000);
                EXPECT_EQ(over.scoreDelta[0], 0);
                EXPECT_GE(p.Count(kNotice), 1u);
                struct stat st;
                EXPECT_NE(stat((run + "/accounts.json").c_str(), &st), 0);
            }
            else
            {
                EXPECT_EQ(CoinsOf(store, kPlayer1), 50000 + over.scoreDelta[0]);
                EXPECT_NE(over.scoreDelta[0], 0);
            }
            // The seat list after the round's end carries the coins after it.
            const loopback::Frame seats = p.client.Until(kSeats, kWait);
            ASSERT_EQ(seats.msgId, kSeats);
            EXPECT_EQ(Json(seats.body)["Players"][0]["Coins"].GetInt64(), 50000 + over.scoreDelta[0]);
            server.Stop();
            (void)!system(("rm -rf '" + run + "'").c_str());
        }
    }

    // [SECTION] Rooms
    constexpr int32_t kOpenRoom = 15011, kRoomAsk = 15012, kJoinRoom = 15013, kRoomAsk2 = 15014, kRoomFlag = 15015, kRoomUpdate = 15016,
                      kRoomMembers = 15017, kRounds = 15018, kRoomQuery = 15020, kRoomEnd = 15025;
    constexpr int32_t kMessenger = 100003;

    // The bodies as the client's records write them (members at their default left out).
    std::string OpenRoomBody(int rounds, int entry, const std::string& options)
    {
        return "{\"Location\":{\"Kind\":2},\"Room\":{\"Rules\":{\"TotalRounds\":" + std::to_string(rounds) + ",\"GameId\":" + std::to_string(entry) +
               ",\"Settings\":[\"1\",\"1.5\"],\"OptionText\":\"" + options + "\"}}}";
    }
    std::string JoinRoomBody(const std::string& number) { return "{\"Text1\":\"" + number + "\",\"LocationInfo\":{\"Kind\":2}}"; }

    std::string LastBody(const Player& p, int32_t msgId)
    {
        std::string body;
        for (const loopback::Frame& f : p.frames)
            if (f.msgId == msgId)
                body = f.body;
        return body;
    }

    std::vector<JsonDocument> Bodies(const Player& p, int32_t msgId)
    {
        std::vector<JsonDocument> bodies;
        for (const loopback::Frame& f : p.frames)
            if (f.msgId == msgId)
                bodies.push_back(Json(f.body));
        return bodies;
    }

    // Each round's coin changes as the table's round-over record showed them: the last
    // phase-3 record before each round's end (5008).
    std::vector<std::vector<int32_t>> RoundDeltas(const Player& p)
    {
        std::vector<std::vector<int32_t>> rounds;
        std::vector<int32_t> last;
        shedhost::CardSet cards;
        for (const loopback::Frame& f : p.frames)
        {
            std::string bytes;
            shedhost::TableState t(p.seats);
            if (f.msgId == kTable && shedhost::DecodeRecordText(f.body, &bytes) && shedhost::ReadPlayMessage(bytes, p.seats, &t, &cards) && t.phase == 3)
                last = t.scoreDelta;
            if (f.msgId == kRoundEnd)
                rounds.push_back(last);
        }
        return rounds;
    }

    std::vector<int32_t> IntsOf(const JsonValue& array)
    {
        std::vector<int32_t> values;
        for (const JsonValue& v : array.GetArray())
            values.push_back(v.GetInt());
        return values;
    }

    bool RoomEnded(const Player& p)
    {
        // The room's record at its end comes as the room-end update.
        const std::string body = LastBody(p, kRoomEnd);
        return !body.empty() && Json(body).HasMember("EndTime");
    }

    // Opens a room and returns its number (empty when no record came).
    std::string OpenRoom(Player& owner, int rounds, int entry, const std::string& options)
    {
        owner.client.Send(kOpenRoom, OpenRoomBody(rounds, entry, options), owner.userId);
        const loopback::Frame opened = owner.Take(owner.client.Until(kRoomUpdate, kWait));
        const JsonDocument room = Json(opened.body);
        // The opener's whole membership (5017 mode 0) follows its room.
        const loopback::Frame whole = owner.Take(owner.client.Until(kRoomMembers, kWait));
        const JsonDocument members = Json(whole.body);
        if (whole.msgId != kRoomMembers || !members.IsObject() || members["Mode"].GetInt() != 0)
            return std::string();
        return opened.msgId == kRoomUpdate && room.IsObject() && room["RoomNumber"].IsString() ? room["RoomNumber"].GetString() : std::string();
    }

    TEST_F(TableHostTest, ARoomIsOpenedJoinedByNumberStartedWithABotAndPlayedToItsEndThenSettledOnce)
    {
        tablehost::TableHostOptions options = QuickOptions();
        options.nextHandSeconds = 0.05;
        Start(30, options);
        ASSERT_NO_FATAL_FAILURE(SignInMessenger());
        Player a(rig->Port(), kPlayer1, 3), b(rig->Port(), kMessenger, 3);
        ASSERT_TRUE(a.LogIn());
        ASSERT_TRUE(b.LogIn());
        const int64_t aBefore = CoinsOf(rig->Accounts(), kPlayer1), bBefore = CoinsOf(rig->Accounts(), kMessenger);

        const std::string number = OpenRoom(a, 3, 1, "1000");
        ASSERT_EQ(number.size(), 6u);
        EXPECT_EQ(std::count_if(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }), 6);
        EXPECT_NE(number[0], '0');
        {
            const JsonDocument room = Json(LastBody(a, kRoomUpdate));
            EXPECT_EQ(room["OwnerId"].GetInt(), kPlayer1);
            EXPECT_EQ(room["State"].GetInt(), 5) << "the room waits for its owner's start";
            EXPECT_EQ(room["Rules"]["TotalRounds"].GetInt(), 3);
            EXPECT_EQ(room["Rules"]["GameId"].GetInt(), 1);
            EXPECT_STREQ(room["Rules"]["OptionText"].GetString(), "1000");
            EXPECT_STREQ(room["Rules"]["Settings"][1].GetString(), "1.5");
            ASSERT_EQ(room["Members"].Size(), 3u);
            EXPECT_EQ(room["Members"][0]["UserId"].GetInt(), kPlayer1);
            EXPECT_TRUE(room["Members"][1].IsNull());
            EXPECT_TRUE(room["Members"][2].IsNull());
        }
        // The opener was told the whole membership too (OpenRoom took it): one member, the owner.
        {
            const JsonDocument members = Json(LastBody(a, kRoomMembers));
            EXPECT_EQ(members["Members"][0]["UserId"].GetInt(), kPlayer1);
            EXPECT_TRUE(members["Members"][1].IsNull());
        }

        // The second client joins by the number: it gets the room and the whole membership, the
        // owner the membership naming the joiner.
        b.client.Send(kJoinRoom, JoinRoomBody(number), kMessenger);
        ASSERT_EQ(b.Take(b.client.Until(kRoomUpdate, kWait)).msgId, kRoomUpdate);
        EXPECT_EQ(Json(LastBody(b, kRoomUpdate))["Members"][1]["UserId"].GetInt(), kMessenger);
        {
            const loopback::Frame whole = b.Take(b.client.Until(kRoomMembers, kWait));
            ASSERT_EQ(whole.msgId, kRoomMembers);
            const JsonDocument members = Json(whole.body);
            EXPECT_EQ(members["Mode"].GetInt(), 0);
            EXPECT_EQ(members["Members"][1]["UserId"].GetInt(), kMessenger);
        }
        const loopback::Frame joined = a.Take(a.client.Until(kRoomMembers, kWait));
        ASSERT_EQ(joined.msgId, kRoomMembers);
        {
            const JsonDocument members = Json(joined.body);
            EXPECT_EQ(members["Mode"].GetInt(), 1);
            EXPECT_EQ(members["Value"].GetInt(), kMessenger);
            EXPECT_STREQ(members["Text"].GetString(), "信使");
            EXPECT_EQ(members["Members"][1]["UserId"].GetInt(), kMessenger);
            EXPECT_EQ(IntsOf(members["MemberSeats"]), (std::vector<int32_t>{0, 1, 2}));
        }

        // The owner starts: a bot takes the free seat, both players are seated and dealt.
        a.client.Send(kRoomFlag, "true", kPlayer1);
        bool checkedFirstRound = false;
        ASSERT_TRUE(PlayUntil({&a, &b}, [&] {
            if (!checkedFirstRound && a.Count(kRounds) == 1)
            {
                checkedFirstRound = true;
                EXPECT_EQ(CoinsOf(rig->Accounts(), kPlayer1), aBefore) << "no coins move before the room's end";
                EXPECT_EQ(CoinsOf(rig->Accounts(), kMessenger), bBefore);
            }
            return RoomEnded(a) && RoomEnded(b);
        }, 90.0));
        EXPECT_EQ(a.mySeat, 1);
        EXPECT_EQ(b.mySeat, 2);
        // Each player's record says it sits at a room's table.
        const JsonDocument seated = Json(LastBody(a, kSignInReply));
        EXPECT_EQ(seated["Type"].GetInt(), 2);
        EXPECT_GT(seated["Player"]["TableValue"].GetInt(), 0);
        // The owner's memberships: its opening's, the join's and the start's (bots seated).
        const std::vector<JsonDocument> whole = Bodies(a, kRoomMembers);
        ASSERT_EQ(whole.size(), 3u);
        EXPECT_EQ(whole[1]["Mode"].GetInt(), 1);
        EXPECT_EQ(whole[2]["Mode"].GetInt(), 0);
        const int32_t bot = whole[2]["Members"][2]["UserId"].GetInt();
        EXPECT_NE(bot, 0);
        EXPECT_NE(bot, kPlayer1);
        EXPECT_NE(bot, kMessenger);

        // Three rounds, each as the table's round-over record showed it, then the room's end.
        const std::vector<std::vector<int32_t>> tableRounds = RoundDeltas(a);
        EXPECT_EQ(RoundDeltas(b), tableRounds);
        const std::vector<JsonDocument> rounds = Bodies(a, kRounds);
        ASSERT_EQ(rounds.size(), 3u);
        ASSERT_EQ(tableRounds.size(), 3u);
        int64_t aTotal = 0, bTotal = 0;
        for (size_t i = 0; i < rounds.size(); ++i)
        {
            EXPECT_EQ(rounds[i]["Mode"].GetInt(), 1);
            ASSERT_EQ(rounds[i]["Rounds"].Size(), 1u);
            const JsonValue& round = rounds[i]["Rounds"][0];
            EXPECT_EQ(round["RoundNumber"].GetInt(), (int)i + 1);
            const std::vector<int32_t> scores = IntsOf(round["Scores"]);
            EXPECT_EQ(scores, tableRounds[i]) << "round " << i + 1;
            EXPECT_EQ(IntsOf(round["Seats"]), (std::vector<int32_t>{0, 1, 2}));
            ASSERT_EQ(scores.size(), 3u);
            EXPECT_EQ(scores[0] + scores[1] + scores[2], 0);
            aTotal += scores[0];
            bTotal += scores[1];
        }
        const JsonDocument last = Json(LastBody(a, kRoomEnd));
        EXPECT_EQ(last["FinishedRounds"].GetInt(), 3);
        EXPECT_EQ(last["Rounds"].Size(), 3u);
        EXPECT_FALSE(last.HasMember("CurrentRound"));
        EXPECT_EQ(last["State"].GetInt(), 0);
        EXPECT_TRUE(last.HasMember("StartTime"));
        // The totals reached the accounts, once.
        EXPECT_EQ(CoinsOf(rig->Accounts(), kPlayer1), aBefore + aTotal);
        EXPECT_EQ(CoinsOf(rig->Accounts(), kMessenger), bBefore + bTotal);
        int endings = 0;
        for (const std::string& line : rig->Log())
            endings += line.find("room " + number + " ends") != std::string::npos;
        EXPECT_EQ(endings, 1);

        // Queried after its end (the client's room-end timer), the room comes back whole; the
        // players leave to the hall.
        a.client.Send(kRoomQuery, "{\"Kind\":1,\"GameId\":1}", kPlayer1);
        const loopback::Frame reply = a.Take(a.client.Until(kRoomQuery, kWait));
        ASSERT_EQ(reply.msgId, kRoomQuery);
        const JsonDocument query = Json(reply.body);
        EXPECT_EQ(query["Kind"].GetInt(), 1);
        EXPECT_STREQ(query["Room"]["RoomNumber"].GetString(), number.c_str());
        EXPECT_EQ(query["Room"]["FinishedRounds"].GetInt(), 3);
        a.client.Send(kLeave, "", kPlayer1);
        const loopback::Frame hall = a.Take(a.client.Until(kSignInReply, kWait));
        ASSERT_EQ(hall.msgId, kSignInReply);
        EXPECT_EQ(Json(hall.body)["Type"].GetInt(), 0);
        EXPECT_EQ(rig->Host().Refusals(), 0);
    }

    // A scripted run's round count stands in for the one the owner chose, whatever it was.
    TEST_F(TableHostTest, TheRoomRoundsOptionSetsEveryRoomsRoundCount)
    {
        tablehost::TableHostOptions options = QuickOptions();
        options.roomRounds = 3;
        Start(30, options);
        ASSERT_NO_FATAL_FAILURE(SignInMessenger());
        struct Case
        {
            int32_t account;
            int chosen;
        } const cases[] = {{kPlayer1, 8}, {kMessenger, 1}};
        for (const Case& c : cases)
        {
            Player owner(rig->Port(), c.account, 3);
            ASSERT_TRUE(owner.LogIn());
            ASSERT_EQ(OpenRoom(owner, c.chosen, 1, "1000").size(), 6u) << c.chosen;
            EXPECT_EQ(Json(LastBody(owner, kRoomUpdate))["Rules"]["TotalRounds"].GetInt(), 3) << c.chosen;
        }
    }

    TEST_F(TableHostTest, BadRoomRequestsAreRefusedWithANoticeAndChangeNothing)
    {
        Start(30, QuickOptions());
        ASSERT_NO_FATAL_FAILURE(SignInMessenger());
        Player a(rig->Port(), kPlayer1, 2), b(rig->Port(), kGuest, 2), c(rig->Port(), kMessenger, 2);
        ASSERT_TRUE(a.LogIn());
        ASSERT_TRUE(b.LogIn());
        ASSERT_TRUE(c.LogIn());
        const std::string number = OpenRoom(a, 1, 2, "00000");  // two seats
        ASSERT_EQ(number.size(), 6u);
        const std::string other = number == "999999" ? "999998" : "999999";

        // The room as its owner reads it (5014): unchanged by any refused request.
        auto record = [&] {
            a.client.Send(kRoomAsk2, "", kPlayer1);
            return a.Take(a.client.Until(kRoomUpdate, kWait)).body;
        };
        struct Case
        {
            Player* sender;
            int32_t msgId;
            std::string body;
            const char* notice;
        };
        // At the table (playing) the table's own messages come too: only the notice is looked for.
        auto run = [&](const std::vector<Case>& cases, bool atTable) {
            for (const Case& k : cases)
            {
                const std::string before = record();
                const int64_t refused = rig->Host().Refusals();
                k.sender->client.Send(k.msgId, k.body, k.sender->userId);
                const loopback::Frame notice = atTable ? k.sender->client.Until(kNotice, kWait) : k.sender->client.Next(kWait);
                ASSERT_EQ(notice.msgId, kNotice) << k.msgId << " " << k.body;
                EXPECT_STREQ(Json(notice.body)["Text"].GetString(), k.notice) << k.msgId << " " << k.body;
                if (!atTable)
                {
                    EXPECT_EQ(k.sender->client.Next(kQuiet).msgId, 0) << k.body;
                }
                EXPECT_EQ(rig->Host().Refusals(), refused + 1) << k.body;
                EXPECT_EQ(record(), before) << k.msgId << " " << k.body;
            }
        };
        run({
            {&b, kJoinRoom, JoinRoomBody(other), "房间不存在"},
            {&b, kJoinRoom, "[1", "房间请求无法识别"},
            {&b, kOpenRoom, "{\"Room\":{}}", "房间请求无法识别"},
            {&b, kOpenRoom, "{\"Room\":{\"Rules\":{\"TotalRounds\":\"3\"}}}", "房间请求无法识别"},
            {&b, kOpenRoom, OpenRoomBody(0, 1, ""), "房间局数不正确"},
            {&b, kOpenRoom, OpenRoomBody(100, 1, ""), "房间局数不正确"},
            {&b, kOpenRoom, OpenRoomBody(3, 9, ""), "没有这个游戏"},
            {&b, kRoomFlag, "true", "你不在房间中"},
            {&b, kRoomAsk, "", "你不在房间中"},
            {&b, kRoomQuery, "{\"Kind\":\"x\"}", "房间请求无法识别"},
            {&a, kOpenRoom, OpenRoomBody(3, 1, ""), "你已在房间中"},
            {&a, kJoin, "{\"mode\":1,\"extra\":-1}", "你已在房间中"},
        }, false);
        // A room query of a user who was never in a room: the reply without a room.
        b.client.Send(kRoomQuery, "{\"Kind\":1,\"GameId\":1}", kGuest);
        const loopback::Frame none = b.client.Until(kRoomQuery, kWait);
        ASSERT_EQ(none.msgId, kRoomQuery);
        EXPECT_FALSE(Json(none.body).HasMember("Room"));

        b.client.Send(kJoinRoom, JoinRoomBody(number), kGuest);
        ASSERT_EQ(b.Take(b.client.Until(kRoomUpdate, kWait)).msgId, kRoomUpdate);
        ASSERT_EQ(b.Take(b.client.Until(kRoomMembers, kWait)).msgId, kRoomMembers);
        ASSERT_EQ(a.Take(a.client.Until(kRoomMembers, kWait)).msgId, kRoomMembers);
        run({
            {&c, kJoinRoom, JoinRoomBody(number), "房间已满"},
            {&b, kRoomFlag, "true", "只有房主可以开始"},
            {&a, kRoomFlag, "\"start\"", "房间请求无法识别"},
        }, false);
        // Joined again by a member: its record again, nothing else.
        b.client.Send(kJoinRoom, JoinRoomBody(number), kGuest);
        ASSERT_EQ(b.Take(b.client.Until(kRoomUpdate, kWait)).msgId, kRoomUpdate);
        EXPECT_EQ(a.client.Next(kQuiet).msgId, 0);

        a.client.Send(kRoomFlag, "true", kPlayer1);
        ASSERT_TRUE(PlayUntil({&a, &b}, [&] { return a.mySeat != 0 && b.mySeat != 0; }, kWait));
        a.acting = b.acting = false;
        run({
            {&a, kRoomFlag, "true", "房间已开始"},
            {&c, kJoinRoom, JoinRoomBody(number), "房间已开始"},
        }, true);
    }

    TEST_F(TableHostTest, AMemberGoneBeforeTheStartLeavesTheRoomAndOneGoneAfterItIsPlayedToTheRoomsEnd)
    {
        tablehost::TableHostOptions options = QuickOptions();
        options.nextHandSeconds = 0.05;
        Start(30, options);
        ASSERT_NO_FATAL_FAILURE(SignInMessenger());
        {
            auto a = std::make_unique<Player>(rig->Port(), kPlayer1, 3);
            auto b = std::make_unique<Player>(rig->Port(), kMessenger, 3);
            Player c(rig->Port(), kGuest, 3);
            ASSERT_TRUE(a->LogIn());
            ASSERT_TRUE(b->LogIn());
            ASSERT_TRUE(c.LogIn());
            const std::string number = OpenRoom(*a, 2, 1, "");
            b->client.Send(kJoinRoom, JoinRoomBody(number), kMessenger);
            ASSERT_EQ(a->Take(a->client.Until(kRoomMembers, kWait)).msgId, kRoomMembers);
            // The member goes: the owner is told, its slot is free for another.
            b.reset();
            const loopback::Frame left = a->Take(a->client.Until(kRoomMembers, kWait));
            ASSERT_EQ(left.msgId, kRoomMembers);
            const JsonDocument members = Json(left.body);
            EXPECT_EQ(members["Mode"].GetInt(), 2);
            EXPECT_EQ(members["Value"].GetInt(), kMessenger);
            EXPECT_TRUE(members["Members"][1].IsNull());
            c.client.Send(kJoinRoom, JoinRoomBody(number), kGuest);
            ASSERT_EQ(c.Take(c.client.Until(kRoomUpdate, kWait)).msgId, kRoomUpdate);
            ASSERT_EQ(c.Take(c.client.Until(kRoomMembers, kWait)).msgId, kRoomMembers);
            EXPECT_EQ(Json(LastBody(c, kRoomUpdate))["Members"][1]["UserId"].GetInt(), kGuest);
            // The owner goes: the room ends for the others, and its number is gone.
            a.reset();
            ASSERT_TRUE(PlayUntil({&c}, [&] { return RoomEnded(c); }, kWait));
            c.client.Send(kJoinRoom, JoinRoomBody(number), kGuest);
            const loopback::Frame refused = c.client.Until(kNotice, kWait);
            ASSERT_EQ(refused.msgId, kNotice);
            EXPECT_STREQ(Json(refused.body)["Text"].GetString(), "房间不存在");
        }

        // After the start a member's connection closes: its seat plays on, its total is paid.
        Player a(rig->Port(), kPlayer1, 3);
        auto b = std::make_unique<Player>(rig->Port(), kMessenger, 3);
        ASSERT_TRUE(a.LogIn());
        ASSERT_TRUE(b->LogIn());
        const int64_t bBefore = CoinsOf(rig->Accounts(), kMessenger);
        const std::string number = OpenRoom(a, 2, 1, "");
        b->client.Send(kJoinRoom, JoinRoomBody(number), kMessenger);
        ASSERT_EQ(b->Take(b->client.Until(kRoomUpdate, kWait)).msgId, kRoomUpdate);
        b->acting = false;
        a.client.Send(kRoomFlag, "true", kPlayer1);
        ASSERT_TRUE(PlayUntil({&a, b.get()}, [&] { return a.mySeat != 0 && b->mySeat != 0; }, kWait));
        const int bSeat = b->mySeat;
        b.reset();
        ASSERT_TRUE(PlayUntil({&a}, [&] { return RoomEnded(a); }, 90.0));
        int64_t bTotal = 0;
        for (const JsonDocument& round : Bodies(a, kRounds))
            bTotal += round["Rounds"][0]["Scores"][bSeat - 1].GetInt();
        EXPECT_EQ(Bodies(a, kRounds).size(), 2u);
        EXPECT_EQ(CoinsOf(rig->Accounts(), kMessenger), bBefore + bTotal);
        const JsonDocument last = Json(LastBody(a, kRoomEnd));
        EXPECT_EQ(last["Members"][bSeat - 1]["UserId"].GetInt(), kMessenger) << "the member stays the room's";
    }

    // A kind that keeps the option text each table's rules were made with.
    std::vector<std::string> g_MadeWithOptions;
    std::unique_ptr<tablehost::TableRules> MakeRecordingShed(const tablehost::TableGame& game)
    {
        g_MadeWithOptions.push_back(game.optionText);
        return shedhost::MakeShedTable(game);
    }

    TEST(TableHostRoomTest, TheRoomsOptionTextReachesItsRulesAndTheAccountsAreWrittenOnceAtTheEnd)
    {
        const std::string run = host_rig::MakeFolder();
        localplatform::AccountStore store;
        std::string error, player;
        ASSERT_TRUE(store.Load(kData + "/accounts.json", run + "/accounts.json", &error)) << error;
        ASSERT_TRUE(store.SignIn("player1", "secret99", &player));
        CountingAccounts accounts(store);
        tablehost::TableCatalogue catalogue;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(Catalogue(30), &catalogue, &error)) << error;
        tablehost::TableHostOptions options = QuickOptions(9);
        options.nextHandSeconds = 0.05;
        options.log = [](const std::string&) {};
        const std::vector<tablehost::RulesKind> kinds = {{"shed", &MakeRecordingShed, &shedhost::ShedSuits}};
        auto host = std::make_shared<tablehost::TableHost>(catalogue, kinds, accounts, options);
        localplatform::Registry registry;
        localplatform::RegisterSession(registry, localplatform::PlatformContext());
        localplatform::AttachTableHost(registry, host);
        loopback::ServerOptions serverOptions;
        serverOptions.playMode = true;
        loopback::LoopbackGameServer server(serverOptions);
        server.SetFrameHandler(&registry.GameHandler());
        ASSERT_TRUE(server.Start());
        g_MadeWithOptions.clear();
        Player p(server.Port(), kPlayer1, 3);
        ASSERT_TRUE(p.LogIn());
        ASSERT_EQ(OpenRoom(p, 2, 1, "3100").size(), 6u);
        EXPECT_TRUE(g_MadeWithOptions.empty()) << "no table before the start";
        p.client.Send(kRoomFlag, "true", kPlayer1);
        bool checked = false;
        ASSERT_TRUE(PlayUntil({&p}, [&] {
            if (!checked && p.Count(kRounds) == 1)
            {
                checked = true;
                EXPECT_EQ(accounts.Writes(), 0) << "a room's round writes no coins";
            }
            return RoomEnded(p);
        }, 60.0));
        EXPECT_EQ(g_MadeWithOptions, (std::vector<std::string>{"3100"}));
        EXPECT_EQ(accounts.Writes(), 1);
        EXPECT_EQ(accounts.players, 1u) << "the bots' scores reach no account";
        int64_t total = 0;
        for (const std::vector<int32_t>& round : RoundDeltas(p))
            total += round.at(0);
        EXPECT_EQ(CoinsOf(store, kPlayer1), 50000 + total);
        server.Stop();
        (void)!system(("rm -rf '" + run + "'").c_str());
    }

    // A kind whose room options choose the seats: the option text's first digit.
    int SeatsOfFirstDigit(const tablehost::TableGame& game) { return game.optionText.empty() ? game.seats : game.optionText[0] - '0'; }

    // A room's seats: the row's, unless the kind reads them from the options (a count the
    // kind has no table for is refused with the notice, and no room opens).
    TEST(TableHostRoomTest, ARoomsOptionTextChoosesItsSeatsOnlyWhenItsKindReadsThem)
    {
        struct Case
        {
            bool kindReadsSeats;
            const char* options;
            int members;  // -1: refused
        };
        const Case cases[] = {
            {true, "2000", 2}, {true, "3000", 3}, {true, "9000", -1}, {true, "", 3}, {false, "2000", 3},
        };
        const std::string run = host_rig::MakeFolder();
        localplatform::AccountStore store;
        std::string error, player;
        ASSERT_TRUE(store.Load(kData + "/accounts.json", run + "/accounts.json", &error)) << error;
        ASSERT_TRUE(store.SignIn("player1", "secret99", &player));
        CountingAccounts accounts(store);
        tablehost::TableCatalogue catalogue;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(Catalogue(30), &catalogue, &error)) << error;
        tablehost::TableHostOptions options = QuickOptions(9);
        options.log = [](const std::string&) {};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.options) + (c.kindReadsSeats ? " (the kind reads seats)" : " (the row's seats)"));
            std::vector<tablehost::RulesKind> kinds = {{"shed", &shedhost::MakeShedTable, &shedhost::ShedSuits}};
            if (c.kindReadsSeats)
                kinds[0].roomSeats = &SeatsOfFirstDigit;
            auto host = std::make_shared<tablehost::TableHost>(catalogue, kinds, accounts, options);
            localplatform::Registry registry;
            localplatform::RegisterSession(registry, localplatform::PlatformContext());
            localplatform::AttachTableHost(registry, host);
            loopback::ServerOptions serverOptions;
            serverOptions.playMode = true;
            loopback::LoopbackGameServer server(serverOptions);
            server.SetFrameHandler(&registry.GameHandler());
            ASSERT_TRUE(server.Start());
            Player p(server.Port(), kPlayer1, 3);
            ASSERT_TRUE(p.LogIn());
            p.client.Send(kOpenRoom, OpenRoomBody(2, 1, c.options), kPlayer1);
            const loopback::Frame answer = p.Take(p.client.Next(kWait));
            if (c.members < 0)
            {
                ASSERT_EQ(answer.msgId, kNotice);
                EXPECT_STREQ(Json(answer.body)["Text"].GetString(), "没有这个游戏");
                EXPECT_EQ(p.client.Next(kQuiet).msgId, 0) << "no room record after the refusal";
            }
            else
            {
                ASSERT_EQ(answer.msgId, kRoomUpdate);
                const JsonDocument room = Json(answer.body);
                ASSERT_TRUE(room.IsObject() && room["Members"].IsArray());
                EXPECT_EQ((int)room["Members"].Size(), c.members);
            }
            server.Stop();
        }
        (void)!system(("rm -rf '" + run + "'").c_str());
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    return RUN_ALL_TESTS();
}
