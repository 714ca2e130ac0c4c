// The bull table's round: the table message handler by byte count, the refresh by phase,
// the dice and the dealing step, the countdowns and the table timer.
#include <map>

#include "Game/Common/SeatState.h"
#include "Game/Games/CardGame3/CardGame3Texts.h"
#include "Game/Games/CardGame3/CardGame3View.h"
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/Api/Animation/Animator.h"
#include "Platform/ClassLibrary/Convert.h"

namespace card_game3_round_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::BetBatch;
    using game::cardgame3::DealCardMover;
    using game::cardgame3::TableSnapshot;

    // Base of the tests that need a whole table: a seated player, a view and a way to notice a
    // refresh. The tests feed base64 messages to OnTableMessage or set State() and call
    // RefreshTable directly, then read sounds, chat lines and active flags back.
    class CardGame3RoundTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to come first, because the lines below write through rules. Seat
            // numbers count from 1 while the seat arrays count from 0, so my seat 7 is index 6 in
            // the live table.
            CardGame3RulesTest::SetUp();
            SeatPlayers(8, 7);  // my seat 7
            rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPool2 = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            view = AddScript<game::CardGame3View>("View");
            Attach(view);
            // The chat list is static and outlives a test. Without a fresh list, lines added by an
            // earlier test would be counted by ChatLines.
            game::CardGame3View::chatEntries = New<System::Collections::Generic::List<StringRef>>();
            probe = Object("result");
            rules->resultObjects = Array<Ref<MorvaEngine::GameObject>>::New(1);
            // The probe is the sole result object, so a refresh that hides the results has to
            // switch it off. It starts active, which reads as no refresh yet.
            rules->resultObjects->at(0) = probe;
        }
        // Whether a refresh ran since the last question: up to phase 4 it hides the results.
        bool Refreshed()
        {
            // The answer is read before the probe is switched on again, so one call reports and
            // re-arms. Two calls in a row give true and then false after one refresh. It tells
            // that at least one refresh ran, not how many.
            const bool hidden = !Active(probe);
            probe->SetActive(true);
            return hidden;
        }
        // Objects from the rig start active, so a test that expects something to be shown has to
        // hide it first. The same object is handed back to allow use inside an assignment.
        static Ref<MorvaEngine::GameObject> Hidden(Ref<MorvaEngine::GameObject> object)
        {
            object->SetActive(false);
            return object;
        }
        int32_t ChatLines(const std::string& line)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < game::CardGame3View::chatEntries->get_Count(); ++i)
                n += Utf8(game::CardGame3View::chatEntries->get_Item(i)) == line ? 1 : 0;
            return n;
        }
        // Packs a record the way the table sends it: the struct's bytes, then base64. The handler
        // sees text alone and has to find the record type from the decoded length.
        template<class R> static StringRef Base64(const R& record)
        {
            return System::Convert::ToBase64String(game::GameUtil::StructToBytes(record));
        }
        // A zero-filled message of a chosen length, for checking what the byte count alone makes
        // the handler do.
        static StringRef Base64Bytes(int32_t count) { return System::Convert::ToBase64String(Array<uint8_t>::New(count)); }
        int32_t Sounds(const std::string& clip)
        {
            int32_t n = 0;
            for (const std::string& s : rules->sounds)
                n += s == clip ? 1 : 0;
            return n;
        }
        TableSnapshot Snapshot(int32_t addressee, uint8_t phase)
        {
            // Building from 8168 zero bytes gives every embedded array its declared length, which
            // StructToBytes insists on when the snapshot is packed again. The addressee is a seat
            // index from 0, so 6 means seat 7, and -1 means everybody.
            TableSnapshot s = game::GameUtil::BytesToStruct<TableSnapshot>(Array<uint8_t>::New(8168));
            s.state.addressee = addressee;
            s.state.phase = phase;
            // A marker value: taking a snapshot for my seat copies it to lastFive, so 100 there
            // proves that step ran.
            s.state.autoBet->at(0) = 100;
            return s;
        }
        Ref<game::CardGame3View> view;
        // Stands for the round results; read it through Refreshed(), which also re-arms it.
        Ref<MorvaEngine::GameObject> probe;
    };

    // [SECTION] The handler
    TEST_F(CardGame3RoundTest, TheSmallMessagesChangeStateWithOrWithoutARefresh)
    {
        rules->OnTableMessage(QUORAX_STR(""));
        EXPECT_FALSE(Refreshed());

        // Eight bytes select the seat pair. The handler sets entry 2 of flags3 and returns without
        // a refresh.
        game::cardgame3::SeatPairRecord pair{ 3, 9 };
        rules->OnTableMessage(Base64(pair));
        EXPECT_EQ(1, rules->State().flags3->at(2));
        // Zero bytes give the name field its full length before the count is set. The expected
        // effect is one entry in requests, with the table display left alone.
        game::cardgame3::NamedCounterRecord counter = game::GameUtil::BytesToStruct<game::cardgame3::NamedCounterRecord>(Array<uint8_t>::New(36));
        counter.count = 3;
        rules->OnTableMessage(Base64(counter));
        EXPECT_EQ(1u, rules->requests.size());
        EXPECT_FALSE(Refreshed());  // neither refreshes

        // Sixteen bytes must leave the probe alone while the twenty bytes after them refresh, so
        // whether the table is redrawn depends on the length and not just on a record being known.
        rules->OnTableMessage(Base64Bytes(16));
        EXPECT_FALSE(Refreshed());
        rules->OnTableMessage(Base64Bytes(20));  // no record of that size: only the refresh
        EXPECT_TRUE(Refreshed());

        // The notice names seat 2 counted from 1, so the flag appears at seat index 1.
        game::cardgame3::SeatNoticeRecord notice{ 2 };
        rules->OnTableMessage(Base64(notice));
        EXPECT_EQ(1, rules->liveTable.seats->at(1).flags7->at(5));
        EXPECT_TRUE(Refreshed());
    }

    // Follows one batch twice: first through SplitBetBatch, which turns it into single bets
    // without touching the table, then through the handler, which applies those bets.
    TEST_F(CardGame3RoundTest, ABetBatchAppliesOneBetPerAreaInEntryOrderAndRefreshesOnce)
    {
        BetBatch batch = game::GameUtil::BytesToStruct<BetBatch>(Array<uint8_t>::New(244));
        batch.count = 2;
        // Areas are indexes here and numbers from 1 in the split bets. Entry 0 bets 100 on area 1
        // and 300 on area 3, entry 1 bets 200 on area 2. Zero amounts make no bet, so the eight
        // area slots of the two entries give three records.
        batch.entries->at(0).seat = 2;
        batch.entries->at(0).areaAmounts->at(0) = 100;
        batch.entries->at(0).areaAmounts->at(2) = 300;
        batch.entries->at(1).seat = 3;
        batch.entries->at(1).areaAmounts->at(1) = 200;
        batch.entries->at(1).seatAreaBets->at(1) = 700;
        // Totals of 1000, 2000, 3000 and 4000 let a bet be matched to its area: its areaTotal must
        // be 1000 times its area number.
        for (int32_t a = 0; a < 4; ++a)
            batch.areaTotals->at(a) = 1000 * (a + 1);
        batch.phase = 0;  // between rounds

        Ref<Array<game::cardgame3::BetRecord>> bets = CardGame3Rules::SplitBetBatch(batch);
        ASSERT_EQ(3, bets->get_Length());
        // Rows are seat, area and amount. The order is by entry and then by area, so seat 2's area
        // 3 comes before seat 3's area 2.
        const int32_t expected[3][3] = { { 2, 1, 100 }, { 2, 3, 300 }, { 3, 2, 200 } };
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(expected[i][0], bets->at(i).seat);
            EXPECT_EQ(expected[i][1], bets->at(i).area);
            EXPECT_EQ(expected[i][2], bets->at(i).amount);
            EXPECT_EQ(1000 * expected[i][1], bets->at(i).areaTotal);
        }

        rules->OnTableMessage(Base64(batch));
        // One chip sound for each applied bet, so three sounds mean that no zero amount slipped
        // through as a bet.
        EXPECT_EQ(3, Sounds("snd_chip"));
        EXPECT_EQ(1000, rules->State().areaTotals->at(0));
        EXPECT_EQ(2000, rules->State().areaTotals->at(1));
        EXPECT_EQ(3000, rules->State().areaTotals->at(2));
        // The batch carries 4000 for area 4, but nobody bet there. Totals arrive with the bets, so
        // an area without one keeps its old total.
        EXPECT_EQ(0, rules->State().areaTotals->at(3));
        // Seat 3 is index 2 and area 2 is index 1. The seat's bet becomes the 700 sent in
        // seatAreaBets, not the 200 of this single bet.
        EXPECT_EQ(700, rules->liveTable.seats->at(2).areaBets->at(1));
        EXPECT_TRUE(Refreshed());
    }

    TEST_F(CardGame3RoundTest, ABatchCountingSixIsDroppedAndBadBase64DoesNotStopTheNextMessage)
    {
        BetBatch batch = game::GameUtil::BytesToStruct<BetBatch>(Array<uint8_t>::New(244));
        // Entry 0 holds a valid bet and a total of 5000 on purpose: if the count were ignored, a
        // chip sound and the new total would show it.
        batch.count = 6;
        batch.entries->at(0).seat = 2;
        batch.entries->at(0).areaAmounts->at(0) = 100;
        batch.areaTotals->at(0) = 5000;
        // A null result, not an empty array, tells the handler that the batch was refused.
        EXPECT_EQ(nullptr, CardGame3Rules::SplitBetBatch(batch).Get());
        rules->OnTableMessage(Base64(batch));
        EXPECT_EQ(0, Sounds("snd_chip"));
        EXPECT_EQ(0, rules->State().areaTotals->at(0));
        EXPECT_TRUE(Refreshed());  // the refresh still runs

        // The text cannot be decoded, so there is no length to choose a record by and no refresh.
        // An exception leaving the handler would end the test here, before the next message is
        // tried.
        rules->OnTableMessage(QUORAX_STR("not base64 !"));
        EXPECT_FALSE(Refreshed());
        // This pair holds 1 and 1 where the test of the small messages sends 3 and 9, yet both set
        // entry 2 of flags3: the entry does not come from the pair's values.
        game::cardgame3::SeatPairRecord pair{ 1, 1 };
        rules->OnTableMessage(Base64(pair));
        EXPECT_EQ(1, rules->State().flags3->at(2));
    }

    TEST_F(CardGame3RoundTest, TheFirstSnapshotIsTakenOnlyWhenAddressedToMySeat)
    {
        rules->resetObjectE = Object("waiting");
        rules->lastSnapshot = TableSnapshot{};  // nothing received yet
        rules->OnTableMessage(Base64(Snapshot(3, 4)));  // for seat 4
        // The snapshot for another seat is kept as the last one received, which is why its
        // addressee reads 3, but the live table, lastFive and the display stay as they were.
        EXPECT_EQ(3, rules->lastSnapshot.state.addressee);
        EXPECT_FALSE(rules->snapshotApplied);
        EXPECT_EQ(0, rules->lastFive->at(0));
        EXPECT_FALSE(Refreshed());

        // Storing the foreign snapshot ended the state of nothing received, so it has to be
        // restored before the first snapshot for my seat can be tried.
        rules->lastSnapshot = TableSnapshot{};
        rules->OnTableMessage(Base64(Snapshot(6, 4)));  // for seat 7, mine, in a running round
        EXPECT_TRUE(rules->snapshotApplied);
        // Once taken, the stored snapshot has its addressee set to -1.
        EXPECT_EQ(-1, rules->lastSnapshot.state.addressee);
        EXPECT_EQ(100, rules->lastFive->at(0));
        EXPECT_EQ(4, rules->State().phase);
        // The seats inside the snapshot are all zero, so this id cannot come from the message; it
        // is filled in from the players seated by the set-up.
        EXPECT_EQ(906, rules->liveTable.seats->at(6).playerId);
        EXPECT_EQ(2, rules->phaseDisplayMode);  // joined in phase 4: waiting, no dice
        EXPECT_TRUE(Active(rules->resetObjectE));
        EXPECT_FALSE(rules->dealingActive);

        // A later snapshot for everybody: applied without the steps of my seat.
        TableSnapshot later = Snapshot(-1, 1);
        // A value different from 100 shows whether lastFive is written again. It must stay 100,
        // and the waiting display must stay too, while the phase does change to 1.
        later.state.autoBet->at(0) = 555;
        rules->OnTableMessage(Base64(later));
        EXPECT_EQ(100, rules->lastFive->at(0));
        EXPECT_EQ(2, rules->phaseDisplayMode);
        EXPECT_EQ(1, rules->State().phase);
    }

    // [SECTION] The refresh by phase
    TEST_F(CardGame3RoundTest, BettingOpensOnceARound)
    {
        // Phase 2 is betting. roundFlag starts at 1 and becomes 2 when betting has been opened,
        // which keeps later refreshes of the same round from playing the sound and restarting the
        // countdown.
        rules->State().phase = 2;
        rules->liveTable.seats->at(6).counters->at(0) = 5000;  // coins: the chip bar is offered
        rules->chipBar = Object("chipBar");
        rules->RefreshTable();
        EXPECT_EQ(1, Sounds("snd_bet_start"));
        EXPECT_EQ(2, rules->roundFlag);
        EXPECT_EQ(1, rules->countdowns->at(0).active);
        // A countdown counts upwards and ends at 40: starting at 18 leaves 22 ticks, just as the
        // 35 of the round start leaves 5.
        EXPECT_EQ(18, rules->countdowns->at(0).elapsed);  // 22 ticks
        EXPECT_EQ(18, rules->countdowns->at(1).elapsed);
        EXPECT_EQ(1, rules->viewStamp & 0xFF);
        EXPECT_TRUE(Active(rules->chipBar));
        // A marker for a running countdown. If the second refresh opened betting again, the value
        // would fall back to 18 and the time would start over.
        rules->countdowns->at(0).elapsed = 30;
        rules->RefreshTable();  // the second time: only the banker display and the chip bar
        EXPECT_EQ(1, Sounds("snd_bet_start"));
        EXPECT_EQ(30, rules->countdowns->at(0).elapsed);
        EXPECT_TRUE(Active(rules->chipBar));
        // Leaving the betting phase puts roundFlag back to 1, so the next round can open betting,
        // and takes the chip bar away.
        rules->State().phase = 3;
        rules->RefreshTable();
        EXPECT_EQ(1, rules->roundFlag);
        EXPECT_FALSE(Active(rules->chipBar));
    }

    TEST_F(CardGame3RoundTest, TheFirstSnapshotReadsMyCoinsBeforeMyPlayerIdWasCached)
    {
        rules->myPlayerId = -1;  // nothing asked for it yet
        rules->lastSnapshot = TableSnapshot{};
        // The id has to be looked up while the snapshot is handled, before the coins are read with
        // it. Both the live table and the seat state at index 4, which is my own place on the
        // screen, must then show 7000.
        rules->OnTableMessage(Base64(Snapshot(6, 2)));  // for seat 7, mine
        EXPECT_EQ(rules->ownId, rules->myPlayerId);
        EXPECT_EQ(7000, rules->get_SeatStates()->at(4).score);  // my coins, not -1
        EXPECT_EQ(7000, rules->liveTable.seats->at(6).counters->at(0));
    }

    TEST_F(CardGame3RoundTest, AJoinDuringTheRoundWaitsThenSettlesBackToTheNormalDisplay)
    {
        rules->resetObjectE = Object("waiting");
        view->diceStage1 = Hidden(Object("dice"));
        view->viewRefC = Hidden(Object("takeAll"));
        // The state that joining in phase 4 leaves behind. Mode 2 makes the refresh show the
        // waiting sign in place of the dice and the dealing.
        rules->phaseDisplayMode = 2;
        rules->State().phase = 4;
        rules->lastSnapshot.state.phase = 4;
        rules->RefreshTable();
        EXPECT_TRUE(Active(rules->resetObjectE));
        EXPECT_FALSE(rules->dealingActive);
        EXPECT_FALSE(Active(view->diceStage1));
        // Settlement ends the wait: the mode returns to 0 and the waiting sign goes, so the next
        // round is shown in full. roundFlagB records that this round has been settled.
        rules->State().phase = 6;
        rules->RefreshTable();
        EXPECT_EQ(0, rules->phaseDisplayMode);
        EXPECT_FALSE(Active(rules->resetObjectE));
        EXPECT_TRUE(rules->roundFlagB);
        EXPECT_TRUE(Active(view->viewRefC));  // no area won: the banker takes all
        // Hidden by hand, so that a second settlement would be seen to show it again. roundFlagB
        // being set is what prevents that.
        view->viewRefC->SetActive(false);
        rules->RefreshTable();  // settled once a round
        EXPECT_FALSE(Active(view->viewRefC));
    }

    TEST_F(CardGame3RoundTest, SettlementShowsTheWonAreasAndMovesOnlyTheCoinsOfPlayersInTheRound)
    {
        rules->State().phase = 6;
        // Win entries are indexes from 0, so areas 2 and 4 won. With seat 1 as the banker, my seat
        // 7 can take part in the round only through a bet.
        rules->State().areaWin->at(1) = 1;
        rules->State().areaWin->at(3) = 1;
        rules->State().bankerSeat = 1;
        // A reference into the live table, not a copy, so the score and the bet written through it
        // are seen by the next refresh.
        game::cardgame3::SeatRecord& mine = rules->liveTable.seats->at(6);
        mine.score = 123456;
        Ref<game::PlayerInfo> me = api->get_Players()->get_Item(6);
        view->areaChipMarksB = Objects("win", 4);
        for (int32_t l = 0; l < 4; ++l)
            Hidden(view->areaChipMarksB->at(l));
        view->viewRefC = Hidden(Object("takeAll"));
        rules->RefreshTable();
        for (int32_t l = 0; l < 4; ++l)
            EXPECT_EQ(l == 1 || l == 3, Active(view->areaChipMarksB->at(l))) << l;
        EXPECT_FALSE(Active(view->viewRefC));
        EXPECT_EQ(7000, me->Coins);  // no bet, not the banker

        // Settlement runs once a round, so the flag has to be cleared or the second refresh would
        // skip the coins.
        rules->roundFlagB = false;
        mine.counters->at(1) = 500;  // a bet this round
        rules->RefreshTable();
        // The score is added to the coins held before: 7000 + 123456 = 130456. The player and the
        // seat state shown for me must agree.
        EXPECT_EQ(7000 + 123456, me->Coins);
        EXPECT_EQ(7000 + 123456, rules->get_SeatStates()->at(4).score);
    }

    TEST_F(CardGame3RoundTest, TheDiceSumNamesTheFirstHandDealt)
    {
        // Pairs of dice sum and hand. Counting goes round the five hands from hand 1, so the hand
        // is (sum - 1) % 5 + 1: a sum of 7 gives 6 % 5 + 1 = 2, and 10 gives 5, not 0.
        const int32_t cases[][2] = { { 2, 2 }, { 5, 5 }, { 6, 1 }, { 7, 2 }, { 10, 5 }, { 12, 2 } };
        for (const auto& c : cases)
            EXPECT_EQ(c[1], CardGame3Rules::FirstDealtHand(c[0])) << c[0];
        rules->State().dice->at(0) = 3;
        rules->State().dice->at(1) = 4;
        rules->State().phase = 4;
        view->diceStage1 = Hidden(Object("dice"));
        rules->RefreshTable();
        EXPECT_EQ(2, rules->dealStartRow);
        EXPECT_TRUE(rules->dealingActive);
        EXPECT_TRUE(Active(view->diceStage1));  // the dice's first stage
        // Hidden by hand, as the dice object would otherwise still be active from the first
        // refresh and a second throw could not be told apart.
        view->diceStage1->SetActive(false);
        rules->RefreshTable();  // one dice throw per round
        EXPECT_FALSE(Active(view->diceStage1));
    }

    // [SECTION] Dealing and the dice
    TEST_F(CardGame3RoundTest, TwentySixTicksDealFiveCardsToEachHandTheFifthFaceDown)
    {
        rules->handCards1 = Objects("h1_", 5);
        rules->handCards2 = Objects("h2_", 5);
        rules->handCards3 = Objects("h3_", 5);
        rules->handCards4 = Objects("h4_", 5);
        rules->handCards5 = Objects("h5_", 5);
        // All 25 cards start hidden, so a card found active at the end was shown by the dealing.
        for (Ref<Array<Ref<MorvaEngine::GameObject>>> hand : { rules->handCards1, rules->handCards2, rules->handCards3, rules->handCards4, rules->handCards5 })
            for (int32_t card = 0; card < 5; ++card)
                hand->at(card)->SetActive(false);
        // Card values are 1 to 25, five to a hand in hand order. A value therefore names its
        // place: hand 3 holds 11 to 15.
        for (int32_t i = 0; i < 25; ++i)
            rules->State().cardsShown->at(i) = (uint8_t)(i + 1);
        rules->dealFlyCard = Object("fly");
        Ref<DealCardMover> mover = Cast<DealCardMover>(Engine().AddComponent(rules->dealFlyCard, ClassOf<DealCardMover>()));
        // The state at the start of a deal. Beginning at hand 3 shows that the starting hand
        // changes the order of dealing and not which cards a hand gets.
        rules->dealStartRow = 3;
        rules->dealStep = 1;
        rules->dealCardNo = 1;
        rules->dealingActive = true;
        std::map<std::string, std::string> dealt;  // card object -> card text
        for (int32_t tick = 1; tick <= 26; ++tick)
        {
            // The mover keeps its last target, so it is cleared before each step; a target found
            // afterwards was set by this tick.
            mover->target = nullptr;
            rules->DealStep();
            if (mover->target.Get() != nullptr)
                dealt[Utf8(mover->target->get_name())] = Utf8(mover->cardText);
            // Cards fly on 25 ticks and the 26th ends the dealing, so the flag must still be set
            // after the last card.
            if (tick < 26)
                EXPECT_TRUE(rules->dealingActive) << tick;
        }
        EXPECT_FALSE(rules->dealingActive);
        // The finished deal leaves 2 here, the value from which the timer later counts to the
        // first reveal.
        EXPECT_EQ(2, rules->dealDoneTicks);
        // The map is keyed by card object, so dealing one card twice would leave fewer than 25
        // entries even with 25 sounds.
        ASSERT_EQ(25u, dealt.size());
        EXPECT_EQ(25, Sounds("snd_deal"));
        for (Ref<Array<Ref<MorvaEngine::GameObject>>> hand : { rules->handCards1, rules->handCards2, rules->handCards3, rules->handCards4, rules->handCards5 })
            for (int32_t card = 0; card < 5; ++card)
                EXPECT_TRUE(Active(hand->at(card))) << "a dealt card lies at its place: " << Utf8(hand->at(card)->get_name());
        for (int32_t hand = 1; hand <= 5; ++hand)
        {
            // For hand 3 and card 0 the expected text is 2 * 5 + 0 + 1 = 11 on object h3_0.
            for (int32_t card = 0; card < 4; ++card)
                EXPECT_EQ(std::to_string((hand - 1) * 5 + card + 1), dealt["h" + std::to_string(hand) + "_" + std::to_string(card)]);
            // The fifth card flies with 10000 in place of its value: hand 3 would otherwise give
            // away its 15 before the reveal.
            EXPECT_EQ("10000", dealt["h" + std::to_string(hand) + "_4"]);
        }
        rules->DealStep();  // idle
        EXPECT_EQ(25, Sounds("snd_deal"));
    }

    TEST_F(CardGame3RoundTest, FaceSixTurnsTheTwoDiceDifferently)
    {
        rules->diceObjects = Objects("die", 4);
        // Hidden before the call and still hidden after it, so showing the faces must not switch
        // on the whole array. The two dice are the objects at 3 and 2.
        rules->diceObjects->at(0)->SetActive(false);
        rules->State().dice->at(0) = 6;
        rules->State().dice->at(1) = 6;
        rules->ShowDiceFaces();
        const MorvaEngine::Quaternion first = rules->diceObjects->at(3)->get_transform()->get_localRotation();
        const MorvaEngine::Quaternion second = rules->diceObjects->at(2)->get_transform()->get_localRotation();
        // The two turns differ by 90 degrees about y: the y part is 0.5 for the first and 0 for
        // the second. That is far above the tolerance, so swapped or equal turns would be caught.
        const MorvaEngine::Quaternion expectFirst = MorvaEngine::Quaternion::Euler(0, 90, -90);
        const MorvaEngine::Quaternion expectSecond = MorvaEngine::Quaternion::Euler(0, 0, -90);
        EXPECT_NEAR(expectFirst.y, first.y, 1e-4f);
        EXPECT_NEAR(expectSecond.y, second.y, 1e-4f);
        EXPECT_GT(std::abs(first.y - second.y) + std::abs(first.x - second.x), 0.1f);
        EXPECT_TRUE(Active(rules->diceObjects->at(3)));
        EXPECT_FALSE(Active(rules->diceObjects->at(0)));
    }

    // [SECTION] Countdowns and the timer
    class CardGame3TimerTest : public CardGame3RoundTest
    {
    protected:
        // Adds the labels that TimerTick writes to. The base set-up comes first because the labels
        // are stored in rules.
        void SetUp() override
        {
            CardGame3RoundTest::SetUp();
            rules->countdownViews = Objects("countdown", 2);
            countdownLabel = rules->countdownViews->at(1)->AddComponent<game::TextLabel>();
            rules->countdownDigitsB = Array<Ref<game::TextLabel>>::New(2);
            for (int32_t d = 0; d < 2; ++d)
                rules->countdownDigitsB->at(d) = Object("digit" + std::to_string(d))->AddComponent<game::TextLabel>();
        }
        // Sits on the second countdown view; its tag holds the number shown, so the tests read the
        // countdown from there.
        Ref<game::TextLabel> countdownLabel;
    };

    TEST_F(CardGame3TimerTest, ABettingCountdownRunsFromTwentyTwoToOne)
    {
        rules->State().phase = 2;
        // The call names no length of its own; phase 2, set just before, makes it 22 ticks, so the
        // order of these two lines matters.
        rules->StartCountdown(0, false);
        for (int32_t tick = 1; tick <= 22; ++tick)
        {
            rules->TimerTick();
            // Tick 1 shows 22 and tick 22 shows 1. Zero never appears, because tick 23 hides both
            // views and switches the countdown off.
            EXPECT_EQ(std::to_string(23 - tick), Utf8(countdownLabel->get_Tag()));
            EXPECT_TRUE(Active(rules->countdownViews->at(1)));
        }
        rules->TimerTick();
        EXPECT_FALSE(Active(rules->countdownViews->at(1)));
        EXPECT_FALSE(Active(rules->countdownViews->at(0)));
        EXPECT_EQ(0, rules->countdowns->at(0).active);
    }

    TEST_F(CardGame3TimerTest, TheSecondCountdownShowsTensAndOnes)
    {
        // Here the length is given, 15, and the number goes to two separate digit labels, tens
        // first. The first tick still shows the full 15, so the number is shown before it drops.
        rules->StartCountdown(15, true);
        rules->TimerTick();
        EXPECT_EQ("1", Utf8(rules->countdownDigitsB->at(0)->get_Tag()));
        EXPECT_EQ("5", Utf8(rules->countdownDigitsB->at(1)->get_Tag()));
        rules->TimerTick();
        EXPECT_EQ("4", Utf8(rules->countdownDigitsB->at(1)->get_Tag()));
    }

    TEST_F(CardGame3TimerTest, ABetErrorBannerHidesOnTheThirdTick)
    {
        rules->betErrorBanners = Objects("banner", 3);
        for (int32_t i = 0; i < 3; ++i)
            rules->betErrorTimers->at(i) = -1;  // as the display reset leaves them
        // With 2 the banner stays up for two ticks and is hidden on the third. A timer of -1 is
        // off, and its banner is left as it is, even when visible.
        rules->betErrorTimers->at(1) = 2;
        for (int32_t tick = 1; tick <= 2; ++tick)
        {
            rules->TimerTick();
            EXPECT_TRUE(Active(rules->betErrorBanners->at(1))) << tick;
        }
        rules->TimerTick();
        EXPECT_FALSE(Active(rules->betErrorBanners->at(1)));
        EXPECT_TRUE(Active(rules->betErrorBanners->at(0)));  // its timer was off
    }

    TEST_F(CardGame3TimerTest, AfterDealingTheHandsAreRevealedEveryThirdTick)
    {
        // The value that DealStep leaves when the last card is down.
        rules->dealDoneTicks = 2;
        std::vector<int32_t> reveals;
        // Twenty ticks run six past the last expected reveal, so a sixth hand or a restart of the
        // sequence would be recorded too.
        for (int32_t tick = 1; tick <= 20; ++tick)
        {
            const int32_t before = view->activeHand;
            rules->TimerTick();
            if (view->activeHand != before)
                reveals.push_back(tick);
        }
        // The first hand turns on tick 2 and the others follow three ticks apart, so hand 5 comes
        // at 2 + 4 * 3 = 14. Below zero the counter is off.
        EXPECT_EQ((std::vector<int32_t>{ 2, 5, 8, 11, 14 }), reveals);
        EXPECT_EQ(5, view->activeHand);
        EXPECT_LT(rules->dealDoneTicks, 0);
    }

    TEST_F(CardGame3TimerTest, TheAutoPlaySignFollowsThePhase)
    {
        view->autoPlaySign = Hidden(Object("autoPlaySign"));
        // Phase 2 switches auto play on at the next tick, and phase 3 switches it off again. The
        // off counter must be back at -1, its idle value.
        rules->State().phase = 2;
        rules->TimerTick();
        EXPECT_TRUE(rules->autoPlayOn);
        EXPECT_TRUE(Active(view->autoPlaySign));  // slid in
        rules->State().phase = 3;
        rules->TimerTick();
        EXPECT_FALSE(rules->autoPlayOn);
        EXPECT_EQ(-1, rules->autoPlayOffTicks);
    }

    // [SECTION] Round start and quick phrases
    TEST_F(CardGame3RoundTest, AQuickPhraseSwapsItsNamePiecesAndPlaysForMe)
    {
        // The seat state at index 4 is mine. The sound is played when the name in the phrase
        // equals this nickname.
        rules->get_SeatStates()->at(4).nickname = S("me");
        // The pieces are a voice, a phrase number and a name. With a bar in the first piece, the
        // name before the bar replaces the last piece, so this reads as voice 3, phrase 1, name
        // "me", and "other" is not shown.
        rules->ParseSeatText(S("me|3,1,other"), 2);
        ASSERT_EQ(1u, rules->sounds.size());
        // Searching backwards from position 0 is a test for the beginning of the text. The end of
        // the sound name after the v is left open.
        EXPECT_EQ(0u, rules->sounds[0].rfind("snd_phrase_", 0));
        EXPECT_NE(std::string::npos, rules->sounds[0].find("/3_1_v"));
        namespace texts = game::cardgame3::texts;
        EXPECT_EQ(1, ChatLines(std::string("me") + texts::kPhraseLineSeparator + texts::kQuickPhrases[1]));
        rules->ParseSeatText(S("4,2,someone"), 2);  // another player's: the chat line only
        EXPECT_EQ(1u, rules->sounds.size());
        EXPECT_EQ(1, ChatLines(std::string("someone") + texts::kPhraseLineSeparator + texts::kQuickPhrases[2]));
    }

    TEST_F(CardGame3RoundTest, QuickPhrasesThatCannotNameASoundAreDropped)
    {
        rules->get_SeatStates()->at(4).nickname = S("me");
        // The texts have too few pieces, a voice that is no number, two bars, or a phrase number
        // that is no number or out of range. Those with a name use mine, so a phrase let through
        // would also play a sound.
        for (const char* text : { "3,1", "3,110120,me", "x1,1,me", "../x,1,me", "a|b|c,1,me", "3,zz,me", "3,99,me", "3,-1,me", "" })
            rules->ParseSeatText(S(text), 2);
        EXPECT_TRUE(rules->sounds.empty());
        EXPECT_EQ(0, game::CardGame3View::chatEntries->get_Count());
    }

    TEST_F(CardGame3RoundTest, TheRoundStartClearsTheTableAndStartsTheNextRoundCountdown)
    {
        rules->offerPanel = Object("offer");
        rules->viewRefD = Object("bankerPanel");
        rules->handPanels = Objects("panel", 5);
        view->peekObjectA5 = Object("peek5");
        rules->State().phase = 0;
        rules->State().bankerId = 77;
        // The two values and the count are chosen to be told apart after they are packed into the
        // banker display.
        rules->State().banker.value1 = 12;
        rules->State().banker.value2 = 5;
        rules->State().banker.count = 1;
        rules->ApplyLiveTable();
        EXPECT_TRUE(rules->snapshotApplied);
        EXPECT_EQ(1, rules->countdowns->at(0).active);
        EXPECT_EQ(35, rules->countdowns->at(0).elapsed);  // 5 ticks between rounds
        EXPECT_FALSE(Active(rules->offerPanel));          // 7000 coins: no offer
        EXPECT_FALSE(Active(rules->viewRefD));
        EXPECT_FALSE(Active(rules->handPanels->at(2)));
        EXPECT_EQ(12, rules->bankerDisplay.value);
        // The count goes into the upper 32 bits and value2 into the lower ones: 1 and 5 give
        // 4294967301. The widening to 64 bits must come before the shift, since a 32-bit value
        // cannot be shifted by 32.
        EXPECT_EQ((int64_t(1) << 32) | 5, rules->bankerDisplay.value64);
        EXPECT_FALSE(Active(view->peekObjectA5));  // the reveal objects hidden with the hands
    }

    TEST_F(CardGame3RoundTest, TrendPageSixUsesTheLastFortyEightCells)
    {
        rules->trendCells = Array<Ref<MorvaEngine::UI::Text>>::New(48);
        for (int32_t i = 0; i < 48; ++i)
            rules->trendCells->at(i) = AddScriptTo<MorvaEngine::UI::Text>(Object("cell" + std::to_string(i)));
        // A page has 48 cells, so page 6 starts at 5 * 48 = 240 and ends at 287, the last of the
        // 288 entries. Entry 239 holds 3, so a page starting one too early would show hand_4 in
        // the first cell.
        rules->State().trendB->at(240) = 2;
        rules->State().trendA->at(240) = 1;
        rules->State().trendB->at(287) = 1;
        rules->State().trendB->at(241) = 200;  // no such text
        rules->State().trendB->at(239) = 3;    // page 5
        rules->pageIndex = 6;
        rules->ShowTrendPage();
        // The text number is the entry plus one: 2 gives hand_3 and 1 gives hand_2. Zero means an
        // empty cell, and an entry without a text, such as 200, hides its cell as well.
        EXPECT_EQ("hand_3", Utf8(rules->trendCells->at(0)->get_text()));
        EXPECT_TRUE(Active(rules->trendCells->at(0)->get_gameObject()));
        // Green alone tells the two colours apart, being 0 in red and 1 in white. An entry of 1 in
        // trendA gives red and 0 gives white.
        EXPECT_EQ(MorvaEngine::Color::get_red().g, rules->trendCells->at(0)->get_color().g);
        EXPECT_EQ("hand_2", Utf8(rules->trendCells->at(47)->get_text()));
        EXPECT_EQ(MorvaEngine::Color::get_white().g, rules->trendCells->at(47)->get_color().g);
        EXPECT_FALSE(Active(rules->trendCells->at(1)->get_gameObject()));
        EXPECT_FALSE(Active(rules->trendCells->at(2)->get_gameObject()));  // an empty cell
    }

    TEST_F(CardGame3RoundTest, AHandValuePlaysTheAnimationOfItsBullNumber)
    {
        // Codes 4 to 13 stand for bull 14 minus the code, so 4 gives 10 and 13 gives 1. Codes
        // outside that range, here 1, 3 and 14, give 0.
        const int32_t codes[][2] = { { 14, 0 }, { 1, 0 }, { 3, 0 }, { 4, 10 }, { 13, 1 } };
        for (const auto& c : codes)
            EXPECT_EQ(c[1], CardGame3Rules::BullNumberOf(c[0])) << c[0];
        rules->handPanels = Objects("panel", 5);
        rules->resultObjects = Objects("result", 5);
        for (int32_t i = 0; i < 5; ++i)
        {
            rules->handPanels->at(i)->SetActive(false);
            rules->resultObjects->at(i)->SetActive(false);
        }
        // Just the panel of hand 3 has an animator, so the recorded Play call belongs to that
        // hand.
        Engine().AddComponent(rules->handPanels->at(2), ClassOf<MorvaEngine::Animator>());
        SetHand(3, { 1, 2, 3, 4, 5 }, false);
        // The first three cards make 1 + 2 + 3 = 6, not a multiple of ten, so the code is 14 and
        // the animation is bull_0.
        const int32_t code = CardGame3Rules::EvaluateHand(HandText({ 1, 2, 3, 4, 5 }));
        rules->ShowHandValue(3, 0, 1);
        EXPECT_TRUE(Active(rules->handPanels->at(2)));
        EXPECT_TRUE(Active(rules->resultObjects->at(2)));
        auto played = fake_engine::Recorder().Last("MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)");
        ASSERT_TRUE(played.has_value());
        const int32_t hash = MorvaEngine::Animator::StringToHash(S("bull_" + std::to_string(CardGame3Rules::BullNumberOf(code))));
        // The separators around the hash make it match as a whole argument, followed by layer -1.
        EXPECT_NE(std::string::npos, played->args.find(", " + std::to_string(hash) + ", -1")) << played->args;
        // Hand 6 lies beyond the five panels and must be ignored rather than used as an index. In
        // the next call the last argument 0 leaves the panel of hand 2 hidden.
        rules->ShowHandValue(6, 0, 1);  // no such hand
        rules->ShowHandValue(2, 0, 0);  // no animation
        EXPECT_FALSE(Active(rules->handPanels->at(1)));
    }
}
