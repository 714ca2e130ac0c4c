// The host's 136-tile records read by the client: an event, a result and a configuration with
// their fields set, decoded by the client's own Base64 and BytesToStruct after the kind, must
// give the host's values field by field; and the command texts the client packs (the kept
// hand script's, which the client's loopback test sends byte for byte) read back on the host
// as the commands they are; the entry reply's seat count read as the client's level value.
// This program alone links both sides.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Mahjong136/Table/RevealHandsTable.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/MahjongVariants/Tests/Support/MahjongHandScript.h"
#include "Game/Common/SeatUtil.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Records.h"
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Table.h"
#include "Game/Session/GameBase.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace mahjong136_cross_check_tests
{
    using quorax::Array;
    using quorax::Ref;
    namespace client = game::mahjong136;

    // The client's bytes of a host record, after its kind, as the table reads them.
    template<class R>
    R ClientRead(const std::string& hostBytes, int32_t* kind)
    {
        // The host's bytes first become the text form it sends, so the client's decoder starts
        // from the same input as in play.
        const std::string text = shedhost::EncodeRecordText(hostBytes);
        // The first four bytes are the record kind, least significant byte first. They are joined
        // as unsigned values so that a high top byte is not shifted into a sign bit.
        Ref<Array<uint8_t>> all = System::Convert::FromBase64String(quorax_test::Str(text.c_str()));
        *kind = (int32_t)((uint32_t)all->at(0) | (uint32_t)all->at(1) << 8 | (uint32_t)all->at(2) << 16 | (uint32_t)all->at(3) << 24);
        // BytesToStruct expects the record alone, so the kind is cut off. The input must hold at
        // least those four bytes, or the length here would be negative.
        Ref<Array<uint8_t>> body = Array<uint8_t>::New(all->get_Length() - 4);
        for (int32_t i = 0; i < body->get_Length(); ++i)
            body->at(i) = all->at(4 + i);
        return game::GameUtil::BytesToStruct<R>(body);
    }

    // Fills the host's event with values that mostly differ from field to field, so that a field
    // read from a neighbour's place shows up as a mismatch.
    TEST(Mahjong136CrossCheck, AnEventReadsAsTheHostWroteIt)
    {
        mj136host::EventOut e;
        e.seatMarks = { 1, 2, 3, 0 };
        for (int i = 0; i < 20; ++i)
            e.codes[(size_t)i] = 100 + i;
        e.baseSeat = 2;
        e.specialTiles[0] = 35;
        e.wildTiles = { 36, 255 };
        // Each seat gets different list lengths: hands of 13 to 16 tiles, 0 to 6 table tiles and 0
        // to 3 melds. Seat 0 thus covers the empty lists, and a count taken from the wrong seat
        // fails.
        for (int s = 0; s < 4; ++s)
        {
            mj136host::SeatOut& seat = e.seats[(size_t)s];
            // The codes stay within 11-19 and start one later for each seat: seat 0 begins with
            // 11, seat 3 with 14.
            for (int k = 0; k < 13 + s; ++k)
                seat.hand.push_back((uint8_t)(11 + (k + s) % 9));
            for (int k = 0; k < 2 * s; ++k)
            {
                seat.tableTiles.push_back((uint8_t)(71 + k % 4));
                seat.tableOwners.push_back((int8_t)((s + k) % 4));
            }
            // Kind, source and third follow different formulas: for seat 2 and m = 1 they are 6, 3
            // and 1, with tiles 22, 23, 24. Swapping any two of these bytes would therefore be
            // seen.
            for (int m = 0; m < s; ++m)
                seat.melds.push_back({ (uint8_t)(5 + m), (uint8_t)((s + 1) % 4), (uint8_t)m, { (uint8_t)(21 + m), (uint8_t)(22 + m), (uint8_t)(23 + m) } });
        }
        e.actSeat = 3;
        e.actTile = 27;
        e.pairs = { { 25, 26 }, { 26, 28 }, { 28, 29 } };
        e.flagA = 1;
        e.flagB = 2;
        e.seatBytesD = { 0, 1, 0, 1 };
        // The values run from -3 to 6997, so both the sign and the upper byte of the 16-bit
        // counters are exercised.
        for (int i = 0; i < 8; ++i)
            e.counters[(size_t)i] = (int16_t)(1000 * i - 3);
        e.drawSeat = 1;
        e.drawnTile = 39;
        // A negative seat checks that the client reads this field as signed.
        e.turnSeat = -1;
        e.shortValue = 8000;
        e.intValue = -4444;
        for (int i = 0; i < 136; ++i)
            e.wall.push_back((uint8_t)(11 + i % 9));

        int32_t kind = -1;
        const client::TableEvent c = ClientRead<client::TableEvent>(mj136host::WriteEvent(e), &kind);
        EXPECT_EQ(game::MahjongTable::kRecordEvent, kind);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e.seatMarks[(size_t)i], c.seatMarks->at(i));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(e.codes[(size_t)i], c.codes->at(i));
        EXPECT_EQ(e.baseSeat, c.baseSeat);
        EXPECT_EQ(e.specialTiles[0], c.specialTiles->at(0));
        EXPECT_EQ(36, c.wildTiles->at(0));
        EXPECT_EQ(255, c.wildTiles->at(1));
        for (int s = 0; s < 4; ++s)
        {
            const mj136host::SeatOut& h = e.seats[(size_t)s];
            const client::SeatState& cs = c.seats->at(s);
            // The counts are asserted rather than expected because the loops below use the
            // client's count to index the host's vectors.
            ASSERT_EQ((int)h.hand.size(), cs.handCount) << s;
            for (int k = 0; k < cs.handCount; ++k)
                EXPECT_EQ(h.hand[(size_t)k], cs.hand->at(k)) << s;
            ASSERT_EQ((int)h.tableTiles.size(), cs.tableCount) << s;
            for (int k = 0; k < cs.tableCount; ++k)
            {
                EXPECT_EQ(h.tableTiles[(size_t)k], cs.tableTiles->at(k)) << s;
                EXPECT_EQ(h.tableOwners[(size_t)k], cs.tableOwners->at(k)) << s;
            }
            ASSERT_EQ((int)h.melds.size(), cs.meldCount) << s;
            for (int m = 0; m < cs.meldCount; ++m)
            {
                EXPECT_EQ(h.melds[(size_t)m].kind, cs.melds->at(m).kind);
                EXPECT_EQ(h.melds[(size_t)m].source, cs.melds->at(m).sourceSeat);
                EXPECT_EQ(h.melds[(size_t)m].third, cs.melds->at(m).third);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(h.melds[(size_t)m].tiles[(size_t)k], cs.melds->at(m).tiles->at(k));
            }
        }
        EXPECT_EQ(e.actSeat, c.actSeat);
        EXPECT_EQ(e.actTile, c.actTile);
        // The client keeps the pairs flat: pair i sits at cells 2i and 2i + 1, so the second pair,
        // 26 and 28, is read from cells 2 and 3.
        ASSERT_EQ(3, c.pairs.count);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(e.pairs[(size_t)i][0], c.pairs.pairBytes->at(2 * i));
            EXPECT_EQ(e.pairs[(size_t)i][1], c.pairs.pairBytes->at(2 * i + 1));
        }
        EXPECT_EQ(e.flagA, c.flagA);
        EXPECT_EQ(e.flagB, c.flagB);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e.seatBytesD[(size_t)i], c.seatBytesD->at(i));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(e.counters[(size_t)i], c.counters->at(i));
        EXPECT_EQ(e.drawSeat, c.drawSeat);
        EXPECT_EQ(e.drawnTile, c.drawnTile);
        EXPECT_EQ(e.turnSeat, c.turnSeat);
        EXPECT_EQ(e.shortValue, c.shortValue);
        // Compared with the client's constant instead of the host's field, which also ties the
        // -4444 written above to the client's meaning of no serial.
        EXPECT_EQ(game::MahjongTable::kNoSerial, c.intValue);
        for (int i = 0; i < 136; ++i)
            EXPECT_EQ(e.wall[(size_t)i], c.wallTiles->at(i));
        // The client's wall array is longer than the 136 tiles written; the cell after them must
        // read as zero.
        EXPECT_EQ(0, c.wallTiles->at(136));
    }

    TEST(Mahjong136CrossCheck, AResultAndAConfigurationReadAsTheHostWroteThem)
    {
        // Only a few cells are set, at low and high indices, so that an array of the wrong length
        // or a shifted start moves at least one of them.
        mj136host::ResultOut r;
        r.winnerSeat = 2;
        r.winTile = 27;
        r.winSource = 1;
        // Cells 90 to 93 hold one amount per seat, indexed from 0, so these two lines give the
        // winner, seat 2, +6 and seat 1, -6.
        r.values[90 + 2] = 6;
        r.values[90 + 1] = -6;
        r.values[95 + 2] = 3;
        r.values[999] = -7;
        r.itemCounts[4] = 1;
        r.itemCounts[299] = 2;
        r.marker = 1;
        int32_t kind = -1;
        const client::TableResult c = ClientRead<client::TableResult>(mj136host::WriteResult(r), &kind);
        EXPECT_EQ(game::MahjongTable::kRecordResult, kind);
        EXPECT_EQ(2, c.winnerSeat);
        EXPECT_EQ(27, c.winTile);
        EXPECT_EQ(1, c.winSource);
        // Never set on the host side here, so this checks the value the host writes by default.
        EXPECT_EQ(0, c.plainResult);
        EXPECT_EQ(6, c.detail.values->at(92));
        EXPECT_EQ(-6, c.detail.values->at(91));
        EXPECT_EQ(3, c.detail.values->at(97));
        EXPECT_EQ(-7, c.detail.values->at(999));
        EXPECT_EQ(1, c.detail.itemCounts->at(4));
        EXPECT_EQ(2, c.detail.itemCounts->at(299));
        // The host's `marker` arrives in this field; the two sides use different names for the
        // same place in the record.
        EXPECT_EQ(1, c.v6436);

        // The rule bytes are set at both 0 and 59, and fields after them are checked too, so a
        // rule array of a different length would shift what follows.
        mj136host::ConfigOut cfg;
        cfg.playerCount = 4;
        cfg.ruleBytes[0] = 3;
        cfg.ruleBytes[59] = 9;
        cfg.tileSetKind = 0;
        cfg.wildOptions[0] = 1;
        cfg.showPreviousTile = 1;
        const client::TableConfig cc = ClientRead<client::TableConfig>(mj136host::WriteConfig(cfg), &kind);
        EXPECT_EQ(game::MahjongTable::kRecordConfig, kind);
        EXPECT_EQ(4, cc.playerCount);
        EXPECT_EQ(3, cc.ruleBytes->at(0));
        EXPECT_EQ(9, cc.ruleBytes->at(59));
        // The host wrote a plain 0; comparing with the client's constant keeps the two numberings
        // together.
        EXPECT_EQ(client::TableConfig::kTiles136, cc.tileSetKind);
        EXPECT_EQ(1, cc.wildOptions->at(0));
        EXPECT_EQ(1, cc.showPreviousTile);
    }

    // The deal's dice: its stage event's pairs, which the client takes for the round's throws;
    // the same seed throws the same dice, every face 1-6.
    TEST(Mahjong136CrossCheck, TheDealsStageEventTellsItsDiceToTheClient)
    {
        std::vector<std::vector<int32_t>> thrown;
        // Seed 3 comes twice and 8 once: the first two results must match and the third must
        // differ.
        for (uint64_t seed : { 3u, 3u, 8u })
        {
            mj136host::Variant variant;
            ASSERT_TRUE(mj136host::VariantOf(1, &variant));
            mj136host::Mahjong136Table table(variant);
            // Table and random source are made anew for each seed, so nothing carries over from
            // the previous deal and a repeated seed starts from the same state.
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            table.Deal(random, out);
            // Seat 1's records: the configuration, the stage event, the dealer's tile.
            std::vector<std::string> seatOne;
            // The outbox mixes the records of several seats; sending order within one seat is
            // kept, which the fixed index below depends on.
            for (const auto& o : out)
                if (o.seat == 1)
                    seatOne.push_back(o.body);
            ASSERT_EQ(3u, seatOne.size());
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(seatOne[1], &bytes));
            int32_t kind = -1;
            client::TableEvent e = ClientRead<client::TableEvent>(bytes, &kind);
            ASSERT_EQ(game::MahjongTable::kRecordEvent, kind);
            // These two codes identify the stage event, so a change in the order of the records
            // fails here and not later as wrong dice.
            ASSERT_EQ(20, e.codes->at(0));
            ASSERT_EQ(-9, e.codes->at(1));
            Ref<Array<Ref<Array<int32_t>>>> dice = game::MahjongTable::ToDealDice(e.pairs);
            // Asserted before the rows are read, because a null result would otherwise be
            // dereferenced in the loop.
            ASSERT_NE(nullptr, dice.Get()) << seed;
            std::vector<int32_t> faces;
            for (int32_t row = 0; row < mj136host::kDiceThrows; ++row)
                for (int32_t i = 0; i < 2; ++i)
                {
                    faces.push_back(dice->at(row)->at(i));
                    // Checks the client's dice against the table's own throws, so dice that are in
                    // range but in another order still fail.
                    EXPECT_EQ(table.DiceThrown()[(size_t)row][(size_t)i], dice->at(row)->at(i));
                    EXPECT_GE(dice->at(row)->at(i), 1);
                    EXPECT_LE(dice->at(row)->at(i), mj136host::kDieFaces);
                }
            thrown.push_back(faces);
        }
        EXPECT_EQ(thrown[0], thrown[1]);
        EXPECT_NE(thrown[0], thrown[2]);
    }

    // The revealing table's rule option and opening hands as the client's revealed-hands table
    // reads them: only that table's configuration asks for the reveal, and its end event keeps
    // the hands as they ended while the wall cells hold the opening ones.
    TEST(Mahjong136CrossCheck, TheRevealingTablesOptionAndOpeningHandsReadAsTheClientsReveal)
    {
        // Walks the variants 0 to 6 and expects the reveal option on kind 0 alone; the others stop
        // after their configuration is checked.
        for (int kind = 0; kind <= 6; ++kind)
        {
            SCOPED_TRACE("kind " + std::to_string(kind));
            mj136host::Variant variant;
            ASSERT_TRUE(mj136host::VariantOf(kind, &variant));
            mj136host::Mahjong136Table table(variant);
            tablehost::DealRandom random(11);
            tablehost::Outbox out;
            table.Deal(random, out);
            std::string bytes;
            // The configuration must be the first record of the deal, whichever seat it goes to;
            // the kind check below confirms it.
            ASSERT_TRUE(shedhost::DecodeRecordText(out.front().body, &bytes));
            int32_t recordKind = -1;
            client::TableConfig config = ClientRead<client::TableConfig>(bytes, &recordKind);
            ASSERT_EQ(game::MahjongTable::kRecordConfig, recordKind);
            const bool reveals = config.ruleBytes->at(game::RevealHandsTable::kRevealRule) == game::RevealHandsTable::kRevealOption;
            EXPECT_EQ(kind == 0, reveals);
            if (!reveals)
                continue;
            // Nobody claims, every seat throws back what it drew: the wall runs out.
            for (int moves = 0; !table.HandOver() && moves < 1000; ++moves)
            {
                const int seat = table.TurnSeat();
                // Seat 0 means that nobody is to move, which must not happen while the hand is
                // still running.
                ASSERT_NE(0, seat);
                // Passing on each claim and discarding the last tile in the hand keeps anyone from
                // winning, so the hand can only end with the wall used up.
                const tablehost::TableMove move = table.Claiming() ? tablehost::TableMove{ mj136host::kPass, {} }
                                                                    : tablehost::TableMove{ mj136host::kDiscard, { table.Hand(seat).back() } };
                // Cleared before each move, so after the loop the outbox holds only the final
                // move's records, among them the end event.
                out.clear();
                ASSERT_TRUE(table.Apply(seat, move, out));
            }
            ASSERT_TRUE(table.HandOver());
            std::string last;
            // Each match overwrites the one before, leaving the last record for seat 1; messages
            // with a plain id are not table records and are passed over.
            for (const auto& o : out)
                if (o.seat == 1 && !o.plainId)
                    last = o.body;
            ASSERT_TRUE(shedhost::DecodeRecordText(last, &bytes));
            client::TableEvent end = ClientRead<client::TableEvent>(bytes, &recordKind);
            ASSERT_EQ(game::MahjongTable::kRecordEvent, recordKind);
            ASSERT_EQ(mj136host::kExhausted, end.codes->at(0));
            // Host seats count from 1 and client seats from 0, hence the `seat - 1` in the lookups
            // below.
            for (int seat = 1; seat <= mj136host::kSeats; ++seat)
            {
                const mj136host::Tiles& opening = table.Opening(seat);
                ASSERT_GE(opening.size(), (size_t)game::RevealHandsTable::kOpeningHandSize);
                // The opening hands lie one after another in the wall cells, a fixed number of
                // tiles per seat: seat 1 starts at kOpeningStart, seat 2 one hand size later.
                for (int32_t k = 0; k < game::RevealHandsTable::kOpeningHandSize; ++k)
                    EXPECT_EQ(opening[(size_t)k],
                              end.wallTiles->at(game::RevealHandsTable::kOpeningStart + (seat - 1) * game::RevealHandsTable::kOpeningHandSize + k))
                        << "seat " << seat << " tile " << k;
                // The hand as it ended, face up, in the seat's own picture.
                const mj136host::Tiles& hand = table.Hand(seat);
                for (size_t k = 0; k < hand.size(); ++k)
                    EXPECT_EQ(hand[k], (uint8_t)end.seats->at(seat - 1).hand->at((int32_t)k)) << "seat " << seat;
            }
            // The dealer opens with 14 tiles, and the last of them has a cell of its own outside
            // the equal blocks per seat.
            EXPECT_EQ(table.Opening(table.Dealer()).back(), end.wallTiles->at(game::RevealHandsTable::kDealerExtraCell));
            EXPECT_EQ(14u, table.Opening(table.Dealer()).size());
        }
    }

    // A command text as the client packs it into its record and sends it.
    std::string ClientCommand(const char* text)
    {
        // The record starts zeroed and only its text is filled in, which is why the host must read
        // identity 0 back. The text array needs its full fixed size before packing, since the
        // record's layout includes it.
        client::CommandRecord record{};
        record.text = Array<uint8_t>::New(client::CommandRecord::kTextBytes);
        game::MahjongTable::PackText(record.text, quorax_test::Str(text), false);
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    // Adds nothing to GameTest; it gives the tests that run on that fixture a name of their own.
    class Mahjong136CommandCrossCheck : public game_test::GameTest
    {
    };

    TEST_F(Mahjong136CommandCrossCheck, TheClientsCommandsReadBackOnTheHost)
    {
        namespace hand = mahjong_hand_script;
        // Each case pairs a command text with the numbers the host must parse from it; the first
        // number tells the commands apart, 5 for the sequence and 8 for the win.
        const struct
        {
            const char* text;
            std::vector<int32_t> values;
        } cases[] = {
            { hand::kSequenceCommand, { 5, 0, hand::kClaimTile, hand::kTileA, hand::kTileB } },
            { hand::kWinCommand, { 8, 0 } },
        };
        for (const auto& c : cases)
        {
            mj136host::Command command;
            std::string why;
            // Asserted with the host's own reason in the message, because the values mean nothing
            // if the command was refused.
            ASSERT_TRUE(mj136host::ReadCommand(ClientCommand(c.text), &command, &why)) << c.text << ": " << why;
            EXPECT_EQ(c.values, command.values) << c.text;
            EXPECT_EQ(0, command.identity);
        }
        // The host's own packing is the client's, byte for byte.
        EXPECT_EQ(ClientCommand(hand::kSequenceCommand), mj136host::PackCommand({ 5, 0, 15, 13, 14 }, 0));
    }

    // A whole hand with the follower tally, its result read by the client: the final values are
    // the deltas the host paid and the tally block reads back, by the client's own FromBlock,
    // as the host's tally seen from the user's seat.
    TEST_F(Mahjong136CommandCrossCheck, AHandsResultAndTallyBlockReadAsTheHostsSettlement)
    {
        // Sets the client's shared player count to the table's four before any of its seat code
        // runs.
        game::SeatUtil::set_playerCount(4);
        for (uint64_t seed : { 1u, 5u, 9u })
        {
            mj136host::Variant variant;
            ASSERT_TRUE(mj136host::VariantOf(2, &variant));
            mj136host::Mahjong136Table table(variant);
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            table.Deal(random, out);
            // Bots play every seat. The move limit keeps a hand that never ends from hanging the
            // test; the assertion after the loop reports that case.
            for (int moves = 0; moves < 2000 && !table.HandOver(); ++moves)
            {
                const int seat = table.TurnSeat();
                ASSERT_NE(0, seat);
                ASSERT_TRUE(table.Apply(seat, table.BotMove(seat), out));
            }
            ASSERT_TRUE(table.HandOver());
            // Settlement and tally are taken once the hand is over and before EndHand, which needs
            // the coin amounts worked out from these units.
            const std::vector<int64_t> units = table.Settle();
            const std::vector<int64_t> tally = table.Tally();
            constexpr int64_t kStake = 10;
            std::vector<int64_t> coins;
            // The table settles in units and the stake turns them into coins: with a stake of 10,
            // 3 units are 30 coins.
            for (int64_t u : units)
                coins.push_back(u * kStake);
            // The records of the deal and all moves have piled up here; they must go so that the
            // four result records can be counted.
            out.clear();
            table.EndHand(coins, kStake, out);
            ASSERT_EQ(4u, out.size());
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(out[0].body, &bytes));
            int32_t kind = -1;
            const client::TableResult r = ClientRead<client::TableResult>(bytes, &kind);
            ASSERT_EQ(game::MahjongTable::kRecordResult, kind);
            // The host's winner is 1 to 4 with 0 for none, the client's 0 to 3 with -1 for none.
            EXPECT_EQ(table.Winner() == 0 ? -1 : table.Winner() - 1, r.winnerSeat) << seed;
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(coins[(size_t)s], r.detail.values->at(90 + s)) << seed << " seat " << s;
            // The rows the result panel shows (the win, the tally and the quads) add up to each
            // seat's final amount: no part of the settlement sits where no row reads it.
            using Panel = game::mahjong136::ResultPanel;
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(r.detail.values->at(Panel::kHeaderValues + s), r.detail.values->at(Panel::kRowCValues + s) +
                                                                             r.detail.values->at(Panel::kRowDValues + s) +
                                                                             r.detail.values->at(Panel::kRowEValues + s))
                    << seed << " seat " << s;
            ASSERT_NE(0, r.detail.values->at(714)) << seed;  // the block is there
            // FromBlock takes the 20 tally cells on their own, so they are copied from 700 to 719;
            // the cell checked above is number 14 of the block.
            Ref<Array<int32_t>> block = Array<int32_t>::New(20);
            for (int32_t i = 0; i < 20; ++i)
                block->at(i) = r.detail.values->at(700 + i);
            constexpr int32_t kMySeat = 0;
            Ref<game::TileTally> read = game::TileTally::FromBlock(block, kMySeat);
            EXPECT_EQ(table.WildTile(), read->tileCode) << seed;
            // Client positions run against the seat order as seen from the user: from seat 0,
            // positions 0, 1, 2, 3 are seats 0, 3, 2, 1. Adding 4 keeps the index from going
            // negative.
            for (int32_t p = 0; p < 4; ++p)
                EXPECT_EQ(tally[(size_t)((kMySeat - p + 4) % 4)], read->seats->at(p)->total) << seed << " position " << p;
        }
    }

    // The host's entry reply read by the client's own record reader: each level's seat count,
    // the value the 136-tile seat board counts its players by, is the table's four; the hall's
    // title stays empty.
    TEST_F(Mahjong136CommandCrossCheck, TheEntryReplysSeatCountReadsAsTheClientsLevelValue)
    {
        // Stands in for the account store: any user id counts as signed in, with 50000 coins,
        // which lies inside the limits of all three levels below.
        class OneAccount final : public tablehost::TableAccounts
        {
        public:
            bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
            {
                *account = "player";
                *playerJson = "{\"UserId\":" + std::to_string(userId) + ",\"Coins\":50000}";
                return true;
            }
            // Reports success without changing anything; this test reads only the entry reply and
            // no balances.
            bool ApplyCoins(std::vector<CoinChange>*) override { return true; }
        } accounts;
        tablehost::TableCatalogue catalogue;
        std::string error;
        // One table with three levels that differ in stake, so levels 0 to 2 exist for the client
        // and level 3 does not.
        ASSERT_TRUE(tablehost::ReadTableCatalogue(
            "{\"tables\":[{\"entry\":4,\"messageGame\":4,\"rules\":\"mahjong136-a\",\"name\":\"t\",\"seats\":4,\"turnSeconds\":15,"
            "\"bots\":[\"a\",\"b\",\"c\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},"
            "{\"stake\":20,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":30,\"minCoins\":0,\"maxCoins\":100000}]}]}",
            &catalogue, &error))
            << error;
        tablehost::TableHostOptions options;
        options.log = [](const std::string&) {};
        // The rules name must be the same text as in the catalogue, as it links the table there to
        // the code that builds it.
        tablehost::TableHost host(catalogue, { { "mahjong136-a", &mj136host::MakeMahjong136Kind<1>, &mj136host::Mahjong136Suits } }, accounts,
                                  options);
        virtual_server::VirtualServer server(host);
        constexpr int kConnection = 1;
        constexpr int32_t kUser = 100001, kLogin = 45000, kEntry = 45002;
        // The connection is opened before the login frame arrives on it.
        server.Open(kConnection);
        loopback::Frame login;
        login.connection = kConnection;
        login.msgId = kLogin;
        login.userId = kUser;
        login.version = wire::kProtocolVersion;
        login.body = "{}";
        // The frame is built by hand and not parsed from bytes, so the result of the checksum test
        // has to be filled in here.
        login.checksumValid = true;
        server.Receive(login);
        std::string body;
        // Picks the entry reply out of everything the login caused to be sent. Without one the
        // body stays empty, and the assertion below prints it.
        for (const virtual_server::VirtualServer::Sent& sent : server.sent)
            if (sent.frame.msgId == kEntry)
                body = sent.frame.body;
        Ref<game::TableConfig> config = game::PackUtil::FromJson<game::TableConfig>(quorax_test::Str(body.c_str()));
        ASSERT_NE(nullptr, config.Get()) << body;
        // The client's level and title lookups go through shared state, so the configuration is
        // installed before they are called.
        game::RequestApi::get_Instance()->set_TableConfig(config);
        constexpr int32_t kSeatCountKind = 2;
        for (int32_t level = 0; level < 3; ++level)
            EXPECT_EQ(4, game::GameBase::GetLevelValue(level, kSeatCountKind)) << level;
        EXPECT_EQ(-1, game::GameBase::GetLevelValue(3, kSeatCountKind));  // no fourth level
        EXPECT_EQ("", quorax_test::Utf8(game::RequestApi::get_Instance()->GetTitle()));
    }
}
