/*
 * Forwards the playable classes' methods to engine internal calls, each named by its full
 * signature text, and registers the classes and their members at the end. The shared state is the
 * PlayableHandle in each playable: its address goes to the engine, which does the work, and the
 * wrappers here cache no results. Handle comparison and hashing are done locally on the handle's
 * two fields. State-playing methods funnel down: a state name is hashed, absent arguments are
 * filled in, and the longest hash overload calls a file-local helper that holds the internal call.
 * The signature text, the function pointer type and the argument order of a call have to be
 * changed together.
 */
#include "Managed/Api/Animation/Playables.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/List.h"

// The internal calls' names: the class, "::INTERNAL_CALL_", the member and the parameters,
// the handle by reference first.
#define MORVA_PLAYABLE_HANDLE "MorvaEngine.Experimental.Director.PlayableHandle&"
// Adjacent string literals are joined, so Class, Member and Rest must be literals, not variables.
// Rest is either empty or starts with its own comma, because nothing is put between it and the
// handle type. For Class "AnimationClipPlayable", Member "SetSpeed" and Rest ",System.Single" the
// text ends in
// "AnimationClipPlayable::INTERNAL_CALL_SetSpeed(MorvaEngine.Experimental.Director.PlayableHandle&,System.Single)".
#define MORVA_DIRECTOR_CALL(Class, Member, Rest) \
    "MorvaEngine.Experimental.Director." Class "::INTERNAL_CALL_" Member "(" MORVA_PLAYABLE_HANDLE Rest ")"
#define MORVA_CLIP_CALL(Member, Rest) MORVA_DIRECTOR_CALL("AnimationClipPlayable", Member, Rest)
#define MORVA_OFFSET_CALL(Member, Rest) MORVA_DIRECTOR_CALL("AnimationOffsetPlayable", Member, Rest)
#define MORVA_CONTROLLER_CALL(Member, Rest) MORVA_DIRECTOR_CALL("AnimatorControllerPlayable", Member, Rest)

namespace MorvaEngine::Experimental::Director
{
    namespace
    {
        using Handle = PlayableHandle;
        // Strings cross into the engine as plain object pointers, matching the QuoraxObject* in
        // the function types below. The caller's reference is taken by const reference, so no
        // second one is made for the conversion.
        QuoraxObject* O(const Ref<System::String>& s) { return s.GetObject(); }
    }

    // [SECTION] PlayableHandle
    bool PlayableHandle::IsValidInternal(PlayableHandle& playable)
    {
        // The handle goes by address, matching the "&" in the signature text, so the engine sees
        // the caller's own handle and not a copy.
        return QUORAX_ICALL("MorvaEngine.Experimental.Director.PlayableHandle::INTERNAL_CALL_IsValidInternal(" MORVA_PLAYABLE_HANDLE ")",
                            bool (*)(Handle*))(&playable);
    }

    // Equality for a boxed argument: null or an object of another class gives false instead of
    // throwing, and the rest is left to HandlesEqual.
    bool PlayableHandle::Equals(Ref<System::Object> p) const
    {
        // The null test has to come first, since the class is read through p. The class test in
        // turn guards the Unbox below, which needs a boxed PlayableHandle.
        if (p.Get() == nullptr || p->QuoraxGetClass() != ClassOf<PlayableHandle>())
            return false;
        return HandlesEqual(*this, Unbox<PlayableHandle>(p));
    }

    // Mixes the same two fields that HandlesEqual compares, so equal handles have equal hashes, as
    // hashed collections require. Different handles may still collide. With a handle hash of 12
    // and a version of 5 the result is 12 ^ 5 = 9. A field added to the comparison may be added
    // here, but a field used here must also be compared.
    int32_t PlayableHandle::GetHashCode() const { return quorax::collections::DefaultHash(m_Handle) ^ m_Version; }

    // Both fields must match: the same m_Handle with versions 1 and 2 counts as two different
    // handles.
    bool PlayableHandle::HandlesEqual(PlayableHandle lhs, PlayableHandle rhs)
    {
        // Compares the stored values only; the engine is not asked whether either handle is still
        // valid, so two equal stale handles compare equal.
        return lhs.m_Handle == rhs.m_Handle && lhs.m_Version == rhs.m_Version;
    }

    // [SECTION] AnimationClipPlayable
    Ref<AnimationClip> AnimationClipPlayable::GetAnimationClip()
    {
        // The internal call gives back an untyped object pointer; FromObject turns it into the
        // typed reference that scripts receive.
        return Ref<AnimationClip>::FromObject(QUORAX_ICALL(MORVA_CLIP_CALL("GetAnimationClip", ""), QuoraxObject* (*)(Handle*))(&handle));
    }

