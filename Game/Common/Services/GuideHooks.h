#pragma once
// [SECTION] GuideHooks: the hall guide's component.
//   - Start, Step and Finish are the hall's calls as the guide advances; they have no effect
//     of their own (virtual: a guide that shows something overrides them). Start is the
//     hall's call, not the engine's start message: the engine's start finds nothing to do.
//   - The guide's timer: each time the component is enabled it runs Timer (a coroutine):
//     firstDelay seconds later it raises FirstTimer (the hall shows its start hint), and
//     secondDelay seconds after that SecondTimer (the hall hides the hints). The delays are
//     scene values (kFirstDelay and kSecondDelay by default); disabling the component stops
//     the timer where it is. RaiseFirstTimer and RaiseSecondTimer raise the events directly.
//   - The two events are static; handlers are added and removed with Event's
//     compare-and-exchange loop; raising one without handlers does nothing.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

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
    class GuideHooks : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GuideHooks, "", "GuideHooks", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kFirstDelay = 0.5f;
        static constexpr float kSecondDelay = 6.0f;

        GuideHooks() : firstDelay(kFirstDelay), secondDelay(kSecondDelay) {}
        virtual void Start() {}
        virtual void Step() {}
        virtual void Finish() {}
        void OnEnable();
        Ref<System::Collections::IEnumerator> Timer();
        static void add_FirstTimer(Ref<System::Action<>> handler) { FirstTimer.Add(handler); }
        static void remove_FirstTimer(Ref<System::Action<>> handler) { FirstTimer.Remove(handler); }
        static void add_SecondTimer(Ref<System::Action<>> handler) { SecondTimer.Add(handler); }
        static void remove_SecondTimer(Ref<System::Action<>> handler) { SecondTimer.Remove(handler); }
        static void RaiseFirstTimer();
        static void RaiseSecondTimer();

        static inline quorax::Event<System::Action<>> FirstTimer;
        static inline quorax::Event<System::Action<>> SecondTimer;
        float firstDelay;
        float secondDelay;
    };
}
