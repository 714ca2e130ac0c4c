// Game 1's kept table scripts: each is what the generator writes from its readable deal (set
// MORVA_WRITE_FIXTURES=1 to write them again), reads back whole, and ends its round.
#include "Game/Tests/GameTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Games/CardGame1/Tests/Support/ShedDeals.h"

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

        // The last answer is the emptied hand's table, then the same ending the round.
        const loopback::Script& last = script.scripts[script.scripts.size() - 2];
        ASSERT_EQ(last.steps.size(), 1u);
        ASSERT_EQ(last.steps[0].frames.size(), 2u);
        game::ShedBytes bytes = game::ShedWire::DecodeBase64(quorax_test::Str(last.steps[0].frames[1].body.c_str()));
        ASSERT_EQ(bytes->get_Length(), game::ShedSizes::MessageSize(deal.seats));
        auto check = [&](auto state) {
            EXPECT_EQ(state.phase, (uint8_t)game::ShedPhase::RoundOver);
            for (int32_t i = 0; i < deal.seats; ++i)
                EXPECT_EQ(state.scoreDelta->at(i), deal.deltas[i]) << i;
        };
        if (deal.seats == 3)
            check(game::GameUtil::BytesToStruct<game::ShedPlayMessage<3>>(bytes).state);
        else
            check(game::GameUtil::BytesToStruct<game::ShedPlayMessage<2>>(bytes).state);
    }

    INSTANTIATE_TEST_SUITE_P(Variants, ShedTableScriptTest,
                             ::testing::Values(&shed_deals::ThreeSeatDeal(), &shed_deals::TwoSeatDeal()),
                             [](const auto& info) { return std::string(info.param->seats == 3 ? "ThreeSeats" : "TwoSeats"); });
}
