/*
 * Declares the flat functions through which scripts query and drive one controller playable, named
 * by a handle pointer in every call but StringToHash. Layers are addressed by index and states by
 * an integer hash, while parameter reads and writes come in pairs, one taking the name as a script
 * string and one an integer id. Playback calls and setters return nothing, so their effect has to
 * be read back through the query calls. Booleans cross the boundary as ScriptingBool rather than
 * as a native bool.
 */
#pragma once
// Internal calls of MorvaEngine.Experimental.Director.AnimatorControllerPlayable. All but the
// parameter calls and GetLayerCountInternal run PlayableHandleCheck first; those read the
// playable straight from the handle, and a handle that does not resolve to a controller
// playable answers the neutral value (0, false) and touches nothing.
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AnimatorControllerPlayableBindings
{
    ScriptingObjectPtr INTERNAL_CALL_GetAnimatorControllerInternal(const PlayableHandle* handle);
    // A result of 0 can mean a controller without layers or a handle that did not resolve, so it
    // cannot serve as a validity test.
    int32_t INTERNAL_CALL_GetLayerCountInternal(const PlayableHandle* handle);
    ScriptingStringPtr INTERNAL_CALL_GetLayerNameInternal(const PlayableHandle* handle, int32_t layer);
    // Runs the opposite way to GetLayerNameInternal: name in, layer index out.
    int32_t INTERNAL_CALL_GetLayerIndexInternal(const PlayableHandle* handle, ScriptingStringPtr name);
    float INTERNAL_CALL_GetLayerWeightInternal(const PlayableHandle* handle, int32_t layer);
    void INTERNAL_CALL_SetLayerWeightInternal(const PlayableHandle* handle, int32_t layer, float weight);
    AnimatorStateInfo INTERNAL_CALL_GetCurrentAnimatorStateInfoInternal(const PlayableHandle* handle, int32_t layer);
    AnimatorStateInfo INTERNAL_CALL_GetNextAnimatorStateInfoInternal(const PlayableHandle* handle, int32_t layer);
    AnimatorTransitionInfo INTERNAL_CALL_GetAnimatorTransitionInfoInternal(const PlayableHandle* handle, int32_t layer);
    ScriptingArrayPtr INTERNAL_CALL_GetCurrentAnimatorClipInfoInternal(const PlayableHandle* handle, int32_t layer);
    ScriptingArrayPtr INTERNAL_CALL_GetNextAnimatorClipInfoInternal(const PlayableHandle* handle, int32_t layer);
    // A null list raises System.NullReferenceException.
    void INTERNAL_CALL_GetAnimatorClipInfoInternal(ScriptingObjectPtr self, const PlayableHandle* handle, int32_t layer,
                                                   ScriptingBool current, ScriptingObjectPtr list);
    // The flag picks between the two sets of clips that the array forms split over a GetCurrent
    // and a GetNext function.
    int32_t INTERNAL_CALL_GetAnimatorClipInfoCountInternal(const PlayableHandle* handle, int32_t layer, ScriptingBool current);
    ScriptingStringPtr INTERNAL_CALL_ResolveHashInternal(const PlayableHandle* handle, int32_t hash);
    ScriptingBool INTERNAL_CALL_IsInTransitionInternal(const PlayableHandle* handle, int32_t layer);
    int32_t INTERNAL_CALL_GetParameterCountInternal(const PlayableHandle* handle);
    ScriptingArrayPtr INTERNAL_CALL_GetParametersArrayInternal(const PlayableHandle* handle);
    // Takes no handle, so it can be called before any playable exists.
    int32_t StringToHash(ScriptingStringPtr name);
    // The crossfade forms put duration between hash and layer, while the play forms go straight
    // from hash to layer. The numeric arguments convert implicitly, so a mixed-up order still
    // compiles.
    void INTERNAL_CALL_CrossFadeInFixedTimeInternal(const PlayableHandle* handle, int32_t stateHash, float duration, int32_t layer,
                                                    float fixedTime);
    void INTERNAL_CALL_CrossFadeInternal(const PlayableHandle* handle, int32_t stateHash, float duration, int32_t layer,
                                         float normalizedTime);
    void INTERNAL_CALL_PlayInFixedTimeInternal(const PlayableHandle* handle, int32_t stateHash, int32_t layer, float fixedTime);
    void INTERNAL_CALL_PlayInternal(const PlayableHandle* handle, int32_t stateHash, int32_t layer, float normalizedTime);
    // Takes layer before stateHash, the reverse of the play calls. Both are int32_t, so swapped
    // arguments compile and simply ask about the wrong state.
    ScriptingBool INTERNAL_CALL_HasStateInternal(const PlayableHandle* handle, int32_t layer, int32_t stateHash);

    // With a handle whose node is gone, a setter is dropped and the matching getter answers 0 or
    // false. The script gets no exception, so a write that seems lost is to be looked for at the
    // handle first.
    void INTERNAL_CALL_SetFloatString(const PlayableHandle* handle, ScriptingStringPtr name, float value);
    void INTERNAL_CALL_SetFloatID(const PlayableHandle* handle, int32_t id, float value);
    float INTERNAL_CALL_GetFloatString(const PlayableHandle* handle, ScriptingStringPtr name);
    float INTERNAL_CALL_GetFloatID(const PlayableHandle* handle, int32_t id);
    void INTERNAL_CALL_SetBoolString(const PlayableHandle* handle, ScriptingStringPtr name, ScriptingBool value);
    void INTERNAL_CALL_SetBoolID(const PlayableHandle* handle, int32_t id, ScriptingBool value);
    ScriptingBool INTERNAL_CALL_GetBoolString(const PlayableHandle* handle, ScriptingStringPtr name);
    ScriptingBool INTERNAL_CALL_GetBoolID(const PlayableHandle* handle, int32_t id);
    void INTERNAL_CALL_SetIntegerString(const PlayableHandle* handle, ScriptingStringPtr name, int32_t value);
    void INTERNAL_CALL_SetIntegerID(const PlayableHandle* handle, int32_t id, int32_t value);
    int32_t INTERNAL_CALL_GetIntegerString(const PlayableHandle* handle, ScriptingStringPtr name);
    int32_t INTERNAL_CALL_GetIntegerID(const PlayableHandle* handle, int32_t id);
    void INTERNAL_CALL_SetTriggerString(const PlayableHandle* handle, ScriptingStringPtr name);
    void INTERNAL_CALL_SetTriggerID(const PlayableHandle* handle, int32_t id);
    void INTERNAL_CALL_ResetTriggerString(const PlayableHandle* handle, ScriptingStringPtr name);
    void INTERNAL_CALL_ResetTriggerID(const PlayableHandle* handle, int32_t id);
    // True only for status 16; statuses other than 1 and 16 are reported.
    ScriptingBool INTERNAL_CALL_IsParameterControlledByCurveString(const PlayableHandle* handle, ScriptingStringPtr name);
    ScriptingBool INTERNAL_CALL_IsParameterControlledByCurveID(const PlayableHandle* handle, int32_t id);
}
