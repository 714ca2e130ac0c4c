#pragma once
// [SECTION] CentreBoard: the object in the middle of a 136-tile table (a table panel): the
// markers (their count is the number of pieces the shuffle show moves), the pieces, one path
// per piece (its nodes; the first is the piece's end place) and the shaking flag;
// MovePieceAlongPath sends piece i along path i.
//   - ResetPieces: shaking cleared; each piece's tweens stopped, its local rotation and
//     position zero.
//   - Shuffle: the show's coroutine: the pieces along their paths (0.5 s), shaking (1.0 s),
//     then each piece upright and to the first node of the path kShuffleOrder gives it
//     (0.5 s), then ResetPieces. It animates at most one piece per order entry, piece and
//     path (one log line when there are more markers); disposing it leaves shaking as it was.
//   - Update (every frame while shaking): each piece turns around the board's position,
//     about the axis opposite to its forward direction, by kSpinDegreesPerSecond x frame time.
//   - SelectMarker (i): each marker's animator (its highlight) enabled exactly for marker i;
//     -1 or an index past the markers highlights none. SaveMarker keeps the local position of
//     marker kMovableMarker, NudgeMarker moves it by kMarkerNudge unless a recording plays
//     view-only, RestoreMarker puts it back where it was kept.
// Main thread only.

#include "Game/Games/Common/Mahjong/TableElements.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace game
{
    // One piece's path: its node transforms in order.
    class ShufflePath final : public System::Object
    {
        QUORAX_CLASS(ShufflePath, "", "ShufflePath", System::Object)

    public:
        ShufflePath() {}
        Ref<Array<Ref<MorvaEngine::Transform>>> nodes;
    };

    class CentreBoard : public TablePanelBase
    {
        QUORAX_CLASS(CentreBoard, "", "CentreBoard", TablePanelBase)

    public:
        static constexpr int32_t kShuffleOrder[4] = { 2, 3, 0, 1 };  // the path whose first node ends piece i
        static constexpr float kShuffleTimes[2] = { 0.5f, 1.0f };
        static constexpr int32_t kPathEase = 3;
        static constexpr const char* kMarkerState = "marker_show";
        static constexpr int32_t kMovableMarker = 2;
        static constexpr int32_t kNoMarker = -1;  // SelectMarker: none highlighted
        static constexpr float kSpinDegreesPerSecond = 1000.0f;
        static constexpr float kMarkerNudge[3] = { 30.0f, 60.0f, 0.0f };

        CentreBoard() {}
        void MovePieceAlongPath(int32_t index, float seconds);
        void ResetPieces();
        // Plays kMarkerState on the marker's animator; a missing or destroyed one plays nothing.
        void PlayMarker(int32_t index);
        Ref<System::Collections::IEnumerator> Shuffle();
        void Update();  // engine message
        void SelectMarker(int32_t index);
        void SaveMarker();
        void NudgeMarker();
        void RestoreMarker();

        Ref<Array<Ref<MorvaEngine::Component>>> markers;
        Ref<Array<Ref<MorvaEngine::Component>>> pieces;
        Ref<Array<Ref<ShufflePath>>> anchors;
        bool shaking;
        float savedMarkerX;
        float savedMarkerY;
        float savedMarkerZ;

    private:
        int32_t ShownCount();
    };
}
