/*
 * Writes a finished hand onto a fixed set of scene texts and marks: who won and how, each seat's
 * name and amount, and a grid of rows with one cell per screen position. Display drives it: the
 * panel first selects the headers and rows from the result, then the rest reads them back by row
 * and position and formats them. Slots without data get an empty text or a mark turned off, so
 * that an earlier hand does not show through.
 */
#include "Game/Games/MahjongVariants/HandResultBoard.h"

#include "Game/Common/GameText.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/ResultPanel.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        // The labels of the rows the panel builds, by row code; a tally block's row has its
        // tile code.
        struct RowName
        {
            int32_t code;
            const char* label;
        };
        constexpr RowName kRowNames[] = { { mahjong136::ResultPanel::kRowSeatBytes, "座位" }, { mahjong136::ResultPanel::kRowBase, "底分" },
                                          { mahjong136::ResultPanel::kRowRoom, "加倍" },      { mahjong136::ResultPanel::kRowA, "奖励" },
                                          { mahjong136::ResultPanel::kRowB, "罚分" },         { mahjong136::ResultPanel::kRowC, "胡牌" },
                                          { mahjong136::ResultPanel::kRowD, "跟牌" },         { mahjong136::ResultPanel::kRowE, "杠牌" },
                                          { mahjong136::ResultPanel::kRowExtra, "计分" } };
        constexpr const char* kBlockRowLabel = "跟牌";

        void SetText(const Ref<Array<Ref<MorvaEngine::UI::Text>>>& texts, int32_t at, Ref<String> text)
        {
            // A scene may wire fewer texts than there are rows or leave some unset, so a missing
            // array, an index past its end or a dead object is skipped. Callers pass indexes from
            // 0 up.
            if (texts.Get() != nullptr && at < texts->get_Length() && MorvaEngine::Object::op_Implicit(texts->at(at)))
                texts->at(at)->set_text(text);
        }

        void SetMark(const Ref<Array<Ref<MorvaEngine::GameObject>>>& marks, int32_t at, bool on)
        {
            if (marks.Get() != nullptr && at < marks->get_Length() && MorvaEngine::Object::op_Implicit(marks->at(at)))
                marks->at(at)->SetActive(on);
        }
    }

    Ref<String> HandResultBoard::RowLabel(int32_t code)
    {
        // Codes without an entry, such as a tally block's tile code, fall through to the shared
        // block label.
        for (const RowName& row : kRowNames)
            if (row.code == code)
                return Text(row.label);
        return Text(kBlockRowLabel);
    }

    Ref<String> HandResultBoard::Signed(int32_t value)
    {
        // Only values above 0 need the plus added: 8 gives "+8", 0 gives "0", and -8 already
        // carries its sign.
        return value > 0 ? String::Concat(Text(kPlus), System::ToString(value)) : System::ToString(value);
    }

    int32_t HandResultBoard::SlotOf(int32_t tableSeat, int32_t viewSeat)
    {
        // The range test comes first, so Position is asked only about table seats 0..3. With view
        // seat 1, table seat 3 lands on slot (1 - 3 + 4) mod 4 = 2.
        return tableSeat < 0 || tableSeat >= kPositions ? -1 : mahjong136::ResultPanel::Position(tableSeat, viewSeat);
    }

    void HandResultBoard::Display(Ref<TileSeatBoard> players, Ref<MahjongRoundState>, Ref<SeatTiles>, int8_t, int32_t, int32_t viewSeat,
                                  bool noWinner, Ref<Array<int32_t>>, mahjong136::TableResult& result)
    {
        if (!MorvaEngine::Object::op_Implicit(panel) || players.Get() == nullptr)
            return;
        // Has to come before the reads below, which take the header cells and rows selected here.
        panel->Show(players, nullptr, kUserSlot, viewSeat, result.plainResult == mahjong136::ResultPanel::kBrief, nullptr, result);
        for (int32_t p = 0; p < kPositions; ++p)
        {
            const bool seated = players->HasPlayerAt(p);
            // A position without a player, or past the header cells, yields a null cell, which
            // empties both its name and its amount.
            Ref<mahjong136::SeatHeaderCell> cell = seated && p < panel->headerCells->get_Length() ? panel->headerCells->at(p) : nullptr;
            SetText(names, p, cell.Get() != nullptr ? cell->name : String::Empty());
            SetText(amounts, p, cell.Get() != nullptr ? Signed(cell->value) : String::Empty());
        }
        if (MorvaEngine::Object::op_Implicit(title))
        {
            const int32_t slot = noWinner ? -1 : SlotOf(result.winnerSeat, viewSeat);
            // A winner seat with nobody on it falls back to the no-winner title, and the seat
            // lookup below is not reached with slot -1.
            const bool winner = slot >= 0 && players->HasPlayerAt(slot);
            title->set_text(!winner ? Text(kNoWinnerTitle)
                                    : String::Concat(players->seats->at(slot)->get_nickname(),
                                                     Text(result.winSource < 0 ? kSelfDrawnSuffix : kDiscardWinSuffix)));
        }
        const int32_t shown = panel->RowCount();
        // The marks of every row line, also of lines past the labels' (none are left on).
        const int32_t marked = MorvaEngine::Mathf::Max(rowMarksA.Get() != nullptr ? rowMarksA->get_Length() : 0,
                                                       rowMarksB.Get() != nullptr ? rowMarksB->get_Length() : 0);
        for (int32_t at = 0; at < marked; ++at)
        {
            bool first = false, second = false;
            // Mark 6 belongs to row 1 (6 / 4), position 2 (6 % 4).
            const int32_t k = at / kPositions;
            const bool has = k < shown && panel->RowFlags(k, at % kPositions, first, second);
            SetMark(rowMarksA, at, has && first);
            SetMark(rowMarksB, at, has && second);
        }
        // The labels set the number of rows written: with 5 labels and 3 kept rows, rows 3 and 4
        // are emptied.
        for (int32_t k = 0; rowLabels.Get() != nullptr && k < rowLabels->get_Length(); ++k)
        {
            int32_t code = 0;
            const bool coded = k < shown && panel->RowCode(k, code);
            SetText(rowLabels, k, coded ? RowLabel(code) : String::Empty());
            for (int32_t p = 0; p < kPositions; ++p)
            {
                int32_t amount = 0;
                const bool has = k < shown && panel->RowAmount(k, p, amount);
                // Row 2, position 3 goes to cell 2 * 4 + 3 = 11. A missing cell becomes an empty
                // text, while an amount of 0 still shows "0".
                SetText(rowCells, k * kPositions + p, has ? Signed(amount) : String::Empty());
            }
        }
    }
}

QUORAX_REGISTER(game::HandResultBoard, game::kGameImage)
{
    QUORAX_FIELD(panel);
    QUORAX_FIELD(title);
    QUORAX_FIELD(names);
    QUORAX_FIELD(amounts);
    QUORAX_FIELD(rowLabels);
    QUORAX_FIELD(rowCells);
    QUORAX_FIELD(rowMarksA);
    QUORAX_FIELD(rowMarksB);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Display);
    QUORAX_METHOD(RowLabel);
    QUORAX_METHOD(Signed);
    QUORAX_METHOD(SlotOf);
}
