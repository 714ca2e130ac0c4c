#pragma once
// [SECTION] Coroutine starts and stops in the fake engine. An internal call is resolved once
// per process, so the fake engine registers one start and one stop call that forward to
// replaceable hooks; a fixture sets its hook and puts the recorder back at its end, and the
// order of tests no longer decides which fake serves. FakeEngine::Install puts both back.
//
// The driver in place of the engine's: routines that components start take their first step
// at once and one more per Frame, on the fake clock (the frame time is scaled and unscaled
// alike). Install after FakeEngine::Install; StopAll between tests. With WaitForOperations on,
// a routine that yielded an asynchronous operation or a download stays put until the operation is done, as
// the engine's scheduler keeps it (Install turns it off).

#include <stdint.h>

#include "Platform/Quorax/Quorax.h"

namespace fake_engine
{
    // (behaviour, routine); the start answers the coroutine object, or null.
    using CoroutineStartHook = QuoraxObject* (*)(QuoraxObject* self, QuoraxObject* routine);
    using CoroutineStopHook = void (*)(QuoraxObject* self, QuoraxObject* routine);

    class CoroutineHooks
    {
    public:
        static void SetStart(CoroutineStartHook hook);  // null: the recorder
        static void SetStop(CoroutineStopHook hook);    // null: the recorder
        static void Reset();                            // both back to the recorder

        // The registered calls.
        static QuoraxObject* Start(QuoraxObject* self, QuoraxObject* routine);
        static void Stop(QuoraxObject* self, QuoraxObject* routine);
    };

    class CoroutineDriver
    {
    public:
        static void Install();  // sets the hooks
        static void Frame(float deltaTime);  // the clock's frame time, then one step of each
        static void StopAll();
        static void WaitForOperations(bool wait);
        static int32_t Running();
    };
}
