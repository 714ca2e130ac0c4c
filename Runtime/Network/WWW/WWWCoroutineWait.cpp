#include "Runtime/Network/WWW/WWWCoroutineWait.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    enum : int
    {
        kWWWWaitMode = kDelayedCallFrame | kDelayedCallNotBeforeNextFrame,  // 10
    };
    const float kWWWWaitEveryFrame = -1.0f;

    struct WWWCoroutineWaitRecord
    {
        Coroutine* coroutine;
        WWW* www;
        bool cancelOnCleanup = true;  // cleared when the wait itself ends
    };

    DelayedCallManager* WWWWaitDelayedCalls()
    {
        return static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
    }

    bool IsWWWWaitRecord(void* userData, void* matchData)
    {
        // Matching by record address lets several coroutines of one behaviour wait at once: ending
        // one wait leaves the others' calls alone.
        return userData == matchData;
    }

    int PollWWWForCoroutine(Object* object, void* userData);

    void EndWWWWait(Object* object, WWWCoroutineWaitRecord* record)
    {
        // Cleared before Cancel, because the cleanup reads this flag. Left set, a wait that ended
        // normally would cancel its WWW as well.
        record->cancelOnCleanup = false;
        if (DelayedCallManager* delayed = WWWWaitDelayedCalls())
            delayed->Cancel(object->GetInstanceID(), &PollWWWForCoroutine, &IsWWWWaitRecord, record);
    }

    int PollWWWForCoroutine(Object* object, void* userData)
    {
        WWWCoroutineWaitRecord* record = static_cast<WWWCoroutineWaitRecord*>(userData);
        // A stopped coroutine has no behaviour any more: the wait just ends.
        if (record->coroutine->behaviour == nullptr)
        {
            EndWWWWait(object, record);
            return 0;
        }
        if (!record->www->IsDone())
            return 0;
        // The record's reference keeps the coroutine while it steps; removing the call after
        // gives it back.
        ContinueCoroutine(object, record->coroutine);
        EndWWWWait(object, record);
        return 0;
    }

    void EndWWWWaitRecord(void* userData)
    {
        WWWCoroutineWaitRecord* record = static_cast<WWWCoroutineWaitRecord*>(userData);
        // Dropped with its script component: nobody will read the download.
        if (record->cancelOnCleanup)
            record->www->Cancel();
        record->www->Release();
        Coroutine::Release(record->coroutine);
        MORVA_DELETE(record, kMemWebRequest);
    }
}

bool WaitForWWWInCoroutine(Coroutine* coroutine, ScriptingObjectPtr managedWWW)
{
    WWW* www = static_cast<WWW*>(GetCachedNativePointer(managedWWW));
    DelayedCallManager* delayed = WWWWaitDelayedCalls();
    // Tested before any reference is taken, so a false answer leaves nothing to undo.
    if (www == nullptr || delayed == nullptr || coroutine->behaviour == nullptr)
        return false;
    // Both references belong to the record and must be held before the call is scheduled;
    // EndWWWWaitRecord releases them.
    www->Retain();
    ++coroutine->referenceCount;
    WWWCoroutineWaitRecord* record = MORVA_NEW(WWWCoroutineWaitRecord, kMemWebRequest)();
    record->coroutine = coroutine;
    record->www = www;
    delayed->Schedule(&PollWWWForCoroutine, coroutine->behaviour->GetInstanceID(), record, &EndWWWWaitRecord, 0.0f, kWWWWaitMode,
                      kWWWWaitEveryFrame);
    return true;
}
