// The kept table scripts of the loopback rounds (Tests/Fixtures/round-a.tablescript and
// round-b.tablescript) are what their generator writes (MORVA_WRITE_FIXTURES=1 writes them
// again), and every variant B table they send passes the rules' intake check.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixtureB.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Games/ChipGame/Tests/Support/ChipRoundScripts.h"

namespace chip_round_scripts_tests
{
using namespace chip_table_fixture_b;
namespace round = chip_round_scripts;

namespace
{
    class ChipRoundScriptsTest : public ChipTableFixtureB
    {
    protected:
        // Compares one kept file with the text its generator makes now, then parses the kept text
        // and counts its steps. A failed ASSERT returns from this helper only, so the test still
        // goes on to the next file.
        static void CheckKept(const char* file, const std::string& generated, size_t steps)
        {
            // Stops before the writing step: a generator returns an empty string when
            // WriteTableScript fails, and writing that would empty the kept file.
            ASSERT_FALSE(generated.empty()) << file;
            const std::string path = std::string(CHIPGAME_FIXTURE_DIR) + "/" + file;
            // The temporary stream is destroyed at the end of this statement, which closes the
            // file before it is read back below.
            if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
                std::ofstream(path, std::ios::binary) << generated;
            std::ifstream in(path, std::ios::binary);
            std::stringstream kept;
            kept << in.rdbuf();
            EXPECT_EQ(kept.str(), generated) << file << " is out of date";
            loopback::TableScript script;
            std::string error;
            ASSERT_TRUE(loopback::ReadTableScript(kept.str(), &script, &error)) << error;
            EXPECT_EQ(script.scripts.size(), steps) << file;
        }
    };

    TEST_F(ChipRoundScriptsTest, TheKeptScriptsAreTheGenerators)
    {
        // Nine steps, because the waiting table is sent both first and last; variant B has one
        // step for each phase 0 to 9.
        CheckKept(round::kFileA, round::ScriptTextA(), 9u);
        CheckKept(round::kFileB, round::ScriptTextB(), 10u);
    }

    TEST_F(ChipRoundScriptsTest, EveryVariantBTableIsTakenIn)
    {
        rules->optionsReadsLeft = 0;
        rules->optionB3 = ChipGameRulesB::kFourCardOrder;
        rules->needsRestore = true;  // no deal: only the intake is looked at
        const round::RoundB b = round::BuildB();
        for (size_t i = 0; i < b.phases.size(); ++i)
        {
            rules->HandleMessage(Str(round::Wire(b.phases[i]).c_str()));
            // BuildB stores the table of phase i at index i, so the loop index is the expected
            // phase.
            EXPECT_EQ(rules->table.state.phase, (int)i) << i;
        }
        EXPECT_EQ(LinesWith(ChipGameRulesB::kRecordDropped), 0);
    }
}
}
