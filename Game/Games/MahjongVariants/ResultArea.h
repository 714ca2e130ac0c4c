#pragma once
// [SECTION] ResultArea: the result area of a tally variant's view. ShowSeatMarkers starts, on
// the board marker of every seat index below the markers' count whose seat has a player,
// that marker's show routine with the tally's entry of the seat; a seat without a player or
// without a live marker starts nothing.
// SeatMarkerBoard: one seat's board marker. Its show marks an excess above 0 and a single
// holder, writes the total (a plus sign before 0 and above), and shows the flash for 1.5 s.
// Main thread only.

#include "Game/Games/MahjongVariants/TableElements.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    class SeatTally;
    class TextLabel;
    class TileSeatBoard;
    class TileTally;

    class SeatMarkerBoard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatMarkerBoard, "", "SeatMarkerBoard", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kPlusSign = "+";
        static constexpr float kFlashSeconds = 1.5f;

        SeatMarkerBoard() {}
        void Show(Ref<SeatTally> entry);
        virtual Ref<System::Collections::IEnumerator> StartShow(Ref<SeatTally> entry);
        void Reset() {}

        Ref<MorvaEngine::GameObject> excessMark;
        Ref<MorvaEngine::Behaviour> holderMark;
        Ref<TextLabel> totalLabel;
        Ref<MorvaEngine::Component> flash;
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
