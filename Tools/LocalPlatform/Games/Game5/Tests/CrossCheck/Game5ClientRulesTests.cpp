// Card game 5's client rules playing seat 1 against the host's table: each turn the client's
// records are read from the host's messages, its can-beat search and hint choose the play (its
// weakest group that fits a record on a lead or over a bomb), the play is sent as the client
// packs it, and the host must take every one with the level and rank the client gave it; the
// other seats are the host's bots. At the round's end the client's pair difference of the
// host's record equals the host's bomb units, and its coin line (the round score times the
// stake) the host's settled delta.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/LocalPlatform/Games/Game5/Tests/Game5TestSupport.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace game5_client_rules_tests
{
    using namespace game_test;
    using game::GameUtil;
    using game::cardgame5::Game5CardGroup;
    using game::cardgame5::Game5Rules;
    using namespace game5host;

    constexpr int kClientSeat = 1;
    constexpr int64_t kStake = 10;

    class Game5ClientRulesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            rules = New<Game5Rules>();
        }
        void TearDown() override
        {
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            rules = nullptr;
            GameTest::TearDown();
        }

        // The client's records from the last full state the host sent its seat.
        void Receive(const tablehost::Outbox& out)
        {
            for (const tablehost::Outgoing& m : out)
            {
                if (m.seat != kClientSeat || m.plainId)
                    continue;
                const auto bytes = System::Convert::FromBase64String(quorax_test::Str(m.body.c_str()));
                if (bytes->get_Length() == (int32_t)kFullStateBytes)
                {
                    const auto full = GameUtil::BytesToStruct<game::Game5FullState>(bytes);
                    rules->State = full.State;
                    rules->Cards = full.CardTable;
                }
                else if (bytes->get_Length() == (int32_t)kStateBytes)
                    rules->State = GameUtil::BytesToStruct<game::Game5TableState>(bytes);
            }
        }

        // The client's choice: nothing when it cannot beat; the hint on a single, pair or triple;
        // else its weakest group whose card text fits a record.
        game::Game5Play Choose()
        {
            game::Game5Play none{};
            game::Game5Play::Init(none);
            none.Seat = kClientSeat;
            if (!rules->CanBeat(kClientSeat))
                return none;
            const game::Game5Play hint = rules->FindHint(kClientSeat);
            if (hint.Level != 0)
                return hint;
            rules->AnalyseHand(kClientSeat, true);
            for (int32_t e = Game5Rules::kGroupsPerSeat - 1; e >= 0; --e)
            {
                const Game5CardGroup& g = rules->GroupAt(kClientSeat, e);
                if (g.Rank == 0 || !rules->Beats(Game5Rules::PackHead(kClientSeat, g.Level, g.Rank)))
                    continue;
                game::Game5Play play{};
                game::Game5Play::Init(play);
                play.Seat = kClientSeat;
                play.Level = (uint8_t)g.Level;
                play.Rank = (uint8_t)g.Rank;
                play.SmallJokers = g.Rank > Game5Rules::kHighestPlainRank ? g.SmallJokers : 0;
                play.CardText = Game5Rules::EncodeCardText(g.CardText);
                if (play.CardText.Get() != nullptr)
                    return play;
            }
            return none;
        }

        static inline Ref<Game5Rules> rules;  // static: where the collector looks
    };

    TEST_F(Game5ClientRulesTest, TheHostTakesEveryPlayTheClientsRulesChooseToTheSettlement)
    {
        for (uint64_t seed : {3u, 12u, 263u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            game::Game5CardTable::Init(rules->Cards);
            game::Game5TableState::Init(rules->State);
            Game5Table table(5, {});
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            table.Deal(random, out);
            Receive(out);
            int clientPlays = 0;
            for (int moves = 0; !table.HandOver(); ++moves)
            {
                ASSERT_LT(moves, 5000);
                const int turn = table.TurnSeat();
                out.clear();
                if (turn != kClientSeat)
                {
                    ASSERT_TRUE(table.Apply(turn, table.BotMove(turn), out));
                    Receive(out);
                    continue;
                }
                ASSERT_EQ(kClientSeat, rules->State.TurnSeat);
                const game::Game5Play play = Choose();
                rules->State.MyPlay = play;
                const auto sent = GameUtil::StructToBytes(rules->State);
                const std::string body = quorax_test::Utf8(System::Convert::ToBase64String(sent));
                const tablehost::Judgement j = table.Judge(kClientSeat, kTableMessageCode, body);
                ASSERT_EQ(tablehost::Verdict::kMove, j.verdict) << "refused: " << j.reason;
                ASSERT_TRUE(table.Apply(kClientSeat, j.move, out));
                if (play.Level != 0)
                {
                    ++clientPlays;
                    EXPECT_EQ(play.Level, table.State().myPlay.level);
                    EXPECT_EQ(play.Rank, table.State().myPlay.rank);
                    EXPECT_EQ(play.SmallJokers, table.State().myPlay.smallJokers);
                }
                Receive(out);
            }
            EXPECT_GT(clientPlays, 0);
            const std::vector<int64_t> units = table.Settle();
            std::vector<int64_t> deltas;
            for (int64_t u : units)
                deltas.push_back(u * kStake);
            out.clear();
            table.EndHand(deltas, kStake, out);
            Receive(out);
            ASSERT_EQ(kPhaseResult, rules->State.Phase);
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(table.State().scoreD[(size_t)i], rules->NetDifference(i)) << "seat " << i + 1;
                EXPECT_EQ(deltas[(size_t)i], (int64_t)rules->State.RoundScore->at(i) * kStake) << "seat " << i + 1;
            }
        }
    }
}
