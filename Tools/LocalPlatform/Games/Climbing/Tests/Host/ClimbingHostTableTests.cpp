// The climbing table at the table host over its wire: a player on a plain socket joins a
// four-seat table of bots, is dealt (the dealer's seat, then its snapshot), has a play of a
// card it does not hold refused with its snapshot and a notice, plays its turns from the
// records it receives (the lowest single to lead, else a pass, written as the client writes
// its returned state), then leaves mid-round: the bot plays the seat to the end and the
// account takes the settlement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Climbing/ClimbingRecords.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/HostRig.h"

namespace climbing_host_table_tests
{
    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int32_t kPlayer1 = 100001;
    constexpr int32_t kGame = 8;
    constexpr int32_t kLogin = kGame * 10000 + 5000, kJoin = kLogin + 1, kEntry = kLogin + 2, kTable = kLogin + 4;
    constexpr int32_t kNotice = 1, kSignInReply = 3;
    constexpr double kWait = 10.0;
    constexpr int64_t kStake = 10;
    constexpr size_t kCurrentSeatAt = 750, kPhaseAt = 724, kLeadCountAt = 116, kDeckAt = 808;

    std::string Catalogue()
    {
        return "{\"tables\":[{\"entry\":8,\"messageGame\":8,\"rules\":\"climbing\",\"name\":\"four\",\"seats\":4,\"turnSeconds\":30,"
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

    int32_t IntAt(const std::vector<uint8_t>& b, size_t at) { return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24); }

    // The state the player last received with its play written in as the client writes it.
    std::string Returned(const std::vector<uint8_t>& snapshot, int seat, const std::vector<int32_t>& cards, int rank)
    {
        std::vector<uint8_t> state(snapshot.begin(), snapshot.begin() + climbinghost::kStateBytes);
        std::fill(state.begin(), state.begin() + climbinghost::kPlayBytes, 0);
        const int32_t values[] = {seat, (int32_t)cards.size(), rank};
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 4; ++i)
                state[(size_t)(4 * v + i)] = (uint8_t)((uint32_t)values[v] >> (8 * i));
        const std::string text = climbinghost::JoinCards(cards);
        state[12] = (uint8_t)text.size();
        std::copy(text.begin(), text.end(), state.begin() + 13);
        return climbinghost::EncodeText(state);
    }

    TEST(ClimbingHostTable, APlayerPlaysRefusedAndAcceptedTurnsThenLeavesAndTheBotPlaysItOutAndTheAccountPays)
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
        client->Send(kJoin, "{\"level\":0,\"mode\":8,\"extra\":-1}", kPlayer1);

        int mySeat = 0, dealer = 0, plays = 0, refusedShown = 0;
        bool refusalSent = false;
        std::vector<uint8_t> last;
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
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(climbinghost::DecodeText(f.body, &bytes));
            if (bytes.size() == climbinghost::kSeatBytes)
            {
                dealer = IntAt(bytes, 0);
                continue;
            }
            ASSERT_EQ(climbinghost::kSnapshotBytes, bytes.size());
            last = bytes;
            if (mySeat == 0 || bytes[kCurrentSeatAt] != mySeat || (bytes[kPhaseAt] != 1 && bytes[kPhaseAt] != 2))
                continue;
            // My hand from the card table: entries of my seat still in hand.
            std::vector<std::pair<int, int32_t>> hand;  // (rank, id)
            for (size_t e = 0; e < (size_t)climbinghost::kDeckEntries; ++e)
            {
                const size_t at = kDeckAt + e * climbinghost::kCardBytes;
                if (IntAt(bytes, at) != 0 && bytes[at + 8] == mySeat && bytes[at + 9] == 0)
                    hand.push_back({bytes[at + 7], IntAt(bytes, at)});
            }
            ASSERT_FALSE(hand.empty());
            std::sort(hand.begin(), hand.end());
            if (!refusalSent)
            {
                // A card of another seat's is refused: the snapshot again, my turn still, and a notice.
                int32_t notMine = 1;
                while (std::any_of(hand.begin(), hand.end(), [&](const auto& c) { return c.second == notMine; }))
                    ++notMine;
                client->Send(kTable, Returned(bytes, mySeat, {notMine}, 3), kPlayer1);
                refusalSent = true;
                continue;
            }
            const bool freeLead = IntAt(bytes, kLeadCountAt) == 0;
            client->Send(kTable, freeLead ? Returned(bytes, mySeat, {hand.front().second}, hand.front().first) : Returned(bytes, mySeat, {}, 0), kPlayer1);
            ++plays;
        }
        ASSERT_EQ(3, plays) << "the player's turns did not come";
        EXPECT_GE(dealer, 1);
        EXPECT_LE(dealer, 4);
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
