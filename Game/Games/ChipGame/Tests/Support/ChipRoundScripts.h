#pragma once
// The rounds behind the chip-betting table's scripts (Tests/Fixtures/round-a.tablescript and
// round-b.tablescript) and the generator that writes them: three players at seats 1-3, the
// user at seat 1. The client's own actions reach no server (the rules only log them), so the
// scenario steps the round by asking for the table (its n-th table query, base + 5007, is
// answered with step n):
//   - variant A: the waiting table; the ante; the deal of five cards to the three seats; the
//     user's turn; seat 2's stake; seat 2's comparison with seat 3 (seat 3 wins); the
//     settlement with the user winning; the shown hand; the waiting table again;
//   - variant B (four-card order): the waiting table; four cards dealt; the bids (seat 2 bids
//     3, the user 2); seat 2 the banker; the staking (the user staked 5, seat 3 not yet); the
//     staking over; the fifth card; the opening (the user opened); all hands shown with their
//     hand types; the settlement with the result lines.
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Common/Records/FixedLayout.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace chip_round_scripts
{
    constexpr const char* kFileA = "round-a.tablescript";
    constexpr const char* kFileB = "round-b.tablescript";
    constexpr int32_t kGameId = 32;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kTableQuery = kGameId * 10000 + 5007;
    constexpr int32_t kChat = kGameId * 10000 + 5030;
    constexpr int32_t kSeats = 3;  // taken: 1-3 of the table's five
    constexpr int32_t kMySeat = 1;
    constexpr int32_t kAnte = 2;
    constexpr int32_t kPeerStake = 4;
    constexpr int32_t kShownHandType = 3;
    constexpr int32_t kBanker = 2, kBankerBid = 3, kMyBid = 2, kMyStake = 5;
    constexpr int32_t kMyChange = 10, kPeerChange = -10;
    constexpr uint8_t kHandTypesB[3] = { 7, 0, 11 };

    template<class R>
    R Empty()
    {
        return game::GameUtil::BytesToStruct<R>(quorax::Array<uint8_t>::New(game::records::LayoutOf<R>::kSize));
    }
    template<class R>
    R Copy(const R& record)
    {
        return game::GameUtil::BytesToStruct<R>(game::GameUtil::StructToBytes(record));
    }
    template<class R>
    std::string Wire(const R& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }
    // Seat s's five cards: 13 * (s - 1) + 1 .. + 5 (the own view and the open one alike).
    template<class R>
    void DealCards(R& r)
    {
        for (int32_t s = 1; s <= kSeats; ++s)
            for (int32_t j = 0; j < 5; ++j)
            {
                r.state.ownCards->at((s - 1) * 5 + j) = (uint8_t)(13 * (s - 1) + j + 1);
                r.state.cards->at((s - 1) * 5 + j) = (uint8_t)(13 * (s - 1) + j + 1);
            }
    }

    // [SECTION] Variant A
    struct RoundA
    {
        game::ChipTableRecord waiting, ante, deal, turn;
        game::ChipStakeRecord peerStake;
        game::ChipCompareRecord compare;
        game::ChipTableRecord settlement;
        game::ChipShowRecord show;
    };

    inline RoundA BuildA()
    {
        RoundA a;
        game::ChipTableRecord r = Empty<game::ChipTableRecord>();
        a.waiting = Copy(r);
        r.state.phase = 1;
        r.state.anteAmount = kAnte;
        a.ante = Copy(r);
        r.state.phase = 2;
        DealCards(r);
        for (int32_t s = 1; s <= kSeats; ++s)
            r.state.handTypes->at(s - 1) = (uint8_t)s;
        a.deal = Copy(r);
        r.state.phase = 3;
        r.state.turnSeat = kMySeat;
        r.state.round = 1;
        r.state.stakeLevel = 1;
        a.turn = Copy(r);
        a.peerStake = Empty<game::ChipStakeRecord>();
        a.peerStake.seat = 2;
        a.peerStake.amount = kPeerStake;
        a.peerStake.total = kAnte + kPeerStake;
        a.peerStake.round = 1;
        a.peerStake.step = 1;
        a.peerStake.nextSeat = 3;
        a.compare = Empty<game::ChipCompareRecord>();
        a.compare.seat = 2;
        a.compare.target = 3;
        a.compare.amount = kPeerStake;
        a.compare.total = kAnte + 2 * kPeerStake;
        a.compare.step = 2;
        a.compare.mode = game::ChipCompareRecord::kModeChallenge;
        a.compare.winner = 3;
        a.compare.nextSeat = kMySeat;
        r.state.phase = 4;
        r.state.winnerSeat = kMySeat;
        r.seats->at(0).scoreChange = kMyChange;
        r.seats->at(1).scoreChange = kPeerChange;
        a.settlement = Copy(r);
        a.show = Empty<game::ChipShowRecord>();
        a.show.seat = kMySeat;
        a.show.handType = kShownHandType;
        return a;
    }

    // [SECTION] Variant B
    struct RoundB
    {
        std::vector<game::ChipBTableRecord> phases;  // phase 0-9 in order
    };

    inline RoundB BuildB()
    {
        RoundB b;
        game::ChipBTableRecord r = Empty<game::ChipBTableRecord>();
        b.phases.push_back(Copy(r));  // 0 waiting
        DealCards(r);
        for (int32_t s = 1; s <= kSeats; ++s)
            r.state.handTypes->at(s - 1) = kHandTypesB[s - 1];
        r.state.phase = 1;
        b.phases.push_back(Copy(r));  // four cards
        r.state.phase = 2;
        r.seats->at(1).marks->at(game::ChipBSeatEntry::kBid) = kBankerBid;
        r.seats->at(0).marks->at(game::ChipBSeatEntry::kBid) = kMyBid;
        b.phases.push_back(Copy(r));  // bidding
        r.state.phase = 3;
        r.state.bankerSeat = kBanker;
        b.phases.push_back(Copy(r));  // the banker
        r.state.phase = 4;
        r.seats->at(0).numbers->at(game::ChipBSeatEntry::kStake) = kMyStake;
        r.seats->at(1).marks->at(game::ChipBSeatEntry::kNoWait) = 1;  // the banker stakes nothing
        b.phases.push_back(Copy(r));  // staking
        r.state.phase = 5;
        r.seats->at(2).numbers->at(game::ChipBSeatEntry::kStake) = kMyStake;
        b.phases.push_back(Copy(r));  // staking over
        r.state.phase = 6;
        b.phases.push_back(Copy(r));  // the fifth card
        r.state.phase = 7;
        r.seats->at(0).opened = 1;
        b.phases.push_back(Copy(r));  // the opening
        r.state.phase = 8;
        for (int32_t s = 1; s <= kSeats; ++s)
            r.seats->at(s - 1).opened = 1;
        b.phases.push_back(Copy(r));  // all hands shown
        r.state.phase = 9;
        r.seats->at(0).numbers->at(game::ChipBSeatEntry::kScoreChange) = kMyChange;
        r.seats->at(2).numbers->at(game::ChipBSeatEntry::kScoreChange) = kPeerChange;
        b.phases.push_back(Copy(r));  // the settlement
        return b;
    }

    // [SECTION] The scripts
    inline loopback::Script OnQuery(int occurrence, const std::string& body)
    {
        loopback::Script script;
        script.onMessageId = kTableQuery;
        script.occurrence = occurrence;
        script.steps.push_back(loopback::Step::Send(loopback::FrameSpec(kTableText, body)));
        return script;
    }

    inline std::string ScriptTextA()
    {
        const RoundA a = BuildA();
        loopback::TableScript script;
        const std::vector<std::string> bodies = { Wire(a.waiting), Wire(a.ante), Wire(a.deal), Wire(a.turn), Wire(a.peerStake),
                                                  Wire(a.compare), Wire(a.settlement), Wire(a.show), Wire(a.waiting) };
        for (size_t i = 0; i < bodies.size(); ++i)
            script.scripts.push_back(OnQuery((int)i + 1, bodies[i]));
        std::string text;
        if (!loopback::WriteTableScript(script, &text))
            return std::string();
        return std::string("# Variant A of the chip-betting table (ScenarioChipGame): the n-th table query (base + 5007)\n"
                      "# is answered with: the waiting table, the ante, the deal, the user's turn, seat 2's stake,\n"
                      "# seat 2's comparison lost to seat 3, the settlement won by the user, the shown hand and\n"
                      "# the waiting table again (ChipRoundScripts.h writes it).\n") +
               text;
    }

    inline std::string ScriptTextB()
    {
        const RoundB b = BuildB();
        loopback::TableScript script;
        for (size_t i = 0; i < b.phases.size(); ++i)
            script.scripts.push_back(OnQuery((int)i + 1, Wire(b.phases[i])));
        std::string text;
        if (!loopback::WriteTableScript(script, &text))
            return std::string();
        return std::string("# Variant B of the chip-betting table in its four-card order (ScenarioChipGame): the n-th\n"
                      "# table query (base + 5007) is answered with the table of phase n - 1, from waiting to the\n"
                      "# settlement (ChipRoundScripts.h writes it).\n") +
               text;
    }
}
