#pragma once
// The round behind the climbing table's script (Tests/Fixtures/round.tablescript) and the
// generator that writes it. Four players at seats 1..4 (the fifth seat empty), I am seat 1
// (Place 0), at a coin table or in a room; my hand a nine (id 7) and two fives (ids 3 and 57),
// seat 2 holds a bomb of four sevens (ids 5, 59, 113, 167) and a queen (id 11), seat 3 fifteen
// eights (ids 200 to 214) and a ten.
//   - on connecting: the dealing snapshot with my turn and the dealer draw to show;
//   - my fives are answered with seat 2's bomb, then seat 3's fifteen eights and my turn, which
//     my nine cannot beat: the client passes a second later;
//   - the pass is answered with seat 4's pass ending the trick and my free lead, which the
//     client fills with my nine (auto-play at the coin table, a touch and the play key in the
//     room: the same record either way);
//   - the nine is answered with the settlement (I finished first, seat 4's last play the joker
//     pair, ids 53 and 54) and the round's end.
// Every record is a snapshot (the state and the card table). The client's records are the last
// state received with its own play written in (the dealer draw clears the turn mode).
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardGameRecords.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace climbing_round_script
{
    constexpr const char* kFile = "round.tablescript";
    constexpr int32_t kGameId = 4;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kRoundEnd = kGameId * 10000 + 5008;
    constexpr int32_t kPlayers = 4, kSeats = 5;
    constexpr int32_t kMySeat = 1;
    constexpr int32_t kDealing = 1, kPlaying = 2, kSettlement = 3;
    constexpr int32_t kInHand = 0, kOnTable = 11, kPlayedEarlier = 20;
    constexpr int32_t kNineId = 7, kNine = 9, kFive = 5, kSeven = 7, kQueen = 12, kQueenId = 11;
    constexpr const char* kFives = "3/57";
    constexpr const char* kBomb = "5/59/113/167";
    constexpr int32_t kBombSeat = 2, kBombCount = 4, kPassSeat = 4;
    constexpr int32_t kLongSeat = 3, kLongCount = 15, kEight = 8, kLongFirstId = 200;
    constexpr const char* kJokers = "53/54";  // the small and the big joker
    constexpr int32_t kSmallJoker = 16, kBigJoker = 17, kJokerSeat = 4;
    constexpr const char* kRoomOptions = "100000011";  // the high baseline: 125 with four players
    constexpr int32_t kRoomBaseline = 125;
    constexpr int32_t kPlayBytes = 112;  // seat, count, rank and the 100-byte card text

    // The client's 5004 records in order.
    enum Sent : int { kFivesSent = 1, kPassSent, kNineSent };

    inline game::CardGame4Play Play(int32_t seat, int32_t count, int32_t rank, const char* cards)
    {
        return game::CardGame4Play{ seat, count, rank, quorax_test::Str(cards) };
    }

    inline void SetSeatText(game::CardGame4State& state, int32_t seat, const std::string& text)
    {
        for (int32_t i = 0; i < game::CardGame4State::kSeatTextBytes; ++i)
            state.seatTexts->at((seat - 1) * game::CardGame4State::kSeatTextBytes + i) = i < (int32_t)text.size() ? (uint8_t)text[i] : 0;
    }

    // A state of the phase: four players, my turn, the given cards left.
    inline game::CardGame4State State(int32_t phase, std::vector<int32_t> cardsLeft)
    {
        game::CardGame4State s{};
        game::CardGame4State::Init(s);
        s.phase = (uint8_t)phase;
        s.playerCount = kPlayers;
        s.currentSeat = kMySeat;
        for (int32_t i = 0; i < kSeats; ++i)
        {
            s.seatPlayers->at(i) = i < kPlayers ? i : -1;
            s.cardsLeft->at(i) = (uint8_t)(i < (int32_t)cardsLeft.size() ? cardsLeft[i] : 0);
        }
        s.play = Play(0, 0, 0, "");
        s.lead = Play(0, 0, 0, "");
        return s;
    }

    // Every card played earlier but the hands: mine and seat 2's, the other two seats a card each.
    inline game::CardGame4Deck Deck()
    {
        game::CardGame4Deck d{};
        game::CardGame4Deck::Init(d);
        for (int32_t i = 0; i < game::CardGame4Deck::kCardCount; ++i)
            d.cards->at(i) = game::CardGame4Card{ i + 1, 0, 0, 0, (uint8_t)(3 + i % 13), 0, (uint8_t)kPlayedEarlier, 0 };
        auto put = [&](int32_t id, int32_t rank, int32_t seat, int32_t where) {
            game::CardGame4Card& c = d.cards->at(id - 1);
            c.rank = (uint8_t)rank;
            c.seat = (uint8_t)seat;
            c.state = (uint8_t)where;
        };
        put(kNineId, kNine, kMySeat, kInHand);
        put(3, kFive, kMySeat, kInHand);
        put(57, kFive, kMySeat, kInHand);
        for (int32_t id : { 5, 59, 113, 167 })
            put(id, kSeven, kBombSeat, kInHand);
        put(kQueenId, kQueen, kBombSeat, kInHand);
        put(20, 10, kLongSeat, kInHand);
        for (int32_t k = 0; k < kLongCount; ++k)
            put(kLongFirstId + k, kEight, kLongSeat, kInHand);
        put(30, 11, kJokerSeat, kInHand);
        put(53, kSmallJoker, kJokerSeat, kInHand);
        put(54, kBigJoker, kJokerSeat, kInHand);
        return d;
    }

    inline void SetState(game::CardGame4Deck& d, const char* ids, int32_t where)
    {
        std::string text = ids;
        size_t from = 0;
        while (from < text.size())
        {
            size_t end = text.find('/', from);
            if (end == std::string::npos)
                end = text.size();
            d.cards->at(std::stoi(text.substr(from, end - from)) - 1).state = (uint8_t)where;
            from = end + 1;
        }
    }

    // The fifteen eights' ids joined by "/".
    inline std::string LongIds()
    {
        std::string ids;
        for (int32_t k = 0; k < kLongCount; ++k)
            ids += (k == 0 ? "" : "/") + std::to_string(kLongFirstId + k);
        return ids;
    }

    inline game::CardGame4Snapshot Snapshot(const game::CardGame4State& state, const game::CardGame4Deck& deck)
    {
        game::CardGame4Snapshot snapshot{};
        snapshot.state = state;
        snapshot.deck = deck;
        return snapshot;
    }

    template<class R>
    std::string Wire(const R& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    // The state as the client sends it with its play written in (a play: the play's bytes
    // rewritten, its card text after a one-character length; a pass: my seat and nothing else).
    inline std::string Sent(game::CardGame4State state, const game::CardGame4Play& play)
    {
        const bool pass = play.count == 0;
        if (pass)
            state.play = Play(kMySeat, 0, 0, "");
        quorax::Ref<quorax::Array<uint8_t>> bytes = game::GameUtil::StructToBytes(state);
        if (!pass)
        {
            const std::string cards = quorax_test::Utf8(play.cards);
            std::vector<uint8_t> text{ (uint8_t)cards.size() };
            text.insert(text.end(), cards.begin(), cards.end());
            for (int32_t i = 0; i < kPlayBytes; ++i)
                bytes->at(i) = 0;
            const int32_t head[3] = { play.seat, play.count, play.rank };
            for (int32_t k = 0; k < 3; ++k)
                for (int32_t b = 0; b < 4; ++b)
                    bytes->at(k * 4 + b) = (uint8_t)(((uint32_t)head[k] >> (8 * b)) & 0xff);
            for (size_t i = 0; i < text.size(); ++i)
                bytes->at(12 + (int32_t)i) = text[i];
        }
        return quorax_test::Utf8(System::Convert::ToBase64String(bytes));
    }

    inline loopback::Script On(int occurrence, const std::vector<std::string>& bodies)
    {
        loopback::Script script;
        script.onMessageId = kTableText;
        script.occurrence = occurrence;
        std::vector<loopback::FrameSpec> frames;
        for (const std::string& body : bodies)
            frames.push_back({ kTableText, body });
        script.steps.push_back(loopback::Step::SendAll(frames));
        return script;
    }

    struct Round
    {
        game::CardGame4State deal, bombed, freeLead, settled;
        game::CardGame4Deck dealDeck, bombDeck, leadDeck, settleDeck;
    };

    inline Round Build()
    {
        Round r;
        r.dealDeck = Deck();
        r.deal = State(kDealing, { 3, 5, 1 + kLongCount, 3 });
        r.deal.turnMode = 1;  // the dealer draw shows who starts

        r.bombDeck = Deck();
        SetState(r.bombDeck, kFives, kPlayedEarlier);
        SetState(r.bombDeck, kBomb, kOnTable);
        const std::string longIds = LongIds();
        SetState(r.bombDeck, longIds.c_str(), kOnTable);
        r.bombed = State(kPlaying, { 1, 1, 1, 3 });
        r.bombed.play = Play(kLongSeat, kLongCount, kEight, longIds.c_str());
        r.bombed.lead = r.bombed.play;
        SetSeatText(r.bombed, kMySeat, kFives);
        SetSeatText(r.bombed, kBombSeat, kBomb);
        SetSeatText(r.bombed, kLongSeat, longIds);

        r.leadDeck = Deck();
        SetState(r.leadDeck, kFives, kPlayedEarlier);
        SetState(r.leadDeck, kBomb, kPlayedEarlier);
        SetState(r.leadDeck, longIds.c_str(), kPlayedEarlier);
        r.freeLead = State(kPlaying, { 1, 1, 1, 3 });
        r.freeLead.play = Play(kPassSeat, 0, 0, "");

        r.settleDeck = Deck();
        for (const char* ids : { kFives, kBomb, longIds.c_str(), "7" })
            SetState(r.settleDeck, ids, kPlayedEarlier);
        SetState(r.settleDeck, kJokers, kOnTable);
        r.settled = State(kSettlement, { 0, 1, 1, 1 });
        r.settled.play = Play(kMySeat, 1, kNine, "7");
        r.settled.lead = r.settled.play;
        SetSeatText(r.settled, kMySeat, "7");
        SetSeatText(r.settled, kJokerSeat, kJokers);
        r.settled.currentSeat = kBombSeat;
        const int32_t points[4] = { 60, 20, 10, 10 }, place[4] = { 4, 3, 2, 1 }, tally[4] = { 1, 0, 0, 0 };
        for (int32_t i = 0; i < kPlayers; ++i)
        {
            r.settled.points->at(i) = points[i];
            r.settled.place->at(i) = (uint8_t)place[i];
            r.settled.tally->at(i) = (uint8_t)tally[i];
            r.settled.finished->at(i) = (uint8_t)(i == 0 ? 1 : 0);
        }
        return r;
    }

    inline loopback::TableScript Script()
    {
        const Round r = Build();
        loopback::TableScript script;
        loopback::Script accept;
        accept.onAccept = true;
        accept.steps.push_back(loopback::Step::SendAll({ { kTableText, Wire(Snapshot(r.deal, r.dealDeck)) } }));
        script.scripts.push_back(accept);
        script.scripts.push_back(On(kFivesSent, { Wire(Snapshot(r.bombed, r.bombDeck)) }));
        script.scripts.push_back(On(kPassSent, { Wire(Snapshot(r.freeLead, r.leadDeck)) }));
        loopback::Script settled = On(kNineSent, { Wire(Snapshot(r.settled, r.settleDeck)) });
        settled.steps[0].frames.push_back({ kRoundEnd, "{}" });
        script.scripts.push_back(settled);

        game::CardGame4State drawn = r.deal;
        drawn.turnMode = 0;  // the dealer draw's end clears it
        const std::vector<std::string> sent{ Sent(drawn, Play(kMySeat, 2, kFive, kFives)), Sent(r.bombed, Play(kMySeat, 0, 0, "")),
                                             Sent(r.freeLead, Play(kMySeat, 1, kNine, "7")) };
        for (size_t i = 0; i < sent.size(); ++i)
            script.expected.push_back({ kTableText, (int)i + 1, sent[i] });
        return script;
    }

    inline std::string ScriptText()
    {
        std::string text;
        return loopback::WriteTableScript(Script(), &text) ? text : std::string();
    }
}
