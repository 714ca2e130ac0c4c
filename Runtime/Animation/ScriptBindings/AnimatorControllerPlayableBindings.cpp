/*
 * Connects managed code to an animator controller playable through its handle. Two routes lead to
 * the playable: Checked runs the handle check first and serves nearly all layer, state, clip and
 * playback calls, while Unchecked skips it and serves the layer count and the parameter calls. The
 * parameter calls funnel through ByName or ByID, which run a small lambda and report any result
 * other than success. Results go back as plain values, as managed arrays or lists filled from
 * temporary native arrays, or as strings. When no playable is found, each call has a fixed
 * fallback answer.
 */
#include "Runtime/Animation/ScriptBindings/AnimatorControllerPlayableBindings.h"

#include <string.h>

#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"
#include "Runtime/Animation/ScriptBindings/PlayableHandleCheck.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace AnimatorControllerPlayableBindings
{
    namespace
    {
        // Null means that the handle resolved to nothing or to a playable of another type, so
        // callers still test the result after the check. The handle pointer must not be null here,
        // whereas Unchecked accepts null.
        AnimatorControllerPlayable* Checked(const PlayableHandle* handle)
        {
            PlayableHandleCheck(*handle, false);
            return dynamic_cast<AnimatorControllerPlayable*>(handle->Resolve());
        }

        // The parameter calls: no check, a handle that does not resolve answers nothing.
        AnimatorControllerPlayable* Unchecked(const PlayableHandle* handle)
        {
            return handle != nullptr ? dynamic_cast<AnimatorControllerPlayable*>(handle->Resolve()) : nullptr;
        }

        // Gives the unsigned id that the playable's parameter methods take; the bits are those of
        // the signed hash managed code sees.
        uint32_t Hash(const ScriptingStringArgument& name) { return (uint32_t)Animator::StringToHash(name.c_str()); }

        // The call's result reported as the controller playable reports it.
        template<class Call>
        int32_t ByName(const PlayableHandle* handle, ScriptingStringPtr name, Call call)
        {
            // The playable is looked up before the name is converted, so a dead handle costs no
            // string work and raises no report.
            AnimatorControllerPlayable* playable = Unchecked(handle);
            if (playable == nullptr)
                return 0;
            // Stays alive to the end of the function, because the hash and the error report both
            // read its characters.
            ScriptingStringArgument text(name);
            const int32_t result = call(*playable, Hash(text));
            // Every code but success is reported, kParameterControlledByCurve included;
            // CurveAnswer is the place where that code counts as a normal answer.
            if (result != kParameterSucceeded)
                playable->ReportParameterError(result, text.c_str());
            return result;
        }

        // Twin of ByName for callers that hold a hash. There is no name to show, so a failure is
        // reported with the id.
        template<class Call>
        int32_t ByID(const PlayableHandle* handle, int32_t id, Call call)
        {
            AnimatorControllerPlayable* playable = Unchecked(handle);
            if (playable == nullptr)
                return 0;
            const int32_t result = call(*playable, (uint32_t)id);
            // The text is built only on failure. It prints the signed id as managed code passed
            // it, so 0xFFFFFFFF shows as "Hash -1". The temporary string lives until the report
            // call has returned.
            if (result != kParameterSucceeded)
                playable->ReportParameterError(result, Format("Hash %d", id).c_str());
            return result;
        }

        // Collects the clip infos of one layer in a temporary array and copies them into a new
        // managed array. current chooses between the current and the next state. Without a
        // playable the list stays empty and an array of length 0 is requested, so that case takes
        // the same path as a layer with no clips.
        ScriptingArrayPtr ClipInfoArray(const PlayableHandle* handle, int32_t layer, bool current)
        {
            AnimatorControllerPlayable* playable = Checked(handle);
            dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
            if (playable != nullptr)
                playable->GetAnimatorClipInfo(layer, current, clips);
            const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
            // The elements are stored inline as values, so the element size is that of the native
            // struct and the managed struct must have the same layout. With no class lookup, a
            // null class is passed.
            ScriptingArrayPtr array = ScriptingArrayNew(lookup != nullptr ? lookup->animatorClipInfo : nullptr,
                                                        sizeof(AnimatorClipInfo), (int32_t)clips.size());
            // An empty array has no element 0 to take the address of, so the copy is skipped for
            // it as well as for a failed allocation.
            if (array != nullptr && !clips.empty())
                memcpy(ScriptingArrayElementAddress(array, sizeof(AnimatorClipInfo), 0), clips.data(),
                       clips.size() * sizeof(AnimatorClipInfo));
            return array;
        }

        // Shared end of the play and cross-fade calls. fixed tells whether time is a fixed time or
        // a normalized one. The callers take their arguments in another order: CrossFadeInternal
        // with duration 0.25, layer 1 and normalizedTime 0.5 arrives here as layer 1, fixed false,
        // time 0.5, duration 0.25.
        void Goto(const PlayableHandle* handle, int32_t stateHash, int32_t layer, bool fixed, float time, float duration)
        {
            if (AnimatorControllerPlayable* playable = Checked(handle))
                playable->GotoState(layer, (uint32_t)stateHash, fixed, time, duration, 0.0f);
        }

        // Stores a value in a managed object's field, found by name. sizeof(T) bytes are copied,
        // and T is deduced from the argument, so the native type must be exactly as wide as the
        // managed field; a wider one would overwrite what follows it.
        template<class T>
        void WriteField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
        {
            ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
            // A missing field gives -1 and is skipped, so the other fields of the object are still
            // filled.
            const int32_t offset = field != nullptr ? ScriptingFieldGetOffset(field) : -1;
            if (offset >= 0)
                memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
        }
    }

    // Answers a wrapper created on demand, or null when the handle gives no controller playable.
    ScriptingObjectPtr INTERNAL_CALL_GetAnimatorControllerInternal(const PlayableHandle* handle)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        return playable != nullptr ? GetOrCreateManagedWrapper(playable->GetController()) : nullptr;
    }

    // Uses the unchecked route, unlike the other layer calls, so a null or dead handle simply
    // answers 0.
    int32_t INTERNAL_CALL_GetLayerCountInternal(const PlayableHandle* handle)
    {
        AnimatorControllerPlayable* playable = Unchecked(handle);
        return playable != nullptr ? playable->GetLayerCount() : 0;
    }

    ScriptingStringPtr INTERNAL_CALL_GetLayerNameInternal(const PlayableHandle* handle, int32_t layer)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        // Without a playable the answer is an empty string, not null. A name returned as a
        // temporary lives until ScriptingStringNew has read it.
        return ScriptingStringNew(playable != nullptr ? playable->GetLayerName(layer).c_str() : "");
    }

    int32_t INTERNAL_CALL_GetLayerIndexInternal(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        ScriptingStringArgument text(name);
        // -1 cannot be mistaken for a layer, since 0 is a valid index.
        return playable != nullptr ? playable->GetLayerIndex(text.c_str()) : -1;
    }

    float INTERNAL_CALL_GetLayerWeightInternal(const PlayableHandle* handle, int32_t layer)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        // The fallback is -1, which differs from the weight 0 of a layer that is switched off.
        return playable != nullptr ? playable->GetLayerWeight(layer) : -1.0f;
    }

    void INTERNAL_CALL_SetLayerWeightInternal(const PlayableHandle* handle, int32_t layer, float weight)
    {
        if (AnimatorControllerPlayable* playable = Checked(handle))
            playable->SetLayerWeight(layer, weight);
    }

    // The record is returned as default-constructed when there is no playable, or when the
    // playable writes nothing into it. The next-state and transition queries below work the same
    // way.
    AnimatorStateInfo INTERNAL_CALL_GetCurrentAnimatorStateInfoInternal(const PlayableHandle* handle, int32_t layer)
    {
        AnimatorStateInfo info;
        if (AnimatorControllerPlayable* playable = Checked(handle))
            playable->GetAnimatorStateInfo(layer, kStateCurrent, info);
        return info;
    }

    AnimatorStateInfo INTERNAL_CALL_GetNextAnimatorStateInfoInternal(const PlayableHandle* handle, int32_t layer)
    {
        AnimatorStateInfo info;
        if (AnimatorControllerPlayable* playable = Checked(handle))
            playable->GetAnimatorStateInfo(layer, kStateNext, info);
        return info;
    }

    AnimatorTransitionInfo INTERNAL_CALL_GetAnimatorTransitionInfoInternal(const PlayableHandle* handle, int32_t layer)
    {
        AnimatorTransitionInfo info;
        if (AnimatorControllerPlayable* playable = Checked(handle))
            playable->GetAnimatorTransitionInfo(layer, info);
        return info;
    }

    ScriptingArrayPtr INTERNAL_CALL_GetCurrentAnimatorClipInfoInternal(const PlayableHandle* handle, int32_t layer)
    {
        return ClipInfoArray(handle, layer, true);
    }

    ScriptingArrayPtr INTERNAL_CALL_GetNextAnimatorClipInfoInternal(const PlayableHandle* handle, int32_t layer)
    {
        return ClipInfoArray(handle, layer, false);
    }

    // Fills a list the caller owns instead of allocating an array as ClipInfoArray does. The
    // handle is checked first, then the list, and only then are clips gathered. Without a playable
    // the list is still passed on, with a count of 0.
    void INTERNAL_CALL_GetAnimatorClipInfoInternal(ScriptingObjectPtr, const PlayableHandle* handle, int32_t layer,
                                                   ScriptingBool current, ScriptingObjectPtr list)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        ScriptingNullCheck(list);
        dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
        if (playable != nullptr)
            playable->GetAnimatorClipInfo(layer, ScriptingBoolToNative(current), clips);
        const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
        // As with the array version, elements are handed over as raw structs, so the managed
        // layout must match AnimatorClipInfo.
        FillResultsList(list, lookup != nullptr ? lookup->animatorClipInfo : nullptr, sizeof(AnimatorClipInfo), clips.data(),
                        (int32_t)clips.size());
    }

    // Lets managed code learn the number of clips without building them; -1 means there was no
    // playable, 0 that the layer has no clips.
    int32_t INTERNAL_CALL_GetAnimatorClipInfoCountInternal(const PlayableHandle* handle, int32_t layer, ScriptingBool current)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        return playable != nullptr ? playable->GetAnimatorClipInfoCount(layer, ScriptingBoolToNative(current)) : -1;
    }

    // Turns a hash back into text. The signed value is reinterpreted as unsigned, so -1 is looked
    // up as 4294967295. Without a playable the answer is an empty string.
    ScriptingStringPtr INTERNAL_CALL_ResolveHashInternal(const PlayableHandle* handle, int32_t hash)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        return ScriptingStringNew(playable != nullptr ? playable->ResolveHash((uint32_t)hash).c_str() : "");
    }

    ScriptingBool INTERNAL_CALL_IsInTransitionInternal(const PlayableHandle* handle, int32_t layer)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        return ScriptingBoolFromNative(playable != nullptr && playable->IsInTransition(layer));
    }

    int32_t INTERNAL_CALL_GetParameterCountInternal(const PlayableHandle* handle)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        // -1 separates a playable that is absent or not initialized from one that has no
        // parameters, which answers 0.
        if (playable == nullptr || !playable->IsInitialized())
            return -1;
        dynamic_array<AnimatorParameterRecord> parameters(kMemTempAlloc);
        // The count is taken from a full copy of the records, so calling this in a loop condition
        // repeats that work each time.
        playable->GetParameters(parameters);
        return (int32_t)parameters.size();
    }

    // Builds one managed object per native parameter record and returns them in the same order.
    // Without a playable the record list is empty, so an array of length 0 is requested.
    ScriptingArrayPtr INTERNAL_CALL_GetParametersArrayInternal(const PlayableHandle* handle)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        dynamic_array<AnimatorParameterRecord> parameters(kMemTempAlloc);
        if (playable != nullptr)
            playable->GetParameters(parameters);
        const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
        ScriptingClassPtr klass = lookup != nullptr ? lookup->animatorControllerParameter : nullptr;
        // The elements are references to objects, hence the pointer size, whereas the clip info
        // arrays hold their structs inline.
        ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(void*), (int32_t)parameters.size());
        // The null tests in the condition keep the loop from running at all when the array or the
        // class is missing.
        for (size_t i = 0; array != nullptr && klass != nullptr && i < parameters.size(); ++i)
        {
            const AnimatorParameterRecord& record = parameters[i];
            // When an object cannot be created its slot is left unset and the loop goes on, so
            // later parameters keep their index.
            ScriptingObjectPtr parameter = ScriptingObjectNew(klass);
            if (parameter == nullptr)
                continue;
            // The field names must match those of the managed class exactly, because a name that
            // is not found is skipped without an error.
            WriteField(parameter, klass, "m_Name", ScriptingStringNew(record.name));
            WriteField(parameter, klass, "m_Type", record.type);
            WriteField(parameter, klass, "m_DefaultFloat", record.defaultFloat);
            WriteField(parameter, klass, "m_DefaultInt", record.defaultInt);
            // Narrowed to one byte holding 0 or 1, so that WriteField copies a single byte into
            // the managed boolean.
            WriteField(parameter, klass, "m_DefaultBool", (uint8_t)(record.defaultBool ? 1 : 0));
            ScriptingArraySetElement(array, (int32_t)i, parameter);
        }
        return array;
    }

    // Needs no handle, since the hash depends on the name alone. A null name answers 0.
    int32_t StringToHash(ScriptingStringPtr name)
    {
        if (name == nullptr)
            return 0;
        ScriptingStringArgument text(name);
        return Animator::StringToHash(text.c_str());
    }

    void INTERNAL_CALL_CrossFadeInFixedTimeInternal(const PlayableHandle* handle, int32_t stateHash, float duration, int32_t layer,
                                                    float fixedTime)
    {
        Goto(handle, stateHash, layer, true, fixedTime, duration);
    }

    void INTERNAL_CALL_CrossFadeInternal(const PlayableHandle* handle, int32_t stateHash, float duration, int32_t layer,
                                         float normalizedTime)
    {
        Goto(handle, stateHash, layer, false, normalizedTime, duration);
    }

    void INTERNAL_CALL_PlayInFixedTimeInternal(const PlayableHandle* handle, int32_t stateHash, int32_t layer, float fixedTime)
    {
        // Playing is a cross-fade of duration 0.
        Goto(handle, stateHash, layer, true, fixedTime, 0.0f);
    }

    void INTERNAL_CALL_PlayInternal(const PlayableHandle* handle, int32_t stateHash, int32_t layer, float normalizedTime)
    {
        Goto(handle, stateHash, layer, false, normalizedTime, 0.0f);
    }

    ScriptingBool INTERNAL_CALL_HasStateInternal(const PlayableHandle* handle, int32_t layer, int32_t stateHash)
    {
        AnimatorControllerPlayable* playable = Checked(handle);
        return ScriptingBoolFromNative(playable != nullptr && playable->HasState(layer, (uint32_t)stateHash));
    }

    // [SECTION] Parameters
    void INTERNAL_CALL_SetFloatString(const PlayableHandle* handle, ScriptingStringPtr name, float value)
    {
        // The lambda captures by reference and is run before ByName returns, so the captured
        // locals are still alive. The result code is dropped here because ByName has already
        // reported a failure.
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.SetFloat(id, value); });
    }

    void INTERNAL_CALL_SetFloatID(const PlayableHandle* handle, int32_t id, float value)
    {
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.SetFloat(hash, value); });
    }

    float INTERNAL_CALL_GetFloatString(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        // The lambda writes here through the reference it captured. The 0 is what the caller gets
        // when the handle does not resolve or the getter writes nothing, so a 0 alone does not
        // prove that the parameter exists.
        float value = 0.0f;
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.GetFloat(id, value); });
        return value;
    }

    float INTERNAL_CALL_GetFloatID(const PlayableHandle* handle, int32_t id)
    {
        float value = 0.0f;
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.GetFloat(hash, value); });
        return value;
    }

    void INTERNAL_CALL_SetBoolString(const PlayableHandle* handle, ScriptingStringPtr name, ScriptingBool value)
    {
        // Any nonzero managed boolean is reduced to 1 before it is stored.
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.SetBool(id, value != 0 ? 1 : 0); });
    }

    void INTERNAL_CALL_SetBoolID(const PlayableHandle* handle, int32_t id, ScriptingBool value)
    {
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.SetBool(hash, value != 0 ? 1 : 0); });
    }

    ScriptingBool INTERNAL_CALL_GetBoolString(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        // The native getter writes a byte; comparing it with 0 afterwards makes any nonzero byte
        // read as true.
        uint8_t value = 0;
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.GetBool(id, value); });
        return ScriptingBoolFromNative(value != 0);
    }

    ScriptingBool INTERNAL_CALL_GetBoolID(const PlayableHandle* handle, int32_t id)
    {
        uint8_t value = 0;
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.GetBool(hash, value); });
        return ScriptingBoolFromNative(value != 0);
    }

    void INTERNAL_CALL_SetIntegerString(const PlayableHandle* handle, ScriptingStringPtr name, int32_t value)
    {
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.SetInteger(id, value); });
    }

    void INTERNAL_CALL_SetIntegerID(const PlayableHandle* handle, int32_t id, int32_t value)
    {
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.SetInteger(hash, value); });
    }

    int32_t INTERNAL_CALL_GetIntegerString(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        int32_t value = 0;
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.GetInteger(id, value); });
        return value;
    }

    int32_t INTERNAL_CALL_GetIntegerID(const PlayableHandle* handle, int32_t id)
    {
        int32_t value = 0;
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.GetInteger(hash, value); });
        return value;
    }

    void INTERNAL_CALL_SetTriggerString(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        // Triggers have no value to pass, so the id is the whole request; a failure is reported by
        // ByName as for the other types.
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.SetTrigger(id); });
    }

    void INTERNAL_CALL_SetTriggerID(const PlayableHandle* handle, int32_t id)
    {
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.SetTrigger(hash); });
    }

    void INTERNAL_CALL_ResetTriggerString(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        ByName(handle, name, [&](AnimatorControllerPlayable& p, uint32_t id) { return p.ResetTrigger(id); });
    }

    void INTERNAL_CALL_ResetTriggerID(const PlayableHandle* handle, int32_t id)
    {
        ByID(handle, id, [&](AnimatorControllerPlayable& p, uint32_t hash) { return p.ResetTrigger(hash); });
    }


    namespace
    {
        // True only for 16; what is neither 1 nor 16 is reported with the name.
        ScriptingBool CurveAnswer(AnimatorControllerPlayable* playable, uint32_t id, const char* name)
        {
            // No playable answers false without a report, in line with ByName and ByID.
            if (playable == nullptr)
                return 0;
            const int32_t result = playable->IsParameterControlledByCurve(id);
            // Both codes are regular answers here: success means the parameter is not driven by a
            // curve, the other that it is. ByName cannot be used, since it would report the second
            // as an error.
            if (result != kParameterSucceeded && result != kParameterControlledByCurve)
                playable->ReportParameterError(result, name);
            return ScriptingBoolFromNative(result == kParameterControlledByCurve);
        }
    }

    ScriptingBool INTERNAL_CALL_IsParameterControlledByCurveString(const PlayableHandle* handle, ScriptingStringPtr name)
    {
        // Converted before the handle is resolved, unlike in ByName, and kept alive here because
        // CurveAnswer may report the name.
        ScriptingStringArgument text(name);
        return CurveAnswer(Unchecked(handle), Hash(text), text.c_str());
    }

    ScriptingBool INTERNAL_CALL_IsParameterControlledByCurveID(const PlayableHandle* handle, int32_t id)
    {
        // The text is formatted on every call, even when nothing is reported, and lasts until
        // CurveAnswer returns.
        return CurveAnswer(Unchecked(handle), (uint32_t)id, Format("Hash %d", id).c_str());
    }
}
