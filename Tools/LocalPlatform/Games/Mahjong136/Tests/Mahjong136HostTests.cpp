// Whole 136-tile hands at the table host, on a virtual server's clock, at every variant: a
// player who plays by a script of its own (it acknowledges every serialled event, wins when
// offered, passes every other claim and throws back what it drew, its set-aside suit first),
// and one who leaves in the middle (the bot takes the seat to the end). Each hand is settled
// once: the settlement sums to zero, the result record's final values are the settlement,
// and the player's account moves by its own figure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace mahjong136_host_tests
{
    using namespace mj136host;

    constexpr int32_t kUser = 100001;
    constexpr int64_t kCoins = 50000;
    constexpr int64_t kStake = 10;
    constexpr int32_t kLogin = 45000, kJoin = 45001, kTable = 45004, kNotice = 1;
    constexpr int kConnection = 1;
    constexpr int kMyRecordSeat = 0;  // the table's first seat is the first player's
    // The letters don't run with the variant numbers: in the kinds table of PlayHand, d is 3, f is
    // 4, c is 5 and e is 6. A name added here needs its row there as well.
    const char* const kRules[] = { "mahjong136-reveal", "mahjong136-a", "mahjong136-b", "mahjong136-d", "mahjong136-f", "mahjong136-c", "mahjong136-e" };

    std::string Catalogue(const std::string& rules)
    {
        // Joining at level 0 takes the first entry, stake 10. PlayHand searches the log for that
        // very stake, so changing the first level means changing the search text and its length
        // too.
        return "{\"tables\":[{\"entry\":4,\"messageGame\":4,\"rules\":\"" + rules +
               "\",\"name\":\"t\",\"seats\":4,\"turnSeconds\":15,"
               "\"bots\":[\"a\",\"b\",\"c\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},"
               "{\"stake\":20,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":30,\"minCoins\":0,\"maxCoins\":100000}]}]}";
    }

    // An account store of one player in memory. It counts the batches written, which is how the
    // tests tell that a hand was settled once.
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
        // Each change is added to the single balance whatever account it names. If the host sent
        // the bots' changes too, a zero-sum settlement would leave the balance where it was, and
        // the comparison with the player's own figure would fail.
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            ++writes;
            for (CoinChange& c : *changes)
            {
                // The balance stops at zero, so a loss above the 50000 held would make the coin
                // change smaller than the settled figure. At stake 10 the hands played here are
                // expected to stay well inside that.
                coins = coins + c.delta < 0 ? 0 : coins + c.delta;
                c.after = coins;
            }
            return true;
        }
        int64_t coins = kCoins;
        int writes = 0;
    };

    // Builds a frame as if it had come off the wire with its checksum already verified. The
    // connection is a parameter so that the same user can come back on a second one.
    loopback::Frame FrameOf(int32_t msgId, const std::string& body, int connection = kConnection)
    {
        loopback::Frame frame;
        frame.connection = connection;
        frame.msgId = msgId;
        frame.userId = kUser;
        frame.version = wire::kProtocolVersion;
        frame.body = body;
        frame.checksumValid = true;
        return frame;
    }

    // The record fields the script reads, at the record tables' offsets (after the kind).
    int32_t Int32(const std::string& b, size_t at)
    {
        // Little-endian, and 4 is added to step over the record's kind. The cast to uint8_t stops
        // a byte above 127 from being sign-extended over the higher ones, and the unsigned sum
        // keeps the shift by 24 defined.
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= (uint32_t)(uint8_t)b[4 + at + i] << (8 * i);
        return (int32_t)v;
    }
    uint8_t Byte(const std::string& b, size_t at) { return (uint8_t)b[4 + at]; }

    // The script's answers to one event of its seat.
    std::vector<std::vector<int32_t>> ScriptAnswers(const std::string& b)
    {
        std::vector<std::vector<int32_t>> answers;
        // The offsets here and below are the ones the records test pins: 4 the event code, 840 the
        // number of sequence pairs, 904 a byte per seat, 932 the turn seat, 1800 the serial.
        const int32_t code = Int32(b, 4);
        const int32_t serial = Int32(b, 1800);
        // The acknowledgement goes first, while the event it names is still the standing one; the
        // play after it moves the table on to another serial.
        if (serial != kNoSerial)
            answers.push_back({ kAck, kMyRecordSeat, serial });
        const bool winOffered = Byte(b, 904 + kMyRecordSeat) == 1;
        // Bytes 844 and 845 are compared with the seat number, not tested for non-zero, because
        // seat 0 is a real answer there.
        const bool claimOffered = Int32(b, 840) > 0 || Byte(b, 844) == kMyRecordSeat || Byte(b, 845) == kMyRecordSeat || winOffered;
        if (code == kDiscard && claimOffered)
            answers.push_back(winOffered ? std::vector<int32_t>{ kWin, kMyRecordSeat } : std::vector<int32_t>{ kPass, kMyRecordSeat });
        else if ((int8_t)Byte(b, 932) == kMyRecordSeat && (code == kDraw || code == kSequence || code == kTriplet || code == kQuad))
        {
            // Seat 0's block: a count, then the tiles. With 14 held they lie at 116 to 129, so
            // adding the count to the block's start lands on the last one. Another seat would need
            // 178 more per seat.
            const size_t seat = 115;
            const int count = Byte(b, seat);
            const uint8_t aside = Byte(b, kMyRecordSeat);
            uint8_t tile = Byte(b, seat + (size_t)count);  // the last held
            // A tile's tens digit is its suit, so 24 belongs to suit 2. While tiles of the
            // set-aside suit are held the table refuses any other discard, so one of them replaces
            // the drawn tile. There is no break: the last match is thrown.
            for (int k = 0; k < count; ++k)
                if (aside != 0 && Byte(b, seat + 1 + (size_t)k) / 10 == aside)
                    tile = Byte(b, seat + 1 + (size_t)k);
            answers.push_back({ kDiscard, kMyRecordSeat, tile });
        }
        return answers;
    }

    // What one hand left behind, gathered from separate sources so that they can be checked
    // against each other: settled from the host's log, finalValues from the result record,
    // coinChange from the account.
    struct HostRun
    {
        std::vector<std::string> log;
        std::vector<int64_t> settled;
        std::vector<int32_t> finalValues;
        // Set when the result record reaches the player's connection, so it can stay false for a
        // player who has hung up.
        bool ended = false;
        int notices = 0, moves = 0;
        int64_t coinChange = 0;
    };

    // Plays one hand through the host and returns its traces. The connection is dropped after
    // scriptMoves plays; a number no hand reaches keeps the player to the end.
    HostRun PlayHand(const std::string& rules, int scriptMoves, uint64_t seed)
    {
        HostRun run;
        tablehost::TableCatalogue catalogue;
        std::string error;
        EXPECT_TRUE(tablehost::ReadTableCatalogue(Catalogue(rules), &catalogue, &error)) << error;
        // The template argument is the variant number that the table tests give to VariantOf. All
        // seven kinds are registered though the catalogue names one, so each run also looks its
        // rules up by name.
        const std::vector<tablehost::RulesKind> kinds = {
            { "mahjong136-reveal", &MakeMahjong136Kind<0>, &Mahjong136Suits }, { "mahjong136-a", &MakeMahjong136Kind<1>, &Mahjong136Suits },
            { "mahjong136-b", &MakeMahjong136Kind<2>, &Mahjong136Suits },      { "mahjong136-d", &MakeMahjong136Kind<3>, &Mahjong136Suits },
            { "mahjong136-f", &MakeMahjong136Kind<4>, &Mahjong136Suits },      { "mahjong136-c", &MakeMahjong136Kind<5>, &Mahjong136Suits },
            { "mahjong136-e", &MakeMahjong136Kind<6>, &Mahjong136Suits },
        };
        EXPECT_TRUE(tablehost::TableHost::CheckCatalogue(catalogue, kinds, &error)) << error;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.seed = seed;
        // The callback writes into run, which is declared before the host and therefore outlives
        // it, even for lines logged while the host is being destroyed.
        options.log = [&run](const std::string& line) { run.log.push_back(line); };
        tablehost::TableHost host(catalogue, kinds, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        server.Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":4,\"extra\":-1}"));
        bool gone = false;
        // An index, not an iterator: the answers sent inside the loop add to server.sent while it
        // is being walked.
        size_t seen = 0;
        // A bound for a hand that never finishes: 40000 steps of 0.5 move the virtual clock by
        // 20000.
        for (int tick = 0; tick < 40000 && !run.ended; ++tick)
        {
            for (; seen < server.sent.size() && !run.ended; ++seen)
            {
                // A copy on purpose. Receive below can make server.sent grow, and a reference into
                // it could then dangle.
                const virtual_server::VirtualServer::Sent s = server.sent[seen];
                if (s.connection != kConnection)
                    continue;
                if (s.frame.msgId == kNotice)
                    ++run.notices;
                std::string bytes;
                if (s.frame.msgId != kTable || !shedhost::DecodeRecordText(s.frame.body, &bytes) || bytes.size() < 4)
                    continue;
                // The kind is a little-endian number from 0 to 2, so its first byte is enough to
                // tell the records apart.
                if (bytes[0] == kRecordResult)
                {
                    // The values start at 24 + 4 * 90 = 384 after the kind and take four bytes per
                    // seat, the last at 396.
                    for (int k = 0; k < kSeats; ++k)
                        run.finalValues.push_back(Int32(bytes, 24 + 4 * (90 + (size_t)k)));
                    run.ended = true;
                    break;
                }
                // Events that were queued before the hangup are still in the list; a player who
                // has left must not answer them.
                if (bytes[0] != kRecordEvent || gone)
                    continue;
                for (const std::vector<int32_t>& answer : ScriptAnswers(bytes))
                {
                    server.Receive(FrameOf(kTable, PackCommand(answer, kUser)));
                    // The test for kAck comes first so that acknowledgements don't advance the
                    // count. With scriptMoves 2 the connection closes right after the second
                    // discard, pass or win, and the remaining answers are dropped.
                    if (answer[0] != kAck && ++run.moves == scriptMoves)
                    {
                        gone = true;
                        server.Hangup(kConnection);
                        break;
                    }
                }
            }
            // The clock moves when everything sent has been answered, so the script replies in no
            // virtual time and its 15-second turn doesn't run out.
            if (!run.ended)
                server.Advance(0.5);
        }
        // The coins may be written after the result has been shown, so the clock gets up to 50
        // more before the single write is checked.
        for (int more = 0; more < 100 && accounts.writes == 0; ++more)
            server.Advance(0.5);
        EXPECT_EQ(accounts.writes, 1) << rules;
        run.coinChange = accounts.coins - kCoins;
        for (const std::string& line : run.log)
        {
            const size_t at = line.find("settled at stake 10: ");
            if (at == std::string::npos)
                continue;
            // 21 is the length of the text searched for, which puts the stream on the first
            // figure. Reading stops at the first thing that is no number. A second settlement line
            // would append four more values and fail the callers' check for four.
            std::istringstream in(line.substr(at + 21));
            int64_t v = 0;
            while (in >> v)
                run.settled.push_back(v);
        }
        return run;
    }

    // Empty when no line speaks of a refusal, so it serves both as a failure message and as a
    // value to compare with an empty string.
    std::string Refusals(const std::vector<std::string>& log)
    {
        std::string out;
        for (const std::string& line : log)
            if (line.find("refused") != std::string::npos)
                out += "\n" + line;
        return out;
    }

    TEST(Mahjong136HostTest, AScriptedSeatAndThreeBotsPlayAWholeHandAtEveryVariant)
    {
        for (const char* rules : kRules)
            for (uint64_t seed : { 3u, 4u })
            {
                // 1 << 20 plays is far beyond any hand, so the player stays connected throughout.
                const HostRun run = PlayHand(rules, 1 << 20, seed);
                ASSERT_TRUE(run.ended) << rules << " " << seed;
                EXPECT_EQ(0, run.notices) << rules << " " << seed << Refusals(run.log);  // nothing the script sent was refused
                // Without this, a script that recognised no event would pass unnoticed, with the
                // turn clock playing its seat.
                EXPECT_GT(run.moves, 0) << rules << " " << seed;
                ASSERT_EQ(4u, run.settled.size()) << rules << " " << seed;
                int64_t sum = 0;
                for (int64_t v : run.settled)
                    sum += v;
                EXPECT_EQ(0, sum) << rules << " " << seed;
                EXPECT_EQ(run.coinChange, run.settled[0]) << rules << " " << seed;
                // The result panel's final values are the deltas the accounts took.
                ASSERT_EQ(4u, run.finalValues.size());
                for (size_t s = 0; s < 4; ++s)
                    EXPECT_EQ(run.settled[s], run.finalValues[s]) << rules << " " << seed << " seat " << s;
            }
    }

    TEST(Mahjong136HostTest, APlayerLeavingMidHandIsPlayedToTheEndAndSettled)
    {
        const HostRun run = PlayHand("mahjong136-a", 2, 6);
        // After the hangup the result record may not reach the player. The settlement in the log
        // then stands as the proof that the hand was finished.
        ASSERT_TRUE(run.ended || run.settled.size() == 4u);
        ASSERT_EQ(4u, run.settled.size());
        EXPECT_EQ(0, run.settled[0] + run.settled[1] + run.settled[2] + run.settled[3]);
        EXPECT_EQ(run.coinChange, run.settled[0]);
    }

    // The game login's entry reply: a title part per level whose second value is the table's
    // four seats, which the client counts its seat players by.
    TEST(Mahjong136HostTest, TheEntryReplyCarriesEachLevelsSeatCount)
    {
        tablehost::TableCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(Catalogue("mahjong136-a"), &catalogue, &error)) << error;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.log = [](const std::string&) {};
        tablehost::TableHost host(catalogue, { { "mahjong136-a", &MakeMahjong136Kind<1>, &Mahjong136Suits } }, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        constexpr int32_t kEntry = 45002;
        std::string body;
        // There is no break, so the last entry reply is kept. With none sent the body stays empty
        // and the IsObject check below stops the test.
        for (const virtual_server::VirtualServer::Sent& s : server.sent)
            if (s.frame.msgId == kEntry)
                body = s.frame.body;
        JsonDocument entry;
        entry.Parse(body.c_str(), body.size());
        ASSERT_TRUE(entry.IsObject()) << body;
        ASSERT_TRUE(entry.HasMember("titleParts")) << body;
        const JsonValue& parts = entry["titleParts"];
        ASSERT_EQ(parts.Size(), 3u);  // the catalogue's three levels
        for (rapidjson::SizeType level = 0; level < parts.Size(); ++level)
        {
            EXPECT_EQ(parts[level]["valueB"].GetInt(), 4) << level;
            EXPECT_STREQ(parts[level]["part"].GetString(), "") << level;  // the hall's title stays empty
        }
    }

    // A player back mid-hand on a new connection: the table's configuration first, then the
    // current event as its snapshot, its own hand shown as it stands.
    TEST(Mahjong136HostTest, SigningInAgainMidHandSendsTheConfigurationAndTheStandingEvent)
    {
        tablehost::TableCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(Catalogue("mahjong136-b"), &catalogue, &error)) << error;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.seed = 9;
        options.log = [](const std::string&) {};
        tablehost::TableHost host(catalogue, { { "mahjong136-b", &MakeMahjong136Kind<2>, &Mahjong136Suits } }, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        server.Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":4,\"extra\":-1}"));
        server.Hangup(kConnection);
        server.Advance(3.0);  // the bots play on
        constexpr int kAgain = 2;
        server.Open(kAgain);
        // Marks where the second connection's frames begin, so that what follows is the answer to
        // this login.
        const size_t before = server.sent.size();
        server.Receive(FrameOf(kLogin, "{}", kAgain));
        std::vector<std::string> records;
        for (size_t k = before; k < server.sent.size(); ++k)
        {
            std::string bytes;
            if (server.sent[k].connection == kAgain && server.sent[k].frame.msgId == kTable && shedhost::DecodeRecordText(server.sent[k].frame.body, &bytes))
                records.push_back(bytes);
        }
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(kRecordConfig, records[0][0]);
        EXPECT_EQ((char)1, records[0][4 + 158]);  // wild tiles on
        ASSERT_EQ(kRecordEvent, records[1][0]);
        const int held = Byte(records[1], 115);
        // The bot may have claimed one meld for the seat in the meantime, which takes three tiles
        // from the thirteen.
        EXPECT_GE(held, 13 - 3);
        // Hidden tiles are written as 0, which would fail here: this shows that the new connection
        // gets its own seat's view.
        for (int k = 0; k < held; ++k)
            EXPECT_TRUE(IsTile(Byte(records[1], 115 + 1 + (size_t)k))) << k;
        EXPECT_NE(0, Byte(records[1], 112));  // the wild tile
    }

    // A player who acknowledged everything, away while nothing moves (the bots think long), is
    // sent the standing event as its snapshot with the serial it acknowledged before; its
    // client acknowledges that once more: taken without a refusal, and only once.
    TEST(Mahjong136HostTest, TheSnapshotsEventMayBeAcknowledgedOnceMoreAfterAReturn)
    {
        tablehost::TableCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(Catalogue("mahjong136-a"), &catalogue, &error)) << error;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.seed = 9;
        // Far longer than the 1.0 the player is away, so no bot moves and the same event is still
        // standing at the return.
        options.botDelay = 60.0;
        std::vector<std::string> log;
        options.log = [&log](const std::string& line) { log.push_back(line); };
        tablehost::TableHost host(catalogue, { { "mahjong136-a", &MakeMahjong136Kind<1>, &Mahjong136Suits } }, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        server.Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":4,\"extra\":-1}"));
        int32_t last = kNoSerial;
        // The size is read again on each pass because the acknowledgement may itself bring new
        // frames, which need acknowledging too.
        for (size_t k = 0; k < server.sent.size(); ++k)
        {
            std::string bytes;
            if (server.sent[k].connection == kConnection && server.sent[k].frame.msgId == kTable &&
                shedhost::DecodeRecordText(server.sent[k].frame.body, &bytes) && bytes[0] == kRecordEvent && Int32(bytes, 1800) != kNoSerial)
            {
                last = Int32(bytes, 1800);
                server.Receive(FrameOf(kTable, PackCommand({ kAck, kMyRecordSeat, last }, kUser)));
            }
        }
        // Guards the later comparison of serials, which two values of kNoSerial would satisfy
        // without any event having been seen.
        ASSERT_NE(kNoSerial, last);
        ASSERT_EQ("", Refusals(log));
        server.Hangup(kConnection);
        server.Advance(1.0);
        constexpr int kAgain = 2;
        server.Open(kAgain);
        const size_t before = server.sent.size();
        server.Receive(FrameOf(kLogin, "{}", kAgain));
        int32_t snapshot = kNoSerial;
        for (size_t k = before; k < server.sent.size(); ++k)
        {
            std::string bytes;
            if (server.sent[k].connection == kAgain && server.sent[k].frame.msgId == kTable &&
                shedhost::DecodeRecordText(server.sent[k].frame.body, &bytes) && bytes[0] == kRecordEvent)
            {
                snapshot = Int32(bytes, 1800);  // the first event after the configuration
                break;
            }
        }
        ASSERT_EQ(last, snapshot);  // nothing moved: the event it acknowledged
        auto noticesSince = [&server](size_t from) {
            int n = 0;
            for (size_t k = from; k < server.sent.size(); ++k)
                n += server.sent[k].connection == kAgain && server.sent[k].frame.msgId == kNotice ? 1 : 0;
            return n;
        };
        const size_t acked = server.sent.size();
        server.Receive(FrameOf(kTable, PackCommand({ kAck, kMyRecordSeat, snapshot }, kUser), kAgain));
        EXPECT_EQ(0, noticesSince(acked)) << Refusals(log);
        EXPECT_EQ("", Refusals(log));
        server.Receive(FrameOf(kTable, PackCommand({ kAck, kMyRecordSeat, snapshot }, kUser), kAgain));
        // Counted from the same mark as before: none for the first acknowledgement and one for the
        // second make 1.
        EXPECT_EQ(1, noticesSince(acked));  // a second time is a refusal
    }
}
