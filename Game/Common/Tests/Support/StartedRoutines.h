#pragma once
// The coroutines started on behaviours while it lives, caught instead of run: the test
// steps the last one by hand.

#include "Game/Tests/GameTestSupport.h"

namespace game_test
{
    class StartedRoutines
    {
    public:
        static constexpr const char* kStartCall = "MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)";
        StartedRoutines() { QuoraxAddInternalCall(kStartCall, reinterpret_cast<const void*>(&Start)); }
        ~StartedRoutines()
        {
            FakeEngine::Get().Reinstall(kStartCall);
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
