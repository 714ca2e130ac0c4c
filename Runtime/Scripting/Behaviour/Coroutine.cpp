/*
 * Runs script enumerators as coroutines of a behaviour: a step calls MoveNext, then turns the
 * yielded value into something that resumes it, such as a delayed call, another coroutine or an
 * async operation. CreateCoroutine builds the record and runs the first step at once; delayed
 * calls and operations come back through ContinueCoroutine into Coroutine::Run, which hands over
 * to ProcessCurrent. Whoever is to resume a coroutine holds a counted reference, and a record with
 * none left has ended. A managed object can keep the memory of an ended record until its release
 * reaches the main thread.
 */
#include "Runtime/Scripting/Behaviour/Coroutine.h"

#include <math.h>
#include <string.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // Counts records whose memory still exists, not coroutines still running: an ended record kept
    // by a managed object is included until FreeRecord.
    int32_t s_LiveRecords = 0;
    // Optional hook for a yielded www object. While it is null, such a value waits one frame like
    // any value of an unknown kind.
    CoroutineWWWWaitFunction s_WWWWait = nullptr;

    enum : int
    {
        kModeNextFrame = kDelayedCallFrame | kDelayedCallNotBeforeNextFrame,  // 10
    };

    // Null while there is no ManagedManager, so callers test the result before reading a class
    // from it.
    const CommonScriptingClasses* Common()
    {
        const ManagedManager* manager = GetManagedManagerIfExists();
        return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    }

    int32_t InstanceIDOf(const ManagedBehaviour* behaviour)
    {
        return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    }

    void LogAgainst(const char* text, int mode, const ManagedBehaviour* behaviour)
    {
        LogMessage(text, 0, "", 0, mode, InstanceIDOf(behaviour));
    }

    // Both ways of freeing a record end here, which keeps the live count right: Coroutine::Release
    // when no managed object holds it, ReleaseCoroutineOnMainThread when the references went
    // first.
    void FreeRecord(Coroutine* coroutine)
    {
        --s_LiveRecords;
        MORVA_DELETE(coroutine, kMemScriptManager);
    }

    // The record's pointer sits in the first field of a MorvaEngine.Coroutine, an
    // AsyncOperation's native operation in the first field of the managed one.
    template<class T>
    T* FirstFieldPointer(ScriptingObjectPtr object)
    {
        T* pointer;
        memcpy(&pointer, reinterpret_cast<const char*>(object) + 16, sizeof(pointer));
        return pointer;
    }

    // A class that is null in the lookup matches nothing, so ProcessCurrent can test the kinds in
    // turn without checking each for null.
    bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr wanted)
    {
        return wanted != nullptr && klass != nullptr && ScriptingClassIsSubclassOf(klass, wanted);
    }

    // Books the next step with the delayed call manager. The call owns one reference to the
    // record, and ReleaseCoroutineReference is handed over with it to give that reference back.
    void ScheduleContinue(Coroutine* coroutine, float delay, int mode)
    {
        // Taken before the manager is looked up, so both outcomes start from the same count: the
        // call keeps the reference, or the branch below returns it.
        ++coroutine->referenceCount;
        DelayedCallManager* delayed = static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
        if (delayed == nullptr)
        {
            // Nothing can resume it: the wait's reference goes at once.
            Coroutine::Release(coroutine);
            return;
        }
        delayed->Schedule(&ContinueCoroutine, InstanceIDOf(coroutine->behaviour), coroutine, &ReleaseCoroutineReference, delay,
                          mode, 0.0f);
    }

    void ContinueFromOperation(Object* object, void* userData)
    {
        ContinueCoroutine(object, userData);
    }

    // Reads Current and arranges the next step. Run has already given back its own reference by
    // now, so the record lives on its caller's. A path that returns without taking a new reference
    // lets the coroutine end once that caller lets go.
    void ProcessCurrent(Coroutine* coroutine)
    {
        ManagedBehaviour* behaviour = coroutine->behaviour;
        ScriptingObjectPtr enumerator = coroutine->enumerator.Resolve();
        ScriptingInvocation invocation(enumerator, coroutine->current);
        invocation.logContext = InstanceIDOf(behaviour);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr value = invocation.Invoke(exception);
        if (exception != nullptr)
            return;
        // A plain "yield return null" arrives here and waits for the next frame.
        if (value == nullptr)
            return ScheduleContinue(coroutine, 0.0f, kModeNextFrame);

        const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
        const CommonScriptingClasses* common = Common();
        ScriptingClassPtr klass = ScriptingObjectGetClass(value);
        if (IsOfClass(klass, core->waitForSeconds))
        {
            float seconds;
            memcpy(&seconds, reinterpret_cast<const char*>(value) + 16, sizeof(seconds));
            // NaN is only reported; the wait is still scheduled with it.
            if (isnan(seconds))
                LogAgainst("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                           kLogModeError, behaviour);
            return ScheduleContinue(coroutine, seconds, kModeNextFrame);
        }
        if (IsOfClass(klass, core->waitForFixedUpdate))
            return ScheduleContinue(coroutine, 0.0f, kDelayedCallFixedStep);
        if (IsOfClass(klass, core->waitForEndOfFrame))
            return ScheduleContinue(coroutine, -1.0f, kDelayedCallEndOfFrame);
        if (common != nullptr && IsOfClass(klass, common->iEnumerator))
        {
            Coroutine* nested = nullptr;
            // A nested coroutine whose first step raised ends the outer one too.
            if (!CreateCoroutine(*behaviour, value, ScriptingMethod(), 0, nested))
                return;
            // Success without a record means nothing holds the nested coroutine after its first
            // step, for instance because its enumerator was empty. There is nothing to wait for,
            // so the outer one goes on next frame.
            if (nested == nullptr)
                return ScheduleContinue(coroutine, 0.0f, kModeNextFrame);
            // This reference belongs to nested->continueWhenFinished. It is dropped when the
            // nested coroutine finishes in Run, or when its last reference goes in Release.
            ++coroutine->referenceCount;
            nested->continueWhenFinished = coroutine;
            coroutine->waitingFor = nested;
            // The mark tells the stop predicates that continueWhenFinished is an enclosing
            // coroutine, so stopping the outer one also finds the delayed call of the inner one.
            nested->nested = 1;
            coroutine->nested = 1;
            return;
        }
        if (IsOfClass(klass, core->coroutine))
        {
            if (Coroutine* other = FirstFieldPointer<Coroutine>(value))
            {
                // An ended record is still readable here because the managed object keeps its
                // memory. The waiter takes its next step at once, within this call, not a frame
                // later.
                if (other->done != 0)
                {
                    ContinueCoroutine(behaviour, coroutine);
                    return;
                }
                // A record has room for one waiter. Overwriting it would strand the first one and
                // the reference held for it.
                if (other->continueWhenFinished != nullptr)
                {
                    LogAgainst("Another coroutine is already waiting for this coroutine!\n"
                               "Currently only one coroutine can wait for another coroutine!",
                               kLogModeLog, behaviour);
                    return;
                }
                ++coroutine->referenceCount;
                other->continueWhenFinished = coroutine;
                coroutine->waitingFor = other;
                return;
            }
        }
        if (IsOfClass(klass, core->asyncOperation))
        {
            if (AsyncOperation* operation = FirstFieldPointer<AsyncOperation>(value))
            {
                if (operation->IsDone())
                    return ScheduleContinue(coroutine, 0.0f, kModeNextFrame);
                // The operation's callback is in use by someone else; taking it over would cut off
                // that waiter, so this coroutine just goes on next frame.
                if (operation->HasCompletionCallback())
                {
                    LogAgainst("This asynchronous operation is already being yielded from another coroutine. "
                               "An asynchronous operation can only be yielded once.",
                               kLogModeError, behaviour);
                    return ScheduleContinue(coroutine, 0.0f, kModeNextFrame);
                }
                ++coroutine->referenceCount;
                operation->SetCompletionCallback(&ContinueFromOperation, behaviour, coroutine, &ReleaseCoroutineReference);
                // The record keeps a pointer to the operation and therefore a reference of its
                // own. Retaining before the previous one is released keeps this right even if both
                // are the same object.
                operation->Retain();
                if (coroutine->asyncOperation != nullptr)
                    coroutine->asyncOperation->Release();
                coroutine->asyncOperation = operation;
                return;
            }
        }
        if (IsOfClass(klass, core->www))
        {
            // A true result means the hook has taken charge of resuming the coroutine; otherwise
            // the one-frame wait below applies.
            if (CoroutineWWWWaitFunction wait = s_WWWWait)
                if (wait(coroutine, value))
                    return;
        }
        // Also reached when a Coroutine or AsyncOperation object has a null native pointer.
        ScheduleContinue(coroutine, 0.0f, kModeNextFrame);
    }

    // Predicate for cancelling delayed calls, whose user data is the coroutine record. Coroutines
    // started from a bare enumerator have no method and never match.
    bool StartedFromMethodNamed(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<const Coroutine*>(userData);
        return coroutine->method && strcmp(ScriptingMethodGetName(coroutine->method), static_cast<const char*>(matchData)) == 0;
    }

    bool RunsEnumerator(const Coroutine* coroutine, ScriptingObjectPtr enumerator)
    {
        return coroutine->enumerator.Resolve() == enumerator;
    }

    // Carries the enumerator to the predicate by address, since match data travels as a plain void
    // pointer.
    struct EnumeratorMatch
    {
        ScriptingObjectPtr enumerator;
    };

    // Matches the coroutine itself or one nested directly in it. With A yielding enumerator B,
    // stopping A finds B's pending call, because B is marked nested and its continueWhenFinished
    // is A. Only one level is looked at.
    bool RunsEnumeratorOrNestedIn(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<const Coroutine*>(userData);
        ScriptingObjectPtr enumerator = static_cast<EnumeratorMatch*>(matchData)->enumerator;
        if (RunsEnumerator(coroutine, enumerator))
            return true;
        const Coroutine* parent = coroutine->continueWhenFinished;
        return coroutine->nested != 0 && parent != nullptr && RunsEnumerator(parent, enumerator);
    }

    bool IsOrNestedIn(void* userData, void* matchData)
    {
        const Coroutine* coroutine = static_cast<const Coroutine*>(userData);
        return coroutine == matchData || (coroutine->nested != 0 && coroutine->continueWhenFinished == matchData);
    }

    DelayedCallManager* Delayed()
    {
        return static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
    }

    // New records are linked right after the head, so the oldest sits just before it: starting A
    // and then B gives head, B, A.
    Coroutine* Oldest(ManagedBehaviour& behaviour)
    {
        CoroutineListNode& head = behaviour.GetCoroutineList();
        return head.IsEmptyHead() ? nullptr : static_cast<Coroutine*>(head.previous);
    }

    // Takes a coroutine out of its behaviour and undoes a wait on another coroutine or on an
    // operation. A pending delayed call is not handled here; callers cancel it first. The record
    // may be freed by the time this returns.
    void StopCoroutineNow(Coroutine* coroutine)
    {
        coroutine->Unlink();
        // A null behaviour marks the record as stopped: Run neither processes its yielded value
        // nor resumes it as a waiter.
        coroutine->behaviour = nullptr;
        if (Coroutine* awaited = coroutine->waitingFor)
        {
            awaited->continueWhenFinished = nullptr;
            coroutine->waitingFor = nullptr;
            // Gives back the reference the awaited coroutine held for its waiter. Both links are
            // cleared first, so neither side can follow them to a freed record.
            Coroutine::Release(coroutine);
        }
        else if (AsyncOperation* operation = coroutine->asyncOperation)
        {
            // The operation must not resume (or release) a stopped coroutine later.
            operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
            coroutine->asyncOperation = nullptr;
            operation->Release();
            // With the callback removed, the reference taken for it in ProcessCurrent has to be
            // returned by hand.
            Coroutine::Release(coroutine);
        }
    }

    const char* MethodName(const Coroutine* coroutine)
    {
        return coroutine->method ? ScriptingMethodGetName(coroutine->method) : nullptr;
    }

    const char* BehaviourName(const ManagedBehaviour& behaviour)
    {
        return behaviour.GetName();
    }

    bool IsActive(const ManagedBehaviour& behaviour)
    {
        const GameObject* gameObject = behaviour.GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }

    void ReleaseOnMainThread(void* data)
    {
        ReleaseCoroutineOnMainThread(static_cast<Coroutine*>(data));
    }
}

