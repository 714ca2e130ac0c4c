// Card game 5's client table (the view and its rules over the scene built in code, the user at
// seat 3) playing a whole round against the host's table, as a player would: its seat record
// answered with the host's deal, the first-player draw, on each of its turns a group clicked
// (the weakest that beats) and played, or the client's own delayed pass when it cannot beat;
// the other seats the host's bots. Every record the client sends must be taken by the host,
// and the coin result the client shows must be the host's settlement: each seat's line the
// round score at the stake the host settled in.
#include "Game/Games/CardGame5/Tests/Game5SceneFixture.h"

#include <string>
#include <vector>

#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/LocalPlatform/Games/Game5/Game5Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace game5_view_against_host_tests
{
    using namespace game5_scene_fixture;

    constexpr int kClientSeat = 3;
    constexpr int64_t kStake = 10;
    constexpr size_t kLongestGroup = 24;  // ids of three digits and separators within 99 bytes

    class Game5ViewAgainstHostTest : public Game5SceneTest
    {
    protected:
        void SetUp() override
        {
            Game5SceneTest::SetUp();
            fake_engine::CoroutineDriver::Install();
            rules->FinishPictures = Objects("Finish", N::kSeats);
        }
        void TearDown() override
        {
            fake_engine::CoroutineDriver::StopAll();
            fake_engine::CoroutineHooks::Reset();
            Game5SceneTest::TearDown();
        }

        static void Run(float seconds)
        {
            for (int32_t i = 0; i < (int32_t)(seconds * 30.0f + 0.5f); ++i)
                fake_engine::CoroutineDriver::Frame(1.0f / 30.0f);
        }

        // The host's messages to the client's seat, handed over as the session does.
        static void Deliver(const tablehost::Outbox& out)
        {
            for (const tablehost::Outgoing& m : out)
                if (m.seat == kClientSeat && !m.plainId)
                    rules->OnTableMessage(Str(m.body.c_str()));
        }

        // Every record the client sent since last time, judged and applied by the host.
        void HostTakes(game5host::Game5Table& table)
        {
            for (; taken < KeptSendRules::sent.size(); ++taken)
            {
                const std::vector<uint8_t>& bytes = KeptSendRules::sent[taken];
                const std::string body = shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end()));
                const tablehost::Judgement j = table.Judge(kClientSeat, game5host::kTableMessageCode, body);
                ASSERT_EQ(tablehost::Verdict::kMove, j.verdict) << "the host refused the client's record: " << j.reason;
                tablehost::Outbox out;
                ASSERT_TRUE(table.Apply(kClientSeat, j.move, out));
                ++clientRecords;
                Deliver(out);
            }
        }

        // The player's click: the first card of the weakest group on the hand that beats the table.
        bool ClickABeatingGroup()
        {
            Ref<HandCard> best;
            int32_t bestKey = 0;
            for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
            {
                const Ref<HandCard> c = rules->HandCards->at(i);
                if (c->cardId == 0 || !c->get_gameObject()->get_activeSelf())
                    continue;
                size_t size = 0;
                for (int32_t k = 0; k < rules->HandCards->get_Length(); ++k)
                    size += rules->HandCards->at(k)->cardId != 0 && rules->HandCards->at(k)->groupIndex == c->groupIndex ? 1 : 0;
                const int32_t key = c->faceValue + 20 * c->level;
                if (size > kLongestGroup || !rules->Beats(Game5Rules::PackHead(kClientSeat, c->level, c->faceValue)))
                    continue;
                if (best.Get() == nullptr || key < bestKey)
                {
                    best = c;
                    bestKey = key;
                }
            }
            if (best.Get() == nullptr)
                return false;
            view->OnHandCardClicked(best);
            view->OnClick(Item("g5_play"), nullptr);
            return true;
        }

        size_t taken = 0;
        int clientRecords = 0;
    };

    TEST_F(Game5ViewAgainstHostTest, AWholeRoundOfTheClientsTableAgainstTheHostSettlesAsTheClientShows)
    {
        GameLogCapture log;
        StartTable();
        view->Start();
        rules->MySeat = kClientSeat;
        rules->levelRate = (int32_t)kStake;

        game5host::Game5Table table(5, {});
        // The seat record first; the host deals once it has it.
        rules->SendSeatRecord();
        HostTakes(table);
        EXPECT_TRUE(table.Ready(kClientSeat));
        tablehost::DealRandom random(263);
        tablehost::Outbox out;
        table.Deal(random, out);
        Deliver(out);
        ASSERT_EQ(3, rules->State.Phase);
        EXPECT_EQ(table.State().dealCount, rules->State.DealCount);
        Run(3.1f);
        view->EndFirstPlayerDraw(rules->SeatToView(rules->State.TurnSeat));

        int myTurns = 0, myPlays = 0;
        for (int moves = 0; !table.HandOver(); ++moves)
        {
            ASSERT_LT(moves, 20000) << "the round does not end";
            const int turn = table.TurnSeat();
            if (turn != kClientSeat)
            {
                out.clear();
                ASSERT_TRUE(table.Apply(turn, table.BotMove(turn), out));
                Deliver(out);
                continue;
            }
            ++myTurns;
            ASSERT_EQ(kClientSeat, rules->State.TurnSeat);
            const size_t before = KeptSendRules::sent.size();
            if (rules->ActionBar->get_activeSelf() && ClickABeatingGroup())
                ++myPlays;
            if (KeptSendRules::sent.size() == before)
                Run(1.1f);  // the client's own pass when it cannot beat
            ASSERT_GT(KeptSendRules::sent.size(), before) << "the client did nothing on its turn";
            HostTakes(table);
        }
        EXPECT_GT(myPlays, 0);

        // The settlement as the host pays it, then the result the client shows.
        const std::vector<int64_t> units = table.Settle();
        out.clear();
        std::vector<int64_t> deltas;
        for (int64_t u : units)
            deltas.push_back(u * kStake);
        table.EndHand(deltas, kStake, out);
        Deliver(out);
        ASSERT_EQ(4, rules->State.Phase);
        int64_t sum = 0;
        for (int seat = 1; seat <= 5; ++seat)
        {
            const Ref<game::cardgame5::Game5ResultLine> line = rules->ResultLines->at(rules->SeatToView(seat) - 1);
            ASSERT_NE(line.Get(), nullptr) << "seat " << seat;
            EXPECT_EQ(deltas[(size_t)seat - 1], (int64_t)line->Score) << "seat " << seat;
            EXPECT_EQ(table.State().scoreD[(size_t)seat - 1], rules->NetDifference(seat - 1)) << "seat " << seat;
            sum += line->Score;
        }
        EXPECT_EQ(0, sum);
        EXPECT_EQ(clientRecords, myTurns + 1);  // the seat record and one record a turn
        // Nothing logged but what the scene built in code lacks (its seat groups, the test
        // players' levels) and the table's binding.
        for (const std::string& line : log.Messages())
            EXPECT_TRUE(line == "Messages queued for the table: 0" || line == "The player's level index is not valid: 0" ||
                        line == "TableViewBase: no seat group for the variant")
                << line;
    }
}
