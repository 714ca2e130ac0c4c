#pragma once
// [SECTION] SeatData: one seat's data object of a table game. First cut: its model object
// (a game object; null when none).

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class SeatData : public System::Object
    {
        QUORAX_CLASS(SeatData, "", "SeatData", System::Object)

    public:
        SeatData() {}
        Ref<MorvaEngine::GameObject> model;
    };
}
