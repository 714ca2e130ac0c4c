// The bull table's apply step: the stored records moving into the live table, my coins and
// chips, the announcements of big wins and the counter request; out-of-range seats skipped.
#include <cstring>

#include "Game/Common/SeatState.h"
#include "Game/Common/ListComponent.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"

namespace card_game3_apply_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::MultiBetRecord;
    using game::cardgame3::TableRecord;

    // Sets up a seated table with a view attached. The tests fill the stored records on rules by
    // hand and then call an apply method, so they check the move from record to live table without
    // any message bytes being read.
    class CardGame3ApplyTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatPlayers(8, 7);  // seat indexes 0..7 taken, mine 6
            rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPool2 = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPrefab = Object("prefab");
            view = AddScript<game::CardGame3View>("View");
            Attach(view);
        }
        // Flattens the whole live table, so one comparison covers each of its fields. The bytes
        // are copied into a vector, which keeps an earlier capture unchanged when the table moves
        // on.
        std::vector<uint8_t> LiveBytes()
        {
            Ref<Array<uint8_t>> bytes = game::GameUtil::StructToBytes(rules->liveTable);
            return std::vector<uint8_t>(bytes->data(), bytes->data() + bytes->get_Length());
        }
        // The announcements on the view's slide panel list.
        std::vector<std::string> Announced()
        {
            // The view needs a slide panel with a ListComponent before this is called. SetUp
            // doesn't make one, so a test that reads announcements adds it first. A list whose
            // entries are still null counts as empty.
            std::vector<std::string> found;
            Ref<game::ListComponent> list = view->slidePanel->GetComponent<game::ListComponent>();
            for (int32_t i = 0; list->entries.Get() != nullptr && i < list->entries->get_Count(); ++i)
                found.push_back(Utf8(Cast<System::String>(list->entries->get_Item(i))));
            return found;
        }
        // Copies the characters without a closing zero and leaves the rest of the array as it was.
        // The name must fit the array, as memcpy checks no length.
        static void SetName(Ref<Array<uint8_t>> bytes, const char* name) { std::memcpy(bytes->data(), name, std::strlen(name)); }
        Ref<game::CardGame3View> view;
    };

    // Covers a seat whose player has gone, my own seat and the shared state in one apply, then
    // applies again with my id unknown.
    TEST_F(CardGame3ApplyTest, ASnapshotFillsTheSeatsAndMovesMeToTheLastFeaturedSlot)
    {
        // Seat index 20 is beyond the eight seated players. It gets a stale player, coins and
        // score here, which the apply has to clear while it takes over the snapshot's bet of 100.
        game::cardgame3::SeatRecord& left = rules->liveTable.seats->at(20);
        left.playerId = 44;
        left.counters->at(0) = 999;
        left.score = 5;
        rules->lastSnapshot.seats->at(20).areaBets->at(0) = 100;
        rules->lastSnapshot.seats->at(6).areaBets->at(3) = 300;
        // These values change place on the way. Counter 0 (300) is expected in the live counter 1,
        // counter 1 (-50) in score, and flag 4 in entry 6 of flags7. The live counter 0 holds my
        // 7000 coins instead.
        rules->lastSnapshot.seats->at(6).counters->at(0) = 300;
        rules->lastSnapshot.seats->at(6).counters->at(1) = -50;
        rules->lastSnapshot.seats->at(6).flags->at(4) = 1;
        rules->lastSnapshot.state.phase = 2;
        rules->lastSnapshot.state.featuredSeats->at(2) = 7;
        rules->lastSnapshot.state.featuredSeats->at(4) = 11;
        rules->ApplyTableSnapshot();

        EXPECT_EQ(-1, left.playerId);  // the player left: no player, no coins, the bets kept
        EXPECT_EQ(0, left.counters->at(0));
        EXPECT_EQ(0, left.score);
        EXPECT_EQ(100, left.areaBets->at(0));
        game::cardgame3::SeatRecord& mine = rules->liveTable.seats->at(6);
        EXPECT_EQ(906, mine.playerId);
        EXPECT_EQ(7000, mine.counters->at(0));
        EXPECT_EQ(300, mine.counters->at(1));
        EXPECT_EQ(-50, mine.score);
        EXPECT_EQ(300, mine.areaBets->at(3));
        EXPECT_EQ(1, mine.flags7->at(6));
        EXPECT_EQ(2, rules->State().phase);
        // The snapshot had 7 in slot 2 and 11 in slot 4. Slot 4 ends with 7, my seat counted from
        // one (index 6), and slot 2 with 12, one more than the 11. My seat state is therefore read
        // at index 4 below.
        EXPECT_EQ(12, rules->State().featuredSeats->at(2));
        EXPECT_EQ(7, rules->State().featuredSeats->at(4));
        EXPECT_EQ(7000, rules->get_SeatStates()->at(4).score);
        rules->State().phase = 6;  // the live state is a copy of its own
        EXPECT_EQ(2, rules->lastSnapshot.state.phase);
        rules->myPlayerId = -1;  // an unknown id of mine is fetched
        rules->ApplyTableSnapshot();
        EXPECT_EQ(506, rules->myPlayerId);
    }

    // The record counts seats and areas from one: seat 3 is index 2 and area 2 is index 1. The
    // seat isn't mine, so my 7000 coins must stay as they are.
    TEST_F(CardGame3ApplyTest, AnotherSeatsBetMovesTheTotalsAndTheOtherPool)
    {
        QueueChip("theirs");
        rules->lastBet.seat = 3;
        rules->lastBet.area = 2;
        rules->lastBet.amount = 1000;
        rules->lastBet.seatAreaBets->at(1) = 1000;
        rules->lastBet.areaTotal = 5000;
        rules->lastBet.areaTotal2 = 6000;
        rules->lastBet.betRoom = 9000;
        rules->lastBet.phase = 2;
        rules->ApplyBet();
        // The totals are taken over as the record gives them, not increased by the bet: 5000 and
        // 6000, not 1000 more.
        EXPECT_EQ(5000, rules->State().areaTotals->at(1));
        EXPECT_EQ(6000, rules->State().areaTotals2->at(1));
        EXPECT_EQ(9000, rules->State().betRoom->at(3));
        EXPECT_EQ(1000, rules->liveTable.seats->at(2).areaBets->at(1));
        EXPECT_EQ(7000, api->get_MyPlayer()->get_Coins());
        EXPECT_EQ(0, rules->chipCount);
        EXPECT_EQ(1, rules->chipCount2);
        EXPECT_EQ(std::vector<std::string>{ "snd_chip" }, rules->sounds);
    }

    // The two amounts, 100 and 500, come off my 7000 coins and leave 6400, both on the player and
    // in my seat state. Six chips are queued beforehand because the apply is expected to place
    // that many.
    TEST_F(CardGame3ApplyTest, MyMultiBetLowersMyCoinsAndSoundsOnce)
    {
        for (int32_t i = 0; i < 6; ++i)
            QueueChip("chip" + std::to_string(i));
        MultiBetRecord& bet = rules->lastMultiBet;
        bet.seat = 7;
        bet.areaAmounts->at(0) = 100;
        bet.areaAmounts->at(2) = 500;
        bet.areaTotals->at(0) = 100;
        bet.areaTotals->at(1) = 4444;  // no bet on area 2: its total stays
        bet.areaTotals->at(2) = 800;
        bet.seatFlag = 2;
        rules->ApplyMessage(CardGame3Rules::kApplyMultiBet);
        EXPECT_EQ(6400, api->get_MyPlayer()->get_Coins());
        EXPECT_EQ(6400, rules->get_SeatStates()->at(4).score);
        EXPECT_EQ(0, rules->State().areaTotals->at(1));
        EXPECT_EQ(800, rules->State().areaTotals->at(2));
        EXPECT_EQ(2, rules->liveTable.seats->at(6).flags7->at(6));
        EXPECT_EQ(6, rules->chipCount2);  // 1 + 5 chips of 100
        EXPECT_EQ(1u, rules->sounds.size());
        // A second apply with the hint on must add exactly one more sound, again one for the whole
        // bet and not one per area or chip.
        rules->betHintOn = true;
        rules->ApplyMessage(CardGame3Rules::kApplyMultiBet);
        EXPECT_EQ(2u, rules->sounds.size());
    }

    // A win is announced from 500000 up, so 499999 on the third area is left out. The text gives
    // the win in units of 10000: 600000 becomes 60 and 500000 becomes 50. The slash in the name is
    // dropped, which turns "ab/c" into "abc".
    TEST_F(CardGame3ApplyTest, BigWinsAreAnnouncedPerArea)
    {
        rules->winnerList.count = 1;
        SetName(rules->winnerList.entries->at(0).name, "ab/c");
        Ref<Array<int32_t>> wins = rules->winnerList.entries->at(0).areaWins;
        wins->at(0) = 600000;
        wins->at(2) = 499999;
        wins->at(3) = 500000;
        rules->snapshotApplied = true;
        view->slidePanel = Object("slide");
        view->slidePanel->AddComponent<game::ListComponent>();
        rules->ApplyWinnerList();
        EXPECT_FALSE(rules->snapshotApplied);
        namespace texts = game::cardgame3::texts;
        EXPECT_EQ((std::vector<std::string>{ std::string("abc") + texts::kWinnerText + "60" + texts::kWinnerUnit + texts::kAreaNames[0],
                                             std::string("abc") + texts::kWinnerText + "50" + texts::kWinnerUnit + texts::kAreaNames[3] }),
                  Announced());
        rules->winnerList.count = 500;  // more than the list holds: its 200 entries
        rules->ApplyWinnerList();
        // The list is added to, not replaced. The first entry still has its two big wins and the
        // other entries have none, so the second apply makes 2 + 2 = 4.
        EXPECT_EQ(4u, Announced().size());
    }

    // Runs the small message kinds one after another on the same table, so later steps see what
    // earlier ones left. The phase shows this: it is 8 after the phase message and 4 after the
    // totals.
    TEST_F(CardGame3ApplyTest, SmallKindsChangeTheirOwnFields)
    {
        rules->seatPair.seat = 7;
        rules->ApplyMessage(CardGame3Rules::kApplyPairMark);
        EXPECT_EQ(1, rules->State().flags3->at(2));
        rules->ApplyMessage(CardGame3Rules::kApplyPhaseEight);
        EXPECT_EQ(8, rules->State().phase);
        rules->seatNotice.seat = 4;
        rules->ApplySeatFlag();
        EXPECT_EQ(1, rules->liveTable.seats->at(3).flags7->at(5));
        rules->betTotals.areaTotals->at(3) = 70;
        rules->betTotals.betRoom = 12;
        rules->betTotals.list24->at(23) = 9;
        rules->betTotals.phase = 4;
        rules->ApplyMessage(CardGame3Rules::kApplyTotals);
        EXPECT_EQ(70, rules->State().areaTotals->at(3));
        EXPECT_EQ(12, rules->State().betRoom->at(0));
        EXPECT_EQ(9, rules->State().list24->at(23));
        EXPECT_EQ(4, rules->State().phase);

        rules->seatAmounts.pairs->at(2).playerId = 902;
        rules->seatAmounts.pairs->at(2).amount = 10;
        // Captured after the changes above, so the comparison covers just the three calls below.
        // Filled seat amounts and the kinds 12 and 0 must not alter a single byte of the live
        // table.
        const std::vector<uint8_t> before = LiveBytes();
        rules->ApplySeatAmounts();
        rules->ApplyMessage(12);
        rules->ApplyMessage(0);
        EXPECT_EQ(before, LiveBytes());
    }

    // Tries seats on both sides of the valid range, 201 and -3, then a bet whose seat 0 and area 9
    // both miss. An unusable seat or area drops the writes that need it as an index, while the bet
    // room, the phase and the chip still go through.
    TEST_F(CardGame3ApplyTest, ServerSeatsOutsideTheTableAreSkipped)
    {
        rules->seatNotice.seat = 201;
        rules->ApplySeatFlag();
        rules->seatNotice.seat = -3;
        rules->ApplySeatFlag();
        QueueChip("theirs");
        rules->lastBet.seat = 0;
        rules->lastBet.area = 9;
        rules->lastBet.amount = 100;
        rules->lastBet.betRoom = 77;
        rules->lastBet.phase = 2;
        rules->ApplyBet();  // the rest of the record still applies
        EXPECT_EQ(77, rules->State().betRoom->at(0));
        EXPECT_EQ(2, rules->State().phase);
        EXPECT_EQ(0, rules->State().areaTotals->at(0));
        EXPECT_EQ(1, rules->chipCount2);
    }

    // The count is lowered from 3 to 2 by the apply itself, and one request goes out.
    TEST_F(CardGame3ApplyTest, TheCounterMessageSendsItsText)
    {
        SetName(rules->namedCounter.name, "bob");
        rules->namedCounter.value2 = 7;
        rules->namedCounter.count = 3;
        rules->ApplyMessage(CardGame3Rules::kApplyCounter);
        EXPECT_EQ(2, rules->namedCounter.count);
        ASSERT_EQ(1u, rules->requests.size());
        // The explicit length is needed: without it the string would end at the first zero and
        // hold just "bob", while the request carries the full 17 bytes of the name.
        const std::string name("bob\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 17);  // the default encoding keeps the zeros
        EXPECT_EQ(name + ":7/2/" + name + "#2", rules->requests[0]);
    }

    // ApplyKindFor gets nothing but the size in bytes, so each kind needs a size of its own. A
    // record that gains or loses a field needs its size here changed with it.
    TEST_F(CardGame3ApplyTest, MessageSizesPickTheirKind)
    {
        EXPECT_EQ(CardGame3Rules::kNoApply, CardGame3Rules::ApplyKindFor(16));  // accepted and ignored
        EXPECT_EQ(CardGame3Rules::kNoApply, CardGame3Rules::ApplyKindFor(17));
        EXPECT_EQ(CardGame3Rules::kApplySeatFlag, CardGame3Rules::ApplyKindFor(4));
        EXPECT_EQ(CardGame3Rules::kApplyPairMark, CardGame3Rules::ApplyKindFor(8));
        EXPECT_EQ(CardGame3Rules::kApplyPhaseEight, CardGame3Rules::ApplyKindFor(12));
        EXPECT_EQ(CardGame3Rules::kApplyBet, CardGame3Rules::ApplyKindFor(244));
        EXPECT_EQ(CardGame3Rules::kApplyWinners, CardGame3Rules::ApplyKindFor(8004));
        EXPECT_EQ(CardGame3Rules::kApplySnapshot, CardGame3Rules::ApplyKindFor(8168));
    }
}
