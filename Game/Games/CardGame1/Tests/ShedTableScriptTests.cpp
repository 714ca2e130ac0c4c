// Game 1's kept table scripts: each is what the generator writes from its readable deal (set
// MORVA_WRITE_FIXTURES=1 to write them again), reads back whole, ends its round, and is played
// by the loopback game server to a plain socket that sends the expected records.
#include "Game/Tests/GameTestSupport.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Games/CardGame1/Tests/Support/ShedDeals.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace shed_table_script_tests
{
    std::string FixturePath(const shed_deals::Deal& deal) { return std::string(SHED_FIXTURE_DIR) + "/" + deal.file; }

    std::string ReadWhole(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Reads until want bytes arrived, the peer closed, or 5 s of silence.
    std::string ReadBytes(int fd, size_t want)
    {
        std::string out;
        while (out.size() < want)
        {
            // The collector's stop signals interrupt waits: an interrupted wait or read goes on.
            pollfd p = { fd, POLLIN, 0 };
            const int ready = poll(&p, 1, 5000);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready != 1)
                break;
            char chunk[4096];
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            out.append(chunk, (size_t)n);
        }
        return out;
    }

    class ShedTableScriptTest : public game_test::GameTest, public ::testing::WithParamInterface<const shed_deals::Deal*>
    {
    };

    TEST_P(ShedTableScriptTest, TheKeptScriptIsTheGeneratorsAndReadsBack)
    {
        const shed_deals::Deal& deal = *GetParam();
        const std::string generated = shed_deals::ScriptText(deal);
        ASSERT_FALSE(generated.empty());
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(FixturePath(deal), std::ios::binary) << generated;
        EXPECT_EQ(ReadWhole(FixturePath(deal)), generated) << deal.file << " is out of date";

        loopback::TableScript script;
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(deal), &script, &error)) << error;
        // The join, one answer per client record, the leave.
        EXPECT_EQ(script.scripts.size(), deal.steps.size() + 2);
        EXPECT_EQ(script.expected.size(), deal.steps.size());
        ASSERT_FALSE(script.scripts.empty());
        EXPECT_EQ(script.scripts.front().onMessageId, shed_deals::kJoinLevel);
        EXPECT_EQ(script.scripts.back().onMessageId, shed_deals::kLeaveTable);

        // The last answer is the emptied hand's table, after a pause the same ending the round
        // with the round's end, and after another the table waiting for the next round with the
        // ready seat's player state.
        const loopback::Script& last = script.scripts[script.scripts.size() - 2];
        ASSERT_EQ(last.steps.size(), 5u);
        const size_t frameCounts[] = { 1, 0, 2, 0, 2 };
        for (size_t i = 0; i < last.steps.size(); ++i)
        {
            EXPECT_EQ(last.steps[i].kind, i % 2 == 1 ? loopback::Step::Kind::Pause : loopback::Step::Kind::Frames) << i;
            EXPECT_EQ(last.steps[i].frames.size(), frameCounts[i]) << i;
        }
        EXPECT_EQ(last.steps[2].frames.at(1).msgId, shed_deals::kRoundEnd);
        EXPECT_EQ(last.steps[4].frames.at(1).msgId, shed_deals::kPlayerStateChange);
        EXPECT_EQ(last.steps[4].frames.at(1).body, R"({"Key":902,"Kind":1})");
        auto phaseAndDeltas = [&](const std::string& body, game::ShedPhase phase) {
            game::ShedBytes bytes = game::ShedWire::DecodeBase64(quorax_test::Str(body.c_str()));
            ASSERT_EQ(bytes->get_Length(), game::ShedSizes::MessageSize(deal.seats));
            auto check = [&](auto state) {
                EXPECT_EQ(state.phase, (uint8_t)phase);
                for (int32_t i = 0; i < deal.seats; ++i)
                    EXPECT_EQ(state.scoreDelta->at(i), deal.deltas[i]) << i;
            };
            if (deal.seats == 3)
                check(game::GameUtil::BytesToStruct<game::ShedPlayMessage<3>>(bytes).state);
            else
                check(game::GameUtil::BytesToStruct<game::ShedPlayMessage<2>>(bytes).state);
        };
        phaseAndDeltas(last.steps[2].frames.at(0).body, game::ShedPhase::RoundOver);
        phaseAndDeltas(last.steps[4].frames.at(0).body, game::ShedPhase::Waiting);
    }

    TEST_P(ShedTableScriptTest, TheServerPlaysTheScriptToAClientSendingTheExpectedRecords)
    {
        const shed_deals::Deal& deal = *GetParam();
        loopback::TableScript script;
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(deal), &script, &error)) << error;
        loopback::ServerOptions options;
        loopback::LoopbackGameServer server(options);
        for (const loopback::Script& s : script.scripts)
            server.AddScript(s);
        ASSERT_TRUE(server.Start());
        const int fd = loopback::ConnectLoopback(server.Port());
        ASSERT_GE(fd, 0);

        // Each client frame in turn, answered with what its script step sends.
        std::vector<loopback::FrameSpec> sent{ { shed_deals::kJoinLevel, "{}" } };
        for (const loopback::ExpectedFrame& e : script.expected)
            sent.push_back({ e.msgId, e.body });
        sent.push_back({ shed_deals::kLeaveTable, "{}" });
        ASSERT_EQ(sent.size(), script.scripts.size());
        for (size_t i = 0; i < sent.size(); ++i)
        {
            const std::vector<uint8_t> frame = loopback::EncodeFrame(sent[i], options);
            ASSERT_EQ(write(fd, frame.data(), frame.size()), (ssize_t)frame.size());
            std::string answer;
            for (const loopback::Step& step : script.scripts[i].steps)
                for (const loopback::FrameSpec& f : step.frames)
                {
                    const std::vector<uint8_t> bytes = loopback::EncodeFrame(f, options);
                    answer.append(bytes.begin(), bytes.end());
                }
            EXPECT_EQ(ReadBytes(fd, answer.size()), answer) << "answer " << i;
        }
        ASSERT_TRUE(server.WaitForFrames(sent.size(), 5000));
        close(fd);
        EXPECT_TRUE(loopback::CheckExpected(script, server.Frames()).empty());

        // A record off by one field is reported.
        loopback::TableScript changed = script;
        changed.expected.back().body = changed.expected.front().body == changed.expected.back().body ? "AA" : changed.expected.front().body;
        const std::vector<std::string> off = loopback::CheckExpected(changed, server.Frames());
        ASSERT_EQ(off.size(), 1u);
        EXPECT_NE(off[0].find("body differs"), std::string::npos) << off[0];
    }

    INSTANTIATE_TEST_SUITE_P(Variants, ShedTableScriptTest,
                             ::testing::Values(&shed_deals::ThreeSeatDeal(), &shed_deals::TwoSeatDeal()),
                             [](const auto& info) { return std::string(info.param->seats == 3 ? "ThreeSeats" : "TwoSeats"); });
}
