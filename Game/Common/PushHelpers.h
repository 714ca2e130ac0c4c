#pragma once
// [SECTION] Collision push helpers of the 3D tables: when a body hits the object, it is pushed
// along a fixed world direction, chosen by its tag, while the active seat sits at that tag's
// view position.
//   - FourSeatPush reads the two-deck table's rules: nothing once the table's record type is
//     above 5 (the hand is over); 100 units of force.
//   - FiveSeatPush reads card table game 4's rules; 50 units of force.
// The push runs once per collision start. Without a current table the push raises the
// runtime's null-reference error. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Collision;
}

namespace game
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