    // Read from the engine on each call, so a value set through another copy of the same handle is
    // not hidden by a cached one here.
    float AnimationClipPlayable::GetSpeed() { return QUORAX_ICALL(MORVA_CLIP_CALL("GetSpeed", ""), float (*)(Handle*))(&handle); }

    void AnimationClipPlayable::SetSpeed(float value)
    {
        // ",System.Single" in the text and float in the function type describe the same argument.
        // The cast is not checked against the text by the compiler, so a mismatch would pass wrong
        // data at run time.
        QUORAX_ICALL(MORVA_CLIP_CALL("SetSpeed", ",System.Single"), void (*)(Handle*, float))(&handle, value);
    }

    bool AnimationClipPlayable::GetApplyFootIK() { return QUORAX_ICALL(MORVA_CLIP_CALL("GetApplyFootIK", ""), bool (*)(Handle*))(&handle); }

    void AnimationClipPlayable::SetApplyFootIK(bool value)
    {
        // A System.Boolean in the signature pairs with a C++ bool in the function type; an int32
        // here would no longer describe the same argument.
        QUORAX_ICALL(MORVA_CLIP_CALL("SetApplyFootIK", ",System.Boolean"), void (*)(Handle*, bool))(&handle, value);
    }

    bool AnimationClipPlayable::GetRemoveStartOffset()
    {
        return QUORAX_ICALL(MORVA_CLIP_CALL("GetRemoveStartOffset", ""), bool (*)(Handle*))(&handle);
    }

    void AnimationClipPlayable::SetRemoveStartOffset(bool value)
    {
        QUORAX_ICALL(MORVA_CLIP_CALL("SetRemoveStartOffset", ",System.Boolean"), void (*)(Handle*, bool))(&handle, value);
    }

    // [SECTION] AnimationOffsetPlayable
    Vector3 AnimationOffsetPlayable::GetPosition()
    {
        // The engine returns the vector through a pointer, so storage must exist before the call.
        // Zeroing it keeps the result defined even if the call writes nothing.
        Vector3 value(0.0f, 0.0f, 0.0f);
        QUORAX_ICALL(MORVA_OFFSET_CALL("GetPosition", ",MorvaEngine.Vector3&"), void (*)(Handle*, Vector3*))(&handle, &value);
        return value;
    }

    // The parameter is this method's own copy, so handing its address to the engine cannot change
    // the caller's vector.
    void AnimationOffsetPlayable::SetPosition(Vector3 value)
    {
        QUORAX_ICALL(MORVA_OFFSET_CALL("SetPosition", ",MorvaEngine.Vector3&"), void (*)(Handle*, Vector3*))(&handle, &value);
    }

    Quaternion AnimationOffsetPlayable::GetRotation()
    {
        // All four components start at zero, which is not the identity rotation (0, 0, 0, 1). It
        // is only a defined starting value for the engine to overwrite.
        Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
        QUORAX_ICALL(MORVA_OFFSET_CALL("GetRotation", ",MorvaEngine.Quaternion&"), void (*)(Handle*, Quaternion*))(&handle, &value);
        return value;
    }

    // The components go to the engine as given; no normalizing is done on the way, so a quaternion
    // that is not of unit length arrives as such.
    void AnimationOffsetPlayable::SetRotation(Quaternion value)
    {
        QUORAX_ICALL(MORVA_OFFSET_CALL("SetRotation", ",MorvaEngine.Quaternion&"), void (*)(Handle*, Quaternion*))(&handle, &value);
    }

    // [SECTION] AnimatorControllerPlayable: parameters
    float AnimatorControllerPlayable::GetFloat(Ref<System::String> name)
    {
        // The name overload sends the string itself and does not hash it first, so the lookup by
        // name happens inside the engine. The two C++ overloads reach separately named calls, here
        // GetFloatString and GetFloatID.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetFloatString", ",System.String"), float (*)(Handle*, QuoraxObject*))(&handle, O(name));
    }

    float AnimatorControllerPlayable::GetFloat(int32_t id)
    {
        // The id is forwarded unchanged, with no check here that such a parameter exists or holds
        // a float.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetFloatID", ",System.Int32"), float (*)(Handle*, int32_t))(&handle, id);
    }

