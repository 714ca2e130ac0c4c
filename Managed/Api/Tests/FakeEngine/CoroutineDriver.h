#pragma once
// [SECTION] A coroutine driver in place of the engine's: routines that components start take
// their first step at once and one more per Frame, on the fake clock (the frame time is
// scaled and unscaled alike). Install after FakeEngine::Install; StopAll between tests.

#include <stdint.h>

namespace fake_engine
{
    class CoroutineDriver
    {
    public:
        static void Install();
        static void Frame(float deltaTime);  // the clock's frame time, then one step of each
        static void StopAll();
        static int32_t Running();
    };
}
