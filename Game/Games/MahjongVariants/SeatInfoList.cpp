/*
 * Drives a row of seat plates together: binds them to the table's seat players, marks the dealer
 * and puts the list back in place. ResetOffset relies on the position that Awake stored.
 */
#include "Game/Games/MahjongVariants/SeatInfoList.h"

#include "Game/Games/Mahjong136/SeatPlayer.h"
#include "Game/Games/Mahjong136/Table/MahjongTable.h"
#include "Game/Games/Mahjong136/Ui/SeatInfoView.h"
#include "Game/Requests/TileSeatBoard.h"

namespace game
{
    void SeatInfoList::Awake() { restPosition = get_transform()->get_localPosition(); }

    void SeatInfoList::MarkDealer(int32_t position)
    {
        // Each plate is set on or off, so the old dealer's icon goes off in the same pass;
        // position -1 clears them all.
        for (int32_t i = 0; i < views->get_Length(); ++i)
            views->at(i)->SetExtraIconA(i == position);
    }

    void SeatInfoList::ResetOffset() { get_transform()->set_localPosition(restPosition); }

    void SeatInfoList::BindAll()
    {
        Ref<Array<Ref<SeatPlayer>>> seats = table->seatPanels->seats;
        // With 4 plates and 3 seats, plate 3 is bound to a null player.
        for (int32_t i = 0; i < views->get_Length(); ++i)
            views->at(i)->Bind(i < seats->get_Length() ? seats->at(i) : Ref<SeatPlayer>());
    }
}

QUORAX_REGISTER(game::SeatInfoList, game::kGameImage)
{
    QUORAX_FIELD(table);
    QUORAX_FIELD(views);
    QUORAX_FIELD(restPosition);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(MarkDealer);
    QUORAX_METHOD(ResetOffset);
    QUORAX_METHOD(BindAll);
    QUORAX_METHOD(RefreshRoomMarkers);
}
