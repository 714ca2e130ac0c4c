#pragma once
// [SECTION] ResultArea: the result area of a tally variant's view. ShowSeatMarkers starts, on
// the board marker of every seat index below the markers' count whose seat has a player,
// that marker's show routine with the tally's entry of the seat; a seat without a player or
// without a live marker starts nothing.
// SeatMarkerBoard: one seat's board marker. First cut (issue 196 completes it and the rest of
// the result area): StartShow's routine ends at once. Main thread only.

#include "Game/Games/MahjongVariants/TableElements.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class SeatTally;
    class TileSeatBoard;
    class TileTally;

    class SeatMarkerBoard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatMarkerBoard, "", "SeatMarkerBoard", MorvaEngine::ManagedBehaviour)

    public:
        SeatMarkerBoard() {}
        virtual Ref<System::Collections::IEnumerator> StartShow(Ref<SeatTally> entry);
    };

    class ResultArea : public TablePanelBase
    {
        QUORAX_CLASS(ResultArea, "", "ResultArea", TablePanelBase)

    public:
        ResultArea() {}
        void ShowSeatMarkers(Ref<TileSeatBoard> seats, Ref<TileTally> tally);

        Ref<Array<Ref<SeatMarkerBoard>>> boardMarkers;
    };
}
