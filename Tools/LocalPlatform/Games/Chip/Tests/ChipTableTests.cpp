// The chip table on the host: five-card hands, the deal and what each seat sees, looks, stakes,
// comparisons and folds, the records a tampered client may send, the tenth round's comparison,
// the settlement, the winner's show and whole hands of bots.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace chip_table_tests
{
    using namespace chiphost;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // A card from its suit (0 diamonds .. 3 spades) and rank (1 the ace .. 13 the king).
    int C(int suit, int rank) { return suit * 13 + rank; }
    // The value is multiplied by 13 in C, so these numbers are part of the card code: C(D, 1) is
    // 1, C(D, 13) is 13, C(Cl, 1) is 14 and C(S, 13) is 52. No card is ever 0, which lets the
    // tests below read 0 as a card not shown.
    enum Suit
    {
        D = 0,
        Cl = 1,
        H = 2,
        S = 3,
    };

    // [SECTION] Hands
    TEST(ChipHandsTest, TypesFromHighCardToStraightFlush)
    {
        struct Case
        {
            Hand hand;
            HandType type;
            const char* what;
        };
        // The ace is tried at both ends of a run, and the queen-to-three row makes sure a run
        // can't pass through it. Three nines appear with and without a second pair, so the full
        // house must be told apart from plain three of a kind.
        const Case cases[] = {
            {{C(D, 2), C(Cl, 5), C(H, 9), C(S, 11), C(D, 13)}, kHighCard, "nothing"},
            {{C(D, 9), C(Cl, 9), C(H, 2), C(S, 5), C(D, 13)}, kPair, "a pair"},
            {{C(D, 9), C(Cl, 9), C(H, 5), C(S, 5), C(D, 13)}, kTwoPairs, "two pairs"},
            {{C(D, 9), C(Cl, 9), C(H, 9), C(S, 5), C(D, 13)}, kThreeOfAKind, "three nines"},
            {{C(D, 5), C(Cl, 6), C(H, 7), C(S, 8), C(D, 9)}, kStraight, "five to nine"},
            {{C(D, 10), C(Cl, 11), C(H, 12), C(S, 13), C(D, 1)}, kStraight, "ten to ace"},
            {{C(D, 1), C(Cl, 2), C(H, 3), C(S, 4), C(D, 5)}, kStraight, "ace to five"},
            {{C(D, 12), C(Cl, 13), C(H, 1), C(S, 2), C(D, 3)}, kHighCard, "queen to three does not run"},
            {{C(H, 2), C(H, 6), C(H, 9), C(H, 11), C(H, 13)}, kFlush, "hearts"},
            {{C(D, 9), C(Cl, 9), C(H, 9), C(S, 5), C(D, 5)}, kFullHouse, "nines over fives"},
            {{C(D, 9), C(Cl, 9), C(H, 9), C(S, 9), C(D, 5)}, kFourOfAKind, "four nines"},
            {{C(S, 9), C(S, 10), C(S, 11), C(S, 12), C(S, 13)}, kStraightFlush, "spades nine to king"},
            {{C(Cl, 1), C(Cl, 2), C(Cl, 3), C(Cl, 4), C(Cl, 5)}, kStraightFlush, "clubs ace to five"},
        };
        // EXPECT rather than ASSERT, so one wrong row doesn't hide the ones after it; the row's
        // text says which one failed.
        for (const Case& c : cases)
            EXPECT_EQ(TypeOf(c.hand), c.type) << c.what;
    }

    TEST(ChipHandsTest, AHigherTypeWinsAndATieGoesToTheHighestCardThenItsSuit)
    {
        struct Case
        {
            Hand a, b;
            bool aWins;
            const char* what;
        };
        // Each row settles one step of the ordering: type first, then the highest card, then that
        // card's suit. In the third row both pairs are nines, so a's king meets b's ace and b
        // wins. In the fifth, both are straights, and the ace of the low run still counts above
        // the ten.
        const Case cases[] = {
            {{C(D, 2), C(Cl, 2), C(H, 3), C(S, 4), C(D, 6)}, {C(D, 1), C(Cl, 13), C(H, 9), C(S, 5), C(H, 3)}, true, "a pair of twos over ace high"},
            {{C(D, 2), C(Cl, 2), C(H, 3), C(S, 3), C(D, 6)}, {C(D, 1), C(Cl, 1), C(H, 13), C(S, 12), C(H, 4)}, true, "two pairs over a pair of aces"},
            {{C(D, 9), C(Cl, 9), C(H, 2), C(S, 5), C(D, 13)}, {C(H, 9), C(S, 9), C(Cl, 2), C(D, 5), C(Cl, 1)}, false, "equal pairs: the ace high wins"},
            {{C(D, 9), C(Cl, 9), C(H, 2), C(S, 5), C(S, 13)}, {C(H, 9), C(S, 9), C(Cl, 2), C(D, 5), C(H, 13)}, true, "the same king high: spades over hearts"},
            {{C(D, 1), C(Cl, 2), C(H, 3), C(S, 4), C(D, 5)}, {C(D, 6), C(Cl, 7), C(H, 8), C(S, 9), C(H, 10)}, true, "the ace to five runs with the ace its highest card"},
            {{C(H, 2), C(H, 6), C(H, 9), C(H, 11), C(H, 13)}, {C(D, 10), C(Cl, 11), C(H, 12), C(S, 13), C(D, 1)}, true, "a flush over a straight"},
        };
        for (const Case& c : cases)
        {
            // Both orders are checked because one alone would let a draw through: if CompareHands
            // gave 0 for a row where b should win, this line would pass and only the next would
            // fail.
            EXPECT_EQ(CompareHands(c.a, c.b) > 0, c.aWins) << c.what;
            EXPECT_EQ(CompareHands(c.b, c.a) > 0, !c.aWins) << c.what;
        }
    }

    // [SECTION] The table
    std::string Text(const std::string& bytes) { return shedhost::EncodeRecordText(bytes); }

    // What came of one message. For a refused one, applied stays false and out holds what Refuse
    // wrote; otherwise out holds what Apply sent to the seats.
    struct Sent
    {
        tablehost::Judgement judgement;
        bool applied = false;
        Outbox out;
    };
    // Takes a record the whole way a client's message goes: encoded to text, judged, then applied
    // or refused. The table is changed by this call, so the order of Send calls in a test is the
    // order of play.
    Sent Send(ChipTable& t, int seat, const std::string& bytes)
    {
        Sent s;
        s.judgement = t.Judge(seat, kTableMessageCode, Text(bytes));
        // The verdict and applied are kept apart because Apply can still return false for a move
        // that Judge let through.
        if (s.judgement.verdict == Verdict::kMove)
            s.applied = t.Apply(seat, s.judgement.move, s.out);
        else
            t.Refuse(seat, s.judgement, s.out);
        return s;
    }
    // The amount is what the seat pays, not the level: at level 2 a seat that hasn't looked sends
    // 2 and one that has sends 4. The step is read when the record is built, so a record kept
    // across a later move may be out of date.
    std::string Stake(const ChipTable& t, int seat, int32_t amount) { return WriteStake({seat, amount, 0, 0, t.Step(), seat}); }
    std::string Compare(const ChipTable& t, int seat, int target, int32_t mode)
    {
        CompareRecord r;
        r.seat = seat;
        r.target = target;
        // The current step goes in for the same reason as in Stake. The fields not set here keep
        // CompareRecord's defaults; the host fills in the winner and the amount when it answers.
        r.step = t.Step();
        r.mode = mode;
        return WriteCompare(r);
    }

    // Finds the newest table a seat was sent, so a test sees what that player would see last and
    // not the table's inner state.
    TableRecord LastTableTo(const Outbox& out, int seat)
    {
        TableRecord r;
        // Walks from the back since one Outbox may hold several tables for the same seat, as after
        // a deal.
        for (auto it = out.rbegin(); it != out.rend(); ++it)
        {
            std::string bytes;
            // Messages with a plain id are passed over before decoding, and ReadTable's result
            // sorts tables from the other records.
            if (it->seat == seat && !it->plainId && shedhost::DecodeRecordText(it->body, &bytes) && ReadTable(bytes, &r))
                return r;
        }
        // ASSERT macros need a function returning void, so the failure is only recorded here, and
        // the caller goes on with whatever r holds.
        ADD_FAILURE() << "no table to seat " << seat;
        return r;
    }

    // Seat 1: a pair of nines; seat 2: ace high; seat 3: three kings.
    const std::vector<int> kPack = {C(D, 9), C(Cl, 9), C(H, 2), C(S, 4), C(D, 6),   C(D, 1), C(Cl, 11), C(H, 8), C(S, 5), C(D, 3),
                                    C(D, 13), C(Cl, 13), C(H, 13), C(S, 7), C(H, 4)};

    TEST(ChipTableTest, TheDealPutsInTheAnteAndShowsEachSeatNoCardsTillItLooks)
    {
        ChipTable t(3);
        Outbox out;
        // The pack is dealt in runs of five: seat s gets the cards from index 5 * (s - 1), so seat
        // 2 starts at index 5 and seat 3 at index 10.
        t.DealCards(kPack, 1, out);
        ASSERT_EQ(out.size(), 9u);  // ante, deal and first turn, to each seat
        const TableRecord seen = LastTableTo(out, 2);
        EXPECT_EQ(seen.state.phase, kStakingPhase);
        EXPECT_EQ(seen.state.turnSeat, 1);
        EXPECT_EQ(seen.state.round, 1);
        EXPECT_EQ(seen.state.anteAmount, kAnte);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(seen.seats[s].total, kAnte);
        // Covers every seat's places, seat 2's own included: before looking, a player isn't told
        // even its own hand.
        for (uint8_t card : seen.state.cards)
            EXPECT_EQ(card, 0);
        // Seat 2 looks (out of turn: a look is free): it sees its own cards and type, no others.
        Sent look = Send(t, 2, WriteLook({2}));
        ASSERT_TRUE(look.applied);
        const TableRecord mine = LastTableTo(look.out, 2);
        for (int k = 0; k < 5; ++k)
        {
            // The table lays cards out as the pack does, five to a seat. With k = 0, index 5 must
            // be the ace of diamonds, while 0 and 10, the first cards of seats 1 and 3, stay
            // hidden.
            EXPECT_EQ(mine.state.cards[5 + k], kPack[(size_t)5 + k]);
            EXPECT_EQ(mine.state.cards[k], 0);
            EXPECT_EQ(mine.state.cards[10 + k], 0);
        }
        // Arrays by seat start at 0 while seats start at 1, so index 1 is seat 2.
        EXPECT_EQ(mine.state.handTypes[1], kHighCard);
        EXPECT_EQ(mine.seats[1].looked, 1);
        // A second look by the same seat is refused.
        EXPECT_EQ(Send(t, 2, WriteLook({2})).judgement.verdict, Verdict::kRefused);
    }

    TEST(ChipTableTest, StakesAreAtTheLevelOrOneUpAndTwiceTheLevelAfterLooking)
    {
        ChipTable t(3);
        Outbox out;
        t.DealCards(kPack, 1, out);
        struct Case
        {
            int seat;
            std::string record;
            bool taken;
            const char* what;
        };
        // Seat 1 hasn't looked, so paying 2 means level 2, one above the opening level.
        ASSERT_TRUE(Send(t, 1, Stake(t, 1, 2)).applied);  // level 2
        EXPECT_EQ(t.Level(), 2);
        ASSERT_TRUE(Send(t, 2, WriteLook({2})).applied);
        // Differs from a good stake only in its step: 4 is the right amount for seat 2 at level 2
        // after looking, so the step alone must be what gets it refused.
        const std::string stale = WriteStake({2, 4, 0, 0, t.Step() - 1, 2});
        // All the records are built before the first is sent. That works because a refusal leaves
        // the step alone, and it is why the one stake that is taken must come last: it moves the
        // turn on and raises the level, and rows after it would be judged against another state.
        const Case cases[] = {
            {2, Stake(t, 2, 2), false, "a looked seat's level 1: below the level"},
            {2, Stake(t, 2, 5), false, "an odd amount after looking"},
            {2, Stake(t, 2, 8), false, "level 4: two up"},
            {2, stale, false, "an earlier step"},
            {3, Stake(t, 3, 2), false, "out of turn"},
            {2, Stake(t, 1, 4), false, "for another seat"},
            {2, Stake(t, 2, 6), true, "level 3 after looking: 6"},
        };
        for (const Case& c : cases)
        {
            // The table as the sending seat sees it is kept as bytes, so the comparison after a
            // refusal covers the whole record without naming its fields.
            const std::string before = WriteTable(t.TableFor(c.seat));
            Sent s = Send(t, c.seat, c.record);
            EXPECT_EQ(s.applied, c.taken) << c.what;
            if (c.taken)
                continue;
            // A refusal answers with two messages, the second of them with a plain id. The ASSERT
            // guards the index on the next line.
            ASSERT_EQ(s.out.size(), 2u) << c.what;
            EXPECT_TRUE(s.out[1].plainId) << c.what;
            EXPECT_EQ(WriteTable(t.TableFor(c.seat)), before) << c.what;
        }
        EXPECT_EQ(t.Level(), 3);
        // The ante plus the one stake: looking itself costs nothing.
        EXPECT_EQ(t.EntryOf(2).total, kAnte + 6);
        EXPECT_EQ(t.EntryOf(2).lastStake, 6);
        EXPECT_EQ(t.TurnSeat(), 3);
    }

    TEST(ChipTableTest, AComparisonPutsTheLowerHandOutAndTheLastSeatInWinsEveryTotal)
    {
        ChipTable t(3);
        Outbox out;
        t.DealCards(kPack, 1, out);
        // Seat 1 has the turn here, but nobody has staked yet, so even asking to choose a target
        // is refused.
        EXPECT_EQ(Send(t, 1, Compare(t, 1, 2, CompareRecord::kChoosing)).judgement.verdict, Verdict::kRefused) << "before a first stake";
        ASSERT_TRUE(Send(t, 1, Stake(t, 1, 1)).applied);
        ASSERT_TRUE(Send(t, 2, WriteFold({2, 3})).applied);
        // Seat 3 hasn't looked, so 2 raises the level to 2; that sets the price of seat 1's
        // comparison below.
        ASSERT_TRUE(Send(t, 3, Stake(t, 3, 2)).applied);
        EXPECT_EQ(t.SceneSecondsAfterMove(), 0.0) << "a stake has no scene";
        EXPECT_EQ(Send(t, 1, Compare(t, 1, 2, CompareRecord::kResult)).judgement.verdict, Verdict::kRefused) << "a folded seat";
        EXPECT_EQ(Send(t, 1, Compare(t, 1, 1, CompareRecord::kResult)).judgement.verdict, Verdict::kRefused) << "itself";
        EXPECT_EQ(Send(t, 1, Compare(t, 1, 3, 7)).judgement.verdict, Verdict::kRefused) << "a mode of no meaning";
        // Choosing is only announced: the target is 0, the one message goes back to seat 1, and
        // the turn stays there, so the same seat can send the result next.
        Sent choose = Send(t, 1, Compare(t, 1, 0, CompareRecord::kChoosing));
        ASSERT_TRUE(choose.applied);
        ASSERT_EQ(choose.out.size(), 1u);
        EXPECT_EQ(choose.out[0].seat, 1);
        // Seat 1's nines against seat 3's kings: seat 1 is out, seat 3 the last one in.
        Sent result = Send(t, 1, Compare(t, 1, 3, CompareRecord::kResult));
        ASSERT_TRUE(result.applied);
        EXPECT_EQ(t.SceneSecondsAfterMove(), kCompareSceneSeconds) << "the table waits for the comparison's scene";
        // One message to each seat, the folded one included.
        ASSERT_EQ(result.out.size(), 3u);
        std::string bytes;
        CompareRecord told;
        ASSERT_TRUE(shedhost::DecodeRecordText(result.out[0].body, &bytes) && ReadCompare(bytes, &told));
        // The record sent to the seats carries the host's outcome. Seat 1 pays 2, the level for a
        // seat that hasn't looked. With seat 2 folded and seat 1 beaten, only seat 3 is left, so
        // finishing is 1.
        EXPECT_EQ(told.winner, 3);
        EXPECT_EQ(told.amount, 2);
        EXPECT_EQ(told.finishing, 1);
        // 1 marks the seat that lost the comparison and 2 the one that won it.
        EXPECT_EQ(t.EntryOf(1).compareResult, 1);
        EXPECT_EQ(t.EntryOf(3).compareResult, 2);
        ASSERT_TRUE(t.HandOver());
        EXPECT_EQ(t.Winner(), 3);
        // Seat 1 put in 1 + 1 + 2, seat 2 the ante, seat 3 1 + 2.
        EXPECT_EQ(t.Settle(), (std::vector<int64_t>{-4, -1, 5}));
        Outbox end;
        // Settle counts in stake units, while EndHand is given score changes already multiplied,
        // here by 10: -4 becomes -40. The scoreChange fields checked below must carry these values
        // as given.
        t.EndHand({-40, -10, 50}, 10, end);
        const TableRecord last = LastTableTo(end, 1);
        EXPECT_EQ(last.state.phase, kSettlementPhase);
        EXPECT_EQ(last.state.winnerSeat, 3);
        EXPECT_EQ(last.seats[0].scoreChange, -40);
        EXPECT_EQ(last.seats[2].scoreChange, 50);
        // Index 10 is seat 3's first card. The table was sent to seat 1, so hands hidden during
        // play are now open to the other seats.
        EXPECT_EQ(last.state.cards[10], kPack[10]) << "every hand at the end";
        EXPECT_EQ(last.state.handTypes[2], kThreeOfAKind);
        // The winner may show the hand once; nobody else.
        EXPECT_EQ(Send(t, 1, WriteShow({1, 0, 0})).judgement.verdict, Verdict::kRefused);
        Sent show = Send(t, 3, WriteShow({3, 0, 0}));
        ASSERT_TRUE(show.applied);
        // The comparison's scene time must not linger after a later move that has no scene.
        EXPECT_EQ(t.SceneSecondsAfterMove(), 0.0);
        ShowRecord shown;
        ASSERT_TRUE(shedhost::DecodeRecordText(show.out[0].body, &bytes) && ReadShow(bytes, &shown));
        EXPECT_EQ(shown.handType, kThreeOfAKind);
        EXPECT_EQ(Send(t, 3, WriteShow({3, 0, 0})).judgement.verdict, Verdict::kRefused);
        Outbox waiting;
        // Back in the waiting phase the totals are cleared, so settling again gives nothing to pay
        // out twice.
        t.ToWaiting(waiting);
        EXPECT_EQ(LastTableTo(waiting, 2).state.phase, kWaitingPhase);
        EXPECT_EQ(t.Settle(), (std::vector<int64_t>{0, 0, 0}));
    }

    TEST(ChipTableTest, RecordsThatAreNoMoveAreRefusedAndChangeNothing)
    {
        ChipTable t(3);
        Outbox out;
        EXPECT_EQ(Send(t, 1, WriteLook({1})).judgement.verdict, Verdict::kRefused) << "no hand yet";
        t.DealCards(kPack, 1, out);
        TableRecord whole;
        // The first two are raw bytes that make no acceptable move. The last two are well formed
        // and fail for who sends them: seat 1 has the turn, so its fold is refused because it
        // names seat 2.
        const std::string cases[] = {
            std::string(16, '\0'),
            std::string(3, '\1'),
            WriteTable(whole),  // the table is the host's to write
            WriteFold({2, 3}),  // another seat's fold
        };
        for (const std::string& bytes : cases)
        {
            const std::string before = WriteTable(t.TableFor(1));
            EXPECT_EQ(Send(t, 1, bytes).judgement.verdict, Verdict::kRefused) << bytes.size();
            EXPECT_EQ(WriteTable(t.TableFor(1)), before) << bytes.size();
        }
        // Judge is called directly because Send would encode the text first and so make it valid.
        EXPECT_EQ(t.Judge(1, kTableMessageCode, "not base64!").verdict, Verdict::kRefused);
        // The look itself would be allowed for seat 1 now, so only the message code can be the
        // reason.
        EXPECT_EQ(t.Judge(1, 5007, Text(WriteLook({1}))).verdict, Verdict::kRefused);
    }

    TEST(ChipTableTest, AfterTheTenthRoundEverySeatStillInIsComparedAndTheBestHandWins)
    {
        ChipTable t(3);
        Outbox out;
        t.DealCards(kPack, 1, out);
        int moves = 0;
        // The cap keeps a table that never finishes from hanging the test; the ASSERT after the
        // loop then reports it.
        while (!t.HandOver() && moves < 100)
        {
            const int seat = t.TurnSeat();
            // Nobody looks, so the amount equals the level, and staking exactly the level never
            // raises it. No seat drops out either, which is why each round takes three moves and
            // the total can be checked exactly.
            ASSERT_TRUE(Send(t, seat, Stake(t, seat, t.Level())).applied) << moves;
            ++moves;
        }
        ASSERT_TRUE(t.HandOver());
        EXPECT_EQ(moves, 3 * kMostRounds);
        EXPECT_EQ(t.Winner(), 3) << "three kings";
        int64_t sum = 0;
        // What the losers pay must be what the winner gets, whoever wins.
        for (int64_t u : t.Settle())
            sum += u;
        EXPECT_EQ(sum, 0);
    }

    TEST(ChipTableTest, ASeatWhosePlayerWentFoldsAtItsTurn)
    {
        ChipTable t(3);
        Outbox out;
        t.DealCards(kPack, 1, out);
        t.SetAutoPlay(1, true, out);
        // Seat 1 has the turn, so this is the move the host would play for the absent player. It
        // goes straight to Apply, since a move made by the host isn't a client record to be
        // judged.
        const tablehost::TableMove move = t.BotMove(1);
        EXPECT_EQ(move.kind, kFoldMove);
        ASSERT_TRUE(t.Apply(1, move, out));
        EXPECT_EQ(t.EntryOf(1).folded, 1);
    }

    // Bots' hands from many seeds and seat counts: every bot move is taken, every hand ends and
    // sums to zero, no card is dealt twice.
    TEST(ChipTableTest, WholeHandsOfBotsEndAndSettleToZero)
    {
        for (int seats = 3; seats <= 5; ++seats)
            for (uint64_t seed = 1; seed <= 30; ++seed)
            {
                ChipTable t(seats);
                // The seed fixes the deal; seats and seed are printed on failure so the same hand
                // can be played again.
                tablehost::DealRandom random(seed);
                Outbox out;
                t.Deal(random, out);
                // A set drops repeats, so a card dealt twice makes it smaller than five times the
                // seats, for instance 24 instead of 25 with five seats.
                std::set<int> dealt;
                for (int s = 1; s <= seats; ++s)
                    dealt.insert(t.HandOf(s).begin(), t.HandOf(s).end());
                EXPECT_EQ(dealt.size(), (size_t)(5 * seats));
                int moves = 0;
                while (!t.HandOver() && moves < 500)
                {
                    const int seat = t.TurnSeat();
                    // ASSERT stops the whole test at the first move not taken, since the hand
                    // can't go on from there and the loop would only run to its cap.
                    ASSERT_TRUE(t.Apply(seat, t.BotMove(seat), out)) << seats << " " << seed;
                    ++moves;
                }
                ASSERT_TRUE(t.HandOver()) << seats << " " << seed;
                int64_t sum = 0;
                for (int64_t u : t.Settle())
                    sum += u;
                EXPECT_EQ(sum, 0) << seats << " " << seed;
            }
    }
}
