// The host's landlord messages read by the client's own reader, and the client's own actions
// read by the host: whole hands of every variant (deals, deals again, bids, doubles, plays,
// passes, refusals, a returning seat's table and the round's end), each message decoded as the
// client's router does (TableMessage, then the seats' records from the players value) must
// give the host's values member by member, and every move sent as the client's CardAction
// must be taken; the round's result text under the client's result panel's labels, each line
// what the host scored. This program alone links both sides; the host's library never links
// the game's.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/CardAction.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/LocalPlatform/Games/Landlord/Tests/LandlordTestSupport.h"

namespace landlord_cross_check_tests
{
    using namespace game_test;
    using game::CardAction;
    using game::PackUtil;
    using game::landlord::LandlordHand;
    using game::landlord::TableMessage;
    using landlordhost::LandlordTable;
    using Seats = System::Collections::Generic::List<Ref<LandlordHand>>;

    Ref<System::String> Text(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    Ref<System::String> ValueText(const Ref<System::Object>& value) { return value.Get() != nullptr ? value->ToString() : System::String::Empty(); }

    void SameCards(const Ref<game::CardList>& client, const std::vector<landlordhost::Card>& host, const std::string& where)
    {
        ASSERT_NE(client.Get(), nullptr) << where;
        ASSERT_EQ(client->size, (int32_t)host.size()) << where;
        for (size_t k = 0; k < host.size(); ++k)
        {
            Ref<game::Card> c = client->get_Item((int32_t)k);
            EXPECT_EQ(c->OriginalValue, host[k].rank) << where;
            EXPECT_EQ(c->OriginalSuit, host[k].suit) << where;
            EXPECT_EQ(c->Value, host[k].weight) << where;
            EXPECT_EQ(c->Suit, host[k].tag) << where;
        }
    }

    // One host message through the client's reader, against the host's values.
    void SameMessage(const std::string& body, const std::string& where)
    {
        const landlord_test::Read host = landlord_test::ReadMessage(body);
        ASSERT_TRUE(host.ok) << where;
        Ref<TableMessage> m = PackUtil::FromJson<TableMessage>(Text(body));
        ASSERT_NE(m.Get(), nullptr) << where << ": " << body;
        EXPECT_EQ(m->seat, host.seat) << where;
        EXPECT_EQ(m->type, host.type) << where;
        EXPECT_EQ(m->next, host.next) << where;
        EXPECT_EQ(m->result, host.result) << where;
        EXPECT_EQ(m->wild, host.wild) << where;
        EXPECT_EQ(m->level, host.level) << where;
        EXPECT_EQ(Utf8(ValueText(m->text)), host.text) << where;
        SameCards(PackUtil::FromJson<game::CardList>(ValueText(m->extra)), host.extra, where + " extra");
        Ref<Seats> seats = PackUtil::FromJson<Seats>(ValueText(m->players));
        ASSERT_NE(seats.Get(), nullptr) << where;
        ASSERT_EQ(seats->get_Count(), (int32_t)host.players.size()) << where;
        for (size_t s = 0; s < host.players.size(); ++s)
        {
            Ref<LandlordHand> p = seats->get_Item((int32_t)s);
            EXPECT_EQ(p->Seat, host.players[s].seat) << where;
            EXPECT_EQ(p->IsLandlord, host.players[s].isLandlord) << where;
            EXPECT_EQ(p->ComboType, host.players[s].comboType) << where;
            SameCards(p->Cards, host.players[s].hand, where + " hand");
            SameCards(p->PlayedCards, host.players[s].played, where + " played");
        }
    }

    // The bot's move as the client's own action record writes it.
    std::string ClientAction(const LandlordTable& t, int seat, const tablehost::TableMove& move)
    {
        Ref<CardAction> a = New<CardAction>();
        a->seat = seat - 1;
        a->code = move.kind;
        if (move.kind == landlordhost::kPlayMessage)
        {
            a->cards = Array<Ref<game::Card>>::New((int32_t)move.values.size() / 2);
            for (size_t k = 0; k + 1 < move.values.size(); k += 2)
            {
                const landlordhost::Card& held = t.Held(seat)[(size_t)move.values[k]];
                Ref<game::Card> c = New<game::Card>((int16_t)held.rank, (int16_t)held.suit);
                c->Value = (int16_t)move.values[k + 1];
                c->Suit = (int16_t)held.tag;
                a->cards->at((int32_t)k / 2) = c;
            }
            a->value = -1;
        }
        else if (!move.values.empty())
            a->value = move.values[0];
        return Utf8(PackUtil::ToJson(a));
    }

    TEST(LandlordCrossCheckTest, EveryMessageOfWholeHandsReadsAsTheHostWroteIt)
    {
        for (const char* options : {"", "0010", "0001", "0011", "00001"})
            for (uint64_t seed = 1; seed <= 3; ++seed)
            {
                const std::string variant = std::string("options \"") + options + "\" seed " + std::to_string(seed);
                LandlordTable t(landlordhost::VariantOfOptions(options));
                tablehost::DealRandom random(seed);
                tablehost::Outbox out;
                t.Deal(random, out);
                for (int step = 0; step < 2000 && !t.HandOver(); ++step)
                {
                    const int seat = t.TurnSeat();
                    // A refusal and a returning seat's table on the way.
                    const tablehost::Judgement refused = t.Judge(seat % t.SeatCount() + 1, landlordhost::kTableMessageCode, "{\"code\":1003}");
                    ASSERT_EQ(refused.verdict, tablehost::Verdict::kRefused);
                    t.Refuse(seat % t.SeatCount() + 1, refused, out);
                    t.Snapshot(seat, out);
                    const std::string action = ClientAction(t, seat, t.BotMove(seat));
                    const tablehost::Judgement j = t.Judge(seat, landlordhost::kTableMessageCode, action);
                    ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << variant << ": " << action << ": " << j.reason;
                    ASSERT_TRUE(t.Apply(seat, j.move, out)) << variant;
                }
                ASSERT_TRUE(t.HandOver()) << variant;
                std::vector<int64_t> deltas;
                for (int64_t units : t.Settle())
                    deltas.push_back(units * 10);
                t.EndHand(deltas, 10, out);
                for (size_t k = 0; k < out.size(); ++k)
                    SameMessage(out[k].body, variant + " message " + std::to_string(k));
            }
    }

    // Whole three-seat hands of the bots to the end: the end's text, split at its dashes as the
    // table view splits it, on the client's result panel reads as the host scored the hand (the
    // labels written here as a player reads them, not taken from the client's texts).
    class LandlordResultCrossCheck : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            panel = AddScript<game::landlord::LandlordResultPanel>("result");
            for (Ref<MorvaEngine::UI::Text>* text : { &panel->amountText, &panel->detailText0, &panel->detailText1, &panel->detailText2,
                                                       &panel->detailText3, &panel->detailText4 })
                *text = AddScript<MorvaEngine::UI::Text>("detail");
        }
        void TearDown() override
        {
            panel = nullptr;
            GameTest::TearDown();
        }
        Ref<game::landlord::LandlordResultPanel> panel;
    };

    TEST_F(LandlordResultCrossCheck, TheResultTextReadsUnderTheRightLabels)
    {
        constexpr int64_t kStake = 10;
        bool sawDouble = false, sawBomb = false;
        for (uint64_t seed = 1; seed <= 40; ++seed)
        {
            const std::string where = "seed " + std::to_string(seed);
            LandlordTable t(landlordhost::VariantOfOptions(""));
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            t.Deal(random, out);
            for (int step = 0; step < 2000 && !t.HandOver(); ++step)
            {
                const int seat = t.TurnSeat();
                const tablehost::Judgement j = t.Judge(seat, landlordhost::kTableMessageCode, ClientAction(t, seat, t.BotMove(seat)));
                ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << where;
                ASSERT_TRUE(t.Apply(seat, j.move, out)) << where;
            }
            ASSERT_TRUE(t.HandOver()) << where;
            const landlordhost::HandOutcome o = t.Outcome();
            std::vector<int64_t> deltas;
            for (int64_t units : t.Settle())
                deltas.push_back(units * kStake);
            out.clear();
            t.EndHand(deltas, kStake, out);
            ASSERT_FALSE(out.empty()) << where;
            sawDouble = sawDouble || o.doubles > 0;
            sawBomb = sawBomb || o.bombs > 0;
            const int64_t farmer = deltas[(size_t)(o.landlord == 0 ? 1 : 0)];
            for (const tablehost::Outgoing& message : out)
            {
                const landlord_test::Read host = landlord_test::ReadMessage(message.body);
                ASSERT_TRUE(host.ok) << where;
                std::vector<Ref<System::String>> parts;
                for (size_t from = 0;;)
                {
                    const size_t dash = host.text.find('-', from);
                    parts.push_back(Text(host.text.substr(from, dash == std::string::npos ? std::string::npos : dash - from)));
                    if (dash == std::string::npos)
                        break;
                    from = dash + 1;
                }
                ASSERT_EQ(parts.size(), 5u) << where << ": " << host.text;
                panel->SetDetails(parts[0], parts[1], parts[2], parts[3], parts[4], host.level);
                const std::string own = std::to_string(deltas[(size_t)message.seat - 1]);
                EXPECT_EQ(Utf8(panel->detailText0->get_text()), "加倍 x" + std::to_string(1 << o.doubles)) << where;
                EXPECT_EQ(Utf8(panel->detailText1->get_text()), "叫分：" + std::to_string(o.bid)) << where;
                EXPECT_EQ(Utf8(panel->detailText2->get_text()), "炸弹 x" + std::to_string(1 << o.bombs)) << where;
                // What each farmer pays or takes: the bid times every factor shown, at the stake.
                const int64_t each = (int64_t)o.bid * (1 << o.doubles) * (1 << o.bombs) * (o.spring ? 2 : 1) * kStake;
                EXPECT_EQ(each, farmer < 0 ? -farmer : farmer) << where;
                EXPECT_EQ(Utf8(panel->detailText3->get_text()), "每家：" + std::to_string(each)) << where;
                EXPECT_EQ(Utf8(panel->detailText4->get_text()), std::string("春天：") + (o.spring ? "1" : "0")) << where;
                EXPECT_EQ(Utf8(panel->amountText->get_text()), "合计：" + own) << where;
            }
        }
        // The seeds reach hands with a double and with a bomb, so both factors were read.
        EXPECT_TRUE(sawDouble);
        EXPECT_TRUE(sawBomb);
    }
}
