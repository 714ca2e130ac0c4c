/*
 * Turns a table result into a score text, a list of bonus items and a list of seat rows. Show
 * writes the score and then calls ShowItems and ShowSeats, which do not depend on each other. Each
 * builds its row objects, keeps them on the panel and passes them to its list view. An unset label
 * or list is skipped, but the seat board is used without a test and must be given.
 */
#include "Game/Games/MahjongVariants/BriefResultPanel.h"

#include "Game/Common/ListView.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/ResultUtil.h"
#include "Game/Common/TextLabel.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/DataTables.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace brief_result
    {
        // Copies the entries into an array of plain objects, the form handed to the list view, so
        // one helper serves both row types. The entries array must not be null; an empty one is
        // still passed on.
        template<class T>
        void FillList(Ref<ListView> list, Ref<Array<Ref<T>>> entries)
        {
            if (!MorvaEngine::Object::op_Implicit(list))
                return;
            Ref<Array<Ref<System::Object>>> objects = Array<Ref<System::Object>>::New(entries->get_Length());
            for (int32_t i = 0; i < entries->get_Length(); ++i)
                objects->at(i) = entries->at(i);
            ListViewUtil::Fill(list, objects, nullptr, 0);
        }
    }

    void BriefResultPanel::Show(Ref<TileSeatBoard> seats, Ref<System::Object>, int32_t, int32_t currentSeat, int32_t viewpoint, bool brief,
                                Ref<Array<int32_t>> seatValues, mahjong136::TableResult& result)
    {
        if (MorvaEngine::Object::op_Implicit(scoreLabel))
            scoreLabel->SetText(System::ToString(seats->GetRate()));
        ShowItems(result);
        ShowSeats(seats, currentSeat, seatValues, viewpoint, brief, result);
    }

    void BriefResultPanel::ShowItems(mahjong136::TableResult& result)
    {
        auto found = New<System::Collections::Generic::List<Ref<ResultItem>>>();
        Ref<Array<int32_t>> codes = result.detail.v4020;
        // A null code array counts as empty, so the list is still refilled and items becomes an
        // empty array.
        for (int32_t i = 0; codes.Get() != nullptr && i < codes->get_Length(); ++i)
        {
            const int32_t code = codes->at(i);
            // Skipped codes leave no row, so an item's index can differ from its code's index.
            if (code < 1)
                continue;
            Ref<ResultItem> item = New<ResultItem>();
            // Code 1000123 gives 123 % 100 = 23. The remainder stays within -99 to 99, so it fits
            // the signed byte.
            item->itemKind = (int8_t)((code - kItemCodeBase) % kItemKinds);
            // Both lookups use the reduced kind, so 1000023 and 1000123 share a number and a name;
            // itemCode keeps them apart.
            item->itemNumber = DataTables::GetInt(kItemTable, kItemNumberColumn, item->itemKind);
            item->itemName = DataTables::GetText(kItemTable, kItemNameColumn, item->itemKind);
            item->itemCode = code;
            found->Add(item);
        }
        items = found->ToArray();
        brief_result::FillList(itemList, items);
    }

    void BriefResultPanel::ShowSeats(Ref<TileSeatBoard> seats, int32_t currentSeat, Ref<Array<int32_t>> seatValues, int32_t viewpoint, bool brief,
                                     mahjong136::TableResult& result)
    {
        auto found = New<System::Collections::Generic::List<Ref<ResultSeatRow>>>();
        const int32_t base = seats->GetRate();
        for (int32_t i = 0; seats->seats.Get() != nullptr && i < seats->seats->get_Length(); ++i)
        {
            // Rows close up over empty seats: with players at seats 0 and 2, the second row has
            // seatPosition 2. The test also guards the nickname read below.
            if (!seats->HasPlayerAt(i))
                continue;
            Ref<ResultSeatRow> row = New<ResultSeatRow>();
            row->seatPosition = i;
            row->isCurrent = i == currentSeat;
            row->playerName = seats->seats->at(i)->get_nickname();
            row->seatValue = seatValues.Get() != nullptr && i < seatValues->get_Length() ? seatValues->at(i) : 0;
            row->value = ResultUtil::GetSeatValue(i, viewpoint, result);
            // A seat value of -3 at a base score of 5 gives a total of -15.
            row->total = row->value * base;
            // SeatMark is virtual, so a derived panel can supply marks; a brief show does not ask
            // it.
            row->seatMark = brief ? 0 : SeatMark(i, viewpoint, result);
            found->Add(row);
        }
        rows = found->ToArray();
        brief_result::FillList(seatList, rows);
    }
}

QUORAX_REGISTER(game::ResultItem, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(itemKind);
    QUORAX_FIELD(itemName);
    QUORAX_FIELD(itemNumber);
    QUORAX_FIELD(itemCode);
}

QUORAX_REGISTER(game::ResultSeatRow, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(seatPosition);
    QUORAX_FIELD(isCurrent);
    QUORAX_FIELD(playerName);
    QUORAX_FIELD(seatValue);
    QUORAX_FIELD(value);
    QUORAX_FIELD(total);
    QUORAX_FIELD(seatMark);
}

QUORAX_REGISTER(game::BriefResultPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowItems);
    QUORAX_FIELD(scoreLabel);
    QUORAX_FIELD(itemList);
    QUORAX_FIELD(seatList);
    QUORAX_FIELD(items);
    QUORAX_FIELD(rows);
}
