// The host's climbing records read by the client's own conversion, and a whole round in which
// the client's rules (its test rig, me at seat 3 of five) are fed every record the host sends
// that seat and answer on their turns with their own automatic play: each record decoded by
// the client must give the host's values field by field, each play the client sends must be
// one the host takes with the same ids, and the coin changes the client applies and the lines
// it shows must equal the host's settlement. Then the same over the table host's wire: the
// client's rules at the seat the host gives a player on a plain socket, a whole round to the
// account's write. This program alone links both sides; the host's library never links the game's.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include <numeric>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Climbing/ClimbingTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/HostRig.h"

namespace climbing_cross_check_tests
{
    using namespace card_game4_rig;
    using game::GameUtil;
    using climbinghost::ClimbingTable;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // Runs the host's table and the client's rules side by side, so that each checks the other's
    // reading of the same bytes. In the first round the table is called directly: Deliver compares
    // each of seat 3's records with the host's values and then feeds it to the client, whose
    // AutoSelect answers through the calls the rig records. A second test checks the play texts
    // alone, in both directions. The last one sends the same traffic over a socket, and follows
    // the result into the account. The fixture's rules and the rig's Calls() are shared state, so
    // counts are taken or cleared before they are compared.
    constexpr int kPlayers = 5;
    constexpr int kMySeat = 3;  // the rig's seat
    // Client changes are compared in bare units, and the lines it shows in units times this rate:
    // 45 units make a line of 90.
    constexpr int32_t kLevelRate = 2;

    // A null string becomes an empty one, so the comparisons below treat the two alike.
    std::string Text(const Ref<System::String>& s) { return s.Get() != nullptr ? quorax_test::Utf8(s) : std::string(); }

    // Uses the client's own decoder, so the bytes checked are those its rules would read. Callers
    // test the result for null.
    Ref<Array<uint8_t>> ClientBytes(const std::string& base64) { return GameUtil::DecodeBase64(quorax_test::Str(base64.c_str())); }

    std::string Ids(const std::vector<int32_t>& ids) { return climbinghost::JoinCards(ids); }

    // Compares a play field by field. The ids are compared as text, after the client's own
    // unpacking has taken off any length prefix. These checks do not stop the test, so one run
    // reports every field that differs.
    void SamePlay(const climbinghost::Play& host, const game::CardGame4Play& client, const std::string& where)
    {
        EXPECT_EQ(host.seat, client.seat) << where;
        EXPECT_EQ(host.count, client.count) << where;
        EXPECT_EQ(host.rank, client.rank) << where;
        // The text as the peers write it; the client's own cleaning gives the ids back.
        EXPECT_EQ(Ids(host.cards), Text(GameUtil::UnpackText(client.cards))) << where;
    }

