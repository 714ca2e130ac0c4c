#pragma once
// [SECTION] The 3D tile board of a 136-tile table and the scene set that holds it. First
// cut, with what the table controller uses: the round state the board draws from, the
// clock-warning handler the table installs, the board's label, the prefab preload for a
// variant's kind (here it only keeps the kind it was asked for), the tile the dealer takes
// at the end of the deal, the acting seat's position and the wall counter's value (kept
// until the board draws them). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class MahjongRoundState;

    class TileBoard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TileBoard, "", "TileBoard", MorvaEngine::ManagedBehaviour)

    public:
        TileBoard() { preloadKind = -1; }
        void PreloadSlots(int32_t kind) { preloadKind = kind; }
        void set_ActorSeat(int32_t position) { actorSeat = position; }
        void SetCounter(int32_t value) { counter = value; }

        Ref<MahjongRoundState> roundData;
        Ref<System::Action<>> onClockWarning;
        Ref<MorvaEngine::GameObject> label;
        Ref<MorvaEngine::UI::Text> labelText;
        int32_t preloadKind;  // -1 until a preload is asked for
        uint8_t dealerTile;
        int32_t actorSeat;
        int32_t counter;
    };

    // The table's scene set: its camera rig and its board.
    class TableScene : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableScene, "", "TableScene", MorvaEngine::ManagedBehaviour)

    public:
        TableScene() {}

        Ref<MorvaEngine::Component> cameraRig;
        Ref<TileBoard> board;
    };
}
