// The AI card table on the host: what each seat's records show, the bidding's ends, the choice
// phase, refusals that change nothing, and whole deals to a score from the rules (bots played
// through the card-AI library).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardTable.h"
#include "Tools/LocalPlatform/Games/AiCard/Tests/AiCardTestSupport.h"

namespace ai_card_table_tests
{
    using namespace aicardhost;
    using namespace aicard_test;
    using tablehost::Judgement;
    using tablehost::Outbox;
    using tablehost::Verdict;
    using Values = std::vector<int32_t>;

    // Row i holds value i + 1. Dealt in order, seat 1 gets 1 to 17, seat 2 gets 18 to 34, seat 3
    // gets 35 to 51, and 52, 53 and 54 are the bottom cards.
    std::vector<int32_t> OrderedDeck()
    {
        std::vector<int32_t> deck;
        for (int v = 1; v <= kDeckCards; ++v)
            deck.push_back(v);
        return deck;
    }

    // Turns an outgoing message back into a record by undoing the text coding and reading the
    // bytes. The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a function
    // that returns void.
    Record Sent(const tablehost::Outgoing& o)
    {
        std::string bytes;
        Record r;
        EXPECT_TRUE(shedhost::DecodeRecordText(o.body, &bytes));
        EXPECT_TRUE(Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &r));
        return r;
    }

    // The seat's last record with the action's fields changed, as the client sends it.
    Judgement Send(AiCardTable& table, int seat, const std::function<void(Record&)>& action, Outbox& out)
    {
        // Starting from the table's own view for the seat keeps the other fields as the table sent
        // them, so a verdict depends on the action alone.
        Record r = table.RecordFor(seat);
        action(r);
        const Judgement j = table.Judge(seat, kTableMessageCode, Body(r));
        // Judge only decides and Apply changes the table, so a refused action stops here. The
        // judgement is returned either way for the caller to check.
        if (j.verdict == Verdict::kMove)
        {
            EXPECT_TRUE(table.Apply(seat, j.move, out)) << j.reason;
        }
        return j;
    }

    Judgement Bid(AiCardTable& table, int seat, int bid, Outbox& out)
    {
        // The records sent after a deal carry kPhaseBiddingStarts, so the phase is set to
        // kPhaseBidding along with the bid.
        return Send(table, seat, [&](Record& r) { r.phase = kPhaseBidding, r.bidSeat = (uint8_t)seat, r.bidValue = (uint8_t)bid; }, out);
    }

    // The choice is passed on without a range check, so that a test can also send a value the
    // table has to refuse.
    Judgement Choose(AiCardTable& table, int seat, int choice, Outbox& out)
    {
        return Send(table, seat, [&](Record& r) { r.choiceSeat = (uint8_t)seat, r.choice = (uint8_t)choice; }, out);
    }

    // An empty list is a pass. The hand type is not filled in; the table works it out, and the
    // scoring test below reads it from the records sent.
    Judgement Play(AiCardTable& table, int seat, const Values& cards, Outbox& out)
    {
        return Send(table, seat, [&](Record& r) { r.play.seat = (uint8_t)seat, r.play.cards = Packed(cards); }, out);
    }

    // Plays the bot's move for whichever seat has the turn, in any phase, and applies it without
    // going through Judge. The function returns void so that ASSERT can be used, but a failure
    // leaves only this function and not the calling test.
    void BotTurn(AiCardTable& table, Outbox& out)
    {
        const int seat = table.TurnSeat();
        ASSERT_TRUE(table.Apply(seat, table.BotMove(seat), out)) << "seat " << seat;
    }

    TEST(AiCardTableTest, EachSeatSeesItsOwnCardsAndTheBottomCardsOnceTheyAreTheLandlords)
    {
        AiCardTable table;
        Outbox out;
        table.DealValues(OrderedDeck(), 1, out);
        // One record goes to each seat, in seat order, so the record for seat s is at out[s - 1].
        ASSERT_EQ(3u, out.size());
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            const Record r = Sent(out[(size_t)seat - 1]);
            EXPECT_EQ(seat, out[(size_t)seat - 1].seat);
            EXPECT_EQ(kPhaseBiddingStarts, r.phase);
            EXPECT_EQ(1, r.firstBidSeat);
            EXPECT_EQ(1, r.turnSeat);
            EXPECT_EQ("", r.bottomCards);
            int own = 0;
            for (size_t i = 0; i < r.cards.size(); ++i)
            {
                // Rows 0 to 50 belong to the seats in blocks of 17: row 16 gives 16 / 17 + 1 = 1
                // and row 17 gives 2. The last three rows have owner 0 until there is a landlord.
                // Owners are shown to each seat; only the values of other seats' cards are hidden.
                const int owner = i < 51 ? (int)i / 17 + 1 : 0;
                EXPECT_EQ(owner, r.cards[i].owner) << i;
                if (owner == seat)
                {
                    ++own;
                    EXPECT_EQ((int32_t)i + 1, r.cards[i].value) << i;
                    EXPECT_EQ(StrengthOf((int32_t)i + 1), r.cards[i].strength) << i;
                }
                else
                    EXPECT_EQ(kFaceDown, r.cards[i].value) << i;
            }
            EXPECT_EQ(17, own);
        }
        out.clear();
        // A bid of 3 cannot be topped, so it ends the bidding at once and the bottom cards go to
        // seat 1, which then holds 17 + 3 = 20.
        ASSERT_EQ(Verdict::kMove, Bid(table, 1, 3, out).verdict);
        const Record landlord = Sent(out[0]);
        EXPECT_EQ(kPhaseChoice, landlord.phase);
        EXPECT_EQ(1, landlord.landlordSeat);
        EXPECT_EQ(PackText("52,53,54"), landlord.bottomCards);
        EXPECT_EQ(20, (int)HeldBy(landlord, 1).size());
        EXPECT_EQ(PackText("52,53,54"), Sent(out[1]).bottomCards);
        // Seat 2 learns the bottom cards from the bottomCards text only. Their rows in its card
        // table now belong to the landlord and stay face down like the landlord's other cards.
        EXPECT_EQ(kFaceDown, Sent(out[1]).cards[53].value);
    }

    // Bidding runs at most one round of three. It stops early on a 3; otherwise the highest bidder
    // becomes landlord after the third bid, and three passes lead to a new deal.
    TEST(AiCardTableTest, BiddingEndsOnAThreeOrAfterOneRoundAndAllPassingDealsAgain)
    {
        struct Case
        {
            Values bids;  // from the first bidder, seat 1
            int landlord;
            int high;
        };
        // In the first two rows, a 3 ends it after one bid, while 1, 0, 2 needs the full round and
        // gives seat 3 the hand at 2. With 1, 3 seat 2 takes it and seat 3 is not asked.
        const Case cases[] = {{{3}, 1, 3}, {{1, 0, 2}, 3, 2}, {{0, 0, 1}, 3, 1}, {{2, 0, 0}, 1, 2}, {{1, 3}, 2, 3}, {{0, 2, 3}, 3, 3}};
        for (const Case& c : cases)
        {
            AiCardTable table;
            Outbox out;
            table.DealValues(OrderedDeck(), 1, out);
            int seat = 1;
            for (int bid : c.bids)
            {
                ASSERT_EQ(Verdict::kMove, Bid(table, seat, bid, out).verdict) << bid;
                // Moves on to the next seat and wraps around: 1, 2, 3, then 1 again. After the bid
                // that ends the bidding the result is no longer used.
                seat = seat % 3 + 1;
            }
            EXPECT_EQ(c.landlord, table.Landlord()) << c.bids.size();
            EXPECT_EQ(c.high, table.HighBid());
            EXPECT_EQ(kPhaseChoice, table.PhaseCode());
            // The choice phase opens with the landlord, whoever bid last: after 2, 0, 0 the turn
            // goes back to seat 1.
            EXPECT_EQ(c.landlord, table.TurnSeat());
        }
        AiCardTable table;
        Outbox out;
        table.DealValues(OrderedDeck(), 1, out);
        out.clear();
        for (int s = 1; s <= 3; ++s)
            ASSERT_EQ(Verdict::kMove, Bid(table, s, 0, out).verdict);
        // The last pass is told, the deal abandoned, and a new deal's bidding starts at seat 2.
        ASSERT_EQ(12u, out.size());
        // The records come in threes, one for each seat: 0 to 2 after the first pass, 3 to 5 after
        // the second, 6 to 8 for the abandoned deal, which also carry the last pass, and 9 to 11
        // for the new deal.
        EXPECT_EQ(kPhaseBidding, Sent(out[3]).phase);
        EXPECT_EQ(kPhaseAbandoned, Sent(out[6]).phase);
        EXPECT_EQ(kPhaseBiddingStarts, Sent(out[11]).phase);
        EXPECT_EQ(2, table.Deals());
        EXPECT_EQ(2, table.TurnSeat());
        EXPECT_EQ(2, Sent(out[11]).firstBidSeat);
        EXPECT_EQ(0, table.Landlord());
    }

    // Judge must refuse without touching the table, and Refuse must then give the sender what it
    // needs to get back in step: its current record and a notice with the reason.
    TEST(AiCardTableTest, ATamperedRecordIsRefusedAndChangesNothing)
    {
        struct Case
        {
            const char* name;
            int seat;
            // A function and not a finished text, because the body has to be built from the table
            // as it stands when the case runs, after the moves made before it.
            std::function<std::string(const AiCardTable&)> body;
        };
        const auto edited = [](int seat, std::function<void(Record&)> edit) {
            // Seat and edit are captured by copy, since both are parameters of the outer lambda
            // and are gone by the time the returned one is called.
            return [seat, edit](const AiCardTable& t) {
                Record r = t.RecordFor(seat);
                edit(r);
                return Body(r);
            };
        };
        // Seat 1 has already bid 2 and the turn is seat 2's, so 1 and 2 are too low and 4 is over
        // the limit. A bid of 3 would be legal for seat 2, but not when seat 3 sends it or when
        // seat 2 writes it in seat 3's name.
        const Case bidding[] = {
            {"a bid below the highest", 2, edited(2, [](Record& r) { r.bidSeat = 2, r.bidValue = 1; })},
            {"a bid equal to the highest", 2, edited(2, [](Record& r) { r.bidSeat = 2, r.bidValue = 2; })},
            {"a bid above three", 2, edited(2, [](Record& r) { r.bidSeat = 2, r.bidValue = 4; })},
            {"a bid out of turn", 3, edited(3, [](Record& r) { r.bidSeat = 3, r.bidValue = 3; })},
            {"a bid for another seat", 2, edited(2, [](Record& r) { r.bidSeat = 3, r.bidValue = 3; })},
            {"a record of a wrong length", 2,
             [](const AiCardTable& t) {
                 const std::vector<uint8_t> b = Pack(t.RecordFor(2));
                 // One byte is dropped before encoding, so the text decodes well but gives 1607
                 // bytes, and the length check has to catch it.
                 return shedhost::EncodeRecordText(std::string(b.begin(), b.end() - 1));
             }},
            {"text that is not Base64", 2, [](const AiCardTable&) { return std::string("not a record!"); }},
        };
        AiCardTable table;
        Outbox out;
        table.DealValues(OrderedDeck(), 1, out);
        ASSERT_EQ(Verdict::kMove, Bid(table, 1, 2, out).verdict);
        for (const Case& c : bidding)
        {
            // Seat 0 is none of the three players; its record serves as a snapshot of the table to
            // compare before and after.
            const Record before = table.RecordFor(0);
            const Judgement j = table.Judge(c.seat, kTableMessageCode, c.body(table));
            EXPECT_EQ(Verdict::kRefused, j.verdict) << c.name;
            EXPECT_FALSE(j.notice.empty()) << c.name;
            EXPECT_EQ(before, table.RecordFor(0)) << c.name;
            Outbox answer;
            table.Refuse(c.seat, j, answer);
            // The first message is the seat's own record, unchanged and still with seat 2 to move.
            // The second is the notice, marked plainId, whose body contains the reason from the
            // judgement.
            ASSERT_EQ(2u, answer.size()) << c.name;
            EXPECT_EQ(c.seat, answer[0].seat);
            EXPECT_EQ(table.RecordFor(c.seat), Sent(answer[0])) << c.name;
            EXPECT_EQ(2, Sent(answer[0]).turnSeat) << c.name;
            EXPECT_TRUE(answer[1].plainId);
            EXPECT_EQ(kServerNoticeId, answer[1].code);
            EXPECT_NE(std::string::npos, answer[1].body.find(j.notice)) << c.name;
        }
        EXPECT_EQ(Verdict::kRefused, table.Judge(2, kTableMessageCode + 1, Body(table.RecordFor(2))).verdict);

        // Into play: a bid of 3 by seat 3 ends the bidding; seat 3 the landlord leads.
        ASSERT_EQ(Verdict::kMove, Bid(table, 2, 0, out).verdict);
        ASSERT_EQ(Verdict::kMove, Bid(table, 3, 3, out).verdict);
        // A choice is 0 or 1, so 2 is refused. Nothing was applied, so seat 3 can still make its
        // real choice in the loop that follows, which runs from the landlord round to seat 2.
        ASSERT_EQ(Verdict::kRefused, Choose(table, 3, 2, out).verdict);
        for (int s : {3, 1, 2})
            ASSERT_EQ(Verdict::kMove, Choose(table, s, 0, out).verdict);
        ASSERT_EQ(kPhasePlaying, table.PhaseCode());
        ASSERT_EQ(3, table.TurnSeat());
        // The hands are copied now, before the first play. The cases below capture these copies by
        // reference, so both must outlive the loop that runs them.
        const Values three = table.Held(3);
        const Values one = table.Held(1);
        const Case playing[] = {
            {"a card not held", 3, edited(3, [&](Record& r) { r.play.seat = 3, r.play.cards = Packed({one[0]}); })},
            {"a pass while leading", 3, edited(3, [](Record& r) { r.play.seat = 3, r.play.cards = ""; })},
            {"no combination", 3, edited(3, [&](Record& r) { r.play.seat = 3, r.play.cards = Packed({three[0], three[4]}); })},
            {"a play out of turn", 1, edited(1, [&](Record& r) { r.play.seat = 1, r.play.cards = Packed({one[0]}); })},
            {"cards that do not read", 3, edited(3, [](Record& r) { r.play.seat = 3, r.play.cards = "x"; })},
            {"a play for another seat", 3, edited(3, [&](Record& r) { r.play.seat = 1, r.play.cards = Packed({three[0]}); })},
        };
        // Only Judge is called, so the table stays at seat 3's opening lead for each case. A pass
        // is among the refusals because there is no lead yet to pass on.
        for (const Case& c : playing)
        {
            const Record before = table.RecordFor(0);
            EXPECT_EQ(Verdict::kRefused, table.Judge(c.seat, kTableMessageCode, c.body(table)).verdict) << c.name;
            EXPECT_EQ(before, table.RecordFor(0)) << c.name;
        }
        // Seat 3 leads a single; seat 1 cannot answer it with a card no stronger.
        ASSERT_EQ(Verdict::kMove, Play(table, 3, {three[0]}, out).verdict);
        const Record before = table.RecordFor(0);
        std::vector<int32_t> lower;
        // Cards of equal strength are gathered too, since a single has to be strictly higher to
        // beat the lead.
        for (int32_t v : one)
            if (StrengthOf(v) <= StrengthOf(three[0]))
                lower.push_back(v);
        // Guards lower[0] below, which would read past the end of an empty list.
        ASSERT_FALSE(lower.empty());
        EXPECT_EQ(Verdict::kRefused, Play(table, 1, {lower[0]}, out).verdict) << "a single that does not beat";
        EXPECT_EQ(before, table.RecordFor(0));
    }

    // The landlord (seat 1, scripted) holds a ten-card straight, the rocket and two bombs; the
    // farmers (bots) hold no bomb and can beat none of it.
    std::vector<int32_t> SpringDeck()
    {
        // The landlord's 20 cards in the order they are dealt: two jokers, ten straight cards,
        // then twos and threes by turns. DealValues gives seat 1 the first 17 of the deck and
        // leaves its last three as bottom cards, so this list is split in two when the deck is put
        // together.
        Values landlord = {kSmallJoker, kBigJoker};
        for (int face : {k5, k6, k7, k8, k9, k10, kJ, kQ, kK, kA})
            landlord.push_back(V(face));
        for (int suit = 0; suit < 4; ++suit)
            landlord.push_back(V(k2, suit)), landlord.push_back(V(k3, suit));
        // The 30 cards left once the landlord's 20 and the four fours are set aside. They are
        // three of each face from 5 to ace, so no bomb can be made from them.
        Values rest;
        for (int v = 1; v <= kDeckCards; ++v)
            if (std::find(landlord.begin(), landlord.end(), v) == landlord.end() && v != V(k4, 0) && v != V(k4, 1) && v != V(k4, 2) &&
                v != V(k4, 3))
                rest.push_back(v);
        // The fours are split two and two, so they make no bomb for either farmer. The parts add
        // up to 17 + 2 + 15 + 2 + 15 + 3 = 54. The landlord's last three cards, two threes and a
        // two, come at the end as bottom cards and complete both his bombs.
        Values deck(landlord.begin(), landlord.begin() + 17);
        deck.push_back(V(k4, 0)), deck.push_back(V(k4, 1));
        deck.insert(deck.end(), rest.begin(), rest.begin() + 15);
        deck.push_back(V(k4, 2)), deck.push_back(V(k4, 3));
        deck.insert(deck.end(), rest.begin() + 15, rest.end());
        deck.insert(deck.end(), landlord.begin() + 17, landlord.end());
        return deck;
    }

    TEST(AiCardTableTest, ASpringWithBombsAndADoubleScoresByTheRules)
    {
        const Values deck = SpringDeck();
        ASSERT_EQ(54u, deck.size());
        AiCardTable table;
        Outbox out;
        table.DealValues(deck, 3, out);
        ASSERT_EQ(Verdict::kMove, Bid(table, 1, 3, out).verdict);
        // A choice of 1 is a yes and adds a doubling. The two bots then choose in turn, which ends
        // the phase.
        ASSERT_EQ(Verdict::kMove, Choose(table, 1, 1, out).verdict);
        BotTurn(table, out);
        BotTurn(table, out);
        ASSERT_EQ(kPhasePlaying, table.PhaseCode());
        EXPECT_EQ(1, table.Doubles());  // the farmers hold no bomb: they say no
        const Values straight = {V(k5), V(k6), V(k7), V(k8), V(k9), V(k10), V(kJ), V(kQ), V(kK), V(kA)};
        // The four plays use 10 + 2 + 4 + 4 = 20 cards, the landlord's whole hand, so the hand
        // ends with the last one and no bot moves after it.
        const Values plays[] = {straight, {kSmallJoker, kBigJoker}, {V(k2), V(k2, 1), V(k2, 2), V(k2, 3)}, {V(k3), V(k3, 1), V(k3, 2), V(k3, 3)}};
        const int32_t types[] = {kStraight, kRocket, kBomb, kBomb};
        for (size_t p = 0; p < 4; ++p)
        {
            out.clear();
            ASSERT_EQ(1, table.TurnSeat());
            ASSERT_EQ(Verdict::kMove, Play(table, 1, plays[p], out).verdict) << p;
            EXPECT_EQ(types[p], Sent(out[1]).play.handType) << p;
            if (p == 3)
                break;
            // The hand type and the lead are read from seat 2's record, which shows what a farmer
            // is told about the landlord's play.
            EXPECT_EQ(PackText(JoinCards(plays[p])), Sent(out[1]).lead.cards) << "seat 2 must beat it";
            BotTurn(table, out);
            BotTurn(table, out);
            // Two passes in a row clear the lead, so the landlord is free to play another kind of
            // hand next.
            EXPECT_EQ("", Sent(out.back()).lead.cards) << "the landlord leads again";
        }
        ASSERT_TRUE(table.HandOver());
        EXPECT_EQ(0, Sent(out.back()).turnSeat);
        EXPECT_TRUE(table.Spring());
        // The rocket counts as a bomb here, next to the twos and the threes.
        EXPECT_EQ(3, table.Bombs());
        // 3 (the bid) x 2 x 2 x 2 (bombs) x 2 (spring) x 2 (a yes) from each farmer.
        EXPECT_EQ((std::vector<int64_t>{192, -96, -96}), table.Settle());
        out.clear();
        // The amounts handed in are ten times the score, yet the records below still show the
        // score of 192 and -96 in seatScores.
        table.EndHand({1920, -960, -960}, 10, out);
        ASSERT_EQ(3u, out.size());
        for (int seat = 1; seat <= 3; ++seat)
        {
            const Record r = Sent(out[(size_t)seat - 1]);
            EXPECT_EQ(kPhaseResult, r.phase);
            EXPECT_EQ(1, r.specialResult);
            EXPECT_EQ(1, r.landlordSeat);
            EXPECT_EQ((std::array<int32_t, 3>{192, -96, -96}), r.seatScores);
            // The result phase lifts the face-down rule: each seat now gets the real value of each
            // row, including cards the farmers never played.
            for (const CardInfo& c : r.cards)
                EXPECT_TRUE(DeckValue(c.value)) << "every card shown at the result";
        }
        out.clear();
        table.ToWaiting(out);
        EXPECT_EQ(kPhaseWaiting, Sent(out[0]).phase);
    }

    // The farmers' spring: the landlord (seat 1) plays only his first lead, a three; seat 2
    // answers with the big joker and goes out with a straight, a bomb of twos and the small joker.
    TEST(AiCardTableTest, AFarmersSpringAfterTheLandlordsOnlyLeadScoresByTheRules)
    {
        const Values straight = {V(k4), V(k5), V(k6), V(k7), V(k8), V(k9), V(k10), V(kJ), V(kQ), V(kK), V(kA)};
        const Values twos = {V(k2), V(k2, 1), V(k2, 2), V(k2, 3)};
        // Seat 2 holds 2 + 11 + 4 = 17 cards, and its straight runs from the four to the ace in
        // the first suit. It gets no bottom cards, so the 17 have to be complete from the deal.
        Values seat2 = {kBigJoker, kSmallJoker};
        seat2.insert(seat2.end(), straight.begin(), straight.end());
        seat2.insert(seat2.end(), twos.begin(), twos.end());
        Values seat1 = {V(k3), V(k3, 1)}, seat3 = {V(k3, 2), V(k3, 3)};
        for (int face : {k4, k5, k6, k7, k8, k9, k10, kJ, kQ, kK, kA})
            for (int suit = 1; suit < 4; ++suit)
                (seat1.size() < 20 ? seat1 : seat3).push_back(V(face, suit));
        ASSERT_EQ(20u, seat1.size());
        ASSERT_EQ(17u, seat3.size());
        Values deck(seat1.begin(), seat1.begin() + 17);
        deck.insert(deck.end(), seat2.begin(), seat2.end());
        deck.insert(deck.end(), seat3.begin(), seat3.end());
        // Seat 1's last three cards go to the end of the deck as the bottom cards, and come back
        // to it when it wins the bidding.
        deck.insert(deck.end(), seat1.begin() + 17, seat1.end());
        AiCardTable table;
        Outbox out;
        table.DealValues(deck, 5, out);
        // Seat 1 bids 1 and the others pass. With no 3 the full round is needed before seat 1
        // becomes landlord.
        for (int s = 1; s <= 3; ++s)
            ASSERT_EQ(Verdict::kMove, Bid(table, s, s == 1 ? 1 : 0, out).verdict);
        for (int s = 1; s <= 3; ++s)
            ASSERT_EQ(Verdict::kMove, Choose(table, s, 0, out).verdict);
        ASSERT_EQ(1, table.Landlord());
        // The turn starts at seat 1: his three, seat 2's big joker, then passes from seats 3 and
        // 1. Seat 2 keeps the lead with the straight and the twos, each followed by two passes,
        // and goes out on the small joker, its 17th card.
        const Values plays[] = {{V(k3)}, {kBigJoker}, {}, {}, straight, {}, {}, twos, {}, {}, {kSmallJoker}};
        for (const Values& p : plays)
            ASSERT_EQ(Verdict::kMove, Play(table, table.TurnSeat(), p, out).verdict) << JoinCards(p);
        ASSERT_TRUE(table.HandOver());
        EXPECT_EQ(2, table.Winner());
        // The landlord did play once, but a single lead with nothing after it still counts as a
        // spring for the farmers.
        EXPECT_TRUE(table.Spring());
        EXPECT_EQ(1, table.Bombs());
        // 1 (the bid) x 2 (the bomb) x 2 (spring) to each farmer.
        EXPECT_EQ((std::vector<int64_t>{-8, 4, 4}), table.Settle());
    }

    // No deal or result is fixed in advance; the score is worked out again from the table's own
    // bid, bombs, doubles, spring and winner, and compared with Settle.
    TEST(AiCardTableTest, BotsPlayWholeDealsToAScoreSummingToZero)
    {
        for (uint64_t seed = 1; seed <= 12; ++seed)
        {
            AiCardTable table;
            // The shuffle is drawn from the loop's seed, so a failing number in the output names
            // the deal to run again.
            tablehost::DealRandom random(tablehost::HandSeed(seed, 1));
            Outbox out;
            table.Deal(random, out);
            // The limit of 300 moves covers bidding, choices and plays together. A hand that does
            // not end then fails the check below instead of hanging the run.
            for (int moves = 0; !table.HandOver() && moves < 300; ++moves)
                BotTurn(table, out);
            ASSERT_TRUE(table.HandOver()) << seed;
            const std::vector<int64_t> score = table.Settle();
            EXPECT_EQ(0, score[0] + score[1] + score[2]) << seed;
            // Scores are indexed from 0 and seats from 1, so the landlord's number modulo 3 is the
            // index of the seat after him, a farmer: landlord 1 gives index 1, seat 2, and
            // landlord 3 gives index 0, seat 1.
            const int64_t farmer = score[(size_t)(table.Landlord() % 3)];
            // The stake of one farmer starts at the bid and doubles once for each bomb, each yes
            // and a spring: a bid of 2 with one bomb and one yes gives 2 x 2 x 2 = 8. The farmer
            // loses it when the landlord wins and gains it otherwise.
            int64_t unit = table.HighBid();
            for (int k = 0; k < table.Bombs() + table.Doubles() + (table.Spring() ? 1 : 0); ++k)
                unit *= 2;
            EXPECT_EQ(table.Winner() == table.Landlord() ? -unit : unit, farmer) << seed;
        }
    }
}