    void SameSnapshot(const climbinghost::State& hs, const climbinghost::Deck& hd, const game::CardGame4Snapshot& c, const std::string& where)
    {
        SamePlay(hs.play, c.state.play, where + " play");
        SamePlay(hs.lead, c.state.lead, where + " lead");
        for (int i = 0; i < climbinghost::kRecordSeats; ++i)
        {
            std::string text;
            // The seat texts lie end to end in one byte array, seat index 2 starting at 2 x
            // kSeatTextBytes. A text ends at its first zero byte or, when it fills its part, at
            // the part's end.
            for (int b = 0; b < game::CardGame4State::kSeatTextBytes; ++b)
            {
                const uint8_t ch = c.state.seatTexts->at(i * game::CardGame4State::kSeatTextBytes + b);
                if (ch == 0)
                    break;
                text += (char)ch;
            }
            EXPECT_EQ(Ids(hs.seatTexts[(size_t)i]), Text(GameUtil::UnpackText(quorax_test::Str(text.c_str())))) << where << " seat text " << i;
            EXPECT_EQ(hs.seatPlayers[(size_t)i], c.state.seatPlayers->at(i)) << where;
            EXPECT_EQ(hs.points[(size_t)i], c.state.points->at(i)) << where;
            EXPECT_EQ(hs.tally[(size_t)i], c.state.tally->at(i)) << where;
            EXPECT_EQ(hs.place[(size_t)i], c.state.place->at(i)) << where;
            EXPECT_EQ(hs.finished[(size_t)i], c.state.finished->at(i)) << where;
            EXPECT_EQ(hs.cardsLeft[(size_t)i], c.state.cardsLeft->at(i)) << where;
            EXPECT_EQ(hs.scored[(size_t)i], c.state.scored->at(i)) << where;
        }
        EXPECT_EQ(hs.phase, c.state.phase) << where;
        EXPECT_EQ(hs.playerCount, c.state.playerCount) << where;
        EXPECT_EQ(hs.turnMode, c.state.turnMode) << where;
        EXPECT_EQ(hs.currentSeat, c.state.currentSeat) << where;
        EXPECT_EQ(hs.tableInfo1, c.state.tableInfo1) << where;
        EXPECT_EQ(hs.tableInfo2, c.state.tableInfo2) << where;
        // The host's deck must be the view of the seat the record was sent to, or the cards hidden
        // from that seat would differ.
        for (int i = 0; i < climbinghost::kDeckEntries; ++i)
        {
            const game::CardGame4Card& cc = c.deck.cards->at(i);
            EXPECT_EQ(hd[(size_t)i].id, cc.id) << where << " card " << i;
            EXPECT_EQ(hd[(size_t)i].rank, cc.rank) << where << " card " << i;
            EXPECT_EQ(hd[(size_t)i].seat, cc.seat) << where << " card " << i;
            EXPECT_EQ(hd[(size_t)i].state, cc.state) << where << " card " << i;
        }
    }

