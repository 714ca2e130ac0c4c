#pragma once
// The hand behind the 136-tile table's script (Tests/Fixtures/hand.tablescript) and the
// generator that writes it: the server's records as the table receives them (a little-endian
// int32 kind, then the record) and the commands the client must send back. I sit at seat 0 of
// four, with wild tiles on.
//   - on connecting: the configuration, the deal's dealer tile (a draw without a serial, which
//     makes the table a dealt one) and seat 3's discard of 15, which offers me the sequence
//     13-14 (14 is a wild tile, so the claim asks for confirmation);
//   - my sequence command is answered with seat 2's discard of 27, which offers me the win;
//   - my win command is answered with the hand's result: 6 for me and -6 for seat 2 in the
//     result panel's -2 row.
// No event carries a serial, so the client acknowledges none. Programs that use this link the
// game library and run in its class library.

#include <stdint.h>

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace mahjong_hand_script
{
    using game::MahjongTable;
    using quorax::Array;
    using quorax::Ref;
    namespace records = game::mahjong136;

    constexpr const char* kFile = "hand.tablescript";
    constexpr int32_t kGameId = 12;
    constexpr int32_t kTableText = kGameId * 10000 + 5004;
    constexpr int32_t kMySeat = 0;
    constexpr int32_t kSequenceSeat = 3;  // the seat before mine in turn: seen from seat 0 at position 1
    constexpr int32_t kWinSeat = 2;
    constexpr uint8_t kDealerTile = 11;
    constexpr uint8_t kClaimTile = 15, kTileA = 13, kTileB = 14, kWildTile = 14, kWinTile = 27;
    constexpr uint8_t kNoSeat = 255;
    constexpr int16_t kClaimMilliseconds = 8000;
    // The result's row of the win (the panel's -2 row, values 95 + column) and my header value.
    constexpr int32_t kWinRowValues = 95, kHeaderValues = 90, kWinValue = 6, kWinRow = -2;
    constexpr const char* kSequenceCommand = "cmd:5,0,15,13,14,|0";
    constexpr const char* kWinCommand = "cmd:8,0,|0";

    enum Sent : int { kSequenceSent = 1, kWinSent };

    template<class R>
    std::string Wire(int32_t kind, const R& record)
    {
        Ref<Array<uint8_t>> body = game::GameUtil::StructToBytes(record);
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(4 + body->get_Length());
        for (int32_t i = 0; i < 4; ++i)
            bytes->at(i) = (uint8_t)((uint32_t)kind >> (8 * i));
        for (int32_t i = 0; i < body->get_Length(); ++i)
            bytes->at(4 + i) = body->at(i);
        return quorax_test::Utf8(System::Convert::ToBase64String(bytes));
    }

    inline records::TableConfig Config()
    {
        records::TableConfig config = game::GameUtil::BytesToStruct<records::TableConfig>(Array<uint8_t>::New(244));
        config.playerCount = 4;
        config.wildOptions->at(0) = 1;
        return config;
    }

    // A discard by seat `seat` of `tile`, each seat with 13 tiles, my hand holding the
    // sequence's two tiles.
    inline records::TableEvent Discard(int32_t seat, uint8_t tile)
    {
        records::TableEvent event{};
        records::TableEvent::Init(event);
        event.codes->at(0) = MahjongTable::kEventDiscard;
        event.baseSeat = (uint8_t)seat;
        event.actSeat = (int8_t)seat;
        event.actTile = tile;
        event.flagA = kNoSeat;
        event.flagB = kNoSeat;
        event.drawSeat = kNoSeat;
        event.drawnTile = kNoSeat;
        event.turnSeat = -1;
        event.intValue = MahjongTable::kNoSerial;
        event.shortValue = kClaimMilliseconds;
        event.wildTiles->at(0) = kWildTile;
        event.wildTiles->at(1) = kNoSeat;
        for (int32_t s = 0; s < records::TableEvent::kSeatCount; ++s)
        {
            records::SeatState& state = event.seats->at(s);
            state.handCount = 13;
            for (int32_t k = 0; k < 13; ++k)
                state.hand->at(k) = (uint8_t)(s == kMySeat ? 11 + k % 9 : 31 + k % 9);
            state.tableCount = 1;
            state.tableTiles->at(0) = s == seat ? tile : (uint8_t)(21 + s);
            state.tableOwners->at(0) = (int8_t)s;
        }
        return event;
    }

    // The deal's dealer tile: a draw without a serial.
    inline records::TableEvent Deal()
    {
        records::TableEvent event = Discard(0, kNoSeat);
        event.codes->at(0) = MahjongTable::kEventDraw;
        event.drawnTile = kDealerTile;
        return event;
    }

    inline records::TableResult Result()
    {
        records::TableResult result{};
        records::TableResultDetail::Init(result.detail);
        result.winnerSeat = kMySeat;
        result.winTile = kWinTile;
        result.winSource = (int8_t)kWinSeat;
        result.detail.values->at(kWinRowValues + kMySeat) = kWinValue;      // my column
        result.detail.values->at(kWinRowValues + 2) = -kWinValue;            // seat 2's column
        result.detail.values->at(kHeaderValues + kMySeat) = kWinValue;
        return result;
    }

    inline std::string Command(const char* text)
    {
        records::CommandRecord record{};
        record.text = Array<uint8_t>::New(records::CommandRecord::kTextBytes);
        for (int32_t i = 0; text[i] != 0; ++i)
            record.text->at(i) = (uint8_t)text[i];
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

    inline loopback::TableScript Script()
    {
        loopback::TableScript script;
        records::TableEvent sequence = Discard(kSequenceSeat, kClaimTile);
        sequence.pairs.pairBytes->at(0) = kTileA;
        sequence.pairs.pairBytes->at(1) = kTileB;
        sequence.pairs.count = 1;
        loopback::Script accept;
        accept.onAccept = true;
        accept.steps.push_back(loopback::Step::SendAll(
            { { kTableText, Wire(MahjongTable::kRecordConfig, Config()) },
              { kTableText, Wire(MahjongTable::kRecordEvent, Deal()) },
              { kTableText, Wire(MahjongTable::kRecordEvent, sequence) } }));
        script.scripts.push_back(accept);

        records::TableEvent win = Discard(kWinSeat, kWinTile);
        win.seatBytesD->at(kMySeat) = 1;
        script.scripts.push_back(On(kSequenceSent, { Wire(MahjongTable::kRecordEvent, win) }));
        script.scripts.push_back(On(kWinSent, { Wire(MahjongTable::kRecordResult, Result()) }));

        script.expected.push_back({ kTableText, kSequenceSent, Command(kSequenceCommand) });
        script.expected.push_back({ kTableText, kWinSent, Command(kWinCommand) });
        return script;
    }

    inline std::string ScriptText()
    {
        std::string text;
        return loopback::WriteTableScript(Script(), &text) ? text : std::string();
    }
}