    void AnimatorControllerPlayable::SetFloat(Ref<System::String> name, float value)
    {
        // The value follows the name in both the text and the argument list. The same order,
        // handle, key, value, holds for the bool and integer setters.
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetFloatString", ",System.String,System.Single"), void (*)(Handle*, QuoraxObject*, float))(
            &handle, O(name), value);
    }

    void AnimatorControllerPlayable::SetFloat(int32_t id, float value)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetFloatID", ",System.Int32,System.Single"), void (*)(Handle*, int32_t, float))(&handle, id, value);
    }

    bool AnimatorControllerPlayable::GetBool(Ref<System::String> name)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetBoolString", ",System.String"), bool (*)(Handle*, QuoraxObject*))(&handle, O(name));
    }

    bool AnimatorControllerPlayable::GetBool(int32_t id)
    {
        // The ID form differs from the String form in two places, the member name and the second
        // parameter's type. Changing one without the other would read a pointer as a number or a
        // number as a pointer.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetBoolID", ",System.Int32"), bool (*)(Handle*, int32_t))(&handle, id);
    }

    void AnimatorControllerPlayable::SetBool(Ref<System::String> name, bool value)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetBoolString", ",System.String,System.Boolean"), void (*)(Handle*, QuoraxObject*, bool))(
            &handle, O(name), value);
    }

    void AnimatorControllerPlayable::SetBool(int32_t id, bool value)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetBoolID", ",System.Int32,System.Boolean"), void (*)(Handle*, int32_t, bool))(&handle, id, value);
    }

    int32_t AnimatorControllerPlayable::GetInteger(Ref<System::String> name)
    {
        // The integer accessors say "Integer" in the method and the call name alike, while the
        // signature text uses the type name System.Int32.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetIntegerString", ",System.String"), int32_t (*)(Handle*, QuoraxObject*))(&handle,
                                                                                                                          O(name));
    }

    int32_t AnimatorControllerPlayable::GetInteger(int32_t id)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetIntegerID", ",System.Int32"), int32_t (*)(Handle*, int32_t))(&handle, id);
    }

    void AnimatorControllerPlayable::SetInteger(Ref<System::String> name, int32_t value)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetIntegerString", ",System.String,System.Int32"), void (*)(Handle*, QuoraxObject*, int32_t))(
            &handle, O(name), value);
    }

    void AnimatorControllerPlayable::SetInteger(int32_t id, int32_t value)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetIntegerID", ",System.Int32,System.Int32"), void (*)(Handle*, int32_t, int32_t))(&handle, id,
                                                                                                                           value);
    }

    void AnimatorControllerPlayable::SetTrigger(Ref<System::String> name)
    {
        // A trigger call carries no value. Setting and resetting are two separate internal calls,
        // not one call with a flag.
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetTriggerString", ",System.String"), void (*)(Handle*, QuoraxObject*))(&handle, O(name));
    }

    void AnimatorControllerPlayable::SetTrigger(int32_t id)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetTriggerID", ",System.Int32"), void (*)(Handle*, int32_t))(&handle, id);
    }

    void AnimatorControllerPlayable::ResetTrigger(Ref<System::String> name)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("ResetTriggerString", ",System.String"), void (*)(Handle*, QuoraxObject*))(&handle, O(name));
    }

    void AnimatorControllerPlayable::ResetTrigger(int32_t id)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("ResetTriggerID", ",System.Int32"), void (*)(Handle*, int32_t))(&handle, id);
    }

    bool AnimatorControllerPlayable::IsParameterControlledByCurve(Ref<System::String> name)
    {
        // Overloads share one C++ name, but the engine's names carry the String or ID suffix at
        // the very end, after "ByCurve".
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("IsParameterControlledByCurveString", ",System.String"), bool (*)(Handle*, QuoraxObject*))(
            &handle, O(name));
    }

    bool AnimatorControllerPlayable::IsParameterControlledByCurve(int32_t id)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("IsParameterControlledByCurveID", ",System.Int32"), bool (*)(Handle*, int32_t))(&handle, id);
    }

    // [SECTION] AnimatorControllerPlayable: layers, states, parameter list
    int32_t AnimatorControllerPlayable::get_layerCount()
    {
        // The layer, state and parameter-list calls mostly carry an "Internal" suffix that the C++
        // method lacks, so the engine name cannot be derived from the method name alone.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetLayerCountInternal", ""), int32_t (*)(Handle*))(&handle);
    }

    Ref<System::String> AnimatorControllerPlayable::GetLayerName(int32_t layerIndex)
    {
        // The function type already returns QuoraxString*, so the reference is built straight from
        // it and FromObject is not needed, unlike the calls that return QuoraxObject*.
        return Ref<System::String>(
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetLayerNameInternal", ",System.Int32"), QuoraxString* (*)(Handle*, int32_t))(&handle,
                                                                                                                            layerIndex));
    }

    int32_t AnimatorControllerPlayable::GetLayerIndex(Ref<System::String> layerName)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetLayerIndexInternal", ",System.String"), int32_t (*)(Handle*, QuoraxObject*))(
            &handle, O(layerName));
    }

    float AnimatorControllerPlayable::GetLayerWeight(int32_t layerIndex)
    {
        // The layer index is not range-checked on this side; what an invalid index yields is
        // decided by the engine. The same holds for the other layer methods here.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetLayerWeightInternal", ",System.Int32"), float (*)(Handle*, int32_t))(&handle, layerIndex);
    }

    void AnimatorControllerPlayable::SetLayerWeight(int32_t layerIndex, float weight)
    {
        QUORAX_ICALL(MORVA_CONTROLLER_CALL("SetLayerWeightInternal", ",System.Int32,System.Single"), void (*)(Handle*, int32_t, float))(
            &handle, layerIndex, weight);
    }

    AnimatorStateInfo AnimatorControllerPlayable::GetCurrentAnimatorStateInfo(int32_t layerIndex)
    {
        // The record comes back by value, so the engine and this code must agree on its 36-byte
        // layout. A field added to AnimatorStateInfo breaks this call as well as the one for the
        // next state.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetCurrentAnimatorStateInfoInternal", ",System.Int32"),
                            AnimatorStateInfo (*)(Handle*, int32_t))(&handle, layerIndex);
    }

    AnimatorStateInfo AnimatorControllerPlayable::GetNextAnimatorStateInfo(int32_t layerIndex)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetNextAnimatorStateInfoInternal", ",System.Int32"),
                            AnimatorStateInfo (*)(Handle*, int32_t))(&handle, layerIndex);
    }

    // The engine's record is received in its Native form and then converted. Both forms are 24
    // bytes, but the any-state flag is an int32 in one and a bool in the other, so matching sizes
    // alone do not make them interchangeable.
    AnimatorTransitionInfo AnimatorControllerPlayable::GetAnimatorTransitionInfo(int32_t layerIndex)
    {
        return AnimatorTransitionInfo::FromNative(QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetAnimatorTransitionInfoInternal", ",System.Int32"),
                                                               AnimatorTransitionInfo::Native (*)(Handle*, int32_t))(&handle, layerIndex));
    }

    Ref<AnimatorControllerPlayable::ClipInfos> AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layerIndex)
    {
        // This form takes its result object from the engine. The overload with a list lets the
        // caller supply the container instead, which allows one list to be passed again on later
        // calls.
        return Ref<ClipInfos>::FromObject(QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetCurrentAnimatorClipInfoInternal", ",System.Int32"),
                                                       QuoraxObject* (*)(Handle*, int32_t))(&handle, layerIndex));
    }

    Ref<AnimatorControllerPlayable::ClipInfos> AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layerIndex)
    {
        return Ref<ClipInfos>::FromObject(QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetNextAnimatorClipInfoInternal", ",System.Int32"),
                                                       QuoraxObject* (*)(Handle*, int32_t))(&handle, layerIndex));
    }

    // Shares FillClipInfo with the next-state version; the flag true selects the current state and
    // false the next one.
    void AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int32_t layerIndex, Ref<ClipInfoList> clips)
    {
        FillClipInfo(layerIndex, true, clips);
    }

    void AnimatorControllerPlayable::GetNextAnimatorClipInfo(int32_t layerIndex, Ref<ClipInfoList> clips)
    {
        FillClipInfo(layerIndex, false, clips);
    }

    // Common path of both list overloads. A null list raises ArgumentNullException before the
    // engine is called; the layer index is passed on unchecked.
    void AnimatorControllerPlayable::FillClipInfo(int32_t layerIndex, bool current, Ref<ClipInfoList> clips)
    {
        if (clips.Get() == nullptr)
            Throw(New<System::ArgumentNullException>(ApiTexts::ClipInfoListNull()));
        // The text is written out because this call takes the playable object itself ahead of the
        // handle, an order the macros cannot produce. The arguments are therefore this, the
        // handle, the layer, the flag and the list, and the list travels as a plain System.Object.
        QUORAX_ICALL("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::INTERNAL_CALL_GetAnimatorClipInfoInternal("
                     "MorvaEngine.Experimental.Director.AnimatorControllerPlayable," MORVA_PLAYABLE_HANDLE
                     ",System.Int32,System.Boolean,System.Object)",
                     void (*)(QuoraxObject*, Handle*, int32_t, bool, QuoraxObject*))(this, &handle, layerIndex, current, clips.GetObject());
    }

    int32_t AnimatorControllerPlayable::GetCurrentAnimatorClipInfoCount(int32_t layerIndex)
    {
        // One engine call serves both counts, with the last argument choosing: true here for the
        // current state, false in the method for the next state.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetAnimatorClipInfoCountInternal", ",System.Int32,System.Boolean"),
                            int32_t (*)(Handle*, int32_t, bool))(&handle, layerIndex, true);
    }

    int32_t AnimatorControllerPlayable::GetNextAnimatorClipInfoCount(int32_t layerIndex)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetAnimatorClipInfoCountInternal", ",System.Int32,System.Boolean"),
                            int32_t (*)(Handle*, int32_t, bool))(&handle, layerIndex, false);
    }

    bool AnimatorControllerPlayable::IsInTransition(int32_t layerIndex)
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("IsInTransitionInternal", ",System.Int32"), bool (*)(Handle*, int32_t))(&handle, layerIndex);
    }

    Ref<System::String> AnimatorControllerPlayable::ResolveHash(int32_t hash)
    {
        // Goes from a hash back to a string, the opposite direction to StringToHash. It needs the
        // handle, whereas StringToHash does not.
        return Ref<System::String>(
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("ResolveHashInternal", ",System.Int32"), QuoraxString* (*)(Handle*, int32_t))(&handle, hash));
    }

    bool AnimatorControllerPlayable::HasState(int32_t layerIndex, int32_t stateID)
    {
        // Both arguments are int32, so swapping layer and state would still compile. The layer
        // comes first.
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("HasStateInternal", ",System.Int32,System.Int32"), bool (*)(Handle*, int32_t, int32_t))(
            &handle, layerIndex, stateID);
    }

    int32_t AnimatorControllerPlayable::get_parameterCount()
    {
        return QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetParameterCountInternal", ""), int32_t (*)(Handle*))(&handle);
    }

    // Fetches the whole parameter array from the engine on each call and then picks one element. A
    // loop over 10 parameters therefore fetches the array 10 times.
    Ref<AnimatorControllerParameter> AnimatorControllerPlayable::GetParameter(int32_t index)
    {
        Ref<Array<Ref<AnimatorControllerParameter>>> parameters = Ref<Array<Ref<AnimatorControllerParameter>>>::FromObject(
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetParametersArrayInternal", ""), QuoraxObject* (*)(Handle*))(&handle));
        // The bound is the length of the array just fetched, not get_parameterCount, so the test
        // and the access below use the same data. With 3 parameters, 0 to 2 pass, while -1 and 3
        // throw IndexOutOfRangeException.
        if (index < 0 || index >= parameters->get_Length())
            Throw(New<System::IndexOutOfRangeException>(ApiTexts::ParameterIndexOutOfRange()));
        return parameters->at(index);
    }

    // The parameter has the same name as the member and hides it, so the controller returned
    // belongs to the handle passed in.
    Ref<RuntimeAnimatorController> AnimatorControllerPlayable::GetAnimatorControllerInternal(PlayableHandle& handle)
    {
        return Ref<RuntimeAnimatorController>::FromObject(
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("GetAnimatorControllerInternal", ""), QuoraxObject* (*)(Handle*))(&handle));
    }

    // The only call of this class without a handle: the hash depends on the name alone, so it can
    // be computed once and reused for any playable. Its text also has no INTERNAL_CALL_ prefix,
    // which is why the macro is not used.
    int32_t AnimatorControllerPlayable::StringToHash(Ref<System::String> name)
    {
        return QUORAX_ICALL("MorvaEngine.Experimental.Director.AnimatorControllerPlayable::StringToHash(System.String)",
                            int32_t (*)(QuoraxObject*))(O(name));
    }

    // [SECTION] AnimatorControllerPlayable: playing states
    namespace
    {
        using CrossFadeCall = void (*)(Handle*, int32_t, float, int32_t, float);
        using PlayCall = void (*)(Handle*, int32_t, int32_t, float);

        // Every CrossFadeInFixedTime overload ends here. The argument order is hash, duration,
        // layer, time; since int32 and float convert to each other implicitly, a swapped duration
        // and layer would compile and a duration of 0.25 would become layer 0.
        void CrossFadeInFixedTimeInternal(Handle& h, int32_t hash, float duration, int32_t layer, float fixedTime)
        {
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("CrossFadeInFixedTimeInternal", ",System.Int32,System.Single,System.Int32,System.Single"),
                         CrossFadeCall)(&h, hash, duration, layer, fixedTime);
        }
        // Takes the same argument types as the fixed-time helper and shares its function type, but
        // its last float is a normalized time.
        void CrossFadeInternal(Handle& h, int32_t hash, float duration, int32_t layer, float normalizedTime)
        {
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("CrossFadeInternal", ",System.Int32,System.Single,System.Int32,System.Single"), CrossFadeCall)(
                &h, hash, duration, layer, normalizedTime);
        }
        // The Play helpers have no duration, so the layer directly follows the hash.
        void PlayInFixedTimeInternal(Handle& h, int32_t hash, int32_t layer, float fixedTime)
        {
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("PlayInFixedTimeInternal", ",System.Int32,System.Int32,System.Single"), PlayCall)(&h, hash, layer,
                                                                                                                           fixedTime);
        }
        // Every Play overload ends here; it differs from the helper above in the engine call and
        // in the unit of its last argument.
        void PlayInternal(Handle& h, int32_t hash, int32_t layer, float normalizedTime)
        {
            QUORAX_ICALL(MORVA_CONTROLLER_CALL("PlayInternal", ",System.Int32,System.Int32,System.Single"), PlayCall)(&h, hash, layer,
                                                                                                                normalizedTime);
        }
    }

    // StringToHash returns an int32, so this picks the hash overload and does not call itself.
    // Layer and time are filled in as -1 and 0.0f: a state name with duration 0.25 becomes hash,
    // 0.25, -1, 0.0.
    void AnimatorControllerPlayable::CrossFadeInFixedTime(Ref<System::String> stateName, float transitionDuration)
    {
        CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, -1, 0.0f);
    }
    void AnimatorControllerPlayable::CrossFadeInFixedTime(Ref<System::String> stateName, float transitionDuration, int32_t layer)
    {
        CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, layer, 0.0f);
    }
    // Nothing is defaulted here; only the name is replaced by its hash.
    void AnimatorControllerPlayable::CrossFadeInFixedTime(Ref<System::String> stateName, float transitionDuration, int32_t layer, float fixedTime)
    {
        CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, layer, fixedTime);
    }
    // The fixed-time default is 0.0f in this family, where CrossFade, PlayInFixedTime and Play use
    // kNoTime. The defaults are not interchangeable.
    void AnimatorControllerPlayable::CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration)
    {
        CrossFadeInFixedTime(stateNameHash, transitionDuration, -1, 0.0f);
    }
    void AnimatorControllerPlayable::CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer)
    {
        CrossFadeInFixedTime(stateNameHash, transitionDuration, layer, 0.0f);
    }
    // The one overload of this name that reaches the engine. The shorter ones all pass through it,
    // so a change made here covers them too.
    void AnimatorControllerPlayable::CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer, float fixedTime)
    {
        CrossFadeInFixedTimeInternal(handle, stateNameHash, transitionDuration, layer, fixedTime);
    }

    // Same forwarding as the fixed-time family, but an omitted time becomes kNoTime and not 0, so
    // the engine can tell "no time given" from "start at the beginning".
    void AnimatorControllerPlayable::CrossFade(Ref<System::String> stateName, float transitionDuration)
    {
        CrossFade(StringToHash(stateName), transitionDuration, -1, kNoTime);
    }
    void AnimatorControllerPlayable::CrossFade(Ref<System::String> stateName, float transitionDuration, int32_t layer)
    {
        CrossFade(StringToHash(stateName), transitionDuration, layer, kNoTime);
    }
    void AnimatorControllerPlayable::CrossFade(Ref<System::String> stateName, float transitionDuration, int32_t layer, float normalizedTime)
    {
        CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
    }
    void AnimatorControllerPlayable::CrossFade(int32_t stateNameHash, float transitionDuration)
    {
        CrossFade(stateNameHash, transitionDuration, -1, kNoTime);
    }
    // The layer is the caller's, and only the time is defaulted.
    void AnimatorControllerPlayable::CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer)
    {
        CrossFade(stateNameHash, transitionDuration, layer, kNoTime);
    }
    // An explicit 0.0f passes through as a real time and is not turned into kNoTime.
    void AnimatorControllerPlayable::CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer, float normalizedTime)
    {
        CrossFadeInternal(handle, stateNameHash, transitionDuration, layer, normalizedTime);
    }

    // Supplies two defaults, layer -1 and kNoTime, after hashing the name. Unlike
    // CrossFadeInFixedTime, the omitted time is not 0.
    void AnimatorControllerPlayable::PlayInFixedTime(Ref<System::String> stateName) { PlayInFixedTime(StringToHash(stateName), -1, kNoTime); }
    void AnimatorControllerPlayable::PlayInFixedTime(Ref<System::String> stateName, int32_t layer)
    {
        PlayInFixedTime(StringToHash(stateName), layer, kNoTime);
    }
    void AnimatorControllerPlayable::PlayInFixedTime(Ref<System::String> stateName, int32_t layer, float fixedTime)
    {
        PlayInFixedTime(StringToHash(stateName), layer, fixedTime);
    }
    void AnimatorControllerPlayable::PlayInFixedTime(int32_t stateNameHash) { PlayInFixedTime(stateNameHash, -1, kNoTime); }
    void AnimatorControllerPlayable::PlayInFixedTime(int32_t stateNameHash, int32_t layer) { PlayInFixedTime(stateNameHash, layer, kNoTime); }
    // Final step for this family; the time is handed on without conversion, since the choice of
    // helper is what tells the engine it is not normalized.
    void AnimatorControllerPlayable::PlayInFixedTime(int32_t stateNameHash, int32_t layer, float fixedTime)
    {
        PlayInFixedTimeInternal(handle, stateNameHash, layer, fixedTime);
    }

    // Hashes the name on each call. Code that plays the same state often can hash it once and use
    // the int32 overloads, which do no string work.
    void AnimatorControllerPlayable::Play(Ref<System::String> stateName) { Play(StringToHash(stateName), -1, kNoTime); }
    void AnimatorControllerPlayable::Play(Ref<System::String> stateName, int32_t layer) { Play(StringToHash(stateName), layer, kNoTime); }
    void AnimatorControllerPlayable::Play(Ref<System::String> stateName, int32_t layer, float normalizedTime)
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void AnimatorControllerPlayable::Play(int32_t stateNameHash) { Play(stateNameHash, -1, kNoTime); }
    // The second argument is a layer, not a time. Calling this with a hash and 0.5f would convert
    // 0.5f to layer 0, so giving a time requires the three-argument form.
    void AnimatorControllerPlayable::Play(int32_t stateNameHash, int32_t layer) { Play(stateNameHash, layer, kNoTime); }
    void AnimatorControllerPlayable::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
    {
        PlayInternal(handle, stateNameHash, layer, normalizedTime);
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Fails the build if a base class or an earlier field moves the handle, because the engine
    // would then read other bytes as the handle. The warning is silenced around it because
    // offsetof is applied here to a class that is not of standard layout.
    static_assert(offsetof(AnimationPlayable, handle) == 16, "the engine reads the node playables' handle at 16");
#pragma GCC diagnostic pop
}

