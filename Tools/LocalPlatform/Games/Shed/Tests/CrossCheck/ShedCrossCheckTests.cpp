// The host's records read by the client: every record card game 1's host writes in whole hands
// of both variants (deals, plays and passes, automatic play both ways, refusals, a returning
// seat's table, the round's end, the waiting table), and one with every field set, decoded
// by the client's own Base64 and BytesToStruct, must give the host's values field by field.
// This program alone links both sides; the host's library never links the game's.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/ShedRecords.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace shed_cross_check_tests
{
    using quorax::Array;
    using quorax::Ref;

    // A null client array becomes an empty vector, so a field the client failed to fill shows up
    // as a failed comparison and not as a crash.
    std::vector<uint8_t> Plain(const game::ShedBytes& b)
    {
        std::vector<uint8_t> out;
        for (int32_t i = 0; b.Get() != nullptr && i < b->get_Length(); ++i)
            out.push_back(b->at(i));
        return out;
    }

    // Null is treated as in Plain: it gives an empty vector, which differs from the host's S
    // values.
    std::vector<int32_t> Ints(const game::ShedInts& values)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; values.Get() != nullptr && i < values->get_Length(); ++i)
            out.push_back(values->at(i));
        return out;
    }

    // A text window of a client byte array: up to its first 0.
    std::string Window(const game::ShedBytes& bytes, int at, int size)
    {
        std::string text;
        for (int i = at; i < at + size && i < bytes->get_Length() && bytes->at(i) != 0; ++i)
            text.push_back((char)bytes->at(i));
        return text;
    }

    // All checks are EXPECTs, so one wrong field does not hide the others; `where` names the
    // record and which of its two plays differs.
    void SamePlay(const shedhost::PlayRecord& host, const game::ShedPlayRecord& client, const std::string& where)
    {
        EXPECT_EQ(client.seat, host.seat) << where;
        EXPECT_EQ(client.cardCount, host.cardCount) << where;
        EXPECT_EQ(client.keyRank, host.keyRank) << where;
        EXPECT_EQ(client.handType, host.handType) << where;
        EXPECT_EQ(quorax_test::Utf8(client.cardsText), host.cardsText) << where;
    }

    template<int32_t S>
    void SameState(const shedhost::TableState& host, const game::ShedTableState<S>& client, const std::string& where)
    {
        for (int s = 0; s < S; ++s)
        {
            // The game's windows: card texts 63 bytes at (seat - 1) * 63, histograms 24 at (seat - 1) * 24.
            EXPECT_EQ(Window(client.seatCardTexts, s * shedhost::kCardTextWindow, shedhost::kCardTextWindow), host.seatCardTexts[(size_t)s]) << where;
            // The histogram goes through the client's own SeatHistogram, with seats counted from
            // 1, so the client's window arithmetic is tested along with the bytes.
            EXPECT_EQ(quorax_test::Utf8(game::ShedTableState<S>::SeatHistogram(client, s + 1)), host.seatHistograms[(size_t)s]) << where;
            EXPECT_EQ(client.seatFlags->at(s).autoPlay, host.seatFlags[(size_t)s].autoPlay) << where;
            EXPECT_EQ(client.seatFlags->at(s).autoPlayShown, host.seatFlags[(size_t)s].autoPlayShown) << where;
        }
        SamePlay(host.myPlay, client.myPlay, where + " myPlay");
        SamePlay(host.lastPlay, client.lastPlay, where + " lastPlay");
        EXPECT_EQ(client.phase, host.phase) << where;
        EXPECT_EQ(client.infoByte, host.infoByte) << where;
        EXPECT_EQ(client.turnSeat, host.turnSeat) << where;
        EXPECT_EQ(Ints(client.seatValuesA), host.valuesA) << where;
        EXPECT_EQ(Ints(client.seatValuesB), host.valuesB) << where;
        EXPECT_EQ(Ints(client.seatValuesC), host.valuesC) << where;
        EXPECT_EQ(Ints(client.cardsLeft), host.cardsLeft) << where;
        EXPECT_EQ(Ints(client.seatValuesD), host.valuesD) << where;
        EXPECT_EQ(Ints(client.seatValuesE), host.valuesE) << where;
        EXPECT_EQ(client.tableValue, host.tableValue) << where;
        EXPECT_EQ(Ints(client.seatValuesF), host.valuesF) << where;
        EXPECT_EQ(Ints(client.scoreDelta), host.scoreDelta) << where;
        // The client has this field as two i32 halves while the host keeps raw bytes, so bytes 0
        // to 3 are compared with first and bytes 4 to 7 with second. The memcpy avoids an
        // unaligned read and takes the machine's own byte order.
        int32_t first = 0, second = 0;
        memcpy(&first, host.extra64, 4);
        memcpy(&second, host.extra64 + 4, 4);
        EXPECT_EQ(client.extra64.first, first) << where;
        EXPECT_EQ(client.extra64.second, second) << where;
        EXPECT_EQ(client.extra32, host.extra32) << where;
        EXPECT_EQ(Plain(client.tail), std::vector<uint8_t>(host.tail, host.tail + shedhost::kTailBytes)) << where;
    }

    void SameCards(const shedhost::CardSet& host, const game::ShedCardSet& client, const std::string& where)
    {
        // This has to be an ASSERT: the loop below indexes the client's array up to kCardSetCards,
        // and a shorter one must end the function first.
        ASSERT_EQ(client.cards->get_Length(), shedhost::kCardSetCards) << where;
        for (int i = 0; i < shedhost::kCardSetCards; ++i)
        {
            const shedhost::CardRecord& h = host.cards[i];
            const game::ShedCardRecord& c = client.cards->at(i);
            EXPECT_EQ(c.value, h.value) << where << " card " << i;
            EXPECT_EQ(c.b4, h.b4) << where << " card " << i;
            EXPECT_EQ(c.b5, h.b5) << where << " card " << i;
            EXPECT_EQ(c.rank, h.rank) << where << " card " << i;
            EXPECT_EQ(c.b7, h.b7) << where << " card " << i;
            EXPECT_EQ(c.owner, h.owner) << where << " card " << i;
            EXPECT_EQ(c.used, h.used) << where << " card " << i;
        }
    }

    // One record's text as the client receives it, checked against the host's reading.
    template<int32_t S>
    void CheckRecord(const std::string& text, const std::string& where, int* notices, int* tables)
    {
        // The function returns void because ASSERT_* needs that, so the counts come back through
        // pointers. A failed ASSERT leaves before the count goes up, which the callers' checks on
        // the counts can notice too. The host's side of each comparison is its own reading of the
        // same bytes.
        std::string bytes;
        ASSERT_TRUE(shedhost::DecodeRecordText(text, &bytes)) << where;
        const game::ShedBytes decoded = game::ShedWire::DecodeBase64(quorax_test::Str(text.c_str()));
        // Comparing the raw bytes first separates a Base64 difference from a field that lies at
        // another offset, and spares the struct checks below when the bytes already differ.
        ASSERT_EQ(Plain(decoded), std::vector<uint8_t>(bytes.begin(), bytes.end())) << where;
        // Length is the only thing that tells a notice from a table message: 16 bytes against 1304
        // or 1176.
        if ((int)bytes.size() == shedhost::kNoticeBytes)
        {
            shedhost::AutoPlayNotice host;
            ASSERT_TRUE(shedhost::ReadNotice(bytes, &host));
            const auto client = game::GameUtil::BytesToStruct<game::ShedAutoPlayNotice>(decoded);
            EXPECT_EQ(client.on, host.on) << where;
            EXPECT_EQ(client.onShown, host.onShown) << where;
            EXPECT_EQ(client.seat, host.seat) << where;
            EXPECT_EQ(client.phase, host.phase) << where;
            ++*notices;
            return;
        }
        // The client's own size for S seats is checked against the host's bytes before the
        // client's struct is laid over them.
        ASSERT_EQ((int)bytes.size(), game::ShedSizes::MessageSize(S)) << where;
        shedhost::TableState state(S);
        shedhost::CardSet cards;
        ASSERT_TRUE(shedhost::ReadPlayMessage(bytes, S, &state, &cards)) << where;
        const auto client = game::GameUtil::BytesToStruct<game::ShedPlayMessage<S>>(decoded);
        SameState<S>(state, client.state, where);
        SameCards(cards, client.cardSet, where);
        ++*tables;
    }

    // Builds the message a client would send to pass: the seat's own view of the table with an
    // empty myPlay text, which is what the host takes as a pass. The seat number inside it can be
    // 0 because the host goes by the sender.
    std::string PassBody(shedhost::ShedTable& table, int seat)
    {
        shedhost::TableState state = table.StateFor(seat);
        state.myPlay.seat = 0;
        state.myPlay.cardsText = "";
        return shedhost::EncodeRecordText(shedhost::WritePlayMessage(state, table.CardsFor(seat)));
    }

    // Plays one full hand for each of three seeds, each on a new table, and lets every step append
    // to one Outbox; the records are checked only once the hand is complete. S is a template
    // parameter because the client's record types are fixed by seat count at compile time.
    template<int32_t S>
    void CrossCheckWholeHands()
    {
        int notices = 0, tables = 0;
        for (uint64_t seed = 1; seed <= 3; ++seed)
        {
            shedhost::ShedTable table(S);
            tablehost::Outbox out;
            tablehost::DealRandom random(tablehost::HandSeed(seed, 1));
            table.Deal(random, out);
            int step = 0;
            // The limit of 500 steps keeps a hand that never ends from hanging the test; the
            // ASSERT on HandOver after the loop then reports it.
            while (!table.HandOver() && step < 500)
            {
                const int seat = table.TurnSeat();
                // Automatic play is switched on and straight off again, so both kinds of notice
                // are sent and the seat is left switched off for the rest of the hand.
                if (step == 2)
                {
                    table.SetAutoPlay(seat, true, out);
                    table.SetAutoPlay(seat, false, out);
                }
                if (step == 3)
                {
                    // A refused pass on the lead or a refused card out of turn, and a seat's snapshot.
                    const int other = seat % S + 1;
                    // `other` is the next seat round, with seat S followed by 1. Judge, Refuse and
                    // Snapshot are const and only add to the Outbox, so `seat` is still the one to
                    // act when Apply runs below.
                    table.Refuse(other, table.Judge(other, shedhost::kTableMessageCode, PassBody(table, other)), out);
                    table.Snapshot(other, out);
                }
                // The table's own BotMove plays for each seat. A move that Apply turns down ends
                // the loop early, and the HandOver check below then fails.
                if (!table.Apply(seat, table.BotMove(seat), out))
                    break;
                ++step;
            }
            ASSERT_TRUE(table.HandOver());
            // Settle gives each seat's result in units of the stake. Here the factor 10 must equal
            // the stake handed to EndHand: 3 units won become 30 coins.
            std::vector<int64_t> deltas;
            for (int64_t units : table.Settle())
                deltas.push_back(units * 10);
            // EndHand comes before ToWaiting so that the Outbox holds the round's end as well as
            // the waiting table.
            table.EndHand(deltas, 10, out);
            table.ToWaiting(out);
            // Entries with plainId are passed over, since their bodies are not treated as Base64
            // records. The label with seats, seed and index points a failure to one record of one
            // hand.
            for (size_t i = 0; i < out.size(); ++i)
                if (!out[i].plainId)
                    CheckRecord<S>(out[i].body, std::to_string(S) + " seats, seed " + std::to_string(seed) + ", record " + std::to_string(i),
                                   &notices, &tables);
        }
        // Two switches in each of three hands, with a notice for each seat, make at least 2 * 3 *
        // 3 = 18 with three seats and 12 with two. The lower bounds also catch a run that checked
        // too few records to mean anything.
        EXPECT_GE(notices, 2 * S * 3);
        EXPECT_GT(tables, 30);
    }

    TEST(ShedCrossCheckTest, EveryRecordOfWholeThreeSeatHandsReadsTheSameOnTheClient) { CrossCheckWholeHands<3>(); }
    TEST(ShedCrossCheckTest, EveryRecordOfWholeTwoSeatHandsReadsTheSameOnTheClient) { CrossCheckWholeHands<2>(); }

    // Every field set, so no field can hide behind a zero.
    template<int32_t S>
    void CrossCheckEveryField()
    {
        shedhost::TableState s(S);
        for (int i = 0; i < S; ++i)
        {
            // Seat 2 gets 63 characters, a full window without a terminating 0. Its reader must
            // stop by length, and with three seats the third text has to be found right behind it,
            // at byte 126.
            s.seatCardTexts[(size_t)i] = i == 1 ? std::string(63, '7') : "1" + std::to_string(i) + "/2" + std::to_string(i);
            // The 19 fixed digits and the seat's own make 20 of the window's 24 bytes, so the end
            // is padded and the last digit shows a mix-up of seats.
            s.seatHistograms[(size_t)i] = "0001200300400000010" + std::to_string(i);
            s.seatFlags[(size_t)i] = {i + 1, i + 2};
            // Each array has its own range and some are negative, so two swapped arrays or seats
            // cannot pass, nor can a lost sign: seat 3 holds 13 in valuesA and -24 in valuesB.
            s.valuesA[(size_t)i] = 11 + i;
            s.valuesB[(size_t)i] = -22 - i;
            s.valuesC[(size_t)i] = 33 + i;
            s.cardsLeft[(size_t)i] = 16 - i;
            s.valuesD[(size_t)i] = -44 - i;
            s.valuesE[(size_t)i] = 55 + i;
            s.valuesF[(size_t)i] = 66 + i;
            s.scoreDelta[(size_t)i] = -77 - i;
        }
        s.myPlay = {2, 3, 14, 9, "1/14/27"};
        // 99 characters are the longest text that still leaves the terminating 0 in the 100-byte
        // field.
        s.lastPlay = {1, 7, 9, 4, std::string(99, '9')};
        s.phase = 3;
        // 0xa5 is 165, above 127, so a reader that took the byte as signed would give a negative
        // number.
        s.infoByte = 0xa5;
        s.turnSeat = S;
        s.tableValue = -123456;
        for (int i = 0; i < shedhost::kExtra64Bytes; ++i)
            s.extra64[i] = (uint8_t)(0x80 + i);
        // The four bytes all differ, so any change in byte order changes the value.
        s.extra32 = 0x7edcba98;
        for (int i = 0; i < shedhost::kTailBytes; ++i)
            s.tail[i] = (uint8_t)(0xf0 + i);
        shedhost::CardSet cards;
        // Values alternate between a visible number and the face-down 10000, and the small bytes
        // follow different rules so that neighbours rarely agree. Card 21 is value 10000, b4 21,
        // b5 22, rank 1, b7 23, owner 1, used 1.
        for (int i = 0; i < shedhost::kCardSetCards; ++i)
            cards.cards[i] = {i % 2 ? 10000 : i + 1, (uint8_t)i, (uint8_t)(i + 1), (uint8_t)(i % 20), (uint8_t)(i + 2), (uint8_t)(i % 4), (uint8_t)(i % 2)};
        int notices = 0, tables = 0;
        CheckRecord<S>(shedhost::EncodeRecordText(shedhost::WritePlayMessage(s, cards)), "every field", &notices, &tables);
        // The -1 sets all four bytes of `on`, and the other fields differ from it, so the sign and
        // each offset are tested.
        shedhost::AutoPlayNotice notice{-1, 2, S, 3};
        CheckRecord<S>(shedhost::EncodeRecordText(shedhost::WriteNotice(notice)), "a notice", &notices, &tables);
        // One of each shows that both records were told apart by length and that neither check
        // left early through a failed ASSERT.
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(tables, 1);
    }

    TEST(ShedCrossCheckTest, EveryFieldOfAThreeSeatRecordReadsTheSameOnTheClient) { CrossCheckEveryField<3>(); }
    TEST(ShedCrossCheckTest, EveryFieldOfATwoSeatRecordReadsTheSameOnTheClient) { CrossCheckEveryField<2>(); }
}
