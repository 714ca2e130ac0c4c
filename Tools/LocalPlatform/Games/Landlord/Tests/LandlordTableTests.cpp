// The landlord table on the host: bidding, doubling, plays and passes, wild cards, refusals,
// the round's end, no-shuffle deals, a returning seat and whole hands of bots, driven by the
// actions a client sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tools/LocalPlatform/Games/Landlord/LandlordBot.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/Games/Landlord/Tests/LandlordTestSupport.h"

namespace landlord_table_tests
{
    using namespace landlord_test;
    using landlordhost::LandlordTable;
    using landlordhost::LandlordVariant;
    using landlordhost::Phase;
    using tablehost::Outbox;
    using tablehost::Verdict;

    constexpr int32_t kCode = landlordhost::kTableMessageCode;

    LandlordVariant Variant(int seats, bool wild = false, bool noShuffle = false)
    {
        LandlordVariant v;
        v.seats = seats;
        v.wild = wild;
        v.noShuffle = noShuffle;
        return v;
    }

    // The action judged and, when taken, applied; the messages it made.
    struct Sent
    {
        tablehost::Judgement judgement;
        bool applied = false;
        Outbox out;
    };
    Sent Send(LandlordTable& table, int seat, const std::string& body)
    {
        Sent s;
        s.judgement = table.Judge(seat, kCode, body);
        if (s.judgement.verdict == Verdict::kMove)
            s.applied = table.Apply(seat, s.judgement.move, s.out);
        else
            table.Refuse(seat, s.judgement, s.out);
        return s;
    }

    Read LastTo(const Outbox& out, int seat)
    {
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (it->seat == seat)
                return ReadMessage(it->body);
        return Read();
    }

    void Bid(LandlordTable& t, int seat, int bid) { ASSERT_TRUE(Send(t, seat, Action(seat - 1, 1001, bid + 6)).applied) << seat; }

    // Seat 1 bids 3, nobody doubles: seat 1 leads.
    void ToPlay(LandlordTable& t)
    {
        Bid(t, 1, 3);
        for (int k = 0; k < t.SeatCount(); ++k)
            ASSERT_TRUE(Send(t, t.TurnSeat(), Action(t.TurnSeat() - 1, 1009, 0)).applied);
        ASSERT_EQ(t.CurrentPhase(), Phase::kPlaying);
    }

    struct BiddingCase
    {
        const char* name;
        int seats;
        std::vector<int> bids;  // from seat 1 on
        int landlord;           // 0: all passed, a deal again
        int bid;
    };

    TEST(LandlordTableTest, BiddingEndsAtAThreeOrAfterOneRoundAndAllPassingDealsAgain)
    {
        const BiddingCase cases[] = {
            {"1, 0, 2: seat 3 at 2", 3, {1, 0, 2}, 3, 2},
            {"a 3 ends it at once", 3, {3}, 1, 3},
            {"1, 2, 0: seat 2 at 2", 3, {1, 2, 0}, 2, 2},
            {"0, 0, 1: seat 3 at 1", 3, {0, 0, 1}, 3, 1},
            {"0, 3 ends it", 3, {0, 3}, 2, 3},
            {"all pass", 3, {0, 0, 0}, 0, 0},
            {"four seats: 0, 1, 0, 0", 4, {0, 1, 0, 0}, 2, 1},
            {"four seats, all pass", 4, {0, 0, 0, 0}, 0, 0},
        };
        for (const BiddingCase& c : cases)
        {
            LandlordTable t(Variant(c.seats));
            Outbox out;
            t.DealCards(Arrange(c.seats, {}), 1, out);
            const int perSeat = landlordhost::LayoutFor(c.seats).perSeat, bottom = landlordhost::LayoutFor(c.seats).bottom;
            ASSERT_EQ(ReadMessage(out.front().body).next, 30) << c.name;  // seat 0's +30 prompt
            Sent last;
            for (size_t k = 0; k < c.bids.size(); ++k)
            {
                last = Send(t, (int)k + 1, Action((int)k, 1001, c.bids[k] + 6));
                ASSERT_TRUE(last.applied) << c.name << " bid " << k;
            }
            const Read told = LastTo(last.out, 1);
            if (c.landlord == 0)
            {
                EXPECT_EQ(told.type, 1004) << c.name;
                EXPECT_EQ(told.next, 30) << c.name;
                EXPECT_EQ(t.Deals(), 2) << c.name;
                EXPECT_EQ(t.CurrentPhase(), Phase::kBidding) << c.name;
                EXPECT_EQ(t.TurnSeat(), 1) << c.name;
                continue;
            }
            EXPECT_EQ(t.Landlord(), c.landlord) << c.name;
            EXPECT_EQ(t.HighestBid(), c.bid) << c.name;
            EXPECT_EQ(told.type, 1001) << c.name;
            EXPECT_EQ(told.seat, (int)c.bids.size() - 1) << c.name;
            EXPECT_EQ(told.result, c.bids.back() + 6) << c.name;
            EXPECT_EQ(told.next, c.landlord - 1 + 20) << c.name;  // the landlord's double prompt
            EXPECT_EQ(told.level, c.bid) << c.name;
            EXPECT_EQ((int)told.extra.size(), bottom) << c.name;
            ASSERT_EQ((int)told.players.size(), c.seats) << c.name;
            for (const Read::Player& p : told.players)
            {
                EXPECT_EQ(p.isLandlord, p.seat == c.landlord - 1) << c.name;
                EXPECT_EQ((int)p.hand.size(), perSeat + (p.isLandlord ? bottom : 0)) << c.name;
            }
            EXPECT_EQ(told.wild, -1) << c.name;
        }
    }

