#pragma once
// [SECTION] RotationUtil: a look rotation that never yields an invalid rotation. A NaN in any
// of the six inputs, a zero forward (the engine's vector equality: squared distance below
// 1e-10) or a NaN in the engine's answer gives the identity and success false.

#include "Game/GameImages.h"
#include "Managed/Api/Math/Geometry.h"

namespace game
{
    class RotationUtil final : public System::Object
    {
        QUORAX_CLASS(RotationUtil, "", "RotationUtil", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static MorvaEngine::Quaternion SafeLookRotation(MorvaEngine::Vector3 forward, MorvaEngine::Vector3 up, bool& success);
    };
}
