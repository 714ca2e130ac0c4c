// Card game 2's host records read by the client's own conversion, and the client's own senders
// judged by the host: whole hands where seat 1 is the client's rules object (its picked cards
// sent by its own play and pass senders, its partner's open hand by its partner senders) and
// the other seats the host's bots. Every state the host sends seat 1 must decode, field by
// field, to the host's values; every play the client sends must be the move the host's bot
// chose; at the end the client's result lines and bonus rows (its own bonus balance) must be
// the host's settlement. This program alone links both sides; the host's library never links
// the game's.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Fixture.h"

#include <string>
#include <vector>

#include "Game/Games/CardGame2/CardText.h"
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

QUORAX_REGISTER(card_game2_fixture::KeepingRules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

namespace card_game2_cross_check_tests
{
    using namespace card_game2_fixture;
    using game::GameUtil;
    using game::cardgame2::CardGame2FullStateRecord;
    using game::cardgame2::CardText;
    namespace host = cardgame2host;

    constexpr int kClientSeat = 1;
    constexpr int kClientPartner = 3;

    // Crosses the two codecs: text written by the host is decoded here by the client's Base64,
    // while HostText encodes the bytes the client sent with the host's encoder.
    Ref<Array<uint8_t>> ClientBytes(const std::string& text) { return GameUtil::DecodeBase64(quorax_test::Str(text.c_str())); }
    std::string HostText(const std::vector<uint8_t>& bytes) { return shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end())); }

    // Card codes joined by underscores, so codes 5 and 12 give "5_12" and an empty field gives an
    // empty string. The client's CardText::Read must produce the same text for the same bytes.
    std::string HostCardText(const uint8_t (&field)[host::kCardTextBytes])
    {
        std::vector<int> codes;
        EXPECT_TRUE(host::ReadCardText(field, &codes));
        std::string text;
        for (int c : codes)
            text += (text.empty() ? "" : "_") + std::to_string(c);
        return text;
    }

    class CardGame2CrossCheckTest : public CardGame2Fixture
    {
    protected:
        // The host's full state as the client reads it, against the host's own reading.
        void Receive(const tablehost::Outgoing& o, const std::string& where)
        {
            // An outbox holds messages for every seat; only seat 1's table records belong to the
            // client.
            if (o.plainId || o.seat != kClientSeat)
                return;
            std::string bytes;
            // A fatal assertion leaves only this function, so after a failure here ReceiveAll and
            // the test go on with the state the rules object held before.
            ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes)) << where;
            if (bytes.size() != host::kFullStateBytes)
                return;  // relayed actions, calls and switches are checked on their own
            host::StateRecord h;
            host::CardTable hc;
            ASSERT_TRUE(host::ReadFullState(bytes, &h, &hc)) << where;
            // The same body is now decoded a second time, by the client's struct conversion
            // instead of the host's reader. A field that sits at a different offset on one side
            // shows up below as unequal values.
            const CardGame2FullStateRecord c = GameUtil::BytesToStruct<CardGame2FullStateRecord>(ClientBytes(o.body));
            const auto& s = c.state;
            EXPECT_EQ(s.phase, h.phase) << where;
            EXPECT_EQ(s.turnSeat, h.turnSeat) << where;
            for (int i = 0; i < host::kSeats; ++i)
            {
                // Seats count from 1 and the arrays from 0, so index i holds the values of seat i
                // + 1.
                EXPECT_EQ(s.cardsLeft->at(i), h.cardsLeft[i]) << where;
                EXPECT_EQ(s.pointsTaken->at(i), h.pointsTaken[i]) << where;
                EXPECT_EQ(s.finishOrder->at(i), h.finishOrder[i]) << where;
                EXPECT_EQ(s.bonusCounts->at(i), h.bonusCounts[i]) << where;
                EXPECT_EQ(s.seatResult->at(i), h.seatResult[i]) << where;
                EXPECT_EQ(s.handShown->at(i), h.handShown[i]) << where;
                EXPECT_EQ(s.handControl->at(i), h.handControl[i]) << where;
                EXPECT_EQ(s.autoPlay->at(i).autoOn, h.autoPlay[i].autoOn) << where;
            }
            for (int i = 0; i < host::kScoreRowValues; ++i)
                EXPECT_EQ(s.scoreRows->at(i), h.scoreRows[i]) << where;
            EXPECT_EQ(s.options.roundEnded, h.options.roundEnded) << where;
            EXPECT_EQ(s.options.handsRevealed, h.options.handsRevealed) << where;
            EXPECT_EQ(s.lastPlay.seat, h.lastPlay.seat) << where;
            EXPECT_EQ(s.lastPlay.cardCount, h.lastPlay.cardCount) << where;
            EXPECT_EQ(s.lastPlay.rank, h.lastPlay.rank) << where;
            EXPECT_EQ(Utf8(CardText::Read(s.lastPlay.cardText)), HostCardText(h.lastPlay.cardText)) << where;
            EXPECT_EQ(s.currentPlay.seat, h.currentPlay.seat) << where;
            EXPECT_EQ(Utf8(CardText::Read(s.currentPlay.cardText)), HostCardText(h.currentPlay.cardText)) << where;
            for (int i = 0; i < host::kTableCards; ++i)
            {
                const auto& e = c.cardTable.entries->at(i);
                EXPECT_EQ(e.cardCode, hc.entries[i].cardCode) << where;
                EXPECT_EQ(e.rank, hc.entries[i].rank) << where;
                EXPECT_EQ(e.ownerSeat, hc.entries[i].ownerSeat) << where;
                EXPECT_EQ(e.location, hc.entries[i].location) << where;
            }
            // The client's copy is kept only after the comparison. The next ClientPlay sends from
            // it, and the result checks at the end of the hand read it.
            rules->state = c.state;
            rules->cards = c.cardTable.entries;
        }
        // Messages are taken in the order sent, so when one move yields several states the rules
        // object ends on the last.
        void ReceiveAll(const tablehost::Outbox& out, const std::string& where)
        {
            for (const tablehost::Outgoing& o : out)
                Receive(o, where);
        }

        // The bot's cards picked in the client's row of that hand, sent by its own senders.
        std::string ClientPlay(const host::CardGame2Table& t, int hand, const std::vector<int>& codes)
        {
            // Seat 1 also plays its partner's hand at times, so the hand, not the seat, picks the
            // row and the senders.
            const bool mine = hand == kClientSeat;
            HandCards row = mine ? rules->myHandCards : rules->partnerHandCards;
            // The whole row is emptied first; a card left selected from an earlier play would
            // otherwise go out with this one.
            for (int32_t i = 0; i < row->get_Length(); ++i)
                row->at(i)->ClearCard();
            for (size_t i = 0; i < codes.size(); ++i)
            {
                // The picked cards fill the row from its start, whatever places they would have on
                // screen. Codes count from 1, so code 5 takes its rank from entries[4].
                row->at((int32_t)i)->cardId = codes[i];
                row->at((int32_t)i)->rank = t.Cards().entries[codes[i] - 1].rank;
                row->at((int32_t)i)->selected = 1;
            }
            // Cleared before each send, so that the count checked below covers this play alone.
            rules->sent.clear();
            rules->playCounter = 0;
            // No codes means a pass, which has nothing to select and goes straight to the send
            // call with false. Otherwise the selected cards go through the client's own play path.
            if (codes.empty())
                mine ? rules->SendPlay(false) : rules->SendPartnerPlay(false);
            else
                mine ? rules->PlaySelected() : rules->PlayPartnerSelected();
            // No record, or more than one, comes back as an empty string, which the caller reports
            // as a failure.
            if (rules->sent.size() != 1)
                return std::string();
            return HostText(rules->sent[0]);
        }
    };

    TEST_F(CardGame2CrossCheckTest, TheClientsPlaysOfWholeHandsAreTheHostsMovesAndItsResultsTheHostsSettlement)
    {
        // Counted over all seeds, because a single hand may never give seat 1 its partner's cards
        // to play.
        int clientPlays = 0, partnerPlays = 0;
        for (uint64_t seed : {2u, 13u, 31u, 58u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            // The rules object outlives the loop pass, so each hand starts by dropping the records
            // of the one before.
            rules->ResetRecords();
            host::CardGame2Table t(false);
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            t.Deal(random, out);
            ReceiveAll(out, "the deal");
            // The limit turns a hand that never ends into a failure instead of a hang.
            for (int moves = 0; !t.HandOver(); ++moves)
            {
                ASSERT_LT(moves, 3000);
                // The seat decides and the hand supplies the cards; they differ when seat 1 plays
                // for its partner.
                const int seat = t.TurnSeat(), hand = t.TurnHand();
                // Asked before anything is applied, so for seat 1 this is the move the client's
                // record must match.
                const tablehost::TableMove bot = t.BotMove(seat);
                out.clear();
                if (seat == kClientSeat)
                {
                    // The first value is not a card. Values {x, 5, 6} give codes 5 and 6, and {x}
                    // alone gives an empty list, which is a pass.
                    const std::vector<int> codes(bot.values.begin() + 1, bot.values.end());
                    const std::string body = ClientPlay(t, hand, codes);
                    ASSERT_FALSE(body.empty()) << "the client sent nothing for " << codes.size() << " cards of hand " << hand;
                    const tablehost::Judgement j = t.Judge(kClientSeat, host::kTableMessageCode, body);
                    ASSERT_EQ(tablehost::Verdict::kMove, j.verdict) << j.reason;
                    // Compares the whole list, including the first value that was left out of the
                    // codes.
                    EXPECT_EQ(bot.values, j.move.values);
                    // Applies the move judged from the client's record, not the bot's, so the hand
                    // goes on from what the client really sent.
                    ASSERT_TRUE(t.Apply(kClientSeat, j.move, out));
                    ++(hand == kClientSeat ? clientPlays : partnerPlays);
                }
                else
                    ASSERT_TRUE(t.Apply(seat, bot, out));
                ReceiveAll(out, "move " + std::to_string(moves));
            }
            // Taken before EndHand, and compared below with the state that EndHand sends.
            const std::vector<int64_t> units = t.Settle();
            out.clear();
            t.EndHand({}, 10, out);
            ReceiveAll(out, "the end");
            ASSERT_EQ(host::kResultPhase, rules->state.phase);
            for (int i = 0; i < host::kSeats; ++i)
            {
                // What the client applies: its result line, and the bonus rows at the deal.
                int32_t rows = 0;
                // Sums one column of the flat score rows: with four seats, i = 1 reads places 1,
                // 5, 9 and 13.
                for (int r = 0; r < host::kSeats; ++r)
                    rows += rules->state.scoreRows->at(r * host::kSeats + i);
                // The column must total three times the client's own balance, so a balance of -2
                // needs rows of -6.
                EXPECT_EQ(rows, 3 * CardGame2Rules::BonusBalance(i, rules->state.bonusCounts)) << "seat " << i + 1;
                // The settlement is the result line plus the bonus rows: a result of 5 with rows
                // of -6 must settle as -1.
                EXPECT_EQ(units[(size_t)i], (int64_t)rules->state.seatResult->at(i) + rows) << "seat " << i + 1;
            }
        }
        // Without these two checks the test would pass even if no client sender had ever run.
        EXPECT_GT(clientPlays, 0);
        EXPECT_GT(partnerPlays, 0) << "no hand of the partner was played through the client's partner senders";
    }

    TEST_F(CardGame2CrossCheckTest, TheClientsActionCallAndAutoPlayRecordsAreTakenAndTheRelayedOnesReadBack)
    {
        host::CardGame2Table t(false);
        tablehost::DealRandom random(4);
        tablehost::Outbox out;
        t.Deal(random, out);
        ReceiveAll(out, "the deal");
        // Changes only the client's copy; the host's table stays in the phase the deal left it in.
        rules->state.phase = host::kPlayPhase;

        rules->sent.clear();
        rules->SendAction(kClientSeat, 1, 3);
        ASSERT_EQ(1u, rules->sent.size());
        tablehost::Judgement j = t.Judge(kClientSeat, host::kTableMessageCode, HostText(rules->sent[0]));
        ASSERT_EQ(tablehost::Verdict::kMove, j.verdict) << j.reason;
        EXPECT_EQ(host::kActionMove, j.move.kind);
        // The action and its value arrive as the move's values in the order they were given to
        // SendAction.
        EXPECT_EQ((std::vector<int32_t>{1, 3}), j.move.values);
        out.clear();
        ASSERT_TRUE(t.Apply(kClientSeat, j.move, out));
        // Applying the action relays it; the first relayed record is read back with the client's
        // struct.
        const auto action = GameUtil::BytesToStruct<game::cardgame2::CardGame2ActionRecord>(ClientBytes(out[0].body));
        EXPECT_EQ(kClientSeat, action.seat);
        EXPECT_EQ(1, action.action);
        EXPECT_EQ(3, action.value);

        rules->sent.clear();
        // SendCall takes no arguments, so the call is set up in the client's state first, and the
        // same values must return in the relayed record.
        rules->state.call.tag = 0;
        rules->state.call.kind = 1;
        rules->state.call.seat = kClientSeat;
        rules->state.call.value = 6;
        rules->state.call.isSix = true;
        rules->SendCall();
        ASSERT_EQ(1u, rules->sent.size());
        j = t.Judge(kClientSeat, host::kTableMessageCode, HostText(rules->sent[0]));
        ASSERT_EQ(tablehost::Verdict::kMove, j.verdict) << j.reason;
        out.clear();
        ASSERT_TRUE(t.Apply(kClientSeat, j.move, out));
        const auto call = GameUtil::BytesToStruct<game::cardgame2::CardGame2CallRecord>(ClientBytes(out[0].body));
        EXPECT_EQ(1, call.kind);
        EXPECT_EQ(kClientSeat, call.seat);
        EXPECT_EQ(6, call.value);
        EXPECT_TRUE(call.isSix);
        EXPECT_FALSE(call.isTen);

        rules->sent.clear();
        rules->AutoPlayOn();
        ASSERT_EQ(1u, rules->sent.size());
        j = t.Judge(kClientSeat, host::kTableMessageCode, HostText(rules->sent[0]));
        // Automatic play is judged with its own verdict rather than as a move, so it is carried
        // out through SetAutoPlay and not Apply.
        EXPECT_EQ(tablehost::Verdict::kAutoPlayOn, j.verdict) << j.reason;
        out.clear();
        t.SetAutoPlay(kClientSeat, true, out);
        ASSERT_EQ(4u, out.size());
        const auto autoPlay = GameUtil::BytesToStruct<game::cardgame2::CardGame2AutoPlayRecord>(ClientBytes(out[0].body));
        EXPECT_EQ(kClientSeat, autoPlay.seat);
        EXPECT_EQ(1, autoPlay.autoOn);
        EXPECT_EQ(10, autoPlay.autoValue);
        rules->sent.clear();
        rules->AutoPlayOff();
        ASSERT_EQ(1u, rules->sent.size());
        // Switching off is only judged here; the host's table keeps automatic play on.
        EXPECT_EQ(tablehost::Verdict::kAutoPlayOff, t.Judge(kClientSeat, host::kTableMessageCode, HostText(rules->sent[0])).verdict);
    }
}
