#pragma once
// [SECTION] FiveSeatPush: card game 4's collision push (SeatPush.h): it reads the table's
// rules and pushes with 50 units of force. The push runs once per collision start. Without a
// current table the push raises the runtime's null-reference error. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Collision;
}

namespace game::cardgame4
{
    class FiveSeatPush final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(FiveSeatPush, "", "FiveSeatPush", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kPositions = 5;

        FiveSeatPush() {}
        void Start() { PushForce = 50.0f; }
        void OnCollisionEnter(Ref<MorvaEngine::Collision> collision);
        static MorvaEngine::Vector3 Direction(int32_t position);  // position 1-5

        float PushForce;
    };
}
