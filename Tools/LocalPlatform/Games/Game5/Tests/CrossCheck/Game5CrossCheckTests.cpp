// Card game 5's host records read by the client's own Base64 and BytesToStruct: every message
// of whole bot rounds must give the host's values field by field, and every card text the
// client's DecodeText reads must give the host's ids. This program alone links both sides.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Tools/LocalPlatform/Games/Game5/Tests/Game5TestSupport.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace game5_cross_check_tests
{
    using game::GameUtil;
    using game::cardgame5::Game5Rules;
    using namespace game5host;

    using Bytes = quorax::Ref<quorax::Array<uint8_t>>;

    // Turns a Base64 text into the client's byte array through the client's own Convert. Table
    // messages and records the tests encode themselves both pass through here.
    Bytes Decode(const std::string& body) { return System::Convert::FromBase64String(quorax_test::Str(body.c_str())); }

    // Compares the fields with EXPECT, so one run shows each field that differs. The host keeps
    // card ids as text while the client keeps a byte field, so that field goes through DecodeText
    // and UTF-8 before the comparison.
    void SamePlay(const Play& host, const game::Game5Play& client, const std::string& where)
    {
        EXPECT_EQ(host.seat, client.Seat) << where;
        EXPECT_EQ(host.level, client.Level) << where;
        EXPECT_EQ(host.rank, client.Rank) << where;
        EXPECT_EQ(host.smallJokers, client.SmallJokers) << where;
        EXPECT_EQ(host.captionCount, client.CaptionCount) << where;
        EXPECT_EQ(host.cardText, quorax_test::Utf8(Game5Rules::DecodeText(client.CardText, true))) << where;
    }

    // Leaves out the phase and the pending draw. A full state may have been written in an earlier
    // phase than the one the table is in now, so CheckOutbox compares those two for table state
    // records alone.
    void SameState(const TableState& host, const game::Game5TableState& c, const std::string& where)
    {
        SamePlay(host.myPlay, c.MyPlay, where + " my play");
        SamePlay(host.lastPlay, c.LastPlay, where + " last play");
        for (int i = 0; i < kRecordSeats; ++i)
            SamePlay(host.seatPlays[(size_t)i], c.SeatPlays->at(i), where + " seat play " + std::to_string(i + 1));
        EXPECT_EQ(host.playerCount, c.PlayerCount) << where;
        EXPECT_EQ(host.turnSeat, c.TurnSeat) << where;
        EXPECT_EQ(host.dealCount, c.DealCount) << where;
        EXPECT_EQ(host.outCount, c.OutCount) << where;
        EXPECT_EQ(host.scoreOffset, c.ScoreOffset) << where;
        EXPECT_EQ(host.markedSeat, c.MarkedSeat) << where;
        for (int i = 0; i < kRecordSeats; ++i)
        {
            const std::string at = where + " seat " + std::to_string(i + 1);
            // The host's pair is indexed 0 and 1, the client's is first and second. Entry 0 is
            // what the automatic-play record calls Mode and entry 1 what it calls On, as
            // CheckOutbox compares them.
            EXPECT_EQ(host.autoPlay[(size_t)i][0], c.AutoPlay->at(i).first) << at;
            EXPECT_EQ(host.autoPlay[(size_t)i][1], c.AutoPlay->at(i).second) << at;
            EXPECT_EQ(host.scoreA[(size_t)i], c.ScoreA->at(i)) << at;
            EXPECT_EQ(host.roundScore[(size_t)i], c.RoundScore->at(i)) << at;
            EXPECT_EQ(host.scoreB[(size_t)i], c.ScoreB->at(i)) << at;
            EXPECT_EQ(host.scoreC[(size_t)i], c.ScoreC->at(i)) << at;
            EXPECT_EQ(host.countA[(size_t)i], c.CountA->at(i)) << at;
            EXPECT_EQ(host.finishOrder[(size_t)i], c.FinishOrder->at(i)) << at;
            EXPECT_EQ(host.cardsLeft[(size_t)i], c.CardsLeft->at(i)) << at;
            EXPECT_EQ(host.inRound[(size_t)i], c.InRound->at(i)) << at;
            EXPECT_EQ(host.pairValue[(size_t)i], c.PairValue->at(i)) << at;
            EXPECT_EQ(host.scoreD[(size_t)i], c.ScoreD->at(i)) << at;
            EXPECT_EQ(host.settled[(size_t)i], c.Settled->at(i)) << at;
        }
    }

    // Stops at the first entry that differs. A shifted layout would spoil nearly every later entry
    // as well, and one failure naming the first slot says more than hundreds.
    void SameCards(const CardTable& host, const game::Game5CardTable& c, const std::string& where)
    {
        for (int k = 0; k < kCardSlots; ++k)
        {
            const CardRecord& h = host[(size_t)k];
            const game::Game5CardRecord& r = c.Cards->at(k);
            if (h.id == r.Id && h.suit == r.Suit && h.rank == r.Rank && h.owner == r.Owner && h.location == r.Location)
                continue;
            // The message prints the ids alone. When both are equal, the difference lies in the
            // suit, rank, owner or location.
            ADD_FAILURE() << where << ": card entry " << k << " host id " << h.id << " client id " << r.Id;
            return;
        }
    }

    // Every message of the outbox, read as the client reads it, against the host's table now.
    void CheckOutbox(const Game5Table& table, const tablehost::Outbox& out, const std::string& where, int* checked)
    {
        // The messages are compared with the table as it stands now, not as it stood when each was
        // written. An outbox must therefore be checked before the next call that changes the
        // table, and a call that sends a record and then changes the state needs that record left
        // out.
        for (const tablehost::Outgoing& m : out)
        {
            // Messages marked plainId are not decoded and do not add to the count.
            if (m.plainId)
                continue;
            const Bytes bytes = Decode(m.body);
            // A failed ASSERT leaves this function only, so the calling test carries on with its
            // next step.
            ASSERT_TRUE(bytes.Get() != nullptr) << where;
            const std::string at = where + " to seat " + std::to_string(m.seat);
            // The length alone tells which record arrived. The three sizes are case labels, so two
            // records of equal size would not compile.
            switch (bytes->get_Length())
            {
                case (int32_t)kFullStateBytes:
                {
                    const auto full = GameUtil::BytesToStruct<game::Game5FullState>(bytes);
                    SameState(table.State(), full.State, at);
                    // The expected cards are those the receiving seat may see, not the whole deck,
                    // so this also checks that the message carried that seat's view.
                    SameCards(table.CardsFor(m.seat), full.CardTable, at);
                    break;
                }
                case (int32_t)kStateBytes:
                {
                    const auto state = GameUtil::BytesToStruct<game::Game5TableState>(bytes);
                    SameState(table.State(), state, at);
                    EXPECT_EQ(table.State().phase, state.Phase) << at;
                    EXPECT_EQ(table.State().drawPending, state.DrawPending) << at;
                    break;
                }
                case (int32_t)kAutoPlayBytes:
                {
                    const auto record = GameUtil::BytesToStruct<game::Game5AutoPlayRecord>(bytes);
                    // Seat numbers start at 1. A seat of 0 would wrap to a huge index in the lines
                    // below, so the check has to stop the function here.
                    ASSERT_GE(record.Seat, 1) << at;
                    EXPECT_EQ(table.State().autoPlay[(size_t)record.Seat - 1][0], record.Mode) << at;
                    EXPECT_EQ(table.State().autoPlay[(size_t)record.Seat - 1][1], record.On) << at;
                    EXPECT_EQ(table.State().phase, record.Phase) << at;
                    break;
                }
                // A length that fits none of the three records is a failure in itself, so a new
                // kind of record needs its own case here.
                default: ADD_FAILURE() << at << ": a record of " << bytes->get_Length() << " bytes";
            }
            ++*checked;
        }
    }

    // The client's text encoding asks the engine for its platform: the fake engine answers.
    class Game5CrossCheck : public ::testing::Test
    {
    protected:
        void SetUp() override { fake_engine::FakeEngine::Get().Install(); }
        void TearDown() override { fake_engine::FakeEngine::Get().Reset(); }
    };

    TEST_F(Game5CrossCheck, EveryHostRecordOfWholeRoundsReadsBackInTheClient)
    {
        // Each seed plays a full round on a fresh table of five seats with all room options at
        // zero.
        for (uint64_t seed : {5u, 263u})
        {
            Game5Table table(5, {});
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            // The deal puts one full state per seat at the front of the outbox. The 5 skipped
            // below is the seat count and must change with it.
            table.Deal(random, out);
            int checked = 0;
            // The deal's full states were written in phase 1, its turn records after: check the turn.
            CheckOutbox(table, tablehost::Outbox(out.begin() + 5, out.end()), "the deal", &checked);
            out.clear();
            // Aimed at the automatic-play case of CheckOutbox, with a seat other than the first so
            // that a wrong index would show.
            table.SetAutoPlay(2, true, out);
            CheckOutbox(table, out, "automatic play", &checked);
            // The limit of 5000 moves keeps a round that never ends from hanging the test. The
            // check after the loop tells a finished round from one cut off.
            for (int moves = 0; !table.HandOver() && moves < 5000; ++moves)
            {
                const int turn = table.TurnSeat();
                // Emptied before each move, since messages left from an earlier move would be
                // compared with a later state.
                out.clear();
                ASSERT_TRUE(table.Apply(turn, table.BotMove(turn), out));
                CheckOutbox(table, out, "move " + std::to_string(moves), &checked);
            }
            ASSERT_TRUE(table.HandOver());
            out.clear();
            // No coin changes are passed: this test reads the records and does not look at coins.
            table.EndHand({}, 10, out);
            CheckOutbox(table, out, "the result", &checked);
            out.clear();
            table.ToWaiting(out);
            CheckOutbox(table, out, "waiting", &checked);
            // The count starts again for each seed. It fails the test if the messages were mostly
            // skipped and little was compared.
            EXPECT_GT(checked, 100);
        }
    }

    TEST_F(Game5CrossCheck, CardTextsReadTheSameIdsAndTheSeatRecordItsValues)
    {
        // The lists are one face from three packs (3, 57 and 111 lie 54 apart), the highest id of
        // eight packs, an empty list as a pass sends, and the small joker of all eight packs (53
        // to 431).
        for (const std::vector<int32_t>& ids : {std::vector<int32_t>{3, 57, 111}, std::vector<int32_t>{432},
                                                 std::vector<int32_t>{}, std::vector<int32_t>{53, 107, 161, 215, 269, 323, 377, 431}})
        {
            Play play;
            play.seat = 4;
            play.cardText = JoinIds(ids);
            const std::string bytes = WritePlay(play);
            // The first direction: the host writes the play, the client reads it.
            const Bytes managed = Decode(shedhost::EncodeRecordText(bytes));
            const auto client = GameUtil::BytesToStruct<game::Game5Play>(managed);
            const std::string text = quorax_test::Utf8(Game5Rules::DecodeText(client.CardText, true));
            std::vector<int32_t> read;
            // The empty list must split successfully too and give no ids.
            ASSERT_TRUE(SplitIds(text, &read)) << text;
            EXPECT_EQ(ids, read);
            // And the client's own card text reads back in the host.
            const Bytes encoded = Game5Rules::EncodeCardText(quorax_test::Str(play.cardText.c_str()));
            // The client's bytes are copied one by one into a string of the same length, so zero
            // bytes within the field are kept.
            std::string field(encoded->get_Length(), '\0');
            for (int32_t i = 0; i < encoded->get_Length(); ++i)
                field[(size_t)i] = (char)encoded->at(i);
            // A default state supplies a record of the right size, and only the sender's play is
            // then patched into it.
            TableState sent;
            std::string state = WriteState(sent);
            // The sender's play opens the record, with its card text at byte 8 and its seat at
            // byte 0. As many bytes are replaced as are put in, so the record keeps its length and
            // the fields behind stay in place.
            state.replace(8, field.size(), field);
            state[0] = 4;
            int seat = 0;
            // The list still holds the ids of the first direction, so the host must replace its
            // content and not append to it.
            ASSERT_TRUE(ReadSentPlay(state, &seat, &read)) << play.cardText;
            EXPECT_EQ(ids, read);
        }
        // The five values all differ, so swapped fields would show. The negative ones need the
        // sign kept, and 300 does not fit a byte: cut to one it would read 44.
        const auto seat = GameUtil::BytesToStruct<game::Game5SeatRecord>(Decode(shedhost::EncodeRecordText(WriteSeatRecord({3, -1, 2, 300, -4}))));
        EXPECT_EQ((std::vector<int32_t>{3, -1, 2, 300, -4}), (std::vector<int32_t>{seat.Seat, seat.ValueA, seat.ValueB, seat.ValueC, seat.ValueD}));
    }
}
