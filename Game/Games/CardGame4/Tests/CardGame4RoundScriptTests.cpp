// The kept table script of the loopback round (Tests/Fixtures/round.tablescript) is what its
// generator writes (MORVA_WRITE_FIXTURES=1 writes it again), and the rules answer its records
// with the script's expected records.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Games/CardGame4/Tests/Support/ClimbingRoundScript.h"

namespace card_game4_round_script_tests
{
    using namespace card_game4_rig;
    namespace round = climbing_round_script;

    class CardGame4RoundScriptTest : public CardGame4Test
    {
    protected:
        static std::string FixturePath() { return std::string(CARDGAME4_FIXTURE_DIR) + "/" + round::kFile; }
        static std::string Body(const loopback::Script& s) { return s.steps.at(0).frames.at(0).body; }
    };

    TEST_F(CardGame4RoundScriptTest, TheKeptRoundScriptIsTheGenerators)
    {
        const std::string generated = round::ScriptText();
        ASSERT_FALSE(generated.empty());
        if (const char* write = std::getenv("MORVA_WRITE_FIXTURES"); write != nullptr && std::string(write) == "1")
            std::ofstream(FixturePath(), std::ios::binary) << generated;
        std::ifstream in(FixturePath(), std::ios::binary);
        std::stringstream kept;
        kept << in.rdbuf();
        EXPECT_EQ(kept.str(), generated) << "round.tablescript is out of date";
        loopback::TableScript script;
        std::string error;
        ASSERT_TRUE(loopback::ReadTableScript(kept.str(), &script, &error)) << error;
        EXPECT_EQ(script.scripts.size(), 4u);
        EXPECT_EQ(script.expected.size(), 3u);
    }

    TEST_F(CardGame4RoundScriptTest, TheRulesAnswerEachRecordWithTheExpectedOne)
    {
        const loopback::TableScript script = round::Script();
        Bind();
        rules->mySeatValue = round::kMySeat;
        rules->myPlayerId = 100;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = api->players->get_Item(0);
        rules->OnTableMessage(S(Body(script.scripts[0]).c_str()));
        EXPECT_EQ(1, CallCount("CardGame4View.StartDealerDraw(1)"));
        rules->state.turnMode = 0;  // the draw's end
        // My fives: the group's two cards selected, then played.
        for (int32_t i = 0; i < rules->handCards->get_Length(); ++i)
            if (rules->handCards->at(i)->groupRank == round::kFive)
                rules->handCards->at(i)->selected = 1;
        rules->PlaySelected();
        ASSERT_EQ(1u, Calls().texts.size());
        EXPECT_EQ(script.expected[0].body, Calls().texts[0]);
        // The bomb: my nine cannot beat it, the pass comes a second later.
        rules->OnTableMessage(S(Body(script.scripts[1]).c_str()));
        EXPECT_EQ(1, CallCount("CardGame4View.StartRulesRefreshLater()"));
        rules->SendPlay(false);
        ASSERT_EQ(2u, Calls().texts.size());
        EXPECT_EQ(script.expected[1].body, Calls().texts[1]);
        // My free lead, filled by auto-play.
        rules->OnTableMessage(S(Body(script.scripts[2]).c_str()));
        rules->AutoSelect(round::kMySeat);
        ASSERT_EQ(3u, Calls().texts.size());
        EXPECT_EQ(script.expected[2].body, Calls().texts[2]);
        rules->OnTableMessage(S(Body(script.scripts[3]).c_str()));
        EXPECT_EQ(CardGame4Rules::kSettlement, rules->state.phase);
        EXPECT_EQ(1, CallCount("CardGame4View.StartCountdownLater()"));
    }

    // The next deal's dealing snapshot comes while the result shows, its countdown running: the
    // result ends at once and the deal is laid out; a snapshot of play during the result, or a
    // deal once the result is gone, ends nothing.
    TEST_F(CardGame4RoundScriptTest, ANewDealEndsTheResultStillShown)
    {
        const loopback::TableScript script = round::Script();
        Bind();
        rules->mySeatValue = round::kMySeat;
        rules->myPlayerId = 100;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->myPlayer = api->players->get_Item(0);
        rules->OnTableMessage(S(Body(script.scripts[3]).c_str()));
        rules->settlementShown = rules->countdownRunning = true;
        rules->countdownTicks = 5;
        rules->OnTableMessage(S(Body(script.scripts[2]).c_str()));  // play, not a deal
        EXPECT_EQ(0, CallCount("CardGame4View.CountdownEnd()"));
        EXPECT_TRUE(rules->countdownRunning);
        rules->OnTableMessage(S(Body(script.scripts[0]).c_str()));
        EXPECT_EQ(1, CallCount("CardGame4View.CountdownEnd()"));
        EXPECT_FALSE(rules->countdownRunning);
        EXPECT_EQ(0, rules->countdownTicks);
        EXPECT_EQ(round::kDealing, rules->state.phase);
        EXPECT_EQ(1, CallCount("CardGame4View.StartDealerDraw(1)"));
        rules->settlementShown = rules->countdownRunning = false;
        rules->OnTableMessage(S(Body(script.scripts[0]).c_str()));
        EXPECT_EQ(1, CallCount("CardGame4View.CountdownEnd()"));
    }
}
