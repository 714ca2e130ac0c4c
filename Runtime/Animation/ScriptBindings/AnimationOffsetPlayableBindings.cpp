/*
 * Reads and writes the position and rotation offsets of a playable through its handle. Checked
 * yields a pointer to the playable's offset fields, so the setters write straight into them; on
 * null each call returns without touching its argument.
 */
#include "Runtime/Animation/ScriptBindings/AnimationOffsetPlayableBindings.h"

#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/ScriptBindings/PlayableHandleCheck.h"
#include "Runtime/Core/Math/QuaternionOps.h"

namespace AnimationOffsetPlayableBindings
{
    namespace
    {
        // Compared with a squared length, so the cut-off for the length itself is about 1e-15.
        constexpr float kZeroRotationSqrLength = 1e-30f;

        AnimationOffsetFields* Checked(const PlayableHandle* handle)
        {
            PlayableHandleCheck(*handle, false);
            AnimationPlayable* playable = dynamic_cast<AnimationPlayable*>(handle->Resolve());
            return playable != nullptr ? playable->GetOffsetFields() : nullptr;
        }
    }

    void INTERNAL_CALL_GetPosition(const PlayableHandle* handle, Vector3f* value)
    {
        if (AnimationOffsetFields* fields = Checked(handle))
            *value = fields->position;
    }

    void INTERNAL_CALL_SetPosition(const PlayableHandle* handle, const Vector3f* value)
    {
        if (AnimationOffsetFields* fields = Checked(handle))
            fields->position = *value;
    }

    void INTERNAL_CALL_GetRotation(const PlayableHandle* handle, Quaternionf* value)
    {
        AnimationOffsetFields* fields = Checked(handle);
        if (fields == nullptr)
            return;
        // A stored (0, 0, 0, 2) has squared length 4 and reads as (0, 0, 0, 1); the test keeps
        // Normalize away from a zero length.
        const Quaternionf& q = fields->rotation;
        *value = Dot(q, q) > kZeroRotationSqrLength ? Normalize(q) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    }

    void INTERNAL_CALL_SetRotation(const PlayableHandle* handle, const Quaternionf* value)
    {
        if (AnimationOffsetFields* fields = Checked(handle))
            fields->rotation = *value;
    }
}
