// The two-deck table's rules on the host: the trump order, shapes and matching, the follow rule,
// leads, the auction, the kitty's count at the last trick, every outcome and its score, refused
// and tampered records (nothing changes), and whole hands of bots through the seats' records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace two_deck_table_tests
{
    using namespace twodeckhost;
    using Kinds = std::vector<int>;

    // A card by suit (1-4) and face (1 the ace .. 13 the king).
    constexpr int C(int suit, int face) { return (suit - 1) * 13 + face - 1; }
    constexpr int kBig = kBigJokerKind, kSmall = kSmallJokerKind;
    constexpr int kHearts = 1;  // the trump suit of the cases

    // Keeps only the run and size of each part, in order, so cases can state a shape without
    // naming its top cards. A run of two pairs reads {2, 2} and a single {1, 1}.
    std::vector<std::pair<int, int>> Forms(const std::vector<Part>& parts)
    {
        std::vector<std::pair<int, int>> forms;
        for (const Part& p : parts)
            forms.push_back({p.run, p.size});
        return forms;
    }

    TEST(TwoDeckCardsTest, TrumpsRankJokersThenTheTrumpSuitsTwoThenOtherTwosThenTheSuit)
    {
        // Strongest first, with suit 1 trumps; a plain lead of suit 2 below.
        const Kinds trumps = {kBig, kSmall, C(1, 2), C(3, 2), C(1, 1), C(1, 13), C(1, 3)};
        // The list is strongest first, so each card is tried against all those after it, in both
        // directions. Testing every pair, not only neighbours, also shows that the order has no
        // loops.
        for (size_t i = 0; i < trumps.size(); ++i)
        {
            EXPECT_EQ(GroupOf(trumps[i], kHearts), kTrumpGroup) << i;
            for (size_t j = i + 1; j < trumps.size(); ++j)
            {
                // The weaker card serves as both the standing play and the lead, so the only
                // question is whether the stronger one overtakes it.
                EXPECT_TRUE(Beats({trumps[i]}, {trumps[j]}, {trumps[j]}, kHearts)) << i << " over " << j;
                EXPECT_FALSE(Beats({trumps[j]}, {trumps[i]}, {trumps[i]}, kHearts)) << j << " over " << i;
            }
        }
        struct Case
        {
            const char* name;
            // The play is the new card, best the one winning so far and lead the card that opened
            // the trick. They are separate because a trump may be winning a trick opened in a
            // plain suit.
            int play, best, lead;
            bool beats;
        };
        // The refusals matter as much as the wins. A card of another plain suit cannot win, and
        // equal strength does not overtake, so the earlier of two plain-suit 2s keeps the trick.
        const Case cases[] = {
            {"the plain ace over the king", C(2, 1), C(2, 13), C(2, 13), true},
            {"the king over the three", C(2, 13), C(2, 3), C(2, 3), true},
            {"the weakest trump over the plain ace", C(1, 3), C(2, 1), C(2, 1), true},
            {"another plain suit never", C(3, 1), C(2, 3), C(2, 3), false},
            {"the plain suit under a trump that took the lead", C(2, 1), C(1, 3), C(2, 5), false},
            {"two 2s of plain suits are equal: the first keeps it", C(3, 2), C(4, 2), C(4, 2), false},
            {"the same card keeps the first", C(2, 9), C(2, 9), C(2, 9), false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Beats({c.play}, {c.best}, {c.lead}, kHearts), c.beats) << c.name;
        // Before the trump suit is named only jokers and 2s are trumps.
        EXPECT_EQ(GroupOf(C(1, 1), kNoTrump), 1);
        // The 2 of suit 1 counts as a trump even with no trump suit, while the ace of the same
        // suit above stays in its own group.
        EXPECT_EQ(GroupOf(C(1, 2), kNoTrump), kTrumpGroup);
    }

    TEST(TwoDeckCardsTest, ShapesTakeTheLongestRunsOfPairsThenPairsThenSingles)
    {
        struct Case
        {
            const char* name;
            Kinds cards;
            // Expected in the order ShapeOf gives them: longer runs first, then pairs, then
            // singles.
            std::vector<std::pair<int, int>> forms;  // run, size
        };
        // Neighbours go by strength, not by face number. With the 2s among the trumps a plain suit
        // runs from 3 up to king and ace, so king and ace join while queen and ace leave a gap. In
        // trumps the ace is followed by the plain 2s and then the trump 2, which makes that case a
        // run of three.
        const Case cases[] = {
            {"two neighbouring pairs are one run", {C(2, 7), C(2, 7), C(2, 8), C(2, 8)}, {{2, 2}}},
            {"pairs apart stay two pairs", {C(2, 7), C(2, 7), C(2, 9), C(2, 9)}, {{1, 2}, {1, 2}}},
            {"a run of three and a single", {C(2, 9), C(2, 7), C(2, 8), C(2, 12), C(2, 8), C(2, 9), C(2, 7)}, {{3, 2}, {1, 1}}},
            {"the ace and the king neighbour", {C(2, 1), C(2, 1), C(2, 13), C(2, 13)}, {{2, 2}}},
            {"the queen and the ace do not", {C(2, 12), C(2, 12), C(2, 1), C(2, 1)}, {{1, 2}, {1, 2}}},
            {"trump ace, a plain 2 and the trump 2 run", {C(1, 1), C(3, 2), C(1, 2), C(1, 1), C(3, 2), C(1, 2)}, {{3, 2}}},
            {"two plain suits' 2s stand level", {C(3, 2), C(3, 2), C(4, 2), C(4, 2)}, {{1, 2}, {1, 2}}},
            {"jokers: two pairs in a run", {kBig, kSmall, kBig, kSmall}, {{2, 2}}},
            {"singles, strongest first", {C(2, 3), C(2, 9), C(2, 5)}, {{1, 1}, {1, 1}, {1, 1}}},
        };
        for (const Case& c : cases)
        {
            const Shape shape = ShapeOf(c.cards, kHearts);
            EXPECT_EQ(Forms(shape.parts), c.forms) << c.name;
            // The cards taken by all the parts must add up to the cards given, so none is lost or
            // used twice. The seven-card case gives six for the run of three pairs and one for the
            // single.
            size_t taken = 0;
            for (const std::vector<int>& t : shape.taken)
                taken += t.size();
            EXPECT_EQ(taken, c.cards.size()) << c.name;
        }
        // The parts' order is visible in their tops as well: of 3, 9 and 5 the first single is the
        // nine.
        EXPECT_EQ(ShapeOf({C(2, 3), C(2, 9), C(2, 5)}, kHearts).parts.front().top, C(2, 9));
    }

    TEST(TwoDeckCardsTest, MatchingKeepsAsMuchOfTheLeadsShapeAsTheCardsHold)
    {
        // Three neighbouring pairs form one part of run 3 and size 2, the shape the two matches
        // below are measured against.
        const std::vector<Part> threePairs = ShapeOf({C(2, 7), C(2, 7), C(2, 8), C(2, 8), C(2, 9), C(2, 9)}, kHearts).parts;
        // A run of two pairs and a further pair against a run of three.
        const Shape m = Match({C(3, 3), C(3, 3), C(3, 4), C(3, 4), C(3, 11), C(3, 11)}, threePairs, kHearts);
        // The pairs of 3 and 4 are neighbours and keep a run of two; the pair of jacks stands
        // apart and counts as a single pair. The run of three is thus met as 2 + 1.
        EXPECT_EQ(Forms(m.parts), (std::vector<std::pair<int, int>>{{2, 2}, {1, 2}}));
        // No pair at all: nothing of the shape.
        EXPECT_TRUE(Match({C(3, 3), C(3, 5), C(3, 7), C(3, 8), C(3, 9), C(3, 10)}, threePairs, kHearts).parts.empty());
        // The weakest form taken: the lower pair.
        EXPECT_EQ(TakeForm({C(2, 9), C(2, 9), C(2, 4), C(2, 4)}, {Part{0, 1, 2}}, kHearts, true), (Kinds{C(2, 4), C(2, 4)}));
        // With the last argument false the same search returns the strongest form, the nines,
        // instead of the fours.
        EXPECT_EQ(TakeForm({C(2, 9), C(2, 9), C(2, 4), C(2, 4)}, {Part{0, 1, 2}}, kHearts, false), (Kinds{C(2, 9), C(2, 9)}));
    }

    TEST(TwoDeckCardsTest, AFollowKeepsTheCountTheLedGroupAndTheShapeAsFarAsTheHandAllows)
    {
        // Each case gives the lead, the follower's whole hand and the cards chosen from it. The
        // hand has to be there because a follow is judged by what could have been played.
        struct Case
        {
            const char* name;
            Kinds lead, hand, chosen;
            int fault;
        };
        // The two leads shared by the shape cases: a plain pair, and a run of two neighbouring
        // pairs.
        const Kinds pair5 = {C(2, 5), C(2, 5)};
        const Kinds run78 = {C(2, 7), C(2, 7), C(2, 8), C(2, 8)};
        // Several cases differ only in the hand. The singles 3 and 4 on a pair are fine from a
        // hand of 9, 3, 4 but break the shape once a second 9 is held. On a run, a hand without a
        // run still owes the pairs it has, so playing 10, 11, 12 and one 3 while holding two 3s is
        // refused.
        const Case cases[] = {
            {"a single of another suit while holding the led one", {C(2, 5)}, {C(2, 9), C(3, 4)}, {C(3, 4)}, kSkipsLedGroup},
            {"the led suit", {C(2, 5)}, {C(2, 9), C(3, 4)}, {C(2, 9)}, kFollowOk},
            {"no card of the led suit: anything", {C(2, 5)}, {C(3, 4), C(4, 6)}, {C(4, 6)}, kFollowOk},
            {"a trump when out of the led suit", {C(2, 5)}, {C(1, 4), C(4, 6)}, {C(1, 4)}, kFollowOk},
            {"two singles on a pair while holding a pair", pair5, {C(2, 9), C(2, 9), C(2, 3), C(2, 4)}, {C(2, 3), C(2, 4)}, kBreaksShape},
            {"two singles on a pair without a pair", pair5, {C(2, 9), C(2, 3), C(2, 4)}, {C(2, 3), C(2, 4)}, kFollowOk},
            {"one card on a pair", pair5, {C(2, 9), C(2, 9)}, {C(2, 9)}, kWrongCount},
            {"the one led card left out", pair5, {C(2, 9), C(3, 4), C(3, 5)}, {C(3, 4), C(3, 5)}, kSkipsLedGroup},
            {"the one led card and another", pair5, {C(2, 9), C(3, 4), C(3, 5)}, {C(2, 9), C(3, 5)}, kFollowOk},
            {"two pairs on a run while holding a run", run78, {C(2, 3), C(2, 3), C(2, 4), C(2, 4), C(2, 10), C(2, 10)},
             {C(2, 3), C(2, 3), C(2, 10), C(2, 10)}, kBreaksShape},
            {"the run held", run78, {C(2, 3), C(2, 3), C(2, 4), C(2, 4), C(2, 10), C(2, 10)}, {C(2, 3), C(2, 3), C(2, 4), C(2, 4)}, kFollowOk},
            {"two pairs on a run with no run in the hand", run78, {C(2, 3), C(2, 3), C(2, 10), C(2, 10)}, {C(2, 3), C(2, 3), C(2, 10), C(2, 10)},
             kFollowOk},
            {"a pair and two singles on a run holding only one pair", run78, {C(2, 3), C(2, 3), C(2, 10), C(2, 11)}, {C(2, 3), C(2, 3), C(2, 10), C(2, 11)},
             kFollowOk},
            {"two singles on a run holding a pair", run78, {C(2, 3), C(2, 3), C(2, 10), C(2, 11), C(2, 12)}, {C(2, 10), C(2, 11), C(2, 12), C(2, 3)},
             kBreaksShape},
            {"six cards of another suit on a six-card lead while holding the led one",
             {C(2, 3), C(2, 5), C(2, 7), C(2, 9), C(2, 11), C(2, 13)},
             {C(2, 4), C(3, 3), C(3, 4), C(3, 5), C(3, 6), C(3, 7), C(3, 8)},
             {C(3, 3), C(3, 4), C(3, 5), C(3, 6), C(3, 7), C(3, 8)},
             kSkipsLedGroup},
            {"a plain card on a joker lead while holding a trump-suit card", {kBig}, {C(1, 5), C(2, 5)}, {C(2, 5)}, kSkipsLedGroup},
            {"a plain card on a 2 lead while holding another suit's 2", {C(3, 2)}, {C(4, 2), C(4, 5)}, {C(4, 5)}, kSkipsLedGroup},
        };
        // The arguments go hand, chosen, lead, while the table above lists the lead first.
        for (const Case& c : cases)
            EXPECT_EQ(FollowFaultOf(c.hand, c.chosen, c.lead, kHearts), c.fault) << c.name;
    }

    // [SECTION] The table
    class TwoDeckTableTest : public ::testing::Test
    {
    protected:
        // Seat 1 declares with suit 1 trumps at the bid, the kitty as given.
        void Start(const std::vector<Kinds>& hands, int bid = 80, int points = 0, Kinds kitty = {})
        {
            // The default kitty has only 3s, 4s, 6s and 7s, which score nothing, so a test's
            // points do not shift if the opponents win the last trick. An empty list selects this
            // default and so cannot mean a hand with no kitty.
            if (kitty.empty())
                kitty = {C(4, 3), C(4, 3), C(4, 4), C(4, 4), C(4, 6), C(4, 6), C(4, 7), C(4, 7)};
            out.clear();
            table.StartPlay(hands, kitty, 1, kHearts, bid, points, out);
        }
        // Applies a play directly, without going through a record. The outbox is cleared first, so
        // afterwards it holds only what this move produced.
        bool Play(int seat, const Kinds& kinds)
        {
            tablehost::TableMove move;
            move.kind = kPlayMove;
            move.values.assign(kinds.begin(), kinds.end());
            out.clear();
            return table.Apply(seat, move, out);
        }
        // Makes one auction call directly and returns whether the table took it. kPass goes
        // through the same bid move.
        bool Call(int seat, int bid)
        {
            out.clear();
            return table.Apply(seat, {kBidMove, {bid}}, out);
        }
        // The seat's own record with its action written in, as a client sends it.
        std::string Sent(int seat, uint8_t type, const Kinds& cards = {}, int value = 0) const
        {
            // Each kind becomes a wire card whose group and strength follow the table's present
            // trump suit, so a text built before trumps are named carries other values than one
            // built after.
            std::vector<WireCard> wire;
            for (int k : cards)
                wire.push_back({(uint8_t)SuitOf(k), (uint8_t)FaceOf(k), (uint8_t)GroupOf(k, table.TrumpSuit()), (int8_t)StrengthOf(k, table.TrumpSuit())});
            return SentWire(seat, type, wire, value);
        }
        // Takes finished wire cards, which lets a test send a card that belongs to no pack. Only
        // the field of the given record type is overwritten; a type with no branch here, such as
        // the result record of a concession, goes out with just its type changed.
        std::string SentWire(int seat, uint8_t type, const std::vector<WireCard>& wire, int value = 0) const
        {
            TableRecord r = table.RecordFor(seat);
            r.recordType = type;
            if (type == kPlayRecord)
            {
                // The actor is copied from the record's turn, not from the sender. A play sent out
                // of turn therefore names the seat whose turn it is, and the host has to refuse it
                // by who sent it.
                r.actorSeat = r.turnSeat;
                r.actorCards = wire;
            }
            if (type == kBurialRecord)
                r.kitty = wire;
            if (type == kBiddingRecord)
                r.bids[seat - 1] = value;
            if (type == kTrumpRecord)
                r.trumpSuit = (uint8_t)value;
            return shedhost::EncodeRecordText(WriteTable(r));
        }
        // The record's played cards counted past the 108 its list holds.
        static std::string CountPast(const std::string& text)
        {
            std::string bytes;
            shedhost::DecodeRecordText(text, &bytes);
            // The count byte comes after the list's 108 cards of four bytes each, at 8 + 432 =
            // 440. Setting it to 109 keeps the text's length valid, so the count itself is what
            // must be refused.
            constexpr size_t kActorCountAt = 8 + kListCapacity * 4;
            bytes[kActorCountAt] = (char)(kListCapacity + 1);
            return shedhost::EncodeRecordText(bytes);
        }
        // Joins the records of all four seats. Each seat's record shows its own hand, so a change
        // to any hand or to the shared fields alters the string.
        std::string State() const
        {
            std::string all;
            for (int s = 1; s <= kSeats; ++s)
                all += WriteTable(table.RecordFor(s));
            return all;
        }

        TwoDeckTable table;
        tablehost::Outbox out;
    };

    TEST_F(TwoDeckTableTest, LeadsAreOfOneGroupAndSeveralPartsOnlyWhenNoOtherSeatCanBeatOne)
    {
        struct Case
        {
            const char* name;
            Kinds lead;
            // A lead of several parts is judged against what the other seats hold, so the same ace
            // and king is refused or taken depending on these cards alone.
            Kinds others;  // seats 2-4 each hold these and a low card of suit 4
            bool taken;
        };
        // Single parts are taken even when a higher one is out, as with the 5 under a 9. With
        // several parts one beatable part spoils the lead: for 10, 10 and ace, the ace stands but
        // another seat's pair of queens beats the tens.
        const Case cases[] = {
            {"two groups", {C(2, 5), C(3, 5)}, {C(2, 3)}, false},
            {"a pair", {C(2, 5), C(2, 5)}, {C(2, 9), C(2, 9)}, true},
            {"a single", {C(2, 5)}, {C(2, 9)}, true},
            {"the ace and a king another seat's ace beats", {C(2, 1), C(2, 13)}, {C(2, 1)}, false},
            {"the ace and a king none can beat", {C(2, 1), C(2, 13)}, {C(2, 3)}, true},
            {"a pair and a single: a higher pair elsewhere", {C(2, 10), C(2, 10), C(2, 1)}, {C(2, 12), C(2, 12)}, false},
            {"several parts of trumps", {kBig, kBig, C(1, 3)}, {C(1, 2)}, false},
        };
        for (const Case& c : cases)
        {
            Kinds first = c.lead;
            // A spare card in every hand keeps a taken lead from emptying the seat, so the
            // remaining hand can be counted.
            first.push_back(C(4, 9));
            Kinds other = c.others;
            other.push_back(C(4, 5));
            // Three seats get the same cards, more copies than two decks contain; StartPlay takes
            // the hands as given.
            Start({first, other, other, other});
            EXPECT_EQ(Play(1, c.lead), c.taken) << c.name;
            // A taken lead leaves the spare card alone, and a refused one must leave the whole
            // hand in place.
            EXPECT_EQ(table.HandOf(1).size(), c.taken ? 1u : first.size()) << c.name;
        }
    }

    TEST_F(TwoDeckTableTest, TheAuctionFallsInStepsOfFiveUntilOneBidderIsLeft)
    {
        // One call of the auction and whether the table should take it. Refused calls are part of
        // the script, because the turn must not pass on after them.
        struct Step
        {
            int seat, bid;
            bool taken;
        };
        struct Case
        {
            const char* name;
            std::vector<Step> calls;
            Phase phase;
            // What is expected after the last call. The declarer stays 0 while the auction is
            // still running.
            int declarer, turn, bid;
        };
        // In the second case seat 2 has 100, 97 and 0 refused in a row and still gets its 90,
        // which shows a refusal keeps the turn. In the last case seat 3 has passed, so after seat
        // 2 bids 90 the turn goes to seat 4. A bid of 5 leaves no lower step and ends the auction
        // without three passes.
        const Case cases[] = {
            {"the last bidder left declares", {{1, 100, true}, {2, 95, true}, {3, kPass, true}, {4, kPass, true}, {1, kPass, true}}, kTrumpPhase, 2, 2, 95},
            {"out of turn, level, off the step and above the top refused",
             {{2, 100, false}, {1, 125, false}, {1, 100, true}, {2, 100, false}, {2, 97, false}, {2, 0, false}, {2, 90, true}},
             kBiddingPhase, 0, 3, 90},
            {"the lowest bid ends it at once", {{1, 5, true}}, kTrumpPhase, 1, 1, 5},
            {"passed seats are skipped", {{1, kPass, true}, {2, 100, true}, {3, kPass, true}, {4, 95, true}, {2, 90, true}}, kBiddingPhase, 0, 4, 90},
        };
        for (const Case& c : cases)
        {
            out.clear();
            std::vector<int> pack;
            for (int k = 0; k < kPackCards; ++k)
                pack.push_back(k % kKinds);
            // Seat 1 calls first in each case, and dealing again on the same table starts the next
            // case from a new auction.
            table.DealCards(pack, 1, out);
            for (const Step& call : c.calls)
                EXPECT_EQ(Call(call.seat, call.bid), call.taken) << c.name << ": seat " << call.seat << " bids " << call.bid;
            EXPECT_EQ(table.PhaseNow(), c.phase) << c.name;
            EXPECT_EQ(table.Declarer(), c.declarer) << c.name;
            EXPECT_EQ(table.TurnSeat(), c.turn) << c.name;
            EXPECT_EQ(table.Bid(), c.bid) << c.name;
        }
    }

    TEST_F(TwoDeckTableTest, FourPassesDealTheHandAgainWithTheNextSeatCallingFirst)
    {
        tablehost::DealRandom random(7);
        table.Deal(random, out);
        // Copied before the passes, because the fourth pass replaces the hands inside that same
        // call.
        const Kinds before = table.HandOf(1);
        for (int seat = 1; seat <= kSeats; ++seat)
            ASSERT_TRUE(Call(seat, kPass));
        EXPECT_EQ(table.PhaseNow(), kBiddingPhase);
        // Deals() reads 1 although cards have gone out twice, so it does not count the hand's
        // first deal.
        EXPECT_EQ(table.Deals(), 1);
        EXPECT_EQ(table.TurnSeat(), 2);  // the hand's deal called from seat 1
        EXPECT_NE(table.HandOf(1), before);
        // Call clears the outbox each time, so these four messages come from the fourth pass
        // alone.
        EXPECT_EQ(out.size(), (size_t)kSeats);  // the new deal, to each seat
    }

    TEST_F(TwoDeckTableTest, TheDeclarerNamesTrumpsTakesTheKittyAndBuriesEight)
    {
        std::vector<int> pack;
        for (int k = 0; k < kPackCards; ++k)
            pack.push_back(k % kKinds);
        table.DealCards(pack, 1, out);
        // Copied now, because naming trumps moves these cards into the declarer's hand.
        const Kinds kitty = table.Kitty();
        ASSERT_TRUE(Call(1, 80));
        for (int seat = 2; seat <= kSeats; ++seat)
            ASSERT_TRUE(Call(seat, kPass));
        // Two refusals before the real move: a seat that is not the declarer, then a suit outside
        // 1 to 4. Neither may end the trump phase, or the later move would fail.
        EXPECT_FALSE(table.Apply(2, {kTrumpMove, {3}}, out));
        EXPECT_FALSE(table.Apply(1, {kTrumpMove, {5}}, out));
        // The kitty is face down to the others while the declarer holds it.
        EXPECT_EQ(table.RecordFor(2).kitty, std::vector<WireCard>(kKittyCards));
        ASSERT_TRUE(table.Apply(1, {kTrumpMove, {3}}, out));
        // The kitty joins the hand, 25 + 8 = 33 cards, and the next check shows it is added at the
        // end in its own order.
        EXPECT_EQ(table.HandOf(1).size(), (size_t)(kHandCards + kKittyCards));
        EXPECT_EQ(Kinds(table.HandOf(1).end() - kKittyCards, table.HandOf(1).end()), kitty);
        EXPECT_EQ(table.RecordFor(1).kitty.size(), (size_t)kKittyCards);
        // From here the declarer sees the kitty's faces, while seat 3 still gets the right number
        // of cards with suit 0.
        EXPECT_NE(table.RecordFor(1).kitty.front().suit, 0);
        EXPECT_EQ(table.RecordFor(3).kitty.front().suit, 0);
        // One card too few must be refused even though the declarer holds all seven.
        const Kinds seven(table.HandOf(1).begin(), table.HandOf(1).begin() + 7);
        EXPECT_FALSE(table.Apply(1, {kBuryMove, std::vector<int32_t>(seven.begin(), seven.end())}, out));
        // Eight cards is the right count, but two decks have only two big jokers, so the hand
        // cannot hold them all.
        EXPECT_FALSE(table.Apply(1, {kBuryMove, {kBig, kBig, kBig, kBig, kBig, kBig, kBig, kBig}}, out));
        // The last eight cards are the kitty just picked up, so this burial puts the same cards
        // back and leaves 25.
        const Kinds eight(table.HandOf(1).end() - 8, table.HandOf(1).end());
        ASSERT_TRUE(table.Apply(1, {kBuryMove, std::vector<int32_t>(eight.begin(), eight.end())}, out));
        EXPECT_EQ(table.Kitty(), eight);
        EXPECT_EQ(table.HandOf(1).size(), (size_t)kHandCards);
        EXPECT_EQ(table.PhaseNow(), kPlayingPhase);
        EXPECT_EQ(table.TurnSeat(), 1);
        // The other seats see the declarer's hand face down, trumps marked.
        for (const WireCard& c : table.RecordFor(2).seats[0].hand)
        {
            EXPECT_EQ(c.suit, 0);
            // A hidden card may show that it is a trump but must not name a plain suit, which is
            // why only these two groups are allowed.
            EXPECT_TRUE(c.group == 0 || c.group == kTrumpGroup);
        }
    }

    TEST_F(TwoDeckTableTest, TheKittyCountsTwiceOrFourTimesAfterAPairForTheOpponentsLastTrick)
    {
        // The kitty holds a five, a ten and a king: 25 points.
        const Kinds kitty = {C(2, 5), C(2, 10), C(3, 13), C(4, 3), C(4, 3), C(4, 4), C(4, 4), C(4, 6)};
        struct Case
        {
            const char* name;
            std::vector<Kinds> hands;
            Kinds lead;
            // The total includes the trick's own points, so the factor on the kitty can be read
            // from the sum.
            int points;  // the opponents' at the end
            int winner;
        };
        // In the first case the trick holds a ten, and a single lead doubles the kitty: 10 + 2 *
        // 25 = 60. In the second the trick has no points and a pair lead counts the kitty four
        // times: 100. In the third the declarer wins, so neither the king and ten in the trick nor
        // the kitty goes to the opponents.
        const Case cases[] = {
            {"a single lead taken by a joker", {{C(2, 3)}, {kBig}, {C(3, 10)}, {C(4, 4)}}, {C(2, 3)}, 10 + 2 * 25, 2},
            {"a pair lead taken by a pair of trumps", {{C(2, 3), C(2, 3)}, {kSmall, kSmall}, {C(3, 3), C(3, 4)}, {C(4, 4), C(4, 6)}},
             {C(2, 3), C(2, 3)}, 4 * 25, 2},
            {"the declarer's last trick leaves the kitty out", {{kBig}, {C(2, 13)}, {C(3, 10)}, {C(4, 4)}}, {kBig}, 0, 1},
        };
        for (const Case& c : cases)
        {
            Start(c.hands, 80, 0, kitty);
            ASSERT_TRUE(Play(1, c.lead)) << c.name;
            // Every seat plays its whole hand, so the first trick is also the last and the kitty
            // is counted at once.
            for (int seat = 2; seat <= kSeats; ++seat)
                ASSERT_TRUE(Play(seat, c.hands[(size_t)seat - 1])) << c.name << " seat " << seat;
            EXPECT_EQ(table.LastTrickWinner(), c.winner) << c.name;
            EXPECT_EQ(table.AttackerPoints(), c.points) << c.name;
            EXPECT_TRUE(table.HandOver()) << c.name;
            // The last trick's record, then the reveal with the kitty in the declarer's list.
            ASSERT_EQ(out.size(), 2u * kSeats) << c.name;
            std::string bytes;
            TableRecord reveal;
            // The reveal messages follow the trick's own, so the last message in the outbox is a
            // reveal.
            ASSERT_TRUE(shedhost::DecodeRecordText(out.back().body, &bytes) && ReadTable(bytes, &reveal));
            EXPECT_EQ(reveal.recordType, kRevealRecord);
            // Index 0 because seat 1 declares in these cases; the buried eight are shown in that
            // seat's list.
            EXPECT_EQ(reveal.seatLists[0].size(), (size_t)kKittyCards);
            EXPECT_EQ(reveal.attackerPoints, c.points);
        }
    }

    // Inside a trick the record carries the plays' winner so far: the count of its cards is what
    // a follow must play (the client's automatic follow plays that many); once the trick is
    // taken, its winner stays until the next lead.
    TEST_F(TwoDeckTableTest, TheRecordsTrickWinnerIsTheStandingPlayInsideATrickAndTheTakerAfterIt)
    {
        const Kinds pair = {C(2, 5), C(2, 5)};
        const Kinds higher = {C(2, 9), C(2, 9)};
        const Kinds low = {C(2, 3), C(2, 4)};
        // Each hand has a third card in suit 4, so this trick is not the last. The record can then
        // be examined after the fourth play without the hand ending.
        Start({{C(2, 5), C(2, 5), C(4, 9)}, {C(2, 9), C(2, 9), C(4, 8)}, {C(2, 3), C(2, 4), C(4, 7)}, {C(2, 6), C(2, 7), C(4, 6)}});
        struct Step
        {
            int seat;
            Kinds play;
            // The expected winner after this play, not the seat that made it. Seats 3 and 4 hold
            // no pair, so the nines of seat 2 still stand after both.
            int winner;
            Kinds winning;
        };
        const Step steps[] = {
            {1, pair, 1, pair},
            {2, higher, 2, higher},
            {3, low, 2, higher},
            {4, {C(2, 6), C(2, 7)}, 2, higher},
        };
        for (const Step& step : steps)
        {
            ASSERT_TRUE(Play(step.seat, step.play)) << "seat " << step.seat;
            // Every viewer is checked, because the winning cards lie face up and must read the
            // same in all four records.
            for (int viewer = 1; viewer <= kSeats; ++viewer)
            {
                const TableRecord r = table.RecordFor(viewer);
                EXPECT_EQ(r.trickWinnerSeat, step.winner) << "after seat " << step.seat << ", seen by " << viewer;
                // Fatal, because the loop below indexes the record's cards by the expected length.
                ASSERT_EQ(r.trickWinnerCards.size(), step.winning.size()) << "after seat " << step.seat;
                for (size_t i = 0; i < step.winning.size(); ++i)
                    EXPECT_EQ(KindOf(r.trickWinnerCards[i].suit, r.trickWinnerCards[i].face), step.winning[i]) << "after seat " << step.seat;
            }
        }
    }

    TEST_F(TwoDeckTableTest, EveryOutcomeScoresByTheBidsMultiplier)
    {
        struct Case
        {
            int bid, points;
            Outcome outcome;
            // Scores in units before any stake. The declarer plays against three seats, so its
            // figure is three times another seat's with the sign turned.
            int64_t declarer, other;  // units
        };
        // A made contract pays 4, 2 or 1 by the opponents' points and a broken one costs 1, 2 or 4
        // by how far they pass the bid, times the bid's multiplier. For 70 and 150 they are 80
        // past, so 4 * 2 = 8 a seat and -24 for the declarer. 75 still carries multiplier 1: 115
        // is 40 past, 2 a seat.
        const Case cases[] = {
            {80, 0, kMadeClean, 12, -4},        {80, 20, kMadeUnder40, 6, -2},      {80, 60, kMadeFrom40, 3, -1},
            {80, 80, kBrokenUnder40, -3, 1},    {80, 119, kBrokenUnder40, -3, 1},   {80, 120, kBrokenBy40, -6, 2},
            {80, 160, kBrokenBy80, -12, 4},     {40, 0, kMadeClean, 48, -16},       {60, 50, kMadeFrom40, 6, -2},
            {60, 39, kMadeUnder40, 12, -4},     {75, 115, kBrokenBy40, -6, 2},      {70, 150, kBrokenBy80, -24, 8},
        };
        for (const Case& c : cases)
        {
            // The declarer takes the last trick, so the opponents' points stand as given.
            Start({{kBig}, {C(2, 3)}, {C(3, 3)}, {C(4, 4)}}, c.bid, c.points);
            ASSERT_TRUE(Play(1, {kBig}));
            for (int seat = 2; seat <= kSeats; ++seat)
                ASSERT_TRUE(Play(seat, table.HandOf(seat)));
            ASSERT_TRUE(table.HandOver());
            EXPECT_EQ(table.OutcomeOf(), c.outcome) << c.bid << " " << c.points;
            // Settle lists the seats in order, so the declarer in seat 1 comes first and the other
            // three must be equal.
            EXPECT_EQ(table.Settle(), (std::vector<int64_t>{c.declarer, c.other, c.other, c.other})) << c.bid << " " << c.points;
        }
        // A concession loses one unit to each seat whatever the bid.
        std::vector<int> pack;
        for (int k = 0; k < kPackCards; ++k)
            pack.push_back(k % kKinds);
        // One bid on each side of the mark for conceding: at 70 the host refuses, at 80 it
        // accepts.
        for (int bid : {70, 80})
        {
            table.DealCards(pack, 2, out);
            ASSERT_TRUE(Call(2, bid));
            for (int seat : {3, 4, 1})
                ASSERT_TRUE(Call(seat, kPass));
            out.clear();
            const bool taken = table.Apply(2, {kConcedeMove, {}}, out);
            EXPECT_EQ(taken, bid >= kConcedeMark) << bid;
            // After the refusal this hand is dropped where it stands, and the next bid starts from
            // a new deal on the same table.
            if (!taken)
                continue;
            EXPECT_EQ(table.OutcomeOf(), kConceded);
            // Here seat 2 declares, so the loss stands in second place, which shows the score
            // follows the declarer and not the first seat.
            EXPECT_EQ(table.Settle(), (std::vector<int64_t>{1, -3, 1, 1}));
            out.clear();
            table.EndHand({}, 10, out);
            ASSERT_EQ(out.size(), (size_t)kSeats);
            std::string bytes;
            TableRecord result;
            ASSERT_TRUE(shedhost::DecodeRecordText(out.front().body, &bytes) && ReadTable(bytes, &result));
            EXPECT_EQ(result.recordType, kResultRecord);
            // The conceded hand's result record carries 1 in ruleFlag2; it is read from the
            // decoded message, so the value is known to survive the wire.
            EXPECT_EQ(result.ruleFlag2, 1);
        }
    }

    TEST(TwoDeckRoomStepsTest, ARoomsStepsCountWholeBidsAndHalfBidsPastTheBid)
    {
        struct Case
        {
            int points, bid, steps;
        };
        // Each whole bid past the bid counts two steps and a remaining half counts one. For 200
        // over 80 the excess is 120: one whole bid gives 2 and the other 40 give 1, so 3. At 119
        // the excess of 39 is just short of a half and counts none.
        const Case cases[] = {
            {100, 60, 1}, {120, 60, 2}, {85, 60, 0}, {95, 55, 1}, {125, 80, 1}, {80, 80, 0}, {160, 80, 2}, {200, 80, 3}, {119, 80, 0},
            {129, 65, 1},  // half of an odd bid rounds up: 64 past it is one half step of 35, not two of 32
        };
        for (const Case& c : cases)
            EXPECT_EQ(TwoDeckTable::ScoreSteps(c.points, c.bid), c.steps) << c.points << " over " << c.bid;
        struct Text
        {
            const char* text;
            bool steps;
        };
        // Both texts that turn the steps on are five digits with a nonzero second one. Empty text,
        // four characters or a letter among the digits give false and not an error, so a malformed
        // rule text means plain scoring.
        const Text texts[] = {{"01000", true}, {"00000", false}, {"0900", false}, {"", false}, {"0a000", false}, {"01x00", false}, {"12345", true}};
        for (const Text& t : texts)
            EXPECT_EQ(TwoDeckTable::RoomSteps(t.text), t.steps) << t.text;
    }

    TEST(TwoDeckRoomStepsTest, ARoomsTableScoresABrokenContractByItsSteps)
    {
        struct Case
        {
            int bid, points;
            Outcome outcome;
            // Units as in the plain table's cases, with one declarer against three seats.
            int64_t declarer, other;
        };
        // A bid of 80 carries the multiplier 1 at this table (its lower mark, 75), 60 and 65 carry 2.
        const Case cases[] = {
            {80, 125, kBrokenUnder40, -6, 2}, {80, 80, kBrokenUnder40, -3, 1}, {80, 200, kBrokenUnder40, -12, 4},
            {60, 120, kBrokenUnder40, -18, 6}, {80, 0, kMadeFrom40, 12, -4},    {80, 50, kMadeFrom40, 3, -1},
        };
        // A broken contract costs one unit plus its steps, times the multiplier. For 120 over 60
        // the excess is a whole bid, two steps, so (1 + 2) * 2 = 6 a seat and -18 for the
        // declarer.
        for (const Case& c : cases)
        {
            TwoDeckTable table(true);
            tablehost::Outbox out;
            // The kitty has no scoring cards and the declarer's joker takes the only trick, so the
            // opponents' points stay as the case gives them.
            table.StartPlay({{kBig}, {C(2, 3)}, {C(3, 3)}, {C(4, 4)}}, {C(4, 3), C(4, 3), C(4, 4), C(4, 4), C(4, 6), C(4, 6), C(4, 7), C(4, 7)}, 1, kHearts,
                            c.bid, c.points, out);
            ASSERT_TRUE(table.Apply(1, {kPlayMove, {kBig}}, out));
            for (int seat = 2; seat <= kSeats; ++seat)
                ASSERT_TRUE(table.Apply(seat, {kPlayMove, std::vector<int32_t>(table.HandOf(seat).begin(), table.HandOf(seat).end())}, out));
            ASSERT_TRUE(table.HandOver());
            // A room's table reports only two outcomes in these cases: even 0 points reads
            // kMadeFrom40 and 200 over 80 reads kBrokenUnder40. The difference lies in the
            // settlement, so code that needs the score must not derive it from the outcome.
            EXPECT_EQ(table.OutcomeOf(), c.outcome) << c.bid << " " << c.points;
            EXPECT_EQ(table.Settle(), (std::vector<int64_t>{c.declarer, c.other, c.other, c.other})) << c.bid << " " << c.points;
        }
        // A concession in a room loses two a seat.
        TwoDeckTable table(true);
        // A separate table and outbox for the concession, since those in the loop end with each
        // case.
        tablehost::Outbox out;
        std::vector<int> pack;
        for (int k = 0; k < kPackCards; ++k)
            pack.push_back(k % kKinds);
        table.DealCards(pack, 1, out);
        ASSERT_TRUE(table.Apply(1, {kBidMove, {80}}, out));
        for (int seat = 2; seat <= kSeats; ++seat)
            ASSERT_TRUE(table.Apply(seat, {kBidMove, {kPass}}, out));
        ASSERT_TRUE(table.Apply(1, {kConcedeMove, {}}, out));
        // Twice the loss of a concession at a plain table, where each seat gets one unit.
        EXPECT_EQ(table.Settle(), (std::vector<int64_t>{-6, 2, 2, 2}));
    }

    TEST_F(TwoDeckTableTest, AConcessionWhileBuryingPutsTheKittyBackOutOfTheDeclarersHand)
    {
        std::vector<int> pack;
        for (int k = 0; k < kPackCards; ++k)
            pack.push_back(k % kKinds);
        table.DealCards(pack, 1, out);
        // Saved before the kitty joins, so the hand can be compared after the concession card by
        // card and in order.
        const Kinds hand = table.HandOf(1);
        ASSERT_TRUE(Call(1, 90));
        for (int seat = 2; seat <= kSeats; ++seat)
            ASSERT_TRUE(Call(seat, kPass));
        ASSERT_TRUE(table.Apply(1, {kTrumpMove, {2}}, out));
        // The concession must come in the burial phase, while the declarer still holds 33 cards;
        // conceding earlier would leave no kitty to take back out.
        ASSERT_EQ(table.PhaseNow(), kBurialPhase);
        ASSERT_TRUE(table.Apply(1, {kConcedeMove, {}}, out));
        // Equal to the hand before the pickup, so the cards removed are exactly the kitty's eight.
        EXPECT_EQ(table.HandOf(1), hand);
        EXPECT_EQ(table.Kitty().size(), (size_t)kKittyCards);
        EXPECT_EQ(table.Settle(), (std::vector<int64_t>{-3, 1, 1, 1}));
        // Nothing more is taken once the hand is over.
        EXPECT_FALSE(table.Apply(1, {kConcedeMove, {}}, out));
        // A bid from another seat is refused as well, so the finished hand is closed to everyone
        // and not just to the seat that conceded.
        EXPECT_FALSE(Call(2, 60));
    }

    TEST_F(TwoDeckTableTest, RefusedRecordsChangeNothingAndAnswerTheSenderAlone)
    {
        // Seat 2 holds a single card of suit 2, the suit led below. Its two cards of suit 3 are
        // the material for illegal follows.
        const std::vector<Kinds> hands = {{C(2, 5), C(2, 9), C(3, 3)}, {C(2, 3), C(3, 4), C(3, 5)}, {C(3, 6), C(3, 7), C(3, 8)}, {C(4, 3), C(4, 4), C(4, 5)}};
        struct Case
        {
            const char* name;
            int seat;
            std::string text;
        };
        Start(hands);
        // The lead is played before the texts are built, because Sent copies the table's present
        // record and the refusals depend on there being a lead to follow.
        ASSERT_TRUE(Play(1, {C(2, 5)}));
        // Each text is wrong in one respect and is sent in the middle of a trick. They cover the
        // turn, the follow rule, the cards held, the phase, the sender's role and the form of the
        // text itself.
        const Case cases[] = {
            {"a play out of turn", 3, Sent(3, kPlayRecord, {C(3, 6)})},
            {"a follow that skips the led suit it holds", 2, Sent(2, kPlayRecord, {C(3, 4)})},
            {"a pair on a single lead", 2, Sent(2, kPlayRecord, {C(3, 4), C(3, 5)})},
            {"cards the hand does not hold", 2, Sent(2, kPlayRecord, {C(2, 9)})},
            {"a card of no pack", 2, SentWire(2, kPlayRecord, {WireCard{9, 9, 2, 9}})},
            {"no card", 2, Sent(2, kPlayRecord, {})},
            {"a bid in the play", 2, Sent(2, kBiddingRecord, {}, 60)},
            {"a concession by an opponent", 2, Sent(2, kResultRecord)},
            {"a record type no seat sends", 2, Sent(2, kRevealRecord)},
            {"not Base64", 2, "not a record!"},
            {"a record of another length", 2, shedhost::EncodeRecordText(std::string(100, '\0'))},
            {"a card count past the list's capacity", 2, CountPast(Sent(2, kPlayRecord, {C(2, 3)}))},
        };
        for (const Case& c : cases)
        {
            // Taken for each case, so a refusal that changed something is reported under its own
            // name.
            const std::string before = State();
            const tablehost::Judgement j = table.Judge(c.seat, kTableMessageCode, c.text);
            EXPECT_EQ(j.verdict, tablehost::Verdict::kRefused) << c.name;
            EXPECT_FALSE(j.notice.empty()) << c.name;
            out.clear();
            // Judging and answering are two steps: Judge gives the verdict and Refuse writes the
            // messages. The sender gets its record again, which lets its client go back to the
            // true position, and then a notice.
            table.Refuse(c.seat, j, out);
            ASSERT_EQ(out.size(), 2u) << c.name;
            // Neither message may go to another seat, so the rest of the table does not learn of
            // the attempt.
            for (const tablehost::Outgoing& o : out)
                EXPECT_EQ(o.seat, c.seat) << c.name;
            EXPECT_TRUE(out.back().plainId) << c.name;
            EXPECT_EQ(State(), before) << c.name;
        }
        // The follow of the led suit is taken.
        const tablehost::Judgement j = table.Judge(2, kTableMessageCode, Sent(2, kPlayRecord, {C(2, 3)}));
        // Seat 2 can still play after all the refusals, so none of them used up its turn.
        ASSERT_EQ(j.verdict, tablehost::Verdict::kMove);
        EXPECT_EQ(j.move.kind, kPlayMove);
        EXPECT_EQ(j.move.values, (std::vector<int32_t>{C(2, 3)}));
    }

    TEST_F(TwoDeckTableTest, AReturnedRecordWithOtherHandsPointsAndKittyRewrittenChangesOnlyThePlay)
    {
        Start({{C(2, 5), C(2, 9)}, {C(2, 3), C(3, 4)}, {C(3, 6), C(3, 7)}, {C(4, 3), C(4, 4)}});
        // Starts from the seat's genuine record and then falsifies nearly everything except the
        // play, to show which parts of a returned record the host reads.
        TableRecord r = table.RecordFor(1);
        // From index 1, so seat 1's own hand stays true while seats 2 to 4 are each given 25 big
        // jokers.
        for (int s = 1; s < kSeats; ++s)
            r.seats[s].hand.assign(25, WireCard{5, kBigJokerFace, kTrumpGroup, 18});
        r.kitty.assign(8, WireCard{5, kBigJokerFace, kTrumpGroup, 18});
        r.attackerPoints = 500;
        r.bid = 5;
        r.declarerSeat = 2;
        r.trumpSuit = 4;
        r.bids[1] = 5;
        r.seatLists[0].assign(3, WireCard{1, 1, 1, 14});
        r.recordType = kPlayRecord;
        // The one true statement in the record: seat 1 leads its nine of suit 2.
        r.actorCards = {WireCard{2, 9, 2, 9}};
        const tablehost::Judgement j = table.Judge(1, kTableMessageCode, shedhost::EncodeRecordText(WriteTable(r)));
        ASSERT_EQ(j.verdict, tablehost::Verdict::kMove);
        // The judged move is applied, not the record, so only what Judge took out of the text can
        // reach the table.
        ASSERT_TRUE(table.Apply(1, j.move, out));
        // Only the nine has left the hand. The checks that follow compare the other values with
        // what Start set up, for example 0 points and not 500.
        EXPECT_EQ(table.HandOf(1), (Kinds{C(2, 5)}));
        EXPECT_EQ(table.HandOf(2), (Kinds{C(2, 3), C(3, 4)}));
        EXPECT_EQ(table.HandOf(3), (Kinds{C(3, 6), C(3, 7)}));
        EXPECT_EQ(table.Kitty().size(), (size_t)kKittyCards);
        EXPECT_EQ(table.Kitty().front(), C(4, 3));
        EXPECT_EQ(table.AttackerPoints(), 0);
        EXPECT_EQ(table.Bid(), 80);
        EXPECT_EQ(table.Declarer(), 1);
        EXPECT_EQ(table.TrumpSuit(), kHearts);
    }

    // Whole hands: each seat's move sent as its own record, judged and applied, to the end.
    TEST_F(TwoDeckTableTest, BotsPlayWholeHandsThroughTheirRecordsToASettlementThatSumsToZero)
    {
        // All seeds run on one table, which ToWaiting resets after each hand, so leftovers from
        // one hand would show in the next.
        for (uint64_t seed = 1; seed <= 24; ++seed)
        {
            SCOPED_TRACE(seed);
            tablehost::DealRandom random(seed);
            out.clear();
            table.Deal(random, out);
            int steps = 0;
            while (!table.HandOver() && steps < 2000)
            {
                ++steps;
                const int seat = table.TurnSeat();
                // The seat is used as an index minus one when its record is built, so a table with
                // no seat to move has to stop the test here.
                ASSERT_GE(seat, 1);
                const tablehost::TableMove move = table.BotMove(seat);
                std::string text;
                const Kinds kinds(move.values.begin(), move.values.end());
                // The bot's move is written into a record as a client would send it, so the hand
                // is driven by the wire form and not by the move itself. The bid and the trump
                // suit go in as values, the other two as cards.
                switch (move.kind)
                {
                    case kBidMove: text = Sent(seat, kBiddingRecord, {}, move.values[0]); break;
                    case kTrumpMove: text = Sent(seat, kTrumpRecord, {}, move.values[0]); break;
                    case kBuryMove: text = Sent(seat, kBurialRecord, kinds); break;
                    case kPlayMove: text = Sent(seat, kPlayRecord, kinds); break;
                    default: FAIL() << "a bot move of kind " << move.kind;
                }
                const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, text);
                ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << j.reason;
                EXPECT_EQ(j.move.kind, move.kind);
                // Compared without sorting: the cards must come back in the order they were
                // written into the record.
                EXPECT_EQ(j.move.values, move.values);
                out.clear();
                // Applies the move read back from the text, so an error in the conversion would
                // carry through the rest of the hand.
                ASSERT_TRUE(table.Apply(seat, j.move, out));
                for (const tablehost::Outgoing& o : out)
                {
                    std::string bytes;
                    TableRecord r;
                    // Every message Apply sends must decode as a table record; unlike a refusal,
                    // an accepted move sends no plain notice here.
                    ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes) && ReadTable(bytes, &r));
                }
            }
            ASSERT_TRUE(table.HandOver());
            for (int s = 1; s <= kSeats; ++s)
                EXPECT_TRUE(table.HandOf(s).empty()) << s;
            // A trick can use several cards from each hand, so 25 cards need not make 25 tricks.
            // The lower bound is 12, half the hand rounded down.
            EXPECT_GE(table.TricksDone(), kHandCards / 2);
            int64_t sum = 0;
            for (int64_t units : table.Settle())
                sum += units;
            // What the declarer wins or loses must equal what the three opponents lose or win, so
            // units are neither created nor lost in a settlement.
            EXPECT_EQ(sum, 0);
            EXPECT_GE(table.AttackerPoints(), 0);
            out.clear();
            table.EndHand({}, 10, out);
            table.ToWaiting(out);
            EXPECT_EQ(table.PhaseNow(), kWaitingPhase);
        }
    }
}
