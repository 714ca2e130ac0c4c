#pragma once
// [SECTION] SeatInfoList: the seat view list of a 136-tile table's HUD, one SeatInfoView per
// screen slot. First cut, with what the table's round views use: the dealer marking (extra
// icon A on the plate at a position, off on the others), the offset reset (the list back at
// the local position it woke at), BindAll (each plate bound to the seat player of its slot in
// the table's seat panel set) and the room markers' refresh (empty until the seat plates
// draw them). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace game
{
    class MahjongTable;
    class SeatInfoView;

    class SeatInfoList : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatInfoList, "", "SeatInfoList", MorvaEngine::ManagedBehaviour)

    public:
        SeatInfoList() {}
        void Awake();  // engine message: the rest position
        void MarkDealer(int32_t position);
        void ResetOffset();
        void BindAll();
        void RefreshRoomMarkers() {}

        Ref<MahjongTable> table;
        Ref<Array<Ref<SeatInfoView>>> views;
        MorvaEngine::Vector3 restPosition;
    };
}
