// The landlord rules: the deal of each class, weights, bidding in both modes, doubling, turns,
// and the combination table with its comparisons at three and four seats.
#include "Game/Games/Landlord/Tests/LandlordTestSupport.h"

#include <set>
#include <vector>

namespace landlord_rules_tests
{

using namespace landlord_test;

// Each class with its shuffles noted (the swaps asked for, in order).
#define LANDLORD_SHUFFLE_SPY(Spy, Base)                                                                  \
    class Spy : public Base                                                                              \
    {                                                                                                    \
        QUORAX_CLASS(Spy, "", #Spy, Base)                                                                \
                                                                                                         \
    public:                                                                                              \
        Spy() {}                                                                                         \
        Ref<CardList> Shuffle(int32_t swaps) override                                                    \
        {                                                                                                \
            shuffles.push_back(swaps);                                                                   \
            return Base::Shuffle(swaps);                                                                 \
        }                                                                                                \
        std::vector<int32_t> shuffles;                                                                   \
                                                                                                         \
    protected:                                                                                           \
        void Finalize() override                                                                         \
        {                                                                                                \
            game_test::EndMembers(shuffles);                                                             \
            Base::Finalize();                                                                            \
        }                                                                                                \
    };
// Takes the landlord rule classes through a hand in the order it is played: deal, weights,
// bidding, doubling, turns and the comparison of combinations. The spy classes generated here
// override Shuffle to note the requested swaps and then pass the call to their base, so a deal can
// be checked without looking at card order. Bids, doubles and plays change the rules object in
// place, through the multiplier, the decided flags, the landlord and lastPlay. The tables of cases
// therefore build a fresh object for each row, and the steps within a row depend on their order.
LANDLORD_SHUFFLE_SPY(ShuffleSpyRules, LandlordRules)
LANDLORD_SHUFFLE_SPY(ShuffleSpyFourPlayer, FourPlayerLandlordRules)
LANDLORD_SHUFFLE_SPY(ShuffleSpyNoShuffle, NoShuffleLandlordRules)
#undef LANDLORD_SHUFFLE_SPY

}  // namespace landlord_rules_tests

// The registrations stand at global scope, after the namespace has closed, so each spy is named in
// full.
QUORAX_REGISTER(landlord_rules_tests::ShuffleSpyRules, "LandlordTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(landlord_rules_tests::ShuffleSpyFourPlayer, "LandlordTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(landlord_rules_tests::ShuffleSpyNoShuffle, "LandlordTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace landlord_rules_tests
{

namespace
{
    // Adds no state to GameTest; each test builds the rules object it needs.
    class LandlordRulesTest : public GameTest
    {
    };

    struct DealCase
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing. It
        // returns the base type so that one loop can check every class.
        Ref<LandlordRules> (*make)();
        // The sizes are those after a single deal. The flag count in particular does not stay
        // fixed at four seats, where a further deal adds one.
        int32_t deck, seats, perSeat, bottom, flags, variantConstant;
    };

    TEST_F(LandlordRulesTest, EachClassDealsItsDeckSeatsHandsAndBottom)
    {
        // Hands and bottom cards use up the deck: 3 times 17 plus 3 is 54, and 4 times 25 plus 8
        // is 108.
        const DealCase cases[] = {
            { "three seats", [] { return Ref<LandlordRules>(New<LandlordRules>(true)); }, 54, 3, 17, 3, 3, 4 },
            { "four seats", [] { return Ref<LandlordRules>(New<FourPlayerLandlordRules>(true)); }, 108, 4, 25, 8, 4, 5 },
            { "kept deck", [] { return Ref<LandlordRules>(New<NoShuffleLandlordRules>(true)); }, 54, 3, 17, 3, 3, 4 },
            { "wild", [] { return Ref<LandlordRules>(New<WildLandlordRules>(true)); }, 54, 3, 17, 3, 3, 4 },
        };
        for (const DealCase& c : cases)
        {
            Ref<LandlordRules> rules = c.make();
            // Deck and seat counts are asserted, not just expected, because the loop below indexes
            // the seats by them.
            ASSERT_EQ(rules->Deck->size, c.deck) << c.name;
            ASSERT_EQ(rules->Players->size, c.seats) << c.name;
            EXPECT_EQ(rules->BottomCards->size, c.bottom) << c.name;
            EXPECT_EQ(rules->decidedFlags->size, c.flags) << c.name;
            EXPECT_EQ(rules->variantConstant, c.variantConstant) << c.name;
            EXPECT_EQ(rules->multiplier, 1) << c.name;
            EXPECT_EQ(rules->wildWeight, kNoWildWeight) << c.name;
            for (int32_t s = 0; s < c.seats; ++s)
            {
                Ref<PlayerHand> hand = SeatOf(rules, s);
                EXPECT_EQ(hand->Cards->size, c.perSeat) << c.name;
                EXPECT_EQ(hand->ComboType, kUnclassified);
                // Players are handled as PlayerHand, but each must really be a LandlordHand, since
                // the landlord flag lives on that type.
                ASSERT_NE(As<LandlordHand>(hand).Get(), nullptr);
                std::vector<int32_t> w = Weights(hand->Cards);
                // Reverse iterators turn the ascending check around: ascending from the back means
                // descending from the front.
                EXPECT_TRUE(std::is_sorted(w.rbegin(), w.rend())) << c.name;  // highest first
            }
        }
        // Without startNow nothing is dealt.
        EXPECT_EQ(New<FourPlayerLandlordRules>(false)->Deck.Get(), nullptr);
    }

    TEST_F(LandlordRulesTest, EachClassShufflesItsSwapsOnItsDeals)
    {
        // Built without dealing, so the first swaps noted come from the first StartDeal in the
        // loop.
        Ref<ShuffleSpyRules> three = New<ShuffleSpyRules>();
        Ref<ShuffleSpyFourPlayer> four = New<ShuffleSpyFourPlayer>();
        Ref<ShuffleSpyNoShuffle> kept = New<ShuffleSpyNoShuffle>();
        for (int32_t deal = 0; deal < 2; ++deal)
        {
            three->StartDeal();
            four->StartDeal();
            kept->StartDeal();
        }
        // One entry per deal shows that these classes shuffle every time, with 150 swaps at three
        // seats and 300 at four.
        EXPECT_EQ(three->shuffles, (std::vector<int32_t>{ 150, 150 }));
        EXPECT_EQ(four->shuffles, (std::vector<int32_t>{ 300, 300 }));
        EXPECT_EQ(kept->shuffles, (std::vector<int32_t>{ 32 }));  // only when the deck was made
    }

    TEST_F(LandlordRulesTest, WeightsFollowTheRanks)
    {
        Ref<LandlordRules> rules = New<LandlordRules>(true);
        for (int32_t i = 0; i < rules->Deck->size; ++i)
        {
            Ref<Card> c = rules->Deck->get_Item(i);
            // The ace (rank 0) weighs 13, one above the king's 12, so it can end a run. The two
            // weighs 20, which leaves a gap after the ace and keeps it out of runs such as "J Q K
            // A 2". The jokers at 99 and 100 lie above all ordinary cards.
            const int32_t expected = c->OriginalValue == 0 ? 13 : c->OriginalValue == 1 ? 20 : c->OriginalValue == 13 ? 99 : c->OriginalValue == 14 ? 100 : c->OriginalValue;
            EXPECT_EQ(c->Value, expected);
        }
    }

    TEST_F(LandlordRulesTest, FourSeatClassAppendsAFlagOnEveryWeighing)
    {
        Ref<FourPlayerLandlordRules> rules = New<FourPlayerLandlordRules>(true);
        // Setting a flag before the second deal shows that the deal clears the existing flags as
        // well as appending one.
        rules->decidedFlags->set_Item(0, true);
        rules->StartDeal();
        // The first deal left four flags and the second makes five, so after a repeated deal the
        // list's size no longer equals the number of seats.
        EXPECT_EQ(rules->decidedFlags->size, 5);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_FALSE(rules->decidedFlags->get_Item(i));
    }

    TEST_F(LandlordRulesTest, KeptDeckIsMadeOnceAndDealtAgainAsItLies)
    {
        Ref<NoShuffleLandlordRules> rules = New<NoShuffleLandlordRules>(true);
        // Holding the deck lets the test check that the second deal uses the same object, and
        // keeps the cards behind the raw pointers in order alive.
        Ref<CardList> deck = rules->Deck;
        std::vector<Card*> order;
        for (int32_t i = 0; i < deck->size; ++i)
            order.push_back(deck->get_Item(i).Get());
        rules->StartDeal();
        // Asserted before the order is compared, because the recorded positions only mean
        // something if this is still the same list.
        ASSERT_EQ(rules->Deck.Get(), deck.Get());
        for (int32_t i = 0; i < deck->size; ++i)
            EXPECT_EQ(deck->get_Item(i).Get(), order[i]);
        // The same cards go to the same seats (a hand is sorted, so compare as sets).
        std::set<Card*> seat0(order.begin(), order.begin() + 17);
        // Seat 0 gets deck positions 0 to 16 as one block, not every third card, which is why the
        // set takes the first 17.
        Ref<CardList> hand = SeatOf(rules, 0)->Cards;
        for (int32_t i = 0; i < hand->size; ++i)
            EXPECT_TRUE(seat0.count(hand->get_Item(i).Get()));
    }

    // [SECTION] Bidding
    struct BidStep
    {
        // In score bidding code 6 passes and 7, 8 and 9 bid 1, 2 and 3. In rob bidding 0 declines
        // and 1 calls or robs.
        int32_t seat, code;
        // What Bid returns: in score bidding 20 plus the seat to ask next, so 21 means seat 1; in
        // rob bidding the bare seat number. kBiddingDone and kRedeal end the round instead.
        int32_t answer;
    };

    TEST_F(LandlordRulesTest, ScoreBidding)
    {
        struct Case
        {
            const char* name;
            std::vector<BidStep> steps;
            // Passed through to Bid. When set, the last bid of the round answers 0 instead of
            // kBiddingDone, although landlord and multiplier are already decided.
            bool keepAsking;
            int32_t multiplier, landlord;  // -1: none
        };
        // In the first case seat 0 bids 1, seat 1 passes and seat 2 bids 2, so seat 2 becomes
        // landlord and the multiplier is the winning bid, 2. A bid of 3 cannot be topped and ends
        // the round at once. When two seats pass after a 1, the only bidder takes the role at
        // multiplier 1.
        const Case cases[] = {
            { "1, 0, 2", { { 0, 7, 21 }, { 1, 6, 22 }, { 2, 8, kBiddingDone } }, false, 2, 2 },
            { "1, 0, 2 asking on", { { 0, 7, 21 }, { 1, 6, 22 }, { 2, 8, 0 } }, true, 2, 2 },
            { "3 at once", { { 0, 9, kBiddingDone } }, false, 3, 0 },
            { "1 then a single bidder left", { { 0, 7, 21 }, { 1, 6, 22 }, { 2, 6, kBiddingDone } }, false, 1, 0 },
            { "three passes", { { 0, 6, 21 }, { 1, 6, 22 }, { 2, 6, kRedeal } }, false, 1, -1 },
        };
        for (const Case& c : cases)
        {
            Ref<LandlordRules> rules = New<LandlordRules>(true);
            rules->BottomCards = Cards("3 4 5");  // no joker to shift the multiplier
            for (const BidStep& s : c.steps)
                EXPECT_EQ(rules->Bid(s.seat, s.code, c.keepAsking), s.answer) << c.name << " seat " << s.seat;
            EXPECT_EQ(rules->multiplier, c.multiplier) << c.name;
            if (c.landlord < 0)
            {
                EXPECT_EQ(rules->landlord.Get(), nullptr) << c.name;
                // A round with no bidder clears the decided flags again, so the next one can ask
                // every seat.
                for (int32_t i = 0; i < 3; ++i)
                    EXPECT_FALSE(rules->decidedFlags->get_Item(i)) << c.name;
                continue;
            }
            ASSERT_NE(rules->landlord.Get(), nullptr) << c.name;
            EXPECT_EQ(rules->landlord->Seat, c.landlord) << c.name;
            // With lastPlay pointing to its own hand, the landlord leads the first turn and has
            // nothing to beat.
            EXPECT_EQ(rules->lastPlay.Get(), rules->landlord.Get()) << c.name;
            // The bottom cards and the landlord flag are handed over only when bidding closes, so
            // the case that asks on is left out. The landlord then holds 17 plus 3 cards.
            if (c.steps.back().answer == kBiddingDone)
            {
                EXPECT_EQ(rules->landlord->Cards->size, 20) << c.name;  // took the bottom cards
                for (int32_t i = 0; i < 3; ++i)
                    EXPECT_EQ(As<LandlordHand>(SeatOf(rules, i))->IsLandlord, i == c.landlord) << c.name;
            }
        }
    }

    TEST_F(LandlordRulesTest, RobBidding)
    {
        struct Case
        {
            const char* name;
            std::vector<BidStep> steps;
            int32_t multiplier, landlord, robTotal;
        };
        // Each code 1 doubles the multiplier and moves the role to that seat: call, rob, rob goes
        // 1, 2, 4, 8 and ends with seat 2 as landlord.
        const Case cases[] = {
            // A call doubles and takes the role; with one seat left and the landlord decided, it is asked.
            { "call, decline", { { 0, 1, 1 }, { 1, 0, 2 } }, 2, 0, 1 },
            { "call, decline, decline", { { 0, 1, 1 }, { 1, 0, 2 }, { 2, 0, kBiddingDone } }, 2, 0, 1 },
            { "call, rob, rob", { { 0, 1, 1 }, { 1, 1, 2 }, { 2, 1, kBiddingDone } }, 8, 2, 3 },
            { "codes 2..5 only add up", { { 0, 4, 1 }, { 1, 5, 2 } }, 1, -1, 9 },
            // Every seat declining leaves no landlord: a new deal.
            { "all decline", { { 0, 0, 1 }, { 1, 0, 2 }, { 2, 0, kRedeal } }, 1, -1, 0 },
        };
        for (const Case& c : cases)
        {
            Ref<LandlordRules> rules = New<LandlordRules>(true);
            rules->BottomCards = Cards("3 4 5");  // no joker to shift the multiplier
            for (const BidStep& s : c.steps)
                EXPECT_EQ(rules->Bid(s.seat, s.code, false), s.answer) << c.name << " seat " << s.seat;
            EXPECT_EQ(rules->multiplier, c.multiplier) << c.name;
            // robTotal is the sum of the codes, not a count of calls: codes 4 and 5 give 9 while
            // the multiplier stays at 1 and no landlord is set.
            EXPECT_EQ(rules->robTotal, c.robTotal) << c.name;
            if (c.landlord < 0)
                EXPECT_EQ(rules->landlord.Get(), nullptr) << c.name;
            else
            {
                EXPECT_EQ(rules->landlord->Seat, c.landlord) << c.name;
                EXPECT_EQ(rules->lastPlay->Seat, c.landlord) << c.name;
            }
        }
    }

    TEST_F(LandlordRulesTest, NextUndecidedSeatWrapsOnceAround)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        rules->decidedFlags->set_Item(1, true);
        rules->decidedFlags->set_Item(2, true);
        // The search begins after the given seat: from 1 it passes over the decided seat 2 and
        // wraps round to 0.
        EXPECT_EQ(rules->NextUndecidedSeat(1), 0);
        EXPECT_EQ(rules->NextUndecidedSeat(2), 0);
        rules->decidedFlags->set_Item(0, true);
        // Once every flag is set the search stops after one round and returns kNoUndecided, not a
        // seat.
        EXPECT_EQ(rules->NextUndecidedSeat(1), kNoUndecided);
    }

    TEST_F(LandlordRulesTest, BottomJokersShiftTheMultiplierAndAddUp)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        // Two of the three bottom cards are jokers; the 5 must not count.
        rules->BottomCards = Cards("j R 5");
        rules->landlord = SeatOf(rules, 1);
        rules->multiplier = 3;
        rules->FinishBidding();
        EXPECT_EQ(rules->bottomJokers, 2);
        // Two jokers shift the multiplier left by two places, so 3 becomes 12.
        EXPECT_EQ(rules->multiplier, 12);
        // The landlord's hand takes in the bottom cards and ends up sorted, highest first,
        // although they were given as "j R 5".
        EXPECT_EQ(Weights(SeatOf(rules, 1)->Cards), WeightsOf("R j 5"));
        // A second finish counts again: the shift is by the running total.
        rules->multiplier = 1;
        rules->FinishBidding();
        EXPECT_EQ(rules->bottomJokers, 4);
        // The total is now 4, so 1 is shifted by four places to 16; a shift by the two jokers of
        // this call alone would give 4. Calling FinishBidding twice is therefore not the same as
        // calling it once.
        EXPECT_EQ(rules->multiplier, 16);
    }

    TEST_F(LandlordRulesTest, DoublingAsksEverySeatThenTheLandlordLeads)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        rules->landlord = SeatOf(rules, 1);
        // The answer is again 20 plus the next seat while someone is still to be asked. After the
        // last seat it is the landlord's bare number, here 1, and that seat leads.
        EXPECT_EQ(rules->ChooseDouble(1, 1), 22);
        EXPECT_EQ(rules->ChooseDouble(2, 0), 20);
        EXPECT_EQ(rules->ChooseDouble(0, 1), 1);
        // Seats 1 and 0 double and seat 2 declines, so 1 becomes 2 and then 4.
        EXPECT_EQ(rules->multiplier, 4);
    }

