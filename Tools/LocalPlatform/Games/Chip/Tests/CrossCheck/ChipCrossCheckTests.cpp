// The host's chip records read by the client's own conversion, and the client's own records
// read by the host: whole hands of bots, every table, look, fold, stake and compare record the
// host sends decoded as the client decodes them (by length, BytesToStruct) must give the host's
// values field by field; the client's own senders' records must give the host the same action.
// This program alone links both sides; the host's library never links the game's.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/ChipGameRecords.h"
#include "Tools/LocalPlatform/Games/Chip/ChipBTable.h"
#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace chip_cross_check_tests
{
    using game::GameUtil;
    using quorax::Array;
    using quorax::Ref;
    using namespace chiphost;

    // Decodes with the client's own base64 routine, so the text encoding is compared as well as
    // the layout of the records.
    Ref<Array<uint8_t>> ClientBytes(const std::string& text) { return GameUtil::DecodeBase64(quorax_test::Str(text.c_str())); }
    // The length is passed because records hold zero bytes, and a string built from the pointer
    // alone would end at the first one.
    std::string HostBytes(const Ref<Array<uint8_t>>& bytes) { return std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length()); }

    // The same text is decoded twice, once by each side, and neither result feeds the other. It
    // returns void so that ASSERT can leave early when the host can't read its own record.
    void SameTable(const std::string& text, const std::string& where)
    {
        std::string bytes;
        TableRecord host;
        ASSERT_TRUE(shedhost::DecodeRecordText(text, &bytes) && ReadTable(bytes, &host)) << where;
        const game::ChipTableRecord c = GameUtil::BytesToStruct<game::ChipTableRecord>(ClientBytes(text));
        // Runs over all kMostSeats places, not just the seats in play, because the record has a
        // fixed size and a shifted field may only show in the unused places.
        for (int s = 0; s < kMostSeats; ++s)
        {
            const game::ChipSeatEntry& e = c.seats->at(s);
            EXPECT_EQ(e.total, host.seats[s].total) << where;
            EXPECT_EQ(e.lastStake, host.seats[s].lastStake) << where;
            EXPECT_EQ(e.scoreChange, host.seats[s].scoreChange) << where;
            EXPECT_EQ(e.compared, host.seats[s].compared) << where;
            EXPECT_EQ(e.looked, host.seats[s].looked) << where;
            EXPECT_EQ(e.compareResult, host.seats[s].compareResult) << where;
            EXPECT_EQ(e.folded, host.seats[s].folded) << where;
            EXPECT_EQ(c.state.handTypes->at(s), host.state.handTypes[s]) << where;
        }
        // Both sides keep the cards as one flat run, kHandCards to a seat, so a single index
        // serves for both.
        for (int i = 0; i < kMostSeats * kHandCards; ++i)
            EXPECT_EQ(c.state.cards->at(i), host.state.cards[i]) << where;
        EXPECT_EQ(c.state.phase, host.state.phase) << where;
        EXPECT_EQ(c.state.turnSeat, host.state.turnSeat) << where;
        EXPECT_EQ(c.state.round, host.state.round) << where;
        EXPECT_EQ(c.state.winnerSeat, host.state.winnerSeat) << where;
        EXPECT_EQ(c.state.finishing, host.state.finishing) << where;
        EXPECT_EQ(c.state.anteAmount, host.state.anteAmount) << where;
        EXPECT_EQ(c.state.stakeLevel, host.state.stakeLevel) << where;
        EXPECT_EQ(c.state.step, host.state.step) << where;
    }

    // One host message as the client tells it apart: by its length.
    void SameRecord(const tablehost::Outgoing& o, const std::string& where)
    {
        // Messages with a plain id aren't decoded as records, so there is nothing to compare.
        if (o.plainId)
            return;
        std::string bytes;
        ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes)) << where;
        // The length is the only thing that tells one record from another, so no two kinds may
        // have the same size. Two equal sizes would give this switch the same case label twice,
        // which doesn't compile.
        switch (bytes.size())
        {
            case kTableBytes: return SameTable(o.body, where);
            case kLookBytes:
            {
                LookRecord h;
                ReadLook(bytes, &h);
                EXPECT_EQ(GameUtil::BytesToStruct<game::ChipLookRecord>(ClientBytes(o.body)).seat, h.seat) << where;
                return;
            }
            case kFoldBytes:
            {
                FoldRecord h;
                ReadFold(bytes, &h);
                const game::ChipFoldRecord c = GameUtil::BytesToStruct<game::ChipFoldRecord>(ClientBytes(o.body));
                EXPECT_EQ(c.seat, h.seat) << where;
                EXPECT_EQ(c.nextSeat, h.nextSeat) << where;
                return;
            }
            case kStakeBytes:
            {
                StakeRecord h;
                ReadStake(bytes, &h);
                // The fields are compared by name, not as bytes: the bytes are the same by
                // construction, and it is where each side finds a field in them that could differ.
                const game::ChipStakeRecord c = GameUtil::BytesToStruct<game::ChipStakeRecord>(ClientBytes(o.body));
                EXPECT_EQ(c.seat, h.seat) << where;
                EXPECT_EQ(c.amount, h.amount) << where;
                EXPECT_EQ(c.total, h.total) << where;
                EXPECT_EQ(c.round, h.round) << where;
                EXPECT_EQ(c.step, h.step) << where;
                EXPECT_EQ(c.nextSeat, h.nextSeat) << where;
                return;
            }
            case kCompareBytes:
            {
                CompareRecord h;
                ReadCompare(bytes, &h);
                const game::ChipCompareRecord c = GameUtil::BytesToStruct<game::ChipCompareRecord>(ClientBytes(o.body));
                EXPECT_EQ(c.seat, h.seat) << where;
                EXPECT_EQ(c.target, h.target) << where;
                EXPECT_EQ(c.amount, h.amount) << where;
                EXPECT_EQ(c.total, h.total) << where;
                EXPECT_EQ(c.mode, h.mode) << where;
                EXPECT_EQ(c.winner, h.winner) << where;
                EXPECT_EQ(c.nextSeat, h.nextSeat) << where;
                EXPECT_EQ(c.finishing, h.finishing) << where;
                return;
            }
            // A size the host sends but the client has no record for is a failure, so a new host
            // record can't go by without a comparison here.
            default: ADD_FAILURE() << where << ": a record of " << bytes.size() << " bytes";
        }
    }

    // The bot's move as the client's own senders would write it.
    std::string ClientRecord(const ChipTable& t, int seat, const tablehost::TableMove& move)
    {
        // Filled by the case that matches the move. The table is passed in because a stake or a
        // comparison must carry its current step.
        Ref<Array<uint8_t>> bytes;
        switch (move.kind)
        {
            case kLookMove:
            {
                // The braces set every field to zero, so whatever the sender doesn't fill in goes
                // out as 0 and not as leftover memory.
                game::ChipLookRecord r{};
                r.seat = seat;
                bytes = GameUtil::StructToBytes(r);
                break;
            }
            case kFoldMove:
            {
                game::ChipFoldRecord r{};
                r.seat = seat;
                // The sender names itself as the next seat; finding who really moves next is left
                // to the host.
                r.nextSeat = seat;
                bytes = GameUtil::StructToBytes(r);
                break;
            }
            case kStakeMove:
            {
                game::ChipStakeRecord r{};
                r.seat = seat;
                // A bot's move holds a value that StakeOf turns into what this seat pays,
                // depending on the seat. Judge has to work back from the amount to the same value,
                // which the test checks against the bot's move.
                r.amount = t.StakeOf(seat, move.values[0]);
                r.step = t.Step();
                r.nextSeat = seat;
                bytes = GameUtil::StructToBytes(r);
                break;
            }
            case kCompareMove:
            {
                game::ChipCompareRecord r{};
                r.seat = seat;
                r.target = move.values[0];
                r.step = t.Step();
                // The client's own constant is used and not the host's, so the test fails if the
                // two sides give the mode different numbers.
                r.mode = game::ChipCompareRecord::kModeChallenge;
                r.nextSeat = seat;
                bytes = GameUtil::StructToBytes(r);
                break;
            }
            // Any other kind gives an empty text in place of a record.
            default: return std::string();
        }
        return shedhost::EncodeRecordText(HostBytes(bytes));
    }

    TEST(ChipCrossCheckTest, WholeHandsReadAsTheHostWroteThemAndTheClientsRecordsAreTaken)
    {
        for (uint64_t seed : {2u, 11u, 23u})
        {
            ChipTable t(4);
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            t.Deal(random, out);
            int moves = 0;
            // The cap ends a hand that never finishes, and the ASSERT after the loop reports it.
            while (!t.HandOver() && moves < 400)
            {
                // The messages checked here come from the step before: on the first pass they are
                // the deal's, labelled move 0, and after that those of the last Apply. They must
                // be read before the clear below.
                for (const tablehost::Outgoing& o : out)
                    SameRecord(o, "seed " + std::to_string(seed) + " move " + std::to_string(moves));
                out.clear();
                const int seat = t.TurnSeat();
                const tablehost::TableMove bot = t.BotMove(seat);
                // The record is built just before it is judged, with nothing applied in between,
                // so its step is current.
                const tablehost::Judgement j = t.Judge(seat, kTableMessageCode, ClientRecord(t, seat, bot));
                ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << j.reason;
                EXPECT_EQ(j.move.kind, bot.kind);
                // The round trip from the bot's move to client record to judged move must lose
                // nothing, the values included.
                EXPECT_EQ(j.move.values, bot.values);
                // The judged move is applied, not the bot's own, so the hand really runs on what
                // came through the client's record.
                ASSERT_TRUE(t.Apply(seat, j.move, out));
                ++moves;
            }
            ASSERT_TRUE(t.HandOver());
            std::vector<int64_t> deltas;
            // Turns units into score changes at 10 a unit, the same figure EndHand is given next.
            for (int64_t u : t.Settle())
                deltas.push_back(u * 10);
            t.EndHand(deltas, 10, out);
            // The loop above ends before it looks at the last move's messages. They are still in
            // out, with those of EndHand added, so this pass covers both.
            for (const tablehost::Outgoing& o : out)
                SameRecord(o, "the end");
        }
    }

    // [SECTION] Variant B
    void SameBTable(const std::string& text, const std::string& where)
    {
        std::string bytes;
        BTableRecord host;
        // Each side reads the same text by itself, as in SameTable.
        ASSERT_TRUE(shedhost::DecodeRecordText(text, &bytes) && ReadBTable(bytes, &host)) << where;
        const game::ChipBTableRecord c = GameUtil::BytesToStruct<game::ChipBTableRecord>(ClientBytes(text));
        for (int s = 0; s < kMostSeats; ++s)
        {
            const game::ChipBSeatEntry& e = c.seats->at(s);
            // The client keeps these in arrays reached by index constants where the host has named
            // fields, so two swapped indices would show up here as unequal values.
            EXPECT_EQ(e.numbers->at(game::ChipBSeatEntry::kStake), host.seats[s].stake) << where;
            EXPECT_EQ(e.numbers->at(game::ChipBSeatEntry::kScoreChange), host.seats[s].scoreChange) << where;
            EXPECT_EQ(e.marks->at(game::ChipBSeatEntry::kNoWait), host.seats[s].noWait) << where;
            EXPECT_EQ(e.marks->at(game::ChipBSeatEntry::kBid), host.seats[s].bid) << where;
            EXPECT_EQ(e.opened, host.seats[s].opened) << where;
            EXPECT_EQ(c.state.handTypes->at(s), host.state.handTypes[s]) << where;
        }
        for (int i = 0; i < kMostSeats * kHandCards; ++i)
        {
            // The record has two card runs of equal length; checking both at each index catches
            // one being read in place of the other.
            EXPECT_EQ(c.state.ownCards->at(i), host.state.ownCards[i]) << where;
            EXPECT_EQ(c.state.cards->at(i), host.state.cards[i]) << where;
        }
        EXPECT_EQ(c.state.phase, host.state.phase) << where;
        EXPECT_EQ(c.state.bankerSeat, host.state.bankerSeat) << where;
    }

    // Needs no table, unlike ClientRecord: none of these records is given a step, and the bot's
    // value goes in unchanged as the bid or the amount.
    std::string ClientBRecord(int seat, const tablehost::TableMove& move)
    {
        Ref<Array<uint8_t>> bytes;
        if (move.kind == kBidMove)
        {
            game::ChipBBidRecord r{};
            r.seat = seat;
            r.bid = move.values[0];
            bytes = GameUtil::StructToBytes(r);
        }
        else if (move.kind == kBStakeMove)
        {
            game::ChipBStakeRecord r{};
            r.seat = seat;
            r.amount = move.values[0];
            r.count = 1;
            bytes = GameUtil::StructToBytes(r);
        }
        else
        {
            // Every kind other than a bid or a stake ends up here, so a new kind of move would be
            // sent as a show until it gets a branch of its own. The kind check in the test would
            // then catch it.
            game::ChipBShowRecord r{};
            r.seat = seat;
            r.opened = 1;
            bytes = GameUtil::StructToBytes(r);
        }
        return shedhost::EncodeRecordText(HostBytes(bytes));
    }

    TEST(ChipCrossCheckTest, BankerHandsReadAsTheHostWroteThemAndTheClientsRecordsAreTaken)
    {
        // Plays one hand under each setting of fourCardOrder, with a seed of its own.
        for (bool fourCards : {false, true})
        {
            BankerVariant v;
            v.fourCardOrder = fourCards;
            ChipBTable t(5, v);
            tablehost::DealRandom random(fourCards ? 4 : 9);
            tablehost::Outbox out;
            t.Deal(random, out);
            while (!t.HandOver())
            {
                // Each message is read as a whole table with no sorting by length: in this variant
                // the host is expected to send nothing else during the hand.
                for (const tablehost::Outgoing& o : out)
                    SameBTable(o.body, "phase " + std::to_string(t.Phase()));
                out.clear();
                const int seat = t.TurnSeat();
                // Stops the test if the table isn't over yet names no seat to move, before a bot
                // is asked to play for it.
                ASSERT_GE(seat, 1);
                const tablehost::TableMove bot = t.BotMove(seat);
                const tablehost::Judgement j = t.Judge(seat, kTableMessageCode, ClientBRecord(seat, bot));
                ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << j.reason;
                EXPECT_EQ(j.move.kind, bot.kind);
                EXPECT_EQ(j.move.values, bot.values);
                // The loop has no cap on moves, so it relies on each applied move bringing the
                // hand nearer its end; a move not taken stops the test here instead of repeating
                // forever.
                ASSERT_TRUE(t.Apply(seat, j.move, out));
            }
            std::vector<int64_t> deltas;
            for (int64_t u : t.Settle())
                deltas.push_back(u * 10);
            t.EndHand(deltas, 10, out);
            // Covers the last move's messages too, which the loop above left in out.
            for (const tablehost::Outgoing& o : out)
                SameBTable(o.body, "the end");
        }
    }
}
