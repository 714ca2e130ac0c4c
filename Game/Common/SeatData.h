#pragma once
// [SECTION] SeatData: one seat's data object of a table game's rules, one per seat. Nothing
// is set at construction: a game whose views never fill it keeps every field null. The
// views copy references from their own seat objects; seatObject is an object of the seat's
// display (the rules destroy it, when alive, as they reset the seat; the mall keeps its
// shown model there).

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
        Ref<System::Object> seatRef;
        Ref<MorvaEngine::GameObject> seatObject;
        Ref<System::Object> seatRef2;
    };
}