    // [SECTION] Turns
    TEST_F(LandlordRulesTest, PlayAcceptsLeadsAndBeatingFollowsOnly)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        SeatOf(rules, 0)->Cards = Cards("9 9 5");
        SeatOf(rules, 1)->Cards = Cards("8 8 10 10 3");
        SeatOf(rules, 2)->Cards = Cards("4 4 4 4");
        // lastPlay pointing to seat 0 makes that seat the leader, so its play need only be valid.
        rules->lastPlay = SeatOf(rules, 0);

        // The leader plays any valid set; an invalid one is refused.
        EXPECT_EQ(rules->Play(0, Cards("9 5")), kRefused);
        Ref<CardList> pair = SeatOf(rules, 0)->Cards;
        EXPECT_EQ(rules->Play(0, Cards("9 9")), 1);
        // The cards played were built separately from those in the hand, so they are taken out of
        // it by matching, not by object identity.
        EXPECT_EQ(Weights(SeatOf(rules, 0)->Cards), WeightsOf("5"));

        // A valid follow that does not beat: refused, the last play stays, the cards are kept.
        Ref<CardList> low = Cards("8 8");
        EXPECT_EQ(rules->Play(1, low), kRefused);
        EXPECT_EQ(rules->lastPlay->Seat, 0);
        // PlayedCards is set to the offered cards even when the play is refused, so it does not
        // show that a play was accepted; lastPlay does.
        EXPECT_EQ(SeatOf(rules, 1)->PlayedCards.Get(), low.Get());
        EXPECT_EQ(SeatOf(rules, 1)->Cards->size, 5);