// [SECTION] The record
bool Coroutine::Run(Coroutine* coroutine, bool& exceptionRaised)
{
    exceptionRaised = false;
    // Script code inside MoveNext may stop this very coroutine and drop the other references; this
    // one keeps the record alive until the call is back.
    ++coroutine->referenceCount;
    uint8_t movedNext = 0;
    ScriptingExceptionPtr exception = nullptr;
    {
        ScriptingInvocation invocation(GetCoreManagedClassLookup()->setupCoroutine_InvokeMoveNext);
        invocation.AddObject(coroutine->enumerator.Resolve());
        invocation.AddPointerValue(&movedNext);
        invocation.logContext = InstanceIDOf(coroutine->behaviour);
        invocation.Invoke(exception);
    }
    // Read before Release, since the record may be gone afterwards.
    const int32_t count = coroutine->referenceCount;
    Release(coroutine);
    // A count of 1 was this function's own reference: everyone else let go during MoveNext. The
    // record must not be touched again, and false tells the caller so.
    if (count == 1)
        return false;
    exceptionRaised = exception != nullptr;
    if (exceptionRaised)
    {
        // A raise without a message or stack says nothing of where it came from: name the runner.
        if (const ManagedBehaviour* runner = coroutine->behaviour)
            LogAgainst(Format("The coroutine %s of %s (%s) raised and ends.",
                              coroutine->method ? ScriptingMethodGetName(coroutine->method) : "from an enumerator",
                              runner->GetName(), runner->GetScriptClassName().c_str())
                           .c_str(),
                       kLogModeLog, runner);
        return true;
    }
    if (movedNext == 0)
    {
        // The enumerator has run out, so a coroutine waiting for this one takes its next step now,
        // within the same call.
        if (Coroutine* waiting = coroutine->continueWhenFinished)
        {
            // Both links are cut before the waiter runs, because its step may set up a new wait,
            // and so that Release does not drop the waiter's reference a second time.
            coroutine->continueWhenFinished = nullptr;
            waiting->waitingFor = nullptr;
            if (waiting->behaviour != nullptr)
            {
                // Set before the waiter runs: if it yields this same coroutine again,
                // ProcessCurrent sees it as done and goes straight on instead of waiting for an
                // end that has passed.
                coroutine->done = 1;
                bool raised = false;
                Run(waiting, raised);
            }
            // Returns the reference taken when the wait began. A waiter stopped in the meantime is
            // not run, only released.
            Release(waiting);
        }
        return true;
    }
    // MoveNext may have stopped the coroutine while others still hold it; then nothing new is
    // scheduled.
    if (coroutine->behaviour != nullptr)
        ProcessCurrent(coroutine);
    return true;
}

