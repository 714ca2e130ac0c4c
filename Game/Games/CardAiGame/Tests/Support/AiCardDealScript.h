#pragma once
// The deal behind the AI card table's script (Tests/Fixtures/deal.tablescript) and the
// generator that writes it: the server's records as the game would send them, and the 5004
// records the client must send back. I am seat 1 (Place 0) and hold the cards 1..16; seat 2
// holds 17..32, seat 3 33..48; 49, 50 and 51 lie at the bottom.
//   - on connecting, before any table is bound: the waiting record, then the bidding's start
//     (first bidder: me); I bid 3;
//   - my bid is answered with the choice (I am the landlord, my turn to choose); I say yes;
//   - my choice is answered with the playing phase (the bottom cards mine, my lead) and a
//     quick phrase whose voice part is no number (the client drops it); I play the card 1;
//   - my play is answered with its report, seat 2's 17 and seat 3's pass; I pass;
//   - my pass is answered with its report and the deal's result: the landlord (me) lost,
//     scores -2, 1, 1;
//   - the close countdown's end asks the table for the next deal (5007): answered with the
//     waiting record and the next deal's bidding start (first bidder: me again); I bid 3.
// The client's records are the last one received with the action's fields written in: the
// bidding's start as the client rewrote it (phase 2, my turn), the bottom cards and the
// reported play as the playing phase unpacked them.
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/CardAiRecords.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace ai_card_deal_script
{
    using game::aicard::AiCardRecord;

    constexpr const char* kFile = "deal.tablescript";
    constexpr int32_t kGameId = 7;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kTableRequest = kGameId * 10000 + 5030;
    constexpr int32_t kTableQuery = kGameId * 10000 + 5007;
    constexpr int32_t kMySeat = 1, kSeats = 3, kHand = 16;
    constexpr int32_t kBid = 3;
    constexpr int32_t kMyCard = 1, kSeat2Card = 17;
    constexpr int32_t kWaiting = 0, kBiddingStarts = 1, kBidding = 2, kPlaying = 3, kResult = 5, kChoice = 10;
    constexpr int32_t kScores[kSeats] = { -2, 1, 1 };
    constexpr const char* kBottom = "49,50,51";
    // A quick phrase of the server (a coded text of kind 2) whose voice part "a" is no number.
    constexpr const char* kBadPhrase = "{\"Kind\":2,\"Value\":\"v\",\"Text\":\"a,3|x|y\"}";

    // The client's 5004 records in order.
    enum Sent : int { kBidSent = 1, kChoiceSent, kPlaySent, kPassSent, kNextBidSent };

    inline quorax::Ref<System::String> Text(const char* text) { return quorax_test::Str(text); }
    inline quorax::Ref<System::String> Packed(const char* list) { return game::GameUtil::PackText(Text(list)); }

    // A record of the phase with every array at its length and the deal's cards.
    inline AiCardRecord Record(int32_t phase)
    {
        AiCardRecord r{};
        r.header.phase = (uint8_t)phase;
        r.header.bottomCards = System::String::Empty();
        r.header.play.cards = System::String::Empty();
        r.header.lead.cards = System::String::Empty();
        r.header.values284 = quorax::Array<int32_t>::New(3);
        r.header.values296 = quorax::Array<int16_t>::New(3);
        r.header.seatScores = quorax::Array<int32_t>::New(3);
        r.cardTable.cardCount = game::aicard::CardTable::kCardCount;
        r.cardTable.cards = quorax::Array<game::aicard::CardInfo>::New(game::aicard::CardTable::kCardCount);
        for (int32_t k = 0; k < game::aicard::CardTable::kCardCount; ++k)
        {
            game::aicard::CardInfo& card = r.cardTable.cards->at(k);
            card.value = k + 1;
            card.strength = (uint8_t)(3 + (k + 1) % 13);
            card.owner = (uint8_t)(k < kSeats * kHand ? k / kHand + 1 : 0);
        }
        return r;
    }

    inline void Play(game::aicard::PlayInfo& play, int32_t seat, const char* cards)
    {
        play.seat = (uint8_t)seat;
        play.cards = cards[0] != 0 ? Packed(cards) : System::String::Empty();
    }

    // The landlord's table after the bidding: the bottom cards are mine.
    inline AiCardRecord Landlords(int32_t phase)
    {
        AiCardRecord r = Record(phase);
        r.header.landlordSeat = kMySeat;
        r.header.firstBidSeat = kMySeat;
        r.header.highBid = kBid;
        r.header.bidSeat = kMySeat;
        r.header.bidValue = kBid;
        for (int32_t value : { 49, 50, 51 })
            r.cardTable.cards->at(value - 1).owner = kMySeat;
        return r;
    }

    inline AiCardRecord Playing()
    {
        AiCardRecord r = Landlords(kPlaying);
        r.header.choiceSeat = kMySeat;
        r.header.choice = 1;
        r.header.bottomCards = Packed(kBottom);
        return r;
    }

    // After my 1: its report, seat 2's 17 and seat 3's pass, each to beat seat 2's lead.
    inline AiCardRecord AfterMyCard(int32_t playSeat, const char* cards, int32_t leadSeat, const char* lead, int32_t turn)
    {
        AiCardRecord r = Playing();
        r.cardTable.cards->at(kMyCard - 1).played = 1;
        if (leadSeat == 2)
            r.cardTable.cards->at(kSeat2Card - 1).played = 1;
        Play(r.header.play, playSeat, cards);
        Play(r.header.lead, leadSeat, lead);
        r.header.turnSeat = (uint8_t)turn;
        return r;
    }

    template<class R>
    std::string Wire(const R& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    inline loopback::Script Frames(loopback::Script script, const std::vector<loopback::FrameSpec>& frames)
    {
        script.steps.push_back(loopback::Step::SendAll(frames));
        return script;
    }
    inline loopback::Script OnSent(int occurrence, const std::vector<loopback::FrameSpec>& frames)
    {
        loopback::Script script;
        script.onMessageId = kTableText;
        script.occurrence = occurrence;
        return Frames(script, frames);
    }
    inline loopback::FrameSpec Table(const AiCardRecord& record) { return loopback::FrameSpec(kTableText, Wire(record)); }

    inline loopback::TableScript Script()
    {
        loopback::TableScript script;
        AiCardRecord waiting = Record(kWaiting);
        AiCardRecord bidding = Record(kBiddingStarts);
        bidding.header.firstBidSeat = kMySeat;
        loopback::Script accept;
        accept.onAccept = true;
        script.scripts.push_back(Frames(accept, { Table(waiting), Table(bidding) }));

        AiCardRecord choice = Landlords(kChoice);
        choice.header.turnSeat = kMySeat;
        script.scripts.push_back(OnSent(kBidSent, { Table(choice) }));

        AiCardRecord playing = Playing();
        playing.header.turnSeat = kMySeat;
        script.scripts.push_back(OnSent(kChoiceSent, { Table(playing), loopback::FrameSpec(kTableRequest, kBadPhrase) }));

        const AiCardRecord reported = AfterMyCard(kMySeat, "1", kMySeat, "1", 2);
        const AiCardRecord seat2 = AfterMyCard(2, "17", 2, "17", 3);
        const AiCardRecord seat3 = AfterMyCard(3, "", 2, "17", kMySeat);
        script.scripts.push_back(OnSent(kPlaySent, { Table(reported), Table(seat2), Table(seat3) }));

        const AiCardRecord passed = AfterMyCard(kMySeat, "", 2, "17", 2);
        AiCardRecord result = AfterMyCard(kMySeat, "", 2, "17", 0);
        result.header.phase = kResult;
        for (int32_t i = 0; i < kSeats; ++i)
            result.header.seatScores->at(i) = kScores[i];
        script.scripts.push_back(OnSent(kPassSent, { Table(passed), Table(result) }));

        // The next deal, when the client asks for it.
        loopback::Script next;
        next.onMessageId = kTableQuery;
        next.occurrence = 1;
        script.scripts.push_back(Frames(next, { Table(waiting), Table(bidding) }));

        // What the client sends.
        AiCardRecord bid = bidding;
        bid.header.phase = kBidding;  // the bidding's start as the client keeps it: my turn
        bid.header.turnSeat = kMySeat;
        bid.header.bidSeat = kMySeat;
        bid.header.bidValue = kBid;
        AiCardRecord chosen = choice;
        chosen.header.choiceSeat = kMySeat;
        chosen.header.choice = 1;
        AiCardRecord played = playing;
        played.header.bottomCards = Text(kBottom);  // unpacked by the playing phase
        Play(played.header.play, kMySeat, "1");
        AiCardRecord pass = seat3;
        pass.header.bottomCards = Text(kBottom);
        pass.header.play.seat = kMySeat;
        pass.header.play.cards = System::String::Empty();
        // The next deal's bid is the first one's again.
        const std::vector<std::string> sent{ Wire(bid), Wire(chosen), Wire(played), Wire(pass), Wire(bid) };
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
