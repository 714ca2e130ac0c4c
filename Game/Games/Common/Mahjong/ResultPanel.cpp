/*
 * Turns a round result into what the panel shows: block markers, a title, a header cell per seated
 * player and a list of value rows. Show runs these steps in turn; most rows come from the flat
 * values array in result.detail, where a seat's entry lies at a block's start plus Column(seat,
 * viewpoint). Rows are gathered in a local list and replace the rows field only at the end: a
 * missing value throws ShortValues, and BuildRows then leaves the previous rows in place. The Row
 * accessors read the finished rows.
 */
#include "Game/Games/Common/Mahjong/ResultPanel.h"

#include <string>


#include "Game/Common/ListView.h"
#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/SpriteNumber.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/ItemBinders.h"
#include "Game/Games/Common/Mahjong/ResultUtil.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::mahjong136
{
    namespace
    {
        using RowList = System::Collections::Generic::List<Ref<TileRecord>>;
        constexpr int32_t kSeats = 4;

        Ref<System::String> PanelText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // A values array too short for a row: the row's code tells where the show stopped.
        struct ShortValues
        {
            // Usually a row code; for a marker block's own number and code it is the index that
            // could not be read.
            int32_t row;
        };

        // Throws instead of returning a default, because a silent 0 would look like a real value
        // and could drop the row. The throw also leaves the nested row lambdas in one go.
        int32_t ValueAt(Ref<Array<int32_t>> values, int32_t index, int32_t row)
        {
            if (values.Get() == nullptr || index < 0 || index >= values->get_Length())
                throw ShortValues{ row };
            return values->at(index);
        }

        // Null cells belong to seats without a value and are passed over. Only amounts count: a
        // row whose cells have flags but no amount is treated as empty.
        bool AnyNonZero(Ref<TileRecord> row)
        {
            for (int32_t i = 0; i < row->records->get_Length(); ++i)
                if (row->records->at(i).Get() != nullptr && row->records->at(i)->amount != 0)
                    return true;
            return false;
        }

        // The second code starts at 0 and is set later for extra blocks only. The cells start as
        // null, which marks a seat without a value.
        Ref<TileRecord> NewRow(int32_t code)
        {
            Ref<TileRecord> row = New<TileRecord>();
            row->codes = Array<int32_t>::New(2);
            row->codes->at(0) = code;
            row->records = Array<Ref<TileAmount>>::New(kSeats);
            return row;
        }

        bool Seated(Ref<TileSeatBoard> seats, int32_t seat) { return seats.Get() != nullptr && seats->HasPlayerAt(seat); }

        int32_t KindOf(Ref<MahjongTable> table) { return table.Get() != nullptr ? table->GetGameKind() : 0; }
    }

    // A null marker is a valid input that means "nothing to show": the view is disabled, its code
    // becomes -1 and its number is hidden, so nothing from an earlier result remains.
    void SeatMarkerView::Bind(Ref<SeatMarkerView> view, Ref<SeatMarker> marker)
    {
        if (!MorvaEngine::Object::op_Implicit(view))
            return;
        view->set_enabled(marker.Get() != nullptr);
        view->code = marker.Get() != nullptr ? marker->code : -1;
        if (MorvaEngine::Object::op_Implicit(view->numberView))
            view->numberView->Show(marker.Get() != nullptr ? marker->number : SpriteNumber::kHidden);
    }

    ResultPanel::ResultPanel()
    {
        markers = Array<Ref<SeatMarker>>::New(kMarkerCount);
        markerCount = kMarkerCount;
        headerCells = Array<Ref<SeatHeaderCell>>::New(kSeats);
        rows = Array<Ref<TileRecord>>::New(0);
        // Has two uses in ShowTitle: the index of the brief title's character, and the number of
        // flags looked at for the full title. With 4, that is character index 4, or flags 0 to 3.
        positionCount = kSeats;
    }

    int32_t ResultPanel::Column(int32_t seat, int32_t viewpoint) { return SeatUtil::ScaleForMode(Position(seat, viewpoint)); }

    // Counts seats backwards from the viewpoint, whose own position is 0. C++ keeps the sign in %,
    // so 4 is added before the second %: viewpoint 1 and seat 3 give -2, then 2; viewpoint 0 and
    // seat 1 give -1, then 3.
    int32_t ResultPanel::Position(int32_t seat, int32_t viewpoint) { return ((viewpoint - seat) % kSeats + kSeats) % kSeats; }

    // BuildRows comes last and its result is not passed on, so when values run short the markers,
    // title and headers are already new while the row list is still the old one.
    void ResultPanel::Show(Ref<TileSeatBoard> seats, Ref<Array<uint8_t>> room, int32_t currentSeat, int32_t viewpoint, bool brief,
                           Ref<Array<uint8_t>> seatBytes, TableResult& result)
    {
        if (MorvaEngine::Object::op_Implicit(scoreLabel) && seats.Get() != nullptr)
            scoreLabel->SetText(System::ToString(seats->GetRate()));
        ShowSeatMarkers(result);
        ShowTitle(brief, result);
        BuildSeatHeaders(seats, currentSeat, viewpoint, brief, result);
        BuildRows(seats, room, seatBytes, viewpoint, result);
    }

    void ResultPanel::ShowSeatMarkers(TableResult& result)
    {
        Ref<Array<int32_t>> values = result.detail.values;
        for (int32_t k = 0; k < markerCount && k < markers->get_Length(); ++k)
        {
            Ref<SeatMarker> marker = New<SeatMarker>();
            const int32_t at = kBlockNumber + kBlockStride * k;
            // The number is cut to a byte, as in BuildRows, so both agree on which blocks are
            // present. A missing array or index counts as 0.
            marker->number = values.Get() != nullptr && at < values->get_Length() ? (uint8_t)values->at(at) : 0;
            if (marker->number != 0)
                marker->code = (uint8_t)values->at(kBlockCode + kBlockStride * k);
            else
                marker = nullptr;
            markers->at(k) = marker;
            if (markerViews.Get() != nullptr && k < markerViews->get_Length())
                SeatMarkerView::Bind(markerViews->at(k), marker);
        }
    }

    void ResultPanel::ShowTitle(bool brief, TableResult& result)
    {
        if (!MorvaEngine::Object::op_Implicit(titleLabel))
            return;
        const std::string table = kTitleCharacters;
        std::string title;
        if (brief)
        {
            // A brief title is a single character; an index outside the table leaves the title
            // empty.
            if (positionCount >= 0 && positionCount < (int32_t)table.size())
                title += table[positionCount];
        }
        else
        {
            Ref<Array<int32_t>> flags = result.detail.v4020;
            // Adds the character of each flag that equals 1, in table order: flags 1, 0, 1, 0 give
            // characters 0 and 2. Other non-zero flags do not count. Indexing goes by char, so
            // each table entry has to be one byte.
            for (int32_t i = 0; i < positionCount && i < (int32_t)table.size() && flags.Get() != nullptr && i < flags->get_Length(); ++i)
                if (flags->at(i) == 1)
                    title += table[i];
        }
        titleLabel->SetText(PanelText(title.c_str()));
    }

    void ResultPanel::BuildSeatHeaders(Ref<TileSeatBoard> seats, int32_t currentSeat, int32_t viewpoint, bool brief, TableResult& result)
    {
        for (int32_t i = 0; i < headerCells->get_Length(); ++i)
        {
            if (!Seated(seats, i))
                continue;
            Ref<SeatHeaderCell> cell = New<SeatHeaderCell>();
            cell->name = seats->seats->at(i)->get_nickname();
            cell->isCurrent = i == currentSeat;
            cell->showMark = !brief && SeatMark(i, viewpoint, result);
            // The value must be set first, as the total is scaled from it.
            cell->value = ResultUtil::GetSeatValue(i, viewpoint, result);
            cell->total = ResultUtil::ScaleByBase(seats, cell->value);
            headerCells->at(i) = cell;
        }
    }

    // Returns false when a needed value is missing, and then neither rows nor the list view has
    // changed.
    bool ResultPanel::BuildRows(Ref<TileSeatBoard> seats, Ref<Array<uint8_t>> room, Ref<Array<uint8_t>> seatBytes, int32_t viewpoint,
                                TableResult& result)
    {
        Ref<MahjongTable> table = get_Table();
        const int32_t kind = KindOf(table);
        Ref<Array<int32_t>> values = result.detail.values;
        Ref<RowList> built = New<RowList>();
        // A row of one value per seated seat; kept when asked always or when a value is non-zero.
        auto seatRow = [&](int32_t code, bool always, auto valueOf) {
            // The row is returned even when it is not kept, so a caller can go on filling it. It
            // is shared, not copied: a change made after Add still shows in the built list.
            Ref<TileRecord> row = NewRow(code);
            for (int32_t i = 0; i < kSeats; ++i)
                if (Seated(seats, i))
                {
                    Ref<TileAmount> cell = New<TileAmount>();
                    valueOf(i, cell);
                    row->records->at(i) = cell;
                }
            if (always || AnyNonZero(row))
                built->Add(row);
            return row;
        };
        // Makes the cell filler for a plain row. The start and code are captured by copy because
        // they are parameters that end when this lambda returns; the rest belongs to BuildRows and
        // outlives the filler.
        auto column = [&](int32_t start, int32_t code) {
            return [&, start, code](int32_t i, Ref<TileAmount> cell) { cell->amount = ValueAt(values, start + Column(i, viewpoint), code); };
        };
        try
        {
            // These bytes are indexed by the seat itself, not by Column, and a short or null array
            // gives 0 instead of stopping the build.
            seatRow(kRowSeatBytes, false, [&](int32_t i, Ref<TileAmount> cell) {
                cell->amount = seatBytes.Get() != nullptr && i < seatBytes->get_Length() ? seatBytes->at(i) : 0;
            });
            Ref<Array<uint8_t>> options = table.Get() != nullptr ? table->roomOptions : Ref<Array<uint8_t>>();
            // Each seated player gets the same single value, and the row is kept even when that
            // value is 0.
            if (kind == kBaseKind && options.Get() != nullptr && options->get_Length() > 1 && options->at(1) != 0)
                seatRow(kRowBase, true, [&](int32_t, Ref<TileAmount> cell) { cell->amount = ValueAt(values, kBaseValue, kRowBase); });
            const int32_t seat = result.winnerSeat;
            if (seat >= 0 && kind == kRoomKind && room.Get() != nullptr && seat < room->get_Length() && room->at(seat) != 0)
            {
                Ref<TileRecord> row = NewRow(kRowRoom);
                Ref<TileAmount> cell = New<TileAmount>();
                // The room byte is an exponent: 1 gives 2, 3 gives 8. A byte of 0 has already been
                // ruled out, so it makes no row instead of one showing 1.
                cell->amount = 1 << room->at(seat);
                row->records->at(Position(seat, viewpoint)) = cell;
                built->Add(row);
            }
            // Rows A to E differ only in start and code. Their values must exist for every seated
            // player even if the row turns out all zero and is dropped.
            seatRow(kRowA, false, column(kRowAValues, kRowA));
            seatRow(kRowB, false, column(kRowBValues, kRowB));
            // A brief result ends with rows A and B; the blocks after them are not read, so a
            // shorter array is enough for it.
            if (result.plainResult != kBrief)
            {
                seatRow(kRowC, false, column(kRowCValues, kRowC));
                seatRow(kRowD, false, column(kRowDValues, kRowD));
                seatRow(kRowE, false, column(kRowEValues, kRowE));
                for (int32_t k = 0; k < markerCount; ++k)
                {
                    const int32_t base = kBlockStride * k;
                    // An absent block is skipped and the next one is still looked at, unlike the
                    // extra blocks below.
                    if ((uint8_t)ValueAt(values, kBlockNumber + base, kBlockNumber + base) == 0)
                        continue;
                    const int32_t code = ValueAt(values, kBlockCode + base, kBlockCode + base);
                    seatRow(code, false, [&](int32_t i, Ref<TileAmount> cell) {
                        const int32_t r = Column(i, viewpoint);
                        // Within a block the amounts and both flags are three runs, each indexed
                        // by the seat's column; a flag is on when its value is above 0.
                        cell->amount = ValueAt(values, kBlockValues + base + r, code);
                        cell->first = ValueAt(values, kBlockFlagA + base + r, code) > 0;
                        cell->second = ValueAt(values, kBlockFlagB + base + r, code) > 0;
                    });
                }
                // Extra blocks are taken as packed from the front: the first one with a 0 presence
                // value ends the loop, and later ones are not read.
                for (int32_t b = 0; b < kExtraBlocks && ValueAt(values, kExtraPresent + kBlockStride * b, kRowExtra) != 0; ++b)
                {
                    const int32_t base = kBlockStride * b;
                    Ref<TileRecord> row = seatRow(kRowExtra, false, [&](int32_t i, Ref<TileAmount> cell) {
                        const int32_t r = Column(i, viewpoint);
                        cell->amount = ValueAt(values, kExtraValues + base + r, kRowExtra);
                        cell->first = ValueAt(values, kExtraFlagA + base + r, kRowExtra) > 0;
                        cell->second = ValueAt(values, kExtraFlagB + base + r, kRowExtra) > 0;
                    });
                    // The second code tells extra rows apart, as they share the first: it is the
                    // block's place counted from 1, or for the base kind a number read from the
                    // block. It is set after seatRow, which works because the list holds the same
                    // row object.
                    if (kind != kBaseKind)
                        row->codes->at(1) = b + 1;
                    else
                    {
                        row->codes->at(1) = ValueAt(values, kExtraNumber + base, kRowExtra);
                        LevelLog::Error(System::String::Concat(PanelText(kExtraNumberLog), System::ToString(row->codes->at(1))));
                    }
                }
            }
        }
        catch (const ShortValues& stop)
        {
            // The rows gathered so far are dropped with the local list, so a half-built result is
            // never shown.
            LevelLog::Error(System::String::Concat(PanelText(kShortValuesLog), System::ToString(stop.row)));
            return false;
        }
        // From here on all values have been read, so the field and the list view change together.
        rows = built->ToArray();
        if (MorvaEngine::Object::op_Implicit(rowList))
        {
            Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(rows->get_Length());
            for (int32_t i = 0; i < rows->get_Length(); ++i)
                items->at(i) = rows->at(i);
            ListViewUtil::Fill(rowList, items, nullptr, 0);
        }
        return true;
    }

    int32_t ResultPanel::RowCount() { return rows.Get() != nullptr ? rows->get_Length() : 0; }

    // On false the output is left untouched, here and in the two accessors below, so callers must
    // test the return value first.
    bool ResultPanel::RowCode(int32_t row, int32_t& code)
    {
        if (row < 0 || row >= RowCount())
            return false;
        Ref<TileRecord> r = rows->at(row);
        if (r.Get() == nullptr || r->codes.Get() == nullptr || r->codes->get_Length() == 0)
            return false;
        code = r->codes->at(0);
        return true;
    }

    bool ResultPanel::RowAmount(int32_t row, int32_t seat, int32_t& amount)
    {
        if (row < 0 || row >= RowCount())
            return false;
        Ref<TileRecord> r = rows->at(row);
        // A null cell returns false, which lets a caller tell a seat without a value from a seat
        // whose amount is 0.
        if (r.Get() == nullptr || r->records.Get() == nullptr || seat < 0 || seat >= r->records->get_Length() || r->records->at(seat).Get() == nullptr)
            return false;
        amount = r->records->at(seat)->amount;
        return true;
    }

    // BuildRows sets these flags only in marker and extra block rows.
    bool ResultPanel::RowFlags(int32_t row, int32_t seat, bool& first, bool& second)
    {
        if (row < 0 || row >= RowCount())
            return false;
        Ref<TileRecord> r = rows->at(row);
        if (r.Get() == nullptr || r->records.Get() == nullptr || seat < 0 || seat >= r->records->get_Length() || r->records->at(seat).Get() == nullptr)
            return false;
        first = r->records->at(seat)->first;
        second = r->records->at(seat)->second;
        return true;
    }

}

// Made by ShowSeatMarkers for a block whose number is not 0, and read by SeatMarkerView::Bind.
QUORAX_REGISTER(game::mahjong136::SeatMarker, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(code);
    QUORAX_FIELD(number);
}

// One cell per seated player, made anew on every Show by BuildSeatHeaders.
QUORAX_REGISTER(game::mahjong136::SeatHeaderCell, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(isCurrent);
    QUORAX_FIELD(showMark);
    QUORAX_FIELD(total);
    QUORAX_FIELD(name);
    QUORAX_FIELD(value);
}

QUORAX_REGISTER(game::mahjong136::SeatMarkerView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(numberView);
    QUORAX_FIELD(code);
    QUORAX_METHOD(Bind);
}

QUORAX_REGISTER(game::mahjong136::ResultPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(scoreLabel);
    QUORAX_FIELD(titleLabel);
    QUORAX_FIELD(markerViews);
    QUORAX_FIELD(markers);
    QUORAX_FIELD(headerCells);
    QUORAX_FIELD(rowList);
    QUORAX_FIELD(rows);
    QUORAX_FIELD(markerCount);
    QUORAX_FIELD(positionCount);
    QUORAX_METHOD(Column);
    QUORAX_METHOD(Position);
}
