// The personal mall at the local platform's game server (80001 to 80006) through its wire:
// frames over a socket as the client sends them, the sign-in over HTTPS. Expected parts and
// prices come from reading Data/mall.json here, coins from the accounts file and the rules
// of the issue, never from the platform's code; bad bodies must answer nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/LocalPlatform.h"
#include "Tools/LocalPlatform/Tests/PlatformTestClient.h"

namespace outfit_feature_tests
{
    using namespace platform_test_client;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int kPlayer = 100001;  // player1, 50,000 coins, avatar kind 0
    constexpr int kGuest = 100002;   // guest, 1,000 coins
    constexpr int kWait = 5000;      // ms for an answer that must come
    constexpr int kSilence = 300;    // ms in which nothing may come
    constexpr const char* kDataFiles[] = {"accounts.json", "platform.json", "config.json", "tables.json", "games.json", "mall.json"};

    std::string As(int userId) { return ",\"UserId\":" + std::to_string(userId); }

    struct Part
    {
        int id = 0, style = 0, price = 0, typeCode = 0;
    };

    std::vector<Part> PartsOfMallJson()
    {
        JsonDocument d;
        const std::string text = ReadWholeFile(kData + "/mall.json");
        d.Parse(text.c_str());
        std::vector<Part> parts;
        for (const auto& e : d["outfits"].GetArray())
            parts.push_back({e["id"].GetInt(), e["style"].GetInt(), e["price"].GetInt(), e["typeCode"].GetInt()});
        return parts;
    }

    JsonDocument Body(const loopback::Frame& frame)
    {
        JsonDocument d;
        d.Parse(frame.body.c_str());
        return d;
    }