// Drops one reference and, with the last, ends the coroutine. True means the record still exists,
// false that it has been freed. Main thread only, as the count is a plain integer.
bool Coroutine::Release(Coroutine* coroutine)
{
    if (--coroutine->referenceCount > 0)
        return true;
    coroutine->done = 1;
    if (Coroutine* waiting = coroutine->continueWhenFinished)
    {
        coroutine->continueWhenFinished = nullptr;
        waiting->waitingFor = nullptr;
        // The waiter is released, not resumed. After a raise in a nested coroutine this is what
        // ends the outer one: if the nested one held its last reference, the outer count goes from
        // 1 to 0 and the same steps run for it.
        Release(waiting);
    }
    if (Coroutine* awaited = coroutine->waitingFor)
    {
        awaited->continueWhenFinished = nullptr;
        coroutine->waitingFor = nullptr;
    }
    coroutine->Unlink();
    if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        coroutine->asyncOperation = nullptr;
        operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    // Lets go of the strong handle even when the record itself stays, so an ended coroutine no
    // longer keeps its enumerator alive.
    coroutine->enumerator.Release();
    // The managed object still points at this memory; ReleaseCoroutineOnMainThread frees it later.
    if (coroutine->managedReference != 0)
        return true;
    FreeRecord(coroutine);
    return false;
}

