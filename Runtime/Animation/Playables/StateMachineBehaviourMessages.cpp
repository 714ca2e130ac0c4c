/*
 * Delivers animator state and state machine messages to managed behaviours. One table ties each
 * message to a script method row, a method name and a parameter form; registration, validation and
 * dispatch all work from it. The two send functions pack their arguments and go through one
 * dispatcher, which finds the behaviour range for a hash and layer, then invokes the matching
 * method on the enabled behaviours in it. The argument order pushed there must match the order the
 * signature checks accept. Callbacks may uninitialise the sender, so its state is tested again
 * before each behaviour.
 */
#include "Runtime/Animation/Playables/StateMachineBehaviourMessages.h"

#include <stddef.h>

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    const char kUnknownMessageWarning[] = "Unknow Message ID: %x";
    // Counts without the optional trailing controller playable: animator, state info and layer for
    // a state message; animator and path hash for a state machine message.
    const int32_t kStateMessageParameterCount = 3;
    const int32_t kStateMachineMessageParameterCount = 2;

    struct BehaviourMethodRow
    {
        int32_t message;
        int row;
        const char* name;
        bool stateForm;
    };

    // The row numbers index the behaviour's method cache, so registration and dispatch must both
    // take them from here. The last column selects which parameter list a method is checked
    // against.
    const BehaviourMethodRow kBehaviourMethodRows[] = {
        { kBehaviourMessageStateEnter, kScriptMethodOnStateEnter, "OnStateEnter", true },
        { kBehaviourMessageStateExit, kScriptMethodOnStateEnter + 1, "OnStateExit", true },
        { kBehaviourMessageStateUpdate, kScriptMethodOnStateEnter + 2, "OnStateUpdate", true },
        { kBehaviourMessageStateMove, kScriptMethodOnStateEnter + 3, "OnStateMove", true },
        { kBehaviourMessageStateIK, kScriptMethodOnStateEnter + 4, "OnStateIK", true },
        { kBehaviourMessageStateMachineEnter, kScriptMethodOnStateEnter + 5, "OnStateMachineEnter", false },
        { kBehaviourMessageStateMachineExit, kScriptMethodOnStateMachineExit, "OnStateMachineExit", false },
    };
    // The offsets above are written by hand and rely on consecutive rows. A row added or removed
    // between the two named ends fails the build here instead of shifting messages onto the wrong
    // methods.
    static_assert(kScriptMethodOnStateEnter + 6 == kScriptMethodOnStateMachineExit);

    // Exact match, not a bit test: a combined mask is not split into its messages, so callers pass
    // one message at a time. Null means no row has that value.
    const BehaviourMethodRow* FindMethodRow(int32_t message)
    {
        for (const BehaviourMethodRow& row : kBehaviourMethodRows)
            if (row.message == message)
                return &row;
        return nullptr;
    }

    // The parameter takes the expected class: the same class or one of its bases.
    bool ParameterTakes(ScriptingMethod method, int32_t index, ScriptingClassPtr expected)
    {
        // The direction matters: a parameter declared as a base of the expected class can receive
        // the argument, one declared as a derived class cannot. An unresolved class on either side
        // counts as a refusal.
        ScriptingTypePtr type = ScriptingMethodGetParameterType(method, index);
        ScriptingClassPtr klass = type != nullptr ? ScriptingClassFromType(type) : nullptr;
        return klass != nullptr && expected != nullptr && (klass == expected || ScriptingClassIsSubclassOf(expected, klass));
    }

    // Accepts the base list or the base list and the controller playable; the do-nothing
    // methods of StateMachineBehaviour itself do not count. Refusals are silent.
    ScriptingMethod CheckBehaviourMethod(ScriptingMethod method, uint8_t& flags, bool stateForm)
    {
        flags = 0;
        const AnimationManagedClassLookup* animation = GetAnimationManagedClassLookup();
        const ManagedManager* manager = GetManagedManagerIfExists();
        // A behaviour that does not override a message resolves to the base class method;
        // answering an empty method for it spares a managed call that would do nothing.
        if (animation == nullptr || manager == nullptr || ScriptingMethodGetClass(method) == animation->stateMachineBehaviour)
            return ScriptingMethod();
        // Both lists follow the order in which Dispatch adds the arguments, with the playable last
        // because it is the optional one. Change them together.
        const ScriptingClassPtr stateExpected[] = { animation->animator, animation->animatorStateInfo, manager->GetCommonClasses().int32,
                                                    animation->animatorControllerPlayable };
        const ScriptingClassPtr machineExpected[] = { animation->animator, manager->GetCommonClasses().int32,
                                                      animation->animatorControllerPlayable };
        const ScriptingClassPtr* expected = stateForm ? stateExpected : machineExpected;
        const int32_t base = stateForm ? kStateMessageParameterCount : kStateMachineMessageParameterCount;
        const int32_t count = ScriptingMethodGetParameterCount(method);
        // State methods may have 3 or 4 parameters, state machine methods 2 or 3. This also keeps
        // the loop below inside the chosen list, which has exactly base + 1 entries.
        if (count != base && count != base + 1)
            return ScriptingMethod();
        for (int32_t i = 0; i < count; ++i)
            if (!ParameterTakes(method, i, expected[i]))
                return ScriptingMethod();
        return method;
    }

    ScriptingMethod CheckStateMethod(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr, Object*)
    {
        return CheckBehaviourMethod(method, flags, true);
    }

    ScriptingMethod CheckStateMachineMethod(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr, Object*)
    {
        return CheckBehaviourMethod(method, flags, false);
    }

    struct MessageArguments
    {
        const AnimatorStateInfo* state;  // null for state machine messages
        int32_t value;                   // the layer, or the state machine path hash
        int32_t baseCount;
    };

    // True when at least one behaviour's method ran without an exception. A missing sender, list,
    // description or range gives false without a warning.
    bool Dispatch(const BehaviourMessageRecord& record, uint32_t hash, int32_t layer, int32_t message, const MessageArguments& arguments)
    {
        IStateMachineBehaviourSender* sender = record.m_Sender;
        if (sender == nullptr)
            return false;
        const dynamic_array<PPtr<ManagedBehaviour>>* behaviours = sender->GetBehaviours();
        const StateMachineBehaviourVectorDescription* description = sender->GetBehaviourDescription();
        if (behaviours == nullptr || description == nullptr)
            return false;
        const StateMachineBehaviourRange* range = FindBehaviourRange(*description, hash, layer);
        if (range == nullptr)
            return false;
        const InstanceID animatorID = record.m_Animator != nullptr ? record.m_Animator->GetInstanceID() : InstanceID();
        const dynamic_array<uint32_t>& indices = description->m_StateMachineBehaviourIndices;
        bool handled = false;
        for (uint32_t k = 0; k < range->second.m_Count; ++k)
        {
            // An earlier callback in this loop can leave the sender uninitialised, so this comes
            // before the lists are read again.
            if (!sender->IsInitialized())
                break;
            // Added in 64 bits so the sum cannot wrap: a start of 4294967295 with k = 1 would
            // become 0 in 32 bits and pass the bounds check below.
            const uint64_t position = uint64_t(range->second.m_StartIndex) + k;
            if (position >= indices.size())
                break;
            // The range selects a slice of the index list, and each entry there selects a
            // behaviour. A position past the end stops the loop, since later ones are past it too;
            // a bad behaviour index skips just that entry.
            const uint32_t index = indices[position];
            if (index >= behaviours->size())
                continue;
            ManagedBehaviour* behaviour = (*behaviours)[index];
            if (behaviour == nullptr || !behaviour->GetEnabled())
                continue;
            ScriptingObjectPtr instance = behaviour->GetInstance();
            if (instance == nullptr)
                continue;
            const BehaviourMethodRow* row = FindMethodRow(message);
            if (row == nullptr)
            {
                WarningStringObject(Format(kUnknownMessageWarning, message).c_str(), animatorID);
                continue;
            }
            ScriptingMethod method = behaviour->GetMethod(row->row);
            if (!method)
                continue;
            ScriptingInvocation invocation(instance, method);
            invocation.logContext = behaviour->GetInstanceID();
            invocation.AddObject(record.m_Animator != nullptr ? GetOrCreateManagedWrapper(record.m_Animator) : nullptr);
            // Declared outside the block because the invocation is given its address and runs
            // further down. Each behaviour gets a fresh copy of the caller's record.
            AnimatorStateInfo info;
            if (arguments.state != nullptr)
            {
                info = *arguments.state;
                invocation.AddStruct(&info);
            }
            invocation.AddInt(arguments.value);
            // A state method with 4 parameters gets the playable, one with 3 does not. The
            // argument is added even when it is null, so the count still matches the method.
            if (ScriptingMethodGetParameterCount(method) == arguments.baseCount + 1)
                invocation.AddObject(record.m_ControllerPlayable != nullptr ? record.m_ControllerPlayable->GetManagedObject() : nullptr);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(exception);  // a thrown exception is logged
            // A throwing behaviour neither stops the ones after it nor clears a success already
            // recorded.
            handled |= exception == nullptr;
        }
        return handled;
    }
}

