#pragma once
// [SECTION] PieceGroupSet: the piece groups of one seat of a tile table, one per seat slot
// (SeatUtil's groups per seat: 0 hand, 1 wall, 2 discards, 3 a further row, 4 melds, 5
// set-aside tiles, 6 the drawn tile), with the seat's relative number and whether its hand
// is laid down (tilted). The ForEach operations hand their arguments to every group's
// overridable steps in slot order: A the record (PieceGroup.SetPieces), B the record and the
// refresh argument (PieceGroup.Refresh), C the seat number (PieceGroup.Init, which also
// clears the tilted flag). A group that was never built (null) is skipped. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class PieceGroup;

    class PieceGroupSet final : public System::Object
    {
        QUORAX_CLASS(PieceGroupSet, "", "PieceGroupSet", System::Object)

    public:
        static constexpr int32_t kHandGroup = 0;
        static constexpr int32_t kDrawnGroup = 6;
        static constexpr int32_t kTiltDegrees = 90;
        static constexpr const char* kNoGroupsLog = "PieceGroupSet: the seat has no groups to refresh.";

        PieceGroupSet();
        void ForEachA(Ref<System::Object> record);
        void ForEachB(Ref<System::Object> record, int32_t argument);  // logs when there are no groups
        void ForEachC(int32_t seat);
        void ResetAll();
        // Lays the hand and drawn tiles down (90 degrees backward, their rest positions back
        // first) or stands them up (-90), at once.
        void SetTilted(bool down);
        // Every piece of that group back at its rest position; IndexOutOfRangeException for a
        // group outside the set.
        void RestorePositions(int32_t group);

        uint8_t relativeSeat;
        bool tilted;
        Ref<Array<Ref<PieceGroup>>> groups;
    };
}
