/*
 * Lets managed code read and change a clip playable through its handle. Every call goes through
 * Checked, which runs the handle check and then narrows the resolved object to
 * AnimationClipPlayable. When that gives null, the getters answer null, 0 or false and the setters
 * do nothing. No state is kept here.
 */
#include "Runtime/Animation/ScriptBindings/AnimationClipPlayableBindings.h"

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/ScriptBindings/PlayableHandleCheck.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace AnimationClipPlayableBindings
{
    namespace
    {
        // Null covers two cases: the handle resolves to nothing, or to a playable of another type.
        // The handle is dereferenced at once, so the pointer itself must not be null.
        AnimationClipPlayable* Checked(const PlayableHandle* handle)
        {
            PlayableHandleCheck(*handle, false);
            return dynamic_cast<AnimationClipPlayable*>(handle->Resolve());
        }
    }

    ScriptingObjectPtr INTERNAL_CALL_GetAnimationClip(const PlayableHandle* handle)
    {
        AnimationClipPlayable* playable = Checked(handle);
        return playable != nullptr ? GetOrCreateManagedWrapper(playable->GetAnimationClip()) : nullptr;
    }

    float INTERNAL_CALL_GetSpeed(const PlayableHandle* handle)
    {
        AnimationClipPlayable* playable = Checked(handle);
        // The speed is narrowed to float on its way to the managed side.
        return playable != nullptr ? (float)playable->GetSpeed() : 0.0f;
    }

    void INTERNAL_CALL_SetSpeed(const PlayableHandle* handle, float value)
    {
        if (AnimationClipPlayable* playable = Checked(handle))
            playable->SetSpeed(value);
    }

    ScriptingBool INTERNAL_CALL_GetApplyFootIK(const PlayableHandle* handle)
    {
        AnimationClipPlayable* playable = Checked(handle);
        // The null test stands first, so && skips the call when there is no playable.
        return ScriptingBoolFromNative(playable != nullptr && playable->GetApplyFootIK());
    }

    void INTERNAL_CALL_SetApplyFootIK(const PlayableHandle* handle, ScriptingBool value)
    {
        if (AnimationClipPlayable* playable = Checked(handle))
            playable->SetApplyFootIK(ScriptingBoolToNative(value));
    }

    ScriptingBool INTERNAL_CALL_GetRemoveStartOffset(const PlayableHandle* handle)
    {
        AnimationClipPlayable* playable = Checked(handle);
        return ScriptingBoolFromNative(playable != nullptr && playable->GetRemoveStartOffset());
    }

    void INTERNAL_CALL_SetRemoveStartOffset(const PlayableHandle* handle, ScriptingBool value)
    {
        if (AnimationClipPlayable* playable = Checked(handle))
            playable->SetRemoveStartOffset(ScriptingBoolToNative(value));
    }
}
