/*
 * Declares the native side of the managed Animator: playback control, state queries, the
 * controller and avatar references, and parameter access by name or by hash. Hashes cross this
 * boundary as signed integers and are used as unsigned ones inside, with the same bits.
 */
#pragma once
// Internal calls of MorvaEngine.Animator. Name variants hash the name (StringToHash) and
// report errors with it; ID variants report "Hash %d".
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AnimatorBindings
{
    // Answers 0 for a null name. The result can be kept and passed to the ID variants, which saves
    // hashing the name on each call.
    int32_t StringToHash(ScriptingStringPtr name);
    void set_applyRootMotion(ScriptingObjectPtr self, ScriptingBool value);
    int32_t get_layerCount(ScriptingObjectPtr self);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer);
    ScriptingBool IsInTransition(ScriptingObjectPtr self, int32_t layer);
    void set_speed(ScriptingObjectPtr self, float value);
    // stateNameHash is a StringToHash value.
    void Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime);
    // The getters of the controller and the avatar create the managed wrapper if there is none
    // yet.
    ScriptingObjectPtr get_runtimeAnimatorController(ScriptingObjectPtr self);
    void set_runtimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller);
    ScriptingBool get_hasBoundPlayables(ScriptingObjectPtr self);
    ScriptingObjectPtr get_avatar(ScriptingObjectPtr self);
    void set_avatar(ScriptingObjectPtr self, ScriptingObjectPtr avatar);
    // A null type raises System.NullReferenceException "(null)"; null when none is found.
    ScriptingObjectPtr GetBehaviour(ScriptingObjectPtr self, ScriptingObjectPtr type);
    void Update(ScriptingObjectPtr self, float deltaTime);
    void SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value);
    void SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingBool value);
    void SetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t value);
    void SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name);
    void ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name);
    void SetBoolID(ScriptingObjectPtr self, int32_t id, ScriptingBool value);
    void SetIntegerID(ScriptingObjectPtr self, int32_t id, int32_t value);
    // Answers 0 when the animator supplies no value for the id.
    int32_t GetIntegerID(ScriptingObjectPtr self, int32_t id);
}
