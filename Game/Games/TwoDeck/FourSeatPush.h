#pragma once
// [SECTION] FourSeatPush: the two-deck table's collision push (SeatPush.h): it reads the
// table's rules, pushes nothing once the table's record type is above 5 (the hand is over),
// and pushes with 100 units of force. The push runs once per collision start. Without a
// current table the push raises the runtime's null-reference error. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Collision;
}

namespace game::twodeck
{
    class FourSeatPush final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(FourSeatPush, "", "FourSeatPush", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kPositions = 4;
        static constexpr int32_t kLastPushState = 5;  // record types above end the pushes

        FourSeatPush() {}
        void Start() { PushForce = 100.0f; }
        void OnCollisionEnter(Ref<MorvaEngine::Collision> collision);
        static MorvaEngine::Vector3 Direction(int32_t position);  // position 1-4

        float PushForce;
    };
}
