/*
 * Declares the calls through which managed code reads and changes a clip playable by handle. When
 * the handle gives no clip playable, the getters answer null, 0 or false and the setters store
 * nothing.
 */
#pragma once
// Internal calls of MorvaEngine.Experimental.Director.AnimationClipPlayable; each runs
// PlayableHandleCheck first.
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AnimationClipPlayableBindings
{
    // Answers a managed wrapper, which is created if the clip has none yet.
    ScriptingObjectPtr INTERNAL_CALL_GetAnimationClip(const PlayableHandle* handle);
    float INTERNAL_CALL_GetSpeed(const PlayableHandle* handle);
    void INTERNAL_CALL_SetSpeed(const PlayableHandle* handle, float value);
    ScriptingBool INTERNAL_CALL_GetApplyFootIK(const PlayableHandle* handle);
    void INTERNAL_CALL_SetApplyFootIK(const PlayableHandle* handle, ScriptingBool value);
    ScriptingBool INTERNAL_CALL_GetRemoveStartOffset(const PlayableHandle* handle);
    void INTERNAL_CALL_SetRemoveStartOffset(const PlayableHandle* handle, ScriptingBool value);
}
