// The kept table script of the loopback hand (Tests/Fixtures/hand.tablescript) is what its
// generator writes (MORVA_WRITE_FIXTURES=1 writes it again), and every record it sends passes
// the rules' intake checks.
#include "Game/Tests/GameTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/Tests/Support/TwoDeckHandScript.h"

namespace two_deck_hand_script_tests
{
    using namespace game_test;
    namespace hand = two_deck_hand_script;

    class TwoDeckHandScriptTest : public GameTest
    {
    protected:
        static std::string FixturePath() { return std::string(TWODECK_FIXTURE_DIR) + "/" + hand::kFile; }
    };

    TEST_F(TwoDeckHandScriptTest, TheKeptHandScriptIsTheGenerators)
    {
        const std::string generated = hand::ScriptText();
        // The check comes before any write: an empty script written out and read back would equal
        // itself, and the comparison below would pass.
        ASSERT_FALSE(generated.empty());
        // Only the exact value "1" writes. The stream is a temporary, so it is flushed and closed
        // at the end of the statement, before the same path is opened for reading.
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(FixturePath(), std::ios::binary) << generated;
        // Both ends use binary mode, so no line ending is translated and the comparison is byte
        // for byte. A file that can't be opened leaves the kept text empty, which fails against
        // the non-empty generated text.
        std::ifstream in(FixturePath(), std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), generated) << "hand.tablescript is out of date";
        loopback::TableScript script;
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScript(kept.str(), &script, &error)) << error;
        EXPECT_EQ(script.scripts.size(), 6u);
        EXPECT_EQ(script.expected.size(), 5u);
    }

    TEST_F(TwoDeckHandScriptTest, EveryRecordOfTheHandPassesTheIntakeChecks)
    {
        const hand::Hand h = hand::Build();
        std::vector<game::twodeck::TableRecord> records{ h.sync, h.deal, h.bidPrompt, h.contract, h.trumpChoice, h.burial, h.lead, h.reveal, h.result };
        records.insert(records.end(), h.trickOne.begin(), h.trickOne.end());
        records.insert(records.end(), h.trickTwo.begin(), h.trickTwo.end());
        // A null result means the record is accepted. The expectation does not stop the loop, so
        // one run names the type of each refused record.
        for (const auto& r : records)
            EXPECT_EQ(game::twodeck::TwoDeckRules::CheckRecord(r).Get(), nullptr) << (int)r.recordType;
    }
}
