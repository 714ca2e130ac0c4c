#pragma once
// [SECTION] Coroutines: script methods that return an enumerator, stepped by the engine.
// One native Coroutine per running coroutine, linked into its behaviour's list (newest
// first). The value a step yields says when the next step runs; every wait is a delayed
// call keyed by the behaviour's instance ID whose target is ContinueCoroutine:
//
//   null, anything else      mode 10 (after Update/LateUpdate, not before the next frame)
//   WaitForSeconds(s)        mode 10, delay s (NaN: never due, logged)
//   WaitForFixedUpdate       mode 1 (the fixed-step loop)
//   WaitForEndOfFrame        mode 32, delay -1 (after rendering of this frame)
//   an enumerator            a nested coroutine; resumes when it ends
//   Coroutine                when that one ends (one waiter per coroutine)
//   AsyncOperation           the operation's completion callback
//   WWW                      the network module's wait (SetCoroutineWWWWait), when installed
//
// Reference counts: the running step, a pending delayed call, the coroutine it waits for
// (through that one's continue-when-finished link) and an awaited operation each hold one.
// At zero the coroutine has ended; the record itself stays while a managed
// MorvaEngine.Coroutine refers to it (so waiting on a finished one sees done), and is freed
// by that object's finaliser, posted to the main thread.
//
// Main thread only (the finaliser posts). Sections: the record, starting, stepping, stopping.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class Object;

// [SECTION] The record
struct Coroutine : CoroutineListNode
{
    ScriptingGCHandle enumerator;   // strong
    ScriptingMethod method;         // the script method that made the enumerator; null from an enumerator
    uint8_t methodFlags = 0;
    ScriptingMethod moveNext;
    ScriptingMethod current;
    ManagedBehaviour* behaviour = nullptr;  // null once stopped
    int32_t referenceCount = 0;
    int32_t managedReference = 0;   // non-zero while a MorvaEngine.Coroutine refers to it
    uint8_t done = 0;
    Coroutine* continueWhenFinished = nullptr;  // the one waiting for this one
    Coroutine* waitingFor = nullptr;
    AsyncOperation* asyncOperation = nullptr;   // one reference held
    uint8_t nested = 0;

    bool IsInList() const { return next != nullptr; }
    // Store both members of the enumerator's method into its slot, unchecked.
    void SetMoveNext(ScriptingMethodPtr method, uintptr_t second) { moveNext = ScriptingMethod{method, second}; }
    void SetCurrent(ScriptingMethodPtr method, uintptr_t second) { current = ScriptingMethod{method, second}; }

    // One step: MoveNext through SetupCoroutine.InvokeMoveNext, then the yielded value. False
    // when everybody else gave the coroutine up during the step.
    static bool Run(Coroutine* coroutine, bool& exceptionRaised);
    // Drops one reference; at zero the coroutine ends. False when the record was freed.
    static bool Release(Coroutine* coroutine);
};

// [SECTION] Starting (internal calls and script method calls lead here)
// While the game object is active: the method of that name (any parameter count) called
// with the argument; a returned enumerator becomes a coroutine, wrapped for managed code.
ScriptingObjectPtr StartCoroutineByName(ManagedBehaviour& behaviour, const char* methodName, ScriptingObjectPtr argument);
ScriptingObjectPtr StartCoroutineFromEnumerator(ManagedBehaviour& behaviour, ScriptingObjectPtr enumerator);
// A record over the enumerator, linked into the behaviour, its first step run. out is the
// record when it waits after that step, else null; false when it cannot start or its
// first step raised.
bool CreateCoroutine(ManagedBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethod method, uint8_t flags,
                     Coroutine*& out);
// When the method returns the enumerator interface: CreateCoroutine over the result.
Coroutine* StartCoroutineFromResult(ManagedBehaviour& behaviour, ScriptingMethod method, ScriptingObjectPtr result);
// A MorvaEngine.Coroutine for the record (null for null).
ScriptingObjectPtr CreateManagedCoroutine(Coroutine* coroutine);
// The record a MorvaEngine.Coroutine refers to, or null.
Coroutine* GetNativeCoroutine(ScriptingObjectPtr managedCoroutine);

// [SECTION] Stepping
// The delayed-call target of every wait (userData: the Coroutine). 1: run the clean-up.
int ContinueCoroutine(Object* object, void* userData);
// The clean-up of every wait: Coroutine::Release.
void ReleaseCoroutineReference(void* userData);
// The managed finaliser's side: posts the release to the main thread.
void ReleaseCoroutine(Coroutine* coroutine);
// Runs the release on the calling (main) thread.
void ReleaseCoroutineOnMainThread(Coroutine* coroutine);

// A yielded MorvaEngine.WWW: the wait the network module installs (the bridge does not link
// it). True when it took the wait (it then holds one reference of the coroutine and resumes
// it through ContinueCoroutine); false leaves the coroutine to go on next frame.
typedef bool (*CoroutineWWWWaitFunction)(Coroutine* coroutine, ScriptingObjectPtr www);
void SetCoroutineWWWWait(CoroutineWWWWaitFunction wait);

// [SECTION] Stopping
void StopCoroutineByName(ManagedBehaviour& behaviour, const char* name);
void StopCoroutineByEnumerator(ManagedBehaviour& behaviour, ScriptingObjectPtr enumerator);
void StopCoroutine(ManagedBehaviour& behaviour, Coroutine* coroutine);
void StopAllCoroutines(ManagedBehaviour& behaviour);

// Before the behaviour's memory goes: its coroutines leave its list and forget it; their
// pending waits find no object and only release them.
void DetachCoroutinesFromBehaviour(ManagedBehaviour& behaviour);

// Records alive (tests).
int GetLiveCoroutineRecordCount();
