#pragma once
// [SECTION] DelayedCallManager: calls scheduled for a later time, for an object.
// Global game manager, class ID 98, slot 8 of the game-manager table (GetDelayedCallManager);
// it serializes nothing. It carries every timed or deferred call of the engine: Invoke and
// InvokeRepeating, a script's first Start, coroutine waits, web-request polling, delayed
// destruction. The player loop runs Update several times per frame, each time with a mask
// that selects the records that may run in that phase:
//   4 early frame phase, 1 each fixed step, 2 after Update and after LateUpdate,
//   32 end of frame, 16 after a scene load.
//
// A record runs only while its object exists (looked up without loading); a record whose
// object is gone is dropped with its clean-up when a walk reaches it.
//
// Walks are safe against calls that schedule or cancel: a record scheduled during a walk
// never runs in it, a record cancelled during a walk is never visited. A record whose time
// is NaN is never due, holds back no other record and stays until cancelled or cleared.
//
// Main thread only; nothing is locked.

#include <stdint.h>

#include "Runtime/Objects/GameManagers/GameManager.h"

// Returns 1 when the record's clean-up is to run after a call that does not repeat.
typedef int (*DelayedCallFunction)(Object* object, void* userData);
typedef void (*DelayedCallCleanupFunction)(void* userData);
// True (non-zero) when the record's user data matches.
typedef bool (*DelayedCallMatchFunction)(void* userData, void* matchData);

// Mode bits of a record. Bits 1 and 2 also choose the clock the delay counts from: 1 alone
// the fixed-step time, 2 alone the frame time, both the smaller of the two, neither the
// current time (the fixed-step time during a fixed step, else the frame time).
enum DelayedCallMode : int
{
    kDelayedCallFixedStep = 1,
    kDelayedCallFrame = 2,
    kDelayedCallEarlyFrame = 4,
    kDelayedCallNotBeforeNextFrame = 8,  // not in the frame it was scheduled (or repeated) in
    kDelayedCallAfterLevelLoad = 16,
    kDelayedCallEndOfFrame = 32,
    kDelayedCallRunAtClear = 64,         // called (not only cleaned up) when the manager goes away
};

struct DelayedCallStore;  // the records and the walk's cursor (DelayedCallManager.cpp)

class DelayedCallManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
public:
    enum { kClassID = 98 };

    DelayedCallManager(MemLabelIdentifier label, CreationMode mode);

    // ClearAll, then leaves its slot.
    void CleanupBeforeDestroy() override;

    // Due at the mode's clock + delay; with mode bit 8 not before the next frame; repeats
    // every rate seconds when rate is not 0. cleanup may be null.
    void Schedule(DelayedCallFunction call, InstanceID instanceID, void* userData, DelayedCallCleanupFunction cleanup,
                  float delay, int mode, float repeatRate);

    // Runs, in time order (equal times in scheduling order), every due record that shares a
    // bit with mask, was not scheduled during this walk and whose frame has come. A
    // repeating record is put back at time + rate before it is called, and is met again in
    // the same walk while still due (with bit 8: next frame).
    virtual void Update(int mask);

    // Removes, running their clean-ups, the records of the object with that call whose user
    // data match (every one without a match function).
    void Cancel(InstanceID instanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData);
    // The same for either of two calls, without a match test.
    void CancelEither(InstanceID instanceID, DelayedCallFunction callA, DelayedCallFunction callB);
    // Whether a record matches as for Cancel.
    bool HasCall(InstanceID instanceID, DelayedCallFunction call, DelayedCallMatchFunction match,
                 void* matchData) const;

    // Every record in time order: records with bit 64 whose object exists are called (the
    // result ignored), then every record's clean-up runs; the manager is left empty.
    void ClearAll();

    // Records pending, NaN-timed ones included.
    int GetRecordCount() const;

protected:
    // Frees the records without calling anything.
    ~DelayedCallManager() override;

private:
    DelayedCallStore* m_Store;
    int32_t m_UpdateStamp;  // incremented by every Update
};

// Slot 8; the caller relies on the global managers being loaded.
DelayedCallManager& GetDelayedCallManager();

// Destroys the object (DestroyObjectImmediate) when the delay has passed, in the fixed-step
// and frame passes, or when the manager is torn down (mode 67). Nothing without a manager.
void ScheduleDestroyObject(InstanceID instanceID, float delay);
