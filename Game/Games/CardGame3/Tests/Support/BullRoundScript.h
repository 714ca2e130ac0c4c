#pragma once
// The round behind the bull table's script (Tests/Fixtures/round.tablescript) and the
// generator that writes it: the server's records as the game would send them, and what the
// client must send back. Three players, I am seat 3 (player id 102); nobody is the banker.
//   - on connecting: the first snapshot, addressed to my seat - 1, in the betting phase;
//   - I pick chip kind 2 (1000) and bet on area 1 through the area's pick object, then on area 2
//     through its button; my second bet is answered with the other players' bets (a batch of
//     seats 1 and 2) and the totals;
//   - I choose area 3 for the automatic bet of 2000 with the auto-play toggle on and start it:
//     the auto-play switch goes out (5031), then the multi-bet; it is answered with the dealing
//     snapshot (dice 3 + 4: hand 2 first);
//   - after the five reveals I send a quick text (5030); it is answered with the settlement
//     (areas 1 and 3 won; my round bet 4000, my score kScore) and the round's end (phase 8).
// Programs that use this link the game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/TableGame3Records.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace bull_round_script
{
    using namespace game::cardgame3;

    constexpr const char* kFile = "round.tablescript";
    constexpr int32_t kGameId = 3;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kTableRequest = kGameId * 10000 + 5030;
    constexpr int32_t kAutoPlay = kGameId * 10000 + 5031;
    constexpr int32_t kMySeat = 3, kSeats = 3, kFirstUserId = 100;
    constexpr int32_t kCoins = 1000000;  // each player's coins at the start
    constexpr int32_t kChipKind = 2, kChipAmount = 1000;
    constexpr int32_t kAutoArea = 3, kAutoAmount = 2000;
    constexpr int32_t kRoundBet = 2 * kChipAmount + kAutoAmount;
    constexpr int32_t kScore = 5200;  // what the settlement gives me
    constexpr int32_t kDice[2] = { 3, 4 };
    constexpr int32_t kFirstHand = 2;
    constexpr int32_t kBetRoom = 5000000;
    constexpr int32_t kQuickVoice = 0, kQuickPhrase = 4;
    constexpr uint8_t kBetting = 2, kDealing = 4, kSettlement = 6, kRoundEnd = 8;
    // The hands as dealt and valued, hand h at 5 (h - 1).
    constexpr uint8_t kCards[25] = { 1, 2, 3, 4, 5, 13, 13, 13, 4, 4, 7, 3, 10, 9, 9, 11, 12, 26, 1, 2, 13, 13, 13, 5, 5 };

    // The client's 5004 records in order.
    enum Sent : int { kPickBetSent = 1, kButtonBetSent, kMultiBetSent };

    template<class R>
    R Zeroed()
    {
        return game::GameUtil::BytesToStruct<R>(quorax::Array<uint8_t>::New(game::records::LayoutOf<R>::kSize));
    }

    template<class R>
    std::string Wire(const R& record)
    {
        return quorax_test::Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
    }

    inline TableSnapshot Snapshot(uint8_t phase, int32_t addressee)
    {
        TableSnapshot s = Zeroed<TableSnapshot>();
        s.state.phase = phase;
        s.state.addressee = addressee;
        s.state.roundCount = 1;
        for (int32_t k = 0; k < kAreaCount; ++k)
            s.state.betRoom->at(k) = kBetRoom;
        for (int32_t i = 0; i < 25; ++i)
            s.state.cardsShown->at(i) = s.state.cardsValued->at(i) = kCards[i];
        return s;
    }

    // After the bets: the round's totals by area (mine and the others').
    inline void Totals(game::Int32Values totals)
    {
        const int32_t byArea[kAreaCount] = { kChipAmount + 500, kChipAmount + 200, kAutoAmount + 300, 0 };
        for (int32_t k = 0; k < kAreaCount; ++k)
            totals->at(k) = byArea[k];
    }

    inline BetRecord MyBet(int32_t area)
    {
        BetRecord bet = Zeroed<BetRecord>();
        bet.seat = kMySeat;
        bet.area = (uint8_t)area;
        bet.amount = kChipAmount;
        bet.reserved = kChipKind;
        return bet;
    }

    inline std::string QuickText(const std::string& name)
    {
        quorax::Ref<game::ReqG5030> body = quorax::New<game::ReqG5030>();
        body->Int1 = 2;
        body->Ref1 = quorax_test::Str((std::to_string(kQuickVoice) + "," + std::to_string(kQuickPhrase) + "," + name).c_str());
        return quorax_test::Utf8(game::PackUtil::ToJson(body));
    }

    inline loopback::Script OnSent(int32_t msgId, int occurrence, const std::vector<loopback::FrameSpec>& frames)
    {
        loopback::Script script;
        script.onMessageId = msgId;
        script.occurrence = occurrence;
        script.steps.push_back(loopback::Step::SendAll(frames));
        return script;
    }
    template<class R>
    loopback::FrameSpec Table(const R& record)
    {
        return loopback::FrameSpec(kTableText, Wire(record));
    }

    // name: my name as the player list gives it (the quick text carries it).
    inline loopback::TableScript Script(const std::string& name)
    {
        loopback::TableScript script;
        loopback::Script accept;
        accept.onAccept = true;
        accept.steps.push_back(loopback::Step::SendAll({ Table(Snapshot(kBetting, kMySeat - 1)) }));
        script.scripts.push_back(accept);

        BetBatch batch = Zeroed<BetBatch>();
        batch.count = 2;
        batch.entries->at(0).seat = 1;
        batch.entries->at(0).areaAmounts->at(0) = 500;
        batch.entries->at(0).areaAmounts->at(2) = 300;
        batch.entries->at(1).seat = 2;
        batch.entries->at(1).areaAmounts->at(1) = 200;
        Totals(batch.areaTotals);
        batch.areaTotals->at(2) -= kAutoAmount;  // before my automatic bet
        batch.betRoom = kBetRoom;
        batch.phase = kBetting;
        BetTotalsRecord totals = Zeroed<BetTotalsRecord>();
        Totals(totals.areaTotals);
        totals.areaTotals->at(2) -= kAutoAmount;
        totals.betRoom = kBetRoom;
        totals.phase = kBetting;
        script.scripts.push_back(OnSent(kTableText, kButtonBetSent, { Table(batch), Table(totals) }));

        TableSnapshot dealing = Snapshot(kDealing, -1);
        dealing.state.dice->at(0) = kDice[0];
        dealing.state.dice->at(1) = kDice[1];
        Totals(dealing.state.areaTotals);
        script.scripts.push_back(OnSent(kTableText, kMultiBetSent, { Table(dealing) }));

        TableSnapshot settled = Snapshot(kSettlement, -1);
        settled.state.areaWin->at(0) = settled.state.areaWin->at(2) = 1;
        Totals(settled.state.areaTotals);
        SeatSnapshot& mine = settled.seats->at(kMySeat - 1);
        mine.counters->at(0) = kRoundBet;
        mine.counters->at(1) = kScore;
        TableSnapshot ended = settled;
        ended.state.phase = kRoundEnd;
        script.scripts.push_back(OnSent(kTableRequest, 1, { Table(settled), Table(ended) }));

        // What the client sends.
        MultiBetRecord multi = MultiBetRecord::Create();
        multi.seat = kMySeat;
        multi.areaAmounts->at(kAutoArea - 1) = kAutoAmount;
        multi.seatFlag = 2;  // the automatic bet's toggle is enabled
        script.expected.push_back({ kTableText, kPickBetSent, Wire(MyBet(1)) });
        script.expected.push_back({ kTableText, kButtonBetSent, Wire(MyBet(2)) });
        script.expected.push_back({ kTableText, kMultiBetSent, Wire(multi) });
        script.expected.push_back({ kAutoPlay, 1, "" });
        script.expected.push_back({ kTableRequest, 1, QuickText(name) });
        return script;
    }

    inline std::string PlayerName(int32_t seat) { return "player" + std::to_string(seat); }

    inline std::string ScriptText()
    {
        std::string text;
        return loopback::WriteTableScript(Script(PlayerName(kMySeat)), &text) ? text : std::string();
    }
}
