// The two-deck table at the table host over its wire: a player on a plain socket joins a
// four-seat table of bots and is dealt; a bid off the step of five is refused with its record
// and a notice; it then takes its turns from the records it receives (a pass, the first suit,
// its last eight cards buried, a single led or followed in the led suit), each written into
// the last record as the client writes its action, then leaves mid-hand: the bot plays the
// seat to the end and the account takes the settlement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckRecords.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/HostRig.h"

namespace two_deck_host_table_tests
{
    using namespace twodeckhost;

    const std::string kData = MORVA_LOCAL_PLATFORM_DATA;
    constexpr int32_t kPlayer1 = 100001;
    constexpr int32_t kGame = 6;
    constexpr int32_t kLogin = kGame * 10000 + 5000, kJoin = kLogin + 1, kEntry = kLogin + 2, kTable = kLogin + 4;
    constexpr int32_t kNotice = 1, kSignInReply = 3;
    constexpr double kWait = 10.0;
    constexpr int64_t kStake = 10;
    constexpr int kTurnsTaken = 3;
    constexpr int32_t kPassBid = 255;  // a pass leaves the auction

    std::string Catalogue()
    {
        return "{\"tables\":[{\"entry\":6,\"messageGame\":6,\"rules\":\"twodeck\",\"name\":\"four\",\"seats\":4,\"turnSeconds\":30,"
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

    std::string Text(const TableRecord& r) { return shedhost::EncodeRecordText(WriteTable(r)); }

    TEST(TwoDeckHostTable, APlayerTakesRefusedAndAcceptedTurnsThenLeavesAndTheBotPlaysItOutAndTheAccountPays)
    {
        tablehost::TableHostOptions options;
        options.seed = 11;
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
        client->Send(kJoin, "{\"level\":0,\"mode\":6,\"extra\":-1}", kPlayer1);

        int mySeat = 0, turns = 0, accepted = 0, plays = 0, notices = 0, deals = 0;
        bool refusalSent = false;
        for (double end = host_rig::Now() + 30.0; host_rig::Now() < end && turns < kTurnsTaken;)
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
                ++notices;
            if (f.msgId != kTable)
                continue;
            std::string bytes;
            TableRecord r;
            ASSERT_TRUE(shedhost::DecodeRecordText(f.body, &bytes) && ReadTable(bytes, &r));
            deals += r.recordType == kDealRecord ? 1 : 0;
            if (mySeat == 0 || r.turnSeat != mySeat)
                continue;
            const std::vector<WireCard>& hand = r.seats[mySeat - 1].hand;
            ASSERT_FALSE(hand.empty());
            for (size_t s = 0; s < (size_t)kRecordSeats; ++s)
            {
                if ((int)s + 1 == mySeat)
                    continue;
                for (const WireCard& c : r.seats[s].hand)
                {
                    EXPECT_EQ(c.suit, 0) << "another seat's card shown";
                }
            }
            switch (r.recordType)
            {
                case kDealRecord:
                case kBiddingRecord:
                    r.recordType = kBiddingRecord;
                    if (!refusalSent)
                    {
                        r.bids[mySeat - 1] = 97;  // off the step: refused, the record again and a notice
                        refusalSent = true;
                        client->Send(kTable, Text(r), kPlayer1);
                        continue;
                    }
                    r.bids[mySeat - 1] = kPassBid;
                    break;
                case kTrumpRecord: r.trumpSuit = 1; break;
                case kBurialRecord: r.kitty.assign(hand.end() - 8, hand.end()); break;
                case kPlayRecord:
                {
                    if (r.leadCount > 1)
                    {
                        turns = kTurnsTaken;  // a shape to follow: the player leaves here
                        continue;
                    }
                    WireCard card = hand.front();
                    for (const WireCard& c : hand)
                        if (r.leadCount == 1 && c.group == r.leadGroup)
                            card = c;
                    r.actorSeat = mySeat;
                    r.actorCards = {card};
                    ++plays;
                    break;
                }
                default: continue;
            }
            client->Send(kTable, Text(r), kPlayer1);
            ++turns;
            ++accepted;
        }
        ASSERT_EQ(turns, kTurnsTaken) << "the player's turns did not come";
        EXPECT_GE(plays, 1) << "no card of the player's was played";
        EXPECT_GE(accepted, 2);
        ASSERT_GE(deals, 1);
        ASSERT_TRUE(refusalSent) << "the player's bidding turn did not come";
        EXPECT_EQ(1, notices);
        // Gone mid-hand: the bot plays the seat out and the account takes the hand's score.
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
