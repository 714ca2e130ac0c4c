#pragma once
// [SECTION] The result panel of a 136-tile table (C++ game::mahjong136, managed "Mahjong136":
// the room screen has classes of the same names). It selects and scales entries of the hand
// result; it computes no scores.
//   - A row is the list binders' TileRecord (codes: the row code and an extra number; records:
//     a TileAmount cell per seat, null for a seat without a player; ItemBinders.h), so the
//     row list's binder shows it. The hand-result record is the table's TableResult: resultSeat = winnerSeat, briefFlag =
//     plainResult, values = detail.values, seatFlags = detail.v4020. The seat holder is the
//     table's TileSeatBoard (a seat has a player when HasPlayerAt; its base score GetRate).
//   - Column of seat i seen from viewpoint v: SeatUtil.ScaleForMode((v - i + 4) mod 4).
//   - ShowSeatMarkers: marker k (of markerCount) is present when the low byte of
//     values[44 + 20k] is non-zero (its number), with the low byte of values[31 + 20k] as its
//     code; each view is bound to its marker or to none.
//   - ShowTitle: brief, the character at the position count; else the characters of the
//     positions whose seat flag is 1, in order.
//   - BuildSeatHeaders: one SeatHeaderCell per header view whose seat has a player (name,
//     current, the seat mark unless brief, value values[90 + r], total value x base score);
//     the other positions keep their cell.
//   - BuildRows, in order, each kept when one of its cells is non-zero unless marked always:
//     -3 (the seat bytes), -8 (kind 0 with the base-row option; values[8]; always), -5 (the
//     result seat's room byte non-zero at kind 2: the one cell (viewpoint - seat + 4) mod 4
//     with 2 to that byte; always), -6 (400 + r), -7 (404 + r); unless briefFlag is 1 also -2
//     (95 + r), -1 (20 + r), -4 (24 + r), a row per present marker block k (code
//     values[31 + 20k]; 45 + 20k + r, flags 36 / 40 + 20k + r above 0) and a -20 row per extra
//     block b while values[714 + 20b] (715 + 20b + r, flags 706 / 710 + 20b + r; head[1] is
//     b + 1, at kind 0 values[701 + 20b] with an error line). Only seats with a player get
//     cells. A values array too short for a row ends the show there with one error line; the
//     rows (and the list) keep the last complete show.
// Main thread only.

#include "Game/Games/Common/Mahjong/TableElements.h"

namespace game
{
    class TextLabel;
    class TileSeatBoard;
    class ListView;
    class SpriteNumber;
    class TileRecord;
}

namespace game::mahjong136
{
    struct TableResult;

    class SeatMarker final : public System::Object
    {
        QUORAX_CLASS(SeatMarker, "Mahjong136", "SeatMarker", System::Object)

    public:
        SeatMarker() {}
        uint8_t code;
        uint8_t number;
    };

    class SeatHeaderCell final : public System::Object
    {
        QUORAX_CLASS(SeatHeaderCell, "Mahjong136", "SeatHeaderCell", System::Object)

    public:
        SeatHeaderCell() {}
        bool isCurrent;
        bool showMark;
        int32_t total;
        Ref<System::String> name;
        int32_t value;
    };

    // A marker's view: enabled only for a marker, its number as a sprite number.
    class SeatMarkerView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatMarkerView, "Mahjong136", "SeatMarkerView", MorvaEngine::ManagedBehaviour)

    public:
        SeatMarkerView() {}
        static void Bind(Ref<SeatMarkerView> view, Ref<SeatMarker> marker);

        Ref<SpriteNumber> numberView;
        int32_t code;  // the tile code shown, -1 none
    };

    class ResultPanel : public TablePanelBase
    {
        QUORAX_CLASS(ResultPanel, "Mahjong136", "ResultPanel", TablePanelBase)

    public:
        static constexpr int32_t kMarkerCount = 3;
        static constexpr int32_t kExtraBlocks = 10;
        static constexpr int32_t kBlockStride = 20;
        // Row codes.
        static constexpr int32_t kRowSeatBytes = -3, kRowBase = -8, kRowRoom = -5, kRowA = -6, kRowB = -7, kRowC = -2, kRowD = -1,
                                 kRowE = -4, kRowExtra = -20;
        // Positions in values.
        static constexpr int32_t kBaseValue = 8, kRowDValues = 20, kRowEValues = 24, kBlockCode = 31, kBlockFlagA = 36, kBlockFlagB = 40,
                                 kBlockNumber = 44, kBlockValues = 45, kHeaderValues = 90, kRowCValues = 95, kRowAValues = 400,
                                 kRowBValues = 404, kExtraNumber = 701, kExtraFlagA = 706, kExtraFlagB = 710, kExtraPresent = 714,
                                 kExtraValues = 715;
        static constexpr int32_t kBaseKind = 0, kRoomKind = 2;
        static constexpr uint8_t kBrief = 1;
        static constexpr const char* kTitleCharacters = "ABCDE";
        static constexpr const char* kShortValuesLog = "ResultPanel: the hand result's values end before row ";
        static constexpr const char* kExtraNumberLog = "ResultPanel: extra block number ";

        ResultPanel();

        // room: the room's per-seat bytes (the -5 row), may be null.
        void Show(Ref<TileSeatBoard> seats, Ref<Array<uint8_t>> room, int32_t currentSeat, int32_t viewpoint, bool brief,
                  Ref<Array<uint8_t>> seatBytes, mahjong136::TableResult& result);
        void ShowSeatMarkers(mahjong136::TableResult& result);
        void ShowTitle(bool brief, mahjong136::TableResult& result);
        void BuildSeatHeaders(Ref<TileSeatBoard> seats, int32_t currentSeat, int32_t viewpoint, bool brief, mahjong136::TableResult& result);
        bool BuildRows(Ref<TileSeatBoard> seats, Ref<Array<uint8_t>> room, Ref<Array<uint8_t>> seatBytes, int32_t viewpoint,
                       mahjong136::TableResult& result);
        virtual bool SeatMark(int32_t seat, int32_t viewpoint, mahjong136::TableResult& result)
        {
            (void)seat, (void)viewpoint, (void)result;
            return false;
        }
        static int32_t Column(int32_t seat, int32_t viewpoint);
        static int32_t Position(int32_t seat, int32_t viewpoint);  // (viewpoint - seat + 4) mod 4
        // The last complete show's rows for readers outside the panel: a row's first code and a
        // seat's amount in it (false past the rows, or when the row has no such entry).
        int32_t RowCount();
        bool RowCode(int32_t row, int32_t& code);
        bool RowAmount(int32_t row, int32_t seat, int32_t& amount);
        // A cell's two flags (a tally block's excess and single holder); false for no cell.
        bool RowFlags(int32_t row, int32_t seat, bool& first, bool& second);

        Ref<TextLabel> scoreLabel;
        Ref<TextLabel> titleLabel;
        Ref<Array<Ref<SeatMarkerView>>> markerViews;
        Ref<Array<Ref<SeatMarker>>> markers;
        Ref<Array<Ref<SeatHeaderCell>>> headerCells;  // by position, the cells of the header views
        Ref<ListView> rowList;
        Ref<Array<Ref<TileRecord>>> rows;  // the last complete show's rows
        int32_t markerCount;
        int32_t positionCount;            // the title's seat positions
    };
}