        // The sort works in place: the result is ignored here, and the next lines rely on the tens
        // standing first.
        game::CardListUtil::SortByValue(SeatOf(rules, 1)->Cards);  // 10 10 8 8 3
        // The notation deals suits by position, so the hand's tens have suits 3 and 4, while
        // Cards("10 10") would give 1 and 2. Taking the records from the hand plays cards it
        // really holds.
        Ref<CardList> tens = New<CardList>();
        tens->Add(SeatOf(rules, 1)->Cards->get_Item(0));
        tens->Add(SeatOf(rules, 1)->Cards->get_Item(1));
        EXPECT_EQ(rules->Play(1, tens), 2);
        EXPECT_EQ(rules->lastPlay->Seat, 1);
        EXPECT_EQ(SeatOf(rules, 1)->Cards->size, 3);

        // A bomb doubles; emptying the hand ends the game with the winner noted.
        EXPECT_EQ(rules->Play(2, Cards("4 4 4 4")), kHandEmptied);
        EXPECT_EQ(rules->multiplier, 2);
        EXPECT_EQ(rules->bombCount, 1);
        EXPECT_EQ(rules->Winner.Get(), SeatOf(rules, 2).Get());
    }

    TEST_F(LandlordRulesTest, EmptyPlayIsNoCombination)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        // Seat 0 leads, so the refusal below comes from the empty set itself and not from a
        // failure to beat something.
        rules->lastPlay = SeatOf(rules, 0);
        EXPECT_EQ(rules->Play(0, New<CardList>()), kRefused);
        EXPECT_EQ(SeatOf(rules, 0)->Groups->size, 0);
    }

    // [SECTION] Combinations
    TEST_F(LandlordRulesTest, ClassifyTable)
    {
        struct Case
        {
            int32_t seats;
            const char* cards;
            int32_t type;  // kUnclassified: not valid
        };
        // Runs have a minimum length: five singles, three pairs or two triples, so "3 4 5 6" and
        // "3 3 4 4" are refused. Two triples need two attached cards or two attached pairs; "3 3 3
        // 4 4 4 5" has only one card. At four seats a joker bomb needs all four jokers, a triple
        // takes a pair but not a single card, and four with two is not a combination.
        const Case cases[] = {
            { 3, "5", kSingleOrStraight },
            { 3, "3 4 5 6 7", kSingleOrStraight },
            { 3, "10 J Q K A", kSingleOrStraight },
            { 3, "J Q K A 2", kUnclassified },  // the two never joins a run
            { 3, "3 4 5 6", kUnclassified },
            { 3, "3 5", kUnclassified },
            { 3, "3 3", kPairs },
            { 3, "3 3 4 4", kUnclassified },
            { 3, "3 3 4 4 5 5", kPairs },
            { 3, "j R", kBomb },
            { 3, "j R 3", kUnclassified },
            { 3, "3 3 3", kTriples },
            { 3, "3 3 3 4 4 4", kTriples },
            { 3, "3 3 3 5", kTripleWith },
            { 3, "3 3 3 5 5", kTripleWith },
            { 3, "3 3 3 3", kBomb },
            { 3, "3 3 3 3 4 4 4 4", kUnclassified },
            { 3, "3 3 3 4 4 4 5 6", kTriplesWithWings },
            { 3, "3 3 3 4 4 4 5 5 6 6", kTriplesWithWings },
            { 3, "3 3 3 4 4 4 5", kUnclassified },
            { 3, "3 3 3 3 5 6", kFourWithTwo },
            { 3, "3 3 3 3 5 5", kFourWithTwo },
            { 3, "3 3 3 3 5 5 6 6", kFourWithTwo },
            { 3, "3 3 3 3 5 6 6", kUnclassified },
            { 4, "j R", kUnclassified },
            { 4, "j j", kPairs },
            { 4, "j j R R", kBomb },
            { 4, "3 3 3 5", kUnclassified },
            { 4, "3 3 3 5 5", kTripleWith },
            { 4, "7 7 7 7 7", kBomb },
            { 4, "7 7 7 7 7 7 7 7", kBomb },
            { 4, "3 3 3 3 5 6", kUnclassified },
        };
        for (const Case& c : cases)
        {
            // A refused set leaves the hand's earlier type in place, so a table shared between
            // rows would carry one row's type into the next and break the kUnclassified checks.
            Ref<LandlordRules> rules = Table<LandlordRules>(c.seats);
            Ref<PlayerHand> p = SeatOf(rules, 0);
            p->PlayedCards = Cards(c.cards);
            EXPECT_EQ(rules->Classify(p), c.type != kUnclassified) << c.seats << ": " << c.cards;
            EXPECT_EQ(p->ComboType, c.type) << c.seats << ": " << c.cards;
        }
    }

    TEST_F(LandlordRulesTest, InvalidSetRebuildsGroupsAndKeepsTheOldType)
    {
        Ref<LandlordRules> rules = Table<LandlordRules>(3);
        Ref<PlayerHand> p = SeatOf(rules, 0);
        p->PlayedCards = Cards("3 3");
        ASSERT_TRUE(rules->Classify(p));
        p->PlayedCards = Cards("3 4 5 6");
        EXPECT_FALSE(rules->Classify(p));
        // The type still describes the earlier pair, so only Classify's return value tells whether
        // the present cards are valid.
        EXPECT_EQ(p->ComboType, kPairs);
        ASSERT_EQ(p->Groups->size, 1);
        // The groups, by contrast, already describe the new cards: one run of four singles, too
        // short to be played.
        EXPECT_EQ(p->Groups->get_Item(0)->Length, 4);
    }

    TEST_F(LandlordRulesTest, BeatsTable)
    {
        struct Case
        {
            int32_t seats;
            const char* last;
            const char* play;
            bool beats;
        };
        // Only the main part is compared: "4 4 4 3" beats "3 3 3 5" although its attached card is
        // lower. Among bombs at four seats the number of cards comes before the rank, so five
        // sevens beat four eights, and the four jokers beat even eight equal cards.
        const Case cases[] = {
            { 3, "9", "10", true },
            { 3, "10", "9", false },
            { 3, "A", "2", true },
            { 3, "2", "j", true },
            { 3, "3 4 5 6 7", "4 5 6 7 8", true },
            { 3, "3 4 5 6 7", "4 5 6 7 8 9", false },  // other length
            { 3, "4 5 6 7 8 9", "3 4 5 6 7", false },
            { 3, "3 3 3 5", "4 4 4 3", true },
            { 3, "3 3 3 4 4 4 5 6", "4 4 4 5 5 5 3 3", true },  // a pair serves as two attachment cards
            { 3, "3 3 3 4 4 4 5 6", "4 4 4 5 5 5 3 3 6 6", false },  // other length
            { 3, "3 3 3 4 4 4 7 8", "4 4 4 5 5 5 3 6", true },
            { 3, "3 4 5 6 7 8 9 10 J Q K A", "3 3 3 3", true },  // a bomb beats any straight
            { 3, "5 5 5 5", "4 4 4 4", false },
            { 3, "4 4 4 4", "5 5 5 5", true },
            { 3, "2 2 2 2", "j R", true },
            { 3, "j R", "2 2 2 2", false },
            { 4, "8 8 8 8", "7 7 7 7 7", true },
            { 4, "7 7 7 7 7", "8 8 8 8", false },
            { 4, "j j R R", "3 3 3 3 3 3 3 3", false },
            { 4, "j j R R", "2 2 2 2", false },
            { 4, "3 3 3 3 3 3 3 3", "j j R R", true },
        };
        for (const Case& c : cases)
        {
            Ref<LandlordRules> rules = Table<LandlordRules>(c.seats);
            LastPlay(rules, 1, c.last);
            Ref<PlayerHand> p = SeatOf(rules, 0);
            p->PlayedCards = Cards(c.play);
            // Beats is asked only after Classify has accepted the play, so an expected false comes
            // from the comparison and not from an invalid set.
            ASSERT_TRUE(rules->Classify(p)) << c.play;
            EXPECT_EQ(rules->Beats(p), c.beats) << c.seats << ": " << c.play << " over " << c.last;
        }
    }
}

}  // namespace landlord_rules_tests