// Binary search for the first key not below (hash, layer), so the ranges must be sorted by state
// ID and then by layer. With keys (5,0), (5,1), (9,0) and a search for (5,1), high drops to 1,
// then low rises to 1, and entry 1 matches.
const StateMachineBehaviourRange* FindBehaviourRange(const StateMachineBehaviourVectorDescription& description, uint32_t hash,
                                                     int32_t layer)
{
    const dynamic_array<StateMachineBehaviourRange>& ranges = description.m_StateMachineBehaviourRanges;
    size_t low = 0;
    size_t high = ranges.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        const StateKey& key = ranges[middle].first;
        if (key.m_StateID < hash || (key.m_StateID == hash && key.m_LayerIndex < layer))
            low = middle + 1;
        else
            high = middle;
    }
    // The search ends at the insertion point, which may be the end of the list or a larger key, so
    // equality still has to be tested.
    if (low < ranges.size() && ranges[low].first.m_StateID == hash && ranges[low].first.m_LayerIndex == layer)
        return &ranges[low];
    return nullptr;
}

// The full path hash is signed in the state info but unsigned in the lookup; the cast keeps its
// bits, so -1 searches for 4294967295.
bool SendStateBehaviourMessage(const BehaviourMessageRecord& record, const AnimatorStateInfo& info, int32_t layer, int32_t message)
{
    const MessageArguments arguments{ &info, layer, kStateMessageParameterCount };
    return Dispatch(record, static_cast<uint32_t>(info.fullPath), layer, message, arguments);
}

