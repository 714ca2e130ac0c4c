#pragma once
// The coroutines started on behaviours while it lives, caught instead of run: the test
// steps the last one by hand.

#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"

namespace game_test
{
    class StartedRoutines
    {
    public:
        StartedRoutines() { fake_engine::CoroutineHooks::SetStart(&Start); }
        ~StartedRoutines()
        {
            fake_engine::CoroutineHooks::SetStart(nullptr);
            routine = nullptr;
            count = 0;
        }
        static inline Ref<System::Collections::IEnumerator> routine;  // the last one started
        static inline int count = 0;

    private:
        static QuoraxObject* Start(QuoraxObject*, QuoraxObject* routineObject)
        {
            routine = Ref<System::Collections::IEnumerator>::FromObject(routineObject);
            ++count;
            return nullptr;
        }
    };
}
