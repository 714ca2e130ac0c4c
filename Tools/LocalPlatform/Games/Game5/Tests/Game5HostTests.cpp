// Whole rounds of card game 5 at the table host, on a virtual server's clock: the deal waits
// for the player's seat record (5 s at most), the 15 s clock plays for a seat that does not
// move, a scripted seat (leading its first card, passing otherwise) plays with four bots to
// the settlement, a player leaving mid-round is played to the end, and a tampered record on
// the wire is answered to its sender alone. Each round is settled once: the settlement sums to
// zero, the result record's round scores are the settlement's units, and the player's account
// moves by its own figure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Game5/Tests/Game5TestSupport.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace game5_host_tests
{
    using namespace game5host;

    constexpr int32_t kUser = 100001;
    constexpr int64_t kCoins = 50000;
    constexpr int64_t kStake = 10;
    constexpr int32_t kLogin = 125000, kJoin = 125001, kTable = 125004, kNotice = 1;
    constexpr int kConnection = 1;
    constexpr int kSeats = 5;

    // One player and four bot names fill the five seats. The player joins at level 0, stake 10,
    // which has to agree with kStake and with the text that Settled searches for. The turn time is
    // the 15 s that the clock test steps around.
    const char* const kCatalogue =
        "{\"tables\":[{\"entry\":12,\"messageGame\":12,\"rules\":\"game5\",\"name\":\"t\",\"seats\":5,\"turnSeconds\":15,"
        "\"bots\":[\"a\",\"b\",\"c\",\"d\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},"
        "{\"stake\":20,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":30,\"minCoins\":0,\"maxCoins\":100000}]}]}";

    class OneAccount final : public tablehost::TableAccounts
    {
    public:
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
        {
            if (userId != kUser)
                return false;
            *account = "player";
            *playerJson = "{\"UserId\":" + std::to_string(kUser) + ",\"Nickname\":\"p\",\"Coins\":" + std::to_string(coins) + "}";
            return true;
        }
        // Applies the changes one after another to the one balance and hands the result back in
        // `after`. `writes` counts calls, not changes, so a round settled twice would show as 2.
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            ++writes;
            for (CoinChange& c : *changes)
            {
                // The balance stops at zero: 50000 with a delta of -20 gives 49980, with -60000 it
                // gives 0.
                coins = coins + c.delta < 0 ? 0 : coins + c.delta;
                c.after = coins;
            }
            return true;
        }
        int64_t coins = kCoins;
        int writes = 0;
    };

    loopback::Frame FrameOf(int32_t msgId, const std::string& body)
    {
        loopback::Frame frame;
        frame.connection = kConnection;
        frame.msgId = msgId;
        frame.userId = kUser;
        frame.version = wire::kProtocolVersion;
        frame.body = body;
        // The frame is handed over already parsed, so the checksum result is stated here and not
        // computed.
        frame.checksumValid = true;
        return frame;
    }

    // What the player's client keeps of the records it receives (the host's own reader of the
    // state is not used: the fields are read at their places).
    struct Seen
    {
        std::string state;  // the last table state (948 bytes)
        std::string cards;  // the last card table (6480 bytes)
        int tables = 0;
    };

    // Seven plays of 108 bytes come first (the sender's own, the last one, one per seat), so the
    // single fields start at 7 * 108 = 756.
    uint8_t Phase(const std::string& state) { return (uint8_t)state[756]; }
    uint8_t TurnSeat(const std::string& state) { return (uint8_t)state[759]; }
    // The level is the second byte of the last play, 108 + 1. Zero means there is nothing to beat,
    // so the seat on turn leads.
    uint8_t LastLevel(const std::string& state) { return (uint8_t)state[109]; }
    int32_t IntAt(const std::string& b, size_t at)
    {
        // Little-endian. Each char goes through uint8_t first, since a signed char of 0x80 or more
        // would spread its sign over the higher bytes.
        return (int32_t)((uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
                         (uint32_t)(uint8_t)b[at + 3] << 24);
    }
    // All but one seat out: the client plays no more.
    bool RoundOver(const std::string& state) { return (uint8_t)state[912] + 1 >= (uint8_t)state[757]; }
    // Seats count from 1: seat 1 is read at 832, seat 5 at 848.
    int32_t RoundScore(const std::string& state, int seat) { return IntAt(state, 832 + 4 * (size_t)(seat - 1)); }

    // Returns false and leaves `seen` as it was for other messages, text that does not decode and
    // other lengths. A full record of 948 + 6480 = 7428 bytes replaces both parts; a state alone
    // keeps the card table of the last full record.
    bool Take(const loopback::FrameSpec& frame, Seen* seen)
    {
        std::string bytes;
        if (frame.msgId != kTable || !shedhost::DecodeRecordText(frame.body, &bytes))
            return false;
        if (bytes.size() == kFullStateBytes)
        {
            seen->state = bytes.substr(0, kStateBytes);
            seen->cards = bytes.substr(kStateBytes);
        }
        else if (bytes.size() == kStateBytes)
            seen->state = bytes;
        else
            return false;
        ++seen->tables;
        return true;
    }

    // The first id the seat holds in the card table it was sent.
    int32_t FirstHeld(const Seen& seen, int seat)
    {
        // A row has the id at byte 0, the owner at 8 and the location at 10, where 0 is a card in
        // hand. Rows with id 0 are blank. The result is 0 when nothing is found, which Answer
        // turns into a pass.
        for (size_t k = 0; k + kCardRecordBytes <= seen.cards.size(); k += kCardRecordBytes)
            if (IntAt(seen.cards, k) != 0 && (uint8_t)seen.cards[k + 8] == seat && (uint8_t)seen.cards[k + 10] == 0)
                return IntAt(seen.cards, k);
        return 0;
    }

    // The returned state: the client's last one with its play in `MyPlay`.
    std::string Answer(const Seen& seen, int seat, int32_t id)
    {
        std::string bytes = seen.state;
        // The play is cleared first so that no digits, level or rank of an earlier play stay in
        // it.
        std::fill(bytes.begin(), bytes.begin() + (std::ptrdiff_t)kPlayBytes, '\0');
        bytes[0] = (char)seat;
        if (id != 0)
        {
            // The text follows its length: id 57 puts 2 at byte 8 and the digits at 9 and 10. The
            // replacement keeps the record's size, as a returned state of another length is
            // refused.
            const std::string text = std::to_string(id);
            bytes[8] = (char)text.size();
            bytes.replace(9, text.size(), text);
        }
        return shedhost::EncodeRecordText(bytes);
    }

    // A host with the player joined but nothing dealt yet: the deal still needs the seat record or
    // the end of the wait. The log callback keeps `this`, so a Rig must stay where it was built.
    struct Rig
    {
        explicit Rig(uint64_t seed)
        {
            std::string error;
            // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot
            // be used in a constructor.
            EXPECT_TRUE(tablehost::ReadTableCatalogue(kCatalogue, &catalogue, &error)) << error;
            EXPECT_TRUE(tablehost::TableHost::CheckCatalogue(catalogue, kinds, &error)) << error;
            options.seed = seed;
            options.log = [this](const std::string& line) { log.push_back(line); };
            host = std::make_unique<tablehost::TableHost>(catalogue, kinds, accounts, options);
            server = std::make_unique<virtual_server::VirtualServer>(*host);
            server->Open(kConnection);
            server->Receive(FrameOf(kLogin, "{}"));
            server->Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":12,\"extra\":-1}"));
        }

        // The player's table messages since `from`, taken into `seen`.
        int TakeFrom(size_t* from)
        {
            // `from` also moves past the frames that do not count, so the next call sees only what
            // was sent after this one.
            int n = 0;
            for (; *from < server->sent.size(); ++*from)
                if (server->sent[*from].connection == kConnection && Take(server->sent[*from].frame, &seen))
                    ++n;
            return n;
        }

        // Reads the settlement out of the host's log, one figure per seat from seat 1. The figures
        // of all matching lines are joined, so a second settlement would give ten of them and fail
        // the size checks.
        std::vector<int64_t> Settled() const
        {
            std::vector<int64_t> settled;
            for (const std::string& line : log)
            {
                const size_t at = line.find("settled at stake 10: ");
                if (at == std::string::npos)
                    continue;
                // 21 is the length of the searched text, so the two must change together. Reading
                // stops at the first word that is not a number.
                std::istringstream in(line.substr(at + 21));
                int64_t v = 0;
                while (in >> v)
                    settled.push_back(v);
            }
            return settled;
        }

        const std::vector<tablehost::RulesKind> kinds = {{"game5", &MakeGame5Table, &Game5Suits}};
        tablehost::TableCatalogue catalogue;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        std::vector<std::string> log;
        std::unique_ptr<tablehost::TableHost> host;
        // Members are destroyed in reverse order: the server goes before the host it was given,
        // and both go before the accounts and the log.
        std::unique_ptr<virtual_server::VirtualServer> server;
        Seen seen;
    };

    constexpr int kMySeat = 1;  // the table's first seat is the first player's

    TEST(Game5HostTest, TheDealWaitsForTheSeatRecordFiveSecondsAtMost)
    {
        {
            Rig rig(3);
            size_t from = 0;
            rig.server->Advance(4.0);
            EXPECT_EQ(0, rig.TakeFrom(&from)) << "dealt before the seat record";
            // At 4.0 s the wait still has a second to run, so it is the record that starts the
            // deal.
            rig.server->Receive(FrameOf(kTable, shedhost::EncodeRecordText(WriteSeatRecord({kMySeat, 0, 0, 0, 0}))));
            EXPECT_EQ(2, rig.TakeFrom(&from)) << "the deal and the first turn at the seat record";
            EXPECT_EQ(kPhasePlaying, Phase(rig.seen.state));
            bool acknowledged = false;
            for (const std::string& line : rig.log)
                acknowledged = acknowledged || line.find("seat 1: its seat record (0 0 0 0), taken as ready") != std::string::npos;
            EXPECT_TRUE(acknowledged) << "the seat record is logged as an acknowledgement";
            EXPECT_EQ(kCoins, rig.accounts.coins);
        }
        {
            // The same seed without a seat record: nothing at 4.9 s, the deal by 5.1 s.
            Rig rig(3);
            size_t from = 0;
            rig.server->Advance(4.9);
            EXPECT_EQ(0, rig.TakeFrom(&from));
            rig.server->Advance(0.2);
            EXPECT_EQ(2, rig.TakeFrom(&from)) << "the deal once the wait is over";
        }
    }

    TEST(Game5HostTest, TheClockPlaysForASeatAfterFifteenSeconds)
    {
        // Seeds whose first player is my seat: its turn stands until the clock.
        for (uint64_t seed = 1; seed < 40; ++seed)
        {
            Rig rig(seed);
            rig.server->Receive(FrameOf(kTable, shedhost::EncodeRecordText(WriteSeatRecord({kMySeat, 0, 0, 0, 0}))));
            size_t from = 0;
            rig.TakeFrom(&from);
            // No time has passed since the deal, so this is still the first player. With a bot on
            // turn the seed is of no use here.
            if (TurnSeat(rig.seen.state) != kMySeat)
                continue;
            // 14.9 s and then 0.2 s more put the two checks on either side of the 15 s.
            rig.server->Advance(14.9);
            EXPECT_EQ(0, rig.TakeFrom(&from)) << "moved before the clock";
            rig.server->Advance(0.2);
            EXPECT_GT(rig.TakeFrom(&from), 0) << "the clock did not play";
            // A pass on the lead is refused, so the clock has to lay cards; level 0 would mean
            // that nothing was played.
            EXPECT_NE(0, LastLevel(rig.seen.state)) << "the clock's lead is a play";
            return;
        }
        // Without this the loop could run out with nothing checked and the test would still pass.
        FAIL() << "no seed led from my seat";
    }

    struct RoundRun
    {
        // Coins by seat, from the log. `result` and `ended` are set only when the result phase
        // reaches the player's connection, so a run in which the player leaves must not rely on
        // them.
        std::vector<int64_t> settled;
        std::string result;
        int moves = 0, notices = 0;
        int64_t coinChange = 0;
        bool ended = false;
    };

    // The seat answers each of its turns at once and hangs up after `leaveAfter` moves; a count
    // beyond any round's length keeps it seated. Virtual time moves on only when the frames sent
    // so far have been read.
    RoundRun PlayRound(uint64_t seed, int leaveAfter)
    {
        RoundRun run;
        Rig rig(seed);
        rig.server->Receive(FrameOf(kTable, shedhost::EncodeRecordText(WriteSeatRecord({kMySeat, 0, 0, 0, 0}))));
        size_t from = 0;
        bool gone = false;
        for (int tick = 0; tick < 200000 && !run.ended; ++tick)
        {
            // Receive can add the host's answers to `sent` during this loop, and they are then
            // read in the same pass.
            for (; from < rig.server->sent.size() && !run.ended; ++from)
            {
                // This refers into `sent`, which Receive below may grow, so it must not be used
                // after that call.
                const auto& s = rig.server->sent[from];
                if (s.connection != kConnection)
                    continue;
                run.notices += s.frame.msgId == kNotice ? 1 : 0;
                if (!Take(s.frame, &rig.seen))
                    continue;
                if (Phase(rig.seen.state) == kPhaseResult)
                {
                    run.result = rig.seen.state;
                    run.ended = true;
                    break;
                }
                if (gone || Phase(rig.seen.state) != kPhasePlaying || TurnSeat(rig.seen.state) != kMySeat || RoundOver(rig.seen.state))
                    continue;
                // A pass on the lead is refused, so the first held card is played there; in all
                // other cases id 0 makes a pass.
                const int32_t lead = LastLevel(rig.seen.state) == 0 ? FirstHeld(rig.seen, kMySeat) : 0;
                rig.server->Receive(FrameOf(kTable, Answer(rig.seen, kMySeat, lead)));
                // With a `leaveAfter` of 2 the second move is handed to the host before the
                // connection closes.
                if (++run.moves == leaveAfter)
                {
                    gone = true;
                    rig.server->Hangup(kConnection);
                }
            }
            if (!run.ended)
                rig.server->Advance(gone ? 1.0 : 0.05);
        }
        // The coins may be written later than the result is shown, so up to 100 * 0.5 = 50 s more
        // are allowed.
        for (int more = 0; more < 100 && rig.accounts.writes == 0; ++more)
            rig.server->Advance(0.5);
        EXPECT_EQ(1, rig.accounts.writes);
        run.coinChange = rig.accounts.coins - kCoins;
        run.settled = rig.Settled();
        return run;
    }

    TEST(Game5HostTest, AScriptedSeatAndFourBotsPlayAWholeRoundToItsSettlement)
    {
        for (uint64_t seed : {3u, 4u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            const RoundRun run = PlayRound(seed, 1 << 20);
            // The test must stop here on failure, since an empty `result` would be indexed below.
            ASSERT_TRUE(run.ended);
            EXPECT_EQ(0, run.notices);
            EXPECT_GT(run.moves, 2);
            ASSERT_EQ((size_t)kSeats, run.settled.size());
            int64_t sum = 0;
            for (int s = 1; s <= kSeats; ++s)
            {
                sum += run.settled[(size_t)s - 1];
                // The state holds units and the log holds coins: a round score of 2 at stake 10 is
                // 20 coins.
                EXPECT_EQ(run.settled[(size_t)s - 1], kStake * RoundScore(run.result, s)) << "seat " << s;
            }
            EXPECT_EQ(0, sum);
            EXPECT_EQ(run.coinChange, run.settled[kMySeat - 1]);
        }
    }

    TEST(Game5HostTest, APlayerLeavingMidRoundIsPlayedToTheEndAndSettled)
    {
        // The checks use the log and the account, which can be read after the player's connection
        // is gone.
        const RoundRun run = PlayRound(6, 2);
        ASSERT_EQ((size_t)kSeats, run.settled.size());
        int64_t sum = 0;
        for (int64_t v : run.settled)
            sum += v;
        EXPECT_EQ(0, sum);
        EXPECT_EQ(run.coinChange, run.settled[kMySeat - 1]);
    }

    TEST(Game5HostTest, ATamperedRecordIsAnsweredToItsSenderWithTheFullStateAndANotice)
    {
        Rig rig(9);
        rig.server->Receive(FrameOf(kTable, shedhost::EncodeRecordText(WriteSeatRecord({kMySeat, 0, 0, 0, 0}))));
        size_t from = 0;
        rig.TakeFrom(&from);
        const std::string before = rig.seen.state;
        // The text decodes, but to 900 bytes instead of 948, so it is the length that is refused.
        rig.server->Receive(FrameOf(kTable, shedhost::EncodeRecordText(before.substr(0, 900))));
        EXPECT_EQ(1, rig.host->Refusals());
        std::vector<int32_t> ids;
        // A separate index leaves `from` where it is, so that TakeFrom below still reads the
        // answer.
        for (size_t k = from; k < rig.server->sent.size(); ++k)
        {
            EXPECT_EQ(kConnection, rig.server->sent[k].connection);
            ids.push_back(rig.server->sent[k].frame.msgId);
        }
        EXPECT_EQ((std::vector<int32_t>{kTable, kNotice}), ids);
        rig.TakeFrom(&from);
        EXPECT_EQ(before, rig.seen.state);
        EXPECT_EQ(kStateBytes + kCardTableBytes, rig.seen.state.size() + rig.seen.cards.size());
    }
}