// The path hash is both the lookup key and the integer the method receives. The layer only helps
// select the range and is not passed on.
bool SendStateMachineBehaviourMessage(const BehaviourMessageRecord& record, uint32_t stateMachinePathHash, int32_t layer,
                                      int32_t message)
{
    const MessageArguments arguments{ nullptr, static_cast<int32_t>(stateMachinePathHash), kStateMachineMessageParameterCount };
    return Dispatch(record, stateMachinePathHash, layer, message, arguments);
}

bool CanSendBehaviourMessages(const BehaviourMessageRecord& record)
{
    return record.m_Sender != nullptr && record.m_Sender->IsInitialized();
}

// Each row is registered with the check for its form, so a method with an unsuitable signature is
// turned down when it is looked up, before Dispatch can invoke it.
void RegisterStateMachineBehaviourMethods()
{
    for (const BehaviourMethodRow& row : kBehaviourMethodRows)
        RegisterScriptMethod(row.row, row.stateForm ? &CheckStateMethod : &CheckStateMachineMethod, row.name);
}

// Walks the same table as the registration, so every row set there has its check and name cleared.
void UnregisterStateMachineBehaviourMethods()
{
    for (const BehaviourMethodRow& row : kBehaviourMethodRows)
        RegisterScriptMethod(row.row, nullptr, nullptr);
}
