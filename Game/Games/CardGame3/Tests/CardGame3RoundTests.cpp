// The bull table's round: the table message handler by byte count, the refresh by phase,
// the dice and the dealing step, the countdowns and the table timer.
#include <map>

#include "Game/Common/SeatState.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Game/Lobby/TextLabel.h"
#include "Managed/Api/Math/Geometry.h"
#include "Platform/ClassLibrary/Convert.h"

namespace card_game3_round_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::BetBatch;
    using game::cardgame3::DealCardMover;
    using game::cardgame3::TableSnapshot;

    class CardGame3RoundTest : public CardGame3RulesTest
    {
    protected:
        static constexpr const char* kRefreshed = "CardGame3View.ResetHandResults()";  // phase 0's refresh step

        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatPlayers(8, 7);  // my seat 7
            rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPool2 = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            view = AddScript<game::CardGame3View>("View");
            Attach(view);
        }
        template<class R> static StringRef Base64(const R& record)
        {
            return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record));
        }
        static StringRef Base64Bytes(int32_t count) { return System::Convert::ToBase64String(Array<uint8_t>::New(count)); }
        int32_t Count(const std::string& call)
        {
            int32_t n = 0;
            Ref<game::CallRecord::TextList> calls = game::CallRecord::get_Calls();
            for (int32_t i = 0; calls.Get() != nullptr && i < calls->get_Count(); ++i)
                n += Utf8(calls->get_Item(i)) == call ? 1 : 0;
            return n;
        }
        int32_t Sounds(const std::string& clip)
        {
            int32_t n = 0;
            for (const std::string& s : rules->sounds)
                n += s == clip ? 1 : 0;
            return n;
        }
        TableSnapshot Snapshot(int32_t addressee, uint8_t phase)
        {
            TableSnapshot s = game::GameUtil::BytesToStruct<TableSnapshot>(Array<uint8_t>::New(8168));
            s.state.addressee = addressee;
            s.state.phase = phase;
            s.state.autoBet->at(0) = 100;
            return s;
        }
        Ref<game::CardGame3View> view;
    };

    // [SECTION] The handler
    TEST_F(CardGame3RoundTest, TheSmallMessagesChangeStateWithOrWithoutARefresh)
    {
        rules->OnTableMessage(QUORAX_STR(""));
        EXPECT_EQ(0, Count(kRefreshed));

        game::cardgame3::SeatPairRecord pair{ 3, 9 };
        rules->OnTableMessage(Base64(pair));
        EXPECT_EQ(1, rules->State().flags3->at(2));
        game::cardgame3::NamedCounterRecord counter = game::GameUtil::BytesToStruct<game::cardgame3::NamedCounterRecord>(Array<uint8_t>::New(36));
        counter.count = 3;
        rules->OnTableMessage(Base64(counter));
        EXPECT_EQ(1u, rules->requests.size());
        EXPECT_EQ(0, Count(kRefreshed));  // neither refreshes

        rules->OnTableMessage(Base64Bytes(16));
        EXPECT_EQ(0, Count(kRefreshed));
        rules->OnTableMessage(Base64Bytes(20));  // no record of that size: only the refresh
        EXPECT_EQ(1, Count(kRefreshed));

        game::cardgame3::SeatNoticeRecord notice{ 2 };
        rules->OnTableMessage(Base64(notice));
        EXPECT_EQ(1, rules->liveTable.seats->at(1).flags7->at(5));
        EXPECT_EQ(2, Count(kRefreshed));
    }

    TEST_F(CardGame3RoundTest, ABetBatchAppliesOneBetPerAreaInEntryOrderAndRefreshesOnce)
    {
        BetBatch batch = game::GameUtil::BytesToStruct<BetBatch>(Array<uint8_t>::New(244));
        batch.count = 2;
        batch.entries->at(0).seat = 2;
        batch.entries->at(0).areaAmounts->at(0) = 100;
        batch.entries->at(0).areaAmounts->at(2) = 300;
        batch.entries->at(1).seat = 3;
        batch.entries->at(1).areaAmounts->at(1) = 200;
        batch.entries->at(1).seatAreaBets->at(1) = 700;
        for (int32_t a = 0; a < 4; ++a)
            batch.areaTotals->at(a) = 1000 * (a + 1);
        batch.phase = 0;  // between rounds: each refresh leaves one ResetHandResults

        Ref<Array<game::cardgame3::BetRecord>> bets = CardGame3Rules::SplitBetBatch(batch);
        ASSERT_EQ(3, bets->get_Length());
        const int32_t expected[3][3] = { { 2, 1, 100 }, { 2, 3, 300 }, { 3, 2, 200 } };
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(expected[i][0], bets->at(i).seat);
            EXPECT_EQ(expected[i][1], bets->at(i).area);
            EXPECT_EQ(expected[i][2], bets->at(i).amount);
            EXPECT_EQ(1000 * expected[i][1], bets->at(i).areaTotal);
        }

        rules->OnTableMessage(Base64(batch));
        EXPECT_EQ(3, Sounds("snd_chip"));
        EXPECT_EQ(1000, rules->State().areaTotals->at(0));
        EXPECT_EQ(2000, rules->State().areaTotals->at(1));
        EXPECT_EQ(3000, rules->State().areaTotals->at(2));
        EXPECT_EQ(0, rules->State().areaTotals->at(3));
        EXPECT_EQ(700, rules->liveTable.seats->at(2).areaBets->at(1));
        EXPECT_EQ(1, Count(kRefreshed));
    }

    TEST_F(CardGame3RoundTest, ABatchCountingSixIsDroppedAndBadBase64DoesNotStopTheNextMessage)
    {
        BetBatch batch = game::GameUtil::BytesToStruct<BetBatch>(Array<uint8_t>::New(244));
        batch.count = 6;
        batch.entries->at(0).seat = 2;
        batch.entries->at(0).areaAmounts->at(0) = 100;
        batch.areaTotals->at(0) = 5000;
        EXPECT_EQ(nullptr, CardGame3Rules::SplitBetBatch(batch).Get());
        rules->OnTableMessage(Base64(batch));
        EXPECT_EQ(0, Sounds("snd_chip"));
        EXPECT_EQ(0, rules->State().areaTotals->at(0));
        EXPECT_EQ(1, Count(kRefreshed));  // the refresh still runs

        rules->OnTableMessage(QUORAX_STR("not base64 !"));
        EXPECT_EQ(1, Count(kRefreshed));
        game::cardgame3::SeatPairRecord pair{ 1, 1 };
        rules->OnTableMessage(Base64(pair));
        EXPECT_EQ(1, rules->State().flags3->at(2));
    }

    TEST_F(CardGame3RoundTest, TheFirstSnapshotIsTakenOnlyWhenAddressedToMySeat)
    {
        rules->resetObjectE = Object("waiting");
        rules->lastSnapshot = TableSnapshot{};  // nothing received yet
        rules->OnTableMessage(Base64(Snapshot(3, 4)));  // for seat 4
        EXPECT_EQ(3, rules->lastSnapshot.state.addressee);
        EXPECT_FALSE(rules->snapshotApplied);
        EXPECT_EQ(0, rules->lastFive->at(0));
        EXPECT_EQ(0, game::CallRecord::get_Calls().Get() != nullptr ? game::CallRecord::get_Calls()->get_Count() : 0);

        rules->lastSnapshot = TableSnapshot{};
        rules->OnTableMessage(Base64(Snapshot(6, 4)));  // for seat 7, mine, in a running round
        EXPECT_TRUE(rules->snapshotApplied);
        EXPECT_EQ(-1, rules->lastSnapshot.state.addressee);
        EXPECT_EQ(100, rules->lastFive->at(0));
        EXPECT_EQ(4, rules->State().phase);
        EXPECT_EQ(906, rules->liveTable.seats->at(6).playerId);
        EXPECT_EQ(2, rules->phaseDisplayMode);  // joined in phase 4: waiting, no dice
        EXPECT_TRUE(Active(rules->resetObjectE));
        EXPECT_FALSE(rules->dealingActive);

        // A later snapshot for everybody: applied without the steps of my seat.
        TableSnapshot later = Snapshot(-1, 1);
        later.state.autoBet->at(0) = 555;
        rules->OnTableMessage(Base64(later));
        EXPECT_EQ(100, rules->lastFive->at(0));
        EXPECT_EQ(2, rules->phaseDisplayMode);
        EXPECT_EQ(1, rules->State().phase);
    }
}
