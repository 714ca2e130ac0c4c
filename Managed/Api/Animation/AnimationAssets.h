#pragma once
// [SECTION] The animation assets scripts pass around, as far as the API needs them yet:
// MorvaEngine.Motion with MorvaEngine.AnimationClip, MorvaEngine.RuntimeAnimatorController,
// MorvaEngine.Avatar (engine objects) and MorvaEngine.AnimationState (a legacy animation's
// playing state, a tracked reference).

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/TrackedReference.h"

namespace MorvaEngine
{
    class Motion : public Object
    {
        QUORAX_CLASS(Motion, "MorvaEngine", "Motion", Object)
    };

    class AnimationClip final : public Motion
    {
        QUORAX_CLASS(AnimationClip, "MorvaEngine", "AnimationClip", Motion)
    };

    class RuntimeAnimatorController : public Object
    {
        QUORAX_CLASS(RuntimeAnimatorController, "MorvaEngine", "RuntimeAnimatorController", Object)
    };

    class Avatar final : public Object
    {
        QUORAX_CLASS(Avatar, "MorvaEngine", "Avatar", Object)
    };

    class AnimationState final : public TrackedReference
    {
        QUORAX_CLASS(AnimationState, "MorvaEngine", "AnimationState", TrackedReference)
    };
}
