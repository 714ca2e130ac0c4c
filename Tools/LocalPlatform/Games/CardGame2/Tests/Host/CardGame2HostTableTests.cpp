// Card game 2 at the table host over its wire: a player on a plain socket joins a four-seat
// table of bots, is dealt, has a play of a card it does not hold refused with its state and a
// notice, plays its turns from the states it receives (its lowest single to lead, else a pass,
// written into the returned state as the client writes it), then leaves mid-round: the bot
// plays the seat to the end and the account takes the settlement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/HostRig.h"

namespace card_game2_host_table_tests
{
    namespace host = cardgame2host;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int32_t kPlayer1 = 100001;
    constexpr int32_t kGame = 9;
    constexpr int32_t kLogin = kGame * 10000 + 5000, kJoin = kLogin + 1, kEntry = kLogin + 2, kTable = kLogin + 4;
    constexpr int32_t kNotice = 1, kSignInReply = 3;
    constexpr double kWait = 10.0;
    constexpr int64_t kStake = 10;

    std::string Catalogue()
    {
        return "{\"tables\":[{\"entry\":9,\"messageGame\":9,\"rules\":\"cardgame2\",\"name\":\"four\",\"seats\":4,\"turnSeconds\":30,"
               "\"bots\":[\"b1\",\"b2\",\"b3\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000000},"
               "{\"stake\":100,\"minCoins\":40000,\"maxCoins\":100000000},{\"stake\":1000,\"minCoins\":400000,\"maxCoins\":100000000}]}]}";
    }

    int64_t CoinsOf(localplatform::AccountStore& accounts, int32_t userId)
    {
        std::string account, player;
        if (!accounts.FindSignedIn(userId, &account, &player))
            return -1;
        JsonDocument d;
        d.Parse(player.c_str(), player.size());
        return d.IsObject() && d.HasMember("Coins") ? d["Coins"].GetInt64() : -1;
    }

    // The state received with the seat's play written in, as the client returns it.
    std::string Returned(const host::StateRecord& received, const host::CardTable& cards, int seat, const std::vector<int>& codes)
    {
        host::StateRecord s = received;
        s.currentPlay = host::PlayRecord{};
        s.currentPlay.seat = seat;
        s.currentPlay.cardCount = (int32_t)codes.size();
        s.currentPlay.rank = codes.empty() ? 0 : host::RankOf(codes[0]);
        s.currentPlay.countByte = (uint8_t)codes.size();
        host::WriteCardText(codes, s.currentPlay.cardText);
        s.currentPlay.textCapacity = (uint8_t)host::kCardTextBytes;
        return shedhost::EncodeRecordText(host::WriteFullState(s, cards));
    }

    TEST(CardGame2HostTable, APlayerPlaysRefusedAndAcceptedTurnsThenLeavesAndTheBotPlaysItOutAndTheAccountPays)
    {
        tablehost::TableHostOptions options;
        options.seed = 7;
        options.botDelay = 0.0;
        options.roundEndSeconds = 0.05;
        options.settleSeconds = 0.2;
        options.nextHandSeconds = 60.0;
        host_rig::Rig rig(kData);
        std::string error;
        ASSERT_TRUE(rig.Start(Catalogue(), options, {{"player1", "secret99"}}, &error)) << error;
        auto client = std::make_unique<host_rig::Client>(rig.Port());
        ASSERT_EQ(wire::kSessionCheckId, client->Next(kWait).msgId);
        client->Send(wire::kSessionStartId, "", kPlayer1);
        ASSERT_EQ(wire::kSessionStartId, client->Next(kWait).msgId);
        client->Send(kLogin, "{}", kPlayer1);
        ASSERT_EQ(kEntry, client->Until(kEntry, kWait).msgId);
        const int64_t before = CoinsOf(rig.Accounts(), kPlayer1);
        client->Send(kJoin, "{\"level\":0,\"mode\":9,\"extra\":-1}", kPlayer1);

        int mySeat = 0, plays = 0, refusedShown = 0, firstPhase = -1, firstHand = 0;
        bool refusalSent = false;
        for (double end = host_rig::Now() + 30.0; host_rig::Now() < end && plays < 3;)
        {
            const loopback::Frame f = client->Next(0.05);
            if (f.msgId == kSignInReply)
            {
                JsonDocument reply;
                reply.Parse(f.body.c_str(), f.body.size());
                if (reply.IsObject() && reply.HasMember("Player") && reply["Type"].GetInt() == 2)
                    mySeat = reply["Player"]["Place"].GetInt() + 1;
            }
            if (f.msgId == kNotice && refusalSent)
                ++refusedShown;
            if (f.msgId != kTable)
                continue;
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(f.body, &bytes));
            host::StateRecord s;
            host::CardTable cards;
            if (!host::ReadFullState(bytes, &s, &cards))
                continue;  // a relayed switch or call
            if (firstPhase < 0 && mySeat != 0)
            {
                // The first state is the deal's, with my 39 cards.
                firstPhase = s.phase;
                for (const host::CardEntry& e : cards.entries)
                    firstHand += e.cardCode != 0 && e.ownerSeat == mySeat && e.location == host::kInHand;
            }
            if (mySeat == 0 || s.turnSeat != mySeat || s.handControl[mySeat - 1] == host::kControlledHand ||
                (s.phase != host::kBonusPhase && s.phase != host::kPlayPhase))
                continue;
            // My hand is what my card table shows me of my own; no other hand is shown me.
            std::vector<std::pair<int, int>> hand;  // (rank, code)
            for (const host::CardEntry& e : cards.entries)
            {
                if (e.cardCode != 0 && e.location == host::kInHand && e.ownerSeat == mySeat)
                    hand.push_back({e.rank, e.cardCode});
                if (e.cardCode != 0 && e.location == host::kInHand)
                    ASSERT_TRUE(e.ownerSeat == mySeat || s.handShown[e.ownerSeat - 1] != 0);
            }
            ASSERT_FALSE(hand.empty());
            std::sort(hand.begin(), hand.end());
            if (!refusalSent)
            {
                int notMine = 1;
                while (std::any_of(hand.begin(), hand.end(), [&](const auto& c) { return c.second == notMine; }))
                    ++notMine;
                client->Send(kTable, Returned(s, cards, mySeat, {notMine}), kPlayer1);
                refusalSent = true;
                continue;
            }
            const bool lead = s.lastPlay.cardCount == 0;
            client->Send(kTable, Returned(s, cards, mySeat, lead ? std::vector<int>{hand.front().second} : std::vector<int>{}), kPlayer1);
            ++plays;
        }
        ASSERT_EQ(3, plays) << "the player's turns did not come";
        EXPECT_EQ(host::kBonusPhase, firstPhase);
        EXPECT_EQ(host::kHandCards, firstHand);
        EXPECT_EQ(1, refusedShown);
        // Gone mid-round: the bot plays the seat out and the account takes the round's score.
        client.reset();
        int64_t after = before;
        for (double end = host_rig::Now() + 30.0; host_rig::Now() < end && after == before;)
        {
            usleep(20000);
            after = CoinsOf(rig.Accounts(), kPlayer1);
        }
        ASSERT_NE(before, after) << "no settlement reached the account";
        EXPECT_EQ(0, (after - before) % kStake);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    return RUN_ALL_TESTS();
}
