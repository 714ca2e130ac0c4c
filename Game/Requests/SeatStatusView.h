#pragma once
// [SECTION] SeatStatusView: the status panel of one seat at a table: markers for the player's
// state and for the active seat, the player's name, an amount and a picture. Refresh binds
// the player at seatIndex of the current game's player list and shows it.
//   - No player there: the panel hides itself and keeps its last texts.
//   - Seated at a room table, name, amount and picture are the room's for the seat (the room's
//     seat text, its total score, its picture); otherwise nickname and coins, picture kept.

#include "Game/GameImages.h"
#include "Managed/Api/Animation/StateMachineBehaviour.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class GameImage;
    class PlayerInfo;

    class SeatStatusView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatStatusView, "", "SeatStatusView", MorvaEngine::ManagedBehaviour)

    public:
        SeatStatusView() { seatIndex = -1; }

        void Refresh(int32_t activeSeat);
        // The bound player's id, -1 (and hidden) when the seat has none.
        int32_t Bind();
        void Show(int32_t activeSeat);

        int32_t seatIndex;
        int32_t playerId;
        Ref<PlayerInfo> player;
        Ref<MorvaEngine::UI::Text> amountLabel;
        Ref<MorvaEngine::UI::Text> nameLabel;
        Ref<MorvaEngine::GameObject> stateMarker;
        Ref<MorvaEngine::GameObject> stateFlagMarker;
        Ref<MorvaEngine::GameObject> activeMarker;
        Ref<GameImage> pictureImage;
    };

    // [SECTION] Behaviours of the table scenes without logic of their own.
    class TableMarker : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableMarker, "", "TableMarker", MorvaEngine::ManagedBehaviour)

    public:
        TableMarker() {}
    };

    class TableTuning : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TableTuning, "", "TableTuning", MorvaEngine::ManagedBehaviour)

    public:
        TableTuning()
        {
            count = 5;
            distance = 40.0f;
        }
        void Begin() {}
        void End() {}

        int32_t count;
        float distance;
    };

    class TableStateBehaviour : public MorvaEngine::StateMachineBehaviour
    {
        QUORAX_CLASS(TableStateBehaviour, "", "TableStateBehaviour", MorvaEngine::StateMachineBehaviour)

    public:
        TableStateBehaviour() {}
    };
}
