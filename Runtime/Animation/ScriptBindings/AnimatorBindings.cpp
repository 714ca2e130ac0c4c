/*
 * Forwards managed Animator calls to the native component. Each member call first turns self into
 * the native Animator, then converts its arguments (booleans, strings, hashes, object references),
 * makes one call and converts the result back. Parameters can be addressed by name, which is
 * hashed on every call, or by a hash the caller got earlier from StringToHash. Both routes end in
 * the same Animator setters, and no state is kept here.
 */
#include "Runtime/Animation/ScriptBindings/AnimatorBindings.h"

#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRaise.h"

namespace AnimatorBindings
{
    // The hash is handed out as int32_t and cast back to uint32_t wherever it is used as an id.
    // The cast keeps all 32 bits, so -1 stands for 0xFFFFFFFF.
    int32_t StringToHash(ScriptingStringPtr name)
    {
        // A null name answers 0 before any string conversion is tried.
        if (name == nullptr)
            return 0;
        ScriptingStringArgument text(name);
        return Animator::StringToHash(text.c_str());
    }

    void set_applyRootMotion(ScriptingObjectPtr self, ScriptingBool value)
    {
        ScriptingObjectToNative<Animator>(self)->SetApplyRootMotion(ScriptingBoolToNative(value));
    }

    int32_t get_layerCount(ScriptingObjectPtr self)
    {
        return ScriptingObjectToNative<Animator>(self)->GetLayerCount();
    }

    AnimatorStateInfo GetCurrentAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer)
    {
        return ScriptingObjectToNative<Animator>(self)->GetCurrentAnimatorStateInfo(layer);
    }

    ScriptingBool IsInTransition(ScriptingObjectPtr self, int32_t layer)
    {
        return ScriptingBoolFromNative(ScriptingObjectToNative<Animator>(self)->IsInTransition(layer));
    }

    void set_speed(ScriptingObjectPtr self, float value)
    {
        ScriptingObjectToNative<Animator>(self)->SetSpeed(value);
    }

    // Only the hash is converted; layer and normalizedTime go on unchanged, so what special values
    // of them mean is decided by Animator::Play.
    void Play(ScriptingObjectPtr self, int32_t stateNameHash, int32_t layer, float normalizedTime)
    {
        ScriptingObjectToNative<Animator>(self)->Play((uint32_t)stateNameHash, layer, normalizedTime);
    }

    // The managed wrapper is created on demand, so a read can allocate a managed object.
    ScriptingObjectPtr get_runtimeAnimatorController(ScriptingObjectPtr self)
    {
        return GetOrCreateManagedWrapper(ScriptingObjectToNative<Animator>(self)->GetRuntimeAnimatorController());
    }

    void set_runtimeAnimatorController(ScriptingObjectPtr self, ScriptingObjectPtr controller)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        // The controller goes through the optional conversion, unlike self, which is required.
        animator->SetRuntimeAnimatorController(ScriptingOptionalObjectToNative<RuntimeAnimatorController>(controller));
    }

    ScriptingBool get_hasBoundPlayables(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(ScriptingObjectToNative<Animator>(self)->HasBoundPlayables());
    }

    ScriptingObjectPtr get_avatar(ScriptingObjectPtr self)
    {
        return GetOrCreateManagedWrapper(ScriptingObjectToNative<Animator>(self)->GetAvatar());
    }

    void set_avatar(ScriptingObjectPtr self, ScriptingObjectPtr avatar)
    {
        ScriptingObjectToNative<Animator>(self)->SetAvatar(ScriptingOptionalObjectToNative<Avatar>(avatar));
    }

    // Looks a behaviour up by managed class. The animator is converted before the type is checked,
    // and the type is checked before its class is taken.
    ScriptingObjectPtr GetBehaviour(ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        ScriptingClassPtr klass = ScriptingClassFromTypeObject(ScriptingNullCheck(type));
        ManagedBehaviour* behaviour = animator->GetBehaviour(klass);
        // The behaviour answers with its own managed instance, so no wrapper is created here as is
        // done for the avatar or the controller.
        return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    }

    void Update(ScriptingObjectPtr self, float deltaTime)
    {
        ScriptingObjectToNative<Animator>(self)->Update(deltaTime);
    }

    // Pattern of the name variants: the name is converted once, and the same text serves for the
    // hash and as the last argument, which lets an error show the name instead of a number. The
    // text object has to stay alive until the setter returns, because only its character pointer
    // is passed.
    void SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        ScriptingStringArgument text(name);
        animator->SetFloat((uint32_t)Animator::StringToHash(text.c_str()), value, text.c_str());
    }

    void SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingBool value)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        ScriptingStringArgument text(name);
        animator->SetBool((uint32_t)Animator::StringToHash(text.c_str()), ScriptingBoolToNative(value), text.c_str());
    }

    void SetIntegerString(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t value)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        ScriptingStringArgument text(name);
        animator->SetInteger((uint32_t)Animator::StringToHash(text.c_str()), value, text.c_str());
    }

    // A trigger carries no value, so only the hash and the name for error reports are passed.
    void SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        ScriptingStringArgument text(name);
        animator->SetTrigger((uint32_t)Animator::StringToHash(text.c_str()), text.c_str());
    }

    void ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        Animator* animator = ScriptingObjectToNative<Animator>(self);
        ScriptingStringArgument text(name);
        animator->ResetTrigger((uint32_t)Animator::StringToHash(text.c_str()), text.c_str());
    }

    // The ID variants skip the string work and pass no name, so an error can show only the hash.
    // The id must be one that StringToHash would give for the parameter's name.
    void SetBoolID(ScriptingObjectPtr self, int32_t id, ScriptingBool value)
    {
        ScriptingObjectToNative<Animator>(self)->SetBool((uint32_t)id, ScriptingBoolToNative(value));
    }

    void SetIntegerID(ScriptingObjectPtr self, int32_t id, int32_t value)
    {
        ScriptingObjectToNative<Animator>(self)->SetInteger((uint32_t)id, value);
    }

    int32_t GetIntegerID(ScriptingObjectPtr self, int32_t id)
    {
        // GetInteger fills this through its second argument; the 0 is the answer when it writes
        // nothing.
        int32_t value = 0;
        ScriptingObjectToNative<Animator>(self)->GetInteger((uint32_t)id, value);
        return value;
    }
}
