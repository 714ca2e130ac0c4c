// The bull table on the host: the deal and its first hand, the table's clock through betting
// and the deal, bets and their refusals, payouts against the banker summing to the house's take,
// what the records carry at each phase, and whole rounds of the house bettors.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Bull/BullTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace bull_table_tests
{
    using namespace bullhost;
    using tablehost::Outbox;
    using tablehost::TableMove;
    using tablehost::Verdict;

    // Cards run from 1 to 52, so 0 is free to mean a card not shown, as the snapshot and review
    // checks below expect.
    int C(int suit, int rank) { return suit * 13 + rank; }
    std::string Text(const std::string& bytes) { return shedhost::EncodeRecordText(bytes); }

    // The seat written into the record is separate from the seat that sends it, which lets a test
    // send a bet in another seat's name.
    std::string BetText(int seat, int area, int32_t amount)
    {
        BetRecord r;
        r.seat = (uint8_t)seat;
        r.area = (uint8_t)area;
        r.amount = amount;
        return Text(WriteBet(r));
    }
    std::string MultiText(int seat, std::vector<int32_t> amounts)
    {
        MultiBetRecord r;
        r.seat = (uint8_t)seat;
        // The list must have an entry for each area; a shorter one would be read past its end.
        for (int a = 0; a < kAreas; ++a)
            r.areaAmounts[a] = amounts[(size_t)a];
        return Text(WriteMultiBet(r));
    }

    // Worked by hand: area 1 bull-bull (x3) and area 4 four nines (x5) beat the banker's bull 7
    // (x2); area 2 (no bull) and area 3 (bull 5) lose to it.
    const std::array<BullHand, kHands> kFixedHands = {{
        {C(0, 10), C(1, 12), C(2, 13), C(3, 5), C(0, 5)},
        {C(0, 1), C(1, 3), C(2, 5), C(3, 7), C(0, 9)},
        {C(1, 6), C(2, 9), C(3, 2), C(2, 3), C(1, 5)},
        {C(0, 4), C(1, 4), C(2, 4), C(3, 4), C(1, 9)},
        {C(2, 2), C(1, 8), C(3, 11), C(3, 1), C(0, 6)},
    }};
    // What a bet of 1 brings in each area: a winning area pays its own multiple, a losing one
    // costs the banker's, here 2 for bull 7. That is why area 2, whose no bull counts only 1,
    // still loses 2.
    const int kFixedMultiple[kAreas] = {3, -2, -2, 5};

    struct Table
    {
        explicit Table(int seats = 2) : rules(seats, {"甲", "乙", "丙"}) {}
        void Seat(int seat, int64_t coins) { rules.SeatCoins(seat, coins); }
        // Takes one message through judging and then either applying or refusing it. The outbox is
        // emptied in between, so afterwards it holds only the answer to this message, and records
        // of the deal must be read before the first Send.
        Verdict Send(int seat, const std::string& text)
        {
            const tablehost::Judgement j = rules.Judge(seat, kTableMessageCode, text);
            out.clear();
            if (j.verdict == Verdict::kMove)
                EXPECT_TRUE(rules.Apply(seat, j.move, out));
            else
                rules.Refuse(seat, j, out);
            return j.verdict;
        }
        // Makes one step of the table's own clock by applying the move the rules choose for the
        // seat in turn. It may be called only while the round runs, since TableClock turns false
        // once the hand is over.
        void Clock()
        {
            out.clear();
            ASSERT_TRUE(rules.TableClock());
            ASSERT_TRUE(rules.Apply(rules.TurnSeat(), rules.BotMove(rules.TurnSeat()), out));
        }
        // Counts on a fresh deal: the full number of steps is made, so calling it with betting
        // partly run would go on into the deal.
        void CloseBetting()
        {
            for (int s = 0; s < kBetSteps; ++s)
                Clock();
        }
        BullTable rules;
        Outbox out;
    };

    TEST(BullTableTest, TheDiceSumPicksTheFirstHand)
    {
        // The count goes round the five hands starting at hand 1, which is (sum - 1) % 5 + 1: a
        // sum of 6 comes to hand 1, 7 to hand 2 and 12 again to hand 2. The entries for 0 and 1
        // are fillers that keep the sum as the index.
        const int expected[13] = {0, 0, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2};  // sums 2..12
        for (int sum = 2; sum <= 12; ++sum)
            EXPECT_EQ(FirstHandOfDice(sum), expected[sum]) << sum;
    }

    TEST(BullTableTest, ADealGivesFiveHandsOfOnePackEachWithItsTripleFirst)
    {
        for (uint64_t seed : {1u, 5u, 99u})
        {
            Table t;
            tablehost::DealRandom random(seed);
            t.rules.Deal(random, t.out);
            std::set<int> seen;
            for (int h = 1; h <= kHands; ++h)
            {
                const BullHand& hand = t.rules.HandOf(h);
                for (int card : hand)
                {
                    EXPECT_TRUE(card >= 1 && card <= 52);
                    seen.insert(card);
                }
                // Only bull-bull to bull 1 promise a triple in front. The special hands are left
                // out because they need not contain one: two aces, two twos and a three reach at
                // most 7 points with three cards.
                if (CodeOf(hand) >= kBullBull && CodeOf(hand) < kNoBull)
                {
                    EXPECT_EQ((PointsOf(hand[0]) + PointsOf(hand[1]) + PointsOf(hand[2])) % 10, 0) << seed << " hand " << h;
                }
            }
            // Five hands of five cards with 25 different values show that no card was dealt twice.
            EXPECT_EQ(seen.size(), 25u);
        }
    }

    TEST(BullTableTest, BettingRunsOnTheTablesClockAndTheCardsShowOnlyFromTheDeal)
    {
        Table t;
        t.rules.DealHands(kFixedHands, 3, 4, 1, t.out);
        EXPECT_EQ(t.rules.Phase(), kBetting);
        EXPECT_TRUE(t.rules.TableClock());
        EXPECT_EQ(t.rules.TurnSeconds(0.0), kBetStepSeconds);
        // The round's start: a snapshot addressed to each seat, cards hidden, then the names.
        std::string bytes;
        Snapshot s;
        // Two seats get two records each. The snapshots come first, so index 1 is the second
        // seat's snapshot.
        ASSERT_EQ(t.out.size(), 4u);
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out[1].body, &bytes) && ReadSnapshot(bytes, &s));
        EXPECT_EQ(t.out[1].seat, 2);
        // The record counts seats from 0 while the table counts from 1, so seat 2 is addressee 1.
        EXPECT_EQ(s.state.addressee, 1);
        EXPECT_EQ(s.state.phase, kBetting);
        // Zeros stand for cards and dice not yet disclosed, although both were fixed when the
        // round was dealt.
        EXPECT_EQ(s.state.cardsShown[0], 0);
        EXPECT_EQ(s.state.dice[0], 0);
        t.CloseBetting();
        EXPECT_EQ(t.rules.Phase(), kDealing);
        EXPECT_EQ(t.rules.TurnSeconds(0.0), kDealSeconds);
        // Closing: the totals at phase 3, then the deal's snapshot to every seat.
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out.back().body, &bytes) && ReadSnapshot(bytes, &s));
        EXPECT_EQ(s.state.phase, kDealing);
        // A snapshot meant for every seat carries -1 in place of one seat's index.
        EXPECT_EQ(s.state.addressee, -1);
        EXPECT_EQ(s.state.dice[0], 3);
        EXPECT_EQ(s.state.dice[1], 4);
        EXPECT_EQ(s.state.cardsValued[0], C(0, 10));
        // The cards lie flat, five to a hand with the banker's last, so index 24 = 4 * 5 + 4 is
        // the banker's fifth card.
        EXPECT_EQ(s.state.cardsShown[24], C(0, 6));
        EXPECT_EQ(s.state.areaWin[0], 0);  // not before the settlement
        EXPECT_FALSE(t.rules.HandOver());
        t.Clock();
        // One clock step covers the whole deal, after which no seat is in turn and the table's
        // clock stands still.
        EXPECT_TRUE(t.rules.HandOver());
        EXPECT_FALSE(t.rules.TableClock());
        EXPECT_EQ(t.rules.TurnSeat(), 0);
    }

    TEST(BullTableTest, PayoutsAgainstTheBankerSumToTheHousesTake)
    {
        Table t;
        t.Seat(1, 100000);
        t.Seat(2, 50000);
        t.rules.DealHands(kFixedHands, 1, 1, 3, t.out);
        EXPECT_EQ(t.Send(1, BetText(1, 1, 100)), Verdict::kMove);
        EXPECT_EQ(t.Send(1, BetText(1, 2, 1000)), Verdict::kMove);
        EXPECT_EQ(t.Send(2, MultiText(2, {0, 0, 500, 200})), Verdict::kMove);
        t.CloseBetting();
        t.Clock();
        EXPECT_TRUE(t.rules.AreaWins(1));
        EXPECT_FALSE(t.rules.AreaWins(2));
        EXPECT_FALSE(t.rules.AreaWins(3));
        EXPECT_TRUE(t.rules.AreaWins(4));
        // Area 1 wins 100 * 3 = 300 and area 2 loses 1000 * 2 = 2000.
        EXPECT_EQ(t.rules.NetOf(1), 300 - 2000);
        // Area 3 loses 500 * 2 and area 4 wins 200 * 5, so this seat comes out even although it
        // did bet.
        EXPECT_EQ(t.rules.NetOf(2), -1000 + 1000);
        const std::vector<int64_t> units = t.rules.Settle();
        // Settle reports only the seats of the table, two here; the house bettors sit on further
        // wire seats and appear only through NetOf.
        EXPECT_EQ(units, (std::vector<int64_t>{-1700, 0}));
        // Every wire seat's bets, the house bettors' included, at the worked multiples.
        int64_t take = 0;
        int bettors = 0;
        for (int s = 1; s <= t.rules.WireSeats(); ++s)
        {
            int64_t net = 0;
            for (int a = 1; a <= kAreas; ++a)
                net += (int64_t)t.rules.BetOf(s, a) * kFixedMultiple[a - 1];
            EXPECT_EQ(t.rules.NetOf(s), net) << s;
            take -= net;
            // A bettor whose results cancel out is not counted, as happens to seat 2 here, so the
            // count is a lower limit on those who bet.
            bettors += net != 0 ? 1 : 0;
        }
        EXPECT_GT(bettors, 10);  // the house bettors bet
        EXPECT_EQ(t.rules.HouseTake(), take);
    }

    // Each row gets a table of its own with one accepted bet of 1000 on area 3. A refusal must
    // leave that bet, the totals, the room and the phase as they were.
    TEST(BullTableTest, RefusedBetsChangeNothingAndAnswerTheTotalsAndANotice)
    {
        struct Case
        {
            std::string text;
            int seat;
            bool afterBetting;
            const char* what;
        };
        BetRecord eleven;
        eleven.seat = 1;
        eleven.area = 1;
        eleven.amount = 100;
        // A valid bet with its last byte cut off, so its length alone is the reason for the
        // refusal.
        const std::string shortBet = Text(WriteBet(eleven).substr(0, kBetBytes - 1));
        const std::string triple = Text(WriteSeatRecord(SeatRecord{1, 0, 0}, kSeatTripleBytes));
        // The purse limit counts a loss at the highest multiple on all the seat's bets together.
        // With 1000 already placed, another 2100 could cost 3100 * 5 = 15500 against 10000 coins.
        // A multi-bet is taken whole or not at all, so the good 100 on area 1 falls with the
        // oversized amount on area 3.
        const Case cases[] = {
            {BetText(1, 1, 100), 1, true, "a bet outside betting"},
            {BetText(1, 0, 100), 1, false, "area 0"},
            {BetText(1, 5, 100), 1, false, "area 5"},
            {BetText(1, 1, 0), 1, false, "no amount"},
            {BetText(1, 1, -100), 1, false, "a negative amount"},
            {BetText(1, 1, 150), 1, false, "no whole chip"},
            {BetText(1, 1, 10000000), 1, false, "over the room"},
            {BetText(1, 1, 2100), 1, false, "1000 and 2100, five times, over the 10000 coins"},
            {BetText(2, 1, 100), 1, false, "a record for another seat"},
            {MultiText(1, {100, 0, 100000000, 0}), 1, false, "one area over the room: none of it"},
            {MultiText(1, {1000, 1000, 100, 0}), 1, false, "2100 in all over a fifth of the coins"},
            {MultiText(1, {0, 0, 0, 0}), 1, false, "a multi-bet of nothing"},
            {shortBet, 1, false, "43 bytes"},
            {triple, 1, false, "a round's end asked for"},
            {"not base64!", 1, false, "unreadable text"},
        };
        for (const Case& c : cases)
        {
            Table t;
            t.Seat(1, 10000);
            t.Seat(2, 10000);
            t.rules.DealHands(kFixedHands, 2, 2, 9, t.out);
            ASSERT_EQ(t.Send(1, BetText(1, 3, 1000)), Verdict::kMove);
            if (c.afterBetting)
                t.CloseBetting();
            // The state is noted after the betting may have been closed, since closing it changes
            // the phase and lets the house bettors add to the totals.
            const uint8_t phase = t.rules.Phase();
            const int32_t room = t.rules.BetRoom();
            int32_t totals[kAreas];
            for (int a = 1; a <= kAreas; ++a)
                totals[a - 1] = t.rules.AreaTotal(a);
            EXPECT_EQ(t.Send(c.seat, c.text), Verdict::kRefused) << c.what;
            for (int a = 1; a <= kAreas; ++a)
            {
                EXPECT_EQ(t.rules.AreaTotal(a), totals[a - 1]) << c.what;
                EXPECT_EQ(t.rules.BetOf(1, a), a == 3 ? 1000 : 0) << c.what;
            }
            EXPECT_EQ(t.rules.Phase(), phase) << c.what;
            EXPECT_EQ(t.rules.BetRoom(), room) << c.what;
            // The sender gets the current totals, which bring its display back in line, and then a
            // notice sent under a plain id.
            ASSERT_EQ(t.out.size(), 2u) << c.what;
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(t.out[0].body, &bytes)) << c.what;
            EXPECT_EQ(bytes.size(), kTotalsBytes) << c.what;
            EXPECT_EQ(t.out[0].seat, c.seat) << c.what;
            EXPECT_TRUE(t.out[1].plainId) << c.what;
        }
    }

    TEST(BullTableTest, TheRoomShrinksWithTheFullestAreaAndABetToItsEdgeIsTaken)
    {
        Table t;
        // The purse is large enough not to limit these bets, so only the house's room decides, and
        // the amount still fits 32 bits.
        t.Seat(1, 2000000000);
        t.rules.DealHands(kFixedHands, 6, 6, 4, t.out);
        // The most one area may hold, so that the house could pay the highest multiple on all
        // areas at once out of its cover.
        const int32_t cover = kHouseCover / (kMostMultiple * kAreas);
        int32_t fullest = 0;
        for (int a = 1; a <= kAreas; ++a)
            fullest = std::max(fullest, t.rules.AreaTotal(a));
        EXPECT_EQ(t.rules.BetRoom(), cover - fullest);
        ASSERT_EQ(t.Send(1, BetText(1, 2, 5000000)), Verdict::kMove);
        // The room is what the fullest area leaves free. It shrinks by exactly this bet, so area 2
        // held nothing before it.
        EXPECT_EQ(t.rules.BetRoom(), cover - 5000000);
        EXPECT_EQ(t.Send(1, BetText(1, 2, cover - 5000000)), Verdict::kMove);
        EXPECT_EQ(t.rules.BetRoom(), 0);
        // Area 4 is refused as well, though its own total is lower: there is a single room for all
        // areas, set by the fullest.
        EXPECT_EQ(t.Send(1, BetText(1, 4, 100)), Verdict::kRefused);
        // Each bet went to every seat as a 44-byte record with the new room.
        std::string bytes;
        BetRecord r;
        Table u;
        u.Seat(1, 100000);
        u.rules.DealHands(kFixedHands, 6, 6, 4, u.out);
        ASSERT_EQ(u.Send(1, BetText(1, 2, 1000)), Verdict::kMove);
        // One copy for each of the two seats, so the other player sees the bet too.
        ASSERT_EQ(u.out.size(), 2u);
        ASSERT_TRUE(shedhost::DecodeRecordText(u.out[1].body, &bytes) && ReadBet(bytes, &r));
        EXPECT_EQ(r.seat, 1);
        EXPECT_EQ(r.area, 2);
        EXPECT_EQ(r.amount, 1000);
        // Areas are counted from 0 in the record, so index 1 is area 2.
        EXPECT_EQ(r.seatAreaBets[1], 1000);
        EXPECT_EQ(r.areaTotal, u.rules.AreaTotal(2));
        EXPECT_EQ(r.areaTotal2, 1000);
        EXPECT_EQ(r.betRoom, u.rules.BetRoom());
        EXPECT_EQ(r.phase, kBetting);
    }

    // The player who leaves mid-round: its client sends nothing more, the host plays the
    // table's clock on; the bets it placed are paid with the round.
    TEST(BullTableTest, ASeatWhosePlayerLeftKeepsItsBetsAndIsSettled)
    {
        Table t;
        t.Seat(1, 100000);
        t.rules.DealHands(kFixedHands, 1, 2, 8, t.out);
        ASSERT_EQ(t.Send(1, BetText(1, 4, 1000)), Verdict::kMove);
        // Automatic play is switched on for the seat that left, and the clock steps below must not
        // touch the bet it already has.
        t.rules.SetAutoPlay(1, true, t.out);
        while (!t.rules.HandOver())
            t.Clock();
        EXPECT_EQ(t.rules.Settle()[0], 5000);
        t.out.clear();
        // The second argument is the stake; at 1 the units from Settle are coins.
        t.rules.EndHand({5000, 0}, 1, t.out);
        std::string bytes;
        Snapshot s;
        ASSERT_FALSE(t.out.empty());
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out[0].body, &bytes) && ReadSnapshot(bytes, &s));
        EXPECT_EQ(s.state.phase, kSettlement);
        EXPECT_EQ(s.seats[0].areaBets[3], 1000);
        EXPECT_EQ(s.seats[0].counters[0], 1000);
        EXPECT_EQ(s.seats[0].counters[1], 6000);  // the bet back and the win
        // The winning areas are filled in only by the settlement snapshot; during the deal they
        // still read 0.
        EXPECT_EQ(s.state.areaWin[3], 1);
        EXPECT_EQ(s.state.areaWin[1], 0);
        t.out.clear();
        t.rules.ToWaiting(t.out);
        EXPECT_EQ(t.rules.Phase(), kBetweenRounds);
        // Bets last until the table goes back to waiting, so anything that needs them must read
        // them before this step.
        EXPECT_EQ(t.rules.BetOf(1, 4), 0);
    }

    TEST(BullTableTest, TheAutomaticBetSwitchFlipsTheSeatsFlagToldToEverySeat)
    {
        Table t;
        t.rules.DealHands(kFixedHands, 1, 2, 8, t.out);
        // Judge only says which way the switch would go; the flag changes in SetAutoPlay. The same
        // empty message therefore gives On, then Off, then On again as the flag flips.
        tablehost::Judgement j = t.rules.Judge(2, kAutoBetCode, "");
        ASSERT_EQ(j.verdict, Verdict::kAutoPlayOn);
        t.out.clear();
        t.rules.SetAutoPlay(2, true, t.out);
        ASSERT_EQ(t.out.size(), 2u);
        std::string bytes;
        Snapshot s;
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out[0].body, &bytes) && ReadSnapshot(bytes, &s));
        EXPECT_EQ(s.seats[1].autoFlag, kAutoBetFlag);
        EXPECT_EQ(s.seats[0].autoFlag, 0);
        EXPECT_EQ(s.state.phase, kBetting);
        EXPECT_EQ(t.rules.Judge(2, kAutoBetCode, "").verdict, Verdict::kAutoPlayOff);
        // The other seat's switch is untouched, so the flag belongs to the seat and not to the
        // table.
        EXPECT_EQ(t.rules.Judge(1, kAutoBetCode, "").verdict, Verdict::kAutoPlayOn);
        t.out.clear();
        t.rules.SetAutoPlay(2, false, t.out);
        // The second record is read this time, which shows that the change also reaches the seat
        // that flipped the switch.
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out[1].body, &bytes) && ReadSnapshot(bytes, &s));
        EXPECT_EQ(s.seats[1].autoFlag, 0);
        EXPECT_EQ(t.rules.Judge(2, kAutoBetCode, "").verdict, Verdict::kAutoPlayOn);
    }

    TEST(BullTableTest, TheReviewAnswersTheLastRoundToItsAsker)
    {
        Table t;
        t.Seat(1, 100000);
        t.rules.DealHands(kFixedHands, 1, 2, 8, t.out);
        ReviewRecord ask;
        ask.seat = 1;
        ASSERT_EQ(t.Send(1, Text(WriteReview(ask))), Verdict::kMove);
        std::string bytes;
        ReviewRecord r;
        // Only the asker is answered, unlike a bet, which goes to both seats.
        ASSERT_EQ(t.out.size(), 1u);
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out[0].body, &bytes) && ReadReview(bytes, &r));
        EXPECT_EQ(r.cards[0], 0);  // no round yet
        ASSERT_EQ(t.Send(1, BetText(1, 2, 1000)), Verdict::kMove);
        while (!t.rules.HandOver())
            t.Clock();
        // The round enters the review at EndHand. Asked before that, the review still had zeros
        // for cards.
        t.rules.EndHand(t.rules.Settle(), 1, t.out);
        ASSERT_EQ(t.Send(1, Text(WriteReview(ask))), Verdict::kMove);
        ASSERT_TRUE(shedhost::DecodeRecordText(t.out[0].body, &bytes) && ReadReview(bytes, &r));
        EXPECT_EQ(r.cards[0], C(0, 10));
        // Five cards to a hand, so index 20 is the first card of the banker, the fifth hand.
        EXPECT_EQ(r.cards[20], C(2, 2));
        EXPECT_EQ(r.handTypes[0], kBullBull);
        EXPECT_EQ(r.handTypes[3], kFourOfAKind);
        // This is the code and not the bull number, though for the banker's bull 7 they agree: 14
        // - 7 = 7.
        EXPECT_EQ(r.handTypes[4], 7);
        // The 1000 on area 2 loses at the banker's multiple of 2. With no other bet placed, the
        // total below is the same.
        EXPECT_EQ(r.values2[1], -2000);
        EXPECT_EQ(r.value3, -2000);
    }

    TEST(BullTableTest, WholeRoundsOfTheHouseBettorsBalance)
    {
        Table t(1);
        // Without coins the only player stays out, so the bets in these rounds are those of the
        // house bettors.
        t.Seat(1, 0);
        // The one table is used for all forty rounds, so bets or results left over from an earlier
        // round would upset the sums.
        for (uint64_t seed = 1; seed <= 40; ++seed)
        {
            tablehost::DealRandom random(seed);
            t.rules.Deal(random, t.out);
            while (!t.rules.HandOver())
                t.Clock();
            int64_t nets = 0;
            for (int s = 1; s <= t.rules.WireSeats(); ++s)
            {
                int64_t total = 0;
                for (int a = 1; a <= kAreas; ++a)
                    total += t.rules.BetOf(s, a);
                // No loss passes five times the bets.
                EXPECT_GE(t.rules.NetOf(s), -total * kMostMultiple);
                nets += t.rules.NetOf(s);
            }
            // What the bettors win the house loses and the other way round, so the two add up to
            // zero in each round.
            EXPECT_EQ(nets, -t.rules.HouseTake());
            // The order matters: the round is settled and ended while its bets are still there,
            // and ToWaiting then clears them for the next deal.
            t.rules.EndHand(t.rules.Settle(), 1, t.out);
            t.rules.ToWaiting(t.out);
        }
    }

    TEST(BullTableTest, TheCatalogueRowMustPayInCoins)
    {
        tablehost::TableGame game;
        game.seats = 5;
        // A level is given as stake, least coins and most coins; the two differ only in their coin
        // limits.
        game.levels = {{1, 0, 100000}, {1, 5000, 500000}};
        std::string why;
        EXPECT_TRUE(BullSuits(game, &why));
        // One level with another stake is enough to refuse the whole row, and the refusal has to
        // come with a reason in words.
        game.levels[1].stake = 50;
        EXPECT_FALSE(BullSuits(game, &why));
        EXPECT_FALSE(why.empty());
    }
}
