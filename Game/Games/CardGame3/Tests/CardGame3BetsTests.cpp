// The bull table's bet limits and bet requests: the banker-value caps, the largest bet, the
// bet check's refusals in order, the fixed, single and multi-area bets, and the automatic
// bet's four-tick pace.
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"
#include "Managed/UI/Widgets/InputField.h"

namespace card_game3_bets_tests
{
    using namespace card_game3_rig;
    using game::cardgame3::BetRecord;
    using game::cardgame3::MultiBetRecord;

    // Puts me in seat 2, counted from one, so Mine() returns index 1. It returns a reference, and
    // what a test writes through it goes straight into the live table that the bet methods read.
    class CardGame3BetsTest : public CardGame3RulesTest
    {
    protected:
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatAt(2);
        }
        game::cardgame3::SeatRecord& Mine() { return rules->liveTable.seats->at(1); }
    };

    // Checks both sides of each bound. 80000000 and 200000000 already belong to the higher cap,
    // while 300000000 still has cap 1 and the next value up gets cap 2.
    TEST_F(CardGame3BetsTest, TheBankerValueSelectsTheBetCap)
    {
        struct Case
        {
            int32_t banker, cap;  // cap -1: betLimit stays
        };
        for (const Case& c : { Case{ 79999999, -1 }, Case{ 80000000, 0 }, Case{ 199999999, 0 }, Case{ 200000000, 1 },
                               Case{ 300000000, 1 }, Case{ 300000001, 2 } })
        {
            // Set anew for each case because MaxBet leaves betLimit alone below the first bound,
            // and a cap from the case before would otherwise remain.
            rules->betLimit = 1234500;
            rules->State().bankerValues->at(2) = c.banker;
            rules->MaxBet();
            EXPECT_EQ(c.cap < 0 ? 1234500 : rules->betCaps->at(c.cap), rules->betLimit) << c.banker;
        }
        // The cap is kept when the banker value falls.
        rules->State().bankerValues->at(2) = 0;
        rules->MaxBet();
        EXPECT_EQ(rules->betCaps->at(2), rules->betLimit);
    }

    // A stake of 1001 gives 200.2 as its fifth, cut to 200. MaxBet also stores the sum of my area
    // bets in counter 1, so that is 0 here and 4000 once the bets of 3000 and 1000 are placed.
    TEST_F(CardGame3BetsTest, TheLargestBetIsAFifthOfTheStakeInHundreds)
    {
        Mine().counters->at(0) = 1001;
        EXPECT_EQ(200, rules->MaxBet());
        EXPECT_EQ(0, Mine().counters->at(1));

        // With bets placed: what is left under the smaller of the limit and the fifth.
        Mine().counters->at(0) = 100000;
        Mine().areaBets->at(0) = 3000;
        Mine().areaBets->at(3) = 1000;
        EXPECT_EQ(16800, rules->MaxBet());  // (104000 / 5 = 20800) - 4000
        EXPECT_EQ(4000, Mine().counters->at(1));
        rules->betLimit = 2000;
        EXPECT_EQ(-2000, rules->MaxBet());  // may go below zero

        // Both values are cleared so that no seat is found for me.
        rules->foundSeat = 0;
        rules->mySeatValue = 0;
        EXPECT_EQ(0, rules->MaxBet());  // no seat
    }

    // betError tells the refusals apart: 2 for too few coins, 1 for too little room at the table,
    // 0 for the bet limit. A bet of 0 is refused without a code, so it stays -1.
    TEST_F(CardGame3BetsTest, TheBetCheckRefusesInItsOrder)
    {
        Mine().counters->at(0) = 1000000;
        rules->State().betRoom->at(0) = 50000;
        rules->playerCoins = 1000000;

        EXPECT_FALSE(rules->CanBet(0));
        EXPECT_EQ(-1, rules->betError);
        EXPECT_TRUE(rules->CanBet(1000));
        EXPECT_EQ(-1, rules->betError);

        rules->playerCoins = 999;
        EXPECT_FALSE(rules->CanBet(1000));
        EXPECT_EQ(2, rules->betError);

        // Over the limit (a fifth of 1000000 is 200000) and over the table: the table's error wins.
        rules->playerCoins = 1000000;
        EXPECT_FALSE(rules->CanBet(300000));
        EXPECT_EQ(1, rules->betError);
        rules->State().betRoom->at(0) = 500000;
        EXPECT_FALSE(rules->CanBet(300000));
        EXPECT_EQ(0, rules->betError);
        // Exactly the limit, a fifth of 1000000, is still accepted.
        EXPECT_TRUE(rules->CanBet(200000));
    }

    // The score in seat state 4 is copied to my counter 0 before the check. Its fifth comes to
    // 200, so the 100 chip passes and the 1000 chip fails on the limit. Coins and room are set
    // high enough not to refuse first.
    TEST_F(CardGame3BetsTest, TheSelectedChipTakesMyCoinsFromTheSeatState)
    {
        rules->get_SeatStates()->at(4).score = 1001;
        rules->State().betRoom->at(0) = 1000000;
        rules->playerCoins = 1001;
        rules->selectedChipKind = 1;  // 100
        EXPECT_TRUE(rules->CanBetSelected());
        EXPECT_EQ(1001, Mine().counters->at(0));
        rules->selectedChipKind = 2;  // 1000, over a fifth
        EXPECT_FALSE(rules->CanBetSelected());
        EXPECT_EQ(0, rules->betError);
        rules->selectedChipKind = 0;
        EXPECT_FALSE(rules->CanBetSelected());
    }

    // Sends the three forms of bet in turn and reads each one back from its bytes; a single bet
    // takes 44 and a multi-area bet 80.
    TEST_F(CardGame3BetsTest, BetRequests)
    {
        rules->SendFixedBet();
        ASSERT_EQ(1u, rules->sent.size());
        EXPECT_EQ(44u, rules->sent[0].size());
        BetRecord fixed = Sent<BetRecord>(0);
        EXPECT_EQ(2, fixed.seat);
        EXPECT_EQ(1, fixed.area);
        EXPECT_EQ(50000000, fixed.amount);
        EXPECT_EQ(1, fixed.reserved);
        EXPECT_EQ(0, fixed.flag);
        EXPECT_EQ(0, fixed.phase);

        rules->selectedChipKind = 3;
        Mine().flags7->at(6) = 5;
        rules->SendBet(4);
        BetRecord one = Sent<BetRecord>(1);
        EXPECT_EQ(4, one.area);
        // Chip kinds count from one, so kind 3 reads entry 2 of the amounts.
        EXPECT_EQ(rules->chipAmounts->at(2), one.amount);
        EXPECT_EQ(1, one.flag);
        EXPECT_EQ(3, one.reserved);
        EXPECT_EQ(0, one.seatAreaBets->at(0));

        rules->selectedChipKind = 6;  // the largest bet
        Mine().counters->at(0) = 5000;
        rules->SendBet(1);
        // Kind 6 sends what MaxBet allows: 5000 / 5 = 1000.
        EXPECT_EQ(1000, Sent<BetRecord>(2).amount);

        rules->areaBetFlags->at(0) = 1;
        rules->areaBetFlags->at(2) = 1;
        // The amount goes to each flagged area in full, 700 on the first and third, and isn't
        // split between them.
        rules->SendMultiBet(700);
        ASSERT_EQ(4u, rules->sent.size());
        EXPECT_EQ(80u, rules->sent[3].size());
        MultiBetRecord multi = Sent<MultiBetRecord>(3);
        EXPECT_EQ(2, multi.seat);
        EXPECT_EQ(1, multi.seatFlag);
        EXPECT_EQ(700, multi.areaAmounts->at(0));
        EXPECT_EQ(0, multi.areaAmounts->at(1));
        EXPECT_EQ(700, multi.areaAmounts->at(2));
        EXPECT_EQ(0, multi.areaAmounts->at(3));

        // No seat: the fixed bet runs the look-up and sends nothing.
        rules->foundSeat = 0;
        rules->mySeatValue = 0;
        const int32_t lookups = rules->lookups;
        rules->SendFixedBet();
        EXPECT_EQ(lookups + 1, rules->lookups);
        EXPECT_EQ(4u, rules->sent.size());
    }

    // One round takes four ticks: 2, 1, 0, then -100 on the tick that sends. The next tick starts
    // over and already counts one down, hence 2 and not 3. Ten ticks show two full rounds and the
    // start of a third.
    TEST_F(CardGame3BetsTest, TheAutomaticBetGoesOutOnEveryFourthTick)
    {
        rules->areaBetFlags->at(1) = 1;
        std::vector<int32_t> rounds;
        std::vector<size_t> sentAt;
        for (int32_t tick = 0; tick < 10; ++tick)
        {
            const size_t before = rules->sent.size();
            rules->AutoBetTick();
            rounds.push_back(rules->autoBetRounds);
            if (rules->sent.size() > before)
                sentAt.push_back((size_t)tick);
        }
        EXPECT_EQ((std::vector<int32_t>{ 2, 1, 0, -100, 2, 1, 0, -100, 2, 1 }), rounds);
        EXPECT_EQ((std::vector<size_t>{ 3, 7 }), sentAt);
        EXPECT_TRUE(rules->exitCodes.empty());

        // No area taken: the rounds start but nothing counts down.
        rules->areaBetFlags->at(1) = 0;
        rules->autoBetRounds = -1;
        rules->AutoBetTick();
        // The second tick proves the point: with an area taken the count would have dropped, but
        // it stays at 3.
        rules->AutoBetTick();
        EXPECT_EQ(3, rules->autoBetRounds);
        EXPECT_EQ(2u, rules->sent.size());
    }
}
