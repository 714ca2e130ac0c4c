// Animation events to the scripts of a game object: the method by name, the argument its
// parameter takes, the managed AnimationEvent record, and the Animator's firing of a clip's
// crossed events.
#include <stddef.h>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // ECMA-335 element type codes of the parameters an event method may take.
    enum EventParameterElement : int32_t
    {
        kEventElementI4 = 8,
        kEventElementR4 = 12,
        kEventElementString = 14,
        kEventElementClass = 18,
    };

    // Who fired the event, as the managed record tells scripts.
    enum EventSource : int32_t
    {
        kEventSourceNone = 0,
        kEventSourceLegacyState = 1,
        kEventSourceAnimator = 2,
    };

    // The two placeholders take the event's function name first and the script's class name
    // second, the order CallEventMethod passes them in.
    const char* const kEventSignatureError =
        "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter "
        "can only be: string, float, int, enum, Object and AnimationEvent.";

    // The managed MorvaEngine.AnimationEvent after its object header.
    struct ManagedAnimationEventLayout
    {
        // Two pointers take 16 bytes on a 64-bit target, so time starts at 16. The string after it
        // needs 8-byte alignment and starts at 24, leaving 4 bytes of padding.
        void* header[2];
        float time;
        ScriptingStringPtr functionName;
        ScriptingStringPtr stringParameter;
        ScriptingObjectPtr objectReferenceParameter;
        float floatParameter;
        int32_t intParameter;
        int32_t messageOptions;
        int32_t source;
        ScriptingObjectPtr stateSender;
        AnimatorStateInfo stateInfo;
        AnimatorClipInfo clipInfo;
    };
    // NewManagedAnimationEvent writes through this struct straight into a managed object, so a
    // field that moves here without moving in the managed class would corrupt its neighbours. For
    // example, stateInfo at 72 takes 36 bytes, which puts clipInfo at 108.
    static_assert(offsetof(ManagedAnimationEventLayout, time) == 16 &&
                      offsetof(ManagedAnimationEventLayout, objectReferenceParameter) == 40 &&
                      offsetof(ManagedAnimationEventLayout, source) == 60 &&
                      offsetof(ManagedAnimationEventLayout, stateSender) == 64 &&
                      offsetof(ManagedAnimationEventLayout, stateInfo) == 72 &&
                      offsetof(ManagedAnimationEventLayout, clipInfo) == 108,
                  "the managed record's layout");

    // The arguments of one FireAnimationEvent call, bundled for the helpers. It owns nothing: the
    // reference and pointers are the caller's and must outlive the call. Every pointer may be
    // null.
    struct EventCall
    {
        const AnimationEvent& event;
        AnimationState* state;
        const AnimatorStateInfo* stateInfo;
        const AnimatorClipInfo* clipInfo;
    };

    // A new managed record of the event; null when the class is missing or smaller than
    // the layout. A legacy state's event carries the state's managed handle (made on first
    // use, held by the state); null when that class is missing.
    ScriptingObjectPtr NewManagedAnimationEvent(ScriptingClassPtr klass, const EventCall& call)
    {
        // The size check must come before the cast below: an instance smaller than the layout
        // would be written past its end.
        if (klass == nullptr || ScriptingClassGetInstanceSize(klass) < sizeof(ManagedAnimationEventLayout))
            return nullptr;
        ScriptingObjectPtr object = ScriptingObjectNew(klass);
        if (object == nullptr)
            return nullptr;
        ManagedAnimationEventLayout& fields = *reinterpret_cast<ManagedAnimationEventLayout*>(object);
        const AnimationEvent& e = call.event;
        fields.time = e.time;
        fields.functionName = ScriptingStringNew(e.functionName.c_str());
        fields.stringParameter = ScriptingStringNew(e.data.c_str());
        fields.objectReferenceParameter = ScriptingWrapperForInstanceID(e.objectReferenceParameter.GetInstanceID());
        fields.floatParameter = e.floatParameter;
        fields.intParameter = e.intParameter;
        fields.messageOptions = e.messageOptions;
        // The state is tested first, so an event that has both a state and clip info counts as
        // legacy. stateInfo has no say: an event with stateInfo alone is marked as having no
        // source.
        fields.source = call.state != nullptr        ? kEventSourceLegacyState
                        : call.clipInfo != nullptr   ? kEventSourceAnimator
                                                     : kEventSourceNone;
        ScriptingClassPtr stateClass = call.state != nullptr ? GetAnimationManagedClassLookup()->animationState : nullptr;
        fields.stateSender = stateClass != nullptr ? GetOrCreateTrackedReferenceWrapper(call.state->GetManagedReference(), stateClass) : nullptr;
        // Without Animator info the record gets default structs, whose fields are all zero, so
        // scripts read zeros instead of leftover data.
        fields.stateInfo = call.stateInfo != nullptr ? *call.stateInfo : AnimatorStateInfo();
        fields.clipInfo = call.clipInfo != nullptr ? *call.clipInfo : AnimatorClipInfo();
        return object;
    }

    // The argument the method's parameter takes; false for a signature events cannot call.
    bool AddEventArgument(ScriptingInvocation& invocation, ScriptingMethod method, const EventCall& call)
    {
        const int32_t count = ScriptingMethodGetParameterCount(method);
        // A method without parameters is called with no argument, and the event's parameters are
        // dropped.
        if (count == 0)
            return true;
        // Two or more parameters leave type null and are refused by the next test, so parameter 0
        // is only asked for when it is the sole one.
        ScriptingTypePtr type = count == 1 ? ScriptingMethodGetParameterType(method, 0) : nullptr;
        if (type == nullptr)
            return false;
        const AnimationEvent& e = call.event;
        const int32_t code = ScriptingTypeGetKind(type);
        ScriptingClassPtr klass = ScriptingClassFromType(type);
        // The element codes must match exactly, with no widening: a double or long parameter fits
        // no branch and ends in the final refusal. The AnimationEvent test precedes the general
        // class test because that class would otherwise be judged as an Object subclass. If its
        // record cannot be made, the method is still called, with null.
        if (code == kEventElementR4)
            invocation.AddFloat(e.floatParameter);
        else if (code == kEventElementI4)
            invocation.AddInt(e.intParameter);
        else if (code == kEventElementString)
            invocation.AddString(e.data.c_str());
        else if (klass != nullptr && klass == GetAnimationManagedClassLookup()->animationEvent)
            invocation.AddObject(NewManagedAnimationEvent(klass, call));
        else if (code == kEventElementClass && klass != nullptr && ScriptingClassIsSubclassOf(klass, GetCoreManagedClassLookup()->object))
        {
            // Null when the reference does not resolve; an object of another class does not fit.
            ScriptingObjectPtr object = ScriptingWrapperForInstanceID(e.objectReferenceParameter.GetInstanceID());
            // A parameter of a derived class only accepts instances of that class or its
            // subclasses. A mismatch is reported like a wrong signature and the method is not
            // called.
            if (object != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), klass))
                return false;
            invocation.AddObject(object);
        }
        else if (klass != nullptr && ScriptingClassIsEnum(klass))
            invocation.AddEnum(e.intParameter);
        else
            return false;
        return true;
    }

    void CallEventMethod(ManagedBehaviour& behaviour, ScriptingObjectPtr instance, ScriptingMethod method, const EventCall& call)
    {
        ScriptingInvocation invocation(instance, method);
        invocation.logContext = behaviour.GetInstanceID();
        // The argument is built before the restriction flags change, so this early return has
        // nothing to restore.
        if (!AddEventArgument(invocation, method, call))
        {
            ErrorStringObject(
                Format(kEventSignatureError, call.event.functionName.c_str(), behaviour.GetScriptClassName().c_str()).c_str(),
                behaviour.GetInstanceID());
            return;
        }
        // Scripts may not destroy what the animation systems are iterating.
        const int restrictions =
            SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = invocation.Invoke(exception);  // a thrown exception is logged
        // Puts back the flags that were set before, not zero, so nested events work: an inner
        // event fired from a receiver leaves the outer call's restriction in place. Invoke hands
        // exceptions back through its argument, so this line is reached after a throw too. It runs
        // before a coroutine is started.
        SetCallbackRestrictionFlags(restrictions);
        // The receiver may have changed its own component during the call, so the coroutine only
        // starts if the behaviour is still bound to the instance that was called.
        if (exception == nullptr && result != nullptr && behaviour.IsInstanceBoundTo(instance))
            StartCoroutineFromResult(behaviour, method, result);
    }
}