// [SECTION] Starting
bool CreateCoroutine(ManagedBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethod method, uint8_t flags,
                     Coroutine*& out)
{
    // Stays null unless the coroutine is still waiting after its first step. A coroutine that ends
    // within that step returns true with no record; false means it could not start or MoveNext
    // raised.
    out = nullptr;
    const CommonScriptingClasses* common = Common();
    ScriptingMethod moveNext, current;
    if (common != nullptr && enumerator != nullptr)
    {
        moveNext = ScriptingObjectGetVirtualMethod(enumerator, common->iEnumerator_MoveNext);
        current = ScriptingObjectGetVirtualMethod(enumerator, common->iEnumerator_get_Current);
    }
    if (!moveNext || !current)
    {
        if (method)
            LogAgainst(Format("Coroutine '%s' couldn't be started!", ScriptingMethodGetName(method)).c_str(), kLogModeLog,
                       &behaviour);
        else
            LogAgainst("Coroutine couldn't be started!", kLogModeLog, &behaviour);
        return false;
    }
    Coroutine* coroutine = MORVA_NEW(Coroutine, kMemScriptManager)();
    ++s_LiveRecords;
    // The handle must be strong: the native record is invisible to the garbage collector, which
    // could otherwise collect the enumerator between steps.
    coroutine->enumerator.Acquire(enumerator, ScriptingGCHandle::kStrong);
    coroutine->method = method;
    coroutine->methodFlags = flags;
    coroutine->SetMoveNext(moveNext.method, moveNext.second);
    coroutine->SetCurrent(current.method, current.second);
    coroutine->behaviour = &behaviour;
    // The creator's reference, held across the first step so that the record can be examined
    // afterwards.
    coroutine->referenceCount = 1;
    coroutine->LinkAfter(behaviour.GetCoroutineList());

    bool raised = false;
    Coroutine::Run(coroutine, raised);
    // If the first step scheduled a wait, the count is 2, Release brings it to 1 and the record is
    // handed out. If the enumerator ended at once, the count is 1 and Release frees the record, so
    // only the saved count and raised may be read after that.
    const int32_t count = coroutine->referenceCount;
    if (Coroutine::Release(coroutine) && count > 1)
    {
        out = coroutine;
        return true;
    }
    return !raised;
}

