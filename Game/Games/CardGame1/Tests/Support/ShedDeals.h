#pragma once
// The readable deals behind game 1's table scripts (Tests/Fixtures/shed3.tablescript and
// shed2.tablescript) and the generator that writes them: the server's records as the game
// would send them, and the 5004 records the client must send back. My seat is server seat 1
// (Place 0). The server answers every client 5004 with the whole table (a play message), so
// the client's next record is the server's last one with only its own play written in:
//   - a play: myPlay.seat 1, the cards in hand order, myPlay.cardCount their number, and
//     the kind and key rank the re-evaluation of the raised cards writes;
//   - a pass: myPlay.seat 0 and no cards; an auto-play switch: the 16-byte notice.
// The emptied hand's answer is that table still in play (the banner), after a pause the same
// in phase 3 with the deltas (the settlement) and the round's end (5008), and after another
// the table waiting for the next round (phase 0) with the next seat's player state (5010: it
// is ready, kind 1). Each player record carries its player key (Slots[4], kPlayerKeyBase +
// seat), the key a player-state message names.
// The first deal goes out right after the seat list, before the sign-in reply that opens the
// table. The player record is in state 2, so leaving sends 5003, answered by the reply to
// the hall. Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame1/ShedCardLogic.h"
#include "Game/Games/CardGame1/ShedGameRules.h"
#include "Game/Common/Records/ShedRecords.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace shed_deals
{
    // The message game id of the lobby entry the scripts are written for.
    constexpr int32_t kMessageGame = 1;
    constexpr int32_t kTableMessage = kMessageGame * 10000 + 5004;
    constexpr int32_t kSeatList = kMessageGame * 10000 + 5005;
    constexpr int32_t kJoinLevel = kMessageGame * 10000 + 5001;
    constexpr int32_t kLeaveTable = kMessageGame * 10000 + 5003;
    constexpr int32_t kRoundEnd = kMessageGame * 10000 + 5008;
    constexpr int32_t kPlayerStateChange = kMessageGame * 10000 + 5010;
    constexpr int32_t kPlayerKeyBase = 900;
    constexpr int32_t kReadySeat = 2;   // the seat whose player the waiting table reports ready
    constexpr int32_t kReadyKind = 1;
    constexpr int32_t kSignInReply = 3;
    constexpr int32_t kReplyTable = 2;
    constexpr int32_t kReplyHall = 0;
    constexpr int32_t kMyUserId = 1001;
    constexpr int32_t kPlayerState = 2;
    constexpr int32_t kMySeat = 1;
    constexpr int32_t kStartCoins = 1000;
    constexpr int kRoundEndPauseMs = 300;  // from the emptied hand to the round's end
    constexpr int kWaitingPauseMs = 500;   // from the round's end to the waiting table

    enum class Act { Play, Pass, AutoOn, AutoOff };

    // A seat's turn as the server announces it: cards in hand order, "" for a pass.
    struct Turn
    {
        int32_t seat;
        const char* cards;
    };

    // What the client sends next, and the other seats' turns the server sends after it.
    struct ClientStep
    {
        Act act;
        const char* cards;
        std::vector<Turn> then;
    };

    struct Deal
    {
        const char* file;
        int32_t seats;
        std::vector<const char*> hands;  // by server seat, card values joined by '/'
        int32_t firstSeat;
        std::vector<Turn> opening;       // turns the server sends with the deal
        std::vector<ClientStep> steps;
        std::vector<int32_t> deltas;     // by server seat, sent when a hand empties
    };

    // Three seats, won: a straight, two passes, the switch both ways, a pair run.
    inline const Deal& ThreeSeatDeal()
    {
        static const Deal deal{ "shed3.tablescript", 3,
            { "12/11/10/9/8/7/6/5/4/3/20/33/32/19/31/18",
              "1/14/27/2/15/28/41/21/22/23/24/25/26/34/35/36",
              "40/39/38/37/42/43/44/45/46/47/48/49/50/51/52/13" },
            1, {},
            { { Act::Play, "12/11/10/9/8/7/6/5/4/3", { { 2, "" } } },
              { Act::AutoOn, "", {} },
              { Act::AutoOff, "", { { 3, "" } } },
              { Act::Play, "20/33/32/19/31/18", {} } },
            { 20, -10, -10 } };
        return deal;
    }

    // Two seats, lost: the other seat leads a straight, I pass, it plays out.
    inline const Deal& TwoSeatDeal()
    {
        static const Deal deal{ "shed2.tablescript", 2,
            { "1/14/27/2/15/28/41/21/22/23/24/25/26/34/35/36",
              "12/11/10/9/8/7/6/5/4/3/20/33/32/19/31/18" },
            2, { { 2, "12/11/10/9/8/7/6/5/4/3" } },
            { { Act::Pass, "", { { 2, "20/33/32/19/31/18" } } } },
            { -10, 10 } };
        return deal;
    }

    template<int32_t S>
    class DealScript
    {
    public:
        using Message = game::ShedPlayMessage<S>;
        using State = game::ShedTableState<S>;

        explicit DealScript(const Deal& deal) : m_Deal(deal)
        {
            Message::Init(m_Table);
            for (int32_t seat = 1; seat <= S; ++seat)
                for (int32_t value : Values(deal.hands[seat - 1]))
                {
                    game::ShedCardRecord& c = m_Table.cardSet.cards->at(value - 1);
                    c.value = value;
                    c.rank = (uint8_t)game::ShedCardLogic::RankOf(value);
                    c.owner = (uint8_t)seat;
                }
            m_Table.state.phase = (uint8_t)game::ShedPhase::Playing;
            m_Table.state.turnSeat = (uint8_t)deal.firstSeat;
            m_Table.state.tableValue = 1;
            WriteHands();
        }

        // The script: the seat list, the deal and its opening turns, and the sign-in reply
        // on the join; each client 5004 answered with the table after it; the leave answered.
        loopback::TableScript Build()
        {
            loopback::TableScript script;
            std::vector<loopback::FrameSpec> join{ { kSeatList, SeatList() } };
            for (const Turn& turn : m_Deal.opening)
                Apply(turn);
            join.push_back({ kTableMessage, Encode(m_Table) });
            join.push_back({ kSignInReply, Reply(kReplyTable, PlayerRecord(kMySeat)) });
            script.scripts.push_back(On(kJoinLevel, 1, join));
            int occurrence = 0;
            for (const ClientStep& step : m_Deal.steps)
            {
                ++occurrence;
                script.expected.push_back({ kTableMessage, occurrence, ClientRecord(step) });
                if (step.act == Act::Play || step.act == Act::Pass)
                    Apply({ kMySeat, step.act == Act::Play ? step.cards : "" });
                else
                {
                    game::ShedSeatFlags& flags = m_Table.state.seatFlags->at(kMySeat - 1);
                    flags.autoPlay = flags.autoPlayShown = step.act == Act::AutoOn ? 1 : 0;
                }
                for (const Turn& turn : step.then)
                    Apply(turn);
                loopback::Script on = On(kTableMessage, occurrence, { { kTableMessage, Encode(m_Table) } });
                if (m_Emptied)
                {
                    // A while after the emptied hand the round's end; the settlement's while
                    // later the table waiting for the next round.
                    m_Table.state.phase = (uint8_t)game::ShedPhase::RoundOver;
                    for (int32_t i = 0; i < S; ++i)
                        m_Table.state.scoreDelta->at(i) = m_Deal.deltas[i];
                    on.steps.push_back(loopback::Step::Pause(kRoundEndPauseMs));
                    on.steps.push_back(loopback::Step::SendAll({ { kTableMessage, Encode(m_Table) }, { kRoundEnd, "" } }));
                    on.steps.push_back(loopback::Step::Pause(kWaitingPauseMs));
                    m_Table.state.phase = (uint8_t)game::ShedPhase::Waiting;
                    on.steps.push_back(loopback::Step::SendAll({ { kTableMessage, Encode(m_Table) }, { kPlayerStateChange, ReadyState() } }));
                }
                script.scripts.push_back(on);
            }
            script.scripts.push_back(On(kLeaveTable, 1, { { kSignInReply, Reply(kReplyHall, "") } }));
            return script;
        }

        static std::vector<int32_t> Values(const std::string& text)
        {
            std::vector<int32_t> out;
            size_t at = 0;
            while (at < text.size())
            {
                size_t end = text.find('/', at);
                if (end == std::string::npos)
                    end = text.size();
                out.push_back(std::stoi(text.substr(at, end - at)));
                at = end + 1;
            }
            return out;
        }

        template<class R>
        static std::string Encode(const R& record)
        {
            return Text(game::ShedWire::EncodeBase64(game::GameUtil::StructToBytes(record)));
        }

    private:
        static std::string Text(const quorax::Ref<System::String>& text) { return quorax_test::Utf8(text); }
        static quorax::Ref<System::String> Managed(const std::string& text) { return quorax_test::Str(text.c_str()); }

        static loopback::Script On(int32_t id, int occurrence, const std::vector<loopback::FrameSpec>& frames)
        {
            loopback::Script script;
            script.onMessageId = id;
            script.occurrence = occurrence;
            if (!frames.empty())
                script.steps.push_back(loopback::Step::SendAll(frames));
            return script;
        }
        // The sign-in reply; the one that opens the table carries my record.
        static std::string Reply(int32_t type, const std::string& player)
        {
            return "{\"Type\":" + std::to_string(type) + (player.empty() ? "" : ",\"Player\":" + player) + "}";
        }

        // The player-state message of the seat reported ready.
        static std::string ReadyState()
        {
            return "{\"Key\":" + std::to_string(kPlayerKeyBase + kReadySeat) + ",\"Kind\":" + std::to_string(kReadyKind) + "}";
        }

        static std::string PlayerRecord(int32_t seat)
        {
            return "{\"Place\":" + std::to_string(seat - 1) + ",\"Slots\":[-1,-1,-1,-1," + std::to_string(kPlayerKeyBase + seat) + ",-1]" + ",\"UserId\":" + std::to_string(seat == kMySeat ? kMyUserId : kMyUserId + seat) +
                   ",\"Nickname\":\"seat" + std::to_string(seat) + "\",\"Coins\":" + std::to_string(kStartCoins) + ",\"State\":" +
                   std::to_string(kPlayerState) + ",\"TableValue\":1,\"Experience\":1}";
        }

        std::string SeatList() const
        {
            std::string players;
            for (int32_t seat = 1; seat <= S; ++seat)
                players += std::string(seat > 1 ? "," : "") + PlayerRecord(seat);
            return "{\"Kind\":2,\"Seat\":-1,\"Players\":[" + players + "]}";
        }

        std::string ClientRecord(const ClientStep& step) const
        {
            if (step.act == Act::AutoOn || step.act == Act::AutoOff)
            {
                game::ShedAutoPlayNotice notice{};
                notice.on = notice.onShown = step.act == Act::AutoOn ? 1 : 0;
                notice.seat = kMySeat;
                notice.phase = m_Table.state.phase;
                return Encode(notice);
            }
            Message sent = game::GameUtil::BytesToStruct<Message>(game::GameUtil::StructToBytes(m_Table));
            if (step.act == Act::Play)
            {
                sent.state.myPlay.seat = kMySeat;
                sent.state.myPlay.cardsText = Managed(step.cards);
                sent.state.myPlay.cardCount = (int32_t)Values(step.cards).size();
                // The re-evaluation of the raised cards writes their kind and key rank.
                quorax::Ref<System::String> histogram = game::ShedCardLogic::BuildHistogram(Managed(step.cards));
                const game::ShedHandType type = game::ShedCardLogic::ClassifyHand(histogram, S == 2);
                sent.state.myPlay.handType = (uint8_t)type;
                if (const int32_t key = game::ShedCardLogic::KeyRankOf(type, histogram); key >= 0)
                    sent.state.myPlay.keyRank = key;
            }
            else
            {
                sent.state.myPlay.seat = 0;
                sent.state.myPlay.cardsText = System::String::Empty();
            }
            return Encode(sent);
        }

        // A seat's turn on the server's table: announced in myPlay (a pass with no cards), its
        // cards used, the play to beat, the next seat. An emptied hand ends the round: that
        // table still in play (the banner), then the same in phase 3 with the deltas.
        void Apply(const Turn& turn)
        {
            State& s = m_Table.state;
            const std::vector<int32_t> cards = Values(turn.cards);
            s.myPlay.seat = turn.seat;
            s.myPlay.cardCount = 0;
            s.myPlay.keyRank = 0;
            s.myPlay.handType = 0;
            s.myPlay.cardsText = Managed(turn.cards);
            if (!cards.empty())
            {
                for (int32_t value : cards)
                    m_Table.cardSet.cards->at(value - 1).used = 1;
                quorax::Ref<System::String> histogram = game::ShedCardLogic::BuildHistogram(Managed(turn.cards));
                const game::ShedHandType type = game::ShedCardLogic::ClassifyHand(histogram, S == 2);
                s.lastPlay.seat = turn.seat;
                s.lastPlay.cardCount = (int32_t)cards.size();
                s.lastPlay.handType = (uint8_t)type;
                s.lastPlay.keyRank = game::ShedCardLogic::KeyRankOf(type, histogram);
                s.lastPlay.cardsText = Managed(turn.cards);
                s.myPlay = s.lastPlay;
            }
            s.turnSeat = (uint8_t)(turn.seat % S + 1);
            WriteHands();
            m_Emptied = m_Emptied || s.cardsLeft->at(turn.seat - 1) == 0;
        }

        // Each seat's cards still in hand: their text, their histogram, their count.
        void WriteHands()
        {
            State& s = m_Table.state;
            for (int32_t seat = 1; seat <= S; ++seat)
            {
                std::string text;
                for (int32_t value : Values(m_Deal.hands[seat - 1]))
                    if (m_Table.cardSet.cards->at(value - 1).used == 0)
                        text += (text.empty() ? "" : "/") + std::to_string(value);
                const std::string histogram = Text(game::ShedCardLogic::BuildHistogram(Managed(text)));
                for (int32_t i = 0; i < State::kCardTextStride; ++i)
                    s.seatCardTexts->at((seat - 1) * State::kCardTextStride + i) = i < (int32_t)text.size() ? (uint8_t)text[i] : 0;
                for (int32_t i = 0; i < State::kHistogramWindow; ++i)
                    s.seatHistograms->at((seat - 1) * State::kHistogramWindow + i) = i < (int32_t)histogram.size() ? (uint8_t)histogram[i] : 0;
                s.cardsLeft->at(seat - 1) = (int32_t)Values(text).size();
            }
        }

        const Deal& m_Deal;
        Message m_Table{};
        bool m_Emptied = false;
    };

    // The fixture text of a deal.
    inline std::string ScriptText(const Deal& deal)
    {
        std::string text;
        const loopback::TableScript script = deal.seats == 3 ? DealScript<3>(deal).Build() : DealScript<2>(deal).Build();
        return loopback::WriteTableScript(script, &text) ? text : std::string();
    }
}
