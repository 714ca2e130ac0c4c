#pragma once
// [SECTION] ResultUtil: the result utility panel of the 136-tile tables: its buttons, the seat
// roles and values, and its text-row writer.
//   - WriteRow (entry, value): hands both to rowWriter (RowWriter: the entry's two texts and
//     the value in three columns 20 units apart); without a writer nothing is written (logged).
//   - GetSeatValue (seat i, viewpoint, result): the result's values[90 + r], r the seat's
//     column (ResultPanel.Column); ScaleByBase (seats, x): x times the seats' base score.
//   - OnClick: an item named kCloseName hides the panel, kShareName starts ShareScreenshot;
//     anything else (or an item without a name) is not handled.
//   - ShareScreenshot: kShotDelaySeconds later (the panel just opened is on the picture) the
//     screen goes to persistent data path + "/" + kShotFile, which is shared as a picture.
//   - SeatRole (viewpoint a, position b, hand result): r = (b - a + 4) mod 4 against the
//     winner's table seat w and the payer code p (the result's win source): p < 0 (self
//     drawn) 1 for the winner, else 0; otherwise 3 for the winner, 2 for the paying seat (p
//     below 4, or p - 10 for a meld tile, as a table seat), else 0.
// Main thread only.

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Games/Common/Mahjong/TableElements.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class RowEntry;
    class RowWriter;
    class TileSeatBoard;
    class UiItem;

    class ResultUtil : public TablePanelBase
    {
        QUORAX_CLASS(ResultUtil, "", "ResultUtil", TablePanelBase)

    public:
        static constexpr const char* kCloseName = "close";
        static constexpr const char* kShareName = "share";
        static constexpr const char* kShotFile = "hand_result.jpg";
        static constexpr float kShotDelaySeconds = 0.1f;
        enum SeatRoleKind : int32_t { kNoRole, kSelfDrawnWinner, kPayer, kWinner };

        ResultUtil() {}
        bool OnClick(Ref<UiItem> item);
        Ref<System::Collections::IEnumerator> ShareScreenshot();
        static int32_t SeatRole(int32_t viewpoint, int32_t position, mahjong136::TableResult& result);
        static constexpr int32_t kSeatValues = 90;
        static int32_t GetSeatValue(int32_t seat, int32_t viewpoint, mahjong136::TableResult& result);
        static int32_t ScaleByBase(Ref<TileSeatBoard> seats, int32_t value);
        void WriteRow(Ref<RowEntry> entry, int32_t value);

        Ref<RowWriter> rowWriter;
    };
}
