#pragma once
// The hand behind the two-deck table's script (Tests/Fixtures/hand.tablescript) and the
// generator that writes it: four players, the user at seat 1 (Place 0) and the declarer.
//   - on connecting: the seat sync, the deal (three cards a seat: a pair of group 2 and the
//     eight of group 3; seat 2 opens) and seat 2's bid of 100 with the user's bidding prompt;
//   - the user's bid of 90 (the proposal 95, raised against its limit, lowered once) is
//     answered with the contract at 90 and the trump choice;
//   - the trump (suit 1) is answered with the burial: the user's hand holds eight sixes of
//     group 4 more, which the user raises and buries;
//   - the kitty is answered with the user's lead; the user's pair is answered with the three
//     follows, seat 2 winning, seat 2's lead of its eight and the follows of seats 3 and 4;
//   - the user's eight is answered with the trick's end, the deal-end reveal and the result.
// The client's records are the last record received with the user's action written in.
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/FixedLayout.h"
#include "Game/Common/Records/TwoDeckRecords.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace two_deck_hand_script
{
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::TableRecord;

    constexpr const char* kFile = "hand.tablescript";
    constexpr int32_t kGameId = 21;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kSeats = 4;
    constexpr int32_t kMySeat = 1;
    constexpr int32_t kOpeningSeat = 2, kOpeningBid = 100, kMyBid = 90, kTrump = 1;
    constexpr int32_t kBidLimit = 100;
    constexpr int32_t kTrickOneWinner = 2;
    constexpr int32_t kAttackerPoints = 30;
    enum Type : uint8_t { kSync = 0, kDeal = 1, kBidding = 2, kTrumpChoice = 3, kBurial = 4, kPlay = 5, kReveal = 7, kResult = 10 };

    // The client's 5004 records in order.
    enum Sent : int { kBidSent = 1, kTrumpSent, kKittySent, kLeadSent, kFollowSent };

    inline Card Plain(int32_t suit, int32_t face) { return Card{ (uint8_t)suit, (uint8_t)face, (uint8_t)suit, (int8_t)face }; }
    inline Card Pair(int32_t seat) { return Plain(2, 3 + seat); }
    inline Card Eight() { return Plain(3, 8); }
    inline Card Six() { return Plain(4, 6); }

    // The list holds exactly these cards: the rest of its slots are empty cards.
    inline void Deal(CardList& list, const std::vector<Card>& cards)
    {
        for (int32_t i = 0; i < CardList::kCapacity; ++i)
            list.cards->at(i) = Card{};
        list.count = (int32_t)cards.size();
        for (size_t i = 0; i < cards.size(); ++i)
            list.cards->at((int32_t)i) = cards[i];
    }

    inline TableRecord Empty()
    {
        return game::GameUtil::BytesToStruct<TableRecord>(quorax::Array<uint8_t>::New(game::records::LayoutOf<TableRecord>::kSize));
    }
    // A copy that shares no list with the original.
    inline TableRecord Copy(const TableRecord& record) { return game::GameUtil::BytesToStruct<TableRecord>(game::GameUtil::StructToBytes(record)); }

    inline std::string Wire(const TableRecord& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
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

    // The records of the hand, in the order the server sends them, and what the client sends.
    struct Hand
    {
        TableRecord sync, deal, bidPrompt, contract, trumpChoice, burial, lead;
        std::vector<TableRecord> trickOne, trickTwo;  // after the user's pair; after the user's eight
        TableRecord reveal, result;
        TableRecord bidSent, trumpSent, kittySent, leadSent, followSent;
    };

    inline void Play(TableRecord& r, int32_t seat, const std::vector<Card>& cards)
    {
        r.actorSeat = seat;
        Deal(r.actorCards, cards);
        Deal(r.seats->at(seat - 1).played, cards);
    }

    inline Hand Build()
    {
        Hand h;
        TableRecord r = Empty();
        r.playerCount = kSeats;
        r.recordType = kSync;
        h.sync = Copy(r);

        for (int32_t s = 1; s <= kSeats; ++s)
            Deal(r.seats->at(s - 1).hand, { Pair(s), Pair(s), Eight() });
        for (int32_t s = 0; s < kSeats; ++s)
            r.bidLimits->at(s) = kBidLimit;
        r.recordType = kDeal;
        r.turnSeat = kOpeningSeat;
        r.firstBidSeat = kOpeningSeat;
        h.deal = Copy(r);

        r.recordType = kBidding;
        r.bids->at(kOpeningSeat - 1) = kOpeningBid;
        r.bid = kOpeningBid;
        r.turnSeat = kMySeat;
        h.bidPrompt = Copy(r);
        h.bidSent = Copy(r);
        h.bidSent.bids->at(kMySeat - 1) = kMyBid;

        r.bids->at(kMySeat - 1) = kMyBid;
        r.bid = kMyBid;
        r.declarerSeat = kMySeat;
        h.contract = Copy(r);
        r.recordType = kTrumpChoice;
        h.trumpChoice = Copy(r);
        h.trumpSent = Copy(r);
        h.trumpSent.trumpSuit = kTrump;

        r.trumpSuit = kTrump;
        r.recordType = kBurial;
        Deal(r.seats->at(kMySeat - 1).hand, { Pair(1), Pair(1), Eight(), Six(), Six(), Six(), Six(), Six(), Six(), Six(), Six() });
        h.burial = Copy(r);
        h.kittySent = Copy(r);
        Deal(h.kittySent.kitty, { Six(), Six(), Six(), Six(), Six(), Six(), Six(), Six() });

        Deal(r.kitty, { Six(), Six(), Six(), Six(), Six(), Six(), Six(), Six() });
        Deal(r.seats->at(kMySeat - 1).hand, { Pair(1), Pair(1), Eight() });
        r.recordType = kPlay;
        r.turnSeat = kMySeat;
        h.lead = Copy(r);
        h.leadSent = Copy(r);
        h.leadSent.actorSeat = kMySeat;
        Deal(h.leadSent.actorCards, { Pair(1), Pair(1) });

        // The first trick: the user's pair, then seats 2-4 follow; seat 2 takes it.
        r.leadGroup = 2;
        r.leadCount = 2;
        for (int32_t s = 1; s <= kSeats; ++s)
        {
            Play(r, s, { Pair(s), Pair(s) });
            Deal(r.seats->at(s - 1).hand, { Eight() });
            r.trickWinnerSeat = s == 1 ? 1 : kTrickOneWinner;
            Deal(r.trickWinnerCards, { Pair(r.trickWinnerSeat), Pair(r.trickWinnerSeat) });
            r.turnSeat = (uint8_t)(s == kSeats ? kTrickOneWinner : s + 1);
            h.trickOne.push_back(Copy(r));
        }
        // The second: seat 2 leads its eight, seats 3 and 4 follow, then the user's turn.
        r.leadGroup = 3;
        r.leadCount = 1;
        for (int32_t s = 1; s <= kSeats; ++s)
            Deal(r.seats->at(s - 1).played, {});
        for (int32_t s : { 2, 3, 4 })
        {
            Play(r, s, { Eight() });
            Deal(r.seats->at(s - 1).hand, {});
            r.trickWinnerSeat = kTrickOneWinner;
            Deal(r.trickWinnerCards, { Eight() });
            r.turnSeat = (uint8_t)(s == kSeats ? kMySeat : s + 1);
            h.trickOne.push_back(Copy(r));
        }
        h.followSent = Copy(h.trickOne.back());
        h.followSent.recordType = kPlay;
        h.followSent.actorSeat = kMySeat;
        Deal(h.followSent.actorCards, { Eight() });

        Play(r, kMySeat, { Eight() });
        Deal(r.seats->at(kMySeat - 1).hand, {});
        r.turnSeat = kTrickOneWinner;
        h.trickTwo.push_back(Copy(r));

        r.seatValuesA->at(1) = 1;
        Deal(r.seatLists->at(1), { Plain(2, 5), Plain(2, 5) });
        r.recordType = kReveal;
        h.reveal = Copy(r);
        r.attackerPoints = kAttackerPoints;
        r.recordType = kResult;
        h.result = Copy(r);
        return h;
    }

    inline loopback::TableScript Script()
    {
        const Hand h = Build();
        loopback::TableScript script;
        loopback::Script accept;
        accept.onAccept = true;
        std::vector<loopback::FrameSpec> first;
        for (const TableRecord* r : { &h.sync, &h.deal, &h.bidPrompt })
            first.push_back({ kTableText, Wire(*r) });
        accept.steps.push_back(loopback::Step::SendAll(first));
        script.scripts.push_back(accept);
        script.scripts.push_back(On(kBidSent, { Wire(h.contract), Wire(h.trumpChoice) }));
        script.scripts.push_back(On(kTrumpSent, { Wire(h.burial) }));
        script.scripts.push_back(On(kKittySent, { Wire(h.lead) }));
        std::vector<std::string> trick;
        for (const TableRecord& r : h.trickOne)
            trick.push_back(Wire(r));
        script.scripts.push_back(On(kLeadSent, trick));
        script.scripts.push_back(On(kFollowSent, { Wire(h.trickTwo.back()), Wire(h.reveal), Wire(h.result) }));
        const std::vector<std::string> sent{ Wire(h.bidSent), Wire(h.trumpSent), Wire(h.kittySent), Wire(h.leadSent), Wire(h.followSent) };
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
