#pragma once
// The hand behind card game 2's table script (Tests/Fixtures/hand.tablescript) and the
// generator that writes it: the server's full states as the game would send them, and the
// 5004 records the client must send back. My seat is 1 (user 101); my hand holds a pair of 9s
// (codes 1 and 2) and a pair of queens (codes 3 and 4), every other rank at most three times.
//   - on connecting the server deals (phase 1, 39 cards a seat) and opens the play (phase 2,
//     my lead);
//   - my 9s are answered with seat 2's pair of 10s and my turn; my queens with seat 3's pair of
//     aces and my turn, on which I pass; the pass with seat 2's turn;
//   - my call and the two auto-play switches go unanswered, the second switch is answered with
//     the end of the round (phase 3) won by my side.
// Every full state the server sends carries the card table with the played cards moved out of
// the hands. The client's play is the last state received with its own play written in.
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/TableGame2Records.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardText.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace card_game2_hand_script
{
    using quorax::Ref;
    using game::cardgame2::CardGame2CardEntry;
    using game::cardgame2::CardGame2FullStateRecord;
    using game::cardgame2::CardGame2PlayRecord;
    using game::cardgame2::CardGame2Rules;
    using game::cardgame2::CardGame2StateRecord;

    constexpr const char* kFile = "hand.tablescript";
    constexpr int32_t kGameId = 12;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kMySeat = 1, kMyUserId = 101;
    constexpr int32_t kHand = 39;
    constexpr int32_t kNine = 9, kTen = 10, kQueen = 12, kAce = 14;
    constexpr const char* kNines = "2_1";  // in hand order: the grouped hand runs down
    constexpr const char* kQueens = "4_3";
    constexpr int32_t kDealPause = 100;

    // The client's 5004 records in order.
    enum Sent : int { kNinesSent = 1, kQueensSent, kPassSent, kCallSent, kAutoOnSent, kAutoOffSent };

    // Seat 2 plays codes 40 and 41 (its 10s), seat 3 codes 79 and 80 (its aces).
    inline int32_t RankOf(int32_t seat, int32_t k)
    {
        static const int32_t kOthers[] = { 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15, 16, 17 };  // no 9s, no queens
        if (seat == 1)
            return k < 2 ? kNine : k < 4 ? kQueen : kOthers[(k - 4) % 13];
        if (k < 2)
            return seat == 2 ? kTen : seat == 3 ? kAce : 6;
        return 3 + (k + seat) % 13;
    }

    inline void SetText(game::cardgame2::CardText::Bytes& field, const char* text)
    {
        game::cardgame2::CardText::WriteText(Ref<System::String>(QuoraxStringNew(text)), field);
    }

    inline void SetPlay(CardGame2PlayRecord& play, int32_t seat, int32_t count, int32_t rank, const char* text)
    {
        play.seat = seat;
        play.cardCount = count;
        play.countByte = (uint8_t)count;
        play.rank = rank;
        SetText(play.cardText, text);
    }

    inline void SetSeatText(CardGame2StateRecord& s, int32_t seat, const char* text)
    {
        for (int32_t i = 0; text[i] != 0; ++i)
            s.seatPlayTexts->at((seat - 1) * game::cardgame2::CardGame2PlayRecord::kCardTextBytes + i) = (uint8_t)text[i];
    }

    // A full state of the phase and turn with every played code moved out of its hand.
    inline CardGame2FullStateRecord Full(uint8_t phase, uint8_t turn, const std::vector<int32_t>& played = {})
    {
        CardGame2FullStateRecord full{};
        CardGame2FullStateRecord::Init(full);
        CardGame2StateRecord& s = full.state;
        s.phase = phase;
        s.turnSeat = turn;
        s.referencePlayerId = kMyUserId;
        for (int32_t seat = 1; seat <= 4; ++seat)
        {
            s.cardsLeft->at(seat - 1) = kHand;
            for (int32_t k = 0; k < kHand; ++k)
            {
                CardGame2CardEntry& card = full.cardTable.entries->at((seat - 1) * kHand + k);
                card.cardCode = (seat - 1) * kHand + k + 1;
                card.rank = (uint8_t)RankOf(seat, k);
                card.ownerSeat = (uint8_t)seat;
            }
        }
        for (int32_t k = 0; k < 4; ++k)
        {
            CardGame2CardEntry& card = full.cardTable.entries->at(4 * kHand + k);
            card.cardCode = 4 * kHand + k + 1;
            card.rank = 5;
            card.location = CardGame2Rules::kBottomCard;
        }
        for (const int32_t code : played)
        {
            CardGame2CardEntry& card = full.cardTable.entries->at(code - 1);
            card.location = CardGame2Rules::kPlayedEarlier;
            s.cardsLeft->at(card.ownerSeat - 1) -= 1;
        }
        return full;
    }

    template<class R>
    std::string Wire(const R& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    inline loopback::Script On(int occurrence, const std::vector<loopback::Step>& steps)
    {
        loopback::Script script;
        script.onMessageId = kTableText;
        script.occurrence = occurrence;
        script.steps = steps;
        return script;
    }

    inline loopback::Step Send(const std::string& body) { return loopback::Step::Send({ kTableText, body }); }

    // The server's states in the order it sends them.
    inline CardGame2FullStateRecord Deal() { return Full(1, kMySeat); }
    inline CardGame2FullStateRecord MyLead() { return Full(CardGame2Rules::kPlayPhase, kMySeat); }
    inline CardGame2FullStateRecord TensOnMyNines()
    {
        CardGame2FullStateRecord full = Full(CardGame2Rules::kPlayPhase, kMySeat, { 1, 2, 40, 41 });
        SetPlay(full.state.lastPlay, 2, 2, kTen, "40_41");
        SetSeatText(full.state, 1, kNines);
        SetSeatText(full.state, 2, "40_41");
        return full;
    }
    inline CardGame2FullStateRecord AcesOnMyQueens()
    {
        CardGame2FullStateRecord full = Full(CardGame2Rules::kPlayPhase, kMySeat, { 1, 2, 3, 4, 40, 41, 79, 80 });
        SetPlay(full.state.lastPlay, 3, 2, kAce, "79_80");
        SetSeatText(full.state, 1, kQueens);
        SetSeatText(full.state, 3, "79_80");
        return full;
    }
    inline CardGame2FullStateRecord SeatTwosTurn()
    {
        CardGame2FullStateRecord full = AcesOnMyQueens();
        full.state.turnSeat = 2;
        return full;
    }
    // The end of the round: my side (seats 1 and 3) won.
    inline CardGame2StateRecord RoundWon()
    {
        CardGame2StateRecord s = SeatTwosTurn().state;
        s.phase = CardGame2Rules::kResultPhase;
        s.options.roundEnded = true;
        s.seatResult->at(0) = 1;
        s.seatResult->at(2) = 1;
        s.seatResult->at(1) = -1;
        s.seatResult->at(3) = -1;
        return s;
    }

    // My play written into the last state received.
    inline CardGame2FullStateRecord MyPlay(CardGame2FullStateRecord last, int32_t count, int32_t rank, const char* text)
    {
        CardGame2PlayRecord& play = last.state.currentPlay;
        if (count > 0)
            SetPlay(play, kMySeat, count, rank, text);
        else
        {
            play.seat = kMySeat;
            play.cardCount = 0;
            play.countByte = 0;
            play.rank = 0;
            play.cardText = game::cardgame2::CardText::Empty();
        }
        play.textCapacity = (uint8_t)play.cardText->get_Length();
        return last;
    }

    inline loopback::TableScript Script()
    {
        loopback::TableScript script;
        loopback::Script accept;
        accept.onAccept = true;
        accept.steps = { Send(Wire(Deal())), loopback::Step::Pause(kDealPause), Send(Wire(MyLead())) };
        script.scripts.push_back(accept);
        script.scripts.push_back(On(kNinesSent, { Send(Wire(TensOnMyNines())) }));
        script.scripts.push_back(On(kQueensSent, { Send(Wire(AcesOnMyQueens())) }));
        script.scripts.push_back(On(kPassSent, { Send(Wire(SeatTwosTurn())) }));
        script.scripts.push_back(On(kAutoOffSent, { Send(Wire(RoundWon())) }));

        game::cardgame2::CardGame2CallRecord call{};
        call.tag = 2;  // the count byte of the play on the table
        call.kind = 1;
        call.seat = kMySeat;
        call.value = 6;
        call.isSix = true;
        const std::vector<std::string> sent{
            Wire(MyPlay(MyLead(), 2, kNine, kNines)),
            Wire(MyPlay(TensOnMyNines(), 2, kQueen, kQueens)),
            Wire(MyPlay(AcesOnMyQueens(), 0, 0, "")),
            Wire(call),
            Wire(game::cardgame2::CardGame2AutoPlayRecord{ CardGame2Rules::kAutoPlayValue, 1, kMySeat, CardGame2Rules::kPlayPhase }),
            Wire(game::cardgame2::CardGame2AutoPlayRecord{ 0, 0, kMySeat, CardGame2Rules::kPlayPhase }),
        };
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