    class OutfitTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Data = MakeTempFolder();
            m_Run = MakeTempFolder();
            ASSERT_FALSE(m_Data.empty() || m_Run.empty());
            for (const char* file : kDataFiles)
                std::ofstream(m_Data + "/" + file, std::ios::binary) << ReadWholeFile(kData + "/" + file);
            localplatform::PlatformOptions options;
            options.dataFolder = m_Data;
            options.runFolder = m_Run;
            m_Platform = std::make_unique<localplatform::LocalPlatform>(options);
            std::string error;
            ASSERT_TRUE(m_Platform->Start(&error)) << error;
        }
        void TearDown() override
        {
            m_Platform.reset();
            for (const std::string& folder : {m_Data, m_Run})
                if (!folder.empty())
                {
                    EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
                }
        }

        int GamePort() const { return atoi(m_Platform->GameHost().substr(m_Platform->GameHost().find(':') + 1).c_str()); }

        long long SignIn(const std::string& account, const std::string& password)
        {
            const Reply reply = PostFrame("https://" + m_Platform->WebHost(), m_Platform->CaFile(), 50001,
                                          "{\"account\":" + JsonText(account) + ",\"password\":" + JsonText(password) + ",\"platform\":2}", "");
            EXPECT_EQ(reply.frame.msgId, 50004) << reply.http.body;
            JsonDocument d;
            d.Parse(reply.frame.body.c_str());
            return d.IsObject() && d.HasMember("Player") && d["Player"].HasMember("Coins") ? d["Player"]["Coins"].GetInt64() : -1;
        }

        // A game connection past its greeting.
        std::unique_ptr<GameConnection> Connect()
        {
            auto game = std::make_unique<GameConnection>(GamePort());
            EXPECT_EQ(game->Next(kWait).msgId, 30007);
            return game;
        }

        // Signs in, connects and opens the mall with the password; the 80001 reply.
        loopback::Frame Open(GameConnection& game, int userId, const std::string& password)
        {
            EXPECT_TRUE(game.Send(80001, "{\"password\":" + JsonText(password) + "}", As(userId)));
            return game.Next(kWait);
        }

        // The coins the run's accounts file holds for a user (-1: not there).
        long long CoinsInRunFile(int userId) const
        {
            JsonDocument d;
            const std::string text = ReadWholeFile(m_Run + "/accounts.json");
            d.Parse(text.c_str());
            if (!d.IsObject() || !d.HasMember("accounts"))
                return -1;
            for (const auto& a : d["accounts"].GetArray())
                if (a.HasMember("player") && a["player"]["UserId"].GetInt() == userId)
                    return a["player"]["Coins"].GetInt64();
            return -1;
        }

        std::string m_Data, m_Run;
        std::unique_ptr<localplatform::LocalPlatform> m_Platform;
    };

    TEST_F(OutfitTest, TheAccountsPasswordOpensTheMallWithTheCatalogueOfMallJson)
    {
        // Not signed in: nothing.
        auto early = Connect();
        ASSERT_TRUE(early->Send(80001, "{\"password\":\"secret99\"}", As(kPlayer)));
        EXPECT_EQ(early->Next(kSilence).msgId, 0);

        SignIn("player1", "secret99");
        auto game = Connect();
        // Bodies that do not read answer nothing; a wrong password answers the failed result.
        for (const char* body : {"", "not json", "[]", "{}", "{\"password\":5}"})
        {
            ASSERT_TRUE(game->Send(80001, body, As(kPlayer)));
            EXPECT_EQ(game->Next(kSilence).msgId, 0) << body;
        }
        for (const char* wrong : {"", "secret9", "guest"})
        {
            const loopback::Frame refused = Open(*game, kPlayer, wrong);
            ASSERT_EQ(refused.msgId, 80003) << wrong;
            EXPECT_EQ(Body(refused)["Kind"].GetInt(), 0);
        }
        // Nothing but the opening is heard before the mall is open.
        ASSERT_TRUE(game->Send(80006, "{\"slots\":[-1,-1,-1,-1]}", As(kPlayer)));
        EXPECT_EQ(game->Next(kSilence).msgId, 0);

        const loopback::Frame info = Open(*game, kPlayer, "secret99");
        ASSERT_EQ(info.msgId, 80001);
        JsonDocument d = Body(info);
        ASSERT_TRUE(d.IsObject()) << info.body;
        EXPECT_EQ(d["Player"]["UserId"].GetInt(), kPlayer);
        EXPECT_EQ(d["Player"]["Coins"].GetInt64(), 50000);
        ASSERT_EQ(d["Player"]["Marks"].Size(), 4u);
        for (const auto& m : d["Player"]["Marks"].GetArray())
            EXPECT_EQ(m.GetInt(), -1);
        EXPECT_EQ(d["ListB"].Size(), 0u);
        const std::vector<Part> parts = PartsOfMallJson();
        ASSERT_FALSE(parts.empty());
        ASSERT_EQ(d["ListA"].Size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
        {
            const auto& e = d["ListA"][(rapidjson::SizeType)i];
            EXPECT_EQ(e["id"].GetInt(), parts[i].id);
            EXPECT_EQ(e["style"].GetInt(), parts[i].style);
            EXPECT_EQ(e["price"].GetInt(), parts[i].price);
            EXPECT_EQ(e["typeCode"].GetInt(), parts[i].typeCode);
            EXPECT_TRUE(e["name"].IsString());
        }
        // Another user's frames on this connection are not the opener's.
        ASSERT_TRUE(game->Send(80006, "{\"slots\":[-1,-1,-1,-1]}", As(kGuest)));
        EXPECT_EQ(game->Next(kSilence).msgId, 0);
    }

    TEST_F(OutfitTest, APurchasePaysItsCoinsIsWrittenAndRefusesBadOrders)
    {
        SignIn("player1", "secret99");
        SignIn("guest", "guest");
        auto game = Connect();
        ASSERT_EQ(Open(*game, kPlayer, "secret99").msgId, 80001);
        const std::vector<Part> parts = PartsOfMallJson();
        ASSERT_GE(parts.size(), 3u);
        const Part& a = parts[0];
        const Part& b = parts[2];
        const std::string part = std::to_string(a.id);

        // Bad bodies answer nothing and take nothing.
        const std::string bad[] = {
            "",
            "{\"userId\":100001}",
            "{\"lines\":[],\"userId\":100001}",
            "{\"lines\":[{\"Id\":999999,\"Value\":1}],\"userId\":100001}",
            "{\"lines\":[{\"Id\":" + part + ",\"Value\":0}],\"userId\":100001}",
            "{\"lines\":[{\"Id\":" + part + ",\"Value\":256}],\"userId\":100001}",
            "{\"lines\":[{\"Id\":" + part + ",\"Value\":1},{\"Id\":" + part + ",\"Value\":1}],\"userId\":100001}",
            "{\"lines\":[{\"Id\":\"" + part + "\",\"Value\":1}],\"userId\":100001}",
            "{\"lines\":[{\"Id\":" + part + ",\"Value\":1}]}",
        };
        for (const std::string& body : bad)
        {
            ASSERT_TRUE(game->Send(80004, body, As(kPlayer)));
            EXPECT_EQ(game->Next(kSilence).msgId, 0) << body;
        }
        // A receiver who is not known fails and takes nothing.
        ASSERT_TRUE(game->Send(80004, "{\"lines\":[{\"Id\":" + part + ",\"Value\":1}],\"userId\":999}", As(kPlayer)));
        const loopback::Frame unknown = game->Next(kWait);
        ASSERT_EQ(unknown.msgId, 80004);
        EXPECT_EQ(Body(unknown)["Status"].GetInt(), 1);
        EXPECT_EQ(Body(unknown)["Info"]["Player"]["Coins"].GetInt64(), 50000);

        // Two lines for oneself: the coins drop by their prices, the parts are owned.
        const std::string order = "{\"lines\":[{\"Id\":" + part + ",\"Value\":2},{\"Id\":" + std::to_string(b.id) +
                                  ",\"Value\":1}],\"userId\":100001,\"fromCart\":true,\"tryOn\":[-1,-1,-1,-1]}";
        ASSERT_TRUE(game->Send(80004, order, As(kPlayer)));
        const loopback::Frame bought = game->Next(kWait);
        ASSERT_EQ(bought.msgId, 80004);
        JsonDocument d = Body(bought);
        const long long left = 50000 - 2LL * a.price - b.price;
        EXPECT_EQ(d["Status"].GetInt(), 3);
        EXPECT_EQ(d["Amount"].GetInt(), 3);
        ASSERT_EQ(d["Items"].Size(), 2u);
        EXPECT_EQ(d["Items"][0]["ItemId"].GetInt(), a.id);
        EXPECT_EQ(d["Items"][0]["Count"].GetInt(), 2);
        EXPECT_EQ(d["Info"]["Player"]["Coins"].GetInt64(), left);
        std::map<int, int> owned;
        for (const auto& e : d["Info"]["ListB"].GetArray())
            owned[e["id"].GetInt()] = e["quantity"].GetInt();
        EXPECT_EQ(owned, (std::map<int, int>{{a.id, 2}, {b.id, 1}}));
        EXPECT_EQ(CoinsInRunFile(kPlayer), left);

        // A gift lands with the receiver; the guest cannot pay for what costs above its coins.
        ASSERT_TRUE(game->Send(80004, "{\"lines\":[{\"Id\":" + part + ",\"Value\":1}],\"userId\":100002}", As(kPlayer)));
        ASSERT_EQ(Body(game->Next(kWait))["Status"].GetInt(), 3);
        auto guest = Connect();
        const loopback::Frame guestInfo = Open(*guest, kGuest, "guest");
        ASSERT_EQ(guestInfo.msgId, 80001);
        ASSERT_EQ(Body(guestInfo)["ListB"].Size(), 1u);
        EXPECT_EQ(Body(guestInfo)["ListB"][0]["id"].GetInt(), a.id);
        const int pieces = 1000 / a.price + 1;
        ASSERT_TRUE(guest->Send(80004, "{\"lines\":[{\"Id\":" + part + ",\"Value\":" + std::to_string(pieces) + "}],\"userId\":100002}", As(kGuest)));
        const loopback::Frame poor = guest->Next(kWait);
        ASSERT_EQ(poor.msgId, 80004);
        EXPECT_EQ(Body(poor)["Status"].GetInt(), 1);
        EXPECT_EQ(Body(poor)["Info"]["Player"]["Coins"].GetInt64(), 1000);
        EXPECT_EQ(SignIn("guest", "guest"), 1000);
    }

    TEST_F(OutfitTest, WornSlotsTakeOwnedPartsAndAUsedUpPartComesOff)
    {
        SignIn("player1", "secret99");
        auto game = Connect();
        ASSERT_EQ(Open(*game, kPlayer, "secret99").msgId, 80001);
        const Part a = PartsOfMallJson()[0];
        const int slot = a.typeCode % 10;
        std::vector<int> slots = {-1, -1, -1, -1};
        slots[slot - 1] = a.style;
        const std::string wear = "{\"slots\":[" + std::to_string(slots[0]) + "," + std::to_string(slots[1]) + "," + std::to_string(slots[2]) + "," +
                                 std::to_string(slots[3]) + "]}";
        // Not owned yet, and bodies of the wrong shape: nothing.
        for (const std::string& body : {wear, std::string("{\"slots\":[-1,-1,-1]}"), std::string("{\"slots\":[-1,-1,-1,\"x\"]}"), std::string("{}")})
        {
            ASSERT_TRUE(game->Send(80006, body, As(kPlayer)));
            EXPECT_EQ(game->Next(kSilence).msgId, 0) << body;
        }
        ASSERT_TRUE(game->Send(80004, "{\"lines\":[{\"Id\":" + std::to_string(a.id) + ",\"Value\":2}],\"userId\":100001}", As(kPlayer)));
        ASSERT_EQ(game->Next(kWait).msgId, 80004);
        ASSERT_TRUE(game->Send(80006, wear, As(kPlayer)));
        const loopback::Frame worn = game->Next(kWait);
        ASSERT_EQ(worn.msgId, 80006);
        JsonDocument d = Body(worn);
        ASSERT_EQ(d["Balances"].Size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d["Balances"][i].GetInt(), slots[(size_t)i]);

        // Using: more than owned fails; the last one used leaves the list and the slot.
        const std::string use = "{\"lines\":[{\"Id\":" + std::to_string(a.id) + ",\"Value\":";
        ASSERT_TRUE(game->Send(80005, use + "3}]}", As(kPlayer)));
        const loopback::Frame tooMany = game->Next(kWait);
        ASSERT_EQ(tooMany.msgId, 80003);
        EXPECT_EQ(Body(tooMany)["Kind"].GetInt(), 0);
        ASSERT_TRUE(game->Send(80005, use + "1}]}", As(kPlayer)));
        const loopback::Frame once = game->Next(kWait);
        ASSERT_EQ(once.msgId, 80005);
        EXPECT_EQ(Body(once)["ListB"][0]["quantity"].GetInt(), 1);
        EXPECT_EQ(Body(once)["Player"]["Marks"][slot - 1].GetInt(), a.style);
        ASSERT_TRUE(game->Send(80005, use + "1}]}", As(kPlayer)));
        const loopback::Frame last = game->Next(kWait);
        ASSERT_EQ(last.msgId, 80005);
        EXPECT_EQ(Body(last)["ListB"].Size(), 0u);
        EXPECT_EQ(Body(last)["Player"]["Marks"][slot - 1].GetInt(), -1);
    }

    TEST_F(OutfitTest, TransfersMoveCoinsToTheBankOrAnotherPlayer)
    {
        SignIn("player1", "secret99");
        SignIn("guest", "guest");
        auto game = Connect();
        ASSERT_EQ(Open(*game, kPlayer, "secret99").msgId, 80001);
        struct Case
        {
            int amount, receiver;
            bool done;
            long long coins, bank;  // the sender's after the case
        };
        const Case cases[] = {
            {1000, kPlayer, true, 49000, 1000},   // into the bank
            {-400, kPlayer, true, 49400, 600},    // back out
            {-700, kPlayer, false, 49400, 600},   // more than the bank holds
            {50000, kPlayer, false, 49400, 600},  // at the limit
            {60000, kGuest, false, 49400, 600},
            {0, kPlayer, false, 49400, 600},
            {-10, kGuest, false, 49400, 600},  // a gift takes nothing from the receiver
            {100, 999, false, 49400, 600},     // an unknown receiver
            {100, kGuest, true, 49300, 600},   // a gift
        };
        for (const Case& c : cases)
        {
            ASSERT_TRUE(game->Send(80002, "{\"amount\":" + std::to_string(c.amount) + ",\"userId\":" + std::to_string(c.receiver) + "}", As(kPlayer)));
            const loopback::Frame answer = game->Next(kWait);
            ASSERT_EQ(answer.msgId, 80002) << c.amount;
            JsonDocument d = Body(answer);
            EXPECT_EQ(d.HasMember("Player"), c.done) << c.amount << " to " << c.receiver;
            EXPECT_EQ(d.HasMember("Notice"), !c.done) << c.amount;
            if (c.done)
            {
                EXPECT_EQ(d["Player"]["Coins"].GetInt64(), c.coins) << c.amount;
                EXPECT_EQ(d["Player"]["ValueA"].GetInt(), c.bank) << c.amount;
            }
        }
        EXPECT_EQ(CoinsInRunFile(kPlayer), 49300);
        EXPECT_EQ(SignIn("guest", "guest"), 1100);
        ASSERT_TRUE(game->Send(80002, "{\"amount\":\"5\",\"userId\":100001}", As(kPlayer)));
        EXPECT_EQ(game->Next(kSilence).msgId, 0);
    }

    TEST_F(OutfitTest, AChangedPasswordOpensTheMallAndTheOldOneNoLonger)
    {
        SignIn("player1", "secret99");
        auto game = Connect();
        ASSERT_EQ(Open(*game, kPlayer, "secret99").msgId, 80001);
        struct Case
        {
            const char* oldPassword;
            const char* newPassword;
            int kind;
        };
        const Case cases[] = {{"wrong", "mall-2", 0}, {"secret99", "", 0}, {"secret99", "mall-2", 1}, {"secret99", "mall-3", 0}};
        for (const Case& c : cases)
        {
            ASSERT_TRUE(game->Send(80003, "{\"oldPassword\":" + JsonText(c.oldPassword) + ",\"newPassword\":" + JsonText(c.newPassword) + "}",
                                   As(kPlayer)));
            const loopback::Frame answer = game->Next(kWait);
            ASSERT_EQ(answer.msgId, 80003);
            EXPECT_EQ(Body(answer)["Kind"].GetInt(), c.kind) << c.oldPassword << " -> " << c.newPassword;
        }
        ASSERT_TRUE(game->Send(80003, "{\"oldPassword\":1}", As(kPlayer)));
        EXPECT_EQ(game->Next(kSilence).msgId, 0);
        auto again = Connect();
        EXPECT_EQ(Open(*again, kPlayer, "secret99").msgId, 80003);
        EXPECT_EQ(Open(*again, kPlayer, "mall-2").msgId, 80001);
        // The account's sign-in password is untouched.
        EXPECT_EQ(SignIn("player1", "secret99"), 50000);
    }
}
