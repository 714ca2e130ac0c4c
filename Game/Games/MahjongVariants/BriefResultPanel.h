#pragma once
// [SECTION] BriefResultPanel: the compact result panel of the 136-tile tables: the table's base
// score, a row of bonus items and one row per seated player.
//   - Show (seats, data, value, currentSeat, viewpoint, brief, seatValues, result): the base
//     score (TileSeatBoard.GetRate) as decimal text, then ShowItems, then ShowSeats (the
//     panel's own data hook of the table panels is not there yet: data and value go unused).
//   - ShowItems: one ResultItem per entry of the result's item codes (detail.v4020) of at least
//     1, in order: kind = (code - 1000000) mod 100 as a signed byte, number and name from data
//     table 200 (columns 1 and 2, keyed by the kind).
//   - ShowSeats: one ResultSeatRow per seat holding a player: its value is
//     ResultUtil.GetSeatValue, its total that times the base score; seatValues shorter than a
//     seat read 0; the seat mark is 0 when brief, else SeatMark (0 in this panel).
//   - The lists are filled through ListViewUtil.Fill when set; the rows stay on the panel.
// Main thread only.

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Games/Common/Mahjong/TableElements.h"

namespace game
{
    class ListView;
    class TextLabel;
    class TileSeatBoard;

    class ResultItem final : public System::Object
    {
        QUORAX_CLASS(ResultItem, "Mahjong136", "ResultItem", System::Object)

    public:
        ResultItem() {}
        int8_t itemKind = 0;
        Ref<System::String> itemName;
        int32_t itemNumber = 0;
        int32_t itemCode = 0;
    };

    class ResultSeatRow final : public System::Object
    {
        QUORAX_CLASS(ResultSeatRow, "Mahjong136", "ResultSeatRow", System::Object)

    public:
        ResultSeatRow() {}
        int32_t seatPosition = 0;
        bool isCurrent = false;
        Ref<System::String> playerName;
        int32_t seatValue = 0;
        int32_t value = 0;
        int32_t total = 0;
        int32_t seatMark = 0;
    };

    class BriefResultPanel : public TablePanelBase
    {
        QUORAX_CLASS(BriefResultPanel, "", "BriefResultPanel", TablePanelBase)

    public:
        static constexpr int32_t kItemTable = 200;
        static constexpr int32_t kItemNumberColumn = 1;
        static constexpr int32_t kItemNameColumn = 2;
        static constexpr int32_t kItemCodeBase = 1000000;
        static constexpr int32_t kItemKinds = 100;

        BriefResultPanel() {}

        void Show(Ref<TileSeatBoard> seats, Ref<System::Object> data, int32_t value, int32_t currentSeat, int32_t viewpoint, bool brief,
                  Ref<Array<int32_t>> seatValues, mahjong136::TableResult& result);
        void ShowItems(mahjong136::TableResult& result);
        void ShowSeats(Ref<TileSeatBoard> seats, int32_t currentSeat, Ref<Array<int32_t>> seatValues, int32_t viewpoint, bool brief,
                       mahjong136::TableResult& result);
        virtual int32_t SeatMark(int32_t seat, int32_t viewpoint, mahjong136::TableResult& result)
        {
            (void)seat, (void)viewpoint, (void)result;
            return 0;
        }

        Ref<TextLabel> scoreLabel;
        Ref<ListView> itemList;
        Ref<ListView> seatList;
        Ref<Array<Ref<ResultItem>>> items;     // the last show's items
        Ref<Array<Ref<ResultSeatRow>>> rows;   // the last show's seat rows
    };
}