// Turns the return value of an already invoked method into a coroutine, or gives null when the
// method is not one.
Coroutine* StartCoroutineFromResult(ManagedBehaviour& behaviour, ScriptingMethod method, ScriptingObjectPtr result)
{
    const CommonScriptingClasses* common = Common();
    if (result == nullptr || common == nullptr || !method)
        return nullptr;
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    // Compares the declared return type for identity: a method declared to return a class that
    // implements IEnumerator is not started.
    if (type == nullptr || ScriptingClassFromType(type) != common->iEnumerator)
        return nullptr;
    Coroutine* coroutine = nullptr;
    CreateCoroutine(behaviour, result, method, 0, coroutine);
    return coroutine;
}

// Null goes in and comes out as null, so a coroutine that ended in its first step yields no
// managed object. If the allocation fails, the native coroutine runs on without one.
ScriptingObjectPtr CreateManagedCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = ScriptingObjectNewOrNull(GetCoreManagedClassLookup()->coroutine);
    if (managed == nullptr)
        return nullptr;
    // A flag and not a counted reference: it keeps the memory readable but does not keep the
    // coroutine running. It stands for a single managed object per record.
    coroutine->managedReference = 1;
    memcpy(reinterpret_cast<char*>(managed) + 16, &coroutine, sizeof(coroutine));
    return managed;
}

Coroutine* GetNativeCoroutine(ScriptingObjectPtr managedCoroutine)
{
    return managedCoroutine != nullptr ? FirstFieldPointer<Coroutine>(managedCoroutine) : nullptr;
}

ScriptingObjectPtr StartCoroutineByName(ManagedBehaviour& behaviour, const char* methodName, ScriptingObjectPtr argument)
{
    if (!IsActive(behaviour))
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", methodName,
                                 BehaviourName(behaviour)).c_str(), behaviour.GetInstanceID());
        return nullptr;
    }
    ScriptingMethod method = FindMethodInHierarchy(behaviour.GetClass(), methodName, kSearchInstanceOnly);
    if (!method)
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", methodName).c_str(), behaviour.GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutine(CallMethodOrStartCoroutine(behaviour, method, argument));
}

ScriptingObjectPtr StartCoroutineFromEnumerator(ManagedBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (!IsActive(behaviour))
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!",
                                 BehaviourName(behaviour)).c_str(), behaviour.GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = nullptr;
    CreateCoroutine(behaviour, enumerator, ScriptingMethod(), 0, coroutine);
    return CreateManagedCoroutine(coroutine);
}

// [SECTION] Stepping
int ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Catches a resume for a record that was stopped or detached, or that belongs to another
    // object. The caller's reference is what makes reading the record valid here.
    if (coroutine->behaviour == nullptr || static_cast<Object*>(coroutine->behaviour) != object)
    {
        ErrorStringObject("Coroutine continue failure", object != nullptr ? object->GetInstanceID() : 0);
        return 1;
    }
    bool raised = false;
    return Coroutine::Run(coroutine, raised) ? 1 : 0;
}

// Cleanup handed over with delayed calls and completion callbacks; it returns the reference taken
// when they were set up.
void ReleaseCoroutineReference(void* userData)
{
    Coroutine::Release(static_cast<Coroutine*>(userData));
}

