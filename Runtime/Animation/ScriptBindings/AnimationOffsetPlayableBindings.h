#pragma once
// Internal calls of MorvaEngine.Experimental.Director.AnimationOffsetPlayable; each runs
// PlayableHandleCheck first. They work on a playable that carries the offsets
// (AnimationPlayable::GetOffsetFields); any other leaves the record as it came and stores
// nothing.
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace AnimationOffsetPlayableBindings
{
    void INTERNAL_CALL_GetPosition(const PlayableHandle* handle, Vector3f* value);
    void INTERNAL_CALL_SetPosition(const PlayableHandle* handle, const Vector3f* value);
    // Normalised on the way out; a stored rotation of squared length up to 1e-30 reads as the
    // identity.
    void INTERNAL_CALL_GetRotation(const PlayableHandle* handle, Quaternionf* value);
    // Stored as given.
    void INTERNAL_CALL_SetRotation(const PlayableHandle* handle, const Quaternionf* value);
}
