// The local platform's hall through its wire: the configuration document's game lists, the
// hall's web requests (good bodies and bad ones: missing or mistyped arguments, another
// user's id, numbers out of range), the mail claim once only, the relief's daily limit, the
// avatars, the other games' levels at the game server and the request log. Expected values
// are the and the data folder's (read here on their own), not the platform's code.
#include <gtest/gtest.h>

#include <png.h>
#include <time.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/HallData.h"
#include "Tools/LocalPlatform/LocalPlatform.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/Tests/PlatformTestClient.h"
#include "Tools/LocalPlatform/Tests/Support/UnseatedGame.h"

namespace hall_feature_tests
{
    using namespace platform_test_client;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int kPlayer = 100001;  // player1, 50,000 coins
    constexpr int kGuest = 100002;   // guest, 1,000 coins
    constexpr int kWaitingPlayer = 100000;  // player2: join form, waiting state, daily information off
    constexpr const char kNotSignedIn[] = "请先登录";
    constexpr const char* kDataFiles[] = {"accounts.json", "platform.json", "config.json", "tables.json", "games.json"};

    std::string Replaced(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    // "yyyy-mm-dd" of the local day `days` from today, by whole days of seconds.
    std::string LocalDay(int days)
    {
        const time_t at = time(nullptr) + (time_t)days * 86400;
        tm local = {};
        localtime_r(&at, &local);
        char text[16];
        strftime(text, sizeof(text), "%Y-%m-%d", &local);
        return text;
    }

    std::string Header(int userId, const std::vector<int>& args, const std::vector<std::string>& texts = {})
    {
        std::string members = ",\"UserId\":" + std::to_string(userId);
        if (!args.empty())
        {
            members += ",\"Args\":[";
            for (size_t i = 0; i < args.size(); ++i)
                members += (i > 0 ? "," : "") + std::to_string(args[i]);
            members += "]";
        }
        if (!texts.empty())
        {
            members += ",\"Texts\":[";
            for (size_t i = 0; i < texts.size(); ++i)
                members += (i > 0 ? "," : "") + JsonText(texts[i]);
            members += "]";
        }
        return members;
    }

    class HallTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Data = MakeTempFolder();
            m_Run = MakeTempFolder();
            ASSERT_FALSE(m_Data.empty() || m_Run.empty());
            for (const char* file : kDataFiles)
                WriteData(file, ReadWholeFile(kData + "/" + file));
        }
        void TearDown() override
        {
            m_Platform.reset();
            for (const std::string& folder : {m_Data, m_Run})
            {
                if (!folder.empty())
                {
                    EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
                }
            }
        }

        void WriteData(const std::string& file, const std::string& text) { std::ofstream(m_Data + "/" + file, std::ios::binary) << text; }

        void Start()
        {
            m_Platform.reset();
            localplatform::PlatformOptions options;
            options.dataFolder = m_Data;
            options.runFolder = m_Run;
            m_Platform = std::make_unique<localplatform::LocalPlatform>(options);
            std::string error;
            ASSERT_TRUE(m_Platform->Start(&error)) << error;
        }

        std::string Web() const { return "https://" + m_Platform->WebHost(); }
        int GamePort() const { return atoi(m_Platform->GameHost().substr(m_Platform->GameHost().find(':') + 1).c_str()); }

        Reply Post(int msgId, const std::string& body, const std::string& headerMembers)
        {
            return PostFrame(Web(), m_Platform->CaFile(), msgId, body, headerMembers);
        }

        // The player record's coins of a sign-in.
        long long SignIn(const std::string& account, const std::string& password)
        {
            const Reply reply = Post(50001, "{\"account\":" + JsonText(account) + ",\"password\":" + JsonText(password) + ",\"platform\":2}", "");
            EXPECT_EQ(reply.frame.msgId, 50004) << reply.http.body;
            JsonDocument d;
            d.Parse(reply.frame.body.c_str());
            return d.IsObject() && d.HasMember("Player") && d["Player"].HasMember("Coins") ? d["Player"]["Coins"].GetInt64() : -1;
        }