void ReleaseCoroutine(Coroutine* coroutine)
{
    // The record is main-thread state; the finaliser runs on its own thread.
    if (coroutine != nullptr)
        QuoraxPostMainThreadRelease(&ReleaseOnMainThread, coroutine);
}

// Second half of the shared ownership: whichever goes last, the references or the managed object,
// frees the record.
void ReleaseCoroutineOnMainThread(Coroutine* coroutine)
{
    if (coroutine == nullptr || coroutine->managedReference == 0)
        return;
    // The coroutine has ended already and Release left only the memory behind.
    if (coroutine->referenceCount == 0)
    {
        if (coroutine->IsInList())
        {
            ErrorString("coroutine->IsInList()");
            coroutine->Unlink();
        }
        FreeRecord(coroutine);
        return;
    }
    // Still running: with the flag cleared, the last Release will free the record itself.
    coroutine->managedReference = 0;
}

void SetCoroutineWWWWait(CoroutineWWWWaitFunction wait)
{
    s_WWWWait = wait;
}

// [SECTION] Stopping
void StopCoroutineByName(ManagedBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    // Cancelling returns the delayed call's reference, which may end and unlink the coroutine
    // before the list is walked. The walk is for those that wait in another way.
    if (DelayedCallManager* delayed = Delayed())
        delayed->Cancel(behaviour.GetInstanceID(), &ContinueCoroutine, &StartedFromMethodNamed, const_cast<char*>(name));
    CoroutineListNode& head = behaviour.GetCoroutineList();
    for (CoroutineListNode* node = head.previous; node != &head; node = node->previous)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(node);
        const char* methodName = MethodName(coroutine);
        if (methodName != nullptr && strcmp(methodName, name) == 0)
        {
            StopCoroutineNow(coroutine);
            // Leaves after the oldest match. The node may have been freed, so the walk could not
            // go on from it.
            return;
        }
    }
}

void StopCoroutineByEnumerator(ManagedBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    EnumeratorMatch match{enumerator};
    // Covers a coroutine nested directly in the one being stopped as well: cancelling the inner
    // call can drop its last reference, which in turn releases the outer one.
    if (DelayedCallManager* delayed = Delayed())
        delayed->Cancel(behaviour.GetInstanceID(), &ContinueCoroutine, &RunsEnumeratorOrNestedIn, &match);
    CoroutineListNode& head = behaviour.GetCoroutineList();
    for (CoroutineListNode* node = head.previous; node != &head; node = node->previous)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(node);
        if (RunsEnumerator(coroutine, enumerator))
        {
            StopCoroutineNow(coroutine);
            return;
        }
    }
}

// The record must still be readable on entry, even if it has ended; its managed object normally
// ensures that.
void StopCoroutine(ManagedBehaviour& behaviour, Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (DelayedCallManager* delayed = Delayed())
        delayed->Cancel(behaviour.GetInstanceID(), &ContinueCoroutine, &IsOrNestedIn, coroutine);
    // The cancelled call may have been its last holder; a record that a managed object keeps
    // stays readable, one that ended is out of the list.
    if (coroutine->IsInList() && coroutine->behaviour == &behaviour)
        StopCoroutineNow(coroutine);
}

void StopAllCoroutines(ManagedBehaviour& behaviour)
{
    if (behaviour.GetCoroutineList().IsEmptyHead())
        return;
    // No predicate is given, so the cancellation is not narrowed to particular coroutines of this
    // behaviour.
    if (DelayedCallManager* delayed = Delayed())
        delayed->Cancel(behaviour.GetInstanceID(), &ContinueCoroutine, nullptr, nullptr);
    // The list is read afresh on each turn because stopping one coroutine can release and unlink
    // others. Each turn unlinks at least one, so the loop ends.
    while (Coroutine* oldest = Oldest(behaviour))
        StopCoroutineNow(oldest);
}

// Only cuts the ties to the behaviour: no call is cancelled and no reference dropped, so the
// present holders still release the records. A resume that comes later finds a null behaviour and
// is refused by ContinueCoroutine.
void DetachCoroutinesFromBehaviour(ManagedBehaviour& behaviour)
{
    CoroutineListNode& head = behaviour.GetCoroutineList();
    while (!head.IsEmptyHead())
    {
        Coroutine* coroutine = static_cast<Coroutine*>(head.next);
        coroutine->Unlink();
        coroutine->behaviour = nullptr;
    }
}

int GetLiveCoroutineRecordCount()
{
    return s_LiveRecords;
}
