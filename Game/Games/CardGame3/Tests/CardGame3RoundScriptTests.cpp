// The bull table's round script (Tests/Fixtures/round.tablescript, written by
// Tests/Support/BullRoundScript.h; MORVA_WRITE_FIXTURES=1 writes it again): the kept file is
// what the generator writes, and it reads back as the round's scripts and expected frames.
#include <string>

#include "Game/Games/CardGame3/Tests/Support/BullRoundScript.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Tests/GameTestSupport.h"

namespace card_game3_round_script_tests
{
    namespace round = bull_round_script;

    class CardGame3RoundScriptTest : public game_test::GameTest
    {
    };

    TEST_F(CardGame3RoundScriptTest, TheKeptScriptIsWhatTheGeneratorWrites)
    {
        const std::string path = std::string(CARDGAME3_FIXTURE_DIR) + "/" + round::kFile;
        const std::string generated = round::ScriptText();
        ASSERT_FALSE(generated.empty());
        EXPECT_EQ(game_test::KeptFixture(path, generated), generated) << "round.tablescript is out of date";
        loopback::TableScript script;
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScriptFile(path, &script, &error)) << error;
        EXPECT_EQ(4u, script.scripts.size());
        ASSERT_EQ(5u, script.expected.size());
        EXPECT_EQ(round::kAutoPlay, script.expected[3].msgId);
        EXPECT_EQ("", script.expected[3].body);
        // The snapshot, the batch, the totals, the dealing, the settlement and the end: 8168,
        // 244, 64 and 8168 bytes as Base64.
        EXPECT_EQ(8168u / 3 * 4 + 4, script.scripts[0].steps[0].frames[0].body.size());
    }
}
