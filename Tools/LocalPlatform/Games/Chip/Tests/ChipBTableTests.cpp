// The banker game on the host: bull hands and their multiples, the banker's bidding, stakes,
// opening, the settlement against the banker, what each seat sees in both card orders, the
// records a tampered client may send and whole hands of bots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Chip/ChipBTable.h"
#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace chip_b_table_tests
{
    using namespace chiphost;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // Suit 0 to 3 and rank 1 to 13, so C(2, 7) is 2 * 13 + 7 = 33 and C(3, 13) is 52, the last
    // card of the pack.
    int C(int suit, int rank) { return suit * 13 + rank; }

    // [SECTION] Hands
    // Points worked by hand: the ace 1, ten and faces 10; a bull's triple sums to 10, 20 or 30.
    TEST(BullHandsTest, TypesWithTheTenSumTripleAnywhereInTheHand)
    {
        struct Case
        {
            Hand hand;
            int type;
            const char* what;
        };
        // A 3 5 7 9 can have no bull, since three odd points never add up to a multiple of ten. In
        // 6 8 3 7 2 the pairs 8 + 2 and 3 + 7 make ten, but no triple does. The flower hands would
        // also count as bull-bull, so those rows prove that the special type goes first, and four
        // fours with a nine rank without any triple.
        const Case cases[] = {
            {{C(0, 10), C(1, 12), C(2, 13), C(3, 5), C(0, 5)}, kBullBull, "ten queen king first, then 5 + 5"},
            {{C(0, 1), C(1, 2), C(2, 4), C(3, 7), C(0, 13)}, 4, "ace two seven (places 1, 2, 4), then 4 + 10"},
            {{C(0, 6), C(1, 9), C(2, 2), C(3, 3), C(0, 5)}, 5, "two three five last, then 6 + 9"},
            {{C(0, 2), C(1, 3), C(2, 9), C(3, 1), C(0, 5)}, kBullBull, "two three five (places 1, 2, 5), then 9 + 1"},
            {{C(0, 1), C(1, 3), C(2, 5), C(3, 7), C(0, 9)}, kNoBull, "ace three five seven nine"},
            {{C(0, 6), C(1, 8), C(2, 3), C(3, 7), C(0, 2)}, kNoBull, "six eight three seven two"},
            {{C(0, 11), C(1, 12), C(2, 13), C(3, 11), C(0, 10)}, kFourFlowers, "four faces and a ten"},
            {{C(0, 11), C(1, 12), C(2, 13), C(3, 11), C(0, 12)}, kFiveFlowers, "five faces"},
            {{C(0, 4), C(1, 4), C(2, 4), C(3, 4), C(0, 9)}, kBullFour, "four fours"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(BullTypeOf(c.hand), c.type) << c.what;
        // Equal types: the highest card (kings high), then its suit.
        const Hand kingOfSpades = {C(3, 13), C(1, 3), C(2, 5), C(3, 2), C(0, 1)};
        const Hand kingOfHearts = {C(2, 13), C(0, 3), C(1, 5), C(0, 2), C(1, 1)};
        // In both hands 3 + 5 + 2 makes the ten and king and ace leave one point. Types and ranks
        // are the same, so the king's suit alone can decide.
        ASSERT_EQ(BullTypeOf(kingOfSpades), BullTypeOf(kingOfHearts));
        EXPECT_GT(CompareBullHands(kingOfSpades, kingOfHearts), 0);
    }

    TEST(BullHandsTest, MultiplesByType)
    {
        // The index is the type: 0 to 6 count once, 7 and 8 twice, 9 three times, 10 four times
        // and 11 to 13 five times.
        const int multiples[14] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4, 5, 5, 5};
        for (int type = 0; type < 14; ++type)
            EXPECT_EQ(BullMultiple(type), multiples[type]) << type;
    }

    // [SECTION] The table
    std::string Text(const std::string& bytes) { return shedhost::EncodeRecordText(bytes); }

    // Takes a record the way a seat's message goes: encoded, judged, then applied or answered with
    // a refusal. True means that the move was applied; the answers land in the caller's outbox if
    // it gave one.
    bool Send(ChipBTable& t, int seat, const std::string& bytes, Outbox* out = nullptr)
    {
        Outbox local;
        Outbox& o = out != nullptr ? *out : local;
        const tablehost::Judgement j = t.Judge(seat, kTableMessageCode, Text(bytes));
        if (j.verdict != Verdict::kMove)
        {
            t.Refuse(seat, j, o);
            return false;
        }
        return t.Apply(seat, j.move, o);
    }

    // Searches from the newest message back, so tables sent earlier to the same seat do not count.
    // Notices are skipped by their plainId, and other records because ReadBTable refuses their
    // length.
    BTableRecord LastTableTo(const Outbox& out, int seat)
    {
        BTableRecord r;
        for (auto it = out.rbegin(); it != out.rend(); ++it)
        {
            std::string bytes;
            if (it->seat == seat && !it->plainId && shedhost::DecodeRecordText(it->body, &bytes) && ReadBTable(bytes, &r))
                return r;
        }
        ADD_FAILURE() << "no table to seat " << seat;
        return r;
    }

    // Seat 1: bull 9 (A 2 7 + 4 5); seat 2: no bull (A 3 5 7 9); seat 3: bull-bull (10 Q K 5 5).
    const std::vector<int> kPack = {C(0, 1), C(1, 2), C(2, 7), C(3, 4), C(0, 5), C(1, 1), C(2, 3), C(3, 5),
                                    C(0, 7), C(1, 9), C(0, 10), C(1, 12), C(2, 13), C(1, 5), C(2, 5)};

    TEST(ChipBTableTest, TheHighestBidBanksAndEachPlayerIsPaidAgainstTheBanker)
    {
        ChipBTable t(3, BankerVariant{});
        Outbox out;
        t.DealCards(kPack, 7, out);
        EXPECT_EQ(t.Phase(), 1);
        EXPECT_EQ(LastTableTo(out, 1).state.ownCards[0], 0) << "the five-card order bids before any card";
        // These three refusals come before seat 1's real bid, so the bid accepted after them also
        // proves that a refused record does not use up the seat's turn to bid.
        EXPECT_FALSE(Send(t, 1, WriteBStake({1, 2, 1}))) << "a stake in the bidding";
        EXPECT_FALSE(Send(t, 1, WriteBid({1, 5}))) << "a bid above 4";
        EXPECT_FALSE(Send(t, 1, WriteBid({2, 1}))) << "another seat's bid";
        ASSERT_TRUE(Send(t, 1, WriteBid({1, 2})));
        EXPECT_FALSE(Send(t, 1, WriteBid({1, 3}))) << "a second bid";
        EXPECT_EQ(t.TurnSeat(), 2);
        ASSERT_TRUE(Send(t, 3, WriteBid({3, 1})));  // out of the table's order: any order goes
        // The last bid missing, which closes the bidding: with bids of 2, 0 and 1, seat 1 banks at
        // a multiple of 2. Its outbox is kept for the table that names the banker.
        ASSERT_TRUE(Send(t, 2, WriteBid({2, 0}), &out));
        EXPECT_EQ(t.Banker(), 1);
        EXPECT_EQ(t.BankerMultiple(), 2);
        EXPECT_EQ(t.Phase(), t.StakingPhase());
        EXPECT_EQ(LastTableTo(out, 2).state.bankerSeat, 1);
        EXPECT_FALSE(Send(t, 1, WriteBStake({1, 2, 1}))) << "the banker stakes nothing";
        EXPECT_FALSE(Send(t, 2, WriteBStake({2, 3, 1}))) << "3 is no amount of the plain table";
        ASSERT_TRUE(Send(t, 2, WriteBStake({2, 5, 1})));
        // Emptied so that the table read next can only be one sent after the last stake.
        out.clear();
        ASSERT_TRUE(Send(t, 3, WriteBStake({3, 10, 1}), &out));
        EXPECT_EQ(t.Phase(), t.OpeningPhase());
        const BTableRecord opening = LastTableTo(out, 2);
        // Cards lie in blocks of five by seat: place 5 is the first card of seat 2, the viewer,
        // and place 0 the first of seat 1.
        EXPECT_EQ(opening.state.ownCards[5], kPack[5]) << "its own five cards";
        EXPECT_EQ(opening.state.cards[0], 0) << "nobody's opened yet";
        for (int s : {1, 2})
            ASSERT_TRUE(Send(t, s, WriteOpen({s, 1})));
        // Two of three hands are open; the hand must not end before the last seat has opened.
        EXPECT_FALSE(t.HandOver());
        ASSERT_TRUE(Send(t, 3, WriteOpen({3, 1})));
        ASSERT_TRUE(t.HandOver());
        // Seat 2's no bull loses to the banker's bull 9: 5 x 2 x 3; seat 3's bull-bull wins: 10 x 2 x 4.
        EXPECT_EQ(t.Settle(), (std::vector<int64_t>{30 - 80, -30, 80}));
        Outbox end;
        // The coin changes are the units of Settle, -50, -30 and 80, times the stake of 10.
        t.EndHand({-500, -300, 800}, 10, end);
        const BTableRecord last = LastTableTo(end, 2);
        EXPECT_EQ(last.state.phase, t.SettlementPhase());
        // Index 2 and card place 10 belong to seat 3, but the table is the one sent to seat 2: at
        // the settlement every seat sees all hands.
        EXPECT_EQ(last.seats[2].scoreChange, 800);
        EXPECT_EQ(last.state.handTypes[2], kBullBull);
        EXPECT_EQ(last.state.cards[10], kPack[10]);
    }

    TEST(ChipBTableTest, NobodyBiddingDrawsABankerAtOneAndTiesAreDrawnAmongTheHighest)
    {
        // The banker is drawn at random here, so several seeds are tried and the checks name what
        // must hold for any draw, not one seat.
        for (uint64_t seed = 1; seed <= 12; ++seed)
        {
            ChipBTable none(4, BankerVariant{});
            Outbox out;
            // kPack holds hands for three seats only, which is enough for four here because the
            // test ends with the bidding and no hand is compared.
            none.DealCards(kPack, seed, out);
            for (int s = 1; s <= 4; ++s)
                ASSERT_TRUE(Send(none, s, WriteBid({s, 0})));
            ASSERT_GE(none.Banker(), 1);
            EXPECT_EQ(none.EntryOf(none.Banker()).bid, kNoBidBanker);
            EXPECT_EQ(none.BankerMultiple(), 1);

            ChipBTable tie(4, BankerVariant{});
            tie.DealCards(kPack, seed, out);
            // Seats 1 and 3 tie at 3, so the draw must leave out seat 2 with its 1 and seat 4 with
            // its 0.
            const int bids[4] = {3, 1, 3, 0};
            for (int s = 1; s <= 4; ++s)
                ASSERT_TRUE(Send(tie, s, WriteBid({s, bids[s - 1]})));
            EXPECT_TRUE(tie.Banker() == 1 || tie.Banker() == 3) << seed;
            EXPECT_EQ(tie.BankerMultiple(), 3);
        }
    }

    TEST(ChipBTableTest, TheFourCardOrderShowsFourOwnCardsBeforeTheBiddingAndTheFifthAfterTheStakes)
    {
        // Counted from 0, the 51 zeros fill places 0 to 50. The 3 at place 53 chooses the
        // four-card order and a 1 at place 52 the small stakes; the 1 at place 51, present in all
        // three texts, chooses neither.
        const BankerVariant four = BankerVariantOfOptions(std::string(51, '0') + "103000");
        ASSERT_TRUE(four.fourCardOrder);
        EXPECT_FALSE(BankerVariantOfOptions(std::string(51, '0') + "100000").fourCardOrder);
        EXPECT_TRUE(BankerVariantOfOptions(std::string(51, '0') + "110000").smallStakes);
        ChipBTable t(3, four);
        Outbox out;
        t.DealCards(kPack, 3, out);
        EXPECT_EQ(t.Phase(), 2);
        const BTableRecord bidding = LastTableTo(out, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bidding.state.ownCards[k], kPack[(size_t)k]);
        EXPECT_EQ(bidding.state.ownCards[4], 0);
        EXPECT_EQ(bidding.state.ownCards[5], 0) << "another seat's";
        for (int s = 1; s <= 3; ++s)
            ASSERT_TRUE(Send(t, s, WriteBid({s, s == 2 ? 4 : 0})));
        EXPECT_EQ(t.Banker(), 2);
        // Only the last stake is collected after this, so the fifth card must come with the table
        // that opens the next phase.
        out.clear();
        ASSERT_TRUE(Send(t, 1, WriteBStake({1, 1, 1})));
        ASSERT_TRUE(Send(t, 3, WriteBStake({3, 20, 1}), &out));
        EXPECT_EQ(t.Phase(), 7);
        EXPECT_EQ(LastTableTo(out, 1).state.ownCards[4], kPack[4]);
    }

    // A room's table comes from its catalogue row with the room's option text: the texts the
    // chip room options write (59 characters), written out by hand.
    TEST(ChipBTableTest, ARoomsOptionTextChoosesTheOrderItsTableDeals)
    {
        // The first two texts differ only at place 52, which changes the stakes and not the order.
        // The last one is too short to reach either place and must give the same table as all
        // zeros.
        const struct
        {
            const char* text;
            uint8_t phaseAfterDeal;
            int32_t firstStake;
        } cases[] = {
            {"00000000000000000000000000000000000000000000000000000300000", 2, kStakeAmountsPlain[0]},
            {"00000000000000000000000000000000000000000000000000001300000", 2, kStakeAmountsSmall[0]},
            {"00000000000000000000000000000000000000000000000000000000000", 1, kStakeAmountsPlain[0]},
            {"0000", 1, kStakeAmountsPlain[0]},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.text);
            tablehost::TableGame game;
            game.rules = "chip-banker";
            game.seats = 3;  // kPack's three hands
            game.optionText = c.text;
            std::unique_ptr<tablehost::TableRules> rules = MakeChipBTable(game);
            // The maker returns the general rules interface, and the cast reaches the methods of
            // this game. The pointer only borrows; rules keeps the table alive.
            auto* table = dynamic_cast<ChipBTable*>(rules.get());
            ASSERT_NE(table, nullptr);
            Outbox out;
            table->DealCards(kPack, 1, out);
            EXPECT_EQ(table->Phase(), c.phaseAfterDeal);
            EXPECT_EQ(table->BiddingPhase(), c.phaseAfterDeal);
            EXPECT_EQ(table->StakeAmounts()[0], c.firstStake);
        }
    }

    TEST(ChipBTableTest, RecordsOfNoLengthOrPhaseAreRefusedAndChangeNothing)
    {
        ChipBTable t(3, BankerVariant{});
        Outbox out;
        t.DealCards(kPack, 1, out);
        // 20 and 5 bytes are the length of no record, 268 is a table, which a seat may not send,
        // and the open record has a right length but comes during the bidding.
        for (const std::string& bytes : {std::string(20, '\0'), std::string(268, '\0'), WriteOpen({1, 1}), std::string(5, '\1')})
        {
            const std::string before = WriteBTable(t.TableFor(1));
            Outbox refusal;
            EXPECT_FALSE(Send(t, 1, bytes, &refusal)) << bytes.size();
            // A refusal is answered by two messages, the second of them the notice in plain text.
            ASSERT_EQ(refusal.size(), 2u);
            EXPECT_TRUE(refusal[1].plainId);
            EXPECT_EQ(WriteBTable(t.TableFor(1)), before) << bytes.size();
        }
    }

    TEST(ChipBTableTest, WholeHandsOfBotsInBothOrdersEndAndSettleToZero)
    {
        for (bool fourCards : {false, true})
            for (int seats = 3; seats <= 5; ++seats)
                for (uint64_t seed = 1; seed <= 20; ++seed)
                {
                    BankerVariant v;
                    v.fourCardOrder = fourCards;
                    ChipBTable t(seats, v);
                    tablehost::DealRandom random(seed);
                    Outbox out;
                    t.Deal(random, out);
                    int moves = 0;
                    // The limit of 100 moves makes a hand that never ends fail the test below
                    // where it would otherwise hang.
                    while (!t.HandOver() && moves < 100)
                    {
                        const int seat = t.TurnSeat();
                        ASSERT_GE(seat, 1);
                        ASSERT_TRUE(t.Apply(seat, t.BotMove(seat), out)) << seats << " " << seed;
                        ++moves;
                    }
                    ASSERT_TRUE(t.HandOver());
                    // One bid and one opening for each seat and a stake for each but the banker: 3
                    // + 2 + 3 = 8 moves with three seats, 14 with five.
                    EXPECT_EQ(moves, 3 * seats - 1);
                    int64_t sum = 0;
                    for (int64_t u : t.Settle())
                        sum += u;
                    EXPECT_EQ(sum, 0);
                }
    }
}