    class ClimbingCrossCheck : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            Bind();
            // Set before any record is fed, because the client's result lines are later compared
            // with units times this rate.
            rules->levelRate = kLevelRate;
        }

        // Every message the host sent seat 3: checked against the host's records, then fed.
        void Deliver(const ClimbingTable& table, const Outbox& out, const std::string& where)
        {
            // The records are compared with the table as it stands now, so the outbox must hold
            // only what the latest step sent. A snapshot left from an earlier move would be
            // checked against a later state.
            for (const tablehost::Outgoing& m : out)
            {
                // Other seats' records show other hands, and messages with a plain id are not
                // table records.
                if (m.seat != kMySeat || m.plainId)
                    continue;
                Ref<Array<uint8_t>> bytes = ClientBytes(m.body);
                ASSERT_TRUE(bytes.Get() != nullptr) << where;
                // The length tells the kinds of record apart: the dealer's seat, a settlement or a
                // whole snapshot.
                switch (bytes->get_Length())
                {
                    case (int32_t)climbinghost::kSeatBytes:
                        EXPECT_EQ(table.Dealer(), GameUtil::BytesToStruct<game::CardGame4Seat>(bytes).seat) << where;
                        break;
                    case (int32_t)climbinghost::kSettleBytes:
                    {
                        const game::CardGame4Settle s = GameUtil::BytesToStruct<game::CardGame4Settle>(bytes);
                        // The settlement names its own seat, which picks the host's parts to
                        // compare; the next check makes sure that it is the rig's seat.
                        const climbinghost::SettleParts p = table.SeatSettlement(s.seat);
                        EXPECT_EQ(kMySeat, s.seat) << where;
                        EXPECT_EQ(p.points, s.points) << where;
                        EXPECT_EQ(p.place, s.place) << where;
                        EXPECT_EQ(p.tally, s.tally) << where;
                        break;
                    }
                    case (int32_t)climbinghost::kSnapshotBytes:
                    {
                        climbinghost::State hs = table.StateFor(kMySeat);
                        std::vector<uint8_t> hostBytes;
                        ASSERT_TRUE(climbinghost::DecodeText(m.body, &hostBytes));
                        // The scored flags come from the message's own bytes 800 to 804, so for
                        // these five the comparison tests the client's decoding and not the host's
                        // choice of value.
                        hs.scored = {hostBytes[800], hostBytes[801], hostBytes[802], hostBytes[803], hostBytes[804]};
                        SameSnapshot(hs, table.DeckFor(kMySeat), GameUtil::BytesToStruct<game::CardGame4Snapshot>(bytes), where);
                        break;
                    }
                    default: ADD_FAILURE() << where << ": a record of " << bytes->get_Length() << " bytes";
                }
                // Fed after the comparison and in the order sent, which keeps the client's rules
                // in step with the table for its next turn.
                rules->OnTableMessage(quorax_test::Str(m.body.c_str()));
            }
        }
    };

    TEST_F(ClimbingCrossCheck, AWholeRoundWithTheClientsRulesAtOneSeat)
    {
        for (uint64_t seed : {11ull, 4242ull})
        {
            // The recorded calls outlive a pass of this loop, so they are emptied before the
            // second seed's round.
            Calls() = RigCalls();
            ClimbingTable table(kPlayers, climbinghost::Options{});
            tablehost::DealRandom random(seed);
            Outbox out;
            table.Deal(random, out);
            Deliver(table, out, "the deal");
            int clientPlays = 0;
            for (int moves = 0; !table.HandOver(); ++moves)
            {
                ASSERT_LT(moves, 3000) << "the round does not end";
                const int seat = table.TurnSeat();
                // Asked for at every turn, but at seat 3 it is replaced by the move read from the
                // client's message.
                tablehost::TableMove move = table.BotMove(seat);
                if (seat == kMySeat)
                {
                    const size_t sent = Calls().texts.size();
                    rules->AutoSelect(kMySeat);
                    // Exactly one message a turn: none would leave the table waiting, and a second
                    // would come when the turn had passed on.
                    ASSERT_EQ(sent + 1, Calls().texts.size()) << "the client sent nothing on its turn";
                    const tablehost::Judgement j = table.Judge(seat, climbinghost::kTableMessageCode, Calls().texts.back());
                    ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
                    // The host read the ids the client's own record names.
                    const game::CardGame4State back = LastSent();
                    std::vector<int32_t> named;
                    ASSERT_TRUE(climbinghost::SplitCards(Text(GameUtil::UnpackText(back.play.cards)), &named));
                    // A pass is known by its count of 0, and then the host must read no ids,
                    // whatever the text says.
                    EXPECT_EQ(back.play.count == 0 ? std::vector<int32_t>() : named, j.move.values);
                    move = j.move;
                    ++clientPlays;
                }
                // Emptied before each move, so Deliver sees this move's records and no older ones.
                out.clear();
                ASSERT_TRUE(table.Apply(seat, move, out)) << "seat " << seat;
                Deliver(table, out, "move " + std::to_string(moves));
            }
            EXPECT_GT(clientPlays, 0);
            const std::vector<int64_t> units = table.Settle();
            ASSERT_EQ(0, std::accumulate(units.begin(), units.end(), int64_t{0}));
            // Cleared just before the end records, so what follows holds the settlement's changes
            // alone.
            Calls().scores.clear();
            out.clear();
            table.EndHand({}, kLevelRate, out);
            Deliver(table, out, "the end");
            // Every seat's change applied once, as the host settled it, and shown in its line.
            ASSERT_EQ((size_t)kPlayers, Calls().scores.size()) << seed;
            std::vector<int64_t> applied((size_t)kPlayers, 0);
            for (const auto& [index, amount] : Calls().scores)
                applied[(size_t)index] += amount;  // player index i sits at seat i + 1
            // Both sides are in units here, before any rate: player index 0 and the first entry of
            // units both mean seat 1.
            EXPECT_EQ(units, applied) << seed;
            for (int seat = 1; seat <= kPlayers; ++seat)
            {
                // Lines are kept by position on the client's screen, not by seat. SeatToView
                // counts from 1, so 1 is taken off for the index.
                Ref<game::cardgame4::CardGame4Result> line = rules->coinResults->at(rules->SeatToView(seat) - 1);
                ASSERT_TRUE(line.Get() != nullptr);
                EXPECT_EQ(kLevelRate * units[(size_t)seat - 1], line->total) << "seat " << seat;
            }
        }
    }

    TEST_F(ClimbingCrossCheck, ThePrefixedPlayTextsReadBackTheSameIds)
    {
        // Lengths on both sides of the length mark (47): prefixed below it, plain from it on.
        for (int n : {1, 2, 9, 12, 13, 20})
        {
            climbinghost::Play play{2, n, 9, {}};
            // Ids from 100 up have three digits, so with one character between them n ids take 4n
            // - 1 characters: 9 give 35, 12 give exactly 47 and 13 give 51.
            for (int i = 0; i < n; ++i)
                play.cards.push_back(100 + i);
            const std::vector<uint8_t> bytes = climbinghost::WritePlay(play);
            Ref<Array<uint8_t>> array = Array<uint8_t>::New((int32_t)bytes.size());
            for (size_t i = 0; i < bytes.size(); ++i)
                array->at((int32_t)i) = bytes[i];
            const game::CardGame4Play client = GameUtil::BytesToStruct<game::CardGame4Play>(array);
            SamePlay(play, client, std::to_string(n) + " cards");
            // And the client's own prefixed text of the same ids, read by the host.
            game::CardGame4State state{};
            // Init runs before the play is written, so nothing it sets can replace the play under
            // test.
            game::CardGame4State::Init(state);
            state.play = game::CardGame4Play{2, n, 9, GameUtil::PackText(quorax_test::Str(Ids(play.cards).c_str()))};
            state.lead.cards = quorax_test::Str("");
            Ref<Array<uint8_t>> sent = GameUtil::StructToBytes(state);
            climbinghost::Play read;
            // The host is given the whole state, as a client sends it, and picks the play out of
            // it.
            ASSERT_TRUE(climbinghost::ReadSentPlay(std::vector<uint8_t>(sent->data(), sent->data() + sent->get_Length()), &read)) << n;
            EXPECT_EQ(play.cards, read.cards) << n;
        }
    }

    TEST_F(ClimbingCrossCheck, TheClientsRulesPlayARoundOverTheHostsWireAndItsLineIsTheAccountsChange)
    {
        const std::string data = MORVA_LOCAL_PLATFORM_DATA;
        constexpr int32_t kPlayer1 = 100001;
        constexpr int32_t kLogin = 85000, kJoin = 85001, kEntry = 85002, kTable = 85004, kRoundEnd = 85008;
        constexpr int32_t kSignInReply = 3;
        constexpr int64_t kStake = 10;
        constexpr double kWait = 10.0;
        tablehost::TableHostOptions options;
        // The fixed seed and the zero bot delay keep the round repeatable and short. The next hand
        // is 60 seconds away, well past the 10-second wait for the account below, so a second
        // round does not mix into the change measured.
        options.seed = 3;
        options.botDelay = 0.0;
        options.roundEndSeconds = 0.05;
        options.settleSeconds = 0.2;
        options.nextHandSeconds = 60.0;
        host_rig::Rig rig(data);
        std::string error;
        // Five seats and four bots leave one seat for the player. Level 0 has stake 10, which
        // kStake must match.
        const std::string catalogue =
            "{\"tables\":[{\"entry\":8,\"messageGame\":8,\"rules\":\"climbing\",\"name\":\"five\",\"seats\":5,\"turnSeconds\":30,"
            "\"bots\":[\"b1\",\"b2\",\"b3\",\"b4\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000000},"
            "{\"stake\":100,\"minCoins\":40000,\"maxCoins\":100000000},{\"stake\":1000,\"minCoins\":400000,\"maxCoins\":100000000}]}]}";
        ASSERT_TRUE(rig.Start(catalogue, options, {{"player1", "secret99"}}, &error)) << error;
        host_rig::Client client(rig.Port());
        // The order is fixed: the host speaks first with its session check, and each later step
        // waits for the answer to the one before.
        ASSERT_EQ(wire::kSessionCheckId, client.Next(kWait).msgId);
        client.Send(wire::kSessionStartId, "", kPlayer1);
        ASSERT_EQ(wire::kSessionStartId, client.Next(kWait).msgId);
        client.Send(kLogin, "{}", kPlayer1);
        ASSERT_EQ(kEntry, client.Until(kEntry, kWait).msgId);
        // Reads the balance from the account's stored record. An account that is not signed in, or
        // a record without coins, gives -1, so the lambda can be polled at any time.
        auto coins = [&] {
            std::string account, player;
            JsonDocument d;
            if (rig.Accounts().FindSignedIn(kPlayer1, &account, &player))
                d.Parse(player.c_str(), player.size());
            return d.IsObject() && d.HasMember("Coins") ? d["Coins"].GetInt64() : -1;
        };
        // Read after signing in, when the account can be found, and before joining, so the
        // difference is this round's alone.
        const int64_t before = coins();
        client.Send(kJoin, "{\"level\":0,\"mode\":8,\"extra\":-1}", kPlayer1);
        int mySeat = 0;
        // Starts at the number of texts already recorded, so only those made from here on go to
        // the host.
        size_t texts = Calls().texts.size();
        bool ended = false;
        for (double end = host_rig::Now() + 60.0; host_rig::Now() < end && !ended;)
        {
            const loopback::Frame f = client.Next(0.05);
            if (f.msgId == kSignInReply && mySeat == 0)
            {
                JsonDocument reply;
                reply.Parse(f.body.c_str(), f.body.size());
                if (reply.IsObject() && reply.HasMember("Player") && reply["Type"].GetInt() == 2)
                {
                    // The host chooses the seat and its Place counts from 0: Place 2 is seat 3.
                    // The rig is moved there before any table record is fed, because the client's
                    // rules play and settle as whoever sits at that seat.
                    mySeat = reply["Player"]["Place"].GetInt() + 1;
                    rules->mySeatValue = mySeat;
                    rules->myPlayerId = 100 + mySeat - 1;
                    game::RequestApi::get_Instance()->set_MyPlayer(game::RequestApi::get_Instance()->players->get_Item(mySeat - 1));
                }
            }
            // Set before the skip below, since the round's end is not a table message and would
            // otherwise be passed over.
            ended = f.msgId == kRoundEnd;
            if (f.msgId != kTable || mySeat == 0)
                continue;
            rules->OnTableMessage(quorax_test::Str(f.body.c_str()));
            if (rules->state.currentSeat == mySeat && (rules->state.phase == 1 || rules->state.phase == 2))
            {
                // A short record leaves the last snapshot's turn in the client's state. Answering
                // after one could send a second play for the same turn, so only a whole snapshot
                // leads to a play.
                Ref<Array<uint8_t>> bytes = ClientBytes(f.body);
                if (bytes.Get() == nullptr || bytes->get_Length() != (int32_t)climbinghost::kSnapshotBytes)
                    continue;
                rules->AutoSelect(mySeat);
                // Sends on what AutoSelect has just recorded; the counter moves along with it, so
                // no text goes out twice.
                for (; texts < Calls().texts.size(); ++texts)
                    client.Send(kTable, Calls().texts[texts], kPlayer1);
            }
        }
        ASSERT_TRUE(ended) << "the round did not end";
        ASSERT_GE(mySeat, 1);
        const std::vector<std::string> log = rig.Log();
        // A single refused play would show in the host's log, even if the round still came to its
        // end.
        EXPECT_EQ(0, std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("refused") != std::string::npos; }));
        // My line: the change the client applied for my seat, and the account's.
        int64_t mine = 0;
        size_t mineApplied = 0;
        for (const auto& [index, amount] : Calls().scores)
            if (index == mySeat - 1)
            {
                mine += amount;
                ++mineApplied;
            }
        // The change must come in one piece, as two entries with the right sum would still mean it
        // was applied twice.
        EXPECT_EQ(1u, mineApplied);
        // The account may be written after the round's end reaches the client, so the balance is
        // polled every 20 ms. With a result of 0 the balance does not move: the loop runs its full
        // time and the check below still holds.
        for (double end = host_rig::Now() + kWait; host_rig::Now() < end && coins() == before;)
            usleep(20000);
        // The account moves by the stake and the client's line by the rig's own rate: 45 units add
        // 450 coins and show 90.
        EXPECT_EQ(before + kStake * mine, coins());
        // The client's own seat is first on its screen, so its line is at index 0 whatever seat
        // the host gave it.
        EXPECT_EQ(kLevelRate * mine, rules->coinResults->at(0)->total);
    }
}
