#pragma once
// [SECTION] DelayedStartEvents: a scene component whose start waits firstDelay seconds, raises
// FirstDelayElapsed, waits secondDelay seconds and raises SecondDelayElapsed (game time, so
// 5 s and 10 s after the start with the defaults). The events are static: every instance in
// a scene raises both to every subscriber. A handler that raises ends the coroutine, so the
// second event is then not raised. OnSettingA, B and C are the callers' settings hooks and do
// nothing. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace game
{
    class DelayedStartEvents : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(DelayedStartEvents, "", "DelayedStartEvents", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDefaultDelay = 5.0f;

        DelayedStartEvents() : firstDelay(kDefaultDelay), secondDelay(kDefaultDelay) {}
        Ref<System::Collections::IEnumerator> Start();  // engine message, run as a coroutine

        static void add_FirstDelayElapsed(Ref<System::Action<>> handler) { FirstDelayElapsed.Add(handler); }
        static void remove_FirstDelayElapsed(Ref<System::Action<>> handler) { FirstDelayElapsed.Remove(handler); }
        static void add_SecondDelayElapsed(Ref<System::Action<>> handler) { SecondDelayElapsed.Add(handler); }
        static void remove_SecondDelayElapsed(Ref<System::Action<>> handler) { SecondDelayElapsed.Remove(handler); }

        static void OnSettingA() {}
        static void OnSettingB() {}
        static void OnSettingC() {}

        float firstDelay;
        float secondDelay;

        static inline Event<System::Action<>> FirstDelayElapsed;
        static inline Event<System::Action<>> SecondDelayElapsed;
    };
}