    TEST(LandlordTableTest, EachBidIsToldWithTheNextPromptAndTheHighestBid)
    {
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(Arrange(3, {}), 1, out);
        ASSERT_EQ(out.size(), 3u);  // one deal to each seat
        const Read deal = ReadMessage(out[0].body);
        EXPECT_EQ(deal.type, 1006);
        ASSERT_EQ(deal.players.size(), 3u);
        for (const Read::Player& p : deal.players)
            EXPECT_EQ(p.hand.size(), 17u);
        const Sent first = Send(t, 1, Action(0, 1001, 7));
        ASSERT_TRUE(first.applied);
        ASSERT_EQ(first.out.size(), 3u);
        const Read bid = LastTo(first.out, 2);
        EXPECT_EQ(bid.type, 1001);
        EXPECT_EQ(bid.seat, 0);
        EXPECT_EQ(bid.result, 7);
        EXPECT_EQ(bid.next, 31);
        EXPECT_EQ(bid.level, 1);
        EXPECT_TRUE(bid.extra.empty());  // no bottom cards before the landlord is named
    }

    TEST(LandlordTableTest, DoublingGoesRoundFromTheLandlordOnceAndHeLeads)
    {
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(Arrange(3, {}), 1, out);
        Bid(t, 1, 1);
        Bid(t, 2, 2);
        Bid(t, 3, 0);
        ASSERT_EQ(t.Landlord(), 2);
        const int order[] = {2, 3, 1};
        const int answers[] = {1, 0, 1};
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(t.TurnSeat(), order[k]);
            EXPECT_EQ(t.TurnCode(), order[k] - 1 + 20);
            EXPECT_EQ(Send(t, order[(k + 1) % 3], Action(order[(k + 1) % 3] - 1, 1009, 1)).judgement.verdict, Verdict::kRefused);
            const Sent s = Send(t, order[k], Action(order[k] - 1, 1009, answers[k]));
            ASSERT_TRUE(s.applied);
            const Read told = LastTo(s.out, 1);
            EXPECT_EQ(told.type, 1009);
            EXPECT_EQ(told.seat, order[k] - 1);
            EXPECT_EQ(told.result, answers[k]);
            EXPECT_EQ(told.next, k < 2 ? order[k + 1] - 1 + 20 : 1);  // then the landlord's (seat 1 from 0) turn
        }
        EXPECT_EQ(t.Doubles(), 2);
        EXPECT_EQ(t.CurrentPhase(), Phase::kPlaying);
        EXPECT_EQ(t.TurnSeat(), 2);
        EXPECT_EQ(t.Standing(), 2);  // he leads
    }

    // Seat 1 (the landlord after ToPlay): 9 9 3 ...; seat 2: 5 5 4 ...; seat 3: 10 10 ...
    std::vector<Card> RefusalDeck()
    {
        return Arrange(3, {{C(r9, 0), C(r9, 1), C(r3, 0), C(rK, 0)}, {C(r5, 0), C(r5, 1), C(r4, 0), C(rQ, 0), C(rQ, 1)}, {C(r10, 0), C(r10, 1)}});
    }

    struct RefusalCase
    {
        const char* name;
        int steps;  // 0 bidding; 1 bid 2 made by seat 1; 2 seat 1 leads; 3 seat 1 led 9 9
        int seat;
        std::string body;
        const char* reason;
    };

    TEST(LandlordTableTest, ATamperedClientsActionsAreRefusedToItAloneAndChangeNothing)
    {
        const std::vector<Card> held5 = {C(r5, 0)}, held9 = {C(r9, 0)}, pair5 = {C(r5, 0), C(r5, 1)},
                                notHeld = {C(r10, 0)}, twice = {C(r9, 0), C(r9, 0)}, wildInPlain = {{r9, 0, 9, -1}}, none = {},
                                mixed = {C(r9, 0), C(r3, 0)};
        const RefusalCase cases[] = {
            {"not JSON", 0, 1, "{\"code\":1001,", "not a card action"},
            {"a member of the wrong type", 0, 1, "{\"code\":\"1001\",\"value\":7}", "not a card action"},
            {"cards that are no list", 0, 1, "{\"code\":1002,\"cards\":5}", "not a card action"},
            {"an action for another seat", 0, 1, Action(1, 1001, 7), "another seat"},
            {"a bid out of turn", 0, 2, Action(1, 1001, 7), "out of turn"},
            {"a bid of a rob code", 0, 1, Action(0, 1001, 1), "no value"},
            {"a bid above 3", 0, 1, Action(0, 1001, 10), "no value"},
            {"a bid below the highest", 1, 2, Action(1, 1001, 7), "not above"},
            {"a bid equal to the highest", 1, 2, Action(1, 1001, 8), "not above"},
            {"a double while bidding", 0, 1, Action(0, 1009, 1), "outside the doubling"},
            {"a play while bidding", 0, 1, Action(0, 1002, -1, &held9), "outside the playing"},
            {"an unknown code", 2, 1, Action(0, 1005, 0), "no code"},
            {"a bid while playing", 2, 1, Action(0, 1001, 9), "outside the bidding"},
            {"a pass while leading", 2, 1, Action(0, 1003, 0), "pass on the lead"},
            {"a play out of turn", 2, 2, Action(1, 1002, -1, &held5), "out of turn"},
            {"a card not held", 2, 1, Action(0, 1002, -1, &notHeld), "not held"},
            {"a card sent twice", 2, 1, Action(0, 1002, -1, &twice), "not held"},
            {"a wild card in a game without", 2, 1, Action(0, 1002, -1, &wildInPlain), "not held"},
            {"no cards", 2, 1, Action(0, 1002, -1, &none), "no cards"},
            {"no combination", 2, 1, Action(0, 1002, -1, &mixed), "no combination"},
            {"a pair that does not beat", 3, 2, Action(1, 1002, -1, &pair5), "does not beat"},
            {"a single on a pair", 3, 2, Action(1, 1002, -1, &held5), "does not beat"},
        };
        for (const RefusalCase& c : cases)
        {
            LandlordTable t(Variant(3));
            Outbox out;
            t.DealCards(RefusalDeck(), 1, out);
            if (c.steps == 1)
                Bid(t, 1, 2);
            if (c.steps >= 2)
                ToPlay(t);
            if (c.steps == 3)
            {
                const std::vector<Card> nines = {C(r9, 0), C(r9, 1)};
                ASSERT_TRUE(Send(t, 1, Action(0, 1002, -1, &nines)).applied) << c.name;
            }
            Outbox before;
            t.Snapshot(1, before);
            const int turnCode = t.TurnCode();
            const Sent s = Send(t, c.seat, c.body);
            EXPECT_EQ(s.judgement.verdict, Verdict::kRefused) << c.name;
            EXPECT_NE(s.judgement.reason.find(c.reason), std::string::npos) << c.name << ": " << s.judgement.reason;
            EXPECT_FALSE(s.judgement.notice.empty()) << c.name;
            // One 1002 with result -1 to the sender, the prompt that stands unchanged.
            ASSERT_EQ(s.out.size(), 1u) << c.name;
            EXPECT_EQ(s.out[0].seat, c.seat) << c.name;
            const Read r = ReadMessage(s.out[0].body);
            EXPECT_EQ(r.type, 1002) << c.name;
            EXPECT_EQ(r.result, -1) << c.name;
            EXPECT_EQ(r.next, turnCode) << c.name;
            EXPECT_EQ(r.text, s.judgement.notice) << c.name;
            if (c.steps == 3)
            {
                EXPECT_EQ(r.seat, 0) << c.name;  // the play that stands is still seat 0's
            }
            Outbox after;
            t.Snapshot(1, after);
            EXPECT_EQ(before[0].body, after[0].body) << c.name;
        }
    }

    TEST(LandlordTableTest, AMoveTheJudgeWouldRefuseIsNotAppliedEither)
    {
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(RefusalDeck(), 1, out);
        ToPlay(t);
        Outbox before;
        t.Snapshot(1, before);
        const tablehost::TableMove moves[] = {
            {1003, {}},                // a pass while leading
            {1002, {0, 5}},            // a natural card standing for another weight
            {1002, {0, 99, 0, 99}},    // one card twice
            {1002, {40, 2}},           // no such card
            {1002, {0}},               // half a card
            {1001, {9}},               // a bid while playing
        };
        for (const tablehost::TableMove& m : moves)
        {
            Outbox o;
            EXPECT_FALSE(t.Apply(1, m, o)) << m.kind;
            EXPECT_TRUE(o.empty());
        }
        EXPECT_FALSE(t.Apply(2, {1002, {0, t.Held(2)[0].weight}}, out));  // out of turn
        Outbox after;
        t.Snapshot(1, after);
        EXPECT_EQ(before[0].body, after[0].body);
    }

    TEST(LandlordTableTest, PlaysAndPassesGoRoundAndTheStandingSeatLeadsAgain)
    {
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(RefusalDeck(), 1, out);
        ToPlay(t);
        const std::vector<Card> nines = {C(r9, 0), C(r9, 1)}, tens = {C(r10, 0), C(r10, 1)};
        Sent s = Send(t, 1, Action(0, 1002, -1, &nines));
        ASSERT_TRUE(s.applied);
        Read r = LastTo(s.out, 3);
        EXPECT_EQ(r.type, 1002);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.next, 1);
        EXPECT_EQ(r.players[0].played, nines);
        EXPECT_EQ(r.players[0].comboType, 2);
        EXPECT_EQ(r.players[0].hand.size(), 18u);
        s = Send(t, 2, Action(1, 1003, 0));
        ASSERT_TRUE(s.applied);
        r = LastTo(s.out, 1);
        EXPECT_EQ(r.type, 1003);
        EXPECT_EQ(r.seat, 1);
        EXPECT_EQ(r.next, 2);
        ASSERT_TRUE(Send(t, 3, Action(2, 1002, -1, &tens)).applied);
        ASSERT_TRUE(Send(t, 1, Action(0, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 2, Action(1, 1003, 0)).applied);
        // Back to seat 3, whose play stands: it leads and may not pass.
        EXPECT_EQ(t.TurnSeat(), 3);
        EXPECT_EQ(t.Standing(), 3);
        EXPECT_EQ(Send(t, 3, Action(2, 1003, 0)).judgement.verdict, Verdict::kRefused);
        const std::vector<Card> low = {t.Held(3).back()};
        EXPECT_TRUE(Send(t, 3, Action(2, 1002, -1, &low)).applied);  // any single leads
    }

    TEST(LandlordTableTest, ASpringHandWithBombsAndADoubleSettlesAsTheScoreSays)
    {
        // Seat 1: 3 to A, two more 5s and three 2s; the bottom: a 2 and both jokers.
        std::vector<Card> one;
        for (int rank : {r3, r4, r5, r6, r7, r8, r9, r10, rJ, rQ, rK, rA})
            one.push_back(C(rank, 0));
        for (const Card& c : {C(r5, 1), C(r5, 2), C(r2, 0), C(r2, 1), C(r2, 2)})
            one.push_back(c);
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(Arrange(3, {one, {}, {}, {C(r2, 3), C(rSJ, 0), C(rBJ, 0)}}), 1, out);
        Bid(t, 1, 3);
        for (int seat : {1, 2, 3})
            ASSERT_TRUE(Send(t, seat, Action(seat - 1, 1009, seat == 2 ? 1 : 0)).applied);
        const std::vector<Card> straight(one.begin(), one.begin() + 12), fives = {C(r5, 1), C(r5, 2)},
                                twos = {C(r2, 0), C(r2, 1), C(r2, 2), C(r2, 3)}, rocket = {C(rSJ, 0), C(rBJ, 0)};
        for (const std::vector<Card>* play : {&straight, &fives, &twos, &rocket})
        {
            const Sent s = Send(t, 1, Action(0, 1002, -1, play));
            ASSERT_TRUE(s.applied) << s.judgement.reason;
            if (play == &rocket)
                break;
            ASSERT_TRUE(Send(t, 2, Action(1, 1003, 0)).applied);
            ASSERT_TRUE(Send(t, 3, Action(2, 1003, 0)).applied);
        }
        ASSERT_TRUE(t.HandOver());
        EXPECT_EQ(t.Winner(), 1);
        EXPECT_EQ(t.Bombs(), 2);
        // 3 (bid) x 4 (two bombs) x 2 (spring) x 2 (one double) = 48 from each farmer.
        EXPECT_EQ(t.Settle(), (std::vector<int64_t>{96, -48, -48}));
        Outbox end;
        t.EndHand({960, -480, -300}, 10, end);
        ASSERT_EQ(end.size(), 3u);
        for (int seat : {1, 2, 3})
        {
            const Read r = LastTo(end, seat);
            EXPECT_EQ(r.type, 1002);
            EXPECT_EQ(r.result, 0);
            EXPECT_EQ(r.seat, 0);
            EXPECT_EQ(r.text, "1-3-2-480-1");  // doubles, bid, bombs, each farmer's coins, spring
            EXPECT_EQ(r.level, seat == 1 ? 960 : seat == 2 ? -480 : -300);
        }
    }

    TEST(LandlordTableTest, FarmersWinningAgainstALandlordWhoPlayedOnceIsASpring)
    {
        // Seat 2 holds a straight of 12 and the rest of its hand in 2s and jokers... it goes
        // out before the landlord (seat 1) plays a second time.
        std::vector<Card> two;
        for (int rank : {r3, r4, r5, r6, r7, r8, r9, r10, rJ, rQ, rK, rA})
            two.push_back(C(rank, 1));
        for (const Card& c : {C(r2, 0), C(r2, 1), C(r2, 2), C(r2, 3), C(rSJ, 0)})
            two.push_back(c);
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(Arrange(3, {{C(r3, 0)}, two, {}, {C(rBJ, 0)}}), 1, out);
        ToPlay(t);
        const std::vector<Card> lead = {C(r3, 0)}, joker = {C(rSJ, 0)}, straight(two.begin(), two.begin() + 12),
                                twos = {C(r2, 0), C(r2, 1), C(r2, 2), C(r2, 3)};
        ASSERT_TRUE(Send(t, 1, Action(0, 1002, -1, &lead)).applied);
        ASSERT_TRUE(Send(t, 2, Action(1, 1002, -1, &joker)).applied);
        // The landlord's big joker is in his hand; he passes, and so does seat 3.
        ASSERT_TRUE(Send(t, 3, Action(2, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 1, Action(0, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 2, Action(1, 1002, -1, &straight)).applied);
        ASSERT_TRUE(Send(t, 3, Action(2, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 1, Action(0, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 2, Action(1, 1002, -1, &twos)).applied);
        ASSERT_TRUE(t.HandOver());
        EXPECT_TRUE(t.Outcome().spring);
        // 3 x 2 (a bomb) x 2 (spring) = 12 to each farmer.
        EXPECT_EQ(t.Settle(), (std::vector<int64_t>{-24, 12, 12}));
    }

    // A table of a wild game whose wild rank is the one asked for (the seeds tried in turn).
    bool WildTable(LandlordTable& t, const std::vector<Card>& deck, int wildRank)
    {
        for (uint64_t seed = 1; seed < 500; ++seed)
        {
            t = LandlordTable(Variant(3, true));
            Outbox out;
            t.DealCards(deck, seed, out);
            Bid(t, 1, 3);
            if (t.WildWeight() == landlordhost::WeightOfRank(wildRank))
                return true;
        }
        return false;
    }

    TEST(LandlordTableTest, WildCardsStandForAnyOrdinaryRank)
    {
        // Seat 1: two 6s and three 8s; seat 2: two Js (the wild rank); seat 3: two 9s and two Js.
        const std::vector<Card> deck = Arrange(3, {{C(r6, 0), C(r6, 1), C(r8, 0), C(r8, 1), C(r8, 2)},
                                                   {C(rJ, 0), C(rJ, 1)},
                                                   {C(r9, 0), C(r9, 1), C(rJ, 2), C(rJ, 3)}});
        LandlordTable t(Variant(3, true));
        ASSERT_TRUE(WildTable(t, deck, rJ));
        for (const Card& c : t.Held(2))
            EXPECT_EQ(c.Wild(), c.rank == rJ);
        for (int seat : {1, 2, 3})
            ASSERT_TRUE(Send(t, seat, Action(seat - 1, 1009, 0)).applied);
        const std::vector<Card> sixes = {C(r6, 0), C(r6, 1)};
        ASSERT_TRUE(Send(t, 1, Action(0, 1002, -1, &sixes)).applied);
        // Two wild cards standing for 7 beat the pair of 6s; they show as 7s, still wild.
        const std::vector<Card> asSevens = {{r7, 0, landlordhost::WeightOfRank(r7), -1}, {r7, 1, landlordhost::WeightOfRank(r7), -1}};
        const std::vector<Card> asJoker = {{rSJ, 0, landlordhost::kWeightSmallJoker, -1}, {rSJ, 1, landlordhost::kWeightSmallJoker, -1}};
        EXPECT_NE(Send(t, 2, Action(1, 1002, -1, &asJoker)).judgement.reason.find("no rank"), std::string::npos);
        const Sent s = Send(t, 2, Action(1, 1002, -1, &asSevens));
        ASSERT_TRUE(s.applied) << s.judgement.reason;
        const Read r = LastTo(s.out, 1);
        EXPECT_EQ(r.players[1].played, asSevens);
        EXPECT_EQ(r.wild, landlordhost::WeightOfRank(rJ));
        EXPECT_EQ(t.Held(2).size(), 15u);
        ASSERT_TRUE(Send(t, 3, Action(2, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 1, Action(0, 1003, 0)).applied);
        const std::vector<Card> lowest = {t.Held(2).back()};
        ASSERT_TRUE(Send(t, 2, Action(1, 1002, -1, &lowest)).applied);
        ASSERT_TRUE(Send(t, 3, Action(2, 1003, 0)).applied);
        ASSERT_TRUE(Send(t, 1, Action(0, 1003, 0)).applied);
        EXPECT_EQ(t.Standing(), 2);

        // A fresh hand: the landlord leads three 8s; two 9s and two wild cards as 9s are a
        // bomb that beats them.
        ASSERT_TRUE(WildTable(t, deck, rJ));
        for (int seat : {1, 2, 3})
            ASSERT_TRUE(Send(t, seat, Action(seat - 1, 1009, 0)).applied);
        const std::vector<Card> eights = {C(r8, 0), C(r8, 1), C(r8, 2)};
        ASSERT_TRUE(Send(t, 1, Action(0, 1002, -1, &eights)).applied);
        ASSERT_TRUE(Send(t, 2, Action(1, 1003, 0)).applied);
        const int nine = landlordhost::WeightOfRank(r9);
        const std::vector<Card> wildBomb = {C(r9, 0), C(r9, 1), {r9, 2, nine, -1}, {r9, 3, nine, -1}};
        const Sent bomb = Send(t, 3, Action(2, 1002, -1, &wildBomb));
        ASSERT_TRUE(bomb.applied) << bomb.judgement.reason;
        EXPECT_EQ(LastTo(bomb.out, 1).players[2].comboType, 0);
        EXPECT_EQ(t.Bombs(), 1);
    }

    struct OptionCase
    {
        const char* options;
        int seats;
        bool wild, noShuffle;
    };

    TEST(LandlordTableTest, TheRoomsOptionTextSetsTheVariant)
    {
        const OptionCase cases[] = {
            {"", 3, false, false},        {"0001", 3, true, false},   {"00001", 3, false, true}, {"00011", 3, true, false},
            {"0010", 4, false, false},    {"0011", 4, true, false},   {"00101", 4, false, true}, {"01101", 4, false, false},
            {"0101", 3, false, false},    {"1", 3, false, false},
        };
        for (const OptionCase& c : cases)
        {
            const LandlordVariant v = landlordhost::VariantOfOptions(c.options);
            EXPECT_EQ(v.seats, c.seats) << c.options;
            EXPECT_EQ(v.wild, c.wild) << c.options;
            EXPECT_EQ(v.noShuffle, c.noShuffle) << c.options;
        }
    }

    // A room's table: its option text picks the variant; the seats stay the catalogue row's.
    TEST(LandlordTableTest, ARoomsTableTakesItsVariantFromTheOptionTextAndItsSeatsFromTheRow)
    {
        tablehost::TableGame game;
        game.seats = 3;
        game.optionText = "0011";  // four seats and wild cards asked for
        std::unique_ptr<tablehost::TableRules> room = landlordhost::MakeLandlordTable(game);
        const LandlordVariant& v = static_cast<const LandlordTable&>(*room).Variant();
        EXPECT_TRUE(v.wild);
        EXPECT_EQ(v.seats, 3);
        EXPECT_EQ(room->SeatCount(), 3);
        game.optionText.clear();
        EXPECT_FALSE(static_cast<const LandlordTable&>(*landlordhost::MakeLandlordTable(game)).Variant().wild);
    }

    // A room's seats follow its options' four-seat character, whatever the row has (no
    // options: the row's); the table made from the room's game then has them.
    TEST(LandlordTableTest, ARoomsSeatsFollowTheOptionTextsFourSeatCharacter)
    {
        for (int row : {3, 4})
        {
            tablehost::TableGame game;
            game.seats = row;
            EXPECT_EQ(landlordhost::LandlordRoomSeats(game), row) << "no options";
        }
        const std::pair<const char*, int> cases[] = {{"0000000", 3}, {"0011000", 4}, {"0110000", 4}, {"0001000", 3}, {"00", 3}};
        for (const auto& [options, seats] : cases)
        {
            tablehost::TableGame game;
            game.seats = 4 - (seats - 3);  // the row has the other count
            game.optionText = options;
            EXPECT_EQ(landlordhost::LandlordRoomSeats(game), seats) << options;
            game.seats = landlordhost::LandlordRoomSeats(game);
            EXPECT_EQ(landlordhost::MakeLandlordTable(game)->SeatCount(), seats) << options;
        }
    }

    TEST(LandlordTableTest, BidsAndDoublesHaveTheShorterClock)
    {
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(Arrange(3, {}), 1, out);
        EXPECT_EQ(t.TurnSeconds(15.0), 10.0);
        Bid(t, 1, 3);
        EXPECT_EQ(t.TurnSeconds(15.0), 10.0);
        for (int seat : {1, 2, 3})
            ASSERT_TRUE(Send(t, seat, Action(seat - 1, 1009, 0)).applied);
        EXPECT_EQ(t.TurnSeconds(15.0), 15.0);
    }

    TEST(LandlordTableTest, AReturningSeatIsSentTheWholeTable)
    {
        LandlordTable t(Variant(3));
        Outbox out;
        t.DealCards(Arrange(3, {}), 1, out);
        Bid(t, 1, 2);
        Outbox during;
        t.Snapshot(2, during);
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].seat, 2);
        Read r = ReadMessage(during[0].body);
        EXPECT_EQ(r.type, 1008);
        EXPECT_EQ(r.next, 31);
        EXPECT_EQ(r.level, 2);
        EXPECT_TRUE(r.extra.empty());  // the bottom stays hidden while bidding
        ASSERT_EQ(r.players.size(), 3u);
        Bid(t, 2, 0);
        Bid(t, 3, 0);
        for (int seat : {1, 2, 3})
            ASSERT_TRUE(Send(t, seat, Action(seat - 1, 1009, 0)).applied);
        const std::vector<Card> low = {t.Held(1).back()};
        ASSERT_TRUE(Send(t, 1, Action(0, 1002, -1, &low)).applied);
        Outbox playing;
        t.Snapshot(3, playing);
        r = ReadMessage(playing[0].body);
        EXPECT_EQ(r.seat, 0);  // the play that stands
        EXPECT_EQ(r.next, 1);
        EXPECT_EQ(r.extra, t.Bottom());
        EXPECT_TRUE(r.players[0].isLandlord);
        EXPECT_EQ(r.players[0].played, low);
    }

    // The action a client sends for a move of the bot, written from the seat's cards.
    std::string ActionOf(const LandlordTable& t, int seat, const tablehost::TableMove& m, std::vector<Card>* played)
    {
        if (m.kind != 1002)
            return Action(seat - 1, m.kind, m.values.empty() ? 0 : m.values[0]);
        std::vector<Card> cards;
        for (size_t k = 0; k + 1 < m.values.size(); k += 2)
        {
            Card c = t.Held(seat)[(size_t)m.values[k]];
            played->push_back(c);
            if (c.Wild())
                c.weight = m.values[k + 1];
            cards.push_back(c);
        }
        return Action(seat - 1, 1002, -1, &cards);
    }

    bool SameCard(const Card& a, const Card& b) { return a.rank == b.rank && a.suit == b.suit; }

    // One hand of bots to its end, every move sent as a client's action; the cards played in order.
    void PlayOut(LandlordTable& t, std::vector<Card>* played, const std::string& where)
    {
        for (int step = 0; step < 2000 && !t.HandOver(); ++step)
        {
            const int seat = t.TurnSeat();
            ASSERT_GE(seat, 1) << where;
            const tablehost::TableMove m = t.BotMove(seat);
            std::vector<Card> cards;
            const Sent s = Send(t, seat, ActionOf(t, seat, m, &cards));
            ASSERT_TRUE(s.applied) << where << " step " << step << ": " << s.judgement.reason;
            played->insert(played->end(), cards.begin(), cards.end());
        }
        ASSERT_TRUE(t.HandOver()) << where;
    }

    TEST(LandlordTableTest, WholeHandsOfBotsInEveryVariantKeepEveryCardAndSettleToZero)
    {
        for (const LandlordVariant& v : {Variant(3), Variant(4), Variant(3, true), Variant(4, true), Variant(3, false, true)})
            for (uint64_t seed = 1; seed <= 12; ++seed)
            {
                const std::string where = std::to_string(v.seats) + (v.wild ? " wild" : "") + (v.noShuffle ? " no shuffle" : "") +
                                          ", seed " + std::to_string(seed);
                LandlordTable t(v);
                tablehost::DealRandom random(seed);
                Outbox out;
                t.Deal(random, out);
                std::vector<Card> played;
                PlayOut(t, &played, where);
                // Every card of the decks once: the played ones and those still held.
                std::vector<Card> all = played;
                for (int s = 1; s <= v.seats; ++s)
                    all.insert(all.end(), t.Held(s).begin(), t.Held(s).end());
                std::map<std::pair<int, int>, int> seen, deck;
                for (const Card& c : all)
                    ++seen[{c.rank, c.suit}];
                for (const Card& c : landlordhost::MakeDeck(landlordhost::LayoutFor(v.seats).decks))
                    ++deck[{c.rank, c.suit}];
                EXPECT_EQ(seen, deck) << where;
                const std::vector<int64_t> score = t.Settle();
                int64_t sum = 0;
                for (int64_t x : score)
                    sum += x;
                EXPECT_EQ(sum, 0) << where;
                EXPECT_TRUE(t.Held(t.Winner()).empty()) << where;
                EXPECT_EQ(score[(size_t)t.Landlord() - 1] > 0, t.Winner() == t.Landlord()) << where;
            }
    }

    TEST(LandlordTableTest, WithoutAShuffleTheNextDealIsTheLastInPlayedOrderCutOnce)
    {
        LandlordTable t(Variant(3, false, true));
        tablehost::DealRandom random(5);
        Outbox out;
        t.Deal(random, out);
        std::vector<Card> pile;
        PlayOut(t, &pile, "first hand");
        for (int s = 1; s <= 3; ++s)
            pile.insert(pile.end(), t.Held(s).begin(), t.Held(s).end());
        ASSERT_EQ(pile.size(), 54u);
        t.EndHand({0, 0, 0}, 1, out);
        t.ToWaiting(out);
        tablehost::DealRandom next(6);
        t.Deal(next, out);
        // Some cut of the pile dealt in blocks of 17 (the bottom last) gives every hand.
        auto block = [](const std::vector<Card>& cards, size_t from, size_t n) {
            std::vector<std::pair<int, int>> b;
            for (size_t k = from; k < from + n; ++k)
                b.push_back({cards[k].rank, cards[k].suit});
            std::sort(b.begin(), b.end());
            return b;
        };
        auto heldBlock = [](const std::vector<Card>& cards) {
            std::vector<std::pair<int, int>> b;
            for (const Card& c : cards)
                b.push_back({c.rank, c.suit});
            std::sort(b.begin(), b.end());
            return b;
        };
        int cuts = 0;
        for (size_t cut = 0; cut < pile.size(); ++cut)
        {
            std::vector<Card> deck(pile.begin() + (long)cut, pile.end());
            deck.insert(deck.end(), pile.begin(), pile.begin() + (long)cut);
            bool same = block(deck, 51, 3) == heldBlock(t.Bottom());
            for (int s = 1; s <= 3; ++s)
                same = same && block(deck, (size_t)(s - 1) * 17, 17) == heldBlock(t.Held(s));
            cuts += same;
        }
        EXPECT_EQ(cuts, 1);
        for (int s = 1; s <= 3; ++s)
            for (const Card& c : t.Held(s))
                EXPECT_EQ(c.tag, c.suit);  // dealt as plain cards again
    }
}