namespace Director = MorvaEngine::Experimental::Director;
using StringRef = quorax::Ref<System::String>;

// Lists what the runtime is told about the type. IsValidInternal and HandlesEqual are entered as
// private, while IsValid, Equals and GetHashCode take no such flag.
QUORAX_REGISTER(Director::PlayableHandle, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Handle, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Version, QUORAX_PRIVATE);
    QUORAX_METHOD(IsValid);
    QUORAX_METHOD(IsValidInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(HandlesEqual, QUORAX_PRIVATE);
}

// Registers data only: each field is private and no method is listed.
QUORAX_REGISTER(Director::FrameData, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_FrameID, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DeltaTime, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Weight, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EffectiveWeight, QUORAX_PRIVATE);
    QUORAX_FIELD(m_EffectiveSpeed, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Flags, QUORAX_PRIVATE);
}

QUORAX_REGISTER(Director::AnimationPlayable, MorvaEngine::kImage)
{
    // The handle is entered here; the clip, mixer, offset and controller registrations below list
    // no handle field of their own.
    QUORAX_FIELD(handle, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(Director::AnimationClipPlayable, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetAnimationClip);
    QUORAX_METHOD(GetSpeed);
    QUORAX_METHOD(SetSpeed);
    QUORAX_METHOD(GetApplyFootIK);
    QUORAX_METHOD(SetApplyFootIK);
    QUORAX_METHOD(GetRemoveStartOffset);
    QUORAX_METHOD(SetRemoveStartOffset);
}

// Only a constructor is listed, as this class registers no calls of its own; the same goes for the
// plain mixer below.
QUORAX_REGISTER(Director::AnimationLayerMixerPlayable, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(Director::AnimationMixerPlayable, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(Director::AnimationOffsetPlayable, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetPosition);
    QUORAX_METHOD(SetPosition);
    QUORAX_METHOD(GetRotation);
    QUORAX_METHOD(SetRotation);
}

// Names with several forms need QUORAX_OVERLOAD with a full signature, since the name alone would
// be ambiguous in C++. Giving a second form to a name listed with QUORAX_METHOD means changing
// that entry too. FillClipInfo is an internal helper and is not registered.
QUORAX_REGISTER(Director::AnimatorControllerPlayable, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(GetFloat, float(StringRef));
    QUORAX_OVERLOAD(GetFloat, float(int32_t));
    QUORAX_OVERLOAD(SetFloat, void(StringRef, float));
    QUORAX_OVERLOAD(SetFloat, void(int32_t, float));
    QUORAX_OVERLOAD(GetBool, bool(StringRef));
    QUORAX_OVERLOAD(GetBool, bool(int32_t));
    QUORAX_OVERLOAD(SetBool, void(StringRef, bool));
    QUORAX_OVERLOAD(SetBool, void(int32_t, bool));
    QUORAX_OVERLOAD(GetInteger, int32_t(StringRef));
    QUORAX_OVERLOAD(GetInteger, int32_t(int32_t));
    QUORAX_OVERLOAD(SetInteger, void(StringRef, int32_t));
    QUORAX_OVERLOAD(SetInteger, void(int32_t, int32_t));
    QUORAX_OVERLOAD(SetTrigger, void(StringRef));
    QUORAX_OVERLOAD(SetTrigger, void(int32_t));
    QUORAX_OVERLOAD(ResetTrigger, void(StringRef));
    QUORAX_OVERLOAD(ResetTrigger, void(int32_t));
    QUORAX_OVERLOAD(IsParameterControlledByCurve, bool(StringRef));
    QUORAX_OVERLOAD(IsParameterControlledByCurve, bool(int32_t));
    QUORAX_METHOD(get_layerCount);
    QUORAX_METHOD(GetLayerName);
    QUORAX_METHOD(GetLayerIndex);
    QUORAX_METHOD(GetLayerWeight);
    QUORAX_METHOD(SetLayerWeight);
    QUORAX_METHOD(GetCurrentAnimatorStateInfo);
    QUORAX_METHOD(GetNextAnimatorStateInfo);
    QUORAX_METHOD(GetAnimatorTransitionInfo);
    // The two forms differ in return type as well as parameters, and both parts belong to the
    // signature that selects the overload.
    QUORAX_OVERLOAD(GetCurrentAnimatorClipInfo, Ref<Director::AnimatorControllerPlayable::ClipInfos>(int32_t));
    QUORAX_OVERLOAD(GetCurrentAnimatorClipInfo, void(int32_t, Ref<Director::AnimatorControllerPlayable::ClipInfoList>));
    QUORAX_OVERLOAD(GetNextAnimatorClipInfo, Ref<Director::AnimatorControllerPlayable::ClipInfos>(int32_t));
    QUORAX_OVERLOAD(GetNextAnimatorClipInfo, void(int32_t, Ref<Director::AnimatorControllerPlayable::ClipInfoList>));
    QUORAX_METHOD(GetCurrentAnimatorClipInfoCount);
    QUORAX_METHOD(GetNextAnimatorClipInfoCount);
    QUORAX_METHOD(IsInTransition);
    QUORAX_METHOD(ResolveHash);
    QUORAX_METHOD(HasState);
    QUORAX_METHOD(get_parameterCount);
    QUORAX_METHOD(GetParameter);
    QUORAX_METHOD(GetAnimatorControllerInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(StringToHash);
    // Each overload has its own entry, so the shorter forms with defaults are registered
    // separately and not derived from the longest one.
    QUORAX_OVERLOAD(CrossFadeInFixedTime, void(StringRef, float));
    QUORAX_OVERLOAD(CrossFadeInFixedTime, void(StringRef, float, int32_t));
    QUORAX_OVERLOAD(CrossFadeInFixedTime, void(StringRef, float, int32_t, float));
    QUORAX_OVERLOAD(CrossFadeInFixedTime, void(int32_t, float));
    QUORAX_OVERLOAD(CrossFadeInFixedTime, void(int32_t, float, int32_t));
    QUORAX_OVERLOAD(CrossFadeInFixedTime, void(int32_t, float, int32_t, float));
    QUORAX_OVERLOAD(CrossFade, void(StringRef, float));
    QUORAX_OVERLOAD(CrossFade, void(StringRef, float, int32_t));
    QUORAX_OVERLOAD(CrossFade, void(StringRef, float, int32_t, float));
    QUORAX_OVERLOAD(CrossFade, void(int32_t, float));
    QUORAX_OVERLOAD(CrossFade, void(int32_t, float, int32_t));
    QUORAX_OVERLOAD(CrossFade, void(int32_t, float, int32_t, float));
    QUORAX_OVERLOAD(PlayInFixedTime, void(StringRef));
    QUORAX_OVERLOAD(PlayInFixedTime, void(StringRef, int32_t));
    QUORAX_OVERLOAD(PlayInFixedTime, void(StringRef, int32_t, float));
    QUORAX_OVERLOAD(PlayInFixedTime, void(int32_t));
    QUORAX_OVERLOAD(PlayInFixedTime, void(int32_t, int32_t));
    QUORAX_OVERLOAD(PlayInFixedTime, void(int32_t, int32_t, float));
    QUORAX_OVERLOAD(Play, void(StringRef));
    QUORAX_OVERLOAD(Play, void(StringRef, int32_t));
    QUORAX_OVERLOAD(Play, void(StringRef, int32_t, float));
    QUORAX_OVERLOAD(Play, void(int32_t));
    QUORAX_OVERLOAD(Play, void(int32_t, int32_t));
    QUORAX_OVERLOAD(Play, void(int32_t, int32_t, float));
}

// This class and NodePlayable each register their own field called m_Handle together with a
// get_handle accessor, whereas AnimationPlayable's field is called handle.
QUORAX_REGISTER(Director::Playable, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Handle, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_handle);
}

QUORAX_REGISTER(Director::NodePlayable, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Handle, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_handle);
}

// Registers a constructor and methods but no field; a field added to the class would need its own
// entry here to be listed.
QUORAX_REGISTER(Director::ScriptPlayable, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PrepareFrame);
    QUORAX_METHOD(ProcessFrame);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnPlayStateChanged);
    QUORAX_METHOD(OnGraphStart);
    QUORAX_METHOD(OnGraphStop);
}