bool FireAnimationEvent(const AnimationEvent& event, Morva::Component& component, AnimationState* state,
                        const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // Activity is checked once per event. A receiver that deactivates the object does not keep
    // this event from the remaining components, but the next event stops here.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;

    const EventCall call{event, state, stateInfo, clipInfo};
    // Taken before any script runs, because the pointer itself cannot tell later whether the
    // object still exists.
    const InstanceID self = gameObject->GetInstanceID();
    const int32_t scriptTypeIndex = ::TypeOf<ManagedBehaviour>()->runtimeTypeIndex;
    // A receiver may add or remove components: re-read the count every turn.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The exact type index is compared, which is what makes the static_cast below valid.
        if (gameObject->GetComponentTypeIndexAtIndex(i) != scriptTypeIndex)
            continue;
        ManagedBehaviour& behaviour = *static_cast<ManagedBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        ScriptingMethod method = FindMethodByNameCached(ScriptingObjectGetClass(instance), event.functionName.c_str());
        // A script without the method is skipped silently; only a method with an unusable
        // signature logs an error.
        if (!method)
            continue;
        CallEventMethod(behaviour, instance, method, call);
        // Looks the object up by ID after each call and leaves before the loop condition would
        // touch a destroyed game object.
        if (Object::IDToPointer(self) == nullptr)
            break;
    }
    // True even when no script had the method or a call failed.
    return true;
}

// Collects the whole window first, then fires in the collected order. The state is null and
// clipInfo is not, so managed records name the Animator as source. The result of each firing is
// ignored.
void AnimationClip::FireAnimationEvents(const EventWindow& window, Morva::Component& animator) const
{
    dynamic_array<const AnimationEvent*> fired(kMemTempAlloc);
    CollectFiredEvents(window, fired);
    for (const AnimationEvent* event : fired)
        FireAnimationEvent(*event, animator, nullptr, &window.stateInfo, &window.clipInfo);
}
