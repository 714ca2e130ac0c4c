#pragma once
// [SECTION] HandResultBoard: the result panel of a 136-tile table scene (the hub's result
// panel). Display has the variant's ResultPanel select the hand result's entries (its seat
// headers and rows, the seats with a player only), then writes them on the scene's texts by
// screen position p, the seat board's slot p (TileSeatBoard: slot 0 the user's view seat, the
// slots after it against the turn, so slot p holds table seat (viewSeat - p + 4) mod 4):
//   - title: the exhausted wall's text with no winner, else the winner's name (the result's
//     winnerSeat is a table seat: its slot is ResultPanel::Position) and how the hand was won
//     (self-drawn when the win source is below 0, else by a discard);
//   - names[p] and amounts[p]: the seat's name and its header value (the seat's final amount)
//     with its sign; a seat without a player shows neither;
//   - rowLabels[k] and rowCells[4k + p]: the k-th row the panel kept, its label by row code
//     and each position's value with its sign (empty for a seat without a cell); rows past
//     the labels are left out, labels past the rows are emptied;
//   - rowMarksA[4k + p] and rowMarksB[4k + p]: the cell's two marks, on for its flags (a tally
//     block's row: the seat's count past the heavy count, and the one seat holding the tile),
//     off for any other cell and for rows past the rows.
// Main thread only.

#include "Game/Games/Common/Mahjong/TableUiBase.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game::mahjong136
{
    class ResultPanel;
}

namespace game
{
    class HandResultBoard final : public TableResultPanel
    {
        QUORAX_CLASS(HandResultBoard, "", "HandResultBoard", TableResultPanel)

    public:
        static constexpr int32_t kPositions = 4;
        static constexpr const char* kNoWinnerTitle = "流局";
        static constexpr const char* kSelfDrawnSuffix = " 自摸";
        static constexpr const char* kDiscardWinSuffix = " 胡牌";
        static constexpr const char* kPlus = "+";

        HandResultBoard() {}
        void Display(Ref<TileSeatBoard> players, Ref<MahjongRoundState> round, Ref<SeatTiles> tiles, int8_t winTile, int32_t basePosition,
                     int32_t viewSeat, bool noWinner, Ref<Array<int32_t>> tableCounts, mahjong136::TableResult& result) override;
        static Ref<System::String> RowLabel(int32_t code);
        static Ref<System::String> Signed(int32_t value);
        static constexpr int32_t kUserSlot = 0;  // the seat board's slot of the user's view seat
        // The seat board's slot of a table seat seen from the view seat; -1 for no seat.
        static int32_t SlotOf(int32_t tableSeat, int32_t viewSeat);

        Ref<mahjong136::ResultPanel> panel;
        Ref<MorvaEngine::UI::Text> title;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> names;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> amounts;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> rowLabels;
        Ref<Array<Ref<MorvaEngine::UI::Text>>> rowCells;
        Ref<Array<Ref<MorvaEngine::GameObject>>> rowMarksA;
        Ref<Array<Ref<MorvaEngine::GameObject>>> rowMarksB;
    };
}
