#pragma once
// [SECTION] ScriptingGCHandle: where engine memory keeps a reference to a managed object.
// Managed references may not sit in engine memory (the collector does not look there), so
// every engine object holds its managed wrapper through one of these, and so do other
// native records that refer to managed objects (coroutines, playables ...). A holder is a
// garbage-collector handle of the managed runtime, its kind, and for strong handles the
// object itself (so reading it needs no call into the runtime).
//
//   kind 1 weak: the target answers null once the object was collected;
//   kind 2 strong (pinned): keeps the object alive until Release.
//
// The runtime's handles are made and freed through the scripting bridge's hooks
// (ScriptingHooks.h); with the bridge absent Acquire holds nothing. Handles are thread-safe;
// a holder itself is guarded by whoever owns it (engine objects: the object-table lock).
// The strong object pointer is published last and cleared first, with atomic stores, so a
// reader may test it without the owner's lock.

#include <stdint.h>

struct ScriptingObject;  // a managed object
typedef ScriptingObject* ScriptingObjectPtr;

// A handle of the managed runtime: pointer-sized, all bits set = none.
typedef uintptr_t ScriptingGCHandleValue;
constexpr ScriptingGCHandleValue kScriptingGCHandleNone = ~(ScriptingGCHandleValue)0;

struct ScriptingGCHandle
{
    enum Kind : int32_t
    {
        kNone = 0,
        kWeak = 1,
        kStrong = 2,
    };

    ScriptingGCHandleValue handle = kScriptingGCHandleNone;
    int32_t kind = kNone;
    ScriptingObjectPtr object = nullptr;  // kind 2 only

    bool IsHeld() const { return handle != kScriptingGCHandleNone; }

    // Releases what the holder had, then: a null object holds nothing; kind 1 takes a weak
    // handle, any other kind a pinned strong one that keeps the pointer. Answers the handle.
    ScriptingGCHandleValue Acquire(ScriptingObjectPtr target, int newKind);
    // Frees the handle when set; afterwards handle none, kind 0, no object.
    void Release();
    // The strong pointer, else the runtime's target of the handle (null when collected).
    ScriptingObjectPtr Resolve() const;
    // The strong pointer alone, read atomically (no runtime call, no lock).
    ScriptingObjectPtr LoadStrongObject() const { return __atomic_load_n(&object, __ATOMIC_ACQUIRE); }
};
