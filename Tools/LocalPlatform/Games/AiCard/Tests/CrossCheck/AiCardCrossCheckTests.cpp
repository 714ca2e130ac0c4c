// The host's AI card records read by the client's own conversion, the client's records read by
// the host, and the card-AI library called as the client's platform layer calls it (opened by
// name, the record packed by the client's StructToBytes): whole deals of the host's table, each
// record decoded by the client must give the host's values field by field, a play the library
// takes is the host's legal one, and every move getrecard writes is one the host takes.
// This program alone links both sides; the host's library never links the game's.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardAiRecords.h"
#include "Game/Games/CardAiGame/CardAiLibrary.h"
#include "Platform/Quorax/QuoraxPInvoke.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardTable.h"
#include "Tools/LocalPlatform/Games/AiCard/Tests/AiCardTestSupport.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace ai_card_cross_check_tests
{
    using game::CardAiLibrary;
    using game::CardAiRecord;
    using game::GameUtil;
    using namespace aicardhost;

    // A null client string reads as an empty text, so a field the client left null compares equal
    // to the host's empty std::string.
    std::string Text(const quorax::Ref<System::String>& s) { return s.Get() != nullptr ? quorax_test::Utf8(s) : std::string(); }

    // The play and the lead share this layout, so one helper compares both; the caller adds "
    // play" or " lead" to where to tell them apart in a failure. EXPECT rather than ASSERT reports
    // each differing field in one run.
    void SamePlay(const PlayInfo& host, const game::aicard::PlayInfo& client, const std::string& where)
    {
        EXPECT_EQ(host.seat, client.seat) << where;
        EXPECT_EQ(host.value4, client.value4) << where;
        EXPECT_EQ(host.cards, Text(client.cards)) << where;
        EXPECT_EQ(host.value92, client.value92) << where;
        EXPECT_EQ(host.handType, client.handType) << where;
        EXPECT_EQ(host.value100, client.value100) << where;
        EXPECT_EQ(host.byte104, client.byte104) << where;
        EXPECT_EQ(host.byte105, client.byte105) << where;
    }

    // Compares a host record with the client's decoded one, field by field. Of the small arrays
    // bytes8, pair14 and bytes33 a single element is compared. byte2, pair12 and some card bytes
    // are not looked at here; the comparison of whole records at the end of the first test is what
    // covers them.
    void Same(const Record& host, const CardAiRecord& client, const std::string& where)
    {
        const game::aicard::RecordHeader& h = client.header;
        EXPECT_EQ(host.byte0, h.byte0) << where;
        EXPECT_EQ(host.landlordSeat, h.landlordSeat) << where;
        EXPECT_EQ(host.firstBidSeat, h.firstBidSeat) << where;
        EXPECT_EQ(host.highBid, h.highBid) << where;
        EXPECT_EQ(host.specialResult, h.specialResult) << where;
        EXPECT_EQ(host.byte6, h.byte6) << where;
        EXPECT_EQ(host.byte7, h.byte7) << where;
        EXPECT_EQ(host.bytes8[3], h.bytes8.b3) << where;
        EXPECT_EQ(host.pair14[1], h.pair14.second) << where;
        EXPECT_EQ(host.text16, Text(h.text16)) << where;
        EXPECT_EQ(host.value28, h.value28) << where;
        EXPECT_EQ(host.phase, h.phase) << where;
        EXPECT_EQ(host.bytes33[0], h.bytes33.first) << where;
        EXPECT_EQ(host.turnSeat, h.turnSeat) << where;
        EXPECT_EQ(host.bottomCards, Text(h.bottomCards)) << where;
        EXPECT_EQ(host.value52, h.value52) << where;
        EXPECT_EQ(host.choiceSeat, h.choiceSeat) << where;
        EXPECT_EQ(host.choice, h.choice) << where;
        EXPECT_EQ(host.bidSeat, h.bidSeat) << where;
        EXPECT_EQ(host.bidValue, h.bidValue) << where;
        SamePlay(host.play, h.play, where + " play");
        EXPECT_EQ(host.value168, h.value168) << where;
        SamePlay(host.lead, h.lead, where + " lead");
        EXPECT_EQ(host.value280, h.value280) << where;
        // The three lengths are checked before the loop indexes the arrays. A failing ASSERT
        // leaves only this helper, so the calling test still goes on to its next statement.
        ASSERT_EQ(3, h.values284->get_Length()) << where;
        ASSERT_EQ(3, h.values296->get_Length()) << where;
        ASSERT_EQ(3, h.seatScores->get_Length()) << where;
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(host.values284[(size_t)i], h.values284->at(i)) << where;
            EXPECT_EQ(host.values296[(size_t)i], h.values296->at(i)) << where;
            EXPECT_EQ(host.seatScores[(size_t)i], h.seatScores->at(i)) << where;
        }
        EXPECT_EQ(host.noteA, h.note.noteA) << where;
        EXPECT_EQ(host.noteB, h.note.noteB) << where;
        EXPECT_EQ(host.noteText, Text(h.note.noteText)) << where;
        EXPECT_EQ(host.cardCount, client.cardTable.cardCount) << where;
        // The card table must have the full deck's length before the loop below may index it; the
        // text in at then names the card that differs.
        ASSERT_EQ(kDeckCards, client.cardTable.cards->get_Length()) << where;
        for (int32_t i = 0; i < kDeckCards; ++i)
        {
            const CardInfo& a = host.cards[(size_t)i];
            const game::aicard::CardInfo& b = client.cardTable.cards->at(i);
            const std::string at = where + " card " + std::to_string(i);
            EXPECT_EQ(a.value, b.value) << at;
            EXPECT_EQ(a.byte4, b.byte4) << at;
            EXPECT_EQ(a.short8, b.short8) << at;
            EXPECT_EQ(a.strength, b.strength) << at;
            EXPECT_EQ(a.owner, b.owner) << at;
            EXPECT_EQ(a.played, b.played) << at;
            EXPECT_EQ(a.byte17, b.byte17) << at;
        }
    }

    // Takes a message body as the host sends it through the client's own decoding and conversion,
    // so none of the host's Read code has a part in the result.
    CardAiRecord ClientRecord(const std::string& text)
    {
        return GameUtil::BytesToStruct<CardAiRecord>(GameUtil::DecodeBase64(quorax_test::Str(text.c_str())));
    }

    // The way back: the client packs the record and the host's text encoding wraps it, giving a
    // body that Judge can take.
    std::string ClientText(const CardAiRecord& record)
    {
        // The bytes are appended one at a time with their count taken from the array, because a
        // packed record holds zero bytes that would end a C string early.
        const GameUtil::Bytes bytes = GameUtil::StructToBytes(record);
        std::string plain;
        for (int32_t i = 0; i < bytes->get_Length(); ++i)
            plain.push_back((char)bytes->at(i));
        return shedhost::EncodeRecordText(plain);
    }

    // Every field set, both ways.
    TEST(AiCardCrossCheckTest, ARecordWithEveryFieldSetReadsTheSameOnBothSides)
    {
        Record r;
        // Neighbouring fields mostly get different values, so a field read at the wrong offset
        // shows up as a wrong number instead of passing by chance.
        r.byte0 = 1, r.landlordSeat = 2, r.byte2 = 3, r.firstBidSeat = 3, r.highBid = 2, r.specialResult = 1, r.byte6 = 6, r.byte7 = 7;
        r.bytes8 = {8, 9, 10, 11};
        r.pair12 = {12, 13};
        r.pair14 = {14, 15};
        r.text16 = "12345678";
        // A negative value shows whether the sign survives the trip; value4, value92 and value100
        // of the lead below do the same.
        r.value28 = -28;
        r.phase = kPhasePlaying;
        r.bytes33 = {33, 34};
        r.turnSeat = 3;
        r.bottomCards = aicard_test::Packed({54, 53, 52});
        r.value52 = 52, r.choiceSeat = 1, r.choice = 1, r.bidSeat = 2, r.bidValue = 3;
        r.play = {2, 4, aicard_test::Packed({1, 14, 27}), 92, 3, 100, 104, 105};
        r.value168 = 168;
        // The lead differs from the play in each field, so reading one in the other's place fails.
        // 204 and 205 lie above 127, so a byte taken as signed would come out negative.
        r.lead = {1, -4, aicard_test::Packed({2}), -92, 1, -100, 204, 205};
        r.value280 = 280;
        r.values284 = {284, -285, 286};
        r.values296 = {296, -297, 298};
        r.noteA = 304, r.noteB = -308;
        // A long note shows whether either side cuts the text short.
        r.noteText = std::string(199, 'n');
        r.seatScores = {8, -4, -4};
        r.cardCount = 54;
        // Values vary with the index so that a wrong stride between cards is noticed. Card 4, for
        // example, gets value 5, byte4 4, short8 -4, owner 4 % 3 + 1 = 2 and played 0.
        for (int i = 0; i < kDeckCards; ++i)
            r.cards[(size_t)i] = {i + 1, (uint8_t)i, 5, 6, (int16_t)(-i), 10, (uint8_t)StrengthOf(i + 1), 12, (uint8_t)(i % 3 + 1), 14, (uint8_t)(i % 2), 16, 17};
        const std::vector<uint8_t> bytes = Pack(r);
        const CardAiRecord client = ClientRecord(shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end())));
        Same(r, client, "host to client");
        const GameUtil::Bytes back = GameUtil::StructToBytes(client);
        // The size has to be right before Read is given a raw pointer to the first byte and told
        // that kRecordBytes follow it.
        ASSERT_EQ((int32_t)kRecordBytes, back->get_Length());
        Record read;
        ASSERT_TRUE(Read(&back->at(0), kRecordBytes, &read));
        // Compares whole records after host to client to host, which also reaches the fields that
        // Same leaves out.
        EXPECT_EQ(r, read);
    }

    // The whole deal both ways: every record the host sends, as each seat receives it, and the
    // library's moves as the client's platform layer makes them, taken by the host.
    TEST(AiCardCrossCheckTest, WholeDealsReadOnBothSidesAndTheLibrarysMovesAreTaken)
    {
        // Set before the first library call, since the library is opened by name and has to be
        // found in this directory.
        QuoraxSetNativeLibraryDirectory(MORVA_AI_CARD_DIR);
        // The seeds are fixed, and the messages below print seed and move number, so a failure
        // points to one deal and one step in it.
        for (uint64_t seed : {1u, 7u, 12u, 40u})
        {
            AiCardTable table;
            tablehost::DealRandom random(tablehost::HandSeed(seed, 1));
            tablehost::Outbox out;
            table.Deal(random, out);
            int moves = 0;
            // The limit of 200 moves stops a deal that never ends; the HandOver check after the
            // loop then fails the test instead of letting it hang.
            while (!table.HandOver() && moves < 200)
            {
                // On the first pass out holds what Deal sent, later what the last Apply sent.
                // Messages with another code are skipped because only kTableMessageCode carries a
                // record.
                for (const tablehost::Outgoing& o : out)
                    if (o.code == kTableMessageCode)
                    {
                        std::string bytes;
                        ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes));
                        Record host;
                        ASSERT_TRUE(Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &host));
                        // Both sides decode the same body independently: host through
                        // DecodeRecordText and Read, the client's copy through ClientRecord.
                        Same(host, ClientRecord(o.body), "seed " + std::to_string(seed) + " move " + std::to_string(moves));
                    }
                // Emptied after the comparison and before Apply gets the same outbox, so the next
                // pass does not check old records again under a new move number.
                out.clear();
                const int seat = table.TurnSeat();
                // Seats count from 1, so a lower number means nobody is to move while the hand is
                // still open, and there would be no seat to ask for a record.
                ASSERT_GE(seat, 1);
                // The seat's own record, given to getrecard as the client's platform layer does.
                std::vector<uint8_t> own = Pack(table.RecordFor(seat));
                // The seat's record goes through text and back so that the library gets it in the
                // client's layout, not the host's.
                CardAiRecord record = ClientRecord(shedhost::EncodeRecordText(std::string(own.begin(), own.end())));
                // GetRecard writes its move into record itself, which is why the same variable is
                // encoded and judged next.
                ASSERT_EQ(1, CardAiLibrary::GetRecard(record)) << "seed " << seed << " move " << moves;
                // Judge only rules on the message. Its result carries the move, and Apply takes
                // that move, so the table advances by what the host understood and not by the
                // library's record.
                const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, ClientText(record));
                ASSERT_EQ(tablehost::Verdict::kMove, j.verdict) << j.reason << " seed " << seed << " move " << moves;
                ASSERT_TRUE(table.Apply(seat, j.move, out));
                ++moves;
            }
            ASSERT_TRUE(table.HandOver()) << seed;
            int64_t sum = 0;
            // The seats only pay each other, so the gains and losses of a finished hand must
            // cancel out.
            for (int64_t s : table.Settle())
                sum += s;
            EXPECT_EQ(0, sum) << seed;
        }
    }

    TEST(AiCardCrossCheckTest, IsOkTakesAHeldPlayAndRefusesACardNotHeld)
    {
        QuoraxSetNativeLibraryDirectory(MORVA_AI_CARD_DIR);
        using namespace aicard_test;
        // Seat 1 holds 3, 9 and 22 (a nine in suit 1: 13 + 8 + 1), seat 2 holds 5 and seat 3 holds
        // 7. The cases below use these numbers directly.
        Record host = WithHands({{V(k3), V(k9), V(k9, 1)}, {V(k5)}, {V(k7)}});
        host.phase = kPhasePlaying;
        host.turnSeat = 1;
        host.landlordSeat = 1;
        struct Case
        {
            const char* name;
            std::string cards;  // as the client's SendPlay packs the selection
            std::vector<int32_t> lead;
            int32_t expected;
        };
        // The refusals cover different reasons: 5 is in seat 2's hand, 40 is in no hand, a pair
        // cannot answer the single 7, and the seat that leads must play something. The nine alone
        // beats the seven.
        const Case cases[] = {
            {"a held single", "3", {}, 1},
            {"a held pair", "9,22", {}, 1},
            {"a card not held", "5", {}, 0},
            {"a card of nobody", "40", {}, 0},
            {"a pair on a single lead", "9,22", {V(k7)}, 0},
            {"a beat of the lead", "9", {V(k7)}, 1},
            {"a pass while leading", "", {}, 0},
        };
        for (const Case& c : cases)
        {
            // Each case starts from a fresh copy, so the lead set for one case does not carry over
            // into the next.
            Record r = host;
            // Seat 0 with empty cards stands for no lead, which leaves seat 1 free to open;
            // otherwise seat 3 led the cards given.
            r.lead.seat = c.lead.empty() ? 0 : 3;
            r.lead.cards = Packed(c.lead);
            const std::vector<uint8_t> bytes = Pack(r);
            CardAiRecord record = ClientRecord(shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end())));
            record.header.play.seat = 1;
            // The play is filled in after the conversion and packed with the client's PackText, so
            // the library sees the text in the form the client produces, not the host's packing.
            record.header.play.cards = GameUtil::PackText(quorax_test::Str(c.cards.c_str()));
            EXPECT_EQ(c.expected, CardAiLibrary::IsOk(record)) << c.name;
        }
    }
}
