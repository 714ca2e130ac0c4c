// The host's bull records read by the client's own conversion and rules, and the client's own
// records read by the host: every record of whole rounds decoded as the client decodes them (by
// length, BytesToStruct) must give the host's values; the client's own senders' bets must give
// the host the same bets; and a round from a fixed seed, the client's rules fed the host's
// messages for its seat, must end with the client's coins, hand values and area results as the
// host settled them. This program alone links both sides; the host's library links no game.
#include "Game/Games/CardGame3/Tests/CardGame3Rig.h"

#include <string>
#include <vector>

#include "Game/Games/CardGame3/CardGame3View.h"
#include "Tools/LocalPlatform/Games/Bull/BullTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace bull_cross_check_tests
{
    using namespace card_game3_rig;
    using game::GameUtil;
    namespace c3 = game::cardgame3;
    namespace bh = bullhost;

    // The client's own Base64 decoding, so a text the host encodes in a form the client can't read
    // shows up here as wrong values rather than being hidden by the host's decoder.
    Ref<Array<uint8_t>> ClientBytes(const std::string& text) { return GameUtil::DecodeBase64(quorax_test::Str(text.c_str())); }
    template<class R> R Client(const std::string& text) { return GameUtil::BytesToStruct<R>(ClientBytes(text)); }
    // The reverse direction: raw record bytes the client queued are put into the text form that
    // the host's Judge takes. The bytes pass through std::string with an explicit length, so zero
    // bytes inside a record don't cut it short.
    std::string HostText(const std::vector<uint8_t>& bytes) { return shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end())); }

    // Takes the same record twice: `text` as it travels, for the client's decoding, and `bytes`
    // already decoded, for the host's reader. `where` names the step of the round, so that a
    // failure tells which delivery it came from. A failed ASSERT leaves this function alone; the
    // caller goes on with its next message.
    void SameSnapshot(const std::string& text, const std::string& bytes, const std::string& where)
    {
        bh::Snapshot h;
        ASSERT_TRUE(bh::ReadSnapshot(bytes, &h)) << where;
        const c3::TableSnapshot c = Client<c3::TableSnapshot>(text);
        for (int s = 0; s < bh::kWireSeats; ++s)
        {
            for (int a = 0; a < bh::kAreas; ++a)
                EXPECT_EQ(c.seats->at(s).areaBets->at(a), h.seats[s].areaBets[a]) << where;
            EXPECT_EQ(c.seats->at(s).counters->at(0), h.seats[s].counters[0]) << where;
            EXPECT_EQ(c.seats->at(s).counters->at(1), h.seats[s].counters[1]) << where;
            // The client holds a row of flags per seat, the host one named field; element 4 of the
            // row is its counterpart.
            EXPECT_EQ(c.seats->at(s).flags->at(4), h.seats[s].autoFlag) << where;
        }
        const c3::TableState& t = c.state;
        EXPECT_EQ(t.phase, h.state.phase) << where;
        EXPECT_EQ(t.bankerId, h.state.bankerId) << where;
        for (int i = 0; i < bh::kHands * bh::kHandCards; ++i)
        {
            EXPECT_EQ(t.cardsShown->at(i), h.state.cardsShown[i]) << where;
            EXPECT_EQ(t.cardsValued->at(i), h.state.cardsValued[i]) << where;
        }
        for (int a = 0; a < bh::kAreas; ++a)
        {
            EXPECT_EQ(t.areaWin->at(a), h.state.areaWin[a]) << where;
            // The client has a bet room per area while the host keeps a single number, so all the
            // client's areas are held against that same value.
            EXPECT_EQ(t.betRoom->at(a), h.state.betRoom) << where;
            EXPECT_EQ(t.areaTotals->at(a), h.state.areaTotals[a]) << where;
            EXPECT_EQ(t.areaTotals2->at(a), h.state.areaTotals2[a]) << where;
        }
        for (int i = 0; i < bh::kTrendCells; ++i)
        {
            EXPECT_EQ(t.trendA->at(i), h.state.trendA[i]) << where;
            EXPECT_EQ(t.trendB->at(i), h.state.trendB[i]) << where;
        }
        EXPECT_EQ(t.roundCount, h.state.roundCount) << where;
        // Another place where the shapes differ: the host's single banker value must land in
        // element 2 of the client's array.
        EXPECT_EQ(t.bankerValues->at(2), h.state.bankerValue) << where;
        EXPECT_EQ(t.dice->at(0), h.state.dice[0]) << where;
        EXPECT_EQ(t.dice->at(1), h.state.dice[1]) << where;
        EXPECT_EQ(t.addressee, h.state.addressee) << where;
        EXPECT_EQ(t.banker.value1, h.state.bankerCoins) << where;
        // The whole fixed width is compared, so the bytes after a short name must agree too. The
        // cast matters where char is signed: the byte 0xE7 would otherwise compare as -25 and not
        // as 231.
        for (int i = 0; i < bh::kNameBytes; ++i)
            EXPECT_EQ(t.banker.name->at(i), (uint8_t)h.state.bankerName[i]) << where;
    }

    // One host message as the client tells it apart: by its length.
    void SameRecord(const tablehost::Outgoing& o, const std::string& where)
    {
        // Messages marked plainId aren't compared as table records, and Deliver keeps them from
        // the client's rules as well.
        if (o.plainId)
            return;
        std::string bytes;
        ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes)) << where;
        // The length is the sole key to a record's type, so the lengths must all differ. Two equal
        // constants here would be duplicate case labels and wouldn't compile.
        switch (bytes.size())
        {
            case bh::kSnapshotBytes: return SameSnapshot(o.body, bytes, where);
            case bh::kBetBytes:
            {
                bh::BetRecord h;
                bh::ReadBet(bytes, &h);
                const c3::BetRecord c = Client<c3::BetRecord>(o.body);
                EXPECT_EQ(c.seat, h.seat) << where;
                EXPECT_EQ(c.area, h.area) << where;
                EXPECT_EQ(c.amount, h.amount) << where;
                for (int a = 0; a < bh::kAreas; ++a)
                    EXPECT_EQ(c.seatAreaBets->at(a), h.seatAreaBets[a]) << where;
                EXPECT_EQ(c.areaTotal, h.areaTotal) << where;
                EXPECT_EQ(c.areaTotal2, h.areaTotal2) << where;
                EXPECT_EQ(c.betRoom, h.betRoom) << where;
                EXPECT_EQ(c.phase, h.phase) << where;
                return;
            }
            case bh::kBatchBytes:
            {
                bh::BetBatch h;
                bh::ReadBatch(bytes, &h);
                const c3::BetBatch c = Client<c3::BetBatch>(o.body);
                EXPECT_EQ(c.count, h.count) << where;
                for (int i = 0; i < bh::kBatchEntries; ++i)
                {
                    EXPECT_EQ(c.entries->at(i).seat, h.entries[i].seat) << where;
                    for (int a = 0; a < bh::kAreas; ++a)
                    {
                        EXPECT_EQ(c.entries->at(i).areaAmounts->at(a), h.entries[i].areaAmounts[a]) << where;
                        EXPECT_EQ(c.entries->at(i).seatAreaBets->at(a), h.entries[i].seatAreaBets[a]) << where;
                    }
                }
                for (int a = 0; a < bh::kAreas; ++a)
                {
                    EXPECT_EQ(c.areaTotals->at(a), h.areaTotals[a]) << where;
                    EXPECT_EQ(c.areaTotals2->at(a), h.areaTotals2[a]) << where;
                }
                EXPECT_EQ(c.betRoom, h.betRoom) << where;
                EXPECT_EQ(c.phase, h.phase) << where;
                return;
            }
            case bh::kMultiBetBytes:
            {
                bh::MultiBetRecord h;
                bh::ReadMultiBet(bytes, &h);
                const c3::MultiBetRecord c = Client<c3::MultiBetRecord>(o.body);
                EXPECT_EQ(c.seat, h.seat) << where;
                EXPECT_EQ(c.seatFlag, h.seatFlag) << where;
                for (int a = 0; a < bh::kAreas; ++a)
                {
                    EXPECT_EQ(c.areaAmounts->at(a), h.areaAmounts[a]) << where;
                    EXPECT_EQ(c.seatAreaBets->at(a), h.seatAreaBets[a]) << where;
                    EXPECT_EQ(c.areaTotals->at(a), h.areaTotals[a]) << where;
                    EXPECT_EQ(c.areaTotals2->at(a), h.areaTotals2[a]) << where;
                }
                EXPECT_EQ(c.betRoom, h.betRoom) << where;
                EXPECT_EQ(c.phase, h.phase) << where;
                return;
            }
            case bh::kTotalsBytes:
            {
                // Written by the host, so read back by its fields' offsets: the client's view.
                const c3::BetTotalsRecord c = Client<c3::BetTotalsRecord>(o.body);
                // Bytes 32 to 35 are put together lowest first: a room of 11200 is stored as C0 2B
                // 00 00, and 192 + 43 * 256 gives 11200 again. Each byte becomes unsigned before
                // its shift, or a negative char would spread ones over the higher bits.
                EXPECT_EQ(c.betRoom, (int32_t)((uint8_t)bytes[32] | (uint8_t)bytes[33] << 8 | (uint8_t)bytes[34] << 16 | (uint8_t)bytes[35] << 24)) << where;
                EXPECT_EQ(c.phase, (uint8_t)bytes[60]) << where;
                return;
            }
            case bh::kNameListBytes:
            {
                const c3::NameListRecord c = Client<c3::NameListRecord>(o.body);
                // ASSERT rather than EXPECT, so a shifted list reports its first wrong byte and
                // stops instead of failing once for each byte.
                for (int i = 0; i < bh::kWireSeats * bh::kNameBytes; ++i)
                    ASSERT_EQ(c.names->at(i), (uint8_t)bytes[(size_t)i]) << where;
                return;
            }
            case bh::kWinnerListBytes:
            {
                // Checked by its rules rather than against a host struct: the count isn't
                // negative, and each entry within the count has won something. Entries past the
                // count aren't looked at.
                const c3::WinnerList c = Client<c3::WinnerList>(o.body);
                EXPECT_GE(c.count, 0) << where;
                for (int i = 0; i < c.count; ++i)
                    EXPECT_GT(c.entries->at(i).value, 0) << where;
                return;
            }
            case bh::kReviewBytes:
            {
                bh::ReviewRecord h;
                bh::ReadReview(bytes, &h);
                const c3::RoundReviewRecord c = Client<c3::RoundReviewRecord>(o.body);
                for (int i = 0; i < bh::kHands * bh::kHandCards; ++i)
                    EXPECT_EQ(c.cards->at(i), h.cards[i]) << where;
                for (int i = 0; i < bh::kHands; ++i)
                    EXPECT_EQ(c.handTypes->at(i), h.handTypes[i]) << where;
                for (int a = 0; a < bh::kAreas; ++a)
                    EXPECT_EQ(c.values2->at(a), h.values2[a]) << where;
                EXPECT_EQ(c.value3, h.value3) << where;
                EXPECT_EQ(c.value4, h.value4) << where;
                return;
            }
            // The host's side is taken from the first byte alone, while the client reads a full
            // int32. They agree only if the client's other three bytes are zero, which holds for
            // seats 0 to 255.
            case bh::kSeatNoticeBytes: EXPECT_EQ(Client<c3::SeatNoticeRecord>(o.body).seat, (int32_t)(uint8_t)bytes[0]) << where; return;
            // A length without a case fails the test, so a new kind of record can't pass through
            // Deliver unchecked.
            default: ADD_FAILURE() << where << ": a record of " << bytes.size() << " bytes";
        }
    }

    // Joins the client's rules, sitting at seat 1, to a live host table. `out` carries the host's
    // messages to the client through Deliver, and `rules->sent` carries the client's records to
    // the host through HostTakesSent. Both queues are emptied once handled, so each step sees just
    // what the step before it produced.
    class BullCrossCheckTest : public CardGame3RulesTest
    {
    protected:
        static constexpr int64_t kMyCoins = 100000;
        void SetUp() override
        {
            CardGame3RulesTest::SetUp();
            SeatPlayers(2, 1);  // my seat 1
            // The balance is set both on the player and in the rules, and the two must start
            // equal. 100000 fits the player's int32 field, so the cast loses nothing.
            api->get_MyPlayer()->Coins = (int32_t)kMyCoins;
            rules->playerCoins = kMyCoins;
            rules->chipPool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            rules->chipPool2 = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
            view = AddScript<game::CardGame3View>("View");
            Attach(view);
            // chatEntries belongs to the class and not to this view, so a new list is set for each
            // test to keep entries from one test out of the next.
            game::CardGame3View::chatEntries = New<System::Collections::Generic::List<StringRef>>();
        }
        // The host's messages for my seat to the client's rules, each checked field by field.
        void Deliver(const std::string& where)
        {
            // Records for other seats are compared too, but the rules get seat 1's alone. The
            // order of `out` is kept, since the client must see the records in the order in which
            // the host made them.
            for (const tablehost::Outgoing& o : out)
            {
                // Compared before the rules handle it, so a decoding mismatch is reported ahead of
                // any failure it causes in the client's state.
                SameRecord(o, where);
                if (o.seat == 1 && !o.plainId)
                    rules->OnTableMessage(quorax_test::Str(o.body.c_str()));
            }
            out.clear();
        }
        // What the client sent since the last call, judged and applied by the host.
        std::vector<tablehost::TableMove> HostTakesSent()
        {
            std::vector<tablehost::TableMove> moves;
            for (const std::vector<uint8_t>& bytes : rules->sent)
            {
                // Each record is applied before the next one is judged, so a later bet is judged
                // on a table that already holds the earlier ones. A refused record fails the test
                // and is left out of `moves`, which the callers then see in the count.
                const tablehost::Judgement j = host.Judge(1, bh::kTableMessageCode, HostText(bytes));
                EXPECT_EQ(j.verdict, tablehost::Verdict::kMove) << j.reason;
                if (j.verdict != tablehost::Verdict::kMove)
                    continue;
                EXPECT_TRUE(host.Apply(1, j.move, out));
                moves.push_back(j.move);
            }
            rules->sent.clear();
            return moves;
        }
        void Clock()
        {
            // Steps the round without any input from the client: the clock must report true, then
            // the host's own move for seat 1 is applied. The resulting messages stay in `out`
            // until the next Deliver.
            ASSERT_TRUE(host.TableClock());
            ASSERT_TRUE(host.Apply(1, host.BotMove(1), out));
        }
        Ref<game::CardGame3View> view;
        bh::BullTable host{2, {"甲乙", "丙丁", "戊己"}};
        tablehost::Outbox out;
    };

    TEST_F(BullCrossCheckTest, ARoundFromAFixedSeedEndsOnTheClientAsTheHostSettledIt)
    {
        // Both seeds run on the same host and client, so the second pass also tests that a
        // finished round leaves nothing behind that upsets the next.
        for (uint64_t seed : {3u, 17u})
        {
            // Read from the player and not from kMyCoins, because the second pass begins with what
            // the first one left. The host's seat is then given the same sum, without which the
            // final balances couldn't match.
            const int32_t startCoins = api->get_MyPlayer()->Coins;
            host.SeatCoins(1, startCoins);
            host.SeatCoins(2, 2000);
            tablehost::DealRandom random(seed);
            host.Deal(random, out);
            Deliver("the deal");
            ASSERT_EQ(rules->State().phase, bh::kBetting);
            // The client's own senders: a 1000 chip on area 1, a 10000 chip on area 4, then the
            // multi-area bet of 100 on areas 2 and 3.
            rules->SelectChipKind(2);
            // SendBet counts areas from 1, while areaBetFlags below is indexed from 0: elements 1
            // and 2 stand for areas 2 and 3.
            rules->SendBet(1);
            rules->SelectChipKind(3);
            rules->SendBet(4);
            rules->areaBetFlags->at(1) = 1;
            rules->areaBetFlags->at(2) = 1;
            rules->SendMultiBet(100);
            const std::vector<tablehost::TableMove> moves = HostTakesSent();
            // The count is asserted because the lines after it index three moves. A single bet's
            // values are the area and the amount; a multi-area bet's are one amount per area, zero
            // where nothing was staked.
            ASSERT_EQ(moves.size(), 3u);
            EXPECT_EQ(moves[0].kind, bh::kBetMove);
            EXPECT_EQ(moves[0].values, (std::vector<int32_t>{1, 1000}));
            EXPECT_EQ(moves[1].values, (std::vector<int32_t>{4, 10000}));
            EXPECT_EQ(moves[2].kind, bh::kMultiBetMove);
            EXPECT_EQ(moves[2].values, (std::vector<int32_t>{0, 100, 100, 0}));
            // The stakes come to 1000 + 10000 + 2 * 100 = 11200, the figure used in the checks
            // from here on.
            Deliver("the bets");
            // The client took its own bets off its coins as the host counted them.
            EXPECT_EQ(api->get_MyPlayer()->Coins, startCoins - 11200);
            while (!host.HandOver())
            {
                // Delivered after each step rather than once at the end, so the client passes
                // through the phases one at a time. The label shows the phase reached by the step.
                Clock();
                Deliver("the clock, phase " + std::to_string(host.Phase()));
            }
            // A seat's units are its net result, with seat 1 at index 0. Losing every stake gives
            // -11200: a start of 100000 ends at 88800.
            const std::vector<int64_t> units = host.Settle();
            host.EndHand(units, 1, out);
            Deliver("the settlement");
            EXPECT_EQ(rules->State().phase, bh::kSettlement);
            // The client's coins and result as the host settled them.
            EXPECT_EQ(api->get_MyPlayer()->Coins, startCoins + units[0]) << seed;
            // This counter is the gross return, stakes included: 0 when all 11200 are lost, 14200
            // when the net gain is 3000.
            EXPECT_EQ(rules->lastSnapshot.seats->at(0).counters->at(1), 11200 + units[0]) << seed;
            for (int a = 1; a <= bh::kAreas; ++a)
                EXPECT_EQ(rules->State().areaWin->at(a - 1) != 0, host.AreaWins(a)) << seed << " area " << a;
            // The client's own valuing of the host's hands: its bull number for every hand the
            // host coded 4-14 (the special codes are the host's alone).
            for (int h = 1; h <= bh::kHands; ++h)
            {
                const int code = bh::CodeOf(host.HandOf(h));
                // The two scales run in opposite directions, so the code is subtracted from
                // kNoBull: kNoBull itself gives 0, and the code one below it gives bull number 1.
                if (code >= bh::kBullBull)
                {
                    EXPECT_EQ(rules->GetHandBull(nullptr, h), bh::kNoBull - code) << seed << " hand " << h;
                }
            }
            host.ToWaiting(out);
            Deliver("back to waiting");
            // The next seed starts from the host's figure, so a mismatch in this round isn't
            // carried into the next one's checks.
            api->get_MyPlayer()->Coins = (int32_t)(startCoins + units[0]);
        }
    }

    TEST_F(BullCrossCheckTest, TheReviewAndASeatNoticeTravelBothWays)
    {
        host.SeatCoins(1, kMyCoins);
        tablehost::DealRandom random(5);
        host.Deal(random, out);
        Deliver("the deal");
        rules->RequestRoundReview();
        rules->foundSeat = 1;
        rules->SendSeatNotice();
        // Both requests go through the host in the order they were sent, which is why the kinds
        // can be checked by index.
        const std::vector<tablehost::TableMove> moves = HostTakesSent();
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves[0].kind, bh::kReviewMove);
        EXPECT_EQ(moves[1].kind, bh::kSeatNoticeMove);
        Deliver("the answers");
        // The fixture is built anew for each test, so this host has dealt its first hand but
        // settled none, and the review it answers with holds zeros for cards.
        EXPECT_EQ(rules->roundReview.cards->at(0), 0);  // no round yet
    }
}