        std::string m_Data, m_Run;
        std::unique_ptr<localplatform::LocalPlatform> m_Platform;
    };

    // [SECTION] The configuration document's game lists
    TEST_F(HallTest, TheDocumentListsTheGamesOfGamesJsonAtTheGameServer)
    {
        Start();
        JsonDocument games;
        const std::string gamesText = ReadWholeFile(kData + "/games.json");
        games.Parse(gamesText.c_str());
        ASSERT_TRUE(games.IsObject());
        const Http document = Fetch(Web() + "/service/gate/config/client.json", m_Platform->CaFile());
        ASSERT_EQ(document.status, 200);
        JsonDocument d;
        d.Parse(document.body.c_str());
        ASSERT_TRUE(d.IsObject() && d["rooms"].IsArray() && d["gameEntries"].IsArray()) << document.body;
        ASSERT_EQ(d["rooms"].Size(), games["rooms"].Size());
        EXPECT_EQ(d["gameEntries"], games["gameEntries"]);
        int inMode0 = 0, inMode1 = 0;
        for (rapidjson::SizeType i = 0; i < d["rooms"].Size(); ++i)
        {
            const JsonValue& room = d["rooms"][i];
            EXPECT_EQ(room["Id"], games["rooms"][i]["Id"]);
            EXPECT_EQ(room["Name"], games["rooms"][i]["Name"]);
            EXPECT_STREQ(room["host"].GetString(), "127.0.0.1");
            EXPECT_EQ(room["port"].GetInt(), GamePort());
            EXPECT_EQ(room["binaryPort"].GetInt(), GamePort());
            EXPECT_NE(room["category"].GetInt(), 0);
            // Listed names are Chinese: their first byte starts a multi-byte character.
            EXPECT_GE((unsigned char)room["Name"].GetString()[0], 0xE0u);
            inMode0 += room["inMode0"].GetInt();
            inMode1 += room["inMode1"].GetInt();
            bool hasEntry = false;
            for (const auto& e : d["gameEntries"].GetArray())
                hasEntry = hasEntry || (e["GameId"] == room["Id"] && e["MessageGameId"] == room["gameId"]);
            EXPECT_TRUE(hasEntry) << room["Id"].GetInt();
        }
        EXPECT_GE(inMode0, 2);
        EXPECT_EQ(inMode1, 1);  // one table with a free seat in list mode 1
    }

    TEST(HallDataTest, RefusesGamesFilesOutsideTheirRules)
    {
        // The levels' cases on message game 5, given hall levels and taken off the table host.
        tablehost::TableCatalogue tables;
        std::string error;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(unseated_game::TablesText(ReadWholeFile(kData + "/tables.json")), &tables, &error)) << error;
        const std::string good = unseated_game::GamesText(ReadWholeFile(kData + "/games.json"));
        localplatform::HallGames games;
        ASSERT_TRUE(localplatform::ReadHallGames(good, tables, &games, &error)) << error;
        struct Case
        {
            std::string from, to, why;
        };
        const Case cases[] = {
            {"\"messageGame\": 5", "\"messageGame\": 3", "the table host seats it"},
            {"\"Id\": 3,", "\"Id\": 3, \"colour\": 1,", "no member \"colour\""},
            {"\"GameId\": 3,", "\"GameId\": 33,", "room 3 has no game entry"},
            {"\"MessageGameId\": 4", "\"MessageGameId\": 7", "MessageGameId is not the room's gameId"},
            {"\"stake\": 200,", "\"stake\": -200,", "\"stake\""},
            {"\"maxCoins\": 100000", "\"maxCoins\": 0", "\"maxCoins\""},
            {"\"seats\": 5", "\"seats\": \"5\"", "\"seats\""},
            {"\"100001\": 2", "\"100001\": 7", "not one the hall knows"},
            {"\"perDay\": 3", "\"perDay\": 0", "\"perDay\""},
            {"\"id\": \"m2\"", "\"id\": \"m1\"", "listed twice"},
            {"\"hall\": {", "\"hal\": {", "\"hall\" is not an object"},
            {"\"dailyOff\": [\"player2\"]", "\"dailyOff\": [2]", "\"dailyOff\""},
            {"\"dailyOff\": [\"player2\"]", "\"dailyOff\": \"player2\"", "\"dailyOff\""},
        };
        for (const Case& c : cases)
        {
            const size_t at = good.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.from;
            std::string bad = good;
            bad.replace(at, c.from.size(), c.to);
            EXPECT_FALSE(localplatform::ReadHallGames(bad, tables, &games, &error)) << c.to;
            EXPECT_NE(error.find(c.why), std::string::npos) << c.to << ": " << error;
        }
        // The host's two-seat entry without a room of its message game (its room and game
        // entry moved to message game 3, whose levels the hall keeps).
        std::string noTwoSeatRoom = good;
        const std::pair<std::string, std::string> moves[] = {
            { "\"kind\": 2,\n      \"gameId\": 1,", "\"kind\": 2,\n      \"gameId\": 3," },
            { "\"GameId\": 2,\n      \"Name\": \"跑得快\",\n      \"Mode\": 0,\n      \"ScoreUnit\": 1,\n      \"MessageGameId\": 1",
              "\"GameId\": 2,\n      \"Name\": \"跑得快\",\n      \"Mode\": 0,\n      \"ScoreUnit\": 1,\n      \"MessageGameId\": 3" },
        };
        for (const auto& [from, to] : moves)
        {
            const size_t at = noTwoSeatRoom.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            noTwoSeatRoom.replace(at, from.size(), to);
        }
        EXPECT_FALSE(localplatform::ReadHallGames(noTwoSeatRoom, tables, &games, &error));
        EXPECT_NE(error.find("table entry 2 of message game 1 is not a listed room"), std::string::npos) << error;
        // Rows of three levels only.
        const size_t row = good.find("{\n          \"stake\": 10,");
        const size_t rowEnd = good.find("},", row) + 2;
        ASSERT_NE(row, std::string::npos);
        std::string twoLevels = good;
        twoLevels.erase(row, rowEnd - row);
        EXPECT_FALSE(localplatform::ReadHallGames(twoLevels, tables, &games, &error));
        EXPECT_NE(error.find("rows of three"), std::string::npos) << error;
        EXPECT_FALSE(localplatform::ReadHallGames("[]", tables, &games, &error));
        // The configuration's own game lists would be a second source.
        EXPECT_TRUE(localplatform::ConfigLeavesGameLists(ReadWholeFile(kData + "/config.json"), &error)) << error;
        EXPECT_FALSE(localplatform::ConfigLeavesGameLists("{\"configName\":\"a\",\"rooms\":[]}", &error));
    }

    TEST_F(HallTest, AStartFailsOnAGamesFileThatDoesNotRead)
    {
        WriteData("games.json", "{\"rooms\":");
        localplatform::PlatformOptions options;
        options.dataFolder = m_Data;
        options.runFolder = m_Run;
        localplatform::LocalPlatform platform(options);
        std::string error;
        EXPECT_FALSE(platform.Start(&error));
        EXPECT_EQ(error.rfind(m_Data + "/games.json: ", 0), 0u) << error;
    }

    // [SECTION] The web requests
    TEST_F(HallTest, EveryHallRequestWantsASignedInUser)
    {
        Start();
        const int ids[] = {60025, 60022, 60023, 60024, 50011, 60041, 60050, 50021, 50010, 60017};
        for (int id : ids)
            for (int user : {0, kPlayer})  // no user, and one that never signed in
            {
                const Reply reply = Post(id, "", Header(user, {0, 1}));
                EXPECT_EQ(reply.frame.msgId, 7) << id << " " << user;
                ASSERT_EQ(reply.texts.size(), 1u) << id;
                EXPECT_EQ(reply.texts[0], kNotSignedIn) << id;
            }
        // 60039 wants no result at all.
        const Reply first = Post(60039, "", Header(kPlayer, {}));
        EXPECT_EQ(first.frame.msgId, 60039);
    }

    TEST_F(HallTest, TheJoinStatusIsTheAccountsAndOnlyForTheUserItself)
    {
        Start();
        SignIn("player1", "secret99");
        SignIn("guest", "guest");
        struct Case
        {
            int user;
            std::vector<int> args;
            int code;
        };
        const Case cases[] = {
            {kPlayer, {kPlayer}, 1},  // accepted: the hall opens without the join form
            {kGuest, {kGuest}, 0},    // refused: the join form opens
            {kPlayer, {kGuest}, -1},            // another user's
            {kPlayer, {}, -1},                  // no player id
            {kPlayer, {kPlayer, kPlayer}, -1},  // one too many
        };
        for (const Case& c : cases)
        {
            const Reply reply = Post(50011, "", Header(c.user, c.args));
            EXPECT_EQ(reply.frame.msgId, 50011);
            ASSERT_EQ(reply.args.size(), 1u);
            EXPECT_EQ(reply.args[0], c.code) << c.user;
            EXPECT_EQ(reply.texts.size(), 1u);  // the hall reads a text with every answer
        }
        const Reply mistyped = Post(50011, "", ",\"UserId\":100001,\"Args\":[\"100001\"]");
        ASSERT_EQ(mistyped.args.size(), 1u);
        EXPECT_EQ(mistyped.args[0], -1);
    }

    TEST_F(HallTest, TheClubFormAnswersItsCodes)
    {
        Start();
        SignIn("player1", "secret99");
        auto form = [](const std::string& number, const std::string& id) {
            return "{\"Text1\":" + JsonText(number) + ",\"Text2\":\"\",\"Int1\":" + id + ",\"Text3\":\"client\"}";
        };
        struct Case
        {
            std::string body;
            std::vector<int> args;
            int code;
        };
        const std::string me = std::to_string(kPlayer);
        const Case cases[] = {
            {form("100001", me), {0}, 2},
            {form("100002", me), {1}, 3},
            {form("100003", me), {2}, 4},
            {form("100005", me), {0}, -2},
            {form("100006", me), {0}, -3},
            {form("100007", me), {0}, -5},
            {form("100008", me), {0}, 1},
            {form("", me), {0}, -4},                      // not filled in
            {form("424242", me), {0}, -1},                // no such club
            {form("99999999999999999999", me), {0}, -1},  // a huge number is no club either
            {form("100001", "100002"), {0}, -6},          // another user's form
            {form("100001", me), {3}, -6},                // a kind the hall has not
            {form("100001", me), {-1}, -6},
            {form("100001", me), {}, -6},
            {"{\"Text1\":\"100001\",\"Int1\":100001,\"Text3\":\"c\"}", {0}, -6},  // a member missing
            {"{\"Text1\":100001,\"Text2\":\"\",\"Int1\":100001,\"Text3\":\"c\"}", {0}, -6},  // a number for a text
            {"not json", {0}, -6},
        };
        for (const Case& c : cases)
        {
            const Reply reply = Post(60041, c.body, Header(kPlayer, c.args));
            EXPECT_EQ(reply.frame.msgId, 60041);
            ASSERT_EQ(reply.args.size(), 1u) << c.body;
            EXPECT_EQ(reply.args[0], c.code) << c.body;
        }
        // Code 5 carries the club's own reply.
        const Reply answered = Post(60041, form("100004", me), Header(kPlayer, {0}));
        ASSERT_EQ(answered.args.size(), 1u);
        EXPECT_EQ(answered.args[0], 5);
        ASSERT_EQ(answered.texts.size(), 1u);
        EXPECT_EQ(answered.texts[0], "欢迎加入我们的俱乐部");
    }

    TEST_F(HallTest, TheRecordsAreTheSevenDaysEndingYesterday)
    {
        Start();
        SignIn("player1", "secret99");
        const Reply reply = Post(60050, "", Header(kPlayer, {1, 10}));
        EXPECT_EQ(reply.frame.msgId, 60050);
        ASSERT_EQ(reply.texts.size(), 7u);
        for (int k = 0; k < 7; ++k)
        {
            JsonDocument day;
            day.Parse(reply.texts[k].c_str());
            ASSERT_TRUE(day.IsObject()) << reply.texts[k];
            EXPECT_EQ(std::string(day["date"].GetString()), LocalDay(-1 - k) + "T00:00:00");
            JsonDocument items;
            items.Parse(day["itemsJson"].GetString());
            ASSERT_TRUE(items.IsArray());
            ASSERT_EQ(items.Size(), 3u);
            EXPECT_TRUE(items[0]["title"].IsString() && items[0]["amount"].IsInt64() && items[0]["timeText"].IsString());
        }
        // A smaller page holds fewer days; a bad page gets a notice and no days.
        EXPECT_EQ(Post(60050, "", Header(kPlayer, {1, 3})).texts.size(), 3u);
        const std::vector<int> bad[] = {{}, {1}, {2, 10}, {1, 0}, {1, -5}, {1, 100000}};
        for (const std::vector<int>& args : bad)
            EXPECT_EQ(Post(60050, "", Header(kPlayer, args)).frame.msgId, 7) << args.size();
    }

    TEST_F(HallTest, TheCodeRequestAndTheCodeCheckTheirForms)
    {
        Start();
        SignIn("player1", "secret99");
        struct Case
        {
            int id;
            std::vector<int> args;
            std::vector<std::string> texts;
            int code;
        };
        const Case cases[] = {
            {50021, {0, kPlayer, 1}, {"u", "13800000000", "code"}, 0},
            {50021, {0, kPlayer, 1}, {"u", "", "code"}, -1},              // no form text
            {50021, {0, kPlayer, 1}, {"u", "13800000000", "other"}, -1},  // not the code request
            {50021, {0, kGuest, 1}, {"u", "13800000000", "code"}, -1},    // another user's
            {50021, {0, kPlayer}, {"u", "13800000000", "code"}, -1},
            {50010, {0, kPlayer, 123456}, {"u", "13800000000", "n"}, 0},
            {50010, {0, kPlayer, 100000}, {"u", "13800000000", "n"}, 0},
            {50010, {0, kPlayer, 999999}, {"u", "13800000000", "n"}, 0},
            {50010, {0, kPlayer, 99999}, {"u", "13800000000", "n"}, -1},
            {50010, {0, kPlayer, 1000000}, {"u", "13800000000", "n"}, -1},
            {50010, {0, kPlayer, -123456}, {"u", "13800000000", "n"}, -1},
            {50010, {0, kGuest, 123456}, {"u", "13800000000", "n"}, -1},
            {50010, {0, kPlayer, 123456}, {"u", "", "n"}, -1},
            {50010, {0, kPlayer, 123456}, {}, -1},
        };
        for (const Case& c : cases)
        {
            const Reply reply = Post(c.id, "", Header(kPlayer, c.args, c.texts));
            EXPECT_EQ(reply.frame.msgId, c.id);
            ASSERT_EQ(reply.args.size(), 1u) << c.id;
            EXPECT_EQ(reply.args[0], c.code) << c.id << " " << (c.args.size() > 2 ? c.args[2] : 0);
            EXPECT_EQ(reply.texts.size(), 1u);  // the hall shows the text of a refusal
        }
    }

    TEST_F(HallTest, TheDailyInformationIsToday)
    {
        Start();
        SignIn("player1", "secret99");
        const Reply reply = Post(60025, "", Header(kPlayer, {}));
        EXPECT_EQ(reply.frame.msgId, 60025);
        JsonDocument d;
        d.Parse(reply.frame.body.c_str());
        ASSERT_TRUE(d.IsObject()) << reply.frame.body;
        EXPECT_EQ(std::string(d["dayText"].GetString()), LocalDay(0) + "T00:00:00");
        EXPECT_EQ(d["noticeCount"].GetInt(), 3);
        EXPECT_EQ(d["enabled"].GetInt(), 1);
    }

    // An account listed under "dailyOff" has its daily information switched off (the hall
    // opens its records page); the others keep it on.
    TEST_F(HallTest, TheDailyInformationIsOffForTheAccountsListed)
    {
        Start();
        struct Case
        {
            const char* account;
            const char* password;
            int user;
            int enabled;
        };
        const Case cases[] = {{"player2", "secret77", kWaitingPlayer, 0}, {"guest", "guest", kGuest, 1}};
        for (const Case& c : cases)
        {
            ASSERT_GT(SignIn(c.account, c.password), 0) << c.account;
            const Reply reply = Post(60025, "", Header(c.user, {}));
            JsonDocument d;
            d.Parse(reply.frame.body.c_str());
            ASSERT_TRUE(d.IsObject()) << reply.frame.body;
            EXPECT_EQ(d["enabled"].GetInt(), c.enabled) << c.account;
        }
    }

    // [SECTION] The mail box
    TEST_F(HallTest, TheMailBoxCountsReadsAndPaysAClaimOnce)
    {
        Start();
        ASSERT_EQ(SignIn("player1", "secret99"), 50000);
        auto unread = [&]() {
            const Reply reply = Post(60022, "", Header(kPlayer, {0, 1}));
            EXPECT_EQ(reply.frame.msgId, 60022);
            return reply.args.size() == 1 ? reply.args[0] : -100;
        };
        auto action = [&](int user, const std::string& mail, int kind) {
            const Reply reply = Post(60024, "", Header(kPlayer, {user, user, 1, kind}, {mail}));
            EXPECT_EQ(reply.frame.msgId, 60024);
            return reply.args.size() == 1 ? reply.args[0] : -100;
        };
        EXPECT_EQ(unread(), 3);
        const Reply list = Post(60023, "", Header(kPlayer, {1}));
        JsonDocument mails;
        mails.Parse(list.frame.body.c_str());
        ASSERT_TRUE(mails.IsArray()) << list.frame.body;
        ASSERT_EQ(mails.Size(), 3u);
        int clubLinks = 0, shopLinks = 0, coinMails = 0;
        for (const auto& m : mails.GetArray())
        {
            const std::string body = m["body"].GetString();
            clubLinks += body.find("<a href=club>") != std::string::npos;
            shopLinks += body.find("<a href=shop>") != std::string::npos;
            for (const auto& a : m["attachments"].GetArray())
                coinMails += a["kind"].GetInt() == 0 && a["amount"].GetInt() == 500;
            EXPECT_EQ(m["state"].GetInt(), 0);
        }
        EXPECT_EQ(clubLinks, 1);
        EXPECT_EQ(shopLinks, 1);
        EXPECT_EQ(coinMails, 1);

        // Refused: another user's, no such mail, a kind the box has not, no mail named.
        EXPECT_EQ(action(kGuest, "m3", 3), -1);
        EXPECT_EQ(action(kPlayer, "m9", 3), -1);
        EXPECT_EQ(action(kPlayer, "m3", 2), -1);
        EXPECT_EQ(Post(60024, "", Header(kPlayer, {kPlayer, kPlayer, 1, 3})).args.at(0), -1);
        EXPECT_EQ(unread(), 3);

        EXPECT_EQ(action(kPlayer, "m1", 1), 1);  // read: without attachments it no longer counts
        EXPECT_EQ(unread(), 2);
        EXPECT_EQ(action(kPlayer, "m1", 3), 0);  // nothing to claim
        EXPECT_EQ(action(kPlayer, "m3", 1), 1);  // read, its coins still wait
        EXPECT_EQ(unread(), 2);
        EXPECT_EQ(action(kPlayer, "m3", 3), 1);
        EXPECT_EQ(unread(), 1);
        EXPECT_EQ(action(kPlayer, "m3", 3), -3);  // once only
        EXPECT_EQ(SignIn("player1", "secret99"), 50500);
        // Another user's box is its own.
        SignIn("guest", "guest");
        EXPECT_EQ(Post(60022, "", Header(kGuest, {0, 1})).args.at(0), 3);
        // Bad list and count requests.
        EXPECT_EQ(Post(60022, "", Header(kPlayer, {1, 1})).frame.msgId, 7);
        EXPECT_EQ(Post(60023, "", Header(kPlayer, {})).frame.msgId, 7);

        // The claim stays claimed after a restart on the same run folder.
        Start();
        ASSERT_EQ(SignIn("player1", "secret99"), 50500);
        EXPECT_EQ(action(kPlayer, "m3", 3), -3);
        EXPECT_EQ(SignIn("player1", "secret99"), 50500);
    }

    // [SECTION] The relief
    TEST_F(HallTest, TheReliefIsThreeADayWhileTheCoinsAreLow)
    {
        WriteData("accounts.json", Replaced(ReadWholeFile(kData + "/accounts.json"), "\"Coins\": 1000,", "\"Coins\": 0,"));
        WriteData("games.json", Replaced(ReadWholeFile(kData + "/games.json"), "\"relief\": {\n      \"amount\": 2000,", "\"relief\": {\"amount\": 100,"));
        Start();
        ASSERT_EQ(SignIn("guest", "guest"), 0);
        SignIn("player1", "secret99");
        EXPECT_EQ(Post(60017, "", Header(kPlayer, {})).args, (std::vector<int>{-1, 0, 0, 0, 0}));  // 50,000 coins
        time_t now = time(nullptr);
        tm local = {};
        localtime_r(&now, &local);
        for (int claim = 1; claim <= 3; ++claim)
        {
            const Reply reply = Post(60017, "", Header(kGuest, {}));
            EXPECT_EQ(reply.frame.msgId, 60017);
            EXPECT_EQ(reply.args, (std::vector<int>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, claim, 100})) << claim;
        }
        EXPECT_EQ(Post(60017, "", Header(kGuest, {})).args, (std::vector<int>{-2, 0, 0, 0, 0}));
        EXPECT_EQ(SignIn("guest", "guest"), 300);
        // The day's count holds across a restart.
        Start();
        SignIn("guest", "guest");
        EXPECT_EQ(Post(60017, "", Header(kGuest, {})).args, (std::vector<int>{-2, 0, 0, 0, 0}));
    }

    // [SECTION] Avatars
    struct Picture
    {
        bool read = false;
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        const uint8_t* At(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
    };

    Picture DecodePng(const std::string& bytes)
    {
        Picture picture;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
            return picture;
        image.format = PNG_FORMAT_RGBA;
        picture.width = (int)image.width;
        picture.height = (int)image.height;
        picture.rgba.resize(PNG_IMAGE_SIZE(image));
        picture.read = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
        return picture;
    }

    TEST_F(HallTest, AvatarsAreCirclesColouredByTheUserId)
    {
        Start();
        SignIn("player1", "secret99");
        const Http mine = Fetch(Web() + "/avatars/100001.png", m_Platform->CaFile());
        const Http other = Fetch(Web() + "/avatars/900003.png?t=5", m_Platform->CaFile());
        ASSERT_EQ(mine.status, 200);
        ASSERT_EQ(other.status, 200);
        const Picture a = DecodePng(mine.body), b = DecodePng(other.body);
        ASSERT_TRUE(a.read && b.read);
        EXPECT_EQ(a.width, a.height);
        EXPECT_EQ(a.width, b.width);
        // Outside the circle: clear; just inside its edge: opaque, of the user's colour.
        EXPECT_EQ(a.At(0, 0)[3], 0);
        const int edge = a.width / 2 + a.width * 2 / 5;
        EXPECT_EQ(a.At(edge, a.height / 2)[3], 255);
        const uint8_t* ca = a.At(edge, a.height / 2);
        const uint8_t* cb = b.At(edge, b.height / 2);
        EXPECT_NE(std::vector<uint8_t>(ca, ca + 3), std::vector<uint8_t>(cb, cb + 3));
        // The initial's glyph is drawn in white over the middle.
        int white = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                white += a.At(x, y)[0] > 240 && a.At(x, y)[1] > 240 && a.At(x, y)[2] > 240;
        EXPECT_GT(white, 20);
        // The same user, the same picture.
        EXPECT_EQ(Fetch(Web() + "/avatars/100001.png", m_Platform->CaFile()).body, mine.body);

        const char* bad[] = {"/avatars/abc.png", "/avatars/.png", "/avatars/0.png", "/avatars/-5.png", "/avatars/12345678901.png",
                             "/avatars/1.png.png", "/avatars/1.jpg", "/avatars/../accounts.json", "/avatars/%2e%2e/accounts.json",
                             "/avatars/1%2fpng", "/avatars/"};
        for (const char* path : bad)
            EXPECT_EQ(Fetch(Web() + path, m_Platform->CaFile()).status, 404) << path;
    }

    // [SECTION] The game server
    TEST_F(HallTest, OtherGamesAnswerTheirLevelsAndRecordTheirJoins)
    {
        // Message game 5 with hall levels, off the table host.
        const std::string games = unseated_game::GamesText(ReadWholeFile(kData + "/games.json"));
        const std::string tables = unseated_game::TablesText(ReadWholeFile(kData + "/tables.json"));
        ASSERT_FALSE(games.empty() || tables.empty());
        WriteData("games.json", games);
        WriteData("tables.json", tables);
        Start();
        {
            // Not signed in: refused and closed.
            GameConnection refused(GamePort());
            EXPECT_EQ(refused.Next(5000).msgId, 30007);
            ASSERT_TRUE(refused.Send(55000, "{}", ",\"UserId\":100001"));
            const loopback::Frame answer = refused.Next(5000);
            EXPECT_EQ(answer.msgId, 30001);
            EXPECT_EQ(answer.body, "{\"Type\":-1}");
            bool closed = false;
            refused.Next(5000, &closed);
            EXPECT_TRUE(closed);
        }
        SignIn("player1", "secret99");
        GameConnection game(GamePort());
        EXPECT_EQ(game.Next(5000).msgId, 30007);
        // A join before the game login is dropped.
        ASSERT_TRUE(game.Send(55001, "{\"level\":0,\"mode\":1,\"extra\":-1}", ",\"UserId\":100001"));
        EXPECT_EQ(game.Next(300).msgId, 0);
        ASSERT_TRUE(game.Send(55000, "{}", ",\"UserId\":100001"));
        const loopback::Frame levels = game.Next(5000);
        ASSERT_EQ(levels.msgId, 55002);
        JsonDocument d;
        d.Parse(levels.body.c_str());
        ASSERT_TRUE(d.IsObject()) << levels.body;
        const long long stakes[] = {10, 50, 200}, least[] = {0, 5000, 20000};
        ASSERT_EQ(d["levelRecords"].Size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(d["levelRecords"][i]["baseAmount"].GetInt64(), stakes[i]);
            EXPECT_EQ(d["levelRecords"][i]["rate"].GetInt64(), stakes[i]) << "the units' multiplier is the stake";
            EXPECT_EQ(d["levelRecords"][i]["minCoins"].GetInt64(), least[i]);
            ASSERT_EQ(d["levelRecords"][i]["variantIds"].Size(), 1u);
            EXPECT_EQ(d["levelRecords"][i]["variantIds"][0].GetInt(), 1);
        }
        EXPECT_EQ(d["gameId"].GetInt(), 5);
        EXPECT_STREQ(d["variants"][1]["name"].GetString(), "五人");
        ASSERT_TRUE(game.Send(55001, "{\"level\":1,\"mode\":1,\"extra\":-1}", ",\"UserId\":100001"));
        const loopback::Frame notice = game.Next(5000);
        EXPECT_EQ(notice.msgId, 1);
        EXPECT_NE(notice.body.find("暂未开放"), std::string::npos) << notice.body;
        // The list login is accepted without an answer.
        ASSERT_TRUE(game.Send(30012, "", ",\"UserId\":100001,\"Args\":[1]"));
        EXPECT_EQ(game.Next(300).msgId, 0);

        // The table host's own game answers its login once.
        GameConnection table(GamePort());
        EXPECT_EQ(table.Next(5000).msgId, 30007);
        ASSERT_TRUE(table.Send(15000, "{}", ",\"UserId\":100001"));
        EXPECT_EQ(table.Next(5000).msgId, 15002);
        EXPECT_EQ(table.Next(500).msgId, 0);

        // Every frame came into the request log, in order.
        std::vector<std::string> lines;
        std::istringstream log(ReadWholeFile(m_Run + "/requests.log"));
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        const std::vector<std::string> expected = {"55000 game", "50001 http", "55001 game", "55000 game", "55001 game", "30012 game", "15000 game"};
        size_t at = 0;
        for (const std::string& line : lines)
            if (at < expected.size() && line == expected[at])
                ++at;
        EXPECT_EQ(at, expected.size()) << ReadWholeFile(m_Run + "/requests.log");
    }
}
